/*
 * Drives the damage page, its photo views, its workshop sheet and its mails against a fake service
 * within the test process, and compares what the widgets show with what the service received. One
 * service, one network manager and one list of recorded mails serve the whole run, so the setup
 * before each test puts the changed demo data, flags and recordings back. The usual path is to
 * build and show a page, wait until its stores have settled, act through its model or a button,
 * then look at the model, the widgets, the requests or the mails. The page starts loading by
 * itself, so an answer or flag meant for its first load has to be set before the page is made.
 */
#include "accounts.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/pageheader.h"
#include "dovid/damages/damagemanagementstore.h"
#include "dovid/damages/damagemanagementview.h"
#include "dovid/damages/damagephotolibrary.h"
#include "dovid/damages/damagephotoview.h"
#include "dovid/damages/damagepieces.h"
#include "dovid/damages/damageworkshopsheet.h"
#include "dovid/documents/documentarchivestore.h"
#include "dovid/pictureactor.h"
#include "dovid/tripdata/tripstore.h"
#include "dovid/workshops/workshopstore.h"
#include "fakeservice.h"
#include "platform/appnotifications.h"
#include "platform/authenticatedfiles.h"
#include "platform/privatetemp.h"
#include "routes.h"
#include "support/accessiblenames.h"
#include "support/accessibletexts.h"
#include "support/jpegfixture.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QClipboard>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

// Qt Test runs the private slots in the order they are declared, all on one object, so the fields
// carry over from test to test. A slot ending in _data fills the rows for the slot of the same
// name; initTestCase runs once and init before each row.
class DamagesPageTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  // Shared by the pages and photo libraries of all tests. The file loader is looked up by this
  // manager, so it outlasts a single page.
  QNetworkAccessManager m_network;
  // Copies of the demo state taken once in initTestCase. They are values, so what a test changes
  // in the service's state does not reach them, and init can write them back.
  QJsonObject m_damages;
  QJsonObject m_vehicles;
  // Filled by the composeMail callback from makePage, also when that callback then answers that
  // there is no mail program.
  QList<MailDraft> m_mails;
  // The answer of the composeMail callback, read at each call, so a test can switch it after the
  // page was built.
  bool m_mailProgram = true;
  // Looked at when an answer is given, not when the rule is registered: while true, each numbered
  // vehicle document is answered with 404.
  bool m_archiveFilesMissing = false;

  // Without a vehicle the page covers the whole fleet, with one it is narrowed to that vehicle.
  // The mail callback holds a pointer to this test object, so the page must not outlive it; each
  // test owns its page and drops it on return.
  std::unique_ptr<DamageManagementView> makePage(std::optional<qint64> vehicleID = std::nullopt,
                                                 std::function<void(qint64)> onEdit = {}) {
    DamagePageEnvironment environment;
    environment.network = &m_network;
    environment.composeMail = [this](const MailDraft &draft) {
      m_mails << draft;
      return m_mailProgram;
    };
    auto page = std::make_unique<DamageManagementView>(vehicleID, FleetHeaderControls{},
                                                       std::move(onEdit), environment);
    page->resize(1200, 900);
    page->show();
    return page;
  }

  // Runs the event loop until the page has settled, for at most five seconds. It cannot be used
  // where the damages fail to load or come back empty, as it would wait out its time and return
  // false; such tests wait on conditions of their own.
  static bool loaded(DamageManagementView &page) {
    return QTest::qWaitFor(
        [&] {
          // The idle flags alone are not enough: a store that has not begun is not loading either.
          // The non-empty damage list at the end of the condition proves that a load really came
          // through.
          return !page.model().store().isLoading() && !page.model().isLoadingArchiveDamages() &&
                 !page.model().workshopStore().isLoading() &&
                 !page.model().vehicleStore().isLoading() &&
                 !page.model().store().damages().isEmpty();
        },
        5000);
  }

  // Counts since the last clearReceived. As init clears the list, a test sees only its own
  // requests unless it clears again midway.
  qsizetype requestsTo(const QByteArray &method, const QString &path) const {
    return m_service.receivedFor(method, path).size();
  }

