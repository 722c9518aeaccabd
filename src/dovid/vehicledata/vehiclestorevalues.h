#pragma once

#include "platform/decimal.h"

#include <QDateTime>
#include <QString>
#include <optional>

// The values the vehicle store's operations hand back and take: their failures and outcomes, and
// the inputs of an energy event.

// The store's own failure: a ready German text (the server's "error", "Serverfehler <code>."
// or a status text) or an answer that is not HTTP.
struct VehicleStoreError {
  enum class Kind { message, invalidResponse };
  Kind kind = Kind::message;
  QString text;

  QString description() const;
};

// Why a request failed: the store's error, or a transport failure (no connection, time-out,
// cancellation) that each operation words in its own text.
struct VehicleRequestFailure {
  std::optional<VehicleStoreError> storeError;

  QString describe(const QString &transportText) const {
    return storeError ? storeError->description() : transportText;
  }
};

// The value of a successful request or why it failed. (A plain struct: std::expected does not
// survive inside a QCoro task with GCC 12.)
template <typename T> struct VehicleRequestOutcome {
  std::optional<T> value;
  VehicleRequestFailure failure;

  static VehicleRequestOutcome success(T v) { return {std::move(v), {}}; }
  static VehicleRequestOutcome failed(VehicleRequestFailure f) {
    return {std::nullopt, std::move(f)};
  }
  bool has_value() const { return value.has_value(); }
  explicit operator bool() const { return value.has_value(); }
  T &operator*() { return *value; }
  const T &operator*() const { return *value; }
  const VehicleRequestFailure &error() const { return failure; }
};

// The inputs of one refuelling or charging, passed on to the service as they are; quantity and
// amounts exact, as typed or as the receipt analysis read them.
struct EnergyEventInput {
  qint64 vehicleID = 0;
  QString eventType;
  QDateTime occurredAt;
  std::optional<qint64> mileage;
  QString energyType;
  platform::Decimal quantity;
  QString unit;
  std::optional<platform::Decimal> unitPrice;
  std::optional<platform::Decimal> totalCost;
  bool isFull = false;
  std::optional<QString> provider;
  std::optional<QString> location;
  std::optional<QString> notes;
  bool archiveReceipt = false;
};
