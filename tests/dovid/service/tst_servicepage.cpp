/*
 * Runs the service management page against a fake server that answers real requests with a demo
 * fleet. A typical test scripts or holds an answer, builds a page, waits until its store has
 * loaded and then works the list, the entry sheet or the history sheet. Results are read back from
 * the store, from the widgets, from the server's log of requests and from the toasts collected
 * along the way. Server, network manager, reminder store and toast list are shared by the tests;
 * init() resets what was held, logged or collected, but not the fleet data. Scripts must be placed
 * before the action that sends the request.
 */
#include "accounts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/pageheader.h"
#include "designkit/toast.h"
#include "designkit/windownotifications.h"
#include "dovid/common/texthelpers.h"
#include "dovid/reminders/reminderstore.h"
#include "dovid/service/serviceentryview.h"
#include "dovid/service/servicehistoryview.h"
#include "dovid/service/servicemanagementview.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "fakeservice.h"
#include "routes.h"
#include "support/accessiblenames.h"
#include "support/accessibletexts.h"
#include "support/reminderbell.h"
#include "support/taborder.h"

#include <QComboBox>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

namespace {
// The demo's Volkswagen Crafter, with several service records.
constexpr qint64 kCrafter = 101;

// The three path helpers must match the paths the store requests exactly: they select which
// answers are scripted or held and which logged requests are counted.
QString historyPath(qint64 id) {
  return u"/api/vehicles/%1/service-history"_qs.arg(id);
}
QString tiresPath(qint64 id) {
  return u"/api/vehicles/%1/tires"_qs.arg(id);
}
QString servicePath(qint64 id) {
  return u"/api/vehicles/%1/service"_qs.arg(id);
}

QJsonObject serviceVehicle(qint64 id, std::optional<qint64> nextServiceMileage) {
  QJsonObject vehicle{{"id", id},
                      {"name", u"Fahrzeug %1"_qs.arg(id)},
                      {"license_plate", u"M-S %1"_qs.arg(id)},
                      {"current_mileage", 50000}};
  // A vehicle without an interval has no such key at all, rather than a null or a zero.
  if (nextServiceMileage) vehicle.insert("next_service_mileage", *nextServiceMileage);
  return vehicle;
}

// Two vehicles due soon, one overdue, one without an interval.
fake::Response serviceFleet() {
  // Against the current 50000 km, vehicle 1 is due in 1000 km and vehicle 2 in 500, vehicle 3 is
  // 1000 km over, and vehicle 4 has nothing to compare with.
  const QJsonArray vehicles{serviceVehicle(1, 51000), serviceVehicle(2, 50500),
                            serviceVehicle(3, 49000), serviceVehicle(4, std::nullopt)};
  return fake::Response::json(200, QJsonObject{{"vehicles", vehicles}});
}
} // namespace

