/*
 * Builds the sheet for a leasing contract and turns its entries into an update draft. The
 * constructor fills the two dates and two mileages from the vehicle or from defaults; afterwards
 * the field signals write to these members and call refresh. refresh carries the state into the
 * banners, the remaining kilometres and the save button, asking the validation methods and canSave
 * for it. The saving flag and error message it shows are inherited from VehicleDraftSheet, and
 * draft supplies the values to be saved.
 */
#include "dovid/duedates/leasingeditview.h"

#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/cards.h"
#include "designkit/compactdatefield.h"
#include "designkit/fieldmessage.h"
#include "designkit/toast.h"
#include "dovid/duedates/sheetparts.h"
#include "dovid/vehicleedit/sheetparts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Adding value to the layout makes the row its parent, so the row deletes it; the caller may keep
// the pointer only as long as the row lives. The fixed caption width lines up the values of rows
// placed under each other.
QWidget *readOnlyRow(const QString &label, QLabel *value) {
  auto *row = new QWidget;
  auto *layout = rowLayout(row, 0);
  QLabel *caption =
      toneLabel(label, AppTheme::Typography::body(), AppTheme::Colors::textSecondary());
  caption->setFixedWidth(160);
  layout->addWidget(caption, 0, Qt::AlignBaseline);
  value->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(value, 1, Qt::AlignBaseline);
  return row;
}

} // namespace

