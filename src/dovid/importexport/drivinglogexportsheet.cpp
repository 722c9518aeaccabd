/*
 * Builds the dialog for exporting one vehicle's logbook and drives its load. Changes of vehicle,
 * date or load state end in sync(), which derives visibility, texts, colours and the create
 * button's enabled state from the members. startExport() passes the chosen vehicle and period to
 * load(), which awaits the given loader, stores the data or an error and hands loaded data to the
 * callback. The dialog may be deleted during the wait or inside the callback, so load() tests a
 * guarded pointer after both.
 */
#include "dovid/importexport/drivinglogexportsheet.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/compactdatefield.h"
#include "designkit/designtext.h"
#include "designkit/symbols.h"
#include "dovid/importexport/logbooksheetparts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

namespace {

DesignText *sectionLabel(const QString &text) {
  QFont font = AppTheme::systemFont(11, QFont::DemiBold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  return new DesignText(text, font, AppTheme::Colors::textSecondary());
}

DesignText *smallSecondaryText(const QString &text) {
  return new DesignText(text, AppTheme::systemFont(12), AppTheme::Colors::textSecondary());
}

// Stacks the widgets in a new one, which becomes their parent through the layout. The result has
// no parent until the caller adds it to a layout of its own.
QWidget *column(const QList<QWidget *> &parts, int spacing) {
  auto *widget = new QWidget;
  auto *layout = columnLayout(widget, spacing);
  for (QWidget *part : parts)
    layout->addWidget(part);
  return widget;
}

// The visible caption is a separate text above the field, so the field needs an accessible name of
// its own.
CompactDateField *dayField(QDate date, const QString &name) {
  auto *field = new CompactDateField(QString(), date);
  field->setFieldAccessibleName(name);
  return field;
}

} // namespace

// The period starts out as the current month up to `today`: for 17 May it runs from 1 May to 17
// May. The widgets are built from top to bottom, and the connected handlers reach sync(), so
// nothing may fire them before the end of the constructor.
DrivingLogExportSheet::DrivingLogExportSheet(QList<Vehicle> vehicles, LoadTrips loadTrips,
                                             OnDataLoaded onDataLoaded, QWidget *parent,
                                             QDate today)
    : QDialog(parent), m_vehicles(std::move(vehicles)), m_loadTrips(std::move(loadTrips)),
      m_onDataLoaded(std::move(onDataLoaded)), m_toDate(today) {
  m_fromDate = QDate(today.year(), today.month(), 1);
  // Reached only with an invalid `today`, whose year and month read 0; both ends are then equal.
  if (!m_fromDate.isValid()) m_fromDate = m_toDate;
  // A single vehicle leaves nothing to choose, so it is selected from the start.
  if (m_vehicles.size() == 1) m_selectedVehicleID = m_vehicles.first().id;

  setWindowTitle(QStringLiteral("Fahrtenbuch exportieren"));
  setWindowModality(Qt::WindowModal);
  setFixedWidth(520);

  // Header
  auto *header = new QWidget;
  auto *headerRow = rowLayout(header, 14, {20, 20, 20, 20});
  headerRow->addWidget(new LogbookSymbolTile(QStringLiteral("list.bullet.rectangle")), 0,
                       Qt::AlignVCenter);
  auto *subtitle = new DesignText(
      QStringLiteral("PDF mit allen abgeschlossenen Fahrten eines Fahrzeugs im gewählten "
                     "Zeitraum."),
      AppTheme::textStyle(TextStyle::body), AppTheme::Colors::textSecondary());
  subtitle->setLineLimit(0);
  headerRow->addWidget(column({new DesignText(QStringLiteral("Fahrtenbuch exportieren"),
                                              AppTheme::textStyle(TextStyle::title2, QFont::Bold),
                                              AppTheme::Colors::textPrimary()),
                               subtitle},
                              3),
                       1, Qt::AlignVCenter);

  // Vehicle
  QWidget *choice = nullptr;
  if (m_vehicles.isEmpty()) {
    choice = smallSecondaryText(QStringLiteral("Keine Fahrzeuge vorhanden."));
  } else {
    m_picker = new QComboBox;
    m_picker->setAccessibleName(QStringLiteral("Fahrzeug"));
    m_picker->addItem(QStringLiteral("Fahrzeug auswählen"));
    for (const Vehicle &vehicle : m_vehicles)
      m_picker->addItem(vehicleLabel(vehicle), QVariant::fromValue(vehicle.id));
    // Index 0 is the placeholder, so a preselected vehicle, being the only one, sits at 1. This
    // comes before the connect because the handler would run sync() on widgets that do not exist
    // yet.
    m_picker->setCurrentIndex(m_selectedVehicleID ? 1 : 0);
    m_picker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_picker, &QComboBox::currentIndexChanged, this, [this](int index) {
      // The placeholder at 0 carries no id, and an emptied combo box reports -1; both mean that no
      // vehicle is chosen.
      m_selectedVehicleID =
          index <= 0 ? std::nullopt : std::optional<qint64>(m_picker->itemData(index).toLongLong());
      choiceChanged();
    });
    choice = m_picker;
  }
  QWidget *vehicleSection = column({sectionLabel(QStringLiteral("FAHRZEUG")), choice}, 8);

