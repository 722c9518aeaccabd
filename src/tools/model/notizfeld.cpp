/*
 * Measures and sends a note in its trimmed form, so both functions judge the same text.
 */
#include "tools/model/notizfeld.h"

#include "tools/model/fieldreader.h"

bool notizZuLang(const QString &notiz) {
  return sichtbareZeichen(getrimmt(notiz)) > 500;
}

void notizEinfuegen(QJsonObject &body, const QString &notiz) {
  const QString bemerkung = getrimmt(notiz);
  if (!bemerkung.isEmpty()) body.insert(QStringLiteral("notiz"), bemerkung);
}
