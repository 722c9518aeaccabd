/*
 * Builds the dashboard's display texts, figures and warnings from one service answer and routes
 * tile clicks to sections. dashboardDatenLaden() awaits the answer and hands it to
 * dashboardDatenBauen(), which fills tiles, warnings and activities in that order and takes each
 * activity's wording from the small text functions above it. Those functions match on the
 * service's keys and fall back to a default for an unknown key instead of failing. Clicks go
 * through kennzahlOeffnen(), which looks up a tile by its title, so the titles set here are lookup
 * keys too.
 */
#include "tools/shell/dashboarddatenbau.h"

#include "designkit/windownotifications.h"
#include "tools/model/serverdatum.h"

using Hinweis = DashboardDaten::Hinweis;

namespace {

const QString kTrenner = QStringLiteral(" · ");

QString zahl(qint64 n) {
  return QString::number(n);
}

// A condition key outside the table shows as "–", so the raw key does not reach the screen.
QString zustandLabel(const QString &info) {
  static const QHash<QString, QString> labels{
      {QStringLiteral("neu"), QStringLiteral("Neu")},
      {QStringLiteral("gut"), QStringLiteral("Gut")},
      {QStringLiteral("gebraucht"), QStringLiteral("Gebraucht")},
      {QStringLiteral("beschaedigt"), QStringLiteral("Beschädigt")},
      {QStringLiteral("defekt"), QStringLiteral("Defekt")},
  };
  return labels.value(info, QStringLiteral("–"));
}

// Cancelled issues and damage reports stand out; every other kind, an unknown one included, stays
// neutral.
Hinweis aktivitaetHinweis(const QString &art) {
  if (art == QStringLiteral("storno") || art == QStringLiteral("schaden")) return Hinweis::achtung;
  return Hinweis::neutral;
}

} // namespace

// Only a missing objekt becomes "Werkzeug"; a present but empty one stays empty. With objekt
// "Bohrer", storno gives "Ausgabe von Bohrer storniert", and an unknown art gives just "Bohrer".
QString aktivitaetTitel(const ToolsDashboardAntwort::Aktivitaet &aktivitaet) {
  const QString objekt = aktivitaet.objekt.value_or(QStringLiteral("Werkzeug"));
  const QString &art = aktivitaet.art;
  if (art == QStringLiteral("ausgabe")) return objekt + QStringLiteral(" ausgegeben");
  if (art == QStringLiteral("rueckgabe")) return objekt + QStringLiteral(" zurückgegeben");
  if (art == QStringLiteral("storno"))
    return QStringLiteral("Ausgabe von ") + objekt + QStringLiteral(" storniert");
  if (art == QStringLiteral("schaden"))
    return QStringLiteral("Schaden an ") + objekt + QStringLiteral(" gemeldet");
  if (art == QStringLiteral("pruefung")) return objekt + QStringLiteral(" geprüft");
  return objekt;
}

QString aktivitaetSymbol(const ToolsDashboardAntwort::Aktivitaet &aktivitaet) {
  static const QHash<QString, QString> symbole{
      {QStringLiteral("ausgabe"), QStringLiteral("arrow.up.forward.circle")},
      {QStringLiteral("rueckgabe"), QStringLiteral("arrow.down.backward.circle")},
      {QStringLiteral("storno"), QStringLiteral("xmark.circle")},
      {QStringLiteral("schaden"), QStringLiteral("exclamationmark.triangle")},
      {QStringLiteral("pruefung"), QStringLiteral("checkmark.seal")},
  };
  return symbole.value(aktivitaet.art, QStringLiteral("circle"));
}

