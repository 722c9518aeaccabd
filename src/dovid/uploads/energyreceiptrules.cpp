#include "dovid/uploads/energyreceiptrules.h"

#include "platform/serverdate.h"

#include <QCollator>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace energyreceipt {

std::optional<double> readNumber(const QString &text) {
  static const QRegularExpression syntax(
      QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
  QString cleaned = text;
  cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
  cleaned = cleaned.trimmed();
  if (!syntax.match(cleaned).hasMatch()) return std::nullopt;
  bool ok = false;
  const double value = QLocale::c().toDouble(cleaned, &ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<platform::Decimal> readDecimal(const QString &text) {
  const std::optional<double> value = readNumber(text);
  if (!value) return std::nullopt;
  QString cleaned = text.trimmed();
  cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
  if (cleaned.startsWith(QLatin1Char('+'))) cleaned.remove(0, 1);
  if (const auto exact = platform::Decimal::parsePlain(cleaned)) return exact;
  // An exponent form gets here, and a plain number with more digits than an exact amount
  // keeps; only an exponent form is taken, by its shortest round-trip digits.
  if (!cleaned.contains(QLatin1Char('e'), Qt::CaseInsensitive)) return std::nullopt;
  return platform::Decimal::fromJsonNumber(QJsonValue(*value));
}

std::optional<double> readQuantity(const QString &text) {
  const std::optional<double> value = readNumber(text);
  if (!value || !(*value > 0) || !readDecimal(text)) return std::nullopt;
  return value;
}

Amount readAmount(const QString &text) {
  if (text.trimmed().isEmpty()) return {};
  const std::optional<double> number = readNumber(text);
  if (!number) return {std::nullopt, Amount::Problem::notANumber};
  if (*number < 0) return {std::nullopt, Amount::Problem::negative};
  const std::optional<platform::Decimal> exact = readDecimal(text);
  if (!exact) return {std::nullopt, Amount::Problem::tooManyDigits};
  return {exact, Amount::Problem::none};
}

std::optional<QString> amountMessage(const QString &text, AmountField field) {
  const bool price = field == AmountField::unitPrice;
  switch (readAmount(text).problem) {
  case Amount::Problem::none:
    return std::nullopt;
  case Amount::Problem::notANumber:
    return price ? QStringLiteral("Den Preis bitte als Zahl eingeben, z. B. 1,789.")
                 : QStringLiteral("Den Gesamtbetrag bitte als Zahl eingeben, z. B. 81,72.");
  case Amount::Problem::negative:
    return price ? QStringLiteral("Der Preis darf nicht negativ sein.")
                 : QStringLiteral("Der Gesamtbetrag darf nicht negativ sein.");
  case Amount::Problem::tooManyDigits:
    return price ? QStringLiteral("Der Preis hat zu viele Stellen (höchstens 18).")
                 : QStringLiteral("Der Gesamtbetrag hat zu viele Stellen (höchstens 18).");
  }
  return std::nullopt;
}

std::optional<QString> quantityMessage(const QString &text) {
  if (text.trimmed().isEmpty() || readQuantity(text)) return std::nullopt;
  return QStringLiteral("Bitte eine Menge größer als 0 eingeben.");
}

std::optional<QString> dateMessage(const Entries &entries) {
  if (!entries.hasDate) return std::nullopt;
  return entries.dateProblem;
}

QString energyTypeToSend(const Entries &entries) {
  return (entries.energyKind == EnergyKindOption::other
              ? entries.energyKindCustom
              : energykindoption::apiValue(entries.energyKind))
      .trimmed();
}

QString saveBlocker(const Entries &entries) {
  if (!entries.hasDate) return QStringLiteral("Bitte ein Datum setzen.");
  if (const auto message = dateMessage(entries)) return *message;
  if (!readQuantity(entries.quantityText))
    return QStringLiteral("Bitte eine Menge größer als 0 eingeben.");
  if (energyTypeToSend(entries).isEmpty())
    return QStringLiteral("Bitte eine eigene Bezeichnung der Energieart eingeben.");
  if (const auto message = amountMessage(entries.unitPriceText, AmountField::unitPrice))
    return *message;
  if (const auto message = amountMessage(entries.totalCostText, AmountField::totalCost))
    return *message;
  return {};
}

bool canSave(const Entries &entries) {
  return saveBlocker(entries).isEmpty();
}

QString prefillNumber(const platform::Decimal &value, int maxFractionDigits,
                      const QLocale &locale) {
  // The plain digits, never grouped, so the form's own reader takes them back whole.
  QString text = value.rounded(maxFractionDigits).toPlainString();
  text.replace(QLatin1Char('.'), QLocale(locale).decimalPoint());
  return text;
}

QString prefillNumber(double value, int maxFractionDigits, const QLocale &locale) {
  QLocale plain = locale;
  plain.setNumberOptions(QLocale::OmitGroupSeparator);
  QString text = plain.toString(value, 'f', maxFractionDigits);
  const QString point = plain.decimalPoint();
  if (text.contains(point)) {
    while (text.endsWith(QLatin1Char('0')))
      text.chop(1);
    if (text.endsWith(point)) text.chop(point.size());
  }
  return text;
}

Entries applyPrefill(Entries entries, const EnergyReceiptAnalysis &analysis,
                     const QLocale &locale) {
  entries.provider = analysis.provider.value_or(QString());
  if (analysis.occurredAt && !analysis.occurredAt->isEmpty()) {
    if (const std::optional<QDate> day =
            platform::parseServerDay(QStringView(*analysis.occurredAt).left(10))) {
      entries.date = *day;
      entries.hasDate = true;
    }
  }
  entries.energyKind = energykindoption::fromEnergyType(analysis.energyType);
  entries.energyKindCustom = entries.energyKind == EnergyKindOption::other && analysis.energyType
                                 ? *analysis.energyType
                                 : QString();
  const auto number = [&locale](const std::optional<platform::Decimal> &value, int digits) {
    return value ? prefillNumber(*value, digits, locale) : QString();
  };
  entries.quantityText = number(analysis.quantity, 3);
  entries.unitPriceText = number(analysis.unitPrice, 4);
  entries.totalCostText = number(analysis.totalCost, 2);
  return entries;
}

QStringList knownProviders(const QList<EnergyEvent> &events) {
  QStringList providers;
  QSet<QString> seen;
  for (const EnergyEvent &event : events) {
    if (!event.provider) continue;
    const QString name = event.provider->trimmed();
    if (name.isEmpty()) continue;
    const QString key = name.toLower();
    if (seen.contains(key)) continue;
    seen.insert(key);
    providers << name;
  }
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(
      providers.begin(), providers.end(),
      [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
  return providers;
}

std::optional<EnergyEventInput> eventInput(qint64 vehicleID, const Entries &entries,
                                           const QTimeZone &zone) {
  const std::optional<double> quantity = readQuantity(entries.quantityText);
  const std::optional<platform::Decimal> exactQuantity = readDecimal(entries.quantityText);
  if (!quantity || !exactQuantity) return std::nullopt;
  EnergyEventInput input;
  input.vehicleID = vehicleID;
  input.eventType = energykindoption::eventType(entries.energyKind);
  input.occurredAt = entries.date.startOfDay(zone);
  input.energyType = energyTypeToSend(entries);
  input.quantity = *exactQuantity;
  input.unit = energykindoption::unitSent(entries.energyKind);
  input.unitPrice = readAmount(entries.unitPriceText).value;
  input.totalCost = readAmount(entries.totalCostText).value;
  input.isFull = false;
  const QString provider = entries.provider.trimmed();
  if (!provider.isEmpty()) input.provider = provider;
  input.archiveReceipt = true;
  return input;
}

} // namespace energyreceipt
