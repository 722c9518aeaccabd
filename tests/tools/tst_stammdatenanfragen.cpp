// Staff, invitation, role, location and account requests against the fake service.
#include "toolsfixture.h"

namespace {

// Checks ToolsAPI from two sides: a table of statuses and bodies with the outcome text each must
// give, and direct calls whose requests are read back through f.lastRequest(). The table shows
// that the endpoints do not share one rule: the same status can be a success, a rejection or a
// server error depending on the call. The service keeps its data from one test function to the
// next, while init() clears only the recorded requests, so checks on lists allow for entries left
// by earlier cases.
const QByteArray kMitarbeiter = R"({"mitarbeiter":{"id":9,"name":"Neu"}})";

// Each key is the name by which a status row picks its call. The deletion preview and the password
// reset have their paths under /api, the others under /tools/v1.
QMap<QString, Anfrage> anfragen() {
  // Captured by value below, because the call runs after this function has returned.
  const MitarbeiterEingabe person{QStringLiteral("Ana"), QStringLiteral("Roth"), {}};
  return {
      {QStringLiteral("liste"),
       {"GET", QStringLiteral("/tools/v1/mitarbeiter"),
        [](const ToolsAPI &api) {
          return errorOf(awaitResult(api.mitarbeiterListe(QStringLiteral("aktiv"))));
        }}},
      {QStringLiteral("anlegen"),
       {"POST", QStringLiteral("/tools/v1/mitarbeiter"),
        [person](const ToolsAPI &api) {
          return errorOf(awaitResult(api.mitarbeiterAnlegen(person)));
        }}},
      {QStringLiteral("einladen"),
       {"POST", QStringLiteral("/tools/v1/einladungen"),
        [](const ToolsAPI &api) {
          return errorOf(awaitResult(api.einladen(QStringLiteral("A"), QStringLiteral("B"),
                                                  QStringLiteral("a@b.de"),
                                                  QStringLiteral("mitarbeiter"), std::nullopt)));
        }}},
      {QStringLiteral("rollen"),
       {"GET", QStringLiteral("/tools/v1/rollen"),
        [](const ToolsAPI &api) { return errorOf(awaitResult(api.rollen())); }}},
      {QStringLiteral("rolle"),
       {"PUT", QStringLiteral("/tools/v1/rollen/88"),
        [](const ToolsAPI &api) {
          return errorOf(awaitResult(api.rolleSetzen(88, ToolsRolle::verwalter)));
        }}},
      {QStringLiteral("zugang entfernen"),
       {"DELETE", QStringLiteral("/tools/v1/rollen/88"),
        [](const ToolsAPI &api) {
          // Removal uses the same path as setting a role; only the method differs, and no role is
          // given.
          return errorOf(
              awaitResult(api.rolleSenden(88, QByteArrayLiteral("DELETE"), std::nullopt)));
        }}},
      {QStringLiteral("standorte"),
       {"GET", QStringLiteral("/tools/v1/standorte"),
        [](const ToolsAPI &api) {
          return errorOf(awaitResult(api.standorte(QStringLiteral("aktiv"))));
        }}},
      {QStringLiteral("loeschvorschau"),
       {"GET", QStringLiteral("/api/account/deletion"),
        [](const ToolsAPI &api) { return errorOf(awaitResult(api.kontoLoeschVorschau())); }}},
      {QStringLiteral("passwort"),
       {"POST", QStringLiteral("/api/forgot-password"),
        [](const ToolsAPI &api) {
          return errorOf(awaitResult(api.passwortVergessen(QStringLiteral("a@b.de"))));
        }}},
  };
}

} // namespace

class StammdatenAnfragenTest : public QObject {
  Q_OBJECT
  ToolsFixture f;

private Q_SLOTS:
  void initTestCase() { f.start("tst_stammdatenanfragen"); }
  // Leaves the service's data alone and empties just the list of requests.
  void init() { f.service.clearReceived(); }

