/*
 * Drives the documents page as a user would, against a fake service: it moves through vehicles,
 * areas and receipt months, and previews, opens, saves, deletes and uploads documents. Each page
 * test builds a page with makePage(), waits for its first loads and then acts by clicks or by
 * calling the page directly. Checks read the page's state, the accessible names of its widgets and
 * the requests the service recorded. Dialogs and external programs are replaced by callbacks, so
 * nothing waits for a person. The last tests check the reminder bell of the page's own header.
 */
#include "accounts.h"
#include "designkit/console.h"
#include "designkit/pageheader.h"
#include "designkit/windownotifications.h"
#include "dovid/documentsview/documentspageheader.h"
#include "dovid/documentsview/documentsview.h"
#include "dovid/documentsview/documentswidgets.h"
#include "dovid/documentsview/documentuploadvehiclepickersheet.h"
#include "dovid/pictureactor.h"
#include "dovid/reminders/reminderstore.h"
#include "dovid/uploads/archivedocumentform.h"
#include "dovid/uploads/documentuploadrouterview.h"
#include "dovid/uploads/vehicledocumentuploadview.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "fakeservice.h"
#include "platform/authenticatedfiles.h"
#include "platform/privatetemp.h"
#include "routes.h"
#include "support/accessiblenames.h"
#include "support/accessibletexts.h"
#include "support/jpegfixture.h"
#include "support/reminderbell.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace documentspage;

class DocumentsPageTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  QNetworkAccessManager m_network;
  // Copies of the demo data, taken once and put back before each test, because deletions and
  // uploads change what the service holds.
  QJsonObject m_vehicles, m_damages;
  // Shared by the pages of all tests and not reset between them. ownHeaderWithTheBell counts on it
  // being empty until that test loads it, so no other test should load it. It is declared after
  // m_network and therefore destroyed before it.
  std::unique_ptr<ReminderStore> m_reminders;
  QList<QUrl> m_opened;

  // Builds a shown page whose questions answer themselves: opening a file only notes its address
  // in m_opened and reports success, and deleting is always confirmed. The page comes back before
  // its requests are answered, since those need the event loop, so callers have to wait, usually
  // with loaded(). The fixed size keeps results that depend on the layout the same from run to
  // run.
  std::unique_ptr<DocumentsView> makePage(bool withControls = true) {
    auto page = std::make_unique<DocumentsView>(withControls ? std::optional(FleetHeaderControls{})
                                                             : std::nullopt,
                                                *m_reminders, m_network);
    page->setFileOpener([this](const QUrl &url) {
      m_opened << url;
      return true;
    });
    page->setDeleteConfirmer([](QWidget *, const ConfirmationQuestion &) { return true; });
    page->resize(1500, 900);
    page->show();
    return page;
  }

  // Waits up to five seconds and returns false if the time runs out. Both lists must also hold
  // something, so a page that has not begun to load does not pass as finished. For the same reason
  // this cannot be used where the archive or the fleet is meant to stay empty or fail; those tests
  // wait for their own condition.
  static bool loaded(DocumentsView &page) {
    return QTest::qWaitFor(
        [&] {
          return !page.store().isLoading() && !page.vehicleStore().isLoading() &&
                 !page.vehicleStore().vehicles().isEmpty() && !page.store().documents().isEmpty();
        },
        5000);
  }

  // Returns the first match in the list's order; without an origin any will do. The result is a
  // copy, so it stays usable after the page reloads its list or deletes that document.
  static std::optional<UnifiedDocument> find(DocumentsView &page, DocArchiveSource source,
                                             std::optional<DocDocumentOrigin> origin = {}) {
    for (const UnifiedDocument &document : page.store().documents())
      if (document.source == source && (!origin || document.origin == origin)) return document;
    return std::nullopt;
  }

  // Collects the accessible names a user could meet under root, leaving out hidden widgets and
  // empty names. Names are whole strings here, so contains() on the result asks for an exact
  // label, not for a part of one.
  static QStringList texts(QWidget *root) {
    QStringList found;
    for (QWidget *widget : root->findChildren<QWidget *>())
      if (widget->isVisibleTo(root) && !widget->accessibleName().isEmpty())
        found << widget->accessibleName();
    return found;
  }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(fake::serveDemoFleet(m_service));
    m_vehicles = m_service.state("vehicles");
    m_damages = m_service.state("damages");
    // Built here rather than in the declaration, so that the test locations are set before the
    // store exists.
    m_reminders = std::make_unique<ReminderStore>(m_network);
  }
  void init() {
    // Undoes the picture reader that the image preview tests set up.
    platform::setPictureReaderSetup({});
    m_service.state("vehicles") = m_vehicles;
    m_service.state("damages") = m_damages;
    m_service.clearReceived();
    m_service.clearScripts();
    m_opened.clear();
    platform::AuthenticatedFileLoader::of(m_network).clear();
  }

  void showsTheFleetAndLoadsOnce() {
    auto page = makePage();
    QVERIFY(loaded(*page));
    QVERIFY(!page->selectedVehicle());
    QVERIFY(!page->detailPanel());
    QStringList queries;
    for (const fake::Request &request : m_service.receivedFor("GET", "/api/documents"))
      queries << request.query.toString();
    // The page asks twice, once for the list and once for the area counts. The order of the two is
    // left open, hence the lookups by content.
    QCOMPARE(queries.size(), 2);
    QVERIFY(queries.contains("limit=200"));
    QVERIFY(queries.contains("aggregate=areas"));
    const auto rows = page->card()->findChildren<VehicleDocumentsTableRow *>();
    QCOMPARE(rows.size(), page->vehicleStore().vehicles().size());
    // A row reads as its columns.
    for (VehicleDocumentsTableRow *row : rows) {
      if (row->vehicle().id != 105) continue;
      QVERIFY2(row->accessibleName().startsWith(row->vehicle().name + ", " +
                                                row->vehicle().licensePlate + ", "),
               qPrintable(row->accessibleName()));
      QVERIFY(row->accessibleName().contains("Belege"));
      QCOMPARE(row->accessibleDescription(), "Dokumente von " + row->vehicle().name + " öffnen");
    }
    // The upload forms are not there yet: their entry is hidden on the card.
    for (auto *action : page->card()->findChildren<ConsoleHeadAction *>())
      QVERIFY(!action->isVisible());
    QVERIFY2(controlsWithoutName(page.get()).isEmpty(),
             qPrintable(controlsWithoutName(page.get()).join(", ")));

    // A refresh with vehicles loaded asks for the documents only.
    m_service.clearReceived();
    // Waits for the whole refresh. The vehicles are already in hand, so only the two archive
    // requests go out again.
    QCoro::waitFor(page->loadPage());
    QVERIFY(m_service.receivedFor("GET", "/api/vehicles").isEmpty());
    QCOMPARE(m_service.receivedFor("GET", "/api/documents").size(), 2);
  }

  void headerRefreshFollowsTheLoads() {
    fake::Response slow = fake::Response::json(200, QJsonObject{{"documents", QJsonArray{}}});
    // The delay leaves time to see the store and the refresh action busy together. The check after
    // the wait does not wait again: when the store has finished, the action must already be idle.
    slow.delayMs = 400;
    m_service.scriptNext("GET", "/api/documents", slow);
    auto page = makePage();
    QTRY_VERIFY(page->store().isLoading());
    QVERIFY(page->header()->refreshAction()->isLoading());
    QTRY_VERIFY_WITH_TIMEOUT(!page->store().isLoading(), 3000);
    QVERIFY(!page->header()->refreshAction()->isLoading());
  }

  void navigationResetsWhatDependsOnIt() {
    auto page = makePage();
    QVERIFY(loaded(*page));
    page->openVehicle(105);
    QVERIFY(page->selectedVehicle());
    QVERIFY(page->card()->findChildren<AreaTileButton *>().size() >= 4);
    QVERIFY(texts(page->card()).contains("ALLE DOKUMENTE"));

    // The second argument says whether the tile is selected at the moment: false selects the area,
    // true takes the selection back, as the call further down shows.
    page->toggleVehicleArea(VehicleDocumentArea::receipts, false);
    QList<ReceiptBucketRow *> years = page->card()->findChildren<ReceiptBucketRow *>();
    QVERIFY(years.size() >= 2); // fuel receipts in more than one year
    // One row per year that has receipts, so the rows must match the buckets worked out from the
    // same vehicle's documents.
    QCOMPARE(years.size(), receiptYearBuckets(documentsIn(VehicleDocumentArea::receipts,
                                                          page->documentsOfVehicle(105)))
                               .size());
    QTest::mouseClick(years.first(), Qt::LeftButton);
    QVERIFY(page->selectedReceiptsYear());
    // Looked up anew after each click, because the card now shows months in place of years
    // although both use the same row type.
    QList<ReceiptBucketRow *> months = page->card()->findChildren<ReceiptBucketRow *>();
    QVERIFY(!months.isEmpty());
    QTest::mouseClick(months.first(), Qt::LeftButton);
    QVERIFY(page->selectedReceiptsMonth());
    auto rows = page->card()->findChildren<DocumentRowButton *>();
    QVERIFY(!rows.isEmpty());
    QTest::mouseClick(rows.first(), Qt::LeftButton);
    // The clicked row is read after the click, so selecting a document must leave the rows of the
    // list alive.
    QCOMPARE(page->selectedDocumentID(), rows.first()->document().id());
    QVERIFY(page->detailPanel());

    // Going back a level keeps the document; another area clears document, year and month.
    page->backToReceiptMonths();
    QVERIFY(page->selectedDocumentID());
    page->toggleVehicleArea(VehicleDocumentArea::maintenance, false);
    QVERIFY(!page->selectedDocumentID());
    QVERIFY(!page->selectedReceiptsYear());
    QVERIFY(!page->selectedReceiptsMonth());
    QVERIFY(!page->detailPanel());
    // The selected tile again shows all documents.
    page->toggleVehicleArea(VehicleDocumentArea::maintenance, true);
    QVERIFY(!page->selectedArea());

    // Sets area, year and month once more, this time without clicks, so that leaving the vehicle
    // has something to clear on each level.
    page->toggleVehicleArea(VehicleDocumentArea::receipts, false);
    page->selectReceiptMonth(2025, 1);
    page->leaveVehicle();
    QVERIFY(!page->selectedVehicleID());
    QVERIFY(!page->selectedArea());
    QVERIFY(!page->selectedReceiptsYear());
    QVERIFY(!page->selectedReceiptsMonth());
    QVERIFY(page->card()->findChildren<VehicleDocumentsTableRow *>().size() > 1);
  }

  void deletesBySource_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("origin"); // -1: any
    QTest::addColumn<QString>("path");
    // Enums travel as int because the columns are declared that way. In the path %1 stands for the
    // record's id and %2 for the vehicle's id; only the legacy report is addressed by its vehicle.
    // Damage photos appear twice because their address depends on where the photo came from: an
    // archived one is deleted as a vehicle document, one from a trip as part of its damage.
    const auto row = [](const char *name, DocArchiveSource source, int origin, const char *path) {
      QTest::newRow(name) << int(source) << origin << QString::fromLatin1(path);
    };
    row("energy receipt", DocArchiveSource::energyReceipt, -1, "/api/energy-events/%1/receipt");
    row("export", DocArchiveSource::export_, -1, "/api/exports/%1");
    row("vehicle document", DocArchiveSource::freeDocument, -1, "/api/vehicle-documents/%1");
    row("service receipt", DocArchiveSource::serviceReceipt, -1, "/api/service-records/%1/receipt");
    row("service report", DocArchiveSource::tuvReportService, -1,
        "/api/service-records/%1/inspection-report");
    row("legacy report", DocArchiveSource::tuvReportLegacy, -1,
        "/api/vehicles/%2/inspection-report");
    row("archived damage photo", DocArchiveSource::damagePhoto,
        int(DocDocumentOrigin::vehicleDocument), "/api/vehicle-documents/%1");
    row("trip damage photo", DocArchiveSource::damagePhoto, int(DocDocumentOrigin::tripDamage),
        "/api/damages/%1/photo");
  }
  void deletesBySource() {
    QFETCH(int, source);
    QFETCH(int, origin);
    QFETCH(QString, path);
    auto page = makePage();
    QVERIFY(loaded(*page));
    const std::optional<UnifiedDocument> document =
        find(*page, DocArchiveSource(source),
             origin < 0 ? std::nullopt : std::optional(DocDocumentOrigin(origin)));
    QVERIFY(document);
    page->openVehicle(*document->vehicleID);
    page->selectDocument(document->id());
    QVERIFY(page->detailPanel());
    // Forgets the requests of the first load, so that what is recorded from here on comes from the
    // deletion and the reload after it.
    m_service.clearReceived();
    auto *remove = page->detailPanel()->findChild<QAbstractButton *>("deleteDocument");
    QVERIFY(remove);
    QTest::mouseClick(remove, Qt::LeftButton);
    QTRY_VERIFY(!page->isDeletingDocument());
    // Collects deletions to any address and compares the whole list, so a second or a misdirected
    // DELETE fails the test as well. Record 902 of the energy receipts, for example, would have to
    // give exactly "/api/energy-events/902/receipt".
    QList<QString> deletions;
    for (const fake::Request &request : m_service.received())
      if (request.method == "DELETE") deletions << request.path;
    QString expected = path;
    expected.replace("%1", QString::number(document->recordID))
        .replace("%2", QString::number(*document->vehicleID));
    QCOMPARE(deletions, (QList<QString>{expected}));
    QVERIFY(!page->selectedDocumentID());
    QVERIFY(!page->detailPanel());
    QVERIFY(!m_service.receivedFor("GET", "/api/documents").isEmpty()); // reloaded
    for (const UnifiedDocument &left : page->store().documents())
      QVERIFY(left.id() != document->id());
  }

  void aRefusedDeletionShowsWhy() {
    auto page = makePage();
    QVERIFY(loaded(*page));
    const std::optional<UnifiedDocument> document = find(*page, DocArchiveSource::energyReceipt);
    QVERIFY(document);
    page->openVehicle(*document->vehicleID);
    page->selectDocument(document->id());
    // The path is a regular expression, so this refusal fits whichever receipt find() picked.
    m_service.scriptNext("DELETE", "/api/energy-events/\\d+/receipt",
                         fake::Response::error(409, QStringLiteral("Beleg ist gesperrt.")));
    // Called directly, past the button and its question. After the refusal the document must stay
    // selected, because the detail panel is where the reason appears.
    QCoro::waitFor(page->deleteConfirmedDocument(*document));
    QCOMPARE(page->selectedDocumentID(), document->id());
    QVERIFY(!page->isDeletingDocument());
    QCOMPARE(page->deleteError(), page->vehicleStore().documentErrorMessage());
    QVERIFY(page->deleteError());
    QVERIFY(texts(page->detailPanel()).contains(*page->deleteError()));

    // Without the vehicle id its source needs, nothing is sent.
    UnifiedDocument legacy = *document;
    // Only the source and the vehicle id of the copy change. A legacy report is deleted through
    // its vehicle, so without that id no address can be formed and the call returns false. Leaving
    // the vehicle first means that no selected vehicle is at hand either.
    legacy.source = DocArchiveSource::tuvReportLegacy;
    legacy.vehicleID.reset();
    page->leaveVehicle();
    m_service.clearReceived();
    QVERIFY(!QCoro::waitFor(page->deleteArchivedDocument(legacy)));
    QVERIFY(m_service.received().isEmpty());
  }

  void deletingTheLastReceiptOfAMonthGoesBackToTheYears() {
    // Adds two fuel receipts to a copy of the state, one in May and one in April 2019. Each has a
    // receipt path, which makes the event show up as a document. init() puts the original state
    // back for the next test.
    QJsonObject vehicles = m_vehicles;
    QJsonArray events = vehicles.value("energy_events").toArray();
    for (const auto &[id, date] :
         {std::pair{981, "2019-05-10 10:00:00"}, std::pair{982, "2019-04-02 10:00:00"}})
      events.append(
          QJsonObject{{"id", id},
                      {"vehicle_id", 105},
                      {"event_type", "fuel"},
                      {"energy_type", "diesel"},
                      {"occurred_at", date},
                      {"receipt_path", QStringLiteral("energy-events/%1/beleg.png").arg(id)}});
    vehicles.insert("energy_events", events);
    m_service.state("vehicles") = vehicles;
    auto page = makePage();
    QVERIFY(loaded(*page));
    page->openVehicle(105);
    page->toggleVehicleArea(VehicleDocumentArea::receipts, false);
    page->selectReceiptMonth(2019, 5);
    const QList<UnifiedDocument> inMonth = receiptsIn(
        documentsIn(VehicleDocumentArea::receipts, page->documentsOfVehicle(105)), 2019, 5);
    // Makes sure the added receipt is alone in its month, since the step back happens only when a
    // month runs empty.
    QCOMPARE(inMonth.size(), 1);
    page->selectDocument(inMonth.first().id());
    QCoro::waitFor(page->deleteConfirmedDocument(inMonth.first()));
    QVERIFY(!page->selectedDocumentID());
    QVERIFY(!page->selectedReceiptsMonth());
    // May is empty now, so the month is given up, but 2019 still has the April receipt and stays
    // selected. Once that one is deleted too, the year has nothing left and is given up as well.
    QCOMPARE(page->selectedReceiptsYear(), std::optional<qint64>(2019)); // April is left

    page->selectReceiptMonth(2019, 4);
    const QList<UnifiedDocument> april = receiptsIn(
        documentsIn(VehicleDocumentArea::receipts, page->documentsOfVehicle(105)), 2019, 4);
    QCOMPARE(april.size(), 1);
    QCoro::waitFor(page->deleteConfirmedDocument(april.first()));
    QVERIFY(!page->selectedReceiptsMonth());
    QVERIFY(!page->selectedReceiptsYear());
  }

  // Choosing A, then B before A's file arrives: A's late answer never reaches the panel.
  void aStalePreviewIsDropped() {
    auto page = makePage();
    QVERIFY(loaded(*page));
    const std::optional<UnifiedDocument> a = find(*page, DocArchiveSource::energyReceipt);
    const std::optional<UnifiedDocument> b = find(*page, DocArchiveSource::freeDocument);
    QVERIFY(a && b);
    fake::Response slow = fake::Response::raw(200, QByteArray("%PDF-stale"), "application/pdf");
    slow.delayMs = 500;
    // The endpoint is escaped because the service reads the path as a pattern.
    m_service.scriptNext("GET", QRegularExpression::escape(a->downloadEndpoint), slow);
    page->selectDocument(a->id());
    // Waits until A's request has arrived, so that the slow answer is surely spent on A and not on
    // B.
    QTRY_VERIFY(!m_service.receivedFor("GET", a->downloadEndpoint).isEmpty());
    page->selectDocument(b->id());
    QTRY_VERIFY_WITH_TIMEOUT(!page->isLoadingPreview() && page->previewData(), 3000);
    QCOMPARE(page->previewDocumentID(), b->id());
    const QByteArray bBytes = *page->previewData();
    // A's answer was held for 500 ms from its request on, so after another 700 ms it has come in.
    // The document id and the bytes must still be B's; the word "stale" in A's bytes would give a
    // mix-up away.
    QTest::qWait(700);
    QCOMPARE(page->previewDocumentID(), b->id());
    QCOMPARE(*page->previewData(), bBytes);
    QVERIFY(!bBytes.contains("stale"));
    // A PDF view must exist exactly when B's preview is a PDF, so neither a missing view nor one
    // left over from A passes.
    QCOMPARE(page->pdfView() != nullptr,
             previewKind(*b, page->previewMimeType()) == PreviewKind::pdf);
  }

  // An image preview is read at the panel's width (for pixel ratio 2) while the panel says the
  // picture is prepared; a page closed while the reader holds its picture is left alone.
  void imagePreviewIsPreparedWhileThePanelSaysSo() {
    platform::setPictureReaderSetup(telmokar::test::pictureActor());
    auto page = makePage();
    QVERIFY(loaded(*page));
    const std::optional<UnifiedDocument> photo = find(*page, DocArchiveSource::damagePhoto);
    QVERIFY(photo);
    // Makes the next preview of the photo receive the given bytes. The loader is cleared first, so
    // that the photo is fetched again instead of coming from an earlier answer; the script then
    // serves that one request.
    const auto serve = [&](const QByteArray &bytes) {
      platform::AuthenticatedFileLoader::of(m_network).clear();
      m_service.scriptNext("GET", QRegularExpression::escape(photo->downloadEndpoint),
                           fake::Response::raw(200, bytes, "image/png"));
    };
    const QString preparing = QStringLiteral("Bild wird vorbereitet …");

    // The reader does not finish with this picture, which keeps the panel in its preparing state
    // long enough to be checked.
    serve(telmokar::test::hangingPicture());
    page->selectDocument(photo->id());
    QTRY_VERIFY(page->detailPanel() && accessibleTextsContain(page->detailPanel(), preparing));
    QVERIFY(!page->detailPanel()->findChild<ImagePreview *>());

    QImage wide(2000, 1000, QImage::Format_RGB32);
    wide.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    wide.save(&buffer, "PNG");
    serve(png);
    // Choosing the same photo twice in a row would be no change of selection, so it is deselected
    // in between to start a new preview.
    page->selectDocument(std::nullopt);
    page->selectDocument(photo->id());
    QTRY_VERIFY(page->detailPanel() && page->detailPanel()->findChild<ImagePreview *>());
    // The source is 2000 by 1000 and wider than needed, so it is scaled down: a panel width of 596
    // at pixel ratio 2 gives 1192 pixels, and the 2:1 shape gives half of that, 596, as the
    // height.
    QCOMPARE(page->detailPanel()->findChild<ImagePreview *>()->image().size(), QSize(1192, 596));
    QVERIFY(!accessibleTextsContain(page->detailPanel(), preparing));

    serve(telmokar::test::hangingPicture());
    page->selectDocument(std::nullopt);
    page->selectDocument(photo->id());
    QTRY_VERIFY(page->detailPanel() && accessibleTextsContain(page->detailPanel(), preparing));
    // Destroys the page while the reader is still busy with its picture. The next page must get
    // its own picture all the same, so a request whose page is gone may not block the reader.
    page.reset();
    // The reader is free again for the next page.
    serve(png);
    auto next = makePage();
    QVERIFY(loaded(*next));
    next->selectDocument(photo->id());
    QTRY_VERIFY(next->detailPanel() && next->detailPanel()->findChild<ImagePreview *>());
  }

  // Whatever keeps the reader from giving a picture (bytes that are none, a picture too large, a
  // reader that crashes on it), the preview is the empty image, as for bytes that do not decode;
  // the reason stands only in its tooltip and description, and the actions stay.
  void imagePreviewWithoutAPictureIsTheEmptyImage_data() {
    // The columns must be declared before the shared helper adds its rows, with the types it fills
    // in: the bytes to serve and the reason expected in the tooltip.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    telmokar::test::addRowsWithoutAPicture();
  }
  void imagePreviewWithoutAPictureIsTheEmptyImage() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    platform::setPictureReaderSetup(telmokar::test::pictureActor());
    auto page = makePage();
    QVERIFY(loaded(*page));
    const std::optional<UnifiedDocument> photo = find(*page, DocArchiveSource::damagePhoto);
    QVERIFY(photo);
    platform::AuthenticatedFileLoader::of(m_network).clear();
    m_service.scriptNext("GET", QRegularExpression::escape(photo->downloadEndpoint),
                         fake::Response::raw(200, bytes, "image/png"));
    page->selectDocument(photo->id());
    // The preview widget has to be there even without a picture; what marks the failure is its
    // null image. The text for a missing preview belongs to another case and must not appear.
    QTRY_VERIFY(page->detailPanel() && page->detailPanel()->findChild<ImagePreview *>());
    const ImagePreview *preview = page->detailPanel()->findChild<ImagePreview *>();
    QVERIFY(preview->image().isNull());
    QCOMPARE(preview->toolTip(), why);
    QCOMPARE(preview->accessibleDescription(), why);
    QVERIFY(
        !accessibleTextsContain(page->detailPanel(), QStringLiteral("Vorschau nicht verfügbar")));
    QVERIFY(page->detailPanel()->findChild<QWidget *>("openDocument")->isEnabled());
    QVERIFY(page->detailPanel()->findChild<QWidget *>("saveDocument")->isEnabled());
  }

  void opensOnlyDocumentTypesItHandles() {
    auto page = makePage();
    QVERIFY(loaded(*page));
    const std::optional<UnifiedDocument> pdf = find(*page, DocArchiveSource::tuvReportLegacy);
    QVERIFY(pdf);
    QCoro::waitFor(page->openDocument(*pdf));
    QCOMPARE(m_opened.size(), 1);
    const QString written = m_opened.first().toLocalFile();
    // The file is named after the document's id, not after its own file name. An id joins source
    // and record number, as in "free_document-77" below, so two documents do not overwrite each
    // other's file.
    QCOMPARE(QFileInfo(written).fileName(), "doc-" + pdf->id() + ".pdf");
    QCOMPARE(QFileInfo(written).dir().dirName(), "TELMOKAR-Dokumente");
    QVERIFY(written.startsWith(platform::privateTempBase()));
    QFile file(written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("%PDF"));
    QVERIFY(!page->externalOpenError());

    // A file whose type only the bytes could tell, and they say nothing: not opened.
    UnifiedDocument unknown;
    unknown.source = DocArchiveSource::freeDocument;
    unknown.recordID = 77;
    unknown.downloadEndpoint = QStringLiteral("/api/exports/61");
    const QString unknownFile = QFileInfo(written).dir().filePath("doc-free_document-77.dat");
    // The folder lies outside the test and may hold a file from an earlier run. Removing it first
    // means that the last check speaks about this run: a file that is not opened must not be left
    // behind either.
    QFile::remove(unknownFile);
    QCoro::waitFor(page->openDocument(unknown));
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(page->externalOpenError(),
             std::optional<QString>("Die Datei konnte nicht geöffnet werden."));
    QVERIFY(!QFile::exists(unknownFile));

    // Blocked exports are neither opened nor saved.
    const std::optional<UnifiedDocument> csv = find(*page, DocArchiveSource::export_);
    UnifiedDocument blocked = *csv;
    // The type of the entry alone decides here, before any download, so the service must not see a
    // single request.
    blocked.mimeType = QStringLiteral("text/csv");
    m_service.clearReceived();
    QCoro::waitFor(page->openDocument(blocked));
    QVERIFY(m_service.received().isEmpty());
  }

  void savesWhereTheUserChooses() {
    auto page = makePage();
    QVERIFY(loaded(*page));
    const std::optional<UnifiedDocument> document = find(*page, DocArchiveSource::freeDocument);
    QVERIFY(document);
    QTemporaryDir folder;
    QString proposed;
    // Takes the place of the save dialog: it notes the proposed name and accepts it inside the
    // temporary folder. The proposal is the document's file name in the form safeFileName() gives
    // it.
    page->setSaveChooser([&](QWidget *, const FileChoice &choice) {
      proposed = choice.proposedName;
      return std::optional(folder.filePath(choice.proposedName));
    });
    QCoro::waitFor(page->saveDocument(*document));
    QCOMPARE(proposed, platform::safeFileName(document->fileName));
    QVERIFY(QFile::exists(folder.filePath(proposed)));
    QVERIFY(m_opened.isEmpty());
    QVERIFY(!page->externalOpenError());

    page->setSaveChooser([&](QWidget *, const FileChoice &) {
      // The folder "fehlt" does not exist, so the file cannot be created. Saving reports this
      // through the same error field as opening.
      return std::optional(folder.filePath("fehlt/datei.pdf"));
    });
    QCoro::waitFor(page->saveDocument(*document));
    QCOMPARE(page->externalOpenError(),
             std::optional<QString>("Die Datei konnte nicht gespeichert werden."));

    // Cancelling writes nothing and changes nothing.
    page->setSaveChooser([](QWidget *, const FileChoice &) { return std::optional<QString>(); });
    QCoro::waitFor(page->saveDocument(*document));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 1);
  }

  // While the archive loads and after it failed, no vehicle has "0 Dokumente": the counts are
  // unknown, and the card says why.
  void anUnansweredOrFailedLoadCountsNothing() {
    // Both archive requests (list and areas) answer late.
    fake::Response slow = fake::Response::json(200, QJsonObject{{"documents", QJsonArray{}}});
    slow.delayMs = 600;
    // Scripted twice because each script serves one request and the page sends two. The vehicles
    // are not held back, which gives a table of vehicles whose documents are still unknown.
    m_service.scriptNext("GET", "/api/documents", slow);
    m_service.scriptNext("GET", "/api/documents", slow);
    auto page = makePage();
    QTRY_VERIFY(!page->vehicleStore().vehicles().isEmpty());
    QVERIFY(page->store().isLoading());
    QTRY_VERIFY(texts(page->card()).contains("Dokumente werden geladen …"));
    // True only if there are rows and each of them ends in a dash in place of a count. Without the
    // check for an empty table the loop would have nothing to object to and the condition would
    // pass too early.
    const auto unknownCounts = [&] {
      const auto rows = page->card()->findChildren<VehicleDocumentsTableRow *>();
      if (rows.isEmpty()) return false;
      for (VehicleDocumentsTableRow *row : rows)
        if (!row->accessibleName().endsWith(", –") || row->accessibleName().contains("0 Dokumente"))
          return false;
      return true;
    };
    QVERIFY(unknownCounts());
    QTRY_VERIFY_WITH_TIMEOUT(!page->store().isLoading(), 3000);

    m_service.scriptNext("GET", "/api/documents",
                         fake::Response::error(503, QStringLiteral("Archiv wird gewartet.")));
    // Loads the list alone, without the areas, so one scripted error is enough.
    QCoro::waitFor(page->store().loadDocuments(std::nullopt));
    QVERIFY(page->store().documents().isEmpty());
    QVERIFY(!page->store().areDocumentsKnown());
    QVERIFY(texts(page->card()).contains("Dokumente nicht verfügbar: Archiv wird gewartet."));
    QVERIFY(!texts(page->card()).contains("Dokumente werden geladen …"));
    QVERIFY(unknownCounts());
    // The same must hold one level down: the vehicle's card gives the reason and a dash, and shows
    // neither a zero, nor the text for an empty vehicle, nor area tiles.
    page->openVehicle(105);
    const QStringList shown = texts(page->card());
    QVERIFY(shown.contains("Dokumente nicht verfügbar: Archiv wird gewartet."));
    QVERIFY(shown.contains("– Dokumente"));
    QVERIFY(!shown.contains("0 Dokumente"));
    QVERIFY(!shown.contains("Noch keine Dokumente für dieses Fahrzeug"));
    QVERIFY(page->card()->findChildren<AreaTileButton *>().isEmpty());

    // The next answer brings the counts back.
    QCoro::waitFor(page->store().loadDocuments(std::nullopt));
    QVERIFY(!texts(page->card()).contains("– Dokumente"));
    QVERIFY(!page->card()->findChildren<AreaTileButton *>().isEmpty());
  }

  void aFailedVehicleListIsNoEmptyFleet() {
    m_service.scriptNext("GET", "/api/vehicles", fake::Response::error(500, "Kaputt"));
    auto page = makePage();
    // loaded() does not fit here because it waits for vehicles. The error is part of the
    // condition, since a store that has not begun to load is not loading either.
    QTRY_VERIFY(!page->vehicleStore().isLoading() && page->vehicleStore().errorMessage());
    QTRY_VERIFY2(
        !texts(page->card()).filter(QRegularExpression("^Fahrzeuge nicht verfügbar: .+")).isEmpty(),
        qPrintable(texts(page->card()).join(" | ")));
    QVERIFY(texts(page->card()).contains("– Fahrzeuge"));
    QVERIFY(!texts(page->card()).contains("0 Fahrzeuge"));
  }

  void saysWhenTheListIsCut() {
    QJsonObject vehicles = m_vehicles;
    QJsonArray exports = vehicles.value("exports").toArray();
    // Adds 200 exports, ids 1000 to 1199. Together with the demo fleet's own documents the archive
    // then holds more than the 200 the page asks for, so the answer is cut and the list is exactly
    // 200 long.
    for (int i = 1000; i < 1200; ++i)
      exports.append(QJsonObject{{"id", i},
                                 {"file_name", "fahrtenbuch.pdf"},
                                 {"vehicle_id", 105},
                                 {"created_at", "2020-01-01 10:00:00"}});
    vehicles.insert("exports", exports);
    m_service.state("vehicles") = vehicles;
    auto page = makePage();
    QVERIFY(loaded(*page));
    QCOMPARE(page->store().documents().size(), 200);
    QVERIFY(texts(page->card()).contains("Es werden nur die neuesten 200 Dokumente angezeigt."));
    // With the original data back the list falls below the limit, and the hint must go with the
    // next refresh.
    m_service.state("vehicles") = m_vehicles;
    QCoro::waitFor(page->loadPage());
    QVERIFY(page->store().documents().size() < 200);
    QVERIFY(!texts(page->card()).contains("Es werden nur die neuesten 200 Dokumente angezeigt."));
  }

  void pickerShowsLoadingErrorOrList() {
    QList<Vehicle> chosen;
    int cancelled = 0;
    // The arguments are the vehicles, whether they are loading, an error, and the callbacks for
    // choosing and cancelling. The three states checked here show the ranking: no vehicles while
    // loading gives the spinner, no vehicles with an error gives the error, and any vehicles at
    // all give the list, even when loading and error are both set.
    DocumentUploadVehiclePickerSheet sheet(
        {}, true, std::nullopt, [&](const Vehicle &vehicle) { chosen << vehicle; },
        [&] { ++cancelled; });
    sheet.show();
    QCOMPARE(sheet.contentState(), "loading");
    sheet.update({}, false, QStringLiteral("Fahrzeuge konnten nicht geladen werden."));
    QCOMPARE(sheet.contentState(), "error");
    Vehicle a, b;
    a.id = 1;
    a.name = QStringLiteral("Crafter");
    b.id = 2;
    b.name = QStringLiteral("Vito");
    sheet.update({a, b}, true, QStringLiteral("Fehler"));
    QCOMPARE(sheet.contentState(), "list"); // a list in hand beats spinner and error
    QTRY_COMPARE(sheet.findChildren<QAbstractButton *>().size(), 3); // two rows and "Abbrechen"
    QStringList names;
    for (QAbstractButton *button : sheet.findChildren<QAbstractButton *>())
      names << button->accessibleName();
    // A vehicle without a licence plate is read out with a substitute text in its place.
    QVERIFY(names.contains("Vito, Ohne Kennzeichen"));
    for (QAbstractButton *button : sheet.findChildren<QAbstractButton *>())
      if (button->accessibleName().startsWith("Vito")) QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().id, 2);
    QVERIFY(controlsWithoutName(&sheet).isEmpty());
    // Escape counts as cancelling. The counter ends at one, so the earlier click on a vehicle did
    // not cancel as well.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    QCOMPARE(cancelled, 1);
  }

  void uploadsForTheChosenVehicle() {
    auto page = makePage();
    QVERIFY(loaded(*page));
    page->showVehiclePicker();
    QVERIFY(page->vehiclePicker());
    QAbstractButton *row = nullptr;
    for (QAbstractButton *button : page->vehiclePicker()->findChildren<QAbstractButton *>())
      if (button->accessibleName().endsWith("M-TK 1001")) row = button;
    QVERIFY(row);
    QTest::mouseClick(row, Qt::LeftButton);
    QCOMPARE(page->vehicleForDocumentUpload()->id, 101);
    // The page's flag drops with the click, while the sheet itself goes away a little later and is
    // therefore waited for.
    QVERIFY(!page->isShowingVehiclePicker());
    QTRY_VERIFY(!page->vehiclePicker());

    const QByteArray pdf("%PDF-1.4 Versicherung");
    const DocumentAnalysisOutcome analysed =
        QCoro::waitFor(page->analyzeDocument(pdf, "versicherungspolice.pdf", "application/pdf"));
    QVERIFY(analysed.analysis);
    QCOMPARE(analysed.analysis->category, std::optional<QString>("insurance"));
    // Refuses the next analysis only. The outcome then carries no analysis, and its message is the
    // one the vehicle store keeps.
    m_service.scriptNext("POST", "/api/vehicles/\\d+/documents/analyze",
                         fake::Response::error(422, QStringLiteral("Datei unlesbar.")));
    const DocumentAnalysisOutcome refused =
        QCoro::waitFor(page->analyzeDocument(pdf, "versicherungspolice.pdf", "application/pdf"));
    QVERIFY(!refused.analysis);
    QCOMPARE(refused.failureMessage, *page->vehicleStore().vehicleDocumentAnalysisErrorMessage());

    m_service.clearReceived();
    QVERIFY(QCoro::waitFor(page->uploadDocument(VehicleDocumentCategory::insurance, "Police 2026",
                                                QDate(2025, 3, 5), std::nullopt, pdf, "police.pdf",
                                                "application/pdf")));
    const fake::Request sent = m_service.receivedFor("POST", "/api/vehicles/101/documents").first();
    // In the multipart body a blank line separates a field's header from its value, so this finds
    // the date as the value of its own field, written year first. The validity was passed as
    // nullopt, and its field must be left out rather than sent empty.
    QVERIFY(sent.body.contains("name=\"document_date\"\r\n\r\n2025-03-05"));
    QVERIFY(!sent.body.contains("valid_until"));
    bool listed = false;
    for (const UnifiedDocument &document : page->store().documents())
      listed = listed || document.title == "Police 2026";
    QVERIFY(listed); // the page reloaded before the form learns of the success
  }

  // "Dokument erfassen": without a vehicle the picker and then the upload form of the chosen
  // vehicle; on a vehicle's card the upload router, whose save reloads the page.
  void captureOpensTheUploadSheets() {
    auto page = makePage();
    QVERIFY(loaded(*page));
    // Looks the button up on each call, since the card changes when a vehicle is opened. Buttons
    // of the same name that are hidden on the page do not count.
    const auto capture = [&page]() -> QAbstractButton * {
      for (QAbstractButton *button : page->card()->findChildren<QAbstractButton *>())
        if (button->accessibleName() == "Dokument erfassen" && button->isVisibleTo(page.get()))
          return button;
      return nullptr;
    };
    QTRY_VERIFY(capture());
    QTest::mouseClick(capture(), Qt::LeftButton);
    QVERIFY(page->vehiclePicker());
    // The list of buttons is gathered once and the loop goes on after the click, so the picker may
    // close at the click but must not delete its buttons until the event loop runs again.
    for (QAbstractButton *button : page->vehiclePicker()->findChildren<QAbstractButton *>())
      if (button->accessibleName().endsWith("M-TK 1001")) QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(page->documentUploadSheet());
    QCOMPARE(page->vehicleForDocumentUpload()->id, 101);
    QVERIFY(controlsWithoutName(page->documentUploadSheet()).isEmpty());
    // Closing the form without saving must also forget the chosen vehicle, or the next capture
    // would start with it.
    page->documentUploadSheet()->reject();
    QTRY_VERIFY(!page->documentUploadSheet());
    QVERIFY(!page->vehicleForDocumentUpload());

    page->openVehicle(101);
    QTRY_VERIFY(capture());
    QTest::mouseClick(capture(), Qt::LeftButton);
    QTRY_VERIFY(page->uploadRouter());
    DocumentUploadRouterView *router = page->uploadRouter();
    QCOMPARE(page->vehicleForSmartUpload()->id, 101);
    QVERIFY(controlsWithoutName(router).isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath("zulassung.pdf");
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("%PDF-1.4 Zulassung");
    // Closed before the router reads it, so that the content has been written to disk.
    out.close();
    router->setFileChooser([path](QWidget *) { return std::optional<QString>(path); });
    // The order matters: manual entry first, then the kind of document, then the file. The archive
    // form exists only after the file has been picked.
    router->chooseManualEntry();
    router->selectKind(DocumentKind::vehicleDocument(DocumentKind::VehicleDocKind::registration));
    router->pickFile();
    QVERIFY(router->archiveForm());
    // Cleared just before saving, so that a request for the documents afterwards can only come
    // from the reload. The router closes once the save has gone through, and the new document must
    // then be listed under vehicle 101.
    m_service.clearReceived();
    router->archiveForm()->saveArchiveDocument();
    QTRY_VERIFY(!page->uploadRouter());
    QVERIFY(!page->vehicleForSmartUpload());
    QVERIFY(!m_service.receivedFor("GET", "/api/documents").isEmpty()); // the page reloaded
    bool listed = false;
    for (const UnifiedDocument &document : page->store().documents())
      listed = listed || (document.title == "Zulassung" && document.vehicleID == 101);
    QVERIFY(listed);
  }

  // Without header controls the page shows its own header with the reminder bell.
  void ownHeaderWithTheBell() {
    // Watches from before the page exists, so the zero below covers building the page as well as
    // the first click.
    QSignalSpy posted(&WindowNotifications::instance(), &WindowNotifications::posted);
    auto page = makePage(false);
    QVERIFY(page->pageHeader());
    QVERIFY(!page->header());
    QTest::mouseClick(page->pageHeader()->bell(), Qt::LeftButton);
    QCOMPARE(posted.count(), 0); // no reminder: nothing to show
    QCoro::waitFor(m_reminders->load());
    const int count = int(m_reminders->entries().size());
    QVERIFY(count > 0);
    // Counts up to nine are shown as they are; ten and more become "9+", for example 12.
    QCOMPARE(page->pageHeader()->bell()->badgeText(),
             count < 10 ? QString::number(count) : QStringLiteral("9+"));
    QTest::mouseClick(page->pageHeader()->bell(), Qt::LeftButton);
    QCOMPARE(posted.count(), 1);
    // The first argument of the signal is the notification's name, the third the window it is
    // meant for. With several windows open the window tells which one should react.
    QCOMPARE(posted.first().first().toString(), "TELMOKAR.ShowCurrentReminder");
    QCOMPARE(posted.first().at(2).value<QWidget *>(), page.get()); // the page's own window
    QVERIFY(page->pageHeader()->statusText().endsWith("System verbunden"));
    QCOMPARE(DocumentsPageHeader::dateText(QDateTime(QDate(2026, 12, 15), QTime(14, 5))),
             "15.12.26, 14:05");
  }

  // The own header's bell counts the reminder entries: outlined without any, filled from one on.
  void ownHeaderBellCountsEntries_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("badge");
    // The rows cover both ends: zero has no badge, one is the first to fill the bell, nine is the
    // last count written out, and 150 stands for those shortened to "9+".
    QTest::newRow("none") << 0 << "bell" << QString();
    QTest::newRow("one") << 1 << "bell.fill"
                         << "1";
    QTest::newRow("nine") << 9 << "bell.fill"
                          << "9";
    QTest::newRow("150") << 150 << "bell.fill"
                         << "9+";
  }
  void ownHeaderBellCountsEntries() {
    QFETCH(int, entries);
    QFETCH(QString, symbol);
    QFETCH(QString, badge);
    // A store of its own leaves the shared one untouched. It is declared before the header, so it
    // outlives the header that refers to it.
    ReminderStore reminders(m_network);
    DocumentsPageHeader header(reminders, "Dokumente", "Belege", {});
    telmokar::test::checkBellCountsEntries(reminders, header.bell(), m_service, entries, symbol,
                                           badge, TelmokarHeaderBellButton::toolTipText(entries));
  }

  // A failed reminder load is no "Keine aktiven Erinnerungen": the bell shows "!" with the
  // reason and opens the reminder list, whether or not reminders had come before; the next good
  // load counts again.
  void ownHeaderBellNamesAFailedLoad_data() {
    // The failure is tried on an empty store and on one that already has entries, since the old
    // entries must not hide it.
    QTest::addColumn<bool>("cameBefore");
    QTest::newRow("first load fails") << false;
    QTest::newRow("reload fails") << true;
  }
  void ownHeaderBellNamesAFailedLoad() {
    QFETCH(bool, cameBefore);
    ReminderStore reminders(m_network);
    DocumentsPageHeader header(reminders, "Dokumente", "Belege", {});
    // Passes the tooltip function itself rather than a finished text, so the helper can form the
    // text for the counts it meets.
    telmokar::test::checkBellNamesAFailedLoad(reminders, header.bell(), m_service, cameBefore,
                                              &TelmokarHeaderBellButton::toolTipText);
  }
};

// Needs the full application with a GUI, as the tests create widgets and send them mouse and key
// events.
QTEST_MAIN(DocumentsPageTest)
#include "tst_documentspage.moc"
