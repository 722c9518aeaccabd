#pragma once

#include "platform/imaging/picturereader.h"
#include "platform/networkaccess.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class QNetworkAccessManager;

// The process-wide cache of driver photos: each driver's photo is loaded at most once and read
// by the picture reader at the size of the largest avatar, drivers without one are remembered, and
// a name directory maps a normalised full name to the driver (for views that know a driver only by
// name).
class DriverPhotoStore : public QObject {
  Q_OBJECT

public:
  struct DirectoryEntry {
    qint64 driverID = 0;
    bool hasPhoto = false;
    bool operator==(const DirectoryEntry &) const = default;
  };

  // The one instance, created on first use on the shared network access.
  static DriverPhotoStore &shared();

  explicit DriverPhotoStore(QNetworkAccessManager &network, QObject *parent = nullptr);

  const QHash<qint64, QImage> &images() const { return m_images; }
  const QSet<qint64> &loading() const { return m_loading; }
  const QSet<qint64> &failed() const { return m_failed; }
  // Why the reader gave no picture for the photo that came for a failed driver, for the
  // tooltips of its views (which show the initials or the placeholder); empty otherwise.
  QString readFailureReason(qint64 driverID) const { return m_readFailureReasons.value(driverID); }
  const QHash<QString, DirectoryEntry> &directory() const { return m_directory; }
  std::optional<QDateTime> directoryLoadedAt() const { return m_directoryLoadedAt; }
  bool isLoadingDirectory() const { return m_isLoadingDirectory; }

  // Starts loading unless the photo is cached, loading or known to be missing.
  void loadPhoto(qint64 driverID);
  // Reloads the directory unless it is younger than 300 s or already loading.
  void refreshDirectoryIfNeeded();
  void setDirectoryPhotoFlag(bool hasPhoto, qint64 driverID);
  // The lower-cased name with white space runs collapsed to one blank; none when empty.
  static std::optional<QString> directoryKey(const std::optional<QString> &name);

  // After the edit sheet changed a photo.
  void setImage(qint64 driverID, const QImage &image);
  void removeImage(qint64 driverID);
  void removeFailed(qint64 driverID);

  // The sign-out wipe: no photo cached, none loading or failed; the directory stays. Loads
  // still running are dropped when they answer.
  void wipePhotos();

  // Tests pin the clock.
  void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

Q_SIGNALS:
  void imagesChanged();
  void directoryChanged();

private:
  // The largest avatar drawn (the edit sheet's photo card).
  static constexpr QSize kLargestAvatar{56, 56};

  QCoro::Task<> runPhotoLoad(qint64 driverID);

  QNetworkAccessManager &m_network;
  QHash<qint64, QImage> m_images;
  QSet<qint64> m_loading;
  QSet<qint64> m_failed;
  QHash<qint64, QString> m_readFailureReasons;
  QHash<QString, DirectoryEntry> m_directory;
  std::optional<QDateTime> m_directoryLoadedAt;
  bool m_isLoadingDirectory = false;
  quint64 m_generation = 0;
  std::function<QDateTime()> m_clock;
};
