#pragma once

#include "platform/decodeerror.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The six areas of the archive; the raw value is the area token of the documents API.
enum class DocumentArea { beleg, fahrzeugakten, vertraege, wartung, schaeden, fahrtenbuch };

namespace documentarea {
const QList<DocumentArea> &allCases();
QString rawValue(DocumentArea area);
std::optional<DocumentArea> fromRawValue(const QString &raw);
} // namespace documentarea

// The twelve subareas; the token is the area token, a point and the subarea word.
enum class DocumentSubarea {
  belegTanken,
  belegLaden,
  belegSonstige,
  fahrzeugaktenZulassung,
  fahrzeugaktenSonstige,
  vertraegeVersicherung,
  vertraegeLeasing,
  vertraegeKauf,
  wartungService,
  wartungTuv,
  schaedenFotos,
  fahrtenbuchExporte
};

namespace documentsubarea {
const QList<DocumentSubarea> &allCases();
QString rawValue(DocumentSubarea subarea);
std::optional<DocumentSubarea> fromRawValue(const QString &raw);
DocumentArea area(DocumentSubarea subarea);
} // namespace documentsubarea

// The number of documents of one subarea.
struct DocSubareaBucket {
  QString token; // "subarea"
  qint64 count = 0;

  bool operator==(const DocSubareaBucket &) const = default;
  static Decoded<DocSubareaBucket> fromJson(const QJsonObject &object);
};

// The number of documents of one area with its subareas.
struct DocAreaBucket {
  QString areaToken; // "area"
  qint64 count = 0;
  QList<DocSubareaBucket> subareas;

  bool operator==(const DocAreaBucket &) const = default;
  static Decoded<DocAreaBucket> fromJson(const QJsonObject &object);
};

// {"areas": [...]}; one bucket that fails fails the whole answer.
Decoded<QList<DocAreaBucket>> decodeAreasEnvelope(const QByteArray &body);
