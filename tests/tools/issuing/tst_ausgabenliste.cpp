// The issue list page against the fake service: what it loads and shows, overlapping loads,
// the expired sign-in, the rights, and the notice and reload after each sheet's success.
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/macpage.h"
#include "support/accessiblenames.h"
#include "support/tablerows.h"
#include "tools/common/ladefehlerzeile.h"
#include "tools/inventory/inventarfixture.h"
#include "tools/issuing/ausgabekorrekturdialog.h"
#include "tools/issuing/ausgabenlisteview.h"
#include "tools/issuing/ausgaberueckgabeview.h"
#include "tools/issuing/dialogteile.h"
#include "tools/issuing/kofferrueckgabeview.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

class TstAusgabenliste : public QObject {
  Q_OBJECT

  InventarFixture f;
  int m_verzoegerung = 0;
  std::unique_ptr<AusgabenListeView> m_seite;

  AusgabenListeView &seite(bool verwalten = true) {
    f.anmelden(verwalten);
    m_seite = std::make_unique<AusgabenListeView>(*f.sitzung);
    m_seite->resize(1400, 900);
    QSignalSpy geladen(m_seite.get(), &AusgabenListeView::geladen);
    m_seite->show();
    if (!geladen.wait(5000)) qWarning("page did not load");
    return *m_seite;
  }

  QList<QWidget *> zeilen(const QString &art) const {
    QList<QWidget *> liste;
    for (QWidget *w : m_seite->inhalt()->findChildren<QWidget *>())
      if (w->objectName() == art) liste << w;
    return liste;
  }

  // The texts the page shows, once rebuilt content has come and old content has gone.
  QStringList texte() const {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList liste;
    for (DesignText *t : m_seite->findChildren<DesignText *>())
      if (t->isVisibleTo(m_seite.get())) liste << t->text();
    return liste;
  }

  int knoepfe(const QString &name) const {
    int n = 0;
    for (QWidget *w : m_seite->findChildren<QWidget *>())
      if (w->accessibleName() == name && w->isVisibleTo(m_seite.get())) ++n;
    return n;
  }

private Q_SLOTS:
  void initTestCase() {
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    f.start("tst_ausgabenliste");
    f.service.alterAnswers(QStringLiteral("/tools/v1/.*"), [this](fake::Response r) {
      r.delayMs = m_verzoegerung;
      return r;
    });
  }
  void init() {
    fake::seedFromFixtures(f.service, fake::defaultFixturesDir());
    m_verzoegerung = 0;
  }
  void cleanup() {
    m_seite.reset();
    f.ende();
  }

  void showsOpenIssuesCasesAndCounts() {
    AusgabenListeView &s = seite();
    QCOMPARE(s.zustand().art, AusgabenListeView::Zustand::Art::fertig);
    QCOMPARE(s.zusammenfassungText(), QStringLiteral("4 offene Ausgaben · 2 überfällig"));
    QCOMPARE(zeilen(QStringLiteral("AusgabeZeile")).size(), 4);
    QCOMPARE(zeilen(QStringLiteral("KofferZeile")).size(), 2);
    // A row is one element named by its texts, the tool first; a reported tool reads "Fehlt".
    bool laser = false;
    for (QWidget *z : zeilen(QStringLiteral("AusgabeZeile")))
      if (z->accessibleName().startsWith(
              QStringLiteral("Kabeltrommel 25 m, Zustand: Gut · aus Koffer")))
        laser = z->accessibleName().contains(QStringLiteral("Fehlt"));
    QVERIFY(laser);
    // Case tools are taken back one by one but corrected only through their case.
    QCOMPARE(knoepfe(QStringLiteral("Zurücknehmen")), 6);
    QCOMPARE(knoepfe(QStringLiteral("Ändern")), 4);
    QCOMPARE(knoepfe(QStringLiteral("Werkzeug ausgeben")), 1);
    QCOMPARE(knoepfe(QStringLiteral("Koffer ausgeben")), 1);
    const QStringList ohneNamen = controlsWithoutName(m_seite.get());
    QVERIFY2(ohneNamen.isEmpty(), qPrintable(ohneNamen.join(QStringLiteral("; "))));
  }

