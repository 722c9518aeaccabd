#pragma once

#include "dovid/vehicledata/vehiclerecords.h"

#include <QList>
#include <QString>
#include <optional>

// The ten kinds a new document of a vehicle is filed under: an energy receipt, a contract, a
// maintenance document, a damage document or another vehicle document, three of them with a
// sub-kind.
struct DocumentKind {
  enum class Case { energy, contract, maintenance, damage, vehicleDocument };
  enum class ContractKind { insurance, leasing, purchase, other };
  enum class MaintenanceKind { service, inspection };
  enum class VehicleDocKind { registration, other };
  // The colour role of a kind group; the widgets resolve it to a theme colour.
  enum class Tint { indigo, accent, gray, orange };

  Case kind = Case::energy;
  // The sub-kind's raw value for contract, maintenance and vehicle documents; empty otherwise.
  QString subKind;

  static DocumentKind energy() { return {Case::energy, {}}; }
  static DocumentKind damage() { return {Case::damage, {}}; }
  static DocumentKind contract(ContractKind sub);
  static DocumentKind maintenance(MaintenanceKind sub);
  static DocumentKind vehicleDocument(VehicleDocKind sub);

  bool operator==(const DocumentKind &) const = default;

  QString label() const;
  QString addTitle() const;
  QString defaultTitle() const;
  std::optional<VehicleDocumentCategory> category() const;
  QString symbolName() const;
  Tint tint() const;

  // The kind the service's category text names: lower-cased, not trimmed; none for any text
  // not in the table ("other" is the other vehicle document).
  static std::optional<DocumentKind> fromAnalysisCategory(const std::optional<QString> &text);
};

// The sub-kinds' raw values; a text that is none of them gives none (case counts).
namespace documentkind {
QString rawValue(DocumentKind::ContractKind sub);
QString rawValue(DocumentKind::MaintenanceKind sub);
QString rawValue(DocumentKind::VehicleDocKind sub);
std::optional<DocumentKind::ContractKind> contractKind(const QString &raw);
std::optional<DocumentKind::MaintenanceKind> maintenanceKind(const QString &raw);
std::optional<DocumentKind::VehicleDocKind> vehicleDocKind(const QString &raw);
} // namespace documentkind

// Whether a receipt analysis can prefill the energy form: unit exactly "liter" or "kwh" and a
// quantity above 0.
struct EnergyAutoDetection {
  bool isUsable = false;
  std::optional<EnergyReceiptAnalysis> analysis;

  static EnergyAutoDetection detect(const std::optional<EnergyReceiptAnalysis> &analysis);
};

// The verdict on one picked file: the suggested kind with a one-line hint.
struct UniversalClassification {
  std::optional<DocumentKind> suggested;
  QString hintLabel;
  std::optional<VehicleDocumentAnalysis> vehicleAnalysis;
  std::optional<EnergyReceiptAnalysis> energyAnalysis;
  bool energyUsable = false;

  // A usable receipt wins; else the kind of the document analysis's category.
  static UniversalClassification classify(const std::optional<VehicleDocumentAnalysis> &vehicle,
                                          const EnergyAutoDetection &energy);
};

// The fuel and energy kinds of the energy receipt form, in the order of its picker.
enum class EnergyKindOption {
  diesel,
  superE5,
  superE10,
  superPlus,
  adBlue,
  hvo,
  lpg,
  strom,
  other,
};

namespace energykindoption {
const QList<EnergyKindOption> &allCases();
QString rawValue(EnergyKindOption option);
std::optional<EnergyKindOption> fromRawValue(const QString &raw);
// "Diesel" … "Strom", "Andere …".
QString label(EnergyKindOption option);
// The energy type sent; empty for `other`, whose own name is sent instead.
QString apiValue(EnergyKindOption option);
// "Liter", or "kWh" for electricity.
QString unitShown(EnergyKindOption option);
// "liter", or "kWh" for electricity.
QString unitSent(EnergyKindOption option);
// "fuel", or "charging" for electricity.
QString eventType(EnergyKindOption option);
// The kind an analysed energy type names (lower-cased, trimmed, by its synonyms); `other` for
// none, a blank text or any unknown one.
EnergyKindOption fromEnergyType(const std::optional<QString> &text);
} // namespace energykindoption
