/*
 * Builds the rows, notes, dots and bars of the detail cards. Fact rows start as StatusRowModel
 * values: statusRowList makes a StatusRowView from each, and rowList stacks them with separators.
 * Callers assemble dotted rows themselves from dotColumn, dottedTexts and titleLine. The builder
 * functions create their widgets without a parent, so the result belongs to the caller until a
 * layout or parent takes it over. The custom-painted widgets keep a ThemeColor and ask it for the
 * actual colour at each paint.
 */
#include "dovid/vehicledetail/detailwidgets.h"

#include "designkit/boxlayouts.h"
#include "designkit/console.h"
#include "designkit/designtext.h"
#include "designkit/painting.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace DetailWidgets {

const ThemeColor &tintColor(DetailFormat::DetailTint tint) {
  using T = DetailFormat::DetailTint;
  switch (tint) {
  case T::red:
    return AppTheme::Colors::systemRed();
  case T::orange:
    return AppTheme::Colors::orange();
  case T::green:
    return AppTheme::Colors::green();
  case T::blue:
    return AppTheme::Colors::blue();
  // Leaves the switch for the shared return below, which also gives any value outside the
  // enumeration a colour.
  case T::secondary:
    break;
  }
  return AppTheme::Colors::secondary();
}

DesignText *bodyText(const QString &text, ThemeColor color, int lineLimit) {
  auto *label = new DesignText(text, AppTheme::systemFont(12), std::move(color));
  label->setLineLimit(lineLimit);
  return label;
}

QWidget *mutedNote(const QString &text) {
  auto *box = new QWidget;
  auto *layout = new QVBoxLayout(box);
  layout->setContentsMargins(16, 12, 16, 12);
  // A line limit of 0 lets the note wrap over as many lines as it needs.
  auto *label = bodyText(text, AppTheme::Colors::textSecondary(), 0);
  label->setAccessibleName(text);
  layout->addWidget(label);
  return box;
}

QWidget *dotColumn(QWidget *dot, const QMargins &margins, Qt::Alignment alignment) {
  auto *frame = new QWidget;
  // The fixed width keeps the texts of neighbouring rows aligned. With the default margins of 4 on
  // each side, 8 points remain, enough for the 7-point status dot.
  frame->setFixedWidth(16);
  auto *layout = new QVBoxLayout(frame);
  layout->setContentsMargins(margins);
  layout->addWidget(dot, 0, alignment);
  // The stretch takes the spare height, so the dot stays beside the first text line when the row
  // grows.
  layout->addStretch(1);
  return frame;
}

// Returns the inner column still empty; the caller adds the title line and further texts to it.
QVBoxLayout *dottedTexts(QWidget *row, QWidget *dot) {
  auto *layout = rowLayout(row, 12, {16, 10, 16, 10});
  layout->addWidget(dot);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  layout->addLayout(texts, 1);
  return texts;
}

QHBoxLayout *titleLine(QWidget *title, const QString &trailing) {
  // The layout has no parent yet. The caller has to add it to another layout, such as the column
  // from dottedTexts, which also gives its widgets their parent.
  auto *line = new QHBoxLayout;
  line->setSpacing(8);
  line->addWidget(title, 1);
  DesignText *text = bodyText(trailing, AppTheme::Colors::textSecondary());
  // The trailing text keeps its full width, so a long title is the one that gives way.
  text->setKeepsIdealWidth(true);
  line->addWidget(text);
  return line;
}

QWidget *rowList(const QList<QWidget *> &rows, int horizontalPadding) {
  auto *list = new QWidget;
  auto *layout = columnLayout(list, 0, {horizontalPadding, 4, horizontalPadding, 4});
  for (qsizetype i = 0; i < rows.size(); ++i) {
    // Placed before each row except the first, so three rows get two separators and a single row
    // gets none. An empty list leaves just the padding.
    if (i > 0) layout->addWidget(new DashboardListSeparator);
    layout->addWidget(rows.at(i));
  }
  return list;
}

} // namespace DetailWidgets

VehicleOverviewStatusIndicator::VehicleOverviewStatusIndicator(ThemeColor color, QWidget *parent)
    : QWidget(parent), m_color(std::move(color)) {
  setFixedSize(7, 7);
}

