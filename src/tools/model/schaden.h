/*
 * Holds the data side of tool damage reports: the report and its history as decoded from JSON, and
 * the form input that goes back out as JSON. Decoding yields a `Decoded` result, and `path` tells
 * it where in the surrounding document the value sits. To edit a report, a SchadenEingabe is built
 * from it, checked with meldungen() or fehler(), and written with json().
 */
#pragma once

#include "platform/decodeerror.h"
#include "tools/model/feldmeldung.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

enum class SchadenStatus { offen, inBearbeitung, erledigt, verworfen };
enum class SchadenSchwere { gering, mittel, hoch };
// Not interchangeable with SchadenStatus by cast, although four names match: `offen` is 0 there
// but 1 here, because `aktiv` comes first.
enum class SchadenFilter { aktiv, offen, inBearbeitung, erledigt, verworfen, alle };

QString rohwert(SchadenStatus status);
QString rohwert(SchadenSchwere schwere);
QString rohwert(SchadenFilter filter);
bool istAbgeschlossen(SchadenStatus status);
Decoded<SchadenStatus> schadenStatusFromJson(const QJsonValue &value, const QStringList &path);
Decoded<SchadenSchwere> schadenSchwereFromJson(const QJsonValue &value, const QStringList &path);

// One event of a damage report's history.
struct SchadenVerlauf {
  QString ereignis;
  std::optional<SchadenStatus> status;
  std::optional<QString> notiz;
  QString zeit;
  std::optional<QString> person;

  bool operator==(const SchadenVerlauf &) const = default;
  QString titel() const;
  static Decoded<SchadenVerlauf> fromJson(const QJsonValue &value, const QStringList &path = {});
};

// One damage report.
struct Schaden {
  struct Person {
    qint64 id = 0;
    std::optional<QString> name;
    bool operator==(const Person &) const = default;
  };

  qint64 id = 0;
  qint64 werkzeugID = 0;
  QString werkzeugName;
  QString titel;
  std::optional<QString> beschreibung;
  SchadenSchwere schwere = SchadenSchwere::mittel;
  // Kept as text, while the form holds a QDateTime. Turning one into the other can fail, which is
  // why the editing constructor takes `jetzt`.
  QString datum;
  std::optional<Person> mitarbeiter;
  SchadenStatus status = SchadenStatus::offen;
  std::optional<QString> erledigungNotiz;
  std::optional<QString> erledigtAm;
  std::optional<QString> gemeldetVon;
  std::optional<QString> gemeldetAm;
  QStringList fotos;
  // The optional around the list keeps two cases apart: no history given, and a history without
  // events. Equality treats them as different.
  std::optional<QList<SchadenVerlauf>> verlauf;

  bool operator==(const Schaden &) const = default;
  static Decoded<Schaden> fromJson(const QJsonValue &value, const QStringList &path = {});
};

// The input of the damage form.
struct SchadenEingabe {
  enum class Feld { werkzeug, titel, beschreibung, datum };

  std::optional<qint64> werkzeugID;
  QString titel;
  QString beschreibung;
  SchadenSchwere schwere = SchadenSchwere::mittel;
  // Evaluated anew for each default-built input, so it is the moment of that construction, not of
  // program start.
  QDateTime datum = QDateTime::currentDateTime();
  std::optional<qint64> mitarbeiterID;

  SchadenEingabe() = default;
  // The input for editing a report; `jetzt` stands in for an unreadable day.
  explicit SchadenEingabe(const Schaden &schaden,
                          const QDateTime &jetzt = QDateTime::currentDateTime());

  // The messages of the input check with the field each is about, in their order.
  QList<FeldMeldung<Feld>> meldungen(const QDateTime &jetzt = QDateTime::currentDateTime()) const;
  // Their texts.
  QStringList fehler(const QDateTime &jetzt = QDateTime::currentDateTime()) const;
  QJsonObject json(bool mitWerkzeug) const;
};
