/*
 * Paints short theme texts directly and tells the layouts how much room they need. In DesignText
 * the size functions and paintEvent measure the text separately, so font, wrapping and width limit
 * must be treated alike in both or text is cut. A one-line text first shrinks as far as allowed
 * and then ends in an ellipsis. A wrapped text derives its height from its width, and resizeEvent
 * turns that into a minimum height. The capsule and the dot are simpler: their size follows from
 * their content or diameter, and they paint a shape in one colour.
 */
#include "designkit/designtext.h"

#include "designkit/accessibility.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

DesignText::DesignText(const QString &text, const QFont &font, ThemeColor color, QWidget *parent)
    : QWidget(parent), m_text(text), m_font(font), m_color(std::move(color)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TranslucentBackground);
  DesignAccessibility::install();
}

void DesignText::setText(const QString &text) {
  // An unchanged text returns early, so no accessibility notification goes out for it.
  if (text == m_text) return;
  m_text = text;
  DesignAccessibility::shownTextChanged(this);
}

void DesignText::setFont(const QFont &font) {
  m_font = font;
  updateGeometry();
  update();
}

void DesignText::setColor(ThemeColor color) {
  m_color = std::move(color);
  update();
}

void DesignText::setLineLimit(int lines) {
  m_lineLimit = lines;
  QSizePolicy policy = sizePolicy();
  // Keeps the policy's flag in step with hasHeightForWidth(), which also answers from the line
  // limit.
  policy.setHeightForWidth(lines != 1);
  setSizePolicy(policy);
  updateGeometry();
}

void DesignText::setAlignment(Qt::Alignment alignment) {
  m_alignment = alignment;
  update();
}

void DesignText::setMinimumScaleFactor(double factor) {
  m_minimumScale = factor;
  updateGeometry();
}

void DesignText::setKeepsIdealWidth(bool keeps) {
  m_keepsIdealWidth = keeps;
  // Replaces the whole policy, including the height-for-width flag. When a text needs both
  // settings, call setLineLimit afterwards, as it only edits the existing policy.
  setSizePolicy(keeps ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Fixed);
  updateGeometry();
}

void DesignText::setLetterSpacing(double spacing) {
  m_letterSpacing = spacing;
  updateGeometry();
  update();
}

void DesignText::setMaximumTextWidth(int width) {
  m_maximumTextWidth = width;
  updateGeometry();
}

QFont DesignText::effectiveFont() const {
  QFont font = m_font;
  if (m_letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, m_letterSpacing);
  return font;
}

// Tries whole pixel sizes downwards until the text fits. With a base of 17 and a scale of 0.8 the
// floor is 13.6 rounded up to 14, so 17, 16, 15 and 14 are tried. If none fits, the smallest is
// returned and paintEvent elides the text.
QFont DesignText::fittingFont(int width) const {
  QFont font = effectiveFont();
  if (m_minimumScale >= 1.0 || m_lineLimit != 1) return font;
  // Relies on a font sized in pixels; pixelSize() is -1 for one sized in points.
  const int base = font.pixelSize();
  const int smallest = static_cast<int>(std::ceil(base * m_minimumScale));
  for (int size = base; size >= smallest; --size) {
    font.setPixelSize(size);
    if (QFontMetricsF(font).horizontalAdvance(m_text) <= width) return font;
  }
  font.setPixelSize(smallest);
  return font;
}

// Shared by measuring and painting so that both break lines at the same places. The caller creates
// the lines and must then call endLayout().
void DesignText::beginWrappedLayout(QTextLayout &layout) const {
  QTextOption option(m_alignment & Qt::AlignHorizontal_Mask);
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
}

int DesignText::wrappedHeight(const QFont &font, int width, int *linesOut) const {
  QTextLayout layout(m_text, font);
  beginWrappedLayout(layout);
  double height = 0;
  int lines = 0;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // The line past the limit has been created but is not counted: five lines of 18 px with a
    // limit of 2 give a height of 36.
    if (m_lineLimit > 0 && lines == m_lineLimit) {
      break;
    }
    line.setLineWidth(width);
    height += line.height();
    ++lines;
  }
  layout.endLayout();
  if (linesOut) *linesOut = lines;
  // Without any line the height is still that of one line, so the widget does not collapse.
  if (lines == 0) height = QFontMetricsF(font).height();
  return static_cast<int>(std::ceil(height));
}

QSize DesignText::sizeHint() const {
  const QFont font = effectiveFont();
  const QFontMetricsF metrics(font);
  // Rounding up plus one spare pixel keeps a text at its ideal width from being elided through
  // rounding.
  const int ideal = static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text))) + 1;
  if (m_lineLimit == 1) return QSize(ideal, static_cast<int>(std::ceil(metrics.height())));
  const int width = m_maximumTextWidth > 0 ? std::min(ideal, m_maximumTextWidth) : ideal;
  return QSize(width, wrappedHeight(font, std::max(width, 1)));
}

// The smallest size depends on what the text may do: nothing, shrink, be cut, or wrap. An ideal
// width of 100 with a scale of 0.8 gives 80; a text that can only be cut needs just room for the
// ellipsis.
QSize DesignText::minimumSizeHint() const {
  if (m_keepsIdealWidth) return sizeHint();
  const QFontMetricsF metrics(effectiveFont());
  if (m_lineLimit == 1 && m_minimumScale < 1.0)
    return QSize(static_cast<int>(std::ceil(sizeHint().width() * m_minimumScale)),
                 sizeHint().height());
  if (m_lineLimit == 1)
    return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(QStringLiteral("…")))) + 2,
                 static_cast<int>(std::ceil(metrics.height())));
  return QSize(40, static_cast<int>(std::ceil(metrics.height())));
}

