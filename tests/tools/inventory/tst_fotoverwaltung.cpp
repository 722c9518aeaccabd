// Photo views and photo management: sizes and the byte limit, drops, the upload type, the
// service's refusals, removal, rights, and views loading again after a change.
#include "designkit/buttons.h"
#include "inventarfixture.h"
#include "platform/imaging/picturereader.h"
#include "support/jpegfixture.h"
#include "support/picturereaders.h"
#include "tools/inventory/fotoverwaltungview.h"
#include "tools/inventory/objektbildview.h"

#include <QBuffer>
#include <QMimeData>

namespace {

// A small real picture in the given format. Encoding it again gives the same bytes, which the
// upload test relies on when it compares the body received.
QByteArray bild(const char *format) {
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

} // namespace

// Each test runs in a session of its own, made by `init` and ended by `cleanup`, against one
// service for the whole class. Signing in clears the recorded requests, the scripts and the photo
// cache, but does not set up the demo data again. A test that needs tool 4 without a photo
// therefore has to come before those that upload one.
class TestFotoVerwaltung : public QObject {
  Q_OBJECT

  InventarFixture f;
  QTemporaryDir dateien;

  // Writes a file for a test and gives its path. The file is closed on return, so a reader sees
  // all its bytes. A short write ends the run, because later results would mean nothing.
  QString datei(const QString &name, const QByteArray &inhalt) {
    const QString pfad = dateien.filePath(name);
    QFile file(pfad);
    if (!file.open(QIODevice::WriteOnly) || file.write(inhalt) != inhalt.size())
      qFatal("cannot write fixture");
    return pfad;
  }
  // Counts the uploads that reached the service since the last sign-in, whatever it answered.
  int uploads(qint64 id) const {
    return f.anfragen("PUT", QStringLiteral("/tools/v1/werkzeuge/%1/bild").arg(id));
  }
  // Waits for the next `geladen`. The spy starts here, after the caller's `show()`, so a caller
  // must not let the event loop finish the load in between, or the wait runs into its timeout.
  static bool wartet(ObjektBildView *view, int ms = 5000) {
    QSignalSpy spy(view, &ObjektBildView::geladen);
    return spy.wait(ms);
  }
  // A management view whose first load has ended, so that its buttons and `fotoVorhanden()` are
  // settled before the test acts. The spy is in place before the view is shown.
  std::unique_ptr<FotoVerwaltungView> verwaltung(qint64 id) {
    auto view = std::make_unique<FotoVerwaltungView>(BildArt::werkzeug, id, *f.sitzung);
    QSignalSpy geladen(view->bildView(), &ObjektBildView::geladen);
    view->show();
    if (!geladen.wait(5000)) qWarning("photo view did not load");
    return view;
  }

private Q_SLOTS:
  void initTestCase() {
    // Comes first because every test signs in through the fixture, which puts the token in the
    // keychain.
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    f.start("tst_fotoverwaltung");
  }
  void init() { f.anmelden(); }
  void cleanup() { f.ende(); }

  void viewWithoutSignInAsksNothing() {
    // `init` has signed in already; this takes the sign-in away before the view exists.
    f.sitzung->setZustand(ToolsAnmeldung::Zustand::abgemeldet());
    ObjektBildView view(BildArt::werkzeug, 1, ObjektBildView::Groesse::gross, *f.sitzung);
    view.show();
    QTRY_VERIFY(!view.laedt());
    QCOMPARE(view.accessibleName(), QStringLiteral("Kein Foto vorhanden"));
    // Counts requests of every kind, not just those for the photo.
    QCOMPARE(f.service.received().size(), 0);
  }

