#pragma once

#include "platform/decodeerror.h"
#include "tools/model/ausgabe.h"
#include "tools/model/kofferausgabe.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <optional>
#include <utility>

// The condition of a tool when it comes back.
enum class RueckgabeZustand { einwandfrei, beschaedigt, defekt };
QString rohwert(RueckgabeZustand zustand);
// What the service is sent: "gut" for einwandfrei.
QString sendeWert(RueckgabeZustand zustand);
std::optional<RueckgabeZustand> rueckgabeZustandAusText(const QString &text);

// The input of the single-tool return dialog.
struct RueckgabeEingabe {
  enum class Fehler { zustandFehlt, notizZuLang };

  std::optional<RueckgabeZustand> zustand;
  QString notiz;

  QList<Fehler> fehler() const;
  QJsonObject json() const;
};
QString meldung(RueckgabeEingabe::Fehler fehler);

// The check result of one tool of a returned case: back in a condition, or missing.
struct KofferKontrolle {
  std::optional<RueckgabeZustand> zustand; // none: the tool is missing

  static KofferKontrolle fehlt() { return {}; }
  static KofferKontrolle mit(RueckgabeZustand z) { return {z}; }
  bool istFehlt() const { return !zustand; }
  QString identitaet() const { return zustand ? rohwert(*zustand) : QStringLiteral("fehlt"); }
  static QList<KofferKontrolle> alle();
  bool operator==(const KofferKontrolle &) const = default;
};

// The input of a case return.
struct KofferRueckgabeEingabe {
  struct Teil {
    Ausgabe ausgabe;
    std::optional<KofferKontrolle> kontrolle;
    QString notiz;
    qint64 id() const { return ausgabe.id; }
  };
  struct Fehler {
    enum class Art { nichtKontrolliert, notizZuLang, keineTeile };
    Art art;
    QStringList namen; // the unchecked tools of nichtKontrolliert
    bool operator==(const Fehler &) const = default;
  };

  qint64 kofferAusgabeID = 0;
  QList<Teil> teile;
  QString notiz;

  // The issues of one case issue sorted by tool name, split into still open and done.
  static std::pair<QList<Ausgabe>, QList<Ausgabe>> teileVorbereiten(const QList<Ausgabe> &ausgaben,
                                                                    qint64 kofferAusgabeID);
  QList<Fehler> fehler() const;
  QJsonObject json() const;
  QList<Teil> fehlendeTeile() const;
  QList<Teil> zurueckgegebeneTeile() const;
};

// The answer to a case return.
struct KofferRueckgabeErgebnis {
  struct Fehlend {
    qint64 ausgabeID = 0;
    qint64 werkzeugID = 0;
    QString name;
    QString mitarbeiter;
    bool operator==(const Fehlend &) const = default;
  };

  qint64 zurueckgegeben = 0;
  QList<Fehlend> fehlend;
  std::optional<QString> hinweis;
  KofferAusgabe kofferAusgabe;

  bool operator==(const KofferRueckgabeErgebnis &) const = default;
  static Decoded<KofferRueckgabeErgebnis> fromJson(const QJsonValue &value,
                                                   const QStringList &path = {});
};

// A stored stock check of a case.
struct Bestandskontrolle {
  struct Teil {
    std::optional<qint64> werkzeugID;
    QString name;
    bool pflicht = false;
    bool vorhanden = false;
    std::optional<QString> notiz;
    std::optional<QString> ausgegebenAn;
    bool operator==(const Teil &) const = default;
  };

  qint64 id = 0;
  Ausgabe::Bezug koffer;
  QString geprueftAm;
  std::optional<QString> geprueftVon;
  QString ergebnis;
  qint64 anzahlGesamt = 0;
  qint64 anzahlFehlend = 0;
  qint64 pflichtFehlend = 0;
  std::optional<QString> notiz;
  QList<Teil> teile;

  bool operator==(const Bestandskontrolle &) const = default;
  static Decoded<Bestandskontrolle> fromJson(const QJsonValue &value, const QStringList &path = {});
};
