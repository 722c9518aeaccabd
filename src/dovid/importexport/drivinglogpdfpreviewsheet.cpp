/*
 * Shows a finished PDF in a modal dialog and lets the user print or save those same bytes. The
 * item moved in at construction is the one source: the view, the print job and the saved file each
 * start from its PDF bytes. Printing and saving go through two replaceable functions that may
 * block while a panel is open, so both methods check afterwards that the sheet still exists.
 * Results come back to one status line under the pages. The free functions at the end are the
 * default panels and the page renderer, which works on any printer and document given to it.
 */
#include "dovid/importexport/drivinglogpdfpreviewsheet.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/modaldialogs.h"
#include "dovid/importexport/logbooksheetparts.h"
#include "platform/atomicfile.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

namespace {

// Pages are rendered for the printer at this resolution: sharp on paper, and one page image
// stays a few tens of megabytes.
constexpr int kPrintResolution = 300;

} // namespace

// The argument is moved from in the initializer list, so the body reads only m_item. The two
// default functions can be replaced through the setters before a button is pressed.
DrivingLogPDFPreviewSheet::DrivingLogPDFPreviewSheet(DrivingLogPDFPreviewItem item, QWidget *parent)
    : QDialog(parent), m_item(std::move(item)), m_chooseSavePath(chooseDrivingLogSavePath),
      m_printer(printDrivingLogDocument) {
  setWindowTitle(QStringLiteral("Fahrtenbuch-Vorschau"));
  setWindowModality(Qt::WindowModal);
  setMinimumSize(860, 640);
  resize(960, 760);

  auto *header = new QWidget;
  auto *headerRow = rowLayout(header, 14, {20, 20, 20, 20});
  headerRow->addWidget(new LogbookSymbolTile(QStringLiteral("doc.richtext")), 0, Qt::AlignVCenter);
  auto *texts = new QWidget;
  auto *textColumn = columnLayout(texts, 3);
  textColumn->addWidget(new DesignText(QStringLiteral("Fahrtenbuch-Vorschau"),
                                       AppTheme::textStyle(TextStyle::title2, QFont::Bold),
                                       AppTheme::Colors::textPrimary()));
  const QString summary =
      vehicleText(m_item.data) + QStringLiteral(" · ") + summaryText(m_item.data);
  auto *summaryLine = new DesignText(summary, AppTheme::textStyle(TextStyle::body),
                                     AppTheme::Colors::textSecondary());
  summaryLine->setAccessibleName(summary);
  textColumn->addWidget(summaryLine);
  textColumn->addWidget(new MiddleElidedText(m_item.fileName, AppTheme::systemFont(12),
                                             AppTheme::Colors::textTertiary()));
  headerRow->addWidget(texts, 1, Qt::AlignVCenter);

  // The document reads from the buffer on demand instead of copying it, so the buffer is a member
  // and stays open as long as pages are shown. A QBuffer is not sequential, so the load is
  // finished and the status valid when load returns.
  m_pdfBuffer.setData(m_item.pdfData);
  m_pdfBuffer.open(QIODevice::ReadOnly);
  m_document = new QPdfDocument(this);
  m_document->load(&m_pdfBuffer);
  m_view = new QPdfView;
  m_view->setAccessibleName(QStringLiteral("Fahrtenbuch-Seiten"));
  m_view->setPageMode(QPdfView::PageMode::MultiPage);
  m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  m_view->setPageSpacing(12);
  m_view->setDocumentMargins(QMargins(16, 16, 16, 16));
  m_view->setMinimumHeight(460);
  m_view->setStyleSheet(
      QStringLiteral("QPdfView { background: %1; border: none; }")
          .arg(AppTheme::styleSheetColor(AppTheme::Colors::windowBackground().color())));
  // An unreadable PDF leaves the view empty.
  if (m_document->status() != QPdfDocument::Status::Error) m_view->setDocument(m_document);

  auto *footer = new QWidget;
  auto *footerRow = rowLayout(footer, 12, {20, 20, 20, 20});
  m_status = new SymbolTextLine(QStringLiteral("checkmark.circle"), QString(),
                                AppTheme::Colors::textSecondary(), 2);
  m_status->hide();
  footerRow->addWidget(m_status, 3);
  // While the status line is hidden, this stretch alone takes the spare width and holds the
  // buttons at the right. Once the line is visible, the two share that width 3 to 1.
  footerRow->addStretch(1);
  m_close = new QPushButton(QStringLiteral("Schließen"));
  connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
  m_print = new TelmokarButton(QStringLiteral("Drucken"), QStringLiteral("printer"),
                               TelmokarButton::Kind::secondary, [this] { print(); });
  m_save =
      new TelmokarButton(QStringLiteral("Sichern unter …"), QStringLiteral("square.and.arrow.down"),
                         TelmokarButton::Kind::primary, [this] { save(); });
  // Without this, QDialog would make whichever button has the focus the default one, and Enter
  // would not reliably mean saving.
  for (QPushButton *button : {m_close, m_print, m_save}) {
    button->setAutoDefault(false);
    button->setAccessibleName(button->text());
    footerRow->addWidget(button);
  }
  m_save->setDefault(true);

  auto *stack = columnLayout(this, 0);
  stack->addWidget(header);
  stack->addWidget(logbookDivider());
  stack->addWidget(m_view, 1);
  stack->addWidget(logbookDivider());
  stack->addWidget(footer);
}

