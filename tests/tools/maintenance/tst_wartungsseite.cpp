// The maintenance page against the fake service: counts, search, archiving, and which loads
// plan the reminders.
#include "designkit/compactdatefield.h"
#include "designkit/designtext.h"
#include "fakereminders.h"
#include "support/accessiblenames.h"
#include "support/accessibletexts.h"
#include "support/tablerows.h"
#include "tools/inventory/inventarfixture.h"
#include "tools/maintenance/erinnerungsschalter.h"
#include "tools/maintenance/wartunglisteview.h"
#include "tools/maintenance/wartungserinnerungen.h"
#include "tools/maintenance/wartungsplanformular.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QSpinBox>

namespace {

// Writes a plan the way the service sends it. The due state is passed in separately from the date,
// so a plan due in 2099 can still be "ueberfaellig". The texts are inserted without JSON escaping,
// so a title must not contain quotes or backslashes.
QByteArray planJson(qint64 id, const char *art, const char *titel, const char *faellig,
                    const char *faelligkeit, bool aktiv) {
  // The id fills %1 first; the second arg() call then fills %2 to %6 in one pass, so a title that
  // happened to contain "%4" would not be replaced again.
  return QStringLiteral(
             R"({"id":%1,"werkzeug_id":1,"werkzeug_name":"Akku-Bohrschrauber","art":"%2","titel":"%3",)"
             R"("intervall_monate":12,"naechste_faelligkeit":"%4","erinnerung_tage":7,"aktiv":%5,)"
             R"("tage_bis_faellig":3,"faelligkeit":"%6"})")
      .arg(id)
      .arg(QLatin1String(art), QString::fromUtf8(titel), QLatin1String(faellig),
           aktiv ? QStringLiteral("true") : QStringLiteral("false"), QLatin1String(faelligkeit))
      .toUtf8();
}

// Wraps the plans in the object the page expects. A delay in milliseconds lets an earlier request
// be answered after a later one.
fake::Response plaene(const QList<QByteArray> &liste, int verzoegerung = 0) {
  QByteArray body = R"({"plaene":[)" + liste.join(',') + "]}";
  fake::Response antwort = fake::Response::raw(200, body, "application/json");
  antwort.delayMs = verzoegerung;
  return antwort;
}

// Waits for one signal and returns false after the timeout. The spy starts here, so the signal has
// to come from the event loop afterwards; one emitted before the call is missed and the wait runs
// out.
template <typename T> bool warte(T *objekt, void (T::*signal)(), int ms = 5000) {
  QSignalSpy spy(objekt, signal);
  const bool gekommen = spy.wait(ms);
  // Widgets given to deleteLater() are destroyed now, so a search through the page's children does
  // not find rows that were already replaced.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return gekommen;
}

} // namespace

// Drives the page and the plan form against the fixture's fake service. Tests that need certain
// data script the answer before the request starts; the others work on the data the fake service
// holds itself. Reminders go to m_zentrale, where their ids can be read back.
class TestWartungsSeite : public QObject {
  Q_OBJECT

  InventarFixture f;
  // Lives as long as the test object, so init() replaces it with a new one; otherwise reminders
  // from one test would be counted in the next.
  FakeReminders m_zentrale;

  // One plan for each due state. The dates in 2099 with 7 reminder days put both moments of a plan
  // in the future, so these three make six reminders.
  const QList<QByteArray> m_aktive{
      planJson(1, "pruefung", "DGUV V3", "2099-03-01", "ueberfaellig", true),
      planJson(2, "wartung", "Kalibrierung", "2099-04-01", "faellig", true),
      planJson(3, "pruefung", "Sichtprüfung", "2099-05-01", "geplant", true)};

private Q_SLOTS:
  void initTestCase() {
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    f.start("tst_wartungsseite");
  }
  // Runs before each test and each data row. The empty settings leave the reminders off, so a test
  // that expects planning calls setEingeschaltet(true) itself.
  void init() {
    f.anmelden();
    QSettings().clear();
    m_zentrale = FakeReminders();
  }
  void cleanup() { f.ende(); }

