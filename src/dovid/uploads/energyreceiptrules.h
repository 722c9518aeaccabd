#pragma once

#include "dovid/uploads/documentkind.h"
#include "dovid/uploads/energyevent.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "platform/decimal.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTime>
#include <QTimeZone>
#include <optional>

// The rules of the energy receipt form, apart from its widgets.
namespace energyreceipt {

// What the user typed, as the form holds it.
struct Entries {
  QString provider;
  bool hasDate = false;
  QDate date;
  // The time of day the receipt states; none for one entered by hand (the day's start then).
  std::optional<QTime> time;
  // Why the date field refuses its text ("31.02.2026"); `date` is then not what was typed.
  std::optional<QString> dateProblem;
  EnergyKindOption energyKind = EnergyKindOption::other;
  QString energyKindCustom;
  QString quantityText;
  QString unitPriceText;
  QString totalCostText;
};

// A figure as typed: every "," counts as a decimal point, and the whole text reads as a decimal
// number in the C locale's notation ("45,3", "12.5", "1.789", "-1,5", "1e3"). Besides, the
// German grouped form that a prefill writes reads ("1.234,5", "1.234.567"). Nothing else does:
// no blanks, no infinity, no not-a-number, no other grouping, no units. A figure that reads but
// has more digits than an exact amount keeps is told apart.
struct Figure {
  enum class Problem { none, notANumber, tooManyDigits };
  std::optional<platform::Decimal> value;
  Problem problem = Problem::none;
};
Figure readFigure(const QString &text);
// The quantity: a figure above 0, blanks and line breaks at both ends trimmed.
std::optional<platform::Decimal> readQuantity(const QString &text);

// A price or total, of any sign, read untrimmed: an empty field is no value; a field whose text
// is no number or has more digits than an exact amount keeps is refused rather than dropped or
// sent.
struct Amount {
  enum class Problem { none, notANumber, tooManyDigits };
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

// A prefilled amount in `locale`'s decimal form, rounded to at most `maxFractionDigits`
// digits, with the locale's grouping ("1.234,5" in German) where the form reads that back as the
// same amount, else without ("1095").
QString prefillNumber(const platform::Decimal &value, int maxFractionDigits,
                      const QLocale &locale = QLocale());
// The entries after a receipt analysis: the date when its first ten characters read as
// "yyyy-MM-dd", and the time of day when the whole text is a time stamp of the service (read in
// `zone`).
Entries applyPrefill(Entries entries, const EnergyReceiptAnalysis &analysis,
                     const QLocale &locale = QLocale(),
                     const QTimeZone &zone = QTimeZone::systemTimeZone());

// The providers of the energy history: trimmed, blank ones dropped, the first spelling per
// lower-cased name, sorted case-insensitively (stable).
QStringList knownProviders(const QList<EnergyEvent> &events);

// The new event of a save, with its receipt archived; none without a quantity.
std::optional<EnergyEventInput> eventInput(qint64 vehicleID, const Entries &entries,
                                           const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace energyreceipt
