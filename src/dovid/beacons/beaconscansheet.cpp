/*
 * Lets the user pick a beacon for one vehicle, from a live scan list or by typed numbers, and has
 * the store assign it. The state lives in the scanner, the store, the two number fields, the
 * selected id and the mode; a change to any of them leads to render(), which works out all
 * variable widgets anew. candidateBeacon() decides what would be saved, both for the button's
 * state and for save() itself. Scanning and the one-second ticker start with the first show and
 * stop when the dialog ends. A save runs in the store, so it goes on when the sheet is closed.
 */
#include "dovid/beacons/beaconscansheet.h"

#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/console.h"
#include "designkit/palettecolor.h"
#include "designkit/symbols.h"
#include "platform/usertext.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <utility>

namespace {

// Makes a label without a parent; the layout or stack it is added to takes it over.
QLabel *styled(const QString &text, int pixels, QFont::Weight weight, const QColor &color,
               bool monospaced = false) {
  auto *label = new QLabel(text);
  // By default QLabel guesses the format, and a vehicle name that looks like markup would be
  // rendered instead of shown as written.
  label->setTextFormat(Qt::PlainText);
  QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : label->font();
  font.setPixelSize(pixels);
  font.setWeight(weight);
  label->setFont(font);
  setPaletteColor(label, QPalette::WindowText, color);
  return label;
}

void recolor(QLabel *label, const QColor &color) {
  setPaletteColor(label, QPalette::WindowText, color);
}

} // namespace

// Used for the rows and for the hint under the typed numbers, so both modes name a state alike.
// The return after the switch is reached only by a value outside the enum.
QString beaconStatusLabel(const BeaconAssignmentStatus &status) {
  using Kind = BeaconAssignmentStatus::Kind;
  switch (status.kind) {
  case Kind::free:
    return QStringLiteral("Frei");
  case Kind::assignedToThisVehicle:
    return QStringLiteral("Bereits diesem Fahrzeug zugewiesen");
  case Kind::assignedElsewhere:
    return QStringLiteral("Vergeben an ") + status.assignedVehicleText;
  case Kind::toolBeacon:
    return QStringLiteral("Als Werkzeug-Beacon registriert");
  case Kind::foreignUUID:
    return QStringLiteral("Andere UUID – vom iPhone nicht erkannt");
  }
  return {};
}

QColor beaconStatusColor(const BeaconAssignmentStatus &status) {
  using Kind = BeaconAssignmentStatus::Kind;
  switch (status.kind) {
  case Kind::free:
    return AppTheme::Colors::green().color();
  case Kind::assignedToThisVehicle:
    return AppTheme::Colors::accent().color();
  // The states in which the beacon cannot be chosen for this vehicle, because it is taken, a tool
  // beacon or has a foreign UUID, share one warning colour.
  default:
    return AppTheme::Colors::orange().color();
  }
}

// ---- Row -------------------------------------------------------------------------------

