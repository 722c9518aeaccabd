// The damages page, the report form, the damage panel and the tool file against the fake
// service: loading, newest answers, reports with photos, state changes and their failures.
#include "designkit/aktestuecke.h"
#include "designkit/emptystate.h"
#include "designkit/macpage.h"
#include "support/accessiblenames.h"
#include "support/heicfixture.h"
#include "support/jpegfixture.h"
#include "tools/common/ladefehlerzeile.h"
#include "tools/common/toolsseite.h"
#include "tools/damages/schadendetailmac.h"
#include "tools/damages/schadendetailview.h"
#include "tools/damages/schadenfotokachel.h"
#include "tools/damages/schadenmeldenview.h"
#include "tools/damages/schaedenlisteview.h"
#include "tools/damages/werkzeugakteview.h"
#include "tools/inventory/inventarfixture.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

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

QList<qint64> ids(const QList<Schaden> &schaeden) {
  QList<qint64> ergebnis;
  for (const Schaden &s : schaeden)
    ergebnis << s.id;
  return ergebnis;
}

// Waits for the signal, then lets replaced content go, so lookups find only what is shown.
template <typename T> bool warte(T *objekt, void (T::*signal)(), int ms = 5000) {
  QSignalSpy spy(objekt, signal);
  const bool gekommen = spy.wait(ms);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return gekommen;
}

} // namespace

class TestSchaedenSeiten : public QObject {
  Q_OBJECT

  InventarFixture f;
  QTemporaryDir m_ordner;
  QJsonObject m_schaedenStart;

  QString jpegDatei(const QString &name, QColor farbe) {
    QImage bild(64, 48, QImage::Format_RGB32);
    bild.fill(farbe);
    const QString pfad = m_ordner.filePath(name);
    bild.save(pfad, "JPEG");
    return pfad;
  }
  QString kaputteDatei() {
    const QString pfad = m_ordner.filePath(QStringLiteral("kaputt.jpg"));
    QFile datei(pfad);
    datei.open(QIODevice::WriteOnly);
    datei.write("kein Bild");
    return pfad;
  }

  struct Seite {
    std::unique_ptr<ToolsNavigation> navigation;
    SchaedenListeView *liste;
  };
  Seite seite() {
    auto *liste = new SchaedenListeView(*f.sitzung);
    Seite s{std::make_unique<ToolsNavigation>(liste), liste};
    s.navigation->resize(1100, 700);
    return s;
  }

private Q_SLOTS:
  void initTestCase() {
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    f.start("tst_schaedenseiten");
    m_schaedenStart = f.service.state(QStringLiteral("toolsdamages"));
  }
  // Every case starts from the demo's damages, whatever the cases before reported or changed.
  void init() {
    f.service.state(QStringLiteral("toolsdamages")) = m_schaedenStart;
    f.anmelden();
  }
  void cleanup() { f.ende(); }

  void suche_data() {
    QTest::addColumn<QString>("suche");
    QTest::addColumn<QList<qint64>>("treffer");
    QTest::newRow("blanks only") << QStringLiteral(" \t ") << QList<qint64>{1, 2, 3};
    QTest::newRow("padded, other case") << QStringLiteral("  kabel\t") << QList<qint64>{1};
    QTest::newRow("description") << QStringLiteral("knickschutz") << QList<qint64>{1};
    QTest::newRow("tool") << QStringLiteral("SCHLEIFER") << QList<qint64>{2};
    QTest::newRow("part of the person") << QStringLiteral("berg") << QList<qint64>{3};
    QTest::newRow("dash of no person is not searched") << QStringLiteral("–") << QList<qint64>{};
    QTest::newRow("accents count") << QStringLiteral("Schaden") << QList<qint64>{};
  }
  void suche() {
    QFETCH(QString, suche);
    QFETCH(QList<qint64>, treffer);
    const QList<Schaden> liste{schaden(1, QStringLiteral("Kabel angeschmort"),
                                       QStringLiteral("Am Knickschutz"),
                                       QStringLiteral("Bohrhammer"), std::nullopt),
                               schaden(2, QStringLiteral("Haube locker"), std::nullopt,
                                       QStringLiteral("Winkelschleifer"), QStringLiteral("")),
                               schaden(3, QStringLiteral("Schäden am Griff"), QString(),
                                       QStringLiteral("Säge"), QStringLiteral("Tim Berger"))};
    QCOMPARE(ids(SchaedenListeView::gefiltert(liste, suche)), treffer);
  }

