/*
 * Builds the small widgets the damages page is put together from: texts, capsules, banners, fact
 * rows, buttons, framed boxes and the blocks that show a cost analysis. The builders return
 * widgets without a parent, and the caller takes them over by adding them to a layout. Reports and
 * archived documents are first brought into the same AnalysisValues, so the analysis blocks serve
 * both; most of them pick their lines by the state damagepage::analysisState gives.
 * DamageCardFrame stands apart as the clickable, focusable card that passes clicks and keys to one
 * callback.
 */
#include "dovid/damages/damagepieces.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/painting.h"
#include "designkit/symbols.h"
#include "dovid/damages/damagepagemodel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace damagepieces {
namespace {

// Works on a copy, so the theme's colour passed in keeps its own alpha.
QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(alpha);
  return color;
}

// Writes a colour for use in a style sheet. The alpha is given as a fraction from 0 to 1, which
// the tinted backgrounds need; QColor::name() would drop it by default.
QString rgba(const QColor &color) {
  return QStringLiteral("rgba(%1,%2,%3,%4)")
      .arg(color.red())
      .arg(color.green())
      .arg(color.blue())
      .arg(color.alphaF());
}

// A widget on a tinted fill: a capsule, or a rectangle rounded by `radius`. Its contents
// margins lie outside the fill, its layout's margins inside.
class TintedFill : public QWidget {
public:
  TintedFill(const QColor &fill, std::optional<double> radius) : m_fill(fill), m_radius(radius) {}

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(contentsRect());
    painter.fillPath(
        m_radius ? DesignPaint::roundedRect(area, *m_radius) : DesignPaint::capsule(area), m_fill);
  }

private:
  QColor m_fill;
  std::optional<double> m_radius;
};

QWidget *progressRow(const QString &title, const QFont &titleFont) {
  auto *row = new QWidget;
  auto *layout = rowLayout(row, 8);
  layout->addWidget(new ActivitySpinner(14));
  layout->addWidget(text(title, titleFont, primary()));
  // Takes the spare width, so spinner and title stay together at the left.
  layout->addStretch(1);
  return row;
}

} // namespace

QColor primary() {
  return AppTheme::Colors::textPrimary();
}
QColor secondary() {
  return AppTheme::Colors::textSecondary();
}
QColor tertiary() {
  return AppTheme::Colors::textTertiary();
}

QVBoxLayout *column(QWidget *owner, int spacing, QMargins margins) {
  auto *layout = columnLayout(owner, spacing, margins);
  return layout;
}

QFont font(double pixelSize, QFont::Weight weight) {
  QFont result = AppTheme::Typography::body();
  // Pixel sizes are whole numbers, so fractions are rounded: 12.5 becomes 13 and 10.5 becomes 11.
  // A call with 12.5 therefore looks the same as one with 13.
  result.setPixelSize(qRound(pixelSize));
  result.setWeight(weight);
  return result;
}

QColor statusColor(DamageStatusColor color) {
  switch (color) {
  case DamageStatusColor::orange:
    return AppTheme::Colors::orange();
  case DamageStatusColor::blue:
    return AppTheme::Colors::blue();
  case DamageStatusColor::green:
    return AppTheme::Colors::green();
  case DamageStatusColor::secondary:
    // Leaves the switch for the shared return below, which also catches a value outside the
    // enumeration.
    break;
  }
  return secondary();
}

QWidget *text(const QString &value, const QFont &font, const QColor &color, int lines) {
  auto *label = new DesignText(value, font, ThemeColor::fixed(color));
  label->setLineLimit(lines);
  // Any line count but 1 makes the height hint a minimum, so a layout cannot squeeze wrapped lines
  // together. Only limits above 1 add the full value as a tooltip, since there the end may be cut
  // off; 0 adds none.
  if (lines != 1) label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  if (lines > 1) label->setToolTip(value);
  return label;
}