BeaconScanRow::BeaconScanRow(QWidget *parent) : QAbstractButton(parent) {
  // The row can be reached by Tab as well as by mouse; paintEvent() draws the focus frame.
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  auto *row = rowLayout(this, 12, {16, 12, 16, 12});
  m_mark = new QLabel;
  m_mark->setFixedSize(20, 20);
  row->addWidget(m_mark);
  auto *left = new QVBoxLayout;
  left->setSpacing(2);
  m_numbers = styled({}, 14, QFont::Medium, AppTheme::Colors::textPrimary().color());
  m_uuid = styled({}, 12, QFont::Normal, AppTheme::Colors::textSecondary().color(), true);
  m_state = styled({}, 12, QFont::Normal, AppTheme::Colors::green().color());
  left->addWidget(m_numbers);
  left->addWidget(m_uuid);
  left->addWidget(m_state);
  // The stretch gives spare width to the left column, which keeps signal and activity at the right
  // edge.
  row->addLayout(left, 1);
  row->addSpacing(8);
  auto *right = new QVBoxLayout;
  right->setSpacing(2);
  m_signal = styled({}, 12, QFont::Medium, AppTheme::Colors::textPrimary().color());
  m_activity = styled({}, 12, QFont::Normal, AppTheme::Colors::textSecondary().color());
  right->addWidget(m_signal, 0, Qt::AlignRight);
  right->addWidget(m_activity, 0, Qt::AlignRight);
  row->addLayout(right);
  // The labels cover the button. Letting the mouse through makes the whole row clickable.
  for (QLabel *label : {m_mark, m_numbers, m_uuid, m_state, m_signal, m_activity})
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Sets everything the row shows, because a row is reused for whichever beacon stands at its place
// in the list.
void BeaconScanRow::setBeacon(const DetectedBeacon &beacon, const BeaconAssignmentStatus &status,
                              bool selected, const QDateTime &now) {
  const bool free = status.kind == BeaconAssignmentStatus::Kind::free;
  m_id = beacon.id();
  // A chosen beacon that is no longer free loses its mark. The sheet keeps the id, so the mark
  // returns once the beacon is free again.
  m_selected = selected && free;
  // A disabled button sends no clicked(), so a beacon that is not free cannot be selected by mouse
  // or keyboard.
  setEnabled(free);
  const QColor markColor =
      free ? AppTheme::Colors::accent().color() : AppTheme::Colors::textTertiary().color();
  m_mark->setPixmap(Symbols::pixmap(m_selected ? QStringLiteral("largecircle.fill.circle")
                                               : QStringLiteral("circle"),
                                    markColor, 16));
  m_numbers->setText(QStringLiteral("Major %1 · Minor %2").arg(beacon.major).arg(beacon.minor));
  m_uuid->setText(beacon.uuid);
  // The UUID appears only where it is the reason that the beacon cannot be chosen.
  m_uuid->setVisible(!beacon.isFleetBeacon());
  m_state->setText(beaconStatusLabel(status));
  recolor(m_state, beaconStatusColor(status));
  m_signal->setText(
      QStringLiteral("%1 · %2 dBm").arg(DetectedBeacon::signalLabel(beacon.rssi)).arg(beacon.rssi));
  m_activity->setText(beaconActivityText(beacon, now));
  // Read out as numbers, UUID if foreign, state, signal, and the selection last. The activity
  // depends on the current time and goes into the description, so the name does not change with
  // each tick.
  QStringList name{m_numbers->text(), m_state->text(), m_signal->text()};
  if (!beacon.isFleetBeacon()) name.insert(1, beacon.uuid);
  if (m_selected) name << QStringLiteral("ausgewählt");
  setAccessibleName(name.join(QStringLiteral(", ")));
  setAccessibleDescription(m_activity->text());
  // The labels repaint themselves, but the selection background is painted by the row.
  update();
}

QString BeaconScanRow::stateText() const {
  return m_state->text();
}

QString BeaconScanRow::activityText() const {
  return m_activity->text();
}

// Paints just the background and the focus frame; the labels are child widgets and draw on top.
void BeaconScanRow::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  if (m_selected) painter.fillRect(rect(), AppTheme::Colors::selectionBackground().color());
  if (hasFocus()) {
    painter.setPen(QPen(AppTheme::Colors::accent().color(), 2));
    // One pixel inwards, so that the 2 wide pen lies fully inside the row.
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
}

// ---- Sheet -----------------------------------------------------------------------------

BeaconScanSheet::BeaconScanSheet(const Vehicle &vehicle, BeaconAssignmentStore &store,
                                 bool isChange, MacBeaconScanner *scanner, Clock clock,
                                 QWidget *parent)
    : QDialog(parent), m_vehicle(vehicle), m_store(store), m_isChange(isChange), m_scanner(scanner),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); })) {
  // The sheet takes ownership: the scanner is deleted with it, so the caller must pass a valid
  // pointer and must not delete it.
  m_scanner->setParent(this);
  // Blocks the window the sheet belongs to, not the whole application.
  setWindowModality(Qt::WindowModal);
  setMinimumSize(520, 420);
  resize(560, 480);

  auto *root = columnLayout(this, 16, {20, 20, 20, 20});

  auto *header = new QVBoxLayout;
  header->setSpacing(4);
  m_title = styled(titleText(), 17, QFont::DemiBold, AppTheme::Colors::textPrimary().color());
  QString subtitle = m_vehicle.name;
  // A plate of blanks counts as none, so the subtitle does not end in a lonely separator.
  const QString plate = platform::trimmedSpacesAndTabs(m_vehicle.licensePlate);
  if (!plate.isEmpty()) subtitle += QStringLiteral(" · ") + plate;
  m_subtitle = styled(subtitle, 12, QFont::Normal, AppTheme::Colors::textSecondary().color());
  header->addWidget(m_title);
  header->addWidget(m_subtitle);
  root->addLayout(header);
  setWindowTitle(titleText());
  setAccessibleName(titleText());

  m_statusText = styled({}, 12, QFont::Normal, AppTheme::Colors::orange().color());
  m_statusText->setWordWrap(true);
  root->addWidget(m_statusText);

  m_modes = new QStackedWidget;
  // List mode: the empty-state text or the rows.
  m_listModes = new QStackedWidget;
  m_emptyText = styled({}, 12, QFont::Normal, AppTheme::Colors::textSecondary().color());
  m_emptyText->setAlignment(Qt::AlignCenter);
  m_emptyText->setMinimumHeight(200);
  m_emptyText->setWordWrap(true);
  // Page 0 is the text and page 1 the rows; renderList() picks between them by index, so the order
  // of the two addWidget() calls matters.
  m_listModes->addWidget(m_emptyText);
  auto *rowsWidget = new QWidget;
  m_rowLayout = columnLayout(rowsWidget, 0);
  // The stretch stays the last item and keeps a short list at the top. renderList() inserts new
  // rows just before it.
  m_rowLayout->addStretch(1);
  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setMinimumHeight(200);
  scroll->setWidget(rowsWidget);
  scroll->setAccessibleName(QStringLiteral("Beacons in der Nähe"));
  m_listModes->addWidget(dashboardCardSurface(scroll));
  m_modes->addWidget(m_listModes);

  // Manual mode.
  auto *manual = new QWidget;
  auto *form = columnLayout(manual, 12, {16, 16, 16, 16});
  auto *uuidRow = new QHBoxLayout;
  uuidRow->setSpacing(8);
  auto *uuidLabel =
      styled(QStringLiteral("UUID"), 12, QFont::Normal, AppTheme::Colors::textSecondary().color());
  uuidLabel->setFixedWidth(70);
  uuidRow->addWidget(uuidLabel);
  // Fixed text: typedBeacon() uses this same UUID, and only the two numbers are entered. It can be
  // selected with the mouse for copying.
  auto *uuid = styled(FleetBeaconConstants::proximityUUID(), 13, QFont::Normal,
                      AppTheme::Colors::textPrimary().color(), true);
  uuid->setTextInteractionFlags(Qt::TextSelectableByMouse);
  uuid->setAccessibleName(QStringLiteral("UUID: ") + FleetBeaconConstants::proximityUUID());
  uuidRow->addWidget(uuid, 1);
  form->addLayout(uuidRow);
  auto *numbers = new QHBoxLayout;
  numbers->setSpacing(16);
  // Builds a caption with its field and adds both to the row. The field has no validator, so a
  // wrong entry stays visible and manualHint() explains it.
  const auto numberField = [&](const QString &label) {
    auto *caption = styled(label, 12, QFont::Normal, AppTheme::Colors::textSecondary().color());
    caption->setFixedWidth(70);
    auto *edit = new QLineEdit;
    edit->setPlaceholderText(QStringLiteral("0–65535"));
    edit->setFixedWidth(110);
    edit->setAccessibleName(label);
    caption->setBuddy(edit);
    numbers->addWidget(caption);
    numbers->addWidget(edit);
    return edit;
  };
  m_major = numberField(QStringLiteral("Major"));
  m_minor = numberField(QStringLiteral("Minor"));
  numbers->addStretch(1);
  form->addLayout(numbers);
  m_hint = styled({}, 12, QFont::Normal, AppTheme::Colors::textSecondary().color());
  m_hint->setWordWrap(true);
  form->addWidget(m_hint);
  form->addStretch(1);
  // Page 1 of m_modes, after the list as page 0; render() switches by these numbers.
  m_modes->addWidget(dashboardCardSurface(manual));
  root->addWidget(m_modes, 1);

  m_error = styled({}, 12, QFont::Normal, AppTheme::Colors::systemRed().color());
  m_error->setWordWrap(true);
  root->addWidget(m_error);

  auto *bar = new QHBoxLayout;
  // The button actions hold a guarded pointer, so one that runs after the sheet is gone does
  // nothing.
  QPointer<BeaconScanSheet> self(this);
  m_manualButton =
      new TelmokarButton(QStringLiteral("Manuell zuweisen"), QStringLiteral("keyboard"),
                         TelmokarButton::Kind::secondary, [self] {
                           if (self) self->toggleMode();
                         });
  m_manualButton->setAccessibleName(QStringLiteral("Manuell zuweisen"));
  m_listButton = new TelmokarButton(QStringLiteral("Scanliste"),
                                    QStringLiteral("dot.radiowaves.left.and.right"),
                                    TelmokarButton::Kind::secondary, [self] {
                                      if (self) self->toggleMode();
                                    });
  m_listButton->setAccessibleName(QStringLiteral("Scanliste"));
  // Push buttons in a dialog are auto-default, so Enter would press the focused one. With this off
  // here and for "Abbrechen", Enter goes to "Speichern".
  for (TelmokarButton *button : {m_manualButton, m_listButton})
    button->setAutoDefault(false);
  bar->addWidget(m_manualButton);
  bar->addWidget(m_listButton);
  m_spinner = new ActivitySpinner(14);
  bar->addWidget(m_spinner);
  m_statusLine = styled({}, 12, QFont::Normal, AppTheme::Colors::textSecondary().color());
  m_statusLine->setWordWrap(true);
  bar->addWidget(m_statusLine, 1);
  bar->addStretch(0);
  m_cancelButton = new TelmokarButton(QStringLiteral("Abbrechen"), std::nullopt,
                                      TelmokarButton::Kind::secondary, [self] {
                                        if (self) self->reject();
                                      });
  m_cancelButton->setAccessibleName(QStringLiteral("Abbrechen"));
  m_cancelButton->setAutoDefault(false);
  bar->addWidget(m_cancelButton);
  m_saveButton = new TelmokarButton(QStringLiteral("Speichern"), QStringLiteral("checkmark"),
                                    TelmokarButton::Kind::primary, [self] {
                                      if (self) self->save();
                                    });
  m_saveButton->setAccessibleName(QStringLiteral("Speichern"));
  m_saveButton->setDefault(true);
  bar->addWidget(m_saveButton);
  root->addLayout(bar);

  // textEdited reports typing only, not setText(). The explicit render() is needed because
  // clearErrorMessage() sends no changed() when there was no error.
  connect(m_major, &QLineEdit::textEdited, this, [this] {
    m_store.clearErrorMessage();
    render();
  });
  connect(m_minor, &QLineEdit::textEdited, this, [this] {
    m_store.clearErrorMessage();
    render();
  });
  // The scanner's signals and the store's changed() all lead to the same full render, so their
  // order does not matter.
  connect(m_scanner, &MacBeaconScanner::beaconsChanged, this, [this] { render(); });
  connect(m_scanner, &MacBeaconScanner::statusTextChanged, this, [this] { render(); });
  connect(m_scanner, &MacBeaconScanner::isScanningChanged, this, [this] { render(); });
  connect(m_scanner, &MacBeaconScanner::countsChanged, this, [this] { render(); });
  connect(&m_store, &BeaconAssignmentStore::changed, this, [this] { render(); });
  // Only set up here; the first showEvent() starts it.
  m_ticker.setInterval(1000);
  connect(&m_ticker, &QTimer::timeout, this, [this] { tick(); });
  // Fills the widgets before the first show, so that the sheet does not open with blank labels.
  render();
}