  // Period
  m_fromField = dayField(m_fromDate, QStringLiteral("Von"));
  m_toField = dayField(m_toDate, QStringLiteral("Bis"));
  connect(m_fromField, &CompactDateField::dateChanged, this, [this](QDate date) {
    m_fromDate = date;
    choiceChanged();
  });
  connect(m_toField, &CompactDateField::dateChanged, this, [this](QDate date) {
    m_toDate = date;
    choiceChanged();
  });
  // A changed entry alone leaves the loaded result in place and only brings the warning and the
  // button in line with hasRefusedDate().
  for (CompactDateField *field : {m_fromField, m_toField})
    connect(field, &CompactDateField::entryChanged, this, [this] { sync(); });
  auto *periodRow = new QWidget;
  auto *periodLayout = rowLayout(periodRow, 16);
  // Top-aligned: a message under one date must not shift the other.
  DesignText *fromLabel = smallSecondaryText(QStringLiteral("Von"));
  periodLayout->addWidget(column({fromLabel, m_fromField}, 4), 0, Qt::AlignTop);
  auto *arrow = new QLabel;
  arrow->setPixmap(Symbols::pixmap(QStringLiteral("arrow.right"),
                                   AppTheme::Colors::textTertiary().color(), 11, 2.0));
  // In line with the dates' text fields, under the captions.
  const int entryHeight = m_fromField->textField()->sizeHint().height();
  // The 4 repeats the spacing between caption and field in the columns beside it. With a caption
  // 15 high and a field 22 high, the label is 41 high and centres the arrow in its lower 22.
  arrow->setContentsMargins(0, fromLabel->sizeHint().height() + 4, 0, 0);
  arrow->setFixedHeight(fromLabel->sizeHint().height() + 4 + entryHeight);
  periodLayout->addWidget(arrow, 0, Qt::AlignTop);
  periodLayout->addWidget(column({smallSecondaryText(QStringLiteral("Bis")), m_toField}, 4), 0,
                          Qt::AlignTop);
  periodLayout->addStretch(1);
  m_periodWarning = new SymbolTextLine(QStringLiteral("exclamationmark.circle"),
                                       QStringLiteral("Das Startdatum liegt nach dem Enddatum."),
                                       AppTheme::Colors::systemRed());
  QWidget *periodSection =
      column({sectionLabel(QStringLiteral("ZEITRAUM")), periodRow, m_periodWarning}, 8);

