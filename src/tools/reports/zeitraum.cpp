/*
 * Turns a chosen period into its first and last day and formats those bounds for the page and for
 * the export file names. The results depend only on the arguments, so one pair of bounds gives
 * matching texts everywhere.
 */
#include "tools/reports/zeitraum.h"

QString rohwert(Zeitraum zeitraum) {
  switch (zeitraum) {
  case Zeitraum::tage30:
    return QStringLiteral("30 Tage");
  case Zeitraum::tage90:
    return QStringLiteral("90 Tage");
  case Zeitraum::monate12:
    return QStringLiteral("12 Monate");
  case Zeitraum::jahr:
    return QStringLiteral("Dieses Jahr");
  case Zeitraum::vorjahr:
    return QStringLiteral("Vorjahr");
  }
  return {};
}

QList<Zeitraum> alleZeitraeume() {
  return {Zeitraum::tage30, Zeitraum::tage90, Zeitraum::monate12, Zeitraum::jahr,
          Zeitraum::vorjahr};
}

ZeitraumGrenzen grenzen(Zeitraum zeitraum, QDate heute) {
  const QDate jahresanfang(heute.year(), 1, 1);
  switch (zeitraum) {
  case Zeitraum::tage30:
    // Both ends count, hence 29: for 15.03.26 the period starts on 14.02.26.
    return {heute.addDays(-29), heute};
  case Zeitraum::tage90:
    return {heute.addDays(-89), heute};
  case Zeitraum::monate12:
    // 15.03.26 gives 16.03.25, so the same date is not counted twice. On 29.02.28 the year step
    // lands on 28.02.27 and the start is 01.03.27.
    return {heute.addYears(-1).addDays(1), heute};
  case Zeitraum::jahr:
    return {jahresanfang, heute};
  case Zeitraum::vorjahr:
    // Any day in 2026 gives 01.01.25 to 31.12.25.
    return {jahresanfang.addYears(-1), jahresanfang.addDays(-1)};
  }
  return {heute, heute};
}

QString zeitraumAnzeige(const ZeitraumGrenzen &grenzen) {
  return grenzen.von.toString(QStringLiteral("dd.MM.yy")) + QStringLiteral(" – ") +
         grenzen.bis.toString(QStringLiteral("dd.MM.yy"));
}

namespace {
// With the year first, file names sort by start date.
QString bereich(const ZeitraumGrenzen &g) {
  return g.von.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_bis_") +
         g.bis.toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace

QString berichtDateiName(const ZeitraumGrenzen &grenzen) {
  return QStringLiteral("TELMOKAR-Tools-Bericht_") + bereich(grenzen) + QStringLiteral(".csv");
}

QString kostenDateiName(const ZeitraumGrenzen &grenzen, bool stornierte) {
  return QStringLiteral("TELMOKAR-Tools-Kosten_") + bereich(grenzen) +
         (stornierte ? QStringLiteral("_storniert") : QString()) + QStringLiteral(".csv");
}