// Covers a sheet that is deleted without done() having run. The scanner is a child and still
// exists at this point.
BeaconScanSheet::~BeaconScanSheet() {
  m_scanner->stopScanning();
}

void BeaconScanSheet::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Just the first show starts the scan; a later show event, as after the window was minimised,
  // must not restart it.
  if (std::exchange(m_started, true)) return;
  // The store is shared with the section that opened the sheet and may still hold the error of an
  // earlier action.
  m_store.clearErrorMessage();
  m_scanner->startScanning();
  m_ticker.start();
  render();
}

// accept(), reject() and the Escape key all end here, so this one place stops the ticker and the
// scan for each of them.
void BeaconScanSheet::done(int result) {
  m_ticker.stop();
  m_scanner->stopScanning();
  QDialog::done(result);
}

QString BeaconScanSheet::titleText() const {
  return m_isChange ? QStringLiteral("Beacon ändern") : QStringLiteral("Beacon zuweisen");
}

QString BeaconScanSheet::subtitleText() const {
  return m_subtitle->text();
}

BeaconAssignmentStatus BeaconScanSheet::status(const DetectedBeacon &beacon) const {
  return m_store.assignmentStatus(beacon, m_vehicle.id);
}

void BeaconScanSheet::select(const DetectedBeacon &beacon) {
  // Checked again at the click, as the store's list may have changed since the row was drawn.
  if (status(beacon).kind != BeaconAssignmentStatus::Kind::free) return;
  // Keeps the id and not the beacon, so that candidateBeacon() later takes the scanner's current
  // data for it.
  m_selectedID = beacon.id();
  render();
}

