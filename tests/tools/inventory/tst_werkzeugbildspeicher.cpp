// The photo cache over real loopback HTTP: freshness by clock and file time, the memory cap,
// shared downloads, forgetting and emptying.
#include "../toolsfixture.h"
#include "tools/client/werkzeugbildspeicher.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// A JPEG start followed by text. These tests compare bytes and never decode them; the two contents
// differ so that a result shows which upload it came from.
const QByteArray kFoto("\xFF\xD8\xFF\xE0 erstes Foto", 17);
const QByteArray kNeuesFoto("\xFF\xD8\xFF\xE0 zweites Foto", 18);
constexpr qint64 kKonto = 7;

} // namespace

// The tests drive the cache with a clock of their own, `jetzt`, while files get their times from
// the file system. Where the age of a file matters to the second, `dateiZeit` puts it on the
// test's clock. The number of GET requests at the service tells whether an answer came from the
// cache or from a download.
class TestWerkzeugBildSpeicher : public QObject {
  Q_OBJECT

  ToolsFixture f;
  QTemporaryDir ordner;
  QDateTime jetzt;
  std::unique_ptr<WerkzeugBildSpeicher> speicher;

  int downloads(qint64 id) {
    return int(
        f.service.receivedFor("GET", QStringLiteral("/tools/v1/werkzeuge/%1/bild").arg(id)).size());
  }
  // Loads through the cache and waits for the end. The result holds either a photo, which may be
  // marked as not there, or the failure.
  WerkzeugBildSpeicher::Ergebnis laden(qint64 id, qint64 konto = kKonto) {
    return awaitResult(speicher->laden(BildArt::werkzeug, id, konto, f.api()));
  }
  QString key(qint64 id) {
    return WerkzeugBildSpeicher::schluessel(QUrl(f.service.baseUrl()), kKonto, BildArt::werkzeug,
                                            id);
  }
  // The cache file of the tool as written at `zeit`.
  void dateiZeit(qint64 id, const QDateTime &zeit) {
    // Needs the file to be on disk already. ReadWrite opens it without cutting its content. A
    // failing QVERIFY leaves just this helper, and the test itself goes on, marked as failed.
    QFile datei(speicher->dateiPfad(key(id)));
    QVERIFY(datei.open(QIODevice::ReadWrite));
    QVERIFY(datei.setFileTime(zeit, QFileDevice::FileModificationTime));
  }
  void neuerSpeicher() {
    // Same folder with empty memory, as after a restart. Each new cache needs the clock set again;
    // the lambda reads `jetzt` at every call, so a test moves time by changing that member.
    speicher = std::make_unique<WerkzeugBildSpeicher>(ordner.path() + QStringLiteral("/bilder"));
    speicher->setUhr([this] { return jetzt; });
  }

private Q_SLOTS:
  void initTestCase() {
    f.start("tst_werkzeugbildspeicher");
    QVERIFY(ordner.isValid());
  }

  void init() {
    // The cache of the test before writes its last files before the folder is cleared.
    speicher.reset();
    // Starts at the real time, so that files written during the test have an age close to zero on
    // this clock.
    jetzt = QDateTime::currentDateTimeUtc();
    QDir(ordner.path()).removeRecursively();
    QDir().mkpath(ordner.path());
    neuerSpeicher();
    // Goes to the service directly, not through the cache. It gives tool 2 its first photo back
    // after tests that replace or delete it.
    QVERIFY(awaitResult(f.api().bildHochladen(BildArt::werkzeug, 2, kFoto, "image/jpeg")));
    f.service.clearReceived();
    f.service.clearScripts();
  }

  void keyIsTheHashOfBaseAccountKindAndId() {
    // The hashed text is base, "k" with the account, then kind and id, parted by bars. A missing
    // base is written as "-". Changing this format would leave all files already cached unfound.
    const QUrl basis(QStringLiteral("http://127.0.0.1:4711"));
    const QString erwartet = QString::fromLatin1(
        QCryptographicHash::hash("http://127.0.0.1:4711|k7|werkzeug5", QCryptographicHash::Sha256)
            .toHex());
    QCOMPARE(WerkzeugBildSpeicher::schluessel(basis, 7, BildArt::werkzeug, 5), erwartet);
    QCOMPARE(WerkzeugBildSpeicher::schluessel(std::nullopt, 7, BildArt::koffer, 5),
             QString::fromLatin1(
                 QCryptographicHash::hash("-|k7|koffer5", QCryptographicHash::Sha256).toHex()));
    QVERIFY(WerkzeugBildSpeicher::schluessel(basis, 8, BildArt::werkzeug, 5) != erwartet);
    QVERIFY(WerkzeugBildSpeicher::schluessel(QUrl(QStringLiteral("http://127.0.0.1:4712")), 7,
                                             BildArt::werkzeug, 5) != erwartet);
  }

