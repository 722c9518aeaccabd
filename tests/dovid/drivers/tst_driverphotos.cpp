/*
 * Checks driver photos layer by layer: the HTTP calls, the store that caches loaded pictures, the
 * preparation of a chosen file, and the avatar and edit-sheet widgets. Requests go to one
 * fake::Service that lives as long as the test object; a case scripts the next answer where the
 * demo fleet's own does not serve, then reads the service's log to see what was sent. Some cases
 * use a DriverPhotoStore of their own, while those about the sign-out wipe or the edit sheet use
 * the process-wide DriverPhotoStore::shared(). init() resets the picture reader and the log, but
 * not that shared store or the service's photos, so a case that leaves a photo on driver 4 has to
 * take it away itself.
 */
#include "accounts.h"
#include "app/session/localdatawipe.h"
#include "dovid/drivers/driveravatarview.h"
#include "dovid/drivers/driverphotoapi.h"
#include "dovid/drivers/driverphotopicker.h"
#include "dovid/drivers/driverphotostore.h"
#include "dovid/drivers/driversheets.h"
#include "dovid/drivers/driversstore.h"
#include "dovid/pictureactor.h"
#include "fakeservice.h"
#include "platform/authenticatedfiles.h"
#include "platform/networkaccess.h"
#include "routes.h"
#include "support/envvalue.h"
#include "support/heicfixture.h"
#include "support/jpegfixture.h"
#include "support/modaldialogstep.h"
#include "support/nostoredkey.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds a picture of one plain colour and encodes it in memory. QBuffer writes straight into
// `bytes`, so the array holds the whole PNG as soon as save() returns. The width and height are
// what the size checks further down are worked out from.
QByteArray pngBytes(int width, int height, QColor color = Qt::red) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Takes the JSON as text rather than as an object, so a case can write odd entries exactly as the
// service would send them, such as a has_photo that is a string.
fake::Response directoryAnswer(const QByteArray &json) {
  return fake::Response::raw(200, json, "application/json");
}

// The picked file as the sheet reads and prepares it.
DriverPhotoFileResult loadFile(const QString &path) {
  // The load is tied to this object, which has to live until waitFor() returns.
  QObject owner;
  std::optional<DriverPhotoFileResult> loaded = QCoro::waitFor(loadDriverPhotoFile(path, &owner));
  // An empty optional means the load ended without a result. It is logged and turned into a server
  // error, so callers can look into the variant without testing for a missing value first.
  if (!loaded) qWarning("the reading of %s was ended", qPrintable(path));
  return loaded.value_or(DriverPhotoError::server(QStringLiteral("beendet")));
}

// A file of `size` bytes beginning with `start`.
QString writeFile(const QTemporaryDir &dir, const QString &name, qint64 size,
                  const QByteArray &start) {
  QFile file(dir.filePath(name));
  file.open(QIODevice::WriteOnly);
  file.write(start);
  // Growing the file pads it behind `start`, which gives a file of an exact size whose beginning
  // is still a readable picture. Callers pass a size of at least the length of `start`; a smaller
  // one would cut the beginning off.
  file.resize(size);
  // The name is returned before the destructor closes the file, so the caller gets the path of a
  // complete, closed file.
  return file.fileName();
}

// A driver of the demo data without a photo, whose sheet the photo tests open.
Driver mehmet() {
  // The id has to stay 4: the cases spell out /api/drivers/4/photo and look up 4 in the shared
  // store. The names have to match the demo data too, since one case renames the driver and then
  // writes these names back.
  Driver driver;
  driver.id = 4;
  driver.firstName = QStringLiteral("Mehmet");
  driver.lastName = QStringLiteral("Yılmaz");
  return driver;
}

} // namespace

// Qt Test runs the private slots in order of declaration; a slot ending in _data supplies the rows
// for the slot of the same name. The members live through all cases, so what one case changes in
// the service is still there for the next.
class DriverPhotosTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  // Handed by reference to the stores and photo calls made inside the cases. As a member it
  // outlives them, even when a case ends while a request is still running.
  QNetworkAccessManager m_network;

  // Counts the photo downloads for one driver since the log was last cleared, by init() or by the
  // case itself. An unchanged count shows that the store answered from memory.
  qsizetype photoLoads(qint64 id) const {
    return m_service.receivedFor("GET", QStringLiteral("/api/drivers/%1/photo").arg(id)).size();
  }

