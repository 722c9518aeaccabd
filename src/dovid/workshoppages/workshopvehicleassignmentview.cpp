/*
 * The dialog in which vehicles are ticked for one workshop, and the rows it lists. The set
 * `m_selected` holds the truth and the rows only mirror it: a click changes the set, then `sync`
 * pushes it to the rows, the count and the save button. Saving hands a copy of the set to the
 * caller's callback and waits for the answer. Success closes the dialog; failure leaves it open
 * with the selection intact, so the user can try again.
 */
#include "dovid/workshoppages/workshopvehicleassignmentview.h"

#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/cards.h"
#include "designkit/emptystate.h"
#include "designkit/licenseplate.h"
#include "designkit/palettecolor.h"
#include "designkit/symbols.h"
#include "dovid/common/authenticatedvehicleimage.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Labels let the mouse through, so a click on a name or mileage reaches the row button beneath.
// Plain text keeps a name containing markup from being rendered as HTML.
QLabel *plainLabel(const QString &text, int pixels, QFont::Weight weight, const QColor &color) {
  auto *label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(pixels);
  font.setWeight(weight);
  label->setFont(font);
  setPaletteColor(label, QPalette::WindowText, color);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

} // namespace

// The row never toggles itself: a click only emits `clicked`, and the dialog answers with
// `setSelected`. The button's own checked state is not used.
WorkshopAssignmentRow::WorkshopAssignmentRow(const Vehicle &vehicle, const QString &workshopName,
                                             bool isSelected, QWidget *parent)
    : QAbstractButton(parent), m_vehicleID(vehicle.id), m_name(vehicle.name),
      m_selected(isSelected) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  auto *row = rowLayout(this, 14, {14, 14, 14, 14});
  auto *photo =
      new AuthenticatedVehicleImage(vehicle.id, 42, 42, 11, QStringLiteral("car.fill"), 18);
  // Like the labels, the photo must not swallow clicks meant for the row.
  photo->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(photo);
  auto *names = new QVBoxLayout;
  names->setSpacing(4);
  names->addWidget(
      plainLabel(vehicle.name, 14, QFont::Medium, AppTheme::Colors::textPrimary().color()));
  if (!vehicle.licensePlate.isEmpty()) {
    auto *plate =
        new TelmokarLicensePlate(vehicle.licensePlate, TelmokarLicensePlate::Style::compact);
    plate->setAttribute(Qt::WA_TransparentForMouseEvents);
    names->addWidget(plate, 0, Qt::AlignLeft);
  } else {
    names->addWidget(plainLabel(QStringLiteral("Ohne Kennzeichen"), 11, QFont::DemiBold,
                                AppTheme::Colors::blue().color()));
  }
  row->addLayout(names);
  row->addStretch(1);
  auto *facts = new QVBoxLayout;
  facts->setSpacing(4);
  facts->addWidget(plainLabel(vehicle.mileageText(), 13, QFont::Normal,
                              AppTheme::Colors::textSecondary().color()),
                   0, Qt::AlignRight);
  // For a sheet opened for "Nord", a vehicle at "nord" gets no extra line, while one at "Süd"
  // shows "Bisher: Süd". This tells the user that ticking it concerns a vehicle that names another
  // workshop.
  const QString current = vehicle.authorizedWorkshop.value_or(QString()).trimmed();
  if (!current.isEmpty() && current.compare(workshopName, Qt::CaseInsensitive) != 0) {
    m_previous = QStringLiteral("Bisher: ") + current;
    facts->addWidget(plainLabel(m_previous, 10, QFont::Normal, AppTheme::Colors::orange().color()),
                     0, Qt::AlignRight);
  }
  row->addLayout(facts);
  m_mark = new QLabel;
  m_mark->setAttribute(Qt::WA_TransparentForMouseEvents);
  m_mark->setFixedSize(22, 22);
  row->addWidget(m_mark);
  // Must come last, since it needs the mark label and reads `m_previous` for the accessible name.
  syncMark();
}

void WorkshopAssignmentRow::setSelected(bool selected) {
  // The dialog calls this on every row after each click, so unchanged rows return before drawing a
  // new pixmap.
  if (selected == m_selected) return;
  m_selected = selected;
  syncMark();
  update();
}

