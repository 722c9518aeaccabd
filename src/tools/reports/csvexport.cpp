/*
 * Turns cost items and a period's report into semicolon-separated text for a spreadsheet. The two
 * builders gather rows of plain strings, csvText passes each cell through csvZelle and joins the
 * result, and csvDatei makes the bytes. The builders hand over raw text, since a cell guarded
 * before csvText would be guarded twice. No state is kept between calls.
 */
#include "tools/reports/csvexport.h"

#include "platform/csvcell.h"
#include "tools/model/serverdatum.h"

namespace CSVExport {
namespace {

QString zahl(qint64 n) {
  return QString::number(n);
}

} // namespace

QString csvZelle(const QString &text) {
  return platform::csvCell(text, platform::CSVCellStyle::report);
}

// The join puts a line break between rows and the last literal ends the final one, so each row is
// terminated. An empty list still gives the byte order mark and one line break.
QString csvText(const QList<QStringList> &zeilen) {
  QStringList text;
  for (const QStringList &zeile : zeilen) {
    QStringList zellen;
    for (const QString &zelle : zeile)
      zellen << csvZelle(zelle);
    // The separator goes in after the cells are guarded, so a ";" inside a cell stays distinct
    // from one between cells.
    text << zellen.join(QLatin1Char(';'));
  }
  return QChar(0xFEFF) + text.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Integer arithmetic throughout, so no cent is lost to rounding. The sign comes from the whole
// amount, not from the euros: -50 has 0 euros and must still read "-0,50". The cents are padded to
// two digits, so 5 becomes "0,05".
QString csvBetrag(qint64 cent) {
  const qint64 euro = cent / 100;
  // Division truncates towards zero and the remainder takes the sign of the amount: -150 gives -1
  // and -50, which is turned to 50 here.
  const qint64 rest = cent < 0 ? -(cent % 100) : cent % 100;
  const QString vorzeichen = cent < 0 ? QStringLiteral("-") : QString();
  return vorzeichen + QString::number(euro < 0 ? -euro : euro) + QLatin1Char(',') +
         QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
}

QString kostenCSV(const QList<Kostenposten> &kosten) {
  QList<QStringList> zeilen{{QStringLiteral("Datum"), QStringLiteral("Werkzeug"),
                             QStringLiteral("Art"), QStringLiteral("Betrag (EUR)"),
                             QStringLiteral("Lieferant"), QStringLiteral("Notiz"),
                             QStringLiteral("Schaden"), QStringLiteral("Erfasst von")}};
  // The cells must keep the order of the header row above. A missing optional value becomes an
  // empty cell, so the later columns do not shift.
  for (const Kostenposten &k : kosten)
    zeilen << QStringList{datumAnzeige(k.datum),
                          k.werkzeugName,
                          bezeichnung(k.art),
                          csvBetrag(k.betragCent),
                          k.lieferant.value_or(QString()),
                          k.notiz.value_or(QString()),
                          k.schadenTitel.value_or(QString()),
                          k.erfasstVon.value_or(QString())};
  return csvText(zeilen);
}

// One row per figure: area, name, value. Lists such as the locations add one row per entry and
// none when empty, so the number of rows varies with the report.
QString berichtCSV(const Bericht &b) {
  QList<QStringList> z{
      {QStringLiteral("Bereich"), QStringLiteral("Kennzahl"), QStringLiteral("Wert")}};
  const auto zeile = [&z](const QString &bereich, const QString &kennzahl, const QString &wert) {
    z << QStringList{bereich, kennzahl, wert};
  };
  const QString zeitraum = QStringLiteral("Zeitraum"), bestand = QStringLiteral("Bestand"),
                nutzung = QStringLiteral("Nutzung"), schaeden = QStringLiteral("Schäden"),
                wartung = QStringLiteral("Wartung"), kosten = QStringLiteral("Kosten");
  zeile(zeitraum, QStringLiteral("von"), datumAnzeige(b.von));
  zeile(zeitraum, QStringLiteral("bis"), datumAnzeige(b.bis));
  zeile(bestand, QStringLiteral("Werkzeuge aktiv"), zahl(b.bestand.werkzeugeAktiv));
  zeile(bestand, QStringLiteral("Werkzeuge archiviert"), zahl(b.bestand.werkzeugeArchiviert));
  zeile(bestand, QStringLiteral("Koffer aktiv"), zahl(b.bestand.kofferAktiv));
  for (const auto &e : b.bestand.nachStandort)
    zeile(QStringLiteral("Bestand nach Standort"), e.name, zahl(e.anzahl));
  zeile(nutzung, QStringLiteral("Ausgaben im Zeitraum"), zahl(b.nutzung.ausgabenZeitraum));
  zeile(nutzung, QStringLiteral("Offen (heute)"), zahl(b.nutzung.offen));
  zeile(nutzung, QStringLiteral("Überfällig (heute)"), zahl(b.nutzung.ueberfaellig));
  for (const auto &e : b.nutzung.topWerkzeuge)
    zeile(QStringLiteral("Meistgenutzte Werkzeuge"), e.name, zahl(e.anzahl));
  zeile(schaeden, QStringLiteral("Gemeldet im Zeitraum"), zahl(b.schaeden.gemeldetZeitraum));
  zeile(schaeden, QStringLiteral("Offen (heute)"), zahl(b.schaeden.offen));
  zeile(schaeden, QStringLiteral("In Bearbeitung (heute)"), zahl(b.schaeden.inBearbeitung));
  zeile(schaeden, QStringLiteral("Erledigt im Zeitraum"), zahl(b.schaeden.erledigtZeitraum));
  // Without a mean value the row stays, with an empty cell rather than a misleading 0. Otherwise
  // one decimal is kept and the point becomes a comma: 3.46 gives "3,5".
  zeile(schaeden, QStringLiteral("Mittlere Bearbeitung (Tage)"),
        b.schaeden.mittlereBearbeitungTage
            ? QString::asprintf("%.1f", *b.schaeden.mittlereBearbeitungTage)
                  .replace(QLatin1Char('.'), QLatin1Char(','))
            : QString());
  zeile(wartung, QStringLiteral("Aktive Pläne"), zahl(b.wartung.plaeneAktiv));
  zeile(wartung, QStringLiteral("Überfällig (heute)"), zahl(b.wartung.ueberfaellig));
  zeile(wartung, QStringLiteral("Fällig in 30 Tagen"), zahl(b.wartung.faellig30Tage));
  zeile(wartung, QStringLiteral("Durchgeführt im Zeitraum"), zahl(b.wartung.durchgefuehrtZeitraum));
  zeile(wartung, QStringLiteral("Nicht bestanden"), zahl(b.wartung.nichtBestanden));
  zeile(kosten, QStringLiteral("Summe (EUR)"), csvBetrag(b.kosten.summeCent));
  zeile(kosten, QStringLiteral("Anzahl Posten"), zahl(b.kosten.anzahl));
  for (const auto &e : b.kosten.nachArt)
    zeile(QStringLiteral("Kosten nach Art (EUR)"), bezeichnung(e.art), csvBetrag(e.summeCent));
  for (const auto &e : b.kosten.nachMonat)
    zeile(QStringLiteral("Kosten nach Monat (EUR)"), e.monat, csvBetrag(e.summeCent));
  for (const auto &e : b.kosten.nachWerkzeug)
    zeile(QStringLiteral("Kosten nach Werkzeug (EUR)"), e.name, csvBetrag(e.summeCent));
  return csvText(z);
}

// The leading U+FEFF from csvText becomes the three bytes EF BB BF.
QByteArray csvDatei(const QString &text) {
  return text.toUtf8();
}

} // namespace CSVExport
