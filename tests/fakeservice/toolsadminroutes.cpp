// Staff, roles, locations, maintenance, settings, the dashboard, beacons, costs and reports.
#include "routes.h"
#include "toolsdata.h"

#include <QDate>
#include <QJsonArray>

namespace fake {
namespace {

using namespace fake::tools;

const QString kStaff = QStringLiteral("toolsstaff");
const QString kWartung = QStringLiteral("toolsmaintenance");
const QString kAdmin = QStringLiteral("toolsadmin");

Handler nur(Service &service, std::function<Response(const Request &)> handler) {
  return guarded(service, [handler](const Request &r, const QJsonObject &) { return handler(r); });
}

// A whole number the service stores as a number or, in older records, as a text.
qint64 zahl(const QJsonValue &value) {
  return value.isString() ? value.toString().toLongLong() : value.toInteger();
}

// The account's right of the given name ("werkzeuge_verwalten", "rollen_verwalten").
bool darf(const QJsonObject &account, const QString &recht) {
  return account[QStringLiteral("tools")][QStringLiteral("rechte")][recht].toBool();
}

// A write that needs a right of the signed-in account; others get 403.
Handler mitRecht(Service &service, const QString &recht,
                 std::function<Response(const Request &, const QJsonObject &)> handler) {
  return guarded(service, [recht, handler](const Request &r, const QJsonObject &account) {
    if (!darf(account, recht))
      return Response::error(403, QStringLiteral("Dafür fehlt die Berechtigung."));
    return handler(r, account);
  });
}

// The open issues held by a staff record.
qint64 offeneAusgaben(Service &service, qint64 mitarbeiterID) {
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
  qint64 anzahl = 0;
  for (const QJsonValue &w :
       list(service, QStringLiteral("toolsinventory"), QStringLiteral("werkzeuge")))
    if (w[QStringLiteral("standort_id")].toInteger() == standortID &&
        w[QStringLiteral("aktiv")].toBool(true))
      ++anzahl;
  return anzahl;
}

QJsonArray standorteMitAnzahl(Service &service) {
  QJsonArray result;
  for (const QJsonValue &s :
       list(service, QStringLiteral("toolsstaff"), QStringLiteral("standorte"))) {
    QJsonObject standort = s.toObject();
    standort.insert(QStringLiteral("werkzeug_anzahl"),
                    werkzeugeAmStandort(service, standort[QStringLiteral("id")].toInteger()));
    result.append(standort);
  }
  return result;
}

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
  for (const QJsonValue &m :
       list(service, QStringLiteral("toolsstaff"), QStringLiteral("mitarbeiter")))
    if (m.toObject().contains(QStringLiteral("benutzer_id")) &&
        zahl(m[QStringLiteral("benutzer_id")]) == benutzerID)
      return m.toObject();
  return std::nullopt;
}

QJsonArray nachStatus(const QJsonArray &items, const QString &status) {
  QJsonArray result;
  for (const QJsonValue &item : items) {
    const bool aktiv = item[QStringLiteral("aktiv")].toBool(true);
    if (status.isEmpty() || status == QLatin1String("alle") ||
        (status == QLatin1String("aktiv")) == aktiv)
      result.append(item);
  }
  return result;
}

Response mitarbeiterSchreiben(Service &service, const Request &r) {
  const QJsonObject body = r.json();
  QJsonObject m;
  if (!r.captures.isEmpty()) {
    const auto bestehend = find(service, kStaff, QStringLiteral("mitarbeiter"), capture(r, 0));
    if (!bestehend) return notFound(QStringLiteral("Mitarbeiter nicht gefunden."));
    m = *bestehend;
  }
  const QString aktion = r.captures.value(1);
  if (aktion.isEmpty()) {
    const QString vorname = body.value(QStringLiteral("vorname")).toString().trimmed();
    const QString nachname = body.value(QStringLiteral("nachname")).toString().trimmed();
    if (vorname.isEmpty() && nachname.isEmpty())
      return Response::error(422, QStringLiteral("Bitte einen Namen angeben."));
    const QString nummer = body.value(QStringLiteral("personalnummer")).toString().trimmed();
    if (!nummer.isEmpty())
      for (const QJsonValue &anderer : list(service, kStaff, QStringLiteral("mitarbeiter")))
        if (anderer[QStringLiteral("personalnummer")].toString() == nummer &&
            anderer[QStringLiteral("id")].toInteger() != m[QStringLiteral("id")].toInteger())
          return Response::error(
              409, QStringLiteral("Die Personalnummer %1 ist bereits vergeben.").arg(nummer));
    m.insert(QStringLiteral("vorname"), vorname);
    m.insert(QStringLiteral("nachname"), nachname);
    m.insert(QStringLiteral("name"), (vorname + QLatin1Char(' ') + nachname).trimmed());
    m.insert(QStringLiteral("personalnummer"), body.value(QStringLiteral("personalnummer")));
  } else {
    if (aktion == QLatin1String("archivieren") &&
        offeneAusgaben(service, m[QStringLiteral("id")].toInteger()) > 0)
      return Response::error(
          409, QStringLiteral("%1 hat noch Werkzeuge ausgeliehen und kann nicht archiviert werden.")
                   .arg(m[QStringLiteral("name")].toString()));
    m.insert(QStringLiteral("aktiv"), aktion == QLatin1String("reaktivieren"));
  }
  if (r.captures.isEmpty()) {
    m.insert(QStringLiteral("aktiv"), true);
    m.insert(QStringLiteral("mit_login"), false);
    return one(201, QStringLiteral("mitarbeiter"),
               append(service, kStaff, QStringLiteral("mitarbeiter"), m));
  }
  replace(service, kStaff, QStringLiteral("mitarbeiter"), m);
  return one(200, QStringLiteral("mitarbeiter"), m);
}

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
    static const QStringList arten{QStringLiteral("lager"), QStringLiteral("fahrzeug"),
                                   QStringLiteral("baustelle"), QStringLiteral("werkstatt"),
                                   QStringLiteral("sonstiges")};
    if (body.value(QStringLiteral("name")).toString().trimmed().isEmpty())
      return Response::error(422, QStringLiteral("Bitte einen Namen angeben."));
    if (!arten.contains(body.value(QStringLiteral("art")).toString()))
      return Response::error(422, QStringLiteral("Unbekannte Art."));
    const QString name = body.value(QStringLiteral("name")).toString().trimmed();
    for (const QJsonValue &anderer : list(service, kStaff, QStringLiteral("standorte")))
      if (anderer[QStringLiteral("aktiv")].toBool(true) &&
          anderer[QStringLiteral("name")].toString().compare(name, Qt::CaseInsensitive) == 0 &&
          anderer[QStringLiteral("id")].toInteger() != s[QStringLiteral("id")].toInteger())
        return Response::error(409,
                               QStringLiteral("Einen Standort „%1“ gibt es bereits.").arg(name));
    for (const QString &key : {QStringLiteral("name"), QStringLiteral("art"),
                               QStringLiteral("adresse"), QStringLiteral("notiz")})
      s.insert(key, body.value(key));
  } else {
    if (aktion == QLatin1String("archivieren") &&
        werkzeugeAmStandort(service, s[QStringLiteral("id")].toInteger()) > 0)
      return Response::error(
          409, QStringLiteral("Am Standort sind noch Werkzeuge. Ordne sie zuerst einem anderen "
                              "Standort zu."));
    s.insert(QStringLiteral("aktiv"), aktion == QLatin1String("reaktivieren"));
  }
  s.remove(QStringLiteral("werkzeug_anzahl"));
  if (r.captures.isEmpty()) {
    s.insert(QStringLiteral("aktiv"), true);
    s = append(service, kStaff, QStringLiteral("standorte"), s);
  } else {
    replace(service, kStaff, QStringLiteral("standorte"), s);
  }
  s.insert(QStringLiteral("werkzeug_anzahl"),
           werkzeugeAmStandort(service, s[QStringLiteral("id")].toInteger()));
  return one(r.captures.isEmpty() ? 201 : 200, QStringLiteral("standort"), s);
}

