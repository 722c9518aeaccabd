/*
 * Builds the small widgets that upload forms are put together from: labels, symbols, dividers,
 * tinted boxes and clickable rows. The free functions create widgets without a parent, which take
 * one once the layout they are added to belongs to a widget. vehicleMatchBox combines several of
 * these pieces into one box, while OptionRow lays out its own content and hands clicks to a
 * callback. TintedBox and OptionRow paint their own rounded background, over which their child
 * widgets then draw.
 */
#include "dovid/uploads/uploadwidgets.h"

#include "designkit/boxlayouts.h"
#include "designkit/designtext.h"
#include "designkit/modaldialogs.h"
#include "designkit/painting.h"
#include "designkit/symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

namespace uploadwidgets {

// The returned function holds its own copy of the title, so it can outlive the caller's string.
// The dialog opens only when that function is called.
FileChooser documentFileChooser(const QString &title) {
  return [title](QWidget *parent) {
    return chooseFileToOpen(
        parent,
        {title, QStringLiteral("Dokumente (*.pdf *.jpg *.jpeg *.png *.PDF *.JPG *.JPEG *.PNG)"),
         QStringLiteral("Auswählen")});
  };
}

QString routerSizeText(qint64 bytes) {
  // 1048576 is 1024 * 1024, so 1572864 bytes give "1.5 MB" and 50000 bytes round down to "0.0 MB".
  return QString::asprintf("%.1f MB", double(bytes) / 1048576.0);
}

ThemeColor kindColor(DocumentKind::Tint tint) {
  switch (tint) {
  case DocumentKind::Tint::indigo:
    return ThemeColor::adaptive(QColor(88, 86, 214), QColor(94, 92, 230));
  case DocumentKind::Tint::gray:
    return ThemeColor::adaptive(QColor(142, 142, 147), QColor(152, 152, 157));
  case DocumentKind::Tint::orange:
    return AppTheme::Colors::orange();
  case DocumentKind::Tint::accent:
    // The accent tint leaves the switch and shares the final return with values outside the enum,
    // so a colour comes back in each case.
    break;
  }
  return AppTheme::Colors::accent();
}

DesignText *text(const QString &content, const QFont &font, const ThemeColor &color,
                 int lineLimit) {
  auto *label = new DesignText(content, font, color);
  label->setLineLimit(lineLimit);
  label->setAccessibleName(content);
  return label;
}

QWidget *symbol(const QString &name, const ThemeColor &color, int size) {
  auto *label = Symbols::label(name, color.color(), size);
  // The fixed square leaves 2 pixels around the glyph: size 13 gives a 17 by 17 label.
  label->setFixedSize(size + 4, size + 4);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

QWidget *vehicleMatchBox(const documentreview::VehicleMatchVerdict &verdict) {
  // One tint serves both the box and its symbol. A tone other than confirmed or check falls back
  // to the secondary text colour.
  const ThemeColor tint =
      verdict.tone == documentreview::MatchTone::confirmed ? AppTheme::Colors::green()
      : verdict.tone == documentreview::MatchTone::check   ? AppTheme::Colors::orange()
                                                           : AppTheme::Colors::textSecondary();
  auto *matchBox = new TintedBox(tint, 0.07, 8);
  matchBox->setObjectName(QStringLiteral("vehicleMatch"));
  matchBox->setAccessibleName(verdict.title);
  auto *matchRow = rowLayout(matchBox, 8, {8, 8, 8, 8});
  matchRow->addWidget(symbol(verdict.symbol, tint, 13), 0, Qt::AlignTop);
  // This layout has no parent until addLayout below hands it to the row, which also gives its
  // labels their parent widget.
  auto *matchTexts = new QVBoxLayout;
  matchTexts->setSpacing(3);
  matchTexts->addWidget(text(verdict.title, AppTheme::systemFont(13, QFont::DemiBold),
                             AppTheme::Colors::textPrimary()));
  for (const QString &line : verdict.lines)
    matchTexts->addWidget(
        text(line, AppTheme::systemFont(12), AppTheme::Colors::textSecondary(), 0));
  matchRow->addLayout(matchTexts, 1);
  return matchBox;
}

QFrame *divider() {
  auto *line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFixedHeight(1);
  // One arg call fills both places, because it replaces each occurrence of %1.
  line->setStyleSheet(QStringLiteral("color: %1; background: %1;")
                          .arg(AppTheme::styleSheetColor(AppTheme::Colors::divider().color())));
  return line;
}

TintedBox::TintedBox(ThemeColor fill, double opacity, double radius, QWidget *parent)
    : QFrame(parent), m_fill(std::move(fill)), m_opacity(opacity), m_radius(radius) {}

// The base class's painting is not called, so no frame is drawn. The opacity applies to the fill
// alone and leaves the child widgets at full strength.
void TintedBox::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
  painter.fillPath(path, DesignPaint::withOpacity(m_fill.color(), m_opacity));
}

OptionRow::OptionRow(const QString &symbolName, const ThemeColor &symbolColor, int symbolSize,
                     const QString &title, const QString &subtitle, QWidget *trailing, bool marked,
                     std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent), m_marked(marked) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(marked ? title + QStringLiteral(", ausgewählt") : title);
  if (!subtitle.isEmpty()) setAccessibleDescription(subtitle);
  // A row with a subtitle gets 10 instead of 8 pixels above and below; its symbol is then aligned
  // to the top rather than centred.
  auto *row =
      rowLayout(this, 12, {12, subtitle.isEmpty() ? 8 : 10, 12, subtitle.isEmpty() ? 8 : 10});
  auto *icon = Symbols::label(symbolName, symbolColor.color(), symbolSize);
  icon->setFixedWidth(28);
  icon->setAlignment(Qt::AlignCenter);
  row->addWidget(icon, 0, subtitle.isEmpty() ? Qt::AlignVCenter : Qt::AlignTop);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  // The namespace must be spelled out: inside this class a plain text would find
  // QAbstractButton::text() instead.
  texts->addWidget(uploadwidgets::text(title,
                                       subtitle.isEmpty()
                                           ? AppTheme::textStyle(TextStyle::callout, QFont::Medium)
                                           : AppTheme::textStyle(TextStyle::headline),
                                       AppTheme::Colors::textPrimary()));
  if (!subtitle.isEmpty())
    texts->addWidget(uploadwidgets::text(subtitle, AppTheme::textStyle(TextStyle::caption),
                                         AppTheme::Colors::textSecondary()));
  row->addLayout(texts, 1);
  if (trailing) row->addWidget(trailing);
  // This has to follow the adding of the last child, the trailing widget included, since it
  // reaches only children that exist now. Mouse events then pass through them to the row, so a
  // click on a label or the trailing symbol counts as a click on the button.
  for (QWidget *child : findChildren<QWidget *>())
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The callback moves into the connection and is destroyed with the row. An empty one is allowed
  // and makes a click do nothing; calling it unchecked would throw.
  connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
    if (action) action();
  });
}

void OptionRow::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // The half-pixel inset turns a 200 by 40 row into a 199 by 39 path, so less of the focus
  // outline, which is centred on the path, is cut off at the widget's edge.
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  QColor fill = m_marked ? DesignPaint::withOpacity(AppTheme::Colors::accent().color(), 0.1)
                         : AppTheme::Colors::subtleFill().color();
  painter.fillPath(path, fill);
  // Hovering or pressing lays a second layer over the base fill instead of replacing it.
  if (underMouse() || isDown()) painter.fillPath(path, AppTheme::Colors::subtleFill().color());
  // QAbstractButton draws nothing itself, so keyboard focus would be invisible without this
  // outline. It comes last so that no fill covers it.
  if (hasFocus()) {
    painter.setPen(QPen(AppTheme::Colors::accent().color(), 2));
    painter.drawPath(path);
  }
}

} // namespace uploadwidgets
