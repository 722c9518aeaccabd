/*
 * Draws the design's buttons, toolbar actions, filter chips and text actions, together with the
 * spinner that stands in for a refresh action while it loads. The button constructors set the
 * accessible name and the cursor and pass the action to connectAction, which runs it on clicked.
 * Setters store the new state and ask for a repaint, and paintEvent works out the look from that
 * state and the colour tokens each time. Where a control has a sizeHint, it adds up the same fonts
 * and paddings that its painting uses, so the two must be changed together.
 */
#include "designkit/buttons.h"

#include "designkit/accessibility.h"
#include "designkit/painting.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QShortcut>
#include <cmath>

namespace {

// Shared by sizeHint and paintEvent, so that the width reserved is the width drawn.
QFont buttonFont() {
  return AppTheme::systemFont(13, QFont::Medium);
}
constexpr double kButtonHeight = 28;
constexpr double kButtonPadding = 12;
constexpr double kButtonSymbol = 14;
constexpr double kButtonSpacing = 6;

// An empty action connects nothing, and a click then has no effect. The button is also the context
// of the connection, so the stored action goes when the button does.
void connectAction(QAbstractButton *button, DesignAction action) {
  if (action)
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [action = std::move(action)] { action(); });
}

} // namespace

TelmokarButton::TelmokarButton(const QString &title, std::optional<QString> systemImage, Kind kind,
                               DesignAction action, QWidget *parent)
    : QPushButton(title, parent), m_systemImage(std::move(systemImage)), m_kind(kind) {
  // Set once from the title: a later setText changes what is drawn but not what a screen reader
  // says.
  setAccessibleName(title);
  setCursor(Qt::PointingHandCursor);
  // Layouts neither stretch nor shrink the button, which leaves its size to sizeHint.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connectAction(this, std::move(action));
}

TelmokarButton *TelmokarButton::destructive(const QString &title,
                                            std::optional<QString> systemImage, DesignAction action,
                                            QWidget *parent) {
  return new TelmokarButton(title, std::move(systemImage), Kind::destructive, std::move(action),
                            parent);
}

QSize TelmokarButton::sizeHint() const {
  // A title 60.3 wide gives 24 + 60.3 = 84.3, and a symbol adds 14 + 6 for 104.3. Rounding up to
  // 105 keeps the title from losing its last fraction of a pixel.
  double width = kButtonPadding * 2 + QFontMetricsF(buttonFont()).horizontalAdvance(text());
  if (m_systemImage) width += kButtonSymbol + kButtonSpacing;
  return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(kButtonHeight));
}

void TelmokarButton::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Set before anything is drawn, so fill, outline, symbol and text all fade together.
  if (!isEnabled()) painter.setOpacity(0.45);
  // The half-pixel inset puts the edge in the middle of the outer pixels, where a one-pixel stroke
  // centred on it fills them exactly. On the widget's own edge, half of the stroke would be
  // clipped.
  const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const QPainterPath shape = DesignPaint::roundedRect(area, 7);
  QColor textColor;
  if (m_kind == Kind::primary) {
    QColor fill = AppTheme::Colors::accent().color();
    // A factor of 115 divides the brightness by 1.15, so a value of 230 becomes 200. The primary
    // kind has no hover look of its own.
    if (isDown()) fill = fill.darker(115);
    painter.fillPath(shape, fill);
    DesignPaint::strokeCentered(painter, shape, DesignPaint::withOpacity(Qt::black, 0.08), 1);
    textColor = Qt::white;
  } else {
    QColor fill = AppTheme::Colors::elevatedBackground().color();
    painter.fillPath(shape, fill);
    // Hover and press share one fill, laid over the base fill, so pressing with the mouse adds
    // nothing to the hover look.
    if (isDown() || underMouse()) painter.fillPath(shape, AppTheme::Colors::subtleFill().color());
    DesignPaint::strokeCentered(painter, shape, AppTheme::Colors::borderStrong().color(), 1);
    // The destructive kind differs from the neutral one only in this colour, which the title and
    // the symbol share.
    textColor = m_kind == Kind::destructive ? AppTheme::Colors::systemRed().color()
                                            : AppTheme::Colors::textPrimary().color();
  }
  if (hasFocus() && focusPolicy() != Qt::NoFocus)
    DesignPaint::strokeCentered(painter, DesignPaint::roundedRect(area.adjusted(-0, -0, 0, 0), 7),
                                DesignPaint::withOpacity(AppTheme::Colors::accent().color(), 0.5),
                                2);
  const QFont font = buttonFont();
  const double textWidth = QFontMetricsF(font).horizontalAdvance(text());
  double contentWidth = textWidth + (m_systemImage ? kButtonSymbol + kButtonSpacing : 0);
  // Centres symbol and title as one block. In a button 105 wide with 80.3 of content, the symbol
  // starts at 12.35 and the title at 32.35.
  double x = (width() - contentWidth) / 2.0;
  if (m_systemImage) {
    DesignPaint::drawSymbol(painter, QRectF(x, 0, kButtonSymbol, height()), *m_systemImage,
                            textColor, kButtonSymbol);
    x += kButtonSymbol + kButtonSpacing;
  }
  painter.setFont(font);
  painter.setPen(textColor);
  // The extra pixel of width allows for rounding, so the last glyph is not clipped.
  painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// The title is not drawn; it serves as the accessible name, while helpText becomes the tooltip.
