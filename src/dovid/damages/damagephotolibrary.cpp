/*
 * Fetches and decodes the damages page's pictures and keeps them in a hash under their source's
 * key until the page refreshes. request() enters a loading entry and starts load(), which waits
 * for its turn, downloads, reads and announces changes through entryChanged. reset() empties the
 * hash and replaces the object that owns the running loads, so a suspended load stops at its next
 * guard check.
 */
#include "dovid/damages/damagephotolibrary.h"

#include "dovid/common/photoreading.h"
#include "platform/shownpicture.h"

#include <QPointer>

DamagePhotoLibrary::DamagePhotoLibrary(QNetworkAccessManager &network, QObject *parent)
    : QObject(parent), m_loader(platform::AuthenticatedFileLoader::of(network)),
      m_loads(new QObject(this)) {}

DamagePhotoSource DamagePhotoSource::ofReport(qint64 damageID) {
  return {QStringLiteral("report-%1").arg(damageID), platform::FileKind::damagePhoto,
          QStringLiteral("/api/damages/%1/photo").arg(damageID)};
}

DamagePhotoSource DamagePhotoSource::ofArchive(const UnifiedDocument &document) {
  return {QStringLiteral("archive-") + document.id(), platform::FileKind::archiveFile,
          document.downloadEndpoint};
}

const DamagePhotoLibrary::Entry *DamagePhotoLibrary::entry(const QString &key) const {
  const auto found = m_entries.constFind(key);
  return found == m_entries.cend() ? nullptr : &*found;
}

void DamagePhotoLibrary::request(const DamagePhotoSource &source) {
  // An entry that failed counts as asked for too, so a failed picture is not tried again before
  // reset().
  if (m_entries.contains(source.key)) return;
  Entry loading;
  loading.isLoading = true;
  m_entries.insert(source.key, loading);
  m_paths.insert(source.key, source.path);
  load(source.key, source.kind, source.path);
}

void DamagePhotoLibrary::reset() {
  // The owner goes first: a load still suspended then finds its guard null and returns before it
  // can write into the emptied hash.
  delete m_loads;
  m_loads = new QObject(this);
  for (const QString &path : std::as_const(m_paths))
    m_loader.forget(path);
  m_entries.clear();
  m_paths.clear();
  Q_EMIT cleared();
}

QCoro::Task<> DamagePhotoLibrary::load(QString key, platform::FileKind kind, QString path) {
  QObject *owner = m_loads;
  QPointer<QObject> guard(owner);
  // Only a few photos are fetched and read at a time: this one waits its turn without its bytes.
  auto turnWait = platform::awaitPictureTurn(owner);
  const platform::PictureTurn turn = co_await std::move(turnWait);
  if (!guard || !turn) co_return;
  const platform::LoadedFile file = co_await m_loader.load(kind, path, owner);
  if (!guard || file.ownerGone) co_return;
  std::optional<platform::ShownPicture> read;
  if (file.isSuccess()) {
    m_entries[key].isPreparing = true;
    Q_EMIT entryChanged(key);
    // The large detail photo is the biggest the page draws.
    auto reading = platform::readPicture({file.bytes, photoBoundsToFill(QSize(280, 190))}, owner);
    const platform::PictureResult picture = co_await std::move(reading);
    if (!guard) co_return;
    read = platform::shownPicture(picture);
  }
  // Looked up anew, because the hash may have changed during the awaits and moved its entries.
  Entry &entry = m_entries[key];
  entry.isLoading = false;
  entry.isPreparing = false;
  if (read) {
    entry.image = read->image;
    entry.failureReason = read->reason;
  }
  // A failed download and unreadable bytes both leave the image null; only the second can bring a
  // reason.
  entry.loadFailed = entry.image.isNull();
  Q_EMIT entryChanged(key);
}
