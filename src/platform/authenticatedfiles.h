#pragma once

#include <QByteArray>
#include <QCache>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace platform {

// What a file is fetched for. Each kind has its own time-out, "Accept" header and cache rule.
enum class FileKind {
  damagePhoto,     // a damage report's photo on the damages page
  damageMailPhoto, // the same photo as the attachment of the workshop mail
  archiveFile,     // the file of an archived document
  vehiclePhoto,    // a vehicle's photo
  // The edit sheet's check whether a vehicle has a photo: always asks the service, never the
  // memory cache, and keeps what it got for everyone else.
  vehiclePhotoCheck,
  tripDamagePhoto, // the photo of a damage on a trip's page
};

std::chrono::milliseconds timeoutFor(FileKind kind);

// One file from the API host, or why there is none.
struct LoadedFile {
  QByteArray bytes;
  // The answer's "Content-Type", lower-cased and without parameters; absent when it named none.
  std::optional<QString> mimeType;
  int status = 0;       // the HTTP status; 0 when no HTTP answer came
  bool noKey = false;   // no fleet API key: nothing was sent
  bool badPath = false; // the path does not lead to the API host: nothing was sent
  QNetworkReply::NetworkError transportError = QNetworkReply::NoError;
  bool timedOut = false;
  bool cancelled = false;
  bool ownerGone = false; // the caller's guard went away while it waited

  bool isSuccess() const { return status >= 200 && status <= 299; }
  bool isHttpAnswer() const { return status > 0; }
  bool isTransportFailure() const {
    return transportError != QNetworkReply::NoError || timedOut || cancelled;
  }
};

// The one loader of authenticated pictures and files (vehicle photos, damage photos, archived
// documents). It turns a service path into a URL on the API host, sends the key, and keeps the
// files it fetched in one memory cache by path, so a picture shown in several places, or drawn
// again after its page was rebuilt, is fetched once. Two callers that ask for one path while it
// is on its way share the one request. A cached file serves only the key it was fetched with.
//
// Widgets and stores hand in a guard QObject of their own: when the guard goes, the caller's
// wait ends with `ownerGone`, and a request nobody waits for any longer is aborted.
class AuthenticatedFileLoader : public QObject {
  Q_OBJECT

public:
  explicit AuthenticatedFileLoader(QNetworkAccessManager &network, QObject *parent = nullptr);
  ~AuthenticatedFileLoader() override;

  // The loader of this network access, created on first use as its child.
  static AuthenticatedFileLoader &of(QNetworkAccessManager &network);

  // The file at `path` (beginning with "/") on the API host. Answers from the memory cache when
  // the path was fetched before with the current key.
  QCoro::Task<LoadedFile> load(FileKind kind, QString path, QObject *guard);

  // The cached file of `path` for the current key, without a request.
  std::optional<LoadedFile> cached(const QString &path) const;
  // Drops the cached file of `path` (it changed on the service), or every cached file.
  void forget(const QString &path);
  void clear();

  // Requests sent so far; tests read it.
  int requestsSent() const { return m_requestsSent; }

private:
  class Pending;
  struct Cached {
    LoadedFile file;
    QByteArray keyPrint;
  };

  QNetworkAccessManager &m_network;
  QCache<QString, Cached> m_cache;
  QHash<QString, Pending *> m_pending;
  int m_requestsSent = 0;
};

} // namespace platform
