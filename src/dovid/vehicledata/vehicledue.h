#pragma once

#include "dovid/vehicledata/vehicle.h"
#include "platform/serverdate.h"
#include "platform/telmokarstatus.h"

#include <QDateTime>
#include <QString>
#include <optional>

// Date and due helpers that the pages also call with dates of their own. Pure functions of
// their arguments and of "today"; the clock defaults to the system's and tests pass one.

// "yyyy-MM-dd" as midnight UTC of that day.
std::optional<QDateTime> parseAPIDate(const QString &text);

// "yyyy-MM-dd" written "dd.MM.yyyy"; any other text comes back unchanged.
QString formatAPIDateGerman(const QString &text);

std::optional<qint64> daysUntilAPIDate(const QString &text, const platform::DayClock &clock = {});
std::optional<qint64> daysUntilDate(const std::optional<QDateTime> &point,
                                    const platform::DayClock &clock = {});

// The worse of the day rule and the kilometre rule; neutral when neither is known.
TelmokarStatus maintenanceDueStatus(std::optional<qint64> days, std::optional<qint64> kilometres);
