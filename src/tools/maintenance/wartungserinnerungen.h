#pragma once

#include "tools/model/wartung.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace platform {
class LocalReminders;
}

// One planned reminder before it is handed to the desktop.
struct ErinnerungsTermin {
  QString kennung;
  QDateTime zeitpunkt;
  QString titel;
  QString text;

  bool operator==(const ErinnerungsTermin &) const = default;
};

namespace wartungserinnerungen {

// Whether reminders are on: true only after the user switched them on and they were allowed.
inline const QString kEinstellung = QStringLiteral("tools.wartungErinnerungen");
// Every maintenance reminder's id begins with this, and nothing else's.
inline const QString kPraefix = QStringLiteral("tools-wartung-");
// At most this many are pending, the earliest ones.
constexpr int kHoechstzahl = 48;

bool eingeschaltet();
void setEingeschaltet(bool an);

// For each active plan with a readable due day: the reminder at 08:00 on the first day of its
// reminder window and the one at 08:00 on the due day, each only when later than `jetzt`; in
// plan order, the window's first.
QList<ErinnerungsTermin> erinnerungsTermine(const QList<WartungsPlan> &plaene,
                                            const QDateTime &jetzt);

// Replaces every pending maintenance reminder by the earliest ones of `plaene`, while reminders
// are on; does nothing while they are off.
void erinnerungenPlanen(platform::LocalReminders &zentrale, const QList<WartungsPlan> &plaene,
                        const QDateTime &jetzt = QDateTime::currentDateTime());
// Removes every pending maintenance reminder and no other.
void erinnerungenEntfernen(platform::LocalReminders &zentrale);

} // namespace wartungserinnerungen
