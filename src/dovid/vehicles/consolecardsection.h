#pragma once

#include "dovid/vehicles/vehiclesectioncontent.h"

#include <QString>
#include <functional>

class QVBoxLayout;
class TelmokarTextAction;

// A tab drawn as one console card: its head shows a count, a spinner while the sources load
// and "Aktualisieren"; the body is rebuilt whenever a source changes.
class ConsoleCardSection : public VehicleSectionContent {
  Q_OBJECT

public:
  QString countText() const;
  TelmokarTextAction *refreshAction() const { return m_refresh; }

protected:
  ConsoleCardSection(VehiclesView &page, const Vehicle &vehicle, const QString &title,
                     std::function<void()> refresh, QWidget *parent);

  // After the refresh action, for a tab with more to do from its head.
  void addHeadAction(QWidget *action);
  // The head for `count` entries; refreshing waits while a source loads.
  void showHead(const QString &count, bool loading);

  // Empties the body for the next rebuild.
  void clearBody();
  // A failed source: orange dot and its text, over the rest of the body.
  void addNotice(const QString &text, int bottomMargin);
  // The loading or empty text in place of rows.
  void addPlaceholder(const QString &text);
  // The column the rows go into.
  QVBoxLayout *addRowColumn();

private:
  QWidget *m_head;
  QWidget *m_count;
  QWidget *m_spinner;
  TelmokarTextAction *m_refresh;
  QVBoxLayout *m_body;
};
