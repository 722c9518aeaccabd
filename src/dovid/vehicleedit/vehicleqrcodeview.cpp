/*
 * Shows a vehicle's QR card in a sheet and lets the user save it as a PDF or print it. One card
 * widget serves both preview and print: paintVehicleQRCard lays it out at a given size and renders
 * it scaled through any painter, without the card ever being shown. Saving takes another path,
 * vehicleQRCardPDF, which draws its own fixed layout, so a change to the card's look has to be
 * made in both places. The save and print panels are replaceable functions that may outlast the
 * sheet, which deletes itself on closing; code after such a call must check that the sheet still
 * exists.
 */
#include "dovid/vehicleedit/vehicleqrcodeview.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/licenseplate.h"
#include "designkit/modaldialogs.h"
#include "designkit/symbols.h"
#include "dovid/vehicleedit/formparts.h"
#include "dovid/vehicleedit/sheetparts.h"
#include "dovid/vehicleedit/vehicleqrcode.h"
#include "platform/atomicfile.h"

#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The card's own colours: black on white whatever the appearance.
const QColor kInk = Qt::black;
const QColor kSecondaryInk = QColor(0, 0, 0, 128);
const QColor kBlue = QColor(0, 122, 255);

// The card's layout size for preview and print alike, equal to the PDF page's size in points; the
// painter's scale does the rest.
constexpr QSize kPrintCardSize(595, 842);
constexpr QSize kPreviewSize(420, 560);

QFont monospaced(int pixelSize, QFont::Weight weight) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  return font;
}

DesignText *cardText(const QString &text, const QFont &font, const QColor &color) {
  auto *label = new DesignText(text, font, ThemeColor::fixed(color));
  label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  label->setLineLimit(0);
  return label;
}

// Stacks the items in a new widget, each centred by itself. The block is returned without a parent
// and gets one when the caller adds it to a layout.
QWidget *cardColumn(const QList<QWidget *> &items, int spacing) {
  auto *block = new QWidget;
  auto *column = columnLayout(block, spacing);
  for (QWidget *item : items)
    column->addWidget(item, 0, Qt::AlignHCenter);
  return block;
}

// The code in a white square with 18 of margin per 316 of side, drawn without interpolation;
// without a code, the placeholder symbol and its text.
class QRArea : public QWidget {
public:
  explicit QRArea(QImage image) : m_image(std::move(image)) {
    // The range in which the card's layout may squeeze the code when height is short; the size
    // hint asks for the full 316.
    setMinimumSize(120, 120);
    setMaximumSize(316, 316);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  }
  QSize sizeHint() const override { return QSize(316, 316); }

  // Where the modules go: the largest centred square, less 18 per 316 of margin.
  QRectF codeRect() const {
    const double side = std::min(width(), height());
    // The margin shrinks with the square: a side of 316 gives 18 and leaves 280 for the modules, a
    // side of 158 gives 9 and leaves 140.
    const double margin = 18 * side / 316;
    return QRectF((width() - side) / 2 + margin, (height() - side) / 2 + margin, side - 2 * margin,
                  side - 2 * margin);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    const QRectF inner = codeRect();
    // Has to match the margin in codeRect(), so that widening the inner rectangle by it gives back
    // the full white square.
    const double margin = 18 * std::min(width(), height()) / 316;
    painter.fillRect(inner.adjusted(-margin, -margin, margin, margin), Qt::white);
    if (!m_image.isNull()) {
      painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
      painter.drawImage(inner, m_image);
      return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // The source rectangle is the pixmap's whole area in its own pixels, so the symbol fills the
    // 40 by 40 target at whatever resolution it was made. It ends at the centre line, and the text
    // starts 8 below.
    const QPixmap symbol = Symbols::pixmap(QStringLiteral("qrcode"), kSecondaryInk, 40, 2.0);
    painter.drawPixmap(QRectF(inner.center().x() - 20, inner.center().y() - 40, 40, 40), symbol,
                       QRectF(symbol.rect()));
    painter.setPen(kSecondaryInk);
    painter.setFont(AppTheme::textStyle(TextStyle::headline));
    painter.drawText(QRectF(inner.left(), inner.center().y() + 8, inner.width(), 40),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     QStringLiteral("QR-Code konnte nicht erzeugt werden"));
  }

private:
  QImage m_image;
};

// The card laid out at print size and drawn scaled into the preview's rounded frame.
class CardPreview : public QWidget {
public:
  CardPreview(const Vehicle &vehicle, const QString &qrContent) : m_card(vehicle, qrContent) {
    setFixedSize(kPreviewSize);
    setAccessibleName(QStringLiteral("Vorschau der QR-Karte"));
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so that the outline, one pixel wide and centred on the path, lies
    // wholly inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(frame, 24, 24);
    painter.fillPath(clip, Qt::white);
    // The clip holds for the card only. Left in place, it would cut off the outer half of the
    // outline drawn afterwards.
    painter.save();
    painter.setClipPath(clip);
    paintVehicleQRCard(painter, QRectF(rect()), m_card, kPrintCardSize);
    painter.restore();
    QColor outline = AppTheme::Colors::textPrimary().color();
    outline.setAlphaF(0.08);
    painter.setPen(QPen(outline, 1));
    painter.drawPath(clip);
  }

private:
  VehicleQRCodePrintCard m_card; // never shown: only drawn into the preview
};

} // namespace

