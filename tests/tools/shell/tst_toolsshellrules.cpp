// The rules of the Tools window that are pure code: the sections and their groups for an
// account type, the dashboard's display model built from the service's answer, its summary
// line and card counters, and which key figure opens which section.
#include "designkit/macdashboard.h"
#include "designkit/windownotifications.h"
#include "tools/common/toolsbereich.h"
#include "tools/shell/dashboarddatenbau.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QtTest>

using Hinweis = DashboardDaten::Hinweis;
using Aktivitaet = ToolsDashboardAntwort::Aktivitaet;

namespace {

// Checks rules mostly as tables: a _data method lists named rows, and the test method of the same
// name runs once for each row and compares the result. The dashboard cases start from antwort(),
// which puts its seven counts into the answer in a fixed order with a 0 as the eighth, and pass
// through dashboardDatenBauen() to tiles, warnings and activities. The summary tests hand such a
// built model, or one put together by hand, to MacDashboardView. Widgets appear only where a tile
// must post a notification or be clickable, and no service takes part.
ToolsDashboardAntwort antwort(qint64 werkzeuge, qint64 koffer, qint64 ausgegeben,
                              qint64 ueberfaellig, qint64 pruefUeber, qint64 pruefBald,
                              qint64 schaeden) {
  ToolsDashboardAntwort a;
  a.kennzahlen = {werkzeuge, koffer, ausgegeben, ueberfaellig, pruefUeber, pruefBald, schaeden, 0};
  return a;
}

QStringList titel(const QList<DashboardDaten::Kennzahl> &kennzahlen) {
  QStringList liste;
  for (const auto &k : kennzahlen)
    liste << k.titel;
  return liste;
}

// Keeps the order of the warnings, so comparing the result with a list checks their number and
// their order as well as the ids.
QList<int> ids(const QList<DashboardDaten::Warnung> &warnungen) {
  QList<int> liste;
  for (const auto &w : warnungen)
    liste << w.id;
  return liste;
}

// The summary line as plain text, without its styling.
QString ohneStil(QString html) {
  // `html` is a copy, so removing from it leaves the caller's string alone. Each stretch from "<"
  // to the next ">" goes: "<b>12</b> Werkzeuge" becomes "12 Werkzeuge".
  return html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
}

} // namespace

class ToolsShellRulesTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Test mode moves the standard paths to separate locations, which keeps a run away from the
  // user's own settings and caches.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // Only the exact text "privat" takes the staff section away and leaves 11 of 12. A missing type,
  // a capital letter or a trailing blank all give the full set, so the value must be compared as
  // it comes, neither trimmed nor folded.
  void gruppenForAccountType_data() {
    QTest::addColumn<std::optional<QString>>("kontoTyp");
    QTest::addColumn<int>("anzahl");
    QTest::addColumn<bool>("mitarbeiter");
    QTest::newRow("no type") << std::optional<QString>() << 12 << true;
    QTest::newRow("firma") << std::optional<QString>(QStringLiteral("firma")) << 12 << true;
    QTest::newRow("privat") << std::optional<QString>(QStringLiteral("privat")) << 11 << false;
    QTest::newRow("Privat capital")
        << std::optional<QString>(QStringLiteral("Privat")) << 12 << true;
    QTest::newRow("privat with blank")
        << std::optional<QString>(QStringLiteral("privat ")) << 12 << true;
  }
  void gruppenForAccountType() {
    QFETCH(std::optional<QString>, kontoTyp);
    QFETCH(int, anzahl);
    QFETCH(bool, mitarbeiter);
    const QList<ToolsBereichGruppe> gruppen = toolsbereich::gruppen(kontoTyp);
    QStringList gruppenTitel;
    for (const auto &g : gruppen) {
      gruppenTitel << g.titel;
      // A group that lost all its sections must not be listed; the message names the group that is
      // empty.
      QVERIFY2(!g.bereiche.isEmpty(), qPrintable(g.titel));
    }
    // The same six titles are expected in every row. A private account loses a section inside a
    // group, never a whole group.
    QCOMPARE(gruppenTitel, (QStringList{QStringLiteral("Übersicht"), QStringLiteral("Bestand"),
                                        QStringLiteral("Verwaltung"), QStringLiteral("Kontrolle"),
                                        QStringLiteral("Auswertungen"), QStringLiteral("System")}));
    const QList<ToolsBereich> sichtbar = toolsbereich::sichtbar(kontoTyp);
    QCOMPARE(sichtbar.size(), anzahl);
    QCOMPARE(sichtbar.contains(ToolsBereich::mitarbeiter), mitarbeiter);
    // Index 2 is "Verwaltung", as the comparison of the titles above has settled. That comparison
    // leaves the test on a mismatch, so the index is in range here.
    const QList<ToolsBereich> verwaltung = gruppen.at(2).bereiche;
    QCOMPARE(verwaltung.first(), ToolsBereich::ausgabe);
    QCOMPARE(verwaltung.last(), ToolsBereich::wartung);
    // With the staff section present it must stand second, right after the issues. For a private
    // account the check of `sichtbar` has already shown that it is absent.
    if (mitarbeiter) QCOMPARE(verwaltung.at(1), ToolsBereich::mitarbeiter);
  }

  // The round trip over all sections proves that no two share a raw value and that each can be
  // read back. Reading is strict: "Werkzeuge" with a capital and "schäden" with an umlaut give
  // nullopt, since the raw value is "schaeden" and the umlaut belongs to the title alone.
  void rawValuesAreExactCaseNames() {
    QCOMPARE(toolsbereich::alle().size(), 12);
    for (const ToolsBereich bereich : toolsbereich::alle())
      QCOMPARE(toolsbereich::ausRohwert(toolsbereich::rohwert(bereich)), bereich);
    QCOMPARE(toolsbereich::ausRohwert(QStringLiteral("werkzeuge")), ToolsBereich::werkzeuge);
    QCOMPARE(toolsbereich::ausRohwert(QStringLiteral("Werkzeuge")), std::nullopt);
    QCOMPARE(toolsbereich::ausRohwert(QStringLiteral("schäden")), std::nullopt);
    QCOMPARE(toolsbereich::rohwert(ToolsBereich::schaeden), QStringLiteral("schaeden"));
    QCOMPARE(toolsbereich::titel(ToolsBereich::schaeden), QStringLiteral("Schäden & Mängel"));
  }

  // A warning's id stands for its kind, not its place in the list: 1 overdue issues, 2 overdue
  // checks, 3 checks due soon, 4 damage. That is why a single warning can carry the id 3.
  void keyFigures_data() {
    QTest::addColumn<ToolsDashboardAntwort>("eingabe");
    QTest::addColumn<bool>("privat");
    QTest::addColumn<QStringList>("titel");
    QTest::addColumn<QStringList>("details");
    QTest::addColumn<QList<Hinweis>>("hinweise");
    QTest::addColumn<QList<int>>("warnungen");

    // With nothing to report, checks and damage are rated good, while the stock and issue tiles
    // stay neutral because their counts say nothing good or bad.
    QTest::newRow("all zero") << antwort(0, 0, 0, 0, 0, 0, 0) << false
                              << QStringList{"Bestand", "Ausgegeben", "Prüfungen", "Schäden"}
                              << QStringList{"aktiv · 0 Koffer", "keine überfällig",
                                             "in den nächsten Tagen", "offen oder in Bearbeitung"}
                              << QList<Hinweis>{Hinweis::neutral, Hinweis::neutral, Hinweis::gut,
                                                Hinweis::gut}
                              << QList<int>{};
    // A private account gets three tiles: the one for issues is left out and the first is called
    // "Werkzeuge". The warnings are not cut in the same way, so 2 overdue issues still give
    // warning 1.
    QTest::newRow("private account")
        << antwort(4, 1, 0, 2, 0, 0, 0) << true << QStringList{"Werkzeuge", "Prüfungen", "Schäden"}
        << QStringList{"aktiv · 1 Koffer", "in den nächsten Tagen", "offen oder in Bearbeitung"}
        << QList<Hinweis>{Hinweis::neutral, Hinweis::gut, Hinweis::gut} << QList<int>{1};
    // Checks that are merely due soon raise the tile to `achtung` but leave its detail line as it
    // is at zero.
    QTest::newRow("checks soon") << antwort(1, 0, 0, 0, 0, 3, 0) << false
                                 << QStringList{"Bestand", "Ausgegeben", "Prüfungen", "Schäden"}
                                 << QStringList{"aktiv · 0 Koffer", "keine überfällig",
                                                "in den nächsten Tagen",
                                                "offen oder in Bearbeitung"}
                                 << QList<Hinweis>{Hinweis::neutral, Hinweis::neutral,
                                                   Hinweis::achtung, Hinweis::gut}
                                 << QList<int>{3};
    // Overdue checks outrank those due soon: with 2 overdue and 3 soon the tile is `kritisch` and
    // its detail names the 2 alone. Both still get a warning of their own.
    QTest::newRow("everything due")
        << antwort(9, 2, 5, 1, 2, 3, 4) << false
        << QStringList{"Bestand", "Ausgegeben", "Prüfungen", "Schäden"}
        << QStringList{"aktiv · 2 Koffer", "davon 1 überfällig", "2 überfällig",
                       "offen oder in Bearbeitung"}
        << QList<Hinweis>{Hinweis::neutral, Hinweis::achtung, Hinweis::kritisch, Hinweis::achtung}
        << QList<int>{1, 2, 3, 4};
  }
  void keyFigures() {
    QFETCH(ToolsDashboardAntwort, eingabe);
    QFETCH(bool, privat);
    QFETCH(QStringList, titel);
    QFETCH(QStringList, details);
    QFETCH(QList<Hinweis>, hinweise);
    QFETCH(QList<int>, warnungen);
    const DashboardDaten daten = dashboardDatenBauen(eingabe, privat);
    QCOMPARE(daten.privat, privat);
    // The leading :: is needed because the fetched list `titel` hides the helper function of the
    // same name.
    QCOMPARE(::titel(daten.kennzahlen), titel);
    QStringList gebaut;
    QList<Hinweis> stufen;
    for (const auto &k : daten.kennzahlen) {
      gebaut << k.detail;
      stufen << k.hinweis;
      // A count of 0 is still a known value; an empty one would mean that the figure is not known.
      QVERIFY(k.wert.has_value());
    }
    QCOMPARE(gebaut, details);
    QCOMPARE(stufen, hinweise);
    // The list must exist even when it holds no warning, as the counters tell "none" from "not
    // known". It is also dereferenced on the next line.
    QVERIFY(daten.warnungen.has_value());
    QCOMPARE(ids(*daten.warnungen), warnungen);
    QVERIFY(daten.aktivitaeten.has_value());
  }

  // The tile adds overdue and soon, 2 + 3 = 5, while the warnings keep them apart: the overdue
  // ones come first with 2 and the coming ones follow with 3.
  void checksTileAddsBothCounts() {
    const DashboardDaten daten = dashboardDatenBauen(antwort(0, 0, 0, 0, 2, 3, 0), false);
    QCOMPARE(daten.kennzahlen.at(2).wert, 5);
    QCOMPARE(daten.warnungen->at(0).objekt, QStringLiteral("2 Plan/Pläne"));
    QCOMPARE(daten.warnungen->at(1).objekt, QStringLiteral("3 Plan/Pläne"));
    QCOMPARE(daten.warnungen->at(1).wann, QStringLiteral("demnächst"));
  }

  void activities_data() {
    QTest::addColumn<Aktivitaet>("eintrag");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<Hinweis>("hinweis");
    // Builds an entry without a time, the second member, so every row of this table expects "–" as
    // its time.
    const auto e = [](const char *art, std::optional<QString> objekt, std::optional<QString> person,
                      std::optional<QString> info) {
      return Aktivitaet{QString::fromLatin1(art), std::nullopt, objekt, person, info};
    };
    QTest::newRow("return damaged")
        << e("rueckgabe", "Bohrhammer", "Jana Ost", "beschaedigt") << "Bohrhammer zurückgegeben"
        << "Jana Ost · Zustand: Beschädigt"
        << "arrow.down.backward.circle" << Hinweis::neutral;
    // A condition the code doesn't know is shown as "–" instead of passing the raw word on to the
    // user.
    QTest::newRow("return unknown condition")
        << e("rueckgabe", "Säge", std::nullopt, "zerkratzt") << "Säge zurückgegeben"
        << "Zustand: –"
        << "arrow.down.backward.circle" << Hinweis::neutral;
    // A missing object is replaced by the word "Werkzeug", and with neither person nor info the
    // detail line stays empty.
    QTest::newRow("damage without anything")
        << e("schaden", std::nullopt, std::nullopt, std::nullopt) << "Schaden an Werkzeug gemeldet"
        << ""
        << "exclamationmark.triangle" << Hinweis::achtung;
    // An empty person counts like a missing one: the detail starts with the result and has no
    // separator in front.
    QTest::newRow("check with defects, empty person")
        << e("pruefung", "Leiter", "", "maengel") << "Leiter geprüft"
        << "mit Mängeln"
        << "checkmark.seal" << Hinweis::neutral;
    QTest::newRow("check failed") << e("pruefung", "Leiter", std::nullopt, "nok")
                                  << "Leiter geprüft"
                                  << "nicht bestanden"
                                  << "checkmark.seal" << Hinweis::neutral;
    QTest::newRow("cancelled issue")
        << e("storno", "Flex", "Tom", std::nullopt) << "Ausgabe von Flex storniert"
        << "Tom"
        << "xmark.circle" << Hinweis::achtung;
    // Kinds are matched with their case. "AUSGABE" is therefore unknown and falls back to the bare
    // object name, the plain circle and the info as it was sent.
    QTest::newRow("kind in capitals") << e("AUSGABE", "Flex", "Tom", "Lager 2") << "Flex"
                                      << "Tom · Lager 2"
                                      << "circle" << Hinweis::neutral;
    QTest::newRow("empty object stays empty")
        << e("ausgabe", "", std::nullopt, std::nullopt) << " ausgegeben"
        << ""
        << "arrow.up.forward.circle" << Hinweis::neutral;
  }
  void activities() {
    QFETCH(Aktivitaet, eintrag);
    QFETCH(QString, text);
    QFETCH(QString, detail);
    QFETCH(QString, symbol);
    QFETCH(Hinweis, hinweis);
    ToolsDashboardAntwort a = antwort(0, 0, 0, 0, 0, 0, 0);
    // The same entry goes in twice and the second is examined: its id must be 1, so ids come from
    // the position and stay distinct even for equal entries.
    a.aktivitaeten = {eintrag, eintrag};
    const DashboardDaten daten = dashboardDatenBauen(a, false);
    QCOMPARE(daten.aktivitaeten->size(), 2);
    const DashboardDaten::Aktivitaet &zweite = daten.aktivitaeten->at(1);
    QCOMPARE(zweite.id, 1);
    QCOMPARE(zweite.text, text);
    QCOMPARE(zweite.detail, detail);
    QCOMPARE(zweite.symbol, symbol);
    QCOMPARE(zweite.hinweis, hinweis);
    QCOMPARE(zweite.zeit, QStringLiteral("–"));
  }

  // A full timestamp loses its seconds, so "2026-12-14 08:05:00" reads "14.12.2026, 08:05". A bare
  // date is shown without a time rather than with an invented midnight.
  void activityTimes() {
    ToolsDashboardAntwort a = antwort(0, 0, 0, 0, 0, 0, 0);
    a.aktivitaeten = {
        {QStringLiteral("ausgabe"), QStringLiteral("2026-12-14 08:05:00"), {}, {}, {}},
        {QStringLiteral("ausgabe"), QStringLiteral("2026-12-14"), {}, {}, {}}};
    const DashboardDaten daten = dashboardDatenBauen(a, false);
    QCOMPARE(daten.aktivitaeten->at(0).zeit, QStringLiteral("14.12.2026, 08:05"));
    QCOMPARE(daten.aktivitaeten->at(1).zeit, QStringLiteral("14.12.2026"));
  }

  // The tile's title alone decides the section, with its case. An empty `objekt` marks titles that
  // open nothing, such as "Koffer" or the lower-case "prüfungen".
  void tileOpensItsSection_data() {
    QTest::addColumn<QString>("titel");
    QTest::addColumn<QString>("objekt");
    QTest::newRow("Prüfungen") << "Prüfungen"
                               << "wartung";
    QTest::newRow("Ausgegeben") << "Ausgegeben"
                                << "ausgabe";
    QTest::newRow("Bestand") << "Bestand"
                             << "werkzeuge";
    QTest::newRow("Ohne Beacon") << "Ohne Beacon"
                                 << "beacons";
    QTest::newRow("Koffer") << "Koffer"
                            << "";
    QTest::newRow("lower case") << "prüfungen"
                                << "";
  }
  void tileOpensItsSection() {
    QFETCH(QString, titel);
    QFETCH(QString, objekt);
    QWidget fenster;
    auto *kachel = new QWidget(&fenster);
    // The spy has to listen before the call. Nothing is waited for afterwards, so the notification
    // must be posted while kennzahlOeffnen() runs.
    QSignalSpy posted(&WindowNotifications::instance(), &WindowNotifications::posted);
    kennzahlOeffnen({titel, 1, QString(), QString(), Hinweis::neutral}, kachel);
    if (objekt.isEmpty()) {
      QCOMPARE(posted.size(), 0);
      return;
    }
    QCOMPARE(posted.size(), 1);
    QCOMPARE(posted.at(0).at(0).toString(), QStringLiteral("de.telmokar.tools.bereichOeffnen"));
    QCOMPARE(posted.at(0).at(1).toMap().value(notifications::kObjectKey).toString(), objekt);
    // It belongs to the tile's window.
    QCOMPARE(posted.at(0).at(2).value<QWidget *>(), &fenster);
  }

  void summaryAndCounters_data() {
    QTest::addColumn<DashboardDaten>("daten");
    QTest::addColumn<QString>("zusammenfassung");
    QTest::addColumn<QString>("aktivitaeten");
    QTest::addColumn<QString>("warnungen");
    // A default model has no tiles, and its two lists are absent rather than empty, hence the
    // dashes in both counters.
    DashboardDaten leer;
    QTest::newRow("nothing") << leer << "0 Werkzeuge"
                             << "–"
                             << "–";
    // Lists that are there but empty are an answer: the counters turn to "0" and "keine", and the
    // summary gains its part about warnings.
    DashboardDaten ohneWarnung;
    ohneWarnung.warnungen = QList<DashboardDaten::Warnung>{};
    ohneWarnung.aktivitaeten = QList<DashboardDaten::Aktivitaet>{};
    QTest::newRow("empty lists") << ohneWarnung << "0 Werkzeuge · 0 Handlungsbedarf"
                                 << "0"
                                 << "keine";
    DashboardDaten koffer;
    koffer.kennzahlen = {{"Werkzeuge", 12, "Werkzeuge", "", Hinweis::neutral},
                         {"Archiviert", 2, "", "", Hinweis::neutral},
                         {"Koffer", 3, "", "", Hinweis::neutral},
                         {"Ausgegeben", 4, "", "", Hinweis::neutral}};
    QTest::newRow("cases only without warnings")
        << koffer << "12 Werkzeuge · 2 archiviert · 3 aktive Koffer · 4 ausgegeben"
        << "–"
        << "–";
    // One overdue issue and one check due soon make the 2 warnings. The 3 cases are missing from
    // the summary because the built model has no tile titled "Koffer"; it names them in the detail
    // of "Bestand".
    DashboardDaten gebaut = dashboardDatenBauen(antwort(12, 3, 3, 1, 0, 1, 0), false);
    QTest::newRow("built") << gebaut << "12 Werkzeuge · 3 ausgegeben · 2 Handlungsbedarf"
                           << "0"
                           << "2 offen";
    // An unknown value in the first tile is summed up as 0, the same text as without any tile.
    DashboardDaten ohneWert;
    ohneWert.kennzahlen = {{"Werkzeuge", std::nullopt, "", "", Hinweis::neutral}};
    QTest::newRow("first tile without value") << ohneWert << "0 Werkzeuge"
                                              << "–"
                                              << "–";
  }
  void summaryAndCounters() {
    QFETCH(DashboardDaten, daten);
    QFETCH(QString, zusammenfassung);
    QFETCH(QString, aktivitaeten);
    QFETCH(QString, warnungen);
    QCOMPARE(ohneStil(MacDashboardView::zusammenfassung(daten)), zusammenfassung);
    QCOMPARE(MacDashboardView::aktivitaetenZaehler(daten), aktivitaeten);
    QCOMPARE(MacDashboardView::warnungenZaehler(daten), warnungen);
  }

  // Without a callback the tiles must be disabled and have no tooltip, so that they don't promise
  // a click that does nothing. With one, even an empty callback, the tooltip names what opens.
  void inertTilesWithoutAction() {
    const DashboardDaten daten = dashboardDatenBauen(antwort(1, 1, 1, 0, 0, 0, 0), false);
    MacKennzahlenLeiste ohne(daten.kennzahlen);
    MacKennzahlenLeiste mit(daten.kennzahlen, [](const DashboardDaten::Kennzahl &) {});
    const auto kacheln = [](QWidget &leiste) { return leiste.findChildren<QAbstractButton *>(); };
    QCOMPARE(kacheln(ohne).size(), 4);
    for (QAbstractButton *kachel : kacheln(ohne)) {
      QVERIFY(!kachel->isEnabled());
      QVERIFY(kachel->toolTip().isEmpty());
    }
    QCOMPARE(kacheln(mit).first()->toolTip(), QStringLiteral("Bestand öffnen"));
  }
};

// The tests create widgets, so they need the application object that this macro sets up. The moc
// file is included below because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(ToolsShellRulesTest)
#include "tst_toolsshellrules.moc"
