/*
 * Signs the suite in and out at the service and keeps the resulting keys and account context in
 * the session store. A sign-in checks the answer as a whole, wipes the local data if the account
 * or user differs, and then replaces the stored items. A sign-out everywhere first reports each
 * token to the service and only then empties the store. Both are suspended while they wait for the
 * network, so two counters tell them afterwards whether a newer sign-in has started or reached the
 * store. Changes to the store end with a higher m_stand, announced by signal.
 */
#include "app/session/verwaltungssitzung.h"

#include "app/session/localdatawipe.h"
#include "app/session/schluesselbundspeicher.h"
#include "platform/apibase.h"
#include "platform/httpexchange.h"
#include "platform/networkaccess.h"
#include "platform/strictjson.h"
#include "platform/tokenkinds.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QPointer>
#include <QSettings>
#include <QUuid>
#include <limits>

namespace {

const QString kInstallationsIDKey = QStringLiteral("TELMOKAR.installationsID");
const QString kInvalidAnswer = QStringLiteral("Der Server hat ungültig geantwortet.");
const QString kKeychainFailure =
    QStringLiteral("Die Anmeldedaten konnten nicht im Schlüsselbund gespeichert werden.");

std::optional<QString> textMember(const QJsonObject &object, const QString &key) {
  const QJsonValue value = object.value(key);
  // A missing member, a null and a number all give no value; an empty text is returned as a text.
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

// An object that is not empty and has an integer "id".
std::optional<QJsonObject> objectWithIntegerId(const QJsonValue &value) {
  if (!value.isObject() || value.toObject().isEmpty()) return std::nullopt;
  const QJsonObject object = value.toObject();
  const QJsonValue id = object.value(QStringLiteral("id"));
  if (!platform::json::wholeNumber(id)) return std::nullopt;
  return object;
}

// When parseLogin returns one, at least one token is set, each with its product's prefix, and both
// ids were present as integers.
struct ParsedLogin {
  std::optional<QString> fleetToken;
  std::optional<QString> toolsToken;
  VerwaltungsKontext kontext;
};

std::optional<ParsedLogin> parseLogin(const QJsonObject &answer) {
  ParsedLogin login;
  const QJsonValue moduleValue = answer.value(QStringLiteral("module"));
  QJsonObject module;
  if (moduleValue.isObject()) {
    module = moduleValue.toObject();
    for (const QJsonValue &member : std::as_const(module))
      if (!member.isObject()) {
        // One member of the wrong type discards them all: with "fleet" an object and "tools" null,
        // neither token is read and the login is refused. The loop must end at once, since it runs
        // over the object just emptied.
        module = {};
        break;
      }
  }
  login.fleetToken =
      textMember(module.value(QStringLiteral("fleet")).toObject(), QStringLiteral("api_token"));
  login.toolsToken =
      textMember(module.value(QStringLiteral("tools")).toObject(), QStringLiteral("api_token"));
  // The token at the top level counts only when "module" is absent. A "module" of the wrong type
  // does not lead here, and a token with another prefix is ignored, which leaves no token.
  if (!answer.isEmpty() && !answer.contains(QStringLiteral("module"))) {
    const auto legacy = textMember(answer, QStringLiteral("api_token"));
    if (legacy && legacy->startsWith(platform::kDovidTokenPrefix)) login.fleetToken = legacy;
  }

  // A wrong prefix refuses the whole answer, even when the other token is good, so that no token
  // is stored as the other product's key.
  if (login.fleetToken && !login.fleetToken->startsWith(platform::kDovidTokenPrefix))
    return std::nullopt;
  if (login.toolsToken && !login.toolsToken->startsWith(platform::kToolsTokenPrefix))
    return std::nullopt;
  if (!login.fleetToken && !login.toolsToken) return std::nullopt;
  const auto account = objectWithIntegerId(answer.value(QStringLiteral("account")));
  const auto user = objectWithIntegerId(answer.value(QStringLiteral("user")));
  if (!account || !user) return std::nullopt;

  // objectWithIntegerId has checked both ids, so the 0 that toInteger gives for a missing number
  // cannot slip in here.
  login.kontext.kontoID = account->value(QStringLiteral("id")).toInteger();
  login.kontext.benutzerID = user->value(QStringLiteral("id")).toInteger();
  login.kontext.kontoName = textMember(*account, QStringLiteral("name")).value_or(QString());
  // Collected in a list so that a missing name leaves no stray space: a first name alone is joined
  // to just that name.
  QStringList names;
  for (const QString &key : {QStringLiteral("first_name"), QStringLiteral("last_name")})
    if (const auto name = textMember(*user, key)) names.append(*name);
  login.kontext.benutzerName = names.join(QLatin1Char(' '));
  return login;
}

} // namespace

// These texts are also the stored product choice, which Produktwahl::gewaehlt compares with
// "tools"; changing them would lose the choice already saved.
QString rawValue(VerwaltungsModul modul) {
  return modul == VerwaltungsModul::fleet ? QStringLiteral("fleet") : QStringLiteral("tools");
}

// The server address is a function because each request asks for it anew; the device id is asked
// for once. The network manager is held by reference and must outlive the session.
VerwaltungsSitzung::VerwaltungsSitzung(std::unique_ptr<SitzungsSpeicher> speicher,
                                       std::function<QString()> server,
                                       QNetworkAccessManager &session,
                                       std::function<QString()> geraeteID, QObject *parent)
    : QObject(parent), m_speicher(std::move(speicher)), m_server(std::move(server)),
      m_session(session), m_geraeteIDQuelle(std::move(geraeteID)) {}

VerwaltungsSitzung::~VerwaltungsSitzung() = default;

VerwaltungsSitzung &VerwaltungsSitzung::shared() {
  // Built once, at the first call, with the application object as its parent, so that object has
  // to exist by then. The store's host name is fixed at that moment.
  static VerwaltungsSitzung *instance = [] {
    QNetworkAccessManager &session = platform::sharedNetworkAccess();
    auto speicher = std::make_unique<SchluesselbundSpeicher>(
        QStringLiteral("de.telmokar.desk.Sitzung"), SchluesselbundSpeicher::serverKennung());
    return new VerwaltungsSitzung(
        std::move(speicher), [] { return platform::apiBaseUrl(); }, session, &installationsID,
        QCoreApplication::instance());
  }();
  return *instance;
}

QString VerwaltungsSitzung::installationsID() {
  QSettings settings;
  const QString stored = settings.value(kInstallationsIDKey).toString();
  // Any text that is not empty is kept unchanged, whatever its form.
  if (!stored.isEmpty()) return stored;
  const QString created = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  settings.setValue(kInstallationsIDKey, created);
  return created;
}

QString VerwaltungsSitzung::geraeteID() const {
  // Asked for at first need and then kept, so all requests of this object name the same device.
  if (!m_geraeteID) m_geraeteID = m_geraeteIDQuelle();
  return *m_geraeteID;
}

bool VerwaltungsSitzung::istAngemeldet() const {
  if (m_speicher->fleetSchluessel()) return true;
  const auto token = m_speicher->toolsToken();
  return token && !token->isEmpty();
}

QSet<VerwaltungsModul> VerwaltungsSitzung::aktiveModule() const {
  QSet<VerwaltungsModul> module;
  if (m_speicher->fleetSchluessel()) module.insert(VerwaltungsModul::fleet);
  if (const auto token = m_speicher->toolsToken(); token && !token->isEmpty())
    module.insert(VerwaltungsModul::tools);
  return module;
}

bool VerwaltungsSitzung::gehoertZuKonto(qint64 kontoID, qint64 benutzerID) const {
  const auto kontext = m_speicher->kontext();
  return kontext && kontext->kontoID == kontoID && kontext->benutzerID == benutzerID;
}

// Works on this computer only: no request is sent, and the other product's key and the account
// context stay.
void VerwaltungsSitzung::abmelden(VerwaltungsModul modul) {
  if (modul == VerwaltungsModul::fleet)
    m_speicher->setFleetSchluessel(QString());
  else
    m_speicher->setToolsToken(std::nullopt);
  setStand(m_stand + 1);
}

void VerwaltungsSitzung::setStand(qint64 stand) {
  if (stand == m_stand) return;
  m_stand = stand;
  Q_EMIT standChanged(m_stand);
}

QCoro::Task<std::expected<VerwaltungsSitzung::Answer, VerwaltungsSitzung::Unreachable>>
VerwaltungsSitzung::anfrage(QByteArray method, QString path, std::optional<QString> token,
                            std::optional<QJsonObject> body) {
  const QUrl url(m_server() + path, QUrl::StrictMode);
  // The scheme needs its own test: with an empty server address the path "/api/login" alone is
  // still a valid, relative URL.
  if (!url.isValid() || url.scheme().isEmpty())
    co_return std::unexpected(Unreachable{QNetworkReply::ProtocolUnknownError});

  platform::HttpRequest request;
  request.verb = method;
  request.url = url;
  request.timeout = m_requestTimeout;
  request.apiKey = token.value_or(QString());
  request.alwaysNetwork = true;
  if (body) request.withJson(*body);

  const platform::HttpResult result = co_await platform::send(m_session, request, this);
  // Every HTTP status counts as an answer, a 500 too; the caller judges it. Only an exchange
  // without one is unreachable.
  if (!result.isHttpAnswer())
    co_return std::unexpected(Unreachable{result.transportError, result.timedOut});
  co_return Answer{result.status, platform::jsonObjectOrEmpty(result.body)};
}

QCoro::Task<VerwaltungsSitzung::SignInResult> VerwaltungsSitzung::anmelden(QString email,
                                                                           QString password) {
  QPointer<VerwaltungsSitzung> self(this);
  // Numbers the attempts so that the latest wins: if attempt 2 starts while 1 is waiting, 1 finds
  // the counter at 2, ends as superseded and stores nothing.
  const quint64 ticket = ++m_signInsStarted;
  const QJsonObject body{
      {QStringLiteral("email"), email},
      {QStringLiteral("password"), password},
      {QStringLiteral("product"), QStringLiteral("suite")},
      {QStringLiteral("client_name"), QStringLiteral("TELMOKAR-macOS")},
      {QStringLiteral("device_id"), geraeteID()},
  };
  const QByteArray verb = "POST";
  const QString path = QStringLiteral("/api/login");
  const auto reply = co_await anfrage(verb, path, std::nullopt, body);
  // This test has to come first, as the next one already reads a member.
  if (!self) co_return std::unexpected(Unreachable{QNetworkReply::OperationCanceledError});
  if (ticket != m_signInsStarted) co_return std::unexpected(Superseded{});
  if (!reply) co_return std::unexpected(reply.error());

  if (reply->status != 200) {
    co_return std::unexpected(
        AnmeldeFehler{textMember(reply->answer, QStringLiteral("error"))
                          .value_or(QStringLiteral("Die Anmeldung ist fehlgeschlagen.")),
                      textMember(reply->answer, QStringLiteral("code"))});
  }
  const auto login = parseLogin(reply->answer);
  if (!login) co_return std::unexpected(AnmeldeFehler{kInvalidAnswer, std::nullopt});

  // Cached answers, photos and files of another account must not reach this one: the URL
  // cache is keyed by address alone.
  const std::optional<VerwaltungsKontext> vorher = m_speicher->kontext();
  // No stored context counts as another account. Signing in again as the same user keeps the
  // caches. The comparison must precede allesLoeschen, which removes the old context.
  if (!vorher || vorher->kontoID != login->kontext.kontoID ||
      vorher->benutzerID != login->kontext.benutzerID)
    wipeLocalData();
  // Tells a sign-out still waiting for the service that the keys in the store are new, so it
  // leaves them alone. Nothing suspends from here to the end.
  ++m_signInCount;
  m_speicher->allesLoeschen();
  // A write that fails must not look like a sign-in: undo what was written and say so.
  const bool stored = m_speicher->setKontext(login->kontext) &&
                      m_speicher->setFleetSchluessel(login->fleetToken.value_or(QString())) &&
                      m_speicher->setToolsToken(login->toolsToken);
  // The chain above stops at the first failed write, so a context may be stored without its keys.
  // The previous sign-in's items are gone too: the result is a signed-out state, which is
  // announced as a change.
  if (!stored) {
    m_speicher->allesLoeschen();
    setStand(m_stand + 1);
    co_return std::unexpected(AnmeldeFehler{kKeychainFailure, std::nullopt});
  }
  m_anmeldeEmail = email;
  m_signedOutEverywhere = false;
  // Raised last, so that whoever reacts to the signal finds the keys, the address and the flag
  // already set.
  setStand(m_stand + 1);
  co_return aktiveModule();
}

QCoro::Task<bool>
VerwaltungsSitzung::abmeldenUeberall(std::optional<QString> entfernterFleetSchluessel) {
  QPointer<VerwaltungsSitzung> self(this);
  // Compared after the requests: a different count means that a sign-in reached the store
  // meanwhile.
  const quint64 signIns = m_signInCount;
  QList<QString> tokens;
  // The key handed in is used only when the store has none, as after LoginGate::signOut, which
  // removes it first. With a tools token stored as well, two requests follow.
  if (const auto fleet = m_speicher->fleetSchluessel())
    tokens.append(*fleet);
  else if (entfernterFleetSchluessel && !entfernterFleetSchluessel->trimmed().isEmpty())
    tokens.append(entfernterFleetSchluessel->trimmed());
  if (const auto tools = m_speicher->toolsToken()) tokens.append(*tools);
  // Literals stay out of co_await expressions: GCC 12 cannot keep arrays in a coroutine frame.
  const QByteArray verb = "POST";
  const QString path = QStringLiteral("/api/abmelden");
  const QJsonObject body{{QStringLiteral("alle_module"), true}};
  // The list is a copy, so changes to the store during the waits do not affect it. If it is empty,
  // no request is sent and only the local sign-out follows.
  for (const QString &token : tokens) {
    // Whatever the answer, the next token follows.
    co_await anfrage(verb, path, token, body);
    if (!self) co_return false;
  }
  // The keys of a sign-in made meanwhile are not the ones the service was told of.
  if (m_signInCount != signIns) co_return false;
  lokalAbmeldenUeberall();
  co_return true;
}

// Runs without suspending, so no sign-in can come between these steps, and the signal at the end
// finds the store already empty.
void VerwaltungsSitzung::lokalAbmeldenUeberall() {
  m_signedOutEverywhere = true;
  m_speicher->allesLoeschen();
  wipeLocalData();
  setStand(m_stand + 1);
}