  void suche_data() {
    QTest::addColumn<QString>("suche");
    QTest::addColumn<QList<qint64>>("treffer");
    // Plan 1 is called "DGUV V3", so it can match here through its kind alone, and through the
    // displayed word with "ü" rather than the "pruefung" of the JSON. The blanks around the term
    // are ignored.
    QTest::newRow("kind word, padded") << QStringLiteral("  prüf\t") << QList<qint64>{1, 3};
    QTest::newRow("title") << QStringLiteral("KALIB") << QList<qint64>{2};
    QTest::newRow("tool") << QStringLiteral("bohrschrauber") << QList<qint64>{1, 2, 3};
    // All three due dates contain "2099", yet there is no hit: dates stay outside the search.
    QTest::newRow("due date is not searched") << QStringLiteral("2099") << QList<qint64>{};
    QTest::newRow("empty") << QStringLiteral(" ") << QList<qint64>{1, 2, 3};
  }
  // The filter is a static function, so neither page nor service is needed. The hits are compared
  // as an ordered list, which also fixes that filtering keeps the order.
  void suche() {
    QFETCH(QString, suche);
    QFETCH(QList<qint64>, treffer);
    QList<WartungsPlan> liste;
    for (const QByteArray &json : m_aktive)
      liste << *WartungsPlan::fromJson(QJsonDocument::fromJson(json).object());
    QList<qint64> ids;
    for (const WartungsPlan &p : WartungListeView::gefiltert(liste, suche))
      ids << p.id;
    QCOMPARE(ids, treffer);
  }

  void ladenZaehltUndPlantErinnerungen() {
    wartungserinnerungen::setEingeschaltet(true);
    WartungListeView seite(*f.sitzung, &m_zentrale);
    // Nothing is known before the plans arrive: no count reads as 0.
    QCOMPARE(seite.zusammenfassung(), QStringLiteral("– überfällig · – bald fällig · – Pläne"));
    f.service.scriptNext(
        "GET", QStringLiteral("/tools/v1/wartung"),
        plaene(m_aktive + QList<QByteArray>{
                              planJson(4, "wartung", "Alt", "2099-01-01", "ueberfaellig", false)}));
    seite.laden();
    QVERIFY(warte(&seite, &WartungListeView::geladen));
    QCOMPARE(seite.zustand(), WartungListeView::Zustand::fertig);
    // The archived plan counts in neither number.
    QCOMPARE(seite.zusammenfassung(), QStringLiteral("1 überfällig · 1 bald fällig · 4 Pläne"));
    // The history was not scripted, so these six entries come from the fake service's own data.
    QCOMPARE(seite.durchfuehrungen().size(), 6);
    // Three active plans with two reminders each. The archived fourth plan adds none, although its
    // date is in 2099 too.
    QCOMPARE(m_zentrale.ausstehend.size(), 6);
    QCOMPARE(m_zentrale.ausstehend.first().id, QStringLiteral("tools-wartung-1-vorab-2099-03-01"));
    // Showing the page starts a load of its own, so the test waits for it before it looks at the
    // controls.
    seite.show();
    QVERIFY(warte(&seite, &WartungListeView::geladen));
    // The names are joined and compared with an empty text, so a failure prints which controls
    // lack a name.
    QCOMPARE(controlsWithoutName(&seite).join(QStringLiteral(", ")), QString());
  }

  // At the width of the default window plan and history rows keep their columns: a long plan
  // title or tool name ends in "…" before the next column.
  void zeilenHaltenIhreSpalten() {
    WartungListeView seite(*f.sitzung, &m_zentrale);
    // Has to be scripted before show(), because showing the page is what requests the plans.
    f.service.scriptNext(
        "GET", QStringLiteral("/tools/v1/wartung"),
        plaene(
            {planJson(1, "pruefung",
                      "Elektroprüfung nach DGUV Vorschrift 3 mit Isolationsmessung und Protokoll",
                      "2099-03-01", "ueberfaellig", true),
             planJson(2, "wartung", "Kalibrierung", "2099-04-01", "faellig", true)}));
    seite.resize(1135, 700);
    seite.show();
    QVERIFY(warte(&seite, &WartungListeView::geladen));
    // The rows get their final geometry only once the window is on screen, and rowFaults depends
    // on it.
    QVERIFY(QTest::qWaitForWindowExposed(&seite));
    QList<QWidget *> zeilen;
    for (QWidget *w : seite.findChildren<QWidget *>())
      if (w->objectName() == QStringLiteral("WartungsPlanZeile") ||
          w->objectName() == QStringLiteral("DurchfuehrungZeile"))
        zeilen << w;
    // The scripted answer holds two plans. More than two rows means that history rows were found
    // as well, so both kinds are checked.
    QVERIFY(zeilen.size() > 2);
    for (QWidget *zeile : std::as_const(zeilen)) {
      QTRY_VERIFY(zeile->isVisible());
      const QStringList fehler = rowFaults(zeile);
      QVERIFY2(fehler.isEmpty(), qPrintable(zeile->accessibleName() + QStringLiteral(": ") +
                                            fehler.join(QStringLiteral("; "))));
    }
  }

