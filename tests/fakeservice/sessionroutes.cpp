// Sign-in, sign-out, password reset, verification mail, health and the tools account.
#include "accounts.h"
#include "routes.h"

#include <QJsonArray>

namespace fake {
namespace {

// Answers the account endpoints of a fake HTTP service: sign-in, sign-out, two mail requests, a
// health check and the tools account. registerSessionRoutes binds the paths to small handlers, and
// login draws on the "accounts" state that findAccount searches. Login checks the input, the
// password, the verification and the product in that order and then issues tokens, which sign-out
// later revokes through the request's API key. The two mail handlers only check the address: they
// change no state and send nothing.
QJsonObject findAccount(Service &service, const QString &email) {
  const QJsonArray accounts =
      service.state(QStringLiteral("accounts")).value(QStringLiteral("accounts")).toArray();
  for (const QJsonValue &account : accounts)
    if (account[QStringLiteral("email")].toString().compare(email, Qt::CaseInsensitive) == 0)
      return account.toObject();
  // An empty object stands for "no such account"; login tests for it with isEmpty().
  return {};
}

bool looksLikeEmail(const QString &email) {
  // Needs at least one character on both sides of the first "@": "a@b" gives at = 1 and size 3, so
  // 1 < 2 passes, while "a@" fails with 1 < 1 and a missing "@" gives -1.
  const qsizetype at = email.indexOf(QLatin1Char('@'));
  return at > 0 && at < email.size() - 1;
}

Response login(Service &service, const Request &request) {
  const QJsonObject body = request.json();
  const QString email = body.value(QStringLiteral("email")).toString();
  const QString password = body.value(QStringLiteral("password")).toString();
  const QString product = body.value(QStringLiteral("product")).toString();
  if (email.isEmpty() || password.isEmpty())
    return Response::error(422, QStringLiteral("E-Mail-Adresse und Passwort sind erforderlich."));

  const QJsonObject account = findAccount(service, email);
  // An unknown address and a wrong password share one answer, so a client cannot tell them apart.
  if (account.isEmpty() || account.value(QStringLiteral("password")).toString() != password) {
    return Response::json(401, QJsonObject{
                                   {QStringLiteral("error"),
                                    QStringLiteral("E-Mail-Adresse oder Passwort ist falsch.")},
                                   {QStringLiteral("code"), QStringLiteral("invalid_credentials")},
                               });
  }
  // An account without a "verified" key counts as verified; the 403 needs an explicit false. It
  // comes after the password check, so a wrong password still yields 401.
  if (!account.value(QStringLiteral("verified")).toBool(true)) {
    return Response::json(403, QJsonObject{
                                   {QStringLiteral("error"),
                                    QStringLiteral("Bitte bestätige zuerst deine E-Mail-Adresse.")},
                                   {QStringLiteral("code"), QStringLiteral("email_not_verified")},
                               });
  }

  // Tokens are issued for the address as stored, because the typed one may differ in case.
  const QString accountEmail = account.value(QStringLiteral("email")).toString();
  const QJsonArray products = account.value(QStringLiteral("products")).toArray();
  // Asking for "tools" gives a flat answer with one token. Any other product, or none, falls
  // through to the module map below.
  if (product == QLatin1String("tools")) {
    if (!products.contains(QStringLiteral("tools"))) {
      return Response::json(
          403, QJsonObject{{QStringLiteral("error"), QStringLiteral("Kein Zugang zu Tools.")},
                           {QStringLiteral("code"), QStringLiteral("tools_role_missing")}});
    }
    return Response::json(
        200, QJsonObject{
                 {QStringLiteral("api_token"), issueToken(service, accountEmail, TokenKind::Tools)},
                 {QStringLiteral("product"), QStringLiteral("tools")},
             });
  }

  // Holds one entry per product the account owns. An account with neither product still signs in
  // with 200 and an empty map.
  QJsonObject modules;
  if (products.contains(QStringLiteral("fleet"))) {
    modules.insert(QStringLiteral("fleet"),
                   QJsonObject{{QStringLiteral("api_token"),
                                issueToken(service, accountEmail, TokenKind::Fleet)}});
  }
  if (products.contains(QStringLiteral("tools"))) {
    modules.insert(QStringLiteral("tools"),
                   QJsonObject{{QStringLiteral("api_token"),
                                issueToken(service, accountEmail, TokenKind::Tools)}});
  }
  return Response::json(200,
                        QJsonObject{
                            {QStringLiteral("module"), modules},
                            {QStringLiteral("account"), account.value(QStringLiteral("account"))},
                            {QStringLiteral("user"), account.value(QStringLiteral("user"))},
                        });
}

// Shared by password reset and resent verification, which differ just in the message passed in.
Response mailRequest(const Request &request, const QString &sentMessage) {
  const QString email = request.json().value(QStringLiteral("email")).toString();
  if (!looksLikeEmail(email))
    return Response::error(422, QStringLiteral("Bitte gib eine gültige E-Mail-Adresse ein."));
  // The answer never tells whether an account exists for the address.
  return Response::json(200, QJsonObject{{QStringLiteral("message"), sentMessage}});
}

Response toolsAccountAnswer(Service &service, const Request &request) {
  const auto account = toolsAccount(service, request);
  if (!account) return unauthorized();
  // Works on a copy of the account's "tools" object, so the two ids added below reach the answer
  // but not the stored account.
  QJsonObject tools = account->value(QStringLiteral("tools")).toObject();
  tools.insert(QStringLiteral("konto_id"),
               (*account)[QStringLiteral("account")][QStringLiteral("id")]);
  tools.insert(QStringLiteral("benutzer_id"),
               (*account)[QStringLiteral("user")][QStringLiteral("id")]);
  return Response::json(200, tools);
}

} // namespace

// The handlers keep a reference to the service, so it must outlive its routes.
void registerSessionRoutes(Service &service) {
  service.route("POST", QStringLiteral("/api/login"),
                [&service](const Request &r) { return login(service, r); });
  service.route("POST", QStringLiteral("/api/abmelden"), [&service](const Request &r) {
    if (!revokeAccountTokens(service, r.apiKey())) return unauthorized();
    return Response::json(200, QJsonObject{{QStringLiteral("ok"), true}});
  });
  service.route("POST", QStringLiteral("/api/forgot-password"), [](const Request &r) {
    return mailRequest(r,
                       QStringLiteral("Falls ein Konto existiert, wurde eine E-Mail versendet."));
  });
  service.route("POST", QStringLiteral("/api/resend-verification"), [](const Request &r) {
    return mailRequest(r, QStringLiteral("Bestätigungsmail wurde versendet."));
  });
  service.route("GET", QStringLiteral("/health"), [](const Request &) {
    return Response::json(200, QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}});
  });
  service.route("GET", QStringLiteral("/tools/v1/konto"),
                [&service](const Request &r) { return toolsAccountAnswer(service, r); });
  service.route("POST", QStringLiteral("/tools/v1/abmelden"), [&service](const Request &r) {
    if (!revokeAccountTokens(service, r.apiKey())) return unauthorized();
    return Response::json(200, QJsonObject{{QStringLiteral("ok"), true}});
  });
}

} // namespace fake
