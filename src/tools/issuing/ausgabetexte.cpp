/*
 * Turns issue, return and case data into the German texts the interface shows: labels, due dates,
 * status chips, empty-list hints and success notices. The functions keep no state and work on
 * their arguments alone; those that depend on the current time take it as a parameter. Calendar
 * days are worked out in the server's time zone, so the day shown does not follow the zone of the
 * user's computer. Absent or unreadable values end in a dash, an empty optional or the raw text,
 * depending on the function.
 */
#include "tools/issuing/ausgabetexte.h"

#include "tools/model/serverdatum.h"

#include <QSet>
#include <QTimeZone>
#include <algorithm>

namespace ausgabetexte {

namespace {
const QString kStrich = QStringLiteral("–");
}

// Takes the raw text of the condition; both an absent value and one that werkzeugZustandAusText
// does not recognise read "–".
QString zustandLabel(const std::optional<QString> &roh) {
  if (!roh) return kStrich;
  const auto zustand = werkzeugZustandAusText(*roh);
  if (!zustand) return kStrich;
  switch (*zustand) {
  case WerkzeugZustand::neu:
    return QStringLiteral("Neu");
  case WerkzeugZustand::gut:
    return QStringLiteral("Gut");
  case WerkzeugZustand::gebraucht:
    return QStringLiteral("Gebraucht");
  case WerkzeugZustand::beschaedigt:
    return QStringLiteral("Beschädigt");
  case WerkzeugZustand::defekt:
    return QStringLiteral("Defekt");
  }
  return kStrich;
}

QString rueckgabeLabel(RueckgabeZustand zustand) {
  switch (zustand) {
  case RueckgabeZustand::einwandfrei:
    return QStringLiteral("Einwandfrei");
  case RueckgabeZustand::beschaedigt:
    return QStringLiteral("Beschädigt");
  case RueckgabeZustand::defekt:
    return QStringLiteral("Defekt");
  }
  return kStrich;
}

// A checked piece without a condition counts as missing, so the empty optional is a result of its
// own here and not a gap in the data.
QString kontrolleLabel(const KofferKontrolle &kontrolle) {
  return kontrolle.zustand ? rueckgabeLabel(*kontrolle.zustand) : QStringLiteral("Fehlt");
}

// The caller passes the plural ending because German needs it to match the sentence: "e" gives "3
// Werkzeuge", "en" after "mit" gives "3 Werkzeugen". Exactly 1 drops the ending, while 0 keeps it.
QString werkzeugAnzahl(qint64 n, const QString &endung) {
  return QString::number(n) + QStringLiteral(" Werkzeug") + (n == 1 ? QString() : endung);
}

// Noon lies far from both ends of the day, so a shift of a few hours between time zones still
// lands on the same date.
QDateTime mittagAm(const QDate &tag) {
  return QDateTime(tag, QTime(12, 0), serverZeitzone());
}

// Counts calendar days, not spans of 24 hours: from 23:50 on 4 March to 5 March is 1. Past due
// dates give negative numbers, and an invalid date on either side gives 0.
qint64 tageBis(const QDate &faellig, const QDateTime &jetzt) {
  const QDate heute = jetzt.toTimeZone(serverZeitzone()).date();
  if (!heute.isValid() || !faellig.isValid()) return 0;
  return heute.daysTo(faellig);
}

QString faelligText(const QDate &faellig, const QDateTime &jetzt) {
  const qint64 d = tageBis(faellig, jetzt);
  if (d == 1) return QStringLiteral("morgen fällig");
  if (d == 0) return QStringLiteral("heute fällig");
  if (d == -1) return QStringLiteral("seit 1 Tag überfällig");
  if (d < -1) return QStringLiteral("seit %1 Tagen überfällig").arg(-d);
  // Only 2 or more gets here, so the plural always fits: 5 reads "in 5 Tagen". Overdue days are
  // negated above, so -3 reads "seit 3 Tagen überfällig".
  return QStringLiteral("in %1 Tagen").arg(d);
}

std::optional<QDate> faelligTag(const std::optional<QString> &text) {
  const auto moment = serverDatum(text);
  if (!moment) return std::nullopt;
  // The zone is converted before the date is taken, as the day can differ: 23:30 UTC on 4 March is
  // already 5 March in a zone one hour ahead.
  return moment->toTimeZone(serverZeitzone()).date();
}

std::optional<QString> datumText(const std::optional<QString> &text) {
  const auto tag = faelligTag(text);
  if (!tag) return std::nullopt;
  return tag->toString(QStringLiteral("dd.MM.yyyy"));
}

QString zeitpunktText(const QString &text) {
  const auto moment = serverZeitpunkt(text);
  // Text that cannot be read as a point in time is shown unchanged, whereas datumText returns
  // nothing in that case.
  if (!moment) return text;
  return anzeigeText(*moment, QStringLiteral("dd.MM.yyyy, HH:mm"));
}

// The condition is always present and the other parts join only when set, for example "Zustand:
// Gut · aus Koffer".
QString detailZeile(const Ausgabe &ausgabe) {
  QStringList teile{QStringLiteral("Zustand: ") + zustandLabel(ausgabe.zustandAusgabe)};
  if (ausgabe.kofferAusgabeID) teile << QStringLiteral("aus Koffer");
  if (ausgabe.notizAusgabe) teile << *ausgabe.notizAusgabe;
  return teile.join(QStringLiteral(" · "));
}

StatusText status(const Ausgabe &ausgabe) {
  switch (ausgabe.status) {
  case Ausgabe::Status::offen:
    // The order decides: an open issue that is both reported missing and overdue shows "Fehlt".
    // Once an issue is returned or cancelled, neither flag is looked at.
    if (ausgabe.fehltGemeldetAm) return {QStringLiteral("Fehlt"), Farbe::rot};
    if (ausgabe.ueberfaellig) return {QStringLiteral("Überfällig"), Farbe::rot};
    return {QStringLiteral("Ausgegeben"), Farbe::akzent};
  case Ausgabe::Status::zurueckgegeben:
    return {QStringLiteral("Zurückgegeben"), Farbe::gruen};
  case Ausgabe::Status::storniert:
    return {QStringLiteral("Storniert"), Farbe::sekundaer};
  }
  return {kStrich, Farbe::sekundaer};
}

QString teileOffenText(const AusgegebenerKoffer &koffer) {
  // While nothing has come back the plain count is enough, as in "5 Werkzeuge"; after a partial
  // return it reads "2 von 5 offen".
  if (koffer.werkzeugeOffen == koffer.werkzeugeGesamt)
    return werkzeugAnzahl(koffer.werkzeugeOffen, QStringLiteral("e"));
  return QStringLiteral("%1 von %2 offen").arg(koffer.werkzeugeOffen).arg(koffer.werkzeugeGesamt);
}

// Matches when the tool name, the employee name or the personnel number contains the trimmed text,
// ignoring case. A blank search returns the whole list, and the order of the input is kept.
QList<Ausgabe> angezeigteAusgaben(const QList<Ausgabe> &ausgaben, const QString &suche) {
  const QString text = suche.trimmed();
  if (text.isEmpty()) return ausgaben;
  QList<Ausgabe> treffer;
  for (const Ausgabe &a : ausgaben) {
    const bool passt = a.werkzeug.name.contains(text, Qt::CaseInsensitive) ||
                       a.mitarbeiter.name.contains(text, Qt::CaseInsensitive) ||
                       (a.mitarbeiter.personalnummer &&
                        a.mitarbeiter.personalnummer->contains(text, Qt::CaseInsensitive));
    if (passt) treffer << a;
  }
  return treffer;
}

QList<MitarbeiterOption> mitarbeiterOptionen(const QList<Mitarbeiter> &mitarbeiter,
                                             const QList<Ausgabe> &offene,
                                             const QList<Ausgabe> &ausgaben) {
  QList<MitarbeiterOption> optionen;
  // A loaded employee list is used as it stands, in its own order. Only without one are the
  // options gathered from the issues, which can offer just the people who appear there.
  if (!mitarbeiter.isEmpty()) {
    for (const Mitarbeiter &m : mitarbeiter)
      optionen << MitarbeiterOption{m.id, m.name};
    return optionen;
  }
  QSet<qint64> gesehen;
  // Open issues go first, so for an employee found in both lists the name from the open issue is
  // the one kept.
  for (const QList<Ausgabe> *liste : {&offene, &ausgaben})
    for (const Ausgabe &a : *liste)
      if (!gesehen.contains(a.mitarbeiter.id)) {
        gesehen.insert(a.mitarbeiter.id);
        optionen << MitarbeiterOption{a.mitarbeiter.id, a.mitarbeiter.name};
      }
  // Plain code points, case-sensitive: QString's operator< compares UTF-16 units, which for
  // names outside the astral planes is the same order.
  std::stable_sort(optionen.begin(), optionen.end(),
                   [](const MitarbeiterOption &a, const MitarbeiterOption &b) {
                     // Capitals sort before small letters, so "Zeh" comes before "anna" (90
                     // against 97). Equal names stay in the order they were found, because the
                     // sort is stable.
                     return a.second.toUcs4() < b.second.toUcs4();
                   });
  return optionen;
}

QString leerTitel(AusgabeFilter filter) {
  switch (filter) {
  case AusgabeFilter::offen:
    return QStringLiteral("Keine offenen Ausgaben");
  case AusgabeFilter::ueberfaellig:
    return QStringLiteral("Nichts überfällig");
  case AusgabeFilter::abgeschlossen:
    return QStringLiteral("Keine abgeschlossenen Ausgaben");
  case AusgabeFilter::alle:
    return QStringLiteral("Noch keine Ausgaben");
  }
  return {};
}

// The first reason that applies wins: search, then employee filter, then the user's rights. Blanks
// alone do not count as a search, but a real one is quoted exactly as typed.
QString leerText(const QString &suche, bool mitarbeiterGewaehlt, bool darfVerwalten) {
  if (!suche.trimmed().isEmpty())
    return QStringLiteral("Kein Treffer für „") + suche + QStringLiteral("“.");
  if (mitarbeiterGewaehlt)
    return QStringLiteral("Für diesen Mitarbeiter gibt es hier keine Einträge.");
  if (darfVerwalten)
    return QStringLiteral("Über „Werkzeug ausgeben“ ein Werkzeug an einen Mitarbeiter übergeben.");
  return QStringLiteral("Hier erscheinen Werkzeuge, die an dich ausgegeben sind.");
}

QString werkzeugAusgegeben(const Ausgabe &ausgabe) {
  return ausgabe.werkzeug.name + QStringLiteral(" an ") + ausgabe.mitarbeiter.name +
         QStringLiteral(" ausgegeben.");
}

QString kofferAusgegeben(const KofferAusgabeErgebnis &ergebnis) {
  const KofferAusgabe &ka = ergebnis.kofferAusgabe;
  QString text = ka.koffer.name + QStringLiteral(" mit ") +
                 werkzeugAnzahl(ka.werkzeuge.size(), QStringLiteral("en")) +
                 QStringLiteral(" an ") + ka.mitarbeiter.name + QStringLiteral(" ausgegeben.");
  // Archived tools left out of the case are named in a second sentence, so a partly issued case
  // does not look complete.
  if (!ergebnis.nichtAusgegeben.isEmpty()) {
    QStringList namen;
    for (const auto &n : ergebnis.nichtAusgegeben)
      namen << n.name;
    text += QStringLiteral(" Nicht ausgegeben (archiviert): ") + namen.join(QStringLiteral(", ")) +
            QStringLiteral(".");
  }
  return text;
}

QString kofferZurueckgenommen(const AusgegebenerKoffer &koffer,
                              const KofferRueckgabeErgebnis &ergebnis) {
  // The sentence stays open until the return adds the full stop, so missing pieces can still be
  // appended: "Kiste von Anna zurückgenommen: 4 Werkzeuge zurück, 1 fehlt (bleibt ausgegeben):
  // Hammer."
  QString text = koffer.koffer.name + QStringLiteral(" von ") + koffer.mitarbeiter.name +
                 QStringLiteral(" zurückgenommen: ") +
                 werkzeugAnzahl(ergebnis.zurueckgegeben, QStringLiteral("e")) +
                 QStringLiteral(" zurück");
  if (!ergebnis.fehlend.isEmpty()) {
    QStringList namen;
    for (const auto &f : ergebnis.fehlend)
      namen << f.name;
    text += QStringLiteral(", ") + QString::number(ergebnis.fehlend.size()) +
            QStringLiteral(" fehlt (bleibt ausgegeben): ") + namen.join(QStringLiteral(", "));
  }
  return text + QStringLiteral(".");
}

QString werkzeugZurueckgenommen(const Ausgabe &ausgabe) {
  return ausgabe.werkzeug.name + QStringLiteral(" von ") + ausgabe.mitarbeiter.name +
         QStringLiteral(" zurückgenommen (") + zustandLabel(ausgabe.zustandRueckgabe) +
         QStringLiteral(").");
}

QString personText(const QString &name, const std::optional<QString> &personalnummer) {
  return personalnummer ? name + QStringLiteral(" · ") + *personalnummer : name;
}

} // namespace ausgabetexte
