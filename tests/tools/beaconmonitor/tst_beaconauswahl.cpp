// The monitoring records, what the page derives from them and the form's checks.
#include "tools/beaconmonitor/beaconwerte.h"
#include "tools/beaconmonitor/nahebeaconliste.h"
#include "tools/beaconmonitor/signalbalken.h"
#include "tools/beaconmonitor/ueberwachungsauswahl.h"
#include "tools/model/beaconueberwachung.h"

#include <QJsonDocument>
#include <QStandardPaths>
#include <QtTest>

namespace {

// The members of `mehr` go in last, so they add to the defaults or replace them. The name and uuid
// follow from the id, and the searches below count on that: id 3 gives "B3" and "AAAA-3".
QJsonObject beacon(qint64 id, const QString &status, QJsonObject mehr = {}) {
  QJsonObject b{{"id", id},
                {"name", QStringLiteral("B%1").arg(id)},
                {"uuid", "AAAA-" + QString::number(id)},
                {"ziel_art", "werkzeug"},
                {"status", status}};
  for (auto it = mehr.begin(); it != mehr.end(); ++it)
    b.insert(it.key(), it.value());
  return b;
}

QJsonObject meldung(qint64 id, const QString &art, bool quittiert, QJsonObject mehr = {}) {
  QJsonObject m{
      {"id", id}, {"art", art}, {"zeit", "2026-03-01 10:00:00"}, {"quittiert", quittiert}};
  // insert() overwrites a key that is already there. This is how {"quittiert", 1} puts a number in
  // place of the bool the parameter set.
  for (auto it = mehr.begin(); it != mehr.end(); ++it)
    m.insert(it.key(), it.value());
  return m;
}

// The smallest answer that decodes: all four members are there, the lists empty and the counts
// zero. A case passes in only what it is about, so a refusal comes from that and not from a gap
// elsewhere.
QJsonObject antwort(QJsonArray beacons = {}, QJsonArray meldungen = {}) {
  return {{"beacons", beacons},
          {"ohne_beacon", QJsonObject{{"werkzeuge", 0}, {"koffer", 0}}},
          {"meldungen", meldungen},
          {"vermisste_koffer", QJsonArray()}};
}

Decoded<BeaconUeberwachung> lesen(const QJsonObject &o) {
  return BeaconUeberwachung::fromJson(o);
}

} // namespace

