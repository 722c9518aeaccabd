#pragma once

#include <QString>

// The label of delete buttons and menu items, shared by the pages that delete a record.
struct DeleteButtonLabel {
  QString title;
  QString systemImage;
};

inline DeleteButtonLabel deleteButtonLabel() {
  return {QStringLiteral("Löschen"), QStringLiteral("trash")};
}
