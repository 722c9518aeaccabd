// The tool form: messages beside the fields, the bodies of create and edit, rights, the
// service's refusals, and Return while a save runs.
#include "inventarfixture.h"
#include "designkit/buttons.h"
#include "tools/inventory/werkzeuganlegenview.h"

#include <QLineEdit>
#include <QPlainTextEdit>

using Feld = WerkzeugEingabe::Feld;

namespace {

// The number 3 ends up in the PATCH path the tests look for. The serial number is left unset, so
// the edit form also has to cope with a missing value.
Werkzeug vorhanden() {
  Werkzeug w;
  w.id = 3;
  w.name = QStringLiteral("Laser-Entfernungsmesser");
  w.typ = QStringLiteral("Messgerät");
  w.hersteller = QStringLiteral("Lumetra");
  return w;
}

} // namespace

class TestWerkzeugFormular : public QObject {
  Q_OBJECT

  InventarFixture f;
  // Filled by the form's success callback. An empty list therefore means that no save has gone
  // through.
  QList<Werkzeug> angelegt;

  std::unique_ptr<QWidget> fenster;
  // Without a record the form creates a tool, with one it edits that tool. The window owns the
  // form and a further call replaces both. A QPointer is returned because the form deletes itself
  // after a save, and tests check for that.
  QPointer<WerkzeugAnlegenView> sheet(std::optional<Werkzeug> werkzeug = std::nullopt) {
    fenster = std::make_unique<QWidget>();
    auto *view = new WerkzeugAnlegenView(
        std::move(werkzeug), *f.sitzung, [this](const Werkzeug &w) { angelegt << w; },
        fenster.get());
    fenster->show();
    view->show();
    return view;
  }
  int posts() const { return f.anfragen("POST", QStringLiteral("/tools/v1/werkzeuge")); }

private Q_SLOTS:
  void initTestCase() {
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    f.start("tst_werkzeugformular");
  }
  void init() {
    f.anmelden();
    angelegt.clear();
  }
  void cleanup() {
    // The form was built on the session, so it is destroyed before the fixture shuts down.
    fenster.reset();
    f.ende();
  }

  // The save button is disabled without a name, but Return in another field still tries to save.
  // That attempt brings up the message and moves the focus to the name. An untouched form shows no
  // message, and three typed spaces do not count as a name.
  void returnWithoutNameShowsItsMessageAndFocusesIt() {
    auto view = sheet();
    QVERIFY(!view->speichernKnopf()->isEnabled());
    QVERIFY(!view->speichernKnopf()->toolTip().isEmpty());
    QVERIFY(!view->feldMeldung(Feld::name));
    view->feld(Feld::typ)->setFocus();
    QTest::keyClick(view->feld(Feld::typ), Qt::Key_Return);
    QCOMPARE(view->feldMeldung(Feld::name), std::optional<QString>(QStringLiteral("Bitte einen Namen eingeben.")));
    QTRY_VERIFY(view->feld(Feld::name)->hasFocus() || QApplication::focusWidget() == view->feld(Feld::name));
    QCOMPARE(posts(), 0);
    QTest::keyClicks(view->feld(Feld::name), QStringLiteral("   "));
    QVERIFY(!view->speichernKnopf()->isEnabled());
  }

  void tooLongSerialShowsWhileTyping() {
    auto view = sheet();
    // 191 characters is one more than the 190 allowed. The message appears without an attempt to
    // save, and the empty name stays without one because nobody has tried to save yet.
    QTest::keyClicks(view->feld(Feld::seriennummer), QString(191, QLatin1Char('X')));
    QCOMPARE(view->feldMeldung(Feld::seriennummer),
             std::optional<QString>(QStringLiteral("Seriennummer darf höchstens 190 Zeichen lang sein.")));
    QVERIFY(!view->feldMeldung(Feld::name));
  }

  void noteCounterCountsAsTyped() {
    auto view = sheet();
    // Space, a, line break, b and space make five characters: nothing is trimmed for the counter.
    // The longer text below is not cut at the limit either, so the counter can read 501/500.
    view->notizFeld()->setPlainText(QStringLiteral(" a\nb "));
    QCOMPARE(view->notizZaehler(), QStringLiteral("5/500"));
    view->notizFeld()->setPlainText(QString(501, QLatin1Char('n')));
    QCOMPARE(view->notizZaehler(), QStringLiteral("501/500"));
  }

  void createLeavesEmptyFieldsOutOfTheBody() {
    auto view = sheet();
    QTest::keyClicks(view->feld(Feld::name), QStringLiteral("  Flex  "));
    view->speichernKnopf()->click();
    QTRY_COMPARE_WITH_TIMEOUT(angelegt.size(), 1, 5000);
    const QJsonObject body =
        f.service.receivedFor("POST", QStringLiteral("/tools/v1/werkzeuge")).last().json();
    // The comparison covers the whole object: the name arrives without its padding, and the four
    // untouched fields are missing rather than sent as empty strings.
    QCOMPARE(body, (QJsonObject{{QStringLiteral("name"), QStringLiteral("Flex")}}));
    QCOMPARE(angelegt.first().name, QStringLiteral("Flex"));
    QTRY_VERIFY(!view);
  }

