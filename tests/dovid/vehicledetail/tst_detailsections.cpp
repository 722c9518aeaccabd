/*
 * Qt Test cases that build detail widgets from hand-made vehicles at a fixed date and compare the
 * German texts, buttons and tints they produce. Most cases pass a vehicle and a clock to a factory
 * function, then search the resulting widget tree with the helpers below. The tire case instead
 * goes through a VehicleStore that talks to a local fake service, so it has to wait for loads and
 * for widgets to catch up. The status cases check the card data first and then the views drawn
 * from it.
 */
#include "accounts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "dovid/vehicledetail/detailwidgets.h"
#include "dovid/vehicledetail/recordsections.h"
#include "dovid/vehicledetail/statuscards.h"
#include "fakeservice.h"
#include "routes.h"
#include "support/accessiblenames.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QTimer>
#include <QtTest>
#include <memory>

// The cards of the "HU / TÜV", "Reifen" and "Leasing" tabs and the overview's "STATUS" card.
namespace {

// Dates in the tests are offsets from this day, so expected texts such as 20.02.2025 hold whenever
// the suite runs.
const QDate kToday(2025, 2, 15);

// Noon leaves twelve hours to either change of day, so the Berlin calendar date stays the intended
// one.
platform::DayClock clockOn(const QDate &day) {
  const QTimeZone berlin("Europe/Berlin");
  return platform::DayClock(berlin, QDateTime(day, QTime(12, 0), berlin));
}

// Gives yyyy-MM-dd text, the form the vehicle's date fields are filled with here; day(5) is
// "2025-02-20".
QString day(int offset) {
  return kToday.addDays(offset).toString(Qt::ISODate);
}

// The baseline has no inspection or leasing data, so a test adds just the fields it is about.
Vehicle vehicle() {
  Vehicle v;
  v.id = 101;
  v.name = QStringLiteral("Transporter");
  v.currentMileage = 46000;
  return v;
}

// With 46000 km on the clock and a start at 10000, 36000 of the 40000 km are driven and 4000
// remain. The contract runs from 300 days before today to 400 days after, ending on 22.03.2026.
Vehicle leased() {
  Vehicle v = vehicle();
  v.vehicleType = QStringLiteral("leased");
  v.leaseStartDate = day(-300);
  v.leaseEndDate = day(400);
  v.leaseStartMileage = 10000;
  v.leaseTotalMileage = 40000;
  return v;
}

// findChildren searches the whole subtree but not root itself, and it ignores visibility, so
// widgets need not be shown first. Tests that index the result rely on the order in which the rows
// sit in the tree.
QStringList rowValues(const QWidget *root) {
  QStringList values;
  for (const StatusRowView *row : root->findChildren<StatusRowView *>())
    values.append(row->model().label + QStringLiteral("=") + row->model().value);
  return values;
}

// Collects TelmokarButton widgets only; the same order gives the index used to click a button.
QStringList buttonTitles(const QWidget *root) {
  QStringList titles;
  for (const TelmokarButton *button : root->findChildren<TelmokarButton *>())
    titles.append(button->text());
  return titles;
}

// Compares the complete label text, so a label that merely contains the words does not count.
bool showsText(const QWidget *root, const QString &text) {
  for (const DesignText *label : root->findChildren<DesignText *>())
    if (label->text() == text) return true;
  return false;
}

} // namespace

// The slots share nothing but the constant clock; each one builds its own vehicles and widgets,
// and Qt Test runs them in order of declaration.
class DetailSectionsTest : public QObject {
  Q_OBJECT
  const platform::DayClock m_clock = clockOn(kToday);

private Q_SLOTS:
  // Qt Test calls this once before the other slots. Test mode redirects the standard writable
  // locations, which keeps the user's real settings and data out of the run.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // Actions whose sheet does not exist yet are not offered; wired ones call their sheet.
  void inspectionCardOffersOnlyWiredActions() {
    Vehicle v = vehicle();
    v.tuvDueDate = day(5);
    // Empty callbacks stand for actions that are not wired. The widget has no parent, so the
    // unique_ptr owns it.
    std::unique_ptr<QWidget> bare(inspectionRecordCard(v, {}, m_clock));
    QVERIFY(buttonTitles(bare.get()).isEmpty());
    QCOMPARE(rowValues(bare.get()),
             (QStringList{"TÜV-Status=TÜV in 5 Tagen", "Letzte Prüfung=Nicht hinterlegt",
                          "Prüfkilometer=Nicht hinterlegt", "Nächster TÜV=20.02.2025"}));

    // The counters are declared before the widget because its callbacks hold references to them.
    int edits = 0, completions = 0;
    std::unique_ptr<QWidget> wired(inspectionRecordCard(
        v, {[&edits] { ++edits; }, [&completions] { ++completions; }}, m_clock));
    QCOMPARE(buttonTitles(wired.get()), (QStringList{"TÜV bearbeiten", "TÜV durchgeführt"}));
    // Index 1 is "TÜV durchgeführt" in the list just compared. Checking both counters shows that
    // the two callbacks are not swapped.
    wired->findChildren<TelmokarButton *>().at(1)->click();
    QCOMPARE(completions, 1);
    QCOMPARE(edits, 0);
    QVERIFY2(controlsWithoutName(wired.get()).isEmpty(),
             qPrintable(controlsWithoutName(wired.get()).join(", ")));
  }