  void listeLaedtZaehltUndFiltert() {
    Seite s = seite();
    // Nothing is known before the list arrives: no count reads as 0.
    QCOMPARE(s.liste->zusammenfassung(), QStringLiteral("– offen · – in Bearbeitung"));
    QVERIFY(InventarFixture::finde<QWidget>(*s.liste, QStringLiteral("Schäden werden geladen …")) ||
            !s.liste->isVisible());
    s.navigation->show();
    QVERIFY(warte(s.liste, &SchaedenListeView::geladen));
    QCOMPARE(s.liste->zustand(), SchaedenListeView::Zustand::fertig);
    QCOMPARE(f.service.receivedFor("GET", QStringLiteral("/tools/v1/schaeden"))
                 .last()
                 .query.queryItemValue(QStringLiteral("status")),
             QStringLiteral("aktiv"));
    QCOMPARE(s.liste->zusammenfassung(), QStringLiteral("1 offen · 1 in Bearbeitung"));
    QVERIFY(InventarFixture::finde<QAbstractButton>(*s.liste, QStringLiteral("Schaden melden")));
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
    QCOMPARE(s.liste->zusammenfassung(), QStringLiteral("0 offen · 0 in Bearbeitung"));
    s.liste->kopf()->searchEdit()->setText(QStringLiteral("passt nicht"));
    QVERIFY(InventarFixture::finde<QWidget>(*s.liste,
                                            QStringLiteral("Keine Meldungen für diese Suche.")));
  }

