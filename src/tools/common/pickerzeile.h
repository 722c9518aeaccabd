#pragma once

#include <QString>
#include <optional>

class QComboBox;

// One entry of an object picker: the object's name, standing for its id.
struct PickerEintrag {
  QString text;
  std::optional<qint64> id;
  bool operator==(const PickerEintrag &) const = default;
};

PickerEintrag pickerZeile(qint64 id, const QString &name);

// Adds the entry to a combo box: its text shown, its id as the item's data (none: invalid).
void pickerEintragen(QComboBox *auswahl, const PickerEintrag &eintrag);
// The id of the chosen entry, none for the "Bitte wählen …" entry.
std::optional<qint64> pickerAuswahl(const QComboBox *auswahl);