  // With no lease fields set, the section shows the empty notice and a button to create a
  // contract, but no rows and no usage heading.
  void leasingSectionWithoutContract() {
    int edits = 0;
    std::unique_ptr<QWidget> section(leasingRecordSection(
        vehicle(), [&edits] { ++edits; }, m_clock));
    QVERIFY(
        showsText(section.get(),
                  QStringLiteral("Dieses Fahrzeug besitzt keinen hinterlegten Leasingvertrag.")));
    QCOMPARE(buttonTitles(section.get()), QStringList{"Leasingvertrag anlegen"});
    QVERIFY(rowValues(section.get()).isEmpty());
    QVERIFY(!showsText(section.get(), QStringLiteral("Laufzeit genutzt")));
  }

  void leasingSectionWithContract() {
    std::unique_ptr<QWidget> section(leasingRecordSection(
        leased(), [] {}, m_clock));
    QCOMPARE(buttonTitles(section.get()), QStringList{"Leasing bearbeiten"});
    const QStringList rows = rowValues(section.get());
    // The count guards the fixed indexes below: row 4 is 46000 - 10000 = 36000 km driven, row 6 is
    // 40000 - 36000 = 4000 km left.
    QCOMPARE(rows.size(), 7);
    QCOMPARE(rows.at(4), QStringLiteral("Gefahren seit Vertragsbeginn=36.000 km"));
    QCOMPARE(rows.at(6), QStringLiteral("Verbleibende Kilometer=4.000 km"));
    QVERIFY(showsText(section.get(), QStringLiteral("Laufzeit genutzt")));
    QVERIFY(showsText(section.get(), QStringLiteral("36.000 von 40.000 km")));
    QVERIFY(showsText(section.get(),
                      QStringLiteral("Mehr als 90 % der vereinbarten Vertragskilometer wurden "
                                     "bereits verbraucht.")));
    // Without an editor the button is left out, the contract still shows.
    std::unique_ptr<QWidget> readOnly(leasingRecordSection(leased(), {}, m_clock));
    QVERIFY(buttonTitles(readOnly.get()).isEmpty());
    QCOMPARE(rowValues(readOnly.get()).size(), 7);
  }

  // The tires card follows the store: the vehicle's current set once its records arrive.
  void tireSectionFollowsTheStore() {
    // Locals are destroyed in reverse order, so the sections go before the store they follow, and
    // the store before its network manager.
    fake::Service service;
    QVERIFY(service.listen());
    fake::setUpDemo(service);
    // The address is taken after listen() and put into the environment before the store is
    // created.
    qputenv("TELMOKAR_API_BASE", service.baseUrl().toUtf8());
    fake::useDemoFleetKey(service);
    QNetworkAccessManager network;
    VehicleStore store(network);

    std::unique_ptr<RebuildingSection> section(tireSection(store, vehicle(), {}));
    // Nothing has been loaded yet, so the card starts with its empty notice.
    QVERIFY(showsText(section->content(),
                      QStringLiteral("Noch keine Reifensätze hinterlegt. Nach dem Anlegen "
                                     "erscheinen hier der aktuelle Reifensatz und der letzte "
                                     "Wechsel.")));
    // A failed load says so instead of "none yet".
    service.scriptNext("GET", QStringLiteral("/api/vehicles/101/tires"),
                       fake::Response::error(500, QStringLiteral("Reifenablage gestört")));
    QCoro::waitFor(store.loadTireRecords(101));
    // The wait covers the load, not the rebuild of the section, so the check is retried while
    // events are processed.
    QTRY_VERIFY(showsText(section->content(), QStringLiteral("Reifenablage gestört")));
    QVERIFY(!showsText(section->content(),
                       QStringLiteral("Noch keine Reifensätze hinterlegt. Nach dem Anlegen "
                                      "erscheinen hier der aktuelle Reifensatz und der letzte "
                                      "Wechsel.")));
    // Another vehicle's card does not take the failure as its own.
    Vehicle other = vehicle();
    // Both sections use the same store, which still holds the failure for vehicle 101; the section
    // for 102 must stay free of it.
    other.id = 102;
    std::unique_ptr<RebuildingSection> otherSection(tireSection(store, other, {}));
    QVERIFY(!showsText(otherSection->content(), QStringLiteral("Reifenablage gestört")));

    // The scripted error applied to the previous request only. This load succeeds, and the rows
    // have to replace the error text.
    QCoro::waitFor(store.loadTireRecords(101));
    QVERIFY(!store.tireRecords().isEmpty());
    QTRY_COMPARE(rowValues(section.get()).size(), 4);
    QVERIFY(!showsText(section->content(), QStringLiteral("Reifenablage gestört")));
    QVERIFY(rowValues(section.get()).at(0).startsWith(QStringLiteral("Aktueller Reifensatz=")));
  }

