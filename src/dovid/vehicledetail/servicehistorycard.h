#pragma once

#include "designkit/buttons.h"
#include "dovid/vehicledata/servicerecord.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class VehicleStore;

// The records "SERVICEHISTORIE" lists: all but the HU/TÜV completions, in the store's order.
QList<ServiceRecord> serviceHistoryRecords(const QList<ServiceRecord> &records);
// "1 Eintrag", else the count and " Einträge".
QString entryCountText(std::optional<qint64> count);
// Mileage, workshop (or "Keine Werkstatt") and, with a cost, the cost, joined by " · ".
QString serviceHistoryDetailLine(const ServiceRecord &record);

// "Service eintragen": loads the vehicle's service history, then its tire sets, one after the
// other, then calls `open` (the sheet shows both lists). The task can outlive the tab and the
// page that started it: it stops quietly once `lifetime` is gone.
QCoro::Task<> loadThenOpenServiceEntry(VehicleStore &store, QObject *lifetime, qint64 vehicleID,
                                       std::function<void()> open);

// "SERVICEHISTORIE" of the service tab, drawn again whenever the store's records, loading
// flag or error change. "Service eintragen" is shown only with an action.
class ServiceHistoryCard : public QWidget {
  Q_OBJECT

public:
  ServiceHistoryCard(VehicleStore &store, DesignAction enterService, QWidget *parent = nullptr);
  QWidget *card() const { return m_card; }

private:
  void rebuild();

  VehicleStore &m_store;
  DesignAction m_enterService;
  QPointer<QWidget> m_card;
};
