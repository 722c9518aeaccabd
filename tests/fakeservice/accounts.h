#pragma once

#include "fakeservice.h"

#include <QJsonObject>
#include <optional>

namespace fake {

enum class TokenKind { Fleet, Tools };

// Issues a token of the kind for the account with that e-mail address.
QString issueToken(Service &service, const QString &email, TokenKind kind);

// Issues a fresh fleet key of the demo account and hands it to the clients in KD_API_KEY.
void useDemoFleetKey(Service &service);

// Starts the service on a loopback port with the demo data and points the clients at it with a
// fresh demo fleet key: what a test of a Dovid client or page needs first. False when it
// cannot listen.
bool serveDemoFleet(Service &service);

// The account record of a valid token of the kind, or nothing.
std::optional<QJsonObject> accountForToken(Service &service, const QString &token, TokenKind kind);

// The account behind the request's "X-API-Key" when it is a valid fleet key.
std::optional<QJsonObject> fleetAccount(Service &service, const Request &request);

// The account behind the request's "X-API-Key" when it is a valid tools token.
std::optional<QJsonObject> toolsAccount(Service &service, const Request &request);

// Revokes every token of the account that owns `token`; false when the token is unknown.
bool revokeAccountTokens(Service &service, const QString &token);

Response unauthorized();

} // namespace fake
