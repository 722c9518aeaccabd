// Staff, roles, locations, maintenance, settings, the dashboard, beacons, costs and reports.
#include "routes.h"
#include "toolsdata.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <algorithm>

namespace fake {
namespace {

using namespace fake::tools;

// Serves the administrative /tools/v1 endpoints of the fake service from JSON lists held in named
// service states. A writing handler loads a record, checks the input, writes a changed copy back
// and answers with it, while values such as tool counts, due days and beacon status are computed
// for the answer and not kept. The three states named here are written by this code, and tools,
// issues and damages are read from further states by name. registerToolsAdminRoutes is the entry
// point: it first turns the seed's relative maintenance dates into real ones and then binds paths
// to handlers, several of which tell create, change and archive apart by the captures of the path.
const QString kStaff = QStringLiteral("toolsstaff");
const QString kWartung = QStringLiteral("toolsmaintenance");
const QString kAdmin = QStringLiteral("toolsadmin");

// Adapts a handler that has no use for the account to the two-argument form guarded() expects. A
// rule that depends on who is signed in needs mitRecht or guarded() directly.
Handler nur(Service &service, std::function<Response(const Request &)> handler) {
  return guarded(service, [handler](const Request &r, const QJsonObject &) { return handler(r); });
}

// A whole number the service stores as a number or, in older records, as a text.
qint64 zahl(const QJsonValue &value) {
  // Text that is no number and a missing value both become 0, so a caller for whom 0 could be a
  // real match must first check that the key exists.
  return value.isString() ? value.toString().toLongLong() : value.toInteger();
}

// The account's right of the given name ("werkzeuge_verwalten", "rollen_verwalten").
bool darf(const QJsonObject &account, const QString &recht) {
  // A missing object or key anywhere along the path reads as false, so a right has to be granted
  // explicitly.
  return account[QStringLiteral("tools")][QStringLiteral("rechte")][recht].toBool();
}

// A write that needs a right of the signed-in account; others get 403.
Handler mitRecht(Service &service, const QString &recht,
                 std::function<Response(const Request &, const QJsonObject &)> handler) {
  // The right is tested on each request with the account of that request, not when the route is
  // registered. The name and the handler are copied into the lambda, so the caller's strings may
  // go out of scope.
  return guarded(service, [recht, handler](const Request &r, const QJsonObject &account) {
    if (!darf(account, recht))
      return Response::error(403, QStringLiteral("Dafür fehlt die Berechtigung."));
    return handler(r, account);
  });
}

// The open issues held by a staff record.
qint64 offeneAusgaben(Service &service, qint64 mitarbeiterID) {
  // Counted afresh from the issue list at each call; mitarbeiterSchreiben relies on it to refuse
  // archiving someone who still holds tools.
  qint64 anzahl = 0;
  for (const QJsonValue &a :
       list(service, QStringLiteral("toolsissues"), QStringLiteral("ausgaben")))
    if (a[QStringLiteral("status")].toString() == QLatin1String("offen") &&
        a[QStringLiteral("mitarbeiter")][QStringLiteral("id")].toInteger() == mitarbeiterID)
      ++anzahl;
  return anzahl;
}

// The active tools at a location.
qint64 werkzeugeAmStandort(Service &service, qint64 standortID) {
  // A tool without an "aktiv" key counts as active, the same default that nachStatus uses.
  // Archived tools do not count, so they do not stop a location from being archived.
  qint64 anzahl = 0;
  for (const QJsonValue &w :
       list(service, QStringLiteral("toolsinventory"), QStringLiteral("werkzeuge")))
    if (w[QStringLiteral("standort_id")].toInteger() == standortID &&
        w[QStringLiteral("aktiv")].toBool(true))
      ++anzahl;
  return anzahl;
}

// Adds the tool count to copies of the locations. The stored records stay without it, so the
// number cannot go stale when a tool moves.
QJsonArray standorteMitAnzahl(Service &service) {
  QJsonArray result;
  for (const QJsonValue &s :
       list(service, QStringLiteral("toolsstaff"), QStringLiteral("standorte"))) {
    QJsonObject standort = s.toObject();
    // Walks the whole inventory once per location, which costs locations times tools on each
    // request.
    standort.insert(QStringLiteral("werkzeug_anzahl"),
                    werkzeugeAmStandort(service, standort[QStringLiteral("id")].toInteger()));
    result.append(standort);
  }
  return result;
}

// Picks the best label available: the full name, then the address, then the number. Trimming the
// joined text lets a single name stand alone, as "Ada" and "" give "Ada " and then "Ada"; an entry
// with neither name nor address and id 7 becomes "Benutzer 7".
QString zugangName(const QJsonObject &zugang) {
  const QString name = (zugang[QStringLiteral("vorname")].toString() + QLatin1Char(' ') +
                        zugang[QStringLiteral("nachname")].toString())
                           .trimmed();
  if (!name.isEmpty()) return name;
  if (zugang.contains(QStringLiteral("email"))) return zugang[QStringLiteral("email")].toString();
  return QStringLiteral("Benutzer %1").arg(zahl(zugang[QStringLiteral("benutzer_id")]));
}

// The staff record linked to an app user, if any.
std::optional<QJsonObject> verknuepfterMitarbeiter(Service &service, qint64 benutzerID) {
  // The contains() test is needed because zahl() turns a missing link into 0, which would make
  // each unlinked person match a user id of 0. The first linked record wins.
  for (const QJsonValue &m :
       list(service, QStringLiteral("toolsstaff"), QStringLiteral("mitarbeiter")))
    if (m.toObject().contains(QStringLiteral("benutzer_id")) &&
        zahl(m[QStringLiteral("benutzer_id")]) == benutzerID)
      return m.toObject();
  return std::nullopt;
}

// Filters by the "status" query word. Empty and "alle" keep the whole list, "aktiv" keeps active
// records, and any other word, such as "archiviert", keeps the inactive ones.
QJsonArray nachStatus(const QJsonArray &items, const QString &status) {
  QJsonArray result;
  for (const QJsonValue &item : items) {
    // Records without the key count as active.
    const bool aktiv = item[QStringLiteral("aktiv")].toBool(true);
    // The last test compares two booleans: for "archiviert" the left side is false, so it holds
    // just for records whose aktiv is false.
    if (status.isEmpty() || status == QLatin1String("alle") ||
        (status == QLatin1String("aktiv")) == aktiv)
      result.append(item);
  }
  return result;
}

// Serves three kinds of request, told apart by the path's captures: none creates a person, an id
// alone changes one, and an id with an action archives or reactivates one. Nothing is written
// until all checks have passed.
Response mitarbeiterSchreiben(Service &service, const Request &r) {
  const QJsonObject body = r.json();
  QJsonObject m;
  if (!r.captures.isEmpty()) {
    // The record is loaded first so that fields this request does not touch, such as the user
    // link, survive the later replace.
    const auto bestehend = find(service, kStaff, QStringLiteral("mitarbeiter"), capture(r, 0));
    if (!bestehend) return notFound(QStringLiteral("Mitarbeiter nicht gefunden."));
    m = *bestehend;
  }
  // value(1) gives an empty string when the path has no second capture, so create and change both
  // take the first branch.
  const QString aktion = r.captures.value(1);
  if (aktion.isEmpty()) {
    const QString vorname = body.value(QStringLiteral("vorname")).toString().trimmed();
    const QString nachname = body.value(QStringLiteral("nachname")).toString().trimmed();
    // One of the two names is enough. Both are read from the body and not from the record, so a
    // change has to send them again: sending just a nachname blanks the stored vorname.
    if (vorname.isEmpty() && nachname.isEmpty())
      return Response::error(422, QStringLiteral("Bitte einen Namen angeben."));
    const QString nummer = body.value(QStringLiteral("personalnummer")).toString().trimmed();
    // An empty personnel number may occur many times; a filled one must be unique. The id
    // comparison keeps a person from colliding with their own record, and a new person has no id
    // yet, which reads as 0.
    if (!nummer.isEmpty())
      for (const QJsonValue &anderer : list(service, kStaff, QStringLiteral("mitarbeiter")))
        if (anderer[QStringLiteral("personalnummer")].toString() == nummer &&
            anderer[QStringLiteral("id")].toInteger() != m[QStringLiteral("id")].toInteger())
          return Response::error(
              409, QStringLiteral("Die Personalnummer %1 ist bereits vergeben.").arg(nummer));
    m.insert(QStringLiteral("vorname"), vorname);
    m.insert(QStringLiteral("nachname"), nachname);
    m.insert(QStringLiteral("name"), (vorname + QLatin1Char(' ') + nachname).trimmed());
    // A body without this key removes it from the record, because inserting an undefined value
    // into a QJsonObject deletes the key.
    m.insert(QStringLiteral("personalnummer"), body.value(QStringLiteral("personalnummer")));
  } else {
    // Archiving is refused while issues are open, since the lent tools would otherwise be held by
    // an inactive person. Reactivating needs no such check.
    if (aktion == QLatin1String("archivieren") &&
        offeneAusgaben(service, m[QStringLiteral("id")].toInteger()) > 0)
      return Response::error(
          409, QStringLiteral("%1 hat noch Werkzeuge ausgeliehen und kann nicht archiviert werden.")
                   .arg(m[QStringLiteral("name")].toString()));
    // The route pattern admits two actions, so whatever is not "reaktivieren" here is
    // "archivieren" and sets false.
    m.insert(QStringLiteral("aktiv"), aktion == QLatin1String("reaktivieren"));
  }
  // A new person starts active and without a login. The link to a user is made later by
  // benutzerVerknuepfen, or both come at once through einladen.
  if (r.captures.isEmpty()) {
    m.insert(QStringLiteral("aktiv"), true);
    m.insert(QStringLiteral("mit_login"), false);
    return one(201, QStringLiteral("mitarbeiter"),
               append(service, kStaff, QStringLiteral("mitarbeiter"), m));
  }
  replace(service, kStaff, QStringLiteral("mitarbeiter"), m);
  return one(200, QStringLiteral("mitarbeiter"), m);
}

// Follows the same pattern as mitarbeiterSchreiben: no capture creates, an id changes, an id with
// an action archives or reactivates.
Response standortSchreiben(Service &service, const Request &r) {
  const QJsonObject body = r.json();
  QJsonObject s;
  if (!r.captures.isEmpty()) {
    const auto bestehend = find(service, kStaff, QStringLiteral("standorte"), capture(r, 0));
    if (!bestehend) return notFound(QStringLiteral("Standort nicht gefunden."));
    s = *bestehend;
  }
  const QString aktion = r.captures.value(1);
  if (aktion.isEmpty()) {
    // The accepted kinds, compared exactly; "Lager" with a capital is refused.
    static const QStringList arten{QStringLiteral("lager"), QStringLiteral("fahrzeug"),
                                   QStringLiteral("baustelle"), QStringLiteral("werkstatt"),
                                   QStringLiteral("sonstiges")};
    if (body.value(QStringLiteral("name")).toString().trimmed().isEmpty())
      return Response::error(422, QStringLiteral("Bitte einen Namen angeben."));
    if (!arten.contains(body.value(QStringLiteral("art")).toString()))
      return Response::error(422, QStringLiteral("Unbekannte Art."));
    const QString name = body.value(QStringLiteral("name")).toString().trimmed();
    // Names are compared without regard to case and only against active locations, so the name of
    // an archived one can be used again. The location being changed is skipped by its id.
    for (const QJsonValue &anderer : list(service, kStaff, QStringLiteral("standorte")))
      if (anderer[QStringLiteral("aktiv")].toBool(true) &&
          anderer[QStringLiteral("name")].toString().compare(name, Qt::CaseInsensitive) == 0 &&
          anderer[QStringLiteral("id")].toInteger() != s[QStringLiteral("id")].toInteger())
        return Response::error(409,
                               QStringLiteral("Einen Standort „%1“ gibt es bereits.").arg(name));
    // Takes all four fields from the body. One that is missing there is deleted from the record,
    // so a change has to send the full set.
    for (const QString &key : {QStringLiteral("name"), QStringLiteral("art"),
                               QStringLiteral("adresse"), QStringLiteral("notiz")})
      s.insert(key, body.value(key));
  } else {
    // Only active tools block archiving, since werkzeugeAmStandort leaves archived ones out.
    if (aktion == QLatin1String("archivieren") &&
        werkzeugeAmStandort(service, s[QStringLiteral("id")].toInteger()) > 0)
      return Response::error(
          409, QStringLiteral("Am Standort sind noch Werkzeuge. Ordne sie zuerst einem anderen "
                              "Standort zu."));
    s.insert(QStringLiteral("aktiv"), aktion == QLatin1String("reaktivieren"));
  }
  // The count is derived, so it is stripped before the record is written and put back just for the
  // answer. Swapping these steps would store a number that goes out of date.
  s.remove(QStringLiteral("werkzeug_anzahl"));
  if (r.captures.isEmpty()) {
    s.insert(QStringLiteral("aktiv"), true);
    // Takes over the record that append returns, because the count below needs the id of the new
    // location.
    s = append(service, kStaff, QStringLiteral("standorte"), s);
  } else {
    replace(service, kStaff, QStringLiteral("standorte"), s);
  }
  s.insert(QStringLiteral("werkzeug_anzahl"),
           werkzeugeAmStandort(service, s[QStringLiteral("id")].toInteger()));
  return one(r.captures.isEmpty() ? 201 : 200, QStringLiteral("standort"), s);
}

// Changes or withdraws one user's access, depending on the method. The work happens on a copy of
// the role list that is stored at the end, so an early error return leaves the state as it was.
Response rolleSchreiben(Service &service, const Request &r, const QJsonObject &account) {
  const qint64 benutzerID = capture(r, 0);
  QJsonArray rollen = list(service, kStaff, QStringLiteral("rollen"));
  for (qsizetype i = 0; i < rollen.size(); ++i) {
    QJsonObject zugang = rollen[i].toObject();
    // Ids are compared through zahl() because an entry may hold its id as text.
    if (zahl(zugang[QStringLiteral("benutzer_id")]) != benutzerID) continue;
    // Neither the owner's access nor the caller's own can be changed or deleted, so a user cannot
    // lock themselves out or demote the owner.
    if (zugang[QStringLiteral("rolle")].toString() == QLatin1String("inhaber") ||
        account[QStringLiteral("user")][QStringLiteral("id")].toInteger() == benutzerID)
      return Response::error(422, QStringLiteral("Dieser Zugang kann nicht geändert werden."));
    if (r.method == "DELETE") {
      // Removing inside the loop does no harm to the index, because this branch leaves the loop
      // through the return below.
      rollen.removeAt(i);
      // Withdrawing access unlinks the person but keeps the staff record, so their issues still
      // have someone to point to. The link has to go, or the record would claim a login that no
      // longer exists.
      if (auto person = verknuepfterMitarbeiter(service, benutzerID)) {
        person->remove(QStringLiteral("benutzer_id"));
        person->insert(QStringLiteral("mit_login"), false);
        replace(service, kStaff, QStringLiteral("mitarbeiter"), *person);
      }
    } else {
      const QString rolle = r.json().value(QStringLiteral("rolle")).toString();
      // "inhaber" is refused like an unknown word, so this route cannot create another owner.
      if (rolle != QLatin1String("verwalter") && rolle != QLatin1String("mitarbeiter"))
        return Response::error(422, QStringLiteral("Unbekannte Rolle."));
      zugang.insert(QStringLiteral("rolle"), rolle);
      rollen[i] = zugang;
    }
    // Reached by both branches; it writes the role list only, while the staff list was already
    // updated by replace().
    store(service, kStaff, QStringLiteral("rollen"), rollen);
    return Response::json(200, QJsonObject{{QStringLiteral("ok"), true}});
  }
  return notFound(QStringLiteral("Zugang nicht gefunden."));
}

// Links a staff record to a user or takes the link away. benutzer_id and mit_login are set
// together in both directions, because einladen trusts mit_login to tell whether a person has a
// login.
Response benutzerVerknuepfen(Service &service, const Request &r) {
  auto person = find(service, kStaff, QStringLiteral("mitarbeiter"), capture(r, 0));
  if (!person) return notFound(QStringLiteral("Mitarbeiter nicht gefunden."));
  const QJsonValue gewaehlt = r.json().value(QStringLiteral("benutzer_id"));
  // A null and a missing benutzer_id both mean "unlink".
  if (gewaehlt.isNull() || gewaehlt.isUndefined()) {
    person->remove(QStringLiteral("benutzer_id"));
    person->insert(QStringLiteral("mit_login"), false);
  } else {
    const qint64 benutzerID = zahl(gewaehlt);
    bool bekannt = false;
    // A user counts as known if the role list has an entry for them; there is no separate user
    // list to consult.
    for (const QJsonValue &z : list(service, kStaff, QStringLiteral("rollen")))
      bekannt = bekannt || zahl(z[QStringLiteral("benutzer_id")]) == benutzerID;
    if (!bekannt) return Response::error(422, QStringLiteral("Unbekannter Benutzer."));
    const auto anderer = verknuepfterMitarbeiter(service, benutzerID);
    // One user belongs to at most one person. Comparing the two record ids lets a repeated request
    // for the same pair pass without a conflict.
    if (anderer && zahl((*anderer)[QStringLiteral("id")]) != zahl((*person)[QStringLiteral("id")]))
      return Response::error(409, QStringLiteral("Dieser Zugang ist bereits %1 zugeordnet.")
                                      .arg((*anderer)[QStringLiteral("name")].toString()));
    // Stored as a number, even if the client sent the id as text.
    person->insert(QStringLiteral("benutzer_id"), benutzerID);
    person->insert(QStringLiteral("mit_login"), true);
  }
  replace(service, kStaff, QStringLiteral("mitarbeiter"), *person);
  return one(200, QStringLiteral("mitarbeiter"), *person);
}

// Creates a login entry in the role list and connects it to a person, either an existing staff
// record or a new one. All checks come before the first write, so a refused invitation leaves no
// half-made person behind.
Response einladen(Service &service, const Request &r) {
  const QJsonObject body = r.json();
  const QString vorname = body.value(QStringLiteral("vorname")).toString().trimmed();
  const QString nachname = body.value(QStringLiteral("nachname")).toString().trimmed();
  // Lower case makes the stored address uniform and lets the ".invalid" test at the end catch any
  // spelling.
  const QString email = body.value(QStringLiteral("email")).toString().trimmed().toLower();
  const QString rolle = body.value(QStringLiteral("rolle")).toString();
  // Stricter than mitarbeiterSchreiben: here both names are required.
  if (vorname.isEmpty() || nachname.isEmpty())
    return Response::error(422, QStringLiteral("Bitte Vor- und Nachnamen angeben."));
  // A rough check that both characters occur somewhere, in any order.
  if (!email.contains(QLatin1Char('@')) || !email.contains(QLatin1Char('.')))
    return Response::error(422, QStringLiteral("Ungültige E-Mail-Adresse."));
  if (rolle != QLatin1String("mitarbeiter") && rolle != QLatin1String("verwalter"))
    return Response::error(422, QStringLiteral("Unbekannte Rolle."));
  QJsonArray rollen = list(service, kStaff, QStringLiteral("rollen"));
  // The new user id is the larger of 100 and the highest existing id plus one. With ids 7 and 120
  // it goes from 100 to max(100, 8) = 100 and then to max(100, 121) = 121.
  qint64 neueID = 100;
  for (const QJsonValue &z : rollen) {
    // The address must be unique across the role list, and case is ignored because older entries
    // may be written differently.
    if (z[QStringLiteral("email")].toString().compare(email, Qt::CaseInsensitive) == 0)
      return Response::error(
          409, QStringLiteral("Die E-Mail-Adresse %1 wird bereits verwendet.").arg(email));
    neueID = std::max(neueID, zahl(z[QStringLiteral("benutzer_id")]) + 1);
  }
  QJsonObject person;
  // The mere presence of the key selects an existing person; a null value reads as id 0 and does
  // not fall back to creating someone.
  if (body.contains(QStringLiteral("mitarbeiter_id"))) {
    const auto gefunden = find(service, kStaff, QStringLiteral("mitarbeiter"),
                               zahl(body.value(QStringLiteral("mitarbeiter_id"))));
    // An archived person is treated like an unknown one.
    if (!gefunden || !(*gefunden)[QStringLiteral("aktiv")].toBool(true))
      return Response::error(422, QStringLiteral("Unbekannter Mitarbeiter."));
    // Without this check the new user id would overwrite the link to the person's present login.
    if ((*gefunden)[QStringLiteral("mit_login")].toBool())
      return Response::error(409, QStringLiteral("Diese Person hat bereits einen App-Zugang."));
    // An existing record keeps its own names. The names from the body go only into the role entry.
    person = *gefunden;
  } else {
    // The person is appended before the link is set, and the returned record is the one that is
    // completed and written again below.
    person = append(service, kStaff, QStringLiteral("mitarbeiter"),
                    QJsonObject{{QStringLiteral("vorname"), vorname},
                                {QStringLiteral("nachname"), nachname},
                                {QStringLiteral("name"), vorname + QLatin1Char(' ') + nachname},
                                {QStringLiteral("personalnummer"), QString()},
                                {QStringLiteral("aktiv"), true}});
  }
  // The same id goes into the staff record and the role entry; this pair is what
  // verknuepfterMitarbeiter matches on.
  person.insert(QStringLiteral("benutzer_id"), neueID);
  person.insert(QStringLiteral("mit_login"), true);
  replace(service, kStaff, QStringLiteral("mitarbeiter"), person);
  rollen.append(QJsonObject{{QStringLiteral("benutzer_id"), neueID},
                            {QStringLiteral("vorname"), vorname},
                            {QStringLiteral("nachname"), nachname},
                            {QStringLiteral("email"), email},
                            {QStringLiteral("rolle"), rolle}});
  store(service, kStaff, QStringLiteral("rollen"), rollen);
  // Addresses under the reserved ".invalid" domain cannot receive mail.
  return Response::json(201, QJsonObject{{QStringLiteral("mail_versendet"),
                                          !email.endsWith(QLatin1String(".invalid"))}});
}

// Joins the role list with the staff list: one entry per access, with the linked person's id where
// there is one.
QJsonArray benutzerListe(Service &service) {
  QJsonArray result;
  for (const QJsonValue &z : list(service, kStaff, QStringLiteral("rollen"))) {
    const QJsonObject zugang = z.toObject();
    const qint64 benutzerID = zahl(zugang[QStringLiteral("benutzer_id")]);
    QJsonObject benutzer{{QStringLiteral("id"), benutzerID},
                         {QStringLiteral("name"), zugangName(zugang)}};
    // Copies a key only if the entry has it, so the answer leaves an unknown address out instead
    // of sending an empty one.
    for (const QString &key : {QStringLiteral("email"), QStringLiteral("rolle")})
      if (zugang.contains(key)) benutzer.insert(key, zugang[key]);
    // A user without a staff record gets no mitarbeiter_id at all, which is how a client can spot
    // an unlinked access.
    if (const auto person = verknuepfterMitarbeiter(service, benutzerID))
      benutzer.insert(QStringLiteral("mitarbeiter_id"), (*person)[QStringLiteral("id")]);
    result.append(benutzer);
  }
  return result;
}

// "today-10" or "today-374 09:12:00" in the maintenance seed become days around the day the
// fake starts, so the demo always has overdue, soon-due and planned plans.
QJsonValue relativAufgeloest(const QJsonValue &wert) {
  // The first group is the signed number of days and the second whatever follows it. A bare
  // "today" without a sign does not match and stays as it is.
  static const QRegularExpression relativ(QStringLiteral("^today([+-]\\d+)(.*)$"));
  // Objects and arrays are walked recursively on copies, so a relative date is found at any depth
  // of the seed.
  if (wert.isObject()) {
    QJsonObject objekt = wert.toObject();
    for (auto it = objekt.begin(); it != objekt.end(); ++it)
      *it = relativAufgeloest(*it);
    return objekt;
  }
  if (wert.isArray()) {
    QJsonArray liste = wert.toArray();
    for (qsizetype i = 0; i < liste.size(); ++i)
      liste[i] = relativAufgeloest(liste.at(i));
    return liste;
  }
  // Numbers, booleans and null turn into an empty string here, do not match and are returned
  // unchanged.
  const auto treffer = relativ.match(wert.toString());
  if (!treffer.hasMatch()) return wert;
  // The rest of the text is put back after the date: if today is 20 May, "today-10 09:12:00"
  // becomes 10 May in yyyy-MM-dd form followed by " 09:12:00".
  return QDate::currentDate()
             .addDays(treffer.captured(1).toInt())
             .toString(QStringLiteral("yyyy-MM-dd")) +
         treffer.captured(2);
}

// Rewrites the state in place, once, at registration. Running it again would change nothing,
// because resolved dates no longer match the pattern. The dates then stay fixed while the process
// runs, even past midnight.
void wartungsDatenAufloesen(Service &service) {
  QJsonObject &zustand = service.state(kWartung);
  for (const QString &liste : {QStringLiteral("plaene"), QStringLiteral("durchfuehrungen")})
    if (zustand.contains(liste)) zustand.insert(liste, relativAufgeloest(zustand.value(liste)));
}

// Adds the days left and the due status to a copy of the plan. Callers use it for answers and
// store the plan without these fields, because both change from one day to the next.
QJsonObject planMitFaelligkeit(QJsonObject plan) {
  const QDate faellig = QDate::fromString(plan[QStringLiteral("naechste_faelligkeit")].toString(),
                                          QStringLiteral("yyyy-MM-dd"));
  // daysTo is negative once the due date has passed. A missing or malformed date counts as due
  // today, with 0 days.
  const qint64 tage = faellig.isValid() ? QDate::currentDate().daysTo(faellig) : 0;
  plan.insert(QStringLiteral("tage_bis_faellig"), tage);
  const qint64 erinnerung = plan[QStringLiteral("erinnerung_tage")].toInteger();
  // With a reminder of 14 days, -1 gives "ueberfaellig", 0 to 14 give "faellig" and 15 gives
  // "geplant". The overdue test has to come first, since -1 is also below the reminder.
  plan.insert(QStringLiteral("faelligkeit"), tage < 0             ? QStringLiteral("ueberfaellig")
                                             : tage <= erinnerung ? QStringLiteral("faellig")
                                                                  : QStringLiteral("geplant"));
  return plan;
}

// The read path for plans: the list, the dashboard and the report all go through here and so agree
// on what is overdue.
QJsonArray plaene(Service &service) {
  QJsonArray result;
  for (const QJsonValue &p : list(service, kWartung, QStringLiteral("plaene")))
    result.append(planMitFaelligkeit(p.toObject()));
  return result;
}

// Creates, changes, archives or reactivates a plan, told apart by the captures as in
// mitarbeiterSchreiben.
Response planSchreiben(Service &service, const Request &r) {
  const QJsonObject body = r.json();
  QJsonObject plan;
  if (!r.captures.isEmpty()) {
    const auto bestehend = find(service, kWartung, QStringLiteral("plaene"), capture(r, 0));
    if (!bestehend) return notFound(QStringLiteral("Plan nicht gefunden."));
    plan = *bestehend;
  }
  const QString aktion = r.captures.value(1);
  if (aktion.isEmpty()) {
    if (body.value(QStringLiteral("titel")).toString().trimmed().isEmpty())
      return Response::error(422, QStringLiteral("Bitte einen Titel angeben."));
    // Replaces all six fields; one missing from the body is deleted from the plan. Dropping
    // intervall_monate this way turns a repeating plan into a one-off one for
    // durchfuehrungErfassen.
    for (const QString &key :
         {QStringLiteral("art"), QStringLiteral("titel"), QStringLiteral("intervall_monate"),
          QStringLiteral("naechste_faelligkeit"), QStringLiteral("erinnerung_tage"),
          QStringLiteral("notiz")})
      plan.insert(key, body.value(key));
  } else {
    plan.insert(QStringLiteral("aktiv"), aktion == QLatin1String("reaktivieren"));
  }
  // The tool is chosen at creation only, so a later change cannot move the plan to another tool.
  // An unknown tool is refused before anything is stored.
  if (r.captures.isEmpty()) {
    const auto werkzeug =
        find(service, QStringLiteral("toolsinventory"), QStringLiteral("werkzeuge"),
             body.value(QStringLiteral("werkzeug_id")).toInteger());
    if (!werkzeug) return Response::error(422, QStringLiteral("Unbekanntes Werkzeug."));
    plan.insert(QStringLiteral("werkzeug_id"), werkzeug->value(QStringLiteral("id")));
    // A copy of the name as it is now; the plan is not updated from the inventory afterwards.
    plan.insert(QStringLiteral("werkzeug_name"), werkzeug->value(QStringLiteral("name")));
    plan.insert(QStringLiteral("aktiv"), true);
    // The answer is built from the record append returns, with the due status added afterwards so
    // that it is not stored.
    plan = append(service, kWartung, QStringLiteral("plaene"), plan);
    return one(201, QStringLiteral("plan"), planMitFaelligkeit(plan));
  }
  replace(service, kWartung, QStringLiteral("plaene"), plan);
  return one(200, QStringLiteral("plan"), planMitFaelligkeit(plan));
}

// Records that a plan was carried out. It appends the execution, opens a damage if asked to, and
// moves the plan to its next due date. The order matters: the plan's old values are saved before
// they are overwritten, and the damage is created before the execution that refers to it.
Response durchfuehrungErfassen(Service &service, const Request &r) {
  auto plan = find(service, kWartung, QStringLiteral("plaene"), capture(r, 0));
  if (!plan) return notFound(QStringLiteral("Plan nicht gefunden."));
  const QJsonObject body = r.json();
  // Tool, kind and title are copied from the plan, so the execution still shows them after the
  // plan is changed.
  QJsonObject d{{QStringLiteral("plan_id"), plan->value(QStringLiteral("id"))},
                {QStringLiteral("werkzeug_id"), plan->value(QStringLiteral("werkzeug_id"))},
                {QStringLiteral("werkzeug_name"), plan->value(QStringLiteral("werkzeug_name"))},
                {QStringLiteral("art"), plan->value(QStringLiteral("art"))},
                {QStringLiteral("titel"), plan->value(QStringLiteral("titel"))},
                {QStringLiteral("erfasst_von"), QStringLiteral("Dana Demo")},
                {QStringLiteral("hat_protokoll"), false}};
  // Only fields the client sent are taken over.
  for (const QString &key :
       {QStringLiteral("datum"), QStringLiteral("ergebnis"), QStringLiteral("durchgefuehrt_von"),
        QStringLiteral("notiz"), QStringLiteral("naechste_faelligkeit")})
    if (body.contains(key)) d.insert(key, body.value(key));
  // Kept so that cancelling this execution can give the plan its due date back.
  d.insert(QStringLiteral("vorherige_faelligkeit"),
           plan->value(QStringLiteral("naechste_faelligkeit")));
  // A plan that was never carried out has no such value, so no key is added. The cancel route
  // takes that absence as a sign to remove letzte_durchfuehrung again.
  d.insert(QStringLiteral("vorherige_letzte"), plan->value(QStringLiteral("letzte_durchfuehrung")));
  const QString ergebnis = body.value(QStringLiteral("ergebnis")).toString();
  // A damage needs both the client's wish and a result other than "ok"; a passed check opens none
  // even if the flag is set.
  if (body.value(QStringLiteral("schaden_anlegen")).toBool() && ergebnis != QLatin1String("ok")) {
    // The damage goes into the list that the dashboard and the report read, so it counts as open
    // there at once. "nicht_bestanden" makes it "hoch", any other result "mittel".
    const QJsonObject schaden = append(
        service, QStringLiteral("toolsdamages"), QStringLiteral("schaeden"),
        QJsonObject{
            {QStringLiteral("werkzeug_id"), plan->value(QStringLiteral("werkzeug_id"))},
            {QStringLiteral("werkzeug_name"), plan->value(QStringLiteral("werkzeug_name"))},
            {QStringLiteral("titel"),
             QStringLiteral("Mängel bei ") + plan->value(QStringLiteral("titel")).toString()},
            {QStringLiteral("beschreibung"), body.value(QStringLiteral("notiz"))},
            {QStringLiteral("schwere"), ergebnis == QLatin1String("nicht_bestanden")
                                            ? QStringLiteral("hoch")
                                            : QStringLiteral("mittel")},
            {QStringLiteral("datum"), body.value(QStringLiteral("datum"))},
            {QStringLiteral("status"), QStringLiteral("offen")},
            {QStringLiteral("gemeldet_von"), QStringLiteral("Dana Demo")},
            {QStringLiteral("gemeldet_am"), now()},
            {QStringLiteral("fotos"), QJsonArray()},
            {QStringLiteral("verlauf"),
             QJsonArray{QJsonObject{{QStringLiteral("ereignis"), QStringLiteral("gemeldet")},
                                    {QStringLiteral("zeit"), now()},
                                    {QStringLiteral("person"), QStringLiteral("Dana Demo")}}}}});
    // Links the execution to its damage; this has to happen before the execution is appended.
    d.insert(QStringLiteral("schaden_id"), schaden.value(QStringLiteral("id")));
  }
  d = append(service, kWartung, QStringLiteral("durchfuehrungen"), d);
  // Keeps a short summary on the plan itself, so a client can show the last result without
  // searching the executions.
  plan->insert(QStringLiteral("letzte_durchfuehrung"),
               QJsonObject{{QStringLiteral("datum"), d[QStringLiteral("datum")]},
                           {QStringLiteral("ergebnis"), d[QStringLiteral("ergebnis")]}});
  // A due date sent by the client takes precedence over the interval.
  if (body.value(QStringLiteral("naechste_faelligkeit")).isString()) {
    plan->insert(QStringLiteral("naechste_faelligkeit"),
                 body.value(QStringLiteral("naechste_faelligkeit")));
  } else if (plan->value(QStringLiteral("intervall_monate")).isDouble()) {
    // Without a sent date the next one is the execution day plus the interval.
    const QDate tag = QDate::fromString(body.value(QStringLiteral("datum")).toString(),
                                        QStringLiteral("yyyy-MM-dd"));
    // addMonths keeps the day where it can and otherwise uses the last day of the month: 31
    // January plus one month ends on the last day of February. An unreadable execution date leaves
    // the plan's due date unchanged.
    if (tag.isValid())
      plan->insert(QStringLiteral("naechste_faelligkeit"),
                   tag.addMonths(plan->value(QStringLiteral("intervall_monate")).toInt())
                       .toString(QStringLiteral("yyyy-MM-dd")));
  } else {
    // A one-off plan is done once carried out.
    plan->insert(QStringLiteral("aktiv"), false);
  }
  // Written last, once the summary, the due date and the active flag are all settled.
  replace(service, kWartung, QStringLiteral("plaene"), *plan);
  return Response::json(201, QJsonObject{{QStringLiteral("durchfuehrung"), d},
                                         {QStringLiteral("plan"), planMitFaelligkeit(*plan)}});
}

// Serves upload and download of the PDF that belongs to one execution, so an unknown execution
// gives 404 for both methods.
Response protokoll(Service &service, const Request &r) {
  auto d = find(service, kWartung, QStringLiteral("durchfuehrungen"), capture(r, 0));
  if (!d) return notFound(QStringLiteral("Durchführung nicht gefunden."));
  // This is a copy, so an upload has to insert the whole object into the state again below.
  QJsonObject protokolle = service.state(kWartung).value(QStringLiteral("protokolle")).toObject();
  // JSON object keys are strings, so the number from the path is turned into text.
  const QString key = QString::number(capture(r, 0));
  if (r.method == "GET") {
    if (!protokolle.contains(key)) return notFound(QStringLiteral("Kein Protokoll."));
    // The PDF is kept as Base64 text because JSON cannot hold raw bytes; it is decoded again
    // before it is sent.
    return Response::raw(200, QByteArray::fromBase64(protokolle.value(key).toString().toLatin1()),
                         "application/pdf");
  }
  // The limit is 10 * 1024 * 1024 = 10485760 bytes; a body of exactly that size still passes.
  if (r.body.size() > 10 * 1024 * 1024)
    return Response::error(413, QStringLiteral("Das Protokoll darf höchstens 10 MB groß sein."));
  // Looks only at the first four bytes, not at whether the rest is a readable PDF.
  if (!r.body.startsWith("%PDF")) return Response::error(422, QStringLiteral("Kein PDF."));
  // A second upload replaces the first, because the key is the execution's id.
  protokolle.insert(key, QString::fromLatin1(r.body.toBase64()));
  service.state(kWartung).insert(QStringLiteral("protokolle"), protokolle);
  // The flag on the execution tells a client that there is something to fetch; it is set after the
  // document itself is in place.
  d->insert(QStringLiteral("hat_protokoll"), true);
  replace(service, kWartung, QStringLiteral("durchfuehrungen"), *d);
  return Response::json(200, QJsonObject{{QStringLiteral("ok"), true}});
}

Response dashboard(Service &service) {
  const QJsonArray werkzeuge =
      list(service, QStringLiteral("toolsinventory"), QStringLiteral("werkzeuge"));
  const QJsonArray ausgaben =
      list(service, QStringLiteral("toolsissues"), QStringLiteral("ausgaben"));
  qint64 ausgegeben = 0, ueberfaellig = 0;
  // Returned issues are skipped, so the overdue number is a part of the issued one. Overdue is
  // read from the flag stored with the issue and not worked out from a date.
  for (const QJsonValue &a : ausgaben) {
    if (a[QStringLiteral("status")].toString() != QLatin1String("offen")) continue;
    ++ausgegeben;
    if (a[QStringLiteral("ueberfaellig")].toBool()) ++ueberfaellig;
  }
  qint64 pruefUeber = 0, pruefBald = 0;
  // Goes through plaene() so that the status reflects today's date.
  for (const QJsonValue &p : plaene(service)) {
    if (p[QStringLiteral("faelligkeit")].toString() == QLatin1String("ueberfaellig")) ++pruefUeber;
    if (p[QStringLiteral("faelligkeit")].toString() == QLatin1String("faellig")) ++pruefBald;
  }
  qint64 schaedenOffen = 0;
  // A damage stays in this count while it is being worked on and leaves it once its status is
  // neither of the two.
  for (const QJsonValue &s :
       list(service, QStringLiteral("toolsdamages"), QStringLiteral("schaeden")))
    if (s[QStringLiteral("status")].toString() == QLatin1String("offen") ||
        s[QStringLiteral("status")].toString() == QLatin1String("in_bearbeitung"))
      ++schaedenOffen;
  const QJsonObject kennzahlen{
      {QStringLiteral("werkzeuge"), nachStatus(werkzeuge, QStringLiteral("aktiv")).size()},
      {QStringLiteral("koffer"),
       nachStatus(list(service, QStringLiteral("toolsinventory"), QStringLiteral("koffer")),
                  QStringLiteral("aktiv"))
           .size()},
      {QStringLiteral("ausgegeben"), ausgegeben},
      {QStringLiteral("ueberfaellig"), ueberfaellig},
      {QStringLiteral("pruefungen_ueberfaellig"), pruefUeber},
      {QStringLiteral("pruefungen_bald"), pruefBald},
      {QStringLiteral("schaeden_offen"), schaedenOffen},
      {QStringLiteral("ohne_beacon"), werkzeuge.size()},
  };
  return Response::json(200, QJsonObject{{QStringLiteral("kennzahlen"), kennzahlen},
                                         {QStringLiteral("aktivitaeten"),
                                          list(service, kAdmin, QStringLiteral("aktivitaeten"))}});
}

// Sighting times live in the seed as hours before now, so the demo always shows each status.
QString vorStunden(double stunden) {
  // 1.5 hours become -5400 seconds. The conversion gives Berlin wall-clock time whatever zone the
  // machine runs in, daylight saving included.
  return QDateTime::currentDateTime()
      .addSecs(qint64(-stunden * 3600))
      .toTimeZone(QTimeZone(QByteArrayLiteral("Europe/Berlin")))
      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The presence of this key is what marks a beacon as seen. A value of 0 is a sighting just now, so
// code must test contains() and not the number.
const QString kGesehen = QStringLiteral("gesehen_vor_stunden");

// A beacon as the management list sends it, without the seed's helper keys.
QJsonObject verwalteterBeacon(QJsonObject b) {
  // The time is derived before the helper key is removed. A beacon that was never seen gets no
  // zuletzt_gesehen at all. The parameter is a copy, so the stored beacon keeps its helper keys
  // for the next request.
  if (b.contains(kGesehen))
    b.insert(QStringLiteral("zuletzt_gesehen"), vorStunden(b[kGesehen].toDouble()));
  b.remove(kGesehen);
  b.remove(QStringLiteral("quelle"));
  return b;
}

QJsonArray verwalteteBeacons(Service &service) {
  QJsonArray result;
  for (const QJsonValue &b : list(service, kAdmin, QStringLiteral("beacons")))
    result.append(verwalteterBeacon(b.toObject()));
  return result;
}

// Builds the monitoring view of a beacon, with other key names than the management view and with
// null where a value is unknown.
QJsonObject ueberwachterBeacon(const QJsonObject &b) {
  const QJsonObject ziel = b[QStringLiteral("zuordnung")].toObject();
  const bool gesehen = b.contains(kGesehen);
  const double stunden = b[kGesehen].toDouble();
  // The order of the tests decides. A missing assignment outranks everything, and "never seen"
  // must come before the hour limits because a missing value reads as 0 hours and would pass as
  // "aktuell". After that 24 hours is "aktuell", 25 and 168 are "veraltet" and 169 is
  // "nicht_gesehen".
  const QString status = ziel.isEmpty()      ? QStringLiteral("nicht_zugeordnet")
                         : !gesehen          ? QStringLiteral("nie")
                         : stunden <= 24     ? QStringLiteral("aktuell")
                         : stunden <= 24 * 7 ? QStringLiteral("veraltet")
                                             : QStringLiteral("nicht_gesehen");
  // All keys are sent for each beacon; source and signal strength are null without a sighting,
  // even if the record holds values for them.
  return {
      {QStringLiteral("id"), b[QStringLiteral("id")]},
      {QStringLiteral("name"), b[QStringLiteral("bezeichnung")]},
      {QStringLiteral("uuid"), b[QStringLiteral("uuid")]},
      {QStringLiteral("major"), b[QStringLiteral("major")]},
      {QStringLiteral("minor"), b[QStringLiteral("minor")]},
      {QStringLiteral("ziel_art"),
       ziel.isEmpty() ? QStringLiteral("keine") : ziel[QStringLiteral("art")].toString()},
      {QStringLiteral("ziel_id"), ziel.isEmpty() ? QJsonValue() : ziel[QStringLiteral("id")]},
      {QStringLiteral("ziel_name"), ziel.isEmpty() ? QJsonValue() : ziel[QStringLiteral("name")]},
      {QStringLiteral("letzte_sichtung"), gesehen ? QJsonValue(vorStunden(stunden)) : QJsonValue()},
      {QStringLiteral("quelle"), gesehen ? b[QStringLiteral("quelle")] : QJsonValue()},
      {QStringLiteral("rssi"), gesehen ? b[QStringLiteral("rssi")] : QJsonValue()},
      {QStringLiteral("status"), status}};
}

// Active beacons with their status, the objects still without one, the alerts of the last 30
// days and the cases left behind and not back since.
Response ueberwachung(Service &service) {
  QJsonArray beacons;
  // Keys such as "werkzeug-5" and "koffer-5" keep tools and cases apart, since an id could occur
  // in both lists.
  QSet<QString> belegt;
  for (const QJsonValue &v : list(service, kAdmin, QStringLiteral("beacons"))) {
    const QJsonObject b = v.toObject();
    const QJsonObject ziel = b[QStringLiteral("zuordnung")].toObject();
    // Done before the active test, so an object with a deactivated beacon still counts as having
    // one.
    if (!ziel.isEmpty())
      belegt.insert(ziel[QStringLiteral("art")].toString() + QLatin1Char('-') +
                    QString::number(ziel[QStringLiteral("id")].toInteger()));
    // Unlike tools and staff, a beacon without an "aktiv" key counts as inactive here.
    if (b[QStringLiteral("aktiv")].toBool()) beacons.append(ueberwachterBeacon(b));
  }
  qint64 werkzeugeOhne = 0, kofferOhne = 0;
  for (const QJsonValue &w :
       nachStatus(list(service, QStringLiteral("toolsinventory"), QStringLiteral("werkzeuge")),
                  QStringLiteral("aktiv")))
    if (!belegt.contains(QStringLiteral("werkzeug-") + QString::number(id(w)))) ++werkzeugeOhne;
  for (const QJsonValue &k :
       nachStatus(list(service, QStringLiteral("toolsinventory"), QStringLiteral("koffer")),
                  QStringLiteral("aktiv")))
    if (!belegt.contains(QStringLiteral("koffer-") + QString::number(id(k)))) ++kofferOhne;

  // Alerts oldest first, so a later "back" clears an earlier "left behind".
  QList<QJsonObject> alle;
  for (const QJsonValue &m : list(service, kAdmin, QStringLiteral("meldungen")))
    alle.append(m.toObject());
  // More hours ago means older, so sorting by falling hours puts the oldest alert first.
  std::sort(alle.begin(), alle.end(), [](const QJsonObject &a, const QJsonObject &b) {
    return a[QStringLiteral("vor_stunden")].toDouble() >
           b[QStringLiteral("vor_stunden")].toDouble();
  });
  // Keyed by case id, so a case appears once however often it was left behind, and the answer
  // lists cases by rising id.
  QMap<qint64, QJsonObject> vermisst;
  QJsonArray meldungen;
  // Each alert is copied because take() removes the seed's helper keys; the stored alerts keep
  // them.
  for (QJsonObject m : alle) {
    const double stunden = m.take(QStringLiteral("vor_stunden")).toDouble();
    m.insert(QStringLiteral("zeit"), vorStunden(stunden));
    if (m.contains(QStringLiteral("quittiert_vor_stunden")))
      m.insert(QStringLiteral("quittiert_am"),
               vorStunden(m.take(QStringLiteral("quittiert_vor_stunden")).toDouble()));
    const QString art = m[QStringLiteral("art")].toString();
    const QJsonObject koffer = m[QStringLiteral("koffer")].toObject();
    // A repeated "left behind" overwrites the earlier one, so fehlt_seit is the time of the
    // latest. Left behind 50 hours ago and restored 10 hours ago leaves no entry; the reverse
    // order leaves the case missing.
    if (art == QLatin1String("case_left_behind") && !koffer.isEmpty())
      vermisst.insert(koffer[QStringLiteral("id")].toInteger(),
                      QJsonObject{{QStringLiteral("id"), koffer[QStringLiteral("id")]},
                                  {QStringLiteral("name"), koffer[QStringLiteral("name")]},
                                  {QStringLiteral("fehlt_seit"), m[QStringLiteral("zeit")]},
                                  {QStringLiteral("fahrzeug"), m[QStringLiteral("fahrzeug")]}});
    if (art == QLatin1String("case_restored") && !koffer.isEmpty())
      vermisst.remove(koffer[QStringLiteral("id")].toInteger());
    // The limit of 720 hours applies to the alert list alone. A case left behind 40 days ago and
    // not restored is still reported as missing, though its alert is no longer listed.
    if (stunden <= 30 * 24) meldungen.prepend(m); // newest first
  }
  QJsonArray vermissteKoffer;
  for (const QJsonObject &k : std::as_const(vermisst))
    vermissteKoffer.append(k);
  return Response::json(200, QJsonObject{{QStringLiteral("beacons"), beacons},
                                         {QStringLiteral("ohne_beacon"),
                                          QJsonObject{{QStringLiteral("werkzeuge"), werkzeugeOhne},
                                                      {QStringLiteral("koffer"), kofferOhne}}},
                                         {QStringLiteral("meldungen"), meldungen},
                                         {QStringLiteral("vermisste_koffer"), vermissteKoffer}});
}

// Acknowledges an alert once and records when, by whom and with what note. It does not affect the
// missing cases, which depend on the alerts' kinds alone.
Response quittieren(Service &service, const Request &r) {
  auto m = find(service, kAdmin, QStringLiteral("meldungen"), capture(r, 0));
  if (!m) return notFound(QStringLiteral("Meldung nicht gefunden."));
  // Refusing the second request protects the time and note of the first.
  if (m->value(QStringLiteral("quittiert")).toBool())
    return Response::error(409, QStringLiteral("Die Meldung ist bereits quittiert."));
  m->insert(QStringLiteral("quittiert"), true);
  m->insert(QStringLiteral("quittiert_am"), now());
  m->insert(QStringLiteral("quittiert_von"), QStringLiteral("Dana Demo"));
  m->insert(QStringLiteral("quittung_notiz"), r.json().value(QStringLiteral("notiz")));
  replace(service, kAdmin, QStringLiteral("meldungen"), *m);
  return Response::json(200, QJsonObject{{QStringLiteral("quittiert"), true}});
}

// The four identity keys of an add or a change: 422 for a bad value, 409 for a beacon that
// another entry of the account already has.
std::optional<Response> beaconWerte(Service &service, const QJsonObject &body, qint64 eigeneID,
                                    QJsonObject &beacon) {
  // Accepts upper-case hex digits only, so a UUID has one spelling and the duplicate check below
  // can compare plain text.
  static const QRegularExpression uuidMuster(
      QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
  const QString uuid = body.value(QStringLiteral("uuid")).toString();
  const QJsonValue major = body.value(QStringLiteral("major"));
  const QJsonValue minor = body.value(QStringLiteral("minor"));
  const QString bezeichnung = body.value(QStringLiteral("bezeichnung")).toString().trimmed();
  // Accepts whole numbers from 0 to 65535. For 5.5 toInteger() falls back to 0, the comparison 5.5
  // == 0 fails and the value is refused; a number sent as text fails isDouble().
  const auto nummer = [](const QJsonValue &v) {
    return v.isDouble() && v.toDouble() == double(v.toInteger()) && v.toInteger() >= 0 &&
           v.toInteger() <= 65535;
  };
  if (!uuidMuster.match(uuid).hasMatch())
    return Response::error(422, QStringLiteral("Ungültige UUID."));
  if (!nummer(major) || !nummer(minor))
    return Response::error(422,
                           QStringLiteral("Major und Minor müssen zwischen 0 und 65535 liegen."));
  if (bezeichnung.isEmpty())
    return Response::error(422, QStringLiteral("Bitte eine Bezeichnung angeben."));
  // UUID, major and minor together identify a beacon, so two may share any two of them. eigeneID
  // leaves out the beacon being changed, which would otherwise conflict with itself.
  for (const QJsonValue &b : list(service, kAdmin, QStringLiteral("beacons")))
    if (id(b) != eigeneID && b[QStringLiteral("uuid")].toString() == uuid &&
        b[QStringLiteral("major")].toInteger() == major.toInteger() &&
        b[QStringLiteral("minor")].toInteger() == minor.toInteger())
      return Response::error(409, QStringLiteral("Dieser Beacon ist bereits erfasst."));
  // The output object is touched only after all checks, so on an error the caller's beacon is
  // unchanged. An empty optional means success.
  beacon.insert(QStringLiteral("uuid"), uuid);
  beacon.insert(QStringLiteral("major"), major.toInteger());
  beacon.insert(QStringLiteral("minor"), minor.toInteger());
  beacon.insert(QStringLiteral("bezeichnung"), bezeichnung);
  return std::nullopt;
}

Response beaconAnlegen(Service &service, const Request &r) {
  // New beacons start active, without an assignment and without a sighting.
  QJsonObject beacon{{QStringLiteral("aktiv"), true}};
  // The 0 means there is no own entry to leave out of the duplicate check.
  if (auto fehler = beaconWerte(service, r.json(), 0, beacon)) return *fehler;
  return one(201, QStringLiteral("beacon"),
             verwalteterBeacon(append(service, kAdmin, QStringLiteral("beacons"), beacon)));
}

// Handles deleting, changing and assigning a beacon, told apart by the method and, for an
// assignment, by the body. Apart from deletion, all paths end in the shared replace at the bottom.
Response beaconSchreiben(Service &service, const Request &r) {
  auto beacon = find(service, kAdmin, QStringLiteral("beacons"), capture(r, 0));
  if (!beacon) return notFound(QStringLiteral("Beacon nicht gefunden."));
  const QJsonObject body = r.json();
  if (r.method == "DELETE") {
    // Deletion is for beacons that were never used: an assigned one must be released first, and
    // one with sightings can only be deactivated.
    if (beacon->contains(QStringLiteral("zuordnung")))
      return Response::error(409, QStringLiteral("Der Beacon ist noch zugeordnet."));
    if (beacon->contains(kGesehen))
      return Response::error(409, QStringLiteral("Der Beacon hat bereits Sichtungen. Bitte "
                                                 "deaktivieren."));
    remove(service, kAdmin, QStringLiteral("beacons"), capture(r, 0));
    return Response::json(200, QJsonObject{{QStringLiteral("ok"), true}});
  }
  if (r.method == "PATCH") {
    // aktiv can be changed on its own. The change is still in the local copy, so a failed identity
    // check below discards it too.
    if (body.contains(QStringLiteral("aktiv")))
      beacon->insert(QStringLiteral("aktiv"), body.value(QStringLiteral("aktiv")).toBool());
    // The uuid key decides whether the identity is changed, and then all four values must be sent,
    // because beaconWerte checks them together. A body with just a new bezeichnung leaves the name
    // as it is.
    if (body.contains(QStringLiteral("uuid")))
      if (auto fehler = beaconWerte(service, body, id(*beacon), *beacon)) return *fehler;
  } else if (body.value(QStringLiteral("art")).isNull()) {
    // An explicit null for art releases the beacon. The whole key is removed because the delete
    // branch tests for its presence.
    beacon->remove(QStringLiteral("zuordnung"));
  } else {
    const QString art = body.value(QStringLiteral("art")).toString();
    // "koffer" searches the cases and any other kind the tools; the id has to exist in the chosen
    // list.
    const auto ziel = find(service, QStringLiteral("toolsinventory"),
                           art == QLatin1String("koffer") ? QStringLiteral("koffer")
                                                          : QStringLiteral("werkzeuge"),
                           body.value(QStringLiteral("id")).toInteger());
    if (!ziel) return Response::error(422, QStringLiteral("Unbekanntes Ziel."));
    // An object carries at most one beacon. Inactive beacons count as well, and the beacon's own
    // entry is skipped so that the same assignment can be repeated.
    for (const QJsonValue &b : list(service, kAdmin, QStringLiteral("beacons"))) {
      const QJsonObject z = b[QStringLiteral("zuordnung")].toObject();
      if (id(b) != id(*beacon) && z[QStringLiteral("art")].toString() == art &&
          z[QStringLiteral("id")].toInteger() == id(*ziel))
        return Response::error(409, QStringLiteral("Dieses Ziel hat bereits einen Beacon."));
    }
    // Stores the target's name as a copy, which lets the monitoring view show it without a lookup
    // in the inventory.
    beacon->insert(QStringLiteral("zuordnung"),
                   QJsonObject{{QStringLiteral("art"), art},
                               {QStringLiteral("id"), ziel->value(QStringLiteral("id"))},
                               {QStringLiteral("name"), ziel->value(QStringLiteral("name"))}});
  }
  replace(service, kAdmin, QStringLiteral("beacons"), *beacon);
  return one(200, QStringLiteral("beacon"), verwalteterBeacon(*beacon));
}

// Dates in yyyy-MM-dd form sort like text, so plain string comparison is enough. left(10) cuts the
// time off, which makes both ends inclusive: an issue at 18:00 on the last day still counts. A
// missing "von" sets no lower limit, but a missing "bis" is an empty string that no date can stay
// below.
bool imZeitraum(const QString &datum, const Request &r) {
  const QString von = r.query.queryItemValue(QStringLiteral("von"));
  const QString bis = r.query.queryItemValue(QStringLiteral("bis"));
  return datum.left(10) >= von && datum.left(10) <= bis;
}

// A cost item of the seed may give its date as days before today, so the demo has a year of
// costs whatever the date.
QJsonObject mitDatum(QJsonObject k) {
  // take() reads the helper and removes it in one step, so the answer carries a real date only.
  // The parameter is a copy, and the stored item stays relative to today.
  if (k.contains(QStringLiteral("vor_tagen")))
    k.insert(QStringLiteral("datum"), QDate::currentDate()
                                          .addDays(-k.take(QStringLiteral("vor_tagen")).toInteger())
                                          .toString(QStringLiteral("yyyy-MM-dd")));
  return k;
}

// Dates are resolved at each read, so seeded costs move along with the calendar, unlike the
// maintenance dates, which are fixed at registration.
QJsonArray kostenposten(Service &service) {
  QJsonArray result;
  for (const QJsonValue &k : list(service, kAdmin, QStringLiteral("kosten")))
    result.append(mitDatum(k.toObject()));
  return result;
}

// With an id in the path it cancels a cost item; without one it records a new item.
Response kostenSchreiben(Service &service, const Request &r) {
  const QJsonObject body = r.json();
  if (!r.captures.isEmpty()) {
    auto posten = find(service, kAdmin, QStringLiteral("kosten"), capture(r, 0));
    if (!posten) return notFound(QStringLiteral("Kostenposten nicht gefunden."));
    if (posten->value(QStringLiteral("storniert")).toBool())
      return Response::error(409, QStringLiteral("Der Posten ist bereits storniert."));
    // A cancelled item stays in the list with its reason. The report skips it, and the cost list
    // shows it on request.
    posten->insert(QStringLiteral("storniert"), true);
    posten->insert(QStringLiteral("storno_grund"), body.value(QStringLiteral("grund")));
    replace(service, kAdmin, QStringLiteral("kosten"), *posten);
    // The stored item may still hold vor_tagen, so only the answer gets the resolved date.
    return one(200, QStringLiteral("kosten"), mitDatum(*posten));
  }
  const auto werkzeug = find(service, QStringLiteral("toolsinventory"), QStringLiteral("werkzeuge"),
                             body.value(QStringLiteral("werkzeug_id")).toInteger());
  if (!werkzeug) return Response::error(422, QStringLiteral("Bitte ein Werkzeug wählen."));
  // Amounts are whole cents above zero. A missing value, text or a fraction such as 12.5 reads as
  // 0 and is refused too.
  if (body.value(QStringLiteral("betrag_cent")).toInteger() <= 0)
    return Response::error(422, QStringLiteral("Bitte einen Betrag angeben."));
  QJsonObject posten{{QStringLiteral("werkzeug_id"), werkzeug->value(QStringLiteral("id"))},
                     {QStringLiteral("werkzeug_name"), werkzeug->value(QStringLiteral("name"))},
                     {QStringLiteral("storniert"), false},
                     {QStringLiteral("erfasst_von"), QStringLiteral("Dana Demo")}};
  // Optional fields that were not sent get no key, because an undefined value is not inserted.
  for (const QString &key :
       {QStringLiteral("art"), QStringLiteral("betrag_cent"), QStringLiteral("datum"),
        QStringLiteral("lieferant"), QStringLiteral("notiz"), QStringLiteral("schaden_id")})
    posten.insert(key, body.value(key));
  return one(201, QStringLiteral("kosten"),
             append(service, kAdmin, QStringLiteral("kosten"), posten));
}

// Counts per name, largest first; ties keep the order of first appearance.
QJsonArray rangliste(const QList<std::pair<QString, qint64>> &eintraege,
                     const QString &wertSchluessel, const QHash<QString, qint64> &ids = {}) {
  // Remembers the order in which names first appear, which the hash cannot do.
  QList<QString> namen;
  QHash<QString, qint64> summen;
  for (const auto &[name, wert] : eintraege) {
    // Has to come before the addition, because summen[name] creates the entry and contains() would
    // then be true for each name.
    if (!summen.contains(name)) namen << name;
    summen[name] += wert;
  }
  // A stable sort keeps the remembered order among equal sums. The entries B 1, A 1, C 1, A 1 give
  // A 2, B 1, C 1.
  std::stable_sort(namen.begin(), namen.end(),
                   [&summen](const QString &a, const QString &b) { return summen[a] > summen[b]; });
  QJsonArray result;
  for (const QString &name : namen) {
    QJsonObject o{{QStringLiteral("name"), name}, {wertSchluessel, summen[name]}};
    // The id is optional; callers that rank kinds or people pass no ids and get none.
    if (ids.contains(name)) o.insert(QStringLiteral("id"), ids[name]);
    result.append(o);
  }
  return result;
}

// Every member of the report, computed from the seed for the period asked for.
Response bericht(Service &service, const Request &r) {
  const QString inventar = QStringLiteral("toolsinventory");
  const QJsonArray werkzeuge = list(service, inventar, QStringLiteral("werkzeuge"));
  const QJsonArray aktive = nachStatus(werkzeuge, QStringLiteral("aktiv"));
  // The lists hold one pair of name and 1 per tool, so the adding in rangliste becomes counting.
  // The same function sums amounts further down.
  QList<std::pair<QString, qint64>> zustand, standort;
  for (const QJsonValue &w : aktive) {
    // The fallback label applies when the key is missing or not text.
    zustand.append({w[QStringLiteral("zustand")].toString(QStringLiteral("unbekannt")), 1});
    standort.append({w[QStringLiteral("standort")].toString(QStringLiteral("ohne Standort")), 1});
  }

  qint64 ausgabenZeitraum = 0, offen = 0, ueberfaellig = 0;
  QList<std::pair<QString, qint64>> nachWerkzeug, nachMitarbeiter;
  QHash<QString, qint64> werkzeugIDs;
  for (const QJsonValue &a :
       list(service, QStringLiteral("toolsissues"), QStringLiteral("ausgaben"))) {
    const bool istOffen = a[QStringLiteral("status")].toString() == QLatin1String("offen");
    // Open and overdue issues are counted before the period test, so they describe the present
    // state; the totals and rankings after it cover the chosen period only. The booleans add as 0
    // or 1.
    offen += istOffen;
    ueberfaellig += istOffen && a[QStringLiteral("ueberfaellig")].toBool();
    if (!imZeitraum(a[QStringLiteral("ausgegeben_am")].toString(), r)) continue;
    ++ausgabenZeitraum;
    const QString name = a[QStringLiteral("werkzeug")][QStringLiteral("name")].toString();
    // Rankings are grouped by name, so the id is looked up by name as well, and the latest entry
    // with a name supplies it.
    werkzeugIDs.insert(name, a[QStringLiteral("werkzeug")][QStringLiteral("id")].toInteger());
    nachWerkzeug.append({name, 1});
    nachMitarbeiter.append(
        {a[QStringLiteral("mitarbeiter")][QStringLiteral("name")].toString(), 1});
  }

  qint64 gemeldet = 0, schadenOffen = 0, inBearbeitung = 0, erledigt = 0;
  QJsonObject nachSchwere;
  for (const QJsonValue &d :
       list(service, QStringLiteral("toolsdamages"), QStringLiteral("schaeden"))) {
    const QString status = d[QStringLiteral("status")].toString();
    // Open and in-progress damages are counted whatever their date; the period test applies from
    // here on.
    schadenOffen += status == QLatin1String("offen");
    inBearbeitung += status == QLatin1String("in_bearbeitung");
    if (!imZeitraum(d[QStringLiteral("datum")].toString(), r)) continue;
    ++gemeldet;
    // Counts damages dated within the period that are settled by now, not those settled during the
    // period.
    erledigt += status == QLatin1String("erledigt");
    const QString schwere = d[QStringLiteral("schwere")].toString();
    // A severity met for the first time reads as 0 and starts at 1, so the object holds only
    // severities that occur.
    nachSchwere.insert(schwere, nachSchwere.value(schwere).toInteger() + 1);
  }

  qint64 plaeneAktiv = 0, planUeberfaellig = 0, faellig30 = 0;
  for (const QJsonValue &p : nachStatus(plaene(service), QStringLiteral("aktiv"))) {
    ++plaeneAktiv;
    const qint64 tage = p[QStringLiteral("tage_bis_faellig")].toInteger();
    // Overdue and due within 30 days exclude each other: -1 goes to the first, 0 and 30 to the
    // second, 31 to neither. The fixed 30 days are independent of a plan's own reminder.
    planUeberfaellig += tage < 0;
    faellig30 += tage >= 0 && tage <= 30;
  }
  qint64 durchgefuehrt = 0, ohneBefund = 0, mitMaengeln = 0, nichtBestanden = 0;
  for (const QJsonValue &d : list(service, kWartung, QStringLiteral("durchfuehrungen"))) {
    // A cancelled execution is recognised by its cancellation time and left out of the counts.
    if (!imZeitraum(d[QStringLiteral("datum")].toString(), r) ||
        d.toObject().contains(QStringLiteral("storniert_am")))
      continue;
    ++durchgefuehrt;
    const QString ergebnis = d[QStringLiteral("ergebnis")].toString();
    ohneBefund += ergebnis == QLatin1String("ok");
    mitMaengeln += ergebnis == QLatin1String("maengel");
    nichtBestanden += ergebnis == QLatin1String("nicht_bestanden");
  }

  qint64 summe = 0, anzahl = 0;
  QList<std::pair<QString, qint64>> kostenArt, kostenWerkzeug, artAnzahl, werkzeugAnzahl;
  // QMap keeps its keys sorted, which puts "yyyy-MM" keys in calendar order.
  QMap<QString, qint64> monate;
  QHash<QString, qint64> kostenWerkzeugIDs;
  for (const QJsonValue &k : kostenposten(service)) {
    // Cancelled items are left out of the sums, the counts and the months alike.
    if (k[QStringLiteral("storniert")].toBool() ||
        !imZeitraum(k[QStringLiteral("datum")].toString(), r))
      continue;
    const qint64 betrag = k[QStringLiteral("betrag_cent")].toInteger();
    summe += betrag;
    ++anzahl;
    // Amounts and counts are gathered in parallel lists under the same names, ranked separately
    // and joined by mitAnzahl.
    kostenArt.append({k[QStringLiteral("art")].toString(), betrag});
    artAnzahl.append({k[QStringLiteral("art")].toString(), 1});
    const QString name = k[QStringLiteral("werkzeug_name")].toString();
    kostenWerkzeugIDs.insert(name, k[QStringLiteral("werkzeug_id")].toInteger());
    kostenWerkzeug.append({name, betrag});
    werkzeugAnzahl.append({name, 1});
    // The first seven characters are year and month. Months without costs get no entry, so a chart
    // has to fill the gaps itself.
    monate[k[QStringLiteral("datum")].toString().left(7)] += betrag;
  }
  // Adds the count to each ranked sum. The two rankings can be ordered differently, as one large
  // bill may outrank five small ones, so entries are matched by name and not by position.
  const auto mitAnzahl = [](QJsonArray summen, const QJsonArray &anzahlen,
                            const QString &schluessel) {
    for (qsizetype i = 0; i < summen.size(); ++i) {
      QJsonObject o = summen[i].toObject();
      for (const QJsonValue &a : anzahlen)
        if (a[QStringLiteral("name")] == o[QStringLiteral("name")])
          o.insert(QStringLiteral("anzahl"), a[QStringLiteral("anzahl")]);
      // Renamed after the match, because the loop above still needs "name".
      if (schluessel == QLatin1String("art"))
        o.insert(QStringLiteral("art"), o.take(QStringLiteral("name")));
      // o is a copy of the array element and has to be written back.
      summen[i] = o;
    }
    return summen;
  };
  QJsonArray nachMonat;
  for (auto it = monate.cbegin(); it != monate.cend(); ++it)
    nachMonat.append(QJsonObject{{QStringLiteral("monat"), it.key()},
                                 {QStringLiteral("summe_cent"), it.value()}});

  // Keys ending in "_zeitraum" are limited to the period, while the open, overdue and stock
  // figures show the present state. The period is echoed as sent.
  return one(
      200, QStringLiteral("bericht"),
      QJsonObject{
          {QStringLiteral("von"), r.query.queryItemValue(QStringLiteral("von"))},
          {QStringLiteral("bis"), r.query.queryItemValue(QStringLiteral("bis"))},
          {QStringLiteral("bestand"),
           QJsonObject{
               {QStringLiteral("werkzeuge_aktiv"), aktive.size()},
               {QStringLiteral("werkzeuge_archiviert"),
                nachStatus(werkzeuge, QStringLiteral("archiviert")).size()},
               {QStringLiteral("koffer_aktiv"),
                nachStatus(list(service, inventar, QStringLiteral("koffer")),
                           QStringLiteral("aktiv"))
                    .size()},
               {QStringLiteral("nach_zustand"), rangliste(zustand, QStringLiteral("anzahl"))},
               {QStringLiteral("nach_standort"), rangliste(standort, QStringLiteral("anzahl"))}}},
          {QStringLiteral("nutzung"),
           QJsonObject{{QStringLiteral("ausgaben_zeitraum"), ausgabenZeitraum},
                       {QStringLiteral("offen"), offen},
                       {QStringLiteral("ueberfaellig"), ueberfaellig},
                       {QStringLiteral("top_werkzeuge"),
                        rangliste(nachWerkzeug, QStringLiteral("anzahl"), werkzeugIDs)},
                       {QStringLiteral("top_mitarbeiter"),
                        rangliste(nachMitarbeiter, QStringLiteral("anzahl"))}}},
          {QStringLiteral("schaeden"),
           QJsonObject{{QStringLiteral("gemeldet_zeitraum"), gemeldet},
                       {QStringLiteral("offen"), schadenOffen},
                       {QStringLiteral("in_bearbeitung"), inBearbeitung},
                       {QStringLiteral("erledigt_zeitraum"), erledigt},
                       {QStringLiteral("nach_schwere"), nachSchwere},
                       {QStringLiteral("mittlere_bearbeitung_tage"), QJsonValue()}}},
          {QStringLiteral("wartung"),
           QJsonObject{{QStringLiteral("plaene_aktiv"), plaeneAktiv},
                       {QStringLiteral("ueberfaellig"), planUeberfaellig},
                       {QStringLiteral("faellig_30_tage"), faellig30},
                       {QStringLiteral("durchgefuehrt_zeitraum"), durchgefuehrt},
                       {QStringLiteral("ohne_befund"), ohneBefund},
                       {QStringLiteral("mit_maengeln"), mitMaengeln},
                       {QStringLiteral("nicht_bestanden"), nichtBestanden}}},
          {QStringLiteral("kosten"),
           QJsonObject{
               {QStringLiteral("summe_cent"), summe},
               {QStringLiteral("anzahl"), anzahl},
               {QStringLiteral("nach_art"),
                mitAnzahl(rangliste(kostenArt, QStringLiteral("summe_cent")),
                          rangliste(artAnzahl, QStringLiteral("anzahl")), QStringLiteral("art"))},
               {QStringLiteral("nach_monat"), nachMonat},
               {QStringLiteral("nach_werkzeug"),
                mitAnzahl(
                    rangliste(kostenWerkzeug, QStringLiteral("summe_cent"), kostenWerkzeugIDs),
                    rangliste(werkzeugAnzahl, QStringLiteral("anzahl")), QString())}}},
      });
}

} // namespace

// Binds the paths to the handlers above. The lambdas hold the service by reference, so it must
// outlive its routes.
void registerToolsAdminRoutes(Service &service) {
  service.route("GET", QStringLiteral("/tools/v1/mitarbeiter"),
                nur(service, [&service](const Request &r) {
                  return one(200, QStringLiteral("mitarbeiter"),
                             nachStatus(list(service, kStaff, QStringLiteral("mitarbeiter")),
                                        r.query.queryItemValue(QStringLiteral("status"))));
                }));
  // mitRecht copies these names into its handler, so they need not live beyond this function.
  const QString verwalten = QStringLiteral("werkzeuge_verwalten");
  const QString rollenVerwalten = QStringLiteral("rollen_verwalten");
  // One handler for three routes: the plain path has no capture and creates, the id alone changes,
  // and the id with an action archives or reactivates.
  const auto mitarbeiter =
      mitRecht(service, verwalten, [&service](const Request &r, const QJsonObject &) {
        return mitarbeiterSchreiben(service, r);
      });
  service.route("POST", QStringLiteral("/tools/v1/mitarbeiter"), mitarbeiter);
  service.route("PATCH", QStringLiteral("/tools/v1/mitarbeiter/(\\d+)"), mitarbeiter);
  service.route("POST", QStringLiteral("/tools/v1/mitarbeiter/(\\d+)/(archivieren|reaktivieren)"),
                mitarbeiter);
  service.route("PUT", QStringLiteral("/tools/v1/mitarbeiter/(\\d+)/benutzer"),
                mitRecht(service, verwalten, [&service](const Request &r, const QJsonObject &) {
                  return benutzerVerknuepfen(service, r);
                }));
  service.route("GET", QStringLiteral("/tools/v1/benutzer"),
                nur(service, [&service](const Request &) {
                  return one(200, QStringLiteral("benutzer"), benutzerListe(service));
                }));
  service.route(
      "POST", QStringLiteral("/tools/v1/einladungen"),
      mitRecht(service, rollenVerwalten,
               [&service](const Request &r, const QJsonObject &) { return einladen(service, r); }));
  service.route(
      "GET", QStringLiteral("/tools/v1/rollen"), nur(service, [&service](const Request &) {
        return one(200, QStringLiteral("rollen"), list(service, kStaff, QStringLiteral("rollen")));
      }));
  // This route passes the account on, because rolleSchreiben must recognise the caller's own
  // access.
  const auto rolle =
      mitRecht(service, rollenVerwalten, [&service](const Request &r, const QJsonObject &account) {
        return rolleSchreiben(service, r, account);
      });
  service.route("PUT", QStringLiteral("/tools/v1/rollen/(\\d+)"), rolle);
  service.route("DELETE", QStringLiteral("/tools/v1/rollen/(\\d+)"), rolle);
  service.route("GET", QStringLiteral("/tools/v1/standorte"),
                nur(service, [&service](const Request &r) {
                  return one(200, QStringLiteral("standorte"),
                             nachStatus(standorteMitAnzahl(service),
                                        r.query.queryItemValue(QStringLiteral("status"))));
                }));
  service.route("GET", QStringLiteral("/tools/v1/standorte/(\\d+)/werkzeuge"),
                nur(service, [&service](const Request &r) {
                  // Separates an unknown location, which gives 404, from one without tools, which
                  // gives an empty list.
                  if (!find(service, kStaff, QStringLiteral("standorte"), capture(r, 0)))
                    return notFound(QStringLiteral("Standort nicht gefunden."));
                  QJsonArray werkzeuge;
                  for (const QJsonValue &w :
                       list(service, QStringLiteral("toolsinventory"), QStringLiteral("werkzeuge")))
                    if (w[QStringLiteral("standort_id")].toInteger() == capture(r, 0) &&
                        w[QStringLiteral("aktiv")].toBool(true))
                      werkzeuge.append(w);
                  return one(200, QStringLiteral("werkzeuge"), werkzeuge);
                }));
  const auto standort =
      mitRecht(service, verwalten, [&service](const Request &r, const QJsonObject &) {
        return standortSchreiben(service, r);
      });
  service.route("POST", QStringLiteral("/tools/v1/standorte"), standort);
  service.route("PATCH", QStringLiteral("/tools/v1/standorte/(\\d+)"), standort);
  service.route("POST", QStringLiteral("/tools/v1/standorte/(\\d+)/(archivieren|reaktivieren)"),
                standort);

  // Has to run before the first maintenance request, and after the seed is in the state, because
  // it resolves only what it finds there now.
  wartungsDatenAufloesen(service);
  service.route(
      "GET", QStringLiteral("/tools/v1/wartung"), nur(service, [&service](const Request &r) {
        // Without this parameter the plans of all tools are listed; it combines with the status
        // filter.
        const QString werkzeug = r.query.queryItemValue(QStringLiteral("werkzeug_id"));
        QJsonArray result;
        for (const QJsonValue &p :
             nachStatus(plaene(service), r.query.queryItemValue(QStringLiteral("status"))))
          if (werkzeug.isEmpty() ||
              p[QStringLiteral("werkzeug_id")].toInteger() == werkzeug.toLongLong())
            result.append(p);
        return one(200, QStringLiteral("plaene"), result);
      }));
  service.route("GET", QStringLiteral("/tools/v1/wartung/durchfuehrungen"),
                nur(service, [&service](const Request &) {
                  return one(200, QStringLiteral("durchfuehrungen"),
                             list(service, kWartung, QStringLiteral("durchfuehrungen")));
                }));
  // Shared by create, change and archive, like the staff handler above; planSchreiben reads the
  // captures.
  const auto plan =
      nur(service, [&service](const Request &r) { return planSchreiben(service, r); });
  service.route("POST", QStringLiteral("/tools/v1/wartung"), plan);
  service.route("PATCH", QStringLiteral("/tools/v1/wartung/(\\d+)"), plan);
  service.route("POST", QStringLiteral("/tools/v1/wartung/(\\d+)/(archivieren|reaktivieren)"),
                plan);
  service.route(
      "POST", QStringLiteral("/tools/v1/wartung/(\\d+)/durchfuehrung"),
      nur(service, [&service](const Request &r) { return durchfuehrungErfassen(service, r); }));
  service.route(
      "POST", QStringLiteral("/tools/v1/wartung/durchfuehrungen/(\\d+)/stornieren"),
      nur(service, [&service](const Request &r) {
        auto d = find(service, kWartung, QStringLiteral("durchfuehrungen"), capture(r, 0));
        if (!d) return notFound(QStringLiteral("Durchführung nicht gefunden."));
        // The cancellation time doubles as the marker that an execution is cancelled, and the
        // report looks for the same key.
        if (d->contains(QStringLiteral("storniert_am")))
          return Response::error(409, QStringLiteral("Bereits storniert."));
        d->insert(QStringLiteral("storniert_am"), now());
        d->insert(QStringLiteral("storno_grund"), r.json().value(QStringLiteral("grund")));
        replace(service, kWartung, QStringLiteral("durchfuehrungen"), *d);
        // Cancelling the plan's latest execution gives the plan its earlier due date back.
        const qint64 planID = d->value(QStringLiteral("plan_id")).toInteger();
        // The last entry of this plan in list order counts as the latest, cancelled ones included.
        // With executions 4 and 6, cancelling 6 restores the plan, and cancelling 4 afterwards
        // finds 6 as the latest and leaves the plan alone.
        qint64 neueste = 0;
        for (const QJsonValue &v : list(service, kWartung, QStringLiteral("durchfuehrungen")))
          if (v[QStringLiteral("plan_id")].toInteger() == planID)
            neueste = v[QStringLiteral("id")].toInteger();
        auto plan = find(service, kWartung, QStringLiteral("plaene"), planID);
        // An execution without a saved due date, as the seed may contain, cannot restore anything,
        // so the plan is left as it is.
        if (plan && neueste == capture(r, 0) &&
            d->contains(QStringLiteral("vorherige_faelligkeit"))) {
          plan->insert(QStringLiteral("naechste_faelligkeit"),
                       d->value(QStringLiteral("vorherige_faelligkeit")));
          // Recording a one-off plan switched it off, so undoing that record switches the plan on
          // again.
          plan->insert(QStringLiteral("aktiv"), true);
          const QJsonValue letzte = d->value(QStringLiteral("vorherige_letzte"));
          // Mirrors what durchfuehrungErfassen saved: an object is put back, and its absence means
          // this was the first execution, so the summary is removed.
          if (letzte.isObject())
            plan->insert(QStringLiteral("letzte_durchfuehrung"), letzte);
          else
            plan->remove(QStringLiteral("letzte_durchfuehrung"));
          replace(service, kWartung, QStringLiteral("plaene"), *plan);
        }
        return Response::json(200, QJsonObject{{QStringLiteral("ok"), true}});
      }));
  // Upload and download share a handler; protokoll looks at the method.
  const auto protokollRoute =
      nur(service, [&service](const Request &r) { return protokoll(service, r); });
  service.route("PUT", QStringLiteral("/tools/v1/wartung/durchfuehrungen/(\\d+)/protokoll"),
                protokollRoute);
  service.route("GET", QStringLiteral("/tools/v1/wartung/durchfuehrungen/(\\d+)/protokoll"),
                protokollRoute);

  service.route("GET", QStringLiteral("/tools/v1/einstellungen"),
                nur(service, [&service](const Request &) {
                  return one(200, QStringLiteral("einstellungen"),
                             service.state(kAdmin).value(QStringLiteral("einstellungen")));
                }));
  service.route("PUT", QStringLiteral("/tools/v1/einstellungen"),
                nur(service, [&service](const Request &r) {
                  const QJsonValue wert = r.json().value(QStringLiteral("selbstentnahme"));
                  // Only a real JSON boolean is accepted; 1 or "true" gives 422.
                  if (!wert.isBool())
                    return Response::error(422, QStringLiteral("Ungültiger Wert."));
                  // The settings object is replaced as a whole, so it holds just this one key
                  // after a change.
                  const QJsonObject einstellungen{{QStringLiteral("selbstentnahme"), wert}};
                  service.state(kAdmin).insert(QStringLiteral("einstellungen"), einstellungen);
                  return one(200, QStringLiteral("einstellungen"), einstellungen);
                }));
  // Uses guarded() directly, because the profile is built from the signed-in account alone and
  // needs no service state.
  service.route(
      "GET", QStringLiteral("/tools/v1/profil"),
      guarded(service, [](const Request &, const QJsonObject &account) {
        const QJsonObject user = account[QStringLiteral("user")].toObject();
        QJsonObject profil{
            {QStringLiteral("email"), account[QStringLiteral("email")]},
            {QStringLiteral("firma"), account[QStringLiteral("account")][QStringLiteral("name")]},
            {QStringLiteral("konto_typ"),
             account[QStringLiteral("tools")][QStringLiteral("konto_typ")]}};
        // Names are sent only if the account has them, so a client must cope with either one
        // missing.
        if (user.contains(QStringLiteral("first_name")))
          profil.insert(QStringLiteral("vorname"), user[QStringLiteral("first_name")]);
        if (user.contains(QStringLiteral("last_name")))
          profil.insert(QStringLiteral("nachname"), user[QStringLiteral("last_name")]);
        return one(200, QStringLiteral("profil"), profil);
      }));
  service.route("GET", QStringLiteral("/tools/v1/dashboard"),
                nur(service, [&service](const Request &) { return dashboard(service); }));

  service.route("GET", QStringLiteral("/tools/v1/beacons/ueberwachung"),
                nur(service, [&service](const Request &) { return ueberwachung(service); }));
  service.route("POST", QStringLiteral("/tools/v1/beacons/meldungen/(\\d+)/quittieren"),
                nur(service, [&service](const Request &r) { return quittieren(service, r); }));
  service.route("GET", QStringLiteral("/tools/v1/beacons/verwaltung"),
                nur(service, [&service](const Request &) {
                  return one(200, QStringLiteral("beacons"), verwalteteBeacons(service));
                }));
  service.route("POST", QStringLiteral("/tools/v1/beacons"),
                nur(service, [&service](const Request &r) { return beaconAnlegen(service, r); }));
  // One handler for three routes: beaconSchreiben checks for DELETE and PATCH and treats the PUT
  // as an assignment.
  const auto beacon =
      nur(service, [&service](const Request &r) { return beaconSchreiben(service, r); });
  service.route("PATCH", QStringLiteral("/tools/v1/beacons/(\\d+)"), beacon);
  service.route("DELETE", QStringLiteral("/tools/v1/beacons/(\\d+)"), beacon);
  service.route("PUT", QStringLiteral("/tools/v1/beacons/(\\d+)/zuordnung"), beacon);

  service.route("GET", QStringLiteral("/tools/v1/kosten"),
                nur(service, [&service](const Request &r) {
                  // "1" lists cancelled items only; any other value, or none, lists only those
                  // still valid. The two are never mixed in one answer.
                  const bool storniert =
                      r.query.queryItemValue(QStringLiteral("storniert")) == QLatin1String("1");
                  QJsonArray kosten;
                  for (const QJsonValue &k : kostenposten(service))
                    if (imZeitraum(k[QStringLiteral("datum")].toString(), r) &&
                        storniert == k[QStringLiteral("storniert")].toBool())
                      kosten.append(k);
                  return one(200, QStringLiteral("kosten"), kosten);
                }));
  // Both cost routes end in kostenSchreiben, where the id in the path means "cancel".
  const auto kosten =
      nur(service, [&service](const Request &r) { return kostenSchreiben(service, r); });
  service.route("POST", QStringLiteral("/tools/v1/kosten"), kosten);
  service.route("POST", QStringLiteral("/tools/v1/kosten/(\\d+)/stornieren"), kosten);
  service.route("GET", QStringLiteral("/tools/v1/berichte"),
                nur(service, [&service](const Request &r) { return bericht(service, r); }));
}

} // namespace fake