TelmokarToolbarAction::TelmokarToolbarAction(const QString &title, const QString &systemImage,
                                             const QString &helpText, bool isDisabled,
                                             DesignAction action, QWidget *parent)
    : HoverButton(parent), m_systemImage(systemImage) {
  setAccessibleName(title);
  setToolTip(helpText);
  setEnabled(!isDisabled);
  setFixedSize(30, 30);
  // Makes Qt repaint the widget when the pointer enters or leaves, which the hover colours in
  // paintEvent depend on.
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  connectAction(this, std::move(action));
}

// This factory and the three below fix the title and the symbol of a common action; the caller
// supplies the tooltip, the state and the action.
TelmokarToolbarAction *TelmokarToolbarAction::add(const QString &helpText, bool isDisabled,
                                                  DesignAction action, QWidget *parent) {
  return new TelmokarToolbarAction(QStringLiteral("Hinzufügen"), QStringLiteral("plus.circle"),
                                   helpText, isDisabled, std::move(action), parent);
}

TelmokarToolbarAction *TelmokarToolbarAction::edit(const QString &helpText, bool isDisabled,
                                                   DesignAction action, QWidget *parent) {
  return new TelmokarToolbarAction(QStringLiteral("Bearbeiten"), QStringLiteral("pencil"), helpText,
                                   isDisabled, std::move(action), parent);
}

TelmokarToolbarAction *TelmokarToolbarAction::remove(const QString &helpText, bool isDisabled,
                                                     DesignAction action, QWidget *parent) {
  return new TelmokarToolbarAction(QStringLiteral("Löschen"), QStringLiteral("trash"), helpText,
                                   isDisabled, std::move(action), parent);
}

TelmokarToolbarAction *TelmokarToolbarAction::refresh(const QString &helpText, bool isDisabled,
                                                      DesignAction action, QWidget *parent) {
  return new TelmokarToolbarAction(QStringLiteral("Aktualisieren"),
                                   QStringLiteral("arrow.clockwise"), helpText, isDisabled,
                                   std::move(action), parent);
}

void TelmokarToolbarAction::setDisabledState(bool isDisabled) {
  setEnabled(!isDisabled);
  update();
}

// The disabled case is tested first, so hovering does not brighten a disabled symbol.
QColor TelmokarToolbarAction::symbolColor() const {
  if (!isEnabled()) return DesignPaint::withOpacity(AppTheme::Colors::secondary().color(), 0.45);
  return DesignPaint::withOpacity(AppTheme::Colors::textPrimary().color(),
                                  isHovering() ? 0.92 : 0.78);
}

void TelmokarToolbarAction::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor primary = AppTheme::Colors::textPrimary().color();
  const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const QPainterPath shape = DesignPaint::roundedRect(area, 9);
  // Fill and outline are faint shares of the text colour, and both grow stronger under the
  // pointer.
  painter.fillPath(shape, DesignPaint::withOpacity(primary, isHovering() ? 0.085 : 0.045));
  DesignPaint::strokeCentered(painter, shape,
                              DesignPaint::withOpacity(primary, isHovering() ? 0.12 : 0.065), 1);
  DesignPaint::drawSymbol(painter, rect(), m_systemImage, symbolColor(),
                          DesignPaint::symbolSize(14));
  if (hasFocus()) DesignAccessibility::drawFocusRing(painter, QRectF(rect()), 9);
}