// Members such as the buffer are destroyed right after this body, but the child widgets only later
// in the base class destructors. A view still attached could ask for pages in between.
DrivingLogPDFPreviewSheet::~DrivingLogPDFPreviewSheet() {
  // The view lets go of the document before the document and its buffer go.
  m_view->setDocument(nullptr);
}

// Only a truly empty plate is left out; one made of blanks is still appended, because nothing is
// trimmed here.
QString DrivingLogPDFPreviewSheet::vehicleText(const DrivingLogExportData &data) {
  const Vehicle &vehicle = data.request.vehicle;
  if (vehicle.licensePlate.isEmpty()) return vehicle.name;
  return vehicle.name + QStringLiteral(" · ") + vehicle.licensePlate;
}

// Zero takes the plural, "0 Fahrten". Only the kilometres are grouped by the locale: two trips
// totalling 1234 read "2 Fahrten · 1.234 km" in German.
QString DrivingLogPDFPreviewSheet::summaryText(const DrivingLogExportData &data) {
  const qsizetype count = data.trips.size();
  const QString countText =
      count == 1 ? QStringLiteral("1 Fahrt") : QString::number(count) + QStringLiteral(" Fahrten");
  return countText + QStringLiteral(" · ") + QLocale().toString(data.totalKilometers()) +
         QStringLiteral(" km");
}

// An error takes precedence over a saved message; with neither, the text is empty.
QString DrivingLogPDFPreviewSheet::statusText() const {
  if (m_errorMessage) return *m_errorMessage;
  return m_savedMessage.value_or(QString());
}

void DrivingLogPDFPreviewSheet::print() {
  setMessages(std::nullopt, std::nullopt);
  // A document of its own for the job, read afresh from the bytes.
  QBuffer buffer;
  // The buffer is declared before the document so that it is destroyed after it.
  buffer.setData(m_item.pdfData);
  buffer.open(QIODevice::ReadOnly);
  QPdfDocument document;
  document.load(&buffer);
  // The page loop needs at least one page: with none, its last index would be -1 and its clamp
  // bounds reversed.
  if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1) {
    setMessages(QStringLiteral("Das PDF konnte nicht gelesen werden."), std::nullopt);
    return;
  }
  QPointer<DrivingLogPDFPreviewSheet> self(this);
  // Called through a copy, because m_printer would be destroyed with the sheet while its own call
  // is still running. The document and buffer are locals and survive as well.
  const DocumentPrinter printer = m_printer;
  const PrintOutcome outcome = printer ? printer(this, document) : PrintOutcome::noPrinter;
  if (!self) return;
  if (outcome == PrintOutcome::noPrinter)
    setMessages(QStringLiteral("Der Druckdialog konnte nicht geöffnet werden."), std::nullopt);
}

