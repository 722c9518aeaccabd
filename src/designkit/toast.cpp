/*
 * Posts short messages to a window and shows them there as a card that hides itself again.
 * postAppToast packs text and style into a map and gives it to the window hub; the AppToastHost
 * observing the same outermost window unpacks it, hands the message to its AppToastView, places
 * the view and starts the dismissal timer. The view must have its message before it is placed,
 * because its size is measured from the text. Measuring and painting share layOut() and the
 * constants below, so a change to one of these moves both together.
 */
#include "designkit/toast.h"

#include "designkit/accessibility.h"
#include "designkit/painting.h"
#include "designkit/windownotifications.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxWidth = 420;
constexpr double kPaddingX = 16, kPaddingY = 13, kSpacing = 11;
// Distances of the card, not of the view, from the window's top and right edge; place() allows for
// the shadow room around the card.
constexpr double kTopInset = 18, kTrailingInset = 22;
// Room around the card for its shadow (black 14 %, radius 14, 6 down).
const QMarginsF kShadowRoom(8, 2, 8, 14);

QFont toastFont() {
  return AppTheme::textStyle(TextStyle::callout, QFont::DemiBold);
}
double symbolSide() {
  return DesignPaint::symbolSize(15) + 2;
}

// The timer a host uses when it is given none: one QTimer that is started anew for each toast.
class QtToastTimer : public ToastTimer {
public:
  QtToastTimer() { m_timer.setSingleShot(true); }
  void start(int milliseconds, std::function<void()> fire) override {
    // Drops the callback of the previous start. Without this, connections would pile up and one
    // timeout would run the old callbacks as well.
    QObject::disconnect(&m_timer, nullptr, nullptr, nullptr);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [fire = std::move(fire)] { fire(); });
    m_timer.start(milliseconds);
  }
  void cancel() override { m_timer.stop(); }

private:
  QTimer m_timer;
};

} // namespace

QString appToastSymbol(AppToastStyle style) {
  switch (style) {
  case AppToastStyle::success:
    return QStringLiteral("checkmark.circle.fill");
  case AppToastStyle::information:
    return QStringLiteral("info.circle.fill");
  case AppToastStyle::warning:
    return QStringLiteral("exclamationmark.circle.fill");
  // Error shares the return below the switch, so a value outside the enum also gets the error
  // symbol; appToastTint() does the same with red.
  case AppToastStyle::error:
    break;
  }
  return QStringLiteral("exclamationmark.triangle.fill");
}

const ThemeColor &appToastTint(AppToastStyle style) {
  switch (style) {
  case AppToastStyle::success:
    return AppTheme::Colors::green();
  case AppToastStyle::information:
    return AppTheme::Colors::blue();
  case AppToastStyle::warning:
    return AppTheme::Colors::orange();
  case AppToastStyle::error:
    break;
  }
  return AppTheme::Colors::red();
}

void postAppToast(const QWidget *sender, const QString &text, AppToastStyle style) {
  QVariantMap userInfo;
  userInfo.insert(QStringLiteral("text"), text);
  // Stored as the enum's own type, because the reader compares the type exactly and would take an
  // int for a missing style.
  userInfo.insert(QStringLiteral("style"), QVariant::fromValue(style));
  WindowNotifications::instance().post(sender, notifications::kAppToast, userInfo);
}

QPointer<QWidget> appToastWindow(const QWidget *sender) {
  return WindowNotifications::windowOf(sender);
}

std::optional<AppToastMessage> appToastMessageFromUserInfo(const QVariantMap &userInfo) {
  const QVariant text = userInfo.value(QStringLiteral("text"));
  // Compares the exact type, since toString() would turn a number into text. A missing key gives
  // an invalid QVariant, which fails here too.
  if (text.metaType() != QMetaType::fromType<QString>()) return std::nullopt;
  const QVariant style = userInfo.value(QStringLiteral("style"));
  const AppToastStyle resolved = style.metaType() == QMetaType::fromType<AppToastStyle>()
                                     ? style.value<AppToastStyle>()
                                     : AppToastStyle::success;
  return AppToastMessage{text.toString(), resolved};
}

AppToastView::AppToastView(QWidget *parent) : QWidget(parent) {
  // Clicks pass through to whatever lies under the toast.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  DesignAccessibility::markAlert(this);
  // An explicitly hidden child stays hidden when its window is shown, so no empty card appears
  // before the first message.
  hide();
}

void AppToastView::setMessage(const AppToastMessage &message) {
  // Must be read before the host calls show(): at the first toast the view is still hidden here,
  // at a replacement it is visible.
  const bool replaced = isVisible();
  m_message = message;
  setAccessibleName(message.text);
  update();
  // A toast that replaces a shown one is heard too (appearing announces the first).
  if (replaced) DesignAccessibility::announceAlert(this);
}

// Breaks the message into lines of `width` and stacks them from y = 0. Measuring, drawing and
// textLines() go through here, so they agree on the breaks.
void AppToastView::layOut(QTextLayout &layout, int width) const {
  layout.setText(m_message.text);
  layout.setFont(toastFont());
  // Lines break between words; a word wider than the whole line is the only one split.
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  double y = 0;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout.endLayout();
}

int AppToastView::textHeight(int width) const {
  QTextLayout layout;
  layOut(layout, width);
  const double height = layout.boundingRect().height();
  // At least one line of the font high, and rounded up so that a fraction of a pixel does not cut
  // the last line.
  return static_cast<int>(std::ceil(std::max(height, QFontMetricsF(toastFont()).height())));
}

