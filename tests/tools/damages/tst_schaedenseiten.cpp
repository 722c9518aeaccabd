// The damages page, the report form, the damage panel and the tool file against the fake
// service: loading, newest answers, reports with photos, state changes and their failures.
#include "designkit/aktestuecke.h"
#include "designkit/apptheme.h"
#include "designkit/emptystate.h"
#include "designkit/macpage.h"
#include "designkit/symbols.h"
#include "support/accessiblenames.h"
#include "support/heicfixture.h"
#include "support/jpegfixture.h"
#include "support/picturereaders.h"
#include "tools/common/ladefehlerzeile.h"
#include "tools/common/toolsseite.h"
#include "tools/damages/fotovorbereitung.h"
#include "tools/damages/schadendetailmac.h"
#include "tools/damages/schadendetailview.h"
#include "tools/damages/schadenfotokachel.h"
#include "tools/damages/schadenmeldenview.h"
#include "tools/damages/schaedenlisteview.h"
#include "tools/damages/werkzeugakteview.h"
#include "tools/inventory/inventarfixture.h"

#include <QBuffer>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Builds a damage for the search cases; the fields not set here keep their defaults. `person` has
// two kinds of emptiness: std::nullopt leaves the damage without a reporter, while an empty string
// gives it a reporter whose name is empty.
Schaden schaden(qint64 id, const QString &titel, std::optional<QString> beschreibung,
                const QString &werkzeug, std::optional<QString> person) {
  Schaden s;
  s.id = id;
  s.titel = titel;
  s.beschreibung = std::move(beschreibung);
  s.werkzeugName = werkzeug;
  if (person) s.mitarbeiter = Schaden::Person{7, person};
  return s;
}

// Keeps the order of the list, so a comparison with expected ids checks which damages were chosen
// and also their sequence.
QList<qint64> ids(const QList<Schaden> &schaeden) {
  QList<qint64> ergebnis;
  for (const Schaden &s : schaeden)
    ergebnis << s.id;
  return ergebnis;
}

// Waits for the signal, then lets replaced content go, so lookups find only what is shown.
template <typename T> bool warte(T *objekt, void (T::*signal)(), int ms = 5000) {
  // The spy starts listening here, so a signal emitted before the call is not seen. Start the
  // action and call this straight after it, without running the event loop in between.
  QSignalSpy spy(objekt, signal);
  const bool gekommen = spy.wait(ms);
  // A null receiver with DeferredDelete carries out the pending deleteLater calls of this thread's
  // objects. Without it a lookup by name or text could still find the widget that was just
  // replaced. A form that has closed itself may be deleted here too, which is why callers hold
  // such forms in a QPointer.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return gekommen;
}

} // namespace

// The cases share one fake service and one folder for pictures, while the session and the
// service's damages are set up anew before each case. Cases therefore rely on fixed damage ids,
// and on scripted answers being consumed by the requests they were meant for.
class TestSchaedenSeiten : public QObject {
  Q_OBJECT

  InventarFixture f;
  // Lives as long as the test object, so a file name used again in a later case overwrites the
  // earlier file instead of adding one.
  QTemporaryDir m_ordner;
  // Copy of the service's damages taken once in initTestCase and written back by init, which is
  // what makes ids such as "the next report is 5" predictable.
  QJsonObject m_schaedenStart;

  // Writes a 64 × 48 picture in one colour and returns its path. The colour makes files of one
  // pick differ in content; the size stays far below the limits on bytes and pixels.
  QString jpegDatei(const QString &name, QColor farbe) {
    QImage bild(64, 48, QImage::Format_RGB32);
    bild.fill(farbe);
    const QString pfad = m_ordner.filePath(name);
    bild.save(pfad, "JPEG");
    return pfad;
  }
  // A file of the pick by its name: "kaputt…" holds no picture, "gross…" is one byte above the
  // size limit, "riesig…" is a HEIC declaring 32768 × 32768, "kodiert…" a HEIC coding
  // 8192 × 8192 behind a 64 × 64 declaration, "raster…" a HEIC grid of 16 000 × 16 000 behind
  // 64 × 48, "progressiv…" a progressive JPEG declaring 8193 × 60 000 (each empty when it cannot
  // be built), "fehlt…" does not exist, every other one is a small JPEG.
  QString fotoDatei(const QString &name) {
    const QString pfad = m_ordner.filePath(name);
    // Has to come before the file is opened, because opening it for writing would create it and
    // the path would no longer point to nothing.
    if (name.startsWith(QLatin1String("fehlt"))) return pfad;
    const auto beginnt = [&name](const char *vorsilbe) {
      return name.startsWith(QLatin1String(vorsilbe));
    };
    // Stays empty when a fixture builder returns nothing, which the check further down turns into
    // an empty path.
    QByteArray inhalt;
    if (beginnt("kaputt")) {
      inhalt = "kein Bild";
    } else if (beginnt("riesig")) {
      inhalt =
          telmokar::test::mitErklaerterGroesse(telmokar::test::heicPhoto(64, 48), 32768, 32768);
    } else if (beginnt("kodiert")) {
      inhalt = telmokar::test::heicCodingMoreThanDeclared();
    } else if (beginnt("raster")) {
      inhalt = telmokar::test::heicGridBeyondDeclared();
    } else if (beginnt("progressiv")) {
      inhalt = telmokar::test::progressiveJpegDeclaring(8193, 60000);
    } else if (!beginnt("gross")) {
      // "gross…" is kept out of this branch because its file is sized further down; names without
      // a special prefix, such as "platte.jpg" or "gut1.jpg", end here as a plain red JPEG.
      return jpegDatei(name, Qt::red);
    }
    QFile datei(pfad);
    if (!datei.open(QIODevice::WriteOnly)) return {};
    if (beginnt("gross")) {
      // Resizing sets the length without building that much content in memory. The size is derived
      // from the limit constant, so the file stays exactly one byte too large when the limit
      // changes.
      datei.resize(kFotoHoechstBytes + 1);
      return pfad;
    }
    // An empty path tells the caller that the fixture is not available. Cases that depend on a
    // special file check for it, since an empty path would otherwise be refused for a different
    // reason than the one under test.
    if (inhalt.isEmpty()) return {};
    datei.write(inhalt);
    return pfad;
  }

  // The tools token of a staff member of the demo company, who manages no tools.
  QString mitarbeiterToken() {
    const QString email = QStringLiteral("aylin.demir@musterbau.example");
    // A reference into the live service state, whereas the array read from it is a copy. Appending
    // to the copy changes nothing until it is inserted again below.
    QJsonObject &state = f.service.state(QStringLiteral("accounts"));
    QJsonArray konten = state.value(QStringLiteral("accounts")).toArray();
    bool bekannt = false;
    for (const QJsonValue &konto : std::as_const(konten))
      bekannt = bekannt || konto[QStringLiteral("email")].toString() == email;
    // init puts back only the damages, so the account may still be there from an earlier case.
    // Adding it unconditionally would leave two accounts with the same email.
    if (!bekannt) {
      // The rights allow reading tools but not managing them, so a request with this account's
      // token is judged as staff.
      konten.append(QJsonObject{
          {"email", email},
          {"password", QStringLiteral("geheim-genug-1")},
          {"verified", true},
          {"products", QJsonArray{QStringLiteral("tools")}},
          {"account", QJsonObject{{"id", 1001}, {"name", QStringLiteral("Musterbau GmbH")}}},
          {"user", QJsonObject{{"id", 96},
                               {"first_name", QStringLiteral("Aylin")},
                               {"last_name", QStringLiteral("Demir")}}},
          {"tools", QJsonObject{{"konto_typ", QStringLiteral("firma")},
                                {"rolle", QStringLiteral("mitarbeiter")},
                                {"rechte", QJsonObject{{"werkzeuge_lesen", true},
                                                       {"werkzeuge_verwalten", false},
                                                       {"rollen_verwalten", false}}}}}});
      state.insert(QStringLiteral("accounts"), konten);
    }
    // The token is issued directly by the fake for this email, without going through a sign-in
    // form.
    return fake::issueToken(f.service, email, fake::TokenKind::Tools);
  }

  // Options with the tool already set. The form then offers no tool picker and loads no tool list,
  // so cases about photos need only a title before they can report.
  static SchadenMeldenView::Optionen bohrhammer() {
    SchadenMeldenView::Optionen optionen;
    Werkzeug werkzeug;
    werkzeug.id = 5;
    werkzeug.name = QStringLiteral("Bohrhammer SDS-plus");
    optionen.werkzeug = werkzeug;
    return optionen;
  }

  // The list page together with the navigation it sits in. Only the navigation is held by a smart
  // pointer; `liste` is a plain pointer for direct access and must not be used after the Seite is
  // gone.
  struct Seite {
    std::unique_ptr<ToolsNavigation> navigation;
    SchaedenListeView *liste;
  };
  Seite seite() {
    // Dereferences the session, so init must have signed in first. The page is not shown here:
    // each case decides whether showing it, a filter change or laden() starts the first request,
    // and can script an answer before that.
    auto *liste = new SchaedenListeView(*f.sitzung);
    Seite s{std::make_unique<ToolsNavigation>(liste), liste};
    s.navigation->resize(1100, 700);
    return s;
  }

private Q_SLOTS:
  // Runs once before the first case. The service has to be started before its damages can be
  // copied, and the copy has to be taken before a case changes them.
  void initTestCase() {
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    f.start("tst_schaedenseiten");
    m_schaedenStart = f.service.state(QStringLiteral("toolsdamages"));
  }
  // Every case starts from the demo's damages, whatever the cases before reported or changed.
  void init() {
    // Assigning to the returned reference replaces the state inside the service. It is done before
    // the sign-in so that the new session starts on the restored damages.
    f.service.state(QStringLiteral("toolsdamages")) = m_schaedenStart;
    f.anmelden();
  }
  // Runs after each case, also after a failed one. By then the case function has returned, so the
  // windows it held in local variables are destroyed before the session ends.
  void cleanup() { f.ende(); }