  // Status
  m_loadingLine = new QWidget;
  auto *loadingRow = rowLayout(m_loadingLine, 8);
  loadingRow->addWidget(new ActivitySpinner(14));
  loadingRow->addWidget(smallSecondaryText(QStringLiteral("Fahrten werden geladen …")), 1);
  m_loadingLine->setAccessibleName(QStringLiteral("Fahrten werden geladen …"));
  m_statusLine = new SymbolTextLine(QStringLiteral("info.circle"), QString(),
                                    AppTheme::Colors::textSecondary());
  auto *note = new SymbolTextLine(
      QStringLiteral("info.circle"),
      QStringLiteral(
          "Gefahrene Kilometer werden ausschließlich aus Start- und End-Tachostand berechnet."),
      AppTheme::Colors::textSecondary());
  note->setAccessibleName(note->text());

  auto *form = new QWidget;
  auto *formColumn = columnLayout(form, 20, {20, 20, 20, 20});
  formColumn->addWidget(vehicleSection);
  formColumn->addWidget(periodSection);
  formColumn->addWidget(m_loadingLine);
  formColumn->addWidget(m_statusLine);
  formColumn->addWidget(note);

  // Footer
  auto *footer = new QWidget;
  auto *footerRow = new QHBoxLayout(footer);
  footerRow->setContentsMargins(20, 20, 20, 20);
  footerRow->addStretch(1);
  m_cancel = new TelmokarButton(QStringLiteral("Abbrechen"), std::nullopt,
                                TelmokarButton::Kind::secondary, [this] { reject(); });
  m_create = new TelmokarButton(QStringLiteral("PDF erstellen"), QStringLiteral("doc.richtext"),
                                TelmokarButton::Kind::primary, [this] { startExport(); });
  // Buttons in a dialog are auto-default unless told otherwise and take over as the default on
  // focus. With that switched off, the create button stays the default.
  m_cancel->setAutoDefault(false);
  m_create->setAutoDefault(false);
  m_create->setDefault(true);
  for (QPushButton *button : {m_cancel, m_create})
    button->setAccessibleName(button->text());
  footerRow->addWidget(m_cancel);
  footerRow->addWidget(m_create);

  auto *stack = columnLayout(this, 0);
  stack->addWidget(header);
  stack->addWidget(logbookDivider());
  stack->addWidget(form);
  stack->addWidget(logbookDivider());
  stack->addWidget(footer);
  // Must come last, since it uses the widgets built above.
  sync();
}

QString DrivingLogExportSheet::vehicleLabel(const Vehicle &vehicle) {
  if (vehicle.licensePlate.isEmpty()) return vehicle.name;
  return vehicle.name + QStringLiteral(" · ") + vehicle.licensePlate;
}

// The default locale groups the kilometres, so 1234 reads "1.234" under a German one.
QString DrivingLogExportSheet::loadedText(const DrivingLogExportData &data) {
  const qsizetype count = data.trips.size();
  const QString countText =
      count == 1 ? QStringLiteral("1 abgeschlossene Fahrt")
                 : QString::number(count) + QStringLiteral(" abgeschlossene Fahrten");
  return countText + QStringLiteral(" · ") + QLocale().toString(data.totalKilometers()) +
         QStringLiteral(" km");
}

// Looks the id up in the list on each call. An id without a match gives nothing, which also keeps
// canCreate() false.
std::optional<Vehicle> DrivingLogExportSheet::selectedVehicle() const {
  if (!m_selectedVehicleID) return std::nullopt;
  for (const Vehicle &vehicle : m_vehicles)
    if (vehicle.id == *m_selectedVehicleID) return vehicle;
  return std::nullopt;
}

// Loading outranks an error, and an error outranks data. Data without trips gets its own sentence,
// while no data at all, as before the first load, gives an empty text.
QString DrivingLogExportSheet::statusText() const {
  if (m_isLoading) return QStringLiteral("Fahrten werden geladen …");
  if (m_errorMessage) return *m_errorMessage;
  if (m_loadedData && !m_loadedData->trips.isEmpty()) return loadedText(*m_loadedData);
  if (m_loadedData)
    return QStringLiteral("Im gewählten Zeitraum gibt es keine abgeschlossenen Fahrten.");
  return {};
}