  // Unlike creating, editing sends all five keys. The emptied maker travels as an empty string and
  // the record handed to the callback then has no maker, while the serial number that was never
  // set is still among the keys.
  void editStartsFromTheToolAndSendsEveryKey() {
    auto view = sheet(vorhanden());
    QCOMPARE(view->feld(Feld::name)->text(), QStringLiteral("Laser-Entfernungsmesser"));
    QCOMPARE(view->feld(Feld::seriennummer)->text(), QString());
    view->feld(Feld::hersteller)->selectAll();
    QTest::keyClick(view->feld(Feld::hersteller), Qt::Key_Backspace);
    view->speichernKnopf()->click();
    QTRY_COMPARE_WITH_TIMEOUT(angelegt.size(), 1, 5000);
    const QJsonObject body =
        f.service.receivedFor("PATCH", QStringLiteral("/tools/v1/werkzeuge/3")).last().json();
    QCOMPARE(body.value(QStringLiteral("hersteller")), QJsonValue(QString()));
    QCOMPARE(body.size(), 5);
    QVERIFY(!angelegt.first().hersteller);
  }

  // The missing right does not disable the button. A click is answered by the message at once,
  // before the event loop runs, and no request of whatever kind is sent.
  void missingRightRefusesWithoutRequest_data() {
    QTest::addColumn<bool>("bearbeiten");
    QTest::addColumn<QString>("meldung");
    QTest::newRow("create") << false
                            << QStringLiteral("Nur Inhaber und Verwalter dürfen Werkzeuge anlegen.");
    QTest::newRow("edit") << true
                          << QStringLiteral("Nur Inhaber und Verwalter dürfen Werkzeuge bearbeiten.");
  }
  void missingRightRefusesWithoutRequest() {
    QFETCH(bool, bearbeiten);
    QFETCH(QString, meldung);
    f.anmelden(false);
    auto view = bearbeiten ? sheet(vorhanden()) : sheet();
    // A new tool needs a name first, otherwise the button would be disabled and the click would
    // have no effect. The edited tool brings its name along.
    if (!bearbeiten) QTest::keyClicks(view->feld(Feld::name), QStringLiteral("Flex"));
    view->speichernKnopf()->click();
    QCOMPARE(view->serverFehler(), std::optional<QString>(meldung));
    QCOMPARE(f.service.received().size(), 0);
  }

  // The 422 row carries a text from the service, which is shown word for word. The other two have
  // an empty body, so the form supplies the message.
  void refusalsKeepTheSheetAndItsInput_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("meldung");
    QTest::newRow("404") << 404 << QByteArray()
                         << QStringLiteral("Das Werkzeug wurde nicht gefunden. Bitte die Liste neu laden.");
    QTest::newRow("422 text") << 422 << QByteArray(R"({"error":"Name schon vergeben."})")
                              << QStringLiteral("Name schon vergeben.");
    QTest::newRow("403") << 403 << QByteArray()
                         << QStringLiteral("Nur Inhaber und Verwalter dürfen Werkzeuge bearbeiten.");
  }
  void refusalsKeepTheSheetAndItsInput() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, meldung);
    auto view = sheet(vorhanden());
    // The typing is appended to the existing type and gives "Messgerät neu". Finding that text
    // after the refusal shows that the input was kept and not reset to the record.
    QTest::keyClicks(view->feld(Feld::typ), QStringLiteral(" neu"));
    f.service.scriptNext("PATCH", QStringLiteral("/tools/v1/werkzeuge/3"),
                         fake::Response::raw(status, body, "application/json"));
    view->speichernKnopf()->click();
    QTRY_VERIFY_WITH_TIMEOUT(view->serverFehler().has_value(), 5000);
    QCOMPARE(*view->serverFehler(), meldung);
    QVERIFY(view && view->isVisible());
    QCOMPARE(view->feld(Feld::typ)->text(), QStringLiteral("Messgerät neu"));
    QVERIFY(!view->speichert());
    QVERIFY(angelegt.isEmpty());
  }

  void returnWhileSavingCreatesOnce() {
    auto view = sheet();
    QTest::keyClicks(view->feld(Feld::name), QStringLiteral("Einmal"));
    // The answer is held back for 400 ms, which keeps the first save running while Return is
    // pressed twice more. The script covers a single request; a second one would still be counted
    // by posts().
    f.service.scriptNext("POST", QStringLiteral("/tools/v1/werkzeuge"),
                         f.langsam(fake::Response::json(
                                       201, QJsonObject{{QStringLiteral("werkzeug"),
                                                         QJsonObject{{QStringLiteral("id"), 77},
                                                                     {QStringLiteral("name"),
                                                                      QStringLiteral("Einmal")},
                                                                     {QStringLiteral("aktiv"), true}}}}),
                                   400));
    QTest::keyClick(view->feld(Feld::name), Qt::Key_Return);
    QVERIFY(view->speichert());
    QVERIFY(!view->speichernKnopf()->isEnabled());
    QTest::keyClick(view->feld(Feld::name), Qt::Key_Return);
    QTest::keyClick(view->feld(Feld::typ), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(angelegt.size(), 1, 5000);
    // The callback comes with the first answer. The extra wait gives a surplus request time to
    // arrive before the count.
    QTest::qWait(100);
    QCOMPARE(posts(), 1);
  }

  // Of the failed saves tested here, this is the one that closes the form: with the session gone,
  // keeping the input for another try has no use.
  void expiredSignInClosesAndSignsOut() {
    auto view = sheet();
    QTest::keyClicks(view->feld(Feld::name), QStringLiteral("Flex"));
    f.service.scriptNext("POST", QStringLiteral("/tools/v1/werkzeuge"),
                         fake::Response::raw(401, {}));
    view->speichernKnopf()->click();
    QTRY_VERIFY_WITH_TIMEOUT(f.abgelaufen(), 5000);
    QTRY_VERIFY(!view);
  }
};

QTEST_MAIN(TestWerkzeugFormular)
#include "tst_werkzeugformular.moc"
