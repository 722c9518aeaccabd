#pragma once

#include "tools/model/ausgabe.h"
#include "tools/model/werkzeug.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QMap>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QWidget;
class ToolsAnmeldung;
namespace dialogteile {
class ArbeitsKnopf;
class FehlerZeile;
} // namespace dialogteile

// The sheet that hands one free tool to one employee of the staff register. Its input (with
// the request's identity) lives as long as the sheet, so a retry is recognised by the service;
// a success reaches `onAusgegeben` even when the sheet was closed meanwhile.
class AusgabeAnlegenView : public QDialog {
  Q_OBJECT

public:
  AusgabeAnlegenView(ToolsAnmeldung &anmeldung, std::function<void(const Ausgabe &)> onAusgegeben,
                     QWidget *parent = nullptr);

  const AusgabeEingabe &eingabe() const { return m_eingabe; }
  bool laedt() const { return m_laedt; }
  bool speichert() const { return m_speichert; }
  std::optional<QString> serverFehler() const { return m_serverFehler; }
  std::optional<QString> mitarbeiterHinweis() const { return m_mitarbeiterHinweis; }
  QList<Werkzeug> freieWerkzeuge() const;
  qsizetype belegtAnzahl() const { return m_belegt.size(); }
  // The validation hint shown for one case, if any.
  std::optional<QString> fehlerHinweis(AusgabeEingabe::Fehler fehler) const;

  QComboBox *werkzeugAuswahl() const { return m_werkzeug; }
  QComboBox *zustandAuswahl() const { return m_zustand; }
  QComboBox *mitarbeiterAuswahl() const { return m_mitarbeiterAuswahl; }
  QCheckBox *faelligSchalter() const { return m_mitFaelligkeit; }
  QDateEdit *faelligFeld() const { return m_faelligAm; }
  QPlainTextEdit *notizFeld() const { return m_notiz; }
  QWidget *ausgebenKnopf() const;

  QCoro::Task<> laden();
  QCoro::Task<> speichern();

Q_SIGNALS:
  void geladen();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void formularFuellen();
  void eingabeLesen();
  void anzeigen();

  ToolsAnmeldung &m_anmeldung;
  std::function<void(const Ausgabe &)> m_onAusgegeben;
  AusgabeEingabe m_eingabe;
  QList<Werkzeug> m_werkzeuge;
  QMap<qint64, QString> m_belegt;
  QList<Mitarbeiter> m_mitarbeiter;
  std::optional<QString> m_mitarbeiterHinweis;
  bool m_laedt = true;
  bool m_geladenGestartet = false;
  bool m_speichert = false;
  bool m_versucht = false;
  bool m_fuellt = false;
  std::optional<QString> m_serverFehler;

  QStackedWidget *m_stapel;
  QComboBox *m_werkzeug;
  QLabel *m_belegtHinweis;
  QLabel *m_keineFreien;
  QComboBox *m_zustand;
  QWidget *m_mitarbeiterHinweisZeile;
  QLabel *m_mitarbeiterHinweisText;
  QComboBox *m_mitarbeiterAuswahl;
  QCheckBox *m_mitFaelligkeit;
  QDateEdit *m_faelligAm;
  QLabel *m_ohneFaelligkeit;
  QPlainTextEdit *m_notiz;
  QLabel *m_zaehler;
  QMap<AusgabeEingabe::Fehler, QLabel *> m_hinweise;
  dialogteile::FehlerZeile *m_fehlerZeile;
  dialogteile::ArbeitsKnopf *m_ausgeben;
};
