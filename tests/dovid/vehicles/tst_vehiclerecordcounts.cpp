#include "accounts.h"
#include "designkit/buttons.h"
#include "dovid/damages/damagemanagementstore.h"
#include "dovid/reminders/reminderstore.h"
#include "dovid/uploads/energyeventstore.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "dovid/vehicles/documentrules.h"
#include "dovid/vehicles/vehicledocumentssection.h"
#include "dovid/vehicles/vehiclesview.h"
#include "dovid/vehicles/vehicletimeline.h"
#include "fakeservice.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QtTest>
#include <algorithm>

namespace {

const QString kHistory = QStringLiteral("/api/vehicles/101/service-history");
const QString kDamages = QStringLiteral("/api/damages");
const QString kEnergy = QStringLiteral("/api/energy-events");
const QString kDocuments = QStringLiteral("/api/vehicles/101/documents");

// How many requests of a source a page sends before its tab has loaded: the overview tab the
// page opens on loads the history as well.
int requestsBeforeTheTab(const QString &path) {
  return path == kHistory ? 2 : 1;
}

} // namespace

// The record and documents tabs of a vehicle count their entries only from sources that came:
// a source that failed leaves the head at "–" beside the failure's line, never a count of the
// other sources.
class VehicleRecordCountsTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  QNetworkAccessManager m_network;
  std::unique_ptr<ReminderStore> m_reminders;
  // Per path, how many of its next answers the service keeps back until the test releases them.
  QHash<QString, int> m_holds;

  // The page with vehicle 101 open on its first tab, once the vehicle list has come. The fleet's
  // damages may still be on their way.
  std::unique_ptr<VehiclesView> page() {
    VehiclesViewInputs inputs;
    inputs.headerControls = FleetHeaderControls{};
    auto view = std::make_unique<VehiclesView>(inputs, *m_reminders, m_network);
    view->resize(1300, 800);
    view->show();
    if (!QTest::qWaitFor(
            [&] { return !view->store().isLoading() && !view->store().vehicles().isEmpty(); },
            5000))
      return nullptr;
    view->setSelectedVehicleID(101);
    if (view->pane() != VehiclesView::Pane::vehicle) return nullptr;
    return view;
  }

  // The next answers to `path`: failing, or kept back when `slow`.
  void prepare(const QString &path, bool slow) {
    const int times = requestsBeforeTheTab(path);
    if (slow) {
      m_holds[path] = times;
      return;
    }
    for (int i = 0; i < times; ++i)
      m_service.scriptNext("GET", path, fake::Response::error(500, QStringLiteral("kaputt")));
  }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(fake::serveDemoFleet(m_service));
    m_reminders = std::make_unique<ReminderStore>(m_network);
    for (const QString &path : {kHistory, kDamages, kEnergy, kDocuments})
      m_service.alterAnswers(path, [this, path](fake::Response response) {
        if (m_holds.value(path) > 0) {
          --m_holds[path];
          response.held = true;
        }
        return response;
      });
  }
  void init() {
    m_service.clearScripts();
    m_service.clearReceived();
    m_holds.clear();
  }
  void cleanup() {
    m_holds.clear();
    m_service.releaseHeld();
    QCoreApplication::processEvents();
  }

  void timelineCountsOnlySourcesThatCame_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("slow");
    QTest::newRow("history failing") << kHistory << false;
    QTest::newRow("damages failing") << kDamages << false;
    // While a source loads the spinner stands beside the count of what has come.
    QTest::newRow("history slow") << kHistory << true;
    QTest::newRow("damages slow") << kDamages << true;
  }
  void timelineCountsOnlySourcesThatCame() {
    QFETCH(QString, path);
    QFETCH(bool, slow);
    prepare(path, slow);
    auto view = page();
    QVERIFY(view);
    view->selectRecordSection(VehicleRecordSection::record);
    auto *timeline = qobject_cast<VehicleTimelineSection *>(view->sectionContent());
    QVERIFY(timeline);
    const auto known = [timeline] { return timelineCountText(int(timeline->entries().size())); };

    if (slow) {
      QTRY_COMPARE(m_service.heldCount(), requestsBeforeTheTab(path));
      QVERIFY(timeline->isLoading());
      QCOMPARE(timeline->countText(), known());
      QVERIFY(m_service.releaseHeldTo(m_network));
    } else {
      QTRY_VERIFY(!timeline->isLoading() &&
                  (path == kDamages ? view->damageStore().errorMessage().has_value()
                                    : view->store().serviceErrorMessage().has_value()));
      QCOMPARE(timeline->countText(), QStringLiteral("– Einträge"));
      const QString prefix =
          path == kDamages ? QStringLiteral("Schäden: ") : QStringLiteral("Servicehistorie: ");
      const QStringList lines = timeline->failureLines();
      QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                           [&prefix](const QString &line) { return line.startsWith(prefix); }),
               qPrintable(lines.join(u'|')));
      timeline->refreshAction()->click();
    }
    QTRY_VERIFY(!timeline->isLoading() && view->damageStore().hasLoaded() &&
                !view->store().serviceRecordsOf(101).isEmpty());
    bool listsADamage = false;
    for (const VehicleTimelineEntry &entry : timeline->entries())
      listsADamage = listsADamage || entry.kind == VehicleTimelineEntry::Kind::damage;
    QVERIFY(listsADamage);
    QCOMPARE(timeline->countText(), known());
  }

  // A vehicle without service records whose damages did not come has no record the page knows
  // of: the card names the failure, not "Keine Einträge vorhanden.".
  void timelineNamesFailedDamagesInsteadOfNone() {
    prepare(kDamages, false);
    for (int i = 0; i < requestsBeforeTheTab(kHistory); ++i)
      m_service.scriptNext("GET", kHistory,
                           fake::Response::json(200, QJsonObject{{QStringLiteral("service_records"),
                                                                  QJsonArray{}}}));
    auto view = page();
    QVERIFY(view);
    view->selectRecordSection(VehicleRecordSection::record);
    auto *timeline = qobject_cast<VehicleTimelineSection *>(view->sectionContent());
    QVERIFY(timeline);
    QTRY_VERIFY(!timeline->isLoading() && view->damageStore().errorMessage());
    QVERIFY(timeline->entries().isEmpty());
    QCOMPARE(timeline->countText(), QStringLiteral("– Einträge"));
    QCOMPARE(timeline->failureLines(),
             QStringList{QStringLiteral("Schäden: ") + *view->damageStore().errorMessage()});
    QCOMPARE(timeline->bodyText(), QString());
  }

  // The documents head counts what is listed while a source is still on its way, and reads "–"
  // once one failed.
  void documentsCountWhatIsListed_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("slow");
    QTest::addColumn<QString>("line"); // the failure's line in the card
    for (bool slow : {false, true}) {
      const char *how = slow ? " slow" : " failing";
      QTest::addRow("history%s", how) << kHistory << slow << QStringLiteral("Servicehistorie: ");
      QTest::addRow("energy%s", how) << kEnergy << slow << QStringLiteral("Tanken/Laden: ");
      QTest::addRow("damages%s", how) << kDamages << slow << QStringLiteral("Schäden: ");
      QTest::addRow("documents%s", how)
          << kDocuments << slow << QStringLiteral("Fahrzeugdokumente: ");
    }
  }
  void documentsCountWhatIsListed() {
    QFETCH(QString, path);
    QFETCH(bool, slow);
    QFETCH(QString, line);
    prepare(path, slow);
    auto view = page();
    QVERIFY(view);
    view->selectRecordSection(VehicleRecordSection::documents);
    auto *documents = qobject_cast<VehicleDocumentsSection *>(view->sectionContent());
    QVERIFY(documents);
    const auto failureShown = [documents, &line] {
      for (const QString &shown : documents->errorLines())
        if (shown.startsWith(line)) return true;
      return false;
    };

    if (slow) {
      QTRY_COMPARE(m_service.heldCount(), requestsBeforeTheTab(path));
      // The other sources have come; the spinner stands beside the count of what is listed.
      QTRY_VERIFY(documents->items().size() > 0);
      if (path != kDamages) QVERIFY(documents->sourcesLoading());
      QCOMPARE(documents->countText(), documentsCountText(int(documents->items().size())));
      QVERIFY(m_service.releaseHeldTo(m_network));
    } else {
      QTRY_VERIFY(!documents->sourcesLoading() && failureShown());
      QCOMPARE(documents->countText(), QStringLiteral("– Dokumente"));
      documents->refreshAction()->click();
    }
    QTRY_VERIFY(!documents->sourcesLoading() && !view->damageStore().isLoading() &&
                documents->documentsLoadedForVehicle() && documents->errorLines().isEmpty());
    QCOMPARE(documents->countText(), documentsCountText(int(documents->items().size())));
    QVERIFY(documents->countText() != QStringLiteral("– Dokumente"));
  }
};

QTEST_MAIN(VehicleRecordCountsTest)
#include "tst_vehiclerecordcounts.moc"
