/*
 * Defines how a vehicle document is classified: the texts, symbol, colour role and archive
 * category of each kind, and the mapping from analysis results to a kind. A DocumentKind carries
 * its sub-kind as a raw string, which the factories write through documentkind::rawValue() and
 * textsOf() compares against. For a picked file, EnergyAutoDetection::detect() judges the receipt
 * analysis first, and UniversalClassification::classify() then combines that verdict with the
 * document analysis into one suggestion and hint. The energykindoption functions do the same kind
 * of mapping for the fuels and electricity of the receipt form.
 */
#include "dovid/uploads/documentkind.h"

#include <QHash>

namespace documentkind {

// These strings end up in DocumentKind::subKind and are compared literally in textsOf(), so
// changing one here without the other sends the kind to its fallback texts.
QString rawValue(DocumentKind::ContractKind sub) {
  switch (sub) {
  case DocumentKind::ContractKind::insurance:
    return QStringLiteral("insurance");
  case DocumentKind::ContractKind::leasing:
    return QStringLiteral("leasing");
  case DocumentKind::ContractKind::purchase:
    return QStringLiteral("purchase");
  case DocumentKind::ContractKind::other:
    return QStringLiteral("other");
  }
  // Reached only for a value outside the enumerators; it yields an empty string, which matches no
  // sub-kind.
  return {};
}

QString rawValue(DocumentKind::MaintenanceKind sub) {
  // With two sub-kinds a single test is enough, but a third one added to the enum would silently
  // read as "inspection" until this is extended.
  return sub == DocumentKind::MaintenanceKind::service ? QStringLiteral("service")
                                                       : QStringLiteral("inspection");
}

QString rawValue(DocumentKind::VehicleDocKind sub) {
  return sub == DocumentKind::VehicleDocKind::registration ? QStringLiteral("registration")
                                                           : QStringLiteral("other");
}

std::optional<DocumentKind::ContractKind> contractKind(const QString &raw) {
  // Searches by calling rawValue() on each sub-kind, so both directions share one set of strings.
  // For "leasing" the second candidate matches; "Leasing" matches none. A new sub-kind must be
  // added to this list to be readable.
  for (auto sub : {DocumentKind::ContractKind::insurance, DocumentKind::ContractKind::leasing,
                   DocumentKind::ContractKind::purchase, DocumentKind::ContractKind::other})
    if (rawValue(sub) == raw) return sub;
  return std::nullopt;
}

std::optional<DocumentKind::MaintenanceKind> maintenanceKind(const QString &raw) {
  for (auto sub :
       {DocumentKind::MaintenanceKind::service, DocumentKind::MaintenanceKind::inspection})
    if (rawValue(sub) == raw) return sub;
  return std::nullopt;
}

std::optional<DocumentKind::VehicleDocKind> vehicleDocKind(const QString &raw) {
  for (auto sub : {DocumentKind::VehicleDocKind::registration, DocumentKind::VehicleDocKind::other})
    if (rawValue(sub) == raw) return sub;
  return std::nullopt;
}

} // namespace documentkind

DocumentKind DocumentKind::contract(ContractKind sub) {
  // Storing the raw value lets the defaulted operator== tell sub-kinds apart: insurance and
  // leasing share Case::contract but differ in subKind.
  return {Case::contract, documentkind::rawValue(sub)};
}
DocumentKind DocumentKind::maintenance(MaintenanceKind sub) {
  return {Case::maintenance, documentkind::rawValue(sub)};
}
DocumentKind DocumentKind::vehicleDocument(VehicleDocKind sub) {
  return {Case::vehicleDocument, documentkind::rawValue(sub)};
}

