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
  enum class Ergebnis { neueVersion, aktuell, fehlgeschlagen };

  struct Pruefung {
    Ergebnis ergebnis = Ergebnis::fehlgeschlagen;
    std::optional<platform::AppcastItem> neueVersion;
    QString fehler;
  };

  // `feed` must be https (or http on a loopback host); anything else leaves the check off.
  DirektUpdater(const QUrl &feed, const QString &laufendeVersion, QObject *parent = nullptr);

  // The process-wide updater: the feed built in at compile time, the application's version.
  static DirektUpdater &shared();

  // True while a check may be started now: a usable feed and no check under way.
  bool kannPruefen() const { return m_feedUsable && !m_pruefungLaeuft; }

  QCoro::Task<Pruefung> checkForUpdates();

  const QString &laufendeVersion() const { return m_laufendeVersion; }

Q_SIGNALS:
  void kannPruefenChanged(bool kannPruefen);

private:
  void setPruefungLaeuft(bool laeuft);

  QUrl m_feed;
  QString m_laufendeVersion;
  bool m_feedUsable = false;
  bool m_pruefungLaeuft = false;
  QNetworkAccessManager m_network;
};
