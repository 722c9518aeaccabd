/*
 * Converts a tire set between the texts a form shows and the values a request carries. The
 * all...() lists give the picker order, and the ...FromRaw() lookups walk the same lists through
 * rawValue(), so both directions share one table of texts. For the draft, treadDepthValue() and
 * mountedMileageValue() alone decide what counts as a number: the field messages,
 * saveBlockedReason() and jsonBody() all go through them. jsonBody() refuses nothing and writes
 * null for a text that does not read, so saveBlockedReason() has to be asked first.
 */
#include "dovid/serviceplans/tiredraft.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

// The editor fills its picker from this list and turns the picked index back through it, so the
// order may change here without touching the editor.
QList<TireSeason> allTireSeasons() {
  return {TireSeason::summer, TireSeason::winter, TireSeason::allSeason};
}

QString rawValue(TireSeason season) {
  switch (season) {
  case TireSeason::summer:
    return QStringLiteral("Sommer");
  case TireSeason::winter:
    return QStringLiteral("Winter");
  case TireSeason::allSeason:
    return QStringLiteral("Ganzjahr");
  }
  return {};
}

QString apiCode(TireSeason season) {
  switch (season) {
  case TireSeason::summer:
    return QStringLiteral("summer");
  case TireSeason::winter:
    return QStringLiteral("winter");
  case TireSeason::allSeason:
    return QStringLiteral("allSeason");
  }
  return {};
}

// The comparison is exact: "Winter" is found, while "winter", the API code, is not.
std::optional<TireSeason> tireSeasonFromRaw(const QString &raw) {
  for (TireSeason season : allTireSeasons())
    if (rawValue(season) == raw) return season;
  return std::nullopt;
}

// Mounted comes first, matching the draft's default, so an untouched picker and the draft agree.
QList<TireStatus> allTireStatuses() {
  return {TireStatus::mounted, TireStatus::stored};
}

QString rawValue(TireStatus status) {
  return status == TireStatus::mounted ? QStringLiteral("Montiert") : QStringLiteral("Eingelagert");
}

QString apiCode(TireStatus status) {
  return status == TireStatus::mounted ? QStringLiteral("mounted") : QStringLiteral("stored");
}

std::optional<TireStatus> tireStatusFromRaw(const QString &raw) {
  for (TireStatus status : allTireStatuses())
    if (rawValue(status) == raw) return status;
  return std::nullopt;
}

// A manufacturer left out here would be missing from the picker and could not be found by its name
// either.
QList<TireManufacturer> allTireManufacturers() {
  return {TireManufacturer::continental, TireManufacturer::michelin, TireManufacturer::goodyear,
          TireManufacturer::bridgestone, TireManufacturer::pirelli,  TireManufacturer::hankook,
          TireManufacturer::dunlop,      TireManufacturer::nokian,   TireManufacturer::vredestein,
          TireManufacturer::other};
}

QString rawValue(TireManufacturer manufacturer) {
  switch (manufacturer) {
  case TireManufacturer::continental:
    return QStringLiteral("Continental");
  case TireManufacturer::michelin:
    return QStringLiteral("Michelin");
  case TireManufacturer::goodyear:
    return QStringLiteral("Goodyear");
  case TireManufacturer::bridgestone:
    return QStringLiteral("Bridgestone");
  case TireManufacturer::pirelli:
    return QStringLiteral("Pirelli");
  case TireManufacturer::hankook:
    return QStringLiteral("Hankook");
  case TireManufacturer::dunlop:
    return QStringLiteral("Dunlop");
  case TireManufacturer::nokian:
    return QStringLiteral("Nokian");
  case TireManufacturer::vredestein:
    return QStringLiteral("Vredestein");
  case TireManufacturer::other:
    return QStringLiteral("Andere");
  }
  return {};
}

std::optional<TireManufacturer> tireManufacturerFromRaw(const QString &raw) {
  for (TireManufacturer manufacturer : allTireManufacturers())
    if (rawValue(manufacturer) == raw) return manufacturer;
  return std::nullopt;
}

