/*
 * Holds the sign-in state of the tools client and announces each change of it. anmelden stores a
 * token only after the account behind it proved to have access; sitzungPruefen later checks the
 * stored one through kontoLaden. Signing out, expiry and account deletion all pass through
 * lokalAbmelden, which clears token and pictures before the new state is announced. The object can
 * go away during a request, so the coroutines look at `self` and isEnding() after waiting, before
 * they touch a member again.
 */
#include "tools/client/toolsanmeldung.h"

#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/client/werkzeugbildspeicher.h"

namespace {

// Needs both a role and the right to read tools. Sign-in and the later check share this test, so
// they cannot disagree about an account.
bool hatZugang(const ToolsKonto &konto) {
  return konto.rolle && konto.rechte.werkzeugeLesen;
}

} // namespace

ToolsAnmeldung::ToolsAnmeldung(QNetworkAccessManager &session, std::optional<QUrl> basis,
                               WerkzeugBildSpeicher *bildSpeicher, QObject *parent)
    : QObject(parent), m_session(session), m_basis(std::move(basis)),
      m_bildSpeicher(bildSpeicher ? bildSpeicher : &WerkzeugBildSpeicher::shared()) {}

ToolsAnmeldung::~ToolsAnmeldung() {
  // The replies and their holders are children; QObject would delete them only after this
  // object has stopped being a ToolsAnmeldung. The session's own checks then see it ending and
  // change nothing; nobody hears from a session that is going.
  m_endet = true;
  blockSignals(true);
  // Each deletion changes the list of children, so it is read anew on every pass instead of being
  // iterated.
  while (!children().isEmpty())
    delete children().constFirst();
}

void ToolsAnmeldung::setZustand(const Zustand &zustand) {
  if (zustand == m_zustand) return;
  // Stored before the signal, so that a slot reading the state sees the new one.
  m_zustand = zustand;
  Q_EMIT zustandChanged();
}

// Each service object keeps the token given here, even if another is stored while its request
// runs.
ToolsAPI ToolsAnmeldung::api(std::optional<QString> token) const {
  return ToolsAPI(m_basis, std::move(token), m_session, const_cast<ToolsAnmeldung *>(this));
}

QCoro::Task<> ToolsAnmeldung::sitzungPruefen() {
  if (!toolsToken()) {
    setZustand(Zustand::abgemeldet());
    co_return;
  }
  auto aufgabe = kontoLaden();
  co_await std::move(aufgabe);
}

QCoro::Task<> ToolsAnmeldung::kontoLaden() {
  QPointer<ToolsAnmeldung> self(this);
  const ToolsAPI dienst = api(toolsToken());
  auto aufgabe = dienst.konto();
  const auto konto = co_await std::move(aufgabe);
  if (!self || self->isEnding()) co_return;
  if (konto) {
    if (hatZugang(*konto)) {
      setZustand(Zustand::angemeldet(*konto));
      co_return;
    }
    auto abmeldung = abmelden();
    co_await std::move(abmeldung);
    // Must follow abmelden(), which sets a signed-out state without a reason and would overwrite
    // this one.
    if (self && !self->isEnding())
      setZustand(Zustand::abgemeldet(QStringLiteral("Kein Zugang zu TELMOKAR Tools.")));
    co_return;
  }
  // A refusal of a token replaced during the check leaves the newer token's check to decide.
  if (konto.error().art == ToolsAPIFehler::Art::nichtAngemeldet) {
    expireOnRefusal(konto.error());
    co_return;
  }
  // Other failures, such as a lost connection, leave the stored token alone, so a later check can
  // succeed.
  setZustand(Zustand::abgemeldet(konto.error().meldung()));
}

