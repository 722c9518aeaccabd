#pragma once

#include "dovid/vehicledata/vehicle.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <optional>

class QVBoxLayout;

// The sheet in which the user chooses the vehicle a new document is filed under. It keeps no
// state of its own: the page hands it its vehicle store's list, loading flag and error text
// whenever they change.
class DocumentUploadVehiclePickerSheet : public QDialog {
  Q_OBJECT

public:
  DocumentUploadVehiclePickerSheet(QList<Vehicle> vehicles, bool isLoading,
                                   std::optional<QString> errorMessage,
                                   std::function<void(const Vehicle &)> onSelect,
                                   std::function<void()> onCancel, QWidget *parent = nullptr);

  void update(QList<Vehicle> vehicles, bool isLoading, std::optional<QString> errorMessage);
  // What the content area shows: "loading", "error" or "list".
  QString contentState() const { return m_state; }

  void reject() override;

private:
  void rebuild();

  QList<Vehicle> m_vehicles;
  bool m_isLoading;
  std::optional<QString> m_errorMessage;
  std::function<void(const Vehicle &)> m_onSelect;
  std::function<void()> m_onCancel;
  QVBoxLayout *m_content;
  QWidget *m_shown = nullptr;
  QString m_state;
};