// The meaning of info depends on art: a condition key for rueckgabe, a result key for pruefung,
// and text shown as it came for all other kinds. A return with info "gut" gives "Zustand: Gut".
std::optional<QString> aktivitaetDetail(const ToolsDashboardAntwort::Aktivitaet &aktivitaet) {
  if (!aktivitaet.info) return std::nullopt;
  const QString &info = *aktivitaet.info;
  if (aktivitaet.art == QStringLiteral("rueckgabe"))
    return QStringLiteral("Zustand: ") + zustandLabel(info);
  if (aktivitaet.art == QStringLiteral("pruefung")) {
    if (info == QStringLiteral("ok")) return QStringLiteral("bestanden");
    if (info == QStringLiteral("maengel")) return QStringLiteral("mit Mängeln");
    // Every result other than ok and maengel reads as failed, an unknown key included, so a
    // further passing result needs its own line above this one.
    return QStringLiteral("nicht bestanden");
  }
  return info;
}

// Empty parts are dropped before joining, so the separator appears only between two real parts: a
// return in condition "gut" without a person gives "Zustand: Gut", with nothing in front.
QString aktivitaetZeile(const ToolsDashboardAntwort::Aktivitaet &aktivitaet) {
  QStringList teile;
  if (aktivitaet.person && !aktivitaet.person->isEmpty()) teile.append(*aktivitaet.person);
  if (const auto detail = aktivitaetDetail(aktivitaet); detail && !detail->isEmpty())
    teile.append(*detail);
  return teile.join(kTrenner);
}

DashboardDaten dashboardDatenBauen(const ToolsDashboardAntwort &antwort, bool privat) {
  const ToolsDashboardAntwort::Kennzahlen &k = antwort.kennzahlen;
  // Two counts of the service never come near the range; saturate rather than wrap if they do.
  qint64 pruefungen = 0;
  if (__builtin_add_overflow(k.pruefungenUeberfaellig, k.pruefungenBald, &pruefungen))
    pruefungen = std::numeric_limits<qint64>::max();

  DashboardDaten daten;
  daten.privat = privat;
  // The title doubles as the key into kennzahlBereiche(). A title changed here but not in that
  // table leaves a tile whose click does nothing.
  daten.kennzahlen.append({privat ? QStringLiteral("Werkzeuge") : QStringLiteral("Bestand"),
                           k.werkzeuge, QStringLiteral("Werkzeuge"),
                           QStringLiteral("aktiv · ") + zahl(k.koffer) + QStringLiteral(" Koffer"),
                           Hinweis::neutral});
  // Private accounts get three tiles, the others four, so a tile's position does not identify it.
  if (!privat)
    daten.kennzahlen.append(
        {QStringLiteral("Ausgegeben"), k.ausgegeben, QStringLiteral("Werkzeuge"),
         k.ueberfaellig >= 1
             ? QStringLiteral("davon ") + zahl(k.ueberfaellig) + QStringLiteral(" überfällig")
             : QStringLiteral("keine überfällig"),
         k.ueberfaellig >= 1 ? Hinweis::achtung : Hinweis::neutral});
  // The tile counts overdue and upcoming checks together, while the detail names only the overdue
  // ones. With 2 overdue and 3 upcoming it shows 5, "2 überfällig" and kritisch; with 0 and 3 it
  // shows 3 and achtung; with 0 and 0 it shows gut.
  daten.kennzahlen.append({QStringLiteral("Prüfungen"), pruefungen, QStringLiteral("fällig"),
                           k.pruefungenUeberfaellig >= 1
                               ? zahl(k.pruefungenUeberfaellig) + QStringLiteral(" überfällig")
                               : QStringLiteral("in den nächsten Tagen"),
                           k.pruefungenUeberfaellig >= 1 ? Hinweis::kritisch
                           : pruefungen >= 1             ? Hinweis::achtung
                                                         : Hinweis::gut});
  daten.kennzahlen.append({QStringLiteral("Schäden"), k.schaedenOffen, QStringLiteral("offen"),
                           QStringLiteral("offen oder in Bearbeitung"),
                           k.schaedenOffen >= 1 ? Hinweis::achtung : Hinweis::gut});

  // Each kind of warning keeps its own number whether or not the others are present: with only
  // open damages the list holds a single entry numbered 4. The tests do not look at privat.
  QList<DashboardDaten::Warnung> warnungen;
  if (k.ueberfaellig >= 1)
    warnungen.append({1, QStringLiteral("Rückgabe überfällig"),
                      zahl(k.ueberfaellig) + QStringLiteral(" Werkzeug(e)"),
                      QStringLiteral("jetzt"), Hinweis::kritisch});
  if (k.pruefungenUeberfaellig >= 1)
    warnungen.append({2, QStringLiteral("Prüfung überfällig"),
                      zahl(k.pruefungenUeberfaellig) + QStringLiteral(" Plan/Pläne"),
                      QStringLiteral("jetzt"), Hinweis::kritisch});
  if (k.pruefungenBald >= 1)
    warnungen.append({3, QStringLiteral("Prüfung bald fällig"),
                      zahl(k.pruefungenBald) + QStringLiteral(" Plan/Pläne"),
                      QStringLiteral("demnächst"), Hinweis::achtung});
  if (k.schaedenOffen >= 1)
    warnungen.append({4, QStringLiteral("Offene Schäden"),
                      zahl(k.schaedenOffen) + QStringLiteral(" Meldung(en)"),
                      QStringLiteral("offen"), Hinweis::achtung});
  daten.warnungen = warnungen;

  QList<DashboardDaten::Aktivitaet> aktivitaeten;
  for (int i = 0; i < antwort.aktivitaeten.size(); ++i) {
    const ToolsDashboardAntwort::Aktivitaet &e = antwort.aktivitaeten.at(i);
    // The entry's position in the answer serves as its number, starting at 0, so the service's
    // order is kept.
    aktivitaeten.append({i, zeitpunktAnzeige(e.zeit), aktivitaetTitel(e), aktivitaetZeile(e),
                         aktivitaetSymbol(e), aktivitaetHinweis(e.art)});
  }
  daten.aktivitaeten = aktivitaeten;
  return daten;
}