// Selection and typed numbers are kept, so switching back finds them as they were. Only the error
// of the last attempt goes.
void BeaconScanSheet::toggleMode() {
  m_isManual = !m_isManual;
  m_store.clearErrorMessage();
  render();
}

// Wraps typed numbers as if they had been heard, so both modes share the status check and the
// save. The UUID and the two numbers identify the beacon to the store; the other values just fill
// the structure.
DetectedBeacon BeaconScanSheet::typedBeacon(int major, int minor) const {
  const QDateTime now = m_clock();
  return DetectedBeacon{FleetBeaconConstants::proximityUUID(), major, minor, 0, now, now, 1, {}};
}

// The beacon that saving would assign, or none. It is worked out anew at each call: a selected
// beacon that left the scanner's list or was assigned meanwhile yields none, as do numbers that do
// not parse or belong to a beacon that is not free.
std::optional<DetectedBeacon> BeaconScanSheet::candidateBeacon() const {
  const auto isFree = [this](const DetectedBeacon &b) {
    return status(b).kind == BeaconAssignmentStatus::Kind::free;
  };
  if (!m_isManual) {
    if (!m_selectedID) return std::nullopt;
    for (const DetectedBeacon &b : m_scanner->beacons())
      if (b.id() == *m_selectedID) return isFree(b) ? std::optional(b) : std::nullopt;
    return std::nullopt;
  }
  const auto major = parseBeaconNumber(m_major->text());
  const auto minor = parseBeaconNumber(m_minor->text());
  if (!major || !minor) return std::nullopt;
  const DetectedBeacon typed = typedBeacon(*major, *minor);
  return isFree(typed) ? std::optional(typed) : std::nullopt;
}

