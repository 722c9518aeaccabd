#pragma once

#include "app/session/sitzungsspeicher.h"
#include "app/session/verwaltungskontext.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QNetworkReply>
#include <QObject>
#include <QSet>
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <variant>

class QNetworkAccessManager;

// The two products of the suite.
enum class VerwaltungsModul { fleet, tools };

QString rawValue(VerwaltungsModul modul);
inline size_t qHash(VerwaltungsModul modul, size_t seed = 0) {
  return ::qHash(static_cast<int>(modul), seed);
}

// The suite session: one sign-in for both products, the keys in the keychain, and a change
// counter `stand` that observers watch because the keychain itself cannot be observed.
class VerwaltungsSitzung : public QObject {
  Q_OBJECT
  Q_PROPERTY(qint64 stand READ stand WRITE setStand NOTIFY standChanged)

public:
  using Kontext = VerwaltungsKontext;

  // A sign-in the service refused or answered wrongly; `meldung` is shown to the user.
  struct AnmeldeFehler {
    QString meldung;
    std::optional<QString> code;
    bool operator==(const AnmeldeFehler &) const = default;
  };
  // No answer came: no connection, an unusable address, or the time-out ran out first.
  struct Unreachable {
    QNetworkReply::NetworkError error = QNetworkReply::UnknownNetworkError;
    bool timedOut = false; // the service may have answered, only too late
  };
  // A newer sign-in started before the answer came: only the newest sign-in's answer counts.
  struct Superseded {};
  using SignInResult =
      std::expected<QSet<VerwaltungsModul>, std::variant<AnmeldeFehler, Unreachable, Superseded>>;

  struct Answer {
    int status = 0;
    QJsonObject answer;
  };

  // `geraeteID` is asked once, with the first sign-in: the installation id is created then, so
  // a first start writes no settings before its window is shown.
  VerwaltungsSitzung(std::unique_ptr<SitzungsSpeicher> speicher, std::function<QString()> server,
                     QNetworkAccessManager &session, std::function<QString()> geraeteID,
                     QObject *parent = nullptr);
  ~VerwaltungsSitzung() override;

  // The one instance of the application, created on first use.
  static VerwaltungsSitzung &shared();
  // The installation id under "TELMOKAR.installationsID", created once.
  static QString installationsID();

  SitzungsSpeicher &speicher() const { return *m_speicher; }
  QString geraeteID() const;

  bool istAngemeldet() const;
  QSet<VerwaltungsModul> aktiveModule() const;
  bool gehoertZuKonto(qint64 kontoID, qint64 benutzerID) const;

  // Local sign-out of one product, without a request.
  void abmelden(VerwaltungsModul modul);
  // Removes everything local without telling the service, which has ended the account's tokens
  // itself (the account or the access was deleted).
  void lokalAbmeldenUeberall();

  // The address the last successful sign-in of this process was made with, so that a sign-in
  // screen after an expiry does not ask for it again. Kept in memory only.
  const std::optional<QString> &anmeldeEmail() const { return m_anmeldeEmail; }
  // True from a sign-out of everything until the next sign-in: a sign-in screen then starts
  // empty unless a notice says why the session ended.
  bool signedOutEverywhere() const { return m_signedOutEverywhere; }
  // Counts the sign-ins that stored keys, so that a sign-out can tell whether a newer sign-in
  // came while its requests ran.
  quint64 signInCount() const { return m_signInCount; }

  // A sign-in whose answer comes after a newer sign-in was started stores nothing and ends as
  // `Superseded`, so an older answer never puts its account's keys over the newer one's.
  QCoro::Task<SignInResult> anmelden(QString email, QString password);
  // Tells the service once per stored token, the fleet key first, then the tools token, then
  // removes everything local. Never fails: an answer or a failure of one request does not stop
  // the next. `entfernterFleetSchluessel` is the fleet key that the Dovid sign-out has just
  // removed from the keychain; it is sent in place of a stored one, so the service ends it too.
  // A sign-in made while the requests run keeps its keys: nothing local is removed then, and
  // the result is false.
  QCoro::Task<bool>
  abmeldenUeberall(std::optional<QString> entfernterFleetSchluessel = std::nullopt);

  QCoro::Task<std::expected<Answer, Unreachable>> anfrage(QByteArray method, QString path,
                                                          std::optional<QString> token,
                                                          std::optional<QJsonObject> body);

  // How long the suite requests wait for an answer; 20 s unless a test shortens it.
  void setRequestTimeout(std::chrono::milliseconds timeout) { m_requestTimeout = timeout; }

  qint64 stand() const { return m_stand; }
  void setStand(qint64 stand);

Q_SIGNALS:
  void standChanged(qint64 stand);

private:
  std::unique_ptr<SitzungsSpeicher> m_speicher;
  std::function<QString()> m_server;
  QNetworkAccessManager &m_session;
  std::function<QString()> m_geraeteIDQuelle;
  mutable std::optional<QString> m_geraeteID;
  std::optional<QString> m_anmeldeEmail;
  quint64 m_signInCount = 0;
  quint64 m_signInsStarted = 0;
  bool m_signedOutEverywhere = false;
  qint64 m_stand = 0;
  std::chrono::milliseconds m_requestTimeout{20000};
};