// Builds the card from top to bottom in one column. The code area is the only widget with a
// stretch factor, so it takes up changes in height while the texts keep theirs. If no image can be
// made, a null one is stored, which makes the area paint its placeholder.
VehicleQRCodePrintCard::VehicleQRCodePrintCard(const Vehicle &vehicle, const QString &qrContent,
                                               QWidget *parent)
    : QWidget(parent), m_image(makeVehicleQRImage(qrContent).value_or(QImage())) {
  // The card brings its own white background and dark text, so a dark desktop palette does not
  // reach the preview or the paper.
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  palette.setColor(QPalette::WindowText, kInk);
  setPalette(palette);

  auto *column = columnLayout(this, 26, {36, 36, 36, 36});
  column->addSpacing(24);

  auto *symbol = new QLabel;
  symbol->setPixmap(Symbols::pixmap(QStringLiteral("car.side.fill"), kBlue, 48, 2.0));
  column->addWidget(symbol, 0, Qt::AlignHCenter);

  column->addWidget(
      cardColumn({cardText(QStringLiteral("TELMOKAR"), AppTheme::systemFont(32, QFont::Bold), kInk),
                  cardText(QStringLiteral("Fahrzeug scannen"),
                           AppTheme::textStyle(TextStyle::title3), kSecondaryInk)},
                 8),
      0, Qt::AlignHCenter);
  m_area = new QRArea(m_image);
  column->addWidget(m_area, 1, Qt::AlignHCenter);

  QList<QWidget *> vehicleBlock{
      cardText(vehicle.name, AppTheme::systemFont(26, QFont::Bold), kInk)};
  // An empty plate gets a line of text in the same place, so the block has three entries either
  // way.
  m_showsPlate = !vehicle.licensePlate.isEmpty();
  if (m_showsPlate)
    vehicleBlock.append(
        new TelmokarLicensePlate(vehicle.licensePlate, TelmokarLicensePlate::Style::standard));
  else
    vehicleBlock.append(
        cardText(QStringLiteral("Ohne Kennzeichen"), monospaced(22, QFont::DemiBold), kBlue));
  // The wrapper exists for its top margin: 6 more than the block's ordinary spacing sets the call
  // to action apart from the plate.
  auto *callToAction = new QWidget;
  auto *callColumn = new QVBoxLayout(callToAction);
  callColumn->setContentsMargins(0, 6, 0, 0);
  callColumn->addWidget(cardText(QStringLiteral("QR-Code scannen und Fahrt starten"),
                                 AppTheme::textStyle(TextStyle::headline), kSecondaryInk));
  vehicleBlock.append(callToAction);
  column->addWidget(cardColumn(vehicleBlock, 8), 0, Qt::AlignHCenter);

  // Free height goes to the code first (up to its full size), the rest above the footer.
  column->addStretch(0);
  column->addWidget(cardText(qrContent, monospaced(10, QFont::Normal), kSecondaryInk), 0,
                    Qt::AlignHCenter);
  column->addWidget(cardText(QStringLiteral("TELMOKAR Dovid"),
                             AppTheme::textStyle(TextStyle::caption), kSecondaryInk),
                    0, Qt::AlignHCenter);
  column->addSpacing(24);
}

