#pragma once

#include "platform/decodeerror.h"

#include <QJsonObject>
#include <QStringList>
#include <optional>

// Integers that the service sends as JSON integers, fractional numbers (truncated toward zero)
// or numeric texts; the result follows platform::json::wholeNumber's rule (strictjson.h).
// `codingPath` is the path of `object` itself; errors append `key`.
Decoded<std::optional<qint64>> decodeLenientIntIfPresent(const QJsonObject &object,
                                                         const QString &key,
                                                         const QStringList &codingPath = {});

// As above, but a missing or null member is the error "Pflichtwert fehlt.".
Decoded<qint64> decodeLenientInt(const QJsonObject &object, const QString &key,
                                 const QStringList &codingPath = {});
