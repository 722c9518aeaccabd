/*
 * Builds the parts a vehicle sheet is put together from: the header's icon tile and title column,
 * the scrolling form area, the footer with its buttons, and the column that stacks them. The
 * builders return widgets without a parent, which the caller owns until a layout or scroll area
 * takes them in; `layOutSheet` does this for header, body and footer. In the footer, a small event
 * filter keeps the line beside the save button in step with the button's state.
 */
#include "dovid/vehicleedit/sheetparts.h"

#include "designkit/apptheme.h"
#include "designkit/borderrule.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/symbols.h"

#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Shows the save button's reason (its tool tip) beside it while the button is off, so the
// reason for a disabled save is read on screen and not only on hover. It follows the button's
// enabled state and tool tip, whoever sets them.
class DisabledReasonMirror : public QObject {
public:
  // The text line is the parent, so the mirror is deleted with it and nobody has to keep a
  // pointer. The first `sync` covers the state the button already has, for which no event will
  // come.
  DisabledReasonMirror(QAbstractButton *button, DesignText *line)
      : QObject(line), m_button(button), m_line(line) {
    button->installEventFilter(this);
    sync();
  }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    // Qt also sends EnabledChange when an ancestor is disabled or enabled, so the line follows the
    // button's effective state.
    if (watched == m_button &&
        (event->type() == QEvent::EnabledChange || event->type() == QEvent::ToolTipChange))
      sync();
    // The button still has to handle these events itself, so they are passed on.
    return false;
  }

private:
  void sync() {
    const QString why = m_button->isEnabled() ? QString() : m_button->toolTip();
    m_line->setText(why);
    m_line->setAccessibleName(why);
    // Hidden when there is nothing to say: the button is on, or it is off without a tool tip.
    m_line->setVisible(!why.isEmpty());
  }

  QAbstractButton *m_button;
  DesignText *m_line;
};

} // namespace

SheetIconTile::SheetIconTile(QString symbol, QString badge, QWidget *parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_badge(std::move(badge)) {
  setFixedSize(48, 48);
}

void SheetIconTile::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor blue = AppTheme::Colors::blue().color();
  QColor fill = blue;
  fill.setAlphaF(0.10);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(QRectF(rect()), 13, 13);
  // The pixmap is made for the screen's pixel ratio and its `rect` counts device pixels, so the
  // whole source is mapped onto 22 logical units, centred in the tile: (48 - 22) / 2 = 13.
  const QPixmap symbol = Symbols::pixmap(m_symbol, blue, 22, devicePixelRatioF());
  painter.drawPixmap(QRectF(13, 13, 22, 22), symbol, QRectF(symbol.rect()));
  if (m_badge.isEmpty()) return;
  // The badge sits 15 right and 15 below the centre, on a disc in the window colour.
  const QPointF centre(24 + 15, 24 + 15);
  // Around (39, 39) the disc spans 31.5 to 46.5 and stays inside the 48 wide tile; the 13 wide
  // badge leaves 1 of it free on either side.
  painter.setBrush(AppTheme::Colors::windowBackground().color());
  painter.drawEllipse(centre, 7.5, 7.5);
  const QPixmap badge = Symbols::pixmap(m_badge, blue, 13, devicePixelRatioF());
  painter.drawPixmap(QRectF(centre.x() - 6.5, centre.y() - 6.5, 13, 13), badge,
                     QRectF(badge.rect()));
}

QScrollArea *sheetScrollArea(QWidget *content, const QString &accessibleName) {
  auto *scroll = new QScrollArea;
  scroll->setAccessibleName(accessibleName);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The content is resized to the viewport's width; whatever its minimum width pushes beyond that
  // is cut off and cannot be scrolled to.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->setWidget(content);
  return scroll;
}

void layOutSheet(QDialog *sheet, QWidget *header, QWidget *body, QWidget *footer) {
  auto *column = columnLayout(sheet, 0);
  column->addWidget(header);
  column->addWidget(borderRule());
  column->addWidget(body, 1);
  column->addWidget(borderRule());
  column->addWidget(footer);
}

QWidget *sheetTitleColumn(const QString &title, QWidget *below, Qt::Alignment belowAlignment) {
  auto *texts = new QWidget;
  auto *textColumn = columnLayout(texts, 3);
  textColumn->addWidget(new DesignText(title, AppTheme::textStyle(TextStyle::title2, QFont::Bold),
                                       AppTheme::Colors::textPrimary()));
  // With the default empty alignment `below` fills the column's width; any horizontal alignment
  // keeps it at its own width on that side.
  textColumn->addWidget(below, 0, belowAlignment);
  return texts;
}

QWidget *sheetHeaderRow(QWidget *tile, QWidget *texts) {
  auto *header = new QWidget;
  auto *row = rowLayout(header, 14, {20, 20, 20, 20});
  row->addWidget(tile, 0, Qt::AlignVCenter);
  row->addWidget(texts, 0, Qt::AlignVCenter);
  row->addStretch(1);
  return header;
}

void scrollToTop(QScrollArea *scroll) {
  scroll->verticalScrollBar()->setValue(0);
}

SheetFooter sheetFooter(QDialog *sheet, const QString &saveTitle, const QString &saveSymbol,
                        std::function<void()> onSave, int inset, int spinnerSize) {
  SheetFooter footer;
  footer.widget = new QWidget;
  auto *row = new QHBoxLayout(footer.widget);
  row->setContentsMargins(inset, inset, inset, inset);
  footer.cancelButton =
      new TelmokarButton(QStringLiteral("Abbrechen"), std::nullopt, TelmokarButton::Kind::secondary,
                         [sheet] { sheet->reject(); });
  // In a QDialog an auto-default button becomes the default while it has the focus; switched off
  // here, so that Enter stays with the save button.
  footer.cancelButton->setAutoDefault(false);
  row->addWidget(footer.cancelButton);
  row->addStretch(1);
  footer.reason = new DesignText(QString(), AppTheme::textStyle(TextStyle::footnote),
                                 AppTheme::Colors::textSecondary());
  footer.reason->setObjectName(QStringLiteral("saveReason"));
  footer.reason->setLineLimit(2);
  footer.reason->setMaximumTextWidth(380);
  footer.reason->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(footer.reason);
  footer.spinner = new ActivitySpinner(spinnerSize);
  footer.spinner->setAccessibleName(QStringLiteral("Wird gespeichert"));
  row->addWidget(footer.spinner);
  footer.saveButton =
      new TelmokarButton(saveTitle, saveSymbol, TelmokarButton::Kind::primary, std::move(onSave));
  footer.saveButton->setDefault(true);
  row->addWidget(footer.saveButton);
  // Created last because its constructor reads the button and writes the line at once. The line
  // owns it.
  new DisabledReasonMirror(footer.saveButton, footer.reason);
  return footer;
}
