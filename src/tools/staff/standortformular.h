#pragma once

#include "tools/model/standort.h"
#include "tools/staff/stammformular.h"

#include <QString>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// The sheet that creates a location or edits one: name, kind, address and note.
class StandortFormular : public StammFormular {
  Q_OBJECT

public:
  // The target: a new location, or the location being edited.
  struct Ziel {
    std::optional<Standort> standort;

    static Ziel neu() { return {}; }
    static Ziel bearbeiten(Standort standort) { return {std::move(standort)}; }
    // "neu", or "s" and the location's id.
    QString id() const;
    bool operator==(const Ziel &) const = default;
  };

  StandortFormular(ToolsAnmeldung &anmeldung, Ziel ziel, std::function<void()> onGespeichert,
                   QWidget *parent = nullptr);

  const Ziel &ziel() const { return m_ziel; }
  StandortEingabe eingabe() const;
  QLineEdit *nameFeld() const { return m_name; }
  QComboBox *artAuswahl() const { return m_art; }
  QLineEdit *adresseFeld() const { return m_adresse; }
  QPlainTextEdit *notizFeld() const { return m_notiz; }
  // The input check's message shown under a field; empty while there is none.
  QString feldMeldung(StandortEingabe::Feld feld) const;

protected:
  void speichern() override;

private:
  void eingabeGeaendert();

  Ziel m_ziel;
  // The messages shown are those of the input check: they follow every change.
  bool m_pruefungGezeigt = false;
  QMap<StandortEingabe::Feld, FieldMessage *> m_feldMeldungen;
  QLineEdit *m_name;
  QComboBox *m_art;
  QLineEdit *m_adresse;
  QPlainTextEdit *m_notiz;
};
