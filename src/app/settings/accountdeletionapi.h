#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <expected>
#include <optional>

class QObject;

// What deleting the signed-in access would delete, as the service describes it.
struct AccountDeletionPreview {
  QString scope; // "account": the whole company account; anything else: the own access
  QString role;
  QString accountName;
  QString planType;
  bool endsSubscription = false;
  qint64 otherActiveUsers = 0;
  qint64 activeVehicles = 0;
  QMap<QString, qint64> retainedRecords;
  qint64 retentionYears = 0;
  QString confirmation; // sent back unchanged with the deletion

  // Every member is required and typed strictly; the error names what is wrong.
  static std::expected<AccountDeletionPreview, QString> fromJson(const QByteArray &body);

  bool deletesWholeAccount() const { return scope == QLatin1String("account"); }
  // The sum of the retained counts, held at the ends of the range instead of overflowing.
  qint64 retainedRecordCount() const;
};

// The heading and the bullet rows that the sheet shows for a preview.
QString accountDeletionHeading(const AccountDeletionPreview &preview);
QStringList accountDeletionRows(const AccountDeletionPreview &preview);

// The two requests of the deletion, with the fleet API key. Replies are children of `owner`.
namespace AccountDeletionAPI {

struct APIError {
  QString message;
};

// A value or the error; a plain struct, as std::expected does not travel through a QCoro task
// with GCC 12.
template <typename T> class Result {
public:
  Result() = default;
  Result(T value) : m_value(std::move(value)) {}
  Result(APIError error) : m_error(std::move(error)) {}

  bool has_value() const { return m_value.has_value(); }
  explicit operator bool() const { return has_value(); }
  const T &operator*() const { return *m_value; }
  const T *operator->() const { return &*m_value; }
  const APIError &error() const { return m_error; }

private:
  std::optional<T> m_value;
  APIError m_error;
};

struct Deleted {};

// The body of a 2xx answer, or the message of why there is none.
QCoro::Task<Result<QByteArray>> request(QString path, QByteArray method,
                                        std::optional<QJsonObject> body, QObject *owner);

QCoro::Task<Result<AccountDeletionPreview>> fetchPreview(QObject *owner);

QCoro::Task<Result<Deleted>> deleteAccount(QString password, QString confirmation, QObject *owner);

} // namespace AccountDeletionAPI
