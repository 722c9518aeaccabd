// The one loader of authenticated pictures and files over real loopback HTTP: one request per
// path however many ask, the memory cache, the key and host rules, and callers that go away.
#include "accounts.h"
#include "fakeservice.h"
#include "platform/authenticatedfiles.h"
#include "support/nostoredkey.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QtTest>
#include <memory>

using platform::AuthenticatedFileLoader;
using platform::FileKind;
using platform::LoadedFile;

namespace {

const QString kPhoto = QStringLiteral("/api/damages/41/photo");

QCoro::Task<> loadInto(AuthenticatedFileLoader &loader, QObject *guard,
                       std::optional<LoadedFile> &result) {
  result = co_await loader.load(FileKind::damagePhoto, kPhoto, guard);
}

} // namespace

class AuthenticatedFilesTest : public QObject {
  Q_OBJECT

  fake::Service m_service;
  QByteArray m_key;

  qsizetype photoRequests() const { return m_service.receivedFor("GET", kPhoto).size(); }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(fake::serveDemoFleet(m_service));
    m_key = qgetenv("KD_API_KEY");
  }
  void init() {
    qputenv("KD_API_KEY", m_key);
    m_service.clearReceived();
    m_service.clearScripts();
  }

  // Two pictures of one photo on screen at once, and a page drawn again: one request.
  void onePathIsFetchedOnce() {
    QNetworkAccessManager network;
    AuthenticatedFileLoader loader(network);
    fake::Response slow = fake::Response::raw(200, QByteArray("jpeg-bytes"), "image/jpeg");
    slow.delayMs = 200;
    m_service.scriptNext("GET", kPhoto, slow);
    QObject guard;
    auto first = loader.load(FileKind::damagePhoto, kPhoto, &guard);
    auto second = loader.load(FileKind::tripDamagePhoto, kPhoto, &guard);
    const LoadedFile a = QCoro::waitFor(std::move(first));
    const LoadedFile b = QCoro::waitFor(std::move(second));
    QVERIFY(a.isSuccess());
    QCOMPARE(a.bytes, QByteArray("jpeg-bytes"));
    QCOMPARE(a.mimeType, std::optional<QString>("image/jpeg"));
    QCOMPARE(b.bytes, a.bytes);
    QCOMPARE(photoRequests(), 1);

    const LoadedFile again = QCoro::waitFor(loader.load(FileKind::damagePhoto, kPhoto, &guard));
    QCOMPARE(again.bytes, a.bytes);
    QCOMPARE(photoRequests(), 1);
    QVERIFY(loader.cached(kPhoto));

    // A photo that changed on the service is fetched anew once it is forgotten.
    loader.forget(kPhoto);
    QVERIFY(!loader.cached(kPhoto));
    QVERIFY(QCoro::waitFor(loader.load(FileKind::damagePhoto, kPhoto, &guard)).isSuccess());
    QCOMPARE(photoRequests(), 2);
  }

  // The edit sheet's photo check always asks the service, and what it brings serves the others.
  void thePhotoCheckBypassesTheMemory() {
    QNetworkAccessManager network;
    AuthenticatedFileLoader loader(network);
    QVERIFY(QCoro::waitFor(loader.load(FileKind::vehiclePhoto, kPhoto, nullptr)).isSuccess());
    QCOMPARE(photoRequests(), 1);
    m_service.scriptNext("GET", kPhoto, fake::Response::raw(200, QByteArray("new"), "image/png"));
    const LoadedFile checked =
        QCoro::waitFor(loader.load(FileKind::vehiclePhotoCheck, kPhoto, nullptr));
    QCOMPARE(checked.bytes, QByteArray("new"));
    QCOMPARE(photoRequests(), 2);
    QCOMPARE(QCoro::waitFor(loader.load(FileKind::vehiclePhoto, kPhoto, nullptr)).bytes,
             QByteArray("new"));
    QCOMPARE(photoRequests(), 2);
    QCOMPARE(platform::timeoutFor(FileKind::vehiclePhotoCheck), std::chrono::seconds(20));
  }

  // A failed answer is not kept: the next caller asks again.
  void failuresAreNotCached() {
    QNetworkAccessManager network;
    AuthenticatedFileLoader loader(network);
    m_service.scriptNext("GET", kPhoto, fake::Response::error(500, QStringLiteral("kaputt")));
    const LoadedFile failed = QCoro::waitFor(loader.load(FileKind::damagePhoto, kPhoto, nullptr));
    QCOMPARE(failed.status, 500);
    QVERIFY(!failed.isSuccess());
    QVERIFY(failed.bytes.isEmpty());
    QVERIFY(!loader.cached(kPhoto));
    QVERIFY(QCoro::waitFor(loader.load(FileKind::damagePhoto, kPhoto, nullptr)).isSuccess());
    QCOMPARE(photoRequests(), 2);
  }

  // A file fetched with one account's key never serves another key.
  void aCachedFileServesOnlyItsKey() {
    QNetworkAccessManager network;
    AuthenticatedFileLoader loader(network);
    QVERIFY(QCoro::waitFor(loader.load(FileKind::damagePhoto, kPhoto, nullptr)).isSuccess());
    qputenv("KD_API_KEY", "tk_web_another-account-key-0123");
    QVERIFY(!loader.cached(kPhoto));
    const LoadedFile other = QCoro::waitFor(loader.load(FileKind::damagePhoto, kPhoto, nullptr));
    QCOMPARE(other.status, 401);
    QCOMPARE(photoRequests(), 2);
    QCOMPARE(m_service.receivedFor("GET", kPhoto).last().apiKey(),
             QStringLiteral("tk_web_another-account-key-0123"));
  }

  void theKindDecidesTheRequest_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("accept");
    QTest::newRow("damage photo") << int(FileKind::damagePhoto)
                                  << QByteArray("image/jpeg,image/png");
    QTest::newRow("mail photo") << int(FileKind::damageMailPhoto) << QByteArray();
    QTest::newRow("archive file") << int(FileKind::archiveFile)
                                  << QByteArray("application/pdf,image/jpeg,image/png,*/*");
  }
  void theKindDecidesTheRequest() {
    QFETCH(int, kind);
    QFETCH(QByteArray, accept);
    QNetworkAccessManager network;
    AuthenticatedFileLoader loader(network);
    QVERIFY(QCoro::waitFor(loader.load(FileKind(kind), kPhoto, nullptr)).isSuccess());
    QCOMPARE(photoRequests(), 1);
    const auto request = m_service.receivedFor("GET", kPhoto).first();
    QCOMPARE(request.header("accept"), accept);
    QCOMPARE(request.apiKey(), QString::fromUtf8(m_key));
  }

  // The key goes to the API host only, and only with a key is anything sent.
  void refusedWithoutARequest_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("user part") << "@evil.example/x";
    QTest::newRow("longer host") << ".evil.example/x";
    QTest::newRow("other port") << ":8443/x";
    QTest::newRow("relative") << "x";
    QTest::newRow("other host") << "//evil.example/x";
    QTest::newRow("backslash") << "\\evil";
  }
  void refusedWithoutARequest() {
    QFETCH(QString, path);
    QNetworkAccessManager network;
    AuthenticatedFileLoader loader(network);
    const LoadedFile refused = QCoro::waitFor(loader.load(FileKind::archiveFile, path, nullptr));
    QVERIFY(refused.badPath);
    QVERIFY(!refused.isSuccess());
    QCOMPARE(m_service.received().size(), 0);
  }
  void noKeyNoRequest() {
    TELMOKAR_REQUIRE_NO_STORED_KEY();
    QNetworkAccessManager network;
    AuthenticatedFileLoader loader(network);
    qputenv("KD_API_KEY", " ");
    const LoadedFile refused = QCoro::waitFor(loader.load(FileKind::damagePhoto, kPhoto, nullptr));
    QVERIFY(refused.noKey);
    QCOMPARE(m_service.received().size(), 0);
  }

  // A caller that goes away while its file is on the way hears `ownerGone` from the event loop,
  // once its destruction is over; the one that still waits gets the file.
  void aCallerThatGoesAwayStopsWaiting() {
    QNetworkAccessManager network;
    AuthenticatedFileLoader loader(network);
    fake::Response slow = fake::Response::raw(200, QByteArray("jpeg-bytes"), "image/jpeg");
    slow.delayMs = 300;
    m_service.scriptNext("GET", kPhoto, slow);
    auto leaving = std::make_unique<QObject>();
    QObject staying;
    std::optional<LoadedFile> left;
    std::optional<LoadedFile> kept;
    loadInto(loader, leaving.get(), left);
    loadInto(loader, &staying, kept);
    QTest::qWait(50);
    leaving.reset();
    QVERIFY(!left);
    QTRY_VERIFY(left);
    QVERIFY(left->ownerGone);
    QVERIFY(!kept);
    QVERIFY(QTest::qWaitFor([&] { return kept.has_value(); }, 3000));
    QVERIFY(kept->isSuccess());
    QCOMPARE(photoRequests(), 1);
  }

  // The last caller going away ends the request; nothing is kept, nothing crashes.
  void theLastCallerGoingAwayAbortsTheRequest() {
    QNetworkAccessManager network;
    AuthenticatedFileLoader loader(network);
    fake::Response slow = fake::Response::raw(200, QByteArray("jpeg-bytes"), "image/jpeg");
    slow.delayMs = 300;
    m_service.scriptNext("GET", kPhoto, slow);
    auto guard = std::make_unique<QObject>();
    std::optional<LoadedFile> left;
    loadInto(loader, guard.get(), left);
    QTest::qWait(50);
    guard.reset();
    QVERIFY(!left);
    QTRY_VERIFY(left);
    QVERIFY(left->ownerGone);
    QTest::qWait(400);
    QVERIFY(!loader.cached(kPhoto));
  }

  // A loader that goes away mid-request wakes its callers without a file, from the event loop
  // once it is wholly gone.
  void aLoaderThatGoesAwayWakesItsCallers() {
    QNetworkAccessManager network;
    auto loader = std::make_unique<AuthenticatedFileLoader>(network);
    fake::Response slow = fake::Response::raw(200, QByteArray("jpeg-bytes"), "image/jpeg");
    slow.delayMs = 300;
    m_service.scriptNext("GET", kPhoto, slow);
    QObject guard;
    std::optional<LoadedFile> result;
    loadInto(*loader, &guard, result);
    QTest::qWait(50);
    loader.reset();
    QVERIFY(!result);
    QTRY_VERIFY(result);
    QVERIFY(!result->isSuccess());
    QTest::qWait(400);
  }

  void eachNetworkAccessHasOneLoader() {
    QNetworkAccessManager one;
    QNetworkAccessManager two;
    QCOMPARE(&AuthenticatedFileLoader::of(one), &AuthenticatedFileLoader::of(one));
    QVERIFY(&AuthenticatedFileLoader::of(one) != &AuthenticatedFileLoader::of(two));
  }
};

QTEST_MAIN(AuthenticatedFilesTest)
#include "tst_authenticatedfiles.moc"
