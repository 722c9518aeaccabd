#pragma once

#include "dovid/serviceplans/serviceplanitem.h"
#include "dovid/serviceplans/tiredraft.h"
#include "dovid/vehicledata/servicerecord.h"
#include "dovid/vehicledata/vehicle.h"
#include "dovid/vehicledata/vehiclerecords.h"
#include "platform/decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Everything the service entry sheet holds while a service is being entered, and the rules
// that check it and turn it into the record to create. No widgets: the sheet binds its
// controls to these members and asks the rules after every change.
class ServiceEntryForm {
public:
  ServiceEntryForm(Vehicle vehicle, const QList<ServiceRecord> &serviceRecords,
                   QList<VehicleTireRecord> tireRecords, QDate today);

  // The inputs.
  const Vehicle &vehicle() const { return m_vehicle; }
  const QList<VehicleTireRecord> &tireRecords() const { return m_tireRecords; }

  // The form's state, edited directly by the sheet's controls.
  std::optional<QDate> serviceDate;
  std::optional<qint64> mileage;
  // The "Service-km" text does not read as a whole number; `mileage` then holds no value the
  // user sees, so the entry is refused.
  bool mileageUnreadable = false;
  ServiceCategory serviceCategory = ServiceCategory::inspection;
  QString workshop;
  QString costText;
  QString invoiceNumber;
  bool hasWarrantyUntil = false;
  QDate warrantyUntil;
  QString notes;
  QString workDescription;
  QString oilGrade;
  QString oilQuantityText;
  bool oilFilterReplaced = false;
  QString brakeAxle = QStringLiteral("Vorderachse");
  bool brakePadsReplaced = false;
  bool brakeDiscsReplaced = false;
  bool brakeFluidChanged = false;
  QString tireAction = QStringLiteral("Reifenwechsel");
  QString tireSeason = QStringLiteral("Sommer");
  QString tireManufacturer;
  QString tireModel;
  QString tireSize;
  QString treadDepthText;
  QString component;

  // The choice lists of the detail cards, in menu order.
  static QStringList axleChoices();
  static QStringList tireActionChoices();
  static QStringList tireSeasonChoices();
  // The categories the menu offers: all but "TÜV / HU".
  static QList<ServiceCategory> offeredCategories();

  // ---- Reading and checking ----
  static std::optional<QString> trimmedOrNil(const QString &text);
  // A typed number ("4,5" or "4.5"); none unless the whole text is one number.
  static std::optional<double> numberValue(const QString &text);
  // The cost: none for an empty text; the whole text must be one decimal number, so "12abc"
  // and "1.234,56" are refused rather than read as 12 or 1.234.
  std::optional<platform::Decimal> cost() const;
  // Empty, or one number, whatever its sign.
  bool isCostValid() const;
  // The messages beside the number fields; none while the field is fine. The oil quantity and
  // tread depth count only in their own category.
  std::optional<QString> mileageMessage() const;
  std::optional<QString> costMessage() const;
  std::optional<QString> oilQuantityMessage() const;
  std::optional<QString> treadDepthMessage() const;
  bool isServiceDateAllowed(QDate today) const;
  bool canSave(QDate today) const;
  std::optional<QString> validationMessage(QDate today) const;

  // ---- Building the record ----
  std::optional<ServiceDetails> makeDetails() const;
  std::optional<QDate> nextServiceDate() const;
  // None as well when the sum would leave the range of a mileage.
  std::optional<qint64> nextServiceMileage() const;
  std::optional<ServiceNewTireDraft> newTire() const;
  // The record to create; call only while canSave holds.
  ServiceEntryDraft draft() const;

  // The prefilled workshop: the first record's workshop that is not blank, else the
  // vehicle's own, trimmed; else empty.
  static QString defaultWorkshop(const Vehicle &vehicle, const QList<ServiceRecord> &records);
  // The workshop menu's values after "Keine Werkstatt": the current value when no workshop
  // carries that name (ignoring case), then the workshop names sorted.
  QStringList workshopChoices(QStringList workshopNames) const;
  // The error banner's text: the opener's save error when not blank, else `errorMessage`.
  static QString bannerText(const std::optional<QString> &saveErrorMessage,
                            const QString &errorMessage);

  // ---- Tire sets ----
  // Mounted sets first, then by status, highest id first within a status; a stable, strict
  // order.
  static QList<VehicleTireRecord> sortedTireRecords(QList<VehicleTireRecord> records);
  static QString tireRecordLabel(const VehicleTireRecord &record);
  static QString seasonText(const QString &apiSeason);
  std::optional<qint64> selectedTireRecordID() const { return m_selectedTireRecordID; }
  // The "Reifensatz" choice: none is "Manuelle Eingabe".
  void selectTireRecord(std::optional<qint64> id);
  TireManufacturer selectedTireManufacturer() const { return m_selectedTireManufacturer; }
  // The manufacturer choice; keeps the typed name in step with it.
  void setSelectedTireManufacturer(TireManufacturer manufacturer);

  // ---- Open service plans ----
  const QList<ServicePlanItem> &openServicePlans() const { return m_openServicePlans; }
  bool isLoadingServicePlans() const { return m_isLoadingServicePlans; }
  const std::optional<QString> &servicePlansError() const { return m_servicePlansError; }
  void startLoadingServicePlans();
  // Keeps only plans whose status is exactly "open"; a choice that is gone is dropped.
  void servicePlansLoaded(const QList<ServicePlanItem> &plans);
  void servicePlansFailed(const QString &description);
  std::optional<qint64> selectedServicePlanID() const { return m_selectedServicePlanID; }
  void setSelectedServicePlanID(std::optional<qint64> id) { m_selectedServicePlanID = id; }
  std::optional<ServicePlanItem> selectedServicePlan() const;
  static QString planRowText(const ServicePlanItem &plan);
  QString planExplanation() const;

private:
  void resetTireFields();
  void applyTireRecord(const VehicleTireRecord &record);

  Vehicle m_vehicle;
  QList<VehicleTireRecord> m_tireRecords;
  std::optional<qint64> m_selectedTireRecordID;
  TireManufacturer m_selectedTireManufacturer = TireManufacturer::continental;
  QList<ServicePlanItem> m_openServicePlans;
  bool m_isLoadingServicePlans = true;
  std::optional<QString> m_servicePlansError;
  std::optional<qint64> m_selectedServicePlanID;
};