QStringList AppToastView::textLines(int textWidth) const {
  QTextLayout layout;
  layOut(layout, textWidth);
  QStringList lines;
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    // The line's positions index m_message.text directly, because layOut() passes that string on
    // unchanged.
    lines << m_message.text.mid(line.textStart(), line.textLength());
  }
  return lines;
}

// The way back from sizeFor(): a view 436 wide holds a card of 420, which leaves 420 - 32 - 11 =
// 377 minus the symbol's side for the text.
int AppToastView::textWidthFor(QSize size) {
  const double card = size.width() - kShadowRoom.left() - kShadowRoom.right();
  return static_cast<int>(card - 2 * kPaddingX - symbolSide() - kSpacing);
}

QSize AppToastView::sizeFor(int availableWidth) const {
  // The card follows the available width between 120 and 420: 500 gives 420, 300 stays 300, and 80
  // gives 120, wider than what was offered.
  const int cardWidth = std::max(120, std::min(kMaxWidth, availableWidth));
  const int textWidth = static_cast<int>(cardWidth - 2 * kPaddingX - symbolSide() - kSpacing);
  // The taller of text and symbol decides. Padding adds 26 and shadow room 16, so content 20 high
  // makes a view 62 high.
  const double content = std::max<double>(textHeight(textWidth), symbolSide());
  return QSize(static_cast<int>(cardWidth + kShadowRoom.left() + kShadowRoom.right()),
               static_cast<int>(
                   std::ceil(content + 2 * kPaddingY + kShadowRoom.top() + kShadowRoom.bottom())));
}

QRectF AppToastView::cardRect() const {
  return QRectF(rect()).marginsRemoved(kShadowRoom);
}

void AppToastView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half a pixel inwards, so that the 1 wide outline centred on this path stays within the card
  // and covers whole pixels.
  const QRectF card = cardRect().adjusted(0.5, 0.5, -0.5, -0.5);
  const QPainterPath shape = DesignPaint::roundedRect(card, 14);
  const QColor tint = appToastTint(m_message.style).color();
  DesignPaint::drawShadow(painter, shape, {DesignPaint::withOpacity(Qt::black, 0.14), 14, 0, 6});
  // A near-opaque stand-in for the translucent material.
  painter.fillPath(shape,
                   DesignPaint::withOpacity(AppTheme::Colors::elevatedBackground().color(), 0.97));
  DesignPaint::strokeCentered(painter, shape, DesignPaint::withOpacity(tint, 0.25), 1);

  const double side = symbolSide();
  DesignPaint::drawSymbol(painter, QRectF(card.left() + kPaddingX, card.top(), side, card.height()),
                          appToastSymbol(m_message.style), tint, side);
  const double textLeft = card.left() + kPaddingX + side + kSpacing;
  // Taken from the view's size and not from the inset `card`, which is a pixel narrower and could
  // break lines differently from the measurement.
  const int textWidth = textWidthFor(size());
  // The same layout that measured the toast draws it, so lines break where they were counted.
  QTextLayout layout;
  layOut(layout, textWidth);
  const double height = layout.boundingRect().height();
  painter.setPen(AppTheme::Colors::textPrimary().color());
  layout.draw(&painter, QPointF(textLeft, card.center().y() - height / 2.0));
}

AppToastHost::AppToastHost(QWidget *window, std::unique_ptr<ToastTimer> timer)
    : QObject(window), m_window(window), m_view(new AppToastView(window)),
      m_timer(timer ? std::move(timer) : std::make_unique<QtToastTimer>()) {
  // Resizes of the window arrive through eventFilter(). Host and view are both children of the
  // window and go with it.
  window->installEventFilter(this);
  WindowNotifications::instance().observe(
      window, this,
      [this](const QString &name, const QVariantMap &userInfo) { received(name, userInfo); });
}

AppToastHost::~AppToastHost() {
  // The pending dismissal goes with the host; the message stays as it was.
  m_timer->cancel();
}

void AppToastHost::received(const QString &name, const QVariantMap &userInfo) {
  if (name != notifications::kAppToast) return;
  const std::optional<AppToastMessage> message = appToastMessageFromUserInfo(userInfo);
  if (!message) return;
  // The old dismissal is called off first, so it cannot hide the new message early.
  m_timer->cancel();
  m_message = message;
  m_view->setMessage(*message);
  place();
  m_view->show();
  m_view->raise();
  // The callback belongs to the timer, which may be one passed in from outside, so it checks that
  // the host still exists.
  QPointer<AppToastHost> self(this);
  m_timer->start(kDisplayMilliseconds, [self] {
    if (self) self->dismiss();
  });
}

void AppToastHost::dismiss() {
  m_message.reset();
  m_view->hide();
}

void AppToastHost::place() {
  if (!m_window) return;
  // In a window 1000 wide this is 954, or 938 without the shadow room, and the card is capped at
  // 420. The view is then 436 wide at x = 1000 - 22 + 8 - 436 = 550, so the card spans 558 to 978
  // and ends 22 before the edge.
  const int available = static_cast<int>(m_window->width() - kTrailingInset - 24);
  const QSize size =
      m_view->sizeFor(available - static_cast<int>(kShadowRoom.left() + kShadowRoom.right()));
  m_view->setGeometry(
      static_cast<int>(m_window->width() - kTrailingInset + kShadowRoom.right() - size.width()),
      static_cast<int>(kTopInset - kShadowRoom.top()), size.width(), size.height());
}

bool AppToastHost::eventFilter(QObject *watched, QEvent *event) {
  // A hidden toast needs no placing here, as received() places it before the next show. The event
  // is passed on, never consumed.
  if (watched == m_window && event->type() == QEvent::Resize && m_view->isVisible()) place();
  return QObject::eventFilter(watched, event);
}