Response rolleSchreiben(Service &service, const Request &r, const QJsonObject &account) {
  const qint64 benutzerID = capture(r, 0);
  QJsonArray rollen = list(service, kStaff, QStringLiteral("rollen"));
  for (qsizetype i = 0; i < rollen.size(); ++i) {
    QJsonObject zugang = rollen[i].toObject();
    if (zahl(zugang[QStringLiteral("benutzer_id")]) != benutzerID) continue;
    if (zugang[QStringLiteral("rolle")].toString() == QLatin1String("inhaber") ||
        account[QStringLiteral("user")][QStringLiteral("id")].toInteger() == benutzerID)
      return Response::error(422, QStringLiteral("Dieser Zugang kann nicht geändert werden."));
    if (r.method == "DELETE") {
      rollen.removeAt(i);
      if (auto person = verknuepfterMitarbeiter(service, benutzerID)) {
        person->remove(QStringLiteral("benutzer_id"));
        person->insert(QStringLiteral("mit_login"), false);
        replace(service, kStaff, QStringLiteral("mitarbeiter"), *person);
      }
    } else {
      const QString rolle = r.json().value(QStringLiteral("rolle")).toString();
      if (rolle != QLatin1String("verwalter") && rolle != QLatin1String("mitarbeiter"))
        return Response::error(422, QStringLiteral("Unbekannte Rolle."));
      zugang.insert(QStringLiteral("rolle"), rolle);
      rollen[i] = zugang;
    }
    store(service, kStaff, QStringLiteral("rollen"), rollen);
    return Response::json(200, QJsonObject{{QStringLiteral("ok"), true}});
  }
  return notFound(QStringLiteral("Zugang nicht gefunden."));
}

