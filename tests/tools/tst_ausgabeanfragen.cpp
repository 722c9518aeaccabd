// Issue and return requests against the fake service.
#include "toolsfixture.h"

namespace {

// Body of one open issue, which the rows of statusRules_data wrap as "ausgabe" or as a list entry.
// The text "offen" occurs in it once, and the row with the bad status relies on that when it swaps
// the word for "weg".
const QByteArray kAusgabe =
    R"({"id":1,"status":"offen","werkzeug":{"id":7,"name":"B"},"mitarbeiter":{"id":2,"name":"T"},"quelle":"manuell","ausgegeben_am":"2025-01-01 08:00:00","ueberfaellig":false})";
// The row that uses this expects "ok" although ausgegeben_am is just "x" and werkzeuge is empty,
// so reading a case issue must not depend on a parsable time or on listed tools.
const QByteArray kKofferAusgabe =
    R"({"id":3,"status":"offen","koffer":{"id":1,"name":"K"},"mitarbeiter":{"id":2,"name":"T"},"ausgegeben_am":"x","werkzeuge":[]})";

// Smallest input for an issue. In the status rows the reply is given by the row, so the two IDs
// serve to build the request and do not decide the outcome.
AusgabeEingabe ausgabeEingabe() {
  AusgabeEingabe e;
  e.werkzeugID = 1;
  e.mitarbeiterID = 1;
  return e;
}

// Case 1 for employee 2. caseIssueAndReturn later lists the issues of employee 2, so changing the
// ID here would leave that test looking at the wrong person.
KofferAusgabeEingabe kofferEingabe() {
  KofferAusgabeEingabe e;
  e.kofferID = 1;
  e.mitarbeiterID = 2;
  return e;
}

// Keyed by the second column of the rows in statusRules_data. Each entry pairs the expected method
// and path with a call that yields the error of its result; the ID in the path has to match the
// argument in the lambda, as 1 does in ausgaben/1/rueckgabe and zuruecknehmen(1, ...).
QMap<QString, Anfrage> anfragen() {
  return {
      {QStringLiteral("liste"),
       {"GET", QStringLiteral("/tools/v1/ausgaben"),
        [](const ToolsAPI &api) {
          return errorOf(awaitResult(api.ausgaben(AusgabeFilter::offen)));
        }}},
      {QStringLiteral("ausgeben"),
       {"POST", QStringLiteral("/tools/v1/ausgaben"),
        [](const ToolsAPI &api) { return errorOf(awaitResult(api.ausgeben(ausgabeEingabe()))); }}},
      {QStringLiteral("zuruecknehmen"),
       {"POST", QStringLiteral("/tools/v1/ausgaben/1/rueckgabe"),
        [](const ToolsAPI &api) {
          return errorOf(awaitResult(api.zuruecknehmen(1, {RueckgabeZustand::einwandfrei, {}})));
        }}},
      {QStringLiteral("koffer ausgeben"),
       {"POST", QStringLiteral("/tools/v1/koffer/1/ausgabe"),
        [](const ToolsAPI &api) {
          // The case ID is given twice, as argument and inside the input. The argument belongs to
          // the path, and caseIssueAndReturn checks that the body carries no koffer_id.
          return errorOf(awaitResult(api.kofferAusgeben(1, kofferEingabe())));
        }}},
      {QStringLiteral("koffer zuruecknehmen"),
       {"POST", QStringLiteral("/tools/v1/koffer/1/rueckgabe"),
        [](const ToolsAPI &api) {
          // No parts are added, because the rows with this key are about how the reply is read and
          // not about what was sent.
          KofferRueckgabeEingabe e;
          e.kofferAusgabeID = 3;
          return errorOf(awaitResult(api.kofferZuruecknehmen(1, e)));
        }}},
      {QStringLiteral("stornieren"),
       {"POST", QStringLiteral("/tools/v1/ausgaben/1/stornieren"),
        [](const ToolsAPI &api) {
          // The last argument picks the kind of issue: false goes to ausgaben, true to
          // kofferausgaben, as correctionsSendTheirValues shows.
          return errorOf(awaitResult(api.ausgabeStornieren(1, QStringLiteral("Irrtum"), false)));
        }}},
  };
}

} // namespace

