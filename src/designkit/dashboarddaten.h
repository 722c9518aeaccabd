#pragma once

#include <QList>
#include <QString>
#include <optional>

// What the tools dashboard shows, with every text already decided: the views only lay it out.
// It knows nothing of the service it came from.
struct DashboardDaten {
  enum class Hinweis { neutral, gut, achtung, kritisch };

  struct Kennzahl {
    QString titel; // also the tile's identity
    std::optional<qint64> wert;
    QString einheit;
    QString detail;
    Hinweis hinweis = Hinweis::neutral;
    bool operator==(const Kennzahl &) const = default;
  };

  struct Aktivitaet {
    int id = 0;
    QString zeit;
    QString text;
    QString detail;
    QString symbol;
    Hinweis hinweis = Hinweis::neutral;
    bool operator==(const Aktivitaet &) const = default;
  };

  struct Warnung {
    int id = 0;
    QString titel;
    QString objekt;
    QString wann;
    Hinweis hinweis = Hinweis::neutral;
    bool operator==(const Warnung &) const = default;
  };

  bool privat = false;
  QList<Kennzahl> kennzahlen;
  // Absent: not available (a placeholder is shown); empty: there are none.
  std::optional<QList<Aktivitaet>> aktivitaeten;
  std::optional<QList<Warnung>> warnungen;

  bool operator==(const DashboardDaten &) const = default;

  static inline const QString kNochNichtVerfuegbar = QStringLiteral("Noch nicht verfügbar");
};
