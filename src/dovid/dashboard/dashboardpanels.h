#pragma once

#include "dovid/dashboard/activityevents.h"
#include "dovid/dashboard/dashboardsource.h"
#include "dovid/dashboard/energysummary.h"
#include "dovid/dashboard/operationsevents.h"

#include <QWidget>
#include <functional>

class QVBoxLayout;

// What a card shows in place of a list that is not there: a progress bar while the list is on
// its way; after it failed, `title`, the reason and "Erneut versuchen", which runs `retry`.
QWidget *dashboardSourceState(const DashboardSource &source, const QString &title,
                              std::function<void()> retry);

// A console card whose content is rebuilt from a value each time it changes.
class DashboardRebuiltCard : public QWidget {
  Q_OBJECT

public:
  explicit DashboardRebuiltCard(QWidget *parent = nullptr);

protected:
  // Replaces the card; the previous one goes once control returns to the event loop.
  void showCard(QWidget *card);

private:
  QWidget *m_card = nullptr;
  QVBoxLayout *m_layout;
};

// "NÄCHSTE EREIGNISSE": the fleet's next service, HU/TÜV and leasing end.
class DashboardUpcomingEventsPanel : public DashboardRebuiltCard {
  Q_OBJECT

public:
  using OpenHandler = std::function<void(const DashboardDueItem &)>;
  DashboardUpcomingEventsPanel(OpenHandler open, std::function<void()> retry = {},
                               QWidget *parent = nullptr);
  // The events come from the vehicle list: without it there are none to tell.
  void setEvents(const QList<OperationsEvent> &events, const QTimeZone &zone,
                 const DashboardSource &vehicles = {});

private:
  OpenHandler m_open;
  std::function<void()> m_retry;
  std::optional<QStringList> m_shown;
};

// "AKTIVITÄTEN": the five newest trips and damage reports.
class DashboardActivityCard : public DashboardRebuiltCard {
  Q_OBJECT

public:
  struct Actions {
    std::function<void(const DashboardAnalysisTrip &)> openTrip;
    std::function<void()> openAllTrips;
    std::function<void(const DashboardAnalysisDamage &)> openDamage;
    std::function<void()> retry;
  };
  explicit DashboardActivityCard(Actions actions, QWidget *parent = nullptr);
  // A list that did not come is said so, above what the other one brought.
  void setRecords(const QList<DashboardAnalysisTrip> &trips,
                  const QList<DashboardAnalysisDamage> &damages, const QTimeZone &zone,
                  const DashboardSource &tripsSource = {},
                  const DashboardSource &damagesSource = {});

private:
  Actions m_actions;
  std::optional<QStringList> m_shown;
};

// "ENERGIE & KOSTEN": this month's fuel and charging costs and the latest event.
class DashboardEnergyCostPanel : public DashboardRebuiltCard {
  Q_OBJECT

public:
  explicit DashboardEnergyCostPanel(std::function<void()> retry = {}, QWidget *parent = nullptr);
  void setSummary(const DashboardEnergySummary &summary, bool hasLoaded,
                  const std::optional<QString> &errorMessage, const platform::DayClock &clock);

  static QString monthLabel(const QDateTime &monthStart, const QTimeZone &zone); // "Dezember"
  static QString euroText(const platform::Decimal &amount);                      // "1.234,50 €"
  static QString numberText(const platform::Decimal &value, int fractionDigits); // "1.234,6"
  static QString numberText(double value, int fractionDigits);                   // "1.234,6"
  static QString eventTitle(const std::optional<QString> &type);                 // "Getankt"
  static QString eventTimeText(const QDateTime &date, const platform::DayClock &clock);
  static std::optional<QString> vehicleText(const DashboardEnergyLastEvent &event);
  static std::optional<QString> detailText(const DashboardEnergyLastEvent &event);
  static QString countText(qint64 count); // "1 Vorgang", "3 Vorgänge"

private:
  std::function<void()> m_retry;
  std::optional<DashboardEnergySummary> m_summary;
  bool m_hasLoaded = false;
  std::optional<QString> m_errorMessage;
  bool m_built = false;
};