void VehicleOverviewStatusIndicator::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(m_color.color());
  painter.drawEllipse(QRectF(0, 0, 7, 7));
}

namespace {

// The symbol on its tinted rounded square.
class SymbolTile : public QWidget {
public:
  SymbolTile(QString symbol, ThemeColor tint) : m_symbol(std::move(symbol)), m_tint(tint) {
    setFixedSize(27, 27);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(0, 0, 27, 27);
    // The background is the symbol's own colour at 9 percent opacity, so both change together with
    // the tint.
    painter.fillPath(DesignPaint::roundedRect(frame, 7),
                     DesignPaint::withOpacity(m_tint.color(), 0.09));
    DesignPaint::drawSymbol(painter, frame, m_symbol, m_tint.color(), DesignPaint::symbolSize(13));
  }

private:
  QString m_symbol;
  ThemeColor m_tint;
};

} // namespace

QWidget *statusValueBlock(const QString &value, const QString &caption) {
  auto *block = new QWidget;
  auto *layout = columnLayout(block, 1);
  auto *valueText = new DesignText(value, AppTheme::systemFont(13, QFont::DemiBold),
                                   AppTheme::Colors::textPrimary());
  auto *captionText =
      new DesignText(caption, AppTheme::systemFont(10.5), AppTheme::Colors::secondary());
  layout->addWidget(valueText);
  layout->addWidget(captionText);
  return block;
}

// One tint from the model colours both the symbol tile and the status dot. The model is copied, so
// the row does not depend on the lifetime of the list it came from.
StatusRowView::StatusRowView(const DetailFormat::StatusRowModel &model, QWidget *parent)
    : QWidget(parent), m_model(model) {
  const ThemeColor &tint = DetailWidgets::tintColor(model.tint);
  auto *row = rowLayout(this, 10, {11, 7, 11, 7});
  row->addWidget(new SymbolTile(model.symbol, tint), 0, Qt::AlignVCenter);
  auto *label = new DesignText(model.label, AppTheme::systemFont(12.5, QFont::DemiBold),
                               AppTheme::Colors::textPrimary());
  label->setLineLimit(0);
  // The same label width in every row makes the values start at one vertical line; longer labels
  // wrap instead of pushing the value aside.
  label->setFixedWidth(155);
  row->addWidget(label, 0, Qt::AlignVCenter);
  row->addWidget(statusValueBlock(model.value, model.caption), 0, Qt::AlignVCenter);
  // The stretch moves the dot to the right edge, and the spacing after it keeps at least 8 points
  // free when the row is tight.
  row->addStretch(1);
  row->addSpacing(8);
  // Without an indicator the pointer stays null, which is what hasIndicator reports.
  if (model.indicator) {
    m_indicator = new VehicleOverviewStatusIndicator(tint);
    row->addWidget(m_indicator, 0, Qt::AlignVCenter);
  }
  // Names the row by label and value, such as "Nächster TÜV: Kein Termin"; the caption is not part
  // of it.
  setAccessibleName(model.label + QStringLiteral(": ") + model.value);
}

QWidget *statusRowList(const QList<DetailFormat::StatusRowModel> &rows) {
  QList<QWidget *> views;
  for (const auto &row : rows)
    views.append(new StatusRowView(row));
  return DetailWidgets::rowList(views);
}

ProgressBarView::ProgressBarView(ThemeColor color, double barHeight, double fraction,
                                 QWidget *parent)
    : QWidget(parent), m_color(std::move(color)), m_height(barHeight), m_fraction(fraction) {
  // The widget takes whole pixels while painting uses the exact height: a bar of 4.5 occupies 5
  // pixels and is drawn 4.5 high.
  setFixedHeight(qRound(barHeight));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ProgressBarView::sizeHint() const {
  return {120, qRound(m_height)};
}

void ProgressBarView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF track(0, 0, width(), m_height);
  const double radius = m_height / 2;
  painter.fillPath(DesignPaint::roundedRect(track, radius), AppTheme::Colors::border().color());
  // At zero or below, only the track is visible.
  if (m_fraction <= 0) return;
  // A fraction of 0.25 on a bar 200 wide fills 50 from the left. The value is used as given,
  // without a limit at 1.
  const QRectF fill(0, 0, width() * m_fraction, m_height);
  painter.fillPath(DesignPaint::roundedRect(fill, radius), m_color.color());
}
