#pragma once

#include "designkit/listtable.h"
#include "dovid/drivers/driver.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class DriverAvatarView;
class QVBoxLayout;

// One driver of the table: avatar and name, PIN state, last login, status. The whole row is
// one button that opens the driver.
class DriverRow : public ListTableRow {
  Q_OBJECT

public:
  DriverRow(const Driver &driver, QWidget *parent = nullptr);

  const Driver &driver() const { return m_driver; }
  QString pinText() const;
  QString statusText() const;

  QSize sizeHint() const override;

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  Driver m_driver;
};

// What the list area shows.
struct DriverListState {
  bool isLoading = false;
  std::optional<QString> errorMessage;
  QList<Driver> drivers;  // everything loaded
  QList<Driver> filtered; // after filter and search
};

// The lower part of the drivers card: loading, failure, empty fleet, nothing found, or the
// table.
class DriverListArea : public QWidget {
  Q_OBJECT

public:
  enum class Shown { loading, failure, noDrivers, nothingFound, table };

  explicit DriverListArea(QWidget *parent = nullptr);

  void setState(const DriverListState &state);
  Shown shown() const { return m_shown; }
  QList<DriverRow *> rows() const { return m_rows; }

Q_SIGNALS:
  void driverActivated(const Driver &driver);

private:
  void clear();

  QVBoxLayout *m_column;
  Shown m_shown = Shown::loading;
  QList<DriverRow *> m_rows;
  std::optional<DriverListState> m_state;
};