  // At the width of the default window every cell of both tables keeps to its column: names
  // too long for it end in "…", the detail line stays apart from the staff number.
  void rowsKeepTheirColumns() {
    AusgabenListeView &s = seite();
    s.resize(1135, 700);
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    const QList<QWidget *> alle =
        zeilen(QStringLiteral("AusgabeZeile")) + zeilen(QStringLiteral("KofferZeile"));
    QCOMPARE(alle.size(), 6);
    for (QWidget *zeile : alle) {
      QTRY_VERIFY(zeile->isVisible());
      const QStringList fehler = rowFaults(zeile);
      QVERIFY2(fehler.isEmpty(), qPrintable(zeile->accessibleName() + QStringLiteral(": ") +
                                            fehler.join(QStringLiteral("; "))));
    }
  }

  // At the default window size both tables keep their columns' widths (staff 210, issued 160,
  // due 170, status or parts 140, actions 210); the tool or case name takes the rest, and a
  // name too long for it ends in "…" inside its column instead of running into the next one.
  // The row still reads the whole name.
  void namesStayApartAtDefaultSize() {
    const QStringList werkzeuge{
        QStringLiteral("Akku-Bohrschrauber 18 V"), QStringLiteral("Akku-Bohrhammer 18 V"),
        QStringLiteral("Akku-Prüfgerät VDE 0701"), QStringLiteral("Drehmomentschlüssel 40–200 Nm")};
    const QStringList koffer{QStringLiteral("Montagekoffer Elektro"),
                             QStringLiteral("Montagekoffer Sanitär")};
    QJsonObject &daten = f.service.state(QStringLiteral("toolsissues"));
    const auto umbenennen = [&daten](const QString &liste, const QString &teil,
                                     const QStringList &namen) {
      QJsonArray eintraege = daten.value(liste).toArray();
      qsizetype n = 0;
      for (qsizetype i = 0; i < eintraege.size() && n < namen.size(); ++i) {
        QJsonObject eintrag = eintraege.at(i).toObject();
        if (eintrag.value(QStringLiteral("status")).toString() != QLatin1String("offen")) continue;
        QJsonObject bezug = eintrag.value(teil).toObject();
        bezug.insert(QStringLiteral("name"), namen.at(n++));
        eintrag.insert(teil, bezug);
        eintraege.replace(i, eintrag);
      }
      daten.insert(liste, eintraege);
    };
    umbenennen(QStringLiteral("ausgaben"), QStringLiteral("werkzeug"), werkzeuge);
    umbenennen(QStringLiteral("kofferausgaben"), QStringLiteral("koffer"), koffer);

    AusgabenListeView &s = seite();
    s.resize(1135, 780);
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    const QList<QWidget *> alle =
        zeilen(QStringLiteral("AusgabeZeile")) + zeilen(QStringLiteral("KofferZeile"));
    QCOMPARE(alle.size(), 6);
    const QList<int> breiten{210, 160, 170, 140, 210};
    QStringList gekuerzt;
    for (QWidget *zeile : alle) {
      QTRY_VERIFY(zeile->isVisible());
      QList<int> feste;
      for (int i = 1; i < zeile->layout()->count(); ++i)
        if (QWidget *zelle = zeile->layout()->itemAt(i)->widget()) feste << zelle->width();
      // The arrow's blank cell closes the row.
      QCOMPARE(feste.takeLast(), 16);
      QCOMPARE(feste, breiten);
      const QStringList fehler = rowFaults(zeile);
      QVERIFY2(fehler.isEmpty(), qPrintable(zeile->accessibleName() + QStringLiteral(": ") +
                                            fehler.join(QStringLiteral("; "))));
      for (DesignText *text : zeile->findChildren<DesignText *>())
        if ((werkzeuge + koffer).contains(text->text())) {
          QVERIFY2(zeile->accessibleName().contains(text->text()), qPrintable(text->text()));
          if (text->sizeHint().width() - 1 > text->width()) gekuerzt << text->text();
        }
    }
    // The longest names do not fit beside the columns: they are the ones shortened.
    QVERIFY2(gekuerzt.contains(QStringLiteral("Drehmomentschlüssel 40–200 Nm")),
             qPrintable(gekuerzt.join(QStringLiteral("; "))));
  }

