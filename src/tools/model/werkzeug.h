#pragma once

#include "platform/decodeerror.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <optional>

// A tool as the tools service sends it.
struct Werkzeug {
  qint64 id = 0;
  QString name;
  std::optional<QString> typ;
  std::optional<QString> hersteller;
  std::optional<QString> seriennummer;
  std::optional<QString> notiz;
  bool aktiv = true;
  std::optional<QString> erstelltAm;
  std::optional<QString> geaendertAm;
  std::optional<QString> standort;
  std::optional<QString> zustand;
  std::optional<qint64> standortID;

  bool operator==(const Werkzeug &) const = default;

  QJsonObject toJson() const;
  static Decoded<Werkzeug> fromJson(const QJsonValue &value, const QStringList &codingPath = {});
};

// The five texts of the tool form, as typed.
struct WerkzeugEingabe {
  enum class Feld { name, typ, hersteller, seriennummer, notiz };

  QString name;
  QString typ;
  QString hersteller;
  QString seriennummer;
  QString notiz;

  bool operator==(const WerkzeugEingabe &) const = default;

  // One message per failing field; empty when the input may be sent.
  QMap<Feld, QString> fehler() const;
  // The creation body: trimmed texts, empty ones left out.
  QJsonObject json() const;
};

QString rohwert(WerkzeugEingabe::Feld feld);

// Whose photo or label is meant.
enum class BildArt { werkzeug, koffer };

QString rohwert(BildArt art);
// The path segment of the owner kind: "werkzeuge" or "koffer".
QString pfadSegment(BildArt art);
std::optional<BildArt> bildArtAusText(const QString &text);