QWidget *label(const QString &symbol, const QString &value, const QFont &font, const QColor &color,
               int lines) {
  auto *row = new QWidget;
  auto *layout = rowLayout(row, 5);
  auto *icon = new QLabel;
  // The icon follows the font: a font 16 pixels high gives an icon of 14. The one-pixel top margin
  // used for wrapping texts then centres it on the first line, (16 - 14) / 2 = 1.
  const int size = QFontMetrics(font).height() - 2;
  icon->setPixmap(Symbols::pixmap(symbol, color, size, icon->devicePixelRatioF()));
  // Beside the first line of a text that may wrap.
  if (lines != 1) icon->setContentsMargins(0, 1, 0, 0);
  layout->addWidget(icon, 0, lines == 1 ? Qt::AlignVCenter : Qt::AlignTop);
  layout->addWidget(text(value, font, color, lines), 1);
  return row;
}

QWidget *symbolCapsule(const QString &symbol, const QString &value, const QFont &font,
                       const QColor &color, int horizontal, int vertical) {
  auto *capsule = new TintedFill(withAlpha(color, 0.08), std::nullopt);
  auto *layout = rowLayout(capsule, 0, {horizontal, vertical, horizontal, vertical});
  layout->addWidget(label(symbol, value, font, color));
  // Fixed in both directions, so the fill hugs its contents instead of stretching with the
  // surrounding layout.
  capsule->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return capsule;
}

QWidget *banner(const QString &symbol, const QString &value, const QFont &font,
                const QColor &color) {
  auto *box = new TintedFill(withAlpha(color, 0.10), 8);
  auto *layout = rowLayout(box, 0, {10, 10, 10, 10});
  // Passes 0 lines, so a long message wraps and gets the top-aligned icon.
  layout->addWidget(label(symbol, value, font, color, 0));
  return box;
}

QWidget *capsule(const QString &value, const QColor &color, int horizontal, int vertical) {
  auto *label = new QLabel(value);
  label->setFont(font(11, QFont::DemiBold));
  // The first arg() call fills both colours, the next two the padding. Style sheets name the
  // vertical padding first, so a call with horizontal 9 and vertical 4 ends as "padding: 4px 9px".
  label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px;"
                                      " padding: %3px %4px; }")
                           .arg(rgba(color), rgba(withAlpha(color, 0.10)))
                           .arg(vertical)
                           .arg(horizontal));
  label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return label;
}

QWidget *symbolTile(const QString &symbol, const QColor &color, QSize size) {
  auto *tile = new QLabel;
  tile->setFixedSize(size);
  tile->setAlignment(Qt::AlignCenter);
  tile->setPixmap(Symbols::pixmap(symbol, color, 22, tile->devicePixelRatioF()));
  tile->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; }")
                          .arg(rgba(withAlpha(color, 0.08))));
  return tile;
}

QWidget *verticalDivider(int height) {
  auto *line = new QFrame;
  line->setFixedSize(1, height);
  line->setStyleSheet(QStringLiteral("background: %1;").arg(rgba(AppTheme::Colors::divider())));
  return line;
}

QWidget *horizontalLine() {
  auto *line = new QFrame;
  // Only the height is fixed; the layout decides the width.
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: %1;").arg(rgba(AppTheme::Colors::divider())));
  return line;
}

// The two overloads are the only places that know where a report or a document keeps its analysis.
// A field added to AnalysisValues has to be filled in both, in the order of its declaration.
AnalysisValues AnalysisValues::of(const DamageManagementItem &item) {
  return {item.aiAnalysisStatus, item.aiEstimateMin, item.aiEstimateMax, item.aiEstimateSummary,
          item.aiEstimatedAt};
}

AnalysisValues AnalysisValues::of(const UnifiedDocument &document) {
  return {document.aiAnalysisStatus, document.aiEstimateMin, document.aiEstimateMax,
          document.aiEstimateSummary, document.aiEstimatedAt};
}