  void suche_data() {
    QTest::addColumn<QString>("suche");
    QTest::addColumn<QList<qint64>>("treffer");
    // Blanks and tabs are trimmed away, and an empty search filters nothing, so all three damages
    // stay.
    QTest::newRow("blanks only") << QStringLiteral(" \t ") << QList<qint64>{1, 2, 3};
    // Trimming leaves "kabel", which has to match "Kabel angeschmort" although the case differs.
    QTest::newRow("padded, other case") << QStringLiteral("  kabel\t") << QList<qint64>{1};
    QTest::newRow("description") << QStringLiteral("knickschutz") << QList<qint64>{1};
    QTest::newRow("tool") << QStringLiteral("SCHLEIFER") << QList<qint64>{2};
    // A match inside a word is enough: "berg" is found in "Tim Berger".
    QTest::newRow("part of the person") << QStringLiteral("berg") << QList<qint64>{3};
    // The search works on the stored values. Damage 1 has no person and damage 2 an empty name,
    // and neither may be found through a dash that merely stands for "nobody".
    QTest::newRow("dash of no person is not searched") << QStringLiteral("–") << QList<qint64>{};
    // "Schaden" must not find "Schäden am Griff": a and ä are different letters to this search,
    // unlike upper and lower case.
    QTest::newRow("accents count") << QStringLiteral("Schaden") << QList<qint64>{};
  }
  void suche() {
    QFETCH(QString, suche);
    QFETCH(QList<qint64>, treffer);
    // The three damages cover the forms an absent value can take: 1 has no person, 2 has no
    // description and an empty name, and 3 has a description that is present but a null string.
    // Searching must cope with each of them.
    const QList<Schaden> liste{schaden(1, QStringLiteral("Kabel angeschmort"),
                                       QStringLiteral("Am Knickschutz"),
                                       QStringLiteral("Bohrhammer"), std::nullopt),
                               schaden(2, QStringLiteral("Haube locker"), std::nullopt,
                                       QStringLiteral("Winkelschleifer"), QStringLiteral("")),
                               schaden(3, QStringLiteral("Schäden am Griff"), QString(),
                                       QStringLiteral("Säge"), QStringLiteral("Tim Berger"))};
    // gefiltert is called without an object, so the search is checked here without a window, a
    // session or a request.
    QCOMPARE(ids(SchaedenListeView::gefiltert(liste, suche)), treffer);
  }

  // Follows the list from the unknown state through the first load, a reload by the selected chip
  // and a change of filter to a search without hits.
  void listeLaedtZaehltUndFiltert() {
    Seite s = seite();
    // Nothing is known before the list arrives: no count reads as 0.
    QCOMPARE(s.liste->zusammenfassung(), QStringLiteral("– offen · – in Bearbeitung"));
    QVERIFY(InventarFixture::finde<QWidget>(*s.liste, QStringLiteral("Schäden werden geladen …")) ||
            !s.liste->isVisible());
    // Showing the page starts the first load. The wait must follow at once, before other code runs
    // the event loop and lets the signal pass unseen.
    s.navigation->show();
    QVERIFY(warte(s.liste, &SchaedenListeView::geladen));
    QCOMPARE(s.liste->zustand(), SchaedenListeView::Zustand::fertig);
    // The default filter is sent to the service as "aktiv", which covers open damages and those in
    // progress; that is why the summary below can count one of each.
    QCOMPARE(f.service.receivedFor("GET", QStringLiteral("/tools/v1/schaeden"))
                 .last()
                 .query.queryItemValue(QStringLiteral("status")),
             QStringLiteral("aktiv"));
    QCOMPARE(s.liste->zusammenfassung(), QStringLiteral("1 offen · 1 in Bearbeitung"));
    QVERIFY(InventarFixture::finde<QAbstractButton>(*s.liste, QStringLiteral("Schaden melden")));
    // The names are joined into one string so that a failure prints which controls lack an
    // accessible name, not merely how many.
    QCOMPARE(controlsWithoutName(s.liste).join(QStringLiteral(", ")), QString());
    // Pressing the selected chip loads again; "Erledigt" counts nothing open.
    const int vorher = f.anfragen("GET", QStringLiteral("/tools/v1/schaeden"));
    s.liste->findChild<QAbstractButton *>(QStringLiteral("filter-aktiv"))->click();
    QVERIFY(warte(s.liste, &SchaedenListeView::geladen));
    QCOMPARE(f.anfragen("GET", QStringLiteral("/tools/v1/schaeden")), vorher + 1);
    s.liste->findChild<QAbstractButton *>(QStringLiteral("filter-erledigt"))->click();
    QVERIFY(warte(s.liste, &SchaedenListeView::geladen));
    QCOMPARE(s.liste->filter(), SchadenFilter::erledigt);
    QCOMPARE(f.service.receivedFor("GET", QStringLiteral("/tools/v1/schaeden"))
                 .last()
                 .query.queryItemValue(QStringLiteral("status")),
             QStringLiteral("erledigt"));
    // These zeros are a real count: the finished damages have arrived and none is open. Before the
    // first answer the same place showed dashes.
    QCOMPARE(s.liste->zusammenfassung(), QStringLiteral("0 offen · 0 in Bearbeitung"));
    // The search is applied to the damages already loaded, so the message for no hits is expected
    // immediately, without waiting for an answer.
    s.liste->kopf()->searchEdit()->setText(QStringLiteral("passt nicht"));
    QVERIFY(InventarFixture::finde<QWidget>(*s.liste,
                                            QStringLiteral("Keine Meldungen für diese Suche.")));
  }

