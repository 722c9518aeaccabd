/*
 * Shows the beacon assignment of one vehicle as a card and offers to assign, change or remove it.
 * The store holds the data: its changed signal leads to render(), which rebuilds the card's
 * content from the store's current state. The first showing starts the load, and a later switch to
 * another vehicle repeats it. Buttons lead to the scan sheet, the removal dialog or another load;
 * the sheet works on the same store, so its results come back through the same signal.
 */
#include "dovid/beacons/vehiclebeaconsection.h"

#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/console.h"
#include "designkit/palettecolor.h"
#include "dovid/beacons/beaconscansheet.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace {

// The label has no parent yet; the layout it is added to takes it over. Plain text format keeps
// names that contain markup characters from being rendered as rich text.
QLabel *styled(const QString &text, int pixels, const QColor &color,
               bool monospacedDigits = false) {
  auto *label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  QFont font =
      monospacedDigits ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : label->font();
  font.setPixelSize(pixels);
  label->setFont(font);
  setPaletteColor(label, QPalette::WindowText, color);
  return label;
}

QString numberOrDash(const std::optional<qint64> &value) {
  return value ? QString::number(*value) : QStringLiteral("–");
}

} // namespace

VehicleBeaconSection::VehicleBeaconSection(const Vehicle &vehicle, QWidget *parent)
    : VehicleBeaconSection(vehicle, platform::sharedNetworkAccess(), {}, parent) {}

// An empty factory is replaced by one that makes a real scanner, which is what the shorter
// constructor relies on. The labels and m_body must exist before render() runs, because it writes
// to them without checking.
VehicleBeaconSection::VehicleBeaconSection(const Vehicle &vehicle, QNetworkAccessManager &network,
                                           ScannerFactory scanners, QWidget *parent)
    : QWidget(parent), m_vehicle(vehicle), m_store(network),
      m_scanners(scanners ? std::move(scanners)
                          : ScannerFactory([](QObject *p) { return new MacBeaconScanner(p); })) {
  auto *root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  m_headMeta = styled({}, 12, AppTheme::Colors::textSecondary().color());
  auto *content = new QWidget;
  m_body = columnLayout(content, 12, {16, 16, 16, 16});
  m_error = styled({}, 12, AppTheme::Colors::systemRed().color());
  m_error->setWordWrap(true);
  m_body->addWidget(m_error);
  root->addWidget(new ConsoleCard(QStringLiteral("BEACON"), m_headMeta, content));
  root->addStretch(1);
  connect(&m_store, &BeaconAssignmentStore::changed, this, [this] { render(); });
  render();
}

// The sheet holds a reference to m_store and the dialog's handler uses it. Left to QWidget's
// destructor, both children would be deleted after the members, m_store included, so they go first
// here.
VehicleBeaconSection::~VehicleBeaconSection() {
  if (m_sheet) delete m_sheet.data();
  if (m_confirmation) delete m_confirmation.data();
}

// Before the first showing no load is started here, since showEvent will do it. The same id with
// new details, such as a changed name, needs no reload. render() runs in either case, so the card
// switches to the new id at once with the list already held.
void VehicleBeaconSection::setVehicle(const Vehicle &vehicle) {
  const bool another = vehicle.id != m_vehicle.id;
  m_vehicle = vehicle;
  if (another && m_loadedOnce) load();
  render();
}

void VehicleBeaconSection::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Show events recur, for instance when the widget is hidden and shown again. The exchange sets
  // the flag and returns its old value, so just the first one gets past this line.
  if (std::exchange(m_loadedOnce, true)) return;
  load();
}

// Callers drop the returned task; a QCoro task starts running when called, so the load proceeds
// without being awaited. Drawing is left to the store's changed signal.
QCoro::Task<> VehicleBeaconSection::load() {
  auto task = m_store.loadBeacons();
  co_await std::move(task);
}

QString VehicleBeaconSection::headMetaText() const {
  return m_headMeta->text();
}

QStringList VehicleBeaconSection::factValues() const {
  return m_factValues;
}

QString VehicleBeaconSection::errorText() const {
  // isHidden() looks at the label's own flag. isVisible() would also be false while a parent
  // window is not shown, and the text would be reported as empty.
  return m_error->isHidden() ? QString() : m_error->text();
}

bool VehicleBeaconSection::showsLoadingRow() const {
  // render() names the content widget after its state, and this reads that name back.
  return m_content && m_content->objectName() == QLatin1String("loadingRow");
}