namespace {
using damagepage::AnalysisState;

AnalysisState stateOf(const AnalysisValues &values) {
  return damagepage::analysisState(values.status, values.min, values.max);
}

// Dereferences both bounds, so they must be set. The callers in this namespace call it only in the
// estimate state.
QString rangeOf(const AnalysisValues &values) {
  return damagepage::estimateRangeText(*values.min, *values.max);
}

// A summary made only of spaces or line breaks counts as blank, just like a missing one.
bool notBlank(const std::optional<QString> &text) {
  return text && !text->trimmed().isEmpty();
}

// The analysis summary as selectable, wrapped text.
QWidget *selectableSummary(const QString &summary, const QFont &summaryFont) {
  auto *label = new QLabel(summary);
  label->setWordWrap(true);
  label->setFont(summaryFont);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(rgba(secondary())));
  return label;
}

// The lines of an analysis without an estimate; `headlineWeight` is that of the failed and
// missing state's line.
void addAnalysisWithoutEstimate(QVBoxLayout *layout, AnalysisState state,
                                QFont::Weight headlineWeight) {
  // The estimate adds nothing here, because analysisPanel and fullPageAnalysis each draw it in
  // their own way before they turn to this function for the other states.
  switch (state) {
  case AnalysisState::estimate:
    break;
  case AnalysisState::running:
    layout->addWidget(progressRow(QStringLiteral("Analyse läuft …"), font(13, QFont::DemiBold)));
    layout->addWidget(
        text(QStringLiteral("Das Ergebnis wird automatisch ermittelt."), font(11), secondary()));
    break;
  case AnalysisState::failed:
    layout->addWidget(label(QStringLiteral("exclamationmark.triangle"),
                            QStringLiteral("Analyse nicht verfügbar"), font(13, headlineWeight),
                            secondary()));
    break;
  case AnalysisState::none:
    layout->addWidget(text(QStringLiteral("Noch keine Analyse vorhanden"), font(13, headlineWeight),
                           secondary()));
    break;
  }
}

// The icon and caption that open a fact line; the value follows in the returned layout.
QHBoxLayout *factLine(QWidget *row, const QString &symbol, const QString &name,
                      Qt::Alignment alignment) {
  // The fixed widths line up the values of rows placed under each other: icon 18, gap 8, caption
  // 78 and gap 8 put each value 112 pixels from the start of the row's layout. A caption wider
  // than 78 pixels does not push its value aside.
  auto *layout = rowLayout(row, 8);
  auto *icon = new QLabel;
  icon->setFixedWidth(18);
  icon->setPixmap(Symbols::pixmap(symbol, secondary(), 13, icon->devicePixelRatioF()));
  layout->addWidget(icon, 0, alignment);
  auto *caption = text(name, font(12), secondary());
  caption->setFixedWidth(78);
  layout->addWidget(caption, 0, alignment);
  return layout;
}
} // namespace

QWidget *costColumn(const AnalysisValues &values, bool archive) {
  // The compact block for a list card: a caption, then a headline and, except after a failure, one
  // or more quieter lines for the state.
  auto *block = new QWidget;
  auto *layout = column(block, 4);
  layout->addWidget(
      label(QStringLiteral("sparkles"), QStringLiteral("Kostenschätzung"), font(12), secondary()));
  switch (stateOf(values)) {
  case AnalysisState::estimate: {
    layout->addWidget(text(rangeOf(values), font(14, QFont::Medium), primary()));
    // The two sources differ for a summary of blanks only: an archived document shows no line for
    // "  ", while a report leaves out just the empty text.
    const bool showSummary =
        archive ? notBlank(values.summary) : (values.summary && !values.summary->isEmpty());
    if (showSummary) layout->addWidget(text(*values.summary, font(12), secondary(), 2));
    layout->addWidget(text(QStringLiteral("Unverbindliche Kostenschätzung"), font(12), tertiary()));
    break;
  }
  case AnalysisState::running:
    layout->addWidget(
        text(QStringLiteral("Analyse läuft …"), font(12, QFont::DemiBold), secondary()));
    layout->addWidget(
        text(QStringLiteral("Ergebnis wird automatisch ermittelt"), font(12), tertiary()));
    break;
  case AnalysisState::failed:
    layout->addWidget(
        text(QStringLiteral("Analyse nicht verfügbar"), font(12, QFont::DemiBold), secondary()));
    break;
  case AnalysisState::none:
    layout->addWidget(
        text(QStringLiteral("Noch nicht ermittelt"), font(12, QFont::DemiBold), secondary()));
    layout->addWidget(
        text(QStringLiteral("Keine Kostenschätzung vorhanden"), font(12), tertiary()));
    break;
  }
  // Keeps the lines at the top when a neighbour in the same row makes the column taller.
  layout->addStretch(1);
  return block;
}

