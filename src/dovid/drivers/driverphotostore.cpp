#include "dovid/drivers/driverphotostore.h"

#include "dovid/drivers/driverphotoapi.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QRegularExpression>
#include <libheif/heif.h>

namespace {

bool looksLikeHeif(const QByteArray &bytes) {
  if (bytes.size() < 12 || bytes.mid(4, 4) != "ftyp") return false;
  const QByteArray brand = bytes.mid(8, 4);
  return brand == "heic" || brand == "heix" || brand == "hevc" || brand == "hevx" ||
         brand == "mif1" || brand == "msf1" || brand == "heim" || brand == "heis";
}

QImage decodeHeif(const QByteArray &bytes) {
  heif_context *context = heif_context_alloc();
  if (!context) return {};
  QImage result;
  heif_image_handle *handle = nullptr;
  heif_image *image = nullptr;
  if (heif_context_read_from_memory_without_copy(context, bytes.constData(), size_t(bytes.size()),
                                                 nullptr)
              .code == heif_error_Ok &&
      heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok &&
      heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr)
              .code == heif_error_Ok) {
    int stride = 0;
    const uint8_t *data = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image, heif_channel_interleaved);
    const int height = heif_image_get_height(image, heif_channel_interleaved);
    if (data && width > 0 && height > 0)
      result = QImage(data, width, height, stride, QImage::Format_RGBA8888).copy();
  }
  if (image) heif_image_release(image);
  if (handle) heif_image_handle_release(handle);
  heif_context_free(context);
  return result;
}

QCoro::Task<> runPhotoLoad(QPointer<DriverPhotoStore> store, QNetworkAccessManager &network,
                           qint64 id, std::function<void(const DriverPhotoDownload &)> done) {
  const DriverPhotoDownload download =
      co_await DriverPhotoAPI::downloadPhoto(network, id, store.data());
  if (!store || download.ownerGone) co_return;
  done(download);
}

QCoro::Task<> runDirectoryLoad(QPointer<DriverPhotoStore> store, QNetworkAccessManager &network,
                               std::function<void(const DriverDirectoryResult &)> done) {
  const DriverDirectoryResult result =
      co_await DriverPhotoAPI::fetchDirectory(network, store.data());
  if (!store || result.ownerGone) co_return;
  done(result);
}

} // namespace

QImage decodeDriverPhoto(const QByteArray &bytes) {
  if (bytes.isEmpty()) return {};
  if (looksLikeHeif(bytes)) return decodeHeif(bytes);
  return QImage::fromData(bytes);
}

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
  const quint64 generation = m_generation;
  QPointer<DriverPhotoStore> self(this);
  runPhotoLoad(self, m_network, driverID, [self, driverID, generation](const auto &download) {
    // A wipe since the start: this answer belongs to the account that signed out.
    if (!self || self->m_generation != generation) return;
    const QImage image = download.error ? QImage() : decodeDriverPhoto(download.bytes);
    if (!image.isNull()) {
      self->m_images.insert(driverID, image);
    } else {
      self->m_images.remove(driverID);
      self->m_failed.insert(driverID);
    }
    self->m_loading.remove(driverID);
    Q_EMIT self->imagesChanged();
  });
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
  if (m_isLoadingDirectory) return;
  m_isLoadingDirectory = true;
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
}

void DriverPhotoStore::wipePhotos() {
  ++m_generation;
  m_images.clear();
  m_loading.clear();
  m_failed.clear();
  Q_EMIT imagesChanged();
}
