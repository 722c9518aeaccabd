#pragma once

#include "platform/decodeerror.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// Records that the tools client carries for the inventory, case, beacon and report pages. The
// pages that show them read their members; here they are decoded as far as the requests need.

// The answer of a tool's deletion check, kept whole for the deletion dialog.
struct WerkzeugLoeschpruefung {
  // What the deletion removes besides the tool.
  struct Entfernt {
    qint64 koffer = 0;
    qint64 wartungsplaene = 0;
    bool operator==(const Entfernt &) const = default;
  };

  bool loeschbar = false;
  bool archiviert = false;
  QMap<QString, qint64> historie; // history records per kind
  Entfernt wirdEntfernt;

  bool operator==(const WerkzeugLoeschpruefung &) const = default;
  // "3 Ausgaben, 1 Schaden": the known kinds with a count above 0, in a fixed order.
  QString historieText() const;
  static Decoded<WerkzeugLoeschpruefung> fromJson(const QJsonValue &value,
                                                  const QStringList &path = {});
};

// The answer of a case's deletion check, kept whole for the deletion dialog.
struct KofferLoeschpruefung {
  // What the deletion removes besides the case: its tool assignments (the tools stay).
  struct Entfernt {
    qint64 werkzeugzuordnungen = 0;
    bool operator==(const Entfernt &) const = default;
  };

  bool loeschbar = false;
  bool archiviert = false;
  QMap<QString, qint64> historie; // history records per kind
  Entfernt wirdEntfernt;

  bool operator==(const KofferLoeschpruefung &) const = default;
  // "1 Kofferausgabe, 3 Bestandskontrollen": the known kinds with a count above 0, in a fixed
  // order; empty when none has one.
  QString historieText() const;
  static Decoded<KofferLoeschpruefung> fromJson(const QJsonValue &value,
                                                const QStringList &path = {});
};

// The label data of a tool or case.
struct EtikettDaten {
  QString art;
  qint64 id = 0;
  QString name;
  QString kennung;
  bool operator==(const EtikettDaten &) const = default;
  static Decoded<EtikettDaten> fromJson(const QJsonValue &value, const QStringList &path = {});
};
