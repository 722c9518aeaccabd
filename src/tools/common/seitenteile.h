#pragma once

#include "designkit/apptheme.h"

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class DesignText;
class MacSeitenkopf;
class QHBoxLayout;
class QPushButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class TelmokarButton;
class TelmokarEmptyState;

// The parts the Tools list pages and their detail pages build their tables, headers and action
// bars from.

// A one-pixel divider, indented at the leading edge by `einzug`.
QWidget *trennlinie(int einzug);

// A plain-text label in `font` and `farbe`, named by its text for screen readers.
QLabel *beschriftung(const QString &inhalt, const QFont &font, const ThemeColor &farbe);

// The one-line text of a table cell in `font` and `farbe`: cut with "…" when its column is too
// narrow, read by screen readers as the whole text.
DesignText *zellenText(const QString &inhalt, const QFont &font, const ThemeColor &farbe);

// A table cell of several lines, `zeilen` one under the other, 2 apart.
QWidget *zellenStapel(const QList<QWidget *> &zeilen);

// The coloured-dot status of a table row, at the leading edge of its cell.
QWidget *statusZelle(const QString &text, ThemeColor farbe);

// The filter chips above a table, at the leading edge, wrapping onto further rows where the
// page is too narrow for them, with a divider below them; `ende`, if given, stands at the
// trailing end.
QWidget *filterChipLeiste(const QList<QWidget *> &chips, QWidget *ende = nullptr);

// The chips "Aktiv" and "Archiviert" of a list that shows one or the other; `waehlen` gets
// whether the archived records were chosen.
QList<QWidget *> archivChips(bool archiv, const std::function<void(bool)> &waehlen);

// The rows of a table card one under the other, a divider indented by 16 between two; without
// rows, `leer` (if given) in their place.
QWidget *tabellenZeilen(const QList<QWidget *> &zeilen, QWidget *leer = nullptr);

// A centred note in the secondary colour where a table has no rows, at least `hoehe` high.
DesignText *mittigerHinweis(const QString &text, int hoehe);

// What a list shows when its load failed and nothing is there to show: the title, the error and
// "Erneut laden", at least `hoehe` high.
TelmokarEmptyState *ladeFehlerZustand(const QString &titel, const QString &fehler,
                                      std::function<void()> neuLaden, int hoehe = 300);

// The header of a list page with a search field. The search field shows `suchText` and hands
// each edit to `suchen`; refresh runs `laden`. None of them runs once `seite` is gone.
struct ListenKopf {
  QString titel;
  QWidget *zusammenfassung = nullptr;
  QString suchHinweis;
  // What a screen reader calls the search field.
  QString suchName;
  QList<QWidget *> aktionen;
};
MacSeitenkopf *listenKopf(QObject *seite, const ListenKopf &kopf, std::function<QString()> suchText,
                          std::function<void(const QString &)> suchen, std::function<void()> laden);

// Puts a page's new header or action bar in place of `alt`, or on top of the page's column when
// there was none; without `neu` the old one just goes. It goes later, as its button may be the
// one whose click asked for the new one.
void kopfEinsetzen(QVBoxLayout *spalte, QWidget *alt, QWidget *neu);

// A secondary button of a detail page's action bar, named by its title.
TelmokarButton *aktionsKnopf(const QString &titel, const QString &symbol,
                             std::function<void()> aktion);
// Disables `button` while `gesperrt`, and then says why.
void sperren(QPushButton *button, bool gesperrt, const QString &warum);
// A record's name in German quotation marks, as the alerts name it.
QString zitiert(const QString &name);

// Adds `zelle` to a table row in its column's width (as `spaltenBreite` does for the heading).
// Unless it is the row's last column, a gap at its trailing edge keeps a long text, which ends
// in "…", apart from the next column. Returns the frame that holds the cell.
QWidget *tabellenSpalte(QHBoxLayout *row, QWidget *zelle, std::optional<double> breite,
                        bool letzte = false);
// The gap between a cell's text and the next column.
constexpr int kSpaltenAbstand = 12;

// Sets up the scroll area of a list page: frameless on the page's background, its content as
// wide as the page, named `name`. It is no Tab stop of its own (the rows are), so the keyboard
// never lands on an element that shows and says nothing.
void listenRollbereich(QScrollArea *scroll, const QString &name);

// Puts new content into a page's scroll area; the old content goes later, for the same reason.
void inhaltTauschen(QScrollArea *scroll, QWidget *neu);

// A table row that opens something: a button over the whole row, its cells side by side, hover
// and focus drawn, and at the end an optional arrow. Space, Return and Enter open it. A subclass
// adds its cells with `spalte`, then calls `abschliessen`.
class ListenZeile : public QAbstractButton {
protected:
  explicit ListenZeile(const QString &objektName, QWidget *parent = nullptr);

  QHBoxLayout *zellen() const { return m_zellen; }
  void spalte(QWidget *zelle, std::optional<double> breite);
  // Adds the arrow column if asked; the cells leave every click to the row.
  void abschliessen(bool pfeil);

  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  // Return and Enter open the row as Space does.
  void keyPressEvent(QKeyEvent *event) override;

private:
  QHBoxLayout *m_zellen;
  QWidget *m_letzteSpalte = nullptr;
  QWidget *m_pfeil = nullptr;
};
