#pragma once

#include <QString>

// Opens the desktop's notification settings when a settings program for them is known and
// installed; false when there is none.
bool openDesktopNotificationSettings();

// Where the notification settings are, for desktops whose settings program is not known.
inline const QString kNotificationSettingsHint =
    QStringLiteral("Die Mitteilungen stellst du in den Systemeinstellungen deiner "
                   "Arbeitsumgebung ein (Bereich „Benachrichtigungen“).");
