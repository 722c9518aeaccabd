#pragma once

#include "tools/common/verwaltungsdialog.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QUuid>
#include <functional>
#include <optional>

class FieldMessage;
class QCheckBox;
class CompactDateField;
class QPlainTextEdit;
class QWidget;
class ToolsAnmeldung;

// A correction the issue list asks for: a new due date or the cancellation of one issue.
struct AusgabeKorrektur {
  enum class Art { storno, faelligkeit };
  struct Ziel {
    qint64 id = 0;
    bool koffer = false; // a case issue
    QString name;
    std::optional<QString> faelligAm;
    bool operator==(const Ziel &) const = default;
  };

  QUuid id = QUuid::createUuid();
  Ziel ziel;
  Art art = Art::faelligkeit;
};

// The small sheet that sets or removes an issue's due date, or cancels the issue with a reason.
class AusgabeKorrekturDialog : public VerwaltungsDialog {
  Q_OBJECT

public:
  AusgabeKorrekturDialog(AusgabeKorrektur korrektur, ToolsAnmeldung &anmeldung,
                         std::function<void()> onGespeichert, QWidget *parent = nullptr);

  const AusgabeKorrektur &korrektur() const { return m_korrektur; }
  bool speichert() const { return m_speichert; }
  bool mitDatum() const;
  QDate datum() const;
  // Why the date holds the save back: it is set and refuses its text; empty otherwise.
  QString datumsGrundText() const;
  // The reason trimmed, and whether it is long enough.
  QString grund() const;
  bool grundGueltig() const;

  QCheckBox *datumSchalter() const { return m_mitDatum; }
  CompactDateField *datumFeld() const { return m_datum; }
  QPlainTextEdit *grundFeld() const { return m_grund; }
  FieldMessage *grundMeldung() const { return m_grundMeldung; }

  QCoro::Task<> speichern();

private:
  void aktualisieren();

  AusgabeKorrektur m_korrektur;
  ToolsAnmeldung &m_anmeldung;
  std::function<void()> m_onGespeichert;
  bool m_speichert = false;
  QCheckBox *m_mitDatum = nullptr;
  QWidget *m_datumZeile = nullptr;
  CompactDateField *m_datum = nullptr;
  QPlainTextEdit *m_grund = nullptr;
  FieldMessage *m_grundMeldung = nullptr;
};
