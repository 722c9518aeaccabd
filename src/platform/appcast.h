#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <expected>
#include <optional>

namespace platform {

// One release of an appcast feed (RSS 2.0, one <item> per release with an <enclosure>).
struct AppcastItem {
  QString title;
  QString version;      // the build version that is compared
  QString shortVersion; // the version shown to people; may be empty
  QUrl page;            // the item's <link>, where people read about the release
};

// The items of the feed, or a description of why the feed could not be read. The version of
// an item is taken from the enclosure's "version" attribute or a "version" element of the
// item (in any namespace); items without one are left out. A page that is not http or https
// is dropped, so that only web addresses are ever offered.
std::expected<QList<AppcastItem>, QString> parseAppcast(const QByteArray &xml);

// Compares dotted version texts part by part, numerically where both parts are numbers
// ("1.10" > "1.9", "1.0" == "1"); < 0, 0 or > 0.
int compareVersions(const QString &left, const QString &right);

// The newest item whose version is above `currentVersion`, if any.
std::optional<AppcastItem> newestNewerItem(const QList<AppcastItem> &items,
                                           const QString &currentVersion);

} // namespace platform
