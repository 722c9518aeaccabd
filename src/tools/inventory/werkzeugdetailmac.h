#pragma once

#include "tools/model/nachbardaten.h"
#include "tools/model/standort.h"
#include "tools/model/werkzeug.h"

#include <QCoro/QCoroTask>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <expected>
#include <functional>
#include <optional>
struct ToolsAPIFehler;
class QVBoxLayout;
class ToolsAnmeldung;

// Builds the tool detail card that a tool's page shows below its actions. The card belongs to
// a higher floor (it embeds the photo views), so the application hands it in.
using WerkzeugKartenBauer = std::function<QWidget *(const Werkzeug &)>;

// The page of one tool and every action on it: location, QR label, editing, archiving,
// reactivation, and deletion after the service's check. Each successful change calls
// `onGeaendert`, so the opener can reload.
class WerkzeugDetailMac : public QWidget {
  Q_OBJECT

public:
  WerkzeugDetailMac(Werkzeug werkzeug, ToolsAnmeldung &anmeldung, WerkzeugKartenBauer karte,
                    std::function<void()> onGeaendert = {}, QWidget *parent = nullptr);

  const Werkzeug &werkzeug() const { return m_werkzeug; }
  const QList<Standort> &standorte() const { return m_standorte; }
  const std::optional<QString> &fehler() const { return m_fehler; }
  const std::optional<QString> &nichtLoeschbar() const { return m_nichtLoeschbar; }
  const std::optional<WerkzeugLoeschpruefung> &loeschpruefung() const { return m_loeschpruefung; }
  bool arbeitet() const { return m_arbeitet; }
  bool archiviert() const { return m_archiviert; }
  QWidget *aktionsLeiste() const { return m_leiste; }
  QWidget *karte() const { return m_karte; }
  // The alert or confirmation on screen, if any.
  QMessageBox *meldung() const { return m_meldung; }

  // The current location's name: of the loaded location with the tool's id, else the tool's
  // own text; none without a location.
  std::optional<QString> aktuellerStandortName() const;
  static QString loeschHinweis(const std::optional<WerkzeugLoeschpruefung> &pruefung);

  QCoro::Task<> standorteLaden();
  QCoro::Task<> standortZuordnen(std::optional<qint64> standortID);
  QCoro::Task<> archivieren();
  QCoro::Task<> reaktivieren();
  QCoro::Task<> loeschpruefungStarten();
  QCoro::Task<> endgueltigLoeschen();
  void bearbeitenOeffnen();
  void etikettOeffnen();
  void archivFragen();

Q_SIGNALS:
  void standorteGeladen();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void leisteBauen();
  void karteBauen();
  void setWerkzeug(const Werkzeug &werkzeug);
  void schliessen();
  void geaendert();
  // Sends one request about this tool, `auftrag(dienst, id)`; while it runs the action bar says
  // so when `sperrt`.
  template <typename T, typename Auftrag>
  QCoro::Task<std::expected<T, ToolsAPIFehler>> anfragen(Auftrag auftrag, bool sperrt);
  // After a change that answers with the tool: shows it, tells the opener and leaves the page;
  // a failure is said as `aktionsFehlerZeigen` says it.
  void werkzeugAbschliessen(const std::expected<Werkzeug, ToolsAPIFehler> &ergebnis,
                            const QString &verb);
  // Tells the opener of a change and leaves the page, unless the opener closed it.
  void geaendertUndSchliessen();
  // The shared answer to a failed archiving, reactivation, deletion check or deletion.
  void aktionsFehlerZeigen(const ToolsAPIFehler &fehler, const QString &verb);
  void setFehler(std::optional<QString> fehler);
  void setNichtLoeschbar(std::optional<QString> text);
  void loeschenFragen();
  void setArbeitet(bool arbeitet);

  Werkzeug m_werkzeug;
  ToolsAnmeldung &m_anmeldung;
  WerkzeugKartenBauer m_kartenBauer;
  std::function<void()> m_onGeaendert;
  bool m_archiviert = false;
  bool m_arbeitet = false;
  std::optional<QString> m_fehler;
  std::optional<QString> m_nichtLoeschbar;
  QList<Standort> m_standorte;
  std::optional<WerkzeugLoeschpruefung> m_loeschpruefung;
  bool m_erschienen = false;

  QVBoxLayout *m_spalte;
  QWidget *m_leiste = nullptr;
  QWidget *m_karte = nullptr;
  QPointer<QMessageBox> m_meldung;
};