Response benutzerVerknuepfen(Service &service, const Request &r) {
  auto person = find(service, kStaff, QStringLiteral("mitarbeiter"), capture(r, 0));
  if (!person) return notFound(QStringLiteral("Mitarbeiter nicht gefunden."));
  const QJsonValue gewaehlt = r.json().value(QStringLiteral("benutzer_id"));
  if (gewaehlt.isNull() || gewaehlt.isUndefined()) {
    person->remove(QStringLiteral("benutzer_id"));
    person->insert(QStringLiteral("mit_login"), false);
  } else {
    const qint64 benutzerID = zahl(gewaehlt);
    bool bekannt = false;
    for (const QJsonValue &z : list(service, kStaff, QStringLiteral("rollen")))
      bekannt = bekannt || zahl(z[QStringLiteral("benutzer_id")]) == benutzerID;
    if (!bekannt) return Response::error(422, QStringLiteral("Unbekannter Benutzer."));
    const auto anderer = verknuepfterMitarbeiter(service, benutzerID);
    if (anderer && zahl((*anderer)[QStringLiteral("id")]) != zahl((*person)[QStringLiteral("id")]))
      return Response::error(409, QStringLiteral("Dieser Zugang ist bereits %1 zugeordnet.")
                                      .arg((*anderer)[QStringLiteral("name")].toString()));
    person->insert(QStringLiteral("benutzer_id"), benutzerID);
    person->insert(QStringLiteral("mit_login"), true);
  }
  replace(service, kStaff, QStringLiteral("mitarbeiter"), *person);
  return one(200, QStringLiteral("mitarbeiter"), *person);
}

