#pragma once

#include "platform/decodeerror.h"
#include "tools/model/feldmeldung.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

enum class WartungsArt { pruefung, wartung };
enum class WartungsErgebnis { ok, maengel, nichtBestanden };
enum class Faelligkeit { ueberfaellig, faellig, geplant };

QString rohwert(WartungsArt art);
QString rohwert(WartungsErgebnis ergebnis);
QString rohwert(Faelligkeit faelligkeit);
// "Prüfung", "Wartung".
QString bezeichnung(WartungsArt art);
// "Ohne Befund", "Mit Mängeln", "Nicht bestanden".
QString bezeichnung(WartungsErgebnis ergebnis);
QList<WartungsArt> alleWartungsArten();
QList<WartungsErgebnis> alleWartungsErgebnisse();

// A maintenance or inspection plan of one tool.
struct WartungsPlan {
  struct Letzte {
    QString datum;
    WartungsErgebnis ergebnis = WartungsErgebnis::ok;
    bool operator==(const Letzte &) const = default;
  };

  qint64 id = 0;
  qint64 werkzeugID = 0;
  QString werkzeugName;
  WartungsArt art = WartungsArt::wartung;
  QString titel;
  std::optional<qint64> intervallMonate;
  QString naechsteFaelligkeit;
  qint64 erinnerungTage = 0;
  std::optional<QString> notiz;
  bool aktiv = true;
  qint64 tageBisFaellig = 0;
  Faelligkeit faelligkeit = Faelligkeit::geplant;
  std::optional<Letzte> letzteDurchfuehrung;

  bool operator==(const WartungsPlan &) const = default;
  QString intervallText() const;
  QString faelligkeitText() const;
  static Decoded<WartungsPlan> fromJson(const QJsonValue &value, const QStringList &path = {});
};

// One recorded execution.
struct Durchfuehrung {
  qint64 id = 0;
  std::optional<qint64> planID;
  qint64 werkzeugID = 0;
  QString werkzeugName;
  WartungsArt art = WartungsArt::wartung;
  QString titel;
  QString datum;
  WartungsErgebnis ergebnis = WartungsErgebnis::ok;
  std::optional<QString> durchgefuehrtVon;
  std::optional<QString> notiz;
  std::optional<QString> naechsteFaelligkeit;
  std::optional<qint64> schadenID;
  std::optional<QString> erfasstVon;
  std::optional<QString> storniertAm;
  std::optional<QString> stornoGrund;
  std::optional<bool> hatProtokoll;

  bool operator==(const Durchfuehrung &) const = default;
  static Decoded<Durchfuehrung> fromJson(const QJsonValue &value, const QStringList &path = {});
};

// One entry of a tool's history.
struct HistorieEintrag {
  QString zeit;
  QString art;
  QString ereignis;
  QString titel;
  std::optional<QString> person;
  std::optional<QString> text;
  std::optional<qint64> bezugID;

  bool operator==(const HistorieEintrag &) const = default;
  QString id() const;
  QString symbol() const;
  static Decoded<HistorieEintrag> fromJson(const QJsonValue &value, const QStringList &path = {});
};

// The plan form's input and its body. A new plan is a yearly inspection due today, with a
// reminder two weeks ahead.
struct WartungsPlanEingabe {
  enum class Feld { werkzeug, titel, intervall, erinnerung, notiz };

  std::optional<qint64> werkzeugID;
  WartungsArt art = WartungsArt::pruefung;
  QString titel;
  std::optional<qint64> intervallMonate = 12;
  QDate naechsteFaelligkeit = QDate::currentDate();
  qint64 erinnerungTage = 14;
  QString notiz;

  WartungsPlanEingabe() = default;
  // The input for editing a plan; `heute` stands in for a due day that cannot be read.
  explicit WartungsPlanEingabe(const WartungsPlan &plan, const QDate &heute = QDate::currentDate());

  bool operator==(const WartungsPlanEingabe &) const = default;
  // The messages that block saving with the field each is about, in the order the form shows
  // them.
  QList<FeldMeldung<Feld>> meldungen() const;
  // Their texts.
  QStringList fehler() const;
  // `mitWerkzeug`: a new plan names its tool, a change never does.
  QJsonObject json(bool mitWerkzeug) const;
};

// The execution form's input and its body.
struct DurchfuehrungEingabe {
  QDate datum = QDate::currentDate();
  WartungsErgebnis ergebnis = WartungsErgebnis::ok;
  QString durchgefuehrtVon;
  QString notiz;
  bool schadenAnlegen = false;
  std::optional<QDate> naechsteFaelligkeit;

  bool operator==(const DurchfuehrungEingabe &) const = default;
  QStringList fehler(const QDate &heute = QDate::currentDate()) const;
  QJsonObject json() const;
};