void WorkshopAssignmentRow::syncMark() {
  m_mark->setPixmap(m_selected ? Symbols::pixmap(QStringLiteral("checkmark.circle.fill"),
                                                 AppTheme::Colors::accent().color(), 20)
                               : Symbols::pixmap(QStringLiteral("circle"),
                                                 AppTheme::Colors::textSecondary().color(), 20));
  // The row paints its state and has no text of its own, so a screen reader depends on this name,
  // for example "Bus 1, Bisher: Süd, ausgewählt". It has to be rebuilt with each change of the
  // selection.
  QStringList parts{m_name};
  if (!m_previous.isEmpty()) parts << m_previous;
  parts << (m_selected ? QStringLiteral("ausgewählt") : QStringLiteral("nicht ausgewählt"));
  setAccessibleName(parts.join(QStringLiteral(", ")));
}

void WorkshopAssignmentRow::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The inset of 1 leaves room for the outline: a pen of 1.5 reaches 0.75 beyond the path and
  // would otherwise be clipped at the widget's edge.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  QColor fill =
      m_selected ? AppTheme::Colors::accent().color() : AppTheme::Colors::cardBackground().color();
  if (m_selected) fill.setAlphaF(0.07);
  QColor stroke =
      m_selected ? AppTheme::Colors::accent().color() : AppTheme::Colors::border().color();
  if (m_selected) stroke.setAlphaF(0.75);
  painter.setBrush(fill);
  painter.setPen(QPen(stroke, m_selected ? 1.5 : 1.0));
  painter.drawRoundedRect(box, 14, 14);
  // The focus ring lies one further inside with a radius smaller by one, so it runs parallel to
  // the outline and stays visible on a selected row.
  if (hasFocus()) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(AppTheme::Colors::accent().color(), 2));
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 13, 13);
  }
}

// The given IDs are taken as they are: one without a vehicle in `vehicles` has no row, but is
// still counted and handed to `onSave`.
WorkshopVehicleAssignmentView::WorkshopVehicleAssignmentView(
    const Workshop &workshop, const QList<Vehicle> &vehicles,
    QSet<qint64> initiallyAssignedVehicleIDs, OnSave onSave, QWidget *parent)
    : QDialog(parent), m_onSave(std::move(onSave)),
      m_selected(std::move(initiallyAssignedVehicleIDs)) {
  setWindowTitle(QStringLiteral("Fahrzeuge zuweisen"));
  setAccessibleName(QStringLiteral("Fahrzeuge zuweisen"));
  setWindowModality(Qt::WindowModal);
  setMinimumSize(620, 560);
  QVBoxLayout *root = layOutWorkshopSheet(
      this, QStringLiteral("car.2.fill"), AppTheme::Colors::blue(),
      plainLabel(QStringLiteral("Fahrzeuge zuweisen"), 20, QFont::Bold,
                 AppTheme::Colors::textPrimary().color()),
      plainLabel(workshop.name, 13, QFont::Normal, AppTheme::Colors::textSecondary().color()));

  if (vehicles.isEmpty()) {
    root->addWidget(new TelmokarEmptyState(QStringLiteral("Keine Fahrzeuge vorhanden"),
                                           QStringLiteral("Lege zuerst ein Fahrzeug an."),
                                           QStringLiteral("car.2")),
                    1);
  } else {
    auto *list = new QWidget;
    auto *rows = columnLayout(list, 10, {18, 18, 18, 18});
    for (const Vehicle &vehicle : vehicles) {
      auto *row =
          new WorkshopAssignmentRow(vehicle, workshop.name, m_selected.contains(vehicle.id));
      // The ID is copied into the handler, because `vehicles` is only borrowed for the
      // constructor.
      const qint64 id = vehicle.id;
      connect(row, &QAbstractButton::clicked, this, [this, id] { toggleSelection(id); });
      m_rows.append(row);
      rows->addWidget(row);
    }
    // The stretch takes the spare height, so a few rows stay together at the top instead of
    // spreading out.
    rows->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    scroll->setAccessibleName(QStringLiteral("Fahrzeuge"));
    root->addWidget(scroll, 1);
  }
  root->addWidget(workshopSheetDivider());

  auto *footer = columnLayout(nullptr, 12, {20, 20, 20, 20});
  m_errorLine = new QWidget;
  auto *errorRow = new QHBoxLayout(m_errorLine);
  errorRow->setContentsMargins(0, 0, 0, 0);
  auto *errorIcon = Symbols::label(QStringLiteral("exclamationmark.triangle.fill"),
                                   AppTheme::Colors::red().color(), 14);
  errorRow->addWidget(errorIcon);
  m_errorLabel = plainLabel(QString(), 13, QFont::Normal, AppTheme::Colors::red().color());
  m_errorLabel->setWordWrap(true);
  errorRow->addWidget(m_errorLabel, 1);
  m_errorLine->hide();
  footer->addWidget(m_errorLine);
  auto *buttons = new QHBoxLayout;
  // The buttons receive plain functions without a receiver object that would disconnect them, so
  // each checks a guarded pointer before it touches the dialog.
  QPointer<WorkshopVehicleAssignmentView> self(this);
  m_cancelButton = new TelmokarButton(QStringLiteral("Abbrechen"), std::nullopt,
                                      TelmokarButton::Kind::secondary, [self] {
                                        if (self) self->reject();
                                      });
  m_cancelButton->setAccessibleName(QStringLiteral("Abbrechen"));
  // Buttons in a `QDialog` are auto-default by default, and a focused one takes over the Enter
  // key. Switching that off here leaves Enter to the save button.
  m_cancelButton->setAutoDefault(false);
  buttons->addWidget(m_cancelButton);
  buttons->addStretch(1);
  m_count = plainLabel(QString(), 11, QFont::Normal, AppTheme::Colors::textSecondary().color());
  buttons->addWidget(m_count);
  m_spinner = new ActivitySpinner(16);
  m_spinner->hide();
  buttons->addWidget(m_spinner);
  m_saveButton = new TelmokarButton(QStringLiteral("Zuweisung speichern"),
                                    QStringLiteral("externaldrive.fill.badge.checkmark"),
                                    TelmokarButton::Kind::primary, [self] {
                                      if (self) self->save();
                                    });
  m_saveButton->setAccessibleName(QStringLiteral("Zuweisung speichern"));
  m_saveButton->setDefault(true);
  buttons->addWidget(m_saveButton);
  footer->addLayout(buttons);
  root->addLayout(footer);
  // Needs the spinner and the error row, so it is set after they exist. Until then the
  // default-constructed `m_save` simply reports that nothing is running. The `sync` below fills
  // the count and the button for the first time.
  m_save = WorkshopSheetSave(m_spinner, m_errorLine, m_errorLabel, [this] { sync(); });
  sync();
}

