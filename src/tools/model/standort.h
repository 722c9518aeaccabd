#pragma once

#include "platform/decodeerror.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

enum class StandortArt { lager, fahrzeug, baustelle, werkstatt, sonstiges };
QString rohwert(StandortArt art);
QList<StandortArt> alleStandortArten();
Decoded<StandortArt> standortArtFromJson(const QJsonValue &value, const QStringList &path);

// A managed location.
struct Standort {
  qint64 id = 0;
  QString name;
  StandortArt art = StandortArt::lager;
  std::optional<QString> adresse;
  std::optional<QString> notiz;
  bool aktiv = true;
  qint64 werkzeugAnzahl = 0;

  bool operator==(const Standort &) const = default;
  static Decoded<Standort> fromJson(const QJsonValue &value, const QStringList &path = {});
};

// The location form's input; its body carries the trimmed texts.
struct StandortEingabe {
  QString name;
  StandortArt art = StandortArt::lager;
  QString adresse;
  QString notiz;

  QJsonObject json() const;
};

// The staff form's input; an empty personnel number is sent as an empty text.
struct MitarbeiterEingabe {
  QString vorname;
  QString nachname;
  QString personalnummer;

  QJsonObject json() const;
};
