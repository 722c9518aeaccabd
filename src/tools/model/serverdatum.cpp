/*
 * Reads and writes the server's date texts and turns them into the German texts shown to the user.
 * The server functions work in serverZeitzone(), the display functions in the machine's zone. The
 * two display entry points first cut the text to a fixed length and hand back the original text
 * when it cannot be read.
 */
#include "tools/model/serverdatum.h"

#include "platform/serverdate.h"
#include "platform/usertext.h"
#include "tools/model/fieldreader.h"

#include <QLocale>

const QTimeZone &serverZeitzone() {
  static const QTimeZone zone = [] {
    QTimeZone berlin(QByteArrayLiteral("Europe/Berlin"));
    return berlin.isValid() ? berlin : QTimeZone::systemTimeZone();
  }();
  return zone;
}

std::optional<QString> ersteZeichen(const QString &text, qsizetype anzahl) {
  if (platform::graphemeCount(text) < anzahl) return std::nullopt;
  return platform::leadingGraphemes(text, anzahl);
}

std::optional<QDateTime> serverZeitpunkt(const std::optional<QString> &text) {
  if (!text) return std::nullopt;
  // Ten characters of day, one separator and eight of time; whatever follows is dropped, so
  // "2024-05-01 08:30:00.123" is read as 08:30:00.
  const auto kopf = ersteZeichen(*text, 19);
  // Only the form with a blank between day and time.
  if (!kopf || kopf->at(10) != u' ') return std::nullopt;
  const auto moment = platform::parseServerDate(*kopf, serverZeitzone());
  if (!moment || !moment->isValid()) return std::nullopt;
  return moment;
}

std::optional<QDateTime> serverDatum(const std::optional<QString> &text) {
  if (!text) return std::nullopt;
  const auto tag = platform::parseServerDay(*text);
  if (!tag) return std::nullopt;
  // Asks the zone for the first moment of the day instead of setting 00:00, which a clock change
  // may skip.
  return tag->startOfDay(serverZeitzone());
}

QString serverDatumText(const QDateTime &moment) {
  // The zone change must come before formatting: 23:30 UTC on 1 May is already 2 May in Berlin.
  return moment.toTimeZone(serverZeitzone()).toString(QStringLiteral("yyyy-MM-dd"));
}

QString anzeigeText(const QDateTime &moment, const QString &format) {
  return QLocale(QLocale::German, QLocale::Germany).toString(moment.toLocalTime(), format);
}

std::optional<QDateTime> anzeigeLesen(const QString &text, const QString &format) {
  const QDateTime parsed = QLocale(QLocale::German, QLocale::Germany).toDateTime(text, format);
  if (!parsed.isValid()) return std::nullopt;
  return QDateTime(parsed.date(), parsed.time());
}

QString datumAnzeige(const std::optional<QString> &text) {
  if (!text) return QStringLiteral("–");
  const auto kopf = ersteZeichen(*text, 10);
  if (!kopf) return *text;
  const auto tag = anzeigeLesen(*kopf, QStringLiteral("yyyy-MM-dd"));
  if (!tag) return *text;
  return anzeigeText(*tag, QStringLiteral("dd.MM.yyyy"));
}

QString zeitpunktAnzeige(const std::optional<QString> &text) {
  if (text) {
    if (const auto kopf = ersteZeichen(*text, 16)) {
      const auto moment = anzeigeLesen(*kopf, QStringLiteral("yyyy-MM-dd HH:mm"));
      // A text of 16 or more characters that fails here is not tried again as a plain day:
      // "2024-05-01T08:30" comes back unchanged because of the "T".
      if (!moment) return *text;
      return anzeigeText(*moment, QStringLiteral("dd.MM.yyyy, HH:mm"));
    }
  }
  return datumAnzeige(text);
}
