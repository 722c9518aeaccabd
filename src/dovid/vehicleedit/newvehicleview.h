#pragma once

#include "dovid/vehicleedit/vehicledrafts.h"
#include "dovid/vehicleedit/vehiclesheetframe.h"
#include "platform/networkaccess.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <functional>
#include <optional>

class ActivitySpinner;
class QNetworkAccessManager;
class QPushButton;
class QScrollArea;
class VehicleForm;
class WorkshopStore;

// "Neues Fahrzeug": the form of a vehicle to create. It builds a VehicleCreateDraft and hands
// it to `onSave`, which creates the vehicle; the sheet closes on success and shows the
// callback's message otherwise. Its only own request is the workshop list of its menu.
class NewVehicleView : public QDialog {
  Q_OBJECT

public:
  using SaveCallback = std::function<QCoro::Task<VehicleCreateOutcome>(VehicleCreateDraft)>;

  explicit NewVehicleView(SaveCallback onSave, QWidget *parent = nullptr,
                          QNetworkAccessManager &network = platform::sharedNetworkAccess());

  VehicleForm *form() const { return m_form; }
  bool canSave() const;
  bool isSaving() const { return m_frame->isSaving(); }
  std::optional<QString> errorMessage() const { return m_frame->errorMessage(); }
  QPushButton *saveButton() const { return m_frame->saveButton(); }
  QPushButton *cancelButton() const { return m_frame->cancelButton(); }
  ActivitySpinner *spinner() const { return m_frame->spinner(); }
  QWidget *noticeCard() const { return m_frame->noticeCard(); }
  QScrollArea *formScrollArea() const { return m_frame->formScrollArea(); }
  // Created when the sheet is first shown.
  WorkshopStore *workshopStore() const { return m_workshops; }

  // "Fahrzeug anlegen": a save that is under way when the sheet closes still completes.
  void save();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void showWorkshops();

  SaveCallback m_onSave;
  QNetworkAccessManager &m_network;
  VehicleForm *m_form = nullptr;
  WorkshopStore *m_workshops = nullptr;
  VehicleSheetFrame *m_frame = nullptr;
};