namespace {

// All texts of one kind together with its category, so that a kind is described in one place and
// the public getters each pick a field.
struct KindTexts {
  QString label;
  QString addTitle;
  QString defaultTitle;
  std::optional<VehicleDocumentCategory> category;
};

// Looks at the case first and then at the sub-kind. The last return of a case with sub-kinds is
// also its fallback: a contract with an empty or unknown subKind is treated as "Sonstiger
// Vertrag", a maintenance document as a workshop receipt and a vehicle document as the other one.
KindTexts textsOf(const DocumentKind &kind) {
  using C = VehicleDocumentCategory;
  switch (kind.kind) {
  case DocumentKind::Case::energy:
    // Energy is the one kind without an archive category, so category() gives none for it.
    return {QStringLiteral("Tanken & Laden"), QStringLiteral("Tank- oder Ladebeleg hinzufügen"),
            QStringLiteral("Beleg"), std::nullopt};
  case DocumentKind::Case::damage:
    return {QStringLiteral("Schadensdokument"), QStringLiteral("Schadensdokument hinzufügen"),
            QStringLiteral("Schadensdokument (Archiv)"), C::damage};
  case DocumentKind::Case::contract:
    if (kind.subKind == QLatin1String("insurance"))
      return {QStringLiteral("Versicherung"), QStringLiteral("Versicherung hinzufügen"),
              QStringLiteral("Versicherung"), C::insurance};
    if (kind.subKind == QLatin1String("leasing"))
      return {QStringLiteral("Leasing"), QStringLiteral("Leasingvertrag hinzufügen"),
              QStringLiteral("Leasing"), C::leasing};
    if (kind.subKind == QLatin1String("purchase"))
      return {QStringLiteral("Kaufvertrag"), QStringLiteral("Kaufvertrag hinzufügen"),
              QStringLiteral("Kaufvertrag"), C::purchase};
    // This kind and the other vehicle document both have the category C::other, so the category
    // alone cannot tell the two apart.
    return {QStringLiteral("Sonstiger Vertrag"), QStringLiteral("Sonstigen Vertrag hinzufügen"),
            QStringLiteral("Sonstiger Vertrag"), C::other};
  case DocumentKind::Case::maintenance:
    if (kind.subKind == QLatin1String("inspection"))
      return {QStringLiteral("HU/TÜV-Bericht (Archiv)"), QStringLiteral("TÜV-Bericht hinzufügen"),
              QStringLiteral("HU/TÜV-Bericht (Archiv)"), C::inspection};
    return {QStringLiteral("Werkstattbeleg (Archiv)"), QStringLiteral("Werkstattbeleg hinzufügen"),
            QStringLiteral("Werkstattbeleg (Archiv)"), C::service};
  case DocumentKind::Case::vehicleDocument:
    if (kind.subKind == QLatin1String("registration"))
      return {QStringLiteral("Zulassung"), QStringLiteral("Zulassung hinzufügen"),
              QStringLiteral("Zulassung"), C::registration};
    return {QStringLiteral("Sonstiges Fahrzeugdokument"),
            QStringLiteral("Sonstiges Fahrzeugdokument hinzufügen"),
            QStringLiteral("Sonstiges Fahrzeugdokument"), C::other};
  }
  return {};
}

QString trimmed(const QString &text) {
  return text.trimmed();
}

} // namespace

QString DocumentKind::label() const {
  return textsOf(*this).label;
}
QString DocumentKind::addTitle() const {
  return textsOf(*this).addTitle;
}
QString DocumentKind::defaultTitle() const {
  return textsOf(*this).defaultTitle;
}
std::optional<VehicleDocumentCategory> DocumentKind::category() const {
  return textsOf(*this).category;
}

QString DocumentKind::symbolName() const {
  switch (kind) {
  case Case::contract:
    return QStringLiteral("doc.text.fill");
  case Case::maintenance:
    return QStringLiteral("wrench.and.screwdriver.fill");
  case Case::vehicleDocument:
    return QStringLiteral("car.fill");
  case Case::energy:
    return QStringLiteral("fuelpump.fill");
  case Case::damage:
    return QStringLiteral("exclamationmark.triangle.fill");
  }
  return {};
}

DocumentKind::Tint DocumentKind::tint() const {
  switch (kind) {
  case Case::contract:
    return Tint::indigo;
  case Case::vehicleDocument:
    return Tint::gray;
  case Case::damage:
    return Tint::orange;
  // Maintenance and energy share the accent role; only their symbols tell them apart by look.
  case Case::maintenance:
  case Case::energy:
    return Tint::accent;
  }
  return Tint::accent;
}

std::optional<DocumentKind> DocumentKind::fromAnalysisCategory(const std::optional<QString> &text) {
  if (!text) return std::nullopt;
  // Only the case is evened out: "LEASING" gives the leasing contract, but " leasing" with a
  // leading space gives none and ends in the unclear hint of classify().
  const QString key = text->toLower();
  if (key == QLatin1String("registration")) return vehicleDocument(VehicleDocKind::registration);
  if (key == QLatin1String("insurance")) return contract(ContractKind::insurance);
  if (key == QLatin1String("leasing")) return contract(ContractKind::leasing);
  if (key == QLatin1String("purchase")) return contract(ContractKind::purchase);
  if (key == QLatin1String("service")) return maintenance(MaintenanceKind::service);
  if (key == QLatin1String("inspection")) return maintenance(MaintenanceKind::inspection);
  if (key == QLatin1String("damage")) return DocumentKind::damage();
  if (key == QLatin1String("other")) return vehicleDocument(VehicleDocKind::other);
  return std::nullopt;
}

