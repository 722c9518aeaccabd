/*
 * Builds the parts of the sheets: colours, labels, the title row, the error banner, the kilometre
 * field and captioned blocks. The label helpers pass through toneLabel(), which sets font, palette
 * colour and wrapping in one place. The builders return widgets without a parent, so the layout or
 * caller that takes one becomes its owner. Two classes hold state: the banner's hidden flag
 * doubles as "no message", and the kilometre field keeps its value and its problem apart, so a
 * text that does not read leaves the value alone.
 */
#include "dovid/duedates/sheetparts.h"

#include "designkit/boxlayouts.h"
#include "designkit/cardsurface.h"
#include "designkit/fieldmessage.h"
#include "designkit/modaldialogs.h"
#include "designkit/palettecolor.h"
#include "designkit/symbols.h"
#include "designkit/textfields.h"
#include "dovid/vehicleedit/vehicledrafts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// There is no default case, so a compiler that checks enum switches can point out a tone added
// later. Until that tone has its own case it takes the secondary text colour of the last return.
ThemeColor toneColor(StatusTone tone) {
  switch (tone) {
  case StatusTone::red:
    return AppTheme::Colors::red();
  case StatusTone::orange:
    return AppTheme::Colors::orange();
  case StatusTone::yellow:
    return ThemeColor::adaptive(QColor(0xE0, 0xA8, 0x00), QColor(0xFF, 0xD6, 0x0A));
  case StatusTone::green:
    return AppTheme::Colors::green();
  case StatusTone::blue:
    return AppTheme::Colors::blue();
  case StatusTone::cyan:
    return ThemeColor::adaptive(QColor(0x32, 0xAD, 0xE6), QColor(0x64, 0xD2, 0xFF));
  case StatusTone::indigo:
    return ThemeColor::adaptive(QColor(0x58, 0x56, 0xD6), QColor(0x5E, 0x5C, 0xE6));
  case StatusTone::gray:
    return ThemeColor::adaptive(QColor(0x8E, 0x8E, 0x93), QColor(0x98, 0x98, 0x9D));
  case StatusTone::secondary:
    return AppTheme::Colors::textSecondary();
  }
  return AppTheme::Colors::textSecondary();
}

QLabel *toneLabel(const QString &text, const QFont &font, const ThemeColor &color, bool wraps) {
  auto *label = new QLabel(text);
  label->setFont(font);
  setPaletteColor(label, QPalette::WindowText, color.color());
  label->setWordWrap(wraps);
  return label;
}

// The capitals are put into the text itself, so the label's text() returns them too. The letter
// spacing goes onto a copy of the theme font.
QLabel *blockCaption(const QString &text) {
  QFont font = AppTheme::Typography::fieldLabel();
  font.setLetterSpacing(QFont::AbsoluteSpacing, AppTheme::Typography::fieldLabelTracking);
  return toneLabel(text.toUpper(), font, AppTheme::Colors::textSecondary());
}

QWidget *infoNote(const QString &text, const QString &symbol) {
  auto *note = new QWidget;
  auto *row = rowLayout(note, 6);
  auto *icon = Symbols::label(symbol, AppTheme::Colors::textSecondary().color(), 12);
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addWidget(
      toneLabel(text, AppTheme::Typography::caption(), AppTheme::Colors::textSecondary(), true), 1);
  return note;
}

QWidget *sheetTitleRow(const QString &symbol, const ThemeColor &tileColor, const QString &title,
                       const Vehicle &vehicle, QLabel **titleLabel) {
  auto *row = new QWidget;
  auto *layout = rowLayout(row, 14);
  layout->addWidget(new AppIconTile(symbol, tileColor, 48, 12), 0, Qt::AlignVCenter);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(3);
  QLabel *titleText = toneLabel(title, AppTheme::textStyle(TextStyle::title2, QFont::Bold),
                                AppTheme::Colors::textPrimary());
  texts->addWidget(titleText);
  texts->addWidget(toneLabel(vehicle.name + QStringLiteral(" – ") + vehicle.licensePlate,
                             AppTheme::Typography::body(), AppTheme::Colors::textSecondary()));
  // Until this call the labels in `texts` have no parent widget; adding the column to the row's
  // layout hands them to `row`. The pointer given out through `titleLabel` is therefore valid as
  // long as the row lives.
  layout->addLayout(texts, 1);
  if (titleLabel) *titleLabel = titleText;
  return row;
}

SheetErrorBanner::SheetErrorBanner(QWidget *parent) : QFrame(parent) {
  auto *row = rowLayout(this, 8, {12, 10, 12, 10});
  auto *icon =
      Symbols::label(QStringLiteral("exclamationmark.triangle.fill"), AppTheme::Colors::red(), 14);
  row->addWidget(icon, 0, Qt::AlignTop);
  m_text =
      toneLabel(QString(), AppTheme::Typography::caption(), AppTheme::Colors::textPrimary(), true);
  m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  row->addWidget(m_text, 1);
  // An explicit hide: showing the sheet later does not bring the banner up with it, and message()
  // relies on this flag.
  setVisible(false);
}