// Works in two ways: statusRules checks how a given status and body turn into a result or an error
// text, while the other tests let the fake service answer from its own state. The fixture lives as
// long as the class and init does not restore that state, so a test that needs a known start has
// to set it itself.
class AusgabeAnfragenTest : public QObject {
  Q_OBJECT
  ToolsFixture f;
  // The service's issues as they were before the first test ran; the blocking test puts them back
  // around each row.
  QJsonObject m_ausgabenStart;

private Q_SLOTS:
  void initTestCase() {
    f.start("tst_ausgabeanfragen");
    // Assigning to a value takes a copy. Later changes made through the reference that state()
    // hands out therefore do not reach it.
    m_ausgabenStart = f.service.state(QStringLiteral("toolsissues"));
  }
  void init() { f.service.clearReceived(); }

  // Columns are row name, key in anfragen(), status, reply body and expected description.
  // "eingabeAbgelehnt" marks a refusal with a text for the user, "serverfehler" a reply that is
  // unexpected or unreadable. The same status can fall on either side depending on the request, so
  // the rows are kept per request.
  void statusRules_data() {
    statusColumns();
    const auto row = &statusRow;
    const QString abgelehnt = QStringLiteral("eingabeAbgelehnt: ");
    row("list 200", "liste", 200, R"({"ausgaben":[]})", QStringLiteral("ok"));
    // The inner QByteArray is a copy, since replace changes the object it is called on. One entry
    // with an unknown status fails the whole list; it is not dropped silently.
    row("list bad status inside", "liste", 200,
        QByteArray(R"({"ausgaben":[)") + QByteArray(kAusgabe).replace("offen", "weg") + "]}",
        QStringLiteral("serverfehler: Die Antwort des Servers konnte nicht gelesen werden."));
    row("issue 201", "ausgeben", 201, "{\"ausgabe\":" + kAusgabe + ",\"wiederholt\":true}",
        QStringLiteral("ok"));
    // A 200 counts as success for an issue, so a body without "ausgabe" is reported as unreadable.
    // The next row shows the difference for 201, where a body that does not decode is reported by
    // its status.
    row("issue 200 undecodable", "ausgeben", 200, "{}",
        QStringLiteral("serverfehler: Die Antwort des Servers konnte nicht gelesen werden."));
    row("issue 201 wiederholt not a flag", "ausgeben", 201,
        "{\"ausgabe\":" + kAusgabe + ",\"wiederholt\":1}",
        QStringLiteral("serverfehler: Serverfehler (201)."));
    row("issue 409 text", "ausgeben", 409, R"({"error":"Schon weg."})",
        abgelehnt + QStringLiteral("Schon weg."));
    row("issue 422 fallback", "ausgeben", 422, "",
        abgelehnt + QStringLiteral("Die Ausgabe wurde vom Server abgelehnt."));
    // An empty string is still a text and is shown as it is, which leaves the bare prefix. A null,
    // in the next row, counts as no text and brings the fallback sentence.
    row("issue empty error text", "ausgeben", 400, R"({"error":""})", abgelehnt);
    row("issue null error text", "ausgeben", 400, R"({"error":null})",
        abgelehnt + QStringLiteral("Die Ausgabe wurde vom Server abgelehnt."));
    row("issue 403", "ausgeben", 403, "",
        abgelehnt + QStringLiteral("Keine Berechtigung für diese Ausgabe."));
    row("issue 404 prefers text", "ausgeben", 404, R"({"error":"Mitarbeiter archiviert."})",
        abgelehnt + QStringLiteral("Mitarbeiter archiviert."));
    row("issue 404 fallback", "ausgeben", 404, "",
        abgelehnt + QStringLiteral("Werkzeug oder Mitarbeiter nicht gefunden."));
    // For an issue a 503 is a server error and its text is ignored. A return and a case issue
    // treat 503 as a refusal, as their rows below show.
    row("issue 503 not a rejection", "ausgeben", 503, R"({"error":"x"})",
        QStringLiteral("serverfehler: Serverfehler (503)."));
    row("return 200", "zuruecknehmen", 200, "{\"ausgabe\":" + kAusgabe + "}", QStringLiteral("ok"));
    // Same readable body as the row before, yet a return accepts 200 and not 201.
    row("return 201", "zuruecknehmen", 201, "{\"ausgabe\":" + kAusgabe + "}",
        QStringLiteral("serverfehler: Serverfehler (201)."));
    row("return 503", "zuruecknehmen", 503, "",
        abgelehnt + QStringLiteral("Die Rückgabe wurde nicht gespeichert."));
    // Unlike the 404 of an issue, this one keeps its fixed sentence even when the service sends a
    // text.
    row("return 404 ignores text", "zuruecknehmen", 404, R"({"error":"x"})",
        abgelehnt + QStringLiteral("Ausgabe nicht gefunden."));
    row("case issue 201", "koffer ausgeben", 201, "{\"koffer_ausgabe\":" + kKofferAusgabe + "}",
        QStringLiteral("ok"));
    row("case issue 201 undecodable", "koffer ausgeben", 201, "{}",
        QStringLiteral("serverfehler: Serverfehler (201)."));
    // Without an "error" the fallback sentence leads, then come the names. Brackets hold the
    // holder and the missing mark: Bohrer has both and reads "Bohrer (bei Tim, fehlt)", Zange has
    // neither and stands alone.
    row("case issue listing tools", "koffer ausgeben", 409,
        R"({"teile":[{"name":"Bohrer","mitarbeiter":"Tim","fehlt_gemeldet":true},{"name":"Zange"}]})",
        abgelehnt +
            QStringLiteral("Der Koffer wurde nicht ausgegeben.: Bohrer (bei Tim, fehlt), Zange"));
    // A "teile" that is present but empty still hides "werkzeuge", so Bohrer is not named and the
    // service's own text stands without a list.
    row("case issue empty teile wins", "koffer ausgeben", 422,
        R"({"error":"Nein.","teile":[],"werkzeuge":[{"name":"Bohrer"}]})",
        abgelehnt + QStringLiteral("Nein."));
    // With no "teile" the names come from "werkzeuge". Bohrer is reported missing but has no
    // holder, and then the missing mark is left out as well.
    row("case issue werkzeuge", "koffer ausgeben", 503,
        R"({"werkzeuge":[{"name":"Bohrer","fehlt_gemeldet":true},{"name":"Säge","mitarbeiter":"Ana","fehlt_gemeldet":false}]})",
        abgelehnt + QStringLiteral("Der Koffer wurde nicht ausgegeben.: Bohrer, Säge (bei Ana)"));
    // One entry without a name spoils the whole body: even the readable "Nein." is lost and the
    // fallback sentence appears.
    row("case issue tool without name", "koffer ausgeben", 400,
        R"({"error":"Nein.","teile":[{"mitarbeiter":"Tim"}]})",
        abgelehnt + QStringLiteral("Der Koffer wurde nicht ausgegeben."));
    row("case issue 404 fallback", "koffer ausgeben", 404, "",
        abgelehnt + QStringLiteral("Koffer oder Mitarbeiter nicht gefunden."));
    // A case return takes its names from "nicht_erfasst" and joins them to its own fallback
    // sentence in the same style.
    row("case return names missing", "koffer zuruecknehmen", 422,
        R"({"nicht_erfasst":[{"name":"Bohrer"},{"name":"Zange"}]})",
        abgelehnt + QStringLiteral("Die Kofferrückgabe wurde nicht gespeichert.: Bohrer, Zange"));
    row("case return empty list", "koffer zuruecknehmen", 409,
        R"({"error":"Nein.","nicht_erfasst":[]})", abgelehnt + QStringLiteral("Nein."));
    row("case return 404", "koffer zuruecknehmen", 404, R"({"error":"x"})",
        abgelehnt + QStringLiteral("Koffer nicht gefunden."));
    row("case return 201", "koffer zuruecknehmen", 201, "{}",
        QStringLiteral("serverfehler: Serverfehler (201)."));
    row("cancel 409", "stornieren", 409, "",
        abgelehnt + QStringLiteral("Die Änderung wurde vom Server abgelehnt."));
    // Cancelling accepts 201 with an empty body, so success must not depend on anything in the
    // reply.
    row("cancel 201", "stornieren", 201, "", QStringLiteral("ok"));
  }
  void statusRules() { f.checkStatusRow(anfragen()); }