QRectF VehicleQRCodePrintCard::codeRect() const {
  // The cast holds because the constructor stores nothing but a QRArea here; the header knows the
  // member only as a QWidget, since QRArea is local to this source. The area's rectangle is then
  // moved by its position within the card.
  const auto *area = static_cast<const QRArea *>(m_area);
  return area->codeRect().translated(area->mapTo(this, QPoint()));
}

void paintVehicleQRCard(QPainter &painter, const QRectF &target, VehicleQRCodePrintCard &card,
                        const QSize &cardSize) {
  // A card that was never shown has had no layout pass, so the layout is activated by hand;
  // otherwise the children could be drawn at stale positions. The card keeps this size afterwards.
  card.resize(cardSize);
  if (card.layout()) card.layout()->activate();
  // The smaller ratio fits both directions. For the 420 by 560 preview, 420 / 595 is 0.706 and 560
  // / 842 is 0.665, so 0.665 wins; the card becomes about 396 wide and is moved in by about 12 on
  // the left.
  const double scale =
      std::min(target.width() / cardSize.width(), target.height() / cardSize.height());
  painter.save();
  // Moved before scaling, so the offsets count in the target's units and not in the card's.
  painter.translate(target.left() + (target.width() - cardSize.width() * scale) / 2,
                    target.top() + (target.height() - cardSize.height() * scale) / 2);
  painter.scale(scale, scale);
  card.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  painter.restore();
}

VehicleQRCodeView::VehicleQRCodeView(Vehicle vehicle, QWidget *parent)
    : QDialog(parent), m_vehicle(std::move(vehicle)), m_chooseSavePath(chooseQRCardSavePath),
      m_printer(printVehicleQRCard) {
  setWindowTitle(QStringLiteral("Fahrzeug-QR-Code"));
  setWindowModality(Qt::WindowModal);
  // The sheet must be created with new, and pointers to it or its buttons end with its closing.
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(620, 700);

  m_subtitle = new DesignText(subtitleText(), AppTheme::textStyle(TextStyle::body),
                              AppTheme::Colors::textSecondary());
  QWidget *header =
      sheetHeaderRow(new SheetIconTile(QStringLiteral("qrcode")),
                     sheetTitleColumn(QStringLiteral("Fahrzeug-QR-Code"), m_subtitle));

  auto *content = new QWidget;
  auto *column = columnLayout(content, 24, {28, 28 + 8, 28, 28});
  auto *preview = new CardPreview(m_vehicle, qrContent());
  auto *shadow = new QGraphicsDropShadowEffect(preview);
  shadow->setBlurRadius(36);
  shadow->setOffset(0, 8);
  shadow->setColor(QColor(0, 0, 0, 20));
  // The preview takes ownership of the effect.
  preview->setGraphicsEffect(shadow);
  column->addWidget(preview, 0, Qt::AlignHCenter);
  auto *note =
      new DesignText(QStringLiteral("Beim Scannen öffnet die iPhone-App das Fahrzeug und "
                                    "anschließend direkt das Formular zum Starten einer "
                                    "Fahrt."),
                     AppTheme::textStyle(TextStyle::footnote), AppTheme::Colors::textSecondary());
  note->setLineLimit(0);
  note->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  note->setMaximumWidth(440);
  column->addWidget(note, 0, Qt::AlignHCenter);
  // Hands back the inner text through m_errorText, which setErrorMessage() fills while it shows or
  // hides the whole line.
  m_errorLine = warningLabel(&m_errorText);
  m_errorLine->hide();
  column->addWidget(m_errorLine, 0, Qt::AlignHCenter);
  column->addStretch(1);
  QScrollArea *scroll = sheetScrollArea(content, QStringLiteral("QR-Code"));

  auto *footer = new QWidget;
  auto *row = new QHBoxLayout(footer);
  row->setContentsMargins(20, 20, 20, 20);
  m_close = new TelmokarButton(QStringLiteral("Schließen"), std::nullopt,
                               TelmokarButton::Kind::secondary, [this] { reject(); });
  m_save =
      new TelmokarButton(QStringLiteral("Als PDF sichern"), QStringLiteral("square.and.arrow.down"),
                         TelmokarButton::Kind::secondary, [this] { saveAsPDF(); });
  m_print = new TelmokarButton(QStringLiteral("Drucken"), QStringLiteral("printer.fill"),
                               TelmokarButton::Kind::primary, [this] { printCard(); });
  m_print->setShortcut(QKeySequence::Print);
  for (QPushButton *button : {m_close, m_save, m_print}) {
    // Push buttons in a dialog are auto-default by default, so Return could otherwise set one off.
    button->setAutoDefault(false);
    button->setAccessibleName(button->text());
  }
  row->addWidget(m_close);
  row->addStretch(1);
  row->addWidget(m_save);
  row->addWidget(m_print);

  layOutSheet(this, header, scroll, footer);
}