// The api is taken by value because the coroutine keeps its parameters in its own frame; a
// reference could dangle once the caller has gone on during the await.
QCoro::Task<ToolsAPI::Ergebnis<DashboardDaten>> dashboardDatenLaden(ToolsAPI api, bool privat) {
  const auto antwort = co_await api.dashboard();
  if (!antwort) co_return std::unexpected(antwort.error());
  co_return dashboardDatenBauen(*antwort, privat);
}

const QHash<QString, ToolsBereich> &kennzahlBereiche() {
  static const QHash<QString, ToolsBereich> tabelle{
      {QStringLiteral("Bestand"), ToolsBereich::werkzeuge},
      {QStringLiteral("Werkzeuge"), ToolsBereich::werkzeuge},
      {QStringLiteral("Ausgegeben"), ToolsBereich::ausgabe},
      {QStringLiteral("Überfällig"), ToolsBereich::ausgabe},
      {QStringLiteral("Prüfungen"), ToolsBereich::wartung},
      {QStringLiteral("Schäden"), ToolsBereich::schaeden},
      {QStringLiteral("Ohne Beacon"), ToolsBereich::beacons},
  };
  return tabelle;
}

void toolsBereichOeffnen(ToolsBereich bereich, const QWidget *sender) {
  WindowNotifications::instance().post(
      sender, notifications::kToolsBereichOeffnen,
      {{notifications::kObjectKey, toolsbereich::rohwert(bereich)}});
}

// A title outside the table is ignored without a message. Both calls return the same static table,
// which is what makes comparing the two iterators valid.
void kennzahlOeffnen(const DashboardDaten::Kennzahl &kennzahl, const QWidget *sender) {
  const auto it = kennzahlBereiche().constFind(kennzahl.titel);
  if (it != kennzahlBereiche().cend()) toolsBereichOeffnen(*it, sender);
}
