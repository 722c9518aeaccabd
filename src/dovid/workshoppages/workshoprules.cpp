/*
 * Pure functions that turn workshop and vehicle records into what the workshop pages show: German
 * count and message texts, a filtered workshop list, a workshop's vehicles, and the drafts that
 * editing starts from. Nothing here keeps state or touches a widget; a call reads its arguments
 * and returns a new value. Search and contact display share one fallback text, so a missing
 * contact can be found by the words shown in its place.
 */
#include "dovid/workshoppages/workshoprules.h"

#include "designkit/knowncount.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

namespace {

const QString kNotStored = QStringLiteral("Nicht hinterlegt");

// Composing comes before case folding, so an "ü" typed as one character matches one stored as "u"
// plus a combining mark. Query and field must both pass through here to be comparable.
QString folded(const QString &text) {
  return text.normalized(QString::NormalizationForm_C).toCaseFolded();
}

} // namespace

// An unknown count is not equal to 1, so it takes the plural branch and `countText` decides what
// stands in place of the number.
QString workshopVehicleCountText(std::optional<qint64> count) {
  return count == 1 ? QStringLiteral("1 Fahrzeug")
                    : countText(count) + QStringLiteral(" Fahrzeuge");
}

QString workshopCountText(qint64 count) {
  return count == 1 ? QStringLiteral("1 Werkstatt") : QStringLiteral("%1 Werkstätten").arg(count);
}

QString workshopContactValue(const std::optional<QString> &value) {
  const QString trimmed = value ? value->trimmed() : QString();
  return trimmed.isEmpty() ? kNotStored : trimmed;
}

QList<Workshop> filteredWorkshops(const QList<Workshop> &workshops, const QString &searchText) {
  const QString query = searchText.trimmed();
  // A blank search means no filter, so typing only spaces leaves the list whole.
  if (query.isEmpty()) return workshops;
  const QString needle = folded(query);
  QList<Workshop> result;
  for (const Workshop &w : workshops) {
    // The fields are tested one by one, so a query that runs from the name into the address finds
    // nothing.
    const QStringList texts{w.name,
                            workshopContactValue(w.contactPerson),
                            w.addressText(),
                            workshopContactValue(w.phone),
                            workshopContactValue(w.email),
                            workshopContactValue(w.website)};
    if (std::any_of(texts.begin(), texts.end(),
                    [&](const QString &text) { return folded(text).contains(needle); }))
      result.append(w);
  }
  return result;
}

QList<Vehicle> assignedVehicles(const Workshop &workshop, const QList<Vehicle> &vehicles) {
  const QString name = workshop.name.trimmed();
  QList<Vehicle> result;
  // A vehicle without a workshop takes part in the comparison as an empty name.
  for (const Vehicle &v : vehicles)
    if (v.authorizedWorkshop.value_or(QString()).trimmed().compare(name, Qt::CaseInsensitive) == 0)
      result.append(v);
  // German collation puts "Ä" beside "A" instead of after "Z", as plain code point order would.
  QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(result.begin(), result.end(), [&](const Vehicle &a, const Vehicle &b) {
    return collator.compare(a.name, b.name) < 0;
  });
  return result;
}

WorkshopDraft favoriteToggleDraft(const Workshop &w) {
  WorkshopDraft draft = editorDraft(w);
  // Only 1 counts as a favourite: 1 becomes false, 0 or another number becomes true.
  draft.isFavorite = w.isFavorite != 1;
  return draft;
}

WorkshopDraft editorDraft(const std::optional<Workshop> &workshop) {
  WorkshopDraft draft;
  if (!workshop) {
    // A new workshop starts with this one service ticked; the remaining fields keep the defaults
    // of `WorkshopDraft`.
    draft.offersService = true;
    return draft;
  }
  const Workshop &w = *workshop;
  draft.name = w.name;
  draft.contactPerson = w.contactPerson.value_or(QString());
  draft.phone = w.phone.value_or(QString());
  draft.email = w.email.value_or(QString());
  draft.street = w.street.value_or(QString());
  draft.postalCode = w.postalCode.value_or(QString());
  draft.city = w.city.value_or(QString());
  draft.website = w.website.value_or(QString());
  draft.notes = w.notes.value_or(QString());
  draft.isFavorite = w.isFavorite == 1;
  draft.offersService = w.offersService == 1;
  draft.offersInspection = w.offersInspection == 1;
  draft.offersTires = w.offersTires == 1;
  draft.offersLeasingReturn = w.offersLeasingReturn == 1;
  return draft;
}

QString workshopDeletionMessage(const Workshop &workshop) {
  // The count is the record's own, not one made from a vehicle list. With 1 the sentence reads
  // "Diese Werkstatt ist noch 1 Fahrzeug zugeordnet …", and below 1 it announces the removal
  // instead.
  if (workshop.vehicleCount < 1)
    return QStringLiteral("„") + workshop.name +
           QStringLiteral("“ wird aus der Werkstattverwaltung entfernt.");
  const QString count = workshop.vehicleCount == 1
                            ? QStringLiteral("1 Fahrzeug")
                            : QStringLiteral("%1 Fahrzeuge").arg(workshop.vehicleCount);
  return QStringLiteral("Diese Werkstatt ist noch ") + count +
         QStringLiteral(" zugeordnet und kann deshalb nicht gelöscht werden.");
}