  void statusRules_data() {
    statusColumns();
    const auto row = &statusRow;
    // Prefix of the outcomes that count as a rejected input; the rows add the server's text or the
    // fallback.
    const QString abgelehnt = QStringLiteral("eingabeAbgelehnt: ");
    // The body is valid JSON, but without the member "mitarbeiter" it must not pass for an empty
    // list.
    row("staff without member", "liste", 200, R"({"leute":[]})",
        QStringLiteral("serverfehler: Die Antwort des Servers konnte nicht gelesen werden."));
    // One incomplete record fails the whole list; it is not skipped.
    row("staff record incomplete", "liste", 200, R"({"mitarbeiter":[{"id":1}]})",
        QStringLiteral("serverfehler: Die Antwort des Servers konnte nicht gelesen werden."));
    row("create 201", "anlegen", 201, kMitarbeiter, QStringLiteral("ok"));
    row("create 201 undecodable", "anlegen", 201, "{}",
        QStringLiteral("serverfehler: Serverfehler (201)."));
    row("create 422 text", "anlegen", 422, R"({"error":"Nummer vergeben."})",
        abgelehnt + QStringLiteral("Nummer vergeben."));
    // A code without a text is not shown to the user; the fallback sentence takes its place.
    row("create 422 code only", "anlegen", 422, R"({"code":"duplicate"})",
        abgelehnt + QStringLiteral("Die Eingaben wurden vom Server abgelehnt."));
    row("create 403", "anlegen", 403, "",
        QStringLiteral("keineBerechtigung: Keine Berechtigung für TELMOKAR Tools."));
    row("invite 409 text", "einladen", 409, R"({"error":"Schon eingeladen."})",
        abgelehnt + QStringLiteral("Schon eingeladen."));
    // The fallback for invitations and roles speaks of a change, the one for a new staff member of
    // inputs, so the two are not interchangeable.
    row("invite 409 empty", "einladen", 409, "",
        abgelehnt + QStringLiteral("Die Änderung wurde vom Server abgelehnt."));
    // The id arrives as text and is accepted because it reads as a number; the next row has "x"
    // and fails.
    row("roles 200", "rollen", 200, R"({"rollen":[{"benutzer_id":"5","rolle":"chef"}]})",
        QStringLiteral("ok"));
    row("roles bad id", "rollen", 200, R"({"rollen":[{"benutzer_id":"x"}]})",
        QStringLiteral("serverfehler: Die Antwort des Servers konnte nicht gelesen werden."));
    // An empty body is enough: the outcome of setting a role rests on the status.
    row("role 200", "rolle", 200, "", QStringLiteral("ok"));
    // Here 201 is an error, although it is the success status for a new staff member.
    row("role 201", "rolle", 201, "", QStringLiteral("serverfehler: Serverfehler (201)."));
    // For a role, 409 is a server error and its text is dropped, whereas an invitation shows the
    // text of a 409 as a rejection.
    row("role 409", "rolle", 409, R"({"error":"x"})",
        QStringLiteral("serverfehler: Serverfehler (409)."));
    row("role 422 empty", "rolle", 422, "",
        abgelehnt + QStringLiteral("Die Änderung wurde vom Server abgelehnt."));
    // Even 204 fails for a removal, while the password reset below accepts it.
    row("removal 204", "zugang entfernen", 204, "",
        QStringLiteral("serverfehler: Serverfehler (204)."));
    row("locations without member", "standorte", 200, "{}",
        QStringLiteral("serverfehler: Die Antwort des Servers konnte nicht gelesen werden."));
    // An array at the top level still counts as a readable preview.
    row("preview array", "loeschvorschau", 200, "[]", QStringLiteral("ok"));
    row("preview 403 text", "loeschvorschau", 403, R"({"error":"Nur der Inhaber."})",
        abgelehnt + QStringLiteral("Nur der Inhaber."));
    // For the preview even a 500 becomes a rejection with a fallback sentence; the password reset
    // reports the same status as a server error.
    row("preview 500", "loeschvorschau", 500, "",
        abgelehnt + QStringLiteral("Die Löschung ist gerade nicht möglich."));
    // 401 is the exception among the preview's failures: it means not signed in, whatever text
    // comes with it.
    row("preview 401 drops text", "loeschvorschau", 401, R"({"error":"x"})",
        QStringLiteral("nichtAngemeldet: Nicht angemeldet."));
    row("reset 204", "passwort", 204, "", QStringLiteral("ok"));
    row("reset 403", "passwort", 403, R"({"error":"x"})",
        QStringLiteral("keineBerechtigung: Keine Berechtigung für TELMOKAR Tools."));
    row("reset 500", "passwort", 500, "", QStringLiteral("serverfehler: Serverfehler (500)."));
  }
  void statusRules() { f.checkStatusRow(anfragen()); }

