#pragma once

#include "fakeservice.h"

#include <QJsonArray>
#include <QJsonObject>
#include <functional>
#include <optional>

// In-memory lists of the tools product, one area per fixture file, and the guard that lets only
// a valid tools token through.
namespace fake::tools {

QJsonArray list(Service &service, const QString &area, const QString &key);
void store(Service &service, const QString &area, const QString &key, const QJsonArray &items);
std::optional<QJsonObject> find(Service &service, const QString &area, const QString &key,
                                qint64 id);
// Replaces the item with the same "id"; false when there is none.
bool replace(Service &service, const QString &area, const QString &key, const QJsonObject &item);
bool remove(Service &service, const QString &area, const QString &key, qint64 id);
// Appends the item with the next free id and returns it.
QJsonObject append(Service &service, const QString &area, const QString &key, QJsonObject item);

// "yyyy-MM-dd HH:mm:ss" of now, in German time as the service writes it.
QString now();
qint64 id(const QJsonValue &value);
qint64 capture(const Request &request, int index);

using ToolsHandler = std::function<Response(const Request &, const QJsonObject &account)>;
// Answers 401 unless the request carries a valid tools token.
Handler guarded(Service &service, ToolsHandler handler);

Response notFound(const QString &text = QStringLiteral("Nicht gefunden."));
Response one(int status, const QString &member, const QJsonValue &value);

} // namespace fake::tools
