#pragma once

#include "designkit/apptheme.h"
#include "tools/client/toolsapi.h"
#include "tools/common/kopfzusammenfassung.h"
#include "tools/common/listenseite.h"
#include "tools/common/seitenteile.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class DesignText;
class QDialog;
class QHBoxLayout;
class QScrollArea;
class TelmokarTextAction;
class ToolsAnmeldung;

// A table row that opens something: a button over the whole row (so screen readers read it as
// one), named by its record, reacting to a click, and to Return, Enter or Space when it has the
// focus, which it shows. The caller puts its cells into `zellen`.
class KlickZeile : public ListenZeile {
  Q_OBJECT

public:
  KlickZeile(const QString &name, const QString &hinweis, std::function<void()> oeffnen,
             QWidget *parent = nullptr);
  using ListenZeile::zellen;
};

// Pieces shared by the staff and locations pages.
namespace stammseite {

// The placeholder text of an empty table card.
QWidget *leerText(const QString &text, int mindestHoehe);
// A table row: cells side by side, 16 points in from the sides, 10 above and below.
QHBoxLayout *zeilenLayout(QWidget *zeile, int abstand = 0);
DesignText *zelle(const QString &text, const QFont &schrift,
                  ThemeColor farbe = AppTheme::Colors::textPrimary());
// "3 von 5" above a table, or "–" while its list is not known.
QString zaehlerText(qsizetype gezeigt, std::optional<qint64> alle);
// Puts a new content into the page's scroll area, keeping the scroll position; the old
// content goes later, as its button may be the one that asked for this.
void inhaltErsetzen(QScrollArea *bereich, QWidget *neu);

// The error of a request that answers with a record, or none when it succeeded.
template <typename T>
QCoro::Task<std::optional<ToolsAPIFehler>> nurFehler(QCoro::Task<ToolsAPI::Ergebnis<T>> anfrage) {
  const auto ergebnis = co_await std::move(anfrage);
  if (ergebnis) co_return std::nullopt;
  co_return ergebnis.error();
}

inline const QString kGesperrt = QStringLiteral("Eine andere Änderung läuft gerade.");

} // namespace stammseite

// The page the staff and the locations sections fill: the header with the search, tables with
// the chips "Aktiv" and "Archiviert", and row actions for those who may change the records. It
// loads the first time it is shown; while nothing is loaded it shows the load's progress or
// error; one row action runs at a time, its row showing a spinner, and a success loads again.
class StammListenSeite : public ListenSeite {
  Q_OBJECT

public:
  const std::optional<QString> &ladeFehler() const { return m_ladeFehler; }
  std::optional<qint64> arbeitetAn() const { return m_arbeitetAn; }

Q_SIGNALS:
  // After every row action has ended, so tests and screen readers can follow.
  void aktionBeendet();

protected:
  // `oben`: the content stands at the top of the page; else the progress, error and
  // placeholder states take the page's whole height.
  StammListenSeite(ToolsAnmeldung &anmeldung, const QString &objektName, const QString &bereichName,
                   LadeTexte ladeTexte, bool oben, QWidget *parent);

  // Builds header and content, and both again whenever the sign-in changes.
  void einrichten();

  // The parts the page fills: the summary line, whether nothing is loaded yet, what stands in
  // place of the tables for someone without the right (nothing by default), and the tables.
  virtual KopfZusammenfassung zusammenfassungsZeile() const = 0;
  virtual bool nichtsGeladen() const = 0;
  virtual QWidget *ohneRecht() { return nullptr; }
  virtual QWidget *karten() = 0;
  void inhaltBauen() final;

  ToolsAnmeldung &anmeldung() const { return m_anmeldung; }
  ToolsAPI api() const;
  // Loads the page again, if it still exists.
  std::function<void()> neuLaden();
  // Opens a sheet of the page, which goes when it is closed.
  void blattOeffnen(QDialog *blatt);

  // After a failed load: the page shows the error (for a 403 `keineBerechtigung`, if given),
  // unless the refusal ended the session. Returns whether it shows it.
  bool ladenFehlgeschlagen(const ToolsAPIFehler &fehler, const QString &keineBerechtigung = {});
  void ladeFehlerLoeschen() { m_ladeFehler.reset(); }

  // The summary's two counts: the first in the primary colour, the second in the accent.
  static KopfZusammenfassung zweiZahlen(std::optional<qint64> erste, const QString &mitte,
                                        std::optional<qint64> zweite, const QString &ende);

  // The chips "Aktiv" and "Archiviert" with the card's text at the trailing end.
  QWidget *chipLeiste(bool archiv, const std::function<void(bool)> &waehlen,
                      const QString &text = {});
  // A borderless row button naming its record for screen readers; while a change runs it is
  // disabled and says why.
  TelmokarTextAction *zeilenKnopf(const QString &titel, const QString &datensatz,
                                  std::function<void()> aktion);
  // A row's actions side by side, or the spinner while its record `id` is changed.
  QWidget *aktionsZelle(qint64 id, const std::function<QList<QWidget *>()> &knoepfe, int abstand);

  // Runs a row's change of the record `id`: its row shows a spinner and the other rows' buttons
  // wait; a success loads the page again, a refusal goes to `abgelehnt`.
  QCoro::Task<> aendern(qint64 id, QCoro::Task<std::optional<ToolsAPIFehler>> anfrage,
                        std::function<void(const ToolsAPIFehler &)> abgelehnt);
  // Says in the alert "Änderung nicht möglich" why a change was refused (for a 403
  // `keineBerechtigung`), unless the refusal ended the session.
  void aenderungAbgelehnt(const ToolsAPIFehler &fehler, const QString &keineBerechtigung);
  // The alert "Änderung nicht möglich" with one button "OK".
  void aenderungNichtMoeglich(const QString &meldung);

private:
  ToolsAnmeldung &m_anmeldung;
  LadeTexte m_ladeTexte;
  bool m_oben;
  std::optional<QString> m_ladeFehler;
  std::optional<qint64> m_arbeitetAn;
};