void DrivingLogPDFPreviewSheet::save() {
  setMessages(std::nullopt, std::nullopt);
  QPointer<DrivingLogPDFPreviewSheet> self(this);
  // A copy: closing the sheet while the panel is open destroys the members.
  const SavePathChooser chooseSavePath = m_chooseSavePath;
  const std::optional<QString> path =
      chooseSavePath ? chooseSavePath(this, m_item.fileName) : std::nullopt;
  // The sheet is checked first, since the next step reads m_item. A cancelled panel and an empty
  // path both end quietly, with the status line still hidden.
  if (!self || !path || path->isEmpty()) return;
  // The returned optional holds the reason of a failure; no value means the file was written.
  if (const std::optional<QString> failure = platform::writeFileAtomically(*path, m_item.pdfData)) {
    setMessages(QStringLiteral("Das PDF konnte nicht gesichert werden: ") + *failure, std::nullopt);
    return;
  }
  setMessages(std::nullopt, QStringLiteral("Gesichert: ") + QFileInfo(*path).fileName());
}

// Both members are set before statusText reads them. Passing two empty values clears and hides the
// line, which is how print and save remove the previous result first.
void DrivingLogPDFPreviewSheet::setMessages(std::optional<QString> error,
                                            std::optional<QString> saved) {
  m_errorMessage = std::move(error);
  m_savedMessage = std::move(saved);
  if (m_errorMessage) {
    m_status->setSymbol(QStringLiteral("exclamationmark.triangle"));
    m_status->setColor(AppTheme::Colors::systemRed());
  } else {
    m_status->setSymbol(QStringLiteral("checkmark.circle"));
    m_status->setColor(AppTheme::Colors::textSecondary());
  }
  m_status->setText(statusText());
  m_status->setVisible(m_errorMessage || m_savedMessage);
}

std::optional<QString> chooseDrivingLogSavePath(QWidget *parent, const QString &proposedName) {
  return chooseFileToSave(parent, {QStringLiteral("Fahrtenbuch sichern"),
                                   QStringLiteral("PDF-Dokumente (*.pdf)"), QString(), proposedName,
                                   QStringLiteral("pdf")});
}

DrivingLogPDFPreviewSheet::PrintOutcome printDrivingLogDocument(QWidget *parent,
                                                                QPdfDocument &document) {
  using Outcome = DrivingLogPDFPreviewSheet::PrintOutcome;
  // A printer of this job only: the orientation chosen here changes no other print job.
  QPrinter printer(QPrinter::HighResolution);
  printer.setResolution(kPrintResolution);
  printer.setPageOrientation(QPageLayout::Landscape);
  printer.setFromTo(1, document.pageCount());
  auto *dialog = new QPrintDialog(&printer, parent);
  dialog->setMinMax(1, document.pageCount());
  // Cancelling gives the same outcome as a finished job, so the sheet shows no message for it.
  if (runModalDialog(dialog) != QDialog::Accepted) return Outcome::printedOrCancelled;

  if (!printDrivingLogPages(printer, document)) return Outcome::noPrinter;
  return Outcome::printedOrCancelled;
}

bool printDrivingLogPages(QPrinter &printer, QPdfDocument &document) {
  int first = 0;
  int last = document.pageCount() - 1;
  // The printer counts pages from 1, the document from 0. With five pages, a range of 2 to 9
  // becomes indices 1 to 4; a reversed range of 3 to 2 prints page 3 alone. Without a page range,
  // the whole document is printed.
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    first = std::clamp(printer.fromPage() - 1, 0, last);
    last = std::clamp(printer.toPage() - 1, first, last);
  }
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  // Only the size of the printable area is used, since the painter's origin already lies at its
  // top left corner.
  const QRectF paper(QPointF(0, 0),
                     printer.pageLayout().paintRectPixels(printer.resolution()).size());
  const double dotsPerPoint = printer.resolution() / 72.0;
  for (int page = first; page <= last; ++page) {
    // Beginning the painter has already opened the first sheet, so a new one is needed only
    // between pages.
    if (page > first) printer.newPage();
    // At 300 dots per inch, a page of 842 × 595 points becomes about 3508 × 2479 dots.
    QSizeF size = document.pagePointSize(page) * dotsPerPoint;
    // Larger pages are reduced to fit; smaller ones keep their size.
    if (size.width() > paper.width() || size.height() > paper.height())
      size.scale(paper.size(), Qt::KeepAspectRatio);
    const QImage image = document.render(page, size.toSize());
    // On a printable area of 3300 × 2400 dots, that page shrinks to about 3300 × 2332 and starts
    // 34 dots from the top.
    painter.drawImage(QRectF(paper.left() + (paper.width() - size.width()) / 2,
                             paper.top() + (paper.height() - size.height()) / 2, size.width(),
                             size.height()),
                      image);
  }
  return painter.end();
}
