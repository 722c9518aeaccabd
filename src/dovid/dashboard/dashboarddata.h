#pragma once

#include "platform/decodeerror.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The fleet's key figures as the service computes them under GET /api/dashboard. Every member
// is required; a missing, null or mistyped one makes the whole snapshot unreadable.
struct DashboardData {
  qint64 vehicles = 0;
  qint64 activeTrips = 0;
  qint64 todayTrips = 0;
  qint64 todayDistance = 0;
  qint64 serviceDue = 0;
  qint64 tuvDue = 0;
  qint64 leaseDue = 0;
  qint64 critical = 0;
  double monthlyCosts = 0;
  QString generatedAt; // kept as sent

  bool operator==(const DashboardData &) const = default;
  static Decoded<DashboardData> fromJson(const QJsonObject &object);
};

// The answer body {"dashboard": {...}}; other members are ignored.
Decoded<DashboardData> decodeDashboardEnvelope(const QByteArray &body);
