#pragma once

#include "platform/decodeerror.h"
#include "tools/model/feldmeldung.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The records of the reports area: cost kinds and items, the period report and the cost form's
// input. Money is held as whole euro cents.

enum class KostenArt { anschaffung, reparatur, wartung, pruefung, ersatzteil, miete, sonstiges };
QString rohwert(KostenArt art);
// "Anschaffung", …, "Miete/Leasing", "Sonstiges".
QString bezeichnung(KostenArt art);
// Every kind in the order the cost form offers them.
QList<KostenArt> alleKostenArten();
Decoded<KostenArt> kostenArtAusJson(const QJsonValue &value, const QStringList &path = {});

// A cent amount as the de_DE currency format shows it ("1.234,56 €"), computed exactly.
QString euroAnzeige(qint64 cent);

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

// The report of one period, as the service computes it.
struct Bericht {
  struct Anzahl {
    QString name;
    qint64 anzahl = 0;
    bool operator==(const Anzahl &) const = default;
  };
  struct WerkzeugAnzahl {
    qint64 id = 0;
    QString name;
    qint64 anzahl = 0;
    bool operator==(const WerkzeugAnzahl &) const = default;
  };
  struct ArtSumme {
    KostenArt art = KostenArt::sonstiges;
    qint64 summeCent = 0;
    qint64 anzahl = 0;
    bool operator==(const ArtSumme &) const = default;
  };
  struct MonatSumme {
    QString monat; // "yyyy-MM"
    qint64 summeCent = 0;
    bool operator==(const MonatSumme &) const = default;
  };
  struct WerkzeugSumme {
    qint64 id = 0;
    QString name;
    qint64 summeCent = 0;
    qint64 anzahl = 0;
    bool operator==(const WerkzeugSumme &) const = default;
  };
  struct Bestand {
    qint64 werkzeugeAktiv = 0;
    qint64 werkzeugeArchiviert = 0;
    qint64 kofferAktiv = 0;
    QList<Anzahl> nachZustand;
    QList<Anzahl> nachStandort;
    bool operator==(const Bestand &) const = default;
  };
  struct Nutzung {
    qint64 ausgabenZeitraum = 0;
    qint64 offen = 0;
    qint64 ueberfaellig = 0;
    QList<WerkzeugAnzahl> topWerkzeuge;
    QList<Anzahl> topMitarbeiter;
    bool operator==(const Nutzung &) const = default;
  };
  struct Schaeden {
    qint64 gemeldetZeitraum = 0;
    qint64 offen = 0;
    qint64 inBearbeitung = 0;
    qint64 erledigtZeitraum = 0;
    QHash<QString, qint64> nachSchwere;
    std::optional<double> mittlereBearbeitungTage;
    bool operator==(const Schaeden &) const = default;
  };
  struct Wartung {
    qint64 plaeneAktiv = 0;
    qint64 ueberfaellig = 0;
    qint64 faellig30Tage = 0;
    qint64 durchgefuehrtZeitraum = 0;
    qint64 ohneBefund = 0;
    qint64 mitMaengeln = 0;
    qint64 nichtBestanden = 0;
    bool operator==(const Wartung &) const = default;
  };
  struct Kosten {
    qint64 summeCent = 0;
    qint64 anzahl = 0;
    QList<ArtSumme> nachArt;
    QList<MonatSumme> nachMonat;
    QList<WerkzeugSumme> nachWerkzeug;
    bool operator==(const Kosten &) const = default;
  };

  QString von;
  QString bis;
  Bestand bestand;
  Nutzung nutzung;
  Schaeden schaeden;
  Wartung wartung;
  Kosten kosten;

  bool operator==(const Bericht &) const = default;
  static Decoded<Bericht> fromJson(const QJsonValue &value, const QStringList &path = {});
};

// What the cost form holds: the texts as typed, checked into German messages and turned into
// the body of the request that records the cost.
struct KostenEingabe {
  enum class Feld { werkzeug, betrag, datum, lieferant, notiz };

  std::optional<qint64> werkzeugID;
  KostenArt art = KostenArt::anschaffung;
  QString betragText; // as typed: "129,90"
  QDateTime datum = QDateTime::currentDateTime();
  QString lieferant;
  QString notiz;
  std::optional<qint64> schadenID;

  bool operator==(const KostenEingabe &) const = default;

  // Whole cents of a typed amount ("129,90", "1.234,56 €", "129.90"), at most seven digits
  // before the decimal sign and two after: with a comma present points group thousands,
  // without one a point is the decimal point ("1.23" is 123, "1.234" none). Anything else is
  // none.
  static std::optional<qint64> betragInCent(const QString &text);
  // Every problem of the input in a fixed order, with the field it is about; empty: it may be
  // sent. `heute` is today.
  QList<FeldMeldung<Feld>> meldungen(QDate heute = QDate::currentDate()) const;
  // Their texts.
  QStringList fehler(QDate heute = QDate::currentDate()) const;
  // The request body; an amount that does not read is refused rather than sent as 0 €.
  Decoded<QJsonObject> json() const;
};
