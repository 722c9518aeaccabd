// Recording, correcting and cancelling executions, their protocols, and the executions history
// of the maintenance page, against the fake service.
#include "designkit/buttons.h"
#include "designkit/compactdatefield.h"
#include "designkit/designtext.h"
#include "designkit/macpage.h"
#include "fakereminders.h"
#include "platform/privatetemp.h"
#include "support/accessiblenames.h"
#include "support/dialogfit.h"
#include "support/modaldialogstep.h"
#include "tools/inventory/inventarfixture.h"
#include "tools/maintenance/durchfuehrungaktionen.h"
#include "tools/maintenance/durchfuehrungformular.h"
#include "tools/maintenance/wartunglisteview.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// An empty interval makes a one-off plan. The id ends up in the route a recording is posted to, so
// with the default of 1 the requests go to /tools/v1/wartung/1/durchfuehrung, a plan the fake
// service knows.
WartungsPlan planMit(std::optional<qint64> intervall, qint64 id = 1) {
  WartungsPlan plan;
  plan.id = id;
  plan.werkzeugID = 1;
  plan.werkzeugName = QStringLiteral("Akku-Bohrschrauber");
  plan.art = WartungsArt::pruefung;
  plan.titel = QStringLiteral("Elektroprüfung (DGUV V3)");
  plan.intervallMonate = intervall;
  plan.naechsteFaelligkeit = QStringLiteral("2099-01-01");
  return plan;
}

// An execution with neither protocol nor cancellation; tests add what they need. With id 1 it also
// stands for the seed's first execution when a test lets the service answer by itself.
Durchfuehrung durchfuehrung(qint64 id) {
  Durchfuehrung d;
  d.id = id;
  d.planID = 1;
  d.werkzeugID = 1;
  d.werkzeugName = QStringLiteral("Akku-Bohrschrauber");
  d.titel = QStringLiteral("Elektroprüfung (DGUV V3)");
  d.datum = QStringLiteral("2025-03-01");
  return d;
}

// The id is used twice, as the id and in the title, so a row can be found by its text. The extra
// text lands before the closing brace and must start with a comma. It may repeat a key such as
// plan_id; the later value is the one the tests count on.
QByteArray durchfuehrungJson(qint64 id, const QString &extra = {}) {
  return QStringLiteral(
             R"({"id":%1,"plan_id":1,"werkzeug_id":1,"werkzeug_name":"Akku-Bohrschrauber",)"
             R"("art":"pruefung","titel":"Prüfung %1","datum":"2025-03-01","ergebnis":"ok"%2})")
      .arg(id)
      .arg(extra)
      .toUtf8();
}

// With "{}" as its body an error carries no message of its own, so the text shown must be derived
// from the status.
fake::Response json(int status, const QByteArray &body) {
  return fake::Response::raw(status, body, "application/json");
}

// The spy starts here, after the action was triggered, so this works only for signals that come
// later from the event loop; one sent during the click itself would be missed and the wait would
// time out. Pending deletions are then carried out, because sendPostedEvents has to be asked for
// them explicitly, and a test can check right away what is gone.
template <typename T> bool warte(T *objekt, void (T::*signal)(), int ms = 5000) {
  QSignalSpy spy(objekt, signal);
  const bool gekommen = spy.wait(ms);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return gekommen;
}

// The actions of execution `id` in the page's history.
DurchfuehrungAktionen *aktionenVon(const QWidget &seite, qint64 id) {
  for (QWidget *zeile : seite.findChildren<QWidget *>(QStringLiteral("DurchfuehrungZeile")))
    if (zeile->property("durchfuehrungID").toLongLong() == id)
      return zeile->findChild<DurchfuehrungAktionen *>();
  // Null means the history has no such row, which callers must check before using the result.
  return nullptr;
}

// The button must have a menu, since it is used without a check. The order of the entries is kept
// and is part of what the tests compare.
QStringList menueEintraege(QPushButton *knopf) {
  QStringList texte;
  for (QAction *a : knopf->menu()->actions())
    texte << a->text();
  return texte;
}

} // namespace

// Each test signs in anew and talks to the fake service. A reply set with scriptNext serves one
// matching request; later ones get the service's own answer again, which several tests use to let
// a second or third attempt succeed. A failing check returns from the test at once, so what it
// left open is cleared in cleanup.
class TestWartungsDurchfuehrung : public QObject {
  Q_OBJECT

  InventarFixture f;
  // The pages get a pointer to it, so as a member it outlives the pages the tests create. It is
  // not reset between tests; nothing here checks its contents.
  FakeReminders m_zentrale;

private Q_SLOTS:
  void initTestCase() {
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    f.start("tst_wartungsdurchfuehrung");
  }
  void init() { f.anmelden(); }
  // A failed test may leave a sheet open. Open dialogs are closed and pending deletions carried
  // out first, because these widgets work with the session that the fixture winds down afterwards.
  void cleanup() {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (qobject_cast<QDialog *>(w)) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f.ende();
  }

  // The last column is the distance of the suggested own due date. A one-off plan has no interval
  // to take it from and falls back to 12 months.
  void formularStartwerte_data() {
    QTest::addColumn<std::optional<qint64>>("intervall");
    QTest::addColumn<QString>("hinweis");
    QTest::addColumn<int>("vorschlagMonate");
    QTest::newRow("one-off") << std::optional<qint64>()
                             << QStringLiteral(
                                    "Einmaliger Plan: Er wird nach dem Erfassen archiviert.")
                             << 12;
    QTest::newRow("yearly") << std::optional<qint64>(12)
                            << QStringLiteral("Nächste Fälligkeit: Durchführungsdatum + jährlich.")
                            << 12;
    QTest::newRow("18 months") << std::optional<qint64>(18)
                               << QStringLiteral(
                                      "Nächste Fälligkeit: Durchführungsdatum + alle 18 monate.")
                               << 18;
    QTest::newRow("6 months") << std::optional<qint64>(6)
                              << QStringLiteral(
                                     "Nächste Fälligkeit: Durchführungsdatum + alle 6 monate.")
                              << 6;
  }
  // Checks the state of a fresh form: today's date, result "ok", empty texts, and the switches
  // with what depends on them. The own due date stays hidden until its switch is turned on and
  // then starts with a suggestion.
  void formularStartwerte() {
    QFETCH(std::optional<qint64>, intervall);
    QFETCH(QString, hinweis);
    QFETCH(int, vorschlagMonate);
    DurchfuehrungFormular form(*f.sitzung, planMit(intervall), {});
    form.show();
    const QDate heute = QDate::currentDate();
    QCOMPARE(form.datumFeld()->date(), heute);
    // No day after today can be picked.
    QCOMPARE(form.datumFeld()->maximumDate(), heute);
    // The ids of the button group are the values of WartungsErgebnis, so the checked id converts
    // straight to the result. The other tests press buttons by the same ids.
    QCOMPARE(WartungsErgebnis(form.ergebnisWahl()->checkedId()), WartungsErgebnis::ok);
    QVERIFY(form.vonFeld()->text().isEmpty());
    QVERIFY(form.notizFeld()->toPlainText().isEmpty());
    // The damage switch belongs to a result with findings, so it is hidden while "ok" is checked.
    QVERIFY(!form.schadenSchalter()->isVisible());
    QVERIFY(!form.eigeneFaelligkeitSchalter()->isChecked());
    QVERIFY(!form.naechsteFeld()->isVisible());
    QCOMPARE(form.hinweis(), hinweis);
    QVERIFY(form.findChild<QLabel *>(QStringLiteral("faelligkeitHinweis"))->isVisible());
    form.eigeneFaelligkeitSchalter()->setChecked(true);
    QVERIFY(form.naechsteFeld()->isVisible());
    // addMonths stays within the target month: 31 August plus 6 months gives the last day of
    // February.
    QCOMPARE(form.naechsteFeld()->date(), heute.addMonths(vorschlagMonate));
    // Comparing the joined names with an empty string, instead of only checking for emptiness,
    // makes a failure print which controls lack a name.
    QCOMPARE(controlsWithoutName(&form).join(QStringLiteral(", ")), QString());
    // The sheet shows no title, neither on top nor in its title bar; a screen reader still
    // hears what it records, and the results as one choice of three.
    for (DesignText *text : form.findChildren<DesignText *>())
      QVERIFY(!(text->text() == QStringLiteral("Durchführung erfassen") && text->isVisible()));
    for (QLabel *label : form.findChildren<QLabel *>())
      QVERIFY(!(label->text() == QStringLiteral("Durchführung erfassen") && label->isVisible()));
    QVERIFY(form.windowTitle().isEmpty());
    QCOMPARE(form.accessibleName(), QStringLiteral("Durchführung erfassen"));
    QCOMPARE(exclusiveChoicesNotRadio(&form), QStringList());
  }

