#pragma once

#include "platform/appcast.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

// The update check of the application: reads the appcast feed, compares its newest version
// with the running one and names the page of a newer version. It never downloads or runs
// anything. Without a usable feed address it cannot check.
class DirektUpdater : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool kannPruefen READ kannPruefen NOTIFY kannPruefenChanged)

public:
  enum class Outcome { newerVersion, upToDate, failed };

  struct CheckResult {
    Outcome outcome = Outcome::failed;
    std::optional<platform::AppcastItem> newerVersion;
    QString error;
  };

  // `feed` must be https (or http on a loopback host); anything else leaves the check off.
  DirektUpdater(const QUrl &feed, const QString &runningVersion, QObject *parent = nullptr);

  // The process-wide updater: the feed built in at compile time, the application's version.
  static DirektUpdater &shared();

  // True while a check may be started now: a usable feed and no check under way.
  bool kannPruefen() const { return m_feedUsable && !m_checking; }

  QCoro::Task<CheckResult> checkForUpdates();

  const QString &runningVersion() const { return m_runningVersion; }

Q_SIGNALS:
  void kannPruefenChanged(bool kannPruefen);

private:
  void setChecking(bool checking);

  QUrl m_feed;
  QString m_runningVersion;
  bool m_feedUsable = false;
  bool m_checking = false;
  QNetworkAccessManager m_network;
};