QCoro::Task<std::optional<ToolsAPIFehler>> ToolsAnmeldung::anmelden(QString email,
                                                                    QString passwort) {
  QPointer<ToolsAnmeldung> self(this);
  const ToolsAPI ohneToken = api(std::nullopt);
  auto anmeldung = ohneToken.anmelden(email, passwort);
  const auto token = co_await std::move(anmeldung);
  if (!self || self->isEnding())
    co_return ToolsAPIFehler::nur(ToolsAPIFehler::Art::keineVerbindung);
  if (!token) co_return token.error();

  const ToolsAPI neu = api(*token);
  auto aufgabe = neu.konto();
  const auto konto = co_await std::move(aufgabe);
  if (!self || self->isEnding())
    co_return ToolsAPIFehler::nur(ToolsAPIFehler::Art::keineVerbindung);

  // Storing is tried last, so a token without access is never stored.
  std::optional<ToolsAPIFehler> fehler;
  if (!konto) {
    fehler = konto.error();
  } else if (!hatZugang(*konto)) {
    fehler = ToolsAPIFehler::anmeldungFehlgeschlagen(QStringLiteral(
        "Dein TELMOKAR-Zugang hat keine Berechtigung für TELMOKAR Tools. Bitte wende dich an den "
        "Inhaber deines Kontos."));
  } else if (!ToolsSitzung::tokenSpeichern(*token)) {
    fehler = ToolsAPIFehler::anmeldungFehlgeschlagen(
        QStringLiteral("Die Anmeldung konnte nicht sicher gespeichert werden."));
  }
  if (fehler) {
    // A token the service issued but that cannot be used goes back to the service.
    auto zurueckgeben = neu.abmelden();
    co_await std::move(zurueckgeben);
    co_return fehler;
  }
  m_faceIDAktiv = false;
  m_faceIDBereit = false;
  m_faceIDAutomatikAus = false;
  setZustand(Zustand::angemeldet(*konto));
  co_return std::nullopt;
}

// The service is told first, while the token is still there. Its answer is not looked at: a failed
// request still ends in the local sign-out.
QCoro::Task<> ToolsAnmeldung::abmelden() {
  QPointer<ToolsAnmeldung> self(this);
  const ToolsAPI dienst = api(toolsToken());
  auto aufgabe = dienst.abmelden();
  co_await std::move(aufgabe);
  if (!self || self->isEnding()) co_return;
  lokalAbmelden();
  setZustand(Zustand::abgemeldet());
}

void ToolsAnmeldung::endSession(QString hinweis) {
  lokalAbmelden();
  setZustand(Zustand::abgemeldet(std::move(hinweis)));
}

// True only if the session was ended. If token A is refused after B was stored, the digests differ
// and B's session stays.
bool ToolsAnmeldung::expireOnRefusal(const ToolsAPIFehler &fehler) {
  if (fehler.art != ToolsAPIFehler::Art::nichtAngemeldet) return false;
  // An error that names no token (none made by a request) counts as the current one's.
  if (!fehler.tokenDigest.isEmpty() && fehler.tokenDigest != ToolsAPIFehler::digest(toolsToken()))
    return false;
  endSession(kAbgelaufen);
  return true;
}

// Nothing means the session has just ended and its state already carries the message.
std::optional<QString> ToolsAnmeldung::fehlerText(const ToolsAPIFehler &fehler) {
  if (expireOnRefusal(fehler)) return std::nullopt;
  switch (fehler.art) {
  case ToolsAPIFehler::Art::keineBerechtigung:
    return QStringLiteral("Dafür fehlt Ihnen die Berechtigung.");
  default:
    return fehler.meldung();
  }
}

// Leaves the state alone; callers set it afterwards.
void ToolsAnmeldung::lokalAbmelden() {
  ToolsSitzung::tokenLoeschen();
  m_bildSpeicher->allesLeeren();
  m_faceIDAktiv = false;
  m_faceIDBereit = false;
  m_faceIDAngebot = false;
  m_faceIDAutomatikAus = false;
}

void ToolsAnmeldung::kontoGeloescht(const QString &hinweis) {
  lokalAbmelden();
  if (m_kontoGeloeschtAktion) m_kontoGeloeschtAktion(hinweis);
  setZustand(Zustand::abgemeldet(hinweis));
}

// Unlike lokalAbmelden this keeps the stored token.
void ToolsAnmeldung::zuruecksetzen() {
  m_bildSpeicher->allesLeeren();
  setZustand(Zustand::abgemeldet());
}