Response einladen(Service &service, const Request &r) {
  const QJsonObject body = r.json();
  const QString vorname = body.value(QStringLiteral("vorname")).toString().trimmed();
  const QString nachname = body.value(QStringLiteral("nachname")).toString().trimmed();
  const QString email = body.value(QStringLiteral("email")).toString().trimmed().toLower();
  const QString rolle = body.value(QStringLiteral("rolle")).toString();
  if (vorname.isEmpty() || nachname.isEmpty())
    return Response::error(422, QStringLiteral("Bitte Vor- und Nachnamen angeben."));
  if (!email.contains(QLatin1Char('@')) || !email.contains(QLatin1Char('.')))
    return Response::error(422, QStringLiteral("Ungültige E-Mail-Adresse."));
  if (rolle != QLatin1String("mitarbeiter") && rolle != QLatin1String("verwalter"))
    return Response::error(422, QStringLiteral("Unbekannte Rolle."));
  QJsonArray rollen = list(service, kStaff, QStringLiteral("rollen"));
  qint64 neueID = 100;
  for (const QJsonValue &z : rollen) {
    if (z[QStringLiteral("email")].toString().compare(email, Qt::CaseInsensitive) == 0)
      return Response::error(
          409, QStringLiteral("Die E-Mail-Adresse %1 wird bereits verwendet.").arg(email));
    neueID = std::max(neueID, zahl(z[QStringLiteral("benutzer_id")]) + 1);
  }
  QJsonObject person;
  if (body.contains(QStringLiteral("mitarbeiter_id"))) {
    const auto gefunden = find(service, kStaff, QStringLiteral("mitarbeiter"),
                               zahl(body.value(QStringLiteral("mitarbeiter_id"))));
    if (!gefunden || !(*gefunden)[QStringLiteral("aktiv")].toBool(true))
      return Response::error(422, QStringLiteral("Unbekannter Mitarbeiter."));
    if ((*gefunden)[QStringLiteral("mit_login")].toBool())
      return Response::error(409, QStringLiteral("Diese Person hat bereits einen App-Zugang."));
    person = *gefunden;
  } else {
    person = append(service, kStaff, QStringLiteral("mitarbeiter"),
                    QJsonObject{{QStringLiteral("vorname"), vorname},
                                {QStringLiteral("nachname"), nachname},
                                {QStringLiteral("name"), vorname + QLatin1Char(' ') + nachname},
                                {QStringLiteral("personalnummer"), QString()},
                                {QStringLiteral("aktiv"), true}});
  }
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

QJsonArray benutzerListe(Service &service) {
  QJsonArray result;
  for (const QJsonValue &z : list(service, kStaff, QStringLiteral("rollen"))) {
    const QJsonObject zugang = z.toObject();
    const qint64 benutzerID = zahl(zugang[QStringLiteral("benutzer_id")]);
    QJsonObject benutzer{{QStringLiteral("id"), benutzerID},
                         {QStringLiteral("name"), zugangName(zugang)}};
    for (const QString &key : {QStringLiteral("email"), QStringLiteral("rolle")})
      if (zugang.contains(key)) benutzer.insert(key, zugang[key]);
    if (const auto person = verknuepfterMitarbeiter(service, benutzerID))
      benutzer.insert(QStringLiteral("mitarbeiter_id"), (*person)[QStringLiteral("id")]);
    result.append(benutzer);
  }
  return result;
}

QJsonObject planMitFaelligkeit(QJsonObject plan) {
  const QDate faellig = QDate::fromString(plan[QStringLiteral("naechste_faelligkeit")].toString(),
                                          QStringLiteral("yyyy-MM-dd"));
  const qint64 tage = faellig.isValid() ? QDate::currentDate().daysTo(faellig) : 0;
  plan.insert(QStringLiteral("tage_bis_faellig"), tage);
  const qint64 erinnerung = plan[QStringLiteral("erinnerung_tage")].toInteger();
  plan.insert(QStringLiteral("faelligkeit"), tage < 0             ? QStringLiteral("ueberfaellig")
                                             : tage <= erinnerung ? QStringLiteral("faellig")
                                                                  : QStringLiteral("geplant"));
  return plan;
}

QJsonArray plaene(Service &service) {
  QJsonArray result;
  for (const QJsonValue &p : list(service, kWartung, QStringLiteral("plaene")))
    result.append(planMitFaelligkeit(p.toObject()));
  return result;
}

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
    for (const QString &key :
         {QStringLiteral("art"), QStringLiteral("titel"), QStringLiteral("intervall_monate"),
          QStringLiteral("naechste_faelligkeit"), QStringLiteral("erinnerung_tage"),
          QStringLiteral("notiz")})
      plan.insert(key, body.value(key));
  } else {
    plan.insert(QStringLiteral("aktiv"), aktion == QLatin1String("reaktivieren"));
  }
  if (r.captures.isEmpty()) {
    const auto werkzeug =
        find(service, QStringLiteral("toolsinventory"), QStringLiteral("werkzeuge"),
             body.value(QStringLiteral("werkzeug_id")).toInteger());
    if (!werkzeug) return Response::error(422, QStringLiteral("Unbekanntes Werkzeug."));
    plan.insert(QStringLiteral("werkzeug_id"), werkzeug->value(QStringLiteral("id")));
    plan.insert(QStringLiteral("werkzeug_name"), werkzeug->value(QStringLiteral("name")));
    plan.insert(QStringLiteral("aktiv"), true);
    plan = append(service, kWartung, QStringLiteral("plaene"), plan);
    return one(201, QStringLiteral("plan"), planMitFaelligkeit(plan));
  }
  replace(service, kWartung, QStringLiteral("plaene"), plan);
  return one(200, QStringLiteral("plan"), planMitFaelligkeit(plan));
}