  // Compares the query as one string, which fixes the order of the parameters as well as their
  // values. An omitted ID leaves its parameter out, and the arguments 1, 2 are employee first,
  // then tool.
  void listQueryOrder() {
    QVERIFY(awaitResult(f.api().ausgaben(AusgabeFilter::alle)));
    QCOMPARE(f.lastRequest().query.toString(), QStringLiteral("status=alle"));
    QVERIFY(awaitResult(f.api().ausgaben(AusgabeFilter::ueberfaellig, 1, 2)));
    QCOMPARE(f.lastRequest().query.toString(),
             QStringLiteral("status=ueberfaellig&mitarbeiter_id=1&werkzeug_id=2"));
    QVERIFY(awaitResult(f.api().kofferAusgaben()));
    QVERIFY(f.lastRequest().query.isEmpty());
  }

  // Sends one input object twice, so both requests carry the same vorgangID and the second must
  // come back with the first issue's ID instead of a new one. That issue is then returned.
  void issueRepeatAndReturn() {
    AusgabeEingabe e;
    e.werkzeugID = 4;
    e.mitarbeiterID = 2;
    const auto erste = awaitResult(f.api().ausgeben(e));
    QVERIFY(erste);
    const auto zweite = awaitResult(f.api().ausgeben(e)); // same process key: the service repeats
    QCOMPARE(zweite->id, erste->id);
    QCOMPARE(f.lastRequest().json().value(QStringLiteral("vorgang_id")).toString(),
             vorgangText(e.vorgangID));
    const auto zurueck = awaitResult(
        f.api().zuruecknehmen(erste->id, {RueckgabeZustand::einwandfrei, QStringLiteral(" ok ")}));
    QVERIFY(zurueck);
    QCOMPARE(zurueck->status, Ausgabe::Status::zurueckgegeben);
    // The whole body is compared, so an extra field would fail too. It shows einwandfrei sent as
    // "gut" and the note " ok " sent trimmed. The outer brackets keep the commas of the braces
    // from splitting the macro's arguments.
    QCOMPARE(f.lastRequest().json(),
             (QJsonObject{{QStringLiteral("zustand"), QStringLiteral("gut")},
                          {QStringLiteral("notiz"), QStringLiteral("ok")}}));
  }