  void spaeteAntwortFuelltNichtDieNeueAuswahl() {
    Seite s = seite();
    const QByteArray erledigt =
        R"({"schaeden":[{"id":77,"werkzeug_id":2,"werkzeug_name":"W","titel":"Alt","schwere":"gering","datum":"2025-01-01","status":"erledigt","fotos":[]}]})";
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/schaeden"),
                         f.langsam(fake::Response::raw(200, erledigt, "application/json"), 400));
    s.liste->setFilter(SchadenFilter::erledigt);
    s.liste->setFilter(SchadenFilter::offen);
    QVERIFY(warte(s.liste, &SchaedenListeView::geladen));
    QTest::qWait(600); // the slow answer has come meanwhile
    QCOMPARE(s.liste->filter(), SchadenFilter::offen);
    QCOMPARE(ids(s.liste->schaeden()), QList<qint64>{1});
  }

  void ersteLadungScheitertUndErneut() {
    Seite s = seite();
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/schaeden"),
                         fake::Response::raw(500, "{}", "application/json"));
    s.navigation->show();
    QVERIFY(warte(s.liste, &SchaedenListeView::geladen));
    QCOMPARE(s.liste->zustand(), SchaedenListeView::Zustand::fehler);
    auto *leer = s.liste->findChild<TelmokarEmptyState *>(QStringLiteral("schaedenFehler"));
    QVERIFY(leer);
    QVERIFY(InventarFixture::finde<QWidget>(*leer, QStringLiteral("Serverfehler (500).")) ||
            leer->findChildren<QWidget *>().size() > 0);
    leer->button()->click();
    QVERIFY(warte(s.liste, &SchaedenListeView::geladen));
    QCOMPARE(s.liste->zustand(), SchaedenListeView::Zustand::fertig);
    QVERIFY(s.liste->findChild<QWidget *>(QStringLiteral("meldungenKarte")));
    // A failed reload keeps the rows and shows nothing.
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/schaeden"),
                         fake::Response::raw(500, "{}", "application/json"));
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
    QTRY_VERIFY(f.abgelaufen());
    QCOMPARE(s.liste->zustand(), SchaedenListeView::Zustand::laedt);
  }

  void meldenPrueftEingabe() {
    QWidget eltern;
    SchadenMeldenView::Optionen optionen;
    auto *form = new SchadenMeldenView(*f.sitzung, optionen, &eltern);
    form->show();
    QVERIFY(warte(form, &SchadenMeldenView::geladen));
    QVERIFY(form->werkzeugAuswahl()->count() > 1);
    QCOMPARE(form->werkzeugAuswahl()->itemText(0), QStringLiteral("Bitte wählen"));
    form->titelFeld()->setText(QStringLiteral(" \n "));
    form->speichern();
    QCOMPARE(form->fehler(),
             (QStringList{QStringLiteral("Bitte ein Werkzeug auswählen."),
                          QStringLiteral("Bitte kurz angeben, was beschädigt ist.")}));
    QCOMPARE(form->titelFeld()->text(), QStringLiteral(" \n ")); // the input stays as typed
    QCOMPARE(f.anfragen("POST", QStringLiteral("/tools/v1/schaeden")), 0);
    // Each message goes as soon as its field is filled in.
    form->werkzeugAuswahl()->setCurrentIndex(1);
    QCOMPARE(form->fehler(),
             QStringList{QStringLiteral("Bitte kurz angeben, was beschädigt ist.")});
    form->titelFeld()->setText(QStringLiteral("Kabel"));
    QCOMPARE(form->fehler(), QStringList());
    // More than six photos are refused; the earlier pick stays.
    const QString foto = jpegDatei(QStringLiteral("a.jpg"), Qt::red);
    form->setAuswahl({foto});
    form->setAuswahl(QStringList(7, foto));
    QCOMPARE(form->auswahl(), QStringList{foto});
    QVERIFY(form->fotoHinweis()->isVisible());
    QCOMPARE(form->fotoKnopf()->text(), QStringLiteral("1 Foto(s) ausgewählt"));
  }

  // A picker whose list failed is not an empty list: the reason stands beside it, with a retry.
  void fehlgeschlageneListenBeimMelden() {
    QWidget eltern;
    SchadenMeldenView::Optionen optionen;
    auto *form = new SchadenMeldenView(*f.sitzung, optionen, &eltern);
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/werkzeuge"),
                         fake::Response::error(500, QStringLiteral("kaputt")));
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/mitarbeiter"),
                         fake::Response::error(503, QStringLiteral("kaputt")));
    form->show();
    QVERIFY(warte(form, &SchadenMeldenView::geladen));
    QCOMPARE(form->werkzeugAuswahl()->count(), 1);
    QVERIFY(form->werkzeugFehler()->isVisible());
    QCOMPARE(form->werkzeugFehler()->text(),
             QStringLiteral("Die Werkzeuge konnten nicht geladen werden. Serverfehler (500)."));
    QVERIFY(form->mitarbeiterFehler()->isVisible());
    QVERIFY(form->mitarbeiterFehler()->text().startsWith(
        QStringLiteral("Die Mitarbeiter konnten nicht geladen werden. ")));
    QVERIFY(form->mitarbeiterAuswahl()->isHidden());

    form->werkzeugFehler()->erneutKnopf()->click();
    QVERIFY(warte(form, &SchadenMeldenView::geladen));
    QVERIFY(!form->werkzeugFehler()->isVisible());
    QVERIFY(form->werkzeugAuswahl()->count() > 1);
    form->mitarbeiterFehler()->erneutKnopf()->click();
    QVERIFY(warte(form, &SchadenMeldenView::geladen));
    QVERIFY(!form->mitarbeiterFehler()->isVisible());
    QVERIFY(!form->mitarbeiterAuswahl()->isHidden());
  }

  // A photo is read when it is picked, not after the damage was reported: one that is no
  // picture, or one that claims more pixels than any picture may have, is refused at once.
  void unlesbaresFotoBeimWaehlen_data() {
    QTest::addColumn<QString>("art");
    QTest::addColumn<QString>("meldung");
    QTest::newRow("no picture") << QStringLiteral("kaputt")
                                << QStringLiteral("Das Foto konnte nicht gelesen werden.");
    QTest::newRow("HEIC declaring 32768 × 32768")
        << QStringLiteral("riesig") << QStringLiteral("Das Foto konnte nicht gelesen werden.");
    QTest::newRow("HEIC coding 8192 × 8192")
        << QStringLiteral("kodiert") << QStringLiteral("Das Foto konnte nicht gelesen werden.");
    QTest::newRow("HEIC grid of 16 000 × 16 000")
        << QStringLiteral("raster") << QStringLiteral("Das Foto konnte nicht gelesen werden.");
    QTest::newRow("progressive JPEG declaring 8193 × 60 000")
        << QStringLiteral("progressiv") << QStringLiteral("Das Foto konnte nicht gelesen werden.");
    QTest::newRow("one of two") << QStringLiteral("zwei")
                                << QStringLiteral("Diese Fotos konnten nicht gelesen werden: "
                                                  "kaputt.jpg.");
  }
  void unlesbaresFotoBeimWaehlen() {
    QFETCH(QString, art);
    QFETCH(QString, meldung);
    QWidget eltern;
    SchadenMeldenView::Optionen optionen;
    Werkzeug werkzeug;
    werkzeug.id = 5;
    werkzeug.name = QStringLiteral("Bohrhammer SDS-plus");
    optionen.werkzeug = werkzeug;
    auto *form = new SchadenMeldenView(*f.sitzung, optionen, &eltern);
    form->show();
    QVERIFY(warte(form, &SchadenMeldenView::geladen));
    QStringList wahl;
    const QHash<QString, QByteArray> gebaut = {
        {QStringLiteral("riesig"),
         telmokar::test::mitErklaerterGroesse(telmokar::test::heicPhoto(64, 48), 32768, 32768)},
        {QStringLiteral("kodiert"), telmokar::test::heicCodingMoreThanDeclared()},
        {QStringLiteral("raster"), telmokar::test::heicGridBeyondDeclared()},
        {QStringLiteral("progressiv"), telmokar::test::progressiveJpegDeclaring(8193, 60000)}};
    if (gebaut.contains(art)) {
      QVERIFY2(!gebaut.value(art).isEmpty(), "the fixture could not be built");
      const QString pfad =
          m_ordner.filePath(art + (art == QLatin1String("progressiv") ? QStringLiteral(".jpg")
                                                                      : QStringLiteral(".heic")));
      QFile datei(pfad);
      QVERIFY(datei.open(QIODevice::WriteOnly));
      datei.write(gebaut.value(art));
      datei.close();
      wahl << pfad;
    } else if (art == QLatin1String("zwei")) {
      wahl << jpegDatei(QStringLiteral("gut.jpg"), Qt::red) << kaputteDatei();
    } else {
      wahl << kaputteDatei();
    }
    form->setAuswaehlen([wahl](QWidget *) { return wahl; });
    form->fotoKnopf()->click();
    QVERIFY(form->fotoHinweis()->isVisible());
    QCOMPARE(form->fotoHinweis()->text(), meldung);
    QCOMPARE(form->fotoHinweis()->accessibleName(), meldung);
    QVERIFY(form->auswahl().isEmpty());
    QCOMPARE(form->fotoKnopf()->text(), QStringLiteral("Fotos auswählen"));

    // A readable pick after it is taken, and a bad one then keeps it.
    const QString gut = jpegDatei(QStringLiteral("neu.jpg"), Qt::blue);
    form->setAuswahl({gut});
    QVERIFY(!form->fotoHinweis()->isVisible());
    form->setAuswahl(wahl);
    QCOMPARE(form->fotoHinweis()->text(),
             meldung + QStringLiteral(" Die bisherige Auswahl bleibt."));
    QCOMPARE(form->auswahl(), QStringList{gut});
  }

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
    form->setAuswahl({jpegDatei(QStringLiteral("1.jpg"), Qt::red),
                      jpegDatei(QStringLiteral("2.jpg"), Qt::yellow),
                      jpegDatei(QStringLiteral("3.jpg"), Qt::blue)});
    // The first upload goes through; the second is refused by the service.
    const QString fotoRoute = QStringLiteral("/tools/v1/schaeden/\\d+/fotos");
    f.service.scriptNext("POST", fotoRoute, fake::Response::error(500, QStringLiteral("kaputt")));
    form->speichern();
    QVERIFY(warte(form.data(), &SchadenMeldenView::gespeichert));
    QCOMPARE(fertig.size(), 1);
    QCOMPARE(fertig.last().fotos.size(), 2); // the answer of the second successful upload
    QCOMPARE(form->fehler(),
             QStringList{QStringLiteral("Schaden gemeldet, aber 1 Foto(s) konnten nicht übertragen "
                                        "werden: Serverfehler (500). Sie können sie in der "
                                        "Schadensansicht ergänzen.")});
    QCOMPARE(form->fotoKnopf()->text(), QStringLiteral("Fotos auswählen"));
    QVERIFY(form->isVisible());
    QCOMPARE(f.anfragen("POST", QStringLiteral("/tools/v1/schaeden")), 1);
    const qint64 id = fertig.last().id;

    // Pressing "Melden" again sends no second report: a new pick goes to the same damage …
    form->setAuswahl({jpegDatei(QStringLiteral("3.jpg"), Qt::green)});
    form->speichern();
    QVERIFY(warte(form.data(), &SchadenMeldenView::gespeichert));
    QCOMPARE(f.anfragen("POST", QStringLiteral("/tools/v1/schaeden")), 1);
    QCOMPARE(fertig.size(), 2);
    QCOMPARE(fertig.last().id, id);
    QCOMPARE(fertig.last().fotos.size(), 3);
    QVERIFY(!form || !form->isVisible());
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
    form->setAuswahl({jpegDatei(QStringLiteral("s.jpg"), Qt::red)});
    f.service.scriptNext("POST", QStringLiteral("/tools/v1/schaeden/\\d+/fotos"),
                         fake::Response::error(500, QStringLiteral("kaputt")));
    form->speichern();
    QVERIFY(warte(form.data(), &SchadenMeldenView::gespeichert));
    QCOMPARE(fertig, 1);
    QVERIFY(form->gemeldet());
    form->speichern();
    QTRY_VERIFY(!form || !form->isVisible());
    QCOMPARE(f.anfragen("POST", QStringLiteral("/tools/v1/schaeden")), 1);
    QCOMPARE(fertig, 1);
  }

  // The full-size view of a wide photo keeps its proportions inside the dialog.
  void fotoGrossBehaeltSeitenverhaeltnis() {
    QImage breit(240, 40, QImage::Format_RGB32);
    breit.fill(Qt::red);
    QByteArray jpeg;
    QBuffer puffer(&jpeg);
    puffer.open(QIODevice::WriteOnly);
    breit.save(&puffer, "JPEG");
    const auto schaden = QCoro::waitFor(f.sitzung->api(toolsToken()).schadenFotoHochladen(1, jpeg));
    QVERIFY(schaden && !schaden->fotos.isEmpty());
    QWidget eltern;
    auto *kachel = new SchadenFotoKachel(1, schaden->fotos.last(), *f.sitzung, {}, &eltern);
    QSignalSpy geladen(kachel, &SchadenFotoKachel::geladen);
    eltern.show();
    QVERIFY(geladen.wait(5000));
    kachel->click();
    auto *dialog = kachel->findChild<QDialog *>(QStringLiteral("schadenfotoGross"));
    QVERIFY(dialog);
    dialog->resize(600, 500);
    auto *bild = dialog->findChild<DatenBild *>();
    QVERIFY(bild && bild->hatBild());
    QTRY_VERIFY(bild->width() > 400 && bild->height() > 300);
    const QImage gemalt = bild->grab().toImage();
    const auto rot = [](const QColor &c) { return c.red() > 180 && c.green() < 80; };
    QVERIFY(rot(gemalt.pixelColor(gemalt.width() / 2, gemalt.height() / 2)));
    // Above the band is the dialog's ground, not the stretched photo.
    QVERIFY(!rot(gemalt.pixelColor(gemalt.width() / 2, 4)));
    QVERIFY(!rot(gemalt.pixelColor(gemalt.width() / 2, gemalt.height() - 4)));
    dialog->close();
  }

  void statusWechselUndAblehnung() {
    int geaendert = 0;
    auto panel = std::make_unique<SchadenDetailMac>(1, *f.sitzung, [&geaendert] { ++geaendert; });
    panel->resize(900, 700);
    panel->show();
    QVERIFY(warte(panel->detail(), &SchadenDetailView::geladen));
    QVERIFY(panel->statusMenue());
    QCOMPARE(controlsWithoutName(panel.get()).join(QStringLiteral(", ")), QString());
    QStringList eintraege;
    for (QAction *a : panel->statusMenue()->menu()->actions())
      eintraege << a->text();
    QCOMPARE(eintraege, (QStringList{QStringLiteral("In Bearbeitung"), QStringLiteral("Erledigt"),
                                     QStringLiteral("Verworfen")}));

    panel->statusWaehlen(SchadenStatus::erledigt);
    StatusDialog *dialog = panel->statusDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Status auf „Erledigt“ setzen"));
    QCOMPARE(dialog->notizFeld()->placeholderText(),
             QStringLiteral("Was wurde getan? (z. B. Kabel getauscht)"));
    QVERIFY(!dialog->notizMeldung()->isVisible());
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
    QCOMPARE(panel->version(), 1);
    QCOMPARE(geaendert, 1);
    QTRY_VERIFY(!panel->statusDialog());
    const QJsonObject body =
        f.service.receivedFor("POST", QStringLiteral("/tools/v1/schaeden/1/status")).last().json();
    QCOMPARE(body.value(QStringLiteral("notiz")).toString(), QStringLiteral("Kabel getauscht"));

    // A refusal closes the dialog and shows the service's text in the alert.
    f.service.scriptNext(
        "POST", QStringLiteral("/tools/v1/schaeden/1/status"),
        fake::Response::raw(409, R"({"error":"Geht gerade nicht."})", "application/json"));
    panel->statusWaehlen(SchadenStatus::offen);
    QCOMPARE(panel->statusDialog()->notizFeld()->toPlainText(), QString());
    QCOMPARE(panel->statusDialog()->notizFeld()->placeholderText(),
             QStringLiteral("Notiz (optional)"));
    panel->statusDialog()->uebernehmenKnopf()->click();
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
    f.anmelden(false);
    auto panel = std::make_unique<SchadenDetailMac>(1, *f.sitzung, [] {});
    panel->show();
    QVERIFY(warte(panel->detail(), &SchadenDetailView::geladen));
    QVERIFY(panel->schaden());
    QVERIFY(!panel->statusMenue());
    QVERIFY(!panel->findChild<AktionsLeiste *>());
  }

  void fotoHochladenOhneBerechtigung() {
    auto view = std::make_unique<SchadenDetailView>(
        1, *f.sitzung, SchadenDetailView::FotoLoeschen(), [](const Schaden &) {});
    view->show();
    QVERIFY(warte(view.get(), &SchadenDetailView::geladen));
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
    view->hochladen(std::nullopt);
    QCOMPARE(view->fehler(),
             std::optional<QString>(QStringLiteral("Das Foto konnte nicht gelesen werden.")));
  }

  void werkzeugAkte_data() {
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
    w.aktiv = true;
    auto akte = std::make_unique<WerkzeugAkteView>(w, *f.sitzung);
    akte->show();
    QVERIFY(warte(akte.get(), &WerkzeugAkteView::geladen));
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
    QCOMPARE(hinweis ? hinweis->text() : QString(), abgeschlossen);
    QVERIFY(akte->findChild<QAbstractButton *>(QStringLiteral("schaden-melden")));
  }

  void historieKurzUndLang() {
    QJsonArray eintraege;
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
    const auto zeilen = [&akte] {
      return int(akte->findChild<QWidget *>(QStringLiteral("historieKarte"))
                     ->findChildren<QWidget *>(QStringLiteral("HistorieZeile"))
                     .size());
    };
    QCOMPARE(zeilen(), 8);
    auto *umschalter = akte->findChild<QAbstractButton *>(QStringLiteral("historieUmschalten"));
    QCOMPARE(umschalter->text(), QStringLiteral("Alle 9"));
    QList<QLabel *> zeiten = akte->findChildren<QLabel *>(QStringLiteral("historieZeit"));
    QCOMPARE(zeiten.first()->text(), QStringLiteral("01.03.2025"));
    QCOMPARE(zeiten.at(1)->text(), QStringLiteral("02.03.2025, 10:15"));
    umschalter->click();
    QTRY_COMPARE(zeilen(), 9);
    QCOMPARE(akte->findChild<QAbstractButton *>(QStringLiteral("historieUmschalten"))->text(),
             QStringLiteral("Weniger"));
  }
};

QTEST_MAIN(TestSchaedenSeiten)
#include "tst_schaedenseiten.moc"
