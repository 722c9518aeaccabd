#pragma once

#include "designkit/dashboarddaten.h"

#include <QWidget>
#include <functional>

// The strip of key-figure tiles; without an action the tiles are inert.
class MacKennzahlenLeiste : public QWidget {
  Q_OBJECT

public:
  using Antippen = std::function<void(const DashboardDaten::Kennzahl &)>;

  MacKennzahlenLeiste(QList<DashboardDaten::Kennzahl> kennzahlen, Antippen antippen = {},
                      QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;
};

// The whole tools dashboard: header with summary line, key-figure strip, activities and
// warnings. A pure view: it loads nothing and reports clicks through its actions.
class MacDashboardView : public QWidget {
  Q_OBJECT

public:
  MacDashboardView(const DashboardDaten &daten, bool beispieldaten = false,
                   std::function<void()> aktualisieren = {},
                   MacKennzahlenLeiste::Antippen kennzahlAntippen = {}, QWidget *parent = nullptr);

  // The header's summary line as rich text (numbers semibold, the action count in orange).
  static QString zusammenfassung(const DashboardDaten &daten);
  // The trailing texts of the two cards.
  static QString aktivitaetenZaehler(const DashboardDaten &daten);
  static QString warnungenZaehler(const DashboardDaten &daten);

protected:
  void paintEvent(QPaintEvent *event) override;
};