ActivitySpinner::ActivitySpinner(int diameter, QWidget *parent)
    : QWidget(parent), m_diameter(diameter) {
  setFixedSize(diameter, diameter);
  // Eight steps of 80 ms make one turn in 640 ms.
  m_timer.setInterval(80);
  connect(&m_timer, &QTimer::timeout, this, [this] {
    m_step = (m_step + 1) % 8;
    update();
  });
}

// The timer runs only between show and hide, so a hidden spinner causes no wake-ups. Showing it
// again goes on from the step it had reached.
void ActivitySpinner::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  m_timer.start();
}

void ActivitySpinner::hideEvent(QHideEvent *event) {
  QWidget::hideEvent(event);
  m_timer.stop();
}

void ActivitySpinner::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor base = AppTheme::Colors::textPrimary().color();
  const QPointF centre = QRectF(rect()).center();
  // The pixel taken off leaves room for the round caps. At a diameter of 16 the spokes run from
  // 3.15 to 7 and the pen is about 1.78 wide, so a cap ends near 7.9, inside the radius of 8.
  const double outer = m_diameter / 2.0 - 1;
  const double inner = outer * 0.45;
  for (int i = 0; i < 8; ++i) {
    // Counts how many steps ago spoke i was the leading one. Adding 8 keeps the value from going
    // negative, because % keeps the sign in C++. With m_step 2 and i 5 the age is 5 and the
    // opacity 0.85 - 0.45 = 0.40; the oldest spoke, at age 7, still has 0.22.
    const int age = (m_step - i + 8) % 8;
    // Subtracting a quarter turn puts spoke 0 at the top. Since y grows downwards, higher numbers
    // follow clockwise: spoke 2 points right.
    const double angle = i * M_PI / 4.0 - M_PI / 2.0;
    QPen pen(DesignPaint::withOpacity(base, 0.85 - age * 0.09), std::max(1.5, m_diameter / 9.0));
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawLine(centre + QPointF(std::cos(angle) * inner, std::sin(angle) * inner),
                     centre + QPointF(std::cos(angle) * outer, std::sin(angle) * outer));
  }
}

TelmokarRefreshToolbarAction::TelmokarRefreshToolbarAction(const QString &helpText, bool isLoading,
                                                           bool isDisabled, DesignAction action,
                                                           QWidget *parent)
    : QWidget(parent), m_helpText(helpText), m_loading(isLoading),
      m_button(new TelmokarToolbarAction(QStringLiteral("Aktualisieren"),
                                         QStringLiteral("arrow.clockwise"), helpText, isDisabled,
                                         std::move(action), this)),
      m_spinner(new ActivitySpinner(16, this)) {
  setFixedSize(30, 30);
  // Centres the 16 pixel spinner in the 30 pixel square: (30 - 16) / 2 = 7.
  m_spinner->move(7, 7);
  m_spinner->setToolTip(helpText);
  m_spinner->setAccessibleName(QStringLiteral("Wird aktualisiert"));
  sync();
}

void TelmokarRefreshToolbarAction::setLoading(bool isLoading) {
  m_loading = isLoading;
  sync();
}

void TelmokarRefreshToolbarAction::setDisabledState(bool isDisabled) {
  // Reaches only the button. The setting holds while the spinner is shown and is seen again when
  // loading ends.
  m_button->setDisabledState(isDisabled);
}

// Keeps exactly one of the two children shown. Their visibility also starts and stops the
// spinner's timer through its show and hide events.
void TelmokarRefreshToolbarAction::sync() {
  m_button->setVisible(!m_loading);
  m_spinner->setVisible(m_loading);
  // The spinner leaves a margin of 7 pixels around it, so while loading this widget carries the
  // tooltip as well. Otherwise the button covers the whole square with its own.
  setToolTip(m_loading ? m_helpText : QString());
}

namespace {

// The selected title is heavier and can be wider, which is why setSelected calls updateGeometry
// for counted chips.
QFont countedChipFont(bool selected) {
  return AppTheme::systemFont(12, selected ? QFont::Medium : QFont::Normal);
}

const ThemeColor &countedChipHoverFill() {
  // The alphas are out of 255: about 4 percent black in light appearance and 6 percent white in
  // dark.
  static const ThemeColor color =
      ThemeColor::adaptive(QColor(0, 0, 0, 10), QColor(255, 255, 255, 15));
  return color;
}

} // namespace

