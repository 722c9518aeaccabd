#include "tools/common/pickerzeile.h"

#include <QComboBox>

PickerEintrag pickerZeile(qint64 id, const QString &name) {
  return {name, id};
}

void pickerEintragen(QComboBox *auswahl, const PickerEintrag &eintrag) {
  auswahl->addItem(eintrag.text, eintrag.id ? QVariant(*eintrag.id) : QVariant());
}

std::optional<qint64> pickerAuswahl(const QComboBox *auswahl) {
  const QVariant wert = auswahl->currentData();
  if (!wert.isValid()) return std::nullopt;
  return wert.toLongLong();
}
