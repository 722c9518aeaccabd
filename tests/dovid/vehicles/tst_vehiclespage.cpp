/*
 * Runs the vehicles page against a fake service and checks what it shows, which requests it sends
 * and what it posts to the rest of the program. A test usually builds a view with page(), shows
 * it, waits in loaded(), then clicks or calls the view and compares panes, texts and request
 * counts. The service, the network manager and the reminder store live for the whole run, while
 * init() empties what was recorded before each test. Answers are changed either by scripting the
 * next one for a route or by holding a route back through m_heldRoute. Both must be set up before
 * the request they are meant for leaves.
 */
#include "accounts.h"
#include "designkit/buttons.h"
#include "designkit/fleetsearchfield.h"
#include "designkit/pageheader.h"
#include "designkit/toast.h"
#include "designkit/windownotifications.h"
#include "dovid/damages/damagemanagementstore.h"
#include "dovid/duedates/inspectioncompletionview.h"
#include "dovid/duedates/inspectioneditview.h"
#include "dovid/duedates/leasingeditview.h"
#include "dovid/pictureactor.h"
#include "dovid/reminders/reminderstore.h"
#include "dovid/service/servicehistoryview.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "dovid/vehicles/fleetoverview.h"
#include "dovid/vehicles/fleetrules.h"
#include "dovid/vehicles/fleettablemodel.h"
#include "dovid/vehicles/fleettableview.h"
#include "dovid/vehicles/vehicledetailpane.h"
#include "dovid/vehicles/vehicledocumentssection.h"
#include "dovid/vehicles/vehiclesheets.h"
#include "dovid/vehicles/vehiclesview.h"
#include "dovid/vehicles/vehicletimeline.h"
#include "fakeservice.h"
#include "platform/appnotifications.h"
#include "platform/authenticatedfiles.h"
#include "platform/privatetemp.h"
#include "routes.h"
#include "support/accessiblenames.h"

#include <QAccessible>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Takes the first button whose text matches exactly and that is visible. A button counts as
// visible only if its parents are shown too, so the same text on a covered pane is passed over,
// and root must already be on screen. Gives null when nothing matches.
QPushButton *buttonNamed(QWidget *root, const QString &text) {
  for (QPushButton *button : root->findChildren<QPushButton *>())
    if (button->text() == text && button->isVisible()) return button;
  return nullptr;
}

// One element for the "vehicles" array of a scripted list answer. The mileage is fixed, because
// the tests using it look at ids and notifications only.
QJsonObject vehicleJson(qint64 id, const QString &name, const QString &plate) {
  return {{"id", id}, {"name", name}, {"license_plate", plate}, {"current_mileage", 1000}};
}

} // namespace

// QTest calls the private slots on one object, with init() before and cleanup() after each test
// and each data row. Anything kept in a member therefore carries over to the next test unless
// init() resets it.
class VehiclesPageTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  QNetworkAccessManager m_network;
  // Built in initTestCase() and handed to each view made by page(), so it may already hold a
  // preview from an earlier test. A test that needs a store without one builds its own. It is
  // declared after m_network, which it uses, and so is destroyed before it.
  std::unique_ptr<ReminderStore> m_reminders;
  // Stands in for the search text kept outside the page. A test sets it before the page appears to
  // see the page take it over.
  QString m_search;
  // Names posted through AppNotifications since init(), or since the test last cleared the list.
  // The first load of a page posts too, so a test interested in a later post clears the list in
  // between.
  QStringList m_posted;
  QList<AppToastMessage> m_toasts;
  // The route whose answers the fake keeps back until the test releases them.
  QString m_heldRoute;

  // The getter and the setter reach m_search through this rather than through a copy, so a text
  // set by the test is seen by the header and a text typed in the header is seen by the test.
  FleetHeaderControls controls() {
    FleetHeaderControls value;
    value.searchText = {[this] { return m_search; }, [this](const QString &t) { m_search = t; }};
    return value;
  }

  // Gives back a view that is not shown yet, which leaves the test room to put text into the store
  // or install a file opener first. The view refers to m_reminders and m_network and must go
  // before they do. With withControls false the inputs carry no header controls, and the page then
  // has no header at all.
  std::unique_ptr<VehiclesView>
  page(std::optional<qint64> vehicleID = std::nullopt,
       VehicleDetailDestination destination = VehicleDetailDestination::overview,
       bool withControls = true) {
    VehiclesViewInputs inputs;
    inputs.initialVehicleID = vehicleID;
    inputs.initialDestination = destination;
    if (withControls) inputs.headerControls = controls();
    auto view = std::make_unique<VehiclesView>(inputs, *m_reminders, m_network);
    // A fixed size keeps the number of drawn rows and the click positions the same from run to
    // run. A test may resize again before showing.
    view->resize(1300, 800);
    return view;
  }

  // Keeps the event loop running for up to five seconds until nothing loads any more, and gives
  // false on a timeout. True means that loading has ended, not that it succeeded: the tests with
  // failed lists wait here as well.
  static bool loaded(VehiclesView &view) {
    return QTest::qWaitFor(
        [&] {
          // The vehicle list and the reminders load separately and either may come last. A deep
          // link adds a third state, as the page must also have decided whether its vehicle
          // exists.
          return !view.isResolvingInitialVehicle() && !view.store().isLoading() &&
                 !view.reminderStore().isLoading();
        },
        5000);
  }

  // Counts what the fake received since init() cleared its record. Tests that care about a single
  // step either compare with an exact number or take the count before the step and expect one
  // more.
  qsizetype requests(const QByteArray &method, const QString &path) const {
    return m_service.receivedFor(method, path).size();
  }