// Data changes made through the fake server outlast a test, as the fleet is served only once.
// Tests therefore compare with what the store holds or with the vehicle they loaded, and not with
// fixed numbers of records.
class ServicePageTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  // Declared before the reminder store that uses it, so it is destroyed after that store.
  QNetworkAccessManager m_network;
  // Created in initTestCase(), once the server is answering. Pages hold on to it by reference, so
  // it has to outlive them.
  std::unique_ptr<ReminderStore> m_reminders;
  // Filled by the connection made in initTestCase() and emptied before each test, so an empty list
  // means that the current test has posted no toast.
  QList<AppToastMessage> m_toasts;
  // The answers of the Crafter's history are kept back until the test releases them.
  bool m_holdHistory = false;

  FleetHeaderControls controls(bool known = true, bool connected = true) {
    FleetHeaderControls value;
    value.isConnectionKnown = known;
    value.isSystemConnected = connected;
    return value;
  }

  // The page is returned hidden; the tests call show() themselves and then wait with loaded().
  std::unique_ptr<ServiceManagementView> page() {
    auto view = std::make_unique<ServiceManagementView>(controls(), *m_reminders, m_network);
    view->resize(1300, 900);
    return view;
  }

  // The order of the waits matters: before the first request starts the store may not be loading
  // either, so the test for vehicles comes first. An empty fleet can never satisfy it, which is
  // why the test for one waits on another condition.
  static bool loaded(ServiceManagementView &view) {
    return QTest::qWaitFor([&] { return !view.store().vehicles().isEmpty(); }, 5000) &&
           QTest::qWaitFor([&] { return !view.store().isLoading(); }, 5000);
  }

  // Opens the entry sheet for the page's first vehicle and waits until it is shown.
  ServiceEntryView *openEntry(ServiceManagementView &view, const Vehicle &vehicle) {
    // The spy has to exist before the call, or an early signal would be missed. The sheet opens
    // only after its data has loaded, hence the wait.
    QSignalSpy opened(&view, &ServiceManagementView::serviceEntryOpened);
    view.openServiceEntry(vehicle);
    if (!opened.wait(5000)) return nullptr;
    ServiceEntryView *sheet = view.entrySheet();
    // The outcome of this wait is not checked: the sheet is returned whether or not its plans
    // arrive within three seconds.
    if (sheet) QSignalSpy(sheet, &ServiceEntryView::servicePlansLoaded).wait(3000);
    return sheet;
  }

  qsizetype requests(const QByteArray &method, const QString &path) const {
    return m_service.receivedFor(method, path).size();
  }

  // The text has to match as a whole. Visibility is judged relative to the root, so a label in a
  // hidden part of the page does not count, even if it still exists.
  static bool showsText(const QWidget *root, const QString &value) {
    for (const DesignText *label : root->findChildren<DesignText *>())
      if (label->text() == value && label->isVisibleTo(root)) return true;
    return false;
  }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(fake::serveDemoFleet(m_service));
    m_reminders = std::make_unique<ReminderStore>(m_network);
    // The hook reads the flag whenever an answer is made, so a test can raise it after the page
    // has loaded. An answer that is already marked as held stays held.
    m_service.alterAnswers(historyPath(kCrafter), [this](fake::Response answer) {
      answer.held = answer.held || m_holdHistory;
      return answer;
    });
    // The notification centre is one object for the whole process. Only messages with this name
    // that can be read as a toast are kept.
    connect(&WindowNotifications::instance(), &WindowNotifications::posted, this,
            [this](const QString &name, const QVariantMap &info) {
              if (auto toast = appToastMessageFromUserInfo(info);
                  toast && name == QStringLiteral("TELMOKARAppToast"))
                m_toasts << *toast;
            });
  }
  // Runs before each test function and each data row. The flag falls before the release, so that
  // histories are no longer held back from here on, and an answer left over by a test that stopped
  // early is let go.
  void init() {
    m_holdHistory = false;
    m_service.releaseHeld();
    m_service.clearReceived();
    m_toasts.clear();
  }

  void loadsTheFleet() {
    auto view = page();
    view->show();
    QVERIFY(loaded(*view));
    QCOMPARE(view->listState(), u"list"_qs);
    const QList<Vehicle> vehicles = view->store().vehicles();
    QCOMPARE(view->filteredVehicles().size(), vehicles.size());
    QVERIFY(view->captureButton()->isEnabled());
    QVERIFY(view->refreshButton()->isEnabled());
    QCOMPARE(controlsWithoutName(view.get()), QStringList());

    view->setFilter(servicepage::ServiceFilter::overdue);
    // The expected number comes from the page's own counting function on the full list, so filter
    // and count have to agree on what is overdue.
    QCOMPARE(view->filteredVehicles().size(),
             servicepage::count(vehicles, servicepage::ServiceFilter::overdue));
    // The search comes on top of the overdue filter, which is still set. A list emptied this way
    // reads "empty" although the fleet has loaded.
    view->setSearchText(u"zzzz-nichts"_qs);
    QCOMPARE(view->listState(), u"empty"_qs);
  }

  void failedFirstLoad() {
    // A scripted answer serves one request; after it the demo fleet answers again.
    m_service.scriptNext("GET", u"/api/vehicles"_qs, fake::Response::error(500, u"kaputt"_qs));
    auto view = page();
    view->show();
    QVERIFY(QTest::qWaitFor([&] { return view->listState() == u"error"; }, 5000));
    QVERIFY(!view->captureButton()->isEnabled());
  }

  // Tiles and footer count only a list that came: while the first list loads and after it
  // failed they read "–", never 0.
  void countsNeedAList_data() {
    QTest::addColumn<bool>("slow");
    QTest::newRow("slow") << true;
    QTest::newRow("failing") << false;
  }
  void countsNeedAList() {
    QFETCH(bool, slow);
    const QString vehicles = u"/api/vehicles"_qs;
    fake::Response first = fake::Response::error(500, u"kaputt"_qs);
    if (slow) {
      // The slow row uses a good answer that is held back, so the page stays in its loading state
      // for as long as the checks need, with no timing involved.
      first = serviceFleet();
      first.held = true;
    }
    m_service.scriptNext("GET", vehicles, first);
    auto view = page();
    view->show();
    QTRY_COMPARE(view->listState(), slow ? u"loading"_qs : u"error"_qs);
    QCOMPARE(view->tileCountTexts(), (QStringList{u"–"_qs, u"–"_qs, u"–"_qs}));
    QCOMPARE(view->footerCountText(), u"– Fahrzeuge"_qs);
    if (slow) {
      // The request must have reached the server first, or there would be nothing to release and
      // the page would keep waiting.
      QTRY_COMPARE(m_service.heldCount(), 1);
      m_service.releaseHeld();
    } else {
      // The refresh needs a script of its own, as the demo fleet would otherwise answer and the
      // numbers below would not fit.
      m_service.scriptNext("GET", vehicles, serviceFleet());
      view->refreshButton()->click();
    }
    QTRY_COMPARE(view->listState(), u"list"_qs);
    // Vehicles 1 and 2 are due soon, 3 is overdue and 4 has no interval: 2, 1 and 1, which add up
    // to the 4 in the footer.
    QCOMPARE(view->tileCountTexts(), (QStringList{u"2"_qs, u"1"_qs, u"1"_qs}));
    QCOMPARE(view->footerCountText(), u"4 Fahrzeuge"_qs);
  }

  // A list that came empty is a true 0.
  void anEmptyFleetCountsZero() {
    m_service.scriptNext("GET", u"/api/vehicles"_qs,
                         fake::Response::json(200, QJsonObject{{"vehicles", QJsonArray()}}));
    auto view = page();
    view->show();
    // An empty list looks the same before and after the answer, so the wait asks whether the list
    // is known.
    QTRY_VERIFY(view->store().isVehicleListKnown() && !view->store().isLoading());
    QCOMPARE(view->listState(), u"empty"_qs);
    QCOMPARE(view->tileCountTexts(), (QStringList{u"0"_qs, u"0"_qs, u"0"_qs}));
    QCOMPARE(view->footerCountText(), u"0 Fahrzeuge"_qs);
  }

  void expandingARowLoadsItsHistory() {
    auto view = page();
    view->show();
    QVERIFY(loaded(*view));
    const Vehicle first = view->store().vehicles().first();
    view->setSelectedVehicleID(first.id);
    // The log was cleared before this test, so one entry means that expanding the row sent exactly
    // one request.
    QVERIFY(QTest::qWaitFor([&] { return requests("GET", historyPath(first.id)) == 1; }, 5000));
    QVERIFY(QTest::qWaitFor([&] { return !view->store().isLoadingServiceHistory(); }, 5000));
    QVERIFY(view->findChild<QPushButton *>(u"serviceHistory"_qs));
    // A reload keeps the expanded vehicle.
    co_awaitless(view->reloadVehicles());
    QVERIFY(QTest::qWaitFor([&] { return !view->store().isLoading(); }, 5000));
    QCOMPARE(view->selectedVehicleID(), first.id);
  }

  // A newly selected vehicle never shows the previous one's entries: until its own history
  // answers, the panel shows it as loading, and a failure as a failure.
  void anotherVehicleNeverShowsThePreviousHistory() {
    auto view = page();
    view->show();
    QVERIFY(loaded(*view));
    const QList<Vehicle> vehicles = view->store().vehicles();
    std::optional<Vehicle> withHistory;
    for (const Vehicle &vehicle : vehicles) {
      // The loads run one after another, since the store keeps the records of one vehicle at a
      // time; the loop stops at the first vehicle that has any.
      QCoro::waitFor(view->store().loadServiceHistory(vehicle.id));
      if (!view->store().serviceRecords().isEmpty()) {
        withHistory = vehicle;
        break;
      }
    }
    QVERIFY(withHistory);
    // Takes the first vehicle, or the second if the first is the one with the history, so the two
    // always differ.
    const Vehicle other =
        vehicles.first().id == withHistory->id ? vehicles.at(1) : vehicles.first();
    const QString loadingText = u"Servicehistorie wird geladen …"_qs;

    view->setSelectedVehicleID(withHistory->id);
    QVERIFY(QTest::qWaitFor([&] { return !view->store().isLoadingServiceHistory(); }, 5000));
    // Leaves the panel time to redraw, which it does a turn of the event loop after the store has
    // changed.
    QTest::qWait(20);
    QVERIFY(!showsText(view.get(), loadingText));

    fake::Response slow = fake::Response::error(500, u"Historie gestört"_qs);
    // The half second leaves a window in which the check after 100 ms still meets the load in
    // progress.
    slow.delayMs = 500;
    m_service.scriptNext("GET", historyPath(other.id), slow);
    view->setSelectedVehicleID(other.id);
    QTest::qWait(100);
    QVERIFY(view->store().isLoadingServiceHistory());
    QVERIFY(view->store().serviceRecordsOf(other.id).isEmpty());
    QVERIFY(showsText(view.get(), loadingText));
    QVERIFY(QTest::qWaitFor([&] { return !view->store().isLoadingServiceHistory(); }, 5000));
    // After the failure the store's history belongs to the new vehicle, so the previous entries do
    // not come back once loading ends.
    QCOMPARE(view->store().serviceRecordsVehicleID(), other.id);
    QVERIFY(!showsText(view.get(), loadingText));
  }

  // The entry sheet of a vehicle whose tire sets failed to load never offers another
  // vehicle's sets.
  void theEntrySheetTakesOnlyItsVehiclesTireSets() {
    auto view = page();
    view->show();
    QVERIFY(loaded(*view));
    std::optional<Vehicle> withTires;
    std::optional<Vehicle> other;
    for (const Vehicle &vehicle : view->store().vehicles()) {
      // The test relies on vehicle 104 having tire sets; the check on the first form below would
      // fail if the demo data changed.
      if (vehicle.id == 104)
        withTires = vehicle;
      else if (!other)
        other = vehicle;
    }
    QVERIFY(withTires && other);
    ServiceEntryView *first = openEntry(*view, *withTires);
    QVERIFY(first);
    QVERIFY(!first->form().tireRecords().isEmpty());
    first->reject();
    // The page has to let go of the first sheet before another is opened, or the second call could
    // be handed the old one.
    QVERIFY(QTest::qWaitFor([&] { return !view->entrySheet(); }, 3000));

    // Scripted ahead of openEntry(), because the tire sets are requested before the sheet appears.
    m_service.scriptNext("GET", tiresPath(other->id), fake::Response::error(500, u"weg"_qs));
    ServiceEntryView *second = openEntry(*view, *other);
    QVERIFY(second);
    QVERIFY(second->form().tireRecords().isEmpty());
    QCOMPARE(view->store().tireErrorMessageOf(other->id), std::optional<QString>(u"weg"_qs));
    second->reject();
  }

  void captureOpensThePickerForAFleet() {
    auto view = page();
    view->show();
    QVERIFY(loaded(*view));
    // The picker is for a choice between vehicles, so the test first makes sure that there is more
    // than one.
    QVERIFY(view->store().vehicles().size() > 1);
    view->captureService();
    QVERIFY(view->vehiclePicker());
    QVERIFY(view->vehiclePicker()->isVisible());
    QCOMPARE(controlsWithoutName(view->vehiclePicker()), QStringList());
    view->vehiclePicker()->reject();
  }

  // The entry sheet opens after the history and then the tire sets were loaded.
  void entryLoadsFirstAndSaves() {
    auto view = page();
    view->show();
    QVERIFY(loaded(*view));
    const Vehicle vehicle = view->store().vehicles().at(1);
    ServiceEntryView *sheet = openEntry(*view, vehicle);
    QVERIFY(sheet);
    const auto received = m_service.received();
    // The log is in order of arrival, and the first hit for each path is kept. -1 stands for not
    // requested, so the check below also fails if either request is absent.
    qsizetype history = -1, tires = -1;
    for (qsizetype i = 0; i < received.size(); ++i) {
      if (received[i].path == historyPath(vehicle.id) && history < 0) history = i;
      if (received[i].path == tiresPath(vehicle.id) && tires < 0) tires = i;
    }
    QVERIFY(history >= 0 && tires > history);
    QCOMPARE(controlsWithoutName(sheet), QStringList());

    sheet->form().serviceDate = QDate::currentDate();
    sheet->form().mileage = vehicle.currentMileage + 10;
    sheet->form().costText = u"12,50"_qs;
    // The fields were written straight into the form, past the widgets, so the sheet is refreshed
    // before the state of its save button is read.
    sheet->refresh();
    QVERIFY(sheet->isSaveEnabled());
    QSignalSpy finished(sheet, &ServiceEntryView::saveFinished);
    sheet->save();
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().first().toBool(), true);
    const auto posts = m_service.receivedFor("POST", servicePath(vehicle.id));
    QCOMPARE(posts.size(), 1);
    // The typed "12,50" is sent as text with a point and without the trailing zero.
    QCOMPARE(posts.first().json()["cost"].toString(), u"12.5"_qs);
    QCOMPARE(posts.first().json()["service_type"].toString(), u"Inspektion"_qs);
    QVERIFY(!m_toasts.isEmpty());
    QCOMPARE(m_toasts.last().text, u"Serviceeintrag gespeichert"_qs);
    // The saved vehicle is expanded and its new record is in the store.
    QCOMPARE(view->selectedVehicleID(), vehicle.id);
    QVERIFY(QTest::qWaitFor([&] { return !view->store().isLoadingServiceHistory(); }, 5000));
    bool found = false;
    // The new record is recognised by mileage and cost together. The cost is compared as a
    // decimal, so 12.50 and 12.5 are equal.
    for (const ServiceRecord &r : view->store().serviceRecords())
      found = found || (r.mileage == vehicle.currentMileage + 10 &&
                        r.cost == platform::Decimal::parsePlain(u"12.5"));
    QVERIFY(found);
  }

  // The workshop menu lists the fleet's workshops in name order once they arrive; a failed
  // load leaves the prefilled workshop alone.
  void entryMenuOffersTheFleetsWorkshops() {
    auto view = page();
    view->show();
    QVERIFY(loaded(*view));
    const Vehicle vehicle = view->store().vehicles().at(1);
    // Finds the box by its accessible name and gives an empty text if there is none, which cannot
    // equal the prefilled workshop checked above.
    auto currentWorkshop = [](ServiceEntryView *sheet) {
      for (auto *box : sheet->findChildren<QComboBox *>())
        if (box->accessibleName() == u"Werkstatt"_qs) return box->currentText();
      return QString();
    };
    ServiceEntryView *sheet = openEntry(*view, vehicle);
    QVERIFY(sheet);
    const QString prefilled = sheet->form().workshop;
    QVERIFY(!prefilled.isEmpty());
    // Before the list arrives the menu holds at most "Keine Werkstatt" and the prefilled workshop,
    // so a third entry shows that it has come.
    QTRY_VERIFY(sheet->workshopMenuEntries().size() > 2);
    const QStringList entries = sheet->workshopMenuEntries();
    QCOMPARE(entries.first(), u"Keine Werkstatt"_qs);
    QVERIFY(entries.contains(u"Autohaus Huber GmbH"_qs));
    QVERIFY(entries.indexOf(u"Autohaus Huber GmbH"_qs) < entries.indexOf(u"Karosserie Lechner"_qs));
    QVERIFY(entries.indexOf(u"Karosserie Lechner"_qs) <
            entries.indexOf(u"Werkstatt Schmid & Söhne"_qs));
    QCOMPARE(currentWorkshop(sheet), prefilled); // the list arriving keeps the choice
    sheet->close();
    QTRY_VERIFY(!view->entrySheet()); // one sheet at a time

    m_service.scriptNext("GET", u"/api/workshops"_qs, fake::Response::raw(500, "kaputt"));
    // Taken before the second sheet opens, so that a higher count proves that this sheet sent its
    // own request and the first sheet's is not mistaken for it.
    const qsizetype before = requests("GET", u"/api/workshops"_qs);
    ServiceEntryView *second = openEntry(*view, vehicle);
    QVERIFY(second);
    QTRY_VERIFY(requests("GET", u"/api/workshops"_qs) > before);
    // The request being logged does not mean that its answer was handled; the short wait gives the
    // sheet time to react to the failure.
    QTest::qWait(50);
    QCOMPARE(second->workshopMenuEntries(), (QStringList{u"Keine Werkstatt"_qs, prefilled}));
    QCOMPARE(currentWorkshop(second), prefilled);
  }

  // A vehicle's row head is one button: its name, then what the row shows; Return opens the
  // row's service panel as Space and a click do.
  void rowHeadsReadTheirCellsAndOpenByKey_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
  }

  void rowHeadsReadTheirCellsAndOpenByKey() {
    QFETCH(int, key);
    auto view = page();
    view->show();
    QVERIFY(loaded(*view));
    QAbstractButton *head = nullptr;
    // Searches afresh on each call, so the check after the key press does not depend on the
    // earlier button still being there.
    const auto findHead = [&] {
      head = nullptr;
      for (QAbstractButton *button : view->findChildren<QAbstractButton *>())
        if (button->accessibleName() == u"Volkswagen Crafter, M-TK 1001"_qs && button->isVisible())
          head = button;
      return head != nullptr;
    };
    QTRY_VERIFY(findHead());
    std::optional<Vehicle> crafter;
    for (const Vehicle &vehicle : view->store().vehicles())
      if (vehicle.id == 101) crafter = vehicle;
    QVERIFY(crafter);
    for (const QString &text : {u"Nächster Service: "_qs, u"Werkstatt: Autohaus Huber GmbH"_qs,
                                crafter->mileageText(), u"geschlossen"_qs})
      QVERIFY2(accessibleTextsContain(head, text), qPrintable(head->accessibleDescription()));
    QTest::keyClick(head, Qt::Key(key));
    // The selection changes within the key press itself, while the row's text follows later and is
    // polled below.
    QCOMPARE(view->selectedVehicleID(), std::optional<qint64>(101));
    QTRY_VERIFY(findHead() && accessibleTextsContain(head, u"geöffnet"_qs));
  }

  // The plan menu arrives after the sheet was built; Tab reaches it where it stands, after the
  // performed service's fields and before the buttons at the bottom.
  void planMenuTakesItsPlaceInTheTabOrder() {
    auto view = page();
    view->show();
    QVERIFY(loaded(*view));
    std::optional<Vehicle> withPlans;
    for (const Vehicle &vehicle : view->store().vehicles())
      if (vehicle.id == 101) withPlans = vehicle;
    QVERIFY(withPlans);
    ServiceEntryView *sheet = openEntry(*view, *withPlans);
    QVERIFY(sheet);
    // The plan menu is added when its data arrives, so the order is read only once the menu is
    // part of it.
    QTRY_VERIFY(tabOrderNames(sheet).contains(u"Planung (optional)"_qs));
    const QStringList order = tabOrderNames(sheet);
    const qsizetype workshop = order.indexOf(u"Werkstatt"_qs);
    // indexOf() gives -1 for a missing name. Without this check the next comparison would look for
    // the plan menu at position 0 and report the wrong cause.
    QVERIFY2(workshop >= 0, qPrintable(order.join(u" | "_qs)));
    QCOMPARE(order.indexOf(u"Planung (optional)"_qs), workshop + 1);
    QVERIFY2(order.indexOf(u"Planung (optional)"_qs) < order.indexOf(u"Abbrechen"_qs),
             qPrintable(order.join(u" | "_qs)));
    sheet->close();
  }

  void failedSaveKeepsTheSheet() {
    auto view = page();
    view->show();
    QVERIFY(loaded(*view));
    const Vehicle vehicle = view->store().vehicles().first();
    ServiceEntryView *sheet = openEntry(*view, vehicle);
    QVERIFY(sheet);
    sheet->form().serviceDate = QDate::currentDate();
    sheet->form().mileage = vehicle.currentMileage + 5;
    m_service.scriptNext("POST", servicePath(vehicle.id),
                         fake::Response::error(500, u"Werkstatt unbekannt"_qs));
    QSignalSpy finished(sheet, &ServiceEntryView::saveFinished);
    sheet->save();
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(view->entrySheet());
    // The sheet shows its own sentence and not the server's "Werkstatt unbekannt".
    QCOMPARE(sheet->errorMessage(), u"Der Service konnte nicht gespeichert werden."_qs);
    QVERIFY(!sheet->isSaving());
    // The sheet must be ready for another try, with the entered values still in place.
    QVERIFY(sheet->isSaveEnabled());
    QVERIFY(m_toasts.isEmpty());
    sheet->reject();
  }

  // A save that ends after its sheet was closed leaves the sheet alone; the record is still
  // created and the toast still posted.
  void saveOutlivingTheSheet() {
    auto view = page();
    view->show();
    QVERIFY(loaded(*view));
    const Vehicle vehicle = view->store().vehicles().first();
    // A guarded pointer, because the test deletes the sheet while the page goes on running.
    QPointer<ServiceEntryView> sheet = openEntry(*view, vehicle);
    QVERIFY(sheet);
    sheet->form().serviceDate = QDate::currentDate();
    sheet->form().mileage = vehicle.currentMileage + 7;
    fake::Response slow =
        fake::Response::json(201, QJsonObject{{"message", "ok"}, {"service_record_id", 9999}});
    // Keeps the answer out for 200 ms, so the sheet is deleted while its save is still on the way.
    slow.delayMs = 200;
    m_service.scriptNext("POST", servicePath(vehicle.id), slow);
    int finished = 0;
    connect(sheet, &ServiceEntryView::saveFinished, this, [&finished] { ++finished; });
    sheet->save();
    delete sheet.data();
    // The toast is the sign that the save ran to its end, so the check for a missing signal below
    // is not made too early.
    QVERIFY(QTest::qWaitFor([&] { return !m_toasts.isEmpty(); }, 5000));
    QCOMPARE(m_toasts.last().text, u"Serviceeintrag gespeichert"_qs);
    QCOMPARE(finished, 0);
    QCOMPARE(view->selectedVehicleID(), vehicle.id);
  }

  void historyFromThePanel() {
    auto view = page();
    view->show();
    QVERIFY(loaded(*view));
    const Vehicle vehicle = view->store().vehicles().first();
    view->openServiceHistory(vehicle);
    QVERIFY(view->historySheet());
    QVERIFY(QTest::qWaitFor([&] { return !view->store().isLoadingServiceHistory(); }, 5000));
    // The end of the load and the update of the sheet are separate steps, so the sheet's records
    // are polled until they equal the store's.
    QVERIFY(QTest::qWaitFor(
        [&] { return view->historySheet()->records() == view->store().serviceRecords(); }, 5000));
    QCOMPARE(controlsWithoutName(view->historySheet()), QStringList());
    view->historySheet()->reject();
  }

  // The history counts only records that came: while it loads and after it failed the sheet
  // reads "– Einträge", the panel shows its progress or "– Einträge" beside the reason.
  void historyCountsNeedTheHistory_data() {
    QTest::addColumn<bool>("sheet");
    QTest::addColumn<bool>("slow");
    QTest::newRow("sheet, slow") << true << true;
    QTest::newRow("sheet, failing") << true << false;
    QTest::newRow("panel, slow") << false << true;
    QTest::newRow("panel, failing") << false << false;
  }
  void historyCountsNeedTheHistory() {
    QFETCH(bool, sheet);
    QFETCH(bool, slow);
    auto view = page();
    view->show();
    QVERIFY(loaded(*view));
    std::optional<Vehicle> crafter;
    for (const Vehicle &vehicle : view->store().vehicles())
      if (vehicle.id == kCrafter) crafter = vehicle;
    QVERIFY(crafter);
    // Raised only now, after the fleet has loaded, and it affects just this vehicle's history.
    m_holdHistory = slow;
    if (!slow)
      m_service.scriptNext("GET", historyPath(kCrafter),
                           fake::Response::error(500, u"Historie gestört"_qs));
    // Lets the sheet rows and the panel rows share the checks: the sheet is asked for its count,
    // the panel is searched for a visible label with that text.
    const auto countShown = [&](const QString &count) {
      return sheet ? view->historySheet()->countText() == count : showsText(view.get(), count);
    };
    if (sheet) {
      view->openServiceHistory(*crafter);
      QVERIFY(view->historySheet());
    } else {
      view->setSelectedVehicleID(kCrafter);
    }
    if (slow) {
      QTRY_COMPARE(m_service.heldCount(), 1);
      QVERIFY(view->store().isLoadingServiceHistory());
    } else {
      QTRY_VERIFY(view->store().serviceErrorMessageOf(kCrafter));
    }
    if (sheet)
      QCOMPARE(view->historySheet()->content(), slow ? ServiceHistoryView::Content::loading
                                                     : ServiceHistoryView::Content::unavailable);
    // The panel is redrawn with the next turn of the event loop once the store has changed.
    if (sheet || !slow) QTRY_VERIFY(countShown(u"– Einträge"_qs));
    // Holds in all four rows, including the slow panel, which shows its progress and no count.
    QVERIFY(!countShown(u"0 Einträge"_qs));

    // Lowered before the release, so that a history requested later is answered at once.
    m_holdHistory = false;
    if (slow)
      QVERIFY(m_service.releaseHeldTo(m_network));
    else
      QCoro::waitFor(view->store().loadServiceHistory(kCrafter));
    QTRY_VERIFY(!view->store().isLoadingServiceHistory());
    const qsizetype records = view->store().serviceRecordsOf(kCrafter).size();
    // More than one is needed because a single record would read "1 Eintrag" and the plural text
    // below would never appear.
    QVERIFY(records > 1);
    QTRY_VERIFY(countShown(u"%1 Einträge"_qs.arg(records)));
    if (sheet) view->historySheet()->reject();
  }

  void headerTellsTheConnection() {
    ServicePageHeader header(*m_reminders, controls(false, false), {});
    // A fixed clock makes the date and time in the status line predictable; the single digits show
    // that both are padded, as in 01.03. and 09:05.
    header.setClock([] { return QDateTime(QDate(2026, 3, 1), QTime(9, 5)); });
    // While the connection is unknown its value does not matter: the line says that it is being
    // checked, not that the server is unreachable.
    QCOMPARE(header.statusText(), u"01.03.2026 · 09:05 · Verbindung wird geprüft …"_qs);
    header.setControls(controls(true, false));
    QCOMPARE(header.statusText(), u"01.03.2026 · 09:05 · Server nicht erreichbar"_qs);
    header.setControls(controls(true, true));
    QCOMPARE(header.statusText(), u"01.03.2026 · 09:05 · System verbunden"_qs);
    QCOMPARE(header.bell()->isEnabled(), !m_reminders->entries().isEmpty());
  }

  // The header's bell counts the reminder entries: outlined and off without any, filled from one
  // on.
  void headerBellCountsEntries_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("toolTip");
    telmokar::test::addBellCountRows();
  }
  void headerBellCountsEntries() {
    QFETCH(int, entries);
    QFETCH(QString, symbol);
    QFETCH(QString, badge);
    QFETCH(QString, toolTip);
    // A store of its own, so that entries loaded into the shared one cannot change the count.
    ReminderStore reminders(m_network);
    ServicePageHeader header(reminders, controls(), {});
    telmokar::test::checkBellCountsEntries(reminders, header.bell(), m_service, entries, symbol,
                                           badge, toolTip);
    // A failed check inside the helper only leaves the helper, so the test has to stop here
    // itself.
    if (QTest::currentTestFailed()) return;
    QCOMPARE(header.bell()->isEnabled(), entries > 0);
  }

  // A failed reminder load is no "Keine Warnmeldungen": the bell shows "!" with the reason and
  // opens the reminder list, whether or not reminders had come before; the next good load
  // counts again.
  void headerBellNamesAFailedLoad_data() {
    QTest::addColumn<bool>("cameBefore");
    QTest::newRow("first load fails") << false;
    QTest::newRow("reload fails") << true;
  }
  void headerBellNamesAFailedLoad() {
    QFETCH(bool, cameBefore);
    ReminderStore reminders(m_network);
    ServicePageHeader header(reminders, controls(), {});
    telmokar::test::checkBellNamesAFailedLoad(reminders, header.bell(), m_service, cameBefore,
                                              &reminderBellToolTip);
  }

private:
  // Takes the task and drops the handle. A QCoro task starts when it is called and runs on without
  // its handle, so the caller waits on the store's state instead.
  static void co_awaitless(QCoro::Task<> task) { Q_UNUSED(task); }
};

QTEST_MAIN(ServicePageTest)
#include "tst_servicepage.moc"