  // Walks a case through issue, listing and return, each step using what the one before it
  // produced.
  void caseIssueAndReturn() {
    const auto ergebnis = awaitResult(f.api().kofferAusgeben(1, kofferEingabe()));
    QVERIFY(ergebnis);
    QVERIFY(!f.lastRequest().json().contains(QStringLiteral("koffer_id")));
    const auto liste = awaitResult(f.api().kofferAusgaben(2));
    QVERIFY(liste && !liste->isEmpty());
    // The filter is alle, and the ID of the new case issue tells its tools apart from other issues
    // of the same employee.
    const auto [offen, erledigt] = KofferRueckgabeEingabe::teileVorbereiten(
        *awaitResult(f.api().ausgaben(AusgabeFilter::alle, 2)), ergebnis->kofferAusgabe.id);
    QVERIFY(!offen.isEmpty());
    KofferRueckgabeEingabe rueckgabe;
    rueckgabe.kofferAusgabeID = ergebnis->kofferAusgabe.id;
    for (const Ausgabe &a : offen)
      rueckgabe.teile.append({a, KofferKontrolle::fehlt(), {}});
    // Each open tool starts as missing and the first is then changed to damaged. first() needs a
    // non-empty list, which the check on offen guarantees. Damaged counts as returned: with three
    // open tools the service reports 1 returned and 2 missing.
    rueckgabe.teile.first().kontrolle = KofferKontrolle::mit(RueckgabeZustand::beschaedigt);
    const auto zurueck = awaitResult(f.api().kofferZuruecknehmen(1, rueckgabe));
    QVERIFY(zurueck);
    QCOMPARE(zurueck->zurueckgegeben, qint64(1));
    QCOMPARE(zurueck->fehlend.size(), offen.size() - 1);
  }

