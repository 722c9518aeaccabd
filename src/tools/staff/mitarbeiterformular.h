#pragma once

#include "tools/model/ausgabe.h"
#include "tools/model/standort.h"
#include "tools/staff/stammformular.h"

#include <QString>
#include <optional>

class QLineEdit;

// The sheet that creates a staff record or edits one: first name, last name and personnel
// number, validated at once and sent to the service.
class MitarbeiterFormular : public StammFormular {
  Q_OBJECT

public:
  // The target: a new record, or the record being edited.
  struct Ziel {
    std::optional<Mitarbeiter> person;

    static Ziel neu() { return {}; }
    static Ziel bearbeiten(Mitarbeiter person) { return {std::move(person)}; }
    // "neu", or "m" and the record's id.
    QString id() const;
    bool operator==(const Ziel &) const = default;
  };

  MitarbeiterFormular(ToolsAnmeldung &anmeldung, Ziel ziel, std::function<void()> onGespeichert,
                      QWidget *parent = nullptr);

  const Ziel &ziel() const { return m_ziel; }
  MitarbeiterEingabe eingabe() const;
  QLineEdit *vornameFeld() const { return m_vorname; }
  QLineEdit *nachnameFeld() const { return m_nachname; }
  QLineEdit *personalnummerFeld() const { return m_personalnummer; }
  // The input check's message shown under a field; empty while there is none.
  QString feldMeldung(MitarbeiterEingabe::Feld feld) const;

protected:
  void speichern() override;

private:
  void eingabeGeaendert();

  Ziel m_ziel;
  // The messages shown are those of the input check: they follow every change.
  bool m_pruefungGezeigt = false;
  QMap<MitarbeiterEingabe::Feld, FieldMessage *> m_feldMeldungen;
  QLineEdit *m_vorname;
  QLineEdit *m_nachname;
  QLineEdit *m_personalnummer;
};
