/*
 * Builds the summary line twice in step: each piece is appended once as markup and once as plain
 * text, so what the label shows and what a screen reader says stay alike.
 */
#include "tools/common/kopfzusammenfassung.h"

#include "designkit/apptheme.h"
#include "designkit/knowncount.h"

#include <QLabel>

KopfZusammenfassung &KopfZusammenfassung::zahl(std::optional<qint64> anzahl, const QColor &farbe) {
  const QString text = zahlText(anzahl);
  m_html +=
      QStringLiteral("<span style=\"font-weight:600; color:%1\">%2</span>").arg(farbe.name(), text);
  m_klartext += text;
  return *this;
}

KopfZusammenfassung &KopfZusammenfassung::text(const QString &text) {
  // Escaped for the markup only; the plain text is read out and must keep "&" as "&".
  m_html += text.toHtmlEscaped();
  m_klartext += text;
  return *this;
}

QString KopfZusammenfassung::html() const {
  // Both values go in by one arg() call, so a "%1" in the collected text is not taken for a
  // placeholder.
  return QStringLiteral("<span style=\"color:%1\">%2</span>")
      .arg(AppTheme::Colors::secondary().color().name(), m_html);
}

void KopfZusammenfassung::anzeigen(QLabel *label) const {
  label->setText(html());
  label->setAccessibleName(m_klartext);
}

QString KopfZusammenfassung::zahlText(std::optional<qint64> anzahl) {
  return countText(anzahl);
}
