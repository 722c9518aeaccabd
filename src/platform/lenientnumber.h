#pragma once

#include "platform/decodeerror.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// Integers that the service sends as JSON integers, fractional numbers (truncated toward zero)
// or numeric texts: decimal ones ("42", "12.5", "1e3"), whose whole part is read exactly from
// their digits, and the C locale's other floating-point texts ("0x1A", "0x1p4"), truncated
// likewise; a JSON number follows platform::json::wholeNumber's rule (strictjson.h).
// Infinity, not-a-number and values outside 64 bits fail with "Keine gültige Ganzzahl.".
// `codingPath` is the path of `object` itself; errors append `key`.
Decoded<std::optional<qint64>> decodeLenientIntIfPresent(const QJsonObject &object,
                                                         const QString &key,
                                                         const QStringList &codingPath = {});

// As above, but a missing or null member is the error "Pflichtwert fehlt.".
Decoded<qint64> decodeLenientInt(const QJsonObject &object, const QString &key,
                                 const QStringList &codingPath = {});

// Fractional numbers that the service sends as JSON numbers or as texts that the C library
// reads in the C locale ("12.5", " 12.5\t", "1e3", "0x1p4"). The words for infinity and
// not-a-number read as those values, and a value too large for a double as infinity; any other
// text fails with "Keine gültige Zahl.", a Boolean, object or array as a type mismatch.
// `codingPath` is the path of `object` itself.
Decoded<std::optional<double>> decodeLenientOptionalDouble(const QJsonObject &object,
                                                           const QString &key,
                                                           const QStringList &codingPath = {});

// As above, but a missing or null member is the error "Pflichtwert fehlt.".
Decoded<double> decodeLenientDouble(const QJsonObject &object, const QString &key,
                                    const QStringList &codingPath = {});
