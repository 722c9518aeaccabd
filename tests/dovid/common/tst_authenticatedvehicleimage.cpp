#include "accounts.h"
#include "dovid/common/authenticatedvehicleimage.h"
#include "dovid/pictureactor.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "fakeservice.h"
#include "platform/appnotifications.h"
#include "platform/authenticatedfiles.h"
#include "routes.h"
#include "support/jpegfixture.h"
#include "support/nostoredkey.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QtTest>
#include <memory>

namespace {

QByteArray encoded(int width, int height, QColor color, const char *format = "JPEG") {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

QString imagePath(qint64 id) {
  return QStringLiteral("/api/vehicles/%1/image").arg(id);
}

// The demo photos: 101 is a white van, 102 a blue car, both 640 × 480; 104 has none.
constexpr qint64 kWhiteVan = 101;
constexpr qint64 kBlueCar = 102;
constexpr qint64 kWithoutPhoto = 104;

bool isBlue(QColor c) {
  return c.blue() > 110 && c.red() < 90;
}

} // namespace

class AuthenticatedVehicleImageTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  QNetworkAccessManager m_network;
  QByteArray m_key;

  std::unique_ptr<AuthenticatedVehicleImage> makeImage(qint64 id, int width = 64, int height = 48) {
    auto view = std::make_unique<AuthenticatedVehicleImage>(id, width, height, 8,
                                                            QStringLiteral("car.side.fill"), 22);
    view->setNetworkAccess(&m_network);
    return view;
  }

  // Shows the view and waits for its first load to end.
  static bool showAndWait(AuthenticatedVehicleImage &view) {
    QSignalSpy finished(&view, &AuthenticatedVehicleImage::loadFinished);
    view.show();
    return finished.count() > 0 || finished.wait(5000);
  }