  // Reminders are planned from the active plans, so a load of the archive must not touch them. The
  // second half lets two loads overlap and checks that the later choice wins.
  void archivLaedtNichtUeberDieErinnerungen() {
    wartungserinnerungen::setEingeschaltet(true);
    WartungListeView seite(*f.sitzung, &m_zentrale);
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/wartung"), plaene(m_aktive));
    seite.laden();
    QVERIFY(warte(&seite, &WartungListeView::geladen));
    const QStringList geplant = m_zentrale.pendingIds();
    QCOMPARE(geplant.size(), 6);

    // Archived plans alone leave the schedule as it was.
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/wartung"),
                         plaene({planJson(9, "wartung", "Alt", "2099-01-01", "geplant", false)}));
    seite.setArchiv(true);
    QVERIFY(warte(&seite, &WartungListeView::geladen));
    // The switch to the archive has to reach the service as a query value; the page does not just
    // filter the plans it already has.
    QCOMPARE(f.service.receivedFor("GET", QStringLiteral("/tools/v1/wartung"))
                 .last()
                 .query.queryItemValue(QStringLiteral("status")),
             QStringLiteral("archiviert"));
    QCOMPARE(seite.zusammenfassung(), QStringLiteral("0 überfällig · 0 bald fällig · 1 Pläne"));
    QCOMPARE(m_zentrale.pendingIds(), geplant);
    QCOMPARE(seite.schalter()->an(), true);

