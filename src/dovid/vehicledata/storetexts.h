/*
 * Builds German sentences for failed requests, unreadable answers and rejected files; the ones
 * with a parameter insert a status code or set a label in front.
 */
#pragma once

#include <QString>

// The texts that several vehicle store operations share.
namespace vehicledata::texts {

inline QString invalidResponse() {
  return QStringLiteral("Der Server hat ungültig geantwortet.");
}
inline QString unreachable() {
  return QStringLiteral("Der TELMOKAR Server ist nicht erreichbar.");
}
inline QString statusText(int status) {
  return QStringLiteral("Der Server antwortete mit Status %1.").arg(status);
}
inline QString serverError(int status) {
  return QStringLiteral("Serverfehler %1.").arg(status);
}
inline QString unreadableAnswer() {
  return QStringLiteral("Die Antwort des NAS konnte nicht gelesen werden.");
}
inline QString emptyFile() {
  return QStringLiteral("Die ausgewählte Datei ist leer.");
}
// The label opens the sentence, so "Das Dokument" gives "Das Dokument darf höchstens 15 MB groß
// sein.".
inline QString tooLarge(const QString &label) {
  return label + QStringLiteral(" darf höchstens 15 MB groß sein.");
}

} // namespace vehicledata::texts