  void memoryIsFreshFor600Seconds() {
    QCOMPARE(laden(2)->daten, kFoto);
    QCOMPARE(downloads(2), 1);
    // Files are written in the background, so the test has to wait before it looks for one.
    speicher->dateienAbwarten();
    QVERIFY(QFileInfo::exists(speicher->dateiPfad(key(2))));
    // Gives the file the same age as the memory entry, so that both pass the limit at the same
    // moment.
    dateiZeit(2, jetzt);
    // At 599 s the entry still serves and at 600 s it no longer does: the limit itself counts as
    // too old.
    jetzt = jetzt.addSecs(599);
    QCOMPARE(laden(2)->daten, kFoto);
    QCOMPARE(downloads(2), 1);
    // Memory and file are both 600 s old now: the server is asked again.
    jetzt = jetzt.addSecs(1);
    QCOMPARE(laden(2)->daten, kFoto);
    QCOMPARE(downloads(2), 2);
  }

  void youngFileServesAfterRestart() {
    QVERIFY(laden(2));
    neuerSpeicher(); // a new process: empty memory, same folder
    jetzt = jetzt.addSecs(300);
    QCOMPARE(laden(2)->daten, kFoto);
    QCOMPARE(downloads(2), 1);
    // The memory entry made from the file starts a new period.
    jetzt = jetzt.addSecs(500);
    // The file is 800 s old by now and past its limit, so the memory entry, 500 s old, must have
    // served this.
    QCOMPARE(laden(2)->daten, kFoto);
    QCOMPARE(downloads(2), 1);
  }

  void oldFileIsNotUsed() {
    QVERIFY(laden(2));
    neuerSpeicher();
    // Exactly at the limit, with the memory empty after the restart: nothing is left but to ask
    // the server.
    dateiZeit(2, jetzt.addSecs(-600));
    QCOMPARE(laden(2)->daten, kFoto);
    QCOMPARE(downloads(2), 2);
  }

  void missingPhotoIsRememberedAndItsFileDeleted() {
    QVERIFY(laden(2));
    speicher->dateienAbwarten();
    dateiZeit(2, jetzt);
    // Deleted behind the cache's back, so the cache learns of it when its entry has run out and it
    // asks again.
    QVERIFY(awaitResult(f.api().bildLoeschen(BildArt::werkzeug, 2)));
    jetzt = jetzt.addSecs(600);
    const auto ohne = laden(2);
    // A missing photo is a successful result with `vorhanden` false, not a failure.
    QVERIFY(ohne && !ohne->vorhanden);
    QVERIFY(!QFileInfo::exists(speicher->dateiPfad(key(2))));
    // The answer "no photo" is kept for the same period as a photo. The two downloads are the
    // first load and the one at 600 s.
    jetzt = jetzt.addSecs(599);
    QVERIFY(!laden(2)->vorhanden);
    QCOMPARE(downloads(2), 2);
  }

  void otherAccountHasItsOwnEntry() {
    QVERIFY(laden(2));
    QVERIFY(laden(2, kKonto + 1));
    QCOMPARE(downloads(2), 2);
  }

