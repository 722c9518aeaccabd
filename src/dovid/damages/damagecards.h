#pragma once

#include "dovid/damages/damagemanagementitem.h"
#include "dovid/documents/unifieddocument.h"

#include <QList>
#include <functional>

class DamageManagementModel;
class QTextEdit;
class QWidget;

// What the cards hand back to the page: the steps that open a dialog or leave the page.
struct DamageCardActions {
  std::function<void(const DamageManagementItem &)> requestDeletion;
  std::function<void(const UnifiedDocument &)> requestArchiveDeletion;
  std::function<void()> openWorkshopAssignment;
  std::function<void(qint64)> editWorkshop;
  // The workshop text's editor of the full page, so the page can refill it.
  std::function<void(QTextEdit *)> editorCreated;
};

// The damages page's cards, drawn from its model: the report list with its rows and unfolded
// details, the archived damage documents, and a report's full page with the workshop order.
namespace damagecards {

QWidget *reportCard(DamageManagementModel &model, const DamageCardActions &actions);
QWidget *archiveCard(DamageManagementModel &model, const QList<UnifiedDocument> &documents,
                     const DamageCardActions &actions);
QWidget *fullPage(DamageManagementModel &model, const DamageManagementItem &damage,
                  const DamageCardActions &actions);

} // namespace damagecards
