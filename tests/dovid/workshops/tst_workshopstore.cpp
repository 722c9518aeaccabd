/*
 * Drives a WorkshopStore over HTTP against a fake service that the test object itself runs, and
 * checks both what the store publishes and what it sent. Demo data is set up once, and its
 * vehicles and workshops are put back before each test, so writes do not carry over. A test builds
 * its own store, may queue a scripted answer for the next matching request, waits for the
 * coroutine to finish, then compares list, error text, busy flags and recorded requests. Further
 * tests need no network: they check decoding, address and link building, and the draft's request
 * body directly.
 */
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
#include <QUrlQuery>
#include <QtTest>

// Lets a scripted answer be a column of a data table, since QTest passes column values through the
// meta-type system. It has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(fake::Response)

namespace {

// The smallest record that still decodes, as the row "all required" confirms. Text members such as
// phone and city are left out; tests add them or overwrite a member by inserting the same key
// again.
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

// A delay above zero holds the answer back, which lets a later request be answered before an
// earlier one.
fake::Response answer(int status, QByteArray body, int delayMs = 0) {
  fake::Response response = fake::Response::raw(status, std::move(body), "application/json");
  response.delayMs = delayMs;
  return response;
}

// The list travels inside an object under "workshops", not as a bare array.
QByteArray listBody(const QJsonArray &workshops) {
  return QJsonDocument(QJsonObject{{"workshops", workshops}}).toJson(QJsonDocument::Compact);
}

// Keeps the order of the list, so first() and last() on the result speak about list positions.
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
  // Shared by the stores of all tests. As a member it outlives them, because a store is local to
  // its test function.
  QNetworkAccessManager m_network;
  // Copies of the demo state, taken once after setup and written back by init().
  QJsonObject m_vehicles;
  QJsonObject m_workshops;

