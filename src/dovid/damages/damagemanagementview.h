#pragma once

#include "designkit/fleetheadercontrols.h"
#include "dovid/damages/damagemanagementitem.h"
#include "dovid/damages/damagemanagementmodel.h"
#include "dovid/damages/damageworkshopsheet.h"
#include "dovid/documents/unifieddocument.h"

#include <QMessageBox>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;
class TelmokarHeader;

// The page "Schäden": the damage reports of the drivers with their photos, analyses and
// facts, the archived damage documents of the vehicles, the workshop order with its e-mail,
// and the workshop assignment. It draws its model and holds the page's dialogs.
class DamageManagementView : public QWidget {
  Q_OBJECT

public:
  DamageManagementView(std::optional<qint64> initialVehicleID, FleetHeaderControls headerControls,
                       std::function<void(qint64)> onEditWorkshop,
                       DamagePageEnvironment environment = {}, QWidget *parent = nullptr);
  ~DamageManagementView() override;

  DamageManagementModel &model() const { return *m_model; }
  std::optional<qint64> initialVehicleID() const { return m_model->initialVehicleID(); }
  void setInitialVehicleID(std::optional<qint64> vehicleID);

  // The confirmations, the assignment sheet and the header while they are there.
  void requestDeletion(const DamageManagementItem &damage);
  void requestArchiveDeletion(const UnifiedDocument &document);
  void openWorkshopAssignment();
  QMessageBox *deletionDialog() const { return m_deletionDialog; }
  DamageWorkshopAssignmentSheet *assignmentSheet() const { return m_sheet; }
  TelmokarHeader *header() const { return m_header; }

Q_SIGNALS:
  // The content was drawn anew (after a change of the stores or the page state).
  void contentRebuilt();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void scheduleRebuild();
  void rebuild();
  void updateHeader();

  FleetHeaderControls m_headerControls;
  std::function<void(qint64)> m_onEditWorkshop;
  bool m_loadOnShow;
  DamageManagementModel *m_model;
  std::optional<DamageManagementItem> m_damagePendingDeletion;
  std::optional<UnifiedDocument> m_archiveDamagePendingDeletion;

  TelmokarHeader *m_header;
  QScrollArea *m_scroll;
  QPointer<QMessageBox> m_deletionDialog;
  QPointer<DamageWorkshopAssignmentSheet> m_sheet;
  QPointer<QTextEdit> m_editor;
  bool m_rebuildScheduled = false;
};
