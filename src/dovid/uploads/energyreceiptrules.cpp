/*
 * Reads the texts typed into the receipt form, decides whether they can be saved and converts
 * between them and exact decimals. readFigure() is the one number reader: the quantity and the
 * amounts build on it, and the messages and saveBlocker() build on those. eventInput() reads the
 * same texts through the same functions, so what was checked is what gets sent. prefillNumber()
 * goes the other way and tests its own text against readFigure().
 */
#include "dovid/uploads/energyreceiptrules.h"

#include "platform/cnumber.h"
#include "platform/serverdate.h"

#include <QCollator>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace energyreceipt {

// The plain reading comes first, with commas taken as points: "1,789" and "1.789" are both 1.789.
// Only a text that fails it is tried as German grouping: "1.234,5" would have two points and so
// reads as 1234.5.
Figure readFigure(const QString &figure) {
  static const QRegularExpression german(QStringLiteral(R"(^-?\d{1,3}(\.\d{3})+(,\d+)?$)"));
  QString pointed = figure;
  pointed.replace(QLatin1Char(','), QLatin1Char('.'));
  std::optional<platform::Decimal> value;
  if (platform::isCLocaleDecimalText(pointed)) {
    value = platform::parseCLocaleDecimalExactly(pointed);
  } else if (german.match(figure).hasMatch()) {
    // Thousands grouped the German way ("1.234,5") read as the amount they show.
    value = platform::Decimal::parseGerman(figure);
  } else {
    return {std::nullopt, Figure::Problem::notANumber};
  }
  // The text has the form of a number here, so a missing value is reported as too many digits.
  if (!value) return {std::nullopt, Figure::Problem::tooManyDigits};
  return {value, Figure::Problem::none};
}

// Absent for zero, negative and unreadable input alike; quantityMessage() reads the figure again
// to tell them apart.
std::optional<platform::Decimal> readQuantity(const QString &text) {
  const Figure figure = readFigure(text.trimmed());
  if (!figure.value || *figure.value <= platform::Decimal()) return std::nullopt;
  return figure.value;
}

Amount readAmount(const QString &text) {
  // An empty text is a valid, absent amount: no value and no problem. Unlike the quantity, an
  // amount has no lower bound here.
  if (text.isEmpty()) return {};
  const Figure figure = readFigure(text);
  switch (figure.problem) {
  case Figure::Problem::notANumber:
    return {std::nullopt, Amount::Problem::notANumber};
  case Figure::Problem::tooManyDigits:
    return {std::nullopt, Amount::Problem::tooManyDigits};
  case Figure::Problem::none:
    break;
  }
  return {figure.value, Amount::Problem::none};
}

std::optional<QString> amountMessage(const QString &text, AmountField field) {
  const bool price = field == AmountField::unitPrice;
  switch (readAmount(text).problem) {
  case Amount::Problem::none:
    return std::nullopt;
  case Amount::Problem::notANumber:
    return price ? QStringLiteral("Den Preis bitte als Zahl eingeben, z. B. 1,789.")
                 : QStringLiteral("Den Gesamtbetrag bitte als Zahl eingeben, z. B. 81,72.");
  case Amount::Problem::tooManyDigits:
    return price ? QStringLiteral("Der Preis hat zu viele Stellen (höchstens 18).")
                 : QStringLiteral("Der Gesamtbetrag hat zu viele Stellen (höchstens 18).");
  }
  return std::nullopt;
}

std::optional<QString> quantityMessage(const QString &text) {
  // A blank quantity gets no message under its field; saveBlocker() asks for it instead.
  if (text.trimmed().isEmpty() || readQuantity(text)) return std::nullopt;
  switch (readFigure(text.trimmed()).problem) {
  case Figure::Problem::notANumber:
    return QStringLiteral("Die Menge bitte als Zahl eingeben, z. B. 45,3.");
  case Figure::Problem::tooManyDigits:
    return QStringLiteral("Die Menge hat zu viele Stellen (höchstens 18).");
  // A figure that can be read but failed readQuantity() is zero or below.
  case Figure::Problem::none:
    break;
  }
  return QStringLiteral("Bitte eine Menge größer als 0 eingeben.");
}

std::optional<QString> dateMessage(const Entries &entries) {
  // A refused day does not count while the date is switched off.
  if (!entries.hasDate) return std::nullopt;
  return entries.dateProblem;
}

// A custom name made of blanks comes out empty, which saveBlocker() refuses.
QString energyTypeToSend(const Entries &entries) {
  return (entries.energyKind == EnergyKindOption::other
              ? entries.energyKindCustom
              : energykindoption::apiValue(entries.energyKind))
      .trimmed();
}

