#pragma once

#include "designkit/apptheme.h"
#include "dovid/duedates/inspectionrules.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <optional>

class FieldMessage;
class QVBoxLayout;
class QDialog;

// The pieces the HU/TÜV and leasing sheets and pages share.

// The theme colour of a grading tone.
ThemeColor toneColor(StatusTone tone);

// A plain label in `font` and `color`, wrapping when asked; screen readers read its text.
QLabel *toneLabel(const QString &text, const QFont &font, const ThemeColor &color,
                  bool wraps = false);
// A block caption: capitals, small caption font, widened letter spacing, secondary colour.
QLabel *blockCaption(const QString &text);
// A small note with the "info.circle" symbol in the secondary colour.
QWidget *infoNote(const QString &text, const QString &symbol = QStringLiteral("info.circle"));
// The sheet header: a tinted symbol tile, the title and the vehicle's "<name> – <plate>" line.
// `titleLabel`, when given, receives the title's label for a sheet that retitles itself.
QWidget *sheetTitleRow(const QString &symbol, const ThemeColor &tileColor, const QString &title,
                       const Vehicle &vehicle, QLabel **titleLabel = nullptr);

// The red banner of a failed save or check: the warning symbol and the message as selectable
// text on a lightly tinted rounded background. Hidden while there is no message.
class SheetErrorBanner : public QFrame {
  Q_OBJECT

public:
  explicit SheetErrorBanner(QWidget *parent = nullptr);
  void setMessage(const std::optional<QString> &message);
  QString message() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QLabel *m_text;
};

// The content of a sheet's scroll area: a column 16 apart inside 20 × 18, opened by the sheet's
// error banner.
struct SheetBody {
  QWidget *widget;
  QVBoxLayout *column;
  SheetErrorBanner *banner;
};
SheetBody sheetBody();

// A kilometre field that takes whole numbers only (digits, the locale's group separator and a
// leading minus). The text stays as typed: one that does not read (a lone minus, a number
// beyond the range, or nothing where a value is needed) keeps the last value, and the message
// beside the field says why until the text reads again. With `allowsEmpty` an empty field
// means no value.
class KilometerField : public QLineEdit {
  Q_OBJECT

public:
  KilometerField(std::optional<qint64> value, bool allowsEmpty, const QString &accessibleName,
                 QWidget *parent = nullptr);

  std::optional<qint64> value() const { return m_value; }
  void setValue(std::optional<qint64> value);
  // Why the text does not read; none while it does.
  std::optional<QString> problem() const { return m_problem; }
  // The line beside the field that shows the problem; the sheet places it.
  FieldMessage *message() const { return m_message; }

Q_SIGNALS:
  // After every edit, also when the text does not read and the value stays.
  void valueChanged(std::optional<qint64> value);

private:
  void read(const QString &text);
  void setProblem(std::optional<QString> problem);

  std::optional<qint64> m_value;
  bool m_allowsEmpty;
  std::optional<QString> m_problem;
  FieldMessage *m_message;
};

// A caption above `control`, as the sheets' blocks show it.
QWidget *captionedBlock(const QString &caption, QWidget *control);
// `field` with its "km" unit, and the field's message below.
QWidget *kilometreBlock(KilometerField *field);

// The open panel for an inspection report: one existing PDF, JPEG or PNG file. The path, or
// nothing when cancelled.
std::optional<QString> chooseInspectionReportFile(QWidget *parent);
using ReportFileChooser = std::function<std::optional<QString>(QWidget *parent)>;
