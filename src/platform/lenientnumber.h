#pragma once

#include "platform/decodeerror.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// Integers that the service sends as JSON integers, fractional numbers (truncated toward zero)
// or decimal texts ("42", "12.5", "1e3"), whose whole part is read exactly from their digits;
// a JSON number follows platform::json::wholeNumber's rule (strictjson.h). Hexadecimal texts
// and the words for infinity and not-a-number are no numbers.
// `codingPath` is the path of `object` itself; errors append `key`.
Decoded<std::optional<qint64>> decodeLenientIntIfPresent(const QJsonObject &object,
                                                         const QString &key,
                                                         const QStringList &codingPath = {});

// As above, but a missing or null member is the error "Pflichtwert fehlt.".
Decoded<qint64> decodeLenientInt(const QJsonObject &object, const QString &key,
                                 const QStringList &codingPath = {});

// Fractional numbers that the service sends as JSON numbers or as texts in plain decimal
// notation ("12.5", " 12.5\t", "1e3"). A text that is no such number (hexadecimal, infinity,
// not-a-number, too large for a double) fails with "Keine gültige Zahl."; a Boolean,
// object or array fails as a type mismatch. `codingPath` is the path of `object` itself.
Decoded<std::optional<double>> decodeLenientOptionalDouble(const QJsonObject &object,
                                                           const QString &key,
                                                           const QStringList &codingPath = {});

// As above, but a missing or null member is the error "Pflichtwert fehlt.".
Decoded<double> decodeLenientDouble(const QJsonObject &object, const QString &key,
                                    const QStringList &codingPath = {});
