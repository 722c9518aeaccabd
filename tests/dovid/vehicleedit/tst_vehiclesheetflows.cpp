#include "accounts.h"
#include "dovid/mainwindow/reminderstore.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "dovid/vehicleedit/vehicleqrcode.h"
#include "dovid/vehicleedit/vehicleqrcodeview.h"
#include "dovid/vehicles/vehiclesview.h"
#include "fakeservice.h"
#include "routes.h"

#include <QNetworkAccessManager>
#include <QPushButton>
#include <QtTest>

// The vehicle sheets as the vehicles page opens them and wires them to its store.
class VehicleSheetFlowsTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  QNetworkAccessManager m_network;
  std::unique_ptr<ReminderStore> m_reminders;

  std::unique_ptr<VehiclesView> page(std::optional<qint64> vehicleID) {
    VehiclesViewInputs inputs;
    inputs.initialVehicleID = vehicleID;
    FleetHeaderControls controls;
    controls.searchText = {[] { return QString(); }, [](const QString &) {}};
    inputs.headerControls = controls;
    auto view = std::make_unique<VehiclesView>(inputs, *m_reminders, m_network);
    view->resize(1300, 800);
    view->show();
    const bool loaded = QTest::qWaitFor(
        [&] { return !view->isResolvingInitialVehicle() && !view->store().isLoading(); }, 5000);
    if (!loaded) qWarning("the page did not load");
    return view;
  }

  static QPushButton *visibleButton(QWidget *root, const QString &text) {
    for (QPushButton *button : root->findChildren<QPushButton *>())
      if (button->text() == text && button->isVisible()) return button;
    return nullptr;
  }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_service.listen());
    fake::setUpDemo(m_service);
    qputenv("TELMOKAR_API_BASE", m_service.baseUrl().toUtf8());
    fake::useDemoFleetKey(m_service);
    m_reminders = std::make_unique<ReminderStore>(m_network);
  }

  void qrActionOpensTheCodeOfTheOpenVehicle() {
    auto view = page(101);
    QPushButton *qr = visibleButton(view.get(), QStringLiteral("QR-Code"));
    QVERIFY(qr);
    qr->click();
    auto *sheet = qobject_cast<VehicleQRCodeView *>(view->openSheetDialog());
    QVERIFY(sheet);
    QCOMPARE(sheet->vehicle().id, 101);
    QCOMPARE(sheet->qrContent(), vehicleQRContent(*view->selectedVehicle()));
    sheet->closeButton()->click();
    QTRY_VERIFY(!view->openSheetKind());
  }
};

QTEST_MAIN(VehicleSheetFlowsTest)
#include "tst_vehiclesheetflows.moc"
