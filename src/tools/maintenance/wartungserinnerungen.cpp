/*
 * Turns maintenance plans into timed desktop reminders and keeps the pending set in step with
 * them. Planning checks the stored on/off setting, clears its own pending entries, computes the
 * candidates, sorts them by time and hands the earliest to the reminder centre. The id prefix ties
 * these steps together: it is put on when adding and looked for when removing.
 */
#include "tools/maintenance/wartungserinnerungen.h"

#include "platform/reminders/localreminders.h"
#include "tools/model/serverdatum.h"

#include <QSettings>
#include <algorithm>

namespace wartungserinnerungen {

namespace {

// 08:00 on `tag` in the machine's zone; where a clock change skips it, the next existing time.
std::optional<QDateTime> achtUhr(const QDate &tag) {
  // Tries 08:00, 08:01 and so on up to 23:59, so on a day whose clocks jump from 08:00 to 09:00
  // the result is 09:00.
  for (int minuten = 8 * 60; minuten < 24 * 60; ++minuten) {
    const QTime uhrzeit(minuten / 60, minuten % 60);
    const QDateTime moment(tag, uhrzeit);
    // Qt moves a time inside a gap forward; such a moment no longer shows the asked time.
    if (moment.isValid() && moment.date() == tag && moment.time() == uhrzeit) return moment;
  }
  return std::nullopt;
}

} // namespace

bool eingeschaltet() {
  return QSettings().value(kEinstellung, false).toBool();
}

// Changes the setting alone. Reminders already pending stay until erinnerungenEntfernen is called,
// since erinnerungenPlanen returns early while the setting is off.
void setEingeschaltet(bool an) {
  QSettings().setValue(kEinstellung, an);
}

QList<ErinnerungsTermin> erinnerungsTermine(const QList<WartungsPlan> &plaene,
                                            const QDateTime &jetzt) {
  QList<ErinnerungsTermin> termine;
  for (const WartungsPlan &plan : plaene) {
    if (!plan.aktiv) continue;
    // The first ten characters have to hold the day, as in 2025-03-20; a value that yields none
    // drops this plan and the loop goes on.
    const auto kopf = ersteZeichen(plan.naechsteFaelligkeit, 10);
    if (!kopf) continue;
    const auto tag = anzeigeLesen(*kopf, QStringLiteral("yyyy-MM-dd"));
    if (!tag) continue;
    const auto faellig = achtUhr(tag->date());
    if (!faellig) continue;
    const QString art = bezeichnung(plan.art);
    const QString text = plan.werkzeugName + QStringLiteral(" – fällig am ") +
                         datumAnzeige(plan.naechsteFaelligkeit);
    const QString id = QString::number(plan.id);
    if (plan.erinnerungTage >= 1) {
      // A plan due on 20 March with 7 days gives 13 March at 08:00. Once that moment has passed,
      // the due-day reminder below can still be added.
      const QDateTime vorab = faellig->addDays(-plan.erinnerungTage);
      if (vorab.isValid() && vorab > jetzt)
        termine << ErinnerungsTermin{id + QStringLiteral("-vorab-") + plan.naechsteFaelligkeit,
                                     vorab, art + QStringLiteral(" bald fällig: ") + plan.titel,
                                     text};
    }
    if (*faellig > jetzt)
      termine << ErinnerungsTermin{id + QStringLiteral("-faellig-") + plan.naechsteFaelligkeit,
                                   *faellig, art + QStringLiteral(" heute fällig: ") + plan.titel,
                                   text};
  }
  return termine;
}

void erinnerungenEntfernen(platform::LocalReminders &zentrale) {
  QStringList eigene;
  for (const QString &id : zentrale.pendingIds())
    if (id.startsWith(kPraefix)) eigene << id;
  if (!eigene.isEmpty()) zentrale.remove(eigene);
}

void erinnerungenPlanen(platform::LocalReminders &zentrale, const QList<WartungsPlan> &plaene,
                        const QDateTime &jetzt) {
  if (!eingeschaltet()) return;
  erinnerungenEntfernen(zentrale);
  QList<ErinnerungsTermin> termine = erinnerungsTermine(plaene, jetzt);
  // Sorting must come before the cut: 30 plans with two reminders each give 60, and the 12 latest
  // fall away.
  std::stable_sort(termine.begin(), termine.end(),
                   [](const ErinnerungsTermin &a, const ErinnerungsTermin &b) {
                     return a.zeitpunkt < b.zeitpunkt;
                   });
  if (termine.size() > kHoechstzahl) termine.resize(kHoechstzahl);
  for (const ErinnerungsTermin &termin : termine)
    // A request that cannot be kept is skipped; the others still go in.
    zentrale.add({kPraefix + termin.kennung, termin.zeitpunkt, termin.titel, termin.text});
}

} // namespace wartungserinnerungen
