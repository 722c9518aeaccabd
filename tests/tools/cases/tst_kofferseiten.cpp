// The case form, the contents editor, the case list and the case detail against the fake
// service: what is sent, what is shown, failures, expired sign-ins and late answers.
#include "designkit/buttons.h"
#include "designkit/fieldmessage.h"
#include "designkit/macpage.h"
#include "kofferfixture.h"
#include "support/accessiblenames.h"
#include "support/tablerows.h"
#include "tools/cases/kofferbearbeitenview.h"
#include "tools/cases/kofferdetailview.h"
#include "tools/cases/kofferinhaltbearbeitenview.h"
#include "tools/cases/kofferlisteview.h"
#include "tools/cases/kofferverwaltungmac.h"
#include "tools/client/toolsapi.h"
#include "tools/common/toolsseite.h"
#include "tools/damages/werkzeugdetailview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace kofferfixture;

// Drives the case form, contents editor, list and detail as real widgets in a running event loop,
// with one fixture `f` shared by the whole run. A case usually scripts the service's next answer
// for a method and path, acts on a widget, waits for a signal or a state, and then compares what
// the view exposes, what is visible on screen and which requests arrived. A scripted answer has to
// be in place before the request it is meant for, and it serves that one request; after it the
// seeded demo data answers again. Waiting matters as much as order, because answers arrive only
// while the event loop runs.
class TestKofferSeiten : public QObject {
  Q_OBJECT

  InventarFixture f;

  // The spy counts only what is emitted after it is built, so a caller has to get here before the
  // event loop runs again after starting a load. A signal that has already gone out is missed, and
  // the result is false after 5 seconds.
  static bool warte(QObject *objekt, const char *signal) {
    QSignalSpy spy(objekt, signal);
    return spy.wait(5000);
  }
  // Gives every entry of the choice box in its order, including the prompt at index 0. An editor
  // with nothing to offer therefore yields a list of one entry, "Werkzeug wählen …", and not an
  // empty one.
  QStringList angebot(const KofferInhaltBearbeitenView &sheet) {
    QStringList n;
    for (int i = 0; i < sheet.auswahlFeld()->count(); ++i)
      n << sheet.auswahlFeld()->itemText(i);
    return n;
  }
  QStringList inhaltNamen(const KofferInhaltBearbeitenView &sheet) {
    QStringList n;
    for (const KofferInhalt &e : sheet.inhalt())
      n << e.werkzeug.name;
    return n;
  }
  void waehle(KofferInhaltBearbeitenView &sheet, const QString &name) {
    const int index = sheet.auswahlFeld()->findText(name);
    // Index 0 is the prompt and findText gives -1 for a text it does not find, so asking for more
    // than 0 rules out both.
    QVERIFY(index > 0);
    sheet.auswahlFeld()->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user. It is
    // emitted by hand so that the editor sees the same signal as after a real pick.
    Q_EMIT sheet.auswahlFeld()->activated(index);
  }
  // Rows built anew are shown by Qt one turn of the event loop later: the switch is waited for.
  static QCheckBox *schalter(const QWidget &root, const QString &name) {
    QCheckBox *gefunden = nullptr;
    // Polls until the switch named after the tool, such as "Winkelschleifer 125 mm erforderlich",
    // can be found, and leaves the pointer null after 5 seconds, so callers check it first. The
    // pointer is good only until the table is rebuilt: fetch it again after every change that
    // reloads.
    QTest::qWaitFor(
        [&] {
          gefunden =
              InventarFixture::finde<QCheckBox>(root, name + QStringLiteral(" erforderlich"));
          return gefunden != nullptr;
        },
        5000);
    return gefunden;
  }

  // Owns the navigation and keeps a plain pointer to the list view that was handed to it as its
  // first page. The pointer is for use while the navigation lives and is not deleted through this
  // struct.
  struct Liste {
    std::unique_ptr<ToolsNavigation> navigation;
    KofferListeView *liste;
  };
  // Builds the list, or the archive when `archiv` is true, on the session that is signed in at
  // this moment. This member hides the namespace function of the same name inside the class, which
  // is why the scripted answers are written as kofferfixture::liste.
  Liste liste(bool archiv = false) {
    auto *view = new KofferListeView(archiv, *f.sitzung);
    Liste l{std::make_unique<ToolsNavigation>(view), view};
    l.navigation->resize(1100, 700);
    return l;
  }
  // Lists the visible filter chips with a star after the selected one: "Aktive 3*", "Alle 4" means
  // that the list is filtered to the active cases.
  static QStringList chips(const QWidget &root) {
    QStringList n;
    for (TelmokarFilterChip *c : root.findChildren<TelmokarFilterChip *>())
      if (c->isVisibleTo(&root))
        n << c->text() + (c->isSelected() ? QStringLiteral("*") : QString());
    return n;
  }
  // Scripts one list answer with three active cases and one inactive one, holding 7 + 1 + 2 = 10
  // tools between them. The inactive case stands second, so a test can tell whether the service's
  // order is kept. Call it before the list loads; a later load gets the seeded cases.
  void vierKoffer() {
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/koffer"),
                         kofferfixture::liste({kofferJson(1, QStringLiteral("Werkstatt"), true, 7,
                                                          QStringLiteral("Halle 2")),
                                               kofferJson(2, QStringLiteral("Alt"), false, 0),
                                               kofferJson(3, QStringLiteral("Messkoffer"), true, 1),
                                               kofferJson(4, QStringLiteral("Elektro"), true, 2)}));
  }

