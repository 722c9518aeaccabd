#pragma once

#include <QDate>
#include <QList>
#include <QString>

// The periods of the reports page and their first and last day, both included.
enum class Zeitraum { tage30, tage90, monate12, jahr, vorjahr };

// "30 Tage", "90 Tage", "12 Monate", "Dieses Jahr", "Vorjahr".
QString rohwert(Zeitraum zeitraum);
QList<Zeitraum> alleZeitraeume();

struct ZeitraumGrenzen {
  QDate von;
  QDate bis;
  bool operator==(const ZeitraumGrenzen &) const = default;
};
// The bounds for the day `heute`; computed anew for every load and export.
ZeitraumGrenzen grenzen(Zeitraum zeitraum, QDate heute = QDate::currentDate());

// "16.03.25 – 15.03.26": the period as the page names it.
QString zeitraumAnzeige(const ZeitraumGrenzen &grenzen);

// "TELMOKAR-Tools-Bericht_<von>_bis_<bis>.csv" and "TELMOKAR-Tools-Kosten_…[_storniert].csv":
// built from the dates alone.
QString berichtDateiName(const ZeitraumGrenzen &grenzen);
QString kostenDateiName(const ZeitraumGrenzen &grenzen, bool stornierte);
