#pragma once

#include "dovid/uploads/energyreceiptrules.h"
#include "dovid/vehicledata/vehicle.h"
#include "dovid/vehicledata/vehiclerecords.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class CompactDateField;
class DesignText;
class EnergyEventStore;
class FieldMessage;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TelmokarButton;
class VehicleStore;

// Turns one fuel or charging receipt into a new energy event of the vehicle with the receipt
// attached: create the event, upload the receipt, and delete the event again when the upload
// fails, so that no event is left without its receipt.
class EnergyReceiptForm : public QWidget {
  Q_OBJECT

public:
  using SavedAction = std::function<QCoro::Task<>()>;

  EnergyReceiptForm(Vehicle vehicle, VehicleStore &vehicleStore,
                    std::optional<EnergyReceiptAnalysis> prefill, QByteArray fileData,
                    QString fileName, QString mimeType, SavedAction onSaved,
                    std::function<void()> onDone, std::function<void(QString)> onFail,
                    QWidget *parent = nullptr);
  ~EnergyReceiptForm() override;

  const energyreceipt::Entries &entries() const { return m_entries; }
  QStringList knownProviders() const { return m_knownProviders; }
  bool isSaving() const { return m_isSaving; }
  bool canSave() const { return energyreceipt::canSave(m_entries); }
  void save();
  // A save that failed: the form stays as typed and says why at its top.
  void showSaveFailure(const QString &message);

  // The controls, for tests.
  QLineEdit *providerField() const { return m_provider; }
  QToolButton *providerMenuButton() const { return m_providerMenu; }
  QCheckBox *dateSwitch() const { return m_hasDate; }
  CompactDateField *dateField() const { return m_date; }
  QComboBox *kindPicker() const { return m_kind; }
  QLineEdit *customKindField() const { return m_custom; }
  QLineEdit *quantityField() const { return m_quantity; }
  QLineEdit *unitPriceField() const { return m_unitPrice; }
  QLineEdit *totalCostField() const { return m_totalCost; }
  TelmokarButton *saveButton() const { return m_save; }
  // The messages beside the fields, the reason under the rows while "Speichern" is disabled,
  // and a failed save's message; empty while hidden.
  QString dateMessage() const;
  QString quantityMessage() const;
  QString unitPriceMessage() const;
  QString totalCostMessage() const;
  QString saveBlockerText() const;
  QString failureText() const;
  QPushButton *cancelButton() const { return m_cancel; }
  EnergyEventStore &energyEventStore() const { return *m_energyEvents; }

protected:
  void showEvent(QShowEvent *event) override;

private:
  void applyPrefill();
  void loadKnownProviders();
  void showEntries();
  void refresh();
  void rebuildProviderMenu();
  void saveFinished();

  Vehicle m_vehicle;
  QPointer<VehicleStore> m_vehicleStore;
  std::optional<EnergyReceiptAnalysis> m_prefill;
  QByteArray m_fileData;
  QString m_fileName;
  QString m_mimeType;
  SavedAction m_onSaved;
  std::function<void()> m_onDone;
  std::function<void(QString)> m_onFail;

  energyreceipt::Entries m_entries;
  QStringList m_knownProviders;
  EnergyEventStore *m_energyEvents;
  bool m_isSaving = false;
  bool m_showing = false;

  QLineEdit *m_provider = nullptr;
  QToolButton *m_providerMenu = nullptr;
  QCheckBox *m_hasDate = nullptr;
  CompactDateField *m_date = nullptr;
  QComboBox *m_kind = nullptr;
  QWidget *m_customRow = nullptr;
  QLineEdit *m_custom = nullptr;
  QLineEdit *m_quantity = nullptr;
  DesignText *m_unit = nullptr;
  QLineEdit *m_unitPrice = nullptr;
  QLineEdit *m_totalCost = nullptr;
  FieldMessage *m_quantityMessage = nullptr;
  FieldMessage *m_unitPriceMessage = nullptr;
  FieldMessage *m_totalCostMessage = nullptr;
  DesignText *m_saveBlocker = nullptr;
  QWidget *m_failure = nullptr;
  DesignText *m_failureText = nullptr;
  QWidget *m_banner = nullptr;
  QPushButton *m_cancel = nullptr;
  TelmokarButton *m_save = nullptr;
};
