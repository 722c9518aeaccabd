#pragma once

#include "designkit/hoverbutton.h"
#include "dovid/documents/documentspagerules.h"
#include "dovid/vehicledata/vehicle.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

// Draws the keyboard focus ring that every painted control of the page shows.
void paintFocusRing(QWidget *widget, double radius);

// One row of the vehicle table: photo and name, plate, document counts, "Öffnen". The whole
// row is one button; its accessible name reads its columns.
class VehicleDocumentsTableRow : public HoverButton {
  Q_OBJECT

public:
  struct Metrics {
    int padding = 20, rowHeight = 48, gap = 16, image = 30, plate = 130, documents = 260, open = 70;
  };

  VehicleDocumentsTableRow(const Vehicle &vehicle, documentspage::DocumentsText documentsText,
                           Metrics metrics, std::function<void()> action,
                           QWidget *parent = nullptr);

  const Vehicle &vehicle() const { return m_vehicle; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  Vehicle m_vehicle;
  Metrics m_metrics;
};

// The header row of the vehicle table, lined up with the rows' columns.
QWidget *vehicleTableHeader(const VehicleDocumentsTableRow::Metrics &metrics);

// One area tile of the vehicle view.
class AreaTileButton : public QAbstractButton {
  Q_OBJECT

public:
  AreaTileButton(const documentspage::VehicleAreaSnapshot &snapshot, bool selected,
                 QWidget *parent = nullptr);
  documentspage::VehicleDocumentArea area() const { return m_snapshot.area; }
  bool isSelectedTile() const { return m_selected; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  documentspage::VehicleAreaSnapshot m_snapshot;
  bool m_selected;
};

// The tiles in one row when they fit side by side, else in rows of two.
class AreaTilesGrid : public QWidget {
  Q_OBJECT

public:
  explicit AreaTilesGrid(QList<AreaTileButton *> tiles, QWidget *parent = nullptr);
  bool isSingleRow() const { return m_singleRow; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  bool fitsInOneRow(int width) const;
  QList<AreaTileButton *> m_tiles;
  bool m_singleRow = true;
};

// One document row: source symbol, title and subtitle, chevron; highlighted when selected.
class DocumentRowButton : public QAbstractButton {
  Q_OBJECT

public:
  DocumentRowButton(const UnifiedDocument &document, bool selected, QWidget *parent = nullptr);
  const UnifiedDocument &document() const { return m_document; }
  bool isSelectedRow() const { return m_selected; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  UnifiedDocument m_document;
  QString m_title, m_subtitle;
  bool m_selected;
};

// A year or month row of the receipts: icon tile, title, count line, optional third line.
class ReceiptBucketRow : public QAbstractButton {
  Q_OBJECT

public:
  ReceiptBucketRow(const QString &symbol, const QString &title, const QString &countLine,
                   std::optional<QString> thirdLine, QWidget *parent = nullptr);
  QString title() const { return m_title; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString m_symbol, m_title, m_countLine;
  std::optional<QString> m_thirdLine;
};

// A picture scaled to fit with its aspect ratio kept.
class ImagePreview : public QWidget {
  Q_OBJECT

public:
  explicit ImagePreview(QImage image, QWidget *parent = nullptr);
  const QImage &image() const { return m_image; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QImage m_image;
};

// A line with a symbol and a text in red: the page's error lines.
QWidget *errorLine(const QString &text, QWidget *parent = nullptr);
