/*
 * Reads an appcast in one forward pass and finds the release to offer. `parseAppcast` hands the
 * reader to `readItem` at each item and keeps those with a version; `newestNewerItem` then ranks
 * them with `compareVersions`, which works on the pieces from `versionParts`.
 */
#include "platform/appcast.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace platform {
namespace {

bool isWebAddress(const QUrl &url) {
  return url.isValid() && !url.host().isEmpty() &&
         (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

// Expects the reader on the item's start tag and leaves it on the end tag. Each branch must
// consume its child element completely, or the loop would take the child's end tag for the item's.
AppcastItem readItem(QXmlStreamReader &reader) {
  AppcastItem item;
  while (reader.readNextStartElement()) {
    const QStringView name = reader.name();
    // The empty namespace keeps a prefixed title or link from replacing the item's own.
    if (name == QLatin1String("title") && reader.namespaceUri().isEmpty()) {
      item.title = reader.readElementText().trimmed();
    } else if (name == QLatin1String("link") && reader.namespaceUri().isEmpty()) {
      const QUrl page(reader.readElementText().trimmed(), QUrl::StrictMode);
      if (isWebAddress(page)) item.page = page;
    } else if (name == QLatin1String("enclosure")) {
      for (const QXmlStreamAttribute &attribute : reader.attributes()) {
        // `name()` is the local name, so a prefixed attribute matches too. Attributes only fill
        // gaps, while the elements below overwrite.
        if (attribute.name() == QLatin1String("version") && item.version.isEmpty())
          item.version = attribute.value().trimmed().toString();
        else if (attribute.name() == QLatin1String("shortVersionString") &&
                 item.shortVersion.isEmpty())
          item.shortVersion = attribute.value().trimmed().toString();
      }
      reader.skipCurrentElement();
    } else if (name == QLatin1String("version")) {
      item.version = reader.readElementText().trimmed();
    } else if (name == QLatin1String("shortVersionString")) {
      item.shortVersion = reader.readElementText().trimmed();
    } else {
      reader.skipCurrentElement();
    }
  }
  return item;
}

// Trailing zeros go so that "1.0.0" and "1" both become ["1"]; one part is kept, so "0.0" stays
// ["0"].
QStringList versionParts(const QString &version) {
  static const QRegularExpression separators(QStringLiteral("[.\\-+_ ]"));
  QStringList parts = version.split(separators, Qt::SkipEmptyParts);
  while (parts.size() > 1 && parts.last() == QLatin1String("0"))
    parts.removeLast();
  return parts;
}

} // namespace

std::expected<QList<AppcastItem>, QString> parseAppcast(const QByteArray &xml) {
  QXmlStreamReader reader(xml);
  QList<AppcastItem> items;
  bool sawChannel = false;
  while (!reader.atEnd()) {
    reader.readNext();
    if (!reader.isStartElement()) continue;
    if (reader.name() == QLatin1String("channel")) {
      sawChannel = true;
    } else if (reader.name() == QLatin1String("item") && sawChannel) {
      AppcastItem item = readItem(reader);
      if (!item.version.isEmpty()) items.append(item);
    }
  }
  // Checked after the loop, so a feed that breaks off midway yields the error and not the items
  // read so far.
  if (reader.hasError()) return std::unexpected(reader.errorString());
  if (!sawChannel) return std::unexpected(QStringLiteral("Der Update-Feed enthält keinen Kanal."));
  return items;
}

// The shorter version is padded with "0": "1.2" is below "1.2.1" because 0 < 1, and "1.0-beta" is
// below "1.0" because "beta" meets a number.
int compareVersions(const QString &left, const QString &right) {
  const QStringList a = versionParts(left);
  const QStringList b = versionParts(right);
  for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
    const QString x = i < a.size() ? a[i] : QStringLiteral("0");
    const QString y = i < b.size() ? b[i] : QStringLiteral("0");
    bool xNumber = false;
    bool yNumber = false;
    const qulonglong xValue = x.toULongLong(&xNumber);
    const qulonglong yValue = y.toULongLong(&yNumber);
    if (xNumber && yNumber) {
      if (xValue != yValue) return xValue < yValue ? -1 : 1;
      continue;
    }
    // A number ranks above a text part such as "beta": "1.0" > "1.0.beta".
    if (xNumber != yNumber) return xNumber ? 1 : -1;
    const int order = x.compare(y, Qt::CaseInsensitive);
    if (order != 0) return order < 0 ? -1 : 1;
  }
  return 0;
}

std::optional<AppcastItem> newestNewerItem(const QList<AppcastItem> &items,
                                           const QString &currentVersion) {
  std::optional<AppcastItem> newest;
  for (const AppcastItem &item : items) {
    if (compareVersions(item.version, currentVersion) <= 0) continue;
    // Strictly greater, so of two equal versions such as "1.5" and "1.5.0" the one listed first
    // stays.
    if (!newest || compareVersions(item.version, newest->version) > 0) newest = item;
  }
  return newest;
}

} // namespace platform
