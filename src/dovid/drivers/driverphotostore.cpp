#include "dovid/drivers/driverphotostore.h"

#include "dovid/common/photoreading.h"
#include "dovid/drivers/driverphotoapi.h"
#include "platform/imaging/picturereader.h"
#include "platform/shownpicture.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QRegularExpression>
#include <utility>

namespace {

QCoro::Task<> runDirectoryLoad(QPointer<DriverPhotoStore> store, QNetworkAccessManager &network,
                               std::function<void(const DriverDirectoryResult &)> done) {
  const DriverDirectoryResult result =
      co_await DriverPhotoAPI::fetchDirectory(network, store.data());
  if (!store || result.ownerGone) co_return;
  done(result);
}

} // namespace

DriverPhotoStore &DriverPhotoStore::shared() {
  // Kept for the life of the process and never destroyed: views and the sign-out wipe may
  // reach it until the very end, after the application object has gone.
  static DriverPhotoStore *instance = new DriverPhotoStore(platform::sharedNetworkAccess());
  return *instance;
}

DriverPhotoStore::DriverPhotoStore(QNetworkAccessManager &network, QObject *parent)
    : QObject(parent), m_network(network), m_clock([] { return QDateTime::currentDateTimeUtc(); }) {
}

void DriverPhotoStore::loadPhoto(qint64 driverID) {
  if (m_images.contains(driverID) || m_loading.contains(driverID) || m_failed.contains(driverID))
    return;
  m_loading.insert(driverID);
  runPhotoLoad(driverID);
}

QCoro::Task<> DriverPhotoStore::runPhotoLoad(qint64 driverID) {
  const quint64 generation = m_generation;
  QPointer<DriverPhotoStore> self(this);
  // Only a few photos are fetched and read at a time: this one waits its turn without its bytes.
  auto turnWait = platform::awaitPictureTurn(this);
  const platform::PictureTurn turn = co_await std::move(turnWait);
  if (!self || !turn || m_generation != generation) co_return;
  const DriverPhotoDownload download =
      co_await DriverPhotoAPI::downloadPhoto(m_network, driverID, this);
  // A wipe since the start: this answer belongs to the account that signed out.
  if (!self || download.ownerGone || m_generation != generation) co_return;
  std::optional<platform::ShownPicture> read;
  if (!download.error) {
    auto reading = platform::readPicture({download.bytes, photoBoundsToFill(kLargestAvatar)}, this);
    const platform::PictureResult picture = co_await std::move(reading);
    read = platform::shownPicture(picture);
    // A reading ended before it was done leaves the photo to a later load; a store that went
    // away is not touched.
    if (self && !read) m_loading.remove(driverID);
    if (!read) co_return;
  }
  if (!self || m_generation != generation) co_return;
  if (read && !read->failed()) {
    m_images.insert(driverID, read->image);
  } else {
    m_images.remove(driverID);
    m_failed.insert(driverID);
    // Bytes that came but gave no picture: the views say why in their tooltips.
    if (read) m_readFailureReasons.insert(driverID, read->reason);
  }
  m_loading.remove(driverID);
  Q_EMIT imagesChanged();
}

std::optional<QString> DriverPhotoStore::directoryKey(const std::optional<QString> &name) {
  if (!name) return std::nullopt;
  static const QRegularExpression space(QStringLiteral("\\s+"),
                                        QRegularExpression::UseUnicodePropertiesOption);
  const QStringList pieces = name->split(space, Qt::SkipEmptyParts);
  const QString key = pieces.join(QLatin1Char(' ')).toLower();
  if (key.isEmpty()) return std::nullopt;
  return key;
}

void DriverPhotoStore::refreshDirectoryIfNeeded() {
  if (m_directoryLoadedAt && m_directoryLoadedAt->secsTo(m_clock()) < 300) return;
  if (std::exchange(m_isLoadingDirectory, true)) return;
  QPointer<DriverPhotoStore> self(this);
  runDirectoryLoad(self, m_network, [self](const DriverDirectoryResult &result) {
    if (!self) return;
    self->m_isLoadingDirectory = false;
    if (result.error) return; // the previous directory stays; the next call may try again
    QHash<QString, DirectoryEntry> directory;
    QSet<QString> ambiguous;
    for (const DirectoryDriver &row : result.drivers) {
      const auto key = directoryKey(row.firstName + QLatin1Char(' ') + row.lastName);
      if (!key) continue;
      if (directory.contains(*key)) ambiguous.insert(*key);
      directory.insert(*key, {row.id, row.hasPhotoFlag && row.hasPhotoFlag->value});
    }
    for (const QString &key : ambiguous)
      directory.remove(key);
    self->m_directory = std::move(directory);
    self->m_directoryLoadedAt = self->m_clock();
    Q_EMIT self->directoryChanged();
  });
}

void DriverPhotoStore::setDirectoryPhotoFlag(bool hasPhoto, qint64 driverID) {
  bool changed = false;
  for (auto it = m_directory.begin(); it != m_directory.end(); ++it) {
    if (it->driverID == driverID && it->hasPhoto != hasPhoto) {
      it->hasPhoto = hasPhoto;
      changed = true;
    }
  }
  if (changed) Q_EMIT directoryChanged();
}

void DriverPhotoStore::setImage(qint64 driverID, const QImage &image) {
  m_images.insert(driverID, image);
  Q_EMIT imagesChanged();
}

void DriverPhotoStore::removeImage(qint64 driverID) {
  if (m_images.remove(driverID)) Q_EMIT imagesChanged();
}

void DriverPhotoStore::removeFailed(qint64 driverID) {
  m_failed.remove(driverID);
  m_readFailureReasons.remove(driverID);
}

void DriverPhotoStore::wipePhotos() {
  ++m_generation;
  m_images.clear();
  m_loading.clear();
  m_failed.clear();
  m_readFailureReasons.clear();
  Q_EMIT imagesChanged();
}
