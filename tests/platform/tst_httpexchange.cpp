// The one request road over real loopback HTTP: where a key may travel, how a request ends,
// and what the cache does.
#include "fakeservice.h"
#include "platform/apibase.h"
#include "platform/httpexchange.h"
#include "platform/networkaccess.h"
#include "platform/serviceconnection.h"
#include "support/scribblefreedmemory.h"
#include "tools/client/toolsapi.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>
#include <chrono>
#include <memory>

using namespace std::chrono_literals;

// Lets a whole scripted answer be a column in a test table.
Q_DECLARE_METATYPE(fake::Response)

namespace {

// The key and the tools token differ, so a test can tell from the received header which of them
// travelled.
const QString kKey = QStringLiteral("tk_web_geheim-0123456789");
const QString kToolsToken = QStringLiteral("tk_tools_geheim-0123456789");

// Any name other than "tools" gives the shared access, so a misspelt name in a row would quietly
// test the shared one.
QNetworkAccessManager &access(const QString &name) {
  return name == QLatin1String("tools") ? platform::toolsNetworkAccess()
                                        : platform::sharedNetworkAccess();
}

// The usual starting point of a request. The URL leads to the local service only after
// initTestCase has set TELMOKAR_API_BASE, so this must not be called earlier.
platform::HttpRequest get(const QString &path) {
  platform::HttpRequest request;
  request.url = platform::apiUrl(path);
  request.apiKey = kKey;
  request.timeout = 5s;
  return request;
}

// Runs an event loop until the request has ended, so timers and sockets keep working meanwhile.
// With no owner given, nothing but the road itself can end the request.
platform::HttpResult sendAndWait(QNetworkAccessManager &network, platform::HttpRequest request,
                                 QObject *owner = nullptr) {
  return QCoro::waitFor(platform::send(network, std::move(request), owner));
}

// Awaits the request, then deletes its owner at once, as a store lets go of a request's own
// owner as soon as its answer is in.
QCoro::Task<platform::HttpResult> sendThenDeleteOwner(platform::HttpRequest request,
                                                      QObject *owner) {
  platform::HttpResult result =
      co_await platform::send(platform::sharedNetworkAccess(), std::move(request), owner);
  // Runs in the code that the finished request resumes. The result is already a local value, so it
  // survives the owner.
  delete owner;
  co_return result;
}

// Holds a store-like owner of requests and lets go of it in its own destructor, before its
// QObject part clears the guards that point at it.
class Holder : public QObject {
public:
  Holder() : store(new QObject(this)) {}
  // The store is also a child of the holder. Deleting it here removes it from the children first,
  // so ~QObject does not delete it again; what matters is that it goes while the holder's
  // QPointers are still set.
  ~Holder() override { delete store; }
  QObject *store;
};

// Starts at once and runs up to the co_await. The references to the two results are used after
// that, so the caller's variables must outlive the request; the holder reference is used only
// before it.
QCoro::Task<> awaitInHolder(Holder &holder, std::optional<bool> &holderGoneAtResume,
                            std::optional<platform::HttpResult> &result) {
  QPointer<Holder> self(&holder);
  platform::HttpRequest request = get(QStringLiteral("/api/echo"));
  platform::HttpResult answer =
      co_await platform::send(platform::sharedNetworkAccess(), std::move(request), holder.store);
  // The guard is null only once the holder's QObject part has been destroyed. A false here means
  // the caller was resumed in the middle of the destructor.
  holderGoneAtResume = self.isNull();
  // Set last, so a test that sees a result can rely on holderGoneAtResume being set too.
  result = std::move(answer);
}

// An answer the service keeps back until releaseHeld(), so the request can only end in some other
// way.
fake::Response heldAnswer() {
  fake::Response answer = fake::Response::json(200, QJsonObject{});
  answer.held = true;
  return answer;
}

} // namespace

// The tests share two local services, the process environment and the two network accesses. What
// one test leaves in the cache or in the lists of received requests is cleared by init() before
// the next.
class HttpExchangeTest : public QObject {
  Q_OBJECT

  fake::Service m_api;
  fake::Service m_elsewhere; // another origin: the same host on another port

