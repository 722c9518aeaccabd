#pragma once

#include "tools/model/ausgabe.h"
#include "tools/model/kofferausgabe.h"
#include "tools/model/rueckgabe.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// The texts of the issue and return pages, kept apart from the widgets so that their rules
// (counts, endings, relative days, search) can be checked on their own.
namespace ausgabetexte {

// "Neu" … "Defekt" of a stored condition text; "–" for none or an unknown one.
QString zustandLabel(const std::optional<QString> &roh);
// "Einwandfrei", "Beschädigt", "Defekt".
QString rueckgabeLabel(RueckgabeZustand zustand);
// "Einwandfrei" … "Fehlt" of a case-return result.
QString kontrolleLabel(const KofferKontrolle &kontrolle);

// "<n> Werkzeug" with `endung` appended unless n is 1.
QString werkzeugAnzahl(qint64 n, const QString &endung);

// Noon of `tag` in the service's zone: its service day is `tag` on a machine in any zone.
QDateTime mittagAm(const QDate &tag);

// Calendar days in the service's zone from `jetzt`'s day to the due day.
qint64 tageBis(const QDate &faellig, const QDateTime &jetzt);
// "heute fällig", "morgen fällig", "in <d> Tagen", "seit 1 Tag überfällig", …
QString faelligText(const QDate &faellig, const QDateTime &jetzt);
// The due day of a service date text, none when it does not read.
std::optional<QDate> faelligTag(const std::optional<QString> &text);
// "dd.MM.yyyy" of a readable service date.
std::optional<QString> datumText(const std::optional<QString> &text);
// An issue time as "dd.MM.yyyy, HH:mm"; the text unchanged when it does not read.
QString zeitpunktText(const QString &text);

// "Zustand: Gut · aus Koffer · <remark>".
QString detailZeile(const Ausgabe &ausgabe);

enum class Farbe { rot, akzent, gruen, orange, sekundaer };
struct StatusText {
  QString text;
  Farbe farbe;
  bool operator==(const StatusText &) const = default;
};
StatusText status(const Ausgabe &ausgabe);

// "<n> Werkzeug(e)" when every tool is still out, else "<offen> von <gesamt> offen".
QString teileOffenText(const AusgegebenerKoffer &koffer);

// The issues whose tool, employee or staff number contains the trimmed search, in order.
QList<Ausgabe> angezeigteAusgaben(const QList<Ausgabe> &ausgaben, const QString &suche);

using MitarbeiterOption = QPair<qint64, QString>;
// The staff list, or while it is empty the employees of the loaded issues, each once, sorted
// by name in plain code-point order.
QList<MitarbeiterOption> mitarbeiterOptionen(const QList<Mitarbeiter> &mitarbeiter,
                                             const QList<Ausgabe> &offene,
                                             const QList<Ausgabe> &ausgaben);

QString leerTitel(AusgabeFilter filter);
QString leerText(const QString &suche, bool mitarbeiterGewaehlt, bool darfVerwalten);

// The notices after a successful dialog.
QString werkzeugAusgegeben(const Ausgabe &ausgabe);
QString kofferAusgegeben(const KofferAusgabeErgebnis &ergebnis);
QString kofferZurueckgenommen(const AusgegebenerKoffer &koffer,
                              const KofferRueckgabeErgebnis &ergebnis);
QString werkzeugZurueckgenommen(const Ausgabe &ausgabe);

// "<name> · <number>" when a staff number is there.
QString personText(const QString &name, const std::optional<QString> &personalnummer);

} // namespace ausgabetexte