  // Counts list requests since the last clearReceived(). Tests use it to tell whether a write was
  // followed by a reload.
  qsizetype listLoads() const { return m_service.receivedFor("GET", "/api/workshops").size(); }

private Q_SLOTS:
  // The order matters: the service listens before its address is read, and the demo data is in
  // place before the copies are taken, or init() would restore an empty state. Test mode keeps
  // QStandardPaths away from the user's real directories. If listen() fails, QTest runs none of
  // the tests.
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_service.listen());
    fake::setUpDemo(m_service);
    m_vehicles = m_service.state("vehicles");
    m_workshops = m_service.state("workshops");
    qputenv("TELMOKAR_API_BASE", m_service.baseUrl().toUtf8());
    fake::useDemoFleetKey(m_service);
  }
  // QTest calls this before each test function and again before each data row. Without it, a
  // workshop created in one test, an unused script or an old request would distort the counts and
  // positions checked in the next.
  void init() {
    m_service.state("vehicles") = m_vehicles;
    m_service.state("workshops") = m_workshops;
    m_service.clearScripts();
    m_service.clearReceived();
  }

  // Each row patches one member of the minimal record. Flags must be JSON numbers but are not
  // limited to 0 and 1: 2 decodes, while true and "1" do not.
  void decodesTheRecord_data() {
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("all required") << QByteArray() << true;
    QTest::newRow("phone null") << QByteArray(R"("phone": null)") << true;
    QTest::newRow("flag 2") << QByteArray(R"("is_favorite": 2)") << true;
    QTest::newRow("flag as boolean") << QByteArray(R"("is_favorite": true)") << false;
    QTest::newRow("flag as text") << QByteArray(R"("offers_tires": "1")") << false;
    // The key is present with a null value. A required number refuses null, whereas the optional
    // phone accepts it.
    QTest::newRow("count missing") << QByteArray(R"("vehicle_count": null)") << false;
    QTest::newRow("name as number") << QByteArray(R"("name": 5)") << false;
    QTest::newRow("city as number") << QByteArray(R"("city": 80331)") << false;
  }
  void decodesTheRecord() {
    QFETCH(QByteArray, member);
    QFETCH(bool, decodes);
    QJsonObject object = workshopJson(3, "Autozentrum Nord");
    if (!member.isEmpty()) {
      // The braces turn the fragment into an object: "is_favorite": 2 becomes {"is_favorite": 2},
      // whose value then replaces the 0 of the base record.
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
    // A GET carries no body, so it must not announce a content type.
    QVERIFY(sent.header("content-type").isEmpty());
  }

  // One undecodable workshop rejects the whole answer, even though "A" beside it is valid. For an
  // error status, the service's own "error" text is preferred; without it the message falls back
  // to the status number.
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
    // The first load has to fill the list, otherwise its being empty after the failure would prove
    // nothing. The script is queued after that load, since it would otherwise be used up there.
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
    // "Alt" is held back for 400 ms while "Neu" comes at once, so the answers arrive in the
    // reverse order of the requests. The test relies on scripts being handed out in the order they
    // were queued.
    WorkshopStore store(m_network);
    m_service.scriptNext("GET", "/api/workshops",
                         answer(200, listBody({workshopJson(1, "Alt")}), 400));
    // The task is kept in a variable and not awaited yet. A QCoro task starts running when it is
    // called, so both loads are under way together.
    auto older = store.loadWorkshops();
    m_service.scriptNext("GET", "/api/workshops", answer(200, listBody({workshopJson(2, "Neu")})));
    auto newer = store.loadWorkshops();
    // Waiting for the newer load first shows that isLoading() covers any load still running, not
    // just the latest. The names are compared after the older one has also finished, when its
    // answer has had its chance to overwrite the list.
    QCoro::waitFor(std::move(newer));
    QVERIFY(store.isLoading()); // the older one still runs
    QCoro::waitFor(std::move(older));
    QVERIFY(!store.isLoading());
    QCOMPARE(names(store.workshops()), QStringList{"Neu"});
  }

  // The ids go in as 107, 102, 105 and must go out as 102, 105, 107. Nothing is loaded beforehand,
  // so the single list request counted here is the reload made by the assignment itself, and the
  // new count of 3 comes from it.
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

    // The request replaces the assigned set rather than adding to it. An empty set is therefore
    // valid: it is sent as an empty array, not left out, and takes the count from 3 to 0.
    QVERIFY(QCoro::waitFor(store.assignVehicles(5, {})));
    QCOMPARE(m_service.receivedFor("PUT", "/api/workshops/5/vehicles").last().json(),
             (QJsonObject{{"vehicle_ids", QJsonArray()}}));
    QCOMPARE(store.workshops().at(4).vehicleCount, 0);
  }

  // Status 200 alone is not success: an answer of {} without a message counts as a failed
  // assignment. A dropped connection gives the text for this operation, not the "not reachable"
  // text that a failed load shows.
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
    // Drops the record of the load above, so a count of 0 below means that the failed assignment
    // started no reload.
    m_service.clearReceived();
    m_service.scriptNext("PUT", "/api/workshops/\\d+/vehicles", response);
    QVERIFY(!QCoro::waitFor(store.assignVehicles(1, {101})));
    QCOMPARE(store.errorMessage(), std::optional<QString>(message));
    QCOMPARE(listLoads(), 0);
    // A failed write keeps the list on display, unlike a failed load, which empties it.
    QVERIFY(!store.workshops().isEmpty());
    QVERIFY(!store.isSaving());
  }

  void addressAndLinks_data() {
    QTest::addColumn<QJsonObject>("members");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("phone"); // empty: no link, likewise below
    QTest::addColumn<QString>("mail");
    QTest::addColumn<QString>("website");
    QTest::addColumn<bool>("hasMap");
    QTest::newRow("all filled") << QJsonObject{{"street", " Hauptstr. 1 "},
                                               {"postal_code", "80331"},
                                               {"city", "München"},
                                               {"phone", "+49 (89) 12/34-5"},
                                               {"email", "  info@werk.example "},
                                               {"website", " www.werk.example "}}
                                << "Hauptstr. 1, 80331 München"
                                << "tel:+498912345"
                                << "mailto:info@werk.example"
                                << "https://www.werk.example" << true;
    QTest::newRow("city alone") << QJsonObject{{"city", "Dachau"}} << "Dachau"
                                << ""
                                << ""
                                << "" << true;
    QTest::newRow("postal code without city, blank street")
        << QJsonObject{{"street", "   "}, {"postal_code", "85221"}} << "85221"
        << ""
        << ""
        << "" << true;
    QTest::newRow("street with blank postal code")
        << QJsonObject{{"street", "Ring 4"}, {"postal_code", "  "}} << "Ring 4"
        << ""
        << ""
        << "" << true;
    // Tab and line break count as blank too. "Zentrale" contains no digit, so there is nothing to
    // dial and no phone link.
    QTest::newRow("blanks only") << QJsonObject{{"street", " "},  {"postal_code", "\t"},
                                                {"city", "\n"},   {"phone", "Zentrale"},
                                                {"email", "   "}, {"website", "  "}}
                                 << "Nicht hinterlegt"
                                 << ""
                                 << ""
                                 << "" << false;
    // A city that reads exactly like the placeholder gives no map link, just as a missing address
    // does.
    QTest::newRow("address reading the placeholder")
        << QJsonObject{{"city", "Nicht hinterlegt"}} << "Nicht hinterlegt"
        << ""
        << ""
        << "" << false;
    QTest::newRow("website with its own scheme")
        << QJsonObject{{"website", "http://alt.example/werkstatt"}} << "Nicht hinterlegt"
        << ""
        << ""
        << "http://alt.example/werkstatt" << false;
    // This and the next two rows fix which schemes may become links: http is kept as given above,
    // while javascript, file and steam yield no URL at all. Having "://" in the text is not
    // enough.
    QTest::newRow("javascript website is no link")
        << QJsonObject{{"website", "javascript:alert(1)"}} << "Nicht hinterlegt"
        << ""
        << ""
        << "" << false;
    QTest::newRow("file website is no link")
        << QJsonObject{{"website", "file:///etc/passwd"}} << "Nicht hinterlegt"
        << ""
        << ""
        << "" << false;
    QTest::newRow("custom handler is no link")
        << QJsonObject{{"website", "steam://run/1"}} << "Nicht hinterlegt"
        << ""
        << ""
        << "" << false;
    // The question mark must come out as %3F. Left as it is, it would end the address and start
    // the mail's header fields; the "&" and "=" behind it have no such meaning while they belong
    // to the address.
    QTest::newRow("mail address cannot add a subject")
        << QJsonObject{{"email", "a@b.example?subject=x&cc=c@d.example"}} << "Nicht hinterlegt"
        << ""
        << "mailto:a@b.example%3Fsubject=x&cc=c@d.example"
        << "" << false;
  }
  void addressAndLinks() {
    QFETCH(QJsonObject, members);
    QFETCH(QString, address);
    QFETCH(QString, phone);
    QFETCH(QString, mail);
    QFETCH(QString, website);
    QFETCH(bool, hasMap);
    QJsonObject object = workshopJson(1, "W");
    for (auto it = members.begin(); it != members.end(); ++it)
      object.insert(it.key(), it.value());
    const auto workshop = Workshop::fromJson(object);
    QVERIFY(workshop);
    QCOMPARE(workshop->addressText(), address);
    // Maps a missing link to an empty string, which equals the empty column of the table. The
    // fully encoded form is needed to see escapes such as %3F.
    const auto text = [](const std::optional<QUrl> &url) {
      return url ? url->toString(QUrl::FullyEncoded) : QString();
    };
    QCOMPARE(text(workshop->phoneURL()), phone);
    QCOMPARE(text(workshop->mailURL()), mail);
    QCOMPARE(text(workshop->websiteURL()), website);
    QCOMPARE(workshop->mapsURL().has_value(), hasMap);
    // The link is dereferenced only where one is expected. Its query must hold exactly one item,
    // q, which decodes to the same text that addressText() shows.
    if (hasMap) {
      const QUrl map = *workshop->mapsURL();
      QCOMPARE(map.path(), "/");
      QCOMPARE(QUrlQuery(map).queryItems(QUrl::FullyDecoded),
               (QList<std::pair<QString, QString>>{{"q", address}}));
    }
  }

  // An address with "&", "#" and "+" stays one query value.
  void mapLinkKeepsTheAddressWhole() {
    // Unescaped, "&" would split the query into two items, "#" would begin a fragment, and "+" is
    // often read as a space. One decoded pair and an empty fragment rule all of that out.
    QJsonObject object = workshopJson(1, "W");
    object.insert("street", "Müller & Söhne #2 + Hof");
    const QUrl map = *Workshop::fromJson(object)->mapsURL();
    QCOMPARE(map.scheme(), "https");
    QCOMPARE(QUrlQuery(map).queryItems(QUrl::FullyDecoded),
             (QList<std::pair<QString, QString>>{{"q", "Müller & Söhne #2 + Hof"}}));
    QVERIFY(map.fragment().isEmpty());
  }

  // An empty draft still sends its full set of members: 9 empty texts and 5 zeros make up the 14,
  // leaving room for neither null nor a boolean. A flag sent as true or false would fail the
  // isDouble() check.
  void draftBody() {
    const QJsonObject empty = WorkshopDraft{}.requestBody();
    QCOMPARE(empty.size(), 14);
    int texts = 0, zeros = 0;
    for (auto it = empty.begin(); it != empty.end(); ++it) {
      if (it.value().isString() && it.value().toString().isEmpty()) ++texts;
      if (it.value().isDouble() && it.value().toInteger() == 0) ++zeros;
    }
    QCOMPARE(texts, 9);
    QCOMPARE(zeros, 5);

    WorkshopDraft draft;
    // Surrounding white space is removed when the body is built, including the line break after
    // the website. Flags set to true turn into the number 1.
    draft.name = "  Neu  ";
    draft.website = " www.neu.example\n";
    draft.isFavorite = true;
    draft.offersTires = true;
    const QJsonObject body = draft.requestBody();
    QCOMPARE(body.value("name"), QJsonValue("Neu"));
    QCOMPARE(body.value("website"), QJsonValue("www.neu.example"));
    QCOMPARE(body.value("is_favorite"), QJsonValue(1));
    QCOMPARE(body.value("offers_tires"), QJsonValue(1));
    QCOMPARE(body.value("offers_service"), QJsonValue(0));
  }

  // Follows one workshop through its whole life, with the id returned by create() used for the
  // change and the deletion. The store never loads by request here; the list it is checked against
  // comes from the reload after each write.
  void createsChangesAndDeletes() {
    WorkshopStore store(m_network);
    WorkshopDraft draft;
    draft.name = " Reifen Meier ";
    draft.city = "Freising";
    draft.offersTires = true;
    const auto id = QCoro::waitFor(store.create(draft));
    QVERIFY(id);
    const fake::Request post = m_service.receivedFor("POST", "/api/workshops").last();
    QCOMPARE(post.header("content-type"), QByteArray("application/json"));
    QCOMPARE(post.json().value("name"), QJsonValue("Reifen Meier"));
    // A text the draft leaves unset is sent as an empty string, not omitted.
    QCOMPARE(post.json().value("contact_person"), QJsonValue(""));
    QCOMPARE(names(store.workshops()).last(), "Reifen Meier");
    QCOMPARE(store.workshops().last().id, *id);
    QVERIFY(!store.isSaving());

    // The same draft is changed and sent again, so city and tire flag go along with the new name.
    draft.name = "Reifen Meier GmbH";
    draft.isFavorite = true;
    QVERIFY(QCoro::waitFor(store.update(*id, draft)));
    QCOMPARE(m_service.receivedFor("PUT", QString("/api/workshops/%1").arg(*id)).size(), 1);
    QCOMPARE(store.workshops().last().name, "Reifen Meier GmbH");
    QCOMPARE(store.workshops().last().isFavorite, 1);

    QVERIFY(QCoro::waitFor(store.deleteWorkshop(*id)));
    const fake::Request remove =
        m_service.receivedFor("DELETE", QString("/api/workshops/%1").arg(*id)).last();
    // The deletion is identified by its path alone, so it has neither a body nor a content type.
    QVERIFY(remove.header("content-type").isEmpty());
    QVERIFY(remove.body.isEmpty());
    QVERIFY(!names(store.workshops()).contains("Reifen Meier GmbH"));
    QVERIFY(!store.errorMessage());
  }

  // The service keeps a workshop that still has vehicles, and says why.
  void refusedDeletionShowsTheServiceText() {
    WorkshopStore store(m_network);
    QCoro::waitFor(store.loadWorkshops());
    const qsizetype before = store.workshops().size();
    m_service.clearReceived();
    QVERIFY(!QCoro::waitFor(store.deleteWorkshop(1))); // six vehicles
    QCOMPARE(store.errorMessage(),
             std::optional<QString>("Der Werkstatt sind noch Fahrzeuge zugeordnet."));
    QCOMPARE(store.workshops().size(), before);
    QCOMPARE(listLoads(), 0);
    // Listed without vehicles, still refused.
    QCOMPARE(store.workshops().at(4).vehicleCount, 0);
    // The vehicle count in the list does not settle whether a deletion goes through; the service's
    // answer does. Here the list says 0, and the refusal text still has to reach the user.
    QVERIFY(!QCoro::waitFor(store.deleteWorkshop(store.workshops().at(4).id)));
    QCOMPARE(store.errorMessage(),
             std::optional<QString>("Der Werkstatt sind noch Fahrzeuge zugeordnet."));
  }

  // An accepted write must also be confirmed in its body: a change needs a message, and a creation
  // needs an id, so "message": "ok" is not enough for it. Error texts that are empty or blank are
  // treated as missing and give way to the status number.
  void failedWrites_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<fake::Response>("response");
    QTest::addColumn<QString>("message");
    QTest::newRow("change accepted without message")
        << "update" << answer(200, "{}") << "Die Änderungen konnten nicht gespeichert werden.";
    QTest::newRow("creation without id") << "create" << answer(201, R"({"message": "ok"})")
                                         << "Die Werkstatt konnte nicht gespeichert werden.";
    QTest::newRow("deletion not answered")
        << "delete" << answer(200, "kaputt") << "Die Werkstatt konnte nicht gelöscht werden.";
    QTest::newRow("duplicate name")
        << "create" << answer(409, R"({"error": "Name vergeben."})") << "Name vergeben.";
    QTest::newRow("empty refusal text")
        << "delete" << answer(409, R"({"error": "", "vehicle_count": 2})") << "Serverfehler 409.";
    QTest::newRow("blank refusal text")
        << "update" << answer(422, R"({"error": "  \n"})") << "Serverfehler 422.";
    fake::Response drop;
    drop.dropConnection = true;
    QTest::newRow("no answer to a change")
        << "update" << drop << "Die Änderungen konnten nicht gespeichert werden.";
  }
  void failedWrites() {
    QFETCH(QString, operation);
    QFETCH(fake::Response, response);
    QFETCH(QString, message);
    WorkshopStore store(m_network);
    QCoro::waitFor(store.loadWorkshops());
    // A copy of the whole list, compared below, so a failed write may not alter a single workshop,
    // not just keep the number of them.
    const QList<Workshop> before = store.workshops();
    m_service.clearReceived();
    WorkshopDraft draft;
    draft.name = "X";
    // Starts as true, so the check below can pass only if the chosen operation really reported
    // failure.
    bool ok = true;
    if (operation == "create") {
      m_service.scriptNext("POST", "/api/workshops", response);
      // create() returns an optional id, while the other two return a bool; both are reduced to
      // one flag.
      ok = QCoro::waitFor(store.create(draft)).has_value();
    } else if (operation == "update") {
      m_service.scriptNext("PUT", "/api/workshops/\\d+", response);
      ok = QCoro::waitFor(store.update(5, draft));
    } else {
      m_service.scriptNext("DELETE", "/api/workshops/\\d+", response);
      ok = QCoro::waitFor(store.deleteWorkshop(5));
    }
    QVERIFY(!ok);
    QCOMPARE(store.errorMessage(), std::optional<QString>(message));
    QCOMPARE(store.workshops(), before);
    QCOMPARE(listLoads(), 0);
    QVERIFY(!store.isSaving());
  }

  // The write counts, even when the reload after it fails.
  void creationSurvivesAFailedReload() {
    // No load comes first, so the scripted 500 meets the reload that create() starts. The id is
    // still returned although an error text is set and the list is empty: callers must judge the
    // write by the return value, not by errorMessage().
    WorkshopStore store(m_network);
    m_service.scriptNext("GET", "/api/workshops", answer(500, "<html>"));
    WorkshopDraft draft;
    draft.name = "Spät geladen";
    const auto id = QCoro::waitFor(store.create(draft));
    QVERIFY(id);
    QVERIFY(store.workshops().isEmpty());
    QCOMPARE(store.errorMessage(), std::optional<QString>("Serverfehler 500."));
    QVERIFY(!store.isSaving());
  }

  void withoutKeyNothingIsSent() {
    WorkshopStore store(m_network);
    // Runs while the key is still set, to have five workshops in the list before the key is taken
    // away.
    QCoro::waitFor(store.loadWorkshops());
    m_service.clearReceived();
    // A key of blanks counts as no key. The variable must stay in scope until the end of the test,
    // so it is named rather than a temporary.
    EnvValue blank("KD_API_KEY", "  ");
    TELMOKAR_REQUIRE_NO_STORED_KEY();
    QCoro::waitFor(store.loadWorkshops());
    QCOMPARE(store.errorMessage(),
             std::optional<QString>("Der API-Schlüssel wurde nicht gesetzt."));
    QCOMPARE(store.workshops().size(), 5); // the list stays
    QVERIFY(!QCoro::waitFor(store.assignVehicles(1, {101})));
    // Covers requests of any kind: both the load and the assignment have to stop before sending.
    // Unlike a load that fails at the service, this one leaves the list alone.
    QCOMPARE(m_service.received().size(), 0);
    QVERIFY(!store.isLoading());
    QVERIFY(!store.isSaving());
  }
};

// Provides a main() with an event loop but no GUI, which the network requests and the coroutines
// need. The moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(WorkshopStoreTest)
#include "tst_workshopstore.moc"
