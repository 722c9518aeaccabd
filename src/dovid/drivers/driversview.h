#pragma once

#include "designkit/buttons.h"
#include "designkit/fleetheadercontrols.h"
#include "dovid/drivers/driver.h"
#include "dovid/drivers/driverfilter.h"
#include "platform/networkaccess.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <optional>

class DriverListArea;
class DriversStore;
class EditDriverSheet;
#include <QMessageBox>
class TelmokarHeader;
class DesignText;

// One chip above the driver table: title and count (none while the drivers are not known:
// the first load failed or still runs).
class DriverFilterChip : public TelmokarFilterChip {
  Q_OBJECT

public:
  explicit DriverFilterChip(DriverFilter filter, QWidget *parent = nullptr);

  DriverFilter filter() const { return m_filter; }

private:
  DriverFilter m_filter;
};

// The "Fahrer" page: header with counts and "Fahrer anlegen", the card with the filter chips
// and the driver table, and the sheets and confirmations of the driver changes.
class DriversView : public QWidget {
  Q_OBJECT

public:
  enum class EditFollowUp { changePIN, changeStatus, changeArchive };

  explicit DriversView(FleetHeaderControls headerControls,
                       QNetworkAccessManager &network = platform::sharedNetworkAccess(),
                       QWidget *parent = nullptr);

  DriversStore *store() const { return m_store; }
  TelmokarHeader *header() const { return m_header; }
  DriverListArea *listArea() const { return m_listArea; }
  QList<DriverFilterChip *> chips() const { return m_chips; }
  DriverFilter driverFilter() const { return m_filter; }
  QString searchText() const { return m_searchText; }
  QString countText() const;
  QList<Driver> filteredDrivers() const;
  QWidget *openSheet() const { return m_openSheet; }
  QMessageBox *openConfirmation() const { return m_confirmation; }

  void selectChip(DriverFilter filter); // what a click on the chip does
  void setSearchText(const QString &text);
  void reload();
  void openDriver(const Driver &driver);
  void showCreateDriver();

protected:
  void showEvent(QShowEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  bool countsKnown() const;
  void render();
  void requestEditFollowUp(EditFollowUp kind, const Driver &driver);
  void applyEditFollowUp();
  void showPINSheet(const Driver &driver);
  void confirmStatusChange(const Driver &driver);
  void confirmArchiveChange(const Driver &driver);
  void showActionError();

  FleetHeaderControls m_controls;
  DriversStore *m_store;
  TelmokarHeader *m_header;
  DesignText *m_countText;
  DriverListArea *m_listArea;
  QList<DriverFilterChip *> m_chips;
  DriverFilter m_filter = DriverFilter::all;
  QString m_searchText;
  std::optional<std::pair<EditFollowUp, Driver>> m_editFollowUp;
  QPointer<QWidget> m_openSheet;
  QPointer<QMessageBox> m_confirmation;
  QPointer<QMessageBox> m_errorAlert;
  bool m_loadedOnce = false;
};
