#pragma once

#include "platform/decodeerror.h"
#include "tools/model/ausgabe.h"
#include "tools/model/feldmeldung.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

enum class StandortArt { lager, fahrzeug, baustelle, werkstatt, sonstiges };
QString rohwert(StandortArt art);
QList<StandortArt> alleStandortArten();
Decoded<StandortArt> standortArtFromJson(const QJsonValue &value, const QStringList &path);
// The kind's label ("Lager") and symbol name, shared by the locations list, detail and form.
namespace standortart {
QString titel(StandortArt art);
QString symbol(StandortArt art);
} // namespace standortart

// Whether any character is a control (Cc) or format (Cf) character: line breaks, tabs, soft
// hyphens, zero-width and bidi marks among them.
bool enthaeltSteuerzeichen(const QString &text);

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

// The location form's input, as typed; its body carries the trimmed texts.
struct StandortEingabe {
  enum class Feld { name, adresse, notiz };

  QString name;
  StandortArt art = StandortArt::lager;
  QString adresse;
  QString notiz;

  bool operator==(const StandortEingabe &) const = default;
  // The input for editing a location: its texts, or empty ones where it has none.
  static StandortEingabe aus(const Standort &standort);
  // The messages with the field each is about, in display order; empty means the input may be
  // sent.
  QList<FeldMeldung<Feld>> meldungen() const;
  // Their texts.
  QStringList fehler() const;
  QJsonObject json() const;
};

// The staff form's input, as typed; an empty personnel number is sent as an empty text.
struct MitarbeiterEingabe {
  enum class Feld { vorname, nachname, personalnummer };

  QString vorname;
  QString nachname;
  QString personalnummer;

  bool operator==(const MitarbeiterEingabe &) const = default;
  // The input for editing a person; missing name parts come from splitting `name` once.
  static MitarbeiterEingabe aus(const Mitarbeiter &person);
  // The messages with the field each is about, in display order; empty means the input may be
  // sent.
  QList<FeldMeldung<Feld>> meldungen() const;
  // Their texts.
  QStringList fehler() const;
  QJsonObject json() const;
};