  // The invitation itself succeeds in each row; the answer only tells whether the mail was sent.
  // Just a JSON true counts as sent, and a missing member, a number or a body that is not JSON
  // gives false instead of an error.
  void invitationAnswer_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("versendet");
    QTest::newRow("true") << QByteArray(R"({"mail_versendet":true})") << true;
    QTest::newRow("false") << QByteArray(R"({"mail_versendet":false})") << false;
    QTest::newRow("empty") << QByteArray("{}") << false;
    QTest::newRow("not json") << QByteArray("ok") << false;
    QTest::newRow("number") << QByteArray(R"({"mail_versendet":1})") << false;
  }
  void invitationAnswer() {
    QFETCH(QByteArray, body);
    QFETCH(bool, versendet);
    // Must come before the call, because it sets the answer to the next matching request.
    f.service.scriptNext("POST", QStringLiteral("/tools/v1/einladungen"),
                         fake::Response::raw(201, body, "application/json"));
    const auto ergebnis =
        awaitResult(f.api().einladen(QStringLiteral("A"), QStringLiteral("B"),
                                     QStringLiteral("a@b.de"), QStringLiteral("verwalter"), 7));
    QCOMPARE(ergebnis.value(), versendet);
    QCOMPARE(f.lastRequest().json().value(QStringLiteral("mitarbeiter_id")).toInteger(), qint64(7));
  }

  // One sequence in which later steps use the ids of earlier ones: the new staff member is
  // archived, reactivated and assigned, and the new location is changed and then archived.
  void staffAndLocations() {
    const auto aktiv = awaitResult(f.api().mitarbeiterListe(QStringLiteral("aktiv")));
    QVERIFY(aktiv && !aktiv->isEmpty());
    QCOMPARE(f.lastRequest().query.toString(), QStringLiteral("status=aktiv"));
    QVERIFY(awaitResult(f.api().mitarbeiterAuswahl()));
    // The selection list sends no status filter, unlike the staff list above.
    QVERIFY(f.lastRequest().query.isEmpty());
    const auto neu = awaitResult(
        f.api().mitarbeiterAnlegen({QStringLiteral(" Ana "), QStringLiteral("Roth\n"), {}}));
    QVERIFY(neu);
    // Compares the whole body, so an additional key would fail too. The spaces and the line break
    // around the names are gone, and the empty staff number is sent as an empty string.
    QCOMPARE(f.lastRequest().json(),
             (QJsonObject{{QStringLiteral("vorname"), QStringLiteral("Ana")},
                          {QStringLiteral("nachname"), QStringLiteral("Roth")},
                          {QStringLiteral("personalnummer"), QString()}}));
    // The flag chooses the direction: false archives, true reactivates.
    const auto archiviert = awaitResult(f.api().mitarbeiterArchivieren(neu->id, false));
    QCOMPARE(archiviert->aktiv, std::optional<bool>(false));
    // Archiving sends no content type.
    QVERIFY(f.lastRequest().header("content-type").isEmpty());
    QVERIFY(awaitResult(f.api().mitarbeiterArchivieren(neu->id, true)));
    QVERIFY(f.lastRequest().path.endsWith(QStringLiteral("/reaktivieren")));
    QVERIFY(awaitResult(f.api().benutzerZuordnen(neu->id, std::nullopt)));
    // Both checks together demand the key with an explicit null, which is how an assignment is
    // removed.
    QVERIFY(f.lastRequest().json().contains(QStringLiteral("benutzer_id")));
    QVERIFY(f.lastRequest().json().value(QStringLiteral("benutzer_id")).isNull());
    QVERIFY(awaitResult(f.api().einladen(QStringLiteral("A"), QStringLiteral("B"),
                                         QStringLiteral("a@b.de"), QStringLiteral("mitarbeiter"),
                                         std::nullopt)));
    // The call has five arguments but the body four members: an absent staff id is left out here,
    // not sent as null.
    QCOMPARE(f.lastRequest().json().size(), 4);

    const auto standort = awaitResult(
        f.api().standortAnlegen({QStringLiteral(" Halle 2 "), StandortArt::werkstatt, {}, {}}));
    QVERIFY(standort);
    QCOMPARE(standort->art, StandortArt::werkstatt);
    QVERIFY(awaitResult(f.api().standortAendern(
        standort->id, {QStringLiteral("Halle 3"), StandortArt::lager, {}, {}})));
    QVERIFY(awaitResult(f.api().standortArchivieren(standort->id, false)));
    const auto archivierte = awaitResult(f.api().standorte(QStringLiteral("archiviert")));
    // The location archived just above is one of them, so at least one more must be in the list.
    QVERIFY(archivierte && archivierte->size() >= 2);
    const auto werkzeuge = awaitResult(f.api().standortWerkzeuge(1));
    QVERIFY(werkzeuge && !werkzeuge->isEmpty());
  }

  void rolesWithTheirOwnRules() {
    const auto zugaenge = awaitResult(f.api().rollen());
    QVERIFY(zugaenge);
    // The seed's three accesses come first; an invitation of an earlier case adds one.
    QVERIFY(zugaenge->size() >= 3);
    QCOMPARE(zugaenge->at(2).benutzerID, qint64(91)); // delivered as text
    QVERIFY(awaitResult(f.api().rolleSetzen(88, ToolsRolle::verwalter)));
    QCOMPARE(f.lastRequest().json().value(QStringLiteral("rolle")).toString(),
             QStringLiteral("verwalter"));
    // The same call that worked for 88 is rejected for this id, and the outcome carries a specific
    // text instead of the general fallback.
    const auto eigener = awaitResult(f.api().rolleSetzen(42, ToolsRolle::mitarbeiter));
    QCOMPARE(describe(errorOf(eigener)),
             QStringLiteral("eingabeAbgelehnt: Dieser Zugang kann nicht geändert werden."));
  }

  void resetMailCarriesNoToken() {
    // Made without a token, since whoever forgot the password cannot sign in; the request must
    // still succeed.
    QVERIFY(awaitResult(
        f.api(std::nullopt).passwortVergessen(QStringLiteral("demo@telmokar.example"))));
    QVERIFY(f.lastRequest().apiKey().isEmpty());
    QVERIFY(f.lastRequest().header("accept").isEmpty());
    QCOMPARE(f.lastRequest().header("content-type"), QByteArray("application/json"));
    // The other way round: a token is given but the first argument is missing, and the call must
    // fail.
    QVERIFY(!awaitResult(
        ToolsAPI(std::nullopt, f.token, f.network).passwortVergessen(QStringLiteral("a@b.de"))));
  }

  // The settings page deletes the account with the tools token it holds.
  void accountDeletionWithToolsToken() {
    // Uses an account of its own, because the test ends by deleting it.
    const QString token = fake::issueToken(f.service, QStringLiteral("werkstatt@telmokar.example"),
                                           fake::TokenKind::Tools);
    const ToolsAPI api = f.api(token);
    const auto vorschau = awaitResult(api.kontoLoeschVorschau());
    QVERIFY(vorschau);
    // The deletion needs this text from the preview, so the preview has to be fetched first.
    const QString bestaetigung = vorschau->value(QStringLiteral("confirmation")).toString();
    QVERIFY(!bestaetigung.isEmpty());
    // The confirmation is right and only the password is wrong. The attempt must leave account and
    // token intact, as the next call uses both.
    const auto falsch = awaitResult(api.kontoLoeschen(QStringLiteral("falsch"), bestaetigung));
    QCOMPARE(describe(errorOf(falsch)),
             QStringLiteral("keineBerechtigung: Keine Berechtigung für TELMOKAR Tools."));
    QVERIFY(awaitResult(api.kontoLoeschen(QStringLiteral("nur-werkzeuge-1"), bestaetigung)));
    // The call that succeeded at the start now fails with the same token, which shows that the
    // token ended with the account.
    QCOMPARE(describe(errorOf(awaitResult(api.kontoLoeschVorschau()))),
             QStringLiteral("nichtAngemeldet: Nicht angemeldet."));
  }
};

QTEST_GUILESS_MAIN(StammdatenAnfragenTest)
#include "tst_stammdatenanfragen.moc"
