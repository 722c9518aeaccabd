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
    m.insert(QStringLiteral("vorname"), vorname);
    m.insert(QStringLiteral("nachname"), nachname);
    m.insert(QStringLiteral("name"), (vorname + QLatin1Char(' ') + nachname).trimmed());
    m.insert(QStringLiteral("personalnummer"), body.value(QStringLiteral("personalnummer")));
  } else {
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
    for (const QString &key : {QStringLiteral("name"), QStringLiteral("art"),
                               QStringLiteral("adresse"), QStringLiteral("notiz")})
      s.insert(key, body.value(key));
  } else {
    s.insert(QStringLiteral("aktiv"), aktion == QLatin1String("reaktivieren"));
  }
  if (r.captures.isEmpty()) {
    s.insert(QStringLiteral("aktiv"), true);
    s.insert(QStringLiteral("werkzeug_anzahl"), 0);
    return one(201, QStringLiteral("standort"),
               append(service, kStaff, QStringLiteral("standorte"), s));
  }
  replace(service, kStaff, QStringLiteral("standorte"), s);
  return one(200, QStringLiteral("standort"), s);
}

Response rolleSchreiben(Service &service, const Request &r, const QJsonObject &account) {
  const qint64 benutzerID = capture(r, 0);
  QJsonArray rollen = list(service, kStaff, QStringLiteral("rollen"));
  for (qsizetype i = 0; i < rollen.size(); ++i) {
    QJsonObject zugang = rollen[i].toObject();
    if (zugang[QStringLiteral("benutzer_id")].toInteger() != benutzerID) continue;
    if (zugang[QStringLiteral("rolle")].toString() == QLatin1String("inhaber") ||
        account[QStringLiteral("user")][QStringLiteral("id")].toInteger() == benutzerID)
      return Response::error(422, QStringLiteral("Dieser Zugang kann nicht geändert werden."));
    if (r.method == "DELETE") {
      rollen.removeAt(i);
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
  const auto mitarbeiter =
      nur(service, [&service](const Request &r) { return mitarbeiterSchreiben(service, r); });
  service.route("POST", QStringLiteral("/tools/v1/mitarbeiter"), mitarbeiter);
  service.route("PATCH", QStringLiteral("/tools/v1/mitarbeiter/(\\d+)"), mitarbeiter);
  service.route("POST", QStringLiteral("/tools/v1/mitarbeiter/(\\d+)/(archivieren|reaktivieren)"),
                mitarbeiter);
  service.route("PUT", QStringLiteral("/tools/v1/mitarbeiter/(\\d+)/benutzer"),
                nur(service, [&service](const Request &r) {
                  auto m = find(service, kStaff, QStringLiteral("mitarbeiter"), capture(r, 0));
                  if (!m) return notFound(QStringLiteral("Mitarbeiter nicht gefunden."));
                  m->insert(QStringLiteral("mit_login"),
                            !r.json().value(QStringLiteral("benutzer_id")).isNull());
                  replace(service, kStaff, QStringLiteral("mitarbeiter"), *m);
                  return one(200, QStringLiteral("mitarbeiter"), *m);
                }));
  service.route("POST", QStringLiteral("/tools/v1/einladungen"), nur(service, [](const Request &r) {
                  const QString email = r.json().value(QStringLiteral("email")).toString();
                  if (!email.contains(QLatin1Char('@')))
                    return Response::error(422, QStringLiteral("Ungültige E-Mail-Adresse."));
                  return Response::json(201, QJsonObject{{QStringLiteral("mail_versendet"), true}});
                }));
  service.route(
      "GET", QStringLiteral("/tools/v1/rollen"), nur(service, [&service](const Request &) {
        return one(200, QStringLiteral("rollen"), list(service, kStaff, QStringLiteral("rollen")));
      }));
  const auto rolle = guarded(service, [&service](const Request &r, const QJsonObject &account) {
    return rolleSchreiben(service, r, account);
  });
  service.route("PUT", QStringLiteral("/tools/v1/rollen/(\\d+)"), rolle);
  service.route("DELETE", QStringLiteral("/tools/v1/rollen/(\\d+)"), rolle);
  service.route("GET", QStringLiteral("/tools/v1/standorte"),
                nur(service, [&service](const Request &r) {
                  return one(200, QStringLiteral("standorte"),
                             nachStatus(list(service, kStaff, QStringLiteral("standorte")),
                                        r.query.queryItemValue(QStringLiteral("status"))));
                }));
  service.route("GET", QStringLiteral("/tools/v1/standorte/(\\d+)/werkzeuge"),
                nur(service, [&service](const Request &r) {
                  if (!find(service, kStaff, QStringLiteral("standorte"), capture(r, 0)))
                    return notFound(QStringLiteral("Standort nicht gefunden."));
                  QJsonArray werkzeuge;
                  for (const QJsonValue &w :
                       list(service, QStringLiteral("toolsinventory"), QStringLiteral("werkzeuge")))
                    if (w[QStringLiteral("standort_id")].toInteger() == capture(r, 0))
                      werkzeuge.append(w);
                  return one(200, QStringLiteral("werkzeuge"), werkzeuge);
                }));
  const auto standort =
      nur(service, [&service](const Request &r) { return standortSchreiben(service, r); });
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