  // The results in the first column are clicked in order. The next two columns give the damage
  // switch after the last click, then comes whether the user flips it, and last what the request
  // must say.
  void ergebnisSteuertSchaden_data() {
    QTest::addColumn<QList<int>>("folge");
    QTest::addColumn<bool>("sichtbar");
    QTest::addColumn<bool>("an");
    QTest::addColumn<bool>("umschalten");
    QTest::addColumn<bool>("gesendet");
    const int ok = int(WartungsErgebnis::ok), maengel = int(WartungsErgebnis::maengel),
              nicht = int(WartungsErgebnis::nichtBestanden);
    QTest::newRow("failed switches it on") << QList<int>{nicht} << true << true << false << true;
    QTest::newRow("defects after failed switch it off")
        << QList<int>{nicht, maengel} << true << false << false << false;
    QTest::newRow("defects with the switch turned on")
        << QList<int>{maengel} << true << false << true << true;
    // "Failed" turns the switch on before "ok" hides it. The request must carry false, so a hidden
    // switch must not leave its earlier state behind.
    QTest::newRow("no finding hides it and asks for no damage")
        << QList<int>{nicht, ok} << false << false << false << false;
  }
  void ergebnisSteuertSchaden() {
    QFETCH(QList<int>, folge);
    QFETCH(bool, sichtbar);
    QFETCH(bool, an);
    QFETCH(bool, umschalten);
    QFETCH(bool, gesendet);
    // A saved form closes and goes.
    QPointer<DurchfuehrungFormular> form = new DurchfuehrungFormular(*f.sitzung, planMit(12), {});
    form->show();
    // The results are really clicked, not set, so that the form reacts as it does to a user.
    for (int ergebnis : folge)
      form->ergebnisWahl()->button(ergebnis)->click();
    QCOMPARE(form->schadenSchalter()->isVisible(), sichtbar);
    QCOMPARE(form->schadenSchalter()->isChecked(), an);
    if (umschalten) form->schadenSchalter()->click();
    // Picking the shown result again leaves the switch as the user set it.
    form->ergebnisWahl()->button(folge.last())->click();
    // The expected state is the earlier one, flipped if the user clicked. For defects that is off,
    // then on; if the repeated click on the result counted as a new choice, it would turn the
    // switch off again.
    QCOMPARE(form->schadenSchalter()->isChecked(), an != umschalten);
    form->speichernKnopf()->click();
    // The request runs in the event loop, and the pointer turns null when the saved form is
    // deleted. After this line the form must not be used, so the rest looks at what the service
    // received.
    QTRY_VERIFY(!form);
    const auto anfragen =
        f.service.receivedFor("POST", QStringLiteral("/tools/v1/wartung/1/durchfuehrung"));
    QCOMPARE(anfragen.size(), 1);
    QCOMPARE(anfragen.last().json().value(QStringLiteral("schaden_anlegen")).toBool(), gesendet);
  }

