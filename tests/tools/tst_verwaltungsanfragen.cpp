// Settings, dashboard, beacon, cost and report requests against the fake service.
#include "toolsfixture.h"

namespace {

// A complete beacon inside its "beacon" envelope. The rows for changing and for adding a beacon
// share it as the readable answer, while the same kind of record without the envelope is refused
// in "add beacon 201 bare".
const QByteArray kBeacon =
    R"({"beacon":{"id":2,"uuid":"U","major":1,"minor":2,"bezeichnung":"B","aktiv":true}})";
const QByteArray kKosten =
    R"({"kosten":{"id":3,"werkzeug_id":1,"werkzeug_name":"B","art":"miete","betrag_cent":100,"datum":"2025-01-01","storniert":true}})";

// Maps a short key to the HTTP method, the path and a call that triggers the request. Each lambda
// waits for its call and keeps just the error, so calls with different result types fit one
// signature. The rows of statusRules_data name these keys as plain text, so a renamed key must be
// changed there too. The ids in a path have to match the arguments of its lambda, as with beacon 2
// in "aktiv" and "loeschen".
QMap<QString, Anfrage> anfragen() {
  return {
      {QStringLiteral("einstellungen"),
       {"PUT", QStringLiteral("/tools/v1/einstellungen"),
        [](const ToolsAPI &api) {
          return errorOf(awaitResult(api.einstellungenSpeichern(true)));
        }}},
      {QStringLiteral("dashboard"),
       {"GET", QStringLiteral("/tools/v1/dashboard"),
        [](const ToolsAPI &api) { return errorOf(awaitResult(api.dashboard())); }}},
      {QStringLiteral("ueberwachung"),
       {"GET", QStringLiteral("/tools/v1/beacons/ueberwachung"),
        [](const ToolsAPI &api) { return errorOf(awaitResult(api.beaconUeberwachung())); }}},
      {QStringLiteral("quittieren"),
       {"POST", QStringLiteral("/tools/v1/beacons/meldungen/1/quittieren"),
        [](const ToolsAPI &api) {
          // A null note is enough here, since the entry is about the answer. What is sent for a
          // blank note is compared in acknowledgesOnce.
          return errorOf(awaitResult(api.meldungQuittieren(1, QString())));
        }}},
      {QStringLiteral("aktiv"),
       {"PATCH", QStringLiteral("/tools/v1/beacons/2"),
        [](const ToolsAPI &api) { return errorOf(awaitResult(api.beaconAktivSetzen(2, true))); }}},
      {QStringLiteral("loeschen"),
       {"DELETE", QStringLiteral("/tools/v1/beacons/2"),
        [](const ToolsAPI &api) { return errorOf(awaitResult(api.beaconLoeschen(2))); }}},
      {QStringLiteral("verwaltung"),
       {"GET", QStringLiteral("/tools/v1/beacons/verwaltung"),
        [](const ToolsAPI &api) { return errorOf(awaitResult(api.beaconVerwaltung())); }}},
      {QStringLiteral("anlegen"),
       {"POST", QStringLiteral("/tools/v1/beacons"),
        [](const ToolsAPI &api) {
          // Without an id the method posts to the collection. With an id the same method sends a
          // PATCH, which managesBeacons shows.
          return errorOf(
              awaitResult(api.beaconSpeichern(std::nullopt, QString(), 1, 2, QString())));
        }}},
      {QStringLiteral("kosten"),
       {"GET", QStringLiteral("/tools/v1/kosten"),
        [](const ToolsAPI &api) {
          // The entry names a bare path, so the current time will do for both ends. The query
          // built from the dates is compared in costsAndReport.
          return errorOf(awaitResult(
              api.kosten(QDateTime::currentDateTime(), QDateTime::currentDateTime(), false)));
        }}},
      {QStringLiteral("stornieren"),
       {"POST", QStringLiteral("/tools/v1/kosten/1/stornieren"),
        [](const ToolsAPI &api) {
          return errorOf(awaitResult(api.kostenStornieren(1, QStringLiteral("x"))));
        }}},
      {QStringLiteral("bericht"),
       {"GET", QStringLiteral("/tools/v1/berichte"),
        [](const ToolsAPI &api) {
          return errorOf(
              awaitResult(api.bericht(QDateTime::currentDateTime(), QDateTime::currentDateTime())));
        }}},
      {QStringLiteral("huelle"),
       {"GET", QStringLiteral("/tools/v1/profil"),
        [](const ToolsAPI &api) {
          // Calls the generic loader directly with a path, an envelope key and a decoder. The path
          // is passed without a leading slash and is expected at the service with one.
          return errorOf(awaitResult(api.huelleLaden<ToolsProfil>(QStringLiteral("tools/v1/profil"),
                                                                  QStringLiteral("profil"),
                                                                  ToolsAPI::satz<ToolsProfil>())));
        }}},
  };
}

} // namespace

