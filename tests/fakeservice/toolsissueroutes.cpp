// Issue and return of tools and cases, and damage reports with their photos.
#include "routes.h"
#include "toolsdata.h"

#include <QJsonArray>

namespace fake {
namespace {

using namespace fake::tools;

// Keeps the books on tools and cases handed to staff and on damage reports, as JSON lists in the
// service state. registerToolsIssueRoutes binds the paths to the handlers above it; a handler
// looks entries up with find or list, edits a copy, and stores it with append or replace, so an
// edit that is not written back is lost. A case issue is one entry in its own list plus one
// ordinary tool issue per tool, joined by koffer_ausgabe_id. Damages carry a history and photo
// ids, while photo data and reporters sit beside the damage list.
const QString kInventar = QStringLiteral("toolsinventory");
const QString kArea = QStringLiteral("toolsissues");
// This text and the next are list names in the state, keys in answers, and also the literal
// alternatives in the correction routes, where korrektur uses the captured path part as the list
// name. Changing one means changing the route pattern too.
const QString kAusgaben = QStringLiteral("ausgaben");
const QString kKofferAusgaben = QStringLiteral("kofferausgaben");
// This area holds three things: the list "schaeden", the photo data under "fotodaten" and the
// reporters under kMelder.
const QString kSchaeden = QStringLiteral("toolsdamages");
// What a case issue left behind, kept with it for a repeated request.
const QString kNichtAusgegeben = QStringLiteral("nicht_ausgegeben_gespeichert");

// Builds the short form of a staff member that issues and damages embed. The values are copied in,
// so a later change to the staff entry does not reach issues already written. An unknown id gives
// nullopt, which the issuing handlers turn into a 404.
std::optional<QJsonObject> person(Service &service, qint64 mitarbeiterID) {
  const auto m =
      find(service, QStringLiteral("toolsstaff"), QStringLiteral("mitarbeiter"), mitarbeiterID);
  if (!m) return std::nullopt;
  QJsonObject p{{QStringLiteral("id"), mitarbeiterID},
                {QStringLiteral("name"), m->value(QStringLiteral("name"))}};
  // The key is left out entirely when the staff entry has none, rather than being written as null.
  if (m->contains(QStringLiteral("personalnummer")))
    p.insert(QStringLiteral("personalnummer"), m->value(QStringLiteral("personalnummer")));
  return p;
}

// One scan covers single and case issues alike, because kofferAusgeben also writes an ordinary
// entry here for each tool it hands out. Returned and cancelled entries do not count.
bool offenAusgegeben(Service &service, qint64 werkzeugID) {
  for (const QJsonValue &a : list(service, kArea, kAusgaben))
    if (a[QStringLiteral("werkzeug")][QStringLiteral("id")].toInteger() == werkzeugID &&
        a[QStringLiteral("status")].toString() == QLatin1String("offen"))
      return true;
  return false;
}

// Writes one open tool issue and returns the stored entry. Both ausgeben and kofferAusgeben come
// through here. For a case, each tool gets the same request body, so vorgang_id, due date,
// condition and note are repeated on every tool's entry.
QJsonObject neueAusgabe(Service &service, const QJsonObject &werkzeug, const QJsonObject &person,
                        const QJsonObject &body, const QJsonValue &kofferAusgabeID) {
  // A "quelle" that is missing or not a string becomes "manuell". A missing vorgang_id is an
  // undefined value, which QJsonObject does not store, so the key is then absent.
  QJsonObject a{
      {QStringLiteral("status"), QStringLiteral("offen")},
      {QStringLiteral("werkzeug"),
       QJsonObject{{QStringLiteral("id"), werkzeug[QStringLiteral("id")]},
                   {QStringLiteral("name"), werkzeug[QStringLiteral("name")]}}},
      {QStringLiteral("mitarbeiter"), person},
      {QStringLiteral("quelle"),
       body.value(QStringLiteral("quelle")).toString(QStringLiteral("manuell"))},
      {QStringLiteral("ausgegeben_am"), now()},
      {QStringLiteral("ausgegeben_von"), QStringLiteral("Dana Demo")},
      {QStringLiteral("ueberfaellig"), false},
      {QStringLiteral("vorgang_id"), body.value(QStringLiteral("vorgang_id"))},
  };
  // Undefined marks a single issue and leaves the key out. Readers then get 0 from toInteger,
  // which matches no case issue with a non-zero id.
  if (!kofferAusgabeID.isUndefined())
    a.insert(QStringLiteral("koffer_ausgabe_id"), kofferAusgabeID);
  // Only strings are taken over, so a due date sent as null leaves the issue without the key.
  for (const QString &key : {QStringLiteral("faellig_am")})
    if (body.value(key).isString()) a.insert(key, body.value(key));
  // The condition is stored under a name of its own, because zuruecknehmen later adds the
  // condition at return to the same entry as "zustand_rueckgabe".
  if (body.value(QStringLiteral("zustand")).isString())
    a.insert(QStringLiteral("zustand_ausgabe"), body.value(QStringLiteral("zustand")));
  if (body.value(QStringLiteral("notiz")).isString())
    a.insert(QStringLiteral("notiz_ausgabe"), body.value(QStringLiteral("notiz")));
  return append(service, kArea, kAusgaben, a);
}

// Issues a single tool. The order of the checks matters: repeated request first, then unknown ids,
// then a tool that is already out.
Response ausgeben(Service &service, const Request &r) {
  const QJsonObject body = r.json();
  const QString vorgang = body.value(QStringLiteral("vorgang_id")).toString();
  // This has to run before the check for an open issue. With vorgang_id "a1" sent twice, the first
  // call answers 201; the second would find the tool out and get 409, but is caught here and gets
  // 200 with the existing issue. The entry is returned as it stands now, so it may have been
  // returned meanwhile. Requests without a vorgang_id are never treated as repeats.
  for (const QJsonValue &a : list(service, kArea, kAusgaben))
    if (!vorgang.isEmpty() && a[QStringLiteral("vorgang_id")].toString() == vorgang)
      return Response::json(
          200, QJsonObject{{QStringLiteral("ausgabe"), a}, {QStringLiteral("wiederholt"), true}});
  const auto werkzeug = find(service, kInventar, QStringLiteral("werkzeuge"),
                             body.value(QStringLiteral("werkzeug_id")).toInteger());
  const auto empfaenger = person(service, body.value(QStringLiteral("mitarbeiter_id")).toInteger());
  if (!werkzeug || !empfaenger)
    return Response::error(404, QStringLiteral("Werkzeug oder Mitarbeiter nicht gefunden."));
  if (offenAusgegeben(service, werkzeug->value(QStringLiteral("id")).toInteger()))
    return Response::error(409, QStringLiteral("Das Werkzeug ist bereits ausgegeben."));
  // Undefined as the last argument makes this an issue that belongs to no case.
  const QJsonObject a = neueAusgabe(service, *werkzeug, *empfaenger, body, QJsonValue::Undefined);
  return Response::json(
      201, QJsonObject{{QStringLiteral("ausgabe"), a}, {QStringLiteral("wiederholt"), false}});
}

// Closes one open issue. Any status other than "offen" gives 409, so a cancelled issue cannot be
// returned either, and a second return does not overwrite the time of the first.
Response zuruecknehmen(Service &service, const Request &r) {
  auto a = find(service, kArea, kAusgaben, capture(r, 0));
  if (!a) return notFound(QStringLiteral("Ausgabe nicht gefunden."));
  if (a->value(QStringLiteral("status")).toString() != QLatin1String("offen"))
    return Response::error(409, QStringLiteral("Die Ausgabe ist bereits abgeschlossen."));
  const QJsonObject body = r.json();
  a->insert(QStringLiteral("status"), QStringLiteral("zurueckgegeben"));
  a->insert(QStringLiteral("zurueckgegeben_am"), now());
  if (body.value(QStringLiteral("zustand")).isString())
    a->insert(QStringLiteral("zustand_rueckgabe"), body.value(QStringLiteral("zustand")));
  replace(service, kArea, kAusgaben, *a);
  return one(200, QStringLiteral("ausgabe"), *a);
}

// Shapes a case issue for an answer: the internal replay key is taken out and the tool issues are
// gathered by koffer_ausgabe_id. They are read anew on each call and in every status, so returned
// and cancelled tools appear as well. The result is for sending only; storing it would write the
// tools into the case entry.
QJsonObject kofferAusgabeMitTeilen(Service &service, const QJsonObject &ka) {
  QJsonObject o = ka;
  o.remove(kNichtAusgegeben);
  QJsonArray teile;
  for (const QJsonValue &a : list(service, kArea, kAusgaben))
    if (a[QStringLiteral("koffer_ausgabe_id")].toInteger() == tools::id(ka)) teile.append(a);
  o.insert(QStringLiteral("werkzeuge"), teile);
  return o;
}

// Issues a case in two passes over its contents. The first only looks for tools that are out, the
// second writes. Nothing is stored until the first pass has found no obstacle, so a refused case
// leaves no partial issue behind.
Response kofferAusgeben(Service &service, const Request &r) {
  const auto koffer = find(service, kInventar, QStringLiteral("koffer"), capture(r, 0));
  const QJsonObject body = r.json();
  // A repeated request (same "vorgang_id") books nothing again and answers as the first did.
  const QString vorgang = body.value(QStringLiteral("vorgang_id")).toString();
  // Must come before the search for tools that are out: after a successful first request the
  // case's own tools are on open issues and would block the repeat with 409. The list of tools
  // left behind comes from the stored entry, because the tools may have been archived or
  // reactivated since.
  for (const QJsonValue &k : list(service, kArea, kKofferAusgaben))
    if (!vorgang.isEmpty() && k[QStringLiteral("vorgang_id")].toString() == vorgang)
      return Response::json(200,
                            QJsonObject{{QStringLiteral("koffer_ausgabe"),
                                         kofferAusgabeMitTeilen(service, k.toObject())},
                                        {QStringLiteral("nicht_ausgegeben"), k[kNichtAusgegeben]},
                                        {QStringLiteral("wiederholt"), true}});
  const auto empfaenger = person(service, body.value(QStringLiteral("mitarbeiter_id")).toInteger());
  if (!koffer || !empfaenger)
    return Response::error(404, QStringLiteral("Koffer oder Mitarbeiter nicht gefunden."));
  // A case goes out whole: any of its active tools, required or not, that is out on an open
  // issue blocks it. Archived tools stay home and block nothing.
  QJsonArray belegt;
  // Goes through the contents by tool id. Ids that no longer lead to a tool are skipped here and
  // in the second pass, so they neither block the case nor show up in the answer. A tool without
  // the "aktiv" key counts as active.
  for (const QJsonValue &e : koffer->value(QStringLiteral("inhalt")).toArray()) {
    const qint64 werkzeugID = e[QStringLiteral("werkzeug_id")].toInteger();
    const auto w = find(service, kInventar, QStringLiteral("werkzeuge"), werkzeugID);
    if (!w || !w->value(QStringLiteral("aktiv")).toBool(true)) continue;
    // Searches itself instead of calling offenAusgegeben, because the answer names the person who
    // holds the tool.
    for (const QJsonValue &a : list(service, kArea, kAusgaben))
      if (a[QStringLiteral("werkzeug")][QStringLiteral("id")].toInteger() == werkzeugID &&
          a[QStringLiteral("status")].toString() == QLatin1String("offen")) {
        belegt.append(
            QJsonObject{{QStringLiteral("name"), w->value(QStringLiteral("name"))},
                        {QStringLiteral("mitarbeiter"),
                         a[QStringLiteral("mitarbeiter")][QStringLiteral("name")].toString()}});
        // One open issue is enough, so a tool is listed once per place in the contents.
        break;
      }
  }
  if (!belegt.isEmpty())
    return Response::json(
        409, QJsonObject{{QStringLiteral("error"),
                          QStringLiteral("Der Koffer kann erst ausgegeben werden, wenn alle Teile "
                                         "zurück sind")},
                         {QStringLiteral("teile"), belegt}});
  // The case entry has to be stored before its tools, since each tool issue needs the id that
  // append gives it.
  QJsonObject ka{{QStringLiteral("status"), QStringLiteral("offen")},
                 {QStringLiteral("koffer"),
                  QJsonObject{{QStringLiteral("id"), koffer->value(QStringLiteral("id"))},
                              {QStringLiteral("name"), koffer->value(QStringLiteral("name"))}}},
                 {QStringLiteral("mitarbeiter"), *empfaenger},
                 {QStringLiteral("ausgegeben_am"), now()},
                 {QStringLiteral("ueberfaellig"), false},
                 {QStringLiteral("vorgang_id"), vorgang}};
  if (body.value(QStringLiteral("faellig_am")).isString())
    ka.insert(QStringLiteral("faellig_am"), body.value(QStringLiteral("faellig_am")));
  // From here on ka is the stored entry with its id, which tools::id(ka) relies on below.
  ka = append(service, kArea, kKofferAusgaben, ka);
  QJsonArray nichtAusgegeben;
  // Example: a case holds tools 1, 2 and 3, and 3 is archived. Tools 1 and 2 each get an open
  // issue linked to this case issue; tool 3 gets none and goes into nichtAusgegeben with the
  // reason "archiviert".
  for (const QJsonValue &e : koffer->value(QStringLiteral("inhalt")).toArray()) {
    const qint64 werkzeugID = e[QStringLiteral("werkzeug_id")].toInteger();
    const auto w = find(service, kInventar, QStringLiteral("werkzeuge"), werkzeugID);
    if (!w) continue;
    // Archived tools stay home and are named in the answer.
    if (!w->value(QStringLiteral("aktiv")).toBool(true)) {
      nichtAusgegeben.append(QJsonObject{{QStringLiteral("werkzeug_id"), werkzeugID},
                                         {QStringLiteral("name"), w->value(QStringLiteral("name"))},
                                         {QStringLiteral("pflicht"), e[QStringLiteral("pflicht")]},
                                         {QStringLiteral("grund"), QStringLiteral("archiviert")}});
      continue;
    }
    neueAusgabe(service, *w, *empfaenger, body, tools::id(ka));
  }
  // Kept with the entry so that a repeated request can give the same list. kofferAusgabeMitTeilen
  // and kofferAusgabeListeneintrag take the key out again before an answer is sent.
  ka.insert(kNichtAusgegeben, nichtAusgegeben);
  replace(service, kArea, kKofferAusgaben, ka);
  return Response::json(
      201, QJsonObject{{QStringLiteral("koffer_ausgabe"), kofferAusgabeMitTeilen(service, ka)},
                       {QStringLiteral("nicht_ausgegeben"), nichtAusgegeben},
                       {QStringLiteral("wiederholt"), false}});
}

// Short form for the list of case issues, with counts in place of the tools. The status is dropped
// because the route passes in open case issues only.
QJsonObject kofferAusgabeListeneintrag(Service &service, const QJsonObject &ka) {
  QJsonObject o = ka;
  o.remove(QStringLiteral("status"));
  o.remove(kNichtAusgegeben);
  // The three counts overlap. Of 5 tools with 3 returned, 1 reported missing and 1 simply still
  // out, gesamt is 5, offen is 2 and fehlend is 1, since a tool reported missing stays open.
  qint64 gesamt = 0, offen = 0, fehlend = 0;
  for (const QJsonValue &a : list(service, kArea, kAusgaben)) {
    if (a[QStringLiteral("koffer_ausgabe_id")].toInteger() != tools::id(ka)) continue;
    ++gesamt;
    if (a[QStringLiteral("status")].toString() == QLatin1String("offen")) ++offen;
    // Goes by the time stamp that kofferZuruecknehmen sets, not by the status.
    if (a[QStringLiteral("fehlt_gemeldet_am")].isString()) ++fehlend;
  }
  o.insert(QStringLiteral("werkzeuge_gesamt"), gesamt);
  o.insert(QStringLiteral("werkzeuge_offen"), offen);
  o.insert(QStringLiteral("werkzeuge_fehlend"), fehlend);
  return o;
}

// Takes back a case tool by tool, as listed in the request. Tools the request does not mention
// stay as they are, so a case can come back in several steps.
Response kofferZuruecknehmen(Service &service, const Request &r) {
  const QJsonObject body = r.json();
  auto ka = find(service, kArea, kKofferAusgaben,
                 body.value(QStringLiteral("koffer_ausgabe_id")).toInteger());
  // The case issue is named in the body and the case in the path; both must belong together,
  // otherwise nothing is changed.
  if (!ka || ka->value(QStringLiteral("koffer"))[QStringLiteral("id")].toInteger() != capture(r, 0))
    return notFound(QStringLiteral("Koffer nicht gefunden."));
  qint64 zurueck = 0;
  QJsonArray fehlend;
  // Example: three tools are open and the request marks two as present and one as not. The answer
  // then has zurueckgegeben 2 and one entry in fehlend, and the case issue stays open.
  for (const QJsonValue &teil : body.value(QStringLiteral("teile")).toArray()) {
    for (const QJsonValue &av : list(service, kArea, kAusgaben)) {
      QJsonObject a = av.toObject();
      // Only open issues of this very case issue match. Tools already returned are passed over, so
      // sending the same part again does not count it twice. The ids are compared as JSON values,
      // so a number sent as a string matches nothing.
      if (a[QStringLiteral("koffer_ausgabe_id")].toInteger() != tools::id(*ka) ||
          a[QStringLiteral("werkzeug")][QStringLiteral("id")] !=
              teil[QStringLiteral("werkzeug_id")] ||
          a[QStringLiteral("status")].toString() != QLatin1String("offen"))
        continue;
      // A part without "vorhanden" reads as false and is reported missing.
      if (teil[QStringLiteral("vorhanden")].toBool()) {
        a.insert(QStringLiteral("status"), QStringLiteral("zurueckgegeben"));
        a.insert(QStringLiteral("zurueckgegeben_am"), now());
        // A missing condition is an undefined value, which makes insert leave the key out.
        a.insert(QStringLiteral("zustand_rueckgabe"), teil[QStringLiteral("zustand")]);
        ++zurueck;
      } else {
        // The status is deliberately untouched: the tool stays on the person's open issue, keeps
        // the case open and cannot be issued again until it is returned or the issue is cancelled.
        a.insert(QStringLiteral("fehlt_gemeldet_am"), now());
        fehlend.append(QJsonObject{
            {QStringLiteral("ausgabe_id"), a[QStringLiteral("id")]},
            {QStringLiteral("werkzeug_id"), a[QStringLiteral("werkzeug")][QStringLiteral("id")]},
            {QStringLiteral("name"), a[QStringLiteral("werkzeug")][QStringLiteral("name")]},
            {QStringLiteral("mitarbeiter"),
             a[QStringLiteral("mitarbeiter")][QStringLiteral("name")]}});
      }
      replace(service, kArea, kAusgaben, a);
    }
  }
  // Reads the list again after the changes above instead of counting the request's parts. That way
  // tools returned singly through zuruecknehmen count as back, and tools the request left out
  // count as open.
  bool nochOffen = false;
  for (const QJsonValue &a : list(service, kArea, kAusgaben))
    if (a[QStringLiteral("koffer_ausgabe_id")].toInteger() == tools::id(*ka) &&
        a[QStringLiteral("status")].toString() == QLatin1String("offen"))
      nochOffen = true;
  if (!nochOffen) ka->insert(QStringLiteral("status"), QStringLiteral("zurueckgegeben"));
  replace(service, kArea, kKofferAusgaben, *ka);
  return Response::json(
      200, QJsonObject{{QStringLiteral("zurueckgegeben"), zurueck},
                       {QStringLiteral("fehlend"), fehlend},
                       {QStringLiteral("koffer_ausgabe"), kofferAusgabeMitTeilen(service, *ka)}});
}

// Serves both correction routes. Capture 0 is the list name, capture 1 the id and capture 2 the
// action: "stornieren" cancels, anything else sets the due date.
Response korrektur(Service &service, const Request &r) {
  const QString liste = r.captures.value(0);
  auto eintrag = find(service, kArea, liste, capture(r, 1));
  if (!eintrag) return notFound(QStringLiteral("Ausgabe nicht gefunden."));
  const QJsonObject body = r.json();
  if (r.captures.value(2) == QLatin1String("stornieren")) {
    // A reason made only of blanks counts as missing, and the request ends before anything is
    // changed.
    if (body.value(QStringLiteral("grund")).toString().trimmed().isEmpty())
      return Response::error(422, QStringLiteral("Bitte einen Grund angeben."));
    eintrag->insert(QStringLiteral("status"), QStringLiteral("storniert"));
    // A cancelled case issue takes its tools' open issues with it.
    if (liste == kKofferAusgaben)
      for (const QJsonValue &av : list(service, kArea, kAusgaben)) {
        QJsonObject a = av.toObject();
        // Tools already returned keep their status; only those still open are cancelled, which
        // frees them to be issued again.
        if (a[QStringLiteral("koffer_ausgabe_id")].toInteger() != tools::id(*eintrag) ||
            a[QStringLiteral("status")].toString() != QLatin1String("offen"))
          continue;
        a.insert(QStringLiteral("status"), QStringLiteral("storniert"));
        replace(service, kArea, kAusgaben, a);
      }
  } else if (body.value(QStringLiteral("faellig_am")).isNull()) {
    // An explicit null clears the due date.
    eintrag->remove(QStringLiteral("faellig_am"));
  } else {
    // A body without the key ends up here with an undefined value, and insert then removes the
    // key, so the effect is the same as for null. On a case issue only the case entry changes; the
    // tools keep their own due dates.
    eintrag->insert(QStringLiteral("faellig_am"), body.value(QStringLiteral("faellig_am")));
  }
  replace(service, kArea, liste, *eintrag);
  return Response::json(200, QJsonObject{{QStringLiteral("ok"), true}});
}

// Damages.

Response schadenListe(Service &service, const Request &r) {
  const QString status = r.query.queryItemValue(QStringLiteral("status"));
  const QString werkzeug = r.query.queryItemValue(QStringLiteral("werkzeug_id"));
  QJsonArray schaeden;
  for (const QJsonValue &s : list(service, kSchaeden, QStringLiteral("schaeden"))) {
    const QString st = s[QStringLiteral("status")].toString();
    // "alle" takes everything and "aktiv" stands for both "offen" and "in_bearbeitung". Any other
    // value is compared exactly, so "erledigt" gives just that status and an unknown word gives an
    // empty list.
    const bool passt = status == QLatin1String("alle") ||
                       (status == QLatin1String("aktiv") &&
                        (st == QLatin1String("offen") || st == QLatin1String("in_bearbeitung"))) ||
                       st == status;
    if (passt && (werkzeug.isEmpty() ||
                  s[QStringLiteral("werkzeug_id")].toInteger() == werkzeug.toLongLong()))
      schaeden.append(s);
  }
  return one(200, QStringLiteral("schaeden"), schaeden);
}

// Returns a copy of the damage with one more history entry. Nothing is stored here; the caller has
// to pass the result to append or replace. The default status is null, and then the entry carries
// no status.
QJsonObject verlaufDazu(QJsonObject schaden, const QString &ereignis,
                        const QJsonValue &status = {}) {
  QJsonArray verlauf = schaden.value(QStringLiteral("verlauf")).toArray();
  QJsonObject eintrag{{QStringLiteral("ereignis"), ereignis},
                      {QStringLiteral("zeit"), now()},
                      {QStringLiteral("person"), QStringLiteral("Dana Demo")}};
  if (status.isString()) eintrag.insert(QStringLiteral("status"), status);
  verlauf.append(eintrag);
  schaden.insert(QStringLiteral("verlauf"), verlauf);
  return schaden;
}

// The name the service writes for the account's user as reporter.
QString benutzerName(const QJsonObject &account) {
  const QJsonObject user = account.value(QStringLiteral("user")).toObject();
  return (user.value(QStringLiteral("first_name")).toString() + QLatin1Char(' ') +
          user.value(QStringLiteral("last_name")).toString())
      .trimmed();
}

// Who reported which damage, by user id: the service keeps it, the answers do not show it.
const QString kMelder = QStringLiteral("melder");

// Creates and edits damages. The route decides which: the POST path has no capture group and
// creates, the PATCH path captures the id and edits. The tool, the reporter and the report time
// are set at creation only.
Response schadenSchreiben(Service &service, const Request &r, const QJsonObject &account) {
  const QJsonObject body = r.json();
  const QString titel = body.value(QStringLiteral("titel")).toString().trimmed();
  if (titel.isEmpty()) return Response::error(422, QStringLiteral("Bitte einen Titel angeben."));
  QJsonObject schaden;
  if (r.captures.isEmpty()) {
    const auto werkzeug = find(service, kInventar, QStringLiteral("werkzeuge"),
                               body.value(QStringLiteral("werkzeug_id")).toInteger());
    if (!werkzeug) return Response::error(422, QStringLiteral("Unbekanntes Werkzeug."));
    schaden =
        QJsonObject{{QStringLiteral("werkzeug_id"), werkzeug->value(QStringLiteral("id"))},
                    {QStringLiteral("werkzeug_name"), werkzeug->value(QStringLiteral("name"))},
                    {QStringLiteral("status"), QStringLiteral("offen")},
                    {QStringLiteral("gemeldet_am"), now()},
                    {QStringLiteral("gemeldet_von"), benutzerName(account)},
                    {QStringLiteral("fotos"), QJsonArray()}};
  } else {
    const auto bestehend = find(service, kSchaeden, QStringLiteral("schaeden"), capture(r, 0));
    if (!bestehend) return notFound(QStringLiteral("Schaden nicht gefunden."));
    schaden = *bestehend;
  }
  // These fields are replaced as a whole in both cases. If an edit leaves out "beschreibung",
  // "schwere" or "datum", the undefined value removes the stored one, so a client has to send all
  // of them each time.
  schaden.insert(QStringLiteral("titel"), titel);
  schaden.insert(QStringLiteral("beschreibung"), body.value(QStringLiteral("beschreibung")));
  schaden.insert(QStringLiteral("schwere"), body.value(QStringLiteral("schwere")));
  schaden.insert(QStringLiteral("datum"), body.value(QStringLiteral("datum")));
  const QJsonValue mitarbeiterID = body.value(QStringLiteral("mitarbeiter_id"));
  // Only an explicit null removes the person. An id that person does not find leaves the stored
  // one in place.
  if (mitarbeiterID.isNull()) {
    schaden.remove(QStringLiteral("mitarbeiter"));
  } else if (const auto p = person(service, mitarbeiterID.toInteger())) {
    schaden.insert(QStringLiteral("mitarbeiter"), *p);
  }
  if (r.captures.isEmpty()) {
    const QJsonObject neu = append(service, kSchaeden, QStringLiteral("schaeden"),
                                   verlaufDazu(schaden, QStringLiteral("gemeldet")));
    // The reporter map can be filled only after append, as its key is the new damage's id.
    // toObject gives a copy, so the changed map must be put back into the state. The id is written
    // as decimal text, the form in which schadenFoto looks it up from the path.
    QJsonObject melder = service.state(kSchaeden).value(kMelder).toObject();
    melder.insert(QString::number(tools::id(neu)),
                  account.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")));
    service.state(kSchaeden).insert(kMelder, melder);
    return one(201, QStringLiteral("schaden"), neu);
  }
  schaden = verlaufDazu(schaden, QStringLiteral("geaendert"));
  replace(service, kSchaeden, QStringLiteral("schaeden"), schaden);
  return one(200, QStringLiteral("schaden"), schaden);
}

// Moves a damage to another status and records the step in its history. Every change between two
// different known statuses is allowed, including reopening.
Response schadenStatus(Service &service, const Request &r) {
  auto schaden = find(service, kSchaeden, QStringLiteral("schaeden"), capture(r, 0));
  if (!schaden) return notFound(QStringLiteral("Schaden nicht gefunden."));
  const QJsonValue status = r.json().value(QStringLiteral("status"));
  static const QStringList gueltig{QStringLiteral("offen"), QStringLiteral("in_bearbeitung"),
                                   QStringLiteral("erledigt"), QStringLiteral("verworfen")};
  // A missing status or one that is not a string becomes an empty string here and is refused with
  // 422 as well.
  if (!gueltig.contains(status.toString()))
    return Response::error(422, QStringLiteral("Unbekannter Status."));
  if (schaden->value(QStringLiteral("status")) == status)
    return Response::error(409, QStringLiteral("Der Schaden hat diesen Status bereits."));
  QJsonObject neu = verlaufDazu(*schaden, QStringLiteral("status"), status);
  // verlaufDazu has just appended an entry, so last() has something to return. The note is added
  // to that entry, which is then put back because toArray and toObject give copies.
  if (r.json().value(QStringLiteral("notiz")).isString()) {
    QJsonArray verlauf = neu.value(QStringLiteral("verlauf")).toArray();
    QJsonObject letzter = verlauf.last().toObject();
    letzter.insert(QStringLiteral("notiz"), r.json().value(QStringLiteral("notiz")));
    verlauf.replace(verlauf.size() - 1, letzter);
    neu.insert(QStringLiteral("verlauf"), verlauf);
  }
  neu.insert(QStringLiteral("status"), status);
  const bool abgeschlossen = status.toString() == QLatin1String("erledigt") ||
                             status.toString() == QLatin1String("verworfen");
  // Closing records when; reopening forgets it.
  if (abgeschlossen)
    neu.insert(QStringLiteral("erledigt_am"), now());
  else
    neu.remove(QStringLiteral("erledigt_am"));
  // The note of a closing step is stored twice: in the history entry above and on the damage
  // itself.
  if (abgeschlossen && r.json().value(QStringLiteral("notiz")).isString())
    neu.insert(QStringLiteral("erledigung_notiz"), r.json().value(QStringLiteral("notiz")));
  replace(service, kSchaeden, QStringLiteral("schaeden"), neu);
  return one(200, QStringLiteral("schaden"), neu);
}

// One handler for adding, reading and removing a photo. The damage holds the ordered photo ids,
// while the image data lies in "fotodaten" under the same ids, so adding and removing must always
// change both.
Response schadenFoto(Service &service, const Request &r, const QJsonObject &account) {
  auto schaden = find(service, kSchaeden, QStringLiteral("schaeden"), capture(r, 0));
  if (!schaden) return notFound(QStringLiteral("Schaden nicht gefunden."));
  QJsonObject fotos = service.state(kSchaeden).value(QStringLiteral("fotodaten")).toObject();
  QJsonArray ids = schaden->value(QStringLiteral("fotos")).toArray();
  if (r.method == "POST") {
    if (r.header("content-type") != "image/jpeg")
      return Response::error(415, QStringLiteral("Nur JPEG."));
    // The limit is 8 * 1024 * 1024 = 8388608 bytes; a body of exactly that size is still accepted.
    if (r.body.size() > 8 * 1024 * 1024) return Response::error(413, QStringLiteral("Zu groß."));
    const bool verwaltet = account.value(QStringLiteral("tools"))
                               .toObject()
                               .value(QStringLiteral("rechte"))
                               .toObject()
                               .value(QStringLiteral("werkzeuge_verwalten"))
                               .toBool();
    // A damage without an entry in the reporter map gives undefined. Then only an account with
    // "werkzeuge_verwalten" may add photos. The test for undefined is needed because toInteger
    // would otherwise turn it into 0 and compare that with the user id.
    const QJsonValue melder =
        service.state(kSchaeden).value(kMelder).toObject().value(r.captures.value(0));
    if (!verwaltet &&
        (melder.isUndefined() || melder.toInteger() != account.value(QStringLiteral("user"))
                                                           .toObject()
                                                           .value(QStringLiteral("id"))
                                                           .toInteger()))
      return Response::error(
          403,
          QStringLiteral("Fotos ergänzen nur die Verwaltung oder wer den Schaden gemeldet hat."));
    const QString st = schaden->value(QStringLiteral("status")).toString();
    if (st == QLatin1String("erledigt") || st == QLatin1String("verworfen"))
      return Response::error(
          409, QStringLiteral(
                   "Zu einem abgeschlossenen Schaden können keine Fotos hinzugefügt werden."));
    // Tested before adding: with 5 photos the sixth is accepted, with 6 the request is refused.
    if (ids.size() >= 6)
      return Response::error(409, QStringLiteral("Ein Schaden kann höchstens 6 Fotos haben."));
    const QString fotoID = QStringLiteral("foto-%1-%2").arg(capture(r, 0)).arg(fotos.size() + 1);
    // The state is JSON, which has no type for raw bytes, so the image is kept as Base64 text and
    // decoded again for GET.
    fotos.insert(fotoID, QString::fromLatin1(r.body.toBase64()));
    ids.append(fotoID);
    QJsonObject neu = verlaufDazu(*schaden, QStringLiteral("foto_hinzugefuegt"));
    neu.insert(QStringLiteral("fotos"), ids);
    replace(service, kSchaeden, QStringLiteral("schaeden"), neu);
    service.state(kSchaeden).insert(QStringLiteral("fotodaten"), fotos);
    return one(201, QStringLiteral("schaden"), neu);
  }
  const QString fotoID = r.captures.value(1);
  // The id must be in this damage's own list as well as in the shared photo data. Without the
  // first test, a photo could be read or removed through the path of another damage.
  if (!ids.contains(fotoID) || !fotos.contains(fotoID))
    return notFound(QStringLiteral("Foto nicht gefunden."));
  if (r.method == "GET")
    return Response::raw(200, QByteArray::fromBase64(fotos.value(fotoID).toString().toLatin1()),
                         "image/jpeg");
  // POST and GET have returned by now, so what remains is removal. A further method bound to this
  // handler would end up here too and delete the photo.
  QJsonArray rest;
  for (const QJsonValue &v : ids)
    if (v.toString() != fotoID) rest.append(v);
  fotos.remove(fotoID);
  QJsonObject neu = verlaufDazu(*schaden, QStringLiteral("foto_entfernt"));
  neu.insert(QStringLiteral("fotos"), rest);
  replace(service, kSchaeden, QStringLiteral("schaeden"), neu);
  service.state(kSchaeden).insert(QStringLiteral("fotodaten"), fotos);
  return one(200, QStringLiteral("schaden"), neu);
}

} // namespace

// Binds paths to handlers. Capture groups are part of the contract: the handlers read them by
// position, and some choose their action by them. The lambdas hold the service by reference, so it
// must outlive its routes.
void registerToolsIssueRoutes(Service &service) {
  service.route("GET", QStringLiteral("/tools/v1/ausgaben"),
                guarded(service, [&service](const Request &r, const QJsonObject &) {
                  const QString status = r.query.queryItemValue(QStringLiteral("status"));
                  const QString mitarbeiter =
                      r.query.queryItemValue(QStringLiteral("mitarbeiter_id"));
                  const QString werkzeug = r.query.queryItemValue(QStringLiteral("werkzeug_id"));
                  QJsonArray ausgaben;
                  for (const QJsonValue &a : list(service, kArea, kAusgaben)) {
                    const QString st = a[QStringLiteral("status")].toString();
                    // "abgeschlossen" means everything that is not open, so returned and cancelled
                    // issues alike. "ueberfaellig" reads the stored flag and does not compare
                    // faellig_am with the clock. A missing or unknown status matches nothing.
                    const bool passt =
                        status == QLatin1String("alle") ||
                        (status == QLatin1String("offen") && st == QLatin1String("offen")) ||
                        (status == QLatin1String("ueberfaellig") &&
                         a[QStringLiteral("ueberfaellig")].toBool()) ||
                        (status == QLatin1String("abgeschlossen") && st != QLatin1String("offen"));
                    if (!passt) continue;
                    // The filters for person and tool are optional and add up: an entry has to
                    // pass each one given.
                    if (!mitarbeiter.isEmpty() &&
                        a[QStringLiteral("mitarbeiter")][QStringLiteral("id")].toInteger() !=
                            mitarbeiter.toLongLong())
                      continue;
                    if (!werkzeug.isEmpty() &&
                        a[QStringLiteral("werkzeug")][QStringLiteral("id")].toInteger() !=
                            werkzeug.toLongLong())
                      continue;
                    ausgaben.append(a);
                  }
                  return one(200, kAusgaben, ausgaben);
                }));
  service.route("POST", QStringLiteral("/tools/v1/ausgaben"),
                guarded(service, [&service](const Request &r, const QJsonObject &) {
                  return ausgeben(service, r);
                }));
  service.route("POST", QStringLiteral("/tools/v1/ausgaben/(\\d+)/rueckgabe"),
                guarded(service, [&service](const Request &r, const QJsonObject &) {
                  return zuruecknehmen(service, r);
                }));
  service.route("POST", QStringLiteral("/tools/v1/koffer/(\\d+)/ausgabe"),
                guarded(service, [&service](const Request &r, const QJsonObject &) {
                  return kofferAusgeben(service, r);
                }));
  service.route("GET", QStringLiteral("/tools/v1/kofferausgaben"),
                guarded(service, [&service](const Request &r, const QJsonObject &) {
                  const QString mitarbeiter =
                      r.query.queryItemValue(QStringLiteral("mitarbeiter_id"));
                  QJsonArray liste;
                  for (const QJsonValue &k : list(service, kArea, kKofferAusgaben)) {
                    // Only open case issues are listed, which is why kofferAusgabeListeneintrag
                    // can leave out the status.
                    if (k[QStringLiteral("status")].toString() != QLatin1String("offen")) continue;
                    if (!mitarbeiter.isEmpty() &&
                        k[QStringLiteral("mitarbeiter")][QStringLiteral("id")].toInteger() !=
                            mitarbeiter.toLongLong())
                      continue;
                    liste.append(kofferAusgabeListeneintrag(service, k.toObject()));
                  }
                  return one(200, kKofferAusgaben, liste);
                }));
  service.route("POST", QStringLiteral("/tools/v1/koffer/(\\d+)/rueckgabe"),
                guarded(service, [&service](const Request &r, const QJsonObject &) {
                  return kofferZuruecknehmen(service, r);
                }));
  const auto korrigieren = guarded(
      service, [&service](const Request &r, const QJsonObject &) { return korrektur(service, r); });
  // The brackets around the fixed word "stornieren" are needed: they make it capture 2, by which
  // korrektur tells cancelling from setting the due date.
  service.route("POST", QStringLiteral("/tools/v1/(ausgaben|kofferausgaben)/(\\d+)/(stornieren)"),
                korrigieren);
  service.route("PUT", QStringLiteral("/tools/v1/(ausgaben|kofferausgaben)/(\\d+)/(faelligkeit)"),
                korrigieren);

  service.route("GET", QStringLiteral("/tools/v1/schaeden"),
                guarded(service, [&service](const Request &r, const QJsonObject &) {
                  return schadenListe(service, r);
                }));
  service.route("GET", QStringLiteral("/tools/v1/schaeden/(\\d+)"),
                guarded(service, [&service](const Request &r, const QJsonObject &) {
                  const auto s =
                      find(service, kSchaeden, QStringLiteral("schaeden"), capture(r, 0));
                  if (!s) return notFound(QStringLiteral("Schaden nicht gefunden."));
                  return one(200, QStringLiteral("schaden"), *s);
                }));
  // Shared by creating and editing. schadenSchreiben tells them apart by whether the path captured
  // anything, so a capture group added to the POST path would turn creating into editing.
  const auto schreiben = guarded(service, [&service](const Request &r, const QJsonObject &account) {
    return schadenSchreiben(service, r, account);
  });
  service.route("POST", QStringLiteral("/tools/v1/schaeden"), schreiben);
  service.route("PATCH", QStringLiteral("/tools/v1/schaeden/(\\d+)"), schreiben);
  service.route("POST", QStringLiteral("/tools/v1/schaeden/(\\d+)/status"),
                guarded(service, [&service](const Request &r, const QJsonObject &) {
                  return schadenStatus(service, r);
                }));
  const auto foto = guarded(service, [&service](const Request &r, const QJsonObject &account) {
    return schadenFoto(service, r, account);
  });
  // Adding captures only the damage id; the two paths below also capture the photo id, which
  // schadenFoto reads as capture 1. That id is text such as "foto-12-1", so its pattern accepts
  // anything but a slash.
  service.route("POST", QStringLiteral("/tools/v1/schaeden/(\\d+)/fotos"), foto);
  service.route("GET", QStringLiteral("/tools/v1/schaeden/(\\d+)/fotos/([^/]+)"), foto);
  service.route("DELETE", QStringLiteral("/tools/v1/schaeden/(\\d+)/fotos/([^/]+)"), foto);
}

} // namespace fake