// Gives the state as plain text with the same words costColumn uses for its headline. A wording
// changed there has to be changed here too, or the two will disagree.
QString costSummary(const AnalysisValues &values) {
  QString state;
  switch (stateOf(values)) {
  case AnalysisState::estimate:
    state = rangeOf(values);
    break;
  case AnalysisState::running:
    state = QStringLiteral("Analyse läuft …");
    break;
  case AnalysisState::failed:
    state = QStringLiteral("Analyse nicht verfügbar");
    break;
  case AnalysisState::none:
    state = QStringLiteral("Noch nicht ermittelt");
    break;
  }
  return QStringLiteral("Kostenschätzung: ") + state;
}

QWidget *archiveAnalysisLine(const AnalysisValues &values) {
  auto *block = new QWidget;
  auto *layout = column(block, 4);
  layout->addWidget(label(QStringLiteral("car.side.rear.open"), QStringLiteral("Außenschaden"),
                          font(12, QFont::Medium), AppTheme::Colors::green()));
  // This block shows the description and not the price, so it goes by the status text itself and
  // not by stateOf(): a completed analysis needs no bounds here. A missing status becomes an empty
  // text and matches none of the named states.
  const QString status = values.status.value_or(QString());
  // A completed analysis with a blank summary fails this test, passes the others by and ends at
  // the last branch, which says that there is no description.
  if (values.status && status == QLatin1String("completed") && notBlank(values.summary))
    layout->addWidget(text(*values.summary, font(12), primary(), 2));
  else if (status == QLatin1String("pending") || status == QLatin1String("processing"))
    layout->addWidget(
        text(QStringLiteral("KI-Analyse läuft …"), font(12, QFont::DemiBold), secondary()));
  else if (status == QLatin1String("failed"))
    layout->addWidget(
        text(QStringLiteral("KI-Analyse nicht verfügbar"), font(12, QFont::DemiBold), secondary()));
  else
    layout->addWidget(
        text(QStringLiteral("Keine KI-Beschreibung verfügbar"), font(12), secondary()));
  layout->addStretch(1);
  return block;
}

