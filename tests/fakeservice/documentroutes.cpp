// The document archive: GET /api/documents lists every file of the fleet as archive documents
// of seven sources, from the same states that the vehicle, damage and export routes change:
// vehicle documents (those of category "damage" as damage photos), energy receipts, service
// receipts and inspection reports, the reports stored on vehicles, the photos of damage
// reports and the driving-log exports. "aggregate=areas" counts them by area and subarea.
#include "accounts.h"
#include "routes.h"

#include <QFile>
#include <QJsonArray>
#include <algorithm>

namespace fake {
namespace {

// The complete key set of an archive entry. entry() copies just these keys, so a stored member
// that is not listed, such as "photo_path" or "original_filename", never reaches the client. A new
// field has to be added here as well as in archive().
const char *const kKeys[] = {"source",
                             "id",
                             "vehicle_id",
                             "vehicle_name",
                             "license_plate",
                             "category",
                             "title",
                             "file_name",
                             "mime_type",
                             "file_size",
                             "document_date",
                             "valid_until",
                             "created_at",
                             "download_endpoint",
                             "provider",
                             "energy_type",
                             "quantity",
                             "unit",
                             "unit_price",
                             "total_cost",
                             "origin",
                             "ai_analysis_status",
                             "ai_estimate_min",
                             "ai_estimate_max",
                             "ai_estimate_summary",
                             "ai_estimated_at"};

// The areas and their subareas, in the service's order.
const QList<std::pair<QString, QStringList>> &areaTable() {
  // Built once and handed out by reference. Area and subarea are joined with a dot, "belege" and
  // "laden" giving "belege.laden", and must match the strings of subareaOf() letter for letter. A
  // token that is missing on this side would be counted nowhere.
  static const QList<std::pair<QString, QStringList>> table{
      {QStringLiteral("belege"),
       {QStringLiteral("tanken"), QStringLiteral("laden"), QStringLiteral("sonstige")}},
      {QStringLiteral("fahrzeugakten"), {QStringLiteral("zulassung"), QStringLiteral("sonstige")}},
      {QStringLiteral("vertraege"),
       {QStringLiteral("versicherung"), QStringLiteral("leasing"), QStringLiteral("kauf")}},
      {QStringLiteral("wartung"), {QStringLiteral("service"), QStringLiteral("tuv")}},
      {QStringLiteral("schaeden"), {QStringLiteral("fotos")}},
      {QStringLiteral("fahrtenbuch"), {QStringLiteral("exporte")}},
  };
  return table;
}

QJsonArray listOf(Service &service, const char *area, const char *name) {
  // A missing or differently typed member becomes an empty array, so the loops over it simply do
  // not run. The array is a separate value: changing it does not change the state.
  return service.state(QLatin1String(area)).value(QLatin1String(name)).toArray();
}

QJsonObject vehicleByID(Service &service, qint64 id) {
  // A linear search in which a vehicle without a numeric id counts as id 0. The first match wins.
  for (const QJsonValue &vehicle : listOf(service, "vehicles", "vehicles"))
    if (vehicle[QStringLiteral("id")].toInteger() == id) return vehicle.toObject();
  return {};
}

bool hasText(const QJsonObject &object, const char *key) {
  // Null, numbers and strings of blanks count as no text, because toString() gives an empty string
  // for anything that is not a string. archive() uses this to decide whether a record has a file
  // at all.
  return !object.value(QLatin1String(key)).toString().trimmed().isEmpty();
}

QString extensionOf(const QString &path) {
  // Takes what follows the last dot, in lower case: "scan.v2.PDF" gives "pdf". A name without a
  // dot gives an empty string.
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : path.mid(dot + 1).toLower();
}

QString mimeOf(const QString &path) {
  const QString extension = extensionOf(path);
  if (extension == u"png") return QStringLiteral("image/png");
  if (extension == u"jpg" || extension == u"jpeg") return QStringLiteral("image/jpeg");
  if (extension == u"csv") return QStringLiteral("text/csv");
  // The fallback covers unknown suffixes and names without one, so a stored path always gets some
  // type.
  return QStringLiteral("application/pdf");
}

// Every one of the 26 keys, null where the source has no value; the vehicle's name and plate
// when the document belongs to one.
QJsonObject entry(Service &service, QJsonObject values) {
  QJsonObject complete;
  // An undefined value would drop the key: a missing value is sent as null.
  for (const char *key : kKeys) {
    const QJsonValue value = values.value(QLatin1String(key));
    complete.insert(QLatin1String(key), value.isUndefined() ? QJsonValue() : value);
  }
  // Also replaces an explicit null, so subareaOf() always finds a category; "other" then falls
  // through to its last line.
  if (complete.value(QStringLiteral("category")).isNull())
    complete.insert(QStringLiteral("category"), QStringLiteral("other"));
  const QJsonValue vehicleID = complete.value(QStringLiteral("vehicle_id"));
  // JSON has one number type, which Qt reports as double even for whole ids. A document whose
  // vehicle_id is null skips the lookup, and its name and plate stay as the source gave them.
  if (vehicleID.isDouble()) {
    const QJsonObject vehicle = vehicleByID(service, vehicleID.toInteger());
    // A name that the document brings along wins over the one in the fleet list, and the same
    // holds for the plate. An export stored with its own vehicle_name therefore keeps it after the
    // vehicle is renamed.
    if (complete.value(QStringLiteral("vehicle_name")).isNull())
      complete.insert(QStringLiteral("vehicle_name"), vehicle.value(QStringLiteral("name")));
    if (complete.value(QStringLiteral("license_plate")).isNull())
      complete.insert(QStringLiteral("license_plate"),
                      vehicle.value(QStringLiteral("license_plate")));
  }
  return complete;
}

// Gives each document exactly one "area.subarea" token. The source is tested before the category,
// and this order matters: an inspection report of a service record carries the category "service"
// but must land in "wartung.tuv" through its source. Of the sources that archive() builds, just
// "free_document" gets as far as the category tests.
QString subareaOf(const QJsonObject &document) {
  const QString source = document.value(QStringLiteral("source")).toString();
  const QString category = document.value(QStringLiteral("category")).toString();
  if (source == u"energy_receipt") {
    // The energy type decides here, not the event type: "electricity" goes to "belege.laden", an
    // empty or missing type to "belege.sonstige", and any other value, say "diesel", to
    // "belege.tanken".
    const QString energy = document.value(QStringLiteral("energy_type")).toString();
    if (energy == u"electricity") return QStringLiteral("belege.laden");
    if (energy.isEmpty()) return QStringLiteral("belege.sonstige");
    return QStringLiteral("belege.tanken");
  }
  if (source == u"service_receipt") return QStringLiteral("wartung.service");
  if (source == u"tuv_report_service" || source == u"tuv_report_legacy")
    return QStringLiteral("wartung.tuv");
  if (source == u"damage_photo") return QStringLiteral("schaeden.fotos");
  if (source == u"export") return QStringLiteral("fahrtenbuch.exporte");
  if (category == u"registration") return QStringLiteral("fahrzeugakten.zulassung");
  if (category == u"insurance") return QStringLiteral("vertraege.versicherung");
  if (category == u"leasing") return QStringLiteral("vertraege.leasing");
  if (category == u"purchase") return QStringLiteral("vertraege.kauf");
  if (category == u"service") return QStringLiteral("wartung.service");
  if (category == u"inspection") return QStringLiteral("wartung.tuv");
  // Catches each category without a line of its own, including the "other" that entry() fills in.
  return QStringLiteral("fahrzeugakten.sonstige");
}

// Collects the entries source by source from the current state, without keeping anything between
// calls. The order of the loops is visible to clients, since the later stable sort keeps it for
// documents of the same date. An id is not unique across the result: a service record with two
// files gives two entries with the same id, so source and id belong together.
QList<QJsonObject> archive(Service &s) {
  QList<QJsonObject> entries;
  for (const QJsonValue &value : listOf(s, "vehicles", "documents")) {
    QJsonObject document = value.toObject();
    const bool damage = document.value(QStringLiteral("category")) == QLatin1String("damage");
    // The record is extended in place, so members that already bear an archive key, such as
    // "title" or "valid_until", pass through unchanged. The inserted ones overwrite whatever the
    // record held under those names.
    document.insert(QStringLiteral("source"),
                    damage ? QStringLiteral("damage_photo") : QStringLiteral("free_document"));
    document.insert(QStringLiteral("file_name"),
                    document.value(QStringLiteral("original_filename")));
    document.insert(QStringLiteral("origin"), QStringLiteral("vehicle_document"));
    document.insert(QStringLiteral("download_endpoint"),
                    QStringLiteral("/api/vehicle-documents/%1")
                        .arg(document.value(QStringLiteral("id")).toInteger()));
    entries.append(entry(s, document));
  }
  for (const QJsonValue &value : listOf(s, "vehicles", "energy_events")) {
    const QJsonObject event = value.toObject();
    // An event without a stored receipt is no document and is left out.
    if (!hasText(event, "receipt_path")) continue;
    const qint64 id = event.value(QStringLiteral("id")).toInteger();
    // The stored path is cut to its last part for the file name: "receipts/7/beleg.pdf" becomes
    // "beleg.pdf", and a path without a slash stays whole. The type is guessed from the suffix.
    const QString path = event.value(QStringLiteral("receipt_path")).toString();
    const bool charging = event.value(QStringLiteral("event_type")) == QLatin1String("charging");
    // Built afresh instead of copied from the event, so other event members cannot slip in under
    // an archive key. Keys not named here, such as "valid_until" and "origin", become null in
    // entry().
    QJsonObject receipt{
        {QStringLiteral("source"), QStringLiteral("energy_receipt")},
        {QStringLiteral("id"), id},
        {QStringLiteral("vehicle_id"), event.value(QStringLiteral("vehicle_id"))},
        {QStringLiteral("category"), QStringLiteral("receipt")},
        {QStringLiteral("title"),
         charging ? QStringLiteral("Ladebeleg") : QStringLiteral("Tankbeleg")},
        {QStringLiteral("file_name"), path.section(QLatin1Char('/'), -1)},
        {QStringLiteral("mime_type"), mimeOf(path)},
        {QStringLiteral("document_date"), event.value(QStringLiteral("occurred_at"))},
        {QStringLiteral("created_at"), event.value(QStringLiteral("occurred_at"))},
        {QStringLiteral("download_endpoint"),
         QStringLiteral("/api/energy-events/%1/receipt").arg(id)},
        {QStringLiteral("provider"), event.value(QStringLiteral("provider"))},
        {QStringLiteral("energy_type"), event.value(QStringLiteral("energy_type"))},
        {QStringLiteral("quantity"), event.value(QStringLiteral("quantity"))},
        {QStringLiteral("unit"), event.value(QStringLiteral("unit"))},
        {QStringLiteral("unit_price"), event.value(QStringLiteral("unit_price"))},
        {QStringLiteral("total_cost"), event.value(QStringLiteral("total_cost"))}};
    entries.append(entry(s, receipt));
  }
  for (const QJsonValue &value : listOf(s, "vehicles", "service_records")) {
    const QJsonObject record = value.toObject();
    const qint64 id = record.value(QStringLiteral("id")).toInteger();
    const QString type = record.value(QStringLiteral("service_type")).toString();
    // Runs twice for each record, once for each file it may hold, so a record gives none, one or
    // two entries. Each tuple names the member with the path, the source, the endpoint pattern and
    // the title; a further kind of file needs a tuple here and a source in subareaOf().
    for (const auto &[member, source, endpoint, title] :
         {std::tuple{"receipt_path", "service_receipt", "/api/service-records/%1/receipt",
                     QStringLiteral("Werkstattbeleg")},
          std::tuple{"inspection_report_path", "tuv_report_service",
                     "/api/service-records/%1/inspection-report", QStringLiteral("Prüfbericht")}}) {
      if (!hasText(record, member)) continue;
      const QString path = record.value(QLatin1String(member)).toString();
      // Both files share category, date, workshop and cost; source, title, path and endpoint tell
      // them apart. With the service type "Inspektion" the title reads "Werkstattbeleg ·
      // Inspektion", and without a type the separator is left out too.
      QJsonObject file{
          {QStringLiteral("source"), QLatin1String(source)},
          {QStringLiteral("id"), id},
          {QStringLiteral("vehicle_id"), record.value(QStringLiteral("vehicle_id"))},
          {QStringLiteral("category"), QStringLiteral("service")},
          {QStringLiteral("title"), type.isEmpty() ? title : title + QStringLiteral(" · ") + type},
          {QStringLiteral("file_name"), path.section(QLatin1Char('/'), -1)},
          {QStringLiteral("mime_type"), mimeOf(path)},
          {QStringLiteral("document_date"), record.value(QStringLiteral("service_date"))},
          {QStringLiteral("created_at"), record.value(QStringLiteral("created_at"))},
          {QStringLiteral("download_endpoint"), QString::fromLatin1(endpoint).arg(id)},
          {QStringLiteral("provider"), record.value(QStringLiteral("workshop"))},
          {QStringLiteral("total_cost"), record.value(QStringLiteral("cost"))}};
      entries.append(entry(s, file));
    }
  }
  for (const QJsonValue &value : listOf(s, "vehicles", "vehicles")) {
    const QJsonObject vehicle = value.toObject();
    if (!hasText(vehicle, "inspection_report_path")) continue;
    const qint64 id = vehicle.value(QStringLiteral("id")).toInteger();
    const QString path = vehicle.value(QStringLiteral("inspection_report_path")).toString();
    // The report has no record of its own, so the vehicle's id serves as the document id and as
    // vehicle_id. The date of the last inspection stands for both the document date and the
    // creation date, the next one for the end of validity.
    QJsonObject report{
        {QStringLiteral("source"), QStringLiteral("tuv_report_legacy")},
        {QStringLiteral("id"), id},
        {QStringLiteral("vehicle_id"), id},
        {QStringLiteral("category"), QStringLiteral("inspection")},
        {QStringLiteral("title"), QStringLiteral("HU/TÜV-Prüfbericht")},
        {QStringLiteral("file_name"), path.section(QLatin1Char('/'), -1)},
        {QStringLiteral("mime_type"), mimeOf(path)},
        {QStringLiteral("document_date"), vehicle.value(QStringLiteral("last_inspection_date"))},
        {QStringLiteral("created_at"), vehicle.value(QStringLiteral("last_inspection_date"))},
        {QStringLiteral("valid_until"), vehicle.value(QStringLiteral("next_inspection_date"))},
        {QStringLiteral("download_endpoint"),
         QStringLiteral("/api/vehicles/%1/inspection-report").arg(id)}};
    entries.append(entry(s, report));
  }
  for (const QJsonValue &value : listOf(s, "damages", "damages")) {
    // Starts from the damage record, so that its vehicle_id, created_at and "ai_" members reach
    // the entry without being named here.
    QJsonObject damage = value.toObject();
    if (!hasText(damage, "photo_path")) continue;
    const qint64 id = damage.value(QStringLiteral("id")).toInteger();
    const QString path = damage.value(QStringLiteral("photo_path")).toString();
    damage.insert(QStringLiteral("source"), QStringLiteral("damage_photo"));
    damage.insert(QStringLiteral("category"), QStringLiteral("damage"));
    damage.insert(QStringLiteral("title"), QStringLiteral("Schadenfoto"));
    damage.insert(QStringLiteral("file_name"), path.section(QLatin1Char('/'), -1));
    damage.insert(QStringLiteral("mime_type"), mimeOf(path));
    damage.insert(QStringLiteral("download_endpoint"),
                  QStringLiteral("/api/damages/%1/photo").arg(id));
    damage.insert(QStringLiteral("origin"), QStringLiteral("trip_damage"));
    // These keys have no meaning for a photo. Removing them makes entry() send null even if the
    // damage record uses one of the names itself. As the document date is gone, dateKeyOf() sorts
    // the photo by created_at.
    for (const char *key : {"document_date", "valid_until", "provider", "energy_type", "quantity",
                            "unit", "unit_price", "total_cost", "file_size"})
      damage.remove(QLatin1String(key));
    entries.append(entry(s, damage));
  }
  for (const QJsonValue &value : listOf(s, "vehicles", "exports")) {
    QJsonObject exported = value.toObject();
    const qint64 id = exported.value(QStringLiteral("id")).toInteger();
    const QString name = exported.value(QStringLiteral("file_name")).toString();
    exported.insert(QStringLiteral("source"), QStringLiteral("export"));
    exported.insert(QStringLiteral("category"), QStringLiteral("export"));
    // Title and type from the stored export win; the file name and its suffix are the fallbacks.
    // Source, category and endpoint are overwritten in any case.
    if (!hasText(exported, "title")) exported.insert(QStringLiteral("title"), name);
    if (!hasText(exported, "mime_type")) exported.insert(QStringLiteral("mime_type"), mimeOf(name));
    exported.insert(QStringLiteral("download_endpoint"), QStringLiteral("/api/exports/%1").arg(id));
    entries.append(entry(s, exported));
  }
  return entries;
}

// The sort key: the document date, or the creation date where the former is null or empty. With
// neither, the key is empty and the document sorts last.
QString dateKeyOf(const QJsonObject &document) {
  const QString date = document.value(QStringLiteral("document_date")).toString();
  return date.isEmpty() ? document.value(QStringLiteral("created_at")).toString() : date;
}

// One field containing the text is enough, in any letter case. Null fields read as empty strings
// and cannot match. The caller skips this test for an empty search, which each string would
// contain.
bool matchesSearch(const QJsonObject &document, const QString &search) {
  for (const char *key : {"title", "file_name", "vehicle_name", "license_plate", "provider"})
    if (document.value(QLatin1String(key)).toString().contains(search, Qt::CaseInsensitive))
      return true;
  return false;
}

// A file that cannot be opened gives empty bytes instead of an error.
QByteArray fixtureFile(const char *name) {
  QFile file(QStringLiteral(TELMOKAR_FIXTURES_DIR "/files/") + QLatin1String(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The handlers hold the service by reference and are stored in that same service. Each one checks
// the account before it reads any state.
void registerDocumentRoutes(Service &s) {
  s.route("GET", QStringLiteral("/api/documents"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    const QList<QJsonObject> all = archive(s);
    // The counts cover the whole archive: this branch returns before limit, vehicle_id, area and q
    // are read, so they have no effect on it.
    if (request.query.queryItemValue(QStringLiteral("aggregate")) == QLatin1String("areas")) {
      QJsonArray areas;
      for (const auto &[area, subareas] : areaTable()) {
        QJsonArray buckets;
        qint64 total = 0;
        for (const QString &subarea : subareas) {
          const QString token = area + QLatin1Char('.') + subarea;
          // Each document has one token and the table lists all that subareaOf() can return, so no
          // document is counted twice or lost, and the area counts add up to the archive's size.
          // Subareas without documents are still sent, with 0.
          const auto count =
              std::count_if(all.begin(), all.end(), [&token](const QJsonObject &document) {
                return subareaOf(document) == token;
              });
          total += count;
          buckets.append(QJsonObject{{QStringLiteral("subarea"), token},
                                     {QStringLiteral("count"), qint64(count)}});
        }
        areas.append(QJsonObject{{QStringLiteral("area"), area},
                                 {QStringLiteral("count"), total},
                                 {QStringLiteral("subareas"), buckets}});
      }
      return Response::json(200, QJsonObject{{QStringLiteral("areas"), areas}});
    }
    bool limitOk = false;
    qsizetype limit = request.query.queryItemValue(QStringLiteral("limit")).toLongLong(&limitOk);
    // A missing limit, "abc", "0" and "-5" all lead to 200. There is no upper bound.
    if (!limitOk || limit < 1) limit = 200;
    const QString vehicle = request.query.queryItemValue(QStringLiteral("vehicle_id"));
    const QString area = request.query.queryItemValue(QStringLiteral("area"));
    const QString search = request.query.queryItemValue(QStringLiteral("q")).trimmed();
    QList<QJsonObject> kept;
    for (const QJsonObject &document : all) {
      if (!vehicle.isEmpty() &&
          document.value(QStringLiteral("vehicle_id")).toInteger() != vehicle.toLongLong())
        continue;
      // Compares the part before the dot, so "wartung" finds "wartung.service" and "wartung.tuv",
      // while a full token given as area finds nothing.
      if (!area.isEmpty() && subareaOf(document).section(QLatin1Char('.'), 0, 0) != area) continue;
      if (!search.isEmpty() && !matchesSearch(document, search)) continue;
      kept.append(document);
    }
    // Newest first. The dates are compared as text, which follows the calendar as long as they are
    // written year first. With equal days, a key with a time sorts before one without, because the
    // longer text is greater. A stable sort keeps the archive's order for equal keys, so that
    // repeated requests give the same list.
    std::stable_sort(kept.begin(), kept.end(), [](const QJsonObject &a, const QJsonObject &b) {
      return dateKeyOf(a) > dateKeyOf(b);
    });
    QJsonArray answer;
    // The cut comes after sorting, so the limit drops the oldest documents.
    for (const QJsonObject &document : kept) {
      if (answer.size() >= limit) break;
      answer.append(document);
    }
    return Response::json(200, QJsonObject{{QStringLiteral("documents"), answer}});
  });
  s.route("GET", QStringLiteral("/api/exports/(\\d+)"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    const qint64 id = request.captures.value(0).toLongLong();
    for (const QJsonValue &exported : listOf(s, "vehicles", "exports")) {
      if (exported[QStringLiteral("id")].toInteger() != id) continue;
      const QString name = exported[QStringLiteral("file_name")].toString();
      // The content does not depend on the export: a CSV is a bare heading row, and any other
      // suffix gets the same fixture PDF.
      if (extensionOf(name) == u"csv")
        return Response::raw(200, QByteArrayLiteral("Fahrzeug;Kennzeichen\n"), "text/csv");
      return Response::raw(200, fixtureFile("dokument.pdf"), "application/pdf");
    }
    return Response::error(404, QStringLiteral("Nicht gefunden."));
  });
}

} // namespace fake
