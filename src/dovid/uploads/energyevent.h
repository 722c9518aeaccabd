#pragma once

#include "platform/decimal.h"
#include "platform/decodeerror.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One refuelling or charging as the service sends it. Texts are trimmed; a blank text, a null
// or a value of another type reads as absent.
struct EnergyEvent {
  qint64 id = 0;
  std::optional<qint64> vehicleID;
  std::optional<QString> vehicleName;
  std::optional<QString> licensePlate;
  std::optional<QString> eventType; // "fuel" or "charging"
  std::optional<QString> occurredAt;
  std::optional<qint64> mileage;
  std::optional<QString> energyType;
  // Exact as sent: money and quantities are never binary floating point.
  std::optional<platform::Decimal> quantity;
  std::optional<QString> unit;
  std::optional<platform::Decimal> unitPrice;
  std::optional<platform::Decimal> totalCost;
  std::optional<bool> isFull;
  std::optional<QString> provider;
  std::optional<QString> location;
  std::optional<QString> driverName;
  std::optional<QString> receiptPath;
  std::optional<QString> aiAnalysisStatus;

  bool operator==(const EnergyEvent &) const = default;
  // Fails only without a readable "id"; every other member is lenient.
  static Decoded<EnergyEvent> fromJson(const QJsonObject &object);
};

// {"energy_events": [...]}: elements that cannot be read are left out.
struct EnergyEventEnvelope {
  QList<EnergyEvent> events;
  static Decoded<EnergyEventEnvelope> fromJson(const QByteArray &body);
};
