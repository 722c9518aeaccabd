/*
 * Holds the account's data as plain value types that compare member by member. A std::optional
 * marks a value that may be absent, while the other members start from a fixed default. The static
 * fromJson functions build the records; their path says where the value sits in the surrounding
 * document and stays empty at the top level.
 */
#pragma once

#include "platform/decodeerror.h"
#include "tools/model/toolsrolle.h"

#include <QList>
#include <QString>
#include <optional>

// The signed-in person and their company.
struct ToolsProfil {
  std::optional<QString> vorname;
  std::optional<QString> nachname;
  std::optional<QString> email;
  std::optional<QString> firma;
  std::optional<QString> kontoTyp;

  bool operator==(const ToolsProfil &) const = default;
  QString anzeigeName() const;
  static Decoded<ToolsProfil> fromJson(const QJsonValue &value, const QStringList &path = {});
};

// The account-wide settings of the tools product.
struct ToolsEinstellungen {
  bool selbstentnahme = false;

  bool operator==(const ToolsEinstellungen &) const = default;
  static Decoded<ToolsEinstellungen> fromJson(const QJsonValue &value,
                                              const QStringList &path = {});
};

// The raw figures of the tools dashboard.
struct ToolsDashboardAntwort {
  // Every figure starts at 0, so a default-constructed value looks the same as a real count of
  // zero.
  struct Kennzahlen {
    qint64 werkzeuge = 0;
    qint64 koffer = 0;
    qint64 ausgegeben = 0;
    qint64 ueberfaellig = 0;
    qint64 pruefungenUeberfaellig = 0;
    qint64 pruefungenBald = 0;
    qint64 schaedenOffen = 0;
    qint64 ohneBeacon = 0;
    bool operator==(const Kennzahlen &) const = default;
  };
  struct Aktivitaet {
    QString art;
    // Kept as text; decoding does not turn it into a date.
    std::optional<QString> zeit;
    std::optional<QString> objekt;
    std::optional<QString> person;
    std::optional<QString> info;
    bool operator==(const Aktivitaet &) const = default;
  };

  Kennzahlen kennzahlen;
  QList<Aktivitaet> aktivitaeten;

  bool operator==(const ToolsDashboardAntwort &) const = default;
  static Decoded<ToolsDashboardAntwort> fromJson(const QJsonValue &value,
                                                 const QStringList &path = {});
};

// A beacon registered for the account.
struct VerwalteterBeacon {
  struct Zuordnung {
    QString art;
    qint64 id = 0;
    std::optional<QString> name;
    bool operator==(const Zuordnung &) const = default;
  };

  qint64 id = 0;
  QString uuid;
  qint64 major = 0;
  qint64 minor = 0;
  QString bezeichnung;
  bool aktiv = false;
  // One optional block, so art and id are either both present or both absent.
  std::optional<Zuordnung> zuordnung;
  std::optional<QString> zuletztGesehen;
  // Optional because 0 could be taken for a measured value.
  std::optional<qint64> rssi;

  bool operator==(const VerwalteterBeacon &) const = default;
  static Decoded<VerwalteterBeacon> fromJson(const QJsonValue &value, const QStringList &path = {});
};

// An app user of the account, for linking to a staff record.
struct ToolsBenutzer {
  qint64 id = 0;
  QString name;
  std::optional<QString> email;
  // Plain text, whereas ToolsZugang::rolle is mapped to the ToolsRolle enum.
  std::optional<QString> rolle;
  std::optional<qint64> mitarbeiterID;

  bool operator==(const ToolsBenutzer &) const = default;
  static Decoded<ToolsBenutzer> fromJson(const QJsonValue &value, const QStringList &path = {});
};

// An app access with its tools role.
struct ToolsZugang {
  // Filled from a JSON number or from a text of digits; without either, decoding fails.
  qint64 benutzerID = 0;
  std::optional<QString> vorname;
  std::optional<QString> nachname;
  std::optional<QString> email;
  // Also empty when a role was sent but could not be decoded, so an empty value does not prove
  // that none was sent.
  std::optional<ToolsRolle> rolle;

  bool operator==(const ToolsZugang &) const = default;
  QString anzeigeName() const;
  bool istAenderbar(std::optional<qint64> eigeneBenutzerID) const;
  static Decoded<ToolsZugang> fromJson(const QJsonValue &value, const QStringList &path = {});
};