LeasingEditView::LeasingEditView(Vehicle vehicle, OnSave onSave, const platform::DayClock &clock,
                                 QWidget *parent)
    : VehicleDraftSheet(std::move(vehicle), std::move(onSave), clock,
                        {QStringLiteral("Leasingdaten gespeichert"),
                         QStringLiteral("Die Leasingdaten konnten nicht gespeichert werden.")},
                        parent) {
  setMinimumSize(620, 600);
  resize(680, 660);

  // The sheet holds days: the default start is today, and an end on the same day is allowed.
  m_start = apiDayFormatter::date(m_vehicle.leaseStartDate).value_or(m_clock.today());
  // Counted from the start shown, so a stored start without a stored end still gets a term of 36
  // months. addMonths gives an invalid date when the result leaves QDate's range, and the end then
  // falls back to the start, which the date check accepts.
  const QDate defaultEnd = m_start.addMonths(36);
  m_end = apiDayFormatter::date(m_vehicle.leaseEndDate)
              .value_or(defaultEnd.isValid() ? defaultEnd : m_start);
  // Without a stored reading the current one is taken. Equal readings pass the check in
  // mileageValidationMessages, so this default does not itself raise the message about exceeding
  // the current mileage.
  m_startMileage = m_vehicle.leaseStartMileage.value_or(m_vehicle.currentMileage);
  m_totalMileage = m_vehicle.leaseTotalMileage.value_or(30000);

  QWidget *header = sheetTitleRow(QStringLiteral("calendar.badge.clock"),
                                  toneColor(StatusTone::indigo), titleText(), m_vehicle, &m_title);
  setWindowTitle(titleText());

  const SheetBody sheet = sheetBody();
  QVBoxLayout *column = sheet.column;
  m_banner = sheet.banner;

  // Vertrag
  auto *contract = new QWidget;
  auto *contractColumn = columnLayout(contract, 12);
  auto *dates = new QHBoxLayout;
  dates->setSpacing(16);
  m_startField = new CompactDateField(QString(), m_start);
  // The visible caption is a separate widget made by captionedBlock, so the field is given its own
  // name for assistive technology.
  m_startField->setFieldAccessibleName(QStringLiteral("Vertragsbeginn"));
  m_endField = new CompactDateField(QString(), m_end);
  m_endField->setFieldAccessibleName(QStringLiteral("Vertragsende"));
  dates->addWidget(captionedBlock(QStringLiteral("Vertragsbeginn"), m_startField), 1);
  dates->addWidget(captionedBlock(QStringLiteral("Vertragsende"), m_endField), 1);
  contractColumn->addLayout(dates);
  m_dateBanner = new SheetErrorBanner;
  contractColumn->addWidget(m_dateBanner);
  column->addWidget(new TelmokarEditorCard(QStringLiteral("Vertrag"),
                                           QStringLiteral("calendar.badge.clock"), contract));

  // Kilometer
  auto *kilometres = new QWidget;
  auto *kmColumn = columnLayout(kilometres, 12);
  auto *fields = new QHBoxLayout;
  fields->setSpacing(16);
  m_startMileageField = new KilometerField(m_startMileage, false,
                                           QStringLiteral("Kilometerstand bei Vertragsbeginn"));
  m_startMileageField->setFixedWidth(150);
  m_totalMileageField =
      new KilometerField(m_totalMileage, false, QStringLiteral("Vereinbarte Laufleistung"));
  m_totalMileageField->setFixedWidth(150);
  fields->addWidget(captionedBlock(QStringLiteral("Kilometerstand bei Vertragsbeginn"),
                                   kilometreBlock(m_startMileageField)),
                    1);
  fields->addWidget(captionedBlock(QStringLiteral("Vereinbarte Laufleistung"),
                                   kilometreBlock(m_totalMileageField)),
                    1);
  kmColumn->addLayout(fields);
  QLabel *current =
      toneLabel(m_vehicle.mileageText(), AppTheme::systemFont(13), AppTheme::Colors::textPrimary());
  kmColumn->addWidget(readOnlyRow(QStringLiteral("Aktueller Kilometerstand"), current));
  m_remaining = toneLabel(QString(), AppTheme::systemFont(13), AppTheme::Colors::textPrimary());
  kmColumn->addWidget(readOnlyRow(QStringLiteral("Verbleibende Kilometer"), m_remaining));
  // One banner for each message mileageValidationMessages can return. A further check there needs
  // a further banner here, or its text could go unshown while saving stays blocked.
  for (int i = 0; i < 3; ++i) {
    auto *banner = new SheetErrorBanner;
    m_mileageBanners << banner;
    kmColumn->addWidget(banner);
  }
  column->addWidget(new TelmokarEditorCard(
      QStringLiteral("Kilometer"), QStringLiteral("gauge.with.dots.needle.67percent"), kilometres));
  column->addStretch(1);

  const SheetFooter footer = sheetFooter(
      this, QStringLiteral("Leasing speichern"),
      QStringLiteral("externaldrive.fill.badge.checkmark"), [this] { save(); }, 0, 16);
  useFooter(footer);

  layOutSheet(this, header, sheetScrollArea(sheet.widget, QStringLiteral("Leasingdaten")),
              footer.widget);

  connect(m_startField, &CompactDateField::dateChanged, this, [this](QDate date) {
    // An unchanged day must not count as touched, otherwise draft() would replace a stored text
    // that could not be read with the fallback day shown for it.
    if (date == m_start) return;
    m_start = date;
    m_startTouched = true;
    refresh();
  });
  connect(m_endField, &CompactDateField::dateChanged, this, [this](QDate date) {
    if (date == m_end) return;
    m_end = date;
    m_endTouched = true;
    refresh();
  });
  // dateChanged reports a new day; this second signal lets refresh look at problem() again when
  // the typed entry changes.
  for (CompactDateField *field : {m_startField, m_endField})
    connect(field, &CompactDateField::entryChanged, this, &LeasingEditView::refresh);
  connect(m_startMileageField, &KilometerField::valueChanged, this,
          [this](std::optional<qint64> value) {
            // When the field reports no number, the last one stays in use for the remaining
            // kilometres and the checks. refresh runs anyway, so the save button follows the
            // field's problem().
            if (value) m_startMileage = *value;
            refresh();
          });
  connect(m_totalMileageField, &KilometerField::valueChanged, this,
          [this](std::optional<qint64> value) {
            if (value) m_totalMileage = *value;
            refresh();
          });
  // Has to come last: it uses the banners, the label and the fields created above, as well as the
  // footer's controls.
  refresh();
}

QString LeasingEditView::titleText() const {
  return hasLeasingData() ? QStringLiteral("Leasing bearbeiten")
                          : QStringLiteral("Leasingvertrag anlegen");
}

bool LeasingEditView::hasLeasingData() const {
  return isLeasingVehicle(m_vehicle);
}

WideKilometers LeasingEditView::remainingKilometers() const {
  return remainingContractKilometers(m_totalMileage, m_vehicle.currentMileage, m_startMileage);
}

QString LeasingEditView::remainingKilometersText() const {
  // The leading :: picks the free function; without it the member of the same name would hide it
  // and the call would not compile.
  return ::remainingKilometersText(remainingKilometers());
}

