/*
 * Maps the area and subarea enums to the tokens of the documents API and decodes the area overview
 * answer. The lookups in both directions and the lists of cases walk the same two constant tables.
 * Decoding runs from decodeAreasEnvelope through DocAreaBucket::fromJson to
 * DocSubareaBucket::fromJson, and a failure below is returned upwards. The buckets keep their
 * tokens as text without looking them up in the tables, so a token the enums do not know still
 * decodes.
 */
#include "dovid/documents/documentarea.h"

#include "platform/strictjson.h"

#include <QJsonArray>
#include <array>

namespace json = platform::json;

namespace {

// The order here is the order of allCases. The size is written out and must grow with the entries:
// with too few entries the rest would be filled with beleg and a null pointer.
constexpr std::array<std::pair<DocumentArea, const char *>, 6> kAreas{{
    {DocumentArea::beleg, "belege"},
    {DocumentArea::fahrzeugakten, "fahrzeugakten"},
    {DocumentArea::vertraege, "vertraege"},
    {DocumentArea::wartung, "wartung"},
    {DocumentArea::schaeden, "schaeden"},
    {DocumentArea::fahrtenbuch, "fahrtenbuch"},
}};

// The part before the point must be spelled as in kAreas, because area() finds the parent by it.
constexpr std::array<std::pair<DocumentSubarea, const char *>, 12> kSubareas{{
    {DocumentSubarea::belegTanken, "belege.tanken"},
    {DocumentSubarea::belegLaden, "belege.laden"},
    {DocumentSubarea::belegSonstige, "belege.sonstige"},
    {DocumentSubarea::fahrzeugaktenZulassung, "fahrzeugakten.zulassung"},
    {DocumentSubarea::fahrzeugaktenSonstige, "fahrzeugakten.sonstige"},
    {DocumentSubarea::vertraegeVersicherung, "vertraege.versicherung"},
    {DocumentSubarea::vertraegeLeasing, "vertraege.leasing"},
    {DocumentSubarea::vertraegeKauf, "vertraege.kauf"},
    {DocumentSubarea::wartungService, "wartung.service"},
    {DocumentSubarea::wartungTuv, "wartung.tuv"},
    {DocumentSubarea::schaedenFotos, "schaeden.fotos"},
    {DocumentSubarea::fahrtenbuchExporte, "fahrtenbuch.exporte"},
}};

} // namespace

namespace documentarea {

const QList<DocumentArea> &allCases() {
  static const QList<DocumentArea> cases = [] {
    QList<DocumentArea> all;
    for (const auto &[area, raw] : kAreas)
      all.append(area);
    return all;
  }();
  return cases;
}

QString rawValue(DocumentArea area) {
  for (const auto &[candidate, raw] : kAreas)
    if (candidate == area) return QString::fromLatin1(raw);
  return {};
}

// The comparison is exact and case-sensitive: "belege" gives beleg, "Belege" gives nullopt.
std::optional<DocumentArea> fromRawValue(const QString &raw) {
  for (const auto &[area, text] : kAreas)
    if (raw == QLatin1String(text)) return area;
  return std::nullopt;
}

} // namespace documentarea

namespace documentsubarea {

const QList<DocumentSubarea> &allCases() {
  static const QList<DocumentSubarea> cases = [] {
    QList<DocumentSubarea> all;
    for (const auto &[subarea, raw] : kSubareas)
      all.append(subarea);
    return all;
  }();
  return cases;
}

QString rawValue(DocumentSubarea subarea) {
  for (const auto &[candidate, raw] : kSubareas)
    if (candidate == subarea) return QString::fromLatin1(raw);
  return {};
}

// Needs the full token: "wartung.tuv" is found, "tuv" alone is not.
std::optional<DocumentSubarea> fromRawValue(const QString &raw) {
  for (const auto &[subarea, text] : kSubareas)
    if (raw == QLatin1String(text)) return subarea;
  return std::nullopt;
}

// Derives the parent from the token, so no second table is needed: "wartung.tuv" is cut to
// "wartung", which gives DocumentArea::wartung. A prefix without an area ends at beleg.
DocumentArea area(DocumentSubarea subarea) {
  const QString token = rawValue(subarea);
  return documentarea::fromRawValue(token.section(QLatin1Char('.'), 0, 0))
      .value_or(DocumentArea::beleg);
}

} // namespace documentsubarea

Decoded<DocSubareaBucket> DocSubareaBucket::fromJson(const QJsonObject &object) {
  DocSubareaBucket bucket;
  std::optional<DecodeError> error;
  // The && chain stops at the first take that returns false, so error keeps that field's failure.
  json::take(json::requiredText(object, QLatin1StringView("subarea")), bucket.token, error) &&
      json::take(json::requiredInt(object, QLatin1StringView("count")), bucket.count, error);
  if (error) return std::unexpected(*error);
  return bucket;
}

Decoded<DocAreaBucket> DocAreaBucket::fromJson(const QJsonObject &object) {
  DocAreaBucket bucket;
  std::optional<DecodeError> error;
  QJsonArray subareas;
  json::take(json::requiredText(object, QLatin1StringView("area")), bucket.areaToken, error) &&
      json::take(json::requiredInt(object, QLatin1StringView("count")), bucket.count, error) &&
      json::take(json::requiredArray(object, QLatin1StringView("subareas")), subareas, error);
  if (error) return std::unexpected(*error);
  // Runs after the error check, when subareas is known to hold the array of the answer. The area's
  // count is taken as sent and not summed from these buckets.
  auto list = json::decodeList<DocSubareaBucket>(subareas, QLatin1StringView("subareas"),
                                                 &DocSubareaBucket::fromJson);
  if (!list) return std::unexpected(list.error());
  bucket.subareas = std::move(*list);
  return bucket;
}

Decoded<QList<DocAreaBucket>> decodeAreasEnvelope(const QByteArray &body) {
  const auto object = json::documentObject(body);
  if (!object) return std::unexpected(object.error());
  QJsonArray array;
  std::optional<DecodeError> error;
  json::take(json::requiredArray(*object, QLatin1StringView("areas")), array, error);
  if (error) return std::unexpected(*error);
  return json::decodeList<DocAreaBucket>(array, QLatin1StringView("areas"),
                                         &DocAreaBucket::fromJson);
}
