#include "platform/imaging/picturereaderprogram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

// The build folder's path is compiled into this one small file alone, so that every other
// object stays the same in any checkout and the compiler cache serves it.
QString pictureReaderProgram() {
  const QDir programFolder(QCoreApplication::applicationDirPath());
  const QString name = QStringLiteral(TELMOKAR_PICTURE_READER_NAME);
  const QString candidates[] = {
      programFolder.filePath(name),
      programFolder.filePath(QStringLiteral(TELMOKAR_PICTURE_READER_INSTALLED) + u'/' + name),
      QStringLiteral(TELMOKAR_PICTURE_READER_BUILT),
  };
  for (const QString &candidate : candidates) {
    const QFileInfo file(candidate);
    if (file.isFile() && file.isExecutable()) return file.absoluteFilePath();
  }
  return {};
}

} // namespace platform