  // ---- STATUS ----

  void statusCards() {
    // A vehicle without dates or a lease still gets an inspection card, in the neutral tint; the
    // leasing card is absent.
    const auto bare = overviewStatusCards(vehicle(), m_clock);
    QCOMPARE(bare.size(), 1);
    QCOMPARE(bare.at(0).headline, QStringLiteral("Nicht hinterlegt"));
    QCOMPARE(bare.at(0).tint, DetailFormat::DetailTint::secondary);
    QVERIFY(!bare.at(0).progress && !bare.at(0).message && !bare.at(0).caption);

    Vehicle v = leased();
    v.currentMileage = 15000; // 35.000 km left: the summary names the kilometres
    v.tuvDueDate = day(20);
    const auto cards = overviewStatusCards(v, m_clock);
    // Card 0 is the inspection, card 1 the lease. An inspection 20 days away is tinted orange.
    QCOMPARE(cards.size(), 2);
    QCOMPARE(cards.at(0).tint, DetailFormat::DetailTint::orange);
    QCOMPARE(cards.at(0).caption,
             std::optional<QString>(QStringLiteral("gesetzl. 24 Monate · letzte HU fehlt")));
    QCOMPARE(cards.at(1).headline, QStringLiteral("35.000 km Restkilometer"));
    QCOMPARE(cards.at(1).tint, DetailFormat::DetailTint::green);
    // The kilometre line repeats the headline and is dropped; the end line stays.
    QCOMPARE(
        cards.at(1).shownDetails(),
        QList<QString>{QStringLiteral("Vertragsende: 22.03.2026 · Restlaufzeit 1 Jahr, 1 Monat")});
    // 15000 - 10000 = 5000 km driven is 12.5 % of 40000, shown rounded as 13 %.
    QCOMPARE(cards.at(1).progressCaption(), QStringLiteral("13 % · 5.000 von 40.000 km gefahren"));
  }

  // One lease field, either the end date or the allowance, is enough to produce the card. Progress
  // also needs a start, so both vehicles get the same explanation in its place.
  void leasingCardExplainsAMissingProgress() {
    Vehicle v = vehicle();
    v.leaseEndDate = day(100);
    const auto cards = overviewStatusCards(v, m_clock);
    QCOMPARE(cards.size(), 2);
    QVERIFY(!cards.at(1).progress);
    QCOMPARE(cards.at(1).message, std::optional<QString>(QStringLiteral(
                                      "Kein Fortschritt: Vertragsbeginn bzw. Start-km fehlt")));
    Vehicle allowanceOnly = vehicle();
    allowanceOnly.leaseTotalMileage = 20000;
    QCOMPARE(overviewStatusCards(allowanceOnly, m_clock).at(1).message, cards.at(1).message);
    // HU without a parsable date: no progress and no message.
    Vehicle odd = vehicle();
    // Month 13 does not parse, so the headline repeats the stored text unchanged rather than
    // dropping it.
    odd.tuvDueDate = QStringLiteral("2025-13-01");
    const auto hu = overviewStatusCards(odd, m_clock).at(0);
    QCOMPARE(hu.headline, QStringLiteral("Fällig am 2025-13-01"));
    QVERIFY(!hu.progress && !hu.message);
  }

  // At 1200 pixels the two blocks form columns, at 300 they stack. The second check retries
  // because the switch may only follow once events are processed.
  void statusBlocksStandSideBySideWhenTheyFit() {
    Vehicle v = leased();
    v.tuvDueDate = day(40);
    StatusBlocksView view(overviewStatusCards(v, m_clock));
    view.resize(1200, 200);
    view.show();
    QVERIFY(view.showsColumns());
    view.resize(300, 400);
    QTRY_VERIFY(!view.showsColumns());
  }

  void statusCardRedrawsEveryMinute() {
    OverviewStatusCard card(leased(), m_clock);
    QVERIFY(card.redrawTimer()->isActive());
    QCOMPARE(card.redrawTimer()->interval(), 60 * 1000);
    // QPointer turns null when the old view is destroyed, which is how the test notices that the
    // blocks were replaced and not just repainted.
    QPointer<StatusBlocksView> before(card.blocks());
    // Firing the timeout signal by name avoids waiting a minute. The cast is needed because the
    // card hands out its timer as const.
    QMetaObject::invokeMethod(const_cast<QTimer *>(card.redrawTimer()), "timeout",
                              Qt::DirectConnection);
    QTRY_VERIFY(!before);
    QVERIFY(card.blocks());
  }
};

// Supplies main() with the application object and runs the slots. The .moc include after it is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(DetailSectionsTest)
#include "tst_detailsections.moc"
