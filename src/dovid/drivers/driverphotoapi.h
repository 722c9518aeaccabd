#pragma once

#include "dovid/drivers/driver.h"
#include "platform/httpexchange.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class QNetworkAccessManager;
class QObject;

// The error of every photo operation, with its German text.
struct DriverPhotoError {
  enum class Kind { server, notConfigured, forbidden, invalidImage, transport };
  Kind kind = Kind::server;
  QString text;
  // Behind an invalid image: why the picture reader gave no picture, for the tooltip only.
  QString reason;

  static DriverPhotoError server(QString text) { return {Kind::server, std::move(text), {}}; }
  static DriverPhotoError notConfigured();
  static DriverPhotoError forbidden();
  static DriverPhotoError invalidImage(QString reason = {});
  bool operator==(const DriverPhotoError &) const = default;
};

// One row of the photo directory (the slim reading of GET /api/drivers).
struct DirectoryDriver {
  qint64 id = 0;
  QString firstName;
  QString lastName;
  std::optional<DriverFlexibleBool> hasPhotoFlag;

  static Decoded<DirectoryDriver> fromJson(const QJsonObject &object);
};

struct DriverDirectoryResult {
  std::optional<DriverPhotoError> error; // also a directory that does not decode
  QList<DirectoryDriver> drivers;
  bool ownerGone = false;
};

struct DriverPhotoDownload {
  std::optional<DriverPhotoError> error;
  QByteArray bytes; // empty: the driver has no photo
  bool ownerGone = false;
};

struct DriverPhotoChange {
  std::optional<DriverPhotoError> error;
  bool ownerGone = false;
};

// The driver photo endpoints. Requests are children of `owner`.
namespace DriverPhotoAPI {

QCoro::Task<DriverDirectoryResult> fetchDirectory(QNetworkAccessManager &network, QObject *owner);
QCoro::Task<DriverPhotoDownload> downloadPhoto(QNetworkAccessManager &network, qint64 driverID,
                                               QObject *owner);
QCoro::Task<DriverPhotoChange> uploadPhoto(QNetworkAccessManager &network, qint64 driverID,
                                           QByteArray jpeg, QObject *owner);
QCoro::Task<DriverPhotoChange> deletePhoto(QNetworkAccessManager &network, qint64 driverID,
                                           QObject *owner);

// "TELMOKAR-" and a fresh upper-case UUID.
QString makeBoundary();
// The one-part form: field "photo", file "fahrer-<id>.jpg", type image/jpeg.
QByteArray uploadBody(const QString &boundary, qint64 driverID, const QByteArray &jpeg);
// Success, or the error a status (or a missing answer) means.
std::optional<DriverPhotoError> validateResponse(const platform::HttpResult &result);

} // namespace DriverPhotoAPI
