/*
 * Wraps a QPdfDocument and a QPdfView and translates between Qt's page index, counted from 0, and
 * the page number, counted from 1, that this class reports. setData() swaps the bytes behind the
 * document, while update() compares the caller's request counters with the last ones seen and acts
 * on the differences. Changes of page and page count travel back through the two signals.
 */
#include "dovid/documentsview/embeddedpdfview.h"

#include "designkit/apptheme.h"

#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QVBoxLayout>
#include <cmath>

EmbeddedPDFView::EmbeddedPDFView(QWidget *parent) : QWidget(parent) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_document = new QPdfDocument(this);
  m_view = new QPdfView(this);
  m_view->setAccessibleName(QStringLiteral("PDF-Vorschau"));
  m_view->setPageMode(QPdfView::PageMode::MultiPage);
  m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  m_view->setPageSpacing(12);
  m_view->setDocumentMargins(QMargins(12, 12, 12, 12));
  m_view->setStyleSheet(
      QStringLiteral("QPdfView { background: %1; border: none; }")
          .arg(AppTheme::styleSheetColor(AppTheme::Colors::windowBackground().color())));
  layout->addWidget(m_view);
  setMinimumHeight(360);
  connect(m_view->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this,
          [this](int page) { Q_EMIT currentPageChanged(page + 1); });
  // A closed or empty document has 0 pages; it is reported as 1, as pageCount() does, so listeners
  // never get a count below 1.
  connect(m_document, &QPdfDocument::pageCountChanged, this,
          [this](int count) { Q_EMIT pageCountChanged(std::max(count, 1)); });
}

EmbeddedPDFView::~EmbeddedPDFView() {
  // The document closes when QObject deletes it, after this object is gone: its signals must
  // not reach the lambdas that emit on this view.
  m_document->disconnect(this);
  m_view->pageNavigator()->disconnect(this);
}

// The early return also needs a document attached to the view: after a failed load none is, so the
// same bytes are then tried again.
void EmbeddedPDFView::setData(const QByteArray &data) {
  if (data == m_data && m_view->document()) return;
  m_data = data;
  // The order matters: the view lets go of the document, the document of the buffer, and the
  // buffer is closed, because QBuffer::setData() does nothing on an open buffer. The document does
  // not own the device it loads from, which is why the buffer is a member and not a local.
  m_view->setDocument(nullptr);
  m_document->close();
  m_buffer.close();
  m_buffer.setData(m_data);
  m_buffer.open(QIODevice::ReadOnly);
  m_document->load(&m_buffer);
  // An unreadable PDF leaves the view empty.
  if (m_document->status() != QPdfDocument::Status::Error) m_view->setDocument(m_document);
  m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
}

// A counter that went from 3 to 5 is still one request. Each new value is stored even when no page
// can be turned, so a request on the first or last page is dropped and not made up for later. The
// counters start at 0, so a first call with another value acts at once. This overload hides
// QWidget::update().
void EmbeddedPDFView::update(double scaleFactor, int fitRequest, int previousPageRequest,
                             int nextPageRequest) {
  if (fitRequest != m_lastFitRequest) {
    m_lastFitRequest = fitRequest;
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  }
  if (previousPageRequest != m_lastPreviousRequest) {
    m_lastPreviousRequest = previousPageRequest;
    // currentPage() counts from 1 and goToPage() from 0: on page 5 the previous page is index 3,
    // and the next one, below, is index 5.
    if (currentPage() > 1) goToPage(currentPage() - 2);
  }
  if (nextPageRequest != m_lastNextRequest) {
    m_lastNextRequest = nextPageRequest;
    // Uses the document's own count, not pageCount(), whose minimum of 1 would hide that there are
    // no pages.
    if (currentPage() < m_document->pageCount()) goToPage(currentPage());
  }
  // Runs last, so a differing scale overrides a fit requested in the same call. With the view at
  // 1.00, 1.004 changes nothing, while 1.25 switches to Custom, which ends fitting. The parameter
  // hides the method of the same name, hence this->.
  if (std::abs(this->scaleFactor() - scaleFactor) > 0.005) {
    m_view->setZoomMode(QPdfView::ZoomMode::Custom);
    m_view->setZoomFactor(scaleFactor);
  }
}

// Takes an index from 0 and does not check its range; the callers do. The empty point means the
// top of the page, and passing the current zoom back keeps the jump from changing it.
void EmbeddedPDFView::goToPage(int index) {
  m_view->pageNavigator()->jump(index, QPointF(), m_view->pageNavigator()->currentZoom());
}

int EmbeddedPDFView::currentPage() const {
  return m_view->pageNavigator()->currentPage() + 1;
}

int EmbeddedPDFView::pageCount() const {
  return std::max(m_document->pageCount(), 1);
}

double EmbeddedPDFView::scaleFactor() const {
  return m_view->zoomFactor();
}

bool EmbeddedPDFView::isFitting() const {
  return m_view->zoomMode() != QPdfView::ZoomMode::Custom;
}