private Q_SLOTS:
  // Runs once, before the first test. The connections made here stay for the whole run, so the
  // lists they fill also receive what a page of an earlier test posts late.
  void initTestCase() {
    // Comes before anything else, so that standard paths asked for from here on lead to test
    // locations and not to the user's own files.
    QStandardPaths::setTestModeEnabled(true);
    // When a check fails in this slot, QTest runs none of the tests, so they can rely on the demo
    // fleet being served.
    QVERIFY(fake::serveDemoFleet(m_service));
    m_reminders = std::make_unique<ReminderStore>(m_network);
    for (const QString &route :
         {QStringLiteral("/api/vehicles"), QStringLiteral("/api/reminders/preview")})
      m_service.alterAnswers(route, [this, route](fake::Response answer) {
        // The member is read anew for each answer, so a test starts or stops holding a route just
        // by setting or clearing m_heldRoute. An answer already marked as held stays held.
        answer.held = answer.held || m_heldRoute == route;
        return answer;
      });
    connect(&AppNotifications::instance(), &AppNotifications::posted, this,
            [this](const QString &name) { m_posted << name; });
    connect(&WindowNotifications::instance(), &WindowNotifications::posted, this,
            [this](const QString &name, const QVariantMap &info) {
              // Two conditions must hold: the info has to read as a toast and the name has to be
              // the toast's own. Other window notifications are ignored.
              if (auto toast = appToastMessageFromUserInfo(info);
                  toast && name == QStringLiteral("TELMOKARAppToast"))
                m_toasts << *toast;
            });
  }
  void cleanup() {
    // Requests of the page just closed that already left reach the fake now, not in the next
    // test's count.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }

  void init() {
    // Cleared before the release below, so that an answer made from now on is not held again by a
    // route left over from a test that stopped halfway.
    m_heldRoute.clear();
    m_service.releaseHeld();
    m_service.clearReceived();
    m_search.clear();
    m_posted.clear();
    m_toasts.clear();
  }

  void overviewLoadsFleet() {
    auto view = page();
    // Read before show(): without an initial vehicle there is nothing to resolve, so the page
    // starts on the overview and the card itself carries the loading state.
    QCOMPARE(view->pane(), VehiclesView::Pane::overview); // no deep link: no blank phase
    view->show();
    QCOMPARE(view->overviewCard()->content(), FleetOverviewCard::Content::loading);
    QVERIFY(loaded(*view));
    const int total = int(view->store().vehicles().size());
    // Makes the comparisons below mean something, since an empty fleet would satisfy several of
    // them. With 12 vehicles the card reads "12 von 12" and the header contains "12 Fahrzeuge".
    QVERIFY(total > 10);
    QCOMPARE(view->overviewCard()->content(), FleetOverviewCard::Content::table);
    QCOMPARE(view->overviewCard()->countText(),
             QString::number(total) + QStringLiteral(" von ") + QString::number(total));
    QVERIFY(m_posted.contains(notifications::kVehicleListDataChanged));
    QVERIFY(view->header()->summaryText().contains(QString::number(total) +
                                                   QStringLiteral(" Fahrzeuge")));
    QCOMPARE(view->overviewCard()->table()->model()->rowCount(), total);
    QCOMPARE(controlsWithoutName(view.get()), QStringList());
  }

  // The rows draw the vehicles' photos through the one loader: each photo is fetched once while
  // its row is drawn, kept through a hide, and fetched anew when the photo changed.
  void fleetRowsShowPhotos() {
    auto view = page();
    view->resize(1300, 3000); // every row in view
    FleetTableList *table = view->overviewCard()->table();
    FleetRowPhotos &photos = table->photos();
    // Vehicle 101 has a photo in the demo fleet and 104 has none. Both are asked for and both get
    // an answer, so photoChanged also tells that there is no photo.
    const QString withPhoto = QStringLiteral("/api/vehicles/101/image");
    const QString without = QStringLiteral("/api/vehicles/104/image");
    // Drawing the rows asks for the photos; nothing else does. Waiting on the answers, not on
    // the request count: a request an earlier test's page dropped may still reach the fake.
    QSet<qint64> answered;
    connect(&photos, &FleetRowPhotos::photoChanged, this,
            [&answered](qint64 vehicleID) { answered.insert(vehicleID); });
    view->show();
    QVERIFY(loaded(*view));
    QVERIFY(
        QTest::qWaitFor([&] { return answered.contains(101) && answered.contains(104); }, 5000));
    QCOMPARE(requests("GET", withPhoto), 1);
    QCOMPARE(requests("GET", without), 1);
    QVERIFY(!photos.photo(101).isNull());
    QVERIFY(photos.photo(104).isNull()); // no photo: the placeholder stays

    // Hidden and shown again: drawn from the loader's memory, no second request.
    table->hide();
    // Checked at once, without running the event loop: hiding the table must not leave a photo
    // marked as loading.
    QVERIFY(!photos.isLoading(101));
    table->show();
    // repaint() draws immediately, while update() would only queue the drawing. The rows have thus
    // asked for their photos before the next line looks at the loading state.
    table->viewport()->repaint();
    QVERIFY(QTest::qWaitFor([&] { return !photos.isLoading(101); }, 5000));
    QVERIFY(!photos.photo(101).isNull());
    QCOMPARE(requests("GET", withPhoto), 1);
    // A vehicle without a photo is not asked again each time the table shows.
    QTest::qWait(100);
    // A request that must not come cannot be waited for, so the pause above gives an unwanted one
    // time to arrive before the count is read.
    QCOMPARE(requests("GET", without), 1);

    // A changed photo is fetched again as its row is drawn.
    AppNotifications::instance().post(notifications::kVehicleImageDidChange,
                                      {{QStringLiteral("vehicleID"), qint64(101)}});
    // Two requests are the one from the first drawing and the one after the change. This wait
    // comes before the one on isLoading(), which could otherwise pass with the old photo before
    // the row was drawn again.
    QVERIFY(QTest::qWaitFor([&] { return requests("GET", withPhoto) == 2; }, 5000));
    QVERIFY(QTest::qWaitFor([&] { return !photos.isLoading(101); }, 5000));
    QVERIFY(!photos.photo(101).isNull());
    // So is one that had none before.
    AppNotifications::instance().post(notifications::kVehicleImageDidChange,
                                      {{QStringLiteral("vehicleID"), qint64(104)}});
    QVERIFY(QTest::qWaitFor([&] { return requests("GET", without) == 2; }, 5000));
  }

  // A row's photo is read at the size of its frame (for pixel ratio 2); why the reader gave none
  // for one it crashes on is kept for the row's tooltip, and a reset while the reader holds a
  // photo is harmless.
  void fleetRowPhotosAreReadAndTheirFailuresKept() {
    // Has to be in place before the first photo is read. It is set through a free function and not
    // on the photos object, so it would outlast this test; the end of the test puts the default
    // back.
    platform::setPictureReaderSetup(telmokar::test::pictureActor());
    platform::AuthenticatedFileLoader &loader = platform::AuthenticatedFileLoader::of(m_network);
    // The loader belongs to the network manager that the earlier pages used too. Emptying it makes
    // the photos come from the service again instead of from what those pages left.
    loader.clear();
    FleetRowPhotos photos;
    photos.setNetworkAccess(&m_network);
    QSet<qint64> answered;
    connect(&photos, &FleetRowPhotos::photoChanged, this,
            [&answered](qint64 vehicleID) { answered.insert(vehicleID); });

    // Asking for a photo is also what starts its loading: the first call gives a null picture, and
    // photoChanged tells when to ask again.
    QVERIFY(photos.photo(101).isNull());
    QTRY_VERIFY(answered.contains(101));
    // At pixel ratio 2 these pixels cover a frame 62 units wide and 46.5 high.
    QCOMPARE(photos.photo(101).size(), QSize(124, 93));
    QCOMPARE(photos.failureReason(101), QString());

    // The download itself succeeds with status 200, so the missing photo and the kept reason can
    // only come from reading the picture.
    m_service.scriptNext("GET", "/api/vehicles/102/image",
                         fake::Response::raw(200, telmokar::test::crashingPicture(), "image/jpeg"));
    // The result is ignored on purpose; the call is here to start the loading.
    photos.photo(102);
    QTRY_VERIFY(answered.contains(102));
    QVERIFY(photos.photo(102).isNull());
    QCOMPARE(photos.failureReason(102),
             platform::pictureFailureText(platform::PictureFailure::readerEnded));

    m_service.scriptNext("GET", "/api/vehicles/103/image",
                         fake::Response::raw(200, telmokar::test::hangingPicture(), "image/jpeg"));
    photos.photo(103);
    // Once the bytes are cached the download is over, yet the photo still counts as loading
    // because the reader has not answered. This is the moment at which reset() has to be tried.
    QTRY_VERIFY(loader.cached("/api/vehicles/103/image").has_value());
    QVERIFY(photos.isLoading(103));
    photos.reset();
    QVERIFY(!photos.isLoading(103));
    // reset() also forgets the reasons kept so far, so the failure of 102 noted above is gone.
    QCOMPARE(photos.failureReason(102), QString());
    // The set still holds 101 from the first round. Without clearing it, the wait below would pass
    // at once and prove nothing about loading after a reset.
    answered.clear();
    photos.photo(101);
    QTRY_VERIFY(answered.contains(101));
    QVERIFY(!answered.contains(103));
    QVERIFY(!photos.photo(101).isNull());
    platform::setPictureReaderSetup({});
    loader.clear();
  }

  void headerSearchNarrowsTable() {
    // Spaces around the text and small letters must not prevent the match. The store keeps the
    // text just as it was given; only the comparison with the vehicles is lenient.
    m_search = QStringLiteral("  m-tk 1001 ");
    auto view = page();
    view->show();
    QVERIFY(loaded(*view));
    // The pane took the header's text when it appeared.
    QCOMPARE(view->store().searchText(), m_search);
    QCOMPARE(view->displayedVehicles().size(), 1);
    // The card closes around its one row: no empty band of a hidden state's height below it.
    const auto gapBelowTable = [&view] {
      FleetOverviewCard *card = view->overviewCard();
      FleetTableList *table = card->table();
      // The table's lower edge is converted into the card's coordinates and taken from the card's
      // height. A table ending at 300 in a card 316 high leaves 16, which is within the limit of
      // 24.
      return card->height() - table->mapTo(card, QPoint(0, table->height())).y();
    };
    // The layout settles in later turns of the event loop, so the gap is measured repeatedly until
    // it fits; the message shows the value if it never does.
    QTRY_VERIFY2(gapBelowTable() < 24, qPrintable(QString::number(gapBelowTable())));
    // Changes go through the field in the header, the way typing does. The results are read
    // directly afterwards without a wait, so the filter has to take effect within the same call.
    QLineEdit *edit = view->header()->searchField()->lineEdit();
    edit->setText(QStringLiteral("zzz-nothing"));
    QCOMPARE(view->displayedVehicles().size(), 0);
    // The empty state stands for a known fleet in which nothing matches, unlike the unreachable
    // state of a failed list.
    QCOMPARE(view->overviewCard()->content(), FleetOverviewCard::Content::empty);
    edit->setText(QString());
    QCOMPARE(view->displayedVehicles().size(), int(view->store().vehicles().size()));
  }

  void withoutHeaderControlsSearchStays() {
    auto view = page(std::nullopt, VehicleDetailDestination::overview, false);
    // Set before the page appears. With header controls the page would take over their text at
    // that point; without them the store's own text has to survive.
    view->store().setSearchText(QStringLiteral("keep"));
    view->show();
    QVERIFY(loaded(*view));
    QVERIFY(!view->header());
    QCOMPARE(view->store().searchText(), QStringLiteral("keep"));
  }

  void chipClicks() {
    auto view = page();
    view->show();
    QVERIFY(loaded(*view));
    FleetFilterChipButton *all = view->overviewCard()->chips().at(0);
    FleetFilterChipButton *tuv = view->overviewCard()->chips().at(3);
    // Guards the fixed position used above: if the order of the chips changes, the test stops here
    // instead of clicking another filter.
    QCOMPARE(tuv->chip(), FleetChip::inspection);
    QTest::mouseClick(tuv, Qt::LeftButton);
    QCOMPARE(view->overviewFilter(), FleetChip::inspection);
    QVERIFY(tuv->isChecked());
    // One filter of several: radio buttons, the chosen one checked.
    for (FleetFilterChipButton *chip : view->overviewCard()->chips()) {
      QAccessibleInterface *read = QAccessible::queryAccessibleInterface(chip);
      QCOMPARE(read->role(), QAccessible::RadioButton);
      QCOMPARE(read->state().checked, chip == tuv);
    }
    for (const Vehicle &vehicle : view->displayedVehicles()) {
      const auto preview = view->reminderPreview(vehicle.id);
      QVERIFY(preview && preview->tuvReminderDue);
    }
    // A second click on the chosen chip goes back to "Alle". "Alle" itself does not switch off
    // when clicked again, so one filter is in force after each of these clicks.
    QTest::mouseClick(tuv, Qt::LeftButton);
    QCOMPARE(view->overviewFilter(), FleetChip::all);
    QTest::mouseClick(all, Qt::LeftButton);
    QCOMPARE(view->overviewFilter(), FleetChip::all);
    QVERIFY(all->isChecked());
  }

  void deepLink_data() {
    QTest::addColumn<qint64>("vehicleID");
    // The enum travels through the table as an int and is cast back in deepLink().
    QTest::addColumn<int>("destination");
    QTest::addColumn<bool>("opens");
    QTest::newRow("known vehicle, leasing")
        << qint64(101) << int(VehicleDetailDestination::leasing) << true;
    QTest::newRow("known vehicle, inspection")
        << qint64(101) << int(VehicleDetailDestination::inspection) << true;
    // The destination given with an unknown id must be dropped along with it: the page ends on the
    // overview with nothing selected.
    QTest::newRow("unknown vehicle")
        << qint64(999999) << int(VehicleDetailDestination::service) << false;
  }
  void deepLink() {
    QFETCH(qint64, vehicleID);
    QFETCH(int, destination);
    QFETCH(bool, opens);
    auto view = page(vehicleID, VehicleDetailDestination(destination));
    view->show();
    // Until the list has come the page cannot tell whether the vehicle exists, so it shows neither
    // the overview nor a vehicle and keeps the header hidden.
    QCOMPARE(view->pane(), VehiclesView::Pane::resolving);
    QVERIFY(!view->header()->isVisible());
    QVERIFY(loaded(*view));
    if (!opens) {
      QCOMPARE(view->pane(), VehiclesView::Pane::overview);
      QCOMPARE(view->selectedVehicleID(), std::nullopt);
      return;
    }
    QCOMPARE(view->pane(), VehiclesView::Pane::vehicle);
    QCOMPARE(view->selectedVehicleID(), std::optional<qint64>(vehicleID));
    QCOMPARE(view->selectedRecordSection(),
             vehiclerecordsection::forDestination(VehicleDetailDestination(destination)));
  }

  void deepLinkWithFailedLoadGivesUp() {
    // Applies to the next list request only, so it has to be set before the page is shown. Unlike
    // with an unknown id, the page never gets a list to look in, and must still leave the
    // resolving state.
    m_service.scriptNext("GET", "/api/vehicles",
                         fake::Response::error(500, QStringLiteral("kaputt")));
    auto view = page(101, VehicleDetailDestination::leasing);
    view->show();
    QVERIFY(loaded(*view));
    QCOMPARE(view->pane(), VehiclesView::Pane::overview);
    QCOMPARE(view->overviewCard()->content(), FleetOverviewCard::Content::unreachable);
    QVERIFY(!view->overviewCard()->errorText().isEmpty());
  }

  // A failed list is not an empty fleet: the header and "Alle" show no count.
  void failedListShowsNoCounts_data() {
    // One row fails by its status, the other answers 200 with a body that is not JSON. Both must
    // end in the same state, so the status alone cannot decide whether the list is known.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("server error") << 500 << QByteArray(R"({"error":"kaputt"})");
    QTest::newRow("garbage") << 200 << QByteArray("<html>nicht json");
  }
  void failedListShowsNoCounts() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    m_service.scriptNext("GET", "/api/vehicles", fake::Response::raw(status, body));
    auto view = page();
    view->show();
    QVERIFY(loaded(*view));
    QCOMPARE(view->overviewCard()->content(), FleetOverviewCard::Content::unreachable);
    // The reminders' due count needs the list as well: no count beside an unknown fleet.
    QCOMPARE(view->header()->summaryText(), QStringLiteral("– Fahrzeuge  ·  – mit Fälligkeit"));
    FleetFilterChipButton *all = view->overviewCard()->chips().at(0);
    QCOMPARE(all->chip(), FleetChip::all);
    QCOMPARE(all->count(), std::nullopt);
    QCOMPARE(view->overviewCard()->countText(), QStringLiteral("–"));
    // The reminders did answer, but every chip filters the list that did not: none counts.
    QVERIFY(!view->reminderStore().vehicles().isEmpty());
    for (FleetFilterChipButton *chip : view->overviewCard()->chips())
      QVERIFY2(!chip->count(), qPrintable(chip->accessibleName()));

    // The next answer brings the counts back.
    view->store().loadVehicles();
    // The scripted failure was used up by the first load, so this one gets the demo fleet again.
    QVERIFY(QTest::qWaitFor([&] { return view->store().isVehicleListKnown(); }, 5000));
    // Lets events still queued when the list became known run before the chips and the header are
    // read.
    QTest::qWait(20);
    QVERIFY(all->count().has_value());
    QCOMPARE(view->overviewCard()->countText(),
             QStringLiteral("%1 von %1").arg(view->store().vehicles().size()));
    QVERIFY(*all->count() > 0);
    QVERIFY(!view->header()->summaryText().startsWith(QStringLiteral("–")));
  }

  // The reminder chips and the header's due count need the reminders: while the first preview
  // loads or after it failed they count nothing, "Alle" counts the list alone; every chip needs
  // the vehicle list. Once both came, each chip counts, an empty preview as a true 0.
  void chipsCountOnlyWhatCame_data() {
    // slow holds the route's answer back, otherwise the route fails once with status 500. noneDue
    // empties the reminders on the service, which tells a true 0 apart from a count that is not
    // known.
    QTest::addColumn<QString>("route");
    QTest::addColumn<bool>("slow");
    QTest::addColumn<bool>("noneDue");
    QTest::newRow("reminders slow") << "/api/reminders/preview" << true << false;
    QTest::newRow("reminders slow, none due") << "/api/reminders/preview" << true << true;
    QTest::newRow("reminders failing") << "/api/reminders/preview" << false << false;
    QTest::newRow("vehicles slow") << "/api/vehicles" << true << false;
  }
  void chipsCountOnlyWhatCame() {
    QFETCH(QString, route);
    QFETCH(bool, slow);
    QFETCH(bool, noneDue);
    const bool remindersMissing = route == QStringLiteral("/api/reminders/preview");
    const QString reminderArea = QStringLiteral("reminders");
    const QJsonObject keptState = m_service.state(reminderArea);
    if (noneDue) m_service.state(reminderArea).insert(QStringLiteral("vehicles"), QJsonArray());
    // The service is shared by the tests, so its state is put back however this one ends. A failed
    // check returns from the function early, and a plain assignment at the end would then be
    // skipped.
    const auto restore = qScopeGuard([&] { m_service.state(reminderArea) = keptState; });
    if (slow)
      m_heldRoute = route;
    else
      m_service.scriptNext("GET", route, fake::Response::error(500, QStringLiteral("kaputt")));
    ReminderStore reminders(m_network); // no preview yet, as at the program's start
    VehiclesViewInputs inputs;
    inputs.headerControls = controls();
    // Declared after the reminders it refers to, and so destroyed before them.
    VehiclesView view(inputs, reminders, m_network);
    view.resize(1300, 800);
    view.show();
    // Makes sure the request has arrived and its answer is being kept back; before that, the chips
    // would be checked at a moment that depends on timing.
    if (slow) QTRY_COMPARE(m_service.heldCount(), 1);
    // Waits for the side that does answer. When the reminders fail, their error message must have
    // arrived as well, or the test would look at a preview that is still loading.
    if (remindersMissing)
      QTRY_VERIFY(view.store().isVehicleListKnown() && !view.store().isLoading() &&
                  (slow || reminders.errorMessage()));
    else
      QTRY_VERIFY(reminders.hasLoaded() && !reminders.isLoading());
    for (FleetFilterChipButton *chip : view.overviewCard()->chips()) {
      // With the reminders missing, "Alle" counts and the other chips do not. With the vehicles
      // missing, no chip counts, not even those whose reminders have arrived.
      const bool counts = remindersMissing && chip->chip() == FleetChip::all;
      QVERIFY2(chip->count().has_value() == counts, qPrintable(chip->accessibleName()));
    }
    if (remindersMissing)
      QVERIFY2(view.header()->summaryText().endsWith(QStringLiteral("– mit Fälligkeit")),
               qPrintable(view.header()->summaryText()));

    // A held answer is let go after its route was cleared, so that later answers pass freely. A
    // failed one needs a new load, as the error was scripted for one request only.
    if (slow) {
      m_heldRoute.clear();
      QVERIFY(m_service.releaseHeldTo(m_network));
    } else {
      QCoro::waitFor(reminders.load());
    }
    QTRY_VERIFY(!view.store().isLoading() && !reminders.isLoading());
    const FleetChipCounts expected =
        fleetChipCounts(int(view.store().vehicles().size()), reminders.vehicles());
    QVERIFY(expected.all > 0);
    // Ties the result to the data row: the warning count is 0 exactly when the reminders were
    // emptied. The chips compared below must then carry a value of 0 and not lack one.
    QCOMPARE(expected.warning == 0, noneDue);
    for (FleetFilterChipButton *chip : view.overviewCard()->chips())
      QCOMPARE(chip->count(), expected.of(chip->chip()));
    QVERIFY2(!view.header()->summaryText().contains(QStringLiteral("–")),
             qPrintable(view.header()->summaryText()));
  }

  void rowClickOpensVehicleAndBackKeepsTab() {
    auto view = page();
    view->show();
    QVERIFY(loaded(*view));
    FleetTableList *table = view->overviewCard()->table();
    const qint64 firstID = view->displayedVehicles().first().id;
    // Item views take mouse events on their viewport, and visualRect() gives coordinates of that
    // viewport, so the click is sent there and not to the table.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(0, 0)).center());
    QCOMPARE(view->pane(), VehiclesView::Pane::vehicle);
    QCOMPARE(view->selectedVehicleID(), std::optional(firstID));
    QCOMPARE(view->tabBar()->tabs().size(), 8);
    QCOMPARE(view->factsCard()->grid()->facts().first().title, QStringLiteral("Kennzeichen"));
    // The header may be empty here, but only if the vehicle's preview yields no summary items.
    QCOMPARE(view->header()->summaryText().isEmpty(),
             vehicleSummaryItems(view->reminderPreview(firstID)).isEmpty());
    QCOMPARE(controlsWithoutName(view.get()), QStringList());

    QTest::mouseClick(view->tabBar()->tabs().at(2), Qt::LeftButton);
    QCOMPARE(view->selectedRecordSection(), VehicleRecordSection::service);
    // The tabs are page tabs of a tab list, selected rather than checked.
    QCOMPARE(QAccessible::queryAccessibleInterface(view->tabBar())->role(),
             QAccessible::PageTabList);
    for (qsizetype i = 0; i < view->tabBar()->tabs().size(); ++i) {
      QAccessibleInterface *tab =
          QAccessible::queryAccessibleInterface(view->tabBar()->tabs().at(i));
      QCOMPARE(tab->role(), QAccessible::PageTab);
      QCOMPARE(tab->state().selected, i == 2);
      QVERIFY(!tab->state().checked);
    }
    QPushButton *back = buttonNamed(view.get(), QStringLiteral("Zur Fahrzeugliste"));
    QVERIFY(back);
    back->click();
    QCOMPARE(view->pane(), VehiclesView::Pane::overview);
    // Another vehicle is chosen than the one opened before, which shows that the tab is remembered
    // by the page and not for each vehicle.
    view->setSelectedVehicleID(view->displayedVehicles().last().id);
    QCOMPARE(view->selectedRecordSection(), VehicleRecordSection::service);
  }

  // While a vehicle's page covers the list, no row of it is "showing" for a screen reader;
  // back on the list they are again.
  void aCoveredListShowsNoRows() {
    auto view = page();
    view->show();
    QVERIFY(loaded(*view));
    FleetTableList *table = view->overviewCard()->table();
    // Counts the list's accessible children that are not marked invisible. It gives 0 if there is
    // no accessible interface, which is why the test first requires a count above 0 before it
    // expects none.
    const auto rowsShowing = [table] {
      QAccessibleInterface *list = QAccessible::queryAccessibleInterface(table);
      int showing = 0;
      for (int i = 0; list && i < list->childCount(); ++i)
        if (QAccessibleInterface *row = list->child(i); row && !row->state().invisible) ++showing;
      return showing;
    };
    QVERIFY(rowsShowing() > 0);
    view->setSelectedVehicleID(view->displayedVehicles().first().id);
    QCOMPARE(view->pane(), VehiclesView::Pane::vehicle);
    QCOMPARE(rowsShowing(), 0);
    QPushButton *back = buttonNamed(view.get(), QStringLiteral("Zur Fahrzeugliste"));
    QVERIFY(back);
    back->click();
    QCOMPARE(view->pane(), VehiclesView::Pane::overview);
    QTRY_VERIFY(rowsShowing() > 0);
  }

  void placeholders() {
    auto view = page();
    view->show();
    QVERIFY(loaded(*view));
    // Selecting an id that is not in a loaded list leads to the placeholder, whereas a deep link
    // to an unknown id falls back to the overview.
    view->setSelectedVehicleID(424242);
    QCOMPARE(view->pane(), VehiclesView::Pane::missing);
    QVERIFY(view->placeholder());
    QVERIFY(!view->header()->isVisible());
  }

  void vanishedVehicleReturnsToOverview() {
    auto view = page(101);
    view->show();
    QVERIFY(loaded(*view));
    QCOMPARE(view->pane(), VehiclesView::Pane::vehicle);
    // The first load has already posted the same name, so the list is cleared to make the check at
    // the end speak of the refresh alone.
    m_posted.clear();
    // The refreshed list holds only vehicle 5. The open vehicle 101 is gone from it, which has to
    // close its page and clear the selection.
    m_service.scriptNext(
        "GET", "/api/vehicles",
        fake::Response::json(
            200, QJsonObject{{"vehicles", QJsonArray{vehicleJson(5, "Andere", "B-X 5")}}}));
    view->startManualRefresh();
    QVERIFY(QTest::qWaitFor([&] { return view->pane() == VehiclesView::Pane::overview; }, 5000));
    QCOMPARE(view->selectedVehicleID(), std::nullopt);
    QVERIFY(m_posted.contains(notifications::kVehicleListDataChanged));
  }

  void recordTabShowsTimeline() {
    auto view = page(101);
    view->show();
    QVERIFY(loaded(*view));
    view->selectRecordSection(VehicleRecordSection::record);
    auto *timeline = qobject_cast<VehicleTimelineSection *>(view->sectionContent());
    QVERIFY(timeline);
    QVERIFY(QTest::qWaitFor([&] { return !timeline->isLoading(); }, 5000));
    QVERIFY(requests("GET", "/api/vehicles/101/service-history") >= 1);
    QCOMPARE(timeline->countText(), timelineCountText(int(timeline->entries().size())));
    // The page loaded the fleet's damages when it appeared; the vehicle's are in its record.
    QVERIFY(requests("GET", "/api/damages") >= 1);
    // Collects the ids that the vehicle's damages should have in the timeline, for instance
    // "damage-7" for damage 7, and then strikes out those found. Whatever remains is missing and
    // appears in the failure message.
    QStringList damageIDs;
    for (const DamageManagementItem &damage : view->damageStore().damages())
      if (damage.vehicleID == 101) damageIDs << QStringLiteral("damage-%1").arg(damage.id);
    // Without a damage for 101 in the demo fleet the comparison below would pass with nothing
    // compared.
    QVERIFY(!damageIDs.isEmpty());
    for (const VehicleTimelineEntry &entry : timeline->entries())
      damageIDs.removeAll(entry.id());
    QVERIFY2(damageIDs.isEmpty(), qPrintable(damageIDs.join(", ")));
    // "Aktualisieren" reloads both the history and the damages.
    const qsizetype damageLoads = requests("GET", "/api/damages");
    timeline->refreshAction()->click();
    QTRY_COMPARE(requests("GET", "/api/damages"), damageLoads + 1);
    if (timeline->entries().isEmpty())
      QCOMPARE(timeline->bodyText(), QStringLiteral("Keine Einträge vorhanden."));
    // Leaving the tab ends its content; coming back loads again.
    view->selectRecordSection(VehicleRecordSection::leasing);
    QVERIFY(!qobject_cast<VehicleTimelineSection *>(view->sectionContent()));
    // Counted after the tab was left and before it is opened again, so the one extra request can
    // only come from coming back.
    const qsizetype before = requests("GET", "/api/vehicles/101/service-history");
    view->selectRecordSection(VehicleRecordSection::record);
    QTRY_COMPARE(requests("GET", "/api/vehicles/101/service-history"), before + 1);
  }

  // A sheet opened for another vehicle never shows the history the store still holds from the
  // vehicle before; until its own answer arrives it is loading.
  void serviceHistorySheetShowsOnlyItsVehicle() {
    auto view = page(101);
    view->show();
    QVERIFY(loaded(*view));
    view->selectRecordSection(VehicleRecordSection::record);
    QVERIFY(QTest::qWaitFor(
        [&] {
          // Both parts are needed: the store must hold the history of 101 and must have finished
          // loading it. Only then is there something old that the next sheet could show by
          // mistake.
          return view->store().serviceRecordsVehicleID() == std::optional<qint64>(101) &&
                 !view->store().isLoadingServiceHistory();
        },
        5000));
    QVERIFY(!view->store().serviceRecords().isEmpty());

    std::optional<Vehicle> other;
    for (const Vehicle &vehicle : view->store().vehicles())
      if (vehicle.id == 102) other = vehicle;
    QVERIFY(other);
    // An empty history, sent 300 ms late. The delay leaves time to see the loading state, and the
    // empty list makes any record in the sheet one that belongs to the other vehicle.
    fake::Response slow = fake::Response::json(200, QJsonObject{{"service_records", QJsonArray()}});
    slow.delayMs = 300;
    m_service.scriptNext("GET", "/api/vehicles/102/service-history", slow);
    // The dialog has the view as its parent and is also owned here. Being declared after the view
    // it is destroyed first, which takes it off the parent's list, so it is not deleted twice.
    std::unique_ptr<QDialog> dialog(
        makeVehicleSheet(*view, VehicleSheet::serviceHistory, other, view.get()));
    auto *sheet = qobject_cast<ServiceHistoryView *>(dialog.get());
    QVERIFY(sheet);
    QVERIFY(sheet->records().isEmpty());
    QCOMPARE(sheet->content(), ServiceHistoryView::Content::loading);
    QVERIFY(QTest::qWaitFor(
        [&] { return sheet->content() != ServiceHistoryView::Content::loading; }, 5000));
    QVERIFY(sheet->records().isEmpty());
    QCOMPARE(sheet->content(), ServiceHistoryView::Content::empty);
  }

  void documentsOpenAndDelete() {
    auto view = page(101);
    QList<QUrl> opened;
    bool openSucceeds = true;
    // Takes the place of the desktop: it notes the address and answers with openSucceeds, so the
    // test can also play a desktop that refuses.
    view->setFileOpener([&](const QUrl &url) {
      opened << url;
      return openSucceeds;
    });
    view->show();
    QVERIFY(loaded(*view));
    view->selectRecordSection(VehicleRecordSection::documents);
    auto *documents = qobject_cast<VehicleDocumentsSection *>(view->sectionContent());
    QVERIFY(documents);
    QVERIFY(QTest::qWaitFor(
        [&] { return !documents->sourcesLoading() && documents->documentsLoadedForVehicle(); },
        5000));
    const QList<VehicleDocumentDisplayItem> items = documents->items();
    // Searches the copy of the entries taken above, not the section's current list. An unknown id
    // gives a default entry, recognised by its empty title.
    const auto find = [&](const QString &id) {
      for (const VehicleDocumentDisplayItem &item : items)
        if (item.id() == id) return item;
      return VehicleDocumentDisplayItem{};
    };
    const VehicleDocumentDisplayItem insurance = find(QStringLiteral("freeDocument-301"));
    QCOMPARE(insurance.title, QStringLiteral("Versicherungsschein 2025"));
    QVERIFY(!find(QStringLiteral("legacyInspectionReport-101")).title.isEmpty());
    QCOMPARE(documents->countText(), documentsCountText(int(items.size())));
    QCOMPARE(controlsWithoutName(view.get()), QStringList());

    // Opening writes the file into our private folder and hands it to the desktop.
    view->openDocument(insurance);
    QTRY_COMPARE(opened.size(), 1);
    // The file is named after the entry's id, so opening the same document twice leads to the same
    // path.
    const QString expected = QDir(platform::privateTempFolder(QStringLiteral("TELMOKAR-Dokumente")))
                                 .filePath(QStringLiteral("freeDocument-301.pdf"));
    QCOMPARE(opened.first().toLocalFile(), expected);
    QVERIFY(QFileInfo(expected).size() > 0);
    // The same entry again replaces the same file; a desktop that refuses gives a toast.
    openSucceeds = false;
    view->openDocument(insurance);
    QTRY_COMPARE(opened.size(), 2);
    QCOMPARE(opened.last(), opened.first());
    QTRY_VERIFY(!m_toasts.isEmpty());
    QCOMPARE(m_toasts.last(),
             (AppToastMessage{QStringLiteral("Das Dokument konnte nicht geöffnet werden."),
                              AppToastStyle::error}));

    // A failed download says so and opens nothing.
    m_toasts.clear();
    m_service.scriptNext("GET", "/api/vehicle-documents/301",
                         fake::Response::error(500, QStringLiteral("Speicher weg")));
    view->openDocument(insurance);
    QTRY_VERIFY(!m_toasts.isEmpty());
    QCOMPARE(m_toasts.last().style, AppToastStyle::error);
    // Still two from the attempts before: a failed download must not reach the opener.
    QCOMPARE(opened.size(), 2);
    // While the list is loaded, the download's message stays out of the card.
    QVERIFY(!documents->errorLines()
                 .join(QLatin1Char('|'))
                 .contains(QStringLiteral("Fahrzeugdokumente")));

    // Deleting asks first; the dialog closes before the request, the toast follows.
    m_toasts.clear();
    // Returns while the question is still open, so the test can read the box and press its button.
    documents->askToDelete(find(QStringLiteral("freeDocument-302")));
    QMessageBox *box = documents->deleteConfirmation();
    QVERIFY(box);
    QCOMPARE(box->text(),
             QStringLiteral("„Zulassungsbescheinigung Teil I“ wird endgültig gelöscht."));
    buttonNamed(box, QStringLiteral("Löschen"))->click();
    QTRY_VERIFY(!documents->deleteConfirmation());
    QTRY_VERIFY(!m_toasts.isEmpty());
    QCOMPARE(m_toasts.last(),
             (AppToastMessage{QStringLiteral("Dokument gelöscht"), AppToastStyle::success}));
    QCOMPARE(requests("DELETE", "/api/vehicle-documents/302"), 1);
    // find() still knows the deleted entry from the old copy; what is waited for is that the
    // section's own list no longer contains it.
    QTRY_VERIFY(find(QStringLiteral("freeDocument-302")).title.isEmpty() ||
                !documents->items().contains(find(QStringLiteral("freeDocument-302"))));
    // Receipts cannot be deleted from here, whatever asks.
    view->deleteDocument(find(QStringLiteral("serviceReceipt-501")), 101);
    QTest::qWait(100);
    QCOMPARE(requests("DELETE", "/api/service-records/501/receipt"), 0);
  }

  // The vehicle tabs' HU/TÜV and leasing sheets, and a completed inspection through the page.
  void inspectionAndLeasingSheets() {
    auto view = page(105);
    view->show();
    QVERIFY(loaded(*view));
    const std::optional<Vehicle> vehicle = view->selectedVehicle();
    QVERIFY(vehicle && vehicle->id == 105);
    // The three sheets are first checked as available and then built one by one; the casts show
    // that each kind leads to its own view.
    for (VehicleSheet sheet : {VehicleSheet::inspectionEdit, VehicleSheet::inspectionCompletion,
                               VehicleSheet::leasingEdit})
      QVERIFY(vehicleSheetAvailable(sheet));
    std::unique_ptr<QDialog> edit(
        makeVehicleSheet(*view, VehicleSheet::inspectionEdit, vehicle, view.get()));
    QVERIFY(qobject_cast<InspectionEditView *>(edit.get()));
    std::unique_ptr<QDialog> leasing(
        makeVehicleSheet(*view, VehicleSheet::leasingEdit, vehicle, view.get()));
    QVERIFY(qobject_cast<LeasingEditView *>(leasing.get()));
    std::unique_ptr<QDialog> done(
        makeVehicleSheet(*view, VehicleSheet::inspectionCompletion, vehicle, view.get()));
    QVERIFY(qobject_cast<InspectionCompletionView *>(done.get()));

    const QDate due = QDate::currentDate().addYears(2);
    TUVCompletionInput input{QDate::currentDate(), vehicle->currentMileage, due, std::nullopt};
    // Runs the event loop until the coroutine has finished, so its result can be checked directly.
    // The page's own vehicle may follow later and is therefore waited for below.
    const TUVCompletionResult result = QCoro::waitFor(view->completeInspection(*vehicle, input));
    QCOMPARE(result.kind, TUVCompletionResult::Kind::saved);
    QVERIFY(m_posted.contains(notifications::kVehicleListDataChanged));
    QTRY_COMPARE(view->selectedVehicle()->tuvDueDate,
                 std::optional<QString>(due.toString(Qt::ISODate)));
    // A completed inspection moves the inspection date only; the next service date must stay as it
    // was.
    QCOMPARE(view->selectedVehicle()->nextServiceDate, vehicle->nextServiceDate);
  }

  void lateAnswerAfterPageClosed() {
    fake::Response slow = fake::Response::json(
        200, QJsonObject{{"vehicles", QJsonArray{vehicleJson(5, "Spät", "B-S 1")}}});
    // Longer than the page lives, so the answer is still on its way when the view is destroyed at
    // the end of the block below.
    slow.delayMs = 300;
    m_service.scriptNext("GET", "/api/vehicles", slow);
    {
      auto view = page(5);
      view->show();
      // Long enough for the request to leave, short enough for the answer not to be back yet.
      QTest::qWait(50);
    }
    m_posted.clear();
    // About 250 ms of the delay are left at this point, so 500 ms cover the arrival of the answer,
    // which must no longer post anything.
    QTest::qWait(500);
    QVERIFY(!m_posted.contains(notifications::kVehicleListDataChanged));
  }

  void removalConfirmedTwiceSendsOneRequest() {
    auto view = page(101);
    view->show();
    QVERIFY(loaded(*view));
    QVERIFY(view->selectedVehicle());
    const Vehicle vehicle = *view->selectedVehicle();
    view->askToDeleteVehicle(vehicle);
    QMessageBox *box = view->removalConfirmation();
    QVERIFY(box);
    QCOMPARE(box->text(), vehicle.name + QStringLiteral(" – ") + vehicle.licensePlate +
                              QStringLiteral(" wird aus dem aktiven Fuhrpark entfernt. Vorhandene "
                                             "Fahrten und Historien bleiben erhalten."));
    // Cancelling sends nothing.
    buttonNamed(box, QStringLiteral("Abbrechen"))->click();
    QTRY_VERIFY(!view->removalConfirmation());
    QCOMPARE(requests("DELETE", "/api/vehicles/101"), 0);

    // No event is handled between the two calls, so the second comes while the first removal is
    // still running and must be ignored. One DELETE and one finished removal are expected.
    view->deleteVehicle(vehicle);
    view->deleteVehicle(vehicle);
    QVERIFY(view->isDeletingVehicle());
    QVERIFY(QTest::qWaitFor([&] { return !view->isDeletingVehicle(); }, 5000));
    QCOMPARE(requests("DELETE", "/api/vehicles/101"), 1);
    QVERIFY(!m_toasts.isEmpty());
    QCOMPARE(m_toasts.last(), (AppToastMessage{QStringLiteral("Fahrzeug aus dem Fuhrpark entfernt"),
                                               AppToastStyle::success}));
    // After the removal the page moves on to the first vehicle of the remaining list and does not
    // stay without a selection.
    QCOMPARE(view->selectedVehicleID(), std::optional(view->store().vehicles().first().id));
    QVERIFY(m_posted.contains(notifications::kVehicleListDataChanged));
  }

  void removalRefusedKeepsSelection() {
    auto view = page();
    view->show();
    QVERIFY(loaded(*view));
    const Vehicle vehicle = view->store().vehicles().first();
    view->setSelectedVehicleID(vehicle.id);
    // The path is a pattern, because the vehicle is simply the first of the list and its id is not
    // fixed here.
    m_service.scriptNext(
        "DELETE", "/api/vehicles/\\d+",
        fake::Response::error(409, QStringLiteral("Das Fahrzeug ist gerade unterwegs.")));
    view->deleteVehicle(vehicle);
    QVERIFY(QTest::qWaitFor([&] { return !view->isDeletingVehicle(); }, 5000));
    QCOMPARE(m_toasts.last().style, AppToastStyle::error);
    // The service's own explanation reaches the user word for word, and the refused vehicle stays
    // selected.
    QCOMPARE(m_toasts.last().text, QStringLiteral("Das Fahrzeug ist gerade unterwegs."));
    QCOMPARE(view->selectedVehicleID(), std::optional(vehicle.id));
  }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(VehiclesPageTest)
#include "tst_vehiclespage.moc"
