#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QWidget>

class QPdfDocument;
class QPdfView;

// A PDF shown from its bytes: single pages in one continuous column, fitted to the width when
// new bytes arrive. The page passes its zoom and reads back the page and page count; the
// three request counters ask for fitting and paging, a changed value being one request.
class EmbeddedPDFView : public QWidget {
  Q_OBJECT

public:
  explicit EmbeddedPDFView(QWidget *parent = nullptr);
  ~EmbeddedPDFView() override;

  // The same bytes keep the document and the page shown.
  void setData(const QByteArray &data);
  // Brings the view in line with the page's values, in this order: fit, previous page, next
  // page, zoom (a zoom within 0.005 of the view's leaves fitting on).
  void update(double scaleFactor, int fitRequest, int previousPageRequest, int nextPageRequest);

  int currentPage() const; // counted from 1
  int pageCount() const;
  double scaleFactor() const;
  bool isFitting() const;
  QPdfDocument *document() const { return m_document; }
  QPdfView *view() const { return m_view; }

Q_SIGNALS:
  void currentPageChanged(int page);
  void pageCountChanged(int count);

private:
  void goToPage(int index);

  QBuffer m_buffer;
  QByteArray m_data;
  QPdfDocument *m_document;
  QPdfView *m_view;
  int m_lastFitRequest = 0;
  int m_lastPreviousRequest = 0;
  int m_lastNextRequest = 0;
};