QString WorkshopVehicleAssignmentView::countText() const {
  return m_selected.size() == 1 ? QStringLiteral("1 Fahrzeug ausgewählt")
                                : QStringLiteral("%1 Fahrzeuge ausgewählt").arg(m_selected.size());
}

QString WorkshopVehicleAssignmentView::errorText() const {
  // `isHidden` asks whether the row itself was hidden, so the answer is right even while the
  // dialog is not on screen.
  return m_errorLine->isHidden() ? QString() : m_errorLabel->text();
}

void WorkshopVehicleAssignmentView::toggleSelection(qint64 vehicleID) {
  if (m_selected.contains(vehicleID))
    m_selected.remove(vehicleID);
  else
    m_selected.insert(vehicleID);
  sync();
}

// Brings every visible part in line with `m_selected` and `isSaving`. It runs after each toggle
// and, through `m_save`, whenever a save starts or ends, so it must stay free of side effects on
// the selection.
void WorkshopVehicleAssignmentView::sync() {
  for (WorkshopAssignmentRow *row : std::as_const(m_rows))
    row->setSelected(m_selected.contains(row->vehicleID()));
  m_count->setText(countText());
  m_saveButton->setEnabled(!isSaving());
  const QString why = isSaving() ? QStringLiteral("Die Zuordnung wird gespeichert …") : QString();
  m_saveButton->setToolTip(why);
  m_saveButton->setAccessibleDescription(why);
}

void WorkshopVehicleAssignmentView::save() {
  // A second request while one is under way is dropped. This holds because a QCoro task starts
  // running at once: `start` has set the flag before `runSave` first suspends.
  if (isSaving()) return;
  runSave();
}

QCoro::Task<> WorkshopVehicleAssignmentView::runSave() {
  // The dialog can be destroyed while the request is pending, and a coroutine does not keep it
  // alive. The guard is taken before the wait and lives in the coroutine's own frame.
  QPointer<WorkshopVehicleAssignmentView> self(this);
  m_save.start();
  // The rows stay clickable during a save, so the request works on a copy that later clicks cannot
  // change.
  const QSet<qint64> chosen = m_selected;
  bool saved = false;
  // Without a callback `saved` stays false, and the user sees the failure sentence.
  if (m_onSave) {
    auto task = m_onSave(chosen);
    saved = co_await std::move(task);
  }
  // Nothing of the dialog may be touched between the wait and this check.
  if (!self) co_return;
  // Ends the running state for both outcomes, so the save button works again if the sheet stays
  // open.
  m_save.finish();
  if (saved) {
    accept();
    co_return;
  }
  const QString failure = QStringLiteral("Die Fahrzeugzuordnung konnte nicht gespeichert werden.");
  m_save.fail(failure);
}