// Rebuilds the content in one of four states, tested in this order: failed load, loading, no
// beacon, beacon facts. Every call makes new buttons, so pointers to earlier ones must not be kept
// across it.
void VehicleBeaconSection::render() {
  const std::optional<FleetBeacon> assigned = m_store.assignedBeacon(m_vehicle.id);
  // Until a load has answered, the vehicle may well have a beacon: neither state is claimed.
  const bool known = m_store.hasLoaded();
  const QString meta = !known     ? QStringLiteral("–")
                       : assigned ? QStringLiteral("Zugewiesen")
                                  : QStringLiteral("Nicht zugewiesen");
  m_headMeta->setText(meta);
  // A lone dash says little when read aloud, so the unknown state is spoken as "unbekannt".
  m_headMeta->setAccessibleName(QStringLiteral("Beacon: ") +
                                (known ? meta : QStringLiteral("unbekannt")));

  // This call may come from a click on a button inside the old content, so deletion waits for the
  // event loop. Hiding keeps old and new content from showing together until then.
  if (m_content) {
    m_content->hide();
    m_content->deleteLater();
  }
  // These point into the old content. A branch that does not create a button leaves its pointer
  // null, which the loop over the buttons further down relies on.
  m_assignButton = nullptr;
  m_changeButton = nullptr;
  m_removeButton = nullptr;
  m_retryButton = nullptr;
  m_factValues.clear();
  QPointer<VehicleBeaconSection> self(this);
  auto *content = new QWidget;
  auto *column = columnLayout(content, 12);
  // Failure counts here just while no load has answered. Once the assignment is known, an error
  // leaves the facts in place and appears in the label below them.
  if (!known && !m_store.isLoading() && m_store.errorMessage()) {
    // The load failed: the store's text below says why; nothing can be assigned blindly.
    content->setObjectName(QStringLiteral("failureRow"));
    column->addWidget(styled(QStringLiteral("Die Beacon-Zuordnung konnte nicht geladen werden."),
                             13, AppTheme::Colors::textPrimary().color()));
    m_retryButton =
        new TelmokarButton(QStringLiteral("Erneut versuchen"), QStringLiteral("arrow.clockwise"),
                           TelmokarButton::Kind::secondary, [self] {
                             if (self) self->load();
                           });
    m_retryButton->setAccessibleName(QStringLiteral("Beacon-Zuordnung erneut laden"));
    column->addWidget(m_retryButton, 0, Qt::AlignLeft);
  } else if (!known || (m_store.isLoading() && m_store.beacons().isEmpty())) {
    // A reload with an empty list also lands here, so "kein Beacon" is not claimed while an answer
    // is pending. With a filled list the reload runs behind the content already shown.
    content->setObjectName(QStringLiteral("loadingRow"));
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new ActivitySpinner(14));
    row->addWidget(styled(QStringLiteral("Beacon-Daten werden geladen …"), 12,
                          AppTheme::Colors::textSecondary().color()),
                   1);
    column->addLayout(row);
  } else if (!assigned) {
    column->addWidget(styled(QStringLiteral("Diesem Fahrzeug ist kein Beacon zugewiesen."), 13,
                             AppTheme::Colors::textPrimary().color()));
    m_assignButton = new TelmokarButton(QStringLiteral("Beacon zuweisen"),
                                        QStringLiteral("dot.radiowaves.left.and.right"),
                                        TelmokarButton::Kind::primary, [self] {
                                          if (self) self->openScanSheet();
                                        });
    m_assignButton->setAccessibleName(QStringLiteral("Beacon zuweisen"));
    column->addWidget(m_assignButton, 0, Qt::AlignLeft);
  } else {
    const FleetBeacon &b = *assigned;
    // The order must match the labels below, as the loop pairs them by index and a missing value
    // would be read out of range. Major 12 without a minor gives "Major 12 · Minor –".
    m_factValues = {b.name.isEmpty() ? QStringLiteral("–") : b.name,
                    QStringLiteral("Major ") + numberOrDash(b.major) + QStringLiteral(" · Minor ") +
                        numberOrDash(b.minor),
                    b.beaconUUID.toUpper(), beaconLastSeenText(b.lastSeenAt)};
    const QStringList labels{QStringLiteral("Name"), QStringLiteral("Kennung"),
                             QStringLiteral("UUID"), QStringLiteral("Zuletzt gesehen")};
    auto *facts = new QVBoxLayout;
    facts->setSpacing(8);
    for (qsizetype i = 0; i < labels.size(); ++i) {
      auto *row = new QHBoxLayout;
      row->setSpacing(8);
      auto *label = styled(labels.at(i), 12, AppTheme::Colors::textSecondary().color());
      // Each row is a layout of its own, so the fixed width is what lines the values up in a
      // column.
      label->setFixedWidth(120);
      row->addWidget(label, 0, Qt::AlignTop);
      auto *value = styled(m_factValues.at(i), 13, AppTheme::Colors::textPrimary().color(), true);
      value->setTextInteractionFlags(Qt::TextSelectableByMouse);
      value->setAccessibleName(labels.at(i) + QStringLiteral(": ") + m_factValues.at(i));
      value->setToolTip(m_factValues.at(i));
      row->addWidget(value, 1);
      facts->addLayout(row);
    }
    column->addLayout(facts);
    auto *actions = rowLayout(nullptr, 8, {0, 4, 0, 0});
    m_changeButton =
        new TelmokarButton(QStringLiteral("Ändern"), QStringLiteral("arrow.triangle.2.circlepath"),
                           TelmokarButton::Kind::secondary, [self] {
                             if (self) self->openScanSheet();
                           });
    m_changeButton->setAccessibleName(QStringLiteral("Beacon ändern"));
    m_removeButton = new TelmokarButton(QStringLiteral("Entfernen"), QStringLiteral("trash"),
                                        TelmokarButton::Kind::destructive, [self] {
                                          if (self) self->confirmRemoval();
                                        });
    m_removeButton->setAccessibleName(QStringLiteral("Beacon entfernen"));
    actions->addWidget(m_changeButton);
    actions->addWidget(m_removeButton);
    actions->addStretch(1);
    column->addLayout(actions);
  }
  const bool saving = m_store.isSaving();
  const QString why = saving ? QStringLiteral("Der Beacon wird gerade gespeichert.") : QString();
  // While a save runs the buttons are blocked, and the tooltip and accessible description say why.
  // Otherwise the text is empty.
  for (TelmokarButton *button : {m_assignButton, m_changeButton, m_removeButton}) {
    if (!button) continue;
    button->setEnabled(!saving);
    button->setToolTip(why);
    button->setAccessibleDescription(why);
  }
  m_content = content;
  // Index 0 keeps the content above the error label, which the constructor put into the same
  // layout.
  m_body->insertWidget(0, content);
  // Shown at once, not only on the next pass of the event loop.
  content->show();

  const std::optional<QString> &error = m_store.errorMessage();
  m_error->setText(error.value_or(QString()));
  m_error->setVisible(error.has_value());
}

