#pragma once

#include "dovid/vehicleedit/vehicledrafts.h"
#include "platform/serverdate.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <functional>
#include <optional>

class ActivitySpinner;
class QPushButton;
class SheetErrorBanner;
struct SheetFooter;

// What a vehicle draft sheet says after its save: the toast of a good one and the banner of a
// failed one.
struct VehicleDraftSheetTexts {
  QString saved;
  QString failed;
};

// A sheet that edits part of one vehicle and hands the whole vehicle draft to `onSave`; it sends
// nothing itself. It runs the save once at a time: a good one closes the sheet with a toast
// (also when the sheet was closed meanwhile), a failed one keeps it open with the banner.
class VehicleDraftSheet : public QDialog {
  Q_OBJECT

public:
  using OnSave = std::function<QCoro::Task<bool>(VehicleUpdateDraft)>;
  // Why the owner's save failed, in the service's words; none when it has none.
  using FailureReason = std::function<std::optional<QString>()>;

  // A failed save's banner follows the sheet's own text with this reason.
  void setFailureReason(FailureReason reason) { m_failureReason = std::move(reason); }

  // The draft of the entries as they stand.
  virtual VehicleUpdateDraft draft() const = 0;
  virtual bool canSave() const = 0;
  void save();

  bool isSaving() const { return m_isSaving; }
  std::optional<QString> errorMessage() const { return m_errorMessage; }
  QPushButton *saveButton() const { return m_saveButton; }
  QPushButton *cancelButton() const { return m_cancelButton; }

protected:
  VehicleDraftSheet(Vehicle vehicle, OnSave onSave, const platform::DayClock &clock,
                    VehicleDraftSheetTexts texts, QWidget *parent);

  // The vehicle as stored, every field as it came; the sheet writes its own fields over it.
  VehicleUpdateDraft storedDraft() const;
  // Takes the footer's buttons and spinner.
  void useFooter(const SheetFooter &footer);
  // Shows the entries' state, the banner and the save button's.
  virtual void refresh() = 0;

  const Vehicle m_vehicle;
  const platform::DayClock m_clock;
  bool m_isSaving = false;
  std::optional<QString> m_errorMessage;
  SheetErrorBanner *m_banner = nullptr;
  ActivitySpinner *m_spinner = nullptr;
  QPushButton *m_saveButton = nullptr;
  QPushButton *m_cancelButton = nullptr;

private:
  void finish(bool saved);

  OnSave m_onSave;
  VehicleDraftSheetTexts m_texts;
  FailureReason m_failureReason;
};