private Q_SLOTS:
  void initTestCase() {
    // Points the standard paths at Qt's test locations before a case runs, because some cases call
    // wipeLocalData() for real and must not work on the user's own directories.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(fake::serveDemoFleet(m_service));
  }

  // Runs before each case and before each data row. Putting the default reader back matters
  // because some cases install the test's own picture actor, and clearing the log lets the request
  // counts start at zero.
  void init() {
    platform::setPictureReaderSetup({});
    m_service.clearReceived();
  }

  // The sheet under the photo panel is closed while the panel is open: the panel goes with it
  // once and nothing is chosen.
  void photoPanelWhoseSheetGoesChoosesNothing() {
    // Created on the heap because the step below deletes it while chooseDriverPhotoPath() is still
    // running with it as the parent.
    auto *sheet = new QWidget;
    sheet->show();
    QString panelTitle;
    // The step has to be registered before the chooser is called, since that call does not return
    // until the panel has ended. The title is copied first because the panel dies with the sheet.
    telmokar::test::whenModalDialogIsUp([&](QWidget *panel) {
      panelTitle = panel->windowTitle();
      delete sheet;
    });
    QVERIFY(!chooseDriverPhotoPath(sheet));
    QCOMPARE(panelTitle, QStringLiteral("Fahrerfoto auswählen"));
  }

  // ---- Service ---------------------------------------------------------------------

  void uploadBodyIsExact() {
    const QString boundary = DriverPhotoAPI::makeBoundary();
    // The fixed prefix is followed by a UUID in capitals, grouped 8-4-4-4-12. The next check asks
    // for a second boundary and expects a different one, so the value cannot be a constant.
    QVERIFY(QRegularExpression(QStringLiteral("^TELMOKAR-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-"
                                              "[0-9A-F]{4}-[0-9A-F]{12}$"))
                .match(boundary)
                .hasMatch());
    QVERIFY(DriverPhotoAPI::makeBoundary() != boundary);
    const QByteArray b = boundary.toLatin1();
    // The body is compared byte for byte, as multipart parsers depend on each CRLF. A delimiter is
    // the boundary with "--" in front, and the last one has "--" behind it as well; an empty line
    // ends the part's headers. The CRLF after JPEGDATA belongs to the closing delimiter and not to
    // the picture. Driver 42 gives the file name fahrer-42.jpg.
    const QByteArray expected = "--" + b + "\r\n" +
                                "Content-Disposition: form-data; name=\"photo\"; "
                                "filename=\"fahrer-42.jpg\"\r\n"
                                "Content-Type: image/jpeg\r\n\r\n"
                                "JPEGDATA\r\n--" +
                                b + "--\r\n";
    QCOMPARE(DriverPhotoAPI::uploadBody(boundary, 42, "JPEGDATA"), expected);
  }

  // Takes one photo through its whole life on driver 2: it is uploaded, read back, removed, found
  // missing and removed again. Each step relies on the state the step before left in the service.
  void uploadDownloadAndRemoveOverTheService() {
    QObject owner;
    // These are PNG bytes in spite of the variable's name. The upload passes on what it is given,
    // so the download can be compared with exactly the same bytes.
    const QByteArray jpeg = pngBytes(4, 4);
    const DriverPhotoChange upload =
        QCoro::waitFor(DriverPhotoAPI::uploadPhoto(m_network, 2, jpeg, &owner));
    QVERIFY(!upload.error);
    const fake::Request sent = m_service.received().last();
    // Only the start can be compared, as each upload makes a new boundary.
    QVERIFY(sent.header("content-type").startsWith("multipart/form-data; boundary=TELMOKAR-"));
    QCOMPARE(sent.header("accept"), QByteArray("application/json"));

    const DriverPhotoDownload download =
        QCoro::waitFor(DriverPhotoAPI::downloadPhoto(m_network, 2, &owner));
    QVERIFY(!download.error);
    QCOMPARE(download.bytes, jpeg);
    QCOMPARE(m_service.received().last().header("accept"),
             QByteArray("image/jpeg,image/png,image/*"));

    QVERIFY(!QCoro::waitFor(DriverPhotoAPI::deletePhoto(m_network, 2, &owner)).error);
    // Gone: the download says "no photo", a second removal still succeeds.
    const DriverPhotoDownload none =
        QCoro::waitFor(DriverPhotoAPI::downloadPhoto(m_network, 2, &owner));
    QVERIFY(!none.error);
    QVERIFY(none.bytes.isEmpty());
    QVERIFY(!QCoro::waitFor(DriverPhotoAPI::deletePhoto(m_network, 2, &owner)).error);
  }

  // Each row pairs an answer of the service with the text the user would see. A refused removal
  // gets a fixed German sentence, a JSON "error" is shown as it stands, and without such a text
  // the status itself is named, as in "HTTP 500" for an HTML body or "HTTP 401" for an empty
  // object.
  void answers_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text"); // empty: success
    QTest::newRow("removal 403") << QByteArray("DELETE") << 403 << QByteArray("{}")
                                 << "Nur Inhaber und Administratoren dürfen Fahrerfotos ändern.";
    QTest::newRow("upload 422 text")
        << QByteArray("POST") << 422 << QByteArray(R"({"error": "Zu groß."})") << "Zu groß.";
    QTest::newRow("upload 500 html")
        << QByteArray("POST") << 500 << QByteArray("<html>") << "HTTP 500";
    QTest::newRow("upload 401") << QByteArray("POST") << 401 << QByteArray("{}") << "HTTP 401";
    // Counts as a success on this level: the download call does not look at what the bytes are.
    // Whether they make a picture is decided in the store, which marks such a photo as failed.
    QTest::newRow("download 200 not an image")
        << QByteArray("GET") << 200 << QByteArray("kein Bild") << QString();
  }
  void answers() {
    QFETCH(QByteArray, method);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QObject owner;
    // The path is a pattern, so one script line serves whichever of the three methods the row
    // names. It has to be set before the call below sends its request.
    m_service.scriptNext(method, "/api/drivers/\\d+/photo", fake::Response::raw(status, body));
    std::optional<DriverPhotoError> error;
    if (method == "DELETE")
      error = QCoro::waitFor(DriverPhotoAPI::deletePhoto(m_network, 1, &owner)).error;
    else if (method == "POST")
      error = QCoro::waitFor(DriverPhotoAPI::uploadPhoto(m_network, 1, "x", &owner)).error;
    else {
      const DriverPhotoDownload download =
          QCoro::waitFor(DriverPhotoAPI::downloadPhoto(m_network, 1, &owner));
      error = download.error;
      QCOMPARE(download.bytes, body); // the bytes come back whatever they are
    }
    // No error becomes an empty string, so the rows can state success and failure in the same
    // column.
    QCOMPARE(error ? error->text : QString(), text);
  }

  // White space alone in KD_API_KEY counts as no key. The upload then reports notConfigured() and
  // the store files the photo under failed, both without a request, which the empty log at the end
  // confirms.
  void withoutKeyNothingIsSent() {
    EnvValue blank("KD_API_KEY", " \n\t");
    TELMOKAR_REQUIRE_NO_STORED_KEY();
    QObject owner;
    const DriverPhotoChange change =
        QCoro::waitFor(DriverPhotoAPI::uploadPhoto(m_network, 1, "x", &owner));
    QCOMPARE(change.error, std::optional(DriverPhotoError::notConfigured()));
    DriverPhotoStore store(m_network);
    store.loadPhoto(1);
    // The id has to leave loading() even though nothing was sent; otherwise a view waiting for
    // this photo would wait for good.
    QVERIFY(QTest::qWaitFor([&] { return store.loading().isEmpty(); }, 3000));
    QVERIFY(store.failed().contains(1));
    QVERIFY(m_service.received().isEmpty());
  }

  // ---- Store -----------------------------------------------------------------------

  void photosLoadOnceAndMissingOnesStayFailed() {
    // Follows the store's rule that one driver's photo is asked for once. A second call while the
    // first runs, a call after success and a call after a 404 all leave the number of requests at
    // one.
    DriverPhotoStore store(m_network);
    store.loadPhoto(1);
    store.loadPhoto(1); // a second view at the same time
    QVERIFY(QTest::qWaitFor([&] { return store.loading().isEmpty(); }, 3000));
    QCOMPARE(photoLoads(1), 1);
    QVERIFY(store.images().contains(1));
    store.loadPhoto(1);
    QCOMPARE(photoLoads(1), 1);

    store.loadPhoto(3); // Leonie has no photo: 404
    QVERIFY(QTest::qWaitFor([&] { return store.loading().isEmpty(); }, 3000));
    QVERIFY(store.failed().contains(3));
    store.loadPhoto(3);
    QCOMPARE(photoLoads(3), 1);

    // A 200 answer is not enough: the bytes must also be readable as a picture. If they are not,
    // the id goes into failed() and stays out of images().
    m_service.scriptNext("GET", "/api/drivers/4/photo", fake::Response::raw(200, "kein Bild"));
    store.loadPhoto(4);
    QVERIFY(QTest::qWaitFor([&] { return store.loading().isEmpty(); }, 3000));
    QVERIFY(store.failed().contains(4));
    QVERIFY(!store.images().contains(4));
  }

  // A photo is read at the size of the largest avatar. Whatever keeps the reader from giving a
  // picture (bytes that are no picture, a picture too large, a reader that crashes) is a failed
  // photo: the avatar shows the initials and the name photo its caller's placeholder, as for a
  // driver without a photo; the reason stands only in their tooltips and descriptions.
  void photosAreReadAndAvatarsShowTheInitialsWithout_data() {
    QTest::addColumn<QByteArray>("photo");
    QTest::addColumn<QString>("why");
    // A landscape photo well above the size kept by the store, so the row also shows the scaling.
    QTest::newRow("a photo") << pngBytes(840, 600) << QString();
    // The shared rows fill the two columns declared above in that order, photo and then expected
    // reason. Changing the columns here means changing those rows as well.
    telmokar::test::addRowsWithoutAPicture();
  }
  void photosAreReadAndAvatarsShowTheInitialsWithout() {
    QFETCH(QByteArray, photo);
    QFETCH(QString, why);
    // Installs the reader the crashing row needs. init() puts the default one back before the next
    // row.
    platform::setPictureReaderSetup(telmokar::test::pictureActor());
    m_service.scriptNext("GET", "/api/drivers/1/photo", fake::Response::raw(200, photo));
    DriverPhotoStore store(m_network);
    // The directory has to be there first: DriverNamePhotoView is given only a name and finds the
    // driver's id through it.
    store.refreshDirectoryIfNeeded();
    QTRY_VERIFY(!store.directory().isEmpty());
    // Marks driver 1 as having a photo whatever the directory answer said, so that the view by
    // name asks for it too.
    store.setDirectoryPhotoFlag(true, 1);
    auto *placeholder = new QLabel(QStringLiteral("AM"));
    DriverNamePhotoView byName(QStringLiteral("Anna Müller"), 30, placeholder, &store);
    DriverAvatarView avatar(1, true, QStringLiteral("Anna"), QStringLiteral("Müller"), 56, &store);
    // The reference for the picture comparison below: same name and size, but told that there is
    // no photo. A failed avatar has to match it pixel for pixel, so both need identical texts and
    // dimensions.
    DriverAvatarView initials(2, false, QStringLiteral("Anna"), QStringLiteral("Müller"), 56,
                              &store);
    avatar.show();
    byName.show();
    initials.show();
    QTRY_VERIFY(store.loading().isEmpty());
    const bool read = why.isEmpty();
    QCOMPARE(avatar.showsPhoto(), read);
    // The proportions are kept while scaling: 840 / 7.5 = 112 and 600 / 7.5 = 80.
    if (read) QCOMPARE(store.images().value(1).size(), QSize(112, 80));
    QCOMPARE(store.failed().contains(1), !read);
    QCOMPARE(store.readFailureReason(1), why);
    QCOMPARE(avatar.toolTip(), why);
    QCOMPARE(avatar.accessibleDescription(), why);
    // Only the tooltip and the description may tell a failed photo from a missing one; the drawn
    // avatars are equal.
    if (!read) QCOMPARE(avatar.grab().toImage(), initials.grab().toImage());
    QCOMPARE(byName.showsPhoto(), read);
    QCOMPARE(byName.toolTip(), why);
    QCOMPARE(byName.accessibleDescription(), why);
    QCOMPARE(placeholder->isVisible(), !read);
  }

  // Covers how names become directory keys, which entries are left out, and how long a loaded
  // directory counts as fresh.
  void directory() {
    DriverPhotoStore store(m_network);
    QDateTime now = QDateTime::fromSecsSinceEpoch(1'750'000'000, Qt::UTC);
    // The store asks this function for the time, and it captures `now` by reference. Moving the
    // variable forward ages the directory without any real waiting.
    store.setClock([&] { return now; });
    // Five drivers give two entries. 1 and 2 both come to "anna müller" and are both dropped,
    // since the name no longer points to one driver; 5 has a blank name and so no key. 3 is
    // trimmed, its inner blanks are reduced to one, and the string "yes" counts as true. 4 has no
    // has_photo, which counts as false.
    m_service.scriptNext("GET", "/api/drivers", directoryAnswer(R"({"drivers": [
          {"id": 1, "first_name": "Anna", "last_name": "Müller", "has_photo": true},
          {"id": 2, "first_name": "Anna", "last_name": "MÜLLER"},
          {"id": 3, "first_name": " Jonas\t", "last_name": "Becker  Jr", "has_photo": "yes"},
          {"id": 4, "first_name": "Otto", "last_name": "Alt"},
          {"id": 5, "first_name": " ", "last_name": ""}]})"));
    store.refreshDirectoryIfNeeded();
    QVERIFY(QTest::qWaitFor([&] { return store.directoryLoadedAt().has_value(); }, 3000));
    QCOMPARE(store.directory().size(), 2);
    QCOMPARE(store.directory().value("jonas becker jr"),
             (DriverPhotoStore::DirectoryEntry{3, true}));
    QCOMPARE(store.directory().value("otto alt"), (DriverPhotoStore::DirectoryEntry{4, false}));
    // The no-break space counts as a blank here, so the differently typed name comes to the same
    // key as driver 3's entry above. Blank and absent names give no key at all.
    QCOMPARE(DriverPhotoStore::directoryKey(QStringLiteral("  JONAS\u00A0 Becker   jr ")),
             std::optional<QString>("jonas becker jr"));
    QVERIFY(!DriverPhotoStore::directoryKey(QStringLiteral("  ")));
    QVERIFY(!DriverPhotoStore::directoryKey(std::nullopt));

    // Changes the loaded entry in place, without asking the service again.
    store.setDirectoryPhotoFlag(true, 4);
    QCOMPARE(store.directory().value("otto alt").hasPhoto, true);

    const auto loads = [&] { return m_service.receivedFor("GET", "/api/drivers").size(); };
    const qsizetype before = loads();
    // The directory is 10 seconds old at the first call and 10 + 289 = 299 at the second. Neither
    // may reload it.
    now = now.addSecs(10);
    store.refreshDirectoryIfNeeded();
    now = now.addSecs(289);
    store.refreshDirectoryIfNeeded();
    // Gives a request started by mistake the time to reach the service before the count is
    // compared.
    QTest::qWait(50);
    QCOMPARE(loads(), before);
    // 300 s: reload, which fails; the old directory and its time stay.
    const QDateTime loadedAt = *store.directoryLoadedAt();
    // 299 + 1 = 300 seconds: the limit itself already triggers the reload. The scripted failure
    // has to be in place before the refresh sends its request.
    now = now.addSecs(1);
    m_service.scriptNext("GET", "/api/drivers", fake::Response::error(500, "x"));
    store.refreshDirectoryIfNeeded();
    // The flag is set before the refresh returns, so the wait below cannot end before the reload
    // has begun.
    QVERIFY(store.isLoadingDirectory());
    QVERIFY(QTest::qWaitFor([&] { return !store.isLoadingDirectory(); }, 3000));
    QCOMPARE(loads(), before + 1);
    QCOMPARE(store.directory().size(), 2);
    QCOMPARE(*store.directoryLoadedAt(), loadedAt);
  }

  // The sign-out wipe leaves no photo; a load answering after it does not bring one back.
  void wipeEmptiesPhotosButKeepsTheDirectory() {
    // wipeLocalData() takes no store, so only the shared one can show its effect. A store created
    // here would be left as it is.
    DriverPhotoStore &store = DriverPhotoStore::shared();
    store.refreshDirectoryIfNeeded();
    QVERIFY(QTest::qWaitFor([&] { return !store.directory().isEmpty(); }, 3000));
    store.loadPhoto(1);
    QVERIFY(QTest::qWaitFor([&] { return store.images().contains(1); }, 3000));
    // Fills failed() as well as images(), so the checks after the wipe have something that can
    // disappear from each.
    store.loadPhoto(3);
    QVERIFY(QTest::qWaitFor([&] { return store.failed().contains(3); }, 3000));
    fake::Response slow = fake::Response::raw(200, pngBytes(2, 2), "image/png");
    // The delay keeps this load running across the wipe. The check on loading() below makes sure
    // of that before the wipe is called.
    slow.delayMs = 300;
    m_service.scriptNext("GET", "/api/drivers/2/photo", slow);
    store.loadPhoto(2);
    QVERIFY(store.loading().contains(2));

    wipeLocalData();
    QVERIFY(store.images().isEmpty());
    QVERIFY(store.failed().isEmpty());
    QVERIFY(store.loading().isEmpty());
    QVERIFY(!store.directory().isEmpty());
    // 500 ms is longer than the answer's delay of 300 ms, so the late photo has arrived by now. It
    // must have been thrown away instead of being put back into the emptied store.
    QTest::qWait(500);
    QVERIFY(store.images().isEmpty());
  }

  // Pictures and files fetched for the signed-out account are not served from memory after
  // the wipe.
  void wipeForgetsCachedServiceFiles() {
    // Uses the loader that belongs to the application's shared network access, because that is the
    // one the wipe clears. m_network would not do here.
    platform::AuthenticatedFileLoader &loader =
        platform::AuthenticatedFileLoader::of(platform::sharedNetworkAccess());
    const QString path = QStringLiteral("/api/vehicles/101/image");
    m_service.scriptNext("GET", path, fake::Response::raw(200, pngBytes(2, 2), "image/png"));
    QObject guard;
    auto load = loader.load(platform::FileKind::vehiclePhoto, path, &guard);
    const platform::LoadedFile file = QCoro::waitFor(std::move(load));
    QVERIFY(file.isSuccess());
    // Without this check the last one would prove nothing: a file that had not been cached could
    // not be forgotten either.
    QVERIFY(loader.cached(path).has_value());

    // The key stays the same (it comes from the environment), so only the wipe can drop it.
    wipeLocalData();
    QVERIFY(!loader.cached(path).has_value());
  }

  // ---- Picker ----------------------------------------------------------------------

  void prepareCropsAndScales() {
    // 4000 × 3000 is cut to its central square of 3000 × 3000 and then scaled down to 800 × 800.
    // The preview and the encoded JPEG must agree in size.
    QImage wide(4000, 3000, QImage::Format_RGB32);
    wide.fill(Qt::green);
    auto prepared = prepareDriverPhoto(wide);
    QVERIFY(prepared);
    QCOMPARE(prepared->preview.size(), QSize(800, 800));
    QCOMPARE(QImage::fromData(prepared->jpeg).size(), QSize(800, 800));
    QVERIFY(prepared->jpeg.startsWith("\xFF\xD8"));

    // 500 × 700: the square 100 pixels from the top, not scaled.
    QImage tall(500, 700, QImage::Format_RGB32);
    // Only rows 100 to 599 are blue; the strips above and below stay red and must not reach the
    // result. (700 - 500) / 2 = 100 is where the centred square begins.
    tall.fill(Qt::red);
    for (int y = 100; y < 600; ++y)
      for (int x = 0; x < 500; ++x)
        tall.setPixel(x, y, qRgb(0, 0, 255));
    prepared = prepareDriverPhoto(tall);
    QVERIFY(prepared);
    QCOMPARE(prepared->preview.size(), QSize(500, 500));
    // Row 0 of the preview comes from row 100 of the source and row 499 from row 599. A cut that
    // is off by a row would show red at one of the two ends.
    QCOMPARE(prepared->preview.pixelColor(250, 0), QColor(0, 0, 255));
    QCOMPARE(prepared->preview.pixelColor(250, 499), QColor(0, 0, 255));
    // A null image gives no result rather than an empty photo.
    QVERIFY(!prepareDriverPhoto(QImage()));
  }

  void fileLimitAndUnreadableFiles() {
    QTemporaryDir dir;
    const QByteArray png = pngBytes(20, 10);
    const auto write = [&](const QString &name, qint64 size, const QByteArray &start) {
      return writeFile(dir, name, size, start);
    };
    // A file of exactly the limit is still accepted, although most of it is padding behind the
    // PNG. The 20 × 10 picture is cut to 10 × 10.
    const auto atLimit = loadFile(write("grenze.png", kDriverPhotoFileLimit, png));
    QVERIFY(std::holds_alternative<PreparedDriverPhoto>(atLimit));
    QCOMPARE(std::get<PreparedDriverPhoto>(atLimit).preview.size(), QSize(10, 10));
    // One byte more is refused with the text about the size, even though the same picture stands
    // at the start.
    const auto over = loadFile(write("zu-gross.png", kDriverPhotoFileLimit + 1, png));
    QCOMPARE(std::get<DriverPhotoError>(over).text,
             QStringLiteral("Die ausgewählte Bilddatei darf höchstens 30 MB groß sein."));
    const auto text = loadFile(write("text.jpg", 5, "hallo"));
    // The ending .jpg does not help a file of plain text. The error keeps two things apart: `text`
    // is the sentence for the user, `reason` the detail behind it.
    const auto &noPicture = std::get<DriverPhotoError>(text);
    QCOMPARE(noPicture.kind, DriverPhotoError::Kind::invalidImage);
    QCOMPARE(noPicture.text, DriverPhotoError::invalidImage().text);
    QCOMPARE(noPicture.reason, platform::pictureFailureText(platform::PictureFailure::unreadable));
  }

  // Small files whose pictures would be far beyond the pixel limit once decoded are refused
  // with the picker's text, whether they hold no picture the reader can take or the reader
  // refuses them for their size.
  void picturesBeyondTheLimit_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // All three rows expect the ordinary "no picture" sentence, so the user sees no difference
    // between a broken file and one that is too large to decode.
    const QString noPicture = DriverPhotoError::invalidImage().text;
    QTest::newRow("HEIC coding 8192 × 8192, declaring 64 × 64")
        << telmokar::test::heicCodingMoreThanDeclared() << noPicture;
    QTest::newRow("HEIC grid of 16 000 × 16 000, declaring 64 × 64")
        << telmokar::test::heicGridBeyondDeclared() << noPicture;
    // 8193 × 60 000 comes to about 492 million pixels, declared by a small file. The size has to
    // be judged from what the file declares, before memory for the pixels is taken.
    QTest::newRow("progressive JPEG declaring 8193 × 60 000")
        << telmokar::test::progressiveJpegDeclaring(8193, 60000) << noPicture;
  }
  void picturesBeyondTheLimit() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // A fixture that could not be built is reported as such. Otherwise an empty file might be
    // refused for being empty and the row would pass without testing anything.
    QVERIFY2(!bytes.isEmpty(), "the fixture could not be built");
    QTemporaryDir dir;
    // The JPEG row is stored under this name too, so the outcome must come from the content and
    // not from the ending.
    QFile file(dir.filePath(QStringLiteral("IMG_0002.HEIC")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closed before loading, because loadFile() opens the path anew and needs all bytes on disk.
    file.close();
    const auto result = loadFile(file.fileName());
    QVERIFY(std::holds_alternative<DriverPhotoError>(result));
    QCOMPARE(std::get<DriverPhotoError>(result).text, text);
  }

  // A photo from a phone comes as HEIC: the picker turns it into the JPEG it uploads.
  void heicPhotoBecomesTheUploadedJpeg() {
    const QByteArray heic = telmokar::test::heicPhoto(128, 96);
    QVERIFY2(!heic.isEmpty(), "libheif could not encode the fixture");
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("IMG_0001.HEIC")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(heic);
    file.close();
    const auto result = loadFile(file.fileName());
    // Points into `result`, which therefore has to stay alive until the end of the case.
    const auto *prepared = std::get_if<PreparedDriverPhoto>(&result);
    QVERIFY(prepared);
    // The bytes a JPEG begins with. The decoding below also names the format, so a result that was
    // still HEIC would fail here.
    QVERIFY(prepared->jpeg.startsWith("\xff\xd8\xff"));
    QImage uploaded;
    QVERIFY(uploaded.loadFromData(prepared->jpeg, "JPEG"));
    // The centred square of 96 pixels: red on its left, blue on its right.
    QCOMPARE(uploaded.size(), QSize(96, 96));
    // The cut removes (128 - 96) / 2 = 16 columns on each side, so x = 10 and x = 85 are columns
    // 26 and 101 of the photo, on either side of its middle at 64. The colours are tested loosely
    // since both encodings lose some accuracy.
    QVERIFY(telmokar::test::isReddish(uploaded.pixelColor(10, 48)));
    QVERIFY(telmokar::test::isBluish(uploaded.pixelColor(85, 48)));
  }

  // ---- Views -----------------------------------------------------------------------

  void avatarWithoutPhotoDropsTheCachedOne() {
    // Two views share one store: one finds driver 1 by name and shows the cached photo, the other
    // is then told that the driver has none. That news has to clear the cache and reach the first
    // view as well.
    DriverPhotoStore store(m_network);
    store.refreshDirectoryIfNeeded();
    QVERIFY(QTest::qWaitFor([&] { return !store.directory().isEmpty(); }, 3000));
    // Put in directly, so the name view can show it at once and no download is involved.
    store.setImage(1, QImage(4, 4, QImage::Format_RGB32));
    store.setDirectoryPhotoFlag(true, 1);
    auto *placeholder = new QLabel(QStringLiteral("P"));
    // Written differently from the directory on purpose; capitals and the double blank must not
    // matter for the lookup.
    DriverNamePhotoView name(QStringLiteral("anna  MÜLLER"), 30, placeholder, &store);
    name.show();
    QVERIFY(name.showsPhoto());
    DriverAvatarView avatar(1, false, QStringLiteral("Anna"), QStringLiteral("Müller"), 30, &store);
    avatar.show();
    QVERIFY(!avatar.showsPhoto());
    QVERIFY(!store.images().contains(1));
    QVERIFY(!name.showsPhoto());
    QVERIFY(placeholder->isVisible());
    QCOMPARE(avatar.accessibleName(), QStringLiteral("Profilbild Anna Müller"));
  }

  // The form is as high as its column, up to the screen's limit: an error line that appears
  // grows the form and the sheet by as much; on a small screen the limit holds and the rest
  // scrolls.
  void editSheetGrowsWithItsForm() {
    DriversStore drivers(m_network);
    const Driver driver = mehmet();
    EditDriverSheet sheet(drivers, driver, {}, nullptr);
    sheet.setVisibleScreenHeight(2000); // a limit of 1470: room for the whole form
    sheet.show();
    // Heights are only worth comparing once the window is up and its layout has run.
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QScrollArea *form = sheet.formScroll();
    QTRY_COMPARE(form->height(), sheet.formContentHeight());
    // A maximum of zero means the whole form fits and there is nothing to scroll.
    QCOMPARE(form->verticalScrollBar()->maximum(), 0);
    const int formBefore = form->height();
    const int sheetBefore = sheet.height();

    QTemporaryDir dir;
    const QString tooLarge =
        writeFile(dir, QStringLiteral("gross.png"), kDriverPhotoFileLimit + 1, pngBytes(4, 4));
    // Replaces the file dialog with a fixed path, so that pickPhoto() runs to its end without a
    // user. Returning an empty optional stands for a cancelled dialog.
    sheet.setPhotoChooser([tooLarge](QWidget *) { return std::optional(tooLarge); });
    sheet.pickPhoto();
    // The file is checked asynchronously and the layout follows later still, hence the retrying
    // checks here and below.
    QTRY_VERIFY(sheet.photoErrorMessage());
    QTRY_VERIFY(form->height() > formBefore);
    QTRY_COMPARE(form->height(), sheet.formContentHeight());
    // The sheet must grow by exactly what the form grew; otherwise the error line would squeeze
    // the parts around it.
    QTRY_COMPARE(sheet.height() - sheetBefore, form->height() - formBefore);
    QCOMPARE(form->verticalScrollBar()->maximum(), 0);

    // Cancelling the next choice takes the line away again: the sheet shrinks back.
    sheet.setPhotoChooser([](QWidget *) { return std::optional<QString>(); });
    sheet.pickPhoto();
    QTRY_COMPARE(form->height(), formBefore);
    QTRY_COMPARE(sheet.height(), sheetBefore);

    // A small screen: 0.8 × 400 is below 360, so the form stops at 230 and scrolls.
    sheet.setVisibleScreenHeight(400);
    QTRY_COMPARE(form->height(), 230);
    QTRY_VERIFY(form->verticalScrollBar()->maximum() > 0);
  }

  // A chosen file is prepared while the card says so, with its buttons held; a reader that
  // crashes on it refuses it as no picture, with the reason in the line's tooltip, and the card
  // offers the choice again.
  void editSheetPreparesAChosenPhoto() {
    platform::setPictureReaderSetup(telmokar::test::pictureActor());
    DriversStore drivers(m_network);
    const Driver driver = mehmet();
    QTemporaryDir dir;
    const QByteArray png = pngBytes(300, 200, Qt::darkCyan);
    const QString photo = writeFile(dir, QStringLiteral("foto.png"), png.size(), png);
    const QByteArray crash = telmokar::test::crashingPicture();
    const QString crashing = writeFile(dir, QStringLiteral("absturz.jpg"), crash.size(), crash);

    // Created on the heap so the case can delete it before it cleans up.
    auto *sheet = new EditDriverSheet(drivers, driver, {}, nullptr);
    QPointer<EditDriverSheet> alive(sheet);
    sheet->setPhotoChooser([crashing](QWidget *) { return std::optional(crashing); });
    sheet->pickPhoto();
    // Checked with no event processing in between: pickPhoto() has to lock the card before it
    // returns, so that a second choice cannot be made meanwhile.
    QVERIFY(sheet->isPreparingPhoto());
    QCOMPARE(sheet->photoStateText(), QStringLiteral("Foto wird vorbereitet …"));
    QVERIFY(!sheet->uploadPhotoButton()->isEnabled());
    QTRY_VERIFY(!sheet->isPhotoBusy());
    // A crashed reader is told to the user as a file that is no picture. Only the reason, checked
    // next, says that the reader ended.
    QCOMPARE(sheet->photoErrorMessage(), std::optional(DriverPhotoError::invalidImage().text));
    QCOMPARE(sheet->photoErrorReason(),
             platform::pictureFailureText(platform::PictureFailure::readerEnded));
    QCOMPARE(sheet->photoStateText(),
             QStringLiteral("Kein Profilbild – Initialen werden angezeigt"));
    QVERIFY(sheet->uploadPhotoButton()->isEnabled());

    // Starts the count afresh, so that the single POST below can only come from the second,
    // readable file.
    m_service.clearReceived();
    sheet->setPhotoChooser([photo](QWidget *) { return std::optional(photo); });
    sheet->pickPhoto();
    QTRY_VERIFY(!sheet->isPhotoBusy());
    QVERIFY(sheet->hasPhoto());
    QCOMPARE(m_service.receivedFor("POST", "/api/drivers/4/photo").size(), 1);
    delete sheet;
    QVERIFY(!alive);
    // The uploaded photo goes again: the next cases start without one.
    QVERIFY(!QCoro::waitFor(DriverPhotoAPI::deletePhoto(m_network, 4, &drivers)).error);
    // The shared store outlives the sheet and would otherwise still show driver 4's photo in later
    // cases.
    DriverPhotoStore::shared().wipePhotos();
  }

  // A chosen photo still being prepared goes up when the sheet closes meanwhile, by "Name
  // speichern" or by "Abbrechen", as an upload already under way does; the owner hears of it.
  void aPhotoBeingPreparedGoesUpAfterTheSheetCloses_data() {
    QTest::addColumn<bool>("savingTheName");
    QTest::newRow("Name speichern") << true;
    QTest::newRow("Abbrechen") << false;
  }
  void aPhotoBeingPreparedGoesUpAfterTheSheetCloses() {
    QFETCH(bool, savingTheName);
    platform::setPictureReaderSetup(telmokar::test::pictureActor());
    DriversStore drivers(m_network);
    const Driver driver = mehmet();
    QTemporaryDir dir;
    // A picture on which the test's reader waits until releaseHeldPictures() is called. This lets
    // the case close the sheet in the middle of the preparation without relying on timing.
    const QByteArray held = telmokar::test::heldPicture(pngBytes(300, 200, Qt::darkCyan));
    const QString photo = writeFile(dir, QStringLiteral("langsam.png"), held.size(), held);
    // Captured by reference in the callbacks, one of which runs after the sheet is gone. They
    // therefore belong to the case and not to the sheet.
    int photoChanges = 0;
    int namesSaved = 0;
    EditDriverCallbacks callbacks;
    callbacks.onPhotoChanged = [&photoChanges] { ++photoChanges; };
    callbacks.onSaved = [&namesSaved] { ++namesSaved; };
    // Not deleted here: closing the sheet destroys it, which `alive` shows by becoming null.
    auto *sheet = new EditDriverSheet(drivers, driver, callbacks, nullptr);
    QPointer<EditDriverSheet> alive(sheet);
    sheet->show();
    sheet->setPhotoChooser([photo](QWidget *) { return std::optional(photo); });
    sheet->pickPhoto();
    // Waits until a reader really holds the file. Closing earlier could catch the sheet before the
    // reading had begun.
    QTRY_VERIFY(!telmokar::test::heldPictureReaders().isEmpty());
    QVERIFY(sheet->isPreparingPhoto());
    if (savingTheName) {
      sheet->lastNameField()->setText(QStringLiteral("Yıldız"));
      QVERIFY(sheet->saveButton()->isEnabled());
      sheet->saveButton()->click();
      QTRY_COMPARE(namesSaved, 1);
    } else {
      QPushButton *cancel = nullptr;
      // The button is found by its visible label, so a change of that word has to be made here
      // too.
      for (QPushButton *button : sheet->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Abbrechen")) cancel = button;
      QVERIFY(cancel);
      cancel->click();
    }
    QTRY_VERIFY(!alive);
    // The sheet is gone, but the picture is still held and nothing can have been uploaded yet.
    // This makes sure that the POST below follows from the release.
    QCOMPARE(m_service.receivedFor("POST", "/api/drivers/4/photo").size(), 0);

    telmokar::test::releaseHeldPictures();
    QTRY_COMPARE(m_service.receivedFor("POST", "/api/drivers/4/photo").size(), 1);
    // The owner's callback is called although the sheet that received it no longer exists.
    QTRY_COMPARE(photoChanges, 1);
    // 300 × 200 cut to its central square gives 200 × 200, which is below the limit of 800 and so
    // stays unscaled.
    QCOMPARE(DriverPhotoStore::shared().images().value(4).size(), QSize(200, 200));
    // The next cases start with the driver as seeded, without a photo.
    if (savingTheName)
      QVERIFY(QCoro::waitFor(drivers.saveName(4, driver.firstName, driver.lastName)).accepted);
    QVERIFY(!QCoro::waitFor(DriverPhotoAPI::deletePhoto(m_network, 4, &drivers)).error);
    DriverPhotoStore::shared().wipePhotos();
  }

  // Takes one sheet through a refused file, a cancelled choice, an upload, a removal and a
  // forbidden upload. The order matters: each part starts from the state left by the one before,
  // and photoChanges adds up across them.
  void editSheetUploadsAndRemoves() {
    DriversStore drivers(m_network);
    const Driver driver = mehmet();
    int photoChanges = 0;
    EditDriverCallbacks callbacks;
    callbacks.onPhotoChanged = [&] { ++photoChanges; };
    EditDriverSheet sheet(drivers, driver, callbacks, nullptr);
    QCOMPARE(sheet.photoStateText(),
             QStringLiteral("Kein Profilbild – Initialen werden angezeigt"));
    QCOMPARE(sheet.uploadPhotoButton()->text(), QStringLiteral("Foto hochladen …"));
    // Asks isHidden() because the sheet is not shown in this case. isVisible() would be false for
    // each of its widgets and say nothing about the button.
    QVERIFY(sheet.removePhotoButton()->isHidden());

    // Too large a file: the text, no upload, no progress.
    QTemporaryDir dir;
    const QString tooLarge =
        writeFile(dir, QStringLiteral("gross.png"), kDriverPhotoFileLimit + 1, pngBytes(4, 4));
    sheet.setPhotoChooser([tooLarge](QWidget *) { return std::optional(tooLarge); });
    sheet.pickPhoto();
    QTRY_COMPARE(
        sheet.photoErrorMessage(),
        std::optional<QString>("Die ausgewählte Bilddatei darf höchstens 30 MB groß sein."));
    QVERIFY(!sheet.isPhotoBusy());
    // Cancelling clears the earlier text.
    sheet.setPhotoChooser([](QWidget *) { return std::optional<QString>(); });
    sheet.pickPhoto();
    QVERIFY(!sheet.photoErrorMessage());

    const QByteArray png = pngBytes(300, 200, Qt::darkCyan);
    const QString photo = writeFile(dir, QStringLiteral("foto.png"), png.size(), png);
    sheet.setPhotoChooser([photo](QWidget *) { return std::optional(photo); });
    // Puts driver 4 into failed() beforehand. A successful upload has to clear that mark, or the
    // views would go on showing initials for a photo that exists.
    DriverPhotoStore::shared().loadPhoto(4);
    QVERIFY(QTest::qWaitFor([&] { return DriverPhotoStore::shared().failed().contains(4); }, 3000));
    m_service.clearReceived();
    sheet.pickPhoto();
    QVERIFY(sheet.isPhotoBusy());
    QVERIFY(!sheet.uploadPhotoButton()->isEnabled());
    QVERIFY(QTest::qWaitFor([&] { return !sheet.isPhotoBusy(); }, 3000));
    QVERIFY(sheet.hasPhoto());
    QCOMPARE(photoChanges, 1);
    QVERIFY(!DriverPhotoStore::shared().failed().contains(4));
    QCOMPARE(DriverPhotoStore::shared().images().value(4).size(), QSize(200, 200));
    QCOMPARE(photoLoads(4), 0); // shown at once, without a download
    QCOMPARE(sheet.uploadPhotoButton()->text(), QStringLiteral("Foto ersetzen …"));
    QVERIFY(!sheet.removePhotoButton()->isHidden());

    sheet.removePhoto();
    QVERIFY(QTest::qWaitFor([&] { return !sheet.isPhotoBusy(); }, 3000));
    QVERIFY(!sheet.hasPhoto());
    // The removal counts as a change as well: one for the upload and one for this.
    QCOMPARE(photoChanges, 2);
    QVERIFY(!DriverPhotoStore::shared().images().contains(4));

    // Forbidden: the text, both buttons stay disabled.
    m_service.scriptNext("POST", "/api/drivers/\\d+/photo", fake::Response::error(403, "nein"));
    // The chooser still returns the good photo, so the refusal can only come from the scripted
    // 403.
    sheet.pickPhoto();
    QVERIFY(QTest::qWaitFor([&] { return !sheet.isPhotoBusy(); }, 3000));
    QVERIFY(sheet.isPhotoEditingDenied());
    QVERIFY(!sheet.hasPhoto());
    QCOMPARE(sheet.photoErrorMessage(),
             std::optional<QString>("Nur Inhaber und Administratoren dürfen Fahrerfotos ändern."));
    QVERIFY(!sheet.uploadPhotoButton()->isEnabled());
    // A refused upload is not reported to the owner, so the count stays at two.
    QCOMPARE(photoChanges, 2);
  }
};

// Supplies main() with the application object the widgets need and runs the slots. The .moc file
// is included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(DriverPhotosTest)
#include "tst_driverphotos.moc"
