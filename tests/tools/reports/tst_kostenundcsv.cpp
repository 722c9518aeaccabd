// The report and cost records, the cost form's input and the CSV files.
#include "tools/model/kosten.h"
#include "tools/reports/csvexport.h"
#include "tools/reports/zeitraum.h"

#include <QJsonDocument>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Starts from a record with just the members a cost item must have and lays mehr over it. insert()
// replaces the value of a key that is already there, so posten({{"storniert", 0}}) still has seven
// members and differs in one.
QJsonObject posten(QJsonObject mehr = {}) {
  QJsonObject k{{"id", 1},
                {"werkzeug_id", 2},
                {"werkzeug_name", "Bohrer"},
                {"art", "sonstiges"},
                {"betrag_cent", 12990},
                {"datum", "2025-02-01"},
                {"storniert", false}};
  for (auto it = mehr.begin(); it != mehr.end(); ++it)
    k.insert(it.key(), it.value());
  return k;
}

// The smallest complete report, with every list empty. It leaves out mittlere_bearbeitung_tage, so
// reports() and reportFile() can expect an empty mean from it.
QJsonObject bericht() {
  return QJsonDocument::fromJson(R"({
    "von": "2025-01-01", "bis": "2025-03-31",
    "bestand": {"werkzeuge_aktiv": 5, "werkzeuge_archiviert": 1, "koffer_aktiv": 2,
                "nach_zustand": [], "nach_standort": []},
    "nutzung": {"ausgaben_zeitraum": 3, "offen": 1, "ueberfaellig": 0, "top_werkzeuge": [],
                "top_mitarbeiter": []},
    "schaeden": {"gemeldet_zeitraum": 2, "offen": 1, "in_bearbeitung": 0, "erledigt_zeitraum": 1,
                 "nach_schwere": {}},
    "wartung": {"plaene_aktiv": 2, "ueberfaellig": 0, "faellig_30_tage": 1,
                "durchgefuehrt_zeitraum": 1, "ohne_befund": 1, "mit_maengeln": 0,
                "nicht_bestanden": 0},
    "kosten": {"summe_cent": 24990, "anzahl": 1, "nach_art": [], "nach_monat": [],
               "nach_werkzeug": []}})")
      .object();
}

// Changes one member of the object stored under bereich. The report comes in by value, so each
// data row starts from an untouched one.
QJsonObject mit(QJsonObject o, const QString &bereich, const QString &key, const QJsonValue &v) {
  QJsonObject inner = o.value(bereich).toObject();
  // An undefined value stands for "leave the member out". A JSON null goes to insert() and stays
  // in the report, so missing and null are separate cases.
  if (v.isUndefined())
    inner.remove(key);
  else
    inner.insert(key, v);
  // toObject() gave a copy, so the changed object has to be put back or the report would stay as
  // it was.
  o.insert(bereich, inner);
  return o;
}

} // namespace

class KostenUndCSVTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Test mode moves the standard paths to test folders, away from the user's own files.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void costItems_data() {
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<bool>("ok");
    QTest::newRow("required members only") << posten() << true;
    // The kind must match the stored spelling exactly. "Sonstiges" is the display name from
    // bezeichnung(), not the value in the JSON.
    QTest::newRow("kind capitalised") << posten({{"art", "Sonstiges"}}) << false;
    QTest::newRow("kind with other ending") << posten({{"art", "sonstige"}}) << false;
    // Same digits as in the good record, so the type alone makes this one fail.
    QTest::newRow("amount as text") << posten({{"betrag_cent", "12990"}}) << false;
    QTest::newRow("cancelled as number") << posten({{"storniert", 0}}) << false;
  }
  void costItems() {
    QFETCH(QJsonObject, json);
    QFETCH(bool, ok);
    const auto k = Kostenposten::fromJson(json);
    // The cast gives QCOMPARE two bools. k may be dereferenced only where ok is true, since a
    // refused record holds no value.
    QCOMPARE(bool(k), ok);
    if (ok) {
      QCOMPARE(bezeichnung(k->art), QStringLiteral("Sonstiges"));
      // None of these members is in the JSON. Each must come out as "no value", and its absence
      // must not fail the record.
      QVERIFY(!k->lieferant && !k->notiz && !k->schadenID && !k->schadenTitel && !k->stornoGrund &&
              !k->erfasstVon);
    }
  }

  void reports_data() {
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<bool>("ok");
    QTest::newRow("complete") << bericht() << true;
    QTest::newRow("mean null") << mit(bericht(), "schaeden", "mittlere_bearbeitung_tage",
                                      QJsonValue())
                               << true;
    // An empty list is accepted, a missing one is not.
    QTest::newRow("without nach_zustand")
        << mit(bericht(), "bestand", "nach_zustand", QJsonValue(QJsonValue::Undefined)) << false;
    QTest::newRow("severity count as text")
        << mit(bericht(), "schaeden", "nach_schwere", QJsonObject{{"hoch", "2"}}) << false;
    // One kind that is not known fails the whole report, even though its sum and count are well
    // formed.
    QTest::newRow("unknown kind in sums")
        << mit(bericht(), "kosten", "nach_art",
               QJsonArray{QJsonObject{{"art", "x"}, {"summe_cent", 1}, {"anzahl", 1}}})
        << false;
  }
  void reports() {
    QFETCH(QJsonObject, json);
    QFETCH(bool, ok);
    const auto b = Bericht::fromJson(json);
    QCOMPARE(bool(b), ok);
    if (ok) QVERIFY(!b->schaeden.mittlereBearbeitungTage);
  }

  void euro_data() {
    QTest::addColumn<qint64>("cent");
    QTest::addColumn<QString>("text");
    // The number and the euro sign are joined by a no-break space (U+00A0). An ordinary space
    // would fail the comparison.
    QTest::newRow("0") << qint64(0) << QString::fromUtf8("0,00\u00A0€");
    QTest::newRow("-150") << qint64(-150) << QString::fromUtf8("-1,50\u00A0€");
    QTest::newRow("1 million") << qint64(100000000) << QString::fromUtf8("1.000.000,00\u00A0€");
    QTest::newRow("129,90") << qint64(12990) << QString::fromUtf8("129,90\u00A0€");
  }
  void euro() {
    QFETCH(qint64, cent);
    QFETCH(QString, text);
    QCOMPARE(euroAnzeige(cent), text);
  }

  void amounts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("cent"); // -1: no amount
    QTest::newRow("comma") << "129,90" << qint64(12990);
    // Without a comma a point is the decimal point.
    QTest::newRow("point and two digits") << "129.90" << qint64(12990);
    // Read as 1 euro and 23 cents, so 123, not as a grouped 123 euros.
    QTest::newRow("point and two digits, small") << "1.23" << qint64(123);
    QTest::newRow("point and one digit") << "129.9" << qint64(12990);
    QTest::newRow("point with euro") << "12.50 €" << qint64(1250);
    QTest::newRow("two points") << "1.000.000" << qint64(-1);
    QTest::newRow("one decimal") << "129,9" << qint64(12990);
    QTest::newRow("euro before") << "€ 129,90" << qint64(12990);
    QTest::newRow("euro after") << "12€" << qint64(1200);
    // With a comma present the points before it are grouping: 1234 euros and 56 cents make 123456.
    QTest::newRow("grouped") << "1.234,56" << qint64(123456);
    QTest::newRow("english grouping") << "1,234.56" << qint64(-1);
    // Could mean 1234 euros or a fraction with three places, so it is refused rather than guessed.
    QTest::newRow("three decimals") << "1.234" << qint64(-1);
    QTest::newRow("inner space") << "1 234,56" << qint64(-1);
    QTest::newRow("minus") << "-5" << qint64(-1);
    QTest::newRow("plus") << "+5" << qint64(-1);
    QTest::newRow("exponent") << "1e3" << qint64(-1);
    // Zero reads as an amount. Whether it is allowed is a separate question for fehler(), whose
    // range starts at 0,01 €.
    QTest::newRow("zero") << "0,00" << qint64(0);
    QTest::newRow("one cent") << "0,01" << qint64(1);
    QTest::newRow("a million") << "1.000.000,00" << qint64(100000000);
    QTest::newRow("eight digits") << "12345678" << qint64(-1);
    // QChar::isDigit() accepts these characters too, so a parser that relies on it would let them
    // through.
    QTest::newRow("arabic digits") << QString::fromUtf8("١٢") << qint64(-1);
    QTest::newRow("line break kept") << "12\n" << qint64(-1);
    QTest::newRow("empty") << " € " << qint64(-1);
  }
  void amounts() {
    QFETCH(QString, text);
    QFETCH(qint64, cent);
    // No amount becomes the -1 of the data table. That cannot hide a real result, because input
    // with a minus sign is refused.
    QCOMPARE(KostenEingabe::betragInCent(text).value_or(-1), cent);
  }

  void messages() {
    // Today is passed in, so the result does not depend on the day the test runs.
    const QDate heute(2025, 3, 10);
    KostenEingabe e;
    e.betragText = QString();
    // Five minutes into tomorrow already counts as the future. Below, 23:59 today does not, so the
    // day decides and not the time.
    e.datum = QDateTime(heute.addDays(1), QTime(0, 5));
    e.lieferant = QString(121, QLatin1Char('x'));
    e.notiz = QString(501, QLatin1Char('x'));
    // With all five inputs wrong, each gives its own message. The list is compared in order: tool,
    // amount, date, supplier, note.
    QCOMPARE(e.fehler(heute), (QStringList{"Bitte ein Werkzeug auswählen.",
                                           "Bitte einen gültigen Betrag eingeben (z. B. 129,90).",
                                           "Das Datum darf nicht in der Zukunft liegen.",
                                           "Der Lieferant ist zu lang.",
                                           "Die Notiz darf höchstens 500 Zeichen lang sein."}));
    e.werkzeugID = 1;
    // One cent above the upper limit. It reads as an amount, so the range message appears and not
    // the one about the format.
    e.betragText = QStringLiteral("1000000,01");
    e.datum = QDateTime(heute, QTime(23, 59));
    // Exactly 120 characters once the blanks around them are dropped. The 500 of the note are
    // counted the same way, without the line breaks at the end.
    e.lieferant = QStringLiteral("  ") + QString(120, QLatin1Char('x')) + QStringLiteral("\t");
    e.notiz = QString(500, QLatin1Char('x')) + QStringLiteral("\n\n");
    QCOMPARE(e.fehler(heute),
             QStringList{"Der Betrag muss zwischen 0,01 € und 1.000.000 € liegen."});
    e.betragText = QStringLiteral("1000000");
    QVERIFY(e.fehler(heute).isEmpty());
  }

  void body() {
    KostenEingabe e;
    e.werkzeugID = 4;
    e.art = KostenArt::miete;
    e.betragText = QStringLiteral("19,90 €");
    // Half past midnight: a conversion to UTC would turn this into 2025-01-31 in time zones east
    // of Greenwich. The body must keep the chosen day.
    e.datum = QDateTime(QDate(2025, 2, 1), QTime(0, 30));
    QVERIFY(e.json());
    const QJsonObject json = *e.json();
    // Fields left untouched are still sent, the texts as empty strings and the damage as null.
    QCOMPARE(json, (QJsonObject{{"werkzeug_id", 4},
                                {"art", "miete"},
                                {"betrag_cent", 1990},
                                {"datum", "2025-02-01"},
                                {"lieferant", ""},
                                {"notiz", ""},
                                {"schaden_id", QJsonValue::Null}}));
    // An amount that does not read is no body at all, never a cost of 0 €.
    e.betragText = QStringLiteral("12abc");
    QVERIFY(!e.json());
    // The path names the form's field "betrag", not the JSON key "betrag_cent".
    QCOMPARE(e.json().error().codingPath, QStringList{QStringLiteral("betrag")});
  }

  void cells_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("zelle");
    // A leading apostrophe makes a spreadsheet take the cell as text instead of running it as a
    // formula.
    QTest::newRow("formula") << "=1+1"
                             << "'=1+1";
    // A plain number may start with a sign and stays a number. "-abc", "+1e5" and "+49 170" do not
    // count as plain and get the apostrophe.
    QTest::newRow("negative") << "-3"
                              << "-3";
    QTest::newRow("negative with comma") << "-3,5"
                                         << "-3,5";
    QTest::newRow("minus word") << "-abc"
                                << "'-abc";
    QTest::newRow("at") << "@x"
                        << "'@x";
    QTest::newRow("exponent") << "+1e5"
                              << "'+1e5";
    QTest::newRow("plus decimal") << "+12,5"
                                  << "+12,5";
    QTest::newRow("phone") << "+49 170"
                           << "'+49 170";
    QTest::newRow("semicolon") << "a;b"
                               << "\"a;b\"";
    // A quote inside the text is doubled and the whole cell is quoted, as is done for a semicolon.
    QTest::newRow("quote") << "Zoll 3\""
                           << "\"Zoll 3\"\"\"";
    // The apostrophe goes inside the quotes, so it is the first character of the cell once the
    // file is read.
    QTest::newRow("both") << "=a;b"
                          << "\"'=a;b\"";
    // CR and LF each become one space, hence two here.
    QTest::newRow("line breaks") << "a\r\nb"
                                 << "a  b";
    QTest::newRow("comma only") << "a, b"
                                << "a, b";
    // The line break has become a space before the formula check, so the cell no longer starts
    // with "=".
    QTest::newRow("line break before formula") << "\n=1"
                                               << " =1";
    QTest::newRow("leading tab") << "\t=1"
                                 << "'\t=1";
  }
  void cells() {
    QFETCH(QString, text);
    QFETCH(QString, zelle);
    QCOMPARE(CSVExport::csvZelle(text), zelle);
  }

  void money_data() {
    QTest::addColumn<qint64>("cent");
    QTest::addColumn<QString>("text");
    QTest::newRow("129,90") << qint64(12990) << "129,90";
    QTest::newRow("5") << qint64(5) << "0,05";
    // No grouping points in the file, unlike euroAnzeige() for the same amount.
    QTest::newRow("million") << qint64(100000000) << "1000000,00";
    QTest::newRow("-150") << qint64(-150) << "-1,50";
    // -50 / 100 is 0 in whole numbers and would lose the minus, so the sign needs its own
    // handling.
    QTest::newRow("-50") << qint64(-50) << "-0,50";
  }
  void money() {
    QFETCH(qint64, cent);
    QFETCH(QString, text);
    QCOMPARE(CSVExport::csvBetrag(cent), text);
  }

  void costFile() {
    // Without any costs the file still has its header row. The U+FEFF in front lets spreadsheet
    // programs recognise the text as Unicode.
    QCOMPARE(CSVExport::kostenCSV({}),
             QString(QChar(0xFEFF)) +
                 "Datum;Werkzeug;Art;Betrag (EUR);Lieferant;Notiz;Schaden;Erfasst von\r\n");
    const auto k = Kostenposten::fromJson(
        posten({{"notiz", "Zeile 1\nZeile 2, mit Komma"}, {"werkzeug_name", "=HYPERLINK(1)"}}));
    const QStringList zeilen = CSVExport::kostenCSV({*k}).split(QStringLiteral("\r\n"));
    // The missing supplier, damage and recorder stay as empty cells, so each row has the same
    // eight columns as the header.
    QCOMPARE(
        zeilen.at(1),
        QStringLiteral("01.02.2025;'=HYPERLINK(1);Sonstiges;129,90;;Zeile 1 Zeile 2, mit Komma;;"));
    QCOMPARE(zeilen.size(), 3); // the last row ends with CR LF too
  }

  void reportFile() {
    auto b = Bericht::fromJson(bericht());
    QVERIFY(b);
    QString text = CSVExport::berichtCSV(*b);
    QVERIFY(text.startsWith(QChar(0xFEFF)));
    // mid(1) skips the U+FEFF, which would otherwise be part of the first row.
    QStringList zeilen = text.mid(1).split(QStringLiteral("\r\n"));
    // The last row ends with CR LF, so the split leaves an empty piece at the end. Taking it off
    // leaves the real rows to count.
    QCOMPARE(zeilen.takeLast(), QString());
    QCOMPARE(zeilen.size(), 21);
    QCOMPARE(zeilen.at(1), QStringLiteral("Zeitraum;von;01.01.2025"));
    // An unknown mean gives an empty cell, not a 0 that would read as a measured value.
    QVERIFY(zeilen.contains(QStringLiteral("Schäden;Mittlere Bearbeitung (Tage);")));
    // 12.34 is written with one decimal and a comma: "12,3".
    b->schaeden.mittlereBearbeitungTage = 12.34;
    b->kosten.nachArt = {{KostenArt::miete, 5, 1}};
    text = CSVExport::berichtCSV(*b);
    QVERIFY(text.contains(QStringLiteral("Schäden;Mittlere Bearbeitung (Tage);12,3\r\n")));
    QVERIFY(text.contains(QStringLiteral("Kosten nach Art (EUR);Miete/Leasing;0,05\r\n")));
  }

  void periods_data() {
    QTest::addColumn<int>("zeitraum");
    QTest::addColumn<QDate>("heute");
    QTest::addColumn<QDate>("von");
    QTest::addColumn<QDate>("bis");
    const QDate heute(2025, 3, 15);
    // Both ends count: 15 days from 14 to 28 February and 15 in March make 30.
    QTest::newRow("30 days") << int(Zeitraum::tage30) << heute << QDate(2025, 2, 14) << heute;
    QTest::newRow("90 days") << int(Zeitraum::tage90) << heute << QDate(2024, 12, 16) << heute;
    QTest::newRow("12 months") << int(Zeitraum::monate12) << heute << QDate(2024, 3, 16) << heute;
    // Twelve months before 29 February 2024 is 28 February 2023, as that year has no 29th. The day
    // after it is the start.
    QTest::newRow("12 months from a leap day")
        << int(Zeitraum::monate12) << QDate(2024, 2, 29) << QDate(2023, 3, 1) << QDate(2024, 2, 29);
    QTest::newRow("this year") << int(Zeitraum::jahr) << heute << QDate(2025, 1, 1) << heute;
    // The whole calendar year before, so it does not end today as the other periods do.
    QTest::newRow("last year") << int(Zeitraum::vorjahr) << heute << QDate(2024, 1, 1)
                               << QDate(2024, 12, 31);
  }
  void periods() {
    QFETCH(int, zeitraum);
    QFETCH(QDate, heute);
    QFETCH(QDate, von);
    QFETCH(QDate, bis);
    QCOMPARE(grenzen(Zeitraum(zeitraum), heute), (ZeitraumGrenzen{von, bis}));
  }

  void fileNames() {
    const auto g = grenzen(Zeitraum::vorjahr, QDate(2025, 3, 15));
    QCOMPARE(berichtDateiName(g),
             QStringLiteral("TELMOKAR-Tools-Bericht_2024-01-01_bis_2024-12-31.csv"));
    // The suffix keeps an export with cancelled costs from taking the name of the one without
    // them.
    QCOMPARE(kostenDateiName(g, true),
             QStringLiteral("TELMOKAR-Tools-Kosten_2024-01-01_bis_2024-12-31_storniert.csv"));
    QCOMPARE(kostenDateiName(g, false),
             QStringLiteral("TELMOKAR-Tools-Kosten_2024-01-01_bis_2024-12-31.csv"));
  }
};

// Nothing here needs a window, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(KostenUndCSVTest)
#include "tst_kostenundcsv.moc"