// Runs two kinds of tests on one fixture: a table of prepared answers with the error each must
// produce, and longer scenarios that work on the service's own records. The service is started
// once and nothing here restarts it between slots. Qt Test runs the slots in the order they are
// declared, so a slot that changes records should stay behind the ones that count the seeded ones.
class VerwaltungsAnfragenTest : public QObject {
  Q_OBJECT
  ToolsFixture f;

private Q_SLOTS:
  void initTestCase() { f.start("tst_verwaltungsanfragen"); }
  // Qt Test calls this before each test function and before each data row, so a scenario starts
  // with an empty list of received requests.
  void init() { f.service.clearReceived(); }

  // Qt Test calls this before statusRules and then runs that slot once per row. A row holds its
  // name, a key of anfragen(), the status, the body and the expected text, which is "ok" or the
  // error case followed by its message. The columns have to exist before the first row is added.
  void statusRules_data() {
    statusColumns();
    // A short name for the row function. Default arguments do not work through a function pointer,
    // so each row spells out all its values.
    const auto row = &statusRow;
    const QString abgelehnt = QStringLiteral("eingabeAbgelehnt: ");
    // The text for an answer whose body cannot be read. It names no status, which sets it apart
    // from "Serverfehler (201)." in the rows below.
    const QString s200 =
        QStringLiteral("serverfehler: Die Antwort des Servers konnte nicht gelesen werden.");
    // Saving the settings takes 201 as success, while the reading requests further down refuse it.
    row("settings 201", "einstellungen", 201, R"({"einstellungen":{"selbstentnahme":true}})",
        QStringLiteral("ok"));
    // The text "1" does not pass for a boolean. The accepted 201 then gives the unreadable-body
    // message, not one that names the status.
    row("settings undecodable says 200", "einstellungen", 201,
        R"({"einstellungen":{"selbstentnahme":"1"}})", s200);
    // With an empty body there is no server text to show, so a fixed sentence stands in.
    row("settings 409", "einstellungen", 409, "",
        abgelehnt + QStringLiteral("Die Änderung wurde vom Server abgelehnt."));
    // "{}" could not be decoded either, yet the status is what gets reported. For a request that
    // takes 200 alone, the status decides before the body is looked at.
    row("dashboard 201", "dashboard", 201, "{}",
        QStringLiteral("serverfehler: Serverfehler (201)."));
    row("dashboard empty", "dashboard", 200, "{}", s200);
    row("monitoring 201", "ueberwachung", 201, "{}",
        QStringLiteral("serverfehler: Serverfehler (201)."));
    // These three rows belong together. Acknowledging succeeds with 201 if "quittiert" is there.
    // Without it, 200 gives the unreadable-body message, but 201 falls through to the message with
    // the status.
    row("ack 201", "quittieren", 201, R"({"quittiert":true})", QStringLiteral("ok"));
    row("ack 200 missing", "quittieren", 200, "{}", s200);
    row("ack 201 missing", "quittieren", 201, "{}",
        QStringLiteral("serverfehler: Serverfehler (201)."));
    // Acknowledging has no text of its own for 415, so the photo wording appears here as well.
    row("ack 415", "quittieren", 415, "",
        QStringLiteral("bildAbgelehnt: Nur JPEG- oder PNG-Fotos sind erlaubt."));
    row("ack 422 fallback", "quittieren", 422, "",
        abgelehnt + QStringLiteral("Die Eingabe wurde vom Server abgelehnt."));
    row("beacon 200", "aktiv", 200, kBeacon, QStringLiteral("ok"));
    // Unlike acknowledging, changing a beacon treats 201 just like 200, so an unreadable body is
    // reported as such.
    row("beacon 201 undecodable", "aktiv", 201, "{}", s200);
    row("managed beacons 201", "verwaltung", 201, R"({"beacons":[]})",
        QStringLiteral("serverfehler: Serverfehler (201)."));
    // The envelope key has to match exactly: "beacon" is not taken for "beacons", even though it
    // holds an array.
    row("managed beacons other envelope", "verwaltung", 200, R"({"beacon":[]})", s200);
    row("add beacon 201", "anlegen", 201, kBeacon, QStringLiteral("ok"));
    row("add beacon 201 bare", "anlegen", 201, R"({"id":2})", s200);
    // A text in "error" is shown in place of the fixed sentence. The two delete rows below show
    // both outcomes for the same status.
    row("add beacon 409", "anlegen", 409, R"({"error":"Schon da."})",
        abgelehnt + QStringLiteral("Schon da."));
    row("add beacon 401", "anlegen", 401, "", QStringLiteral("nichtAngemeldet: Nicht angemeldet."));
    row("beacon delete 409 text", "loeschen", 409, R"({"error":"Noch zugeordnet."})",
        abgelehnt + QStringLiteral("Noch zugeordnet."));
    row("beacon delete 409 no text", "loeschen", 409, "",
        abgelehnt + QStringLiteral("Die Änderung wurde vom Server abgelehnt."));
    // The body would decode, but the cost list does not accept 201, so the status is reported.
    row("costs 201", "kosten", 201, R"({"kosten":[]})",
        QStringLiteral("serverfehler: Serverfehler (201)."));
    row("cancel cost 200", "stornieren", 200, kKosten, QStringLiteral("ok"));
    // The fixed sentence depends on the request: a refused cancellation speaks of the "Eingabe", a
    // refused beacon removal of the "Änderung".
    row("cancel cost 409", "stornieren", 409, "",
        abgelehnt + QStringLiteral("Die Eingabe wurde vom Server abgelehnt."));
    row("report 201", "bericht", 201, "{}", QStringLiteral("serverfehler: Serverfehler (201)."));
    // The generic loader needs a body, so 204 counts as a server error although it is a success
    // status in HTTP.
    row("envelope 204", "huelle", 204, "", QStringLiteral("serverfehler: Serverfehler (204)."));
    row("envelope 403", "huelle", 403, "",
        QStringLiteral("keineBerechtigung: Keine Berechtigung für TELMOKAR Tools."));
    // The last three rows cover the ways a 200 can still be unreadable: no body, an array where an
    // object is needed, and a key that differs only in case.
    row("envelope empty body", "huelle", 200, "", s200);
    row("envelope array", "huelle", 200, "[]", s200);
    row("envelope other case", "huelle", 200, R"({"Profil":{}})", s200);
  }
  // Builds the map anew for each row and lets the fixture pick the entry that the row names.
  void statusRules() { f.checkStatusRow(anfragen()); }

