/*
 * Builds the widgets the driver sheets are put together from and runs their change requests. The
 * builders return widgets without a parent; adding them to a sheet's layout makes them its
 * children. The refusal functions give a text or nothing, and enableOrSayWhy turns such an answer
 * into the state of the footer's default button. A request runs through runDriverChange, which
 * tests the guarded sheet pointer before it shows progress; runClosingChange adds the ending that
 * closes the sheet.
 */
#include "dovid/drivers/driversheetparts.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/fieldmessage.h"
#include "designkit/sidebysidelayout.h"
#include "designkit/symbols.h"
#include "designkit/textfields.h"
#include "dovid/drivers/driverrequests.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace driversheetparts {

namespace {

// The blue symbol tile of a sheet's header.
class IconTile : public QWidget {
public:
  explicit IconTile(QString symbol, QWidget *parent = nullptr)
      : QWidget(parent), m_symbol(std::move(symbol)) {
    setFixedSize(50, 50);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = AppTheme::Colors::blue().color();
    fill.setAlphaF(0.10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 14, 14);
    const QPixmap symbol =
        Symbols::pixmap(m_symbol, AppTheme::Colors::blue().color(), 24, devicePixelRatioF());
    // Centres the 24 pixel symbol in the 50 pixel tile: (50 - 24) / 2 = 13. The source is the
    // pixmap's whole rectangle in its own pixels, so a sharper pixmap for a dense screen still
    // lands in the same square.
    painter.drawPixmap(QRectF(13, 13, 24, 24), symbol, QRectF(symbol.rect()));
  }

private:
  QString m_symbol;
};

QPushButton *footerButton(const QString &title, const QString &accessibleName) {
  auto *button = new QPushButton(title);
  button->setMinimumHeight(28);
  button->setAccessibleName(accessibleName);
  return button;
}

} // namespace

QWidget *sheetHeader(const QString &symbol, const QString &title, const QString &subtitle) {
  auto *header = new QWidget;
  auto *row = rowLayout(header, 14, {20, 20, 20, 20});
  row->addWidget(new IconTile(symbol));
  auto *texts = new QVBoxLayout;
  texts->setSpacing(3);
  auto *titleText = new DesignText(title, AppTheme::textStyle(TextStyle::title2, QFont::Bold),
                                   AppTheme::Colors::textPrimary());
  texts->addWidget(titleText);
  texts->addWidget(new DesignText(subtitle, AppTheme::textStyle(TextStyle::body),
                                  AppTheme::Colors::textSecondary()));
  row->addLayout(texts, 1);
  return header;
}

QWidget *fieldUnit(const QString &title, QLineEdit *field, int width, FieldMessage *message) {
  auto *unit = new QWidget;
  auto *column = columnLayout(unit, 5);
  auto *caption = new DesignText(title.toUpper(), AppTheme::systemFont(11, QFont::DemiBold),
                                 AppTheme::Colors::textSecondary());
  caption->setLetterSpacing(0.6);
  column->addWidget(caption);
  applyTelmokarTextFieldStyle(field);
  field->setFixedWidth(width);
  // The title as given, not the capitals of the caption, so a screen reader gets "Vorname" and not
  // "VORNAME".
  field->setAccessibleName(title);
  column->addWidget(field);
  if (message) {
    // Holds the message to the field's width, so that a long refusal does not ask for more room
    // than the field above it.
    message->setMaximumTextWidth(width);
    column->addWidget(message);
  }
  return unit;
}

QWidget *fieldPair(QWidget *first, QWidget *second) {
  auto *pair = new QWidget;
  auto *layout = new SideBySideOrStackedLayout(20, 12, pair);
  layout->addWidget(first);
  layout->addWidget(second);
  return pair;
}

QWidget *hintLine(const QString &symbol, const QString &text) {
  auto *line = new QWidget;
  auto *row = rowLayout(line, 6);
  auto *icon = new QLabel;
  // Drawn once, while the line has no window yet, hence a fixed scale of 2.0; IconTile can ask for
  // the real ratio because it draws on every paint.
  icon->setPixmap(Symbols::pixmap(symbol, AppTheme::Colors::textSecondary().color(), 12, 2.0));
  row->addWidget(icon, 0, Qt::AlignTop);
  auto *label = new DesignText(text, AppTheme::systemFont(12), AppTheme::Colors::textSecondary());
  label->setLineLimit(0);
  row->addWidget(label, 1);
  return line;
}

// `text` is written without a test and must not be null. The label it receives belongs to the line
// and dies with it. Setting its text does not show the line; the sheet has to do that as well.
QWidget *makeErrorLine(DesignText **text, double pointSize) {
  auto *line = new QWidget;
  auto *row = rowLayout(line, 6);
  auto *icon = new QLabel;
  icon->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.triangle.fill"),
                                  AppTheme::Colors::red().color(), int(pointSize), 2.0));
  row->addWidget(icon, 0, Qt::AlignTop);
  *text = new DesignText(QString(), AppTheme::systemFont(pointSize), AppTheme::Colors::red());
  (*text)->setLineLimit(0);
  row->addWidget(*text, 1);
  line->hide();
  return line;
}