// Goes from missing to wrong to judged: "12" and an empty field ask for input, "12" and "abc" name
// the allowed range, "12" and "34" give the state of that beacon, such as "Frei".
QString BeaconScanSheet::manualHint() const {
  if (platform::trimmedSpacesAndTabs(m_major->text()).isEmpty() ||
      platform::trimmedSpacesAndTabs(m_minor->text()).isEmpty())
    return QStringLiteral("Major und Minor eingeben (z. B. aus der iPhone-App oder der "
                          "Beacon-Hersteller-App).");
  const auto major = parseBeaconNumber(m_major->text());
  const auto minor = parseBeaconNumber(m_minor->text());
  if (!major || !minor)
    return QStringLiteral("Major und Minor müssen ganze Zahlen von 0 bis 65535 sein.");
  return beaconStatusLabel(status(typedBeacon(*major, *minor)));
}

QColor BeaconScanSheet::manualHintColor() const {
  const auto major = parseBeaconNumber(m_major->text());
  const auto minor = parseBeaconNumber(m_minor->text());
  if (!major || !minor) {
    // Red waits until both fields hold something, so a form that is half filled in does not look
    // like a mistake.
    const bool bothHoldText = !m_major->text().isEmpty() && !m_minor->text().isEmpty();
    return bothHoldText ? AppTheme::Colors::systemRed().color()
                        : AppTheme::Colors::textSecondary().color();
  }
  return beaconStatusColor(status(typedBeacon(*major, *minor)));
}