TelmokarFilterChip::TelmokarFilterChip(const QString &title, bool isSelected, DesignAction action,
                                       QWidget *parent)
    : HoverButton(parent), m_selected(isSelected) {
  setText(title);
  setAccessibleName(title);
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Has to come before connectAction. Slots run in the order they were connected, so the checked
  // state is put right before the action can read it.
  readAsChoice();
  connectAction(this, std::move(action));
}

void TelmokarFilterChip::readAsChoice() {
  // A chip is one choice of its row: a radio button to a screen reader, checked while
  // selected. A click toggles a checkable button; the selection stays what the page set,
  // before the action runs and perhaps sets another.
  setCheckable(true);
  setChecked(m_selected);
  // Clicking an unselected chip makes Qt check it; this unchecks it again, and the chip stays so
  // unless the action calls setSelected(true).
  connect(this, &QAbstractButton::clicked, this, [this] { setChecked(m_selected); });
  DesignAccessibility::setRole(this, QAccessible::RadioButton);
}

TelmokarFilterChip::TelmokarFilterChip(const QString &title, std::optional<int> count,
                                       bool isSelected, DesignAction action, QWidget *parent)
    : HoverButton(parent), m_style(Style::counted), m_selected(isSelected), m_count(count) {
  setText(title);
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  // Tab reaches the chip but a mouse click does not focus it, so clicking brings up no focus ring.
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  readAsChoice();
  connectAction(this, std::move(action));
  // Needs the text, the count and the selection, so it comes after setText; the counted style gets
  // its accessible name nowhere else.
  syncName();
}

void TelmokarFilterChip::setSelected(bool isSelected) {
  m_selected = isSelected;
  // setChecked emits toggled but not clicked, so selecting a chip from code does not run its
  // action.
  setChecked(isSelected);
  if (m_style == Style::counted) {
    syncName();
    updateGeometry();
  }
  update();
}

// An empty count means unknown, which is not the same as 0: it is drawn as a dash and read out as
// "unbekannt". The geometry is updated because a step from 9 to 10 widens the chip.
void TelmokarFilterChip::setCount(std::optional<int> count) {
  m_count = count;
  syncName();
  updateGeometry();
  update();
}

void TelmokarFilterChip::syncName() {
  if (m_style != Style::counted) return;
  // A selected chip titled "Offen" with a count of 3 reads "Offen, 3, ausgewählt"; unselected and
  // without a count it reads "Offen, unbekannt".
  setAccessibleName(text() + QStringLiteral(", ") +
                    (m_count ? QString::number(*m_count) : QStringLiteral("unbekannt")) +
                    (m_selected ? QStringLiteral(", ausgewählt") : QString()));
}

QSize TelmokarFilterChip::sizeHint() const {
  if (m_style == Style::counted) {
    const QString count = m_count ? QString::number(*m_count) : QStringLiteral("–");
    // Adds 10 at each end and 5 between title and count: a title 40 wide and a count 14 wide give
    // 79. The count is measured in the normal weight even when selected, as paintCounted draws it.
    return QSize(10 + QFontMetrics(countedChipFont(m_selected)).horizontalAdvance(text()) + 5 +
                     QFontMetrics(countedChipFont(false)).horizontalAdvance(count) + 10,
                 26);
  }
  const QFontMetricsF metrics(AppTheme::Typography::badge());
  // Text 61.4 wide gives 85.4, rounded up to 86. The height has 4 above and below the line, and 2
  // more after rounding.
  return QSize(static_cast<int>(std::ceil(12 + metrics.horizontalAdvance(text()) + 12)),
               static_cast<int>(std::ceil(4 + metrics.height() + 4)) + 2);
}

void TelmokarFilterChip::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (m_style == Style::counted) {
    paintCounted(painter);
    return;
  }
  // Applies to everything drawn after it, the focus ring included. The counted style has already
  // returned and shows no pressed state.
  if (isDown()) painter.setOpacity(0.85);
  const QColor accent = AppTheme::Colors::accent().color();
  const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const QPainterPath shape = DesignPaint::roundedRect(area, 8);
  // Selection wins over hover, so a selected chip looks the same under the pointer.
  if (m_selected)
    painter.fillPath(shape, AppTheme::Colors::accentSoft().color());
  else if (isHovering())
    painter.fillPath(shape, AppTheme::Colors::subtleFill().color());
  DesignPaint::strokeCentered(
      painter, shape,
      m_selected ? DesignPaint::withOpacity(accent, 0.45) : AppTheme::Colors::divider().color(), 1);
  painter.setFont(AppTheme::Typography::badge());
  painter.setPen(m_selected ? accent : AppTheme::Colors::secondary().color());
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
  if (hasFocus()) DesignAccessibility::drawFocusRing(painter, QRectF(rect()), 8);
}

