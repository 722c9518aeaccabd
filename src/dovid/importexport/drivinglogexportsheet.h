#pragma once

#include "dovid/importexport/drivinglogexport.h"
#include "dovid/tripdata/tripstore.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDialog>
#include <QList>
#include <functional>
#include <optional>

class QComboBox;
class CompactDateField;
class QPushButton;
class QStackedWidget;
class SymbolTextLine;
class DesignText;

// The sheet "Fahrtenbuch exportieren": the staff choose a vehicle and a period, the sheet loads
// the finished trips through the function it was given and hands the result to its callback.
// It sends no request and draws no PDF itself, and stays open after a load.
class DrivingLogExportSheet : public QDialog {
  Q_OBJECT

public:
  // The finished trips of the request's vehicle and period, or the text of why not.
  using LoadTrips = std::function<QCoro::Task<FinishedTripsResult>(DrivingLogExportRequest)>;
  using OnDataLoaded = std::function<void(const DrivingLogExportData &)>;

  DrivingLogExportSheet(QList<Vehicle> vehicles, LoadTrips loadTrips, OnDataLoaded onDataLoaded,
                        QWidget *parent = nullptr, QDate today = QDate::currentDate());

  // The name, then " · " and the plate when the plate is not empty.
  static QString vehicleLabel(const Vehicle &vehicle);
  // "1 abgeschlossene Fahrt" or "N abgeschlossene Fahrten", " · ", the kilometres and " km".
  static QString loadedText(const DrivingLogExportData &data);

  std::optional<qint64> selectedVehicleID() const { return m_selectedVehicleID; }
  std::optional<Vehicle> selectedVehicle() const;
  QDate fromDate() const { return m_fromDate; }
  QDate toDate() const { return m_toDate; }
  bool isPeriodValid() const { return m_fromDate <= m_toDate; }
  // "Von" or "Bis" refuses its text.
  bool hasRefusedDate() const;
  bool canCreate() const {
    return selectedVehicle() && !hasRefusedDate() && isPeriodValid() && !m_isLoading;
  }
  bool isLoading() const { return m_isLoading; }
  const std::optional<QString> &errorMessage() const { return m_errorMessage; }
  const std::optional<DrivingLogExportData> &loadedData() const { return m_loadedData; }
  // The text the status block shows; empty when it shows nothing.
  QString statusText() const;
  bool showsPeriodWarning() const;

  // Nothing when there are no vehicles.
  QComboBox *vehiclePicker() const { return m_picker; }
  CompactDateField *fromField() const { return m_fromField; }
  CompactDateField *toField() const { return m_toField; }
  QPushButton *createButton() const { return m_create; }
  QPushButton *cancelButton() const { return m_cancel; }

  // What "PDF erstellen" does: loads the trips of the chosen vehicle and period.
  void startExport();

private:
  QCoro::Task<> load(DrivingLogExportRequest request);
  void choiceChanged();
  void sync();

  QList<Vehicle> m_vehicles;
  LoadTrips m_loadTrips;
  OnDataLoaded m_onDataLoaded;
  std::optional<qint64> m_selectedVehicleID;
  QDate m_fromDate;
  QDate m_toDate;
  bool m_isLoading = false;
  std::optional<QString> m_errorMessage;
  std::optional<DrivingLogExportData> m_loadedData;

  QComboBox *m_picker = nullptr;
  CompactDateField *m_fromField = nullptr;
  CompactDateField *m_toField = nullptr;
  SymbolTextLine *m_periodWarning = nullptr;
  QWidget *m_loadingLine = nullptr;
  SymbolTextLine *m_statusLine = nullptr;
  QPushButton *m_create = nullptr;
  QPushButton *m_cancel = nullptr;
};