  void undecodableBytesGiveThePlaceholderAndFalse() {
    f.service.scriptNext(
        "GET", QStringLiteral("/tools/v1/werkzeuge/4/bild"),
        fake::Response::raw(200, QByteArray("\xFF\xD8\xFF kaputt", 10), "image/jpeg"));
    // Empty until the view reports, so "never told" and "told there is no photo" stay apart.
    std::optional<bool> gemeldet;
    ObjektBildView view(BildArt::werkzeug, 4, ObjektBildView::Groesse::kompakt, *f.sitzung,
                        [&](bool vorhanden) { gemeldet = vorhanden; });
    view.show();
    QVERIFY(wartet(&view));
    QCOMPARE(gemeldet, std::optional<bool>(false));
    QVERIFY(!view.bild());
    QCOMPARE(view.accessibleName(), QStringLiteral("Kein Foto vorhanden"));
  }

  // Until the reading of the photo ends the large view says it is being loaded.
  void readingIsShownAsLoading() {
    // In place before the view starts to load, and until the test ends.
    const telmokar::test::HangingPictureReader haengt;
    ObjektBildView view(BildArt::werkzeug, 1, ObjektBildView::Groesse::gross, *f.sitzung);
    view.show();
    QTRY_VERIFY_WITH_TIMEOUT(view.liest(), 5000);
    QVERIFY(view.laedt());
    QCOMPARE(view.accessibleName(), QStringLiteral("Foto wird geladen"));
    // `geladen` comes when the reading has ended, not when the bytes have arrived, hence the
    // longer wait.
    QVERIFY(wartet(&view, 20000));
    QVERIFY(!view.liest());
  }

  // Whatever keeps the reader from giving a picture (bytes that are none, a picture too large,
  // a reader that ends on it), the view has no photo: "Kein Foto vorhanden", the reason only in
  // its tooltip and description, and the owner learns that no photo is shown.
  void withoutAPictureThereIsNoPhoto_data() {
    QTest::addColumn<QByteArray>("daten");
    QTest::addColumn<bool>("leserEndet");
    QTest::addColumn<QString>("grund");
    // The expected texts come from the same function the application has for them, so the rows
    // check which reason is shown and not its wording.
    const auto text = [](platform::PictureFailure fehler) {
      return platform::pictureFailureText(fehler);
    };
    QTest::newRow("kein Bild") << QByteArray("\xFF\xD8\xFF kaputt", 10) << false
                               << text(platform::PictureFailure::unreadable);
    // At these dimensions the picture would have about 492 million pixels, nearly 2 GB at four
    // bytes each.
    QTest::newRow("zu groß") << telmokar::test::progressiveJpegDeclaring(8193, 60000) << false
                             << text(platform::PictureFailure::tooLarge);
    // The picture itself is good here, so the reader's end is the one cause left.
    QTest::newRow("Leser endet") << bild("JPEG") << true
                                 << text(platform::PictureFailure::readerEnded);
  }
  void withoutAPictureThereIsNoPhoto() {
    QFETCH(QByteArray, daten);
    QFETCH(bool, leserEndet);
    QFETCH(QString, grund);
    // An optional, so that the aborting reader is set up just for the row that asks for it and
    // then stays until the test ends.
    std::optional<telmokar::test::AbortingPictureReader> abbruch;
    if (leserEndet) abbruch.emplace();
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/werkzeuge/4/bild"),
                         fake::Response::raw(200, daten, "image/jpeg"));
    std::optional<bool> gemeldet;
    ObjektBildView view(BildArt::werkzeug, 4, ObjektBildView::Groesse::gross, *f.sitzung,
                        [&](bool vorhanden) { gemeldet = vorhanden; });
    view.show();
    QVERIFY(wartet(&view, 20000));
    QVERIFY(!view.bild());
    QCOMPARE(gemeldet, std::optional<bool>(false));
    QCOMPARE(view.accessibleName(), QStringLiteral("Kein Foto vorhanden"));
    QCOMPARE(view.lesefehler(), grund);
    QCOMPARE(view.toolTip(), grund);
    QCOMPARE(view.accessibleDescription(), grund);
  }

