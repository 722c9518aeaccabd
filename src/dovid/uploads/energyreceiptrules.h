#pragma once

#include "dovid/uploads/documentkind.h"
#include "dovid/uploads/energyevent.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "platform/decimal.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

// The rules of the energy receipt form, apart from its widgets.
namespace energyreceipt {

// What the user typed, as the form holds it.
struct Entries {
  QString provider;
  bool hasDate = false;
  QDate date;
  // Why the date field refuses its text ("31.02.2026", a day after today); `date` is then not
  // what was typed.
  std::optional<QString> dateProblem;
  EnergyKindOption energyKind = EnergyKindOption::other;
  QString energyKindCustom;
  QString quantityText;
  QString unitPriceText;
  QString totalCostText;
};

// A number as the form reads it: "," becomes ".", blanks at both ends go, and the rest must be
// a C-syntax number (optional sign, digits with at most one ".", optional exponent) that is
// finite. Grouped texts ("1.234,5") do not read.
std::optional<double> readNumber(const QString &text);
// The quantity: a number above 0 that an exact amount can hold.
std::optional<double> readQuantity(const QString &text);

// A price or total: an empty field is no value; a field whose text is no number, is below 0
// or has more digits than an exact amount keeps is refused rather than dropped or sent.
struct Amount {
  enum class Problem { none, notANumber, negative, tooManyDigits };
  std::optional<platform::Decimal> value;
  Problem problem = Problem::none;
  bool refused() const { return problem != Problem::none; }
};
Amount readAmount(const QString &text);

// The two amount fields, for their messages.
enum class AmountField { unitPrice, totalCost };
// What the form says beside an amount field; none while the field reads.
std::optional<QString> amountMessage(const QString &text, AmountField field);
// What the form says beside the quantity: none while it is empty or reads.
std::optional<QString> quantityMessage(const QString &text);
// What the form says beside the date: none while it is off or reads.
std::optional<QString> dateMessage(const Entries &entries);

// The energy type sent: the kind's own, or the own name for `other`; trimmed.
QString energyTypeToSend(const Entries &entries);

// Date set and accepted, a quantity above 0, an energy type to send, and price and total
// readable.
bool canSave(const Entries &entries);
// Why "Speichern" stays disabled; empty while it may save.
QString saveBlocker(const Entries &entries);

// A prefilled number in `locale`'s decimal form with at most `maxFractionDigits` digits and
// without grouping, so the form reads it back.
QString prefillNumber(double value, int maxFractionDigits, const QLocale &locale = QLocale());
// The same for an exact amount: rounded, no grouping, the locale's decimal sign.
QString prefillNumber(const platform::Decimal &value, int maxFractionDigits,
                      const QLocale &locale = QLocale());
// A typed figure as the readers above accept it, exactly as typed.
std::optional<platform::Decimal> readDecimal(const QString &text);

// The entries after a receipt analysis (the date only when its first ten characters read as
// "yyyy-MM-dd").
Entries applyPrefill(Entries entries, const EnergyReceiptAnalysis &analysis,
                     const QLocale &locale = QLocale());

// The providers of the energy history: trimmed, blank ones dropped, the first spelling per
// lower-cased name, sorted case-insensitively (stable).
QStringList knownProviders(const QList<EnergyEvent> &events);

// The new event of a save, with its receipt archived; none without a quantity.
std::optional<EnergyEventInput> eventInput(qint64 vehicleID, const Entries &entries,
                                           const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace energyreceipt