bool DesignText::hasHeightForWidth() const {
  return m_lineLimit != 1;
}

int DesignText::heightForWidth(int width) const {
  if (m_lineLimit == 1) return sizeHint().height();
  const int layoutWidth = m_maximumTextWidth > 0 ? std::min(width, m_maximumTextWidth) : width;
  return wrappedHeight(effectiveFont(), std::max(layoutWidth, 1));
}

void DesignText::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // Layouts inside layouts seldom ask for the height for a width: claim it once the width is known.
  if (m_lineLimit != 1) {
    // The needed height depends on the width alone, so the resize caused by a new minimum height
    // finds the same value and settles. A wider widget lowers the minimum again.
    const int needed = heightForWidth(width());
    if (minimumHeight() != needed) setMinimumHeight(needed);
  }
}

void DesignText::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(m_color.color());
  const QRectF area = rect();
  if (m_lineLimit == 1) {
    const QFont font = fittingFont(width());
    painter.setFont(font);
    // The half pixel of tolerance stops rounding from eliding a text that only just fits.
    const QString shown =
        QFontMetricsF(font).elidedText(m_text, Qt::ElideRight, area.width() + 0.5);
    painter.drawText(area, static_cast<int>(m_alignment) | Qt::TextSingleLine, shown);
    return;
  }
  const QFont font = effectiveFont();
  const double layoutWidth =
      m_maximumTextWidth > 0 ? std::min<double>(area.width(), m_maximumTextWidth) : area.width();
  // Centres the limited text block in the widget: 500 px wide with a maximum of 360 starts at 70.
  // Other alignments start at the left edge.
  const double left = (m_alignment & Qt::AlignHCenter) ? (area.width() - layoutWidth) / 2.0 : 0;
  QTextLayout layout(m_text, font);
  beginWrappedLayout(layout);
  double y = 0;
  QList<QTextLine> lines;
  // Lays out every line, even those past the limit, because the total count shows below whether
  // text was cut off.
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(layoutWidth);
    line.setPosition(QPointF(left, y));
    y += line.height();
    lines.append(line);
  }
  layout.endLayout();
  const int limit = m_lineLimit > 0 ? std::min<int>(m_lineLimit, lines.size()) : lines.size();
  painter.setFont(font);
  for (int i = 0; i < limit; ++i) {
    const QTextLine &line = lines.at(i);
    if (i == limit - 1 && limit < lines.size()) {
      // The last allowed line ends with an ellipsis instead of the rest of the text.
      const QString rest = m_text.mid(line.textStart());
      const QString shown = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, layoutWidth);
      painter.drawText(
          QRectF(left, line.y(), layoutWidth, line.height()),
          static_cast<int>(m_alignment & Qt::AlignHorizontal_Mask) | Qt::TextSingleLine, shown);
    } else {
      // The origin is zero because setPosition already placed the line.
      line.draw(&painter, QPointF(0, 0));
    }
  }
}

#include "designkit/painting.h"

CapsuleText::CapsuleText(const QString &text, const QFont &font, ThemeColor color,
                         double fillOpacity, double horizontalPadding, double verticalPadding,
                         QWidget *parent)
    : QWidget(parent), m_text(text), m_font(font), m_color(std::move(color)),
      m_fillOpacity(fillOpacity), m_hPadding(horizontalPadding), m_vPadding(verticalPadding) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  DesignAccessibility::install();
}

QSize CapsuleText::sizeHint() const {
  const QFontMetricsF metrics(m_font);
  // A text 40.3 px wide with a padding of 8 needs 56.3, rounded up to 57, plus one spare pixel:
  // 58.
  return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text) + 2 * m_hPadding)) + 1,
               static_cast<int>(std::ceil(metrics.height() + 2 * m_vPadding)));
}

void CapsuleText::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor color = m_color.color();
  painter.fillPath(DesignPaint::capsule(rect()), DesignPaint::withOpacity(color, m_fillOpacity));
  painter.setFont(m_font);
  painter.setPen(color);
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
}

DotView::DotView(ThemeColor color, double diameter, double glowOpacity, QWidget *parent)
    : QWidget(parent), m_color(std::move(color)), m_diameter(diameter), m_glowOpacity(glowOpacity) {
  // The glow's radius is 1.5 px larger than the dot's. A diameter of 8 gives a glow 11 px across
  // in a widget of 12, leaving half a pixel on each side for smooth edges.
  const int side = static_cast<int>(std::ceil(diameter + (glowOpacity > 0 ? 4 : 0)));
  setFixedSize(side, side);
}

void DotView::setColor(ThemeColor color) {
  m_color = std::move(color);
  update();
}

void DotView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor color = m_color.color();
  // Converted to QRectF first, since the centre of an integer rectangle is rounded: a side of 12
  // gives 6 here rather than 5.
  const QPointF centre = QRectF(rect()).center();
  painter.setPen(Qt::NoPen);
  // The glow is painted first so that the dot covers its middle.
  if (m_glowOpacity > 0) {
    painter.setBrush(DesignPaint::withOpacity(color, m_glowOpacity));
    painter.drawEllipse(centre, m_diameter / 2 + 1.5, m_diameter / 2 + 1.5);
  }
  painter.setBrush(color);
  painter.drawEllipse(centre, m_diameter / 2, m_diameter / 2);
}
