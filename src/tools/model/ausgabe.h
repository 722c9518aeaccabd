/*
 * Holds the records for employees and tool issues as the server delivers them, and the input from
 * which a new issue is made. Optional members are those the decoders accept as missing or null;
 * the plain ones must be present. The rohwert() overloads tie each enumeration to its raw text. An
 * AusgabeEingabe is filled first, then checked with fehler() and turned into a request body with
 * json().
 */
#pragma once

#include "platform/decodeerror.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// An employee of the staff master data.
struct Mitarbeiter {
  qint64 id = 0;
  QString name;
  std::optional<QString> personalnummer;
  // Three states: no value means the member was missing or null, which differs from false.
  std::optional<bool> mitLogin;
  std::optional<bool> aktiv;
  std::optional<QString> vorname;
  std::optional<QString> nachname;

  bool operator==(const Mitarbeiter &) const = default;
  static Decoded<Mitarbeiter> fromJson(const QJsonValue &value, const QStringList &path = {});
};

// One tool issued to one employee.
struct Ausgabe {
  enum class Status { offen, zurueckgegeben, storniert };

  struct Bezug {
    qint64 id = 0;
    QString name;
    bool operator==(const Bezug &) const = default;
    static Decoded<Bezug> fromJson(const QJsonValue &value, const QStringList &path = {});
  };
  struct Person {
    qint64 id = 0;
    QString name;
    std::optional<QString> personalnummer;
    bool operator==(const Person &) const = default;
    static Decoded<Person> fromJson(const QJsonValue &value, const QStringList &path = {});
  };

  qint64 id = 0;
  // The default only holds until decoding; fromJson() requires a status and fails without one.
  Status status = Status::offen;
  Bezug werkzeug;
  Person mitarbeiter;
  std::optional<qint64> kofferAusgabeID;
  QString quelle;
  // Kept as the text received, so operator== compares the spelling of a time and not the moment it
  // denotes.
  QString ausgegebenAm;
  std::optional<QString> ausgegebenVon;
  std::optional<QString> faelligAm;
  // Read from the answer, not worked out from faelligAm.
  bool ueberfaellig = false;
  std::optional<QString> zustandAusgabe;
  std::optional<QString> notizAusgabe;
  std::optional<QString> fehltGemeldetAm;
  std::optional<QString> zurueckgegebenAm;
  std::optional<QString> zustandRueckgabe;

  bool operator==(const Ausgabe &) const = default;
  static Decoded<Ausgabe> fromJson(const QJsonValue &value, const QStringList &path = {});
};

QString rohwert(Ausgabe::Status status);
Decoded<Ausgabe::Status> ausgabeStatusFromJson(const QJsonValue &value, const QStringList &path);

// The filters of the issue list; the raw value is the "status" query.
enum class AusgabeFilter { offen, ueberfaellig, abgeschlossen, alle };
QString rohwert(AusgabeFilter filter);

// The conditions of a tool, in picker order.
enum class WerkzeugZustand { neu, gut, gebraucht, beschaedigt, defekt };
QString rohwert(WerkzeugZustand zustand);
std::optional<WerkzeugZustand> werkzeugZustandAusText(const QString &text);
QList<WerkzeugZustand> alleWerkzeugZustaende();

// The input of the dialog that issues a single tool.
struct AusgabeEingabe {
  enum class Fehler { werkzeugFehlt, mitarbeiterFehlt, faelligVergangen, notizZuLang };

  std::optional<qint64> werkzeugID;
  std::optional<qint64> mitarbeiterID;
  // While this is false, faelligAm is neither checked nor sent, whatever it holds.
  bool mitFaelligkeit = false;
  QDateTime faelligAm = QDateTime::currentDateTime();
  // Raw text sent as it stands; fehler() does not compare it with the WerkzeugZustand texts.
  std::optional<QString> zustand;
  QString notiz;
  // Created once with the object, and copies keep it. A separate issue therefore needs a freshly
  // constructed input, not a reused one.
  QUuid vorgangID = QUuid::createUuid();

  QList<Fehler> fehler(const QDateTime &heute) const;
  QJsonObject json() const;
};

QString meldung(AusgabeEingabe::Fehler fehler);
// The process key as sent: hyphenated, lower-case, 36 characters.
QString vorgangText(const QUuid &uuid);
