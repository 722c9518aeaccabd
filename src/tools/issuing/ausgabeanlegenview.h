#pragma once

#include "tools/issuing/ausgabeblatt.h"
#include "tools/issuing/dialogteile.h"
#include "tools/model/ausgabe.h"
#include "tools/model/werkzeug.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <functional>
#include <optional>

class QStackedWidget;

// The sheet that hands one free tool to one employee of the staff register. Its input (with
// the request's identity) lives as long as the sheet, so a retry is recognised by the service;
// a success reaches `onAusgegeben` even when the sheet was closed meanwhile.
class AusgabeAnlegenView : public AusgabeBlatt {
  Q_OBJECT

public:
  AusgabeAnlegenView(ToolsAnmeldung &anmeldung, std::function<void(const Ausgabe &)> onAusgegeben,
                     QWidget *parent = nullptr);

  const AusgabeEingabe &eingabe() const { return m_eingabe; }
  std::optional<QString> mitarbeiterHinweis() const { return m_mitarbeiterHinweis; }
  QList<Werkzeug> freieWerkzeuge() const;
  qsizetype belegtAnzahl() const { return m_belegt.size(); }
  // The validation hint shown for one case, if any.
  std::optional<QString> fehlerHinweis(AusgabeEingabe::Fehler fehler) const;

  QComboBox *werkzeugAuswahl() const { return m_werkzeug; }
  QComboBox *zustandAuswahl() const { return m_zustand; }
  QComboBox *mitarbeiterAuswahl() const { return m_empfaenger.auswahl; }
  QCheckBox *faelligSchalter() const { return m_faelligkeit.schalter; }
  CompactDateField *faelligFeld() const { return m_faelligkeit.datum; }
  QPlainTextEdit *notizFeld() const { return m_bemerkung.feld; }
  QWidget *ausgebenKnopf() const;

  QCoro::Task<> laden() override;
  QCoro::Task<> speichern();

Q_SIGNALS:
  void geladen();

private:
  void formularFuellen();
  void eingabeLesen();
  void anzeigen() override;

  std::function<void(const Ausgabe &)> m_onAusgegeben;
  AusgabeEingabe m_eingabe;
  QList<Werkzeug> m_werkzeuge;
  QMap<qint64, QString> m_belegt;
  QList<Mitarbeiter> m_mitarbeiter;
  std::optional<QString> m_mitarbeiterHinweis;
  bool m_fuellt = false;

  QStackedWidget *m_stapel;
  QComboBox *m_werkzeug;
  QLabel *m_belegtHinweis;
  QLabel *m_keineFreien;
  QComboBox *m_zustand;
  dialogteile::EmpfaengerAbschnitt m_empfaenger;
  dialogteile::FaelligkeitAbschnitt m_faelligkeit;
  dialogteile::BemerkungAbschnitt m_bemerkung;
  QMap<AusgabeEingabe::Fehler, QLabel *> m_hinweise;
};