std::optional<QString> LeasingEditView::dateValidationMessage() const {
  // A refused text is no date to compare; its field says why.
  if (m_startField->problem() || m_endField->problem()) return std::nullopt;
  // The same day passes, so only an end at least one day before the start is refused.
  if (m_end < m_start) return QStringLiteral("Das Vertragsende liegt vor dem Vertragsbeginn.");
  return std::nullopt;
}

// The checks are independent and their messages add up in this order, which is also the order of
// the banners. With a current reading of 42000, a start of 42000 passes and 42001 is refused; an
// agreed total of 1 passes and 0 is refused.
QStringList LeasingEditView::mileageValidationMessages() const {
  QStringList messages;
  if (m_startMileage < 0)
    messages << QStringLiteral("Der Kilometerstand bei Vertragsbeginn darf nicht negativ sein.");
  if (m_vehicle.currentMileage < m_startMileage)
    messages << QStringLiteral("Der Kilometerstand bei Vertragsbeginn darf nicht über dem "
                               "aktuellen Kilometerstand von ") +
                    m_vehicle.mileageText() + QStringLiteral(" liegen.");
  if (m_totalMileage < 1)
    messages << QStringLiteral("Die vereinbarte Laufleistung muss größer als 0 km sein.");
  return messages;
}

bool LeasingEditView::canSave() const {
  // The date fields' problems must be asked for separately, because dateValidationMessage returns
  // nothing while either of them has one.
  return !dateValidationMessage() && mileageValidationMessages().isEmpty() &&
         !m_startMileageField->problem() && !m_totalMileageField->problem() &&
         !m_startField->problem() && !m_endField->problem();
}

// Starts from storedDraft() and overwrites the vehicle type and the four leasing values. Because
// the type is always set to leased, saving this sheet also turns a vehicle of another type into a
// leasing vehicle.
VehicleUpdateDraft LeasingEditView::draft() const {
  const Vehicle &v = m_vehicle;
  VehicleUpdateDraft draft = storedDraft();
  draft.vehicleType = VehicleTypes::leased;
  // A stored date that does not read stays as stored until the user picks another day.
  const auto written = [](QDate day, bool touched,
                          const std::optional<QString> &stored) -> std::optional<QString> {
    if (!touched && stored && !apiDayFormatter::date(stored)) return stored;
    // Also reached for an untouched date with nothing stored, so the defaults shown are saved:
    // today as the start and the day 36 months later as the end.
    return apiDayFormatter::string(day);
  };
  draft.leaseStartDate = written(m_start, m_startTouched, v.leaseStartDate);
  draft.leaseEndDate = written(m_end, m_endTouched, v.leaseEndDate);
  draft.leaseStartMileage = m_startMileage;
  draft.leaseTotalMileage = m_totalMileage;
  return draft;
}

QStringList LeasingEditView::shownValidationTexts() const {
  QStringList shown;
  // isHidden() asks about the banner itself. isVisible() would be false for every banner while the
  // sheet is not on screen.
  if (!m_dateBanner->isHidden()) shown << m_dateBanner->message();
  for (const SheetErrorBanner *banner : m_mileageBanners)
    if (!banner->isHidden()) shown << banner->message();
  return shown;
}

void LeasingEditView::refresh() {
  m_banner->setMessage(m_errorMessage);
  m_dateBanner->setMessage(dateValidationMessage());
  const QStringList messages = mileageValidationMessages();
  // Message i goes to banner i and the remaining banners are emptied, so texts from an earlier
  // state do not linger when fewer checks fail.
  for (qsizetype i = 0; i < m_mileageBanners.size(); ++i)
    m_mileageBanners[i]->setMessage(i < messages.size() ? std::optional<QString>(messages[i])
                                                        : std::nullopt);
  m_remaining->setText(remainingKilometersText());
  m_spinner->setVisible(m_isSaving);
  // Stays empty when saving is possible. A running save is asked about first, so its reason wins
  // over invalid entries.
  std::optional<QString> why;
  if (m_isSaving)
    why = QStringLiteral("Die Leasingdaten werden gespeichert.");
  else if (!canSave())
    why = QStringLiteral("Bitte die markierten Angaben korrigieren.");
  setEnabledOrSayWhy(m_saveButton, why);
}