EnergyAutoDetection
EnergyAutoDetection::detect(const std::optional<EnergyReceiptAnalysis> &analysis) {
  if (!analysis) return {};
  // The unit is compared as it stands. A unit of "kwh" with a quantity of 32.5 is usable; the same
  // unit with a quantity of 0, or with none, is not.
  const bool unitKnown = analysis->unit && (*analysis->unit == QLatin1String("liter") ||
                                            *analysis->unit == QLatin1String("kwh"));
  const bool quantityPositive = analysis->quantity && *analysis->quantity > platform::Decimal();
  // The analysis is passed on even when it is not usable, so that the classification can still
  // keep it.
  return {unitKnown && quantityPositive, analysis};
}

UniversalClassification
UniversalClassification::classify(const std::optional<VehicleDocumentAnalysis> &vehicle,
                                  const EnergyAutoDetection &energy) {
  UniversalClassification result;
  // Both analyses are copied before any decision, so each return below hands them on, including
  // the one that lost.
  result.vehicleAnalysis = vehicle;
  result.energyAnalysis = energy.analysis;
  result.energyUsable = energy.isUsable;
  // A usable receipt settles the matter here, whatever category the document analysis names.
  if (energy.isUsable) {
    result.suggested = DocumentKind::energy();
    // isUsable is a plain public field that could be set without an analysis, so the optionals are
    // tested again before the unit is read. Any unit but "kwh" is worded as a fuel receipt.
    const bool charging =
        energy.analysis && energy.analysis->unit && *energy.analysis->unit == QLatin1String("kwh");
    result.hintLabel =
        charging ? QStringLiteral("Ladebeleg erkannt") : QStringLiteral("Tankbeleg erkannt");
    return result;
  }
  const std::optional<DocumentKind> kind =
      vehicle ? DocumentKind::fromAnalysisCategory(vehicle->category) : std::nullopt;
  // Covers a missing document analysis as well as a missing or unknown category. The suggestion
  // stays empty, and callers detect that by it, not by the hint's wording.
  if (!kind) {
    result.hintLabel = QStringLiteral("Dokumentart nicht eindeutig erkannt");
    return result;
  }
  result.suggested = kind;
  // The vehicle analysis can be dereferenced here because a kind is only found when there is one.
  // An issuer of blanks trims to empty and counts as none.
  const QString issuer = vehicle->issuer ? trimmed(*vehicle->issuer) : QString();
  // For the category "insurance", the issuer " Beispiel AG " gives "Versicherung · Beispiel AG";
  // without an issuer the hint is "Versicherung erkannt".
  result.hintLabel = issuer.isEmpty() ? kind->label() + QStringLiteral(" erkannt")
                                      : kind->label() + QStringLiteral(" · ") + issuer;
  return result;
}

