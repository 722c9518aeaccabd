// The running photo loads of a view: counted while they run, and all aborted at once by
// replacing their owner, so that a late answer finds its load marked as gone.
#include "accounts.h"
#include "dovid/common/photoloads.h"
#include "fakeservice.h"
#include "platform/authenticatedfiles.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QtTest>
#include <optional>

namespace {

const QString kPhotoPath = QStringLiteral("/api/vehicles/101/image");

QCoro::Task<> loadInto(QNetworkAccessManager &network, QObject *owner,
                       std::optional<platform::LoadedFile> &result) {
  const QString path = kPhotoPath;
  result = co_await platform::AuthenticatedFileLoader::of(network).load(
      platform::FileKind::vehiclePhoto, path, owner);
}

} // namespace

class PhotoLoadsTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  QNetworkAccessManager m_network;

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(fake::serveDemoFleet(m_service));
  }

  void countsTheLoadsAndReportsEachChange() {
    QObject view;
    int changes = 0;
    PhotoLoads loads(&view, [&] { ++changes; });
    QVERIFY(!loads.running());
    loads.started();
    loads.started();
    loads.finished();
    QVERIFY(loads.running());
    QCOMPARE(changes, 3);
    loads.finished();
    QVERIFY(!loads.running());
    loads.started();
    loads.cancelAll();
    QVERIFY(!loads.running());
    QCOMPARE(changes, 6);
  }

  // The answer held back on the service arrives after the cancel and belongs to nobody.
  void cancellingAbortsTheRunningLoad() {
    QObject view;
    PhotoLoads loads(&view, {});
    fake::Response held = fake::Response::raw(200, QByteArray("bytes"), "image/jpeg");
    held.held = true;
    m_service.scriptNext("GET", kPhotoPath, held);
    std::optional<platform::LoadedFile> result;
    loads.started();
    loadInto(m_network, loads.owner(), result);
    QTRY_COMPARE(m_service.heldCount(), 1);

    const QPointer<QObject> before = loads.owner();
    loads.cancelAll();
    QVERIFY(!before);
    QVERIFY(loads.owner());
    QCOMPARE(loads.owner()->parent(), &view);
    QVERIFY(!loads.running());
    QTRY_VERIFY(result.has_value());
    QVERIFY(result->ownerGone);
    m_service.releaseHeld();
  }
};

QTEST_GUILESS_MAIN(PhotoLoadsTest)
#include "tst_photoloads.moc"
