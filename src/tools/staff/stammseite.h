#pragma once

#include "designkit/apptheme.h"
#include "designkit/buttons.h"

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QWidget;
class DesignText;
class TelmokarTextAction;

// A table row that opens something: a button over the whole row (so screen readers read it as
// one), reacting to a click, and to Return, Enter or Space when it has the focus, which it
// shows.
class KlickZeile : public QAbstractButton {
  Q_OBJECT

public:
  KlickZeile(const QString &name, const QString &hinweis, std::function<void()> oeffnen,
             QWidget *parent = nullptr);
  void oeffnen();

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  std::function<void()> m_oeffnen;
  bool m_hover = false;
};

// Pieces shared by the staff and locations pages.
namespace stammseite {

// A table card's rows with dividers between them, or `leer` when there are none.
QWidget *zeilenListe(const QList<QWidget *> &zeilen, QWidget *leer);
// The placeholder text of an empty table card.
QWidget *leerText(const QString &text, int mindestHoehe);
// A table row: cells side by side, 16 points in from the sides, 10 above and below.
QHBoxLayout *zeilenLayout(QWidget *zeile, int abstand = 0);
DesignText *zelle(const QString &text, const QFont &schrift,
                  ThemeColor farbe = AppTheme::Colors::textPrimary());
// The chips "Aktiv" and "Archiviert" with the band's text at the trailing end.
QWidget *chipLeiste(bool archiv, const std::function<void(bool)> &waehlen,
                    const QString &text = {});
// A borderless row button naming its record for screen readers; a blocked one says why.
TelmokarTextAction *zeilenKnopf(const QString &titel, const QString &datensatz,
                                std::function<void()> aktion, bool gesperrt);
// The header summary: two semibold counts, the second in the accent colour. A count that is not
// known (its list still loading or failed) reads "–".
QLabel *zusammenfassung();
void zusammenfassungSetzen(QLabel *label, std::optional<qint64> erste, const QString &mitte,
                           std::optional<qint64> zweite, const QString &ende);
// "3 von 5" above a table, or "–" while its list is not known.
QString zaehlerText(qsizetype gezeigt, std::optional<qint64> alle);
// Puts a new content into the page's scroll area, keeping the scroll position; the old
// content goes later, as its button may be the one that asked for this.
void inhaltErsetzen(QScrollArea *bereich, QWidget *neu);
// The alert "Änderung nicht möglich" with one button "OK".
void aenderungNichtMoeglich(QWidget *seite, const QString &meldung);

inline const QString kGesperrt = QStringLiteral("Eine andere Änderung läuft gerade.");

} // namespace stammseite
