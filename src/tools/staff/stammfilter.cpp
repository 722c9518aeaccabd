/*
 * Stateless functions that decide what the staff and locations pages list, count and permit,
 * working only on the lists and session state the caller hands in. The three searches share one
 * template that trims the text and applies a match test for the type at hand. Permission checks
 * read a `StammRechte` snapshot, so it has to be taken again after the session state changes.
 */
#include "tools/staff/stammfilter.h"

#include "tools/model/fieldreader.h"

StammRechte StammRechte::aus(const ToolsAnmeldung::Zustand &zustand) {
  StammRechte rechte;
  // The account is tested before it is dereferenced below; without one the defaults stand, which
  // permit nothing.
  if (zustand.art != ToolsAnmeldung::Zustand::Art::angemeldet || !zustand.konto) return rechte;
  const ToolsKonto &konto = *zustand.konto;
  rechte.werkzeugeVerwalten = konto.rechte.werkzeugeVerwalten;
  rechte.rollenVerwalten = konto.rechte.rollenVerwalten;
  rechte.istFirma = konto.kontoTyp == QStringLiteral("firma");
  rechte.benutzerID = konto.benutzerID;
  return rechte;
}

namespace {

// A blank search returns the whole list before `passt` is called, so the match tests never see an
// empty text.
template <typename T, typename Passt>
QList<T> filtern(const QList<T> &eintraege, const QString &suche, Passt passt) {
  const QString text = ohneRandLeerzeichen(suche);
  if (text.isEmpty()) return eintraege;
  QList<T> treffer;
  for (const T &eintrag : eintraege)
    if (passt(eintrag, text)) treffer.append(eintrag);
  return treffer;
}

bool optionalEnthaelt(const std::optional<QString> &feld, const QString &text) {
  return feld && enthaeltOhneGrossKlein(*feld, text);
}

} // namespace

QList<ToolsZugang> gefilterteZugaenge(const QList<ToolsZugang> &zugaenge, const QString &suche) {
  return filtern(zugaenge, suche, [](const ToolsZugang &z, const QString &text) {
    return enthaeltOhneGrossKlein(z.anzeigeName(), text) || optionalEnthaelt(z.email, text);
  });
}

QList<Mitarbeiter> gefilterterStamm(const QList<Mitarbeiter> &stamm, const QString &suche) {
  return filtern(stamm, suche, [](const Mitarbeiter &m, const QString &text) {
    return enthaeltOhneGrossKlein(m.name, text) || optionalEnthaelt(m.personalnummer, text);
  });
}

QList<Standort> gefilterteStandorte(const QList<Standort> &standorte, const QString &suche) {
  return filtern(standorte, suche, [](const Standort &s, const QString &text) {
    return enthaeltOhneGrossKlein(s.name, text) || optionalEnthaelt(s.adresse, text) ||
           enthaeltOhneGrossKlein(standortart::titel(s.art), text);
  });
}

bool zugangAenderbar(const StammRechte &rechte, const ToolsZugang &zugang) {
  return rechte.rollenVerwalten && rechte.istFirma && zugang.istAenderbar(rechte.benutzerID);
}

// An overdue issue counts in both fields: if person 7 holds two of three open issues and one of
// those is overdue, the result is `ausgegeben` 2 and `ueberfaellig` 1.
AusgabenZahl ausgabenVon(const QList<Ausgabe> &offen, qint64 mitarbeiterID) {
  AusgabenZahl zahl;
  for (const Ausgabe &ausgabe : offen) {
    if (ausgabe.mitarbeiter.id != mitarbeiterID) continue;
    ++zahl.ausgegeben;
    if (ausgabe.ueberfaellig) ++zahl.ueberfaellig;
  }
  return zahl;
}

QList<Mitarbeiter> einladbareMitarbeiter(const QList<Mitarbeiter> &stamm) {
  QList<Mitarbeiter> angebot;
  for (const Mitarbeiter &m : stamm)
    if (m.mitLogin != true && m.aktiv != false) angebot.append(m);
  return angebot;
}

bool einladungVollstaendig(const QString &vorname, const QString &nachname, const QString &email) {
  return !ohneRandLeerzeichen(vorname).isEmpty() && !ohneRandLeerzeichen(nachname).isEmpty() &&
         email.contains(QLatin1Char('@')) && email.contains(QLatin1Char('.'));
}

// The empty test has to come before the dereference. For person 7, users linked to nobody or to 7
// stay, and one linked to 9 drops out.
QList<ToolsBenutzer> zuordenbareBenutzer(const QList<ToolsBenutzer> &benutzer, qint64 personID) {
  QList<ToolsBenutzer> angebot;
  for (const ToolsBenutzer &b : benutzer)
    if (!b.mitarbeiterID || *b.mitarbeiterID == personID) angebot.append(b);
  return angebot;
}

std::optional<qint64> verknuepfterBenutzer(const QList<ToolsBenutzer> &benutzer, qint64 personID) {
  // An empty `mitarbeiterID` never equals a number, so unlinked users are passed over without a
  // separate test; the first match wins.
  for (const ToolsBenutzer &b : benutzer)
    if (b.mitarbeiterID == personID) return b.id;
  return std::nullopt;
}

QString benutzerZeile(const ToolsBenutzer &benutzer) {
  if (!benutzer.email) return benutzer.name;
  return benutzer.name + QStringLiteral(" · ") + *benutzer.email;
}
