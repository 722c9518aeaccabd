#include "app/rootviewshared.h"

#include "platform/resumption.h"

#include <QCoreApplication>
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

QCoro::Task<bool> SuiteSignOut::run(VerwaltungsSitzung &sitzung,
                                    std::optional<QString> entfernterFleetSchluessel) {
  const quint64 signIns = sitzung.signInCount();
  while (m_running) {
    const quint64 runningFor = m_runningFor;
    co_await platform::SignalOrEnd(this, &SuiteSignOut::finished);
    if (sitzung.signInCount() != signIns) co_return false;
    // No sign-in since this call: the sign-out that ran covers it if it began for the same
    // sign-in. One begun before a newer sign-in left that sign-in's keys, signed out now.
    if (runningFor == signIns) co_return true;
  }
  m_running = true;
  m_runningFor = signIns;
  // The session lives as long as the program, so this resumes even when the window that asked
  // has closed meanwhile, and the next sign-out is not left waiting.
  const bool signedOut = co_await sitzung.abmeldenUeberall(std::move(entfernterFleetSchluessel));
  m_running = false;
  Q_EMIT finished();
  co_return signedOut;
}