QWidget *analysisPanel(const AnalysisValues &values) {
  auto *panel = new QWidget;
  auto *layout = column(panel, 12);
  layout->addWidget(label(QStringLiteral("sparkles"),
                          QStringLiteral("Schadenanalyse und Kostenschätzung"),
                          font(14, QFont::Medium), primary()));
  // Kept in a variable because the default branch hands the same state on to the shared lines.
  const AnalysisState state = stateOf(values);
  switch (state) {
  case AnalysisState::estimate: {
    auto *headline = new QWidget;
    auto *headlineLayout = column(headline, 8);
    headlineLayout->addWidget(text(rangeOf(values), font(22, QFont::Bold), primary()));
    // The capsule has a fixed size; this row with its stretch holds it at the left edge under the
    // range.
    auto *done = new QWidget;
    auto *doneLayout = new QHBoxLayout(done);
    doneLayout->setContentsMargins(0, 0, 0, 0);
    doneLayout->addWidget(symbolCapsule(
        QStringLiteral("checkmark.circle.fill"), QStringLiteral("Analyse abgeschlossen"),
        font(10.5, QFont::Medium), AppTheme::Colors::green(), 9, 5));
    doneLayout->addStretch(1);
    headlineLayout->addWidget(done);
    layout->addWidget(headline);
    if (notBlank(values.summary)) layout->addWidget(selectableSummary(*values.summary, font(12)));
    layout->addWidget(
        text(QStringLiteral("Unverbindliche Kostenschätzung – keine Werkstattdiagnose."), font(12),
             tertiary(), 0));
    // The time is shown exactly as the text that came with the analysis, without parsing or local
    // formatting.
    if (values.estimatedAt && !values.estimatedAt->isEmpty())
      layout->addWidget(text(QStringLiteral("Analyse gespeichert: ") + *values.estimatedAt,
                             font(12), tertiary()));
    break;
  }
  default:
    addAnalysisWithoutEstimate(layout, state, QFont::DemiBold);
    break;
  }
  return panel;
}

// Larger variant of analysisPanel without its title, completion capsule and time of saving. The
// failed and missing states use the normal weight here, where the panel uses a half-bold one.
QWidget *fullPageAnalysis(const AnalysisValues &values) {
  auto *panel = new QWidget;
  auto *layout = column(panel, 12);
  const AnalysisState state = stateOf(values);
  if (state == AnalysisState::estimate) {
    layout->addWidget(text(rangeOf(values), font(27, QFont::Bold), AppTheme::Colors::accent()));
    if (notBlank(values.summary)) layout->addWidget(selectableSummary(*values.summary, font(12.5)));
    layout->addSpacing(2);
    layout->addWidget(
        text(QStringLiteral("Unverbindliche Kostenschätzung – keine Werkstattdiagnose."), font(10),
             tertiary(), 0));
  } else {
    addAnalysisWithoutEstimate(layout, state, QFont::Normal);
  }
  // Holds the content at the top when the panel is given more height than it needs.
  layout->addStretch(1);
  return panel;
}

QWidget *analysisCompletedBadge(const AnalysisValues &values) {
  // Returns null for any other status, and also for a missing one, since an empty optional never
  // equals a text. The caller has to test the result before adding it to a layout. The bounds play
  // no part, so the badge says only that the analysis ended.
  if (values.status != QStringLiteral("completed")) return nullptr;
  return label(QStringLiteral("checkmark.circle.fill"), QStringLiteral("Analyse abgeschlossen"),
               font(11, QFont::DemiBold), AppTheme::Colors::green());
}

QWidget *factRow(const QString &symbol, const QString &name, const QString &value) {
  auto *row = new QWidget;
  // Icon and caption stay at the top because the value may wrap over several lines; centred, they
  // would drift away from its first line.
  QHBoxLayout *layout = factLine(row, symbol, name, Qt::AlignTop);
  layout->addWidget(text(value, font(12, QFont::Medium), primary(), 0), 1);
  return row;
}

QWidget *statusRow(const QString &value, const QColor &color) {
  auto *row = new QWidget;
  // The empty alignment lets icon and caption fill the row's height beside the taller capsule,
  // instead of being pinned to the top as in factRow.
  QHBoxLayout *layout = factLine(row, QStringLiteral("plus.circle"), QStringLiteral("Status"), {});
  layout->addWidget(capsule(value, color, 9, 4));
  layout->addStretch(1);
  return row;
}

QFrame *box(QWidget *content, int margin) {
  auto *frame = new QFrame;
  // The name limits the style sheet to this frame. QLabel is a QFrame as well, so a rule without
  // the name would draw border and background around the labels inside too.
  frame->setObjectName(QStringLiteral("damageBox"));
  frame->setStyleSheet(
      QStringLiteral("QFrame#damageBox { background: %1; border: 1px solid %2;"
                     " border-radius: 12px; }")
          .arg(rgba(AppTheme::Colors::cardBackground()), rgba(AppTheme::Colors::border())));
  auto *layout = new QVBoxLayout(frame);
  layout->setContentsMargins(margin, margin, margin, margin);
  layout->addWidget(content);
  // In a box stretched to the height of its neighbour, the spare space goes below the content.
  layout->addStretch(1);
  return frame;
}