  void settingsDashboardAndProfile() {
    const auto einstellungen = awaitResult(f.api().einstellungenSpeichern(true));
    // The result is tested before its value is read, as reading the value of a failed result would
    // not be valid.
    QVERIFY(einstellungen && einstellungen->selbstentnahme);
    // Whole objects are compared, so an additional key in the body would fail too.
    QCOMPARE(f.lastRequest().json(), (QJsonObject{{QStringLiteral("selbstentnahme"), true}}));
    const auto dashboard = awaitResult(f.api().dashboard());
    QVERIFY(dashboard);
    // Only a positive number of tools is required, while the activities must be exactly three.
    QVERIFY(dashboard->kennzahlen.werkzeuge > 0);
    QCOMPARE(dashboard->aktivitaeten.size(), 3);
    const auto profil = awaitResult(
        f.api().huelleLaden<ToolsProfil>(QStringLiteral("tools/v1/profil"),
                                         QStringLiteral("profil"), ToolsAPI::satz<ToolsProfil>()));
    QVERIFY(profil);
    QCOMPARE(profil->anzeigeName(), QStringLiteral("Dana Demo"));
  }

  // Reads the seeded records, so its counts and names are tied to them. A change to the seed has
  // to be carried over here.
  void monitoringFromTheSeed() {
    const auto u = awaitResult(f.api().beaconUeberwachung());
    QVERIFY(u);
    QStringList stati;
    // Turns each status back into its raw text, so that one list comparison covers the decoding,
    // the number of beacons and their order.
    for (const auto &b : u->beacons)
      stati << rohwert(b.status);
    QCOMPARE(stati,
             (QStringList{"aktuell", "veraltet", "nicht_gesehen", "nie", "nicht_zugeordnet"}));
    QCOMPARE(u->beacons.first().quelle, std::optional<QString>(QStringLiteral("tools")));
    QVERIFY(u->beacons.first().letzteSichtung);
    // Compares both counts of the group without a beacon at once: three and zero.
    QCOMPARE(u->ohneBeacon, (BeaconUeberwachung::OhneBeacon{3, 0}));
    QCOMPARE(u->meldungen.size(), 5); // the 40-day-old one is left out
    QCOMPARE(u->vermissteKoffer.size(), 1);
    QCOMPARE(u->vermissteKoffer.first().name, QStringLiteral("Messkoffer"));
    // Comparing with a filled optional also fails if no vehicle was delivered.
    QCOMPARE(u->vermissteKoffer.first().fahrzeug, std::optional<QString>("MU-TK 12"));
  }