SheetFooter sheetFooter(QDialog *sheet, const QString &primaryTitle) {
  SheetFooter footer;
  footer.widget = new QWidget;
  auto *row = new QHBoxLayout(footer.widget);
  row->setContentsMargins(20, 12, 20, 12);
  footer.cancel = footerButton(QStringLiteral("Abbrechen"), QStringLiteral("Abbrechen"));
  // Push buttons in a dialog become the default button while they have the focus. Turned off here,
  // so Return does not pass from the primary button to the cancel button.
  footer.cancel->setAutoDefault(false);
  QObject::connect(footer.cancel, &QPushButton::clicked, sheet, &QDialog::reject);
  row->addWidget(footer.cancel);
  row->addStretch(1);
  footer.reason = new DesignText(QString(), AppTheme::textStyle(TextStyle::footnote),
                                 AppTheme::Colors::textSecondary());
  footer.reason->setObjectName(QStringLiteral("primaryReason"));
  footer.reason->setLineLimit(2);
  footer.reason->setMaximumTextWidth(260);
  footer.reason->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Reason and spinner start hidden: enableOrSayWhy shows the one, the sheet's setSaving the
  // other.
  footer.reason->hide();
  row->addWidget(footer.reason);
  footer.spinner = new ActivitySpinner(14);
  footer.spinner->hide();
  row->addWidget(footer.spinner);
  footer.primary = footerButton(primaryTitle, primaryTitle);
  footer.primary->setDefault(true);
  row->addWidget(footer.primary);
  return footer;
}

// Blank input passes here, so a fresh form shows no refusal, and the sheet's submitBlocker must
// catch it. "12" is refused, "1234" and " 1234 " are not.
std::optional<QString> pinRefusal(const QString &pin) {
  if (pin.trimmed().isEmpty() || driverapi::isPINWellFormed(pin)) return std::nullopt;
  return driverapi::kPINFormatText;
}

std::optional<QString> nameRefusal(const QString &name) {
  if (!driverapi::isNameTooLong(name)) return std::nullopt;
  return driverapi::kNameTooLongText;
}

QString markedFieldsText() {
  return QStringLiteral("Bitte die markierten Angaben korrigieren.");
}

// Call it after each change that can alter `why`. Without a reason the old text is emptied as well
// as hidden, so neither the label nor its accessible name keeps an outdated one.
void enableOrSayWhy(QPushButton *primary, DesignText *reason, const std::optional<QString> &why) {
  setEnabledOrSayWhy(primary, why);
  reason->setText(why.value_or(QString()));
  reason->setAccessibleName(why.value_or(QString()));
  reason->setVisible(why.has_value());
}

// The arguments are taken by value because they live in the coroutine's frame across the wait;
// references could dangle once the caller has returned. Dropping the returned task does not stop
// the request.
QCoro::Task<> runDriverChange(QPointer<DriversStore> store, DriverChange change,
                              SheetProgress progress,
                              std::function<void(const DriverChangeOutcome &)> onEnded) {
  if (!store) co_return;
  DriversStore::SendingHook onSending = [progress] {
    // The sheet may have been closed and deleted by now, and its functions hold a plain pointer to
    // it, so the guarded pointer is tested before they are called.
    if (!progress.sheet) return;
    progress.setSaving(true);
    progress.setErrorMessage(std::nullopt);
  };
  QCoro::Task<DriverChangeOutcome> sending = change(*store, std::move(onSending));
  const DriverChangeOutcome outcome = co_await std::move(sending);
  if (outcome.ownerGone) co_return;
  onEnded(outcome);
}

void runClosingChange(QPointer<DriversStore> store, DriverChange change, SheetProgress progress,
                      std::function<void()> onAccepted) {
  auto onEnded = [progress,
                  onAccepted = std::move(onAccepted)](const DriverChangeOutcome &outcome) {
    if (outcome.accepted) {
      // Runs before the sheet is touched and may itself lead to the sheet's end, which is why the
      // pointer is tested again on the following lines.
      if (onAccepted) onAccepted();
      if (progress.sheet) progress.sheet->accept();
    } else if (progress.sheet) {
      progress.setErrorMessage(outcome.message);
    }
    // Progress was switched on by the sending hook only, so a change refused before it was sent
    // has none to end.
    if (progress.sheet && outcome.sent) progress.setSaving(false);
  };
  runDriverChange(std::move(store), std::move(change), progress, std::move(onEnded));
}

} // namespace driversheetparts