  // The path depends on the test mode and on the organization and application names, so it is
  // right only after initTestCase has set them.
  static QString cacheFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("network"));
  }
  QByteArray elsewhereUrl(const char *path) const {
    return (m_elsewhere.baseUrl() + path).toUtf8();
  }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("TELMOKAR-Test"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_httpexchange"));
    // A cache folder left open (by an older version, or another program) is closed on first use.
    QVERIFY(QDir().mkpath(cacheFolder()));
    // Readable by group and others on purpose; sharedCacheIsPrivateAndClearable later expects
    // those rights to be gone. This has to happen before the shared access is first used.
    QVERIFY(QFile::setPermissions(
        cacheFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                           QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    QVERIFY(m_api.listen());
    QVERIFY(m_elsewhere.listen());
    // Both services must be listening by now, because the base URL contains the port.
    qputenv("TELMOKAR_API_BASE", m_api.baseUrl().toUtf8());

    const auto ok = [](const fake::Request &) {
      return fake::Response::json(200, QJsonObject{{QStringLiteral("ok"), true}});
    };
    m_api.route("GET", QStringLiteral("/api/echo"), ok);
    m_api.route("POST", QStringLiteral("/api/echo"), ok);
    m_api.route("PUT", QStringLiteral("/api/echo"), ok);
    // The answer that may be cached: it stays fresh for 60 seconds, longer than a test that asks
    // for it twice.
    m_api.route("GET", QStringLiteral("/api/fresh"), [](const fake::Request &) {
      return fake::Response::json(200, QJsonObject{{QStringLiteral("ok"), true}})
          .withHeader("Cache-Control", "max-age=60");
    });
    // The foreign address would really answer, so a redirect followed by mistake shows up as a
    // received request and not just as an error.
    m_elsewhere.route("GET", QStringLiteral("/landing"), ok);
  }

  // Qt Test calls this before each row as well as each test. Otherwise a cached answer could stand
  // in for a request, and the counts of received requests would add up across rows.
  void init() {
    platform::clearSharedNetworkCache();
    m_api.clearReceived();
    m_elsewhere.clearReceived();
  }

  // A redirect to another origin is not followed, so neither the fleet key nor a tools token
  // reaches it: the road's own rule, and the rule of each network access for any request.
  void redirectElsewhereCarriesNoKey_data() {
    QTest::addColumn<QString>("network");
    // False sends the request with the plain network access, to show that the access refuses the
    // redirect without the road's help.
    QTest::addColumn<bool>("throughRoad");
    QTest::addColumn<int>("status");
    QTest::newRow("shared, road, 302") << QStringLiteral("shared") << true << 302;
    QTest::newRow("shared, road, 307") << QStringLiteral("shared") << true << 307;
    QTest::newRow("tools, road, 302") << QStringLiteral("tools") << true << 302;
    QTest::newRow("tools, road, 308") << QStringLiteral("tools") << true << 308;
    QTest::newRow("shared access itself") << QStringLiteral("shared") << false << 302;
    QTest::newRow("tools access itself") << QStringLiteral("tools") << false << 302;
  }
  void redirectElsewhereCarriesNoKey() {
    QFETCH(QString, network);
    QFETCH(bool, throughRoad);
    QFETCH(int, status);
    // Scripted for the next request only, so it must be set up before the request goes out.
    m_api.scriptNext("GET", QStringLiteral("/api/moved"),
                     fake::Response::redirect(status, elsewhereUrl("/landing")));

    if (throughRoad) {
      const platform::HttpResult result =
          sendAndWait(access(network), get(QStringLiteral("/api/moved")));
      QVERIFY(!result.isSuccess());
      QCOMPARE(result.transportError, QNetworkReply::InsecureRedirectError);
    } else {
      // A request built without the road still keeps to the access's own redirect rule.
      QNetworkRequest request(platform::apiUrl(QStringLiteral("/api/moved")));
      request.setRawHeader("X-API-Key", kKey.toUtf8());
      std::unique_ptr<QNetworkReply> reply(access(network).get(request));
      // The spy can be attached after get(), because the reply finishes only once the event loop
      // runs inside wait().
      QSignalSpy finished(reply.get(), &QNetworkReply::finished);
      QVERIFY(finished.wait(5000));
      QCOMPARE(reply->error(), QNetworkReply::InsecureRedirectError);
    }
    QCOMPARE(m_api.receivedFor("GET", QStringLiteral("/api/moved")).size(), 1);
    // The first request did carry the key; without this check, an empty list elsewhere could
    // simply mean that no key was ever sent.
    QCOMPARE(m_api.received().first().apiKey(), kKey);
    // Gives a stray second request time to arrive before its absence is checked.
    QTest::qWait(100);
    QVERIFY(m_elsewhere.received().isEmpty());
  }

  // A 401 to a request that carried the current fleet key tells the fleet product that its
  // session has ended; another key's 401, or another refusal, does not.
  void refusedFleetKeyIsReported_data() {
    QTest::addColumn<QString>("sent");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("reports");
    QTest::newRow("current key, 401") << kKey << 401 << 1;
    // Blanks and a line end around the key do not make it another key, so the refusal is still
    // reported.
    QTest::newRow("current key with blanks, 401") << QStringLiteral(" %1\n").arg(kKey) << 401 << 1;
    QTest::newRow("tools token, 401") << kToolsToken << 401 << 0;
    QTest::newRow("no key, 401") << QString() << 401 << 0;
    QTest::newRow("current key, 403") << kKey << 403 << 0;
    QTest::newRow("current key, 500") << kKey << 500 << 0;
  }
  void refusedFleetKeyIsReported() {
    QFETCH(QString, sent);
    QFETCH(int, status);
    QFETCH(int, reports);
    // Makes kKey the current fleet key, so the rows differ only in the key they send and the
    // status they get.
    qputenv("KD_API_KEY", kKey.toUtf8());
    // The spy has to exist before the request is sent, or a report made while waiting would be
    // missed.
    QSignalSpy refused(&platform::ServiceConnection::instance(),
                       &platform::ServiceConnection::fleetKeyRefused);
    m_api.scriptNext("GET", QStringLiteral("/api/echo"),
                     fake::Response::error(status, QStringLiteral("nein")));
    platform::HttpRequest request = get(QStringLiteral("/api/echo"));
    request.apiKey = sent;
    const platform::HttpResult result = sendAndWait(platform::sharedNetworkAccess(), request);
    QCOMPARE(result.status, status);
    QCOMPARE(refused.size(), reports);
    qunsetenv("KD_API_KEY");
  }

  void toolsTokenStaysWithTheApiHost() {
    m_api.scriptNext("GET", QStringLiteral("/tools/v1/konto"),
                     fake::Response::redirect(302, elsewhereUrl("/landing")));
    // The same rule seen through the tools client, which builds its own request and takes the
    // token as an argument.
    const ToolsAPI api(QUrl(m_api.baseUrl()), kToolsToken, platform::toolsNetworkAccess());
    const auto konto = QCoro::waitFor(api.konto());
    QVERIFY(!konto);
    // The refused redirect reaches the client's caller as a connection error, not as an answer
    // with status 302.
    QCOMPARE(konto.error().art, ToolsAPIFehler::Art::keineVerbindung);
    const auto asked = m_api.receivedFor("GET", QStringLiteral("/tools/v1/konto"));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().apiKey(), kToolsToken);
    QTest::qWait(100);
    QVERIFY(m_elsewhere.received().isEmpty());
  }

  // Within the origin a redirect is followed once, with the key; 303 (and 301/302 after a
  // POST) ask again with GET, 307 and 308 repeat the request with its body. Each case runs a
  // few times: a relative "Location" once made the request go out twice.
  void redirectOnTheSameOriginIsFollowed_data() {
    QTest::addColumn<QString>("network");
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<int>("status");
    // Whether "Location" holds a full address or only a path; both must lead to the same place.
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<QByteArray>("arrivingVerb");
    QTest::newRow("shared, GET 302, path")
        << QStringLiteral("shared") << QByteArray("GET") << 302 << false << QByteArray("GET");
    QTest::newRow("shared, GET 301, address")
        << QStringLiteral("shared") << QByteArray("GET") << 301 << true << QByteArray("GET");
    QTest::newRow("tools, GET 302, path")
        << QStringLiteral("tools") << QByteArray("GET") << 302 << false << QByteArray("GET");
    QTest::newRow("shared, POST 303")
        << QStringLiteral("shared") << QByteArray("POST") << 303 << false << QByteArray("GET");
    QTest::newRow("shared, POST 302")
        << QStringLiteral("shared") << QByteArray("POST") << 302 << true << QByteArray("GET");
    QTest::newRow("shared, POST 307")
        << QStringLiteral("shared") << QByteArray("POST") << 307 << false << QByteArray("POST");
    QTest::newRow("tools, PUT 308")
        << QStringLiteral("tools") << QByteArray("PUT") << 308 << false << QByteArray("PUT");
  }
  void redirectOnTheSameOriginIsFollowed() {
    QFETCH(QString, network);
    QFETCH(QByteArray, verb);
    QFETCH(int, status);
    QFETCH(bool, absolute);
    QFETCH(QByteArray, arrivingVerb);
    const QByteArray target =
        absolute ? (m_api.baseUrl() + QStringLiteral("/api/echo")).toUtf8() : "/api/echo";
    const QJsonObject sent{{QStringLiteral("name"), QStringLiteral("Bohrer")}};

    for (int round = 0; round < 5; ++round) {
      // Cleared in each round, because the count of two below is meant for one round.
      m_api.clearReceived();
      m_api.scriptNext(verb, QStringLiteral("/api/moved"),
                       fake::Response::redirect(status, target));
      platform::HttpRequest request = get(QStringLiteral("/api/moved"));
      request.verb = verb;
      // A GET goes out without a body, so only the other verbs have one that a 307 or 308 could
      // repeat.
      if (verb != "GET") request.withJson(sent);

      const platform::HttpResult result = sendAndWait(access(network), request);
      QCOMPARE(result.status, 200);
      QCOMPARE(platform::jsonObjectOrEmpty(result.body).value(QStringLiteral("ok")).toBool(), true);
      // Exactly two arrivals: the moved address and its target. A third would be the request going
      // out twice.
      QCOMPARE(m_api.received().size(), 2);
      const fake::Request &arrived = m_api.received().last();
      QCOMPARE(arrived.method, arrivingVerb);
      QCOMPARE(arrived.path, QStringLiteral("/api/echo"));
      QCOMPARE(arrived.apiKey(), kKey);
      if (arrivingVerb == "GET") {
        QVERIFY(arrived.body.isEmpty());
      } else {
        // A repeated request must bring its content type along with its body, or the service could
        // not tell that it is JSON.
        QCOMPARE(arrived.json(), sent);
        QCOMPARE(arrived.header("content-type"), QByteArray("application/json"));
      }
    }
  }

  void endlessRedirectsEnd() {
    // A permanent route instead of a scripted answer, since every round of the circle needs its
    // redirect.
    m_api.route("GET", QStringLiteral("/api/circle"),
                [](const fake::Request &) { return fake::Response::redirect(302, "/api/circle"); });
    const platform::HttpResult result =
        sendAndWait(platform::sharedNetworkAccess(), get(QStringLiteral("/api/circle")));
    QVERIFY(!result.isHttpAnswer());
    QCOMPARE(result.transportError, QNetworkReply::TooManyRedirectsError);
    // More than one arrival shows that redirects were followed at all; the upper bound shows that
    // they were given up after a limited number.
    QVERIFY(m_api.received().size() > 1);
    QVERIFY(m_api.received().size() <= 20);
  }

  // The time-out is the road's own end of a request, never mistaken for a cancel.
  void timeOutIsNotACancel() {
    fake::Response slow = fake::Response::json(200, QJsonObject{});
    slow.delayMs = 1500;
    m_api.scriptNext("GET", QStringLiteral("/api/echo"), slow);
    platform::HttpRequest request = get(QStringLiteral("/api/echo"));
    // Far below the service's 1500 ms delay, so the time-out is certain to come before the answer.
    request.timeout = 200ms;
    // The owner lives through the whole request, so a result that says ownerGone would be wrong.
    QObject owner;

    QElapsedTimer clock;
    clock.start();
    const platform::HttpResult result =
        sendAndWait(platform::sharedNetworkAccess(), request, &owner);
    // Ending before the delay is over proves that the request did not wait for the late answer.
    QVERIFY(clock.elapsed() < 1400);
    QVERIFY(result.timedOut);
    QVERIFY(!result.cancelled);
    QVERIFY(!result.ownerGone);
    QVERIFY(!result.isHttpAnswer());
    QCOMPARE(result.transportError, QNetworkReply::TimeoutError);
  }

  // An owner that goes away ends its request: a cancel, not a time-out.
  void ownerGoneIsNotATimeOut() {
    fake::Response slow = fake::Response::json(200, QJsonObject{});
    slow.delayMs = 1500;
    m_api.scriptNext("GET", QStringLiteral("/api/echo"), slow);
    platform::HttpRequest request = get(QStringLiteral("/api/echo"));
    // Shorter than the wait at the end of the test, so a timer that outlived its reply would still
    // go off within the test.
    request.timeout = 300ms;
    auto owner = std::make_unique<QObject>();

    auto task = platform::send(platform::sharedNetworkAccess(), request, owner.get());
    // The owner may go only once the request has reached the service; otherwise the test would
    // cover a request that was never sent. The task is already running, although nothing awaits it
    // yet.
    QTRY_COMPARE_WITH_TIMEOUT(m_api.receivedFor("GET", QStringLiteral("/api/echo")).size(), 1,
                              2000);
    owner.reset();
    const platform::HttpResult result = QCoro::waitFor(std::move(task));
    QVERIFY(result.ownerGone);
    QVERIFY(result.cancelled);
    QVERIFY(!result.timedOut);
    QVERIFY(!result.isHttpAnswer());
    QVERIFY(result.body.isEmpty());
    // The road's own timer died with the reply: nothing fires later.
    QTest::qWait(500);
  }

  // An owner that goes inside another object's destructor (a store deleted by the window that
  // holds it) resumes its caller only once that destruction is over: resumed inside it, the
  // caller would find the holder's guard still set and run on in a half-destroyed holder.
  void anOwnerGoneInADestructorResumesItsCallerAfterwards() {
    // Held, so the answer cannot finish the request before the holder is destroyed.
    m_api.scriptNext("GET", QStringLiteral("/api/echo"), heldAnswer());
    auto holder = std::make_unique<Holder>();
    std::optional<bool> holderGoneAtResume;
    std::optional<platform::HttpResult> result;
    // The returned task is dropped on purpose: the coroutine runs on by itself and reports through
    // the two optionals.
    awaitInHolder(*holder, holderGoneAtResume, result);
    QTRY_COMPARE(m_api.heldCount(), 1);

    holder.reset();
    // Checked before any event loop runs again, so a result here could only have been set during
    // reset(). The resumption then comes from the loop inside QTRY_VERIFY.
    QVERIFY2(!result, "resumed inside the destructor");
    QTRY_VERIFY(result);
    QVERIFY(result->ownerGone);
    QCOMPARE(holderGoneAtResume, std::optional(true));
    // Frees the answer the service still holds, so it does not count in a later test.
    m_api.releaseHeld();
  }

  // However a request ends, the code it resumes may delete the request's owner, and the reply
  // and its timer with it: the road ends transfers inside their own signals, and resumes its
  // caller only after they have returned.
  void resumedCallerMayDeleteTheOwner_data() {
    QTest::addColumn<fake::Response>("answer");
    // 0 stands for a request that ended without an HTTP answer.
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("timedOut");
    QTest::addColumn<bool>("tooLarge");
    const fake::Response ok = fake::Response::json(200, QJsonObject{});
    fake::Response held = ok;
    held.held = true;
    fake::Response lost = ok;
    lost.dropConnection = true;
    QTest::newRow("answer") << ok << 200 << false << false;
    QTest::newRow("time-out") << held << 0 << true << false;
    QTest::newRow("announced past its limit")
        << fake::Response(ok).withHeader("Content-Length", "50000000") << 0 << false << true;
    QTest::newRow("connection lost") << lost << 0 << false << false;
  }
  void resumedCallerMayDeleteTheOwner() {
    QFETCH(fake::Response, answer);
    QFETCH(int, status);
    QFETCH(bool, timedOut);
    QFETCH(bool, tooLarge);
    m_api.scriptNext("GET", QStringLiteral("/api/echo"), answer);
    // The answer limit stays at its default here. The row that announces 50,000,000 bytes relies
    // on that default being smaller.
    platform::HttpRequest request = get(QStringLiteral("/api/echo"));
    request.timeout = 300ms;
    // Deleted by sendThenDeleteOwner, not here. The QPointer turns null when that happens, which
    // the check after the wait relies on.
    QPointer<QObject> owner = new QObject;

    const platform::HttpResult result = QCoro::waitFor(sendThenDeleteOwner(request, owner));
    QVERIFY(!owner);
    QCOMPARE(result.status, status);
    QCOMPARE(result.timedOut, timedOut);
    QCOMPARE(result.tooLarge, tooLarge);
    // The owner goes only after the request has ended, so its deletion must not turn a finished
    // result into a cancelled one.
    QVERIFY(!result.cancelled);
    QVERIFY(!result.ownerGone);
    // Matters for the time-out row, whose answer the service is still holding.
    m_api.releaseHeld();
  }

  void answerPastItsLimitIsCutOff_data() {
    QTest::addColumn<QString>("network");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("tooLarge");
    // The limit is inclusive: 4096 bytes pass with a limit of 4096, and 4097 are refused.
    QTest::newRow("shared, at the limit")
        << QStringLiteral("shared") << qint64(4096) << 4096 << false;
    QTest::newRow("shared, one past") << QStringLiteral("shared") << qint64(4096) << 4097 << true;
    QTest::newRow("shared, far past")
        << QStringLiteral("shared") << qint64(1024) << 3'000'000 << true;
    QTest::newRow("tools, one past") << QStringLiteral("tools") << qint64(4096) << 4097 << true;
  }
  void answerPastItsLimitIsCutOff() {
    QFETCH(QString, network);
    QFETCH(qint64, limit);
    QFETCH(int, size);
    QFETCH(bool, tooLarge);
    m_api.scriptNext("GET", QStringLiteral("/api/echo"),
                     fake::Response::raw(200, QByteArray(size, 'x'), "text/plain"));
    platform::HttpRequest request = get(QStringLiteral("/api/echo"));
    request.answerLimit = limit;

    const platform::HttpResult result = sendAndWait(access(network), request);
    QCOMPARE(result.tooLarge, tooLarge);
    if (tooLarge) {
      QVERIFY(!result.isHttpAnswer());
      // The part that had already arrived is dropped, so a caller never gets a truncated body.
      QVERIFY(result.body.isEmpty());
      QVERIFY(!result.timedOut);
      QVERIFY(!result.cancelled);
    } else {
      QCOMPARE(result.status, 200);
      QCOMPARE(result.body.size(), size);
    }
  }

  // An answer that announces more than the limit ends at its headers: the road does not wait
  // for (or buffer) a body it would refuse anyway.
  void answerAnnouncedPastItsLimitEndsAtItsHeaders() {
    // One byte of body against 50,000,000 announced: the rest never comes, so only the header
    // check can end the request before its time-out.
    m_api.scriptNext(
        "GET", QStringLiteral("/api/echo"),
        fake::Response::raw(200, "{", "application/json").withHeader("Content-Length", "50000000"));
    platform::HttpRequest request = get(QStringLiteral("/api/echo"));
    request.timeout = 3s;
    request.answerLimit = 1024 * 1024;

    QElapsedTimer clock;
    clock.start();
    const platform::HttpResult result = sendAndWait(platform::sharedNetworkAccess(), request);
    // Less than the 3 s time-out, so the end must have come from the announced size.
    QVERIFY(clock.elapsed() < 2000);
    QVERIFY(result.tooLarge);
    QVERIFY(!result.timedOut);
    QVERIFY(!result.cancelled);
    QVERIFY(result.body.isEmpty());
  }

  // GET goes through the shared access's cache and obeys the server's cache headers; the
  // tools access keeps no cache.
  void getObeysTheCache_data() {
    QTest::addColumn<QString>("network");
    QTest::addColumn<bool>("alwaysNetwork");
    QTest::addColumn<QString>("path");
    // How many of two equal requests reach the service: 1 means the second was answered from the
    // cache.
    QTest::addColumn<int>("arrivals");
    QTest::newRow("shared, fresh answer")
        << QStringLiteral("shared") << false << QStringLiteral("/api/fresh") << 1;
    QTest::newRow("shared, always network")
        << QStringLiteral("shared") << true << QStringLiteral("/api/fresh") << 2;
    QTest::newRow("shared, no-store answer")
        << QStringLiteral("shared") << false << QStringLiteral("/api/echo") << 2;
    QTest::newRow("tools, fresh answer")
        << QStringLiteral("tools") << false << QStringLiteral("/api/fresh") << 2;
  }
  void getObeysTheCache() {
    QFETCH(QString, network);
    QFETCH(bool, alwaysNetwork);
    QFETCH(QString, path);
    QFETCH(int, arrivals);
    platform::HttpRequest request = get(path);
    request.alwaysNetwork = alwaysNetwork;

    for (int i = 0; i < 2; ++i) {
      const platform::HttpResult result = sendAndWait(access(network), request);
      // Checked for both requests, since an answer from the cache has to look like one from the
      // network.
      QCOMPARE(result.status, 200);
      QCOMPARE(platform::jsonObjectOrEmpty(result.body).value(QStringLiteral("ok")).toBool(), true);
    }
    QCOMPARE(m_api.receivedFor("GET", path).size(), arrivals);
  }

  void sharedCacheIsPrivateAndClearable() {
    QVERIFY(platform::sharedNetworkAccess().cache());
    QVERIFY(!platform::toolsNetworkAccess().cache());
    // An empty standard location would give a relative path, and the permission check below would
    // then look at a folder in the working directory.
    QVERIFY(QDir::isAbsolutePath(cacheFolder()));
    const QFileInfo info(cacheFolder());
    QVERIFY(info.isDir());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // No right for group or others may be left, although initTestCase had opened the folder to
    // both.
    QCOMPARE(info.permissions() & others, QFile::Permissions());

    const platform::HttpRequest request = get(QStringLiteral("/api/fresh"));
    QCOMPARE(sendAndWait(platform::sharedNetworkAccess(), request).status, 200);
    platform::clearSharedNetworkCache(); // what the sign-out wipe does
    QCOMPARE(sendAndWait(platform::sharedNetworkAccess(), request).status, 200);
    // The answer would still have been fresh, so without the clearing the second request would not
    // have arrived and the count would be 1.
    QCOMPARE(m_api.receivedFor("GET", QStringLiteral("/api/fresh")).size(), 2);
  }

  void acceptHeader_data() {
    QTest::addColumn<QByteArray>("verb");
    // An empty optional asks for no Accept header at all, which is different from sending an empty
    // one.
    QTest::addColumn<std::optional<QByteArray>>("accept");
    QTest::newRow("default") << QByteArray("GET")
                             << std::optional<QByteArray>(QByteArrayLiteral("application/json"));
    QTest::newRow("other") << QByteArray("GET")
                           << std::optional<QByteArray>(QByteArrayLiteral("text/xml"));
    QTest::newRow("none, GET") << QByteArray("GET") << std::optional<QByteArray>();
    QTest::newRow("none, POST") << QByteArray("POST") << std::optional<QByteArray>();
  }
  void acceptHeader() {
    QFETCH(QByteArray, verb);
    QFETCH(std::optional<QByteArray>, accept);
    platform::HttpRequest request = get(QStringLiteral("/api/echo"));
    request.verb = verb;
    request.accept = accept;
    if (verb == "POST") request.withJson(QJsonObject{{QStringLiteral("a"), 1}});

    QCOMPARE(sendAndWait(platform::sharedNetworkAccess(), request).status, 200);
    const auto arrived = m_api.receivedFor(verb, QStringLiteral("/api/echo"));
    QCOMPARE(arrived.size(), 1);
    // Compares presence first: in the rows without a value the header must not arrive, not even
    // with the default type.
    QCOMPARE(arrived.first().headers.contains("accept"), accept.has_value());
    if (accept) QCOMPARE(arrived.first().header("accept"), *accept);
    QCOMPARE(arrived.first().apiKey(), kKey);
  }
};

// Creates a QCoreApplication without a GUI, which gives the sockets, timers and awaited tasks the
// event loop they need.
QTEST_GUILESS_MAIN(HttpExchangeTest)
#include "tst_httpexchange.moc"
