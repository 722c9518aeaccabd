#pragma once

#include "dovid/drivers/driversstore.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class ActivitySpinner;
class DesignText;
class FieldMessage;
class QFrame;
class QLineEdit;
class QPushButton;
class QWidget;

// The pieces the driver sheets share: header, field captions, hint and error lines, the
// footer, and the change request that outlives its sheet.
namespace driversheetparts {

// The blue symbol tile, the title and the secondary subtitle at the top of a sheet.
QWidget *sheetHeader(const QString &symbol, const QString &title, const QString &subtitle);

// A caption in capitals over its field; the caption is the field's accessible name. `message`,
// when given, stands under the field.
QWidget *fieldUnit(const QString &title, QLineEdit *field, int width,
                   FieldMessage *message = nullptr);

// Two field units side by side; they wrap under each other when the card is too narrow.
QWidget *fieldPair(QWidget *first, QWidget *second);

// The symbol and a secondary hint text.
QWidget *hintLine(const QString &symbol, const QString &text);

// The red line with the warning symbol; hidden while there is no message. `text` receives
// the line's text for the sheet to fill.
QWidget *makeErrorLine(DesignText **text, double pointSize);

// "Abbrechen" on the left rejects the sheet (Escape does as well); the reason why the default
// button is off, the spinner, hidden, and the default button on the right. The sheet connects
// the default button itself.
struct SheetFooter {
  QWidget *widget = nullptr;
  QPushButton *cancel = nullptr;
  DesignText *reason = nullptr;
  ActivitySpinner *spinner = nullptr;
  QPushButton *primary = nullptr;
};
SheetFooter sheetFooter(QDialog *sheet, const QString &primaryTitle);
// Beside a PIN field: a typed PIN that is not four to six digits. Nothing while the field is
// blank; the primary button waits for it then.
std::optional<QString> pinRefusal(const QString &pin);
// Beside a name field: a name longer than the service keeps.
std::optional<QString> nameRefusal(const QString &name);
// Why a primary button is off while fields show their refusals.
QString markedFieldsText();

// Enables `primary` without `why`; otherwise it is off and `reason` beside it says why.
void enableOrSayWhy(QPushButton *primary, DesignText *reason, const std::optional<QString> &why);

// A sheet's side of a change request: its progress and its error line. The functions run
// only while `sheet` exists.
struct SheetProgress {
  QPointer<QDialog> sheet;
  std::function<void(bool saving)> setSaving;
  std::function<void(std::optional<QString> message)> setErrorMessage;
};

// A sheet's request; `onSending` runs right before it leaves.
using DriverChange = std::function<QCoro::Task<DriverChangeOutcome>(
    DriversStore &store, DriversStore::SendingHook onSending)>;

// Sends `change` through the store, outliving the sheet: once the request is really sent the
// sheet shows its progress and clears its error line; `onEnded` hears the outcome whether or
// not the sheet is still there. Nothing runs once the store is gone.
QCoro::Task<> runDriverChange(QPointer<DriversStore> store, DriverChange change,
                              SheetProgress progress,
                              std::function<void(const DriverChangeOutcome &)> onEnded);

// The same for a sheet that closes once its change is accepted: `onAccepted` (the owner's,
// run even when the sheet has gone), then the sheet closes; a refusal stays on its error line.
void runClosingChange(QPointer<DriversStore> store, DriverChange change, SheetProgress progress,
                      std::function<void()> onAccepted);

} // namespace driversheetparts
