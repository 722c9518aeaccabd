/*
 * Runs the edit, new vehicle, QR code, service plan and document sheets inside a real VehiclesView
 * against a fake service, and checks the requests sent, the texts shown and when each sheet goes
 * away. Most cases call page() to load the view, open a sheet, script an answer where a failure or
 * delay is wanted, then save and count requests. The service is seeded once and keeps its data
 * from case to case, while init() clears only the recorded requests, the toasts and the picture
 * reader setup. A successful save ends with the sheet deleted, so cases watch it through a
 * QPointer.
 */
#include "accounts.h"
#include "designkit/designtext.h"
#include "designkit/fieldmessage.h"
#include "designkit/toast.h"
#include "designkit/windownotifications.h"
#include "dovid/pictureactor.h"
#include "dovid/reminders/reminderstore.h"
#include "dovid/serviceplans/serviceplaneditorview.h"
#include "dovid/serviceplans/serviceplanstores.h"
#include "dovid/uploads/vehicledocumentuploadview.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "dovid/vehicleedit/editvehicleview.h"
#include "dovid/vehicleedit/formparts.h"
#include "dovid/vehicleedit/newvehicleview.h"
#include "dovid/vehicleedit/vehicleform.h"
#include "dovid/vehicleedit/vehicleqrcode.h"
#include "dovid/vehicleedit/vehicleqrcodeview.h"
#include "dovid/vehicleedit/workshoporder.h"
#include "dovid/vehicles/vehiclesview.h"
#include "fakeservice.h"
#include "platform/appnotifications.h"
#include "routes.h"
#include "support/accessiblenames.h"
#include "support/accessibletexts.h"
#include "support/modaldialogstep.h"
#include "support/taborder.h"

#include <QBuffer>
#include <QJsonArray>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