  void acknowledgesOnce() {
    // A note of nothing but white space is sent as an explicit null. The key stays in the body.
    QVERIFY(awaitResult(f.api().meldungQuittieren(1, QStringLiteral(" \n "))));
    QCOMPARE(f.lastRequest().json(), (QJsonObject{{QStringLiteral("notiz"), QJsonValue::Null}}));
    // The overview is loaded again, so the acknowledgement is confirmed from the service's records
    // and not from the answer to the request.
    const auto u = awaitResult(f.api().beaconUeberwachung());
    const auto m = std::find_if(u->meldungen.begin(), u->meldungen.end(),
                                [](const BeaconMeldung &x) { return x.id == 1; });
    QVERIFY(m->quittiert && m->quittiertVon && m->quittiertAm);
    // The second attempt on the same message is refused, and the service's own sentence comes
    // through unchanged.
    QCOMPARE(describe(errorOf(awaitResult(f.api().meldungQuittieren(1, QStringLiteral("x"))))),
             QStringLiteral("eingabeAbgelehnt: Die Meldung ist bereits quittiert."));
  }

  // Takes one new beacon through its whole life: add, change, assign, release, deactivate, delete.
  // The steps build on each other through neu->id, so they cannot be reordered freely.
  void managesBeacons() {
    const auto liste = awaitResult(f.api().beaconVerwaltung());
    QVERIFY(liste);
    // Counted before the new beacon is added.
    QCOMPARE(liste->size(), 6);
    QVERIFY(liste->first().zuletztGesehen);

    // Lower case and surrounded by spaces on purpose. The expected body below has it trimmed and
    // in upper case, and " Neu " becomes "Neu".
    const QString uuid = QStringLiteral(" b9407f30-f5f8-466e-aff9-25556b57fe6d ");
    const auto neu =
        awaitResult(f.api().beaconSpeichern(std::nullopt, uuid, 100, 7, QStringLiteral(" Neu ")));
    QVERIFY(neu);
    QCOMPARE(f.lastRequest().method, QByteArray("POST"));
    QCOMPARE(f.lastRequest().json(), (QJsonObject{{"uuid", "B9407F30-F5F8-466E-AFF9-25556B57FE6D"},
                                                  {"major", 100},
                                                  {"minor", 7},
                                                  {"bezeichnung", "Neu"}}));
    QVERIFY(neu->aktiv);
    // The label differs but UUID, major and minor are the same, so the label does not make a
    // beacon distinct.
    QCOMPARE(describe(errorOf(awaitResult(
                 f.api().beaconSpeichern(std::nullopt, uuid, 100, 7, QStringLiteral("x"))))),
             QStringLiteral("eingabeAbgelehnt: Dieser Beacon ist bereits erfasst."));
    // A change sends all four keys, also when nothing changed.
    QVERIFY(awaitResult(f.api().beaconSpeichern(neu->id, uuid, 100, 7, QStringLiteral("Neu"))));
    QCOMPARE(f.lastRequest().method, QByteArray("PATCH"));
    QCOMPARE(f.lastRequest().json().size(), 4);
    // Changing minor from 7 to 1 runs into a beacon that already has this combination. The rule
    // holds for changes as well as for new beacons.
    QCOMPARE(describe(errorOf(awaitResult(
                 f.api().beaconSpeichern(neu->id, uuid, 100, 1, QStringLiteral("Neu"))))),
             QStringLiteral("eingabeAbgelehnt: Dieser Beacon ist bereits erfasst."));

    // One target carries one beacon.
    QCOMPARE(describe(errorOf(
                 awaitResult(f.api().beaconZuordnen(neu->id, QStringLiteral("werkzeug"), 5)))),
             QStringLiteral("eingabeAbgelehnt: Dieses Ziel hat bereits einen Beacon."));
    // Tool 5 was taken, tool 1 is free, so the same call now succeeds.
    const auto zugeordnet =
        awaitResult(f.api().beaconZuordnen(neu->id, QStringLiteral("werkzeug"), 1));
    QVERIFY(zugeordnet && zugeordnet->zuordnung);
    QCOMPARE(f.lastRequest().json().size(), 2);
    // An assigned beacon cannot be deleted. It has to be released first, which the next step does.
    QCOMPARE(describe(errorOf(awaitResult(f.api().beaconLoeschen(neu->id)))),
             QStringLiteral("eingabeAbgelehnt: Der Beacon ist noch zugeordnet."));
    const auto frei = awaitResult(f.api().beaconZuordnen(neu->id, std::nullopt, std::nullopt));
    QVERIFY(frei && !frei->zuordnung);
    // Releasing sends one key, "art" as null. The id is left out altogether, whereas an assignment
    // sends two keys.
    QCOMPARE(f.lastRequest().json(), (QJsonObject{{QStringLiteral("art"), QJsonValue::Null}}));
    QVERIFY(!awaitResult(f.api().beaconAktivSetzen(neu->id, false))->aktiv);
    // Deletion works now because the beacon is released and, unlike beacon 3 below, has no
    // sightings.
    QVERIFY(awaitResult(f.api().beaconLoeschen(neu->id)));

    // A beacon that has been seen stays, released or not.
    QVERIFY(awaitResult(f.api().beaconZuordnen(3, std::nullopt, std::nullopt)));
    // Beacon 3 was released just before, so the assignment can no longer be the reason for the
    // refusal; the sightings are.
    QCOMPARE(
        describe(errorOf(awaitResult(f.api().beaconLoeschen(3)))),
        QStringLiteral("eingabeAbgelehnt: Der Beacon hat bereits Sichtungen. Bitte deaktivieren."));
  }