// The accent form is a filled button with white text, the other a green text on a pale green fill
// with a border. The action must not be empty, since calling an empty std::function throws.
QWidget *cardAction(const QString &title, const QString &symbol, bool accent, const QString &help,
                    std::function<void()> action) {
  auto *button = new QToolButton;
  button->setText(title);
  button->setAccessibleName(title);
  button->setToolTip(help);
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedHeight(36);
  button->setFont(font(12.5, QFont::DemiBold));
  const QColor green = AppTheme::Colors::green();
  const QColor foreground = accent ? QColor(Qt::white) : green;
  button->setIcon(Symbols::icon(symbol, foreground, 14));
  button->setStyleSheet(
      accent ? QStringLiteral("QToolButton { color: white; background: %1; border: none;"
                              " border-radius: 9px; padding: 0 16px; }")
                   .arg(rgba(AppTheme::Colors::accent()))
             : QStringLiteral("QToolButton { color: %1; background: %2; border: 1px solid %3;"
                              " border-radius: 9px; padding: 0 14px; }")
                   .arg(rgba(green), rgba(withAlpha(green, 0.08)), rgba(withAlpha(green, 0.2))));
  // The lambda keeps its own copy of the action, and the button as context ends the connection
  // with it. What the action captures by pointer must live as long as the button can be clicked.
  QObject::connect(button, &QToolButton::clicked, button, [action] { action(); });
  return button;
}

QWidget *iconButton(const QString &symbol, const QString &name, std::function<void()> action,
                    int size) {
  auto *button = new QToolButton;
  // The button shows only a symbol, so the name has to serve screen readers and the tooltip alike.
  button->setAccessibleName(name);
  button->setToolTip(name);
  button->setIcon(Symbols::icon(symbol, tertiary(), 13));
  button->setFixedSize(size, size);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  QObject::connect(button, &QToolButton::clicked, button, [action] { action(); });
  return button;
}

} // namespace damagepieces

// The card behaves like a button without being one: strong focus lets it be reached by Tab and by
// click, and the callback runs from the mouse and key handlers below. An empty callback is
// allowed; both handlers test for it.
DamageCardFrame::DamageCardFrame(const QString &accessibleName, std::function<void()> toggle,
                                 QWidget *parent)
    : QFrame(parent), m_toggle(std::move(toggle)) {
  setAccessibleName(accessibleName);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

void DamageCardFrame::mouseReleaseEvent(QMouseEvent *event) {
  // Acts on release and only inside the card, so a press can be called off by dragging out before
  // letting go. A button within the card accepts its own clicks, which therefore do not reach this
  // handler.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_toggle)
    m_toggle();
  QFrame::mouseReleaseEvent(event);
}

void DamageCardFrame::keyPressEvent(QKeyEvent *event) {
  if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
       event->key() == Qt::Key_Enter) &&
      m_toggle) {
    m_toggle();
    // Returning here leaves the key event accepted. The base class would ignore it and pass it to
    // the parent, where Space might, for instance, scroll the page as well.
    return;
  }
  QFrame::keyPressEvent(event);
}

// Paints the whole card itself and does not call QFrame, so a frame style set on it would not
// show. Keyboard focus is visible only through the border colour chosen here.
void DamageCardFrame::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(box, 12, 12);
  painter.fillPath(path, AppTheme::Colors::cardBackground().color());
  painter.setPen(QPen(
      hasFocus() ? AppTheme::Colors::accent().color() : AppTheme::Colors::border().color(), 1));
  painter.drawPath(path);
}
