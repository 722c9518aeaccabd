/*
 * Checks how the document archive is loaded over HTTP, how failures are reported and how files are
 * downloaded, with a fake service in place of the real one. Each test builds its own store on the
 * shared network manager, drives its coroutines to the end and then compares the store's state
 * with the requests the service recorded. Single answers can be scripted to fail or come late.
 * Before each test the service's state, records and scripts are put back, so the tests do not
 * depend on their order.
 */
#include "accounts.h"
#include "dovid/documents/documentarchivestore.h"
#include "fakeservice.h"
#include "platform/authenticatedfiles.h"
#include "routes.h"
#include "support/envvalue.h"
#include "support/nostoredkey.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Runs an event loop until the task is done and hands out its result, so that a test reads top to
// bottom. Tasks can only be moved, hence the std::move here and at callers that hold a named task.
template <typename T> T await(QCoro::Task<T> task) {
  return QCoro::waitFor(std::move(task));
}
void await(QCoro::Task<> task) {
  QCoro::waitFor(std::move(task));
}

// A set drops repeats and order, so comparing it tells which sources occur, not how many documents
// each has.
QSet<QString> sourcesOf(const QList<UnifiedDocument> &documents) {
  QSet<QString> sources;
  for (const UnifiedDocument &document : documents)
    sources << rawValue(document.source);
  return sources;
}

} // namespace

class DocumentArchiveStoreTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  QNetworkAccessManager m_network;
  QJsonObject m_vehicles;

