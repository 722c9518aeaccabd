#pragma once

#include "tools/model/kosten.h"

#include <QList>
#include <QString>
#include <QWidget>

// The key figures and charts of one period report: four tiles, the cost card with the monthly
// bars, the costs per kind and the most expensive tools, and three ranking lists. It only
// arranges what the service computed.
namespace BerichtAnsicht {

enum class Farbe { akzent, orange, gruen, rot };

// One key-figure tile.
struct Kennzahlkachel {
  QString titel;
  QString symbol;
  Farbe farbe = Farbe::akzent;
  QString wert;
  QString unterzeile;
  bool operator==(const Kennzahlkachel &) const = default;
};

// "Bestand", "Ausgaben", "Schäden", "Prüfungen", in this order.
QList<Kennzahlkachel> kacheln(const Bericht &bericht);

// "2025-03" → "Mär 25"; anything that is no year and month stays as it is.
QString monatsBeschriftung(const QString &monat);

// The label of a y-axis mark: the value cut towards zero, then " €"; no label for NaN.
QString achsenBeschriftung(double wert);

// The marks of the y axis for bars up to `hoechstwert` euros: from 0 in even steps past the
// highest bar.
QList<double> achsenMarken(double hoechstwert);

struct RanglistenZeile {
  QString label;
  QString wert;
  bool operator==(const RanglistenZeile &) const = default;
};
// At most the first five rows, in the service's order.
QList<RanglistenZeile> erste5(const QList<RanglistenZeile> &zeilen);

} // namespace BerichtAnsicht

// The report view of the reports page for one report.
class BerichtView : public QWidget {
  Q_OBJECT

public:
  explicit BerichtView(const Bericht &bericht, QWidget *parent = nullptr);

private:
  QWidget *kostenKarte(const Bericht &bericht);
};
