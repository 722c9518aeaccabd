#pragma once

#include "platform/decodeerror.h"

#include <QJsonObject>
#include <QString>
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

// Fractional numbers that the service sends as JSON numbers or as texts in C notation
// ("12.5", " 12.5\t"). A text that is no number fails with "Keine gültige Zahl."; a Boolean,
// object or array fails as a type mismatch. `codingPath` is the path of `object` itself.
Decoded<std::optional<double>> decodeLenientOptionalDouble(const QJsonObject &object,
                                                           const QString &key,
                                                           const QStringList &codingPath = {});

// As above, but a missing or null member is the error "Pflichtwert fehlt.".
Decoded<double> decodeLenientDouble(const QJsonObject &object, const QString &key,
                                    const QStringList &codingPath = {});
