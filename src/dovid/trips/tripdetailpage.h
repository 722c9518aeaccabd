#pragma once

#include "designkit/fleetheadercontrols.h"
#include "dovid/tripdata/trip.h"

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <optional>

class DesignText;
class QVBoxLayout;
class TelmokarHeader;
class TripDamageCard;
class TripMapOverviewCard;
class AuthenticatedVehicleImage;

// What the damages card shows: the store's damage fields for the trip on screen.
struct TripDamagesState {
  bool isLoading = false;
  std::optional<QString> errorMessage;
  QList<TripDamage> damages;
};

// The detail of one trip in place of the list: vehicle and status, the GPS map card, key
// figures, route, damage reports, and either the running notice with "Fahrt beenden" or the
// delete button with its confirmation. It sends nothing itself: its actions are signals to
// the trips page.
class TripDetailPage : public QWidget {
  Q_OBJECT

public:
  explicit TripDetailPage(std::optional<FleetHeaderControls> headerControls,
                          QWidget *parent = nullptr);

  // The trip shown; the parts redraw when it changed (a reload), the map reloads only when
  // the trip is another one. Without a trip the page shows only its empty state.
  void setTrip(const std::optional<Trip> &trip);
  std::optional<Trip> trip() const { return m_trip; }
  QWidget *noTripView() const { return m_noTrip; }
  void setDamages(const TripDamagesState &state);
  void setRefreshRunning(bool running);
  void setHeaderControls(const FleetHeaderControls &controls);
  // The message of a delete that failed, shown beside the delete button; none hides it.
  void setDeleteError(std::optional<QString> message);

  TelmokarHeader *header() const { return m_header; }
  TripMapOverviewCard *mapCard() const { return m_mapCard; }
  QList<TripDamageCard *> damageCards() const { return m_damageCards; }
  std::optional<QString> damageCountText() const;
  QString damagesText() const; // the damages card's message line, empty for the card list
  QWidget *deleteButton() const { return m_deleteButton; }
  QWidget *finishAction() const { return m_finishAction; }
  QString deleteErrorText() const;
  QMessageBox *deleteConfirmation() const { return m_confirmation; }
  std::optional<Trip> tripToDelete() const { return m_tripToDelete; }

  // What the delete button does: remembers the trip and asks.
  void askToDelete();

Q_SIGNALS:
  void backRequested();
  void refreshRequested();
  void finishRequested(const Trip &trip);
  void deleteConfirmed(const Trip &trip);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void showsTrip(bool shown);
  void rebuildTripParts();
  void rebuildDamages();

  std::optional<FleetHeaderControls> m_controls;
  std::optional<Trip> m_trip;
  TripDamagesState m_damages;
  bool m_refreshRunning = false;
  QWidget *m_tripScroll;
  QWidget *m_noTrip;
  TelmokarHeader *m_header = nullptr;
  QVBoxLayout *m_column;
  QWidget *m_vehicleContent;
  TripMapOverviewCard *m_mapCard;
  QWidget *m_figuresContent;
  QWidget *m_routeContent;
  DesignText *m_damageMeta;
  QWidget *m_damagesContent;
  QWidget *m_runningCard;
  QWidget *m_finishAction = nullptr;
  QWidget *m_deleteBox;
  QWidget *m_deleteButton;
  DesignText *m_deleteError;
  AuthenticatedVehicleImage *m_vehicleImage = nullptr;
  QList<TripDamageCard *> m_damageCards;
  std::optional<Trip> m_tripToDelete;
  QPointer<QMessageBox> m_confirmation;
};
