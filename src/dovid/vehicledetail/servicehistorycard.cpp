/*
 * Draws the service tab's history card from the state of a shared VehicleStore and prepares the
 * data for entering a new service. The store owns the records, the loading flag and the error; a
 * change signal for one of the three leads to rebuild(), which reads them all again and swaps in a
 * new card. Records pass through the filter first, then become rows with a title, a date and a
 * detail line. The loading coroutine works apart from the card and guards itself against objects
 * that vanish while it waits.
 */
#include "dovid/vehicledetail/servicehistorycard.h"

#include "designkit/boxlayouts.h"
#include "designkit/console.h"
#include "designkit/designtext.h"
#include "designkit/knowncount.h"
#include "dovid/vehicledata/vehicledue.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "dovid/vehicledetail/detailwidgets.h"

#include <QHBoxLayout>
#include <QStringList>
#include <QVBoxLayout>

// The type is compared as an exact string, so a differently spelled inspection type would stay in
// the list and in the count.
QList<ServiceRecord> serviceHistoryRecords(const QList<ServiceRecord> &records) {
  QList<ServiceRecord> shown;
  for (const ServiceRecord &record : records)
    if (record.serviceType != QStringLiteral("TÜV / HU")) shown.append(record);
  return shown;
}

// An unknown count is not equal to 1, so it takes the plural branch and countText decides how it
// looks.
QString entryCountText(std::optional<qint64> count) {
  return count == 1 ? QStringLiteral("1 Eintrag") : countText(count) + QStringLiteral(" Einträge");
}

// A workshop of blanks counts as missing because the text is trimmed before the test. Mileage and
// workshop are always present, so the line has two or three parts.
QString serviceHistoryDetailLine(const ServiceRecord &record) {
  QStringList parts{record.mileageText()};
  const QString workshop = record.workshop.value_or(QString()).trimmed();
  parts.append(workshop.isEmpty() ? QStringLiteral("Keine Werkstatt") : workshop);
  if (record.cost) parts.append(record.costText());
  return parts.join(QStringLiteral(" · "));
}

QCoro::Task<> loadThenOpenServiceEntry(VehicleStore &store, QObject *lifetime, qint64 vehicleID,
                                       std::function<void()> open) {
  // Both guards are made before the first co_await, while the caller's objects still exist. The
  // store reference and the raw pointer tell nothing about deletion later.
  QPointer<QObject> alive(lifetime);
  QPointer<VehicleStore> storeAlive(&store);
  co_await store.loadServiceHistory(vehicleID);
  // The store may have been destroyed during the wait, and the next load would then go through a
  // dangling reference. The same test before open() keeps the callback from reaching a page that
  // is gone.
  if (!alive || !storeAlive) co_return;
  co_await store.loadTireRecords(vehicleID);
  if (!alive || !storeAlive) co_return;
  open();
}

namespace {

// The body gets the stretch, so it takes the spare width and the dot column keeps its own.
QWidget *dotted(ThemeColor color, QWidget *body, const QMargins &margins, int spacing) {
  auto *row = new QWidget;
  auto *layout = rowLayout(row, spacing, margins);
  layout->addWidget(DetailWidgets::dotColumn(new VehicleOverviewStatusIndicator(std::move(color))));
  layout->addWidget(body, 1);
  return row;
}

QWidget *recordRow(const ServiceRecord &record) {
  auto *texts = new QWidget;
  auto *column = columnLayout(texts, 2);
  column->addLayout(DetailWidgets::titleLine(
      new DesignText(record.displayTitle(), AppTheme::systemFont(13, QFont::DemiBold),
                     AppTheme::Colors::textPrimary()),
      formatAPIDateGerman(record.serviceDate)));
  column->addWidget(DetailWidgets::bodyText(serviceHistoryDetailLine(record),
                                            AppTheme::Colors::textSecondary(), 3));
  QWidget *row = dotted(AppTheme::Colors::green(), texts, QMargins(16, 10, 16, 10), 12);
  // The row carries title and date as one accessible name, for example "Ölwechsel, 01.02.2024" for
  // a record with that title and day.
  row->setAccessibleName(record.displayTitle() + QStringLiteral(", ") +
                         formatAPIDateGerman(record.serviceDate));
  return row;
}

} // namespace

ServiceHistoryCard::ServiceHistoryCard(VehicleStore &store, DesignAction enterService,
                                       QWidget *parent)
    : QWidget(parent), m_store(store), m_enterService(std::move(enterService)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  connect(&store, &VehicleStore::serviceRecordsChanged, this, &ServiceHistoryCard::rebuild);
  connect(&store, &VehicleStore::isLoadingServiceHistoryChanged, this,
          &ServiceHistoryCard::rebuild);
  connect(&store, &VehicleStore::serviceErrorMessageChanged, this, &ServiceHistoryCard::rebuild);
  // The signals report later changes only, so the first card has to be built here from what the
  // store already holds.
  rebuild();
}

// Nothing of the old card is reused: head and body are built from one reading of the store, then
// exchanged in one go. Count, spinner, error and rows therefore agree with each other.
void ServiceHistoryCard::rebuild() {
  const QList<ServiceRecord> records = serviceHistoryRecords(m_store.serviceRecords());
  const bool loading = m_store.isLoadingServiceHistory();
  const std::optional<QString> error = m_store.serviceErrorMessage();

  auto *head = new QWidget;
  auto *headRow = rowLayout(head, 8);
  // A history that failed before any record came is not an empty one.
  headRow->addWidget(
      consoleHeadMeta(entryCountText(knownCount(!(error && records.isEmpty()), records.size()))));
  if (loading) headRow->addWidget(new ActivitySpinner(12));
  if (m_enterService)
    headRow->addWidget(new TelmokarTextAction(QStringLiteral("Service eintragen"), false,
                                              TelmokarTextAction::Tone::accent, std::nullopt,
                                              m_enterService));

  auto *body = new QWidget;
  auto *column = columnLayout(body, 0);
  if (error) {
    const QString text = QStringLiteral("Servicehistorie: ") + *error;
    auto *label = DetailWidgets::bodyText(text, AppTheme::Colors::textSecondary(), 0);
    label->setAccessibleName(text);
    // The bottom margin is 12 when the error stands alone and 4 when rows follow, since those
    // bring their own top margin of 10.
    column->addWidget(dotted(AppTheme::Colors::orange(), label,
                             QMargins(16, 12, 16, records.isEmpty() ? 12 : 4), 8));
  }
  // Rows stay visible beside an error. The note for an empty list needs both no records and no
  // error, and its wording depends on whether a load is running.
  if (!records.isEmpty()) {
    QList<QWidget *> rows;
    for (const ServiceRecord &record : records)
      rows.append(recordRow(record));
    column->addWidget(DetailWidgets::rowList(rows, 0));
  } else if (!error) {
    column->addWidget(
        DetailWidgets::mutedNote(loading ? QStringLiteral("Serviceeinträge werden geladen …")
                                         : QStringLiteral("Noch keine Serviceeinträge.")));
  }

  auto *card = new ConsoleCard(QStringLiteral("SERVICEHISTORIE"), head, body);
  if (m_card) {
    layout()->replaceWidget(m_card, card);
    // Later: the old card may hold the action whose click led here.
    m_card->hide();
    // Until the event loop deletes it, the replaced card is still a child of this widget, so it is
    // hidden first to keep it from showing along with the new one.
    m_card->deleteLater();
  } else {
    layout()->addWidget(card);
  }
  m_card = card;
}