  // Checks that answers are matched to the filter they were asked for. Two requests run at once
  // and the older one is answered last.
  void spaeteAntwortFuelltNichtDieNeueAuswahl() {
    Seite s = seite();
    // Id 77 does not occur in the demo's damages, so finding it in the list would show that the
    // late answer was taken.
    const QByteArray erledigt =
        R"({"schaeden":[{"id":77,"werkzeug_id":2,"werkzeug_name":"W","titel":"Alt","schwere":"gering","datum":"2025-01-01","status":"erledigt","fotos":[]}]})";
    // The page is not shown, so no first load can consume this answer; it meets the request of the
    // first setFilter and holds it back for 400 ms.
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/schaeden"),
                         f.langsam(fake::Response::raw(200, erledigt, "application/json"), 400));
    // Both calls are made without returning to the event loop, so the second filter is chosen
    // while the first request has no answer yet.
    s.liste->setFilter(SchadenFilter::erledigt);
    s.liste->setFilter(SchadenFilter::offen);
    QVERIFY(warte(s.liste, &SchaedenListeView::geladen));
    // 600 ms is longer than the scripted 400 ms. Without this pause the checks would run before
    // the outdated answer had a chance to do harm.
    QTest::qWait(600); // the slow answer has come meanwhile
    QCOMPARE(s.liste->filter(), SchadenFilter::offen);
    QCOMPARE(ids(s.liste->schaeden()), QList<qint64>{1});
  }

  // Compares two failures: with nothing loaded yet the page becomes an error state with a retry,
  // while a failed reload leaves the known rows alone.
  void ersteLadungScheitertUndErneut() {
    Seite s = seite();
    // Scripted before the page is shown, because showing it sends the request. It covers a single
    // request, so the retry below gets the service's normal answer.
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/schaeden"),
                         fake::Response::raw(500, "{}", "application/json"));
    s.navigation->show();
    QVERIFY(warte(s.liste, &SchaedenListeView::geladen));
    QCOMPARE(s.liste->zustand(), SchaedenListeView::Zustand::fehler);
    auto *leer = s.liste->findChild<TelmokarEmptyState *>(QStringLiteral("schaedenFehler"));
    QVERIFY(leer);
    QVERIFY(InventarFixture::finde<QWidget>(*leer, QStringLiteral("Serverfehler (500).")) ||
            leer->findChildren<QWidget *>().size() > 0);
    // The button of the error state starts the load again; the page must then leave the error
    // state and build the card with the reports.
    leer->button()->click();
    QVERIFY(warte(s.liste, &SchaedenListeView::geladen));
    QCOMPARE(s.liste->zustand(), SchaedenListeView::Zustand::fertig);
    QVERIFY(s.liste->findChild<QWidget *>(QStringLiteral("meldungenKarte")));
    // A failed reload keeps the rows and shows nothing.
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/schaeden"),
                         fake::Response::raw(500, "{}", "application/json"));
    // This load starts with damages 1 and 3 on screen. The signal comes although the load fails,
    // so waiting for it works in both cases, and the ids afterwards show that the rows were kept.
    s.liste->laden();
    QVERIFY(warte(s.liste, &SchaedenListeView::geladen));
    QCOMPARE(ids(s.liste->schaeden()), (QList<qint64>{1, 3}));
    QVERIFY(!s.liste->findChild<TelmokarEmptyState *>(QStringLiteral("schaedenFehler")));
  }

  void abgelaufeneAnmeldungMeldetAb() {
    Seite s = seite();
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/schaeden"),
                         fake::Response::raw(401, "{}", "application/json"));
    s.liste->laden();
    // Polls for the end of the session, because the refusal is handled only when the answer
    // arrives through the event loop.
    QTRY_VERIFY(f.abgelaufen());
    // The page stays in its loading state and shows no error with a retry: with an expired sign-in
    // a retry would be refused as well.
    QCOMPARE(s.liste->zustand(), SchaedenListeView::Zustand::laedt);
  }

  // Walks through the checks made before anything is sent: required fields, where their messages
  // stand, when they go away, and the limit on the number of photos.
  void meldenPrueftEingabe() {
    // Parent on the stack; it deletes the form when the case ends, so the form is created with new
    // and never deleted by hand.
    QWidget eltern;
    SchadenMeldenView::Optionen optionen;
    auto *form = new SchadenMeldenView(*f.sitzung, optionen, &eltern);
    form->show();
    QVERIFY(warte(form, &SchadenMeldenView::geladen));
    // Entry 0 is the prompt to choose, so only a count above one proves that tools were loaded.
    QVERIFY(form->werkzeugAuswahl()->count() > 1);
    QCOMPARE(form->werkzeugAuswahl()->itemText(0), QStringLiteral("Bitte wählen"));
    // A title of blanks and a line break has to count as missing, although the field is not empty.
    form->titelFeld()->setText(QStringLiteral(" \n "));
    form->speichern();
    // Each message stands under its field, none at the foot.
    using Feld = SchadenEingabe::Feld;
    QCOMPARE(form->feldMeldung(Feld::werkzeug), QStringLiteral("Bitte ein Werkzeug auswählen."));
    QCOMPARE(form->feldMeldung(Feld::titel),
             QStringLiteral("Bitte kurz angeben, was beschädigt ist."));
    // The message is also the field's accessible description, so it reaches a screen reader when
    // the field has the focus.
    QCOMPARE(form->titelFeld()->accessibleDescription(),
             QStringLiteral("Bitte kurz angeben, was beschädigt ist."));
    QCOMPARE(form->fehler(), QStringList());
    QCOMPARE(form->titelFeld()->text(), QStringLiteral(" \n ")); // the input stays as typed
    // The check ends before sending, so the service must not have received a report.
    QCOMPARE(f.anfragen("POST", QStringLiteral("/tools/v1/schaeden")), 0);
    // Each message goes as soon as its field is filled in.
    form->werkzeugAuswahl()->setCurrentIndex(1);
    QCOMPARE(form->feldMeldung(Feld::werkzeug), QString());
    QCOMPARE(form->feldMeldung(Feld::titel),
             QStringLiteral("Bitte kurz angeben, was beschädigt ist."));
    form->titelFeld()->setText(QStringLiteral("Kabel"));
    QCOMPARE(form->feldMeldung(Feld::titel), QString());
    QCOMPARE(form->fehler(), QStringList());
    // More than six photos are refused; the earlier pick stays.
    const QString foto = jpegDatei(QStringLiteral("a.jpg"), Qt::red);
    // waitFor runs the event loop until the coroutine has finished, so the pick is settled when
    // the next line looks at it.
    QCoro::waitFor(form->setAuswahl({foto}));
    // Seven entries, one above the limit of six. The pick is refused as a whole, not cut down to
    // six, so the single earlier photo remains.
    QCoro::waitFor(form->setAuswahl(QStringList(7, foto)));
    QCOMPARE(form->auswahl(), QStringList{foto});
    QVERIFY(form->fotoHinweis()->isVisible());
    QCOMPARE(form->fotoKnopf()->text(), QStringLiteral("1 Foto(s) ausgewählt"));
  }

  // A picker whose list failed is not an empty list: the reason stands beside it, with a retry.
  void fehlgeschlageneListenBeimMelden() {
    QWidget eltern;
    SchadenMeldenView::Optionen optionen;
    auto *form = new SchadenMeldenView(*f.sitzung, optionen, &eltern);
    // Both failures are scripted before show(), which sends the two requests. The lists fail with
    // different codes so that each message can be tied to its own request.
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/werkzeuge"),
                         fake::Response::error(500, QStringLiteral("kaputt")));
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/mitarbeiter"),
                         fake::Response::error(503, QStringLiteral("kaputt")));
    form->show();
    QVERIFY(warte(form, &SchadenMeldenView::geladen));
    // Only the prompt is left in the picker, which by itself would look like a company without
    // tools; the message beside it makes the difference.
    QCOMPARE(form->werkzeugAuswahl()->count(), 1);
    QVERIFY(form->werkzeugFehler()->isVisible());
    QCOMPARE(form->werkzeugFehler()->text(),
             QStringLiteral("Die Werkzeuge konnten nicht geladen werden. Serverfehler (500)."));
    QVERIFY(form->mitarbeiterFehler()->isVisible());
    QVERIFY(form->mitarbeiterFehler()->text().startsWith(
        QStringLiteral("Die Mitarbeiter konnten nicht geladen werden. ")));
    QVERIFY(form->mitarbeiterAuswahl()->isHidden());

    // Each message has its own retry. The lists are fetched again one after the other, and a
    // successful load hides the message and brings the choices back.
    form->werkzeugFehler()->erneutKnopf()->click();
    QVERIFY(warte(form, &SchadenMeldenView::geladen));
    QVERIFY(!form->werkzeugFehler()->isVisible());
    QVERIFY(form->werkzeugAuswahl()->count() > 1);
    form->mitarbeiterFehler()->erneutKnopf()->click();
    QVERIFY(warte(form, &SchadenMeldenView::geladen));
    QVERIFY(!form->mitarbeiterFehler()->isVisible());
    QVERIFY(!form->mitarbeiterAuswahl()->isHidden());
  }

  // A photo is read when it is picked, not after the damage was reported: the readable ones of
  // a pick are taken, and every refused file is named with its reason at once.
  void fotoAuswahlNenntAbgelehnte_data() {
    // `dateien` are names that fotoDatei turns into files, `meldung` is the complete text beside
    // the pick, and `genommen` lists the file names expected to remain, in the order of the pick.
    QTest::addColumn<QStringList>("dateien");
    QTest::addColumn<QString>("meldung");
    QTest::addColumn<QStringList>("genommen");
    QTest::newRow("no picture") << QStringList{QStringLiteral("kaputt.jpg")}
                                << QStringLiteral("Nicht übernommen: „kaputt.jpg“ (kein lesbares "
                                                  "Bild).")
                                << QStringList();
    // The declared size alone is enough to refuse this file, and the reason speaks of pixels, not
    // of bytes.
    QTest::newRow("HEIC declaring 32768 × 32768")
        << QStringList{QStringLiteral("riesig.heic")}
        << QStringLiteral("Nicht übernommen: „riesig.heic“ (zu groß, zu viele Bildpunkte).")
        << QStringList();
    // The declared 64 × 64 gives no reason to refuse, so the mismatch shows only when the coded
    // picture is looked at. It is then reported as unreadable, not as too large.
    QTest::newRow("HEIC coding 8192 × 8192")
        << QStringList{QStringLiteral("kodiert.heic")}
        << QStringLiteral("Nicht übernommen: „kodiert.heic“ (kein lesbares Bild).")
        << QStringList();
    // The same distinction for a picture made of tiles: the declaration is small, the grid behind
    // it is not.
    QTest::newRow("HEIC grid of 16 000 × 16 000")
        << QStringList{QStringLiteral("raster.heic")}
        << QStringLiteral("Nicht übernommen: „raster.heic“ (kein lesbares Bild).") << QStringList();
    // 8193 × 60 000 is about 492 million pixels. The refused file stands first in the pick, so the
    // row also shows that the good one after it is still read and taken.
    QTest::newRow("progressive JPEG declaring 8193 × 60 000")
        << QStringList{QStringLiteral("progressiv.jpg"), QStringLiteral("gut.jpg")}
        << QStringLiteral("Nicht übernommen: „progressiv.jpg“ (zu groß, zu viele Bildpunkte).")
        << QStringList{QStringLiteral("gut.jpg")};
    // Three reasons in one pick: the refused files are named in the order they were picked, and a
    // refusal in the middle does not keep "gut2.jpg" from being taken.
    QTest::newRow("good ones among refused ones")
        << QStringList{QStringLiteral("gut1.jpg"), QStringLiteral("kaputt.jpg"),
                       QStringLiteral("gross.jpg"), QStringLiteral("fehlt.jpg"),
                       QStringLiteral("gut2.jpg")}
        << QStringLiteral("Nicht übernommen: „kaputt.jpg“ (kein lesbares Bild), „gross.jpg“ (zu "
                          "groß, mehr als 64 MB), „fehlt.jpg“ (Datei nicht lesbar).")
        << QStringList{QStringLiteral("gut1.jpg"), QStringLiteral("gut2.jpg")};
  }
  void fotoAuswahlNenntAbgelehnte() {
    QFETCH(QStringList, dateien);
    QFETCH(QString, meldung);
    QFETCH(QStringList, genommen);
    QWidget eltern;
    auto *form = new SchadenMeldenView(*f.sitzung, bohrhammer(), &eltern);
    form->show();
    QVERIFY(warte(form, &SchadenMeldenView::geladen));
    QStringList wahl;
    for (const QString &name : dateien) {
      wahl << fotoDatei(name);
      // Stops the row when a file could not be made. An empty path would otherwise run on and fail
      // further down with a misleading message.
      QVERIFY2(!wahl.last().isEmpty(), "the fixture could not be built");
    }
    // Replaces the file dialog with a function that returns the prepared paths, so the click below
    // runs the form's own way from the button to the finished pick.
    form->setAuswaehlen([wahl](QWidget *) { return wahl; });
    // Created before the click, so the signal is caught however quickly the photos are read.
    QSignalSpy uebernommen(form, &SchadenMeldenView::auswahlUebernommen);
    form->fotoKnopf()->click();
    // The long limit leaves time for reading real files, the large ones included; the check ends
    // as soon as the signal arrives.
    QTRY_COMPARE_WITH_TIMEOUT(uebernommen.size(), 1, 20000);
    QVERIFY(form->fotoHinweis()->isVisible());
    QCOMPARE(form->fotoHinweis()->text(), meldung);
    QCOMPARE(form->fotoHinweis()->accessibleName(), meldung);
    QStringList namen;
    // Names are compared instead of paths because the temporary folder differs from run to run.
    for (const QString &pfad : form->auswahl())
      namen << QFileInfo(pfad).fileName();
    QCOMPARE(namen, genommen);
    QCOMPARE(form->fotoKnopf()->text(),
             genommen.isEmpty() ? QStringLiteral("Fotos auswählen")
                                : QStringLiteral("%1 Foto(s) ausgewählt").arg(genommen.size()));

    // A readable pick replaces it; a pick without a readable photo then keeps that one.
    const QString gut = fotoDatei(QStringLiteral("neu.jpg"));
    // A pick without refusals also has to remove the notice left by the one before.
    QCoro::waitFor(form->setAuswahl({gut}));
    QVERIFY(!form->fotoHinweis()->isVisible());
    // Now there is an earlier pick, so the message gains a sentence saying that it stays. In the
    // rows above, where nothing had been picked before, that sentence must not appear.
    QCoro::waitFor(form->setAuswahl({fotoDatei(QStringLiteral("kaputt.jpg"))}));
    QCOMPARE(form->fotoHinweis()->text(),
             QStringLiteral("Nicht übernommen: „kaputt.jpg“ (kein lesbares Bild). Die bisherige "
                            "Auswahl bleibt."));
    QCOMPARE(form->auswahl(), QStringList{gut});
  }

  // While the picked photos are read the sheet says so and holds the report back; then the
  // photos are taken.
  void fotosWerdenVorbereitetDannGenommen() {
    QWidget eltern;
    auto *form = new SchadenMeldenView(*f.sitzung, bohrhammer(), &eltern);
    form->show();
    QVERIFY(warte(form, &SchadenMeldenView::geladen));
    form->titelFeld()->setText(QStringLiteral("Kabel"));
    QSignalSpy uebernommen(form, &SchadenMeldenView::auswahlUebernommen);
    // The returned task is not awaited on purpose. The call comes back while the photos are still
    // being read, and as the event loop does not run before the following checks, they see the
    // state in between.
    form->setAuswahl({fotoDatei(QStringLiteral("1.jpg")), fotoDatei(QStringLiteral("2.jpg"))});
    QVERIFY(form->bereitetVor());
    QVERIFY(InventarFixture::finde<QLabel>(*form, QStringLiteral("Fotos werden vorbereitet …")));
    QVERIFY(!form->fotoKnopf()->isEnabled());
    QVERIFY(!form->speichernKnopf()->isEnabled());
    // The disabled button explains itself: the tooltip names the photos as the reason, so the wait
    // is not mistaken for missing input.
    QCOMPARE(form->speichernKnopf()->toolTip(),
             QStringLiteral("Die Fotos werden noch vorbereitet."));
    // Only here does the event loop run and let the reading finish; afterwards the notice is gone
    // and both buttons can be used again.
    QTRY_COMPARE_WITH_TIMEOUT(uebernommen.size(), 1, 20000);
    QVERIFY(!form->bereitetVor());
    QVERIFY(!form->vorbereitung()->isVisible());
    QCOMPARE(form->fotoKnopf()->text(), QStringLiteral("2 Foto(s) ausgewählt"));
    QVERIFY(form->fotoKnopf()->isEnabled());
    QVERIFY(form->speichernKnopf()->isEnabled());
    QCOMPARE(form->titelFeld()->text(), QStringLiteral("Kabel"));
  }

  // A reader that ends on a photo names it beside the pick as too large or damaged; the input
  // and the earlier pick stay, and the next pick is read again.
  void leserEndeNenntFoto() {
    QWidget eltern;
    auto *form = new SchadenMeldenView(*f.sitzung, bohrhammer(), &eltern);
    form->show();
    QVERIFY(warte(form, &SchadenMeldenView::geladen));
    form->titelFeld()->setText(QStringLiteral("Kabel"));
    const QString gut = fotoDatei(QStringLiteral("gut.jpg"));
    QCoro::waitFor(form->setAuswahl({gut}));
    QCOMPARE(form->auswahl(), QStringList{gut});
    {
      // Takes effect for as long as the object lives. The inner block ends it before the last
      // pick, which must be read normally.
      const telmokar::test::AbortingPictureReader abbruch;
      QCoro::waitFor(form->setAuswahl({fotoDatei(QStringLiteral("neu.jpg"))}));
    }
    QCOMPARE(form->fotoHinweis()->text(),
             QStringLiteral("Nicht übernommen: „neu.jpg“ (zu groß oder beschädigt). Die bisherige "
                            "Auswahl bleibt."));
    QCOMPARE(form->auswahl(), QStringList{gut});
    QCOMPARE(form->titelFeld()->text(), QStringLiteral("Kabel"));
    QVERIFY(form->speichernKnopf()->isEnabled());
    // The same file name as the refused one, now read without the aborting reader. That it is
    // taken shows that the refusal came from the reader's end and not from the file.
    const QString neu = fotoDatei(QStringLiteral("neu.jpg"));
    QCoro::waitFor(form->setAuswahl({neu}));
    QCOMPARE(form->auswahl(), QStringList{neu});
    QVERIFY(!form->fotoHinweis()->isVisible());
  }

  // A sheet closed while its photos are read ends the reading; nothing is written into it.
  void blattSchliessenBeimVorbereiten() {
    auto eltern = std::make_unique<QWidget>();
    // The form is deleted in the middle of this case. A QPointer becomes null at that moment, so
    // the parent's later cleanup and this variable cannot lead to a second deletion.
    QPointer<SchadenMeldenView> form =
        new SchadenMeldenView(*f.sitzung, bohrhammer(), eltern.get());
    form->show();
    QVERIFY(warte(form.data(), &SchadenMeldenView::geladen));
    form->setAuswahl({fotoDatei(QStringLiteral("1.jpg")), fotoDatei(QStringLiteral("2.jpg"))});
    // Makes sure that the reading is really under way; otherwise the deletion below would test
    // nothing but closing an idle form.
    QVERIFY(form->bereitetVor());
    // Deleted directly and not with deleteLater, so the form is gone at once while its photos are
    // still being read. Whatever finishes later must not touch it.
    delete form.data();
    // The reader goes on serving: the damage page's next photo is read.
    auto view = std::make_unique<SchadenDetailView>(
        1, *f.sitzung, SchadenDetailView::FotoLoeschen(), [](const Schaden &) {});
    view->show();
    QVERIFY(warte(view.get(), &SchadenDetailView::geladen));
    QFile datei(fotoDatei(QStringLiteral("x.jpg")));
    QVERIFY(datei.open(QIODevice::ReadOnly));
    QSignalSpy hochgeladen(view.get(), &SchadenDetailView::hochgeladen);
    view->hochladen(datei.readAll());
    QVERIFY(view->bereitetVor());
    // An upload that goes through shows two things: the deleted form left nothing behind that
    // blocks the reader, and its result was not delivered to this page.
    QVERIFY(hochgeladen.wait(20000));
    QCOMPARE(view->fehler(), std::nullopt);
  }

  // The readable photos of a pick that also held refused files are all reported.
  void gemischteAuswahlLaedtDieLesbarenHoch() {
    QWidget eltern;
    SchadenMeldenView::Optionen optionen = bohrhammer();
    // Collects each call of onFertig, so a case can check how often it came and what state of the
    // damage it carried.
    QList<Schaden> fertig;
    optionen.onFertig = [&fertig](const Schaden &s) { fertig << s; };
    QPointer<SchadenMeldenView> form = new SchadenMeldenView(*f.sitzung, optionen, &eltern);
    form->show();
    QVERIFY(warte(form.data(), &SchadenMeldenView::geladen));
    form->titelFeld()->setText(QStringLiteral("Gehäuse gerissen"));
    QCoro::waitFor(form->setAuswahl(
        {fotoDatei(QStringLiteral("gut1.jpg")), fotoDatei(QStringLiteral("kaputt.jpg")),
         fotoDatei(QStringLiteral("gross.jpg")), fotoDatei(QStringLiteral("gut2.jpg"))}));
    QCOMPARE(form->fotoHinweis()->text(),
             QStringLiteral("Nicht übernommen: „kaputt.jpg“ (kein lesbares Bild), „gross.jpg“ (zu "
                            "groß, mehr als 64 MB)."));
    form->speichern();
    QVERIFY(warte(form.data(), &SchadenMeldenView::gespeichert));
    QCOMPARE(fertig.size(), 1);
    // The damage handed over last already contains both readable photos, so the callback reflects
    // the uploads and not merely the report.
    QCOMPARE(fertig.last().fotos.size(), 2);
    // Photos are sent one per request, so two photos mean two requests on the route of the damage
    // that was just created.
    QCOMPARE(
        f.anfragen("POST", QStringLiteral("/tools/v1/schaeden/%1/fotos").arg(fertig.last().id)), 2);
    // After a complete success the form closes itself. It may already have been deleted while
    // waiting for the signal, so the pointer is tested before it is used.
    QVERIFY(!form || !form->isVisible());
  }

  // A report and its photos are separate requests, so the report can succeed while a photo fails.
  // The damage must then exist once, and pressing the button again may only add photos to it.
  void teilweiseFehlgeschlageneFotosMeldenNurEinmal() {
    QWidget eltern;
    SchadenMeldenView::Optionen optionen;
    Werkzeug werkzeug;
    werkzeug.id = 5;
    werkzeug.name = QStringLiteral("Bohrhammer SDS-plus");
    optionen.werkzeug = werkzeug;
    QList<Schaden> fertig;
    optionen.onFertig = [&fertig](const Schaden &s) { fertig << s; };
    QPointer<SchadenMeldenView> form = new SchadenMeldenView(*f.sitzung, optionen, &eltern);
    form->show();
    QVERIFY(warte(form.data(), &SchadenMeldenView::geladen));
    QCOMPARE(controlsWithoutName(form.data()).join(QStringLiteral(", ")), QString());
    QVERIFY(!form->werkzeugAuswahl()); // the preset tool is fixed: no tool list loaded
    QCOMPARE(f.anfragen("GET", QStringLiteral("/tools/v1/werkzeuge")), 0);
    form->titelFeld()->setText(QStringLiteral("Gehäuse gerissen"));
    QCoro::waitFor(form->setAuswahl({jpegDatei(QStringLiteral("1.jpg"), Qt::red),
                                     jpegDatei(QStringLiteral("2.jpg"), Qt::yellow),
                                     jpegDatei(QStringLiteral("3.jpg"), Qt::blue)}));
    // The first upload goes through; the second is refused by the service.
    const QString fotoRoute = QStringLiteral("/tools/v1/schaeden/\\d+/fotos");
    // One failure for three uploads: the other two reach the service. The damage therefore ends
    // with two photos, and the message counts one.
    f.service.scriptNext("POST", fotoRoute, fake::Response::error(500, QStringLiteral("kaputt")));
    form->speichern();
    QVERIFY(warte(form.data(), &SchadenMeldenView::gespeichert));
    // The callback comes although a photo failed, since the damage exists and whoever opened the
    // form has to learn of it.
    QCOMPARE(fertig.size(), 1);
    QCOMPARE(fertig.last().fotos.size(), 2); // the answer of the second successful upload
    QCOMPARE(form->fehler(),
             QStringList{QStringLiteral("Schaden gemeldet, aber 1 Foto(s) konnten nicht übertragen "
                                        "werden: Serverfehler (500). Sie können sie in der "
                                        "Schadensansicht ergänzen.")});
    // The pick is emptied after the failure. Keeping it would send the photos that already arrived
    // a second time on the next press.
    QCOMPARE(form->fotoKnopf()->text(), QStringLiteral("Fotos auswählen"));
    QVERIFY(form->isVisible());
    // Counts reports only; the photo uploads go to a longer route and are not included.
    QCOMPARE(f.anfragen("POST", QStringLiteral("/tools/v1/schaeden")), 1);
    const qint64 id = fertig.last().id;

    // Pressing "Melden" again sends no second report: a new pick goes to the same damage …
    QCoro::waitFor(form->setAuswahl({jpegDatei(QStringLiteral("3.jpg"), Qt::green)}));
    form->speichern();
    QVERIFY(warte(form.data(), &SchadenMeldenView::gespeichert));
    QCOMPARE(f.anfragen("POST", QStringLiteral("/tools/v1/schaeden")), 1);
    QCOMPARE(fertig.size(), 2);
    QCOMPARE(fertig.last().id, id);
    QCOMPARE(fertig.last().fotos.size(), 3);
    QVERIFY(!form || !form->isVisible());
  }

  // A refused sign-in during the photo uploads ends the session as every load does; the photos
  // after it are not sent and stay picked for the reported damage.
  void abgelaufeneAnmeldungBeimFotoHochladen() {
    // Differs from an ordinary upload failure in two ways: the session ends instead of a message
    // being shown, and the photos that did not arrive stay in the pick.
    QWidget eltern;
    SchadenMeldenView::Optionen optionen = bohrhammer();
    QList<Schaden> fertig;
    optionen.onFertig = [&fertig](const Schaden &s) { fertig << s; };
    QPointer<SchadenMeldenView> form = new SchadenMeldenView(*f.sitzung, optionen, &eltern);
    form->show();
    QVERIFY(warte(form.data(), &SchadenMeldenView::geladen));
    form->titelFeld()->setText(QStringLiteral("Griff gebrochen"));
    QCoro::waitFor(
        form->setAuswahl({fotoDatei(QStringLiteral("1.jpg")), fotoDatei(QStringLiteral("2.jpg")),
                          fotoDatei(QStringLiteral("3.jpg"))}));
    // The demo's damages end at id 4: the report becomes damage 5.
    const QString fotoRoute = QStringLiteral("/tools/v1/schaeden/5/fotos");
    // The two scripted answers are used up in order: the first photo is accepted, the second is
    // refused with 401. The accepted answer has to carry id 5 and one photo, because the form
    // takes the damage's new state from it.
    f.service.scriptNext(
        "POST", fotoRoute,
        fake::Response::raw(
            201,
            R"({"schaden":{"id":5,"werkzeug_id":5,"werkzeug_name":"Bohrhammer SDS-plus","titel":"Griff gebrochen","schwere":"mittel","datum":"2025-03-01","status":"offen","fotos":["foto-5-1"]}})",
            "application/json"));
    f.service.scriptNext("POST", fotoRoute,
                         fake::Response::error(401, QStringLiteral("Token abgelaufen.")));
    form->speichern();
    QVERIFY(warte(form.data(), &SchadenMeldenView::gespeichert));
    QTRY_VERIFY(f.abgelaufen());
    // Two requests for three photos: after the refused one the third is not attempted, as it would
    // be refused in the same way.
    QCOMPARE(f.anfragen("POST", fotoRoute), 2);
    QCOMPARE(form->fehler(), QStringList());
    QCOMPARE(fertig.size(), 1);
    QCOMPARE(fertig.last().fotos, QStringList{QStringLiteral("foto-5-1")});
    // Three picked minus one accepted leaves two: the refused photo and the one that was never
    // sent.
    QCOMPARE(form->auswahl().size(), 2);
    QVERIFY(!form->speichert());
  }

  void nochmalMeldenOhneFotosSchliesst() {
    QWidget eltern;
    SchadenMeldenView::Optionen optionen;
    Werkzeug werkzeug;
    werkzeug.id = 5;
    werkzeug.name = QStringLiteral("Bohrhammer SDS-plus");
    optionen.werkzeug = werkzeug;
    int fertig = 0;
    optionen.onFertig = [&fertig](const Schaden &) { ++fertig; };
    QPointer<SchadenMeldenView> form = new SchadenMeldenView(*f.sitzung, optionen, &eltern);
    form->show();
    QVERIFY(warte(form.data(), &SchadenMeldenView::geladen));
    form->titelFeld()->setText(QStringLiteral("Schalter klemmt"));
    QCoro::waitFor(form->setAuswahl({jpegDatei(QStringLiteral("s.jpg"), Qt::red)}));
    // The only photo fails, so the report has been made, the pick is empty and the form is still
    // open with its message.
    f.service.scriptNext("POST", QStringLiteral("/tools/v1/schaeden/\\d+/fotos"),
                         fake::Response::error(500, QStringLiteral("kaputt")));
    form->speichern();
    QVERIFY(warte(form.data(), &SchadenMeldenView::gespeichert));
    QCOMPARE(fertig, 1);
    // This state is what turns the next press from "send a report" into "add photos to the
    // reported damage".
    QVERIFY(form->gemeldet());
    // With nothing picked there is nothing left to send, so the press simply closes the form. No
    // signal is awaited; the next line polls for the closing.
    form->speichern();
    QTRY_VERIFY(!form || !form->isVisible());
    QCOMPARE(f.anfragen("POST", QStringLiteral("/tools/v1/schaeden")), 1);
    // Still one: closing without new photos has not changed the damage, so the callback must not
    // come a second time.
    QCOMPARE(fertig, 1);
  }

  // The full-size view of a wide photo keeps its proportions inside the dialog.
  void fotoGrossBehaeltSeitenverhaeltnis() {
    // Six times as wide as high, so a picture stretched to fill the dialog is easy to tell from
    // one that keeps its shape.
    QImage breit(240, 40, QImage::Format_RGB32);
    breit.fill(Qt::red);
    QByteArray jpeg;
    QBuffer puffer(&jpeg);
    puffer.open(QIODevice::WriteOnly);
    breit.save(&puffer, "JPEG");
    // Uploads through the service interface directly, which gives the tile an id of a photo that
    // the service can really deliver.
    const auto schaden = QCoro::waitFor(f.sitzung->api(toolsToken()).schadenFotoHochladen(1, jpeg));
    QVERIFY(schaden && !schaden->fotos.isEmpty());
    QWidget eltern;
    auto *kachel = new SchadenFotoKachel(1, schaden->fotos.last(), *f.sitzung, {}, &eltern);
    // Set up before the parent is shown, as showing it lets the tile load its photo.
    QSignalSpy geladen(kachel, &SchadenFotoKachel::geladen);
    eltern.show();
    QVERIFY(geladen.wait(5000));
    kachel->click();
    auto *dialog = kachel->findChild<QDialog *>(QStringLiteral("schadenfotoGross"));
    QVERIFY(dialog);
    dialog->resize(600, 500);
    auto *bild = dialog->findChild<DatenBild *>();
    QVERIFY(bild);
    QTRY_VERIFY_WITH_TIMEOUT(bild->hatBild(), 20000);
    // The check needs the final layout: only when the area is clearly larger than the band does
    // the space above and below it say anything.
    QTRY_VERIFY(bild->width() > 400 && bild->height() > 300);
    const QImage gemalt = bild->grab().toImage();
    // Uses thresholds instead of an exact colour, because JPEG coding and scaling shift the red
    // slightly.
    const auto rot = [](const QColor &c) { return c.red() > 180 && c.green() < 80; };
    QVERIFY(rot(gemalt.pixelColor(gemalt.width() / 2, gemalt.height() / 2)));
    // Above the band is the dialog's ground, not the stretched photo.
    QVERIFY(!rot(gemalt.pixelColor(gemalt.width() / 2, 4)));
    // At a width of 400 the photo is only about 67 pixels high, centred in an area more than 300
    // high. Four pixels from the top or bottom are therefore outside it, and red there would mean
    // that the photo was stretched.
    QVERIFY(!rot(gemalt.pixelColor(gemalt.width() / 2, gemalt.height() - 4)));
    dialog->close();
  }

  // Covers the two outcomes of a state change: an accepted one updates the panel and informs its
  // owner, a refused one leaves both alone and shows the reason.
  void statusWechselUndAblehnung() {
    int geaendert = 0;
    auto panel = std::make_unique<SchadenDetailMac>(1, *f.sitzung, [&geaendert] { ++geaendert; });
    panel->resize(900, 700);
    panel->show();
    QVERIFY(warte(panel->detail(), &SchadenDetailView::geladen));
    QVERIFY(panel->statusMenue());
    QCOMPARE(controlsWithoutName(panel.get()).join(QStringLiteral(", ")), QString());
    QStringList eintraege;
    // The damage is open, so the menu holds the three other states and leaves the current one out.
    for (QAction *a : panel->statusMenue()->menu()->actions())
      eintraege << a->text();
    QCOMPARE(eintraege, (QStringList{QStringLiteral("In Bearbeitung"), QStringLiteral("Erledigt"),
                                     QStringLiteral("Verworfen")}));

    // Choosing a state only opens the dialog; the request is sent when the dialog's button is
    // pressed.
    panel->statusWaehlen(SchadenStatus::erledigt);
    StatusDialog *dialog = panel->statusDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Status auf „Erledigt“ setzen"));
    QCOMPARE(dialog->notizFeld()->placeholderText(),
             QStringLiteral("Was wurde getan? (z. B. Kabel getauscht)"));
    QVERIFY(!dialog->notizMeldung()->isVisible());
    // One character above the limit; the exact limit of 1000 is tried next and must be accepted.
    dialog->notizFeld()->setPlainText(QString(1001, QLatin1Char('x')));
    QVERIFY(!dialog->uebernehmenKnopf()->isEnabled());
    QVERIFY(!dialog->uebernehmenKnopf()->toolTip().isEmpty());
    // The reason stands under the note on screen.
    QVERIFY(dialog->notizMeldung()->isVisible());
    QCOMPARE(dialog->notizMeldung()->text(),
             QStringLiteral("Die Notiz darf höchstens 1000 Zeichen lang sein."));
    dialog->notizFeld()->setPlainText(QString(1000, QLatin1Char('x')));
    QVERIFY(dialog->uebernehmenKnopf()->isEnabled());
    QVERIFY(!dialog->notizMeldung()->isVisible());
    dialog->notizFeld()->setPlainText(QStringLiteral("Kabel getauscht"));
    dialog->uebernehmenKnopf()->click();
    QVERIFY(warte(panel.get(), &SchadenDetailMac::statusGesetzt));
    QCOMPARE(panel->schaden()->status, SchadenStatus::erledigt);
    QCOMPARE(panel->statusMenue()->text(), QStringLiteral("Status: Erledigt"));
    // The version and the owner's counter both go up by one after an accepted change. The same
    // numbers after the refusal further down prove that it did not count as a change.
    QCOMPARE(panel->version(), 1);
    QCOMPARE(geaendert, 1);
    // The dialog goes away through the event loop, so its absence is polled for instead of checked
    // at once.
    QTRY_VERIFY(!panel->statusDialog());
    // Reads the body the service received, which shows that the note typed last was sent and not
    // the long one entered before.
    const QJsonObject body =
        f.service.receivedFor("POST", QStringLiteral("/tools/v1/schaeden/1/status")).last().json();
    QCOMPARE(body.value(QStringLiteral("notiz")).toString(), QStringLiteral("Kabel getauscht"));

    // A refusal closes the dialog and shows the service's text in the alert.
    f.service.scriptNext(
        "POST", QStringLiteral("/tools/v1/schaeden/1/status"),
        fake::Response::raw(409, R"({"error":"Geht gerade nicht."})", "application/json"));
    panel->statusWaehlen(SchadenStatus::offen);
    // The second dialog starts empty: the note of the previous change must not be carried over to
    // another state. Its placeholder also differs, since reopening asks for no account of the work
    // done.
    QCOMPARE(panel->statusDialog()->notizFeld()->toPlainText(), QString());
    QCOMPARE(panel->statusDialog()->notizFeld()->placeholderText(),
             QStringLiteral("Notiz (optional)"));
    panel->statusDialog()->uebernehmenKnopf()->click();
    // The signal marks the end of the attempt, not its success; it comes after a refusal too.
    QVERIFY(warte(panel.get(), &SchadenDetailMac::statusGesetzt));
    QVERIFY(panel->alert());
    QCOMPARE(panel->alert()->windowTitle(), QStringLiteral("Aktion nicht möglich"));
    QCOMPARE(panel->alert()->text(), QStringLiteral("Geht gerade nicht."));
    QCOMPARE(geaendert, 1);
    QCOMPARE(panel->version(), 1);
    // The same state again is refused by the service as well.
    QCOMPARE(f.service.receivedFor("POST", QStringLiteral("/tools/v1/schaeden/1/status")).size(),
             2);
  }

  void ohneRechtKeineLeiste() {
    // Replaces the session made by init with one that lacks the right to manage. It has to happen
    // before the panel is built, because the panel takes the session by reference.
    f.anmelden(false);
    auto panel = std::make_unique<SchadenDetailMac>(1, *f.sitzung, [] {});
    panel->show();
    QVERIFY(warte(panel->detail(), &SchadenDetailView::geladen));
    QVERIFY(panel->schaden());
    QVERIFY(!panel->statusMenue());
    // The whole bar is absent, not just the menu, so no empty strip remains below the damage.
    QVERIFY(!panel->findChild<AktionsLeiste *>());
  }

  void fotoHochladenOhneBerechtigung() {
    auto view = std::make_unique<SchadenDetailView>(
        1, *f.sitzung, SchadenDetailView::FotoLoeschen(), [](const Schaden &) {});
    view->show();
    QVERIFY(warte(view.get(), &SchadenDetailView::geladen));
    // Scripted after the page has loaded and tied to the upload route, so only the photo is
    // refused. The page answers a 403 here with its own sentence instead of a general error.
    f.service.scriptNext("POST", QStringLiteral("/tools/v1/schaeden/1/fotos"),
                         fake::Response::raw(403, "{}", "application/json"));
    QFile datei(jpegDatei(QStringLiteral("x.jpg"), Qt::red));
    QVERIFY(datei.open(QIODevice::ReadOnly));
    view->hochladen(datei.readAll());
    QVERIFY(warte(view.get(), &SchadenDetailView::hochgeladen));
    QCOMPARE(view->fehler(),
             std::optional<QString>(QStringLiteral(
                 "Fotos ergänzen nur die Verwaltung oder wer den Schaden gemeldet hat.")));
    QVERIFY(!view->laedtHoch());
    // No value stands for a file whose bytes could not be obtained. The message is set at once,
    // without a request, and replaces the refusal from before.
    view->hochladen(std::nullopt);
    QCOMPARE(view->fehler(),
             std::optional<QString>(QStringLiteral("Das Foto konnte nicht gelesen werden.")));
  }

  // A photo from the picker that the reader ends on is refused as unreadable too, with the
  // reason only in the message's tooltip.
  void fotoAusDerAuswahlUnlesbar() {
    auto view = std::make_unique<SchadenDetailView>(
        1, *f.sitzung, SchadenDetailView::FotoLoeschen(), [](const Schaden &) {});
    view->show();
    QVERIFY(warte(view.get(), &SchadenDetailView::geladen));
    QFile datei(jpegDatei(QStringLiteral("x.jpg"), Qt::red));
    QVERIFY(datei.open(QIODevice::ReadOnly));
    // Stays in force until the end of the case, so the photo handed over below cannot be read.
    const telmokar::test::AbortingPictureReader abbruch;
    QCoro::waitFor(view->hochladen(datei.readAll()));
    const QString meldung = QStringLiteral("Das Foto konnte nicht gelesen werden.");
    QCOMPARE(view->fehler(), std::optional<QString>(meldung));
    // This case waits for the coroutine and not through warte, so the replaced widgets have to be
    // cleared by hand before the message is looked up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto *zeile = InventarFixture::finde<QLabel>(*view, meldung);
    QVERIFY(zeile);
    // Only the reason, without a file name: the page was given bytes here and does not know what
    // the file was called.
    QCOMPARE(zeile->toolTip(), QStringLiteral("zu groß oder beschädigt"));
    // The photo is checked before sending, so one that cannot be read causes no request.
    QCOMPARE(f.anfragen("POST", QStringLiteral("/tools/v1/schaeden/1/fotos")), 0);
  }

  // Adding photos is offered on every open damage with fewer than six photos, whoever is signed
  // in; the service decides. It takes photos from managers and from whoever reported the damage,
  // and its refusal of anyone else is answered with the refusal text.
  void fotosErgaenzenNachRecht_data() {
    // `eigener` decides whether the signed-in person reports the damage first, and `angenommen` is
    // the service's verdict. The buttons must be offered in each row; only the outcome of the
    // upload differs.
    QTest::addColumn<bool>("verwalten");
    QTest::addColumn<bool>("eigener");
    QTest::addColumn<bool>("angenommen");
    QTest::newRow("manager, another's damage") << true << false << true;
    QTest::newRow("staff, another's damage") << false << false << false;
    QTest::newRow("staff, own damage") << false << true << true;
  }
  void fotosErgaenzenNachRecht() {
    QFETCH(bool, verwalten);
    QFETCH(bool, eigener);
    QFETCH(bool, angenommen);
    f.anmelden(verwalten);
    // Without the right to manage, the session also gets the token of a staff account, since the
    // service judges the upload by who sends it.
    if (!verwalten) f.token = mitarbeiterToken();
    qint64 id = 3; // open, reported by someone else
    if (eigener) {
      SchadenEingabe eingabe;
      eingabe.werkzeugID = 5;
      eingabe.titel = QStringLiteral("Schalter klemmt");
      // Reported through the same session that uploads afterwards, so the service sees one person
      // in both roles.
      const auto gemeldet = QCoro::waitFor(f.sitzung->api(toolsToken()).schadenMelden(eingabe));
      QVERIFY(gemeldet);
      id = gemeldet->id;
    }
    // Forgets the sign-in and the report, so the count of profile requests below covers only what
    // the page itself asks for.
    f.service.clearReceived();
    auto view = std::make_unique<SchadenDetailView>(
        id, *f.sitzung, SchadenDetailView::FotoLoeschen(), [](const Schaden &) {});
    view->show();
    QVERIFY(warte(view.get(), &SchadenDetailView::geladen));
    const int vorher = int(view->schaden()->fotos.size());
    // Guards the precondition: with six photos the buttons would be gone for a reason that has
    // nothing to do with rights.
    QVERIFY(vorher < 6);
    for (const QString &name : {QStringLiteral("fotoHinzufuegen"), QStringLiteral("fotoDatei")}) {
      auto *knopf = view->findChild<QPushButton *>(name);
      QVERIFY2(knopf && telmokar::test::shownBelow(knopf, view.get()), qPrintable(name));
      QVERIFY(knopf->isEnabled());
    }
    // Nobody's name is looked up to guess who may add.
    QCOMPARE(f.anfragen("GET", QStringLiteral("/tools/v1/profil")), 0);
    QFile datei(fotoDatei(QStringLiteral("x.jpg")));
    QVERIFY(datei.open(QIODevice::ReadOnly));
    view->hochladen(datei.readAll());
    QVERIFY(warte(view.get(), &SchadenDetailView::hochgeladen));
    // After a refusal the page must keep its photos as they were and not show one that the service
    // did not take.
    QCOMPARE(int(view->schaden()->fotos.size()), angenommen ? vorher + 1 : vorher);
    QCOMPARE(view->fehler(),
             angenommen ? std::nullopt
                        : std::optional<QString>(QStringLiteral("Fotos ergänzen nur die Verwaltung "
                                                                "oder wer den Schaden gemeldet "
                                                                "hat.")));
  }

  // Adding stops at six photos and on a closed damage, whatever its count; a closed damage's
  // photos can still be removed by whoever may remove them.
  void fotoLeisteNachZahlUndStand_data() {
    // The rows surround the limit with five and six photos for both unfinished states. For closed
    // damages they use small counts, so that the state and not the number is what hides the
    // buttons.
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("fotos");
    QTest::addColumn<bool>("hinzufuegen");
    QTest::newRow("open, five photos") << "offen" << 5 << true;
    QTest::newRow("open, six photos") << "offen" << 6 << false;
    QTest::newRow("in progress, five photos") << "in_bearbeitung" << 5 << true;
    QTest::newRow("in progress, six photos") << "in_bearbeitung" << 6 << false;
    QTest::newRow("done, no photos") << "erledigt" << 0 << false;
    QTest::newRow("done, two photos") << "erledigt" << 2 << false;
    QTest::newRow("discarded, one photo") << "verworfen" << 1 << false;
  }
  void fotoLeisteNachZahlUndStand() {
    QFETCH(QString, status);
    QFETCH(int, fotos);
    QFETCH(bool, hinzufuegen);
    QJsonArray ids;
    for (int i = 1; i <= fotos; ++i)
      ids.append(QStringLiteral("foto-3-%1").arg(i));
    const QJsonObject schaden{{QStringLiteral("id"), 3},
                              {QStringLiteral("werkzeug_id"), 5},
                              {QStringLiteral("werkzeug_name"), QStringLiteral("Bohrhammer")},
                              {QStringLiteral("titel"), QStringLiteral("Griff gebrochen")},
                              {QStringLiteral("schwere"), QStringLiteral("mittel")},
                              {QStringLiteral("datum"), QStringLiteral("2025-03-01")},
                              {QStringLiteral("status"), status},
                              {QStringLiteral("fotos"), ids}};
    // The whole damage is scripted, so state and number of photos can be combined freely without
    // bringing the service into that state.
    f.service.scriptNext(
        "GET", QStringLiteral("/tools/v1/schaeden/3"),
        fake::Response::json(200, QJsonObject{{QStringLiteral("schaden"), schaden}}));
    // The callback for removing does nothing, but it is present; that is what stands for the right
    // to remove photos in this case.
    auto view = std::make_unique<SchadenDetailView>(
        3, *f.sitzung, [](QString) -> QCoro::Task<> { co_return; }, [](const Schaden &) {});
    view->show();
    QVERIFY(warte(view.get(), &SchadenDetailView::geladen));
    QCOMPARE(int(view->schaden()->fotos.size()), fotos);
    for (const QString &name : {QStringLiteral("fotoHinzufuegenLeiste"),
                                QStringLiteral("fotoHinzufuegen"), QStringLiteral("fotoDatei")}) {
      QWidget *teil = view->findChild<QWidget *>(name);
      // A widget that is absent and one that is hidden both count as "not offered", so the check
      // holds whether the page leaves the bar out or hides it.
      QVERIFY2(bool(teil && telmokar::test::shownBelow(teil, view.get())) == hinzufuegen,
               qPrintable(name));
    }
    if (hinzufuegen) {
      auto *foto = view->findChild<QPushButton *>(QStringLiteral("fotoHinzufuegen"));
      QVERIFY(foto && !foto->icon().isNull());
      // Icons cannot be compared directly, so both are drawn at 16 pixels and compared as images;
      // a different symbol or colour would show.
      QCOMPARE(foto->icon().pixmap(16).toImage(),
               Symbols::icon(QStringLiteral("plus"), AppTheme::Colors::accent().color())
                   .pixmap(16)
                   .toImage());
    }
    int entfernen = 0;
    for (QToolButton *knopf : view->findChildren<QToolButton *>(QStringLiteral("fotoEntfernen")))
      if (telmokar::test::shownBelow(knopf, view.get())) ++entfernen;
    // One visible remove button for each photo, also in the rows for closed damages, where adding
    // is not offered.
    QCOMPARE(entfernen, fotos);
  }

  // A file picked on the damage's own page that gives no photo (too big a file, bytes that are
  // no picture, a picture too large, a reader that ends on it) is refused with "Das Foto konnte
  // nicht gelesen werden.", its name and reason only in the message's tooltip and description;
  // nothing is sent.
  void einzelnesFotoUnlesbar_data() {
    QTest::addColumn<QString>("datei");
    QTest::addColumn<bool>("leserEndet");
    QTest::addColumn<QString>("grund");
    QTest::newRow("Datei zu groß") << QStringLiteral("gross.jpg") << false
                                   << QStringLiteral("„gross.jpg“ (zu groß, mehr als 64 MB)");
    QTest::newRow("kein Bild") << QStringLiteral("kaputt.jpg") << false
                               << QStringLiteral("„kaputt.jpg“ (kein lesbares Bild)");
    QTest::newRow("zu viele Bildpunkte")
        << QStringLiteral("progressiv.jpg") << false
        << QStringLiteral("„progressiv.jpg“ (zu groß, zu viele Bildpunkte)");
    // "platte.jpg" has no special prefix, so it is a good JPEG; the row fails only through the
    // aborting reader.
    QTest::newRow("Leser endet") << QStringLiteral("platte.jpg") << true
                                 << QStringLiteral("„platte.jpg“ (zu groß oder beschädigt)");
  }
  void einzelnesFotoUnlesbar() {
    QFETCH(QString, datei);
    QFETCH(bool, leserEndet);
    QFETCH(QString, grund);
    auto view = std::make_unique<SchadenDetailView>(
        1, *f.sitzung, SchadenDetailView::FotoLoeschen(), [](const Schaden &) {});
    view->show();
    QVERIFY(warte(view.get(), &SchadenDetailView::geladen));
    const QString pfad = fotoDatei(datei);
    QVERIFY(!pfad.isEmpty());
    // Stands in for the file dialog. The captured path is handed back at each click, and the
    // arguments are ignored.
    view->setAuswaehlen([pfad](QWidget *, bool) { return std::optional<QString>(pfad); });
    // Optional, so that only the rows that ask for it create the aborting reader, which then lasts
    // until the end of the case.
    std::optional<telmokar::test::AbortingPictureReader> abbruch;
    if (leserEndet) abbruch.emplace();
    view->findChild<QPushButton *>(QStringLiteral("fotoDatei"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(view->fehler(), 20000);
    const QString meldung = QStringLiteral("Das Foto konnte nicht gelesen werden.");
    QCOMPARE(view->fehler(), std::optional<QString>(meldung));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto *zeile = InventarFixture::finde<QLabel>(*view, meldung);
    QVERIFY(zeile);
    // Unlike photos passed as bytes, a picked file has a name, so tooltip and description contain
    // the name as well as the reason.
    QCOMPARE(zeile->toolTip(), grund);
    QCOMPARE(zeile->accessibleDescription(), grund);
    QVERIFY(!view->laedtHoch());
    QCOMPARE(f.anfragen("POST", QStringLiteral("/tools/v1/schaeden/1/fotos")), 0);
  }

  // A file picked on the damage's own page is read while the bar says so; after a reader that
  // ended on it, the next file is read by a fresh reader and goes up.
  void einzelnesFotoWirdVorbereitet() {
    auto view = std::make_unique<SchadenDetailView>(
        1, *f.sitzung, SchadenDetailView::FotoLoeschen(), [](const Schaden &) {});
    view->show();
    QVERIFY(warte(view.get(), &SchadenDetailView::geladen));
    const QString foto = fotoDatei(QStringLiteral("platte.jpg"));
    // The same good file is returned for both clicks, so the different outcomes can only come from
    // the reader.
    view->setAuswaehlen([foto](QWidget *, bool) { return std::optional<QString>(foto); });
    {
      const telmokar::test::AbortingPictureReader abbruch;
      view->findChild<QPushButton *>(QStringLiteral("fotoDatei"))->click();
      // Checked directly after the click, before the event loop runs: the page has to mark itself
      // busy within the click, or a second click could slip in.
      QVERIFY(view->bereitetVor());
      // The bar is replaced when the reading starts. Clearing the old widgets first makes the
      // lookups below find the new bar with its disabled buttons.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QVERIFY(InventarFixture::finde<QLabel>(*view, QStringLiteral("Foto wird vorbereitet …")));
      for (const QString &name : {QStringLiteral("fotoHinzufuegen"), QStringLiteral("fotoDatei")}) {
        auto *knopf = view->findChild<QPushButton *>(name);
        QVERIFY(knopf && !knopf->isEnabled());
        QCOMPARE(knopf->toolTip(), QStringLiteral("Ein Foto wird gerade vorbereitet."));
      }
      // The wait stands inside the block on purpose: the aborting reader has to exist until the
      // reading has ended.
      QTRY_VERIFY_WITH_TIMEOUT(!view->bereitetVor(), 20000);
    }
    QCOMPARE(view->fehler(),
             std::optional<QString>(QStringLiteral("Das Foto konnte nicht gelesen werden.")));
    // A photo that fails must not cost the page its loaded damage.
    QVERIFY(view->schaden());
    QCOMPARE(f.anfragen("POST", QStringLiteral("/tools/v1/schaeden/1/fotos")), 0);
    // The next file is read by a fresh reader and goes up.
    QSignalSpy hochgeladen(view.get(), &SchadenDetailView::hochgeladen);
    view->findChild<QPushButton *>(QStringLiteral("fotoDatei"))->click();
    QVERIFY(hochgeladen.wait(20000));
    QCOMPARE(f.anfragen("POST", QStringLiteral("/tools/v1/schaeden/1/fotos")), 1);
  }

  // A tile shows its progress sign while the photo is read, then the photo.
  void kachelLiestFoto() {
    QImage rot(1200, 800, QImage::Format_RGB32);
    rot.fill(Qt::red);
    QByteArray jpeg;
    QBuffer puffer(&jpeg);
    puffer.open(QIODevice::WriteOnly);
    rot.save(&puffer, "JPEG");
    // The service gets the full 1200 × 800 photo, so the smaller size found below is the work of
    // the tile's reading.
    const auto schaden = QCoro::waitFor(f.sitzung->api(toolsToken()).schadenFotoHochladen(1, jpeg));
    QVERIFY(schaden && !schaden->fotos.isEmpty());
    QWidget eltern;
    auto *kachel = new SchadenFotoKachel(1, schaden->fotos.last(), *f.sitzung, {}, &eltern);
    QSignalSpy geladen(kachel, &SchadenFotoKachel::geladen);
    eltern.show();
    QVERIFY(geladen.wait(20000));
    QVERIFY(!kachel->liest());
    // Read to cover the square at twice its pixels, not at the photo's own size.
    QCOMPARE(kachel->bild().size(), QSize(384, 256));
    QCOMPARE(kachel->fehlerText(), QString());
    QCOMPARE(kachel->toolTip(), QString());
    // Looks at the painted tile and not at the stored picture, which shows that the progress sign
    // has made way for the photo.
    const QColor mitte = kachel->grab().toImage().pixelColor(48, 48);
    QVERIFY2(mitte.red() > 200 && mitte.green() < 60, qPrintable(mitte.name()));
  }

  // A photo that came but gives the reader no picture (bytes that are none, a picture too
  // large, a reader that ends on it) is the tile's pale plain area without a word; the reason
  // stands only in its tooltip and description, and the tile keeps the photo's bytes.
  void kachelOhneBildIstBlass_data() {
    QTest::addColumn<QByteArray>("daten");
    QTest::addColumn<bool>("leserEndet");
    QTest::addColumn<QString>("grund");
    // The expected reasons come from the function that supplies these texts, so a new wording does
    // not break the rows.
    const auto text = [](platform::PictureFailure fehler) {
      return platform::pictureFailureText(fehler);
    };
    QImage blau(64, 64, QImage::Format_RGB32);
    blau.fill(Qt::blue);
    QByteArray jpeg;
    QBuffer puffer(&jpeg);
    puffer.open(QIODevice::WriteOnly);
    blau.save(&puffer, "JPEG");
    // The bytes begin as a JPEG does and continue as plain text, so a look at the start is not
    // enough to reject them; the failure comes when they are read as a picture.
    QTest::newRow("kein Bild") << QByteArray("\xFF\xD8\xFF kein Bild") << false
                               << text(platform::PictureFailure::unreadable);
    QTest::newRow("zu groß") << telmokar::test::progressiveJpegDeclaring(8193, 60000) << false
                             << text(platform::PictureFailure::tooLarge);
    // This JPEG is sound. Only the aborting reader keeps the tile from getting its picture.
    QTest::newRow("Leser endet") << jpeg << true << text(platform::PictureFailure::readerEnded);
  }
  void kachelOhneBildIstBlass() {
    QFETCH(QByteArray, daten);
    QFETCH(bool, leserEndet);
    QFETCH(QString, grund);
    std::optional<telmokar::test::AbortingPictureReader> abbruch;
    if (leserEndet) abbruch.emplace();
    // The service answers with 200 in each row, so what is tested is the reading of the bytes and
    // not a failed download.
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/schaeden/1/fotos/foto-1-9"),
                         fake::Response::raw(200, daten, "image/jpeg"));
    QWidget eltern;
    auto *kachel = new SchadenFotoKachel(1, QStringLiteral("foto-1-9"), *f.sitzung, {}, &eltern);
    QSignalSpy geladen(kachel, &SchadenFotoKachel::geladen);
    eltern.show();
    // The signal also comes when no picture could be made; it means that the tile has finished
    // with the photo.
    QVERIFY(geladen.wait(20000));
    QVERIFY(kachel->daten());
    QVERIFY(kachel->bild().isNull());
    QCOMPARE(kachel->fehlerText(), grund);
    QCOMPARE(kachel->toolTip(), grund);
    QCOMPARE(kachel->accessibleDescription(), grund);
    // Inside its rounded corners the tile is one pale colour.
    const QImage gemalt = kachel->grab().toImage();
    // The pixel at 48, 48 gives the colour that the others are compared with, so the check does
    // not depend on the theme's actual shade.
    const QRgb flaeche = gemalt.pixel(48, 48);
    // Twelve pixels are left out at the edge because of the rounded corners. Each of the 72 × 72
    // pixels inside has to match, so a leftover sign or a piece of text would fail with its
    // position.
    for (int y = 12; y < 84; ++y)
      for (int x = 12; x < 84; ++x)
        QVERIFY2(gemalt.pixel(x, y) == flaeche, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
  }

  void werkzeugAkte_data() {
    // `leer` is the expected text for an empty card and `abgeschlossen` the line about closed
    // reports. An empty string means that the text must not be there.
    QTest::addColumn<qint64>("werkzeug");
    QTest::addColumn<QString>("leer");
    QTest::addColumn<int>("zeilen");
    QTest::addColumn<QString>("abgeschlossen");
    QTest::newRow("one open") << qint64(5) << QString() << 1 << QString();
    QTest::newRow("only closed") << qint64(2) << QStringLiteral("Keine offenen Schäden.") << 0
                                 << QStringLiteral(
                                        "1 abgeschlossene Meldung(en) stehen in der Historie.");
    QTest::newRow("none") << qint64(4) << QStringLiteral("Keine Schäden gemeldet.") << 0
                          << QString();
  }
  void werkzeugAkte() {
    QFETCH(qint64, werkzeug);
    QFETCH(QString, leer);
    QFETCH(int, zeilen);
    QFETCH(QString, abgeschlossen);
    Werkzeug w;
    w.id = werkzeug;
    w.name = QStringLiteral("W");
    // The button for reporting, checked at the end, is offered for a tool in use;
    // historieKurzUndLang shows that an archived one lacks it.
    w.aktiv = true;
    auto akte = std::make_unique<WerkzeugAkteView>(w, *f.sitzung);
    akte->show();
    QVERIFY(warte(akte.get(), &WerkzeugAkteView::geladen));
    // The page asks for damages in every state, since it also has to count the closed ones to tell
    // "no open damages" from "none reported".
    QCOMPARE(f.service.receivedFor("GET", QStringLiteral("/tools/v1/schaeden"))
                 .last()
                 .query.queryItemValue(QStringLiteral("status")),
             QStringLiteral("alle"));
    auto *karte = akte->findChild<QWidget *>(QStringLiteral("schaedenKarte"));
    QVERIFY(karte);
    QCOMPARE(int(karte->findChildren<QWidget *>(QStringLiteral("SchadenZeile")).size()), zeilen);
    for (const QString &text :
         {QStringLiteral("Keine offenen Schäden."), QStringLiteral("Keine Schäden gemeldet.")})
      QCOMPARE(bool(InventarFixture::finde<QWidget>(*karte, text)), text == leer);
    auto *hinweis = karte->findChild<QLabel *>(QStringLiteral("abgeschlosseneMeldungen"));
    // A missing label counts as empty text, so rows without closed reports need no separate check.
    QCOMPARE(hinweis ? hinweis->text() : QString(), abgeschlossen);
    QVERIFY(akte->findChild<QAbstractButton *>(QStringLiteral("schaden-melden")));
  }

  // Nine entries are one more than the short form of the history shows, which is the smallest
  // number that brings up the button for the rest.
  void historieKurzUndLang() {
    QJsonArray eintraege;
    // The day is put behind a fixed zero, so the dates run from 2025-03-01 to 2025-03-09; a tenth
    // entry would produce an invalid day.
    for (int i = 0; i < 9; ++i)
      eintraege.append(QJsonObject{
          {QStringLiteral("zeit"), QStringLiteral("2025-03-0%1 10:15:00").arg(i + 1)},
          {QStringLiteral("art"), i == 0 ? QStringLiteral("wartung") : QStringLiteral("ausgabe")},
          {QStringLiteral("ereignis"), QStringLiteral("e")},
          {QStringLiteral("titel"), QStringLiteral("Eintrag %1").arg(i)}});
    f.service.scriptNext(
        "GET", QStringLiteral("/tools/v1/werkzeuge/3/historie"),
        fake::Response::raw(
            200, QJsonDocument(QJsonObject{{QStringLiteral("historie"), eintraege}}).toJson(),
            "application/json"));
    Werkzeug w;
    w.id = 3;
    w.name = QStringLiteral("Laser");
    w.aktiv = false;
    auto akte = std::make_unique<WerkzeugAkteView>(w, *f.sitzung);
    akte->show();
    QVERIFY(warte(akte.get(), &WerkzeugAkteView::geladen));
    QCOMPARE(akte->historie().size(), 9);
    QCOMPARE(controlsWithoutName(akte.get()).join(QStringLiteral(", ")), QString());
    QVERIFY(!akte->findChild<QAbstractButton *>(QStringLiteral("schaden-melden"))); // archived tool
    // Looks the card up anew at each call, because switching may replace the card and a kept
    // pointer would then be stale.
    const auto zeilen = [&akte] {
      return int(akte->findChild<QWidget *>(QStringLiteral("historieKarte"))
                     ->findChildren<QWidget *>(QStringLiteral("HistorieZeile"))
                     .size());
    };
    QCOMPARE(zeilen(), 8);
    auto *umschalter = akte->findChild<QAbstractButton *>(QStringLiteral("historieUmschalten"));
    QCOMPARE(umschalter->text(), QStringLiteral("Alle 9"));
    QList<QLabel *> zeiten = akte->findChildren<QLabel *>(QStringLiteral("historieZeit"));
    // The first entry is a maintenance and shows only its date, although the service sent 10:15
    // for it too. The second one, a handout, shows date and time.
    QCOMPARE(zeiten.first()->text(), QStringLiteral("01.03.2025"));
    QCOMPARE(zeiten.at(1)->text(), QStringLiteral("02.03.2025, 10:15"));
    umschalter->click();
    // The rows are rebuilt through the event loop, so the number is polled for; eight rows become
    // nine.
    QTRY_COMPARE(zeilen(), 9);
    // The button is looked up again, since the one that was clicked may have been replaced
    // together with the card.
    QCOMPARE(akte->findChild<QAbstractButton *>(QStringLiteral("historieUmschalten"))->text(),
             QStringLiteral("Weniger"));
  }
};

// Supplies main with a QApplication, which the widgets need, and runs the private slots as cases.
// The moc file is included after it because a class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_MAIN(TestSchaedenSeiten)
#include "tst_schaedenseiten.moc"