// Presence decides, not length: nullopt hides the banner, while a present but empty string still
// shows it.
void SheetErrorBanner::setMessage(const std::optional<QString> &message) {
  m_text->setText(message.value_or(QString()));
  setAccessibleName(message.value_or(QString()));
  setVisible(message.has_value());
}

// isHidden() reports the banner's own flag, isVisible() would also need the sheet on screen. A
// message set before the sheet opens can thus be read back at once.
QString SheetErrorBanner::message() const {
  return isHidden() ? QString() : m_text->text();
}

void SheetErrorBanner::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor fill = AppTheme::Colors::red().color();
  fill.setAlphaF(0.10);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 10, 10);
  painter.fillPath(path, fill);
}

// The banner goes in first so it stands above whatever the sheet adds. While hidden it takes no
// room in the column.
SheetBody sheetBody() {
  SheetBody body;
  body.widget = new QWidget;
  body.column = columnLayout(body.widget, 16, {20, 18, 20, 18});
  body.banner = new SheetErrorBanner;
  body.column->addWidget(body.banner);
  return body;
}

KilometerField::KilometerField(std::optional<qint64> value, bool allowsEmpty,
                               const QString &accessibleName, QWidget *parent)
    : QLineEdit(parent), m_value(value), m_allowsEmpty(allowsEmpty),
      m_message(new FieldMessage(this)) {
  applyTelmokarTextFieldStyle(this);
  setAlignment(Qt::AlignRight);
  setAccessibleName(accessibleName);
  // The separator is escaped because it lands inside a character class. With "." the pattern takes
  // "12.500", "-" and the empty text but refuses "12a" and "1-2"; read() judges the unfinished
  // ones.
  const QString separator = QRegularExpression::escape(locale().groupSeparator());
  setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("^-?[0-9") + separator + QStringLiteral("]*$")), this));
  setValue(value);
  // textEdited fires for the user's typing but not for setText(), so setValue() neither runs
  // read() nor emits valueChanged.
  connect(this, &QLineEdit::textEdited, this, &KilometerField::read);
}

void KilometerField::setValue(std::optional<qint64> value) {
  m_value = value;
  setText(m_value ? locale().toString(qlonglong(*m_value)) : QString());
  setProblem(std::nullopt);
}

// Separators are dropped wherever they stand, so with "." both "12.500" and "1.2500" become 12500.
// If a field holding 12500 that needs a value is emptied, value() stays 12500 and problem() is
// set, so callers must look at both. The problem is updated before valueChanged goes out, so
// listeners see the new state.
void KilometerField::read(const QString &text) {
  QString digits = text;
  digits.remove(locale().groupSeparator());
  if (digits.trimmed().isEmpty()) {
    if (m_allowsEmpty) {
      m_value.reset();
      setProblem(std::nullopt);
    } else {
      setProblem(QStringLiteral("Bitte eine Kilometerzahl eintragen."));
    }
    Q_EMIT valueChanged(m_value);
    return;
  }
  const std::optional<qint64> parsed = formInteger(digits);
  if (parsed) {
    m_value = parsed;
    setProblem(std::nullopt);
  } else {
    // A lone minus or a number beyond the range: the last value stays until the text reads.
    setProblem(QStringLiteral("Bitte eine ganze Kilometerzahl eintragen."));
  }
  Q_EMIT valueChanged(m_value);
}

// The parameter is moved from first, so the message line is filled from the member.
void KilometerField::setProblem(std::optional<QString> problem) {
  m_problem = std::move(problem);
  m_message->setMessage(m_problem);
}

QWidget *captionedBlock(const QString &caption, QWidget *control) {
  auto *block = new QWidget;
  auto *column = columnLayout(block, 6);
  column->addWidget(blockCaption(caption));
  column->addWidget(control, 0, Qt::AlignLeft);
  return block;
}

QWidget *kilometreBlock(KilometerField *field) {
  auto *block = new QWidget;
  auto *column = columnLayout(block, 4);
  auto *row = rowLayout(nullptr, 6);
  row->addWidget(field);
  row->addWidget(toneLabel(QStringLiteral("km"), AppTheme::Typography::caption(),
                           AppTheme::Colors::textSecondary()));
  column->addLayout(row);
  // The message was created with the field as its parent; the block's column takes it over below,
  // so it shows under the field instead of inside it.
  field->message()->setMaximumTextWidth(260);
  column->addWidget(field->message());
  return block;
}

std::optional<QString> chooseInspectionReportFile(QWidget *parent) {
  FileChoice choice;
  choice.title = QStringLiteral("TÜV-Prüfbericht auswählen");
  // Both spellings of each extension are listed because a file dialog can match patterns
  // case-sensitively and would then hide "SCAN.PDF".
  choice.nameFilter =
      QStringLiteral("PDF, JPEG oder PNG (*.pdf *.PDF *.jpg *.JPG *.jpeg *.JPEG *.png *.PNG)");
  choice.acceptLabel = QStringLiteral("Auswählen");
  return chooseFileToOpen(parent, choice);
}