  // Reads costs for a year, books one, cancels it and loads the report for the same range.
  void costsAndReport() {
    // 00:30 local time on the first of a month is that first day, in the machine's zone.
    const QDateTime von(QDate(2025, 1, 1), QTime(0, 30));
    // The counterpart at the other end of the day. If the dates were converted to UTC, 00:30 at
    // UTC+1 would become 31 December 2024, and 23:00 at UTC-5 would become 1 January 2026. Both
    // ends together catch a shift in either direction.
    const QDateTime bis(QDate(2025, 12, 31), QTime(23, 0));
    const auto ohne = awaitResult(f.api().kosten(von, bis, false));
    QVERIFY(ohne);
    QCOMPARE(f.lastRequest().query.toString(),
             QStringLiteral("von=2025-01-01&bis=2025-12-31&storniert=0"));
    const auto mit = awaitResult(f.api().kosten(von, bis, true));
    // Without this the loop below would also pass on an empty list.
    QVERIFY(!mit->isEmpty());
    // "1" asks for the cancelled items only, "0" for the valid ones only.
    for (const Kostenposten &k : *mit)
      QVERIFY(k.storniert);
    for (const Kostenposten &k : *ohne)
      QVERIFY(!k.storniert);

    KostenEingabe eingabe;
    eingabe.werkzeugID = 1;
    eingabe.art = KostenArt::ersatzteil;
    // An amount as typed, with a decimal comma. It arrives as whole cents: 19 * 100 + 90 = 1990.
    eingabe.betragText = QStringLiteral("19,90");
    eingabe.datum = QDateTime(QDate(2025, 2, 1), QTime(12, 0));
    eingabe.lieferant = QStringLiteral("  Meier ");
    // This call takes the path and the HTTP method from the caller, and the body comes from the
    // input's json().
    const auto neu = awaitResult(
        f.api().kostenpostenSenden(QStringLiteral("tools/v1/kosten"), "POST", *eingabe.json()));
    QVERIFY(neu);
    QCOMPARE(neu->betragCent, qint64(1990));
    QCOMPARE(f.lastRequest().json().value(QStringLiteral("lieferant")).toString(),
             QStringLiteral("Meier"));
    // A blank reason is sent as an empty string, not as null like the blank note in
    // acknowledgesOnce.
    const auto storniert = awaitResult(f.api().kostenStornieren(neu->id, QStringLiteral("   ")));
    QVERIFY(storniert && storniert->storniert);
    QCOMPARE(f.lastRequest().json(), (QJsonObject{{QStringLiteral("grund"), QString()}}));
    const auto bericht = awaitResult(f.api().bericht(von, bis));
    QVERIFY(bericht);
    QCOMPARE(bericht->von, QStringLiteral("2025-01-01"));
    // The report uses the same two dates as the cost list but has no "storniert" filter.
    QCOMPARE(f.lastRequest().query.toString(), QStringLiteral("von=2025-01-01&bis=2025-12-31"));
  }
};

// Supplies a main function with a QCoreApplication, so no display is needed. The moc include below
// is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(VerwaltungsAnfragenTest)
#include "tst_verwaltungsanfragen.moc"