private Q_SLOTS:
  void initTestCase() {
    // Standard paths now point to test locations, away from the user's own data. This comes before
    // the first store is built.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(fake::serveDemoFleet(m_service));
    m_vehicles = m_service.state("vehicles");
  }
  // Runs before each test and each data row. Clearing the scripts matters because an answer
  // scripted but never fetched would otherwise go to the next test's request.
  void init() {
    m_service.state("vehicles") = m_vehicles;
    m_service.clearReceived();
    m_service.clearScripts();
    platform::AuthenticatedFileLoader::of(m_network).clear();
  }

  // The fleet's archive: every source, the newest first, at most 200.
  void loadsTheWholeArchive() {
    DocumentArchiveStore store(m_network);
    QSignalSpy loading(&store, &DocumentArchiveStore::isLoadingChanged);
    // The task starts at once and runs up to its first wait, so isLoading() is already true before
    // anything is awaited.
    QCoro::Task<> load = store.loadDocuments(std::nullopt);
    QVERIFY(store.isLoading());
    await(std::move(load));
    QVERIFY(!store.isLoading());
    // One signal for the start and one for the end; a third would mean the flag flickered.
    QCOMPARE(loading.count(), 2);
    QCOMPARE(m_service.receivedFor("GET", "/api/documents").first().query.toString(), "limit=200");
    QCOMPARE(sourcesOf(store.documents()),
             (QSet<QString>{"export", "free_document", "energy_receipt", "service_receipt",
                            "tuv_report_service", "tuv_report_legacy", "damage_photo"}));
    QVERIFY(!store.errorMessage());
    // Compares neighbours only, which is enough for a descending order. An empty document date
    // counts like a missing one: the creation time then takes its place. Equal keys may stand in
    // either order.
    for (qsizetype i = 1; i < store.documents().size(); ++i) {
      const auto key = [](const UnifiedDocument &d) {
        return d.documentDate && !d.documentDate->isEmpty() ? *d.documentDate : d.createdAt;
      };
      QVERIFY(key(store.documents()[i - 1]) >= key(store.documents()[i]));
    }
    // The energy receipt carries its figures and its own file address.
    for (const UnifiedDocument &document : store.documents()) {
      if (document.source != DocArchiveSource::energyReceipt || document.recordID != 902) continue;
      QCOMPARE(document.downloadEndpoint, "/api/energy-events/902/receipt");
      // Parsed from text because a double cannot hold 57.79 exactly.
      QCOMPARE(document.quantity, platform::Decimal::parsePlain(u"57.79"));
      QCOMPARE(document.licensePlate.has_value(), true);
    }

    DocumentArchiveStore forVehicle(m_network);
    await(forVehicle.loadDocuments(105));
    // The record still holds the request of the first store, so the newest entry is the one to
    // look at.
    QCOMPARE(m_service.receivedFor("GET", "/api/documents").last().query.toString(),
             "limit=200&vehicle_id=105");
    QVERIFY(!forVehicle.documents().isEmpty());
    for (const UnifiedDocument &document : forVehicle.documents())
      QCOMPARE(document.vehicleID, std::optional<qint64>(105));
  }

  void loadsTheAreaOverview() {
    DocumentArchiveStore store(m_network);
    await(store.loadAreas());
    QCOMPARE(m_service.receivedFor("GET", "/api/documents").first().query.toString(),
             "aggregate=areas");
    QCOMPARE(store.areas().size(), 6);
    qint64 subareas = 0, total = 0;
    // The counts of all areas together must give the length of the full list loaded below. This
    // holds only while the demo fleet has no more documents than the list's limit of 200.
    for (const DocAreaBucket &area : store.areas()) {
      subareas += area.subareas.size();
      total += area.count;
    }
    QCOMPARE(subareas, 12);
    await(store.loadDocuments(std::nullopt));
    QCOMPARE(total, store.documents().size());
  }

  void failedLoadsSayWhy_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("server text") << 500 << QByteArray(R"({"error":"Archiv gesperrt"})")
                                 << "Archiv gesperrt";
    QTest::newRow("html") << 500 << QByteArray("<html>") << "Serverfehler 500.";
    // Valid JSON with status 200 still counts as a failure when "documents" is missing, and then
    // gets the general message because there is neither an error text nor an error status to show.
    QTest::newRow("no documents") << 200 << QByteArray(R"({"areas":[]})")
                                  << "Die Dokumente konnten nicht geladen werden.";
  }
  void failedLoadsSayWhy() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    DocumentArchiveStore store(m_network);
    // A good load first, so that the empty list after the scripted answer shows that a failure
    // removes documents already held. The script serves one request; the third load therefore gets
    // a normal answer and must clear the error.
    await(store.loadDocuments(std::nullopt));
    QVERIFY(!store.documents().isEmpty());
    m_service.scriptNext("GET", "/api/documents",
                         fake::Response::raw(status, body, "application/json"));
    await(store.loadDocuments(std::nullopt));
    QVERIFY(store.documents().isEmpty());
    QCOMPARE(store.errorMessage(), std::optional<QString>(message));
    QCOMPARE(store.documentsLoadError(), std::optional<QString>(message));
    await(store.loadDocuments(std::nullopt));
    QVERIFY(!store.documentsLoadError());
  }

  void missingKeySendsNothing() {
    TELMOKAR_REQUIRE_NO_STORED_KEY();
    // A key made of a single blank counts as not set.
    EnvValue blank("KD_API_KEY", " ");
    DocumentArchiveStore store(m_network);
    // Puts a document in by hand, so that the empty list afterwards is the work of the refused
    // load.
    store.setDocuments({UnifiedDocument{}});
    await(store.loadDocuments(std::nullopt));
    QVERIFY(store.documents().isEmpty());
    QCOMPARE(store.errorMessage(),
             std::optional<QString>("Der API-Schlüssel wurde nicht gesetzt."));
    QVERIFY(m_service.received().isEmpty());
  }

  // Of two overlapping loads only the newest publishes, although the older answers last.
  void theNewestLoadWins() {
    DocumentArchiveStore store(m_network);
    fake::Response slow = fake::Response::json(
        200, QJsonObject{{"documents", QJsonArray{QJsonObject{{"source", "export"}, {"id", 1}}}}});
    slow.delayMs = 400;
    m_service.scriptNext("GET", "/api/documents", slow);
    QCoro::Task<> first = store.loadDocuments(std::nullopt);
    // Lets the first request reach the service and use up the slow answer; otherwise the second
    // load could receive it. The first answer is then due at about 400 ms, long after the second.
    QTest::qWait(50);
    QCoro::Task<> second = store.loadDocuments(105);
    QVERIFY(store.isLoading());
    await(std::move(second));
    QVERIFY(store.isLoading()); // the older one still runs
    const qsizetype newest = store.documents().size();
    // The slow answer holds exactly one document, so a list longer than one can be told apart from
    // it if the older load published after all.
    QVERIFY(newest > 1);
    await(std::move(first));
    QVERIFY(!store.isLoading());
    QCOMPARE(store.documents().size(), newest);
  }

  // A store that goes away while its load runs neither crashes nor publishes.
  void aStoreGoneMidLoadStaysQuiet() {
    fake::Response slow = fake::Response::json(200, QJsonObject{{"documents", QJsonArray{}}});
    slow.delayMs = 300;
    m_service.scriptNext("GET", "/api/documents", slow);
    auto store = std::make_unique<DocumentArchiveStore>(m_network);
    QCoro::Task<> load = store->loadDocuments(std::nullopt);
    QTest::qWait(50);
    // The store dies while the answer is still some 250 ms away. The task is held by the test, not
    // by the store, and must still come to an end when awaited.
    store.reset();
    await(std::move(load));
    QTest::qWait(400);
  }

  // An endpoint that would take the key to another host is refused without a request.
  void downloadsStayOnTheApiHost_data() {
    QTest::addColumn<QString>("endpoint");
    QTest::newRow("user info") << "@other.example/x";
    QTest::newRow("host suffix") << ".other.example/x";
    QTest::newRow("other port") << ":8443/x";
  }
  void downloadsStayOnTheApiHost() {
    QFETCH(QString, endpoint);
    DocumentArchiveStore store(m_network);
    UnifiedDocument document;
    document.downloadEndpoint = endpoint;
    const std::optional<DownloadedFile> file = await(store.downloadFile(document));
    QVERIFY(!file);
    QVERIFY(store.errorMessage());
    QVERIFY(m_service.received().isEmpty());
  }

  void downloadsTheFile() {
    DocumentArchiveStore store(m_network);
    UnifiedDocument document;
    // A download needs no earlier load: the endpoint is the only field set here.
    document.downloadEndpoint = QStringLiteral("/api/exports/62");
    const std::optional<DownloadedFile> file = await(store.downloadFile(document));
    QVERIFY(file);
    QVERIFY(file->bytes.startsWith("%PDF"));
    QCOMPARE(file->mimeType, std::optional<QString>("application/pdf"));
  }
};

// A core application without a GUI is enough, as the store needs an event loop but no widgets. The
// .moc include has to follow because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(DocumentArchiveStoreTest)
#include "tst_documentarchivestore.moc"