  // The photo is read at the size the view draws it at, not at its own.
  void photoIsReadAtItsDrawnSize() {
    // The picture is 3:2 and comes back as 288 x 192. The ratio is kept, and the shorter side
    // still covers the 144 pixels of the square (72 points at two pixels each).
    QImage gross(2400, 1600, QImage::Format_RGB32);
    gross.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer puffer(&jpeg);
    puffer.open(QIODevice::WriteOnly);
    gross.save(&puffer, "JPEG");
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/werkzeuge/4/bild"),
                         fake::Response::raw(200, jpeg, "image/jpeg"));
    ObjektBildView view(BildArt::werkzeug, 4, ObjektBildView::Groesse::kompakt, *f.sitzung);
    view.show();
    QVERIFY(wartet(&view, 20000));
    QVERIFY(view.bild());
    // 72 points at twice the pixels, with room to fill the square.
    QCOMPARE(view.bild()->size(), QSize(288, 192));
  }

  void demoPhotoIsShownAndToolAndCaseDiffer() {
    ObjektBildView werkzeug(BildArt::werkzeug, 1, ObjektBildView::Groesse::vorschau, *f.sitzung);
    ObjektBildView koffer(BildArt::koffer, 1, ObjektBildView::Groesse::vorschau, *f.sitzung);
    // Same id, different kind: the two loads must not be taken for the same one. This is compared
    // before either view is shown.
    QVERIFY(werkzeug.aufgabe() != koffer.aufgabe());
    werkzeug.show();
    QVERIFY(wartet(&werkzeug));
    QVERIFY(werkzeug.bild());
    QCOMPARE(werkzeug.accessibleName(), QStringLiteral("Foto: Werkzeug"));
  }

  void expiredSignInWhileLoadingSignsOut() {
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/werkzeuge/1/bild"),
                         fake::Response::raw(401, {}));
    ObjektBildView view(BildArt::werkzeug, 1, ObjektBildView::Groesse::gross, *f.sitzung);
    view.show();
    QTRY_VERIFY_WITH_TIMEOUT(f.abgelaufen(), 5000);
  }

  void sizeLimitIsCheckedBeforeReading_data() {
    QTest::addColumn<qint64>("groesse");
    QTest::addColumn<QString>("meldung");
    // 8,388,608 bytes pass the size check, so the limit itself is still allowed. The bytes are all
    // 'x' and fail as neither JPEG nor PNG.
    QTest::newRow("exactly 8 MiB goes on to the image check")
        << qint64(8 * 1024 * 1024) << QStringLiteral("Nur JPEG- oder PNG-Fotos sind erlaubt.");
    // 8,388,609 bytes are refused for their size. The message counts in millions of bytes, which
    // makes 8.39 and is shown as 8,4.
    QTest::newRow("one byte more")
        << qint64(8 * 1024 * 1024 + 1)
        << QStringLiteral("Das Foto ist 8,4 MB groß. Erlaubt sind höchstens 8 MB.");
  }
  void sizeLimitIsCheckedBeforeReading() {
    QFETCH(qint64, groesse);
    QFETCH(QString, meldung);
    auto view = verwaltung(4);
    const QString pfad = datei(QStringLiteral("gross.bin"), QByteArray(groesse, 'x'));
    // Runs the event loop until the upload's coroutine has ended, so its message is set when the
    // next line reads it.
    QCoro::waitFor(view->dateiHochladen(pfad));
    QCOMPARE(view->fehler(), std::optional<QString>(meldung));
    QCOMPARE(uploads(4), 0);
  }

  void remoteDropIsRefusedWithItsMessage() {
    auto view = verwaltung(4);
    QMimeData daten;
    daten.setUrls({QUrl(QStringLiteral("https://example.org/foto.jpg"))});
    // True means the view took the drop, not that a photo was sent. The drop counts as handled
    // because the view shows a message for it.
    QVERIFY(view->ablegen(&daten));
    QCOMPARE(view->fehler(), std::optional<QString>(QStringLiteral(
                                 "Die abgelegte Datei konnte nicht gelesen werden.")));
    QCOMPARE(uploads(4), 0);
  }

  void pngUploadOfFirstDropThenViewsReload() {
    auto view = verwaltung(4);
    QCOMPARE(view->fotoVorhanden(), std::optional<bool>(false));
    QCOMPARE(view->waehlenKnopf()->text(), QStringLiteral("Foto hinzufügen …"));
    QVERIFY(!view->entfernenKnopf()->isVisibleTo(view.get()));
    // A second view of the same photo on the same session and cache. It has no link to the
    // management view and must still notice the change.
    ObjektBildView liste(BildArt::werkzeug, 4, ObjektBildView::Groesse::vorschau, *f.sitzung);
    QSignalSpy erst(&liste, &ObjektBildView::geladen);
    liste.show(); // from the cache: the answer "no photo" is remembered
    QTRY_COMPARE(erst.size(), 1);
    QVERIFY(!liste.bild());

    QMimeData daten;
    // Two files in one drop: the first is used. The PNG type and body checked below would differ
    // if the JPEG had been taken.
    daten.setUrls({QUrl::fromLocalFile(datei(QStringLiteral("a.png"), bild("PNG"))),
                   QUrl::fromLocalFile(datei(QStringLiteral("b.jpg"), bild("JPEG")))});
    // A new spy, so that the reload after the upload is not mixed up with the first load.
    QSignalSpy neu(&liste, &ObjektBildView::geladen);
    // The upload's answer waits until the test lets it go.
    f.service.alterAnswers(QStringLiteral("/tools/v1/werkzeuge/4/bild"), [](fake::Response r) {
      r.held = true;
      return r;
    });
    // Returns at once with the check still under way. The event loop has not run since, so the
    // preparing state can be tested without a race.
    QVERIFY(view->ablegen(&daten));
    // The photo is checked first, and the overlay says so; a second drop is refused meanwhile
    // and while the upload runs.
    QVERIFY(view->vorbereitet());
    QVERIFY(InventarFixture::finde<QWidget>(*view, QStringLiteral("Foto wird vorbereitet …")));
    QVERIFY(!view->waehlenKnopf()->isEnabled());
    QVERIFY(!view->ablegen(&daten));
    // The second phase: checking is over and the upload runs. The held answer keeps the view in
    // this state for as long as the assertions need.
    QTRY_VERIFY_WITH_TIMEOUT(view->arbeitet(), 20000);
    QVERIFY(!view->vorbereitet());
    QVERIFY(!view->ablegen(&daten));
    QTRY_COMPARE(f.service.heldCount(), 1);
    // Cleared before the release. The alteration goes by path, so it would otherwise hold back the
    // photo requests of the reloading views too.
    f.service.clearAlterations();
    f.service.releaseHeld();
    QTRY_COMPARE_WITH_TIMEOUT(view->erfolg(),
                              std::optional<QString>(QStringLiteral("Foto hinzugefügt.")), 5000);
    // One upload in all: neither the refused drops nor the second file sent anything.
    QCOMPARE(uploads(4), 1);
    const auto upload =
        f.service.receivedFor("PUT", QStringLiteral("/tools/v1/werkzeuge/4/bild")).last();
    QCOMPARE(upload.header("content-type"), QByteArray("image/png"));
    // The file's bytes go out as they are, without being encoded again.
    QCOMPARE(upload.body, bild("PNG"));
    // Every view of the photo loads again and shows it; the buttons follow.
    // The reload may already have answered while the success was awaited.
    QTRY_VERIFY_WITH_TIMEOUT(!neu.isEmpty(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(liste.bild(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(view->fotoVorhanden(), std::optional<bool>(true), 5000);
    QCOMPARE(view->waehlenKnopf()->text(), QStringLiteral("Foto austauschen …"));
    QVERIFY(view->entfernenKnopf()->isVisibleTo(view.get()));
  }

  void refusedUploadShowsTheRightsText() {
    auto view = verwaltung(4);
    // This session has the right to manage, so the upload is sent and the refusal comes from the
    // service. Without the right nothing is sent at all, as `withoutRightOnlyThePhoto` shows.
    f.service.scriptNext("PUT", QStringLiteral("/tools/v1/werkzeuge/4/bild"),
                         fake::Response::raw(403, {}));
    QCoro::waitFor(view->bytesHochladen(bild("JPEG")));
    QCOMPARE(view->fehler(), std::optional<QString>(
                                 QStringLiteral("Nur Inhaber und Verwalter dürfen Fotos ändern.")));
    QCOMPARE(view->meldung()->windowTitle(), QStringLiteral("Foto konnte nicht geändert werden"));
    QVERIFY(!view->erfolg());
    QVERIFY(!view->arbeitet());
  }

  // A reader that ends on the picked photo refuses it as no readable photo; nothing is sent, and
  // the view takes the next photo.
  void readerEndedRefusesThePhoto() {
    auto view = verwaltung(4);
    {
      // Lives just for this block, so the second upload below meets the regular reader again.
      const telmokar::test::AbortingPictureReader abbruch;
      QCoro::waitFor(view->bytesHochladen(bild("JPEG")));
    }
    QCOMPARE(view->fehler(),
             std::optional<QString>(QStringLiteral("Die Datei ist kein lesbares Foto.")));
    QCOMPARE(view->meldung()->windowTitle(), QStringLiteral("Foto konnte nicht geändert werden"));
    QVERIFY(!view->vorbereitet());
    QVERIFY(view->waehlenKnopf()->isEnabled());
    QCOMPARE(uploads(4), 0);
    view->meldung()->close();
    QCoro::waitFor(view->bytesHochladen(bild("JPEG")));
    QVERIFY(view->erfolg());
    QCOMPARE(uploads(4), 1);
  }

  // A view that goes away while its photo is checked ends the reading harmlessly.
  void goingAwayWhileCheckingIsHarmless() {
    auto view = verwaltung(4);
    // The returned task is dropped on purpose: the coroutine has started and runs on without
    // anyone awaiting it.
    view->bytesHochladen(bild("PNG"));
    QVERIFY(view->vorbereitet());
    // Destroys the view in the middle of the check, which the line before has confirmed.
    view.reset();
    auto danach = verwaltung(4);
    QCoro::waitFor(danach->bytesHochladen(bild("PNG")));
    QVERIFY(danach->erfolg());
    // Counts both views' uploads, so the one cut short sent nothing.
    QCOMPARE(uploads(4), 1);
  }

  void removingAPhotoAlreadyGoneCountsAsDone() {
    auto view = verwaltung(4);
    // The account number has to match the one in `InventarFixture::konto()`, or the key names
    // another entry.
    const QString key =
        WerkzeugBildSpeicher::schluessel(QUrl(f.service.baseUrl()), 1001, BildArt::werkzeug, 4);
    // Compared with its earlier value because the cache object serves the whole class, and tests
    // before this one may have raised the version.
    const quint64 vorher = f.bildSpeicher->stand(key);
    QCoro::waitFor(view->entfernen());
    QCOMPARE(view->erfolg(), std::optional<QString>(QStringLiteral("Foto entfernt.")));
    QCOMPARE(f.bildSpeicher->stand(key), vorher + 1);
  }

  void withoutRightOnlyThePhoto() {
    // Replaces the session from `init` with one whose role may not manage tools.
    f.anmelden(false);
    auto view = verwaltung(1);
    QVERIFY(!view->waehlenKnopf()->isVisibleTo(view.get()));
    QMimeData daten;
    daten.setUrls({QUrl::fromLocalFile(datei(QStringLiteral("c.png"), bild("PNG")))});
    QVERIFY(!view->ablegen(&daten));
    // Called directly, past the hidden button: the method itself has to refuse without the right.
    QCoro::waitFor(view->bytesHochladen(bild("PNG")));
    QCOMPARE(uploads(1), 0);
  }
};

QTEST_MAIN(TestFotoVerwaltung)
#include "tst_fotoverwaltung.moc"
