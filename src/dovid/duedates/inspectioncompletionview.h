/*
 * Declares a dialog that keeps the entered values in members of its own, apart from the widgets
 * that display them. The constructor connects the widgets to these members, and refresh() brings
 * the display in line after a change. The public steps chooseReport(), removeReport() and save()
 * are the ones the buttons trigger, and each returns at once while a save runs.
 */
#pragma once

#include "dovid/duedates/inspectionrules.h"
#include "dovid/duedates/sheetparts.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <functional>
#include <optional>

// Forward declarations suffice because the class holds these types only as pointers.
class ActivitySpinner;
class CompactDateField;
class KilometerField;
class QLabel;
class QPushButton;
class QStackedWidget;
class SheetErrorBanner;
class TelmokarTextAction;

// The sheet "TÜV durchgeführt": inspection date, mileage, the new due date and an optional
// report file. It hands one `TUVCompletionInput` to `onSave` and closes or shows the answer.
class InspectionCompletionView : public QDialog {
  Q_OBJECT

public:
  using OnSave = std::function<QCoro::Task<TUVCompletionResult>(TUVCompletionInput)>;

  InspectionCompletionView(Vehicle vehicle, OnSave onSave, const platform::DayClock &clock = {},
                           QWidget *parent = nullptr);

  // The open panel; tests replace it.
  void setReportChooser(ReportFileChooser chooser) { m_chooser = std::move(chooser); }

  // Judges the entered values only; save() tests for a running save separately.
  bool canSave() const;
  void chooseReport();
  void removeReport();
  void save();
  // A snapshot by value, including a copy of the report.
  TUVCompletionInput input() const;

  QDate inspectionDate() const { return m_inspectionDate; }
  qint64 inspectionMileage() const { return m_inspectionMileage; }
  QDate nextDueDate() const { return m_nextDueDate; }
  const std::optional<TUVInspectionReportFile> &inspectionReport() const { return m_report; }
  bool isSaving() const { return m_isSaving; }
  std::optional<QString> errorMessage() const { return m_errorMessage; }
  CompactDateField *inspectionDateField() const { return m_inspectionField; }
  CompactDateField *nextDueDateField() const { return m_nextDueField; }
  KilometerField *mileageField() const { return m_mileageField; }
  QPushButton *chooseButton() const { return m_chooseButton; }
  TelmokarTextAction *removeAction() const { return m_removeAction; }
  QLabel *reportNameLabel() const { return m_reportName; }
  QLabel *reportDetailLabel() const { return m_reportDetail; }
  QPushButton *saveButton() const { return m_saveButton; }
  QPushButton *cancelButton() const { return m_cancelButton; }

private:
  void refresh();
  void apply(const TUVCompletionResult &result);

  Vehicle m_vehicle;
  OnSave m_onSave;
  platform::DayClock m_clock;
  // Replaceable before chooseReport() runs; an empty function counts as a cancelled choice.
  ReportFileChooser m_chooser = chooseInspectionReportFile;
  QDate m_inspectionDate;
  // Has no initialiser, like the widget pointers below; the constructor sets them all before its
  // first refresh().
  qint64 m_inspectionMileage;
  QDate m_nextDueDate;
  std::optional<TUVInspectionReportFile> m_report;
  bool m_isSaving = false;
  // Holds a refused file's text or a failed save's message; a new save or an accepted file clears
  // it.
  std::optional<QString> m_errorMessage;

  // Plain pointers without ownership: the widgets belong to the dialog's Qt object tree.
  SheetErrorBanner *m_banner;
  CompactDateField *m_inspectionField;
  KilometerField *m_mileageField;
  CompactDateField *m_nextDueField;
  QStackedWidget *m_reportStack;
  QPushButton *m_chooseButton;
  TelmokarTextAction *m_removeAction;
  QLabel *m_reportName;
  QLabel *m_reportDetail;
  ActivitySpinner *m_spinner;
  QPushButton *m_saveButton;
  QPushButton *m_cancelButton;
};
