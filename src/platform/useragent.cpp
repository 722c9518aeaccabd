/*
 * Builds the UTF-8 client name for outgoing requests from the application version, or the
 * compiled-in one when none is set, and Qt's runtime version.
 */
#include "platform/useragent.h"

#include <QCoreApplication>
#include <QString>

namespace platform {

QByteArray applicationUserAgent() {
  const QString version = QCoreApplication::applicationVersion().isEmpty()
                              ? QStringLiteral(TELMOKAR_VERSION)
                              : QCoreApplication::applicationVersion();
  return QStringLiteral("TELMOKAR-Desk/%1 (Qt %2)")
      .arg(version, QString::fromLatin1(qVersion()))
      .toUtf8();
}

} // namespace platform