TireDraft TireDraft::forVehicle(qint64 currentMileage) {
  TireDraft draft;
  draft.mountedAt = QDate::currentDate();
  draft.mountedMileage = QString::number(currentMileage);
  return draft;
}

// "7,5" becomes "7.5" and reads as 7.5. "1.234,5" becomes "1.234.5" and fails, because the pattern
// allows one decimal point. A sign, "7." and ",5" pass.
std::optional<double> TireDraft::treadDepthValue(const QString &typed) {
  // The standard notation only: sign, digits with "." and an exponent; nothing left over.
  static const QRegularExpression number(
      QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
  QString text = typed.trimmed();
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  if (!number.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!std::isfinite(value)) return std::nullopt; // 1e999 and the like
  // Catches underflow: 1e-999 comes back as a finite 0 with ok false.
  if (!ok) return std::nullopt;
  return value;
}

// Points are removed before reading, so "12.500" gives 12500. A comma is not removed, so "12,5"
// gives none. A leading sign is accepted.
std::optional<qint64> TireDraft::mountedMileageValue(const QString &typed) {
  static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
  QString text = typed;
  text.remove(QLatin1Char('.'));
  text = text.trimmed();
  if (!integer.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const qint64 value = text.toLongLong(&ok); // false on overflow
  // 9223372036854775808 passes the pattern but is one above the largest qint64, so it gives none
  // instead of a wrapped number.
  if (!ok) return std::nullopt;
  return value;
}

std::optional<QString> TireDraft::treadDepthMessage() const {
  // Blank is not an error: the field is optional and the body then carries null.
  if (treadDepth.trimmed().isEmpty()) return std::nullopt;
  const auto depth = treadDepthValue(treadDepth);
  // Any depth that reads is taken as typed: the set records it, nothing rates it.
  if (!depth) return QStringLiteral("Die Profiltiefe muss eine Zahl sein (z. B. 7,5).");
  return std::nullopt;
}

std::optional<QString> TireDraft::mountedMileageMessage() const {
  if (mountedMileage.trimmed().isEmpty()) return std::nullopt;
  const auto mileage = mountedMileageValue(mountedMileage);
  // Any mileage that reads is taken as typed, as the depth is.
  if (!mileage) return QStringLiteral("Der Kilometerstand muss eine ganze Zahl sein.");
  return std::nullopt;
}

// Built from the same checks as the field messages, so the two cannot disagree. With both fields
// wrong it gives "Bitte korrigieren: Profiltiefe, Kilometerstand".
std::optional<QString> TireDraft::saveBlockedReason() const {
  QStringList wrong;
  if (treadDepthMessage()) wrong << QStringLiteral("Profiltiefe");
  if (mountedMileageMessage()) wrong << QStringLiteral("Kilometerstand");
  if (wrong.isEmpty()) return std::nullopt;
  return QStringLiteral("Bitte korrigieren: ") + wrong.join(u", ");
}

QJsonObject TireDraft::jsonBody() const {
  const auto depth = treadDepthValue(treadDepth);
  const auto mileage = mountedMileageValue(mountedMileage);
  // Season and status go out as API codes, the manufacturer as the text held in the draft. The day
  // is padded to four, two and two digits, so month 3 is written as "03".
  return QJsonObject{
      {QStringLiteral("season"), apiCode(season)},
      {QStringLiteral("manufacturer"), manufacturer},
      {QStringLiteral("model"), model},
      {QStringLiteral("tire_size"), tireSize},
      {QStringLiteral("tread_depth_mm"), depth ? QJsonValue(*depth) : QJsonValue(QJsonValue::Null)},
      {QStringLiteral("mounted_at"),
       QString::asprintf("%04d-%02d-%02d", mountedAt.year(), mountedAt.month(), mountedAt.day())},
      {QStringLiteral("mounted_mileage"),
       mileage ? QJsonValue(*mileage) : QJsonValue(QJsonValue::Null)},
      {QStringLiteral("status"), apiCode(status)},
      {QStringLiteral("storage_location"), storageLocation},
      {QStringLiteral("notes"), notes},
  };
}
