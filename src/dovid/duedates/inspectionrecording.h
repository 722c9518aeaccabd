#pragma once

#include "dovid/duedates/inspectionrules.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;
class VehicleStore;

// Records a done HU/TÜV as a "TÜV / HU" entry of the vehicle's service history, then uploads
// its report, when one was chosen. `recorded` runs once the entry is stored, unless `alive` went
// away meanwhile; a report that does not upload leaves the entry and says so in a toast in
// the window of `page`.
QCoro::Task<TUVCompletionResult> recordInspection(VehicleStore &store, QPointer<QObject> alive,
                                                  const QWidget *page, qint64 vehicleID,
                                                  TUVCompletionInput input,
                                                  std::function<void()> recorded);
