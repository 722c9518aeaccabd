#include "accounts.h"
#include "dovid/workshops/workshop.h"
#include "dovid/workshops/workshopstore.h"
#include "fakeservice.h"
#include "routes.h"
#include "support/envvalue.h"
#include "support/nostoredkey.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QtTest>

Q_DECLARE_METATYPE(fake::Response)

namespace {

QJsonObject workshopJson(qint64 id, const QString &name) {
  return QJsonObject{{"id", id},
                     {"name", name},
                     {"is_favorite", 0},
                     {"offers_service", 1},
                     {"offers_inspection", 0},
                     {"offers_tires", 0},
                     {"offers_leasing_return", 0},
                     {"vehicle_count", 0}};
}

fake::Response answer(int status, QByteArray body, int delayMs = 0) {
  fake::Response response = fake::Response::raw(status, std::move(body), "application/json");
  response.delayMs = delayMs;
  return response;
}

QByteArray listBody(const QJsonArray &workshops) {
  return QJsonDocument(QJsonObject{{"workshops", workshops}}).toJson(QJsonDocument::Compact);
}

QStringList names(const QList<Workshop> &workshops) {
  QStringList result;
  for (const Workshop &workshop : workshops)
    result << workshop.name;
  return result;
}

} // namespace

class WorkshopStoreTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  QNetworkAccessManager m_network;
  QJsonObject m_vehicles;

  qsizetype listLoads() const { return m_service.receivedFor("GET", "/api/workshops").size(); }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_service.listen());
    fake::setUpDemo(m_service);
    m_vehicles = m_service.state("vehicles");
    qputenv("TELMOKAR_API_BASE", m_service.baseUrl().toUtf8());
    fake::useDemoFleetKey(m_service);
  }
  void init() {
    m_service.state("vehicles") = m_vehicles;
    m_service.clearReceived();
  }

  void decodesTheRecord_data() {
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("all required") << QByteArray() << true;
    QTest::newRow("phone null") << QByteArray(R"("phone": null)") << true;
    QTest::newRow("flag 2") << QByteArray(R"("is_favorite": 2)") << true;
    QTest::newRow("flag as boolean") << QByteArray(R"("is_favorite": true)") << false;
    QTest::newRow("flag as text") << QByteArray(R"("offers_tires": "1")") << false;
    QTest::newRow("count missing") << QByteArray(R"("vehicle_count": null)") << false;
    QTest::newRow("name as number") << QByteArray(R"("name": 5)") << false;
    QTest::newRow("city as number") << QByteArray(R"("city": 80331)") << false;
  }
  void decodesTheRecord() {
    QFETCH(QByteArray, member);
    QFETCH(bool, decodes);
    QJsonObject object = workshopJson(3, "Autozentrum Nord");
    if (!member.isEmpty()) {
      const QJsonObject change = QJsonDocument::fromJson("{" + member + "}").object();
      for (auto it = change.begin(); it != change.end(); ++it)
        object.insert(it.key(), it.value());
    }
    const auto workshop = Workshop::fromJson(object);
    QCOMPARE(workshop.has_value(), decodes);
  }

  void loadsTheDemoWorkshopsWithTheirVehicleCounts() {
    WorkshopStore store(m_network);
    QCoro::waitFor(store.loadWorkshops());
    QVERIFY(!store.errorMessage());
    QVERIFY(!store.isLoading());
    QCOMPARE(names(store.workshops()).first(), "Autohaus Huber GmbH");
    QCOMPARE(store.workshops().first().vehicleCount, 6);
    QCOMPARE(store.workshops().first().email,
             std::optional<QString>("service@autohaus-huber.example"));
    const fake::Request sent = m_service.receivedFor("GET", "/api/workshops").first();
    QCOMPARE(sent.header("accept"), QByteArray("application/json"));
    QVERIFY(sent.header("content-type").isEmpty());
  }

  void failedLoadsEmptyTheList_data() {
    QTest::addColumn<fake::Response>("response");
    QTest::addColumn<QString>("message");
    QJsonObject bad = workshopJson(2, "B");
    bad.insert("is_favorite", true);
    QTest::newRow("one malformed workshop") << answer(200, listBody({workshopJson(1, "A"), bad}))
                                            << "Die Werkstattdaten konnten nicht gelesen werden.";
    QTest::newRow("500 without JSON") << answer(500, "<html>") << "Serverfehler 500.";
    QTest::newRow("409 with error")
        << answer(409, R"({"error": "Noch Fahrzeuge zugeordnet.", "vehicle_count": 3})")
        << "Noch Fahrzeuge zugeordnet.";
    fake::Response drop;
    drop.dropConnection = true;
    QTest::newRow("no answer") << drop << "Der TELMOKAR Server ist nicht erreichbar.";
  }
  void failedLoadsEmptyTheList() {
    QFETCH(fake::Response, response);
    QFETCH(QString, message);
    WorkshopStore store(m_network);
    QCoro::waitFor(store.loadWorkshops());
    QVERIFY(!store.workshops().isEmpty());
    m_service.scriptNext("GET", "/api/workshops", response);
    QCoro::waitFor(store.loadWorkshops());
    QCOMPARE(store.errorMessage(), std::optional<QString>(message));
    QVERIFY(store.workshops().isEmpty());
    QVERIFY(!store.isLoading());
  }

  // An older load that answers late does not replace the newer list.
  void onlyTheNewestLoadIsPublished() {
    WorkshopStore store(m_network);
    m_service.scriptNext("GET", "/api/workshops",
                         answer(200, listBody({workshopJson(1, "Alt")}), 400));
    auto older = store.loadWorkshops();
    m_service.scriptNext("GET", "/api/workshops", answer(200, listBody({workshopJson(2, "Neu")})));
    auto newer = store.loadWorkshops();
    QCoro::waitFor(std::move(newer));
    QVERIFY(store.isLoading()); // the older one still runs
    QCoro::waitFor(std::move(older));
    QVERIFY(!store.isLoading());
    QCOMPARE(names(store.workshops()), QStringList{"Neu"});
  }

  void assignsTheCompleteSetInAscendingOrder() {
    WorkshopStore store(m_network);
    QVERIFY(QCoro::waitFor(store.assignVehicles(5, {107, 102, 105})));
    const auto puts = m_service.receivedFor("PUT", "/api/workshops/5/vehicles");
    QCOMPARE(puts.size(), 1);
    QCOMPARE(puts.first().json().value("vehicle_ids").toArray(), (QJsonArray{102, 105, 107}));
    QCOMPARE(puts.first().header("content-type"), QByteArray("application/json"));
    QCOMPARE(listLoads(), 1);
    QVERIFY(!store.isSaving());
    QVERIFY(!store.errorMessage());
    QCOMPARE(store.workshops().at(4).name, "Karosserie Lechner");
    QCOMPARE(store.workshops().at(4).vehicleCount, 3);

    QVERIFY(QCoro::waitFor(store.assignVehicles(5, {})));
    QCOMPARE(m_service.receivedFor("PUT", "/api/workshops/5/vehicles").last().json(),
             (QJsonObject{{"vehicle_ids", QJsonArray()}}));
    QCOMPARE(store.workshops().at(4).vehicleCount, 0);
  }

  void failedAssignments_data() {
    QTest::addColumn<fake::Response>("response");
    QTest::addColumn<QString>("message");
    QTest::newRow("accepted without message")
        << answer(200, "{}") << "Die Fahrzeugzuordnung konnte nicht gespeichert werden.";
    QTest::newRow("refused with error")
        << answer(422, R"({"error": "Fahrzeug unbekannt."})") << "Fahrzeug unbekannt.";
    QTest::newRow("refused without JSON") << answer(404, "") << "Serverfehler 404.";
    fake::Response drop;
    drop.dropConnection = true;
    QTest::newRow("no answer") << drop << "Die Fahrzeugzuordnung konnte nicht gespeichert werden.";
  }
  void failedAssignments() {
    QFETCH(fake::Response, response);
    QFETCH(QString, message);
    WorkshopStore store(m_network);
    QCoro::waitFor(store.loadWorkshops());
    m_service.clearReceived();
    m_service.scriptNext("PUT", "/api/workshops/\\d+/vehicles", response);
    QVERIFY(!QCoro::waitFor(store.assignVehicles(1, {101})));
    QCOMPARE(store.errorMessage(), std::optional<QString>(message));
    QCOMPARE(listLoads(), 0);
    QVERIFY(!store.workshops().isEmpty());
    QVERIFY(!store.isSaving());
  }

  void withoutKeyNothingIsSent() {
    WorkshopStore store(m_network);
    QCoro::waitFor(store.loadWorkshops());
    m_service.clearReceived();
    EnvValue blank("KD_API_KEY", "  ");
    TELMOKAR_REQUIRE_NO_STORED_KEY();
    QCoro::waitFor(store.loadWorkshops());
    QCOMPARE(store.errorMessage(),
             std::optional<QString>("Der API-Schlüssel wurde nicht gesetzt."));
    QCOMPARE(store.workshops().size(), 5); // the list stays
    QVERIFY(!QCoro::waitFor(store.assignVehicles(1, {101})));
    QCOMPARE(m_service.received().size(), 0);
    QVERIFY(!store.isLoading());
    QVERIFY(!store.isSaving());
  }
};

QTEST_GUILESS_MAIN(WorkshopStoreTest)
#include "tst_workshopstore.moc"
