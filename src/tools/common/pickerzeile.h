#pragma once

#include <QList>
#include <QString>
#include <optional>

class QComboBox;
struct Werkzeug;

// One entry of an object picker: the object's name, standing for its id.
struct PickerEintrag {
  QString text;
  std::optional<qint64> id;
  bool operator==(const PickerEintrag &) const = default;
};

PickerEintrag pickerZeile(qint64 id, const QString &name);

// A picker named `name` that offers `leer` (the entry for no choice) until it is filled.
QComboBox *picker(const QString &name, const PickerEintrag &leer);
// Adds the entry to a combo box: its text shown, its id as the item's data (none: invalid).
void pickerEintragen(QComboBox *auswahl, const PickerEintrag &eintrag);
// Fills the picker anew: `leer` first, then the entries. The entry with the id `gewaehlt` is
// chosen where it is offered, else `leer`.
void pickerFuellen(QComboBox *auswahl, const PickerEintrag &leer,
                   const QList<PickerEintrag> &eintraege, std::optional<qint64> gewaehlt);
// Fills a tool picker anew: `leer` first, then the tools by name. The tool chosen before stays
// chosen where it is still offered.
void werkzeugeAnbieten(QComboBox *auswahl, const PickerEintrag &leer,
                       const QList<Werkzeug> &werkzeuge);
// The id of the chosen entry, none for the "Bitte wählen …" entry.
std::optional<qint64> pickerAuswahl(const QComboBox *auswahl);