private Q_SLOTS:
  // Qt Test calls this once, before the first case. Whatever may differ from case to case belongs
  // in init instead.
  void initTestCase() {
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    f.start("tst_kofferseiten");
  }
  // Every case starts from the demo data.
  void init() {
    // Runs before each test function and before each of its data rows. Signing in has to be
    // repeated as well as seeding, because several cases end with the session expired.
    fake::seedFromFixtures(f.service, fake::defaultFixturesDir());
    f.anmelden();
  }
  // Qt Test calls this after a failed case too, so a case that stopped at a broken check still
  // gives up its session before the next one signs in.
  void cleanup() { f.ende(); }

  // The edit form.

  void createSendsTrimmedTextsAndHandsOverTheAnswerBeforeClosing() {
    QList<KofferUebersicht> erhalten;
    bool offenBeimRueckruf = false;
    QPointer<KofferBearbeitenView> sheet;
    // `sheet` is declared before it is assigned so that the callback can capture it by reference
    // and look at it when the answer comes. The flag it sets proves the order: the record is
    // handed over while the sheet is still visible, and only then does the sheet close.
    sheet = new KofferBearbeitenView(std::nullopt, *f.sitzung, [&](const KofferUebersicht &k) {
      erhalten << k;
      offenBeimRueckruf = sheet && sheet->isVisible();
    });
    sheet->show();
    QCOMPARE(sheet->windowTitle(), QStringLiteral("Koffer anlegen"));
    QVERIFY(sheet->hinweis() && sheet->hinweis()->isVisibleTo(sheet));
    QCOMPARE(sheet->speichernKnopf()->text(), QStringLiteral("Anlegen"));
    QVERIFY(!sheet->speichernKnopf()->isEnabled());
    QVERIFY(!sheet->speichernKnopf()->accessibleDescription().isEmpty());
    sheet->nameFeld()->setText(QStringLiteral("  Koffer Nord \n"));
    QVERIFY(sheet->speichernKnopf()->isEnabled());
    // Return in the name field has to submit the form just as the button does; no click follows in
    // this case.
    QTest::keyClick(sheet->nameFeld(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(erhalten.size(), 1, 5000);
    QVERIFY(offenBeimRueckruf);
    // The sheet deletes itself on closing, which sets the QPointer to null. Nothing below may
    // touch the sheet any more, so the rest is read from the requests and the callback.
    QTRY_VERIFY(!sheet);
    const auto posts = f.service.receivedFor("POST", QStringLiteral("/tools/v1/koffer"));
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts.first().json().value(QStringLiteral("name")).toString(),
             QStringLiteral("Koffer Nord"));
    // A description left blank travels as an empty string. A missing key would read as undefined
    // and null would be another type, and neither compares equal to this value.
    QCOMPARE(posts.first().json().value(QStringLiteral("beschreibung")), QJsonValue(QString()));
    // The record is the service's answer, with the id it gave.
    QVERIFY(erhalten.first().id > 4);
    QCOMPARE(erhalten.first().name, QStringLiteral("Koffer Nord"));
  }

  // The case has no description (nullopt), the form shows that as an empty field, and saving
  // without a change sends "" and not null. The id 2 of the record ends up in the PATCH path.
  void editStartsFromTheCaseAndSendsAnEmptyDescription() {
    KofferUebersicht messkoffer{2, QStringLiteral("Messkoffer"), std::nullopt, true, 1};
    int gespeichert = 0;
    auto *sheet = new KofferBearbeitenView(messkoffer, *f.sitzung,
                                           [&](const KofferUebersicht &) { ++gespeichert; });
    // The raw pointer dangles once the saved sheet has closed and deleted itself, so the final
    // check goes through this QPointer.
    QPointer<KofferBearbeitenView> lebt(sheet);
    sheet->show();
    QCOMPARE(sheet->windowTitle(), QStringLiteral("Koffer bearbeiten"));
    QVERIFY(!sheet->hinweis());
    QCOMPARE(sheet->speichernKnopf()->text(), QStringLiteral("Speichern"));
    QCOMPARE(sheet->name(), QStringLiteral("Messkoffer"));
    QCOMPARE(sheet->beschreibung(), QString());
    sheet->speichernKnopf()->click();
    QTRY_COMPARE_WITH_TIMEOUT(gespeichert, 1, 5000);
    const auto patches = f.service.receivedFor("PATCH", QStringLiteral("/tools/v1/koffer/2"));
    QCOMPARE(patches.size(), 1);
    QCOMPARE(patches.first().json().value(QStringLiteral("beschreibung")), QJsonValue(QString()));
    QTRY_VERIFY(!lebt);
  }

  // Runs two failing saves in a row on one sheet. After each the sheet has to stay open and usable
  // with what was typed, and the callback must not have been called.
  void failedSavesKeepTheInputAndShowTheServiceText() {
    int gespeichert = 0;
    auto sheet = std::make_unique<KofferBearbeitenView>(
        std::nullopt, *f.sitzung, [&](const KofferUebersicht &) { ++gespeichert; });
    // The unique_ptr owns this sheet. If closing deleted it as well, it would be destroyed twice.
    // The editors that live on the stack below switch the attribute off for the same reason.
    sheet->setAttribute(Qt::WA_DeleteOnClose, false);
    sheet->show();
    sheet->nameFeld()->setText(QStringLiteral("Elektro-Koffer A"));
    sheet->beschreibungFeld()->setPlainText(QStringLiteral("Zweiter"));
    f.service.scriptNext("POST", QStringLiteral("/tools/v1/koffer"),
                         fake::Response::error(422, QStringLiteral("Name schon vergeben.")));
    sheet->speichernKnopf()->click();
    QTRY_COMPARE_WITH_TIMEOUT(sheet->fehler(),
                              std::optional<QString>(QStringLiteral("Name schon vergeben.")), 5000);
    QVERIFY(sheet->isVisible());
    QVERIFY(!sheet->speichert());
    QCOMPARE(sheet->name(), QStringLiteral("Elektro-Koffer A"));
    QCOMPARE(sheet->beschreibung(), QStringLiteral("Zweiter"));
    QVERIFY(zeigt(*sheet, QStringLiteral("Name schon vergeben.")));
    // The old text stays while the next attempt runs, until its failure replaces it.
    f.service.scriptNext("POST", QStringLiteral("/tools/v1/koffer"),
                         f.langsam(fake::Response::error(500, QStringLiteral("kaputt")), 300));
    sheet->speichernKnopf()->click();
    // These checks follow the click without a turn of the event loop, and the answer is delayed by
    // 300 ms, so they see the form in the middle of the save. Adding a wait before them could let
    // the failure arrive first.
    QVERIFY(sheet->speichert());
    QVERIFY(!sheet->speichernKnopf()->isEnabled());
    QCOMPARE(sheet->fehler(), std::optional<QString>(QStringLiteral("Name schon vergeben.")));
    // A 422 carries a text meant for the user and is shown word for word. For a 500 the service's
    // own "kaputt" stays hidden and a general text with the status code takes its place.
    QTRY_COMPARE_WITH_TIMEOUT(sheet->fehler(),
                              std::optional<QString>(QStringLiteral("Serverfehler (500).")), 5000);
    QCOMPARE(gespeichert, 0);
    // A refusal is about the input as it was sent: a new input no longer stands under it, and
    // the reason for the disabled button takes its place.
    sheet->nameFeld()->clear();
    QCOMPARE(sheet->fehler(), std::nullopt);
    QVERIFY(!zeigt(*sheet, QStringLiteral("Serverfehler (500).")));
    QVERIFY(sheet->nameMeldung()->isVisible());
    QCOMPARE(sheet->nameMeldung()->text(), QStringLiteral("Bitte einen Namen eingeben."));
  }

  // A disabled save says why beside the field it concerns, on screen.
  void disabledSaveSaysWhyBesideTheField_data() {
    // Each row breaks exactly one rule, so one message column is filled and the other has to stay
    // empty. The lengths lie just past the limits the messages name: 195 is above 190, and 501 is
    // the first length above 500.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("beschreibung");
    QTest::addColumn<QString>("nameMeldung");
    QTest::addColumn<QString>("beschreibungMeldung");
    QTest::newRow("empty name") << QString() << QString()
                                << QStringLiteral("Bitte einen Namen eingeben.") << QString();
    QTest::newRow("195-character name")
        << QString(195, QLatin1Char('K')) << QString()
        << QStringLiteral("Der Name darf höchstens 190 Zeichen lang sein.") << QString();
    QTest::newRow("501-character description")
        << QStringLiteral("Koffer") << QString(501, QLatin1Char('b')) << QString()
        << QStringLiteral("Die Beschreibung darf höchstens 500 Zeichen lang sein.");
  }
  void disabledSaveSaysWhyBesideTheField() {
    QFETCH(QString, name);
    QFETCH(QString, beschreibung);
    QFETCH(QString, nameMeldung);
    QFETCH(QString, beschreibungMeldung);
    auto sheet = std::make_unique<KofferBearbeitenView>(std::nullopt, *f.sitzung,
                                                        [](const KofferUebersicht &) {});
    sheet->setAttribute(Qt::WA_DeleteOnClose, false);
    sheet->show();
    sheet->nameFeld()->setText(name);
    sheet->beschreibungFeld()->setPlainText(beschreibung);
    QVERIFY(!sheet->speichernKnopf()->isEnabled());
    QCOMPARE(sheet->nameMeldung()->message(), nameMeldung);
    QCOMPARE(sheet->beschreibungMeldung()->message(), beschreibungMeldung);
    // The button has a single tooltip, which repeats the message beside the field. As each row
    // fills only one of the two columns, this picks the one that is set.
    const QString gesagt = nameMeldung.isEmpty() ? beschreibungMeldung : nameMeldung;
    QCOMPARE(sheet->speichernKnopf()->toolTip(), gesagt);
    // Both fields are repaired in every row, whichever was at fault, and then both messages have
    // to go and the button has to come back without any request in between.
    sheet->nameFeld()->setText(QStringLiteral("Koffer"));
    sheet->beschreibungFeld()->clear();
    QVERIFY(sheet->speichernKnopf()->isEnabled());
    QCOMPARE(sheet->nameMeldung()->message(), QString());
    QCOMPARE(sheet->beschreibungMeldung()->message(), QString());
  }

  void expiredSignInEndsTheSessionWithoutAText() {
    auto sheet = std::make_unique<KofferBearbeitenView>(std::nullopt, *f.sitzung,
                                                        [](const KofferUebersicht &) {});
    sheet->setAttribute(Qt::WA_DeleteOnClose, false);
    sheet->show();
    sheet->nameFeld()->setText(QStringLiteral("Neu"));
    f.service.scriptNext("POST", QStringLiteral("/tools/v1/koffer"),
                         fake::Response::error(401, QStringLiteral("abgelaufen")));
    sheet->speichernKnopf()->click();
    // The form shows nothing when the sign-in has expired, so there is no text to wait for: the
    // end of the session is the only sign that the answer was handled. The typed name is still
    // there afterwards.
    QTRY_VERIFY_WITH_TIMEOUT(f.abgelaufen(), 5000);
    QCOMPARE(sheet->fehler(), std::nullopt);
    QCOMPARE(sheet->name(), QStringLiteral("Neu"));
  }

  // The answer is held back for 300 ms so that the sheet can be cancelled and deleted while its
  // request is under way. The save went through at the service, so the callback has to run even
  // though no sheet is left.
  void aSaveEndingBehindAClosedSheetStillReports() {
    int gespeichert = 0;
    QPointer<KofferBearbeitenView> sheet = new KofferBearbeitenView(
        std::nullopt, *f.sitzung, [&](const KofferUebersicht &) { ++gespeichert; });
    sheet->show();
    sheet->nameFeld()->setText(QStringLiteral("Spät"));
    f.service.scriptNext(
        "POST", QStringLiteral("/tools/v1/koffer"),
        f.langsam(fake::Response::json(
                      201, QJsonObject{{QStringLiteral("koffer"),
                                        kofferJson(99, QStringLiteral("Spät"), true, 0)}}),
                  300));
    sheet->speichernKnopf()->click();
    sheet->abbrechenKnopf()->click();
    QTRY_VERIFY(!sheet);
    // The callback holds `gespeichert` by reference, so this wait also keeps the variable alive
    // until the late answer has been reported.
    QTRY_COMPARE_WITH_TIMEOUT(gespeichert, 1, 5000);
  }

  // The contents editor.

  void offerHoldsOnlyActiveToolsInNoCase() {
    // The drill hammer goes into the archived case: it must not be offered.
    const qint64 altkoffer = 3, bohrhammer = 5;
    const bool pflicht = false;
    // waitFor runs the event loop until the change is done and yields the call's result, so the
    // editor is built only when the service already has the drill hammer in case 3.
    QVERIFY(QCoro::waitFor(
        f.sitzung->api(f.token).kofferWerkzeugSetzen(altkoffer, bohrhammer, pflicht)));
    // The setup call above has reached the service too. Clearing here makes the request counts
    // below start from zero and cover the editor's load alone.
    f.service.clearReceived();
    KofferInhaltBearbeitenView sheet(2, QStringLiteral("Messkoffer"), *f.sitzung);
    sheet.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(sheet.laedt());
    sheet.show();
    QVERIFY(warte(&sheet, SIGNAL(geladen())));
    QVERIFY(!sheet.laedt());
    QCOMPARE(inhaltNamen(sheet), QStringList{QStringLiteral("Drehmomentschlüssel 40–200 Nm")});
    // Only the angle grinder is left: the torque wrench is in this case, the drill hammer in case
    // 3, and the tools of case 1 are taken as well. The prompt is always the first entry, even
    // beside a single tool.
    QCOMPARE(angebot(sheet), (QStringList{QStringLiteral("Werkzeug wählen …"),
                                          QStringLiteral("Winkelschleifer 125 mm")}));
    QCOMPARE(sheet.hinweisText(),
             QStringLiteral("Zur Auswahl stehen aktive Werkzeuge, die noch in keinem Koffer "
                            "liegen."));
    QVERIFY(!sheet.hinzufuegenKnopf()->isEnabled());
    QCOMPARE(sheet.fehler(), std::nullopt);
    // The case itself once; of the others only those that hold tools.
    QCOMPARE(f.anfragen("GET", QStringLiteral("/tools/v1/koffer/2")), 1);
    QCOMPARE(f.anfragen("GET", QStringLiteral("/tools/v1/koffer/1")), 1);
    QCOMPARE(f.anfragen("GET", QStringLiteral("/tools/v1/koffer/3")), 1);

    // Another case's contents that cannot be read count as empty, silently.
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/koffer/3"),
                         fake::Response::error(500, QStringLiteral("kaputt")));
    sheet.laden();
    QVERIFY(warte(&sheet, SIGNAL(geladen())));
    // With case 3 unreadable the editor cannot know that the drill hammer lies there, so the
    // hammer turns up in the offer next to the angle grinder.
    QCOMPARE(angebot(sheet), (QStringList{QStringLiteral("Werkzeug wählen …"),
                                          QStringLiteral("Bohrhammer SDS-plus"),
                                          QStringLiteral("Winkelschleifer 125 mm")}));
    QCOMPARE(sheet.fehler(), std::nullopt);
  }

  // Walks one tool through a refused add, an add, a refused switch, a switch and a removal on the
  // same sheet. The steps build on each other: each starts from the table and offer the one before
  // left behind, so their order cannot be changed freely.
  void addSwitchAndRemoveGoThroughTheService() {
    KofferInhaltBearbeitenView sheet(2, QStringLiteral("Messkoffer"), *f.sitzung);
    sheet.setAttribute(Qt::WA_DeleteOnClose, false);
    sheet.show();
    QVERIFY(warte(&sheet, SIGNAL(geladen())));
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));

    // A refused add clears the choice and keeps the checkbox.
    sheet.pflichtFeld()->setChecked(false);
    waehle(sheet, QStringLiteral("Winkelschleifer 125 mm"));
    QVERIFY(sheet.hinzufuegenKnopf()->isEnabled());
    f.service.scriptNext("PUT", QStringLiteral("/tools/v1/koffer/2/werkzeuge/2"),
                         fake::Response::error(409, QStringLiteral("Der Koffer ist ausgegeben.")));
    sheet.hinzufuegenKnopf()->click();
    // Waiting for the busy state to end works only because the click sets it at once. If it were
    // set a turn later, this would pass before the request had even been sent.
    QTRY_VERIFY_WITH_TIMEOUT(!sheet.arbeitet(), 5000);
    QCOMPARE(sheet.fehler(), std::optional<QString>(QStringLiteral("Der Koffer ist ausgegeben.")));
    QCOMPARE(sheet.auswahl(), std::nullopt);
    QVERIFY(!sheet.neuPflicht());
    QCOMPARE(inhaltNamen(sheet).size(), 1);

    // A successful add: the tool moves from the offer into the table.
    waehle(sheet, QStringLiteral("Winkelschleifer 125 mm"));
    sheet.hinzufuegenKnopf()->click();
    QVERIFY(sheet.arbeitet());
    QTRY_VERIFY_WITH_TIMEOUT(!sheet.arbeitet(), 5000);
    QCOMPARE(sheet.fehler(), std::nullopt);
    QCOMPARE(sheet.auswahl(), std::nullopt);
    QCOMPARE(inhaltNamen(sheet), (QStringList{QStringLiteral("Drehmomentschlüssel 40–200 Nm"),
                                              QStringLiteral("Winkelschleifer 125 mm")}));
    // The tool added last stands last. It is optional because the checkbox was cleared before the
    // refused attempt and kept its position for this one.
    QVERIFY(!sheet.inhalt().last().pflicht);
    QVERIFY(!angebot(sheet).contains(QStringLiteral("Winkelschleifer 125 mm")));

    // A refused switch stays where the service left it and shows why.
    QCheckBox *an = schalter(sheet, QStringLiteral("Winkelschleifer 125 mm"));
    QVERIFY(an);
    f.service.scriptNext("PUT", QStringLiteral("/tools/v1/koffer/2/werkzeuge/2"),
                         fake::Response::error(422, QStringLiteral("Nicht erlaubt.")));
    an->click();
    // The click itself ticks the box, so finding it unticked right here shows that the editor puts
    // it back at once and lets only the service's state move it. Read it before waiting, while the
    // row is certain to be the same one.
    QVERIFY(!an->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(!sheet.arbeitet(), 5000);
    QCOMPARE(sheet.fehler(), std::optional<QString>(QStringLiteral("Nicht erlaubt.")));
    QVERIFY(!sheet.inhalt().last().pflicht);

    // A switch the service accepts shows its new position after the reload.
    an = schalter(sheet, QStringLiteral("Winkelschleifer 125 mm"));
    QVERIFY(an);
    an->click();
    QTRY_VERIFY_WITH_TIMEOUT(!sheet.arbeitet(), 5000);
    QVERIFY(sheet.inhalt().last().pflicht);
    // The reload has rebuilt the rows, so the switch is looked up again before its position is
    // read.
    an = schalter(sheet, QStringLiteral("Winkelschleifer 125 mm"));
    QVERIFY(an);
    QVERIFY(an->isChecked());
    QCOMPARE(sheet.fehler(), std::nullopt);

    // Removing asks nothing; the tool is offered again.
    QPushButton *entfernen = nullptr;
    // The macro evaluates its expression anew on every poll, so the lambda is called in place and
    // repeats the search each time. All remove buttons share one object name; the tool's name at
    // the start of the accessible description tells them apart.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          for (QPushButton *b : sheet.findChildren<QPushButton *>())
            if (b->objectName() == QLatin1String("entfernenKnopf") && b->isVisibleTo(&sheet) &&
                b->accessibleDescription().startsWith(QStringLiteral("Winkelschleifer")))
              entfernen = b;
          return entfernen != nullptr;
        }(),
        5000);
    entfernen->click();
    QTRY_VERIFY_WITH_TIMEOUT(!sheet.arbeitet(), 5000);
    QCOMPARE(inhaltNamen(sheet), QStringList{QStringLiteral("Drehmomentschlüssel 40–200 Nm")});
    QVERIFY(angebot(sheet).contains(QStringLiteral("Winkelschleifer 125 mm")));
    // Rows rebuilt by the removal become visible with the next turn of the event loop. Without it
    // the check for unnamed controls would run before they are shown.
    QCoreApplication::processEvents();
    QVERIFY2(controlsWithoutName(&sheet).isEmpty(),
             qPrintable(controlsWithoutName(&sheet).join(", ")));
  }

  // The same 401 is treated in two ways: on a load it becomes an error text over empty contents
  // and the session stays, on a change it ends the session. The load has to come first here, since
  // nothing can be tested signed in after the change.
  void anExpiredSignInSignsOutOnAChangeButNotOnALoad() {
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/koffer/2"),
                         fake::Response::error(401, QStringLiteral("abgelaufen")));
    KofferInhaltBearbeitenView sheet(2, QStringLiteral("Messkoffer"), *f.sitzung);
    sheet.setAttribute(Qt::WA_DeleteOnClose, false);
    sheet.show();
    QVERIFY(warte(&sheet, SIGNAL(geladen())));
    QCOMPARE(sheet.fehler(), std::optional<QString>(QStringLiteral("Nicht angemeldet.")));
    QVERIFY(f.angemeldetGeblieben());
    QVERIFY(sheet.inhalt().isEmpty());
    QVERIFY(zeigt(sheet, QStringLiteral("Noch keine Werkzeuge im Koffer.")));
    QCOMPARE(sheet.hinweisText(),
             QStringLiteral("Alle aktiven Werkzeuge sind bereits einem Koffer zugeordnet."));

    f.service.scriptNext("DELETE", QStringLiteral("/tools/v1/koffer/2/werkzeuge/4"),
                         fake::Response::error(401, QStringLiteral("abgelaufen")));
    // The failed load left the table empty, so there is no row with a button to press and the
    // removal is called directly with the tool's id.
    sheet.entfernen(4);
    QTRY_VERIFY_WITH_TIMEOUT(f.abgelaufen(), 5000);
  }

  void aLoadThatEndsLastDoesNotReplaceANewerOne() {
    KofferInhaltBearbeitenView sheet(2, QStringLiteral("Messkoffer"), *f.sitzung);
    sheet.setAttribute(Qt::WA_DeleteOnClose, false);
    // The first load's contents come late and still show the old state.
    QJsonObject alt{{QStringLiteral("koffer"),
                     QJsonObject{{QStringLiteral("id"), 2},
                                 {QStringLiteral("name"), QStringLiteral("Messkoffer")},
                                 {QStringLiteral("aktiv"), true},
                                 {QStringLiteral("anzahl_werkzeuge"), 0},
                                 {QStringLiteral("werkzeuge"), QJsonArray()}}}};
    // The outdated answer says the case holds no tools. Should it ever replace the newer one, the
    // contents would be empty and the comparison at the end would fail.
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/koffer/2"),
                         f.zurueckgehalten(fake::Response::json(200, alt)));
    sheet.laden();
    // The first request has to have reached the service and taken the scripted answer before the
    // second load starts; otherwise the second could be given the old state. The held answer is
    // released only after the newer load has ended, which turns the order of arrival round.
    QTRY_COMPARE_WITH_TIMEOUT(f.service.heldCount(), 1, 5000);
    sheet.laden();
    QVERIFY(warte(&sheet, SIGNAL(geladen())));
    QVERIFY(f.service.releaseHeldTo(f.network));
    QCOMPARE(inhaltNamen(sheet), QStringList{QStringLiteral("Drehmomentschlüssel 40–200 Nm")});
  }

  // The list.

  void figuresChipsAndRowsFollowTheCases() {
    vierKoffer();
    Liste l = liste();
    l.navigation->show();
    QVERIFY(warte(l.liste, SIGNAL(geladen())));
    QCOMPARE(l.liste->zusammenfassung(),
             QStringLiteral("3 aktive Werkzeugkoffer · 10 Werkzeuge zugeordnet"));
    QCOMPARE(chips(*l.liste), (QStringList{QStringLiteral("Aktive 3*"), QStringLiteral("Alle 4")}));
    QVERIFY(zeigt(*l.liste, QStringLiteral("3 von 4")));
    // A row reads name, description, number of tools and status. A missing description becomes
    // "–", and the number 1 takes the singular: "1 Werkzeug" against "7 Werkzeuge".
    QCOMPARE(zeilen(*l.liste, QStringLiteral("KofferZeile")),
             (QStringList{QStringLiteral("Werkstatt, Halle 2, 7 Werkzeuge, Aktiv"),
                          QStringLiteral("Messkoffer, –, 1 Werkzeug, Aktiv"),
                          QStringLiteral("Elektro, –, 2 Werkzeuge, Aktiv")}));
    QVERIFY(InventarFixture::finde<QAbstractButton>(*l.liste, QStringLiteral("Koffer anlegen")));
    InventarFixture::finde<TelmokarFilterChip>(*l.liste, QStringLiteral("Alle 4"))->click();
    QVERIFY(zeigt(*l.liste, QStringLiteral("4 von 4")));
    // With all cases shown the inactive one takes second place again, where the service listed it,
    // and is not moved to the end.
    QCOMPARE(zeilen(*l.liste, QStringLiteral("KofferZeile")).at(1),
             QStringLiteral("Alt, –, 0 Werkzeuge, Inaktiv"));
    QVERIFY(controlsWithoutName(l.navigation.get()).isEmpty());
  }

  // At the width of the default window, name, description, contents and status each keep
  // their column, in the list and in the archive; long texts end in "…".
  void rowsKeepTheirColumns_data() {
    QTest::addColumn<bool>("archiv");
    QTest::newRow("Koffer") << false;
    QTest::newRow("Archiv") << true;
  }
  void rowsKeepTheirColumns() {
    QFETCH(bool, archiv);
    const QString lang = QStringLiteral("Grundausstattung für Elektroinstallationen im Neubau");
    // The texts are spread so that both modes have something to measure: the list shows cases 1
    // and 2, the archive only case 3, and each of them has at least one row with a long
    // description.
    f.service.scriptNext(
        "GET", QStringLiteral("/tools/v1/koffer"),
        kofferfixture::liste(
            {kofferJson(1, QStringLiteral("Elektro-Koffer A mit sehr langem Namen für die Halle"),
                        true, 12, lang),
             kofferJson(2, QStringLiteral("Messkoffer"), true, 1),
             kofferJson(3, QStringLiteral("Alter Koffer"), false, 2, lang)}));
    Liste l = liste(archiv);
    l.navigation->resize(1135, 700);
    l.navigation->show();
    QVERIFY(warte(l.liste, SIGNAL(geladen())));
    QVERIFY(QTest::qWaitForWindowExposed(l.navigation.get()));
    QList<QWidget *> zeilen;
    // The loop below would pass without checking anything if there were no rows, so at least one
    // is demanded first.
    QTRY_VERIFY((zeilen = l.liste->findChildren<QWidget *>(QStringLiteral("KofferZeile"))).size() >
                0);
    for (QWidget *zeile : std::as_const(zeilen)) {
      QTRY_VERIFY(zeile->isVisible());
      const QStringList fehler = rowFaults(zeile);
      QVERIFY2(fehler.isEmpty(), qPrintable(fehler.join(QStringLiteral("; "))));
    }
  }

  // A case deleted on its page (which closes the page) is loaded into the list once: when the
  // list is shown again, not also while it is still hidden behind the page.
  void aDeletionOnTheCasesPageLoadsTheListOnce() {
    Liste l = liste();
    l.navigation->show();
    QVERIFY(warte(l.liste, SIGNAL(geladen())));
    QAbstractButton *zeile = nullptr;
    QTRY_VERIFY((zeile = l.liste->findChild<QAbstractButton *>(QStringLiteral("KofferZeile"))));
    zeile->click();
    auto *seite = qobject_cast<KofferVerwaltungMac *>(l.navigation->currentWidget());
    QVERIFY(seite);
    // The page's own first load, of the same list, is done before counting.
    QVERIFY(seite->kopf() || warte(seite, SIGNAL(kopfGeladen())));
    f.service.clearReceived();
    // The spy has to exist before the deletion, because the list may reload while waitFor is still
    // running the event loop. For the same reason its count is read before waiting on it.
    QSignalSpy neu(l.liste, SIGNAL(geladen()));
    QCoro::waitFor(seite->loeschen());
    QTRY_COMPARE(l.navigation->tiefe(), 1);
    QVERIFY(neu.count() > 0 || neu.wait(5000));
    QCOMPARE(f.anfragen("GET", QStringLiteral("/tools/v1/koffer")), 1);
  }

  // The summary is the same as in the normal list, as it describes all cases and not the rows
  // shown. The archive stays limited to inactive cases whatever chip is chosen: "Alle 4" still
  // leaves the single row "Alt".
  void archiveModeListsOnlyInactiveCases() {
    vierKoffer();
    Liste l = liste(true);
    l.navigation->show();
    QVERIFY(warte(l.liste, SIGNAL(geladen())));
    QVERIFY(zeigt(*l.liste, QStringLiteral("Archivierte Koffer")));
    QVERIFY(!InventarFixture::finde<QAbstractButton>(*l.liste, QStringLiteral("Koffer anlegen")));
    QCOMPARE(l.liste->zusammenfassung(),
             QStringLiteral("3 aktive Werkzeugkoffer · 10 Werkzeuge zugeordnet"));
    QVERIFY(zeigt(*l.liste, QStringLiteral("1 von 4")));
    InventarFixture::finde<TelmokarFilterChip>(*l.liste, QStringLiteral("Alle 4"))->click();
    QCOMPARE(zeilen(*l.liste, QStringLiteral("KofferZeile")),
             QStringList{QStringLiteral("Alt, –, 0 Werkzeuge, Inaktiv")});
    // A row opens the case's page in the archive as well.
    auto *zeile = l.liste->findChild<QAbstractButton *>(QStringLiteral("KofferZeile"));
    zeile->click();
    QCOMPARE(l.navigation->tiefe(), 2);
    QVERIFY(qobject_cast<KofferVerwaltungMac *>(l.navigation->currentWidget()));
  }

  // The first failure has no rows to fall back on and shows a message with a retry. A failure
  // after a good load keeps the two active rows on screen, and only the view's state tells that
  // the last load failed.
  void failuresKeepATableOnScreen() {
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/koffer"),
                         fake::Response::error(500, QStringLiteral("kaputt")));
    Liste l = liste();
    l.navigation->show();
    QVERIFY(warte(l.liste, SIGNAL(geladen())));
    QVERIFY(zeigt(*l.liste, QStringLiteral("Koffer nicht verfügbar")));
    QVERIFY(zeigt(*l.liste, QStringLiteral("Serverfehler (500).")));
    InventarFixture::finde<QAbstractButton>(*l.liste, QStringLiteral("Erneut laden"))->click();
    QVERIFY(warte(l.liste, SIGNAL(geladen())));
    QCOMPARE(zeilen(*l.liste, QStringLiteral("KofferZeile")).size(), 2);
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/koffer"),
                         fake::Response::error(503, QStringLiteral("weg")));
    l.liste->laden();
    QVERIFY(warte(l.liste, SIGNAL(geladen())));
    QCOMPARE(l.liste->zustand(), KofferListeView::Zustand::fehler);
    QCOMPARE(zeilen(*l.liste, QStringLiteral("KofferZeile")).size(), 2);
    QVERIFY(!zeigt(*l.liste, QStringLiteral("Koffer nicht verfügbar")));
  }

  // The list keeps the same rule as the contents editor. The outdated answer holds a single case,
  // "Veraltet", so the size and the first name both show which load won. koffer() gives all four
  // seeded cases, including the inactive ones that the default filter leaves out of the rows.
  void theNewestLoadDecidesTheList() {
    Liste l = liste();
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/koffer"),
                         f.zurueckgehalten(kofferfixture::liste(
                             {kofferJson(1, QStringLiteral("Veraltet"), true, 0)})));
    l.liste->laden();
    QTRY_COMPARE_WITH_TIMEOUT(f.service.heldCount(), 1, 5000);
    l.liste->laden();
    QVERIFY(warte(l.liste, SIGNAL(geladen())));
    QVERIFY(f.service.releaseHeldTo(f.network));
    QCOMPARE(l.liste->koffer().size(), 4);
    QCOMPARE(l.liste->koffer().first().name, QStringLiteral("Elektro-Koffer A"));
  }

  void creatingReloadsAndOpensTheNewCase() {
    Liste l = liste();
    l.navigation->show();
    QVERIFY(warte(l.liste, SIGNAL(geladen())));
    l.liste->anlegenOeffnen();
    QPointer<KofferBearbeitenView> sheet = l.liste->anlegenSheet();
    QVERIFY(sheet);
    sheet->nameFeld()->setText(QStringLiteral("Koffer Süd"));
    // The list's first load has already asked for this path, so the count is taken before the
    // click and only an increase is looked for.
    const int vorher = f.anfragen("GET", QStringLiteral("/tools/v1/koffer"));
    sheet->speichernKnopf()->click();
    QTRY_COMPARE_WITH_TIMEOUT(l.navigation->tiefe(), 2, 5000);
    auto *seite = qobject_cast<KofferVerwaltungMac *>(l.navigation->currentWidget());
    QVERIFY(seite);
    QCOMPARE(seite->anzeigeName(), QStringLiteral("Koffer Süd"));
    QTRY_VERIFY_WITH_TIMEOUT(f.anfragen("GET", QStringLiteral("/tools/v1/koffer")) > vorher, 5000);
    // Going back shows the list again, which makes it load once more. The new case then stands in
    // the last row, since the demo service adds it at the end.
    l.navigation->zurueck();
    QVERIFY(warte(l.liste, SIGNAL(geladen())));
    QVERIFY(zeilen(*l.liste, QStringLiteral("KofferZeile"))
                .last()
                .startsWith(QStringLiteral("Koffer Süd, ")));
  }

  void withoutTheRightThereIsNoCreateAction() {
    // Replaces the sign-in made by init. It has to come before the list is built, because the view
    // is given the session at that point. Cases can still be opened without the right.
    f.anmelden(false);
    Liste l = liste();
    l.navigation->show();
    QVERIFY(warte(l.liste, SIGNAL(geladen())));
    QVERIFY(!InventarFixture::finde<QAbstractButton>(*l.liste, QStringLiteral("Koffer anlegen")));
    l.liste->findChild<QAbstractButton *>(QStringLiteral("KofferZeile"))->click();
    QVERIFY(qobject_cast<KofferVerwaltungMac *>(l.navigation->currentWidget()));
  }

  // Unlike the contents editor, the list ends the session when a load is answered with 401. It
  // reports no failure for it and stays in its loading state.
  void anExpiredSignInOnTheListSignsOut() {
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/koffer"),
                         fake::Response::error(401, QStringLiteral("abgelaufen")));
    Liste l = liste();
    l.navigation->show();
    QTRY_VERIFY_WITH_TIMEOUT(f.abgelaufen(), 5000);
    QCOMPARE(l.liste->zustand(), KofferListeView::Zustand::laedt);
  }

  // The detail.

  void detailShowsTheCaseItsToolsAndItsStockChecks() {
    auto *detail = new KofferDetailView(1, QStringLiteral("Vorschau"), *f.sitzung);
    // The navigation starts with an empty page so that the detail can be pushed as in the program.
    // A press on a tool's row needs this navigation to open the tool's card on top.
    ToolsNavigation navigation(new QWidget);
    navigation.resize(1100, 900);
    navigation.push(detail);
    // Until the answer is there the page shows the name it was opened with. "Vorschau" is not the
    // case's real name, so the title compared after loading can only come from the service.
    QVERIFY(zeigt(*detail, QStringLiteral("Vorschau")));
    QVERIFY(zeigt(*detail, QStringLiteral("Koffer wird geladen …")));
    navigation.show();
    QVERIFY(warte(detail, SIGNAL(geladen())));
    QCOMPARE(detail->titel(), QStringLiteral("Elektro-Koffer A"));
    QCOMPARE(detail->zusammenfassung(), std::optional<QString>(QStringLiteral("2 Werkzeuge")));
    QCOMPARE(
        zeilen(*detail, QStringLiteral("KofferInhaltZeile")),
        (QStringList{QStringLiteral("Akku-Bohrschrauber, Elektrowerkzeug, Aktiv, Erforderlich"),
                     QStringLiteral("Laser-Entfernungsmesser, Messgerät, Aktiv, Optional")}));
    QCOMPARE(zeilen(*detail, QStringLiteral("KontrollZeile")),
             (QStringList{QStringLiteral("1 von 2 fehlend, davon 1 erforderlich, 03.02.2025, 07:45 "
                                         "· geprüft von Dana Demo · Vor der Ausfahrt geprüft"),
                          QStringLiteral("Vollständig (2 von 2), 10.01.2025, 16:20 · geprüft von "
                                         "Tim Berger")}));
    QVERIFY(f.service.receivedFor("GET", QStringLiteral("/tools/v1/koffer/1/kontrollen"))
                .first()
                .query.queryItemValue(QStringLiteral("limit")) == QLatin1String("20"));
    // An incomplete check opens to its missing parts.
    auto *offen = detail->findChild<QAbstractButton *>(QStringLiteral("KontrollZeile"));
    QVERIFY(!zeigt(*detail, QStringLiteral("Akku-Bohrschrauber · erforderlich")));
    offen->click();
    QVERIFY(zeigt(*detail, QStringLiteral("Akku-Bohrschrauber · erforderlich")));
    QVERIFY(zeigt(*detail,
                  QStringLiteral("Derzeit ausgegeben an Tim Berger · Auf der Baustelle Nord")));
    // A row opens the tool's card.
    detail->findChild<QAbstractButton *>(QStringLiteral("KofferInhaltZeile"))->click();
    auto *karte = qobject_cast<WerkzeugDetailView *>(navigation.currentWidget());
    QVERIFY(karte);
    QCOMPARE(karte->werkzeug().id, 1);
  }

  void detailFailures() {
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/koffer/1/kontrollen"),
                         fake::Response::error(500, QStringLiteral("kaputt")));
    KofferDetailView detail(1, std::nullopt, *f.sitzung);
    QCOMPARE(detail.titel(), QStringLiteral("Werkzeugkoffer"));
    detail.show();
    QVERIFY(warte(&detail, SIGNAL(geladen())));
    // An optional that holds an empty list means that the checks were asked for and none are to be
    // shown. A failure to read them therefore does not turn the whole page into an error.
    QCOMPARE(detail.kontrollen(),
             std::optional<QList<Bestandskontrolle>>(QList<Bestandskontrolle>()));
    QVERIFY(zeigt(detail, KontrollProtokolleMac::kLeer));

    KofferDetailView fehlt(77, std::nullopt, *f.sitzung);
    fehlt.show();
    QVERIFY(warte(&fehlt, SIGNAL(geladen())));
    QVERIFY(zeigt(fehlt, QStringLiteral("Koffer nicht gefunden")));
    QVERIFY(!zeigt(fehlt, QStringLiteral("Koffer nicht verfügbar")));
    // For a case that does not exist the stock checks are not requested at all.
    QCOMPARE(f.anfragen("GET", QStringLiteral("/tools/v1/koffer/77/kontrollen")), 0);

    // This part stands last because it ends the session that the two views before it needed.
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/koffer/2"),
                         fake::Response::error(401, QStringLiteral("abgelaufen")));
    KofferDetailView abgelaufen(2, std::nullopt, *f.sitzung);
    abgelaufen.show();
    QTRY_VERIFY_WITH_TIMEOUT(f.abgelaufen(), 5000);
    QCOMPARE(abgelaufen.fehler(), std::nullopt);
    QVERIFY(zeigt(abgelaufen, QStringLiteral("Koffer wird geladen …")));
  }
};

// Supplies main with the QApplication that widgets need. The class is declared in this source file
// and uses Q_OBJECT, so the moc output has to be included after it.
QTEST_MAIN(TestKofferSeiten)
#include "tst_kofferseiten.moc"