  // A load asks for the open issues once: the shown list and the counts share the answer
  // while the filter is "Offen" for everyone, and only differ otherwise.
  void eachLoadAsksOnce_data() {
    QTest::addColumn<int>("filter");
    QTest::addColumn<std::optional<qint64>>("mitarbeiter");
    QTest::addColumn<QStringList>("gefragt");
    QTest::newRow("offen, alle") << int(AusgabeFilter::offen) << std::optional<qint64>()
                                 << QStringList{QStringLiteral("offen")};
    QTest::newRow("offen, ein Mitarbeiter")
        << int(AusgabeFilter::offen) << std::optional<qint64>(3)
        << QStringList{QStringLiteral("offen 3"), QStringLiteral("offen")};
    QTest::newRow("abgeschlossen")
        << int(AusgabeFilter::abgeschlossen) << std::optional<qint64>()
        << QStringList{QStringLiteral("abgeschlossen"), QStringLiteral("offen")};
  }
  void eachLoadAsksOnce() {
    QFETCH(int, filter);
    QFETCH(std::optional<qint64>, mitarbeiter);
    QFETCH(QStringList, gefragt);
    AusgabenListeView &s = seite();
    QSignalSpy geladen(&s, &AusgabenListeView::geladen);
    s.setFilter(AusgabeFilter(filter));
    s.setMitarbeiterFilter(mitarbeiter);
    // The loads the choices started have answered before the one counted here starts.
    if (!geladen.isEmpty() || AusgabeFilter(filter) != AusgabeFilter::offen || mitarbeiter)
      QVERIFY(geladen.wait(5000));
    f.service.clearReceived();
    s.laden();
    QVERIFY(geladen.wait(5000));
    QStringList gesendet;
    for (const fake::Request &r :
         f.service.receivedFor("GET", QStringLiteral("/tools/v1/ausgaben"))) {
      const QString id = r.query.queryItemValue(QStringLiteral("mitarbeiter_id"));
      gesendet << r.query.queryItemValue(QStringLiteral("status")) +
                      (id.isEmpty() ? QString() : QLatin1Char(' ') + id);
    }
    gesendet.sort();
    gefragt.sort();
    QCOMPARE(gesendet, gefragt);
  }

  void withoutRightOnlyTakingBack() {
    seite(false);
    QCOMPARE(knoepfe(QStringLiteral("Zurücknehmen")), 6);
    QCOMPARE(knoepfe(QStringLiteral("Ändern")), 0);
    QCOMPARE(knoepfe(QStringLiteral("Werkzeug ausgeben")), 0);
    QCOMPARE(knoepfe(QStringLiteral("Koffer ausgeben")), 0);
  }

  void searchAndFilters() {
    AusgabenListeView &s = seite();
    s.setSuche(QStringLiteral("  bohr  "));
    QCOMPARE(s.angezeigteAusgaben().size(), 1);
    s.setSuche(QStringLiteral("Zange"));
    QCOMPARE(s.angezeigteAusgaben().size(), 0);
    QCOMPARE(f.anfragen("GET", QStringLiteral("/tools/v1/ausgaben")), 1); // searching sends nothing
    s.setSuche({});
    QSignalSpy geladen(&s, &AusgabenListeView::geladen);
    s.setMitarbeiterFilter(3);
    QVERIFY(geladen.wait(5000));
    QCOMPARE(s.ausgaben().size(), 1);
    QCOMPARE(s.ausgegebeneKoffer().size(), 1);
    // The counts ignore both filters.
    QCOMPARE(s.zusammenfassungText(), QStringLiteral("4 offene Ausgaben · 2 überfällig"));
    const auto anfragen = f.service.receivedFor("GET", QStringLiteral("/tools/v1/kofferausgaben"));
    QCOMPARE(anfragen.last().query.queryItemValue(QStringLiteral("mitarbeiter_id")),
             QStringLiteral("3"));
  }

