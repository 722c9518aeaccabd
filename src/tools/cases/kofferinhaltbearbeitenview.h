#pragma once

#include "platform/loadtickets.h"
#include "tools/model/koffer.h"
#include "tools/model/werkzeug.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QSet>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QStackedLayout;
class QVBoxLayout;
class TelmokarButton;
class ToolsAnmeldung;

// The sheet that decides which tools lie in a case and which of them are required. Every
// change goes to the service at once and is followed by a fresh load; nothing is shown before
// the service has confirmed it.
class KofferInhaltBearbeitenView : public QDialog {
  Q_OBJECT

public:
  KofferInhaltBearbeitenView(qint64 kofferID, QString kofferName, ToolsAnmeldung &anmeldung,
                             QWidget *parent = nullptr);

  // The active tools that lie in no case, by name in the German collation (case ignored, digit
  // runs by value); equal names keep their order.
  static QList<Werkzeug> angebot(const QList<Werkzeug> &aktive, const QSet<qint64> &belegt);

  const QList<KofferInhalt> &inhalt() const { return m_inhalt; }
  const QList<Werkzeug> &verfuegbar() const { return m_verfuegbar; }
  const std::optional<qint64> &auswahl() const { return m_auswahl; }
  bool neuPflicht() const { return m_neuPflicht; }
  bool laedt() const { return m_laedt; }
  bool arbeitet() const { return m_arbeitet; }
  const std::optional<QString> &fehler() const { return m_fehler; }
  QComboBox *auswahlFeld() const { return m_auswahlFeld; }
  QCheckBox *pflichtFeld() const { return m_pflichtFeld; }
  TelmokarButton *hinzufuegenKnopf() const { return m_hinzufuegen; }
  TelmokarButton *fertigKnopf() const { return m_fertig; }
  QString hinweisText() const;

  QCoro::Task<> laden();
  QCoro::Task<> hinzufuegen();
  QCoro::Task<> pflichtSetzen(qint64 werkzeugID, bool pflicht);
  QCoro::Task<> entfernen(qint64 werkzeugID);

Q_SIGNALS:
  void geladen();
  void geaendert();

protected:
  void showEvent(QShowEvent *event) override;

private:
  // One change: the request, then the load on success, with `arbeitet` around both.
  QCoro::Task<> aendern(qint64 werkzeugID, std::optional<bool> pflicht);
  void anzeigen();
  void zeilenBauen();
  void angebotBauen();

  qint64 m_kofferID;
  QString m_kofferName;
  ToolsAnmeldung &m_anmeldung;
  QList<KofferInhalt> m_inhalt;
  QList<Werkzeug> m_verfuegbar;
  std::optional<qint64> m_auswahl;
  bool m_neuPflicht = true;
  bool m_laedt = true;
  bool m_arbeitet = false;
  std::optional<QString> m_fehler;
  bool m_gestartet = false;
  LoadTickets m_tickets;

  QStackedLayout *m_bereich;
  QVBoxLayout *m_zeilen;
  QWidget *m_zeilenInhalt = nullptr;
  QComboBox *m_auswahlFeld;
  QCheckBox *m_pflichtFeld;
  TelmokarButton *m_hinzufuegen;
  QLabel *m_hinweis;
  QWidget *m_fehlerZeile;
  QLabel *m_fehlerText;
  TelmokarButton *m_fertig;
};