// QtTest runs each private slot as a test, initTestCase first. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row. QFETCH finds a column by its
// name and type, so both must agree with addColumn.
class BeaconAuswahlTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Test mode points QStandardPaths at separate locations, so that paths taken from it are not
  // those of the user's own settings and data.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void decoding_data() {
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<bool>("ok");
    QTest::newRow("empty lists, zero counts") << antwort() << true;
    QJsonObject ohne = antwort();
    // The member is required even though its counts may be zero: leaving it out refuses the whole
    // answer.
    ohne.remove("ohne_beacon");
    QTest::newRow("without ohne_beacon") << ohne << false;
    QTest::newRow("status misspelt") << antwort({beacon(1, "aktuel")}) << false;
    QTest::newRow("status capitalised") << antwort({beacon(1, "Aktuell")}) << false;
    // QJsonValue() is null, so here the keys are present without a value, which must read like
    // "none" and not like a wrong type.
    QTest::newRow("optional members null") << antwort({beacon(1, "nie",
                                                              {{"major", QJsonValue()},
                                                               {"minor", QJsonValue()},
                                                               {"rssi", QJsonValue()},
                                                               {"ziel_id", QJsonValue()},
                                                               {"ziel_name", QJsonValue()},
                                                               {"letzte_sichtung", QJsonValue()},
                                                               {"quelle", QJsonValue()}})})
                                           << true;
    QTest::newRow("quittiert as number")
        << antwort({}, {meldung(1, "tool_missing", false, {{"quittiert", 1}})}) << false;
    QTest::newRow("major as text") << antwort({beacon(1, "nie", {{"major", "1"}})}) << false;
    // One incomplete reference in one alert refuses the whole answer; the alert is not merely
    // dropped.
    QTest::newRow("reference without name")
        << antwort({}, {meldung(1, "tool_missing", false, {{"werkzeug", QJsonObject{{"id", 1}}}})})
        << false;
    // A beacon's status must be one of the known words, but an alert's kind may be new. labels()
    // checks that such a kind is then shown as it came.
    QTest::newRow("unknown alert kind is shown")
        << antwort({}, {meldung(1, "battery_low", false)}) << true;
  }
  void decoding() {
    QFETCH(QJsonObject, json);
    QFETCH(bool, ok);
    const auto u = lesen(json);
    QCOMPARE(bool(u), ok);
    // QCOMPARE returns from the test on a mismatch, so with `ok` true `u` holds a value here. Only
    // the row with the null members is both accepted and has one beacon; another such row would
    // have to leave the same members empty too.
    if (ok && json["beacons"].toArray().size() == 1) {
      const UeberwachterBeacon &b = u->beacons.first();
      QVERIFY(!b.major && !b.minor && !b.rssi && !b.zielID && !b.zielName && !b.letzteSichtung);
      QCOMPARE(b.quelleText(), QStringLiteral("–"));
    }
  }

  void labels_data() {
    QTest::addColumn<QString>("art");
    QTest::addColumn<QString>("text");
    QTest::newRow("left behind") << "case_left_behind"
                                 << "Koffer zurückgelassen";
    QTest::newRow("tool back") << "tool_restored"
                               << "Werkzeug wieder da";
    QTest::newRow("unknown") << "battery_low"
                             << "battery_low";
  }
  void labels() {
    QFETCH(QString, art);
    QFETCH(QString, text);
    BeaconMeldung m;
    m.art = art;
    QCOMPARE(m.artText(), text);
    // An unrecognised source shows a dash, unlike an unknown alert kind, which shows its raw text.
    UeberwachterBeacon b;
    b.quelle = QStringLiteral("Tools");
    QCOMPARE(b.quelleText(), QStringLiteral("–")); // exact comparison
    b.quelle = QStringLiteral("fleet");
    QCOMPARE(b.quelleText(), QStringLiteral("Dovid"));
  }

  void alertTitles() {
    BeaconMeldung m;
    m.art = QStringLiteral("tool_missing");
    QCOMPARE(UeberwachungsAuswahl::meldungTitel(m), QStringLiteral("Werkzeug fehlt"));
    // With both references set the title names only the case. With neither, as above, it ends
    // after the label without a colon.
    m.werkzeug = BeaconMeldung::Bezug{1, QStringLiteral("Bohrer")};
    m.koffer = BeaconMeldung::Bezug{2, QStringLiteral("Koffer A")};
    QCOMPARE(UeberwachungsAuswahl::meldungTitel(m), QStringLiteral("Werkzeug fehlt: Koffer A"));
  }

  void filterAndSearch_data() {
    QTest::addColumn<QString>("suche");
    QTest::addColumn<bool>("auffaellige");
    QTest::addColumn<QList<qint64>>("ids");
    QTest::newRow("all") << QString() << false << QList<qint64>{1, 2, 3, 4};
    // Conspicuous is every status in the data below but "aktuell", which only beacon 1 has.
    QTest::newRow("conspicuous") << QString() << true << QList<qint64>{2, 3, 4};
    QTest::newRow("uuid trimmed, other case") << "  aaaa-3 " << false << QList<qint64>{3};
    QTest::newRow("by target name") << "elektro" << false << QList<qint64>{1};
    // The text occurs in "Elektro-Koffer" and, in other case, in "Messkoffer". Beacon 1 is
    // "aktuell" and falls to the second condition, so only 2 is left.
    QTest::newRow("search and conspicuous") << "Koffer" << true << QList<qint64>{2};
    // Beacon 1 is named "B1" and would be found if the line break were trimmed like the spaces
    // above.
    QTest::newRow("line break is kept") << "B1\n" << false << QList<qint64>{};
  }
  void filterAndSearch() {
    QFETCH(QString, suche);
    QFETCH(bool, auffaellige);
    QFETCH(QList<qint64>, ids);
    const auto daten = lesen(antwort({beacon(1, "aktuell", {{"ziel_name", "Elektro-Koffer"}}),
                                      beacon(2, "nie", {{"ziel_name", "Messkoffer"}}),
                                      beacon(3, "veraltet"), beacon(4, "nicht_zugeordnet")}));
    QVERIFY(daten);
    QList<qint64> gefunden;
    for (const auto &b : UeberwachungsAuswahl::gefilterteBeacons(*daten, suche, auffaellige))
      gefunden << b.id;
    // The lists are compared in order, so the filter must also keep the order of the answer.
    QCOMPARE(gefunden, ids);
  }

  void counts() {
    const auto daten =
        lesen(antwort({beacon(1, "aktuell"), beacon(2, "nie"), beacon(3, "nicht_gesehen"),
                       beacon(4, "veraltet"), beacon(5, "nicht_zugeordnet")},
                      {meldung(1, "tool_missing", false), meldung(2, "tool_missing", true),
                       meldung(3, "case_restored", false), meldung(4, "beacon_lost", false)}));
    QVERIFY(daten);
    // Each beacon has a different status, and the first count takes in all five. The extra
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    QCOMPARE(UeberwachungsAuswahl::zaehler(*daten), (UeberwachungsAuswahl::Zaehler{5, 1, 2, 2}));
    // Before any answer has come there is nothing to count, and the result equals a default
    // Zaehler.
    QCOMPARE(UeberwachungsAuswahl::zaehler(std::nullopt), (UeberwachungsAuswahl::Zaehler{}));
  }

  // The rows sit on both sides of each limit: -65, -75 and -85 still belong to the stronger level,
  // one dBm less to the next. Even -120 keeps one bar.
  void signalBars_data() {
    QTest::addColumn<int>("rssi");
    QTest::addColumn<int>("stufe");
    QTest::newRow("0") << 0 << 4;
    QTest::newRow("-65") << -65 << 4;
    QTest::newRow("-66") << -66 << 3;
    QTest::newRow("-75") << -75 << 3;
    QTest::newRow("-76") << -76 << 2;
    QTest::newRow("-85") << -85 << 2;
    QTest::newRow("-86") << -86 << 1;
    QTest::newRow("-120") << -120 << 1;
  }
  void signalBars() {
    QFETCH(int, rssi);
    QFETCH(int, stufe);
    SignalBalken balken(rssi);
    QCOMPARE(balken.stufe(), stufe);
    QCOMPARE(balken.accessibleName(), QStringLiteral("Signal %1 von 4").arg(stufe));
  }

  void numbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("wert"); // -1: none
    QTest::newRow("65535") << "65535" << 65535;
    // One above the largest 16-bit number, which the row before accepts.
    QTest::newRow("65536") << "65536" << -1;
    QTest::newRow("minus one") << "-1" << -1;
    QTest::newRow("7a") << "7a" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("spaces around") << " \t7 " << 7;
    QTest::newRow("plus sign") << "+7" << 7;
    QTest::newRow("line break") << "7\n" << -1;
    // Twenty digits exceed even 64 bits; the result must be none, not a wrapped number.
    QTest::newRow("overflow") << "99999999999999999999" << -1;
  }
  void numbers() {
    QFETCH(QString, text);
    QFETCH(int, wert);
    const auto zahl = BeaconWerte::zahlWert(text);
    QCOMPARE(zahl.value_or(-1), wert);
  }

  // Letter case and outer spaces do not matter, but the hyphens and the group lengths do:
  // "B9407F3" has seven digits where eight are needed.
  void uuids_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("gueltig");
    QTest::newRow("lower case with spaces") << "  b9407f30-f5f8-466e-aff9-25556b57fe6d " << true;
    QTest::newRow("without hyphens") << "B9407F30F5F8466EAFF925556B57FE6D" << false;
    QTest::newRow("not hex") << "G9407F30-F5F8-466E-AFF9-25556B57FE6D" << false;
    QTest::newRow("short group") << "B9407F3-F5F8-466E-AFF9-25556B57FE6D" << false;
  }
  void uuids() {
    QFETCH(QString, text);
    QFETCH(bool, gueltig);
    QCOMPARE(BeaconWerte::uuidGueltig(text), gueltig);
  }

  void nearbyRowsAndMatches() {
    const auto heard = [](int major, int minor, int rssi) {
      return DetectedBeacon{QStringLiteral("B9407F30-F5F8-466E-AFF9-25556B57FE6D"),
                            major,
                            minor,
                            rssi,
                            {},
                            {},
                            1,
                            {}};
    };
    // The minor serves as a tag for each beacon. The strongest comes first, -50 before -70 before
    // -90, and the two at -70 stay in the order they went in.
    QStringList reihenfolge;
    for (const auto &b : NaheBeaconListe::sortiert(
             {heard(1, 1, -70), heard(1, 2, -50), heard(1, 3, -70), heard(1, 4, -90)}))
      reihenfolge << QString::number(b.minor);
    QCOMPARE(reihenfolge, (QStringList{"2", "1", "3", "4"}));

    VerwalteterBeacon erfasst;
    // Lower case on purpose: the heard beacon has the same uuid in capitals and must still match.
    erfasst.uuid = QStringLiteral("b9407f30-f5f8-466e-aff9-25556b57fe6d");
    erfasst.major = 1;
    erfasst.minor = 2;
    erfasst.bezeichnung = QStringLiteral("Koffer A");
    QVERIFY(NaheBeaconListe::vorhandenerBeacon({erfasst}, heard(1, 2, -50)));
    // Major and minor are swapped, so a match that did not compare each with its own counterpart
    // would show up here.
    QVERIFY(!NaheBeaconListe::vorhandenerBeacon({erfasst}, heard(2, 1, -50)));

    // These limits are not those of the signal bars: "Mittel" runs from -66 to -80, while the bars
    // drop from 3 to 2 at -76.
    QCOMPARE(NaheBeaconZeile::rssiText(-65), QStringLiteral("-65 dBm · Stark"));
    QCOMPARE(NaheBeaconZeile::rssiText(-66), QStringLiteral("-66 dBm · Mittel"));
    QCOMPARE(NaheBeaconZeile::rssiText(-80), QStringLiteral("-80 dBm · Mittel"));
    QCOMPARE(NaheBeaconZeile::rssiText(-81), QStringLiteral("-81 dBm · Schwach"));
  }
};

// The class is declared in this source file, so the moc output with its meta-object has to be
// included after it.
QTEST_MAIN(BeaconAuswahlTest)
#include "tst_beaconauswahl.moc"
