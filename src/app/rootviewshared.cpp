#include "app/rootviewshared.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QSettings>

Produktwahl &Produktwahl::shared() {
  static Produktwahl *wahl = new Produktwahl(QCoreApplication::instance());
  return *wahl;
}

VerwaltungsModul Produktwahl::gewaehlt() const {
  return QSettings().value(kKey, QStringLiteral("fleet")).toString() == QLatin1String("tools")
             ? VerwaltungsModul::tools
             : VerwaltungsModul::fleet;
}

void Produktwahl::waehlen(VerwaltungsModul modul) {
  QSettings().setValue(kKey, rawValue(modul));
  Q_EMIT changed();
}

ToolsSessionEnd &ToolsSessionEnd::shared() {
  static ToolsSessionEnd *end = new ToolsSessionEnd(QCoreApplication::instance());
  return *end;
}

SuiteSignOut &SuiteSignOut::shared() {
  static SuiteSignOut *signOut = new SuiteSignOut(QCoreApplication::instance());
  return *signOut;
}

QCoro::Task<> SuiteSignOut::run(VerwaltungsSitzung &sitzung,
                                std::optional<QString> entfernterFleetSchluessel) {
  if (m_running) {
    auto done = qCoro(this, &SuiteSignOut::finished);
    co_await std::move(done);
    co_return;
  }
  m_running = true;
  // The session lives as long as the program, so this resumes even when the window that asked
  // has closed meanwhile, and the next sign-out is not left waiting.
  co_await sitzung.abmeldenUeberall(std::move(entfernterFleetSchluessel));
  m_running = false;
  Q_EMIT finished();
}
