#pragma once

#include "platform/decodeerror.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// Records that the tools client carries for the inventory, case, beacon and report pages. The
// pages that show them read their members; here they are decoded as far as the requests need.

// The answer of a tool's deletion check, kept whole for the deletion dialog.
struct WerkzeugLoeschpruefung {
  QJsonObject daten;
  bool operator==(const WerkzeugLoeschpruefung &) const = default;
  static Decoded<WerkzeugLoeschpruefung> fromJson(const QJsonValue &value,
                                                  const QStringList &path = {});
};

// The answer of a case's deletion check, kept whole for the deletion dialog.
struct KofferLoeschpruefung {
  QJsonObject daten;
  bool operator==(const KofferLoeschpruefung &) const = default;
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

enum class KostenArt { anschaffung, reparatur, wartung, pruefung, ersatzteil, miete, sonstiges };
QString rohwert(KostenArt art);

// One cost item.
struct Kostenposten {
  qint64 id = 0;
  qint64 werkzeugID = 0;
  QString werkzeugName;
  KostenArt art = KostenArt::sonstiges;
  qint64 betragCent = 0;
  QString datum;
  std::optional<QString> lieferant;
  std::optional<QString> notiz;
  std::optional<qint64> schadenID;
  std::optional<QString> schadenTitel;
  bool storniert = false;
  std::optional<QString> stornoGrund;
  std::optional<QString> erfasstVon;

  bool operator==(const Kostenposten &) const = default;
  static Decoded<Kostenposten> fromJson(const QJsonValue &value, const QStringList &path = {});
};

// The report of one period; its five sections stay objects for the reports page.
struct Bericht {
  QString von;
  QString bis;
  QJsonObject bestand;
  QJsonObject nutzung;
  QJsonObject schaeden;
  QJsonObject wartung;
  QJsonObject kosten;
  bool operator==(const Bericht &) const = default;
  static Decoded<Bericht> fromJson(const QJsonValue &value, const QStringList &path = {});
};

// The beacon monitoring overview; the lists stay as sent for the monitoring page.
struct BeaconUeberwachung {
  QJsonArray beacons;
  QJsonArray meldungen;
  QJsonObject daten;
  bool operator==(const BeaconUeberwachung &) const = default;
  static Decoded<BeaconUeberwachung> fromJson(const QJsonValue &value,
                                              const QStringList &path = {});
};

// The cost form's input and its body.
struct KostenEingabe {
  std::optional<qint64> werkzeugID;
  KostenArt art = KostenArt::anschaffung;
  QString betrag; // as typed: "12,50"
  QDateTime datum = QDateTime::currentDateTime();
  QString lieferant;
  QString notiz;
  std::optional<qint64> schadenID;

  // The amount in cents; 0 when the text is no amount.
  qint64 betragCent() const;
  QJsonObject json() const;
};