Response durchfuehrungErfassen(Service &service, const Request &r) {
  auto plan = find(service, kWartung, QStringLiteral("plaene"), capture(r, 0));
  if (!plan) return notFound(QStringLiteral("Plan nicht gefunden."));
  const QJsonObject body = r.json();
  QJsonObject d{{QStringLiteral("plan_id"), plan->value(QStringLiteral("id"))},
                {QStringLiteral("werkzeug_id"), plan->value(QStringLiteral("werkzeug_id"))},
                {QStringLiteral("werkzeug_name"), plan->value(QStringLiteral("werkzeug_name"))},
                {QStringLiteral("art"), plan->value(QStringLiteral("art"))},
                {QStringLiteral("titel"), plan->value(QStringLiteral("titel"))},
                {QStringLiteral("erfasst_von"), QStringLiteral("Dana Demo")},
                {QStringLiteral("hat_protokoll"), false}};
  for (const QString &key :
       {QStringLiteral("datum"), QStringLiteral("ergebnis"), QStringLiteral("durchgefuehrt_von"),
        QStringLiteral("notiz"), QStringLiteral("naechste_faelligkeit")})
    if (body.contains(key)) d.insert(key, body.value(key));
  d = append(service, kWartung, QStringLiteral("durchfuehrungen"), d);
  plan->insert(QStringLiteral("letzte_durchfuehrung"),
               QJsonObject{{QStringLiteral("datum"), d[QStringLiteral("datum")]},
                           {QStringLiteral("ergebnis"), d[QStringLiteral("ergebnis")]}});
  if (body.value(QStringLiteral("naechste_faelligkeit")).isString())
    plan->insert(QStringLiteral("naechste_faelligkeit"),
                 body.value(QStringLiteral("naechste_faelligkeit")));
  replace(service, kWartung, QStringLiteral("plaene"), *plan);
  return Response::json(201, QJsonObject{{QStringLiteral("durchfuehrung"), d},
                                         {QStringLiteral("plan"), planMitFaelligkeit(*plan)}});
}

