#pragma once

#include "dovid/dashboard/actionitems.h"

#include <QSet>
#include <QWidget>
#include <functional>

class QVBoxLayout;

// The action centre of the operations column: act-now rows with their action, then review rows
// that unfold on a click. Keeps only its own view state (unfolded rows, show-all flags), which
// survives new items.
class DashboardActionCenter : public QWidget {
  Q_OBJECT

public:
  using ActionHandler = std::function<void(const DashboardActionItem &)>;
  explicit DashboardActionCenter(ActionHandler onAction, std::function<void()> retry = {},
                                 QWidget *parent = nullptr);

  // A list that failed is named above the items the others brought: the items are then not all.
  // While `countKnown` is false (a list behind the items has not come) the head counts "–",
  // and a list still loading shows its progress above the items.
  void setItems(QList<DashboardActionItem> items, bool isLoading, QStringList errorMessages,
                bool isCompact, bool countKnown = true);
  const QSet<QString> &expandedIDs() const { return m_expandedIDs; }

private:
  void rebuild();
  void addGroup(bool urgent, const QList<DashboardActionItem> &items, bool afterUrgent);
  // The failures with "Erneut versuchen".
  QWidget *failures();
  // The item's text action "… →", which hands the item to the page.
  QWidget *itemAction(const DashboardActionItem &item);
  QWidget *urgentRow(const DashboardActionItem &item);
  QWidget *reviewRow(const DashboardActionItem &item);

  ActionHandler m_onAction;
  std::function<void()> m_retry;
  QList<DashboardActionItem> m_items;
  bool m_isLoading = false;
  QStringList m_errorMessages;
  bool m_isCompact = false;
  bool m_countKnown = true;
  QSet<QString> m_expandedIDs;
  bool m_showsAllUrgent = false;
  bool m_showsAllReview = false;
  QWidget *m_body = nullptr;
  QVBoxLayout *m_layout;
};
