#pragma once

#include "platform/loadtickets.h"
#include "tools/model/kosten.h"
#include "tools/model/schaden.h"
#include "tools/model/werkzeug.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QMap>
#include <functional>
#include <optional>

class ActivitySpinner;
class DesignText;
class FieldMessage;
class LadeFehlerZeile;
class QComboBox;
class CompactDateField;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class ToolsAnmeldung;

// The sheet that records one cost item for a tool, optionally linked to one of its damages.
class KostenFormular : public QDialog {
  Q_OBJECT

public:
  // `onFertig` runs after a successful save, also when the sheet was closed meanwhile: the item
  // is recorded then, and the page should show it.
  KostenFormular(ToolsAnmeldung &anmeldung, std::function<void()> onFertig,
                 QWidget *parent = nullptr);

  const KostenEingabe &eingabe() const { return m_eingabe; }
  const QList<Werkzeug> &werkzeuge() const { return m_werkzeuge; }
  const QList<Schaden> &schaeden() const { return m_schaeden; }
  bool speichert() const { return m_speichert; }
  // What stands under the fields: a failed save's message, or the input check's messages that
  // belong to no field line.
  std::optional<QString> fehler() const { return m_fehler; }
  // The input check's message shown under a field; empty while there is none.
  QString feldMeldung(KostenEingabe::Feld feld) const;

  QComboBox *werkzeugAuswahl() const { return m_werkzeug; }
  QComboBox *artAuswahl() const { return m_art; }
  QLineEdit *betragFeld() const { return m_betrag; }
  CompactDateField *datumFeld() const { return m_datum; }
  QLineEdit *lieferantFeld() const { return m_lieferant; }
  QPlainTextEdit *notizFeld() const { return m_notiz; }
  QComboBox *schadenAuswahl() const { return m_schaden; }
  QPushButton *erfassenKnopf() const { return m_erfassen; }
  // Why the tools, or the chosen tool's damages, did not load, beside their pickers.
  LadeFehlerZeile *werkzeugFehler() const { return m_werkzeugFehler; }
  LadeFehlerZeile *schadenFehler() const { return m_schadenFehler; }

  QCoro::Task<> laden();
  QCoro::Task<> speichern();

Q_SIGNALS:
  void werkzeugeGeladen();
  void schaedenGeladen();
  void gespeichert(); // the save request ended, with success or not

private:
  void schaedenLaden(std::optional<qint64> werkzeugID);
  QCoro::Task<> schaedenAnfragen(qint64 werkzeugID, LoadTickets::Ticket ticket);
  void werkzeugeZeigen();
  void schaedenZeigen();
  void fehlerZeigen();
  // The input check's messages beside their fields, the rest under the fields.
  void pruefungZeigen();
  void eingabeGeaendert();
  void speichertZeigen();
  void notizHoeheAnpassen();

  ToolsAnmeldung &m_anmeldung;
  std::function<void()> m_onFertig;
  KostenEingabe m_eingabe;
  QList<Werkzeug> m_werkzeuge;
  QList<Schaden> m_schaeden;
  bool m_speichert = false;
  std::optional<QString> m_fehler;
  LoadTickets m_schadenTickets;
  bool m_fuellt = false; // the pickers are being refilled, not chosen by the user
  // The messages shown are those of the input check: they follow every change.
  bool m_pruefungGezeigt = false;
  QMap<KostenEingabe::Feld, FieldMessage *> m_feldMeldungen;

  QComboBox *m_werkzeug;
  QComboBox *m_art;
  QLineEdit *m_betrag;
  CompactDateField *m_datum;
  QLineEdit *m_lieferant;
  QPlainTextEdit *m_notiz;
  QLabel *m_schadenLabel;
  QComboBox *m_schaden;
  LadeFehlerZeile *m_werkzeugFehler;
  LadeFehlerZeile *m_schadenFehler;
  DesignText *m_fehlerText;
  QPushButton *m_erfassen;
  ActivitySpinner *m_spinner;
};