// Returns the first reason found, in the order date, quantity, kind, unit price, total. An empty
// text means that the entries can be saved, and canSave() tests nothing else, so a rule added here
// also disables the button and stops save().
QString saveBlocker(const Entries &entries) {
  if (!entries.hasDate) return QStringLiteral("Bitte ein Datum setzen.");
  if (const auto message = dateMessage(entries)) return *message;
  if (const auto message = quantityMessage(entries.quantityText)) return *message;
  // Only a blank quantity gets this far; the other bad ones have a message above.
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

// Builds a grouped and a plain form in one pass and keeps the grouped one only if it reads back as
// the rounded value. With German separators 1234.5 gives "1.234,5", which does; 1095 gives
// "1.095", which would read as 1.095, so "1095" is returned.
QString prefillNumber(const platform::Decimal &value, int maxFractionDigits,
                      const QLocale &locale) {
  const platform::Decimal rounded = value.rounded(maxFractionDigits);
  // The German form ("1.234,5"), its separators then swapped for the locale's own.
  const QString german = rounded.toGermanString(rounded.scale());
  const bool grouping = !(locale.numberOptions() & QLocale::OmitGroupSeparator);
  QString grouped, plain;
  for (const QChar c : german) {
    if (c == QLatin1Char('.')) {
      if (grouping) grouped += locale.groupSeparator();
    } else if (c == QLatin1Char(',')) {
      grouped += locale.decimalPoint();
      plain += locale.decimalPoint();
    } else {
      grouped += c;
      plain += c;
    }
  }
  // A whole amount grouped once ("1.095") would read back as a fraction, and a locale that
  // groups with "," not at all: such amounts are written without grouping.
  return readFigure(grouped).value == rounded ? grouped : plain;
}

// Provider, kind and amounts are replaced even by absent values; the date stays unless a day can
// be read.
Entries applyPrefill(Entries entries, const EnergyReceiptAnalysis &analysis, const QLocale &locale,
                     const QTimeZone &zone) {
  entries.provider = analysis.provider.value_or(QString());
  if (analysis.occurredAt && !analysis.occurredAt->isEmpty()) {
    const QString &occurred = *analysis.occurredAt;
    if (const std::optional<QDate> day = platform::parseServerDay(QStringView(occurred).left(10))) {
      entries.date = *day;
      entries.hasDate = true;
      // A time from earlier entries must not be joined to the new day.
      entries.time.reset();
      // The receipt's time of day is kept with its day, so the refuelling is not saved at 00:00.
      if (occurred.size() > 10)
        if (const std::optional<QDateTime> moment = platform::parseServerDate(occurred, zone)) {
          // The day is taken again after the conversion, which can cross midnight: 23:30 UTC is
          // 01:30 of the next day at UTC+2.
          const QDateTime local = moment->toTimeZone(zone);
          entries.date = local.date();
          entries.time = local.time();
        }
    }
  }
  entries.energyKind = energykindoption::fromEnergyType(analysis.energyType);
  // A type that maps to `other` keeps its text as the custom name. Without a text the name is
  // empty, and saving waits until one is typed.
  entries.energyKindCustom = entries.energyKind == EnergyKindOption::other && analysis.energyType
                                 ? *analysis.energyType
                                 : QString();
  const auto number = [&locale](const std::optional<platform::Decimal> &value, int digits) {
    return value ? prefillNumber(*value, digits, locale) : QString();
  };
  // The digits are upper limits for the decimals. The rounded text is what gets read back and sent
  // if the user leaves it alone.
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
    // Names that differ only in case or outer blanks count as one, and the first spelling met is
    // listed: "Station A" followed by "station a " gives "Station A".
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

// Fails only without a quantity above 0. An unreadable price or total would just be left out, so
// the caller must check canSave() as well.
std::optional<EnergyEventInput> eventInput(qint64 vehicleID, const Entries &entries,
                                           const QTimeZone &zone) {
  const std::optional<platform::Decimal> quantity = readQuantity(entries.quantityText);
  if (!quantity) return std::nullopt;
  EnergyEventInput input;
  input.vehicleID = vehicleID;
  input.eventType = energykindoption::eventType(entries.energyKind);
  // Without a time of day the event gets the first valid moment of the day in `zone`, which is not
  // 00:00 where the clocks skip midnight.
  input.occurredAt =
      entries.time ? QDateTime(entries.date, *entries.time, zone) : entries.date.startOfDay(zone);
  input.energyType = energyTypeToSend(entries);
  input.quantity = *quantity;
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