Response protokoll(Service &service, const Request &r) {
  auto d = find(service, kWartung, QStringLiteral("durchfuehrungen"), capture(r, 0));
  if (!d) return notFound(QStringLiteral("Durchführung nicht gefunden."));
  QJsonObject protokolle = service.state(kWartung).value(QStringLiteral("protokolle")).toObject();
  const QString key = QString::number(capture(r, 0));
  if (r.method == "GET") {
    if (!protokolle.contains(key)) return notFound(QStringLiteral("Kein Protokoll."));
    return Response::raw(200, QByteArray::fromBase64(protokolle.value(key).toString().toLatin1()),
                         "application/pdf");
  }
  if (!r.body.startsWith("%PDF")) return Response::error(422, QStringLiteral("Kein PDF."));
  protokolle.insert(key, QString::fromLatin1(r.body.toBase64()));
  service.state(kWartung).insert(QStringLiteral("protokolle"), protokolle);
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
  for (const QJsonValue &a : ausgaben) {
    if (a[QStringLiteral("status")].toString() != QLatin1String("offen")) continue;
    ++ausgegeben;
    if (a[QStringLiteral("ueberfaellig")].toBool()) ++ueberfaellig;
  }
  qint64 pruefUeber = 0, pruefBald = 0;
  for (const QJsonValue &p : plaene(service)) {
    if (p[QStringLiteral("faelligkeit")].toString() == QLatin1String("ueberfaellig")) ++pruefUeber;
    if (p[QStringLiteral("faelligkeit")].toString() == QLatin1String("faellig")) ++pruefBald;
  }
  qint64 schaedenOffen = 0;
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

Response beaconSchreiben(Service &service, const Request &r) {
  auto beacon = find(service, kAdmin, QStringLiteral("beacons"), capture(r, 0));
  if (!beacon) return notFound(QStringLiteral("Beacon nicht gefunden."));
  const QJsonObject body = r.json();
  if (r.method == "DELETE") {
    if (beacon->contains(QStringLiteral("zuordnung")))
      return Response::error(409, QStringLiteral("Der Beacon ist noch zugeordnet."));
    remove(service, kAdmin, QStringLiteral("beacons"), capture(r, 0));
    return Response::json(200, QJsonObject{{QStringLiteral("ok"), true}});
  }
  if (r.method == "PATCH") {
    beacon->insert(QStringLiteral("aktiv"), body.value(QStringLiteral("aktiv")).toBool());
  } else if (body.value(QStringLiteral("art")).isNull()) {
    beacon->remove(QStringLiteral("zuordnung"));
  } else {
    const QString art = body.value(QStringLiteral("art")).toString();
    const auto ziel = find(service, QStringLiteral("toolsinventory"),
                           art == QLatin1String("koffer") ? QStringLiteral("koffer")
                                                          : QStringLiteral("werkzeuge"),
                           body.value(QStringLiteral("id")).toInteger());
    if (!ziel) return Response::error(422, QStringLiteral("Unbekanntes Ziel."));
    beacon->insert(QStringLiteral("zuordnung"),
                   QJsonObject{{QStringLiteral("art"), art},
                               {QStringLiteral("id"), ziel->value(QStringLiteral("id"))},
                               {QStringLiteral("name"), ziel->value(QStringLiteral("name"))}});
  }
  replace(service, kAdmin, QStringLiteral("beacons"), *beacon);
  return one(200, QStringLiteral("beacon"), *beacon);
}

bool imZeitraum(const QString &datum, const Request &r) {
  const QString von = r.query.queryItemValue(QStringLiteral("von"));
  const QString bis = r.query.queryItemValue(QStringLiteral("bis"));
  return datum.left(10) >= von && datum.left(10) <= bis;
}

Response kostenSchreiben(Service &service, const Request &r) {
  const QJsonObject body = r.json();
  if (!r.captures.isEmpty()) {
    auto posten = find(service, kAdmin, QStringLiteral("kosten"), capture(r, 0));
    if (!posten) return notFound(QStringLiteral("Kostenposten nicht gefunden."));
    if (posten->value(QStringLiteral("storniert")).toBool())
      return Response::error(409, QStringLiteral("Der Posten ist bereits storniert."));
    posten->insert(QStringLiteral("storniert"), true);
    posten->insert(QStringLiteral("storno_grund"), body.value(QStringLiteral("grund")));
    replace(service, kAdmin, QStringLiteral("kosten"), *posten);
    return one(200, QStringLiteral("kosten"), *posten);
  }
  const auto werkzeug = find(service, QStringLiteral("toolsinventory"), QStringLiteral("werkzeuge"),
                             body.value(QStringLiteral("werkzeug_id")).toInteger());
  if (!werkzeug) return Response::error(422, QStringLiteral("Bitte ein Werkzeug wählen."));
  if (body.value(QStringLiteral("betrag_cent")).toInteger() <= 0)
    return Response::error(422, QStringLiteral("Bitte einen Betrag angeben."));
  QJsonObject posten{{QStringLiteral("werkzeug_id"), werkzeug->value(QStringLiteral("id"))},
                     {QStringLiteral("werkzeug_name"), werkzeug->value(QStringLiteral("name"))},
                     {QStringLiteral("storniert"), false},
                     {QStringLiteral("erfasst_von"), QStringLiteral("Dana Demo")}};
  for (const QString &key :
       {QStringLiteral("art"), QStringLiteral("betrag_cent"), QStringLiteral("datum"),
        QStringLiteral("lieferant"), QStringLiteral("notiz"), QStringLiteral("schaden_id")})
    posten.insert(key, body.value(key));
  return one(201, QStringLiteral("kosten"),
             append(service, kAdmin, QStringLiteral("kosten"), posten));
}

Response bericht(Service &service, const Request &r) {
  const QJsonArray werkzeuge =
      list(service, QStringLiteral("toolsinventory"), QStringLiteral("werkzeuge"));
  qint64 summe = 0;
  for (const QJsonValue &k : list(service, kAdmin, QStringLiteral("kosten")))
    if (!k[QStringLiteral("storniert")].toBool() &&
        imZeitraum(k[QStringLiteral("datum")].toString(), r))
      summe += k[QStringLiteral("betrag_cent")].toInteger();
  return one(200, QStringLiteral("bericht"),
             QJsonObject{
                 {QStringLiteral("von"), r.query.queryItemValue(QStringLiteral("von"))},
                 {QStringLiteral("bis"), r.query.queryItemValue(QStringLiteral("bis"))},
                 {QStringLiteral("bestand"),
                  QJsonObject{{QStringLiteral("werkzeuge_aktiv"),
                               nachStatus(werkzeuge, QStringLiteral("aktiv")).size()},
                              {QStringLiteral("werkzeuge_archiviert"),
                               nachStatus(werkzeuge, QStringLiteral("archiviert")).size()},
                              {QStringLiteral("koffer_aktiv"), 1},
                              {QStringLiteral("nach_zustand"), QJsonArray()},
                              {QStringLiteral("nach_standort"), QJsonArray()}}},
                 {QStringLiteral("nutzung"),
                  QJsonObject{{QStringLiteral("ausgaben_zeitraum"), 0},
                              {QStringLiteral("offen"), 0},
                              {QStringLiteral("ueberfaellig"), 0},
                              {QStringLiteral("top_werkzeuge"), QJsonArray()},
                              {QStringLiteral("top_mitarbeiter"), QJsonArray()}}},
                 {QStringLiteral("schaeden"),
                  QJsonObject{{QStringLiteral("gemeldet_zeitraum"), 0},
                              {QStringLiteral("offen"), 0},
                              {QStringLiteral("in_bearbeitung"), 0},
                              {QStringLiteral("erledigt_zeitraum"), 0},
                              {QStringLiteral("nach_schwere"), QJsonObject()}}},
                 {QStringLiteral("wartung"),
                  QJsonObject{{QStringLiteral("plaene_aktiv"), plaene(service).size()}}},
                 {QStringLiteral("kosten"), QJsonObject{{QStringLiteral("summe_cent"), summe}}},
             });
}

} // namespace

