/*
 * Fetches the update feed over the network and turns the answer into one of three outcomes: a
 * newer version, up to date, or failed with a German message. A check marks itself as running
 * before it waits and clears the mark once the answer is in, which is what keeps a second one from
 * starting meanwhile. Listeners learn of both changes through kannPruefenChanged.
 */
#include "app/direktupdater.h"

#include "platform/apibase.h"
#include "platform/httpexchange.h"
#include "platform/transporterrortext.h"

#include <QCoreApplication>
#include <QPointer>
#include <chrono>

using namespace std::chrono_literals;

DirektUpdater::DirektUpdater(const QUrl &feed, const QString &runningVersion, QObject *parent)
    : QObject(parent), m_feed(feed), m_runningVersion(runningVersion),
      m_feedUsable(platform::isAcceptableApiBaseOverride(feed)) {}

DirektUpdater &DirektUpdater::shared() {
  // The first call must come after the application object exists and has its version set, since
  // both are read only then. The application owns the updater as its child.
  static DirektUpdater *updater =
      new DirektUpdater(QUrl(QStringLiteral(TELMOKAR_APPCAST_URL), QUrl::StrictMode),
                        QCoreApplication::applicationVersion(), QCoreApplication::instance());
  return *updater;
}

void DirektUpdater::setChecking(bool checking) {
  // Compares the combined state, not the flag: with an unusable feed it stays false either way and
  // no signal goes out.
  const bool before = kannPruefen();
  m_checking = checking;
  if (kannPruefen() != before) Q_EMIT kannPruefenChanged(kannPruefen());
}

QCoro::Task<DirektUpdater::CheckResult> DirektUpdater::checkForUpdates() {
  if (!kannPruefen())
    co_return CheckResult{Outcome::failed, std::nullopt,
                          QStringLiteral("Es läuft bereits eine Suche nach Updates.")};
  QPointer<DirektUpdater> self(this);
  setChecking(true);

  platform::HttpRequest request;
  request.url = m_feed;
  request.timeout = 20s;
  request.accept = QByteArrayLiteral("application/rss+xml, application/xml, text/xml");
  request.alwaysNetwork = true;
  const platform::HttpResult result = co_await platform::send(m_network, request, this);
  // The updater may have been destroyed during the wait; from here on members may be touched only
  // if it is still there.
  if (!self) co_return CheckResult{};
  setChecking(false);

  if (!result.isHttpAnswer())
    co_return CheckResult{Outcome::failed, std::nullopt, transportErrorText(result.transportError)};
  if (!result.isSuccess())
    co_return CheckResult{Outcome::failed, std::nullopt,
                          QStringLiteral("Serverfehler (%1).").arg(result.status)};
  const auto items = platform::parseAppcast(result.body);
  if (!items)
    co_return CheckResult{Outcome::failed, std::nullopt,
                          QStringLiteral("Der Update-Feed konnte nicht gelesen werden.")};
  if (auto newer = platform::newestNewerItem(*items, m_runningVersion))
    co_return CheckResult{Outcome::newerVersion, std::move(newer), QString()};
  co_return CheckResult{Outcome::upToDate, std::nullopt, QString()};
}
