#pragma once

#include "app/session/verwaltungssitzung.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

// What the root views of all windows share besides the suite session and the login gate.

// The product choice: one stored setting for every window. A product chosen in one window is
// shown in all of them, and a new window or the next start opens on it.
class Produktwahl : public QObject {
  Q_OBJECT

public:
  static inline const QString kKey = QStringLiteral("TELMOKAR.produktwahl");

  static Produktwahl &shared();

  // Tools exactly when the stored text is "tools"; anything else is Dovid.
  VerwaltungsModul gewaehlt() const;
  // Stores the choice and tells every window, also when it does not change.
  void waehlen(VerwaltungsModul modul);

Q_SIGNALS:
  void changed();

private:
  using QObject::QObject;
};

// The end of the Tools sign-in that one window's tools session decided (an expired token, a lost
// access) together with its notice. The suite's tools token is gone for every window then, so
// every window's tools session ends with that notice at once, not at its next refused request.
class ToolsSessionEnd : public QObject {
  Q_OBJECT

public:
  static ToolsSessionEnd &shared();

  void announce(const QString &hinweis) { Q_EMIT announced(hinweis); }

Q_SIGNALS:
  void announced(const QString &hinweis);

private:
  using QObject::QObject;
};

// The sign-out everywhere that a window's root view asks for. Every window reacts to the same
// raised gate; the first one's request runs, and the others wait for it instead of sending the
// sign-out of every token again.
class SuiteSignOut : public QObject {
  Q_OBJECT

public:
  static SuiteSignOut &shared();

  // Signs the suite out, or waits for the sign-out that runs already. `entfernterFleetSchluessel`:
  // the fleet key the Dovid sign-out has just removed. False when a sign-in came after the call
  // and before the end: that sign-in stays, and nothing more is to be signed out.
  QCoro::Task<bool> run(VerwaltungsSitzung &sitzung,
                        std::optional<QString> entfernterFleetSchluessel = std::nullopt);

Q_SIGNALS:
  void finished();

private:
  using QObject::QObject;
  bool m_running = false;
  // The session's sign-in count when the running sign-out began.
  quint64 m_runningFor = 0;
};
