/*
 * Finds an installed program that can show the desktop's notification settings and starts it
 * detached, trying those that match XDG_CURRENT_DESKTOP before the others until one starts.
 */
#include "app/settings/notificationsettingslauncher.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {

struct SettingsProgram {
  QString desktop; // as named in XDG_CURRENT_DESKTOP
  QString program;
  QStringList arguments;
};

} // namespace

bool openDesktopNotificationSettings() {
  const QList<SettingsProgram> programs{
      {QStringLiteral("GNOME"),
       QStringLiteral("gnome-control-center"),
       {QStringLiteral("notifications")}},
      {QStringLiteral("KDE"),
       QStringLiteral("systemsettings"),
       {QStringLiteral("kcm_notifications")}},
  };
  // The variable can name several desktops separated by colons: "ubuntu:GNOME" gives two entries,
  // and the second one matches.
  const QStringList desktops =
      qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
  // The program of the running desktop first, then any other one that is installed.
  QList<SettingsProgram> ordered;
  for (const SettingsProgram &candidate : programs)
    if (desktops.contains(candidate.desktop, Qt::CaseInsensitive)) ordered.append(candidate);
  for (const SettingsProgram &candidate : programs)
    if (!desktops.contains(candidate.desktop, Qt::CaseInsensitive)) ordered.append(candidate);
  for (const SettingsProgram &candidate : ordered) {
    const QString path = QStandardPaths::findExecutable(candidate.program);
    // A program that is found but does not start does not end the search; the next candidate gets
    // its turn.
    if (!path.isEmpty() && QProcess::startDetached(path, candidate.arguments)) return true;
  }
  return false;
}