  qsizetype loadsOf(qint64 id) const { return m_service.receivedFor("GET", imagePath(id)).size(); }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(fake::serveDemoFleet(m_service));
    m_key = qgetenv("KD_API_KEY");
  }
  void init() {
    platform::setPictureReaderSetup({});
    m_service.clearReceived();
    qputenv("KD_API_KEY", m_key);
    // Each case starts without photos kept in memory.
    platform::AuthenticatedFileLoader::of(m_network).clear();
  }

  void loadsThePhotoWithTheTrimmedKey() {
    qputenv("KD_API_KEY", "  " + m_key + "\n\t");
    auto view = makeImage(kWhiteVan);
    QVERIFY(showAndWait(*view));
    // The 640 × 480 photo comes read for the 64 × 48 frame at pixel ratio 2.
    QCOMPARE(view->image().size(), QSize(128, 96));
    QVERIFY(!view->isLoading());
    const auto requests = m_service.receivedFor("GET", imagePath(kWhiteVan));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().header("x-api-key"), m_key);
    QCOMPARE(requests.first().header("accept"), QByteArray("image/jpeg,image/png"));
  }

  // Every failure of the request ends in the placeholder, without the photo, the spinner or a
  // word.
  void failuresShowThePlaceholder_data() {
    QTest::addColumn<qint64>("vehicleID");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("no photo (404)") << kWithoutPhoto << 0 << QByteArray();
    QTest::newRow("server error") << kWhiteVan << 500 << QByteArray("{}");
    QTest::newRow("key refused") << kWhiteVan << 401 << QByteArray("{}");
  }
  void failuresShowThePlaceholder() {
    QFETCH(qint64, vehicleID);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    if (status != 0)
      m_service.scriptNext("GET", imagePath(vehicleID),
                           fake::Response::raw(status, body, "image/jpeg"));
    auto view = makeImage(vehicleID);
    QVERIFY(showAndWait(*view));
    QCOMPARE(loadsOf(vehicleID), 1);
    QVERIFY(view->image().isNull());
    QVERIFY(!view->isLoading());
    QCOMPARE(view->toolTip(), QString());
  }

  // What the reader makes of the photo that came: a picture fills the frame; bytes that are no
  // picture, a picture too large and a reader that ends on it all look like a vehicle without a
  // photo, in a frame with room for words as in a small one, and say why only in the tooltip
  // and the accessible description. The next photo is read by a fresh reader.
  void readingsAsTheFrameShowsThem_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QString>("why");
    const auto text = [](platform::PictureFailure failure) {
      return platform::pictureFailureText(failure);
    };
    QTest::newRow("a photo") << encoded(640, 480, Qt::blue) << QSize(150, 105) << QString();
    QTest::newRow("no picture") << QByteArray("<html>kein Bild</html>") << QSize(150, 105)
                                << text(platform::PictureFailure::unreadable);
    QTest::newRow("too large") << telmokar::test::progressiveJpegDeclaring(8193, 60000)
                               << QSize(150, 105) << text(platform::PictureFailure::tooLarge);
    QTest::newRow("the reader ends, room for words")
        << telmokar::test::crashingPicture() << QSize(150, 105)
        << text(platform::PictureFailure::readerEnded);
    QTest::newRow("the reader ends, a small frame")
        << telmokar::test::crashingPicture() << QSize(64, 48)
        << text(platform::PictureFailure::readerEnded);
  }
  void readingsAsTheFrameShowsThem() {
    QFETCH(QByteArray, body);
    QFETCH(QSize, frame);
    QFETCH(QString, why);
    platform::setPictureReaderSetup(telmokar::test::pictureActor());
    auto withoutPhoto = makeImage(kWithoutPhoto, frame.width(), frame.height());
    QVERIFY(showAndWait(*withoutPhoto));
    m_service.scriptNext("GET", imagePath(kWhiteVan), fake::Response::raw(200, body, "image/jpeg"));
    auto view = makeImage(kWhiteVan, frame.width(), frame.height());
    QVERIFY(showAndWait(*view));
    QVERIFY(!view->isLoading());
    QCOMPARE(view->toolTip(), why);
    QCOMPARE(view->accessibleDescription(), why);
    if (why.isEmpty()) {
      QVERIFY(isBlue(view->image().pixelColor(60, 50)));
    } else {
      QVERIFY(view->image().isNull());
      QCOMPARE(view->grab().toImage(), withoutPhoto->grab().toImage());
    }

    auto next = makeImage(kBlueCar);
    QVERIFY(showAndWait(*next));
    QVERIFY(isBlue(next->image().pixelColor(60, 50)));
    QCOMPARE(next->toolTip(), QString());
  }

  // Hidden or destroyed while the reader still holds its photo, a view is left alone.
  void aViewGoneWhileItsPhotoIsReadIsLeftAlone() {
    platform::setPictureReaderSetup(telmokar::test::pictureActor(std::chrono::milliseconds(2000)));
    auto &loader = platform::AuthenticatedFileLoader::of(m_network);
    for (const bool destroy : {false, true}) {
      loader.clear();
      m_service.scriptNext(
          "GET", imagePath(kWhiteVan),
          fake::Response::raw(200, telmokar::test::hangingPicture(), "image/jpeg"));
      auto view = makeImage(kWhiteVan);
      QSignalSpy finished(view.get(), &AuthenticatedVehicleImage::loadFinished);
      view->show();
      // The photo came; the reader now holds it.
      QTRY_VERIFY(loader.cached(imagePath(kWhiteVan)).has_value());
      QVERIFY(view->isLoading());
      if (destroy)
        view.reset();
      else
        view->hide();
      auto next = makeImage(kBlueCar);
      QVERIFY(showAndWait(*next));
      QVERIFY(isBlue(next->image().pixelColor(60, 50)));
      if (!destroy) {
        QVERIFY(!view->isLoading());
        QCOMPARE(finished.count(), 0);
        QCOMPARE(view->toolTip(), QString());
      }
    }
  }

  void aDroppedConnectionShowsThePlaceholder() {
    fake::Response drop;
    drop.dropConnection = true;
    m_service.scriptNext("GET", imagePath(kWhiteVan), drop);
    auto view = makeImage(kWhiteVan);
    QVERIFY(showAndWait(*view));
    QVERIFY(view->image().isNull());
    QVERIFY(!view->isLoading());
  }

  void withoutAKeyNothingIsSent() {
    TELMOKAR_REQUIRE_NO_STORED_KEY();
    qputenv("KD_API_KEY", " \n ");
    auto view = makeImage(kWhiteVan);
    QVERIFY(showAndWait(*view));
    QVERIFY(view->image().isNull());
    QVERIFY(!view->isLoading());
    QCOMPARE(loadsOf(kWhiteVan), 0);
  }

  // A vehicle without an id has no photo to ask for.
  void withoutAVehicleIdNothingIsSent() {
    auto view = makeImage(0);
    QVERIFY(showAndWait(*view));
    QVERIFY(view->image().isNull());
    QVERIFY(!view->isLoading());
    QCOMPARE(loadsOf(0), 0);
  }

  // A photo shown in several places, or shown again, is fetched once; once it changed, a
  // view that appears later fetches the new one.
  void aShownPhotoIsFetchedOnce() {
    auto view = makeImage(kWhiteVan);
    QVERIFY(showAndWait(*view));
    auto second = makeImage(kWhiteVan);
    QVERIFY(showAndWait(*second));
    view->hide();
    QVERIFY(showAndWait(*view));
    QCOMPARE(loadsOf(kWhiteVan), 1);
    QVERIFY(!view->image().isNull());
    QVERIFY(!second->image().isNull());

    view->hide();
    second->hide();
    AppNotifications::instance().post(notifications::kVehicleImageDidChange,
                                      {{QStringLiteral("vehicleID"), kWhiteVan}});
    QCOMPARE(loadsOf(kWhiteVan), 1); // hidden views load nothing now
    QVERIFY(showAndWait(*view));
    QCOMPARE(loadsOf(kWhiteVan), 2);
  }

  // Only an integer "vehicleID" naming the view's vehicle reloads it.
  void theChangeNotificationReloadsOnlyItsVehicle() {
    auto van = makeImage(kWhiteVan);
    auto car = makeImage(kBlueCar);
    QVERIFY(showAndWait(*van));
    QVERIFY(showAndWait(*car));
    m_service.clearReceived();

    auto &hub = AppNotifications::instance();
    const QString name = notifications::kVehicleImageDidChange;
    hub.post(name, {{QStringLiteral("vehicleID"), QStringLiteral("101")}});
    hub.post(name, {{QStringLiteral("vehicleId"), kWhiteVan}});
    hub.post(name, {});
    hub.post(notifications::kServiceChanged, {{QStringLiteral("vehicleID"), kWhiteVan}});
    QSignalSpy vanFinished(van.get(), &AuthenticatedVehicleImage::loadFinished);
    hub.post(name, {{QStringLiteral("vehicleID"), kWhiteVan}});
    QVERIFY(van->isLoading());
    QVERIFY(van->image().isNull()); // a reload drops the old photo at once
    QVERIFY(vanFinished.wait(5000));
    QVERIFY(!van->image().isNull());
    QCOMPARE(loadsOf(kWhiteVan), 1);
    QCOMPARE(loadsOf(kBlueCar), 0);
  }

  // A slow answer for the vehicle shown before must not end up on the next vehicle.
  void switchingVehiclesDropsTheOldAnswer() {
    auto view = makeImage(kWhiteVan, 640, 480);
    fake::Response slow = fake::Response::raw(200, encoded(640, 480, Qt::white), "image/jpeg");
    slow.delayMs = 600;
    m_service.scriptNext("GET", imagePath(kWhiteVan), slow);
    QSignalSpy finished(view.get(), &AuthenticatedVehicleImage::loadFinished);
    view->show();
    QTRY_COMPARE(loadsOf(kWhiteVan), 1);
    view->setVehicleID(kBlueCar);
    QVERIFY(view->image().isNull());
    QVERIFY(finished.wait(5000));
    QVERIFY(isBlue(view->image().pixelColor(300, 280)));
    // Long after the slow answer was due, the blue car still shows.
    QTest::qWait(900);
    QVERIFY(isBlue(view->image().pixelColor(300, 280)));
    QCOMPARE(finished.count(), 1);
  }

  // A view that goes away while its photo loads is left alone by the late answer.
  void aViewDestroyedWhileLoadingIsNotTouched() {
    fake::Response slow = fake::Response::raw(200, encoded(64, 48, Qt::red), "image/jpeg");
    slow.delayMs = 300;
    m_service.scriptNext("GET", imagePath(kWhiteVan), slow);
    auto view = makeImage(kWhiteVan);
    QPointer<AuthenticatedVehicleImage> watch(view.get());
    view->show();
    QTRY_COMPARE(loadsOf(kWhiteVan), 1);
    view.reset();
    QVERIFY(!watch);
    QTest::qWait(600); // the answer arrives and finds no view
  }

  // The photo fills the frame: a tall picture in a wide frame reaches the frame's sides.
  void aTallPhotoFillsAWideFrame() {
    m_service.scriptNext("GET", imagePath(kWhiteVan),
                         fake::Response::raw(200, encoded(100, 400, Qt::red, "PNG"), "image/png"));
    auto view = makeImage(kWhiteVan, 120, 60);
    QVERIFY(showAndWait(*view));
    const QImage shot = view->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    for (const QPoint at : {QPoint(4, 30), QPoint(115, 30), QPoint(60, 3), QPoint(60, 56)}) {
      const QColor c = shot.pixelColor(at * ratio);
      QVERIFY2(c.red() > 200 && c.green() < 60,
               qPrintable(QStringLiteral("%1,%2 is %3").arg(at.x()).arg(at.y()).arg(c.name())));
    }
  }

  // The whole road: the store uploads a photo, announces it, and the shown view loads it.
  void anUploadReloadsTheShownPhoto() {
    auto view = makeImage(kWithoutPhoto);
    QVERIFY(showAndWait(*view));
    QVERIFY(view->image().isNull());

    VehicleStore store(m_network);
    QSignalSpy finished(view.get(), &AuthenticatedVehicleImage::loadFinished);
    QVERIFY(QCoro::waitFor(store.uploadVehicleImage(kWithoutPhoto, encoded(40, 30, Qt::white))));
    QVERIFY(finished.count() > 0 || finished.wait(5000));
    QCOMPARE(view->image().size(), QSize(40, 30));

    QVERIFY(QCoro::waitFor(store.deleteVehicleImage(kWithoutPhoto)));
    QTRY_VERIFY(finished.count() == 2);
    QVERIFY(view->image().isNull());
  }

  // A photo kept in memory goes when the store changes it, also while no view shows it.
  void aChangedPhotoIsNotKept() {
    auto &loader = platform::AuthenticatedFileLoader::of(m_network);
    const QString path = imagePath(kBlueCar);
    QVERIFY(
        QCoro::waitFor(loader.load(platform::FileKind::vehiclePhoto, path, nullptr)).isSuccess());
    QVERIFY(loader.cached(path));
    VehicleStore store(m_network);
    QVERIFY(QCoro::waitFor(store.uploadVehicleImage(kBlueCar, encoded(40, 30, Qt::white))));
    QVERIFY(!loader.cached(path));
  }
};

QTEST_MAIN(AuthenticatedVehicleImageTest)
#include "tst_authenticatedvehicleimage.moc"
