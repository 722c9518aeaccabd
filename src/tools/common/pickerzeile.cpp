/*
 * Carries optional ids through a combo box: an entry's id is stored as item data and read back by
 * pickerAuswahl. No choice is an invalid QVariant, not 0, so an entry with the id 0 remains a real
 * choice.
 */
#include "tools/common/pickerzeile.h"

#include "tools/model/werkzeug.h"

#include <QComboBox>

PickerEintrag pickerZeile(qint64 id, const QString &name) {
  return {name, id};
}

QComboBox *picker(const QString &name, const PickerEintrag &leer) {
  auto *auswahl = new QComboBox;
  auswahl->setAccessibleName(name);
  pickerEintragen(auswahl, leer);
  return auswahl;
}

void pickerEintragen(QComboBox *auswahl, const PickerEintrag &eintrag) {
  auswahl->addItem(eintrag.text, eintrag.id ? QVariant(*eintrag.id) : QVariant());
}

void pickerFuellen(QComboBox *auswahl, const PickerEintrag &leer,
                   const QList<PickerEintrag> &eintraege, std::optional<qint64> gewaehlt) {
  auswahl->clear();
  pickerEintragen(auswahl, leer);
  for (const PickerEintrag &eintrag : eintraege)
    pickerEintragen(auswahl, eintrag);
  int index = 0;
  // Starts behind `leer` at 0 and stops at the first match. With the ids 4, 7, 7 and 7 chosen, the
  // entries stand at 1 to 3 and index becomes 2; without a match it stays 0.
  for (int i = 1; i < auswahl->count() && gewaehlt && index == 0; ++i) {
    const QVariant wert = auswahl->itemData(i);
    if (wert.isValid() && wert.toLongLong() == *gewaehlt) index = i;
  }
  auswahl->setCurrentIndex(index);
}

std::optional<qint64> pickerAuswahl(const QComboBox *auswahl) {
  const QVariant wert = auswahl->currentData();
  if (!wert.isValid()) return std::nullopt;
  return wert.toLongLong();
}

void werkzeugeAnbieten(QComboBox *auswahl, const PickerEintrag &leer,
                       const QList<Werkzeug> &werkzeuge) {
  QList<PickerEintrag> eintraege;
  for (const Werkzeug &w : werkzeuge)
    eintraege << pickerZeile(w.id, w.name);
  // The old choice is read as an argument, before pickerFuellen clears the box and loses it.
  pickerFuellen(auswahl, leer, eintraege, pickerAuswahl(auswahl));
}