    // A slow load of the archived plans that ends after "Aktiv" plans nothing and shows nothing.
    f.service.scriptNext(
        "GET", QStringLiteral("/tools/v1/wartung"),
        plaene({planJson(9, "wartung", "Alt", "2099-01-01", "geplant", false)}, 500));
    // The archive is already showing, yet this call has to start another load: that request takes
    // the delayed answer scripted above. The answer for the active plans is scripted after it, in
    // the order of the requests.
    seite.setArchiv(true);
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/wartung"), plaene(m_aktive.mid(0, 1)));
    seite.setArchiv(false);
    QVERIFY(warte(&seite, &WartungListeView::geladen));
    // 700 ms outlast the 500 ms delay, so the outdated archive answer has arrived by the time the
    // checks run. Without the wait they would pass before it could do harm.
    QTest::qWait(700);
    QVERIFY(!seite.archiv());
    QCOMPARE(seite.plaene().size(), 1);
    QCOMPARE(seite.plaene().first().id, qint64(1));
    // The active load returned one plan, and its two reminders replace the earlier six: planning
    // renews the whole set instead of adding to it.
    QCOMPARE(m_zentrale.pendingIds(),
             (QStringList{QStringLiteral("tools-wartung-1-vorab-2099-03-01"),
                          QStringLiteral("tools-wartung-1-faellig-2099-03-01")}));
  }

  // Walks through the form for a new plan: defaults, wording of the reminder and interval,
  // messages for missing input, then saving and the body that was sent.
  void neuerPlan() {
    QWidget eltern;
    int fertig = 0;
    // std::nullopt means that there is no plan to edit. The form belongs to eltern, and the
    // QPointer becomes null if the form is deleted earlier.
    QPointer<WartungsPlanFormular> form = new WartungsPlanFormular(
        *f.sitzung, std::nullopt, [&fertig] { ++fertig; }, &eltern);
    form->show();
    QVERIFY(warte(form.data(), &WartungsPlanFormular::vorbereitet));
    QCOMPARE(controlsWithoutName(form.data()).join(QStringLiteral(", ")), QString());
    QCOMPARE(form->werkzeugWahl()->currentText(), QStringLiteral("Bitte wählen"));
    // The first entry is the "Bitte wählen" prompt, so a count above 1 means that at least one
    // tool has arrived from the service.
    QVERIFY(form->werkzeugWahl()->count() > 1);
    QCOMPARE(form->intervallWahl()->currentText(), QStringLiteral("Jährlich"));
    QCOMPARE(form->datumFeld()->date(), QDate::currentDate());
    QCOMPARE(form->erinnerung()->value(), 14);
    QCOMPARE(form->erinnerungText()->text(), QStringLiteral("Erinnerung 14 Tage vorher"));
    // The wording has three cases: several days, a single day in the singular, and 0 for the due
    // day itself.
    form->erinnerung()->setValue(1);
    QCOMPARE(form->erinnerungText()->text(), QStringLiteral("Erinnerung 1 Tag vorher"));
    form->erinnerung()->setValue(0);
    QCOMPARE(form->erinnerungText()->text(), QStringLiteral("Erinnerung am Fälligkeitstag"));
    QVERIFY(!form->individuelleMonate()->isVisibleTo(form));
    // The last entry is the free interval, and choosing it reveals the field for the months, which
    // starts at 18.
    form->intervallWahl()->setCurrentIndex(form->intervallWahl()->count() - 1);
    QVERIFY(form->individuelleMonate()->isVisibleTo(form));
    QCOMPARE(form->monateText()->text(), QStringLiteral("Alle 18 Monate"));
    // Values outside the range are clamped: 0 becomes 1, which also needs the singular, and 500
    // becomes 120.
    form->individuelleMonate()->setValue(0);
    QCOMPARE(form->monateText()->text(), QStringLiteral("Alle 1 Monat"));
    form->individuelleMonate()->setValue(500);
    QCOMPARE(form->individuelleMonate()->value(), 120);

    // Nothing chosen: both messages, nothing sent.
    form->speichern();
    // Each message stands under its field, none at the foot.
    using Feld = WartungsPlanEingabe::Feld;
    QCOMPARE(form->feldMeldung(Feld::werkzeug), QStringLiteral("Bitte ein Werkzeug auswählen."));
    QCOMPARE(form->feldMeldung(Feld::titel),
             QStringLiteral("Bitte eine Bezeichnung eingeben (z. B. „DGUV V3 Prüfung“)."));
    // The message is also the field's accessible description, so a screen reader announces it
    // together with the field.
    QCOMPARE(form->werkzeugWahl()->accessibleDescription(),
             QStringLiteral("Bitte ein Werkzeug auswählen."));
    QCOMPARE(form->fehler(), QStringList());
    QCOMPARE(f.anfragen("POST", QStringLiteral("/tools/v1/wartung")), 0);
    // A message goes as soon as its field is put right.
    form->werkzeugWahl()->setCurrentIndex(1);
    // Choosing a tool clears the tool's message alone; the one for the title stays until a title
    // is entered.
    QCOMPARE(form->feldMeldung(Feld::werkzeug), QString());
    QVERIFY(!form->feldMeldung(Feld::titel).isEmpty());
    form->titelFeld()->setText(QStringLiteral("Sichtprüfung"));
    QCOMPARE(form->feldMeldung(Feld::titel), QString());
    form->intervallWahl()->setCurrentIndex(0); // "Einmalig"
    form->speichern();
    QVERIFY(warte(form.data(), &WartungsPlanFormular::gespeichert));
    QCOMPARE(fertig, 1);
    const QJsonObject body =
        f.service.receivedFor("POST", QStringLiteral("/tools/v1/wartung")).last().json();
    // A missing key would give an undefined value, for which isNull() is false. A one-off plan
    // therefore has to send the key with an explicit null.
    QVERIFY(body.value(QStringLiteral("intervall_monate")).isNull());
    QCOMPARE(body.value(QStringLiteral("erinnerung_tage")).toInt(), 0);
    QVERIFY(body.contains(QStringLiteral("werkzeug_id")));
  }

  // The column is a plain int, so 0 stands for a plan without an interval and becomes std::nullopt
  // in the test.
  void planBearbeitenZeigtWiederholung_data() {
    QTest::addColumn<int>("monate");
    QTest::addColumn<QString>("wahl");
    QTest::newRow("18") << 18 << QStringLiteral("Individuell …");
    QTest::newRow("24") << 24 << QStringLiteral("Alle 2 Jahre");
    QTest::newRow("one-off") << 0 << QStringLiteral("Einmalig");
  }
  void planBearbeitenZeigtWiederholung() {
    QFETCH(int, monate);
    QFETCH(QString, wahl);
    WartungsPlan plan = *WartungsPlan::fromJson(QJsonDocument::fromJson(m_aktive.first()).object());
    plan.intervallMonate = monate ? std::optional<qint64>(monate) : std::nullopt;
    QWidget eltern;
    auto *form = new WartungsPlanFormular(
        *f.sitzung, plan, [] {}, &eltern);
    // An existing plan keeps its tool, so the form offers no choice for it. The other fields are
    // filled from the plan in the constructor, which is why the test need not wait for
    // vorbereitet.
    QVERIFY(!form->werkzeugWahl());
    QCOMPARE(form->intervallWahl()->currentText(), wahl);
    // 18 months match none of the fixed intervals, so the value has to appear in the free field.
    if (monate == 18) QCOMPARE(form->individuelleMonate()->value(), 18);
    QCOMPARE(form->titelFeld()->text(), QStringLiteral("DGUV V3"));
  }

  // The rules of the fake service the page relies on in the demo.
  void durchfuehrungenDesDienstes() {
    // These calls go straight to the API without a page; waitFor runs the event loop until the
    // request has finished.
    const ToolsAPI api = f.sitzung->api(toolsToken());
    WartungsPlanEingabe eingabe;
    eingabe.werkzeugID = 1;
    eingabe.titel = QStringLiteral("Sichtprüfung");
    eingabe.naechsteFaelligkeit = QDate(2025, 2, 1);
    const auto plan = QCoro::waitFor(api.planAnlegen(eingabe));
    QVERIFY(plan);
    DurchfuehrungEingabe erste;
    erste.datum = QDate(2025, 3, 1);
    const auto ohneDatum = QCoro::waitFor(api.durchfuehrungErfassen(plan->id, erste));
    QVERIFY(ohneDatum);
    // The next due date counts from the day of the work and not from the old due date: 1 March
    // 2025 plus the default of 12 months gives 1 March 2026, although the plan was due on 1
    // February 2025.
    QCOMPARE(ohneDatum->plan.naechsteFaelligkeit, QStringLiteral("2026-03-01"));
    QCOMPARE(ohneDatum->durchfuehrung.schadenID, std::nullopt);

    DurchfuehrungEingabe maengel;
    maengel.datum = QDate(2025, 3, 2);
    maengel.ergebnis = WartungsErgebnis::maengel;
    maengel.schadenAnlegen = true;
    const auto mitSchaden = QCoro::waitFor(api.durchfuehrungErfassen(plan->id, maengel));
    QVERIFY(mitSchaden);
    // The id of the new damage is checked before it is dereferenced. It exists because the result
    // was "maengel" and a damage was asked for; the first execution had none.
    QVERIFY(mitSchaden->durchfuehrung.schadenID);
    const auto schaden = QCoro::waitFor(api.schaden(*mitSchaden->durchfuehrung.schadenID));
    QVERIFY(schaden);
    QCOMPARE(schaden->status, SchadenStatus::offen);
    QCOMPARE(mitSchaden->plan.naechsteFaelligkeit, QStringLiteral("2026-03-02"));

    // Cancelling the latest execution gives the plan its earlier due date back.
    QVERIFY(QCoro::waitFor(
        api.durchfuehrungStornieren(mitSchaden->durchfuehrung.id, QStringLiteral("Irrtum"))));
    const auto aktive =
        QCoro::waitFor(api.plaene(QStringLiteral("aktiv"), std::optional<qint64>(1)));
    QVERIFY(aktive);
    // The tool may have other active plans in the fake service, so the plan is looked up by its id
    // and not by its position.
    const auto wieder = std::find_if(aktive->cbegin(), aktive->cend(),
                                     [&plan](const WartungsPlan &p) { return p.id == plan->id; });
    QVERIFY(wieder != aktive->cend());
    QCOMPARE(wieder->naechsteFaelligkeit, QStringLiteral("2026-03-01"));

    // A one-off plan is archived once carried out.
    eingabe.intervallMonate = std::nullopt;
    const auto einmalig = QCoro::waitFor(api.planAnlegen(eingabe));
    QVERIFY(einmalig);
    const auto erledigt = QCoro::waitFor(api.durchfuehrungErfassen(einmalig->id, erste));
    QVERIFY(erledigt);
    QVERIFY(!erledigt->plan.aktiv);
  }

  // The history answers with status 200 but a body that is not JSON. The plans still load and
  // geladen still comes, while the history says why it is unavailable.
  void fehlgeschlageneHistorieIstUnbekannt() {
    WartungListeView seite(*f.sitzung, &m_zentrale);
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/wartung"), plaene(m_aktive));
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/wartung/durchfuehrungen"),
                         fake::Response::raw(200, "kaputt", "application/json"));
    seite.laden();
    QVERIFY(warte(&seite, &WartungListeView::geladen));
    const auto *hinweis = seite.findChild<DesignText *>(QStringLiteral("historieLeer"));
    QVERIFY(hinweis);
    // A history that did not answer is neither empty nor zero.
    QCOMPARE(hinweis->text(),
             QStringLiteral("Historie nicht verfügbar – Die Antwort des Servers konnte nicht "
                            "gelesen werden."));
    QVERIFY(!accessibleTextsContain(&seite, QStringLiteral("Noch keine Durchführungen erfasst.")));
  }

  void archivierenAbgelehnt() {
    WartungListeView seite(*f.sitzung, &m_zentrale);
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/wartung"), plaene(m_aktive));
    seite.laden();
    QVERIFY(warte(&seite, &WartungListeView::geladen));
    // The number of requests so far. It has to be the same after the refusal, because a change
    // that failed gives no reason to load again.
    const int ladungen = f.anfragen("GET", QStringLiteral("/tools/v1/wartung"));
    f.service.scriptNext("POST", QStringLiteral("/tools/v1/wartung/1/archivieren"),
                         fake::Response::raw(403, "{}", "application/json"));
    seite.archivieren(seite.plaene().first(), false);
    // The plan is marked as busy within the call itself, before the answer arrives; the mark has
    // to be gone again at the end, also after a refusal.
    QCOMPARE(seite.arbeitetAn(), std::optional<qint64>(1));
    // The signal marks the end of the attempt and not its success: it comes after the 403 too.
    QVERIFY(warte(&seite, &WartungListeView::archiviert));
    QVERIFY(seite.meldung());
    QCOMPARE(seite.meldung()->windowTitle(), QStringLiteral("Änderung nicht möglich"));
    QCOMPARE(seite.meldung()->text(), QStringLiteral("Dafür fehlt Ihnen die Berechtigung."));
    QCOMPARE(f.anfragen("GET", QStringLiteral("/tools/v1/wartung")), ladungen);
    QCOMPARE(seite.arbeitetAn(), std::nullopt);
  }

  // Nothing is scripted here, so the fake service carries out the change itself: the plan has to
  // leave the active list and turn up in the archive.
  void archivierenLaedtNeu() {
    WartungListeView seite(*f.sitzung, &m_zentrale);
    seite.laden();
    QVERIFY(warte(&seite, &WartungListeView::geladen));
    QVERIFY(!seite.plaene().isEmpty());
    // A copy, because the page replaces its list when it loads again and a reference into it would
    // dangle.
    const WartungsPlan plan = seite.plaene().first();
    seite.archivieren(plan, false);
    QVERIFY(warte(&seite, &WartungListeView::archiviert));
    // Checked directly after archiviert, so the signal may come only once the new list is in
    // place.
    for (const WartungsPlan &p : seite.plaene())
      QVERIFY(p.id != plan.id);
    seite.setArchiv(true);
    QVERIFY(warte(&seite, &WartungListeView::geladen));
    QVERIFY(std::any_of(seite.plaene().cbegin(), seite.plaene().cend(),
                        [&plan](const WartungsPlan &p) { return p.id == plan.id; }));
    // The flag true is the way back: the same function takes a plan out of the archive again.
    seite.archivieren(plan, true);
    QVERIFY(warte(&seite, &WartungListeView::archiviert));
  }
};

QTEST_MAIN(TestWartungsSeite)
#include "tst_wartungsseite.moc"