  // Saves once with an own due date that was picked and then given up, and checks the request
  // body, the lock while saving and the single callback.
  void formularSpeichert() {
    int fertig = 0;
    auto *form = new DurchfuehrungFormular(*f.sitzung, planMit(12), [&fertig] { ++fertig; });
    form->show();
    form->vonFeld()->setText(QStringLiteral("Prüfdienst Nord"));
    form->notizFeld()->setPlainText(QStringLiteral("Kabel getauscht"));
    form->eigeneFaelligkeitSchalter()->setChecked(true);
    form->naechsteFeld()->setDate(QDate::currentDate().addMonths(3));
    // The date field still holds the day three months ahead. Only the switch decides whether it is
    // sent.
    form->eigeneFaelligkeitSchalter()->setChecked(false);
    QPointer<DurchfuehrungFormular> offen(form);
    form->speichernKnopf()->click();
    // No event loop has run since the click, so the request is still out and the raw pointer still
    // valid. The disabled button keeps a second click from recording the execution twice.
    QVERIFY(form->speichert());
    QVERIFY(!form->speichernKnopf()->isEnabled());
    QTRY_VERIFY(!offen);
    QCOMPARE(fertig, 1);
    const QJsonObject body =
        f.service.receivedFor("POST", QStringLiteral("/tools/v1/wartung/1/durchfuehrung"))
            .last()
            .json();
    QCOMPARE(body.value(QStringLiteral("durchgefuehrt_von")).toString(),
             QStringLiteral("Prüfdienst Nord"));
    QCOMPARE(body.value(QStringLiteral("datum")).toString(),
             QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // The switch turned off again sends no due date: the service derives it.
    QVERIFY(!body.contains(QStringLiteral("naechste_faelligkeit")));
  }

  // Takes one form through three failures: an input it refuses itself, a refusal by the service,
  // and an expired session. The input must survive the first two, and the callback must not run in
  // any of them.
  void formularFehlerBehaeltEingabe() {
    int fertig = 0;
    DurchfuehrungFormular form(*f.sitzung, planMit(12), [&fertig] { ++fertig; });
    form.show();
    form.vonFeld()->setText(QStringLiteral("Prüfdienst Nord"));
    // A next due date on the day of the execution does not read.
    form.eigeneFaelligkeitSchalter()->setChecked(true);
    // The execution date is today as well, and the next due date has to lie after it, so equal
    // days are the closest value that is refused.
    form.naechsteFeld()->setDate(QDate::currentDate());
    form.speichernKnopf()->click();
    QVERIFY(!form.fehler().isEmpty());
    // The form's own check answers during the click, without a request; that is why no waiting is
    // needed before this line.
    QCOMPARE(f.anfragen("POST", QStringLiteral("/tools/v1/wartung/1/durchfuehrung")), 0);
    auto *fehlerText = form.findChild<QLabel *>(QStringLiteral("fehlerText"));
    QVERIFY(fehlerText->isVisible());
    QCOMPARE(fehlerText->text(), form.fehler().join(QLatin1Char('\n')));

    form.eigeneFaelligkeitSchalter()->setChecked(false);
    f.service.scriptNext("POST", QStringLiteral("/tools/v1/wartung/1/durchfuehrung"),
                         fake::Response::error(422, QStringLiteral("Plan ist archiviert.")));
    form.speichernKnopf()->click();
    // The signal marks the end of an attempt, not its success: it also comes after the 422, whose
    // message is then shown as the service wrote it.
    QVERIFY(warte(&form, &DurchfuehrungFormular::gespeichert));
    QCOMPARE(form.fehler(), QStringList{QStringLiteral("Plan ist archiviert.")});
    QCOMPARE(form.vonFeld()->text(), QStringLiteral("Prüfdienst Nord"));
    QVERIFY(form.isVisible());
    QCOMPARE(fertig, 0);

    f.service.scriptNext("POST", QStringLiteral("/tools/v1/wartung/1/durchfuehrung"),
                         json(401, "{}"));
    form.speichernKnopf()->click();
    QVERIFY(warte(&form, &DurchfuehrungFormular::gespeichert));
    // A 401 is not treated as an input error: it ends the session.
    QVERIFY(f.abgelaufen());
  }

  // A reason needs three characters after trimming, and a prefilled prefix does not count. "  ab
  // \n" has six characters but only two remain, and "Korrektur: ab" is long enough as a whole, yet
  // has two after the prefix.
  void grundLaenge_data() {
    QTest::addColumn<QString>("vorbelegt");
    QTest::addColumn<QString>("grund");
    QTest::addColumn<bool>("aktiv");
    QTest::newRow("cancel, empty") << QString() << QString() << false;
    QTest::newRow("cancel, two letters in blanks")
        << QString() << QStringLiteral("  ab \n") << false;
    QTest::newRow("cancel, three letters") << QString() << QStringLiteral("abc") << true;
    // Each letter here is an e followed by a combining accent: four code units in all, but two
    // characters to a reader. Counting by QString length would accept it.
    QTest::newRow("cancel, two user-perceived characters")
        << QString() << QStringLiteral("e\u0301e\u0301") << false;
    QTest::newRow("correction, prefix only")
        << QStringLiteral("Korrektur: ") << QStringLiteral("Korrektur: ") << false;
    QTest::newRow("correction, two after the blank")
        << QStringLiteral("Korrektur: ") << QStringLiteral("Korrektur: ab") << false;
    QTest::newRow("correction, three after the blank")
        << QStringLiteral("Korrektur: ") << QStringLiteral("Korrektur: abc") << true;
  }
  void grundLaenge() {
    QFETCH(QString, vorbelegt);
    QFETCH(QString, grund);
    QFETCH(bool, aktiv);
    StornoGrundDialog dialog(*f.sitzung, QStringLiteral("Titel"), QStringLiteral("Text"),
                             QStringLiteral("Weiter"), vorbelegt, [](QString) {
                               // The inner lambda is the coroutine and captures nothing. A
                               // coroutine reads captures from its lambda object, which is gone
                               // here as soon as the call returns. An empty result means no error;
                               // this test does not press the button, so it serves only to
                               // construct the dialog.
                               return []() -> QCoro::Task<std::optional<ToolsAPIFehler>> {
                                 co_return std::nullopt;
                               }();
                             });
    QCOMPARE(dialog.grundFeld()->toPlainText(), vorbelegt);
    // The prefilled text alone must leave the button disabled, and that from the start, before any
    // change in the field has triggered a check.
    QVERIFY(!dialog.speichernKnopf()->isEnabled());
    QVERIFY(!dialog.speichernKnopf()->toolTip().isEmpty());
    dialog.grundFeld()->setPlainText(grund);
    QCOMPARE(dialog.speichernKnopf()->isEnabled(), aktiv);
    QCOMPARE(dialog.speichernKnopf()->toolTip().isEmpty(), aktiv);
    // A disabled button's reason stands on screen under the field, not only in its tool tip.
    dialog.show();
    // The message is checked after show because a child of a hidden window does not count as
    // visible.
    QCOMPARE(dialog.grundMeldung()->isVisible(), !aktiv);
    if (!aktiv) {
      QCOMPARE(dialog.grundMeldung()->text(), dialog.speichernKnopf()->toolTip());
      QCOMPARE(dialog.grundFeld()->accessibleDescription(), dialog.grundMeldung()->text());
    }
  }

  // Opening a protocol needs no right, only a protocol. Adding one needs the right to manage, and
  // so does the menu. Correcting also needs the plan, because a new execution is recorded for it
  // afterwards.
  void angebot_data() {
    QTest::addColumn<Durchfuehrung>("d");
    QTest::addColumn<bool>("verwalten");
    QTest::addColumn<bool>("mitPlan");
    QTest::addColumn<QString>("protokoll");
    QTest::addColumn<QStringList>("menue");
    Durchfuehrung mitProtokoll = durchfuehrung(1);
    mitProtokoll.hatProtokoll = true;
    QTest::newRow("protocol, no right")
        << mitProtokoll << false << true << QStringLiteral("PDF öffnen") << QStringList();
    QTest::newRow("no protocol, no right")
        << durchfuehrung(1) << false << true << QString() << QStringList();
    QTest::newRow("right with plan")
        << durchfuehrung(1) << true << true << QStringLiteral("PDF hinterlegen")
        << QStringList{QStringLiteral("Korrigieren …"), QStringLiteral("Stornieren …")};
    QTest::newRow("right without plan")
        << mitProtokoll << true << false << QStringLiteral("PDF öffnen")
        << QStringList{QStringLiteral("Stornieren …")};
  }
  void angebot() {
    QFETCH(Durchfuehrung, d);
    QFETCH(bool, verwalten);
    QFETCH(bool, mitPlan);
    QFETCH(QString, protokoll);
    QFETCH(QStringList, menue);
    DurchfuehrungAktionen aktionen(*f.sitzung, d, verwalten,
                                   mitPlan ? std::optional(planMit(12)) : std::nullopt, {});
    // A button that is not offered does not exist at all, so its getter returns null. The empty
    // string and the empty list stand for that in the data rows.
    QCOMPARE(aktionen.protokollKnopf() ? aktionen.protokollKnopf()->text() : QString(), protokoll);
    QCOMPARE(aktionen.aendernKnopf() ? menueEintraege(aktionen.aendernKnopf()) : QStringList(),
             menue);
    QVERIFY(!aktionen.findChild<QLabel *>(QStringLiteral("storniertMarke")));
    QCOMPARE(controlsWithoutName(&aktionen).join(QStringLiteral(", ")), QString());
  }

  // The service's time is shown in German form and without seconds. When there is no reason, the
  // colon goes as well.
  void storniertZeigtNurMarke_data() {
    QTest::addColumn<std::optional<QString>>("grund");
    QTest::addColumn<QString>("hinweis");
    QTest::newRow("with reason") << std::optional<QString>(QStringLiteral("falsches Datum"))
                                 << QStringLiteral(
                                        "Storniert am 10.01.2026, 09:30: falsches Datum");
    QTest::newRow("without reason")
        << std::optional<QString>() << QStringLiteral("Storniert am 10.01.2026, 09:30");
  }
  void storniertZeigtNurMarke() {
    QFETCH(std::optional<QString>, grund);
    QFETCH(QString, hinweis);
    Durchfuehrung d = durchfuehrung(1);
    d.hatProtokoll = true;
    d.storniertAm = QStringLiteral("2026-01-10 09:30:00");
    d.stornoGrund = grund;
    // Right, plan and protocol are all present here, so each button would be offered if the
    // execution were not cancelled. What is missing below is missing because of the cancellation
    // alone.
    DurchfuehrungAktionen aktionen(*f.sitzung, d, true, planMit(12), {});
    QVERIFY(!aktionen.protokollKnopf());
    QVERIFY(!aktionen.aendernKnopf());
    auto *marke = aktionen.findChild<QLabel *>(QStringLiteral("storniertMarke"));
    QVERIFY(marke);
    QCOMPARE(marke->text(), QStringLiteral("Storniert"));
    QCOMPARE(marke->toolTip(), hinweis);
  }

  // The cancellation sheet opens with its reason field whole in a window of the default size.
  void stornoDialogZeigtSeinFeld() {
    DurchfuehrungAktionen aktionen(*f.sitzung, durchfuehrung(1), true, planMit(12), [] {});
    aktionen.resize(1360, 780);
    aktionen.show();
    aktionen.stornieren();
    QPointer<StornoGrundDialog> dialog = aktionen.dialog();
    QVERIFY(dialog);
    // Sizes and positions are settled once the window is really on screen; measuring earlier could
    // report controls as hidden that are not.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(dialog->grundFeld()->isVisible());
    const QStringList verdeckt = controlsOutOfView(dialog);
    QVERIFY2(verdeckt.isEmpty(), qPrintable(verdeckt.join(QStringLiteral("; "))));
    QVERIFY(dialog->height() <= aktionen.height());
    dialog->close();
  }

  // Tries the cancellation three times in the same sheet: refused with a message, failed without
  // one, then accepted. The sheet stays open with its text after the first two, and only the third
  // calls the callback.
  void stornierenSendetGetrimmtUndMeldetFehler() {
    int geaendert = 0;
    DurchfuehrungAktionen aktionen(*f.sitzung, durchfuehrung(1), true, planMit(12),
                                   [&geaendert] { ++geaendert; });
    aktionen.show();
    aktionen.stornieren();
    QPointer<StornoGrundDialog> dialog = aktionen.dialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Durchführung stornieren"));
    QCOMPARE(dialog->hinweis(),
             QStringLiteral("„Elektroprüfung (DGUV V3)“ vom 01.03.2025 gilt danach als nicht "
                            "erfolgt. War es die letzte Durchführung, gilt wieder die vorherige "
                            "Fälligkeit."));
    dialog->grundFeld()->setPlainText(QStringLiteral("\n falsches Datum \n"));
    const QString pfad = QStringLiteral("/tools/v1/wartung/durchfuehrungen/1/stornieren");
    f.service.scriptNext("POST", pfad,
                         fake::Response::error(409, QStringLiteral("Bereits storniert.")));
    dialog->speichernKnopf()->click();
    QVERIFY(warte(dialog.data(), &StornoGrundDialog::fertig));
    QCOMPARE(dialog->fehler(), std::optional<QString>(QStringLiteral("Bereits storniert.")));
    // Trimming applies to what is sent, not to the field. The user finds the text as typed, blank
    // lines included, while the request below carries it without them.
    QCOMPARE(dialog->grundFeld()->toPlainText(), QStringLiteral("\n falsches Datum \n"));
    QCOMPARE(f.service.receivedFor("POST", pfad).last().json().value(QStringLiteral("grund")),
             QJsonValue(QStringLiteral("falsches Datum")));
    f.service.scriptNext("POST", pfad, json(500, "{}"));
    dialog->speichernKnopf()->click();
    QVERIFY(warte(dialog.data(), &StornoGrundDialog::fertig));
    // The body "{}" offers no message, so the text is made from the status code.
    QCOMPARE(dialog->fehler(), std::optional<QString>(QStringLiteral("Serverfehler (500).")));
    QCOMPARE(geaendert, 0);

    // Nothing is scripted for this attempt, so the fake service cancels the execution itself and
    // the sheet closes.
    dialog->speichernKnopf()->click();
    QTRY_VERIFY(!dialog);
    QCOMPARE(geaendert, 1);
    QVERIFY(f.angemeldetGeblieben());
  }

  // Three ways to meet an expired session. They run through different code, a sheet and two direct
  // actions, and must end the same way.
  void abgelaufenMeldetAb_data() {
    QTest::addColumn<QString>("aktion");
    QTest::newRow("cancel dialog") << QStringLiteral("stornieren");
    QTest::newRow("open protocol") << QStringLiteral("oeffnen");
    QTest::newRow("upload protocol") << QStringLiteral("hinterlegen");
  }
  void abgelaufenMeldetAb() {
    QFETCH(QString, aktion);
    Durchfuehrung d = durchfuehrung(1);
    // Opening needs an execution with a protocol, the other two actions one without.
    d.hatProtokoll = aktion == QLatin1String("oeffnen");
    DurchfuehrungAktionen aktionen(*f.sitzung, d, true, planMit(12), {});
    aktionen.show();
    QTemporaryDir ordner;
    const QString pdf = ordner.filePath(QStringLiteral("p.pdf"));
    QFile datei(pdf);
    QVERIFY(datei.open(QIODevice::WriteOnly));
    datei.write("%PDF-1.4\n%%EOF\n");
    datei.close();
    // The function takes the place of the file panel, which would otherwise block the test in its
    // own event loop.
    aktionen.setDateiWahl([pdf](QWidget *) { return pdf; });
    // Opening and adding a protocol share one path and differ in the method. The scripted reply
    // must match both, or the service would answer by itself.
    f.service.scriptNext(aktion == QLatin1String("oeffnen")       ? "GET"
                         : aktion == QLatin1String("hinterlegen") ? "PUT"
                                                                  : "POST",
                         aktion == QLatin1String("stornieren")
                             ? QStringLiteral("/tools/v1/wartung/durchfuehrungen/1/stornieren")
                             : QStringLiteral("/tools/v1/wartung/durchfuehrungen/1/protokoll"),
                         json(401, "{}"));
    if (aktion == QLatin1String("stornieren")) {
      aktionen.stornieren();
      QPointer<StornoGrundDialog> dialog = aktionen.dialog();
      dialog->grundFeld()->setPlainText(QStringLiteral("falsch"));
      dialog->speichernKnopf()->click();
      // Unlike after a 409 or 500, the sheet does not stay open for another try: without a session
      // there is nothing left to repeat.
      QTRY_VERIFY(!dialog);
    } else {
      aktion == QLatin1String("oeffnen") ? aktionen.protokollOeffnen()
                                         : aktionen.protokollHinterlegen();
      QVERIFY(warte(&aktionen, &DurchfuehrungAktionen::fertig));
      // No message box appears here; it would stand in front of the sign-in screen, which already
      // gives the reason.
      QVERIFY(!aktionen.meldung());
    }
    // Signed out for good, with the reason the sign-in screen gives.
    QVERIFY(f.abgelaufen());
  }

  // Opens a protocol three times: a real PDF, something else sent as a PDF, and a 404. The opener
  // must be called for the first alone, and the two failures must show different messages.
  void protokollOeffnen() {
    if (platform::privateTempBase().isEmpty()) QSKIP("no private temporary folder here");
    const QByteArray inhalt = "%PDF-1.4\n1 0 obj\n%%EOF\n";
    Durchfuehrung d = durchfuehrung(1);
    d.hatProtokoll = true;
    DurchfuehrungAktionen aktionen(*f.sitzung, d, false, std::nullopt, {});
    aktionen.show();
    QList<QUrl> geoeffnet;
    // The replacement records the address instead of starting a program, and its true reports that
    // opening worked.
    aktionen.setOeffner([&geoeffnet](const QUrl &url) {
      geoeffnet << url;
      return true;
    });
    const QString pfad = DurchfuehrungAktionen::protokollPfad(1);
    QVERIFY(pfad.startsWith(platform::privateTempBase()));
    QCOMPARE(QFileInfo(pfad).fileName(), QStringLiteral("Pruefprotokoll-1.pdf"));
    const QString route = QStringLiteral("/tools/v1/wartung/durchfuehrungen/1/protokoll");
    QVERIFY(QDir().mkpath(QFileInfo(pfad).absolutePath()));
    QFile alt(pfad);
    QVERIFY(alt.open(QIODevice::WriteOnly));
    // The old file has 37 bytes and the new content 23. If the file were not cut to length when
    // written, the old ending would remain and the comparison below would fail.
    alt.write("alter Inhalt, der ueberschrieben wird");
    alt.close();
    f.service.scriptNext("GET", route, fake::Response::raw(200, inhalt, "application/pdf"));
    aktionen.protokollKnopf()->click();
    // The row is disabled while the protocol loads, so a second click cannot start another
    // request; it is enabled again when the load ends.
    QVERIFY(!aktionen.isEnabled());
    QVERIFY(warte(&aktionen, &DurchfuehrungAktionen::fertig));
    QVERIFY(aktionen.isEnabled());
    QCOMPARE(geoeffnet, QList<QUrl>{QUrl::fromLocalFile(pfad)});
    QFile neu(pfad);
    QVERIFY(neu.open(QIODevice::ReadOnly));
    QCOMPARE(neu.readAll(), inhalt);
    QVERIFY(!aktionen.meldung());

    // Whatever is no PDF is not handed to another program.
    f.service.scriptNext("GET", route,
                         fake::Response::raw(200, "<html>kein pdf</html>", "application/pdf"));
    // The reply has status 200 and the type of a PDF, so neither can be what gives it away; its
    // content decides.
    aktionen.protokollKnopf()->click();
    QVERIFY(warte(&aktionen, &DurchfuehrungAktionen::fertig));
    QCOMPARE(geoeffnet.size(), 1);
    QVERIFY(aktionen.meldung());
    QCOMPARE(aktionen.meldung()->windowTitle(), QStringLiteral("Aktion nicht möglich"));
    QCOMPARE(aktionen.meldung()->text(),
             QStringLiteral("Das Protokoll konnte nicht geöffnet werden."));
    // The first message is closed so that the check after the 404 does not find this one again.
    aktionen.meldung()->close();

    f.service.scriptNext("GET", route,
                         fake::Response::error(404, QStringLiteral("Kein Protokoll.")));
    aktionen.protokollKnopf()->click();
    QVERIFY(warte(&aktionen, &DurchfuehrungAktionen::fertig));
    QCOMPARE(geoeffnet.size(), 1);
    QVERIFY(aktionen.meldung());
    QVERIFY(!aktionen.meldung()->text().isEmpty());
    // A refusal by the service must not be reported as a file that could not be opened.
    QVERIFY(aktionen.meldung()->text() !=
            QStringLiteral("Das Protokoll konnte nicht geöffnet werden."));
  }

  void protokollHinterlegen() {
    // The seed's first execution carries no protocol yet.
    int geaendert = 0;
    DurchfuehrungAktionen aktionen(*f.sitzung, durchfuehrung(1), true, planMit(12),
                                   [&geaendert] { ++geaendert; });
    aktionen.show();
    QTemporaryDir ordner;
    const QString pdf = ordner.filePath(QStringLiteral("protokoll.pdf"));
    QFile datei(pdf);
    QVERIFY(datei.open(QIODevice::WriteOnly));
    datei.write("%PDF-1.7\n%%EOF\n");
    datei.close();
    QString gewaehlt;
    // The variable is captured by reference, so the one function serves both parts of the test: it
    // returns an empty name at first and the PDF's path once that is set.
    aktionen.setDateiWahl([&gewaehlt](QWidget *) { return gewaehlt; });
    // Nothing picked: nothing sent, nothing said.
    aktionen.protokollKnopf()->click();
    QCOMPARE(f.anfragen("PUT", QStringLiteral("/tools/v1/wartung/durchfuehrungen/1/protokoll")), 0);
    QVERIFY(!aktionen.meldung());

    const QString route = QStringLiteral("/tools/v1/wartung/durchfuehrungen/1/protokoll");
    gewaehlt = pdf;
    f.service.scriptNext("PUT", route, json(413, "{}"));
    aktionen.protokollKnopf()->click();
    QVERIFY(warte(&aktionen, &DurchfuehrungAktionen::fertig));
    QVERIFY(aktionen.meldung());
    // The 413 has no message in its body, so the form's general text for a refused protocol
    // appears. The callback stays uncalled, since nothing has changed.
    QCOMPARE(aktionen.meldung()->text(), QStringLiteral("Das Protokoll wurde abgelehnt."));
    QCOMPARE(geaendert, 0);
    aktionen.meldung()->close();

    aktionen.protokollKnopf()->click();
    QVERIFY(warte(&aktionen, &DurchfuehrungAktionen::fertig));
    QCOMPARE(geaendert, 1);
    QCOMPARE(f.service.receivedFor("PUT", route).last().body, QByteArray("%PDF-1.7\n%%EOF\n"));
    // Reading the protocol back through the API shows that the service stored it for this
    // execution, not merely that it received the bytes.
    const auto geladen = QCoro::waitFor(f.sitzung->api(toolsToken()).protokoll(1));
    QVERIFY(geladen);
    QCOMPARE(geladen->daten, QByteArray("%PDF-1.7\n%%EOF\n"));
  }

  // What the picked file holds decides whether it is sent; a refused one is named in German
  // and nothing goes out.
  void protokollDateiGeprueft_data() {
    QTest::addColumn<QByteArray>("inhalt");
    QTest::addColumn<QString>("meldung");
    // The "10 MB" that the file panel names, which the service holds to as well.
    const qint64 grenze = 10LL * 1024 * 1024;
    const QByteArray pdf = "%PDF-1.7\n";
    // The header counts towards the size: its 9 bytes plus the filling make exactly 10485760
    // bytes, which is still allowed. The next row has one byte more and is refused.
    QTest::newRow("a PDF of 10 MB") << pdf + QByteArray(grenze - pdf.size(), 'x') << QString();
    QTest::newRow("a PDF one byte above") << pdf + QByteArray(grenze + 1 - pdf.size(), 'x')
                                          << QStringLiteral("Das Protokoll darf höchstens 10 MB "
                                                            "groß sein.");
    QTest::newRow("a PDF of 11 MB") << pdf + QByteArray(11LL * 1024 * 1024 - pdf.size(), 'x')
                                    << QStringLiteral("Das Protokoll darf höchstens 10 MB "
                                                      "groß sein.");
    QTest::newRow("a picture named .pdf")
        << QByteArray("\x89PNG\r\n\x1a\n")
        << QStringLiteral("Die gewählte Datei ist kein PDF-Dokument.");
    QTest::newRow("an empty file")
        << QByteArray() << QStringLiteral("Die gewählte Datei ist kein PDF-Dokument.");
    // The marker has to stand at the very start of the file; one blank before it is enough for a
    // refusal.
    QTest::newRow("PDF later in the file")
        << QByteArray(" %PDF-1.4") << QStringLiteral("Die gewählte Datei ist kein PDF-Dokument.");
  }
  void protokollDateiGeprueft() {
    QFETCH(QByteArray, inhalt);
    QFETCH(QString, meldung);
    DurchfuehrungAktionen aktionen(*f.sitzung, durchfuehrung(1), true, planMit(12), {});
    aktionen.show();
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(QStringLiteral("protokoll.pdf"));
    QFile datei(pfad);
    QVERIFY(datei.open(QIODevice::WriteOnly));
    datei.write(inhalt);
    datei.close();
    aktionen.setDateiWahl([pfad](QWidget *) { return pfad; });
    const QString route = QStringLiteral("/tools/v1/wartung/durchfuehrungen/1/protokoll");
    aktionen.protokollKnopf()->click();
    if (meldung.isEmpty()) {
      // Ten megabytes take longer to send than the other requests here, hence 20 seconds instead
      // of the usual 5.
      QVERIFY(warte(&aktionen, &DurchfuehrungAktionen::fertig, 20000));
      QCOMPARE(f.service.receivedFor("PUT", route).size(), 1);
      QCOMPARE(f.service.receivedFor("PUT", route).last().body.size(), inhalt.size());
      QVERIFY(!aktionen.meldung());
      return;
    }
    // A refused file is reported during the click, before anything is sent, so there is no signal
    // to wait for.
    QVERIFY(aktionen.meldung());
    QCOMPARE(aktionen.meldung()->text(), meldung);
    QVERIFY(aktionen.isEnabled());
    QCOMPARE(f.anfragen("PUT", route), 0);
  }

  // A file that cannot be read stops without a word, as a cancelled panel does.
  void unlesbaresProtokollSagtNichts() {
    DurchfuehrungAktionen aktionen(*f.sitzung, durchfuehrung(1), true, planMit(12), {});
    aktionen.show();
    QTemporaryDir ordner;
    // The folder is empty, so the path names a file that does not exist and opening it must fail.
    aktionen.setDateiWahl(
        [&ordner](QWidget *) { return ordner.filePath(QStringLiteral("fehlt.pdf")); });
    aktionen.protokollKnopf()->click();
    QVERIFY(!aktionen.meldung());
    QVERIFY(aktionen.isEnabled());
    QCOMPARE(f.anfragen("PUT", QStringLiteral("/tools/v1/wartung/durchfuehrungen/1/protokoll")), 0);
  }

  // The history is reloaded while the file panel is open: the row that asked is deleted, and
  // what the panel answers afterwards is not sent for it.
  void zeileWegWaehrendDerAuswahl() {
    QTemporaryDir ordner;
    const QString pdf = ordner.filePath(QStringLiteral("protokoll.pdf"));
    QFile datei(pdf);
    QVERIFY(datei.open(QIODevice::WriteOnly));
    datei.write("%PDF-1.7\n%%EOF\n");
    datei.close();
    QWidget historie;
    auto *aktionen =
        new DurchfuehrungAktionen(*f.sitzung, durchfuehrung(1), true, planMit(12), {}, &historie);
    historie.show();
    // The row is deleted inside the picker, at the point where a reload would strike while the
    // panel is open. The path is still returned, so the caller gets a valid answer for a row that
    // no longer exists and must notice that before using its members.
    aktionen->setDateiWahl([aktionen, pdf](QWidget *) -> std::optional<QString> {
      delete aktionen;
      return pdf;
    });
    aktionen->protokollHinterlegen();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(historie.findChildren<DurchfuehrungAktionen *>().isEmpty());
    // The chosen file is a valid PDF, so it would have been sent if the row were still there.
    QCOMPARE(f.anfragen("PUT", QStringLiteral("/tools/v1/wartung/durchfuehrungen/1/protokoll")), 0);
  }

  // The real panel belongs to the row and goes with it.
  void panelGehtMitDerZeile() {
    QWidget historie;
    QPointer<DurchfuehrungAktionen> aktionen =
        new DurchfuehrungAktionen(*f.sitzung, durchfuehrung(1), true, planMit(12), {}, &historie);
    historie.show();
    QString titel;
    bool panelBliebOffen = true;
    // This has to be set up before the call below, which does not return while the panel is open.
    // The function then runs inside the panel's event loop.
    telmokar::test::whenModalDialogIsUp([&](QWidget *dialog) {
      QPointer<QWidget> panel(dialog);
      titel = dialog->windowTitle();
      delete aktionen.data();
      // The panel is checked right after the delete, without running events: as a child of the row
      // it must go in the same step. Its title was read before, while it still existed.
      panelBliebOffen = !panel.isNull();
      // A panel that outlived the row is closed here, so the test ends either way.
      if (panel) qobject_cast<QDialog *>(panel.data())->reject();
    });
    aktionen->protokollHinterlegen();
    // The call has returned although its object was deleted while it ran, so it must not touch the
    // row after the panel closes.
    QVERIFY(!aktionen);
    QVERIFY(!panelBliebOffen);
    QCOMPARE(titel, QStringLiteral("Prüfprotokoll (PDF, höchstens 10 MB) auswählen"));
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(f.anfragen("PUT", QStringLiteral("/tools/v1/wartung/durchfuehrungen/1/protokoll")), 0);
  }

  // Follows a correction from start to end: record, cancel with a reason, receive the new form,
  // save it. The old execution stays in the list as cancelled, and the new one comes after it.
  void korrigierenErfasstNeu() {
    // A fresh execution of the seed's plan, so the correction has one of its own to cancel.
    const ToolsAPI api = f.sitzung->api(toolsToken());
    DurchfuehrungEingabe erste;
    erste.datum = QDate::currentDate().addDays(-3);
    erste.durchgefuehrtVon = QStringLiteral("Falscher Prüfer");
    erste.ergebnis = WartungsErgebnis::maengel;
    const auto erfasst = QCoro::waitFor(api.durchfuehrungErfassen(1, erste));
    QVERIFY(erfasst);
    const auto plaene = QCoro::waitFor(api.plaene(QStringLiteral("aktiv"), std::nullopt));
    QVERIFY(plaene);
    // The plan is looked up among the loaded ones as the page does it, so the form below can be
    // compared with the plan that was really found.
    const auto plan = WartungListeView::planVon(erfasst->durchfuehrung, *plaene);
    QVERIFY(plan);

    int geaendert = 0;
    DurchfuehrungAktionen aktionen(*f.sitzung, erfasst->durchfuehrung, true, plan,
                                   [&geaendert] { ++geaendert; });
    aktionen.show();
    // The spy must exist before the sheet is confirmed, because the new form is handed over as the
    // argument of this signal.
    QSignalSpy neu(&aktionen, &DurchfuehrungAktionen::neuErfassen);
    aktionen.korrigieren();
    QPointer<StornoGrundDialog> dialog = aktionen.dialog();
    QCOMPARE(dialog->grundFeld()->toPlainText(), QStringLiteral("Korrektur: "));
    QCOMPARE(dialog->speichernKnopf()->text(), QStringLiteral("Weiter"));
    dialog->grundFeld()->setPlainText(QStringLiteral("Korrektur: falscher Prüfer"));
    dialog->speichernKnopf()->click();
    QVERIFY(neu.wait(5000));
    QTRY_VERIFY(!dialog);
    // The cancellation alone does not reload the page.
    QCOMPARE(geaendert, 0);
    const QString stornoPfad = QStringLiteral("/tools/v1/wartung/durchfuehrungen/%1/stornieren")
                                   .arg(erfasst->durchfuehrung.id);
    QCOMPARE(f.service.receivedFor("POST", stornoPfad).last().json().value(QStringLiteral("grund")),
             QJsonValue(QStringLiteral("Korrektur: falscher Prüfer")));

    QPointer<DurchfuehrungFormular> form = neu.first().first().value<DurchfuehrungFormular *>();
    QVERIFY(form);
    QVERIFY(form->plan() == *plan);
    // A new recording: nothing of the cancelled one is taken over.
    QCOMPARE(form->datumFeld()->date(), QDate::currentDate());
    QVERIFY(form->vonFeld()->text().isEmpty());
    QCOMPARE(WartungsErgebnis(form->ergebnisWahl()->checkedId()), WartungsErgebnis::ok);
    form->vonFeld()->setText(QStringLiteral("Richtiger Prüfer"));
    form->speichernKnopf()->click();
    QTRY_VERIFY(!form);
    QCOMPARE(geaendert, 1);
    const auto alle = QCoro::waitFor(api.durchfuehrungen());
    QVERIFY(alle);
    // Cancelling marks the execution and does not remove it, so it must still be found, now with
    // the time of its cancellation.
    QVERIFY(std::any_of(alle->cbegin(), alle->cend(), [&](const Durchfuehrung &d) {
      return d.id == erfasst->durchfuehrung.id && d.storniertAm;
    }));
    QCOMPARE(alle->last().durchgefuehrtVon,
             std::optional<QString>(QStringLiteral("Richtiger Prüfer")));
  }

  // A row's sheets and messages belong to the maintenance page: a reload of the history keeps
  // them open, and they close with the page when the Tools pane is discarded in a window that
  // stays.
  void blaetterGehoerenZurSeite_data() {
    QTest::addColumn<QString>("blatt");
    QTest::newRow("cancellation") << QStringLiteral("stornieren");
    QTest::newRow("correction") << QStringLiteral("korrigieren");
    QTest::newRow("message") << QStringLiteral("meldung");
    QTest::newRow("recording after a correction") << QStringLiteral("neuErfassen");
  }
  // Opens one of four sheets from a row, then reloads the history and finally discards the page.
  // The sheet must outlive the row but not the page, so it has to belong to the page and not to
  // the row or the window.
  void blaetterGehoerenZurSeite() {
    QFETCH(QString, blatt);
    DurchfuehrungEingabe eingabe;
    eingabe.datum = QDate::currentDate().addDays(-1);
    const auto erfasst =
        QCoro::waitFor(f.sitzung->api(toolsToken()).durchfuehrungErfassen(1, eingabe));
    QVERIFY(erfasst);
    const qint64 id = erfasst->durchfuehrung.id;
    QTemporaryDir ordner;
    const QString keinPdf = ordner.filePath(QStringLiteral("bild.pdf"));
    QFile datei(keinPdf);
    QVERIFY(datei.open(QIODevice::WriteOnly));
    // These are the first bytes of a PNG picture under a .pdf name, so the row refuses the file
    // and shows the message this case needs.
    datei.write("\x89PNG\r\n\x1a\n");
    datei.close();

    QWidget fenster;
    fenster.resize(1360, 780);
    QPointer<WartungListeView> seite = new WartungListeView(*f.sitzung, &m_zentrale, &fenster);
    QSignalSpy geladen(seite.data(), &WartungListeView::geladen);
    fenster.show();
    QTRY_VERIFY(!geladen.isEmpty());
    // The pointer turns null when the row is deleted, which the test relies on after the reload.
    QPointer<DurchfuehrungAktionen> aktionen = aktionenVon(*seite, id);
    QVERIFY(aktionen);

    QPointer<QWidget> offen;
    if (blatt == QLatin1String("stornieren")) {
      aktionen->stornieren();
      offen = aktionen->dialog();
    } else if (blatt == QLatin1String("korrigieren")) {
      aktionen->korrigieren();
      offen = aktionen->dialog();
    } else if (blatt == QLatin1String("meldung")) {
      aktionen->setDateiWahl([keinPdf](QWidget *) { return keinPdf; });
      aktionen->protokollHinterlegen();
      offen = aktionen->meldung();
    } else {
      // The form for the new recording appears only after the cancellation succeeded, so this case
      // goes through the whole sheet and takes the form from the signal.
      QSignalSpy neu(aktionen.data(), &DurchfuehrungAktionen::neuErfassen);
      aktionen->korrigieren();
      aktionen->dialog()->grundFeld()->setPlainText(QStringLiteral("Korrektur: falsches Datum"));
      f.service.scriptNext(
          "POST", QStringLiteral("/tools/v1/wartung/durchfuehrungen/%1/stornieren").arg(id),
          json(200, "{}"));
      aktionen->dialog()->speichernKnopf()->click();
      QVERIFY(neu.wait(5000));
      offen = neu.first().first().value<DurchfuehrungFormular *>();
    }
    QVERIFY(offen);
    QVERIFY(offen->isVisible());

    // The history is built anew, its rows with it.
    geladen.clear();
    // The spy was emptied just before; otherwise the first load would satisfy the wait below and
    // the old rows would still be there.
    seite->laden();
    QTRY_VERIFY(!geladen.isEmpty());
    // Rows given up by the reload may still wait for their deletion. Carrying it out here makes
    // sure that the row is really gone while its sheet is still open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!aktionen);
    QVERIFY(offen);

    // As the product switch discards the Tools pane.
    seite->deleteLater();
    // deleteLater takes effect when control returns to an event loop, and the test function does
    // not return to one by itself, so the deletion is asked for explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!seite);
    QVERIFY(!offen);
  }

  // The page goes while a cancellation is out: the late refusal reaches neither the sheet that
  // went with it nor the session, which the pages still shown look after.
  void stornoNachDerSeiteBleibtStill() {
    DurchfuehrungEingabe eingabe;
    eingabe.datum = QDate::currentDate().addDays(-2);
    const auto erfasst =
        QCoro::waitFor(f.sitzung->api(toolsToken()).durchfuehrungErfassen(1, eingabe));
    QVERIFY(erfasst);
    const qint64 id = erfasst->durchfuehrung.id;
    QWidget fenster;
    QPointer<WartungListeView> seite = new WartungListeView(*f.sitzung, &m_zentrale, &fenster);
    QSignalSpy geladen(seite.data(), &WartungListeView::geladen);
    fenster.show();
    QTRY_VERIFY(!geladen.isEmpty());
    DurchfuehrungAktionen *aktionen = aktionenVon(*seite, id);
    QVERIFY(aktionen);
    aktionen->stornieren();
    QPointer<StornoGrundDialog> dialog = aktionen->dialog();
    dialog->grundFeld()->setPlainText(QStringLiteral("doppelt erfasst"));
    // The 401 is held back by the service, which leaves a gap between request and answer in which
    // the page can be discarded.
    f.service.scriptNext("POST",
                         QStringLiteral("/tools/v1/wartung/durchfuehrungen/%1/stornieren").arg(id),
                         InventarFixture::zurueckgehalten(json(401, "{}")));
    dialog->speichernKnopf()->click();
    // Waiting until the service holds the request proves that it went out. If the page were
    // deleted earlier, the request might not exist at all and the test would show nothing.
    QTRY_COMPARE(f.service.heldCount(), 1);

    seite->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
    QVERIFY(f.service.releaseHeldTo(f.network));
    // The same 401 ends the session in abgelaufenMeldetAb. Here it arrives after the sheet has
    // gone and must be dropped.
    QVERIFY(f.angemeldetGeblieben());
  }

  void durchgefuehrtVon_data() {
    QTest::addColumn<std::optional<QString>>("von");
    QTest::addColumn<std::optional<QString>>("erfasst");
    QTest::addColumn<QString>("text");
    QTest::newRow("performer only") << std::optional<QString>(QStringLiteral("Prüfdienst"))
                                    << std::optional<QString>() << QStringLiteral("Prüfdienst");
    QTest::newRow("recorder only")
        << std::optional<QString>() << std::optional<QString>(QStringLiteral("Dana"))
        << QStringLiteral("erfasst: Dana");
    QTest::newRow("both") << std::optional<QString>(QStringLiteral("Prüfdienst"))
                          << std::optional<QString>(QStringLiteral("Dana"))
                          << QStringLiteral("Prüfdienst · erfasst: Dana");
    // An empty text is not the same as a missing one: the value is there, so the separator is
    // written and the line starts with a blank.
    QTest::newRow("empty performer still counts")
        << std::optional<QString>(QString()) << std::optional<QString>(QStringLiteral("Dana"))
        << QStringLiteral(" · erfasst: Dana");
    QTest::newRow("neither") << std::optional<QString>() << std::optional<QString>() << QString();
  }
  void durchgefuehrtVon() {
    QFETCH(std::optional<QString>, von);
    QFETCH(std::optional<QString>, erfasst);
    QFETCH(QString, text);
    Durchfuehrung d = durchfuehrung(1);
    d.durchgefuehrtVon = von;
    d.erfasstVon = erfasst;
    // The text is built by a static function, so neither a page nor the service takes part.
    QCOMPARE(WartungListeView::durchgefuehrtVonText(d), text);
  }

  // Fills the history with 60 executions, the first three each with something special, and checks
  // what the rows show: the limit, the faded cancelled row, the damage mark, and the menu with and
  // without a plan.
  void historieDerSeite() {
    QList<QByteArray> liste;
    // The first is cancelled, the second has defects and a damage, and the third belongs to plan
    // 999, which the service does not deliver. The second and third repeat a key already in the
    // text, and the later value has to win.
    liste << durchfuehrungJson(1, QStringLiteral(R"(,"storniert_am":"2026-01-10 09:30:00")"))
          << durchfuehrungJson(2, QStringLiteral(R"(,"ergebnis":"maengel","schaden_id":7)"))
          << durchfuehrungJson(3, QStringLiteral(R"(,"plan_id":999)"));
    for (qint64 id = 4; id <= 60; ++id)
      liste << durchfuehrungJson(id);
    WartungListeView seite(*f.sitzung, &m_zentrale);
    auto *leer = seite.findChild<QWidget *>(QStringLiteral("historieLeer"));
    // Before anything arrived the history says it is empty, beside the loading view.
    QVERIFY(leer);
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/wartung/durchfuehrungen"),
                         json(200, R"({"durchfuehrungen":[)" + liste.join(',') + "]}"));
    seite.laden();
    QVERIFY(warte(&seite, &WartungListeView::geladen));
    auto *karte = seite.findChild<MacTabellenKarte *>(QStringLiteral("historieKarte"));
    QVERIFY(karte);
    QVERIFY(!seite.findChild<QWidget *>(QStringLiteral("historieLeer")));
    QList<QWidget *> zeilen;
    for (QWidget *w : karte->findChildren<QWidget *>(QStringLiteral("DurchfuehrungZeile")))
      zeilen << w;
    // The card builds rows for 50 of the 60 executions, while the text "60" checked below gives
    // the full number.
    QCOMPARE(zeilen.size(), 50);
    QStringList texte;
    for (QLabel *l : karte->findChildren<QLabel *>())
      texte << l->text();
    for (DesignText *t : karte->findChildren<DesignText *>())
      texte << t->text();
    QVERIFY(texte.contains(QStringLiteral("60")));
    // The rows follow the order of the reply, so 51 is the first that must be left out. The title
    // is unique because it contains the id.
    QVERIFY(!texte.contains(QStringLiteral("Prüfung 51")));
    const auto zeile = [&zeilen](qint64 id) {
      for (QWidget *w : zeilen)
        if (w->property("durchfuehrungID").toLongLong() == id) return w;
      // The cast gives both returns the same type; a bare nullptr would keep the lambda from
      // compiling. The result is used unchecked below, so the ids asked for must lie within the 50
      // rows shown.
      return static_cast<QWidget *>(nullptr);
    };
    auto *blass = qobject_cast<QGraphicsOpacityEffect *>(zeile(1)->graphicsEffect());
    QVERIFY(blass);
    QCOMPARE(blass->opacity(), 0.55);
    QVERIFY(!zeile(2)->graphicsEffect());
    auto *warnung = zeile(2)->findChild<QWidget *>(QStringLiteral("schadenAngelegt"));
    QVERIFY(warnung);
    QCOMPARE(warnung->toolTip(), QStringLiteral("Schaden wurde angelegt"));
    QVERIFY(!zeile(4)->findChild<QWidget *>(QStringLiteral("schadenAngelegt")));
    QVERIFY(zeile(2)->accessibleDescription().contains(QStringLiteral("Mit Mängeln")));
    // Without a loaded plan the row offers no correction.
    auto menue = [&zeile](qint64 id) {
      return menueEintraege(zeile(id)->findChild<QPushButton *>(QStringLiteral("aendernMenue")));
    };
    QCOMPARE(menue(3), QStringList{QStringLiteral("Stornieren …")});
    // Execution 4 belongs to plan 1, which the fake service delivers, so the correction is offered
    // next to the cancellation.
    QCOMPARE(menue(4).size(), 2);
    // The chips do not change the history.
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/wartung/durchfuehrungen"),
                         json(200, R"({"durchfuehrungen":[)" + liste.join(',') + "]}"));
    // Switching to the archive loads the page again, which is why the same list had to be scripted
    // once more. Executions must not be filtered along with the plans.
    seite.setArchiv(true);
    QVERIFY(warte(&seite, &WartungListeView::geladen));
    QCOMPARE(seite.durchfuehrungen().size(), 60);
    seite.show();
    QCOMPARE(controlsWithoutName(&seite).join(QStringLiteral(", ")), QString());
  }

  // Records a failed check from the page itself and expects the page to reload and show it; then
  // takes away the right to manage and expects the buttons to go.
  void erfassenVonDerSeite() {
    WartungListeView seite(*f.sitzung, &m_zentrale);
    seite.show();
    QVERIFY(warte(&seite, &WartungListeView::geladen));
    // The page has already loaded once or more, so the number is noted here and the later check
    // asks for an increase, not for a fixed count.
    const int ladungen = f.anfragen("GET", QStringLiteral("/tools/v1/wartung"));
    QPushButton *erfassen = nullptr;
    // Buttons that are present but hidden are passed over, since a user could not click them.
    for (QPushButton *k : seite.findChildren<QPushButton *>(QStringLiteral("planErfassen")))
      if (k->isVisible()) erfassen = k;
    QVERIFY(erfassen);
    QCOMPARE(erfassen->toolTip(), QStringLiteral("Durchgeführte Wartung oder Prüfung erfassen"));
    erfassen->click();
    QPointer<DurchfuehrungFormular> form = seite.erfassenFormular();
    QVERIFY(form);
    // Choosing "failed" switches the damage on by itself, as ergebnisSteuertSchaden checks, so the
    // saved execution comes back with a damage id.
    form->ergebnisWahl()->button(int(WartungsErgebnis::nichtBestanden))->click();
    QSignalSpy geladen(&seite, &WartungListeView::geladen);
    form->speichernKnopf()->click();
    QTRY_VERIFY(!form);
    // The form disappearing and the page having reloaded are two separate events. Both are waited
    // for, or the list below could still be the old one.
    QTRY_VERIFY(!geladen.isEmpty());
    QVERIFY(f.anfragen("GET", QStringLiteral("/tools/v1/wartung")) > ladungen);
    // "Nicht bestanden" opens a damage, which the history marks.
    QVERIFY(seite.durchfuehrungen().last().schadenID);

    // Without the right to manage, nothing can be recorded.
    f.sitzung->setZustand(ToolsAnmeldung::Zustand::angemeldet(InventarFixture::konto(false)));
    // Buttons that were replaced but still wait for deletion would be found by findChildren, so
    // they have to go before the count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(seite.findChildren<QPushButton *>(QStringLiteral("planErfassen")).size(), 0);
  }
};

// The tests show real widgets, so they need this main with its QApplication, not the variant
// without a GUI.
QTEST_MAIN(TestWartungsDurchfuehrung)
#include "tst_wartungsdurchfuehrung.moc"