private Q_SLOTS:
  void initTestCase() {
    // Test mode moves the standard writable locations to a separate place, so the run does not
    // touch the settings and files of whoever starts it.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_service.listen());
    fake::setUpDemo(m_service);
    // Taken after setUpDemo has filled the service. Copied earlier, these would lack the demo
    // data, and init would write that gap back before every test.
    m_damages = m_service.state("damages");
    m_vehicles = m_service.state("vehicles");
    qputenv("TELMOKAR_API_BASE", m_service.baseUrl().toUtf8());
    fake::useDemoFleetKey(m_service);
    // Registered once for the whole run and steered by the flag, so no test has to add or remove
    // the rule. With the flag down the real answer passes through unchanged.
    m_service.alterAnswers(QStringLiteral("/api/vehicle-documents/\\d+"),
                           [this](fake::Response answer) {
                             if (!m_archiveFilesMissing) return answer;
                             return fake::Response::error(404, QStringLiteral("Datei fehlt"));
                           });
  }
  // Also runs between the rows of one test. Only damages and vehicles are written back here; a
  // test that edits the workshops has to restore them itself.
  void init() {
    platform::setPictureReaderSetup({});
    m_archiveFilesMissing = false;
    // The loader belongs to the shared network manager, so files fetched for an earlier test could
    // otherwise answer a later one and its request counts would be wrong.
    platform::AuthenticatedFileLoader::of(m_network).clear();
    m_service.state("damages") = m_damages;
    m_service.state("vehicles") = m_vehicles;
    m_service.clearReceived();
    m_mails.clear();
    m_mailProgram = true;
  }

  void listsReportsAndArchivedDocuments() {
    auto page = makePage();
    QVERIFY(loaded(*page));
    // The cards are laid out shortly after the loads end; this lets the event loop do that before
    // widgets are looked up.
    QTest::qWait(50);
    QCOMPARE(page->model().pageDamages().size(), 10);
    // The header counts reports alone: the two archived documents checked below do not make it
    // twelve.
    QCOMPARE(page->header()->summaryText(), "10 Schäden vorhanden");
    // Of the archive only the damage photos of the vehicle archive are listed, newest first.
    QList<qint64> archived;
    for (const auto &document : page->model().archiveDamageDocuments())
      archived << document.recordID;
    QCOMPARE(archived, (QList<qint64>{340, 341}));
    QVERIFY(page->findChild<QWidget *>("damageReport-41"));
    QVERIFY(page->findChild<QWidget *>("archiveDocument-damage_photo-340"));
    QCOMPARE(m_service.receivedFor("GET", "/api/documents").first().query.toString(), "limit=200");
    QVERIFY2(controlsWithoutName(page.get()).isEmpty(),
             qPrintable(controlsWithoutName(page.get()).join(", ")));

    // Unfolding shows the detail with its photo; the accessible names hold there too.
    page->model().toggleExpansion(41);
    // The page holds photo views of several kinds; the size hint of 250 by 170 picks the one in
    // the unfolded detail. hasImage is needed as well, because the view exists before its picture
    // has arrived.
    QVERIFY(QTest::qWaitFor(
        [&] {
          for (auto *view : page->findChildren<DamagePhotoView *>())
            if (view->sizeHint() == QSize(250, 170) && view->hasImage()) return true;
          return false;
        },
        5000));
    QVERIFY2(controlsWithoutName(page.get()).isEmpty(),
             qPrintable(controlsWithoutName(page.get()).join(", ")));
  }

  // The detail's photo is read at the largest size the page draws it. Whatever keeps the reader
  // from giving a picture (bytes that are none, a picture too large, a reader that crashes) the
  // large view shows as a failed load, and says why only in its tooltip and description; the
  // thumbnail keeps its placeholder.
  void photosAreReadAndTheirFailuresShownAsAFailedLoad_data() {
    QTest::addColumn<QByteArray>("photo");
    QTest::addColumn<QString>("why");
    // Deliberately larger than the page draws it, so that the reader has to scale. At 1600 by 1200
    // the picture is 4:3, and a factor of 0.35 gives the 560 by 420 compared in the test.
    QImage big(1600, 1200, QImage::Format_RGB32);
    big.fill(Qt::darkRed);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    big.save(&buffer, "JPEG");
    // An empty reason marks a row whose photo can be read. The rows added next must fill the same
    // two columns, photo and why.
    QTest::newRow("a photo") << jpeg << QString();
    telmokar::test::addRowsWithoutAPicture();
  }
  void photosAreReadAndTheirFailuresShownAsAFailedLoad() {
    QFETCH(QByteArray, photo);
    QFETCH(QString, why);
    platform::setPictureReaderSetup(telmokar::test::pictureActor());
    // Only one answer is scripted although two views show the photo. They share one library and
    // the same source key, so a single request has to serve both.
    m_service.scriptNext("GET", "/api/damages/41/photo",
                         fake::Response::raw(200, photo, "image/jpeg"));
    DamagePhotoLibrary library(m_network);
    const DamagePhotoSource source = DamagePhotoSource::ofReport(41);
    DamagePhotoView large(DamagePhotoView::Kind::large, library, source);
    DamagePhotoView thumbnail(DamagePhotoView::Kind::thumbnail, library, source);
    // Connected before show(), so that an end of the load cannot slip by between showing the view
    // and waiting for it.
    QSignalSpy ended(&large, &DamagePhotoView::loadEnded);
    large.show();
    thumbnail.show();
    QVERIFY(ended.wait(5000));
    const bool read = why.isEmpty();
    // The large view has the same sentence for every failure; the cause is compared separately in
    // the tooltip and the accessible description.
    QCOMPARE(large.placeholderText(),
             read ? QString() : QStringLiteral("Foto konnte nicht geladen werden"));
    QCOMPARE(large.loadFailed(), !read);
    QCOMPARE(large.toolTip(), why);
    QCOMPARE(large.accessibleDescription(), why);
    // The thumbnail writes no text on success or failure, so its tooltip is the one place here
    // where it tells the reason.
    QCOMPARE(thumbnail.placeholderText(), QString());
    QCOMPARE(thumbnail.toolTip(), why);
    // Checks the picture kept in the library, not the one painted: it is already scaled down from
    // 1600 by 1200.
    if (read) QCOMPARE(library.entry(source.key)->image.size(), QSize(560, 420));
    QCOMPARE(requestsTo("GET", "/api/damages/41/photo"), 1);
  }

  // A page that goes while the reader still holds a photo is left alone; the view said meanwhile
  // that the photo is being prepared.
  void aLibraryGoneWhileItsPhotoIsReadIsLeftAlone() {
    // Applies to this test only, since init sets the default setup again before the next one.
    platform::setPictureReaderSetup(telmokar::test::pictureActor());
    // This picture keeps the reader busy, so the view stays in its preparing state long enough to
    // be observed and the library can be destroyed in the middle of the work.
    m_service.scriptNext("GET", "/api/damages/41/photo",
                         fake::Response::raw(200, telmokar::test::hangingPicture(), "image/jpeg"));
    // Held by pointer so it can be destroyed before the view that refers to it, the reverse of the
    // usual order.
    auto library = std::make_unique<DamagePhotoLibrary>(m_network);
    DamagePhotoView large(DamagePhotoView::Kind::large, *library, DamagePhotoSource::ofReport(41));
    QSignalSpy ended(&large, &DamagePhotoView::loadEnded);
    large.show();
    QTRY_COMPARE(large.placeholderText(), QStringLiteral("Foto wird vorbereitet …"));
    QVERIFY(large.isPreparing());
    QVERIFY(large.isLoading());
    library.reset();
    // With its library gone the view must answer for itself and no longer claim to be loading.
    QVERIFY(!large.isLoading());
    // A fresh page reads the same photo anew, the reader that held the old one ended.
    platform::AuthenticatedFileLoader::of(m_network).clear();
    // Bytes that are no picture fail quickly, so the end of this load shows that reading works
    // again. Were the hanging picture still blocking it, the wait below would run out.
    m_service.scriptNext("GET", "/api/damages/41/photo",
                         fake::Response::raw(200, QByteArray("kein Bild"), "image/jpeg"));
    DamagePhotoLibrary next(m_network);
    DamagePhotoView again(DamagePhotoView::Kind::large, next, DamagePhotoSource::ofReport(41));
    QSignalSpy againEnded(&again, &DamagePhotoView::loadEnded);
    again.show();
    QVERIFY(againEnded.wait(5000));
    // The first view must not have reported an end, neither when its library went nor while the
    // second view was being served.
    QCOMPARE(ended.count(), 0);
  }

  // A report card is one button; what it shows beside its name reaches a reader as well.
  void reportCardsReadTheirTexts_data() {
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("exterior, open") << qint64(41)
                                    << QStringList{"Kratzer an der Schiebetür rechts",
                                                   "Jonas Weber", "Offen", "Kostenschätzung"};
    QTest::newRow("technical") << qint64(43)
                               << QStringList{"Motorkontrollleuchte leuchtet", "Tobias Maier"};
  }

  void reportCardsReadTheirTexts() {
    QFETCH(qint64, id);
    QFETCH(QStringList, texts);
    auto page = makePage();
    QVERIFY(loaded(*page));
    const QString name = QStringLiteral("damageReport-%1").arg(id);
    // The cards are laid out once the loads have settled.
    QTRY_VERIFY(page->findChild<QWidget *>(name) && page->findChild<QWidget *>(name)->isVisible());
    // Looked up again after the wait, since the page may have put another card in place of one
    // found earlier.
    QWidget *card = page->findChild<QWidget *>(name);
    for (const QString &text : texts)
      QVERIFY2(accessibleTextsContain(card, text), qPrintable(text));
  }

  void aVehicleWithoutReportsShowsTheEmptyState() {
    auto page = makePage(110);
    // The store holds the damages of the whole fleet even on a page for one vehicle. It must
    // therefore fill up, while pageDamages, narrowed to vehicle 110, stays empty.
    QVERIFY(QTest::qWaitFor([&] { return !page->model().store().damages().isEmpty(); }, 5000));
    QVERIFY(QTest::qWaitFor([&] { return !page->model().isLoadingArchiveDamages(); }, 5000));
    QTest::qWait(50);
    QCOMPARE(page->model().pageDamages().size(), 0);
    QCOMPARE(page->header()->summaryText(), "0 Schäden vorhanden");
    // The vehicle also narrows the archive request on the service's side; without one the query is
    // the limit alone.
    QCOMPARE(m_service.receivedFor("GET", "/api/documents").first().query.toString(),
             "limit=200&vehicle_id=110");
    // An empty state counts only if it has child widgets, so a bare container without content does
    // not satisfy the test.
    bool empty = false;
    for (auto *state : page->findChildren<TelmokarEmptyState *>())
      empty = empty || state->findChildren<QWidget *>().size() > 0;
    QVERIFY(empty);
  }

  // Marking a report as done must reach the sidebar's open-damage mark.
  void markingAsDoneAnnouncesTheChange() {
    auto page = makePage();
    QVERIFY(loaded(*page));
    // Set up after the page has loaded, so that only what the status change posts is counted.
    QSignalSpy posted(&AppNotifications::instance(), &AppNotifications::posted);
    QVERIFY(QCoro::waitFor(page->model().markAsDone(page->model().pageDamages().first())));
    QCOMPARE(m_service.receivedFor("PATCH", "/api/damages/41").first().json(),
             (QJsonObject{{"status", "repaired"}}));
    // Reads the list from the model again rather than the item passed in: the change has to reach
    // the page's own data, with the report still in first place.
    QCOMPARE(page->model().pageDamages().first().status, "repaired");
    QCOMPARE(posted.size(), 1);
    QCOMPARE(posted.first().first().toString(), notifications::kDamageStatusChanged);
  }

  // Searches all levels below root and includes hidden texts, but not root itself. root must not
  // be null.
  static QStringList designTexts(QWidget *root) {
    QStringList texts;
    for (auto *text : root->findChildren<DesignText *>())
      texts << text->text();
    return texts;
  }

  void aFailedLoadShowsNoCounts_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // A refusal by status and a success status with an unreadable body must end alike, so the page
    // may not go by the status code alone.
    QTest::newRow("server error") << 500 << QByteArray(R"({"error":"kaputt"})");
    QTest::newRow("garbage") << 200 << QByteArray("<html>nicht json");
  }
  void aFailedLoadShowsNoCounts() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    m_service.scriptNext("GET", "/api/damages", fake::Response::raw(status, body));
    auto page = makePage();
    // loaded() would not do here, as it insists on a non-empty damage list. The error together
    // with the ended load marks the point where the page has its final state.
    QVERIFY(QTest::qWaitFor(
        [&] { return page->model().store().errorMessage() && !page->model().store().isLoading(); },
        5000));
    QTest::qWait(50);
    // The dash stands for an unknown number. A zero is kept for a list that did load and has
    // nothing for the page, as with vehicle 110.
    QCOMPARE(page->header()->summaryText(), "– Schäden vorhanden");
    const QStringList texts = designTexts(page.get());
    QVERIFY2(texts.contains("– Meldungen"), qPrintable(texts.join(" | ")));
    QVERIFY(!texts.contains("0 Meldungen"));
  }

  // A status change that the service refuses says so at the report it was made on.
  void aFailedStatusChangeShowsItsReasonAtTheReport() {
    auto page = makePage();
    QVERIFY(loaded(*page));
    // A copy, so it stays valid when the model renews its list during the calls below.
    const DamageManagementItem first = page->model().pageDamages().first();
    page->model().toggleExpansion(first.id);
    m_service.scriptNext("PATCH", QStringLiteral("/api/damages/%1").arg(first.id),
                         fake::Response::error(500, QStringLiteral("kaputt")));
    QVERIFY(!QCoro::waitFor(page->model().markAsDone(first)));
    QWidget *row = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
          // Found anew at each poll, because the page may rebuild the row when the failure is
          // recorded. After the wait, row points to the one that carries the message.
          row = page->findChild<QWidget *>(QStringLiteral("damageReport-%1").arg(first.id));
          return row && row->findChild<QWidget *>("damageActionFailure");
        },
        5000));
    const QStringList texts = designTexts(row->findChild<QWidget *>("damageActionFailure"));
    // The text gives the page's own sentence and the status code; the word sent by the service
    // does not appear in it.
    QCOMPARE(texts.join(QString()), "Schadenstatus konnte nicht geändert werden (HTTP 500).");
    // Only that report carries it.
    QCOMPARE(page->findChildren<QWidget *>("damageActionFailure").size(), 1);
  }

  void deletingAReportAsksFirstAndLeavesTheFullPage() {
    auto page = makePage();
    QVERIFY(loaded(*page));
    DamageManagementItem finished;
    for (const auto &damage : page->model().pageDamages())
      if (damage.id == 45) finished = damage;
    page->model().openFullPage(finished);
    QVERIFY(page->model().selectedDamage());
    // Created before the deletion is requested, so the single posting compared at the end belongs
    // to the deletion.
    QSignalSpy posted(&AppNotifications::instance(), &AppNotifications::posted);
    page->requestDeletion(finished);
    QVERIFY(page->deletionDialog());
    QCOMPARE(page->deletionDialog()->text(),
             finished.vehicleName + " · " + finished.licensePlate +
                 "\nDie Schadenmeldung und ein vorhandenes Schadenfoto werden endgültig gelöscht.");
    // Picked by its caption, so the test does not depend on the order in which the dialog returns
    // its buttons.
    QAbstractButton *confirm = nullptr;
    for (QAbstractButton *button : page->deletionDialog()->buttons())
      if (button->text() == "Schadenmeldung endgültig löschen") confirm = button;
    QVERIFY(confirm);
    confirm->click();
    QVERIFY(QTest::qWaitFor([&] { return requestsTo("DELETE", "/api/damages/45") == 1; }, 3000));
    // The deleted report was the one on the full page, so the selection has to go too. Afterwards
    // nine of the ten reports are left.
    QVERIFY(QTest::qWaitFor([&] { return !page->model().selection().has_value(); }, 3000));
    QCOMPARE(page->model().pageDamages().size(), 9);
    QCOMPARE(posted.size(), 1);
  }

  // A selected report that disappears (deleted elsewhere) must not be replaced by another one.
  void aVanishedSelectionReturnsToTheList() {
    auto page = makePage();
    QVERIFY(loaded(*page));
    page->model().openFullPage(page->model().pageDamages().at(1)); // report 42
    QCOMPARE(page->model().selectedDamage()->id, 42);
    // Index 1 is report 42 on the page, and the service's list must have the same order for the
    // right one to go. The report behind it then moves up to index 1, which is what a selection
    // kept by position would show. init puts the list back.
    QJsonArray list = m_service.state("damages").value("damages").toArray();
    list.removeAt(1);
    m_service.state("damages").insert("damages", list);
    QCoro::waitFor(page->model().store().loadDamages());
    QVERIFY(!page->model().selection());
    QVERIFY(!page->model().selectedDamage());
  }

  // An archived document with the number of a report opens the document, not the report.
  void anArchivedDocumentNeverOpensAReportOfTheSameNumber() {
    auto page = makePage();
    QVERIFY(loaded(*page));
    UnifiedDocument document = page->model().archiveDamageDocuments().first();
    document.recordID = 41; // the number of the first report
    // Leaves this document alone in the archive, now bearing the same number as the first report,
    // so a lookup by number alone could find either.
    page->model().documentArchive().setDocuments({document});
    page->model().openArchiveDocumentAsReport(document);
    const auto selected = page->model().selectedDamage();
    QVERIFY(selected);
    // Tells the two apart: report 41 is still open, while the entry made from the document is
    // closed and its photo path carries the archive prefix with the record number.
    QCOMPARE(selected->status, "closed");
    QCOMPARE(selected->photoPath, std::optional<QString>("archive://41"));
    QVERIFY(page->model().selectedArchiveDocument());
  }

  void theWorkshopMailGoesToTheVehiclesWorkshopWithThePhoto() {
    auto page = makePage();
    QVERIFY(loaded(*page));
    page->model().openFullPage(
        page->model().pageDamages().first()); // 41, vehicle 101, Autohaus Huber GmbH
    QCOMPARE(page->model().selectedWorkshop()->name, "Autohaus Huber GmbH");
    QVERIFY(page->model().workshopMessage().startsWith("Guten Tag Michael Huber,\n"));
    // Replaces the prefilled greeting, so the mail body can be compared word for word.
    page->model().setWorkshopMessage(QStringLiteral("Bitte ansehen."));
    QCoro::waitFor(page->model().sendWorkshopMail());
    QVERIFY2(!page->model().workshopMailError(),
             qPrintable(page->model().workshopMailError().value_or("")));
    QCOMPARE(m_mails.size(), 1);
    const MailDraft mail = m_mails.first();
    QCOMPARE(mail.recipient, std::optional<QString>("service@autohaus-huber.example"));
    QCOMPARE(mail.subject, "Schadenmeldung M-TK 1001 – Außenschaden");
    QCOMPARE(mail.body, "Bitte ansehen.");
    QVERIFY(mail.attachmentPath);
    // The name is built from the report number, so preparing the mail for report 41 again gives
    // the same path. The expected text further down relies on that.
    QCOMPARE(*mail.attachmentPath,
             QDir(platform::privateTempBase()).filePath("TELMOKAR-Schaden-41.png"));
    QFile attachment(*mail.attachmentPath);
    QVERIFY(attachment.open(QIODevice::ReadOnly));
    // A PNG file begins with the byte 0x89 and the letters PNG. P is no hexadecimal digit, so the
    // escape ends after 89 as intended.
    QVERIFY(attachment.readAll().startsWith("\x89PNG"));
    QVERIFY(!page->model().workshopMailError());
    QVERIFY(!page->model().isPreparingWorkshopMail());

    // Without a mail program the page says so.
    m_mailProgram = false;
    // The callback still records this draft before it answers false, but the copy in mail is of
    // the first one and stays usable below.
    QCoro::waitFor(page->model().sendWorkshopMail());
    QCOMPARE(page->model().workshopMailError(),
             std::optional<QString>("Kein E-Mail-Programm gefunden."));
    // ... and keeps the prepared mail at hand to copy.
    QTRY_VERIFY(page->findChild<QPlainTextEdit *>("unsentWorkshopMail"));
    auto *prepared = page->findChild<QPlainTextEdit *>("unsentWorkshopMail");
    // Recipient, subject and attachment each take a line, then an empty line sets off the body.
    // The attachment is given as its full path so it can be added by hand.
    const QString expected = QStringLiteral("An: service@autohaus-huber.example\n"
                                            "Betreff: Schadenmeldung M-TK 1001 – Außenschaden\n"
                                            "Anhang: ") +
                             *mail.attachmentPath + QStringLiteral("\n\nBitte ansehen.");
    QCOMPARE(prepared->toPlainText(), expected);
    // Emptied first, so that text left from earlier cannot pass for the copied mail.
    QGuiApplication::clipboard()->clear();
    QAbstractButton *copy = nullptr;
    for (auto *button : page->findChildren<QAbstractButton *>())
      if (button->accessibleName() == QStringLiteral("Text kopieren")) copy = button;
    QVERIFY(copy);
    copy->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    // A new selection clears the error and refills the text.
    page->model().backToList();
    QVERIFY(!page->model().workshopMailError());
    QVERIFY(!page->model().unsentWorkshopMail());
  }

  // A recipient from the service that reads like an option of the mail program is refused.
  void aRecipientThatLooksLikeAnOptionIsRefused() {
    // Kept unchanged to be written back at the end, as init does not restore the workshops. The
    // edits go into list and first, which are separate values.
    QJsonObject workshops = m_service.state("workshops");
    QJsonArray list = workshops.value("workshops").toArray();
    QJsonObject first = list.first().toObject();
    first.insert("email", "--attach=/etc/passwd");
    list[0] = first;
    m_service.state("workshops").insert("workshops", list);
    auto page = makePage();
    QVERIFY(loaded(*page));
    page->model().openFullPage(page->model().pageDamages().first());
    QCoro::waitFor(page->model().sendWorkshopMail());
    QVERIFY(m_mails.isEmpty());
    // The page treats such an entry just like a missing address: the same message appears and the
    // mail callback is not reached.
    QCOMPARE(page->model().workshopMailError(),
             std::optional<QString>("Die Werkstatt hat keine E-Mail-Adresse."));
    m_service.state("workshops") = workshops;
  }

  void assigningAWorkshopKeepsItsVehicles() {
    auto page = makePage();
    QVERIFY(loaded(*page));
    Workshop lechner;
    for (const Workshop &workshop : page->model().workshopStore().workshops())
      if (workshop.name == "Autozentrum Nord") lechner = workshop;
    Vehicle damaged;
    for (const Vehicle &vehicle : page->model().vehicleStore().vehicles())
      if (vehicle.id == 101) damaged = vehicle;
    QVERIFY(QCoro::waitFor(page->model().assignWorkshop(lechner, damaged)));
    // The request carries the workshop's complete list of vehicles, not just the new one. 101
    // joins 103, 107, 111, 115, 119 and 123; sending 101 alone would take the others away from the
    // workshop.
    const QJsonArray sent = m_service.receivedFor("PUT", "/api/workshops/3/vehicles")
                                .first()
                                .json()
                                .value("vehicle_ids")
                                .toArray();
    QCOMPARE(sent, (QJsonArray{101, 103, 107, 111, 115, 119, 123}));
    // The vehicle's workshop is read from the vehicle store, which may catch up only after the
    // assignment itself has been answered, hence the wait.
    QVERIFY(QTest::qWaitFor(
        [&] {
          for (const Vehicle &vehicle : page->model().vehicleStore().vehicles())
            if (vehicle.id == 101) return vehicle.authorizedWorkshop == "Autozentrum Nord";
          return false;
        },
        3000));
  }

  void theAssignmentSheetReportsAFailure() {
    Vehicle vehicle;
    vehicle.id = 1;
    vehicle.name = QStringLiteral("Transporter");
    Workshop a;
    a.id = 1;
    a.name = QStringLiteral("Zeller");
    a.isFavorite = 1;
    Workshop b;
    b.id = 2;
    b.name = QStringLiteral("auto");
    int calls = 0;
    bool answer = false;
    // calls and answer are captured by reference and declared before the sheet, so they outlive
    // it. Setting answer later changes what the next assign() gets.
    DamageWorkshopAssignmentSheet sheet(vehicle, {b, a}, [&](Workshop) -> QCoro::Task<bool> {
      ++calls;
      co_return answer;
    });
    // The favourite comes first although it was passed second and its name sorts behind the other
    // one.
    QCOMPARE(sheet.sortedWorkshops().first().id, 1);
    QVERIFY(!sheet.assignButton()->isEnabled());
    sheet.selectWorkshop(2);
    QVERIFY(sheet.assignButton()->isEnabled());
    QCoro::waitFor(sheet.assign());
    QCOMPARE(calls, 1);
    QCOMPARE(sheet.errorMessage(),
             std::optional<QString>("Die Werkstatt konnte nicht zugewiesen werden."));
    // The choice survives a failure, so the second assign() below works without selecting again.
    // Only a success closes the sheet as accepted.
    QCOMPARE(sheet.selectedWorkshopID(), std::optional<qint64>(2));
    answer = true;
    QCoro::waitFor(sheet.assign());
    QVERIFY(!sheet.errorMessage());
    QCOMPARE(sheet.result(), int(QDialog::Accepted));
  }

  void theArchiveMailCarriesTheDocument() {
    auto page = makePage();
    QVERIFY(loaded(*page));
    const UnifiedDocument document =
        page->model().archiveDamageDocuments().first(); // 340, vehicle 103
    QCoro::waitFor(page->model().sendArchiveMail(document));
    QVERIFY2(!page->model().archiveMailError(),
             qPrintable(page->model().archiveMailError().value_or("")));
    QCOMPARE(m_mails.size(), 1);
    QCOMPARE(m_mails.first().subject,
             "Schadendokument " + *document.licensePlate + " – Mercedes Sprinter");
    // The recipient comes from the document's vehicle: 103 is among the vehicles of Autozentrum
    // Nord.
    QCOMPARE(m_mails.first().recipient, std::optional<QString>("auftrag@autozentrum-nord.example"));
    // The name differs from that of a report's photo, so a document and a report with the same
    // number do not share a file in the temporary folder.
    QCOMPARE(*m_mails.first().attachmentPath,
             QDir(platform::privateTempBase()).filePath("TELMOKAR-Archiv-Schaden-340.png"));
    QVERIFY(!page->model().isPreparingArchiveMail());
  }

  // The most opaque colour of a symbol's picture: its tint.
  static QColor tintOf(const QPixmap &pixmap) {
    // ARGB32 holds colours that are not multiplied by their alpha, so the channels can be compared
    // with the text's colour directly.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    QColor tint;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        // Strictly greater keeps the first of several equally opaque pixels. A picture without
        // pixels leaves the colour invalid.
        if (!tint.isValid() || pixel.alpha() > tint.alpha()) tint = pixel;
      }
    return tint;
  }

  // The completed analysis, a failed archive mail and a failed workshop assignment lead with
  // their symbol as a picture in the text's colour, not as a character of the text, and a
  // screen reader still hears the text.
  void statusSymbolsAreDrawnNotWritten_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    QTest::newRow("completed analysis")
        << "analysis"
        << "Analyse abgeschlossen" << AppTheme::Colors::green().color();
    QTest::newRow("archive mail banner")
        << "archive mail"
        << "Das Schadenfoto konnte nicht vorbereitet werden: Die Datei konnte nicht geladen "
           "werden (HTTP 404)."
        << AppTheme::Colors::orange().color();
    QTest::newRow("workshop sheet error")
        << "workshop sheet"
        << "Die Werkstatt konnte nicht zugewiesen werden." << AppTheme::Colors::red().color();
  }
  void statusSymbolsAreDrawnNotWritten() {
    QFETCH(QString, place);
    QFETCH(QString, text);
    QFETCH(QColor, color);
    // owner keeps the widgets alive to the end of the test, whichever branch made them; root is
    // only the place where the text is searched.
    std::unique_ptr<QWidget> owner;
    QWidget *root = nullptr;
    if (place == QLatin1String("analysis")) {
      owner = std::make_unique<QWidget>();
      auto *layout = new QVBoxLayout(owner.get());
      root = damagepieces::analysisPanel(
          {QStringLiteral("completed"), 1200, 1800, QStringLiteral("Kratzer"), std::nullopt});
      // Adding the panel to the layout makes it a child of owner, which then deletes it.
      layout->addWidget(root);
      owner->resize(500, 300);
      owner->show();
    } else if (place == QLatin1String("archive mail")) {
      m_archiveFilesMissing = true;
      auto page = makePage();
      QVERIFY(loaded(*page));
      QCoro::waitFor(page->model().sendArchiveMail(page->model().archiveDamageDocuments().first()));
      root = page.get();
      // Moving the pointer leaves the widget where it is, so root stays valid. It has to be set
      // first, because page is null after the move.
      owner = std::move(page);
    } else {
      Vehicle vehicle;
      vehicle.id = 1;
      vehicle.name = QStringLiteral("Transporter");
      Workshop workshop;
      workshop.id = 1;
      workshop.name = QStringLiteral("Zeller");
      auto sheet = std::make_unique<DamageWorkshopAssignmentSheet>(
          vehicle, QList<Workshop>{workshop},
          [](Workshop) -> QCoro::Task<bool> { co_return false; });
      sheet->show();
      sheet->selectWorkshop(1);
      QCoro::waitFor(sheet->assign());
      root = sheet.get();
      owner = std::move(sheet);
    }
    QVERIFY(QTest::qWaitForWindowExposed(owner.get()));

    // The text stands on its own, with nothing written before it (the page draws the banner
    // once the failure is recorded).
    const DesignText *shown = nullptr;
    // Hidden texts are skipped, so a message that exists but is not on screen does not count.
    // Being called again at each poll, it also finds a banner drawn later.
    auto find = [&] {
      for (const DesignText *candidate : root->findChildren<DesignText *>())
        if (candidate->isVisible() && candidate->text() == text) shown = candidate;
      return shown != nullptr;
    };
    QTRY_VERIFY2(find(), qPrintable(designTexts(root).join(" | ")));
    QCOMPARE(shown->color().color(), color);
    // Only direct children of the text's parent are considered, so a symbol elsewhere on the page
    // cannot stand in. It also means both positions compared below are in the same coordinates.
    const QLabel *symbol = nullptr;
    for (const QLabel *label :
         shown->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
      if (label->isVisible() && !label->pixmap().isNull()) symbol = label;
    QVERIFY(symbol);
    QVERIFY(symbol->text().isEmpty());
    const QColor tint = tintOf(symbol->pixmap());
    // rgb() leaves the alpha out, so a symbol that is nowhere fully opaque can still match the
    // colour.
    QCOMPARE(tint.rgb(), color.rgb());
    // The symbol stands before the text.
    QVERIFY(symbol->geometry().right() < shown->geometry().left());
    // U+2713 is the check mark and U+26A0 the warning sign. Neither may occur in what is drawn or
    // in what a screen reader gets.
    for (const QString &written : accessibleTexts(owner.get()) + designTexts(owner.get()))
      QVERIFY2(!written.contains(QChar(0x2713)) && !written.contains(QChar(0x26A0)),
               qPrintable(written));
    QVERIFY(accessibleTextsContain(root, text));
  }

  // A download endpoint that would carry the key to another host is refused unsent.
  void archiveDownloadsStayOnTheApiHost() {
    DocumentArchiveStore archive(m_network);
    UnifiedDocument document;
    // In a web address, what stands before an @ in the host part is user information. Put straight
    // behind the base address, this endpoint would turn the service's host into a user name and
    // the name after the @ into the host.
    document.downloadEndpoint = QStringLiteral("@evil.example/api/x");
    QVERIFY(!QCoro::waitFor(archive.downloadFile(document)));
    QCOMPARE(archive.errorMessage(), std::optional<QString>("Die Serveradresse ist ungültig."));
    // No page exists in this test and init has cleared the list, so a zero means the refusal came
    // before anything was sent.
    QCOMPARE(m_service.received().size(), 0);
    document.downloadEndpoint = QStringLiteral("/api/vehicle-documents/340");
    const auto file = QCoro::waitFor(archive.downloadFile(document));
    QVERIFY(file);
    QCOMPARE(file->mimeType, std::optional<QString>("image/png"));
  }

  // Archived files that fail to download must not set off downloads without end: the page
  // stays quiet once it has loaded, and drawing it anew fetches nothing anew.
  void missingArchiveFilesLeaveThePageQuiet() {
    // Set before the page is made, because the page fetches the archive pictures on its own while
    // loading.
    m_archiveFilesMissing = true;
    auto page = makePage();
    QVERIFY(loaded(*page));
    QVERIFY(QTest::qWaitFor(
        [&] {
          for (const auto &document : page->model().archiveDamageDocuments()) {
            const auto *entry =
                page->model().photos().entry(DamagePhotoSource::ofArchive(document).key);
            // No entry means the picture has not been asked for yet, so the wait goes on until
            // every listed document has been tried and its load has ended.
            if (!entry || entry->isLoading) return false;
          }
          return true;
        },
        5000));
    QVERIFY(requestsTo("GET", "/api/vehicle-documents/340") >= 1);
    // Gives requests already under way time to arrive before the list is cleared. The three
    // seconds after that are there to catch a page that keeps asking again.
    QTest::qWait(200);
    m_service.clearReceived();
    QTest::qWait(3000);
    QCOMPARE(m_service.received().size(), 0);

    // Unfolding a report and an archived document shows their pictures from what was loaded.
    page->model().toggleExpansion(41);
    page->model().toggleArchiveExpansion(page->model().archiveDamageDocuments().first());
    QTest::qWait(300);
    // The failed loads remain as entries in the library, so unfolding finds an outcome there and
    // sends nothing.
    QCOMPARE(m_service.received().size(), 0);

    // The page's refresh fetches the pictures on screen anew.
    QCoro::waitFor(page->model().refreshAll());
    // The list was still empty before the refresh, so one request is proof enough. The answer is
    // again a 404; what counts is that the page asked.
    QVERIFY(QTest::qWaitFor([&] { return requestsTo("GET", "/api/vehicle-documents/340") >= 1; },
                            3000));
  }

  // An archived file that cannot be downloaded is never mailed as if it were attached.
  void anArchiveMailWithoutItsFileIsNotComposed() {
    m_archiveFilesMissing = true;
    auto page = makePage();
    QVERIFY(loaded(*page));
    const UnifiedDocument document = page->model().archiveDamageDocuments().first();
    // Two parts joined: what could not be done, then the download's own error with its status
    // code. Both ways of mailing below must give the same sentence.
    const QString reason = "Das Schadenfoto konnte nicht vorbereitet werden: Die Datei konnte "
                           "nicht geladen werden (HTTP 404).";
    QCoro::waitFor(page->model().sendArchiveMail(document));
    QCOMPARE(page->model().archiveMailError(), std::optional<QString>(reason));
    QVERIFY(m_mails.isEmpty());
    // The busy mark has to fall on failure too, or the page would go on showing a mail in
    // preparation.
    QVERIFY(!page->model().isPreparingArchiveMail());

    // The workshop order of the same archived entry says so too.
    page->model().openArchiveDocumentAsReport(document);
    QVERIFY(page->model().selectedDamage());
    QCoro::waitFor(page->model().sendWorkshopMail());
    QCOMPARE(page->model().workshopMailError(), std::optional<QString>(reason));
    QVERIFY(m_mails.isEmpty());
    QVERIFY(!page->model().isPreparingWorkshopMail());
  }

  void aPageClosedMidLoadPublishesNothing() {
    // The answer is held back for 300 ms, so the page can be destroyed while it is still
    // outstanding.
    fake::Response slow = fake::Response::json(200, QJsonObject{{"damages", QJsonArray()}});
    slow.delayMs = 300;
    m_service.scriptNext("GET", "/api/damages", slow);
    auto page = makePage();
    // Long enough for the page to start its loads, and far below the 300 ms delay.
    QTest::qWait(20);
    page.reset();
    // About 280 ms of the delay remain, so the answer falls within this wait. Nothing is compared:
    // the test passes if the late answer does no harm.
    QTest::qWait(500); // the late answers arrive at nothing
  }
};

// Supplies main() with the application object the widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source file, not in a header.
QTEST_MAIN(DamagesPageTest)
#include "tst_damagespage.moc"