// Worked out anew from the stored vehicle on each call; preview, PDF and print all take it from
// here and so carry the same text.
QString VehicleQRCodeView::qrContent() const {
  return vehicleQRContent(m_vehicle);
}

QString VehicleQRCodeView::subtitleText() const {
  return m_vehicle.name + QStringLiteral(" · ") + m_vehicle.licensePlate;
}

// Asks for the path first and makes the PDF only once there is one. Cancelling, an empty path or
// an unset chooser ends quietly, with any earlier error already cleared.
void VehicleQRCodeView::saveAsPDF() {
  setErrorMessage(std::nullopt);
  // Turns null when the sheet is destroyed, which can happen while the panel runs its own event
  // loop.
  QPointer<VehicleQRCodeView> self(this);
  // Called through copies: closing the sheet while a panel is open destroys the members.
  const SavePathChooser chooseSavePath = m_chooseSavePath;
  const std::optional<QString> path =
      chooseSavePath ? chooseSavePath(this, vehicleQRCardFileName(m_vehicle.licensePlate))
                     : std::nullopt;
  // The page may have closed the sheet while the panel was open.
  if (!self || !path || path->isEmpty()) return;
  const QByteArray pdf = vehicleQRCardPDF(m_vehicle, qrContent());
  // An empty PDF stops the test before the write, so the chosen file is not touched. A true result
  // from the write counts as failure.
  if (pdf.isEmpty() || platform::writeFileAtomically(*path, pdf))
    setErrorMessage(QStringLiteral("Die PDF-Datei konnte nicht gespeichert werden."));
}

void VehicleQRCodeView::printCard() {
  setErrorMessage(std::nullopt);
  QPointer<VehicleQRCodeView> self(this);
  // A card of its own, laid out at the page's size for this one job.
  VehicleQRCodePrintCard card(m_vehicle, qrContent());
  const CardPrinter printer = m_printer;
  // An unset printer counts as not printed. So does a cancelled print panel, which therefore leads
  // to the message, unlike a cancelled save.
  const bool printed = printer && printer(this, card);
  if (!self) return;
  if (!printed) setErrorMessage(QStringLiteral("Der Druckauftrag wurde nicht ausgeführt."));
}

// Nothing hides the line and empties its text; a present message shows it, even if the string is
// empty.
void VehicleQRCodeView::setErrorMessage(std::optional<QString> message) {
  m_errorMessage = std::move(message);
  m_errorText->setText(m_errorMessage.value_or(QString()));
  m_errorLine->setVisible(m_errorMessage.has_value());
}

// Panels

std::optional<QString> chooseQRCardSavePath(QWidget *parent, const QString &proposedName) {
  return chooseFileToSave(parent, {QStringLiteral("QR-Code als PDF sichern"),
                                   QStringLiteral("PDF-Dokumente (*.pdf)"), QString(), proposedName,
                                   QStringLiteral("pdf")});
}

bool printVehicleQRCard(QWidget *parent, VehicleQRCodePrintCard &card) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageOrientation(QPageLayout::Portrait);
  const std::optional<int> result = runModalDialog(new QPrintDialog(&printer, parent));
  // An empty result also differs from Accepted, so only an explicit confirmation goes on to print.
  if (result != QDialog::Accepted) return false;
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  // Read after the panel, where the user may have changed paper or resolution. Only the size is
  // used, because the painter's origin already lies at the corner of the printable area. With 2400
  // by 3300 pixels the scale is 3300 / 842, about 3.92, and the card is centred with about 34
  // pixels free on each side.
  const QRectF page(QPointF(0, 0),
                    printer.pageLayout().paintRectPixels(printer.resolution()).size());
  paintVehicleQRCard(painter, page, card, kPrintCardSize);
  // Finishing the job can still fail, and that is reported as not printed.
  return painter.end();
}
