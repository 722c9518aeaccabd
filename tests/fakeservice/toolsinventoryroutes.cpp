// Tools, their photos, labels and history, and cases with their contents and stock checks.
#include "routes.h"
#include "toolsdata.h"

#include <QJsonArray>
#include <functional>

namespace fake {
namespace {

using namespace fake::tools;

const QString kArea = QStringLiteral("toolsinventory");
const QString kWerkzeuge = QStringLiteral("werkzeuge");
// The two list names double as member names in the responses, so renaming one changes both the
// state key and the JSON that clients read.
const QString kKoffer = QStringLiteral("koffer");

// An issue record holds its tool as a nested object, so the id is read from werkzeug.id. Only
// status "offen" counts; records with another status do not block archiving or deleting.
bool werkzeugAusgegeben(Service &service, qint64 werkzeugID) {
  for (const QJsonValue &a :
       list(service, QStringLiteral("toolsissues"), QStringLiteral("ausgaben")))
    if (a[QStringLiteral("werkzeug")][QStringLiteral("id")].toInteger() == werkzeugID &&
        a[QStringLiteral("status")].toString() == QLatin1String("offen"))
      return true;
  return false;
}

// Turns a stored case into its list form by replacing the "inhalt" array with its length: a case
// with three entries gets anzahl_werkzeuge 3 and no "inhalt". It works on a copy, so the stored
// case keeps its contents.
QJsonObject kofferUebersicht(const QJsonObject &koffer) {
  QJsonObject o = koffer;
  const QJsonArray inhalt = koffer.value(QStringLiteral("inhalt")).toArray();
  o.remove(QStringLiteral("inhalt"));
  o.insert(QStringLiteral("anzahl_werkzeuge"), inhalt.size());
  return o;
}

// Builds on the overview and resolves each werkzeug_id of the contents to the full tool record.
// The contents must be read from the koffer argument, because the overview no longer has them.
QJsonObject kofferDetail(Service &service, const QJsonObject &koffer) {
  QJsonObject o = kofferUebersicht(koffer);
  QJsonArray werkzeuge;
  for (const QJsonValue &eintrag : koffer.value(QStringLiteral("inhalt")).toArray()) {
    const auto werkzeug =
        find(service, kArea, kWerkzeuge, eintrag[QStringLiteral("werkzeug_id")].toInteger());
    // An entry whose tool is not in the tool list is left out of "werkzeuge", while
    // anzahl_werkzeuge still counts it.
    if (!werkzeug) continue;
    QJsonObject flach = *werkzeug;
    // "pflicht" belongs to the assignment and not to the tool, so it is merged into a copy here
    // and the stored tool stays without it. A missing flag becomes false.
    flach.insert(QStringLiteral("pflicht"), eintrag[QStringLiteral("pflicht")].toBool());
    werkzeuge.append(flach);
  }
  o.insert(QStringLiteral("werkzeuge"), werkzeuge);
  return o;
}

Response werkzeugAnlegen(Service &service, const Request &r) {
  const QJsonObject body = r.json();
  const QString name = body.value(QStringLiteral("name")).toString().trimmed();
  // The name is trimmed first, so one made of spaces alone is refused as well.
  if (name.isEmpty()) return Response::error(422, QStringLiteral("Bitte einen Namen eingeben."));
  QJsonObject werkzeug{{QStringLiteral("name"), name},
                       {QStringLiteral("aktiv"), true},
                       {QStringLiteral("zustand"), QStringLiteral("neu")},
                       {QStringLiteral("erstellt_am"), now()}};
  // Only these four optional fields are taken over from the body, and only when present. Other
  // members, such as an "id" or "aktiv" sent by the client, are ignored; append assigns the id.
  for (const QString &key : {QStringLiteral("typ"), QStringLiteral("hersteller"),
                             QStringLiteral("seriennummer"), QStringLiteral("notiz")})
    if (body.contains(key)) werkzeug.insert(key, body.value(key));
  return one(201, QStringLiteral("werkzeug"), append(service, kArea, kWerkzeuge, werkzeug));
}

Response werkzeugAendern(Service &service, const Request &r) {
  // find returns a copy of the stored tool. The changes below take effect only through the replace
  // call at the end, so an early error return leaves the state untouched.
  auto werkzeug = find(service, kArea, kWerkzeuge, capture(r, 0));
  if (!werkzeug) return notFound(QStringLiteral("Werkzeug nicht gefunden."));
  const QJsonObject body = r.json();
  // The name is required on every change, even when only another field is to be altered.
  if (body.value(QStringLiteral("name")).toString().trimmed().isEmpty())
    return Response::error(422, QStringLiteral("Bitte einen Namen eingeben."));
  for (const QString &key :
       {QStringLiteral("name"), QStringLiteral("typ"), QStringLiteral("hersteller"),
        QStringLiteral("seriennummer"), QStringLiteral("notiz")}) {
    const QString text = body.value(key).toString();
    // An empty text deletes the field. A field absent from the body also reads as empty and is
    // deleted, so a client has to send all the fields it wants to keep: a body with just a name
    // clears typ, hersteller, seriennummer and notiz.
    if (text.isEmpty() && key != QLatin1String("name"))
      werkzeug->remove(key);
    else
      werkzeug->insert(key, text);
  }
  werkzeug->insert(QStringLiteral("geaendert_am"), now());
  replace(service, kArea, kWerkzeuge, *werkzeug);
  return one(200, QStringLiteral("werkzeug"), *werkzeug);
}

Response werkzeugAktiv(Service &service, const Request &r) {
  auto werkzeug = find(service, kArea, kWerkzeuge, capture(r, 0));
  if (!werkzeug) return notFound(QStringLiteral("Werkzeug nicht gefunden."));
  // The second capture is the action word from the route, which admits just "archivieren" and
  // "reaktivieren", so anything but the latter means archiving.
  const bool aktiv = r.captures.value(1) == QLatin1String("reaktivieren");
  // Archiving is refused with 409 while the tool has an open issue. Reactivating skips this check.
  if (!aktiv && werkzeugAusgegeben(service, werkzeug->value(QStringLiteral("id")).toInteger()))
    return Response::error(409, QStringLiteral("Das Werkzeug ist ausgegeben."));
  werkzeug->insert(QStringLiteral("aktiv"), aktiv);
  replace(service, kArea, kWerkzeuge, *werkzeug);
  return one(200, QStringLiteral("werkzeug"), *werkzeug);
}

Response werkzeugStandort(Service &service, const Request &r) {
  auto werkzeug = find(service, kArea, kWerkzeuge, capture(r, 0));
  if (!werkzeug) return notFound(QStringLiteral("Werkzeug nicht gefunden."));
  const QJsonValue standortID = r.json().value(QStringLiteral("standort_id"));
  // Only an explicit null clears the location. If the member is missing, the value is undefined
  // rather than null, so it goes to the lookup below, where it reads as id 0.
  if (standortID.isNull()) {
    werkzeug->remove(QStringLiteral("standort_id"));
    werkzeug->remove(QStringLiteral("standort"));
  } else {
    const auto standort = find(service, QStringLiteral("toolsstaff"), QStringLiteral("standorte"),
                               standortID.toInteger());
    // Returning before the first insert keeps the id and the name of the location in step: either
    // both are replaced or neither is.
    if (!standort) return Response::error(422, QStringLiteral("Unbekannter Standort."));
    werkzeug->insert(QStringLiteral("standort_id"), standortID);
    // The name is copied into the tool next to the id, so reading a tool needs no lookup. The copy
    // is refreshed only when a location is set again.
    werkzeug->insert(QStringLiteral("standort"), standort->value(QStringLiteral("name")));
  }
  replace(service, kArea, kWerkzeuge, *werkzeug);
  return one(200, QStringLiteral("werkzeug"), *werkzeug);
}

// Counts the entries of a list that pass the filter passt and belong to the tool. The lists refer
// to a tool either by a flat werkzeug_id or by a nested werkzeug.id; both forms are accepted, and
// an entry carrying both is still counted once.
qint64 anzahl(Service &service, const QString &area, const QString &key, qint64 werkzeugID,
              const std::function<bool(const QJsonValue &)> &passt) {
  qint64 n = 0;
  for (const QJsonValue &v : list(service, area, key))
    if (passt(v) && (v[QStringLiteral("werkzeug_id")].toInteger() == werkzeugID ||
                     v[QStringLiteral("werkzeug")][QStringLiteral("id")].toInteger() == werkzeugID))
      ++n;
  return n;
}

// Only an archived tool without any history may go; cases and untouched plans go with it.
QJsonObject loeschpruefung(Service &service, qint64 werkzeugID) {
  const auto werkzeug = find(service, kArea, kWerkzeuge, werkzeugID);
  // A tool that does not exist counts as not archived, which makes the result not deletable.
  const bool archiviert = werkzeug && !werkzeug->value(QStringLiteral("aktiv")).toBool();
  // No filter for the history counts: closed issues count just like open ones.
  const auto alle = [](const QJsonValue &) { return true; };
  const QString wartung = QStringLiteral("toolsmaintenance");
  QJsonObject historie{
      {QStringLiteral("ausgaben"), anzahl(service, QStringLiteral("toolsissues"),
                                          QStringLiteral("ausgaben"), werkzeugID, alle)},
      {QStringLiteral("schaeden"), anzahl(service, QStringLiteral("toolsdamages"),
                                          QStringLiteral("schaeden"), werkzeugID, alle)},
      {QStringLiteral("pruefungen"),
       anzahl(service, wartung, QStringLiteral("durchfuehrungen"), werkzeugID, alle)},
      {QStringLiteral("kosten"), 0},
      {QStringLiteral("kontrollen"), 0},
      {QStringLiteral("ereignisse"), 0},
  };
  bool ohneHistorie = true;
  // A single nonzero count is enough to block. An archived tool with one issue, long since closed,
  // has ausgaben 1 and therefore loeschbar false. New members of "historie" join this test without
  // further changes.
  for (const QJsonValue &n : historie) ohneHistorie = ohneHistorie && n.toInteger() == 0;
  qint64 koffer = 0;
  // Counts content entries across all cases, archived ones included. As kofferSchreiben keeps at
  // most one entry per tool in a case it edits, this amounts to the number of cases holding the
  // tool.
  for (const QJsonValue &k : list(service, kArea, kKoffer))
    for (const QJsonValue &e : k[QStringLiteral("inhalt")].toArray())
      if (e[QStringLiteral("werkzeug_id")].toInteger() == werkzeugID) ++koffer;
  const qint64 plaene =
      anzahl(service, wartung, QStringLiteral("plaene"), werkzeugID, [](const QJsonValue &p) {
        // A plan counts as untouched only if the member is absent; a "letzte_durchfuehrung" that
        // is present but null does not qualify.
        return p[QStringLiteral("letzte_durchfuehrung")].isUndefined();
      });
  return QJsonObject{{QStringLiteral("loeschbar"), archiviert && ohneHistorie},
                     {QStringLiteral("archiviert"), archiviert},
                     {QStringLiteral("historie"), historie},
                     {QStringLiteral("wird_entfernt"),
                      QJsonObject{{QStringLiteral("koffer"), koffer},
                                  {QStringLiteral("wartungsplaene"), plaene}}}};
}

Response werkzeugLoeschen(Service &service, const Request &r) {
  const qint64 werkzeugID = capture(r, 0);
  if (!find(service, kArea, kWerkzeuge, werkzeugID))
    return notFound(QStringLiteral("Werkzeug nicht gefunden."));
  // An open issue gives 409. The check comes after the lookup, so an unknown id is answered with
  // 404 first.
  if (werkzeugAusgegeben(service, werkzeugID))
    return Response::error(409, QStringLiteral("Das Werkzeug ist noch ausgegeben."));
  remove(service, kArea, kWerkzeuge, werkzeugID);
  return Response::json(200, QJsonObject{{QStringLiteral("ok"), true}});
}

// Derives the history from the issue records: each one for this tool, whatever its status, yields
// one "ausgegeben" event. The events keep the order of the stored list and are not sorted by time.
// A tool without issues gets an empty array, not an error.
Response historie(Service &service, const Request &r) {
  const qint64 werkzeugID = capture(r, 0);
  if (!find(service, kArea, kWerkzeuge, werkzeugID))
    return notFound(QStringLiteral("Werkzeug nicht gefunden."));
  QJsonArray eintraege;
  for (const QJsonValue &a :
       list(service, QStringLiteral("toolsissues"), QStringLiteral("ausgaben"))) {
    if (a[QStringLiteral("werkzeug")][QStringLiteral("id")].toInteger() != werkzeugID) continue;
    eintraege.append(QJsonObject{
        {QStringLiteral("zeit"), a[QStringLiteral("ausgegeben_am")]},
        {QStringLiteral("art"), QStringLiteral("ausgabe")},
        {QStringLiteral("ereignis"), QStringLiteral("ausgegeben")},
        {QStringLiteral("titel"), QStringLiteral("Ausgegeben")},
        {QStringLiteral("person"), a[QStringLiteral("mitarbeiter")][QStringLiteral("name")]},
        {QStringLiteral("bezug_id"), a[QStringLiteral("id")]},
    });
  }
  return one(200, QStringLiteral("historie"), eintraege);
}

Response etikett(Service &service, const Request &r) {
  // This route has the kind as its first capture, so the id is capture 1 here, not 0 as in the
  // handlers for a single kind.
  const bool istKoffer = r.captures.value(0) == QLatin1String("koffer");
  const auto objekt = find(service, kArea, istKoffer ? kKoffer : kWerkzeuge, capture(r, 1));
  if (!objekt) return notFound();
  // The path uses the plural "werkzeuge", while the label carries the singular. The singular also
  // goes into the kennung in upper case: tool 12 gets "TK-WERKZEUG-12", case 3 gets "TK-KOFFER-3".
  const QString art = istKoffer ? QStringLiteral("koffer") : QStringLiteral("werkzeug");
  return one(200, QStringLiteral("etikett"),
             QJsonObject{{QStringLiteral("art"), art},
                         {QStringLiteral("id"), objekt->value(QStringLiteral("id"))},
                         {QStringLiteral("name"), objekt->value(QStringLiteral("name"))},
                         {QStringLiteral("kennung"),
                          QStringLiteral("TK-%1-%2").arg(art.toUpper()).arg(tools::id(*objekt))}});
}

// Photos of tools and cases share one object, so the kind is part of the key: "werkzeuge/5" and
// "koffer/5" are separate photos. The id is used as it was written in the path, not as a parsed
// number.
QString bildSchluessel(const Request &r) {
  return r.captures.value(0) + QLatin1Char('/') + r.captures.value(1);
}

Response bild(Service &service, const Request &r) {
  const bool istKoffer = r.captures.value(0) == QLatin1String("koffer");
  // The owner has to exist before any photo is read, written or deleted.
  if (!find(service, kArea, istKoffer ? kKoffer : kWerkzeuge, capture(r, 1)))
    return notFound(istKoffer ? QStringLiteral("Koffer nicht gefunden.")
                              : QStringLiteral("Werkzeug nicht gefunden."));
  // This is a copy of the photo map. PUT and DELETE alter it and reach the insert below; GET and
  // the error cases return earlier and write nothing.
  QJsonObject bilder = service.state(kArea).value(QStringLiteral("bilder")).toObject();
  const QString schluessel = bildSchluessel(r);
  if (r.method == "GET") {
    if (!bilder.contains(schluessel)) return notFound(QStringLiteral("Kein Foto."));
    // Photos are kept as base64 text because a JSON state cannot hold raw bytes. The text is plain
    // ASCII, so the detour over Latin-1 loses nothing.
    return Response::raw(
        200, QByteArray::fromBase64(bilder.value(schluessel).toString().toLatin1()), "image/jpeg");
  }
  if (r.method == "DELETE") {
    if (!bilder.contains(schluessel)) return notFound(QStringLiteral("Kein Foto."));
    bilder.remove(schluessel);
  } else {
    // The routes admit GET, DELETE and PUT, so this branch is the upload. The content type is
    // compared as a whole, so a value with added parameters is refused with 415.
    const QByteArray typ = r.header("content-type");
    if (typ != "image/jpeg" && typ != "image/png")
      return Response::error(415, QStringLiteral("Nur JPEG oder PNG."));
    // The limit applies to the raw bytes, before base64 makes them about a third larger. Exactly
    // 8388608 bytes still pass; one more gives 413.
    if (r.body.size() > 8 * 1024 * 1024) return Response::error(413, QStringLiteral("Zu groß."));
    // Inserting under an existing key replaces the earlier photo.
    bilder.insert(schluessel, QString::fromLatin1(r.body.toBase64()));
  }
  service.state(kArea).insert(QStringLiteral("bilder"), bilder);
  return Response::json(200, QJsonObject{{QStringLiteral("ok"), true}});
}

Response kofferListe(Service &service, const Request &r) {
  // Without status=alle only active cases are listed. Any other value of the parameter acts as if
  // it were missing.
  const bool alle = r.query.queryItemValue(QStringLiteral("status")) == QLatin1String("alle");
  QJsonArray koffer;
  for (const QJsonValue &k : list(service, kArea, kKoffer))
    if (alle || k[QStringLiteral("aktiv")].toBool()) koffer.append(kofferUebersicht(k.toObject()));
  return one(200, kKoffer, koffer);
}

// One handler for all writes to a case; it tells them apart by method and captures. No capture
// means create, an action word in capture 1 means archive or reactivate, a tool id in capture 2
// means assign or release a tool, and what remains is a change of name and description. A new
// route must fit this scheme, or it ends up in that last branch.
Response kofferSchreiben(Service &service, const Request &r) {
  const QJsonObject body = r.json();
  if (r.method == "POST" && r.captures.isEmpty()) {
    if (body.value(QStringLiteral("name")).toString().trimmed().isEmpty())
      return Response::error(422, QStringLiteral("Bitte einen Namen eingeben."));
    const QJsonObject koffer =
        append(service, kArea, kKoffer,
               QJsonObject{{QStringLiteral("name"), body[QStringLiteral("name")]},
                           {QStringLiteral("beschreibung"), body[QStringLiteral("beschreibung")]},
                           {QStringLiteral("aktiv"), true},
                           {QStringLiteral("inhalt"), QJsonArray()}});
    return one(201, kKoffer, kofferUebersicht(koffer));
  }
  auto koffer = find(service, kArea, kKoffer, capture(r, 0));
  if (!koffer) return notFound(QStringLiteral("Koffer nicht gefunden."));
  const QString aktion = r.captures.value(1);
  if (aktion == QLatin1String("archivieren") || aktion == QLatin1String("reaktivieren")) {
    koffer->insert(QStringLiteral("aktiv"), aktion == QLatin1String("reaktivieren"));
  } else if (r.captures.size() > 2 && !r.captures.value(2).isEmpty()) {
    const qint64 werkzeugID = capture(r, 2);
    // The tool has to exist for releasing as well as for assigning.
    if (!find(service, kArea, kWerkzeuge, werkzeugID))
      return notFound(QStringLiteral("Werkzeug nicht gefunden."));
    QJsonArray inhalt;
    // The contents are rebuilt without this tool for PUT and DELETE alike. PUT then appends it
    // anew, so assigning a tool twice leaves one entry, with the latest pflicht, at the end.
    // DELETE of a tool that is not in the case changes nothing and still answers 200.
    for (const QJsonValue &e : koffer->value(QStringLiteral("inhalt")).toArray())
      if (e[QStringLiteral("werkzeug_id")].toInteger() != werkzeugID) inhalt.append(e);
    if (r.method == "PUT")
      inhalt.append(
          QJsonObject{{QStringLiteral("werkzeug_id"), werkzeugID},
                      {QStringLiteral("pflicht"), body[QStringLiteral("pflicht")].toBool()}});
    koffer->insert(QStringLiteral("inhalt"), inhalt);
  } else {
    if (body.value(QStringLiteral("name")).toString().trimmed().isEmpty())
      return Response::error(422, QStringLiteral("Bitte einen Namen eingeben."));
    koffer->insert(QStringLiteral("name"), body[QStringLiteral("name")]);
    // A body without beschreibung removes the stored one, since inserting an undefined value
    // deletes the key in a QJsonObject.
    koffer->insert(QStringLiteral("beschreibung"), body[QStringLiteral("beschreibung")]);
  }
  // Shared by the three branches that edit an existing case; until here only the copy returned by
  // find has changed.
  replace(service, kArea, kKoffer, *koffer);
  return one(200, kKoffer, kofferUebersicht(*koffer));
}

// The counterpart of werkzeugAusgegeben for cases: only case issues with status "offen" count.
bool kofferAusgegeben(Service &service, qint64 kofferID) {
  for (const QJsonValue &k :
       list(service, QStringLiteral("toolsissues"), QStringLiteral("kofferausgaben")))
    if (k[QStringLiteral("koffer")][QStringLiteral("id")].toInteger() == kofferID &&
        k[QStringLiteral("status")].toString() == QLatin1String("offen"))
      return true;
  return false;
}

// The records that refer to a case: its issues, its stock checks and its beacon events.
qint64 kofferBezuege(Service &service, const QString &bereich, const QString &liste,
                     qint64 kofferID) {
  qint64 anzahl = 0;
  for (const QJsonValue &e : list(service, bereich, liste))
    if (e[QStringLiteral("koffer")][QStringLiteral("id")].toInteger() == kofferID) ++anzahl;
  return anzahl;
}

// Only an archived case without history may go; deleting it releases its tool assignments.
QJsonObject kofferLoeschpruefung(Service &service, qint64 kofferID) {
  const auto koffer = find(service, kArea, kKoffer, kofferID);
  // A missing case yields false here, so it is reported as not deletable and with no assignments.
  const bool archiviert = koffer && !koffer->value(QStringLiteral("aktiv")).toBool();
  const QJsonObject historie{
      {QStringLiteral("ausgaben"), kofferBezuege(service, QStringLiteral("toolsissues"),
                                                 QStringLiteral("kofferausgaben"), kofferID)},
      {QStringLiteral("kontrollen"),
       kofferBezuege(service, kArea, QStringLiteral("kontrollen"), kofferID)},
      {QStringLiteral("ereignisse"),
       kofferBezuege(service, QStringLiteral("toolsadmin"), QStringLiteral("meldungen"), kofferID)},
  };
  bool ohneHistorie = true;
  // All three counts must be zero. One stock check on an archived case is enough to make loeschbar
  // false.
  for (const QJsonValue &n : historie)
    ohneHistorie = ohneHistorie && n.toInteger() == 0;
  // Read from the stored "inhalt", because the overview form has only the count under another
  // name.
  const qint64 zuordnungen = koffer ? koffer->value(QStringLiteral("inhalt")).toArray().size() : 0;
  return QJsonObject{{QStringLiteral("loeschbar"), archiviert && ohneHistorie},
                     {QStringLiteral("archiviert"), archiviert},
                     {QStringLiteral("historie"), historie},
                     {QStringLiteral("wird_entfernt"),
                      QJsonObject{{QStringLiteral("werkzeugzuordnungen"), zuordnungen}}}};
}

} // namespace

// Connects each path with its handler. Every route goes through guarded, so a request without a
// valid account gets 401 before any lookup. The handlers keep a reference to the service, and the
// account passed to them goes unused. The order of the groups in a pattern fixes the indices that
// the handlers pass to capture.
void registerToolsInventoryRoutes(Service &service) {
  const QString werkzeug = QStringLiteral("/tools/v1/werkzeuge/(\\d+)");
  service.route("GET", QStringLiteral("/tools/v1/werkzeuge"),
                guarded(service, [&service](const Request &r, const QJsonObject &) {
                  const bool archiviert = r.query.queryItemValue(QStringLiteral("status")) ==
                                          QLatin1String("archiviert");
                  QJsonArray werkzeuge;
                  // The comparison selects both ways: with status=archiviert the inactive tools
                  // are kept, otherwise the active ones. Unlike the case list, it never returns
                  // both together.
                  for (const QJsonValue &w : list(service, kArea, kWerkzeuge))
                    if (w[QStringLiteral("aktiv")].toBool() != archiviert) werkzeuge.append(w);
                  return one(200, kWerkzeuge, werkzeuge);
                }));
  service.route("POST", QStringLiteral("/tools/v1/werkzeuge"),
                guarded(service, [&service](const Request &r, const QJsonObject &) {
                  return werkzeugAnlegen(service, r);
                }));
  service.route("PATCH", werkzeug,
                guarded(service, [&service](const Request &r, const QJsonObject &) {
                  return werkzeugAendern(service, r);
                }));
  service.route("POST", werkzeug + QStringLiteral("/(archivieren|reaktivieren)"),
                guarded(service, [&service](const Request &r, const QJsonObject &) {
                  return werkzeugAktiv(service, r);
                }));
  service.route("PUT", werkzeug + QStringLiteral("/standort"),
                guarded(service, [&service](const Request &r, const QJsonObject &) {
                  return werkzeugStandort(service, r);
                }));
  service.route("GET", werkzeug + QStringLiteral("/loeschpruefung"),
                guarded(service, [&service](const Request &r, const QJsonObject &) {
                  // Needed here because loeschpruefung itself reports an unknown tool as not
                  // deletable instead of answering 404.
                  if (!find(service, kArea, kWerkzeuge, capture(r, 0)))
                    return notFound(QStringLiteral("Werkzeug nicht gefunden."));
                  return Response::json(200, loeschpruefung(service, capture(r, 0)));
                }));
  service.route("DELETE", werkzeug,
                guarded(service, [&service](const Request &r, const QJsonObject &) {
                  return werkzeugLoeschen(service, r);
                }));
  service.route("GET", werkzeug + QStringLiteral("/historie"),
                guarded(service, [&service](const Request &r, const QJsonObject &) {
                  return historie(service, r);
                }));
  service.route("GET", QStringLiteral("/tools/v1/etikett/(werkzeuge|koffer)/(\\d+)"),
                guarded(service, [&service](const Request &r, const QJsonObject &) {
                  return etikett(service, r);
                }));
  for (const QByteArray &method : {QByteArray("GET"), QByteArray("PUT"), QByteArray("DELETE")})
    service.route(method, QStringLiteral("/tools/v1/(werkzeuge|koffer)/(\\d+)/bild"),
                  guarded(service, [&service](const Request &r, const QJsonObject &) {
                    return bild(service, r);
                  }));

  const QString koffer = QStringLiteral("/tools/v1/koffer/(\\d+)");
  service.route("GET", QStringLiteral("/tools/v1/koffer"),
                guarded(service, [&service](const Request &r, const QJsonObject &) {
                  return kofferListe(service, r);
                }));
  service.route("GET", koffer, guarded(service, [&service](const Request &r, const QJsonObject &) {
                  const auto k = find(service, kArea, kKoffer, capture(r, 0));
                  if (!k) return notFound(QStringLiteral("Koffer nicht gefunden."));
                  return one(200, kKoffer, kofferDetail(service, *k));
                }));
  // The same guarded handler is registered for five routes; kofferSchreiben works out from method
  // and captures which one was meant.
  const auto schreiben = guarded(service, [&service](const Request &r, const QJsonObject &) {
    return kofferSchreiben(service, r);
  });
  service.route("POST", QStringLiteral("/tools/v1/koffer"), schreiben);
  service.route("PATCH", koffer, schreiben);
  service.route("POST", koffer + QStringLiteral("/(archivieren|reaktivieren)"), schreiben);
  // The fixed word is captured on purpose of position: it fills capture 1, where kofferSchreiben
  // looks for an action, and puts the tool id at capture 2. Without these parentheses the id would
  // move to capture 1 and the request would be handled as a change of name.
  service.route("PUT", koffer + QStringLiteral("/(werkzeuge)/(\\d+)"), schreiben);
  service.route("DELETE", koffer + QStringLiteral("/(werkzeuge)/(\\d+)"), schreiben);
  service.route("GET", koffer + QStringLiteral("/loeschpruefung"),
                guarded(service, [&service](const Request &r, const QJsonObject &) {
                  if (!find(service, kArea, kKoffer, capture(r, 0)))
                    return notFound(QStringLiteral("Koffer nicht gefunden."));
                  return Response::json(200, kofferLoeschpruefung(service, capture(r, 0)));
                }));
  service.route("DELETE", koffer,
                guarded(service, [&service](const Request &r, const QJsonObject &) {
                  if (!find(service, kArea, kKoffer, capture(r, 0)))
                    return notFound(QStringLiteral("Koffer nicht gefunden."));
                  // Existence is checked before the open issue, so an unknown case gives 404 and
                  // an issued one 409.
                  if (kofferAusgegeben(service, capture(r, 0)))
                    return Response::error(409, QStringLiteral("Der Koffer ist ausgegeben."));
                  remove(service, kArea, kKoffer, capture(r, 0));
                  return Response::json(200, QJsonObject{{QStringLiteral("ok"), true}});
                }));
  service.route("GET", koffer + QStringLiteral("/kontrollen"),
                guarded(service, [&service](const Request &r, const QJsonObject &) {
                  if (!find(service, kArea, kKoffer, capture(r, 0)))
                    return notFound(QStringLiteral("Koffer nicht gefunden."));
                  // A missing or non-numeric limit becomes 0, which means no limit, as does a
                  // negative one.
                  const int limit = r.query.queryItemValue(QStringLiteral("limit")).toInt();
                  QJsonArray kontrollen;
                  // The limit counts matching checks only and keeps the first ones in stored
                  // order: with limit=2 and three checks for this case, the third is dropped, and
                  // checks of other cases use up nothing.
                  for (const QJsonValue &k : list(service, kArea, QStringLiteral("kontrollen")))
                    if (k[QStringLiteral("koffer")][QStringLiteral("id")].toInteger() ==
                            capture(r, 0) &&
                        (limit <= 0 || kontrollen.size() < limit))
                      kontrollen.append(k);
                  return one(200, QStringLiteral("kontrollen"), kontrollen);
                }));
}

} // namespace fake
