#pragma once

#include "platform/decodeerror.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// The answer of the beacon monitoring request, read strictly: one bad member fails it whole.

enum class BeaconStatus { aktuell, veraltet, nichtGesehen, nie, nichtZugeordnet };
QString rohwert(BeaconStatus status);

// One watched beacon.
struct UeberwachterBeacon {
  qint64 id = 0;
  QString name;
  QString uuid;
  std::optional<qint64> major;
  std::optional<qint64> minor;
  QString zielArt; // "koffer" is a case, anything else a tool
  std::optional<qint64> zielID;
  std::optional<QString> zielName;
  std::optional<QString> letzteSichtung;
  std::optional<QString> quelle;
  std::optional<qint64> rssi;
  BeaconStatus status = BeaconStatus::nie;

  // "Tools-iPhone", "Dovid" or "–".
  QString quelleText() const;

  bool operator==(const UeberwachterBeacon &) const = default;
  static Decoded<UeberwachterBeacon> fromJson(const QJsonValue &value,
                                              const QStringList &path = {});
};

// One beacon alert.
struct BeaconMeldung {
  struct Bezug {
    qint64 id = 0;
    QString name;
    bool operator==(const Bezug &) const = default;
  };

  qint64 id = 0;
  QString art;
  QString zeit;
  std::optional<QString> nachricht;
  std::optional<Bezug> koffer;
  std::optional<Bezug> werkzeug;
  std::optional<QString> fahrzeug;
  bool quittiert = false;
  std::optional<QString> quittiertAm;
  std::optional<QString> quittiertVon;
  std::optional<QString> quittungNotiz;

  // The German label of `art`, or `art` itself for a code this program does not know.
  QString artText() const;
  // An alert that reports an object as back.
  bool istEntwarnung() const;

  bool operator==(const BeaconMeldung &) const = default;
  static Decoded<BeaconMeldung> fromJson(const QJsonValue &value, const QStringList &path = {});
};

// A case that is missing now.
struct VermissterKoffer {
  qint64 id = 0;
  QString name;
  std::optional<QString> fehltSeit;
  std::optional<QString> fahrzeug;

  bool operator==(const VermissterKoffer &) const = default;
  static Decoded<VermissterKoffer> fromJson(const QJsonValue &value, const QStringList &path = {});
};

// The whole monitoring answer; it comes without an envelope.
struct BeaconUeberwachung {
  struct OhneBeacon {
    qint64 werkzeuge = 0;
    qint64 koffer = 0;
    bool operator==(const OhneBeacon &) const = default;
  };

  QList<UeberwachterBeacon> beacons;
  OhneBeacon ohneBeacon;
  QList<BeaconMeldung> meldungen;
  QList<VermissterKoffer> vermissteKoffer;

  bool operator==(const BeaconUeberwachung &) const = default;
  static Decoded<BeaconUeberwachung> fromJson(const QJsonValue &value,
                                              const QStringList &path = {});
};