  // A case goes out whole: any active tool of it that is out blocks the issue, required or
  // not; an archived one that is out blocks nothing, as the case issue dialog shows.
  void caseIssueBlockedByAnyActiveToolOut_data() {
    QTest::addColumn<qint64>("koffer");
    QTest::addColumn<qint64>("ausgegeben"); // the tool out on an open issue, 0: none
    // Name of the tool the refusal has to mention; empty means the case must go out.
    QTest::addColumn<QString>("gesperrtDurch");
    QTest::newRow("nothing out") << qint64(1) << qint64(0) << QString();
    QTest::newRow("optional active tool out")
        << qint64(1) << qint64(3) << QStringLiteral("Laser-Entfernungsmesser");
    QTest::newRow("required tool out")
        << qint64(1) << qint64(1) << QStringLiteral("Akku-Bohrschrauber");
    QTest::newRow("archived tool out") << qint64(4) << qint64(6) << QString();
  }
  void caseIssueBlockedByAnyActiveToolOut() {
    QFETCH(qint64, koffer);
    QFETCH(qint64, ausgegeben);
    QFETCH(QString, gesperrtDurch);
    // A reference into the service, so assigning to it changes what the service answers from.
    // Resetting it first removes issues left by earlier tests, which could block case 1 for
    // another reason.
    QJsonObject &stand = f.service.state(QStringLiteral("toolsissues"));
    stand = m_ausgabenStart;
    if (ausgegeben) {
      // toArray gives a copy, so the extended array has to be inserted again below.
      QJsonArray ausgaben = stand.value(QStringLiteral("ausgaben")).toArray();
      ausgaben.append(QJsonObject{
          {QStringLiteral("id"), 900},
          {QStringLiteral("status"), QStringLiteral("offen")},
          {QStringLiteral("werkzeug"), QJsonObject{{QStringLiteral("id"), ausgegeben}}},
          {QStringLiteral("mitarbeiter"),
           QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("name"), QStringLiteral("T")}}},
          {QStringLiteral("ausgegeben_am"), QStringLiteral("2025-01-01 08:00:00")},
          {QStringLiteral("ueberfaellig"), false}});
      stand.insert(QStringLiteral("ausgaben"), ausgaben);
    }
    KofferAusgabeEingabe e = kofferEingabe();
    e.kofferID = koffer;
    const auto ergebnis = awaitResult(f.api().kofferAusgeben(koffer, e));
    if (gesperrtDurch.isEmpty()) {
      QVERIFY2(ergebnis, qPrintable(describe(errorOf(ergebnis))));
      // Left-out tools are allowed if archived. An empty list passes as well, as nothing needs to
      // be left out when no tool of the case is archived.
      for (const auto &n : ergebnis->nichtAusgegeben)
        QCOMPARE(n.grund, QStringLiteral("archiviert"));
    } else {
      const QString fehler = describe(errorOf(ergebnis));
      QVERIFY2(fehler.startsWith(QStringLiteral("eingabeAbgelehnt: ")), qPrintable(fehler));
      // The holder "T" comes from the issue added above, so the refusal must name both the tool
      // and who has it.
      QVERIFY2(fehler.contains(gesperrtDurch + QStringLiteral(" (bei T)")), qPrintable(fehler));
    }
    stand = m_ausgabenStart;
  }

  void correctionsSendTheirValues() {
    QVERIFY(awaitResult(f.api().faelligkeitSetzen(1, std::nullopt, false)));
    // Clearing the due date sends the key with an explicit null. The check for the key keeps this
    // apart from a body that simply omits it.
    QVERIFY(f.lastRequest().json().value(QStringLiteral("faellig_am")).isNull());
    QVERIFY(f.lastRequest().json().contains(QStringLiteral("faellig_am")));
    QCOMPARE(f.lastRequest().path, QStringLiteral("/tools/v1/ausgaben/1/faelligkeit"));
    QVERIFY(awaitResult(f.api().faelligkeitSetzen(1, QStringLiteral("2030-01-31"), false)));
    QCOMPARE(f.lastRequest().json().value(QStringLiteral("faellig_am")).toString(),
             QStringLiteral("2030-01-31"));
    // No case issue 99 is expected to exist, so the call ends in an error; the path can still be
    // checked because the request was sent.
    const auto storno = awaitResult(f.api().ausgabeStornieren(99, QStringLiteral("Irrtum"), true));
    QCOMPARE(f.lastRequest().path, QStringLiteral("/tools/v1/kofferausgaben/99/stornieren"));
    QCOMPARE(describe(errorOf(storno)), QStringLiteral("nichtGefunden: Werkzeug nicht gefunden"));
  }
};

QTEST_GUILESS_MAIN(AusgabeAnfragenTest)
#include "tst_ausgabeanfragen.moc"