void TelmokarFilterChip::paintCounted(QPainter &painter) {
  const QColor accent = AppTheme::Colors::accent().color();
  // At rest the background is transparent and only the text shows. A selected chip takes the
  // accent in three strengths, and the hover colours apply only to unselected ones.
  QColor background = Qt::transparent;
  QColor titleColor = AppTheme::Colors::textSecondary().color();
  QColor countColor = AppTheme::Colors::textTertiary().color();
  if (m_selected) {
    background = DesignPaint::withOpacity(accent, 0.10);
    titleColor = accent;
    countColor = DesignPaint::withOpacity(accent, 0.75);
  } else if (isHovering()) {
    background = countedChipHoverFill().color();
    titleColor = AppTheme::Colors::textPrimary().color();
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(background);
  painter.drawRoundedRect(QRectF(rect()), 8, 8);
  if (hasFocus()) {
    // With the inset of 1, the 1.5 wide pen covers 0.25 to 1.75 from the edge and stays inside the
    // widget. The radius drops from 8 to 7 to follow the outer corner.
    painter.setPen(QPen(accent, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
  }
  const QFont titleFont = countedChipFont(m_selected);
  painter.setFont(titleFont);
  painter.setPen(titleColor);
  // Must be measured in the font that sizeHint uses for the title, because the count's position
  // follows from it: a title 40 wide puts the count at 10 + 40 + 5 = 55.
  const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(text());
  painter.drawText(QRect(10, 0, titleWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
  painter.setFont(countedChipFont(false));
  painter.setPen(countColor);
  // The rectangle runs past the right edge, which does no harm as the text is left-aligned and
  // sizeHint has reserved its width.
  painter.drawText(QRect(10 + titleWidth + 5, 0, width(), height()),
                   Qt::AlignVCenter | Qt::AlignLeft,
                   m_count ? QString::number(*m_count) : QStringLiteral("–"));
}

TelmokarTextAction::TelmokarTextAction(const QString &title, bool showsArrow, Tone tone,
                                       std::optional<QKeySequence> shortcut, DesignAction action,
                                       QWidget *parent)
    : HoverButton(parent), m_title(title), m_tone(tone) {
  // The arrow goes into the drawn text only; the accessible name stays the bare title.
  setText(showsArrow ? title + QStringLiteral(" →") : title);
  setAccessibleName(title);
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Must follow setText, which replaces the button's shortcut with whatever the new text defines.
  // Changing the text later would clear this one.
  if (shortcut && !shortcut->isEmpty()) setShortcut(*shortcut);
  connectAction(this, std::move(action));
}

QColor TelmokarTextAction::labelColor() const {
  const QColor base = m_tone == Tone::accent ? AppTheme::Colors::accent().color()
                                             : AppTheme::Colors::textSecondary().color();
  // Disabled comes first, so a disabled action keeps 0.4 whatever its pressed state.
  if (!isEnabled()) return DesignPaint::withOpacity(base, 0.4);
  return DesignPaint::withOpacity(base, isDown() ? 0.7 : 1.0);
}

QSize TelmokarTextAction::sizeHint() const {
  const QFontMetricsF metrics(AppTheme::ActionCenter::actionFont());
  // The extra pixel after rounding goes with the text rectangle in paintEvent, which reaches one
  // pixel into the right margin; together they keep the last glyph whole.
  return QSize(static_cast<int>(std::ceil(kOutset + metrics.horizontalAdvance(text()) + kOutset)) +
                   1,
               static_cast<int>(std::ceil(3 + metrics.height() + 3)));
}

void TelmokarTextAction::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A disabled action gets no hover fill, so it does not look clickable.
  if (isHovering() && isEnabled()) {
    const QColor fill = m_tone == Tone::accent
                            ? DesignPaint::withOpacity(AppTheme::Colors::accent().color(), 0.1)
                            : AppTheme::Colors::subtleFill().color();
    painter.fillPath(DesignPaint::roundedRect(rect(), 6), fill);
  }
  painter.setFont(AppTheme::ActionCenter::actionFont());
  painter.setPen(labelColor());
  painter.drawText(QRectF(rect()).adjusted(kOutset, 0, -kOutset + 1, 0),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
  if (hasFocus()) DesignAccessibility::drawFocusRing(painter, QRectF(rect()), 6);
}