void registerToolsAdminRoutes(Service &service) {
  service.route("GET", QStringLiteral("/tools/v1/mitarbeiter"),
                nur(service, [&service](const Request &r) {
                  return one(200, QStringLiteral("mitarbeiter"),
                             nachStatus(list(service, kStaff, QStringLiteral("mitarbeiter")),
                                        r.query.queryItemValue(QStringLiteral("status"))));
                }));
  const QString verwalten = QStringLiteral("werkzeuge_verwalten");
  const QString rollenVerwalten = QStringLiteral("rollen_verwalten");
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

  service.route(
      "GET", QStringLiteral("/tools/v1/wartung"), nur(service, [&service](const Request &r) {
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
        if (d->contains(QStringLiteral("storniert_am")))
          return Response::error(409, QStringLiteral("Bereits storniert."));
        d->insert(QStringLiteral("storniert_am"), now());
        d->insert(QStringLiteral("storno_grund"), r.json().value(QStringLiteral("grund")));
        replace(service, kWartung, QStringLiteral("durchfuehrungen"), *d);
        return Response::json(200, QJsonObject{{QStringLiteral("ok"), true}});
      }));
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
                  if (!wert.isBool())
                    return Response::error(422, QStringLiteral("Ungültiger Wert."));
                  const QJsonObject einstellungen{{QStringLiteral("selbstentnahme"), wert}};
                  service.state(kAdmin).insert(QStringLiteral("einstellungen"), einstellungen);
                  return one(200, QStringLiteral("einstellungen"), einstellungen);
                }));
  service.route(
      "GET", QStringLiteral("/tools/v1/profil"),
      guarded(service, [](const Request &, const QJsonObject &account) {
        const QJsonObject user = account[QStringLiteral("user")].toObject();
        QJsonObject profil{
            {QStringLiteral("email"), account[QStringLiteral("email")]},
            {QStringLiteral("firma"), account[QStringLiteral("account")][QStringLiteral("name")]},
            {QStringLiteral("konto_typ"),
             account[QStringLiteral("tools")][QStringLiteral("konto_typ")]}};
        if (user.contains(QStringLiteral("first_name")))
          profil.insert(QStringLiteral("vorname"), user[QStringLiteral("first_name")]);
        if (user.contains(QStringLiteral("last_name")))
          profil.insert(QStringLiteral("nachname"), user[QStringLiteral("last_name")]);
        return one(200, QStringLiteral("profil"), profil);
      }));
  service.route("GET", QStringLiteral("/tools/v1/dashboard"),
                nur(service, [&service](const Request &) { return dashboard(service); }));

  service.route("GET", QStringLiteral("/tools/v1/beacons/ueberwachung"),
                nur(service, [&service](const Request &) {
                  QJsonArray meldungen;
                  for (const QJsonValue &m : list(service, kAdmin, QStringLiteral("meldungen")))
                    if (!m[QStringLiteral("quittiert")].toBool()) meldungen.append(m);
                  return Response::json(
                      200, QJsonObject{{QStringLiteral("beacons"),
                                        list(service, kAdmin, QStringLiteral("beacons"))},
                                       {QStringLiteral("ohne_beacon"), QJsonObject()},
                                       {QStringLiteral("meldungen"), meldungen},
                                       {QStringLiteral("vermisste_koffer"), QJsonArray()}});
                }));
  service.route("POST", QStringLiteral("/tools/v1/beacons/meldungen/(\\d+)/quittieren"),
                nur(service, [&service](const Request &r) {
                  auto m = find(service, kAdmin, QStringLiteral("meldungen"), capture(r, 0));
                  if (!m) return notFound(QStringLiteral("Meldung nicht gefunden."));
                  m->insert(QStringLiteral("quittiert"), true);
                  m->insert(QStringLiteral("notiz"), r.json().value(QStringLiteral("notiz")));
                  replace(service, kAdmin, QStringLiteral("meldungen"), *m);
                  return Response::json(200, QJsonObject{{QStringLiteral("quittiert"), true}});
                }));
  const auto beacon =
      nur(service, [&service](const Request &r) { return beaconSchreiben(service, r); });
  service.route("PATCH", QStringLiteral("/tools/v1/beacons/(\\d+)"), beacon);
  service.route("DELETE", QStringLiteral("/tools/v1/beacons/(\\d+)"), beacon);
  service.route("PUT", QStringLiteral("/tools/v1/beacons/(\\d+)/zuordnung"), beacon);

  service.route("GET", QStringLiteral("/tools/v1/kosten"),
                nur(service, [&service](const Request &r) {
                  const bool storniert =
                      r.query.queryItemValue(QStringLiteral("storniert")) == QLatin1String("1");
                  QJsonArray kosten;
                  for (const QJsonValue &k : list(service, kAdmin, QStringLiteral("kosten")))
                    if (imZeitraum(k[QStringLiteral("datum")].toString(), r) &&
                        (storniert || !k[QStringLiteral("storniert")].toBool()))
                      kosten.append(k);
                  return one(200, QStringLiteral("kosten"), kosten);
                }));
  const auto kosten =
      nur(service, [&service](const Request &r) { return kostenSchreiben(service, r); });
  service.route("POST", QStringLiteral("/tools/v1/kosten"), kosten);
  service.route("POST", QStringLiteral("/tools/v1/kosten/(\\d+)/stornieren"), kosten);
  service.route("GET", QStringLiteral("/tools/v1/berichte"),
                nur(service, [&service](const Request &r) { return bericht(service, r); }));
}

} // namespace fake