// Reads for example "Suche läuft · Bluetooth erlaubt · 12 Geräte · 2 iBeacons"; the first part
// appears only during a scan.
QString BeaconScanSheet::statusLine() const {
  QString line = QStringLiteral("Bluetooth %1 · %2 Geräte · %3 iBeacons")
                     .arg(m_scanner->authorizationText())
                     .arg(m_scanner->deviceCount())
                     .arg(m_scanner->beacons().size());
  if (m_scanner->isScanning()) line.prepend(QStringLiteral("Suche läuft · "));
  return line;
}

QString BeaconScanSheet::emptyStateText(const QDateTime &now) const {
  if (!m_scanner->isScanning() || !m_scanner->scanStartedAt())
    return QStringLiteral("Keine Fahrzeug-Beacons gefunden.");
  const qint64 elapsedMs = m_scanner->scanStartedAt()->msecsTo(now);
  // The first ten seconds count as normal searching. After that the text depends on whether any
  // device was heard: with 5 devices it asks about iBeacon mode and range, with none it points to
  // the Bluetooth permission.
  if (elapsedMs < 10'000) return QStringLiteral("Suche nach Fahrzeug-Beacons in der Nähe …");
  if (m_scanner->deviceCount() != 0)
    return QStringLiteral("%1 Bluetooth-Geräte empfangen, aber kein iBeacon.\n"
                          "Beacons im iBeacon-Modus und in Reichweite?")
        .arg(m_scanner->deviceCount());
  // Whole seconds, rounded down: 12,400 ms reads "Seit 12 s".
  return QStringLiteral("Seit %1 s keine Bluetooth-Daten empfangen.\n"
                        "Bluetooth-Berechtigung für TELMOKAR prüfen.")
      .arg(elapsedMs / 1000);
}

// Brings all variable widgets in line with the scanner, the store and the sheet's own state. It
// changes none of that state and does not write to the number fields, so it can be called at any
// time and sets off no further render.
void BeaconScanSheet::render() {
  const std::optional<QString> &status = m_scanner->statusText();
  m_statusText->setText(status.value_or(QString()));
  m_statusText->setVisible(status.has_value());
  m_modes->setCurrentIndex(m_isManual ? 1 : 0);
  m_manualButton->setVisible(!m_isManual);
  m_listButton->setVisible(m_isManual);
  // In manual mode the scan goes on, but its spinner and status line are hidden.
  m_spinner->setVisible(!m_isManual && m_scanner->isScanning());
  // Without an adapter the status text says it all; "Bluetooth erlaubt" beside it would
  // contradict it.
  m_statusLine->setVisible(!m_isManual && !m_scanner->hasNoAdapter());
  m_statusLine->setText(statusLine());
  m_statusLine->setAccessibleName(statusLine());
  m_hint->setText(manualHint());
  recolor(m_hint, manualHintColor());
  const std::optional<QString> &error = m_store.errorMessage();
  m_error->setText(error.value_or(QString()));
  m_error->setVisible(error.has_value());
  renderList();
  // The same two conditions that save() checks; change them together.
  const bool canSave = candidateBeacon().has_value() && !m_store.isSaving();
  m_saveButton->setEnabled(canSave);
  // Tells why the button is disabled, as tooltip and for screen readers. A running save is named
  // first, because the choice itself may be fine then; the text is empty when saving is possible.
  const QString why = m_store.isSaving() ? QStringLiteral("Der Beacon wird gespeichert …")
                      : canSave          ? QString()
                      : m_isManual ? QStringLiteral("Bitte gültige, freie Major- und Minor-Werte "
                                                    "eingeben.")
                                   : QStringLiteral("Bitte einen freien Beacon auswählen.");
  m_saveButton->setToolTip(why);
  m_saveButton->setAccessibleDescription(why);
}

// Matches the number of rows to the number of beacons and then fills row i with beacon i. A row is
// tied to a place and not to a beacon.
void BeaconScanSheet::renderList() {
  const QList<DetectedBeacon> &beacons = m_scanner->beacons();
  const QDateTime now = m_clock();
  m_listModes->setCurrentIndex(beacons.isEmpty() ? 0 : 1);
  m_emptyText->setText(emptyStateText(now));
  // Rows are kept while the list keeps its size, so focus and hover survive a new packet.
  while (m_rows.size() > beacons.size()) {
    BeaconScanRow *row = m_rows.takeLast();
    // Hiding takes the row out of the layout at once, while deleteLater() lets it finish an event
    // it may still be handling.
    row->hide();
    row->deleteLater();
  }
  while (m_rows.size() < beacons.size()) {
    auto *row = new BeaconScanRow;
    BeaconScanRow *raw = row;
    connect(row, &QAbstractButton::clicked, this, [this, raw] {
      // The id is read at the click, since the row may show a different beacon by then than when
      // it was created. A beacon that has left the list is not selected.
      for (const DetectedBeacon &b : m_scanner->beacons())
        if (b.id() == raw->beaconID()) select(b);
    });
    // Before the trailing stretch: with two rows and the stretch, count() is 3 and the new row
    // goes to index 2.
    m_rowLayout->insertWidget(m_rowLayout->count() - 1, row);
    row->show();
    m_rows.append(row);
  }
  for (qsizetype i = 0; i < beacons.size(); ++i) {
    const DetectedBeacon &b = beacons.at(i);
    // Without a selection m_selectedID is empty and equals no id, so no row is marked.
    m_rows.at(i)->setBeacon(b, status(b), m_selectedID == b.id(), now);
  }
}

// Refreshes what ages by itself, such as the seconds in the empty text and the activity of the
// rows, when no signal arrives. Rows are neither added nor removed here, so the loop stops at the
// shorter of the two lists.
void BeaconScanSheet::tick() {
  const QDateTime now = m_clock();
  m_emptyText->setText(emptyStateText(now));
  const QList<DetectedBeacon> &beacons = m_scanner->beacons();
  for (qsizetype i = 0; i < beacons.size() && i < m_rows.size(); ++i)
    m_rows.at(i)->setBeacon(beacons.at(i), status(beacons.at(i)),
                            m_selectedID == beacons.at(i).id(), now);
}

void BeaconScanSheet::save() {
  const std::optional<DetectedBeacon> candidate = candidateBeacon();
  // Checked again, because the button shows the state of the last render and the scanner or store
  // may have moved on.
  if (!candidate || m_store.isSaving()) return;
  // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
  // handle.
  runSave(*candidate);
}

// Waits for the store and closes the sheet on success. After a failure the sheet stays open, and
// the store's changed() has already brought the error text into view.
QCoro::Task<> BeaconScanSheet::runSave(DetectedBeacon beacon) {
  QPointer<BeaconScanSheet> self(this);
  // The store belongs to the section: closing the sheet does not abort the save.
  auto task = m_store.assignBeacon(beacon, m_vehicle);
  const bool saved = co_await std::move(task);
  // The sheet may have been closed and deleted during the save; the store finishes the save
  // regardless, but there is nothing left to accept.
  if (!self) co_return;
  if (saved) accept();
}

// isHidden() tells what render() decided for this label alone. isVisible() would also be false as
// long as the sheet itself is not shown.
QString BeaconScanSheet::shownStatusText() const {
  return m_statusText->isHidden() ? QString() : m_statusText->text();
}

QString BeaconScanSheet::shownStatusLine() const {
  return m_statusLine->isHidden() ? QString() : m_statusLine->text();
}

// The text as last set, even while the rows are shown in its place.
QString BeaconScanSheet::shownEmptyText() const {
  return m_emptyText->text();
}

QString BeaconScanSheet::shownErrorText() const {
  return m_error->isHidden() ? QString() : m_error->text();
}

// Kept up to date by render() in list mode too, where the field's page is not on view.
QString BeaconScanSheet::shownHintText() const {
  return m_hint->text();
}