  void memoryHoldsAtMost200Entries() {
    // 201 tools without a photo: each answer is remembered; the earliest goes first.
    for (qint64 id = 1000; id <= 1200; ++id) {
      f.service.scriptNext("GET", QStringLiteral("/tools/v1/werkzeuge/%1/bild").arg(id),
                           fake::Response::raw(404, {}));
      QVERIFY(laden(id));
      // Gives every entry a time of its own, so that the earliest one is clear. All 201 steps make
      // about 2 s, far too little for an entry to run out.
      jetzt = jetzt.addMSecs(10);
      QVERIFY(speicher->imSpeicher() <= WerkzeugBildSpeicher::kMaxImSpeicher);
    }
    QCOMPARE(speicher->imSpeicher(), 200);
    f.service.clearReceived();
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/werkzeuge/1001/bild"),
                         fake::Response::raw(404, {}));
    // Asked before 1000, because loading that one adds an entry again and would push out 1001, by
    // then the earliest.
    QVERIFY(laden(1001)); // still kept
    QCOMPARE(downloads(1001), 0);
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/werkzeuge/1000/bild"),
                         fake::Response::raw(404, {}));
    QVERIFY(laden(1000)); // evicted first
    QCOMPARE(downloads(1000), 1);
  }

  // A list of large photos stays in memory only up to the byte cap; the entries beyond keep
  // their time and serve their files, and a file gone is downloaded again.
  void memoryKeepsTheBytesOfLargePhotosInTheirFiles() {
    QList<QByteArray> fotos;
    for (qint64 id = 31; id <= 33; ++id) {
      // Each photo has 20 MiB and 4 bytes, filled with a digit of its own ('1', '2', '3'), so that
      // one served for another is noticed.
      fotos << QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(20 << 20, char('0' + id % 10));
      f.service.scriptNext("GET", QStringLiteral("/tools/v1/werkzeuge/%1/bild").arg(id),
                           fake::Response::raw(200, fotos.last(), "image/jpeg"));
      QCOMPARE(laden(id)->daten, fotos.last());
    }
    // All three entries count, even where the bytes are no longer held in memory.
    QCOMPARE(speicher->imSpeicher(), 3);
    QVERIFY2(speicher->bytesImSpeicher() <= WerkzeugBildSpeicher::kMaxBytesImSpeicher,
             qPrintable(QString::number(speicher->bytesImSpeicher())));
    for (qint64 id = 31; id <= 33; ++id) {
      QCOMPARE(laden(id)->daten, fotos.at(id - 31));
      QCOMPARE(downloads(id), 1);
    }
    // A write still under way could bring the file back after it is removed.
    speicher->dateienAbwarten();
    QVERIFY(QFile::remove(speicher->dateiPfad(key(33))));
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/werkzeuge/33/bild"),
                         fake::Response::raw(200, fotos.last(), "image/jpeg"));
    QCOMPARE(laden(33)->daten, fotos.last());
    QCOMPARE(downloads(33), 2);
  }

  void concurrentLoadsShareOneDownload() {
    // The delay keeps the first download open while the second load starts.
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/werkzeuge/2/bild"), [] {
      fake::Response r = fake::Response::raw(200, kFoto, "image/jpeg");
      r.delayMs = 200;
      return r;
    }());
    // Both loads start before the event loop runs again, so the second finds the first still
    // waiting.
    auto erster = speicher->laden(BildArt::werkzeug, 2, kKonto, f.api());
    auto zweiter = speicher->laden(BildArt::werkzeug, 2, kKonto, f.api());
    const auto eins = awaitResult(std::move(erster));
    const auto zwei = awaitResult(std::move(zweiter));
    QCOMPARE(describe(errorOf(eins)), QStringLiteral("ok"));
    QCOMPARE(describe(errorOf(zwei)), QStringLiteral("ok"));
    QCOMPARE(eins->daten, kFoto);
    QCOMPARE(zwei->daten, kFoto);
    QCOMPARE(downloads(2), 1);
  }

  void forgettingCancelsAndRaisesTheVersion() {
    QVERIFY(laden(2));
    QSignalSpy geaendert(speicher.get(), &WerkzeugBildSpeicher::standGeaendert);
    fake::Response langsam = fake::Response::raw(200, kFoto, "image/jpeg");
    langsam.delayMs = 400;
    // Past the 600 s, so that the load really goes to the server.
    jetzt = jetzt.addSecs(700);
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/werkzeuge/2/bild"), langsam);
    auto wartend = speicher->laden(BildArt::werkzeug, 2, kKonto, f.api());
    // Long enough for the request to go out, and well short of the 400 ms its answer takes.
    QTest::qWait(50);
    speicher->vergessen(BildArt::werkzeug, 2, kKonto, f.api());
    // The cache is new in this test and starts at version 0; forgetting raises it once and signals
    // the key once.
    QCOMPARE(speicher->stand(key(2)), quint64(1));
    QCOMPARE(geaendert.size(), 1);
    QCOMPARE(geaendert.first().first().toString(), key(2));
    QVERIFY(!QFileInfo::exists(speicher->dateiPfad(key(2))));
    // A new load after forgetting starts its own download, which the cancelled one must not
    // unregister when it ends.
    QVERIFY(awaitResult(f.api().bildHochladen(BildArt::werkzeug, 2, kNeuesFoto, "image/jpeg")));
    auto neu = speicher->laden(BildArt::werkzeug, 2, kKonto, f.api());
    const auto abgebrochen = awaitResult(std::move(wartend));
    QVERIFY(!abgebrochen);
    QCOMPARE(abgebrochen.error().art, ToolsAPIFehler::Art::keineVerbindung);
    QCOMPARE(awaitResult(std::move(neu))->daten, kNeuesFoto);
    // Outlasts the delayed answer. The old photo it carries must not replace the new one when it
    // arrives late.
    QTest::qWait(500);
    QCOMPARE(laden(2)->daten, kNeuesFoto);
  }

  // A cache that goes while a load waits for its download ends that load with the cancel
  // failure, from the event loop once the cache is gone, instead of leaving it waiting for ever.
  void aLoadWaitingWhenTheCacheGoesEnds() {
    fake::Response gehalten = fake::Response::raw(200, kFoto, "image/jpeg");
    gehalten.held = true;
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/werkzeuge/2/bild"), gehalten);
    // Empty while the load still waits, which keeps "not ended" apart from "ended with a failure".
    std::optional<WerkzeugBildSpeicher::Ergebnis> ergebnis;
    // The lambda is kept in a variable because the coroutine reaches its captures through it after
    // it resumes; a temporary would be gone by then.
    auto warten = [&]() -> QCoro::Task<> {
      ergebnis = co_await speicher->laden(BildArt::werkzeug, 2, kKonto, f.api());
    };
    warten();
    QTRY_COMPARE(f.service.heldCount(), 1);
    speicher.reset();
    // Destroying the cache must not resume the waiting coroutine on the spot, while the cache is
    // half gone. The next line lets the event loop do it.
    QVERIFY(!ergebnis);
    QTRY_VERIFY(ergebnis);
    QVERIFY(!*ergebnis);
    QCOMPARE(ergebnis->error().art, ToolsAPIFehler::Art::keineVerbindung);
    f.service.releaseHeld();
    neuerSpeicher();
  }

  void emptyingRemovesTheFolderAndTheNextWriteMakesItAgain() {
    QVERIFY(laden(2));
    speicher->dateienAbwarten();
    QVERIFY(QFileInfo::exists(speicher->ordner()));
    speicher->allesLeeren();
    // Checked without waiting: the folder is gone when `allesLeeren` returns.
    QVERIFY(!QFileInfo::exists(speicher->ordner()));
    QCOMPARE(speicher->imSpeicher(), 0);
    QVERIFY(laden(2));
    QCOMPARE(downloads(2), 2);
    speicher->dateienAbwarten();
    QVERIFY(QFileInfo::exists(speicher->dateiPfad(key(2))));
  }

  void failedDownloadLeavesOlderEntryAndFile() {
    QVERIFY(laden(2));
    speicher->dateienAbwarten();
    // The entry has run out, so the server is asked and its failure reaches the caller in place of
    // the old photo.
    jetzt = jetzt.addSecs(700);
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/werkzeuge/2/bild"),
                         fake::Response::raw(500, {}));
    const auto fehler = laden(2);
    QVERIFY(!fehler);
    QCOMPARE(fehler.error().status, 500);
    QVERIFY(QFileInfo::exists(speicher->dateiPfad(key(2))));
    QFile datei(speicher->dateiPfad(key(2)));
    QVERIFY(datei.open(QIODevice::ReadOnly));
    QCOMPARE(datei.readAll(), kFoto);
  }
};

// Runs without a GUI application: the cache needs an event loop but no widgets.
QTEST_GUILESS_MAIN(TestWerkzeugBildSpeicher)
#include "tst_werkzeugbildspeicher.moc"