  // Two quick filter changes: the first, slower load must not replace the lists of the second.
  void newestLoadWins() {
    AusgabenListeView &s = seite();
    QSignalSpy geladen(&s, &AusgabenListeView::geladen);
    m_verzoegerung = 600;
    s.setFilter(AusgabeFilter::abgeschlossen);
    QTest::qWait(100);
    m_verzoegerung = 0;
    s.setFilter(AusgabeFilter::alle);
    QVERIFY(geladen.wait(5000));
    QCOMPARE(s.ausgaben().size(), 6);
    QTest::qWait(1500); // the slow load's answers have all arrived by now
    QCOMPARE(s.filter(), AusgabeFilter::alle);
    QCOMPARE(s.ausgaben().size(), 6);
    QCOMPARE(s.zustand().art, AusgabenListeView::Zustand::Art::fertig);
  }

  void expiredSignInKeepsLists() {
    AusgabenListeView &s = seite();
    f.service.clearReceived();
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/ausgaben"),
                         fake::Response::error(401, QString()));
    QCoro::waitFor(s.laden());
    QVERIFY(f.abgelaufen());
    QCOMPARE(s.ausgaben().size(), 4);
    QCOMPARE(s.zustand().art, AusgabenListeView::Zustand::Art::laedt);
    QCOMPARE(f.anfragen("GET", QStringLiteral("/tools/v1/kofferausgaben")), 0);
    QCOMPARE(f.anfragen("GET", QStringLiteral("/tools/v1/mitarbeiter")), 0);
  }

  void failedFirstLoadOffersRetryAndCasesFailQuietly() {
    f.anmelden(true);
    // The first load asks once for the open issues; that fails.
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/ausgaben"),
                         fake::Response::error(500, QString()));
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/kofferausgaben"),
                         fake::Response::error(500, QString()));
    m_seite = std::make_unique<AusgabenListeView>(*f.sitzung);
    QSignalSpy geladen(m_seite.get(), &AusgabenListeView::geladen);
    m_seite->show();
    QVERIFY(geladen.wait(5000));
    QCOMPARE(m_seite->zustand().art, AusgabenListeView::Zustand::Art::fehler);
    QCOMPARE(m_seite->zustand().text, QStringLiteral("Serverfehler (500)."));
    QCOMPARE(knoepfe(QStringLiteral("Erneut laden")), 1);
    QVERIFY(m_seite->ausgegebeneKoffer().isEmpty());
    QCoro::waitFor(m_seite->laden());
    QCOMPARE(m_seite->zustand().art, AusgabenListeView::Zustand::Art::fertig);
    QCOMPARE(zeilen(QStringLiteral("KofferZeile")).size(), 2);
  }

  // Issued cases that could not be read are no "none": the card stays with the reason and a
  // retry, its counter unknown; once a list has come, a later failure keeps its rows and says
  // they are not current. The chips of the open issues count only what has come.
  void casesThatFailStayWithTheirReason_data() {
    QTest::addColumn<fake::Response>("antwort");
    QTest::newRow("500") << fake::Response::error(500, QString());
    QTest::newRow("malformed") << fake::Response::raw(200, "{\"kofferausgaben\": [",
                                                      "application/json");
    QTest::newRow("empty body") << fake::Response::raw(200, "", "application/json");
  }
  void casesThatFailStayWithTheirReason() {
    QFETCH(fake::Response, antwort);
    const QString pfad = QStringLiteral("/tools/v1/kofferausgaben");
    f.anmelden(true);
    f.service.scriptNext("GET", pfad, antwort);
    m_seite = std::make_unique<AusgabenListeView>(*f.sitzung);
    m_seite->resize(1400, 900);
    AusgabenListeView &s = *m_seite;
    {
      QSignalSpy erstes(&s, &AusgabenListeView::geladen);
      s.show();
      QVERIFY(erstes.wait(5000));
    }
    QVERIFY(s.kofferFehler());
    QVERIFY(s.ausgegebeneKoffer().isEmpty());
    QVERIFY(zeilen(QStringLiteral("KofferZeile")).isEmpty());
    QVERIFY2(texte().contains(QStringLiteral("AUSGEGEBENE KOFFER")),
             qPrintable(texte().join(QLatin1Char('|'))));
    QVERIFY(texte().contains(QStringLiteral("– offen")));
    auto *fehler =
        m_seite->inhalt()->findChild<TelmokarEmptyState *>(QStringLiteral("kofferFehler"));
    QVERIFY(fehler);
    QCOMPARE(fehler->accessibleName(), QStringLiteral("Ausgegebene Koffer nicht verfügbar"));
    QCOMPARE(fehler->accessibleDescription(), *s.kofferFehler());
    // The issues came: their table and counts stand.
    QCOMPARE(zeilen(QStringLiteral("AusgabeZeile")).size(), 4);
    QCOMPARE(knoepfe(QStringLiteral("Offen 4")), 1);

    QSignalSpy geladen(&s, &AusgabenListeView::geladen);
    fehler->button()->click();
    QVERIFY(geladen.wait(5000));
    QCOMPARE(s.kofferFehler(), std::nullopt);
    QCOMPARE(zeilen(QStringLiteral("KofferZeile")).size(), 2);
    QVERIFY(texte().contains(QStringLiteral("2 offen")));

    f.service.scriptNext("GET", pfad, antwort);
    s.laden();
    QVERIFY(geladen.wait(5000));
    QVERIFY(s.kofferFehler());
    QCOMPARE(zeilen(QStringLiteral("KofferZeile")).size(), 2);
    QVERIFY(texte().contains(QStringLiteral("2 offen")));
    auto *zeile = m_seite->inhalt()->findChild<LadeFehlerZeile *>(QStringLiteral("kofferFehler"));
    QVERIFY(zeile && zeile->isVisibleTo(m_seite.get()));
    QCOMPARE(zeile->text(), QStringLiteral("Nicht aktualisiert: ") + *s.kofferFehler());
  }

  // The open issues failed while the shown list came: neither the header nor the chips count
  // them as 0.
  void failedOpenIssuesCountNothing() {
    f.anmelden(true);
    // The open issues fail twice: the first load (which asks for them alone) and the one for
    // "Alle", whose own list does come.
    for (int i = 0; i < 2; ++i)
      f.service.scriptNext("GET", QStringLiteral("/tools/v1/ausgaben"),
                           fake::Response::error(500, QString()), [](const fake::Request &r) {
                             return r.query.queryItemValue(QStringLiteral("status")) ==
                                    QStringLiteral("offen");
                           });
    m_seite = std::make_unique<AusgabenListeView>(*f.sitzung);
    m_seite->resize(1400, 900);
    QSignalSpy geladen(m_seite.get(), &AusgabenListeView::geladen);
    m_seite->show();
    QVERIFY(geladen.wait(5000));
    m_seite->setFilter(AusgabeFilter::alle);
    QVERIFY(geladen.wait(5000));
    QCOMPARE(m_seite->zustand().art, AusgabenListeView::Zustand::Art::fehler);
    QVERIFY(!m_seite->ausgaben().isEmpty());
    QVERIFY(m_seite->offene().isEmpty());
    QCOMPARE(m_seite->zusammenfassungText(), QStringLiteral("– offene Ausgaben · – überfällig"));
    QCOMPARE(knoepfe(QStringLiteral("Offen –")), 1);
    QCOMPARE(knoepfe(QStringLiteral("Überfällig –")), 1);
  }

  void toolReturnLeavesNoticeAndReloads() {
    AusgabenListeView &s = seite();
    Ausgabe bohrhammer;
    for (const Ausgabe &a : s.ausgaben())
      if (a.id == 3) bohrhammer = a;
    s.zuruecknehmenOeffnen(bohrhammer);
    auto *dialog = qobject_cast<AusgabeRueckgabeView *>(s.offenerDialog());
    QVERIFY(dialog);
    dialog->zustandAuswahl()->segment(0)->click();
    dialog->pruefen();
    QSignalSpy geladen(&s, &AusgabenListeView::geladen);
    for (QAbstractButton *b : dialog->bestaetigung()->buttons())
      if (b->text() == QStringLiteral("Rückgabe speichern")) b->click();
    QVERIFY(geladen.wait(5000));
    QCOMPARE(s.meldung(), std::optional<QString>(QStringLiteral(
                              "Bohrhammer SDS-plus von Aylin Demir zurückgenommen (Gut).")));
    QCOMPARE(s.ausgaben().size(), 3);
    QTRY_VERIFY(!s.offenerDialog());
    // A saved correction reloads and keeps the notice; the close button removes it.
    s.korrekturOeffnen({1, false, QStringLiteral("Winkelschleifer 125 mm"), std::nullopt},
                       AusgabeKorrektur::Art::faelligkeit);
    auto *korrektur = qobject_cast<AusgabeKorrekturDialog *>(s.offenerDialog());
    QVERIFY(korrektur);
    korrektur->speichernKnopf()->click();
    QVERIFY(geladen.wait(5000));
    QVERIFY(s.meldung());
    QToolButton *schliessen = nullptr;
    for (QToolButton *b : s.findChildren<QToolButton *>())
      if (b->accessibleName() == QStringLiteral("Hinweis schließen")) schliessen = b;
    QVERIFY(schliessen);
    const int vorher = f.anfragen("GET", QStringLiteral("/tools/v1/ausgaben"));
    schliessen->click();
    QVERIFY(!s.meldung());
    QCOMPARE(f.anfragen("GET", QStringLiteral("/tools/v1/ausgaben")), vorher);
  }

  // The case-return notice takes its names from the row the sheet was opened for, also when
  // the success arrives after the sheet was closed.
  void lateCaseReturnStillLeavesNotice() {
    AusgabenListeView &s = seite();
    const AusgegebenerKoffer koffer = s.ausgegebeneKoffer().first();
    s.kofferZurueckOeffnen(koffer);
    QPointer<KofferRueckgabeView> dialog = qobject_cast<KofferRueckgabeView *>(s.offenerDialog());
    QVERIFY(dialog);
    QSignalSpy bereit(dialog.data(), &KofferRueckgabeView::geladen);
    QVERIFY(bereit.wait(5000));
    for (int i = 0; dialog->ergebnisAuswahl(i); ++i)
      dialog->ergebnisAuswahl(i)->segment(0)->click();
    dialog->weiter();
    QVERIFY(dialog->inZusammenfassung());
    m_verzoegerung = 400;
    dialog->speichern();
    dialog->reject();
    QTRY_VERIFY(!dialog);
    m_verzoegerung = 0;
    QTRY_VERIFY_WITH_TIMEOUT(s.meldung().has_value(), 5000);
    QVERIFY(s.meldung()->startsWith(koffer.koffer.name + QStringLiteral(" von ") +
                                    koffer.mitarbeiter.name + QStringLiteral(" zurückgenommen: ")));
  }
};

QTEST_MAIN(TstAusgabenliste)
#include "tst_ausgabenliste.moc"
