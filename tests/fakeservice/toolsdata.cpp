/*
 * Reads and edits the JSON arrays kept in the service's state, addressed by area and key, and adds
 * small helpers for the handlers built on them. list hands out a copy of an array, so replace,
 * remove and append each change that copy and put it back through store; without that step the
 * edit is lost. Entries are told apart by their "id" alone.
 */
#include "toolsdata.h"

#include "accounts.h"

#include <QDateTime>
#include <QTimeZone>

namespace fake::tools {

QJsonArray list(Service &service, const QString &area, const QString &key) {
  return service.state(area).value(key).toArray();
}

void store(Service &service, const QString &area, const QString &key, const QJsonArray &items) {
  service.state(area).insert(key, items);
}

std::optional<QJsonObject> find(Service &service, const QString &area, const QString &key,
                                qint64 wanted) {
  for (const QJsonValue &item : list(service, area, key))
    if (id(item) == wanted) return item.toObject();
  return std::nullopt;
}

bool replace(Service &service, const QString &area, const QString &key, const QJsonObject &item) {
  QJsonArray items = list(service, area, key);
  for (qsizetype i = 0; i < items.size(); ++i) {
    if (id(items[i]) == id(item)) {
      items[i] = item;
      store(service, area, key, items);
      return true;
    }
  }
  return false;
}

bool remove(Service &service, const QString &area, const QString &key, qint64 wanted) {
  QJsonArray items = list(service, area, key);
  for (qsizetype i = 0; i < items.size(); ++i) {
    if (id(items[i]) == wanted) {
      items.removeAt(i);
      store(service, area, key, items);
      return true;
    }
  }
  return false;
}

QJsonObject append(Service &service, const QString &area, const QString &key, QJsonObject item) {
  QJsonArray items = list(service, area, key);
  qint64 next = 1;
  // One above the highest id in use: ids 3 and 7 give 8, an empty list gives 1. Gaps are not
  // filled.
  for (const QJsonValue &existing : items)
    next = std::max(next, id(existing) + 1);
  item.insert(QStringLiteral("id"), next);
  items.append(item);
  store(service, area, key, items);
  return item;
}

QString now() {
  return QDateTime::currentDateTime()
      .toTimeZone(QTimeZone(QByteArrayLiteral("Europe/Berlin")))
      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

qint64 id(const QJsonValue &value) {
  // A value that is no object, or has no numeric "id", reads as 0.
  return value.toObject().value(QStringLiteral("id")).toInteger();
}

qint64 capture(const Request &request, int index) {
  return request.captures.value(index).toLongLong();
}

Handler guarded(Service &service, ToolsHandler handler) {
  // The service is held by reference and must outlive the returned handler. The account is looked
  // up anew on each request.
  return [&service, handler](const Request &request) {
    const auto account = toolsAccount(service, request);
    if (!account) return unauthorized();
    return handler(request, *account);
  };
}

Response notFound(const QString &text) {
  return Response::error(404, text);
}

Response one(int status, const QString &member, const QJsonValue &value) {
  return Response::json(status, QJsonObject{{member, value}});
}

} // namespace fake::tools
