#pragma once

#include "platform/decodeerror.h"
#include "tools/model/ausgabe.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QUuid>
#include <optional>

// An issued case as the list of issued cases shows it.
struct AusgegebenerKoffer {
  qint64 id = 0;
  Ausgabe::Bezug koffer;
  Ausgabe::Person mitarbeiter;
  QString ausgegebenAm;
  std::optional<QString> ausgegebenVon;
  std::optional<QString> faelligAm;
  bool ueberfaellig = false;
  qint64 werkzeugeGesamt = 0;
  qint64 werkzeugeOffen = 0;
  qint64 werkzeugeFehlend = 0;

  bool operator==(const AusgegebenerKoffer &) const = default;
  static Decoded<AusgegebenerKoffer> fromJson(const QJsonValue &value,
                                              const QStringList &path = {});
};

// One case issue with the tool issues it contains.
struct KofferAusgabe {
  // The tool's own issue and "pflicht", read from the same object.
  struct Teil {
    Ausgabe ausgabe;
    std::optional<bool> pflicht;
    bool operator==(const Teil &) const = default;
    static Decoded<Teil> fromJson(const QJsonValue &value, const QStringList &path = {});
  };

  qint64 id = 0;
  Ausgabe::Status status = Ausgabe::Status::offen;
  Ausgabe::Bezug koffer;
  Ausgabe::Person mitarbeiter;
  QList<Teil> werkzeuge;
  QString ausgegebenAm;
  std::optional<QString> faelligAm;

  bool operator==(const KofferAusgabe &) const = default;
  static Decoded<KofferAusgabe> fromJson(const QJsonValue &value, const QStringList &path = {});
};

// The input of the case issue dialog.
struct KofferAusgabeEingabe {
  enum class Fehler { kofferFehlt, mitarbeiterFehlt, faelligVergangen, notizZuLang };

  std::optional<qint64> kofferID;
  std::optional<qint64> mitarbeiterID;
  bool mitFaelligkeit = false;
  QDateTime faelligAm = QDateTime::currentDateTime();
  QString notiz;
  QUuid vorgangID = QUuid::createUuid();

  QList<Fehler> fehler(const QDateTime &heute) const;
  // The case id goes into the path, not the body.
  QJsonObject json() const;
};

QString meldung(KofferAusgabeEingabe::Fehler fehler);

// The answer to a case issue.
struct KofferAusgabeErgebnis {
  struct NichtAusgegeben {
    qint64 werkzeugID = 0;
    QString name;
    bool pflicht = false;
    QString grund;
    bool operator==(const NichtAusgegeben &) const = default;
  };

  KofferAusgabe kofferAusgabe;
  QList<NichtAusgegeben> nichtAusgegeben;
  std::optional<QString> hinweis;
  std::optional<bool> wiederholt;

  bool operator==(const KofferAusgabeErgebnis &) const = default;
  static Decoded<KofferAusgabeErgebnis> fromJson(const QJsonValue &value,
                                                 const QStringList &path = {});
};