namespace energykindoption {

const QList<EnergyKindOption> &allCases() {
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid. fromRawValue() searches this list, so an option left out here cannot be read back.
  static const QList<EnergyKindOption> cases{
      EnergyKindOption::diesel,    EnergyKindOption::superE5, EnergyKindOption::superE10,
      EnergyKindOption::superPlus, EnergyKindOption::adBlue,  EnergyKindOption::hvo,
      EnergyKindOption::lpg,       EnergyKindOption::strom,   EnergyKindOption::other};
  return cases;
}

QString rawValue(EnergyKindOption option) {
  switch (option) {
  case EnergyKindOption::diesel:
    return QStringLiteral("diesel");
  case EnergyKindOption::superE5:
    return QStringLiteral("superE5");
  case EnergyKindOption::superE10:
    return QStringLiteral("superE10");
  case EnergyKindOption::superPlus:
    return QStringLiteral("superPlus");
  case EnergyKindOption::adBlue:
    return QStringLiteral("adBlue");
  case EnergyKindOption::hvo:
    return QStringLiteral("hvo");
  case EnergyKindOption::lpg:
    return QStringLiteral("lpg");
  case EnergyKindOption::strom:
    return QStringLiteral("strom");
  case EnergyKindOption::other:
    return QStringLiteral("other");
  }
  return {};
}

std::optional<EnergyKindOption> fromRawValue(const QString &raw) {
  // Exact comparison through rawValue(): "superE10" is found, "supere10" is not. Unlike
  // fromEnergyType(), an unknown text gives none rather than `other`, so the caller can tell the
  // two apart.
  for (EnergyKindOption option : allCases())
    if (rawValue(option) == raw) return option;
  return std::nullopt;
}

QString label(EnergyKindOption option) {
  switch (option) {
  case EnergyKindOption::diesel:
    return QStringLiteral("Diesel");
  case EnergyKindOption::superE5:
    return QStringLiteral("Super E5");
  case EnergyKindOption::superE10:
    return QStringLiteral("Super E10");
  case EnergyKindOption::superPlus:
    return QStringLiteral("Super Plus");
  case EnergyKindOption::adBlue:
    return QStringLiteral("AdBlue");
  case EnergyKindOption::hvo:
    return QStringLiteral("HVO");
  case EnergyKindOption::lpg:
    return QStringLiteral("LPG");
  case EnergyKindOption::strom:
    return QStringLiteral("Strom");
  case EnergyKindOption::other:
    return QStringLiteral("Andere …");
  }
  return {};
}

QString apiValue(EnergyKindOption option) {
  // The displayed label doubles as the value sent, for example "Super E10". Rewording or
  // translating a label therefore changes the data that goes out too.
  return option == EnergyKindOption::other ? QString() : label(option);
}

QString unitShown(EnergyKindOption option) {
  return option == EnergyKindOption::strom ? QStringLiteral("kWh") : QStringLiteral("Liter");
}

QString unitSent(EnergyKindOption option) {
  // Differs from unitShown() only in the lower-case "liter"; the two must not be swapped. `other`
  // counts as a liquid in both, and as "fuel" in eventType().
  return option == EnergyKindOption::strom ? QStringLiteral("kWh") : QStringLiteral("liter");
}

QString eventType(EnergyKindOption option) {
  return option == EnergyKindOption::strom ? QStringLiteral("charging") : QStringLiteral("fuel");
}

EnergyKindOption fromEnergyType(const std::optional<QString> &text) {
  if (!text) return EnergyKindOption::other;
  // Keys must be lower-case and without outer blanks, because the text is brought into that form
  // before the lookup; a key written otherwise would never match.
  static const QHash<QString, EnergyKindOption> synonyms{
      {QStringLiteral("diesel"), EnergyKindOption::diesel},
      {QStringLiteral("super e5"), EnergyKindOption::superE5},
      {QStringLiteral("e5"), EnergyKindOption::superE5},
      {QStringLiteral("super_e5"), EnergyKindOption::superE5},
      {QStringLiteral("super e10"), EnergyKindOption::superE10},
      {QStringLiteral("e10"), EnergyKindOption::superE10},
      {QStringLiteral("super_e10"), EnergyKindOption::superE10},
      {QStringLiteral("super plus"), EnergyKindOption::superPlus},
      {QStringLiteral("superplus"), EnergyKindOption::superPlus},
      {QStringLiteral("super_plus"), EnergyKindOption::superPlus},
      {QStringLiteral("adblue"), EnergyKindOption::adBlue},
      {QStringLiteral("ad blue"), EnergyKindOption::adBlue},
      {QStringLiteral("ad_blue"), EnergyKindOption::adBlue},
      {QStringLiteral("hvo"), EnergyKindOption::hvo},
      {QStringLiteral("lpg"), EnergyKindOption::lpg},
      {QStringLiteral("strom"), EnergyKindOption::strom},
      {QStringLiteral("electric"), EnergyKindOption::strom},
      {QStringLiteral("electricity"), EnergyKindOption::strom},
      {QStringLiteral("charging"), EnergyKindOption::strom},
      {QStringLiteral("elektro"), EnergyKindOption::strom},
      {QStringLiteral("elektrizität"), EnergyKindOption::strom},
  };
  const QString key = text->toLower().trimmed();
  // " Super E10 " becomes "super e10" and is found. Blanks inside the text are not evened out, so
  // two spaces before "e10" lead to `other`.
  return synonyms.value(key, EnergyKindOption::other);
}

} // namespace energykindoption