// The vehicle sheets as the vehicles page opens them and wires them to its store.
class VehicleSheetFlowsTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  QNetworkAccessManager m_network;
  // Built in initTestCase() on m_network. Declared after it, so the store is destroyed first and
  // never outlives the network manager it was given.
  std::unique_ptr<ReminderStore> m_reminders;

  std::unique_ptr<VehiclesView> page(std::optional<qint64> vehicleID) {
    VehiclesViewInputs inputs;
    inputs.initialVehicleID = vehicleID;
    FleetHeaderControls controls;
    // The getter gives the same text each time and the setter drops what it gets, so the search
    // cannot change during a case.
    controls.searchText = {[] { return QString(); }, [](const QString &) {}};
    inputs.headerControls = controls;
    auto view = std::make_unique<VehiclesView>(inputs, *m_reminders, m_network);
    view->resize(1300, 800);
    view->show();
    // Loading needs the event loop, so this waits up to five seconds for both the initial vehicle
    // and the store. A timeout only warns, and the case goes on with the page as it is.
    const bool loaded = QTest::qWaitFor(
        [&] { return !view->isResolvingInitialVehicle() && !view->store().isLoading(); }, 5000);
    if (!loaded) qWarning("the page did not load");
    return view;
  }

  // Filled by the connection made in initTestCase() with the text of each posted toast, and
  // emptied before each case so that a case can compare the whole list.
  QStringList m_toasts;
  QTemporaryDir m_dir;
  QString m_photoPath;

  // Gives a copy from the page's store. An unknown id gives a default Vehicle and a warning, not a
  // failure, so the checks of the calling case have to notice it.
  static Vehicle vehicleOf(VehiclesView &view, qint64 id) {
    for (const Vehicle &vehicle : view.store().vehicles())
      if (vehicle.id == id) return vehicle;
    qWarning("no vehicle %lld", id);
    return {};
  }

  // The edit sheet of the vehicle as the page opens it, with its photo check done.
  EditVehicleView *editSheet(VehiclesView &view, qint64 id) {
    // Returns without waiting for the photo check. A caller that needs its result puts a
    // QSignalSpy on photoCheckEnded straight after this call and waits; lateCheckKeepsTheChoice()
    // relies on the check still running.
    view.openSheet(VehicleSheet::editVehicle, vehicleOf(view, id));
    auto *sheet = qobject_cast<EditVehicleView *>(view.openSheetDialog());
    if (!sheet) return nullptr;
    // Replaces the file dialog, which would block the test. Cases that need another picture set
    // their own chooser over this one.
    sheet->setPhotoPathChooser([this](QWidget *) { return std::optional<QString>(m_photoPath); });
    return sheet;
  }

  // Counts since the last clearReceived(), so requests made by the page while loading are included
  // unless the case clears them first.
  qsizetype requests(const QByteArray &method, const QString &path) const {
    return m_service.receivedFor(method, path).size();
  }

  // A page can hold several buttons with one text, so hidden ones are skipped. isVisible() also
  // requires all parents to be shown, which page() sees to.
  static QPushButton *visibleButton(QWidget *root, const QString &text) {
    for (QPushButton *button : root->findChildren<QPushButton *>())
      if (button->text() == text && button->isVisible()) return button;
    return nullptr;
  }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(fake::serveDemoFleet(m_service));
    m_reminders = std::make_unique<ReminderStore>(m_network);
    connect(&WindowNotifications::instance(), &WindowNotifications::posted, this,
            [this](const QString &, const QVariantMap &info) {
              if (auto toast = appToastMessageFromUserInfo(info)) m_toasts << toast->text;
            });
    // At 400 by 300 this photo lies well below the 1600 limit on the long edge. It is the default
    // choice of editSheet().
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    m_photoPath = m_dir.filePath(QStringLiteral("foto.png"));
    QVERIFY(image.save(m_photoPath, "PNG"));
  }

  void init() {
    // Puts the default reader back, since some cases install the test reader and the setup holds
    // for the whole process.
    platform::setPictureReaderSetup({});
    m_service.clearReceived();
    m_toasts.clear();
  }

  // A chosen photo is prepared by the reader while the sheet says so beside the photo; then it
  // is the chosen photo, at most 1600 on its long edge.
  void aChosenPhotoIsPreparedWhileTheSheetSaysSo() {
    // The long edge is twice the limit: 3200 shrinks to 1600, and 1000 shrinks by the same half to
    // 500, which is the size compared below.
    QImage wide(3200, 1000, QImage::Format_RGB32);
    wide.fill(Qt::darkBlue);
    const QString path = m_dir.filePath(QStringLiteral("breit.png"));
    QVERIFY(wide.save(path, "PNG"));
    auto view = page(104);
    EditVehicleView *sheet = editSheet(*view, 104);
    QVERIFY(sheet);
    QSignalSpy checked(sheet, &EditVehicleView::photoCheckEnded);
    QVERIFY(checked.wait(5000));
    sheet->setPhotoPathChooser([path](QWidget *) { return std::optional(path); });
    const QString preparing = QStringLiteral("Das Bild wird vorbereitet …");
    // Checked before the click, so that finding the text afterwards proves that the preparation
    // brought it.
    QVERIFY(!accessibleTextsContain(sheet, preparing));
    sheet->chooseImageButton()->click();
    // Read directly after the click, with no event loop between: the sheet has to enter this state
    // within the click itself.
    QVERIFY(sheet->isPreparingImage());
    QVERIFY(accessibleTextsContain(sheet, preparing));
    QTRY_COMPARE(sheet->photoState(), EditVehicleView::PhotoState::chosen);
    QVERIFY(!sheet->isPreparingImage());
    QVERIFY(!accessibleTextsContain(sheet, preparing));
    QCOMPARE(sheet->selectedVehicleImage().size(), QSize(1600, 500));
    QVERIFY(!sheet->imageErrorMessage());
    sheet->reject();
  }

  // A reader that crashes on the chosen file: the message of a file that is no picture under the
  // photo, the reader's reason only in its tooltip and description, the photo state as it was
  // and the sheet ready to save; a sheet closed while the reader still holds the file is left
  // alone and uploads nothing.
  void aChosenPhotoTheReaderCannotReadChangesNothing() {
    // Installs the test reader that acts on the special files made below. init() takes it out
    // again before the next case.
    platform::setPictureReaderSetup(telmokar::test::pictureActor());
    // The local QFile closes on return, so the bytes are on disk before a reader is given the
    // path.
    const auto fileWith = [this](const QString &name, const QByteArray &bytes) {
      QFile file(m_dir.filePath(name));
      file.open(QIODevice::WriteOnly);
      file.write(bytes);
      return file.fileName();
    };
    const QString crashing =
        fileWith(QStringLiteral("absturz.jpg"), telmokar::test::crashingPicture());
    const QString hanging =
        fileWith(QStringLiteral("haengt.jpg"), telmokar::test::hangingPicture());
    auto view = page(104);
    QPointer<EditVehicleView> sheet = editSheet(*view, 104);
    QVERIFY(sheet);
    QSignalSpy checked(sheet.data(), &EditVehicleView::photoCheckEnded);
    QVERIFY(checked.wait(5000));
    sheet->setPhotoPathChooser([crashing](QWidget *) { return std::optional(crashing); });
    // Created before the choice so that the end of the preparation cannot be missed. The same spy
    // later counts whether the second, hanging file ever reported an end.
    QSignalSpy prepared(sheet.data(), &EditVehicleView::imagePreparationEnded);
    sheet->chooseVehicleImage();
    QVERIFY(prepared.wait(5000));
    const QString message =
        QStringLiteral("Die ausgewählte Datei konnte nicht als Bild geöffnet werden.");
    QCOMPARE(sheet->imageErrorMessage(), std::optional(message));
    QVERIFY(accessibleTextsContain(sheet, message));
    QCOMPARE(sheet->imageErrorReason(),
             platform::pictureFailureText(platform::PictureFailure::readerEnded));
    // Vehicle 104 has no stored photo, so the state from before the choice is none.
    QCOMPARE(sheet->photoState(), EditVehicleView::PhotoState::none);
    QVERIFY(!sheet->selectedVehicleImageData());
    QVERIFY(sheet->saveButton()->isEnabled());

    sheet->setPhotoPathChooser([hanging](QWidget *) { return std::optional(hanging); });
    sheet->chooseVehicleImage();
    QVERIFY(sheet->isPreparingImage());
    // Closed while the second preparation is running, which the check above has made sure of.
    sheet->reject();
    QTRY_VERIFY(!sheet);
    // The one signal is that of the crashing file. The hanging one must not report to a sheet that
    // is gone.
    QCOMPARE(prepared.count(), 1);
    QCOMPARE(requests("POST", QStringLiteral("/api/vehicles/104/image")), 0);
  }

  // "Fahrzeug speichern" pressed while a chosen photo is still being prepared sends nothing and
  // says why on the sheet; once the photo is ready the save sends the data and the photo.
  void aSaveWaitsForThePhotoBeingPrepared() {
    platform::setPictureReaderSetup(telmokar::test::pictureActor());
    QFile held(m_dir.filePath(QStringLiteral("langsam.png")));
    QVERIFY(held.open(QIODevice::WriteOnly));
    QFile photo(m_photoPath);
    QVERIFY(photo.open(QIODevice::ReadOnly));
    // Wraps the bytes of the real photo so that the reader holds on to the file until
    // releaseHeldPictures(), and then still gets a picture it can read.
    held.write(telmokar::test::heldPicture(photo.readAll()));
    held.close();
    auto view = page(104);
    QPointer<EditVehicleView> sheet = editSheet(*view, 104);
    QVERIFY(sheet);
    QSignalSpy checked(sheet.data(), &EditVehicleView::photoCheckEnded);
    QVERIFY(checked.wait(5000));
    sheet->setPhotoPathChooser(
        [path = held.fileName()](QWidget *) { return std::optional<QString>(path); });
    sheet->chooseVehicleImage();
    // Waits until a reader really holds the file. Released earlier, the picture might not be held
    // at all, or be held with nobody left to let it go.
    QTRY_VERIFY(!telmokar::test::heldPictureReaders().isEmpty());
    QVERIFY(sheet->isPreparingImage());

    const QString why = QStringLiteral("Das Bild wird noch vorbereitet.");
    QVERIFY(!sheet->saveButton()->isEnabled());
    QVERIFY(accessibleTextsContain(sheet, why));
    // A click on a disabled button does nothing, so save() is also called directly: the sheet
    // itself has to refuse, not just its button.
    sheet->saveButton()->click();
    sheet->save();
    QVERIFY(!sheet->isSaving());

    telmokar::test::releaseHeldPictures();
    QTRY_COMPARE(sheet->photoState(), EditVehicleView::PhotoState::chosen);
    QVERIFY(sheet);
    // Still no PUT once the photo is ready: the refused save is not remembered and run later, so
    // the user has to press again.
    QCOMPARE(requests("PUT", QStringLiteral("/api/vehicles/104")), 0);
    QVERIFY(sheet->saveButton()->isEnabled());
    QVERIFY(!accessibleTextsContain(sheet, why));
    sheet->saveButton()->click();
    QTRY_VERIFY(!sheet);
    QCOMPARE(requests("PUT", QStringLiteral("/api/vehicles/104")), 1);
    QCOMPARE(requests("POST", QStringLiteral("/api/vehicles/104/image")), 1);
    // The next cases start with the vehicle without a photo again.
    QVERIFY(QCoro::waitFor(view->store().deleteVehicleImage(104)));
  }

  void qrActionOpensTheCodeOfTheOpenVehicle() {
    auto view = page(101);
    QPushButton *qr = visibleButton(view.get(), QStringLiteral("QR-Code"));
    QVERIFY(qr);
    qr->click();
    auto *sheet = qobject_cast<VehicleQRCodeView *>(view->openSheetDialog());
    QVERIFY(sheet);
    QCOMPARE(sheet->vehicle().id, 101);
    // The expected content is built from the page's selected vehicle, so the sheet must have been
    // given that vehicle and not merely one with the same id.
    QCOMPARE(sheet->qrContent(), vehicleQRContent(*view->selectedVehicle()));
    sheet->closeButton()->click();
    // Closing the sheet also has to clear the page's record of which sheet is open.
    QTRY_VERIFY(!view->openSheetKind());
  }

  // A photo only chosen in the sheet and then removed, on a vehicle without a photo on the
  // service, needs no DELETE: the save ends as a full success.
  void removingAPhotoThatWasNeverUploadedSendsNoDelete() {
    auto view = page(104);
    EditVehicleView *sheet = editSheet(*view, 104);
    QVERIFY(sheet);
    QSignalSpy checked(sheet, &EditVehicleView::photoCheckEnded);
    QVERIFY(checked.wait(5000));
    QCOMPARE(sheet->photoState(), EditVehicleView::PhotoState::none);
    // With no photo there is nothing to remove, so the button is off until a photo is chosen.
    QVERIFY(!sheet->removeImageButton()->isEnabled());
    QCOMPARE(controlsWithoutName(sheet), QStringList());

    sheet->chooseImageButton()->click();
    QTRY_COMPARE(sheet->photoState(), EditVehicleView::PhotoState::chosen);
    QCOMPARE(sheet->chooseImageButton()->text(), QStringLiteral("Anderes Bild auswählen"));
    sheet->removeImageButton()->click();
    // The state is removed, not none, although the service never had a photo. The save therefore
    // has to know what was stored to leave out the DELETE.
    QCOMPARE(sheet->photoState(), EditVehicleView::PhotoState::removed);
    // The sheet is deleted after a successful save, which would leave the plain pointer dangling.
    // The guard turns null instead and is what the wait looks at.
    QPointer<EditVehicleView> guard(sheet);
    sheet->saveButton()->click();
    QTRY_VERIFY(!guard);
    QCOMPARE(requests("PUT", QStringLiteral("/api/vehicles/104")), 1);
    QCOMPARE(requests("DELETE", QStringLiteral("/api/vehicles/104/image")), 0);
    QCOMPARE(m_toasts, QStringList{QStringLiteral("Fahrzeugänderungen gespeichert")});
  }

  // A vehicle whose photo is on the service: removing it sends the DELETE after the data.
  void removingAStoredPhotoDeletesIt() {
    auto view = page(101);
    EditVehicleView *sheet = editSheet(*view, 101);
    QSignalSpy checked(sheet, &EditVehicleView::photoCheckEnded);
    QVERIFY(checked.wait(5000));
    // Vehicle 101 comes with a photo from the demo fleet, so here the check ends in loaded.
    QCOMPARE(sheet->photoState(), EditVehicleView::PhotoState::loaded);
    QVERIFY(sheet->removeImageButton()->isEnabled());
    sheet->removeVehicleImage();
    QPointer<EditVehicleView> guard(sheet);
    sheet->save();
    QTRY_VERIFY(!guard);
    QCOMPARE(requests("DELETE", QStringLiteral("/api/vehicles/101/image")), 1);
  }

  void failedSaveSendsNoPhotoAndStaysOpen() {
    auto view = page(104);
    EditVehicleView *sheet = editSheet(*view, 104);
    QSignalSpy checked(sheet, &EditVehicleView::photoCheckEnded);
    QVERIFY(checked.wait(5000));
    sheet->chooseVehicleImage();
    QTRY_COMPARE(sheet->photoState(), EditVehicleView::PhotoState::chosen);
    // The scripted answer is used for one request only, so the PUT of the next save gets the
    // service's normal answer.
    m_service.scriptNext("PUT", QStringLiteral("/api/vehicles/104"),
                         fake::Response::error(500, QStringLiteral("kaputt")));
    sheet->save();
    // Read before the event loop runs again: the button has to be off as soon as the save starts,
    // so that a second click cannot start another.
    QVERIFY(!sheet->saveButton()->isEnabled());
    QTRY_COMPARE(sheet->errorMessage(), std::optional<QString>(QStringLiteral(
                                            "Die Änderungen konnten nicht gespeichert werden.")));
    QVERIFY(sheet->saveButton()->isEnabled());
    QVERIFY(!sheet->noticeCard()->isHidden());
    QCOMPARE(requests("POST", QStringLiteral("/api/vehicles/104/image")), 0);

    // The upload fails after the data was saved; a second save sends both again.
    m_service.scriptNext("POST", QStringLiteral("/api/vehicles/104/image"),
                         fake::Response::error(500, QStringLiteral("kaputt")));
    sheet->save();
    QTRY_COMPARE(sheet->errorMessage(),
                 std::optional<QString>(QStringLiteral(
                     "Die Fahrzeugdaten wurden gespeichert, aber das Bild konnte nicht "
                     "übertragen werden.")));
    // The photo stays chosen after the failed upload, which is what lets the next save send it
    // again without a new choice.
    QCOMPARE(sheet->photoState(), EditVehicleView::PhotoState::chosen);
    QPointer<EditVehicleView> guard(sheet);
    sheet->save();
    QTRY_VERIFY(!guard);
    // Three saves make three PUTs. The first save stops at its failed PUT, so only the second and
    // third reach the upload, which makes two POSTs.
    QCOMPARE(requests("PUT", QStringLiteral("/api/vehicles/104")), 3);
    QCOMPARE(requests("POST", QStringLiteral("/api/vehicles/104/image")), 2);
  }

  // While the sheet is open a trip ends, a service is recorded and the lease is extended on
  // the service. The save re-reads the vehicle and sends the user's change over it; the
  // mileage of the form goes only when it was edited.
  void saveGoesOverTheVehicleAsItIsNow_data() {
    QTest::addColumn<bool>("mileageEdited");
    // In this row the form still shows the mileage from before the trip, and that old value must
    // not overwrite the newer one on the service.
    QTest::newRow("name edited") << false;
    QTest::newRow("name and mileage edited") << true;
  }
  void saveGoesOverTheVehicleAsItIsNow() {
    QFETCH(bool, mileageEdited);
    auto view = page(104);
    EditVehicleView *sheet = editSheet(*view, 104);
    QVERIFY(sheet);
    QSignalSpy checked(sheet, &EditVehicleView::photoCheckEnded);
    QVERIFY(checked.wait(5000));

    // JSON values are copies, so the edits below reach the service only when the vehicle is put
    // back into the array and the array back into the state.
    QJsonArray vehicles = m_service.state("vehicles").value("vehicles").toArray();
    qsizetype at = -1;
    for (qsizetype i = 0; i < vehicles.size(); ++i)
      if (vehicles.at(i)["id"].toInteger() == 104) at = i;
    QVERIFY(at >= 0);
    QJsonObject onService = vehicles.at(at).toObject();
    // The added 250 makes the value on the service differ from the one the open form was filled
    // with, so the test can tell which of the two was sent.
    const qint64 driven = onService["current_mileage"].toInteger() + 250;
    onService.insert("current_mileage", driven);
    onService.insert("last_service_date", "2026-12-01");
    onService.insert("last_service_mileage", driven);
    onService.insert("lease_end_date", "2029-06-30");
    vehicles[at] = onService;
    m_service.state("vehicles").insert("vehicles", vehicles);

    // Typing replaces a selection, so the old name does not stay in front of the new one.
    sheet->form()->nameField()->selectAll();
    QTest::keyClicks(sheet->form()->nameField(), QStringLiteral("Umbenannt"));
    if (mileageEdited) {
      sheet->form()->mileageField()->selectAll();
      QTest::keyClicks(sheet->form()->mileageField(), QStringLiteral("999999"));
    }
    // Leaves only the traffic of the save in the list, so the first PUT found below is its own and
    // the request before it can be judged.
    m_service.clearReceived();
    QPointer<EditVehicleView> guard(sheet);
    sheet->save();
    QTRY_VERIFY(!guard);

    const QList<fake::Request> sent = m_service.received();
    const auto put = std::find_if(sent.begin(), sent.end(),
                                  [](const fake::Request &r) { return r.method == "PUT"; });
    QVERIFY(put != sent.end());
    // The re-read came just before the PUT.
    QVERIFY(put != sent.begin());
    QCOMPARE((put - 1)->method, QByteArray("GET"));
    QCOMPARE((put - 1)->path, QStringLiteral("/api/vehicles"));
    const QJsonObject body = put->json();
    QCOMPARE(body["name"].toString(), QStringLiteral("Umbenannt"));
    // The edited mileage wins with 999999; otherwise the trip's value goes out.
    // last_service_mileage below stays at the trip's value in both rows, as the form did not
    // change it.
    QCOMPARE(body["current_mileage"].toInteger(), mileageEdited ? 999999 : driven);
    QCOMPARE(body["last_service_date"].toString(), QStringLiteral("2026-12-01"));
    QCOMPARE(body["last_service_mileage"].toInteger(), driven);
    QCOMPARE(body["lease_end_date"], onService["lease_end_date"]);
    // Pins the number of fields in the body, so a field that is added or dropped shows up here.
    QCOMPARE(body.size(), 25);
  }

  // A mileage below the vehicle's is saved as typed, without a question.
  void lowerMileageIsSaved() {
    auto view = page(104);
    EditVehicleView *sheet = editSheet(*view, 104);
    QVERIFY(sheet);
    QSignalSpy checked(sheet, &EditVehicleView::photoCheckEnded);
    QVERIFY(checked.wait(5000));
    const Vehicle vehicle = sheet->vehicle();
    // Without this the typed 1000 would not be a lower mileage and the case would prove nothing.
    QVERIFY(vehicle.currentMileage > 1000);
    sheet->form()->mileageField()->selectAll();
    QTest::keyClicks(sheet->form()->mileageField(), QStringLiteral("1000"));
    m_service.clearReceived();

    // Has to exist before save(), so that a question asked during the save is caught and its text
    // kept.
    telmokar::test::TurnedDownMessageBoxes boxes;
    QPointer<EditVehicleView> guard(sheet);
    sheet->save();
    // Ends when the sheet closes or a box appears. A question then fails the next line with its
    // text, where waiting for the sheet alone would only time out.
    QTRY_VERIFY(!guard || !boxes.texts().isEmpty());
    QCOMPARE(boxes.texts(), QStringList());
    QTRY_VERIFY(!guard);
    QCOMPARE(requests("PUT", "/api/vehicles/104"), 1);
    QCOMPARE(m_service.receivedFor("PUT", "/api/vehicles/104").first().json()["current_mileage"],
             QJsonValue(1000));
  }

  // A re-read that fails sends no stale record: the sheet stays open with the message.
  void failedRereadSendsNothing() {
    auto view = page(104);
    EditVehicleView *sheet = editSheet(*view, 104);
    QVERIFY(sheet);
    QSignalSpy checked(sheet, &EditVehicleView::photoCheckEnded);
    QVERIFY(checked.wait(5000));
    sheet->form()->nameField()->selectAll();
    QTest::keyClicks(sheet->form()->nameField(), QStringLiteral("Umbenannt"));
    // Scripted after the page has loaded, so the failure meets the re-read of the save and not the
    // first load of the list.
    m_service.scriptNext("GET", QStringLiteral("/api/vehicles"),
                         fake::Response::error(500, QStringLiteral("kaputt")));
    sheet->save();
    QTRY_VERIFY(sheet->errorMessage().has_value());
    QVERIFY(sheet->saveButton()->isEnabled());
    QCOMPARE(requests("PUT", QStringLiteral("/api/vehicles/104")), 0);
    // The service's own text is kept by the store. The sheet only has to show some message, since
    // its wording is not what this case is about.
    QCOMPARE(view->store().errorMessage(), std::optional<QString>(QStringLiteral("kaputt")));
    sheet->reject();
  }

  // A photo chosen while the check still runs stays the one the save uploads.
  void lateCheckKeepsTheChoice() {
    auto view = page(101);
    fake::Response slow = fake::Response::error(404, QStringLiteral("Kein Bild"));
    // The delay keeps the check unanswered while the photo is chosen. The answer is scripted
    // before the sheet opens, because opening it starts the check.
    slow.delayMs = 400;
    m_service.scriptNext("GET", QStringLiteral("/api/vehicles/101/image"), slow);
    EditVehicleView *sheet = editSheet(*view, 101);
    QSignalSpy checked(sheet, &EditVehicleView::photoCheckEnded);
    sheet->chooseVehicleImage();
    QVERIFY(checked.wait(5000));
    // The late 404 alone would mean that there is no photo. The state must still end as chosen,
    // once the reader is done too.
    QTRY_COMPARE(sheet->photoState(), EditVehicleView::PhotoState::chosen);
    QVERIFY(sheet->selectedVehicleImageData());
  }

  // Closing the sheet while its own check or its save is under way: the late answers touch
  // nothing of it, and the save still completes.
  void closedSheetIsLeftAlone() {
    auto view = page(102);
    fake::Response slowImage = fake::Response::error(404, QStringLiteral("Kein Bild"));
    slowImage.delayMs = 300;
    m_service.scriptNext("GET", QStringLiteral("/api/vehicles/102/image"), slowImage);
    QPointer<EditVehicleView> sheet = editSheet(*view, 102);
    // Gives the check time to send its request. The sheet is then deleted, and the 400 ms that
    // follow outlast the 300 ms delay, so the answer arrives when the sheet no longer exists.
    QTest::qWait(50);
    delete sheet.data();
    QTest::qWait(400);

    sheet = editSheet(*view, 102);
    QSignalSpy checked(sheet.data(), &EditVehicleView::photoCheckEnded);
    QVERIFY(checked.wait(5000));
    fake::Response slowSave = fake::Response::json(200, QJsonObject{{"message", "ok"}});
    slowSave.delayMs = 300;
    m_service.scriptNext("PUT", QStringLiteral("/api/vehicles/102"), slowSave);
    sheet->save();
    // Pressed while the PUT is still waiting for its delayed answer: the sheet goes, but the
    // request is not withdrawn.
    sheet->cancelButton()->click();
    QTRY_VERIFY(!sheet);
    // The toast comes after the sheet has gone, so the code that finishes the save must not depend
    // on the sheet.
    QTRY_COMPARE(m_toasts, QStringList{QStringLiteral("Fahrzeugänderungen gespeichert")});
    QCOMPARE(requests("PUT", QStringLiteral("/api/vehicles/102")), 1);
  }

  // A saved plan reloads the vehicles and tells the window, whose reminders then follow.
  void savedPlanAnnouncesTheVehicleListChange() {
    auto view = page(101);
    int announced = 0;
    // Kept so that it can be ended below: the lambda refers to the local counter, while the test
    // object it is bound to lives on after this method.
    QMetaObject::Connection watch =
        connect(&AppNotifications::instance(), &AppNotifications::posted, this,
                [&announced](const QString &name) {
                  if (name == notifications::kVehicleListDataChanged) ++announced;
                });
    view->openSheet(VehicleSheet::servicePlanEditor, vehicleOf(*view, 101));
    QPointer<ServicePlanEditorView> sheet =
        qobject_cast<ServicePlanEditorView *>(view->openSheetDialog());
    QVERIFY(sheet);
    sheet->titleField()->setText(QStringLiteral("Inspektion groß"));
    // Counted from today, so the planned date stays in the future whenever the test runs.
    sheet->setPlannedDate(QDate::currentDate().addDays(30));
    QVERIFY2(sheet->canSave(), qPrintable(sheet->validationMessage().value_or(QString())));
    // The page has already loaded the list, so the reload shows only as an increase over this
    // count.
    const qsizetype vehicleLoads = requests("GET", QStringLiteral("/api/vehicles"));
    sheet->save();
    QTRY_COMPARE(announced, 1);
    QVERIFY(requests("GET", QStringLiteral("/api/vehicles")) > vehicleLoads);
    disconnect(watch);
    if (sheet) sheet->close();
  }

  // A listed plan opens in the editor with its values; saving changes that plan.
  void listedPlanOpensForEditing() {
    auto view = page(101);
    const Vehicle vehicle = vehicleOf(*view, 101);
    // Runs the event loop until the shared store has the plans, so that the list can be read on
    // the next line.
    QCoro::waitFor(ServicePlanListStore::shared().load(101));
    // A copy of the list, so the iterator into it stays valid when saving changes the store.
    const QList<ServicePlanItem> plans = ServicePlanListStore::shared().plans().value(101);
    const auto open = std::find_if(plans.cbegin(), plans.cend(), [](const ServicePlanItem &plan) {
      return plan.status == QStringLiteral("open");
    });
    QVERIFY(open != plans.cend());
    view->openPlanEditor(vehicle, *open);
    QPointer<ServicePlanEditorView> sheet =
        qobject_cast<ServicePlanEditorView *>(view->openSheetDialog());
    QVERIFY(sheet);
    QVERIFY(sheet->isEditing());
    // The editor may fill its fields after it opens, so the title is waited for before it is
    // changed.
    QTRY_COMPARE(sheet->titleField()->text(), open->title);
    sheet->titleField()->setText(open->title + QStringLiteral(" (verschoben)"));
    sheet->save();
    const QString path = QStringLiteral("/api/service-plans/%1").arg(open->id);
    // Either method counts as the change, but there must be exactly one request, and on the path
    // of the listed plan.
    QTRY_COMPARE(requests("PUT", path) + requests("PATCH", path), 1);
    QTRY_VERIFY(!sheet);
  }

  // The documents tab's upload form: the page's analysis fills the fields, a refused upload
  // shows the store's text, a stored one lands in the vehicle's documents.
  void documentIsUploadedFromTheDocumentsTab() {
    auto view = page(101);
    QVERIFY(vehicleSheetAvailable(VehicleSheet::documentUpload));
    view->openSheet(VehicleSheet::documentUpload, vehicleOf(*view, 101));
    QPointer<VehicleDocumentUploadView> sheet =
        qobject_cast<VehicleDocumentUploadView *>(view->openSheetDialog());
    QVERIFY(sheet);
    const QString path = m_dir.filePath(QStringLiteral("zulassung.pdf"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("%PDF-1.4 Zulassung");
    out.close();
    // The chooser must be set before chooseFile(), which would otherwise open a real dialog and
    // wait for a user.
    sheet->setFileChooser([path](QWidget *) { return std::optional<QString>(path); });
    sheet->chooseFile();
    sheet->startAnalysis();
    QTRY_VERIFY(sheet->state().analysis);
    QCOMPARE(sheet->state().category, VehicleDocumentCategory::registration);
    // Category and title are both marked as coming from the analysis, as the test has entered
    // neither.
    QVERIFY(sheet->state().categoryFromAI && sheet->state().titleFromAI);
    QCOMPARE(controlsWithoutName(sheet), QStringList());

    // The path is a pattern, with the vehicle's id left open as a run of digits.
    m_service.scriptNext("POST", QStringLiteral("/api/vehicles/\\d+/documents"),
                         fake::Response::error(422, QStringLiteral("Datei beschädigt.")));
    sheet->saveDocument();
    QTRY_VERIFY(sheet->state().didFailSave);
    QWidget *error = sheet->findChild<QWidget *>(QStringLiteral("fileError"));
    QVERIFY(error);
    QStringList names;
    // Reads the accessible names, so the text has to reach a screen reader and not just be
    // painted.
    for (QWidget *child : error->findChildren<QWidget *>())
      names << child->accessibleName();
    QVERIFY(names.contains(QStringLiteral("Datei beschädigt.")));

    // The refusal was used up by the first try, and the sheet still has the file and fields, so
    // the same call now succeeds.
    sheet->saveDocument();
    QTRY_VERIFY(!sheet || !sheet->isVisible());
    bool listed = false;
    // The store reloads its documents after the upload, so the list is waited for before it is
    // searched.
    QTRY_VERIFY(!view->store().vehicleDocuments().isEmpty());
    for (const VehicleDocument &document : view->store().vehicleDocuments())
      listed = listed || (document.category == QStringLiteral("registration") &&
                          document.title == QStringLiteral("Zulassungsbescheinigung Teil I"));
    QVERIFY(listed);
  }

  // Tab walks the edit sheet as it reads: the form's cards, the photo card below them, then
  // the buttons at the bottom; the photo actions, set up after the photo check, included.
  void editSheetTabsInReadingOrder() {
    auto view = page(std::nullopt);
    EditVehicleView *sheet = editSheet(*view, 101);
    QVERIFY(sheet);
    // Asked anew on each try, because these buttons join the tab order only once the photo check
    // is done.
    const auto photoActions = [sheet] {
      return tabOrderNames(sheet).filter(QStringLiteral("Bild"));
    };
    QTRY_VERIFY(!photoActions().isEmpty());
    const QStringList form{
        "Fahrzeugformular", "Fahrzeugname", "Kennzeichen",   "Kilometerstand",
        "Eigentum",         "Leasing",      "Mietwagen",     "Hersteller",
        "Modell",           "Baujahr",      "Kraftstoff",    "Getriebe",
        "Leistung",         "Werkstatt",    "Zeitintervall", "Kilometerintervall"};
    const QStringList buttons{"Abbrechen", "Fahrzeug speichern"};
    // The photo part is taken from the order itself, so this fixes its place between form and
    // buttons but not its labels. Anything else in the tab order makes the comparison fail.
    QCOMPARE(tabOrderNames(sheet), form + photoActions() + buttons);
    sheet->close();
  }

  void newVehicleIsCreatedAndItsCodeShown() {
    auto view = page(std::nullopt);
    view->openSheet(VehicleSheet::newVehicle);
    QPointer<NewVehicleView> sheet = qobject_cast<NewVehicleView *>(view->openSheetDialog());
    QVERIFY(sheet);
    // The name and the plate are still blank, so there is nothing to create yet.
    QVERIFY(!sheet->saveButton()->isEnabled());
    QCOMPARE(controlsWithoutName(sheet), QStringList());
    // Why "Fahrzeug anlegen" is off is said beside it, not only on hover.
    const auto shownReason = [&sheet] {
      // isVisibleTo() asks whether the text would show with the sheet shown. A hidden label counts
      // as no reason, even if it still holds an old text.
      auto *reason = sheet->findChild<DesignText *>(QStringLiteral("saveReason"));
      return reason && reason->isVisibleTo(sheet) ? reason->text() : QString();
    };
    QVERIFY2(shownReason().startsWith(QStringLiteral("Bitte ausfüllen: Fahrzeugname, Kennzeichen")),
             qPrintable(shownReason()));
    QCOMPARE(shownReason(), sheet->saveButton()->toolTip());
    // Typed with blanks around the name and a plate in lower case, to show what is tidied before
    // sending: "Neuer Caddy" and "M-NC 77" in the body below.
    QTest::keyClicks(sheet->form()->nameField(), QStringLiteral(" Neuer Caddy "));
    QTest::keyClicks(sheet->form()->plateField(), QStringLiteral(" m-nc 77"));
    QVERIFY(sheet->saveButton()->isEnabled());
    QCOMPARE(shownReason(), QString());

    m_service.scriptNext("POST", QStringLiteral("/api/vehicles"),
                         fake::Response::error(422, QStringLiteral("Kennzeichen vergeben.")));
    sheet->saveButton()->click();
    QTRY_COMPARE(sheet->errorMessage(),
                 std::optional<QString>(QStringLiteral("Kennzeichen vergeben.")));
    QVERIFY(!sheet->noticeCard()->isHidden());
    QVERIFY(sheet->saveButton()->isEnabled());

    // Nothing is typed again: the refused form has kept its values, and the second answer is not
    // scripted.
    sheet->saveButton()->click();
    QTRY_VERIFY(!sheet);
    const QList<fake::Request> posts =
        m_service.receivedFor("POST", QStringLiteral("/api/vehicles"));
    // The refused try and the accepted one. The body checked below is the last, the one that
    // created the vehicle.
    QCOMPARE(posts.size(), 2);
    const QJsonObject body = posts.last().json();
    QCOMPARE(body.value(QStringLiteral("name")).toString(), QStringLiteral("Neuer Caddy"));
    QCOMPARE(body.value(QStringLiteral("license_plate")).toString(), QStringLiteral("M-NC 77"));
    // A new vehicle is sent with fewer fields than the 25 of an edit.
    QCOMPARE(body.size(), 15);
    // The page opens the new vehicle's code once the sheet has gone.
    QTRY_COMPARE(view->openSheetKind(), std::optional<VehicleSheet>(VehicleSheet::qrCode));
    auto *qr = qobject_cast<VehicleQRCodeView *>(view->openSheetDialog());
    QVERIFY(qr);
    QCOMPARE(qr->vehicle().name, QStringLiteral("Neuer Caddy"));
    qr->close();
  }

  // A number field sends what was typed, or refuses a text that does not read beside the field
  // and sends nothing: letters never shorten a number. Model year, power and the intervals are
  // sent as typed whatever their value.
  void typedNumbersAreSentOrRefused_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("key");
    QTest::addColumn<std::optional<qint64>>("sent"); // none: nothing sent
    QTest::addColumn<QString>("message");
    const auto row = [](const char *name, VehicleNumberField field, const QString &typed,
                        const char *key, std::optional<qint64> sent, const QString &message = {}) {
      // The field travels as an int and is cast back in the test.
      QTest::newRow(name) << int(field) << typed << QString::fromLatin1(key) << sent << message;
    };
    using F = VehicleNumberField;
    // The dot groups thousands, so "12.345" is the whole number 12345 and not a fraction.
    row("mileage grouped", F::currentMileage, u"12.345"_qs, "current_mileage", 12345);
    row("mileage with letters", F::currentMileage, u"12a34"_qs, "current_mileage", std::nullopt,
        u"„Kilometerstand“ ist keine ganze Zahl."_qs);
    row("mileage emptied", F::currentMileage, QString(), "current_mileage", std::nullopt,
        u"Bitte einen Kilometerstand eingeben."_qs);
    // Any mileage of 0 or more is sent.
    row("mileage 0", F::currentMileage, u"0"_qs, "current_mileage", 0);
    row("mileage of millions", F::currentMileage, u"99.999.999"_qs, "current_mileage", 99999999);
    row("model year", F::modelYear, u" 2019 "_qs, "model_year", 2019);
    row("oldest model year", F::modelYear, u"1900"_qs, "model_year", 1900);
    // Worked out from the current year, so the row keeps its meaning as time passes.
    row("model year next year", F::modelYear, QString::number(QDate::currentDate().year() + 1),
        "model_year", QDate::currentDate().year() + 1);
    row("model year 1850", F::modelYear, u"1850"_qs, "model_year", 1850);
    row("model year in two years", F::modelYear, QString::number(QDate::currentDate().year() + 2),
        "model_year", QDate::currentDate().year() + 2);
    row("model year with letters", F::modelYear, u"2019a"_qs, "model_year", std::nullopt,
        u"„Baujahr“ ist keine ganze Zahl."_qs);
    // The last character is the letter O, not a zero: easy to overlook, and it must not be sent as
    // 11.
    row("power with letters", F::powerKW, u"11O"_qs, "power_kw", std::nullopt,
        u"„Leistung“ ist keine ganze Zahl."_qs);
    row("negative power", F::powerKW, u"-110"_qs, "power_kw", -110);
    row("months", F::serviceIntervalMonths, u"12"_qs, "service_interval_months", 12);
    row("negative months", F::serviceIntervalMonths, u"-5"_qs, "service_interval_months", -5);
    row("kilometre interval with letters", F::serviceIntervalMileage, u"30k"_qs,
        "service_interval_mileage", std::nullopt, u"„Kilometerintervall“ ist keine ganze Zahl."_qs);
  }
  void typedNumbersAreSentOrRefused() {
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, key);
    QFETCH(std::optional<qint64>, sent);
    QFETCH(QString, message);
    auto view = page(std::nullopt);
    view->openSheet(VehicleSheet::newVehicle);
    QPointer<NewVehicleView> sheet = qobject_cast<NewVehicleView *>(view->openSheetDialog());
    QVERIFY(sheet);
    QTest::keyClicks(sheet->form()->nameField(), QStringLiteral("Caddy"));
    // Static, so it counts on across the rows, which share one service: M-TY 1, M-TY 2 and so on.
    static int serial = 0; // the service refuses a plate it already has
    QTest::keyClicks(sheet->form()->plateField(), QStringLiteral("M-TY %1").arg(++serial));
    VehicleForm *form = sheet->form();
    const auto numberField = VehicleNumberField(field);
    // The last branch takes every field not named before it, so a new VehicleNumberField needs its
    // own branch here or it would be typed into the kilometre interval.
    QLineEdit *edit = numberField == VehicleNumberField::currentMileage ? form->mileageField()
                      : numberField == VehicleNumberField::modelYear    ? form->modelYearField()
                      : numberField == VehicleNumberField::powerKW      ? form->powerField()
                      : numberField == VehicleNumberField::serviceIntervalMonths
                          ? form->monthsField()
                          : form->mileageIntervalField();
    edit->setFocus();
    edit->selectAll();
    // Clears a value the form may have filled in. In the emptied row nothing is typed after it, so
    // the field stays blank.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, typed);
    // Leaving the field keeps a refused text as typed.
    form->nameField()->setFocus();
    FieldMessage *shown = form->numberMessage(numberField);
    QVERIFY(shown);
    QCOMPARE(shown->message(), message);
    if (!sent) {
      QCOMPARE(edit->text(), typed);
      QCOMPARE(edit->accessibleDescription(), message);
      QVERIFY(!sheet->saveButton()->isEnabled());
      // An emptied mileage counts as missing and asks to be filled in, while a text that is no
      // number asks to be corrected.
      QVERIFY(sheet->saveButton()->toolTip().startsWith(
          numberField == VehicleNumberField::currentMileage && typed.isEmpty()
              ? u"Bitte ausfüllen: Kilometerstand"_qs
              : u"Bitte korrigieren: "_qs));
      QCOMPARE(sheet->saveButton()->accessibleDescription(), sheet->saveButton()->toolTip());
      sheet->save();
      // A request that must not be sent cannot be waited for, so a wrong one gets 100 ms to arrive
      // before the count is taken.
      QTest::qWait(100);
      QCOMPARE(requests("POST", QStringLiteral("/api/vehicles")), 0);
      sheet->reject();
      return;
    }
    QVERIFY(sheet->saveButton()->isEnabled());
    QCOMPARE(sheet->saveButton()->toolTip(), QString());
    sheet->saveButton()->click();
    QTRY_VERIFY(!sheet);
    const QList<fake::Request> posts =
        m_service.receivedFor("POST", QStringLiteral("/api/vehicles"));
    QCOMPARE(posts.size(), 1);
    // toInteger() gives 0 for a missing or non-number value, so without this check the row
    // "mileage 0" would pass even if nothing had been sent for the key.
    QVERIFY(posts.last().json().value(key).isDouble());
    QCOMPARE(posts.last().json().value(key).toInteger(), *sent);
    // After the creation the page opens another sheet by itself. It is closed here so that the row
    // does not end with a dialog open.
    QTRY_VERIFY(view->openSheetDialog());
    view->openSheetDialog()->close();
  }

  // "Fahrzeug anlegen" names the fields still blank.
  void disabledCreateButtonNamesTheBlankFields() {
    auto view = page(std::nullopt);
    view->openSheet(VehicleSheet::newVehicle);
    QPointer<NewVehicleView> sheet = qobject_cast<NewVehicleView *>(view->openSheetDialog());
    QVERIFY(sheet);
    QCOMPARE(sheet->saveButton()->toolTip(), u"Bitte ausfüllen: Fahrzeugname, Kennzeichen"_qs);
    QTest::keyClicks(sheet->form()->plateField(), QStringLiteral("M-TY 2"));
    // A letter in an optional field adds a second kind of reason, so the button has to name both.
    QTest::keyClicks(sheet->form()->monthsField(), QStringLiteral("x"));
    // The plate is no longer listed as blank, and the parts are joined with the blank fields first
    // and the wrong ones after.
    QCOMPARE(sheet->saveButton()->toolTip(),
             u"Bitte ausfüllen: Fahrzeugname · Bitte korrigieren: Zeitintervall"_qs);
    QCOMPARE(sheet->saveButton()->accessibleDescription(), sheet->saveButton()->toolTip());
    sheet->reject();
  }

  // A refusal of the service (a plate already taken) is seen at once, even when the form was
  // scrolled to its end when the user saved.
  void refusalIsScrolledIntoView() {
    auto view = page(std::nullopt);
    view->openSheet(VehicleSheet::newVehicle);
    QPointer<NewVehicleView> sheet = qobject_cast<NewVehicleView *>(view->openSheetDialog());
    QVERIFY(sheet);
    // Makes the sheet small enough for the form to need scrolling.
    sheet->resize(820, 620);
    QTest::keyClicks(sheet->form()->nameField(), QStringLiteral("Doppelt"));
    QTest::keyClicks(sheet->form()->plateField(), QStringLiteral("M-TK 1"));
    QScrollArea *scroll = sheet->formScrollArea();
    // The scroll range is known only after layout. Before that the maximum can be 0, and the next
    // line would move nothing.
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    // Puts the form at its end, so the notice can only be in view if the refusal scrolls it there.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    m_service.scriptNext(
        "POST", QStringLiteral("/api/vehicles"),
        fake::Response::error(409, QStringLiteral("Kennzeichen bereits vergeben.")));
    sheet->saveButton()->click();
    QTRY_COMPARE(sheet->errorMessage(),
                 std::optional<QString>(QStringLiteral("Kennzeichen bereits vergeben.")));
    QTRY_VERIFY(sheet->noticeCard()->isVisible());
    const auto inView = [&] {
      // The card's corner is moved into the viewport's coordinates, so contains() is true only
      // when the whole card can be seen and not just an edge of it.
      const QRect card(sheet->noticeCard()->mapTo(scroll->viewport(), QPoint(0, 0)),
                       sheet->noticeCard()->size());
      return scroll->viewport()->rect().contains(card);
    };
    QTRY_VERIFY(inView());
    sheet->reject();
  }

  void workshopsOfTheNewSheetAreSortedByName() {
    QList<Workshop> workshops;
    // Names 2 and 4 differ only in case, and name 1 starts with a small letter. A comparison by
    // character code would put 4 before 2.
    for (const auto &[id, name] :
         QList<std::pair<qint64, QString>>{{1, QStringLiteral("werkstatt Nord")},
                                           {2, QStringLiteral("Autohaus Süd")},
                                           {3, QStringLiteral("Werkstatt Mitte")},
                                           {4, QStringLiteral("AUTOHAUS SÜD")}}) {
      Workshop workshop;
      workshop.id = id;
      workshop.name = name;
      workshops.append(workshop);
    }
    // Traced: 2 and 4 are equal without case and stay in the order given, then "Werkstatt Mitte"
    // (3) comes before "werkstatt Nord" (1), as M comes before N.
    sortWorkshopsByName(workshops);
    QList<qint64> order;
    for (const Workshop &workshop : workshops)
      order.append(workshop.id);
    // Case does not decide; equal names keep the store's order.
    QCOMPARE(order, (QList<qint64>{2, 4, 3, 1}));
  }
};

QTEST_MAIN(VehicleSheetFlowsTest)
#include "tst_vehiclesheetflows.moc"
