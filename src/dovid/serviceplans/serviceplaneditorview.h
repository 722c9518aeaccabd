#pragma once

#include "dovid/serviceplans/serviceplanitem.h"
#include "dovid/vehicledata/vehicle.h"
#include "platform/networkaccess.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDialog>
#include <QUuid>
#include <functional>
#include <optional>

class CompactDateField;
class FieldMessage;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;
class DesignText;

// What opens the plan editor: a vehicle and, to edit, one of its plans. A fresh id for every
// opening.
struct ServicePlanEditRequest {
  QUuid id = QUuid::createUuid();
  Vehicle vehicle;
  std::optional<ServicePlanItem> plan;
};

// The validation of the editor's input, first failing rule first; none when it may be saved.
// Lengths count user-perceived characters of the text as typed.
std::optional<QString> servicePlanValidationMessage(const QString &title,
                                                    const std::optional<QDate> &plannedDate,
                                                    std::optional<qint64> plannedMileage,
                                                    const QString &note);

// The sheet in which a service of one vehicle is planned by date and/or target mileage, or a
// plan is changed, discarded or opened again. It writes through the plan client and, after
// every successful write, awaits `onChanged`, posts a toast and closes.
class ServicePlanEditorView : public QDialog {
  Q_OBJECT

public:
  using OnChanged = std::function<QCoro::Task<>()>;

  ServicePlanEditorView(const ServicePlanEditRequest &request, OnChanged onChanged,
                        QNetworkAccessManager &network = platform::sharedNetworkAccess(),
                        QWidget *parent = nullptr);

  bool isEditing() const { return m_plan.has_value(); }
  bool isLoading() const { return m_isLoading; }
  bool isSaving() const { return m_isSaving; }
  std::optional<QString> errorMessage() const { return m_errorMessage; }
  std::optional<QString> validationMessage() const;
  bool canSave() const { return !validationMessage(); }

  QString title() const { return m_title; }
  std::optional<QDate> plannedDate() const { return m_plannedDate; }
  std::optional<qint64> plannedMileage() const { return m_plannedMileage; }
  // The target mileage's text does not read as a whole number; the plan is then refused.
  bool isMileageUnreadable() const { return m_mileageUnreadable; }
  FieldMessage *mileageMessage() const { return m_mileageMessage; }
  QString note() const { return m_note; }

  // Fills the form from the plan (the sheet does this when it is shown).
  void fillFromPlan();
  void save();
  void updateStatus(const QString &status);
  void setPlannedDate(std::optional<QDate> date);

  QLineEdit *titleField() const { return m_titleField; }
  QLineEdit *mileageField() const { return m_mileageField; }
  QLineEdit *noteField() const { return m_noteField; }
  QPushButton *addDateButton() const { return m_addDate; }
  QPushButton *removeDateButton() const { return m_removeDate; }
  CompactDateField *dateField() const { return m_dateField; }
  QPushButton *saveButton() const { return m_saveButton; }
  QPushButton *statusButton() const { return m_statusButton; }
  QPushButton *cancelButton() const { return m_cancelButton; }
  QString headerTitle() const;
  QString vehicleLine() const;
  QString footerMessage() const; // the validation text shown in the footer, empty when none

protected:
  void showEvent(QShowEvent *event) override;

private:
  QCoro::Task<> write(QJsonObject body, std::optional<QString> newStatus);
  void askToDiscard();
  void sync();

  Vehicle m_vehicle;
  std::optional<ServicePlanItem> m_plan;
  OnChanged m_onChanged;
  QNetworkAccessManager &m_network;

  QString m_title;
  std::optional<QDate> m_plannedDate;
  std::optional<qint64> m_plannedMileage;
  bool m_mileageUnreadable = false;
  QString m_note;
  bool m_isLoading = true;
  bool m_isSaving = false;
  std::optional<QString> m_errorMessage;

  QStackedWidget *m_body;
  QLineEdit *m_titleField;
  QWidget *m_dateRow;
  QPushButton *m_addDate;
  QPushButton *m_removeDate;
  CompactDateField *m_dateField;
  QLineEdit *m_mileageField;
  FieldMessage *m_mileageMessage;
  QLineEdit *m_noteField;
  QLabel *m_error;
  DesignText *m_validation;
  QPushButton *m_statusButton = nullptr;
  QPushButton *m_saveButton;
  QPushButton *m_cancelButton;
  QWidget *m_progress;
};
