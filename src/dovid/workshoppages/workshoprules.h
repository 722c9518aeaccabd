#pragma once

#include "dovid/vehicledata/vehicle.h"
#include "dovid/workshops/workshop.h"

#include <QList>
#include <QString>
#include <optional>

// "1 Fahrzeug", otherwise "<n> Fahrzeuge" (also for 0), without digit grouping.
QString workshopVehicleCountText(std::optional<qint64> count);
// "1 Werkstatt", otherwise "<n> Werkstätten".
QString workshopCountText(qint64 count);
// A contact value trimmed, or "Nicht hinterlegt" when it is absent or blank.
QString workshopContactValue(const std::optional<QString> &value);

// The workshops that match the search (name, contact person, address, phone, e-mail,
// website; a missing value reads "Nicht hinterlegt"), in the service's order.
QList<Workshop> filteredWorkshops(const QList<Workshop> &workshops, const QString &searchText);

// The vehicles whose assigned workshop is this one by name (trimmed, letter case ignored),
// sorted by vehicle name, ties in the store's order.
QList<Vehicle> assignedVehicles(const Workshop &workshop, const QList<Vehicle> &vehicles);

// The record as a draft with the favourite flipped; the other flags as the service sends them.
WorkshopDraft favoriteToggleDraft(const Workshop &workshop);
// The draft the editor starts from: empty for a new workshop, else the record's values.
WorkshopDraft editorDraft(const std::optional<Workshop> &workshop);

// The delete confirmation's message.
QString workshopDeletionMessage(const Workshop &workshop);
