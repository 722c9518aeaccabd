#pragma once

#include <QList>
#include <QString>
#include <optional>

// The fifteen sections of the Dovid main window, in their fixed order. The raw value and the
// identity of a section are its case name.
enum class AppSection {
  dashboard,
  liveTrips,
  vehicles,
  trips,
  damages,
  drivers,
  service,
  inspection,
  workshops,
  leasing,
  dueDates,
  statistics,
  exports,
  importExport,
  settings,
};

QString rawValue(AppSection section);
QString title(AppSection section);
QString systemImage(AppSection section);

// Exactly the fifteen raw values, compared as whole, case-sensitive texts.
std::optional<AppSection> appSectionFromRawValue(const QString &raw);

const QList<AppSection> &allAppSections();
