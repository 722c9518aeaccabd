#pragma once

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The kinds of tires. The German raw value is what pickers show and what identifies a case;
// the request body carries the API code.
enum class TireSeason { summer, winter, allSeason };

QList<TireSeason> allTireSeasons();
QString rawValue(TireSeason season);
QString apiCode(TireSeason season);
std::optional<TireSeason> tireSeasonFromRaw(const QString &raw);

// On the vehicle or in storage.
enum class TireStatus { mounted, stored };

QList<TireStatus> allTireStatuses();
QString rawValue(TireStatus status);
QString apiCode(TireStatus status);
std::optional<TireStatus> tireStatusFromRaw(const QString &raw);

// The manufacturers offered in the pickers; the name travels as free text, "Andere" lets the
// user type one.
enum class TireManufacturer {
  continental,
  michelin,
  goodyear,
  bridgestone,
  pirelli,
  hankook,
  dunlop,
  nokian,
  vredestein,
  other
};

QList<TireManufacturer> allTireManufacturers();
QString rawValue(TireManufacturer manufacturer);
std::optional<TireManufacturer> tireManufacturerFromRaw(const QString &raw);

// A new tire set as the user enters it. Texts are kept as typed; the body reads the numbers.
struct TireDraft {
  TireSeason season = TireSeason::summer;
  QString manufacturer = QStringLiteral("Continental");
  QString model;
  QString tireSize;
  QString treadDepth; // millimetres, German decimal comma allowed
  QDate mountedAt = QDate::currentDate();
  QString mountedMileage; // km, "." as thousands separator allowed
  TireStatus status = TireStatus::mounted;
  QString storageLocation;
  QString notes;

  bool operator==(const TireDraft &) const = default;

  // The draft for a vehicle at `currentMileage`: today, that mileage in plain digits.
  static TireDraft forVehicle(qint64 currentMileage);

  // The body of POST "/api/vehicles/<id>/tires": always the same ten keys; texts untrimmed,
  // only the two numbers may be null.
  QJsonObject jsonBody() const;

  // The readings of the two number fields; none when the text is not a number.
  static std::optional<double> treadDepthValue(const QString &typed);
  static std::optional<qint64> mountedMileageValue(const QString &typed);

  // The messages beside the two number fields: a text that does not read; none for an empty
  // field or one that reads.
  std::optional<QString> treadDepthMessage() const;
  std::optional<QString> mountedMileageMessage() const;
  // Why the set cannot be saved: the fields to correct; none when it can.
  std::optional<QString> saveBlockedReason() const;
};