bool DrivingLogExportSheet::showsPeriodWarning() const {
  // isHidden() reads the flag that sync() sets, so the answer also holds before the dialog is
  // shown, when isVisible() would be false for each child.
  return !m_periodWarning->isHidden();
}

void DrivingLogExportSheet::startExport() {
  const std::optional<Vehicle> vehicle = selectedVehicle();
  // Tested here as well because the method can be called without the button. canCreate() is false
  // during a load, which keeps a second one from starting beside the first.
  if (!vehicle || !canCreate()) return;
  // The returned task is dropped: a QCoro coroutine starts at once and runs on to its end without
  // it.
  load(DrivingLogExportRequest{*vehicle, m_fromDate, m_toDate});
}

// Takes the request by value, since it has to survive the wait in the coroutine frame. The old
// error and data are cleared before the first suspension, so the sheet shows nothing but the
// loading line meanwhile.
QCoro::Task<> DrivingLogExportSheet::load(DrivingLogExportRequest request) {
  m_isLoading = true;
  m_errorMessage.reset();
  m_loadedData.reset();
  sync();
  QPointer<DrivingLogExportSheet> self(this);
  // A copy: the sheet may close while the trips load.
  const LoadTrips loadTrips = m_loadTrips;
  const FinishedTripsResult result = co_await loadTrips(request);
  // The sheet was closed during the load: nothing is left to report to.
  if (!self) co_return;
  if (result.errorMessage || result.ownerGone) {
    const QString message = result.errorMessage.value_or(QString());
    // A missing or empty message falls back to the general text, so an error is never shown as a
    // blank line.
    m_errorMessage =
        message.isEmpty() ? QStringLiteral("Die Fahrten konnten nicht geladen werden.") : message;
  } else {
    m_loadedData = DrivingLogExportData{std::move(request), result.trips};
    // The callback may lead to the sheet being closed and deleted. Function and data are therefore
    // used from copies in the coroutine frame, and `self` is tested again before the next member
    // access.
    const OnDataLoaded onDataLoaded = m_onDataLoaded;
    const DrivingLogExportData data = *m_loadedData;
    if (onDataLoaded) onDataLoaded(data);
    if (!self) co_return;
  }
  // Cleared only after the callback, so canCreate() stays false while the callback runs.
  m_isLoading = false;
  sync();
}

void DrivingLogExportSheet::choiceChanged() {
  // A change during a load keeps the coming result: it describes the request that was made.
  if (!m_isLoading) {
    m_errorMessage.reset();
    m_loadedData.reset();
  }
  sync();
}

bool DrivingLogExportSheet::hasRefusedDate() const {
  return m_fromField->problem() || m_toField->problem();
}

void DrivingLogExportSheet::sync() {
  // A refused text is no day to compare; its field says why.
  m_periodWarning->setVisible(!hasRefusedDate() && !isPeriodValid());
  m_loadingLine->setVisible(m_isLoading);
  // The spinner's line already says that trips are loading, so the status line stays hidden until
  // the load ends.
  const QString status = m_isLoading ? QString() : statusText();
  m_statusLine->setVisible(!status.isEmpty());
  if (m_errorMessage) {
    m_statusLine->setSymbol(QStringLiteral("exclamationmark.triangle"));
    m_statusLine->setColor(AppTheme::Colors::systemRed());
  } else if (m_loadedData && !m_loadedData->trips.isEmpty()) {
    m_statusLine->setSymbol(QStringLiteral("checkmark.circle"));
    m_statusLine->setColor(AppTheme::Colors::textPrimary());
  } else {
    m_statusLine->setSymbol(QStringLiteral("info.circle"));
    m_statusLine->setColor(AppTheme::Colors::textSecondary());
  }
  m_statusLine->setText(status);
  m_create->setEnabled(canCreate());
  // Lines that appear or vanish change the needed height; the width is fixed, so only the height
  // follows.
  adjustSize();
}
