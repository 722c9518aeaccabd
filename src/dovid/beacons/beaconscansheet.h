#pragma once

#include "dovid/beacons/beaconassignmentstore.h"
#include "dovid/vehicledata/vehicle.h"
#include "platform/bluetooth/macbeaconscanner.h"

#include <QAbstractButton>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <optional>

class ActivitySpinner;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;
class TelmokarButton;

// The German state label and its colour of a beacon's status for one vehicle.
QString beaconStatusLabel(const BeaconAssignmentStatus &status);
QColor beaconStatusColor(const BeaconAssignmentStatus &status);

// One heard beacon of the scan list: numbers, UUID when it is no fleet tag, state, signal and
// activity. Only a free beacon can be chosen.
class BeaconScanRow : public QAbstractButton {
  Q_OBJECT

public:
  explicit BeaconScanRow(QWidget *parent = nullptr);
  void setBeacon(const DetectedBeacon &beacon, const BeaconAssignmentStatus &status, bool selected,
                 const QDateTime &now);
  QString beaconID() const { return m_id; }
  bool isSelected() const { return m_selected; }
  QString stateText() const;
  QString activityText() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString m_id;
  bool m_selected = false;
  QLabel *m_mark;
  QLabel *m_numbers;
  QLabel *m_uuid;
  QLabel *m_state;
  QLabel *m_signal;
  QLabel *m_activity;
};

// The sheet "Beacon zuweisen" / "Beacon ändern": listens for beacons nearby with a scanner of
// its own, lists them with what the fleet knows of each, or takes major and minor typed by
// hand; "Speichern" hands the choice to the section's store and closes on success.
class BeaconScanSheet : public QDialog {
  Q_OBJECT

public:
  using Clock = std::function<QDateTime()>;

  // The sheet owns `scanner`; it starts it when shown and stops it when it closes.
  BeaconScanSheet(const Vehicle &vehicle, BeaconAssignmentStore &store, bool isChange,
                  MacBeaconScanner *scanner, Clock clock = {}, QWidget *parent = nullptr);
  ~BeaconScanSheet() override;

  MacBeaconScanner &scanner() const { return *m_scanner; }
  bool isManual() const { return m_isManual; }
  std::optional<QString> selectedID() const { return m_selectedID; }
  void select(const DetectedBeacon &beacon);
  void toggleMode();
  std::optional<DetectedBeacon> candidateBeacon() const;
  BeaconAssignmentStatus status(const DetectedBeacon &beacon) const;
  QString manualHint() const;
  QColor manualHintColor() const;
  QString statusLine() const;
  QString emptyStateText(const QDateTime &now) const;
  void save();

  QString titleText() const;
  QString subtitleText() const;
  QLineEdit *majorField() const { return m_major; }
  QLineEdit *minorField() const { return m_minor; }
  QList<BeaconScanRow *> rows() const { return m_rows; }
  TelmokarButton *saveButton() const { return m_saveButton; }
  // "Manuell zuweisen" in list mode, "Scanliste" in manual mode.
  TelmokarButton *modeButton() const { return m_isManual ? m_listButton : m_manualButton; }
  TelmokarButton *cancelButton() const { return m_cancelButton; }
  QString shownStatusText() const;
  // The bottom bar's status line as shown; empty while hidden.
  QString shownStatusLine() const;
  QString shownEmptyText() const;
  QString shownErrorText() const;
  QString shownHintText() const;
  // Redraws the texts that age (the empty state, the rows' activity); the timer does it once a
  // second.
  void tick();

protected:
  void showEvent(QShowEvent *event) override;
  void done(int result) override;

private:
  QCoro::Task<> runSave(DetectedBeacon beacon);
  void render();
  void renderList();
  DetectedBeacon typedBeacon(int major, int minor) const;

  Vehicle m_vehicle;
  BeaconAssignmentStore &m_store;
  bool m_isChange;
  MacBeaconScanner *m_scanner;
  Clock m_clock;
  std::optional<QString> m_selectedID;
  bool m_isManual = false;
  bool m_started = false;
  QTimer m_ticker;

  QLabel *m_title;
  QLabel *m_subtitle;
  QLabel *m_statusText;
  QStackedWidget *m_modes;
  QLineEdit *m_major;
  QLineEdit *m_minor;
  QLabel *m_hint;
  QStackedWidget *m_listModes;
  QLabel *m_emptyText;
  QVBoxLayout *m_rowLayout;
  QList<BeaconScanRow *> m_rows;
  QLabel *m_error;
  TelmokarButton *m_manualButton;
  TelmokarButton *m_listButton;
  ActivitySpinner *m_spinner;
  QLabel *m_statusLine;
  TelmokarButton *m_cancelButton;
  TelmokarButton *m_saveButton;
};