bool VehicleBeaconSection::showsFailureRow() const {
  return m_content && m_content->objectName() == QLatin1String("failureRow");
}

void VehicleBeaconSection::openScanSheet() {
  // One sheet at a time, and none during a save. Without a finished load isChange would be a
  // guess, since an unloaded list looks the same as a vehicle without a beacon.
  if (m_sheet || m_store.isSaving() || !m_store.hasLoaded()) return;
  const bool isChange = m_store.assignedBeacon(m_vehicle.id).has_value();
  // The scanner is created without a parent because the sheet takes ownership of it.
  auto *sheet = new BeaconScanSheet(m_vehicle, m_store, isChange, m_scanners(nullptr), {}, this);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  m_sheet = sheet;
  sheet->open();
}

void VehicleBeaconSection::confirmRemoval() {
  if (m_confirmation || m_store.isSaving()) return;
  auto *dialog = new QMessageBox(
      QMessageBox::Warning, QStringLiteral("Beacon-Zuordnung entfernen?"),
      QStringLiteral("Der Beacon wird von ") + m_vehicle.name +
          QStringLiteral(" gelöst. Fahrten werden dann nicht mehr über diesen Beacon erkannt."),
      QMessageBox::NoButton, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  QPushButton *confirm =
      dialog->addButton(QStringLiteral("Entfernen"), QMessageBox::DestructiveRole);
  confirm->setAccessibleName(QStringLiteral("Entfernen"));
  QPushButton *cancel = dialog->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
  cancel->setAccessibleName(QStringLiteral("Abbrechen"));
  // Enter then cancels, so removing takes a deliberate choice.
  dialog->setDefaultButton(cancel);
  // The beacon as the dialog showed it.
  const std::optional<FleetBeacon> shown = m_store.assignedBeacon(m_vehicle.id);
  // The beacon is captured by value when the dialog opens. If the list or the vehicle changes
  // meanwhile, the confirmed removal still applies to the beacon the user was asked about. Closing
  // the dialog without the confirm button does nothing.
  connect(dialog, &QMessageBox::finished, this, [this, dialog, confirm, shown] {
    if (dialog->clickedButton() != confirm || !shown) return;
    m_store.removeBeacon(*shown);
  });
  m_confirmation = dialog;
  dialog->open();
}

// Removes without asking, and takes the beacon assigned at the time of the call; with none
// assigned it does nothing.
void VehicleBeaconSection::removeAssignment() {
  const std::optional<FleetBeacon> assigned = m_store.assignedBeacon(m_vehicle.id);
  if (!assigned) return;
  m_store.removeBeacon(*assigned);
}
