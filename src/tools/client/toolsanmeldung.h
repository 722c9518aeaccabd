#pragma once

#include "tools/client/toolsapifehler.h"
#include "tools/client/toolskonto.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class WerkzeugBildSpeicher;

class ToolsAPI;

// The tools session of one window: whether the Tools product is usable and with which account.
class ToolsAnmeldung : public QObject {
  Q_OBJECT

public:
  struct Zustand {
    enum class Art { abgemeldet, angemeldet, pruefe };
    Art art = Art::pruefe;
    std::optional<QString> hinweis;  // abgemeldet
    std::optional<ToolsKonto> konto; // angemeldet

    static Zustand abgemeldet(std::optional<QString> hinweis = std::nullopt) {
      return {Art::abgemeldet, std::move(hinweis), std::nullopt};
    }
    static Zustand angemeldet(ToolsKonto konto) { return {Art::angemeldet, std::nullopt, konto}; }
    static Zustand pruefe() { return {}; }

    bool operator==(const Zustand &) const = default;
  };

  static inline const QString kAbgelaufen =
      QStringLiteral("Deine Anmeldung ist abgelaufen. Bitte melde dich erneut an.");

  ToolsAnmeldung(QNetworkAccessManager &session, std::optional<QUrl> basis,
                 WerkzeugBildSpeicher *bildSpeicher = nullptr, QObject *parent = nullptr);
  // Ends the requests of this session first, while it is still whole: a page whose load they
  // end asks the session about the failure as it resumes.
  ~ToolsAnmeldung() override;
  // True while the session is being destroyed: requests it ends resume their callers then.
  bool isEnding() const { return m_endet; }

  const Zustand &zustand() const { return m_zustand; }
  // Notifies only when the state differs.
  void setZustand(const Zustand &zustand);

  QNetworkAccessManager &session() const { return m_session; }
  const std::optional<QUrl> &basis() const { return m_basis; }
  WerkzeugBildSpeicher &bildSpeicher() const { return *m_bildSpeicher; }

  // A client for the current token, whose requests end with this session.
  ToolsAPI api(std::optional<QString> token) const;

  bool faceIDAktiv() const { return m_faceIDAktiv; }
  bool faceIDBereit() const { return m_faceIDBereit; }
  bool faceIDAngebot() const { return m_faceIDAngebot; }
  bool faceIDAutomatikAus() const { return m_faceIDAutomatikAus; }
  void setFaceIDAngebot(bool angebot) { m_faceIDAngebot = angebot; }

  QCoro::Task<> sitzungPruefen();
  QCoro::Task<> kontoLaden();
  // Throws nothing: a failure is returned, and state and stored token stay unchanged.
  QCoro::Task<std::optional<ToolsAPIFehler>> anmelden(QString email, QString passwort);
  QCoro::Task<> abmelden();
  void zuruecksetzen();
  // Ends the session on this device for a reason the sign-in screen gives (an expiry, a deleted
  // account): token and photos go.
  void endSession(QString hinweis);

  // The service has deleted the account or the user's access, and with it every token of the
  // suite. The owner of the session hands in how the other product ends too.
  void setKontoGeloeschtAktion(std::function<void(const QString &hinweis)> aktion) {
    m_kontoGeloeschtAktion = std::move(aktion);
  }
  // Signs out locally, runs the owner's action and ends in `abgemeldet` with `hinweis`.
  void kontoGeloescht(const QString &hinweis);

  // What a tools page shows for a failed request, or nothing: an expired sign-in ends the
  // tools session here, and the sign-in screen then gives the reason.
  std::optional<QString> fehlerText(const ToolsAPIFehler &fehler);
  // For pages that word their own errors: ends the session when `fehler` is the refusal of the
  // current token (or a request found none) and says so; the page then shows nothing for it.
  // The refusal of a token replaced since leaves the newer session alone.
  bool expireOnRefusal(const ToolsAPIFehler &fehler);

Q_SIGNALS:
  void zustandChanged();

private:
  void lokalAbmelden();

  Zustand m_zustand;
  bool m_faceIDAktiv = false;
  bool m_faceIDBereit = false;
  bool m_faceIDAngebot = false;
  bool m_faceIDAutomatikAus = false;
  QNetworkAccessManager &m_session;
  std::optional<QUrl> m_basis;
  WerkzeugBildSpeicher *m_bildSpeicher;
  std::function<void(const QString &)> m_kontoGeloeschtAktion;
  bool m_endet = false; // set while the session is being destroyed
};
