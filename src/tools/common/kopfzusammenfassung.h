#pragma once

#include <QColor>
#include <QString>
#include <optional>

class QLabel;

// The summary line under a Tools page's title: its counts bold, each in its own colour, the words
// between them in the secondary colour. A count the page does not know, because its list is
// still loading or failed to load, reads "–": never 0, which would state that there is none.
class KopfZusammenfassung {
public:
  KopfZusammenfassung &zahl(std::optional<qint64> anzahl, const QColor &farbe);
  KopfZusammenfassung &text(const QString &text);

  QString html() const;
  // The same without markup, as a screen reader says it.
  QString klartext() const { return m_klartext; }
  // Shows the line on `label` and names it for screen readers.
  void anzeigen(QLabel *label) const;

  static QString zahlText(std::optional<qint64> anzahl);

private:
  QString m_html;
  QString m_klartext;
};
