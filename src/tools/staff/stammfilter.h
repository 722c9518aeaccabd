#pragma once

#include "tools/client/toolsanmeldung.h"
#include "tools/model/ausgabe.h"
#include "tools/model/kontodaten.h"
#include "tools/model/standort.h"

#include <QList>
#include <QString>
#include <optional>

// What the signed-in session may do on the staff and locations pages; all false while not
// signed in.
struct StammRechte {
  bool werkzeugeVerwalten = false;
  bool rollenVerwalten = false;
  bool istFirma = false;
  std::optional<qint64> benutzerID;

  static StammRechte aus(const ToolsAnmeldung::Zustand &zustand);
};

// Searches of the loaded lists: the text is trimmed of spaces and tabs, letter case is ignored,
// the order stays. An access matches by name or e-mail, a person by name or personnel number,
// a location by name, address or the label of its kind.
QList<ToolsZugang> gefilterteZugaenge(const QList<ToolsZugang> &zugaenge, const QString &suche);
QList<Mitarbeiter> gefilterterStamm(const QList<Mitarbeiter> &stamm, const QString &suche);
QList<Standort> gefilterteStandorte(const QList<Standort> &standorte, const QString &suche);

// Whether the session may change the role of an access or remove it: never one's own access,
// never the owner's, only in a company account and with the right to manage roles.
bool zugangAenderbar(const StammRechte &rechte, const ToolsZugang &zugang);

// How many tools a person holds, and how many of them the service reports overdue.
struct AusgabenZahl {
  int ausgegeben = 0;
  int ueberfaellig = 0;
};
AusgabenZahl ausgabenVon(const QList<Ausgabe> &offen, qint64 mitarbeiterID);

// The staff records an invitation can be tied to: active ones without an app access.
QList<Mitarbeiter> einladbareMitarbeiter(const QList<Mitarbeiter> &stamm);
// First and last name hold more than spaces and tabs, the e-mail has "@" and ".".
bool einladungVollstaendig(const QString &vorname, const QString &nachname, const QString &email);

// The app users a person can be linked to: unlinked ones and the person's own.
QList<ToolsBenutzer> zuordenbareBenutzer(const QList<ToolsBenutzer> &benutzer, qint64 personID);
// The user the person is linked to, if any.
std::optional<qint64> verknuepfterBenutzer(const QList<ToolsBenutzer> &benutzer, qint64 personID);
// "<name> · <email>", or the name alone when the user has no e-mail address.
QString benutzerZeile(const ToolsBenutzer &benutzer);
