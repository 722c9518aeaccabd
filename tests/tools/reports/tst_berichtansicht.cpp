// The report view's figures, labels and lists, the cost table's search, rows and empty texts,
// and the cancellation dialog's button, without a service.
#include "designkit/designtext.h"
#include "support/accessiblenames.h"
#include "tools/reports/berichtansicht.h"
#include "tools/reports/kostentabelle.h"

#include <QAbstractButton>
#include <QChartView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>
#include <cmath>
#include <limits>
#include <memory>

using namespace BerichtAnsicht;

namespace {

// The starting point for most tests, which copy it and change single figures. It has costs but no
// months, and one storage location with 7 tools; the other lists are empty.
Bericht beispiel() {
  Bericht b;
  b.von = QStringLiteral("2025-03-16");
  b.bis = QStringLiteral("2026-03-15");
  // These aggregates are filled by position, so a change to the order of the fields would silently
  // shift the figures. Here they are 12 active tools, 3 archived ones and 4 cases.
  b.bestand = {12, 3, 4, {}, {{QStringLiteral("Lager"), 7}}};
  b.nutzung = {31, 5, 0, {}, {}};
  // None open and 2 in progress, which together make the "2 nicht erledigt" of the tile.
  b.schaeden = {6, 0, 2, 1, {}, std::nullopt};
  b.wartung = {4, 0, 2, 9, 7, 1, 1};
  b.kosten = {129990, 3, {}, {}, {}};
  return b;
}

// The id doubles as the tool's id, and amount and date are the same for each item. The optional
// texts follow in the order supplier, note, damage title.
Kostenposten posten(qint64 id, const QString &werkzeug, KostenArt art,
                    std::optional<QString> lieferant = std::nullopt,
                    std::optional<QString> notiz = std::nullopt,
                    std::optional<QString> schaden = std::nullopt) {
  Kostenposten k;
  k.id = id;
  k.werkzeugID = id;
  k.werkzeugName = werkzeug;
  k.art = art;
  k.betragCent = 12990;
  k.datum = QStringLiteral("2026-03-01");
  k.lieferant = std::move(lieferant);
  k.notiz = std::move(notiz);
  k.schadenTitel = std::move(schaden);
  return k;
}

// The root is mostly not shown in these tests, and isVisible() would then be false for its
// children. isVisibleTo() asks whether a text would appear if the root were shown.
QStringList sichtbareTexte(QWidget &root) {
  QStringList texte;
  for (DesignText *t : root.findChildren<DesignText *>())
    if (t->isVisibleTo(&root)) texte << t->text();
  return texte;
}

// Finds buttons by the start of their accessible name, because the rest of the name differs with
// the row.
QList<QAbstractButton *> knoepfe(QWidget &root, const QString &anfang) {
  QList<QAbstractButton *> gefunden;
  for (QAbstractButton *b : root.findChildren<QAbstractButton *>())
    if (b->accessibleName().startsWith(anfang)) gefunden << b;
  return gefunden;
}

} // namespace

// Lets a whole report be stored as a column of the data table and fetched again with QFETCH.
Q_DECLARE_METATYPE(Bericht)

class BerichtAnsichtTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // Only a year and a month from 1 to 12 are turned into a label. Anything else comes back
  // unchanged, so an unexpected value stays readable on the axis.
  void monatsBeschriftungen_data() {
    QTest::addColumn<QString>("monat");
    QTest::addColumn<QString>("beschriftung");
    QTest::newRow("März") << "2025-03"
                          << "Mär 25";
    QTest::newRow("Dezember") << "2026-12"
                              << "Dez 26";
    QTest::newRow("Januar") << "2024-01"
                            << "Jan 24";
    // The label takes the last two digits of the year; a year with fewer digits is used as it is.
    QTest::newRow("kurzes Jahr") << "7-05"
                                 << "Mai 7";
    QTest::newRow("Monat 13") << "2025-13"
                              << "2025-13";
    QTest::newRow("Monat 0") << "2025-00"
                             << "2025-00";
    QTest::newRow("nur Jahr") << "2025"
                              << "2025";
    // A full date has three parts and is not shortened to its month.
    QTest::newRow("Tag dabei") << "2025-03-01"
                               << "2025-03-01";
    QTest::newRow("Wort") << "Januar"
                          << "Januar";
    QTest::newRow("Monat kein Wert") << "2025-x3"
                                     << "2025-x3";
  }
  void monatsBeschriftungen() {
    QFETCH(QString, monat);
    QFETCH(QString, beschriftung);
    QCOMPARE(monatsBeschriftung(monat), beschriftung);
  }

  void achsen_data() {
    QTest::addColumn<double>("wert");
    QTest::addColumn<QString>("text");
    QTest::newRow("ganz") << 500.0 << "500 €";
    // The value is cut and not rounded: 249.99 gives 249, and -2.7 goes towards zero to -2.
    QTest::newRow("abgeschnitten") << 249.99 << "249 €";
    QTest::newRow("negativ zur Null hin") << -2.7 << "-2 €";
    // NaN gives an empty label, so no number is made up for it.
    QTest::newRow("kein Wert") << std::numeric_limits<double>::quiet_NaN() << "";
  }
  void achsen() {
    QFETCH(double, wert);
    QFETCH(QString, text);
    QCOMPARE(achsenBeschriftung(wert), text);
  }

  // The exact steps are left open. Fixed are the start at 0, a last mark no lower than the highest
  // bar, and three to six marks.
  void achsenMarkenReichenUeberDenHoechstenBalken() {
    const QList<double> marken = achsenMarken(1589.0);
    QCOMPARE(marken.first(), 0.0);
    QVERIFY(marken.last() >= 1589.0);
    QVERIFY(marken.size() >= 3 && marken.size() <= 6);
    // Without any costs the axis still runs from 0 to 1, as an axis from 0 to 0 would have no
    // extent.
    QCOMPARE(achsenMarken(0), (QList<double>{0.0, 1.0}));
  }

  // The column "kachel" is the position of the tile: 0 stock, 1 handouts, 2 damages, 3
  // inspections. Each row changes a copy of the example, so one figure at a time decides the
  // colour.
  void kachelnFarbenUndZeilen_data() {
    QTest::addColumn<Bericht>("bericht");
    QTest::addColumn<int>("kachel");
    QTest::addColumn<int>("farbe");
    QTest::addColumn<QString>("wert");
    QTest::addColumn<QString>("zeile");
    Bericht b = beispiel();
    QTest::newRow("Bestand") << b << 0 << int(Farbe::akzent) << "12"
                             << "Werkzeuge aktiv · 4 Koffer · 3 archiviert";
    QTest::newRow("Ausgaben ohne überfällige") << b << 1 << int(Farbe::akzent) << "31"
                                               << "im Zeitraum · 5 offen · 0 überfällig";
    Bericht ueberfaellig = b;
    ueberfaellig.nutzung.ueberfaellig = 1;
    QTest::newRow("Ausgaben mit überfälliger") << ueberfaellig << 1 << int(Farbe::orange) << "31"
                                               << "im Zeitraum · 5 offen · 1 überfällig";
    // The tile stays green although 2 damages are unfinished: work in progress does not turn it
    // red, an open damage does.
    QTest::newRow("Schäden nur in Bearbeitung") << b << 2 << int(Farbe::gruen) << "6"
                                                << "gemeldet · 2 nicht erledigt";
    Bericht mittel = b;
    mittel.schaeden.mittlereBearbeitungTage = 12.04;
    QTest::newRow("Schäden mit Mittel") << mittel << 2 << int(Farbe::gruen) << "6"
                                        << "gemeldet · 2 nicht erledigt · Ø 12.0 Tage";
    // One open damage plus 2 in progress gives 3 unfinished, and the mean of 3.46 is rounded to
    // one decimal, 3.5.
    Bericht offen = b;
    offen.schaeden.offen = 1;
    offen.schaeden.mittlereBearbeitungTage = 3.46;
    QTest::newRow("Schäden offen") << offen << 2 << int(Farbe::rot) << "6"
                                   << "gemeldet · 3 nicht erledigt · Ø 3.5 Tage";
    QTest::newRow("Prüfungen ohne überfällige")
        << b << 3 << int(Farbe::gruen) << "9"
        << "durchgeführt · 0 überfällig · 2 in 30 Tagen · 1 nicht bestanden";
    // Overdue inspections turn the tile red. A failed one does not: the row before has one as well
    // and stays green.
    Bericht pruefung = b;
    pruefung.wartung.ueberfaellig = 2;
    QTest::newRow("Prüfungen überfällig")
        << pruefung << 3 << int(Farbe::rot) << "9"
        << "durchgeführt · 2 überfällig · 2 in 30 Tagen · 1 nicht bestanden";
  }
  void kachelnFarbenUndZeilen() {
    QFETCH(Bericht, bericht);
    QFETCH(int, kachel);
    QFETCH(int, farbe);
    QFETCH(QString, wert);
    QFETCH(QString, zeile);
    // The decimal point stays a point also under a German locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QList<Kennzahlkachel> alle = kacheln(bericht);
    QCOMPARE(alle.size(), 4);
    QCOMPARE(int(alle.at(kachel).farbe), farbe);
    QCOMPARE(alle.at(kachel).wert, wert);
    QCOMPARE(alle.at(kachel).unterzeile, zeile);
    // The default locale applies to the whole process, so it is set back for the tests that
    // follow.
    QLocale::setDefault(QLocale::c());
  }

  // The months decide whether the card counts as empty. Kinds and tools are filled here, but
  // without a month neither list nor chart appears; the number of items is still shown.
  void kostenKarteOhneMonate() {
    Bericht b = beispiel();
    b.kosten.nachArt = {{KostenArt::reparatur, 129990, 3}};
    b.kosten.nachWerkzeug = {{1, QStringLiteral("Bohrhammer"), 129990, 3}};
    BerichtView ansicht(b);
    const QStringList texte = sichtbareTexte(ansicht);
    QVERIFY(texte.contains(QStringLiteral("Keine Kosten im Zeitraum.")));
    QVERIFY(!texte.contains(QStringLiteral("Teuerste Werkzeuge")));
    QVERIFY(!texte.contains(QStringLiteral("Reparatur")));
    QVERIFY(texte.contains(QStringLiteral("3 Posten")));
    QVERIFY(!ansicht.findChild<QChartView *>());
  }

  void kostenKarteMitMonatenUndTeuerstenFuenf() {
    Bericht b = beispiel();
    b.kosten.nachMonat = {{QStringLiteral("2026-01"), 4500}, {QStringLiteral("2026-02"), 125490}};
    b.kosten.nachArt = {{KostenArt::miete, 4500, 1}, {KostenArt::pruefung, 125490, 2}};
    // The costs rise with the number, yet tools 6 and 7 are the ones left out: the view takes the
    // first five as delivered and does not sort them itself.
    for (int i = 1; i <= 7; ++i)
      b.kosten.nachWerkzeug.append({i, QStringLiteral("Werkzeug %1").arg(i), 1000 * i, 1});
    BerichtView ansicht(b);
    const QStringList texte = sichtbareTexte(ansicht);
    QVERIFY(texte.contains(QStringLiteral("Teuerste Werkzeuge")));
    QVERIFY(texte.contains(QStringLiteral("Werkzeug 5")));
    QVERIFY(!texte.contains(QStringLiteral("Werkzeug 6")));
    QVERIFY(texte.contains(QStringLiteral("Miete/Leasing")));
    QVERIFY(texte.contains(QStringLiteral("2×")));
    auto *diagramm = ansicht.findChild<QChartView *>();
    QVERIFY(diagramm);
    QCOMPARE(diagramm->accessibleName(), QStringLiteral("Kosten je Monat"));
    // A chart cannot be read aloud, so its values are repeated as text: 4500 cents become "45,00"
    // behind the month's label.
    QVERIFY(diagramm->accessibleDescription().startsWith(QStringLiteral("Jan 26: 45,00")));
    QVERIFY(controlsWithoutName(&ansicht).isEmpty());
  }

  void ranglistenZeigenHoechstensFuenf() {
    Bericht b = beispiel();
    // Person 1 gets 9 handouts and person 8 gets 2, so the "9×" below belongs to the first row.
    for (int i = 1; i <= 8; ++i)
      b.nutzung.topMitarbeiter.append({QStringLiteral("Person %1").arg(i), 10 - i});
    // Two tools of the same name are both listed.
    b.nutzung.topWerkzeuge = {{1, QStringLiteral("Bohrer"), 4}, {2, QStringLiteral("Bohrer"), 2}};
    BerichtView ansicht(b);
    const QStringList texte = sichtbareTexte(ansicht);
    QVERIFY(texte.contains(QStringLiteral("Person 5")));
    QVERIFY(!texte.contains(QStringLiteral("Person 6")));
    QVERIFY(texte.contains(QStringLiteral("9×")));
    // The tools differ by id, so equal names must not be merged into one row.
    QCOMPARE(texte.count(QStringLiteral("Bohrer")), 2);
    QVERIFY(texte.contains(QStringLiteral("Lager")));
    QVERIFY(texte.contains(QStringLiteral("7")));
    QCOMPARE(erste5({{QStringLiteral("a"), QStringLiteral("1")}}).size(), 1);
    // "Bestand nach Standort" has an entry, the other two lists have none left empty.
    Bericht leer = beispiel();
    leer.bestand.nachStandort.clear();
    BerichtView ohne(leer);
    QCOMPARE(sichtbareTexte(ohne).count(QStringLiteral("Keine Daten im Zeitraum.")), 3);
  }

  void suche_data() {
    QTest::addColumn<QString>("suche");
    QTest::addColumn<QList<qint64>>("ids");
    QTest::newRow("leer") << "" << QList<qint64>{1, 2, 3, 4};
    QTest::newRow("nur Leerzeichen") << "   \t" << QList<qint64>{1, 2, 3, 4};
    QTest::newRow("Art klein geschrieben") << "reparatur" << QList<qint64>{1};
    // Case is ignored in the search but umlauts are not: "Prufung" does not find "Prüfung".
    QTest::newRow("Umlaut nötig") << "Prufung" << QList<qint64>{};
    QTest::newRow("Umlaut") << "prüf" << QList<qint64>{2};
    QTest::newRow("Ränder ignoriert") << "  huber " << QList<qint64>{1};
    QTest::newRow("Notiz") << "rechnung" << QList<qint64>{3};
    QTest::newRow("Schaden") << "kabel" << QList<qint64>{4};
    QTest::newRow("Werkzeug") << "BOHR" << QList<qint64>{1, 4};
    QTest::newRow("kein Treffer") << "xyz" << QList<qint64>{};
  }
  void suche() {
    QFETCH(QString, suche);
    QFETCH(QList<qint64>, ids);
    // Items 1, 3 and 4 each fill a different optional text, so a hit shows which field was
    // searched. "Bohrhammer" and "Bohrer" share a beginning, which gives the search for "BOHR" two
    // hits.
    const QList<Kostenposten> kosten{
        posten(1, QStringLiteral("Bohrhammer"), KostenArt::reparatur, QStringLiteral("Huber")),
        posten(2, QStringLiteral("Laser"), KostenArt::pruefung),
        posten(3, QStringLiteral("Säge"), KostenArt::miete, std::nullopt,
               QStringLiteral("Rechnung 7")),
        posten(4, QStringLiteral("Bohrer"), KostenArt::ersatzteil, std::nullopt, std::nullopt,
               QStringLiteral("Kabel angeschmort"))};
    QList<qint64> gefunden;
    for (const Kostenposten &k : KostenTabelle::gefilterteKosten(kosten, suche))
      gefunden << k.id;
    QCOMPARE(gefunden, ids);
  }

  void beschreibungen_data() {
    QTest::addColumn<QString>("lieferant");
    QTest::addColumn<QString>("notiz");
    QTest::addColumn<QString>("zeile");
    // A null QString stands for a missing value in this table, and a single dash is expected when
    // both texts are missing.
    QTest::newRow("nichts") << QString() << QString() << "–";
    QTest::newRow("nur Notiz") << QString() << "Rechnung 7"
                               << "Rechnung 7";
    QTest::newRow("beides") << "Huber"
                            << "Rechnung 7"
                            << "Huber · Rechnung 7";
  }
  void beschreibungen() {
    QFETCH(QString, lieferant);
    QFETCH(QString, notiz);
    QFETCH(QString, zeile);
    // Tests for null and not for empty, so that an empty text would still be passed on as a
    // present value.
    const auto wert = [](const QString &t) {
      return t.isNull() ? std::nullopt : std::optional<QString>(t);
    };
    QCOMPARE(KostenTabelle::beschreibung(
                 posten(1, QStringLiteral("X"), KostenArt::wartung, wert(lieferant), wert(notiz))),
             zeile);
  }

  void karteZaehltUndZeigtLeertexte() {
    // The card needs both callbacks; these do nothing, as no button is clicked in this test.
    const auto nichts = KostenTabelle::Aktionen{[](bool) {}, [](const Kostenposten &) {}};
    // The card is created without a parent, so the test owns it and has to delete it.
    std::unique_ptr<QWidget> leer(KostenTabelle::karte({}, QString(), false, nichts));
    QVERIFY(sichtbareTexte(*leer).contains(QStringLiteral("Keine Kostenposten im Zeitraum.")));
    QCOMPARE(leer->accessibleName(), QStringLiteral("Kostenposten, 0 von 0"));

    const QList<Kostenposten> kosten{posten(1, QStringLiteral("Bohrhammer"), KostenArt::reparatur),
                                     posten(2, QStringLiteral("Laser"), KostenArt::pruefung)};
    std::unique_ptr<QWidget> ohneTreffer(
        KostenTabelle::karte(kosten, QStringLiteral("xyz"), false, nichts));
    QVERIFY(sichtbareTexte(*ohneTreffer).contains(QStringLiteral("Keine Posten für diese Suche.")));
    // The name gives the hits out of the total. "0 von 2" and its own text tell a search without
    // hits apart from a period without items.
    QCOMPARE(ohneTreffer->accessibleName(), QStringLiteral("Kostenposten, 0 von 2"));
  }

  void stornierteZeilenOhneKnopf() {
    Kostenposten storniert = posten(1, QStringLiteral("Bohrhammer"), KostenArt::reparatur);
    storniert.storniert = true;
    storniert.stornoGrund = QStringLiteral("Doppelt erfasst");
    const Kostenposten gueltig = posten(2, QStringLiteral("Laser"), KostenArt::pruefung);
    QList<qint64> geoeffnet;
    QList<bool> chips;
    // The first callback receives the state of the filter chip, the second the item whose cancel
    // button was clicked.
    const KostenTabelle::Aktionen aktionen{
        [&chips](bool s) { chips << s; },
        [&geoeffnet](const Kostenposten &k) { geoeffnet << k.id; }};
    std::unique_ptr<QWidget> karte(
        KostenTabelle::karte({storniert, gueltig}, QString(), true, aktionen));
    QVERIFY(sichtbareTexte(*karte).contains(QStringLiteral("Storniert: Doppelt erfasst")));
    // The flag true changes the title but filters nothing: the valid item is listed too, hence "2
    // von 2". Choosing the items is up to the caller.
    QCOMPARE(karte->accessibleName(), QStringLiteral("Stornierte Kostenposten, 2 von 2"));
    // The struck-through amount is read as cancelled.
    int gestrichen = 0;
    for (QWidget *w : karte->findChildren<QWidget *>())
      if (w->accessibleName().contains(euroAnzeige(12990) + QStringLiteral(" (storniert)")))
        ++gestrichen;
    // Both items have the same amount, so a count of 1 shows that just the cancelled one is read
    // out with the addition.
    QCOMPARE(gestrichen, 1);
    const auto stornoKnoepfe = knoepfe(*karte, QStringLiteral("Stornieren: "));
    QCOMPARE(stornoKnoepfe.size(), 1);
    QVERIFY(
        stornoKnoepfe.first()->accessibleName().startsWith(QStringLiteral("Stornieren: Laser")));
    stornoKnoepfe.first()->click();
    QCOMPARE(geoeffnet, QList<qint64>{2});
    karte->findChild<QAbstractButton *>(QStringLiteral("filter-gueltig"))->click();
    // The click is merely reported through the callback, with false for the view of valid items;
    // the caller has to build the new card.
    QCOMPARE(chips, QList<bool>{false});
    QVERIFY(controlsWithoutName(karte.get()).isEmpty());
  }

  // A reason needs at least one character that is not white space and at most 500 characters.
  void stornoGrund_data() {
    QTest::addColumn<QString>("grund");
    QTest::addColumn<bool>("frei");
    QTest::newRow("leer") << "" << false;
    QTest::newRow("nur Leerzeichen und Umbrüche") << "  \n\t " << false;
    QTest::newRow("500") << QString(500, QLatin1Char('x')) << true;
    QTest::newRow("501") << QString(501, QLatin1Char('x')) << false;
    // An accented letter made of two code points counts once.
    QTest::newRow("500 mit Akzenten")
        << QString(500, QLatin1Char('e')).replace(QLatin1Char('e'), QStringLiteral("e\u0301"))
        << true;
    QTest::newRow("Grund") << "Doppelt erfasst" << true;
  }
  void stornoGrund() {
    QFETCH(QString, grund);
    QFETCH(bool, frei);
    QCOMPARE(KostenTabelle::grundGueltig(grund), frei);
    QStringList gesendet;
    StornoDialog dialog(posten(1, QStringLiteral("Bohrhammer"), KostenArt::reparatur),
                        [&gesendet](QString g) { gesendet << g; });
    // Before anything is typed the button is disabled, and its tooltip is set so that the user can
    // learn why.
    QVERIFY(!dialog.stornierenKnopf()->isEnabled());
    QVERIFY(!dialog.stornierenKnopf()->toolTip().isEmpty());
    dialog.grundFeld()->setPlainText(grund);
    // The button has to agree with grundGueltig, and the tooltip has to vanish exactly when the
    // button becomes usable.
    QCOMPARE(dialog.stornierenKnopf()->isEnabled(), frei);
    QCOMPARE(dialog.stornierenKnopf()->toolTip().isEmpty(), frei);
    // While the request runs the button is locked even with a valid reason, so the same
    // cancellation cannot be sent twice.
    dialog.setArbeitet(true);
    QVERIFY(!dialog.stornierenKnopf()->isEnabled());
    QVERIFY(controlsWithoutName(&dialog).isEmpty());
  }

  void stornoDialogReturnUndEscape() {
    QStringList gesendet;
    StornoDialog dialog(posten(1, QStringLiteral("Bohrhammer"), KostenArt::reparatur),
                        [&gesendet](QString g) { gesendet << g; });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.grundFeld()->setPlainText(QStringLiteral(" Doppelt "));
    QCOMPARE(dialog.stornierenKnopf()->text(), QStringLiteral("Stornieren"));
    QVERIFY(dialog.stornierenKnopf()->isDefault());
    // In the text field Return would insert a line break, so the focus moves to the button first.
    dialog.stornierenKnopf()->setFocus();
    QTest::keyClick(dialog.stornierenKnopf(), Qt::Key_Return);
    // The reason is handed over as typed, with its blanks; the dialog does not trim it.
    QCOMPARE(gesendet, QStringList{QStringLiteral(" Doppelt ")});
    // The spy has to exist before the key press, because it records only signals emitted after its
    // creation.
    QSignalSpy abgelehnt(&dialog, &QDialog::rejected);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(abgelehnt.size(), 1);
  }
};

QTEST_MAIN(BerichtAnsichtTest)
#include "tst_berichtansicht.moc"
