#pragma once

#include "designkit/buttons.h"
#include "designkit/fleetheadercontrols.h"
#include "designkit/pageheader.h"
#include "dovid/tripdata/trip.h"
#include "dovid/tripdata/tripstore.h"
#include "platform/networkaccess.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <optional>

class DesignText;
class DrivingLogExportFlow;
class FinishTripSheet;
class QStackedLayout;
class TelmokarHeader;
class TelmokarRefreshToolbarAction;
class TelmokarTextAction;
class TripDetailPage;
class TripListArea;

// One filter chip above the trip table: title and count.
class TripFilterChip : public TelmokarFilterChip {
  Q_OBJECT

public:
  explicit TripFilterChip(TripFilter filter, QWidget *parent = nullptr);

  TripFilter filter() const { return m_filter; }
  static QString titleOf(TripFilter filter);

private:
  TripFilter m_filter;
};

// The "Fahrten" page: the trips of the fleet with filter chips and a search that follows the
// header search, the table, and for a selected trip its detail page in the same place. Running
// trips are finished in the finish sheet; the page owns its own trip store.
class TripsView : public QWidget {
  Q_OBJECT

public:
  TripsView(QString initialSearchText, std::optional<FleetHeaderControls> headerControls,
            std::optional<qint64> initialTripID,
            QNetworkAccessManager &network = platform::sharedNetworkAccess(),
            QWidget *parent = nullptr);

  TripStore *store() const { return m_store; }
  std::optional<qint64> selectedTripID() const { return m_selectedTripID; }
  std::optional<Trip> selectedTrip() const;
  void selectTrip(std::optional<qint64> tripID);
  TelmokarHeader *header() const { return m_header; }
  TripListArea *listArea() const { return m_listArea; }
  TripDetailPage *detailPage() const { return m_detail; }
  QList<TripFilterChip *> chips() const { return m_chips; }
  bool showsDetail() const;
  bool showsSearchChip() const;
  QString searchChipText() const;
  QString footerText() const;
  QString metaText() const;
  QList<TelmokarHeaderSummaryItem> headerSummary() const;
  FinishTripSheet *finishSheet() const;
  // "Fahrtenbuch exportieren" in the header, or in the page's toolbar without header controls.
  QAbstractButton *drivingLogButton() const { return m_drivingLogButton; }
  DrivingLogExportFlow *drivingLogExport() const { return m_drivingLog; }
  // Without header controls: the page's own refresh action.
  TelmokarRefreshToolbarAction *toolbarRefresh() const { return m_toolbarRefresh; }

  void setHeaderControls(const FleetHeaderControls &controls);
  void selectFilter(TripFilter filter); // what a click on the chip does
  void resetSearch();
  void refresh();
  void openFinishSheet(const Trip &trip);

Q_SIGNALS:
  // A refresh, finish or delete ended (tests wait for it).
  void operationEnded();

protected:
  void showEvent(QShowEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  QString headerSearchText() const;
  void render();
  void renderDamages();
  void connectHeaderSearch(TelmokarHeader *header);
  void finishTrip(const Trip &trip, const TripFinishDraft &draft);
  void deleteTrip(const Trip &trip);

  QString m_initialSearchText;
  std::optional<FleetHeaderControls> m_controls;
  std::optional<qint64> m_initialTripID;
  TripStore *m_store;
  DrivingLogExportFlow *m_drivingLog = nullptr;
  QAbstractButton *m_drivingLogButton = nullptr;
  std::optional<qint64> m_selectedTripID;

  QStackedLayout *m_pages;
  QWidget *m_listPage;
  TelmokarHeader *m_header = nullptr;
  TelmokarRefreshToolbarAction *m_toolbarRefresh = nullptr;
  DesignText *m_meta;
  QList<TripFilterChip *> m_chips;
  QWidget *m_searchChip;
  DesignText *m_searchChipText;
  TripListArea *m_listArea;
  QWidget *m_footer;
  DesignText *m_footerText;
  TripDetailPage *m_detail;
  QPointer<FinishTripSheet> m_finishSheet;
  // Gone before the widget deletes its children (the store among them), so a refresh that
  // resumes while the page is destroyed sees it gone.
  QObject m_lifetime;
};
