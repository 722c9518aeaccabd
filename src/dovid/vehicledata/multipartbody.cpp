/*
 * Builds the byte body of a form upload; the boundary passed to makeMultipartBody, normally from
 * makeMultipartBoundary, must be the one the request header names.
 */
#include "dovid/vehicledata/multipartbody.h"

#include <QUuid>

QByteArray makeMultipartBody(const QString &boundary, const QList<QPair<QString, QString>> &fields,
                             const QString &fileFieldName, const QString &fileName,
                             const QString &mimeType, const QByteArray &fileBytes) {
  const QByteArray crlf("\r\n");
  const QByteArray separator = "--" + boundary.toUtf8() + crlf;
  QByteArray body;
  // An estimate that avoids regrowing, not a limit: three fields and a 1000-byte file reserve 1640
  // bytes.
  body.reserve(fileBytes.size() + 256 + fields.size() * 128);
  for (const auto &[name, value] : fields) {
    body += separator;
    // The second line break makes the empty line that separates a part's headers from its content.
    body += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"" + crlf + crlf;
    body += value.toUtf8() + crlf;
  }
  QString cleanName = fileName;
  cleanName.remove(QLatin1Char('"')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
  body += separator;
  body += "Content-Disposition: form-data; name=\"" + fileFieldName.toUtf8() + "\"; filename=\"" +
          cleanName.toUtf8() + "\"" + crlf;
  body += "Content-Type: " + mimeType.toUtf8() + crlf + crlf;
  body += fileBytes;
  // This line break belongs to the boundary that follows, not to the file's bytes.
  body += crlf;
  body += "--" + boundary.toUtf8() + "--" + crlf;
  return body;
}

QString makeMultipartBoundary() {
  return QStringLiteral("Boundary-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
