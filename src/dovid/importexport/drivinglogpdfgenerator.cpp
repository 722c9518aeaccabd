/*
 * Turns the trips of a logbook export into a landscape A4 PDF in memory. generate() makes one row
 * of texts per trip, paginate() wraps and measures the cells and spreads them over pages, and only
 * then is each page drawn. Drawing reuses the line breaks, font sizes and heights found while
 * measuring, so both must work on the same scale of 72 dots per inch, where one unit is one point.
 * Page furniture sits at fixed coordinates from 28 to 814 across, with the rows between the table
 * header and the footer.
 */
#include "dovid/importexport/drivinglogpdfgenerator.h"

#include "designkit/apptheme.h"
#include "dovid/common/serverdates.h"
#include "dovid/common/texthelpers.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace DrivingLogPDFGenerator {

namespace {

const QString kDash = QStringLiteral("–");

QColor whiteLevel(double level) {
  return QColor::fromRgbF(float(level), float(level), float(level));
}
const QColor kBlack(0, 0, 0);
// Black at alpha 128 of 255, so about half of what lies beneath shows through.
const QColor kSecondary(0, 0, 0, 128);
const QColor kSystemBlue(0, 122, 255);

QFont pdfFont(double size, QFont::Weight weight = QFont::Normal) {
  QFont font(AppTheme::fontFamily());
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(size);
  font.setWeight(weight);
  // The layout is measured once and drawn as measured: no hinting that could differ between
  // the measuring device and the PDF.
  font.setHintingPreference(QFont::PreferNoHinting);
  // Without contextual alternates (a raised colon between digits, a case hyphen between
  // capitals): their glyphs have no character behind them, so copying or searching the PDF's
  // text would find "15?40" instead of "15:40".
  font.setStyleStrategy(QFont::PreferNoShaping);
  return font;
}

// Fonts are measured on a device of 72 dots per inch, the PDF's own unit, so one point of
// the layout is one point on the page.
QPaintDevice &measuringDevice() {
  // One pixel is enough because only the resolution matters. Qt stores it per metre: 72 / 0.0254
  // is 2834.6, rounded to 2835. The image is made once and shared by later measurements.
  static QImage device = [] {
    QImage image(1, 1, QImage::Format_ARGB32);
    const int dotsPerMeter = qRound(72 / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
  }();
  return device;
}

// Splits a text into the lines it will be drawn as. Each newline begins a new paragraph, and
// within one QTextLayout breaks between words, or inside a word that is wider than the column.
// "a\n\nb" gives the three lines "a", "" and "b".
QStringList wrapWithFont(const QString &text, double width, double fontSize) {
  const QFont font = pdfFont(fontSize);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  QStringList lines;
  for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
    QTextLayout layout(paragraph, font, &measuringDevice());
    layout.setTextOption(option);
    layout.beginLayout();
    qsizetype before = lines.size();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      QString part = paragraph.mid(line.textStart(), line.textLength());
      // The space at which a line was broken still belongs to its range; it is cut off so that it
      // is not drawn.
      while (!part.isEmpty() && part.back().isSpace())
        part.chop(1);
      lines.append(part);
    }
    layout.endLayout();
    // A paragraph that yielded no line still counts as one, so blank lines keep their height.
    if (lines.size() == before) lines.append(QString());
  }
  return lines;
}

void drawText(QPainter &painter, const QString &text, const QRectF &rect, const QFont &font,
              const QColor &color, Qt::Alignment alignment) {
  painter.setFont(font);
  painter.setPen(color);
  // Text that outgrows its rectangle runs past it instead of being cut off.
  painter.drawText(rect, int(alignment | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip), text);
}

void fill(QPainter &painter, const QRectF &rect, const QColor &color) {
  painter.fillRect(rect, color);
}

struct Totals {
  qint64 trips = 0;
  qint64 all = 0;
  qint64 business = 0;
  qint64 privateTrips = 0;
  qint64 other = 0;
};

// Adds up the rows instead of the trips, so the sums match the printed km column. Each row has
// exactly one category, so the three partial sums make up `all`: 120 business, 30 private and 10
// other give 160.
Totals totalsOf(const QList<Row> &rows) {
  Totals totals;
  totals.trips = rows.size();
  for (const Row &row : rows) {
    totals.all += row.kilometers;
    switch (row.category) {
    case Category::business:
      totals.business += row.kilometers;
      break;
    case Category::privateTrip:
      totals.privateTrips += row.kilometers;
      break;
    case Category::other:
      totals.other += row.kilometers;
      break;
    }
  }
  return totals;
}

void drawHeader(QPainter &painter, const DrivingLogExportData &data, const QDateTime &now,
                const QTimeZone &zone) {
  drawText(painter, QStringLiteral("TELMOKAR Dovid"), QRectF(28, 28, 300, 14),
           pdfFont(9, QFont::DemiBold), kSystemBlue, Qt::AlignLeft);
  drawText(painter, QStringLiteral("Fahrtenbuch"), QRectF(28, 42, 400, 24),
           pdfFont(18, QFont::Bold), kBlack, Qt::AlignLeft);
  drawText(painter, vehicleText(data.request.vehicle), QRectF(28, 68, 500, 14),
           pdfFont(10, QFont::Medium), kBlack, Qt::AlignLeft);
  // The right-hand block ends at 514 + 300 = 814, the same edge as the rule below it at 28 + 786.
  drawText(painter, QStringLiteral("Zeitraum"), QRectF(514, 42, 300, 12), pdfFont(8), kSecondary,
           Qt::AlignRight);
  drawText(painter, dayText(data.request.from) + QStringLiteral(" – ") + dayText(data.request.to),
           QRectF(514, 54, 300, 16), pdfFont(11, QFont::DemiBold), kBlack, Qt::AlignRight);
  drawText(painter, QStringLiteral("Erstellt am ") + dateTimeText(now, zone),
           QRectF(514, 72, 300, 12), pdfFont(8), kSecondary, Qt::AlignRight);
  fill(painter, QRectF(28, 90, 786, 0.75), whiteLevel(0.8));
}

void drawTableHeader(QPainter &painter) {
  fill(painter, QRectF(28, 98, 786, 26), whiteLevel(0.93));
  // Walks the columns by their widths exactly as drawRow() does, which keeps titles and cells in
  // line.
  double x = kMargin;
  for (const Column &column : columns()) {
    drawText(painter, column.title, QRectF(x + 4, 101, column.width - 8, 22),
             pdfFont(7, QFont::DemiBold), whiteLevel(0.25),
             column.alignsRight ? Qt::AlignRight : Qt::AlignLeft);
    x += column.width;
  }
}

// Draws a row from the lines that were measured, one call per line and without word wrap, so the
// painter cannot break the text differently from the height that was reserved. `placed` must hold
// one list of lines per column.
void drawRow(QPainter &painter, const PlacedRow &placed, double top, const CellLayout &layout) {
  if (placed.isShaded) fill(painter, QRectF(28, top, 786, placed.height), whiteLevel(0.975));
  const QFont font = pdfFont(placed.fontSize);
  const double lineHeight = layout.lineHeight(placed.fontSize);
  painter.setFont(font);
  painter.setPen(kBlack);
  double x = kMargin;
  for (qsizetype c = 0; c < columns().size(); ++c) {
    const Column &column = columns().at(c);
    const QStringList &lines = placed.cellLines.at(c);
    const Qt::Alignment alignment = column.alignsRight ? Qt::AlignRight : Qt::AlignLeft;
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const QRectF lineRect(x + kCellPadding, top + kCellPadding + i * lineHeight,
                            column.width - 2 * kCellPadding, lineHeight);
      painter.drawText(lineRect, int(alignment | Qt::AlignTop | Qt::TextDontClip), lines.at(i));
    }
    x += column.width;
  }
  // Lies within the last half point of the row, so the shading of the next row, which starts at
  // top + height, does not cover it.
  fill(painter, QRectF(28, top + placed.height - 0.5, 786, 0.5), whiteLevel(0.88));
}

void drawSummary(QPainter &painter, double top, const Totals &totals) {
  drawText(painter, QStringLiteral("SUMMEN"), QRectF(554, top, 260, 12),
           pdfFont(7, QFont::DemiBold), kSecondary, Qt::AlignLeft);
  QList<std::pair<QString, QString>> entries = {
      {QStringLiteral("Fahrten"), numberText(totals.trips)},
      {QStringLiteral("Gesamtkilometer"), numberText(totals.all) + QStringLiteral(" km")},
      {QStringLiteral("Dienstkilometer"), numberText(totals.business) + QStringLiteral(" km")},
      {QStringLiteral("Privatkilometer"), numberText(totals.privateTrips) + QStringLiteral(" km")},
  };
  // Kilometres of neither kind get a line only when there are some; the parts shown then still add
  // up to the total.
  if (totals.other >= 1)
    entries.append(
        {QStringLiteral("Sonstige Kilometer"), numberText(totals.other) + QStringLiteral(" km")});
  // Counts from 1 because the heading takes the first 14 points: with `top` at 200, the entries
  // start at 214, 228, 242 and 256. paginate() reserves kSummaryHeight for this block.
  for (qsizetype k = 1; k <= entries.size(); ++k) {
    const double y = top + 14 * k;
    drawText(painter, entries.at(k - 1).first, QRectF(554, y, 150, 13), pdfFont(9), kBlack,
             Qt::AlignLeft);
    drawText(painter, entries.at(k - 1).second, QRectF(704, y, 110, 13),
             pdfFont(9, QFont::DemiBold), kBlack, Qt::AlignRight);
  }
}

void drawFooter(QPainter &painter, int pageNumber, int pageCount) {
  fill(painter, QRectF(28, 549, 786, 0.5), whiteLevel(0.85));
  drawText(painter,
           QStringLiteral("Automatisch erzeugte Fahrtenübersicht aus TELMOKAR Dovid · Kilometer = "
                          "End-Tachostand minus Start-Tachostand"),
           QRectF(28, 555, 666, 12), pdfFont(7), kSecondary, Qt::AlignLeft);
  drawText(painter,
           QStringLiteral("Seite ") + QString::number(pageNumber) + QStringLiteral(" von ") +
               QString::number(pageCount),
           QRectF(694, 555, 120, 12), pdfFont(7), kSecondary, Qt::AlignRight);
}

void drawPage(QPainter &painter, const Page &page, const DrivingLogExportData &data,
              const Totals &totals, int pageNumber, int pageCount, const QDateTime &now,
              const QTimeZone &zone, const CellLayout &layout) {
  drawHeader(painter, data, now, zone);
  drawTableHeader(painter);
  double y = kRowsTop;
  for (const PlacedRow &placed : page.rows) {
    drawRow(painter, placed, y, layout);
    y += placed.height;
  }
  // A page without rows may also be one that was added just for the summary, so the notice depends
  // on the trips as well.
  if (page.rows.isEmpty() && data.trips.isEmpty())
    drawText(painter,
             QStringLiteral("Im gewählten Zeitraum liegen keine abgeschlossenen Fahrten vor."),
             QRectF(28, 132, 786, 20), pdfFont(9), kSecondary, Qt::AlignLeft);
  if (page.showsSummary) {
    // `y` is now the lower edge of the last row. Without rows the place is fixed: 162 clears the
    // notice, which ends at 132 + 20 = 152, and 134 is used on a page that holds only the summary.
    double top = y + 10;
    if (page.rows.isEmpty()) top = data.trips.isEmpty() ? 162 : 134;
    drawSummary(painter, top, totals);
  }
  drawFooter(painter, pageNumber, pageCount);
}

} // namespace

// The widths add up to 786, the width of the rules and the row shading, so widening one column
// means narrowing another. makeRow() fills its cells in this order, and the two lists are matched
// by position only.
const QList<Column> &columns() {
  static const QList<Column> list = {
      {QStringLiteral("Datum"), 60, false},
      {QStringLiteral("Fahrer"), 74, false},
      {QStringLiteral("Start /\nEnde"), 46, false},
      {QStringLiteral("Start-km"), 50, true},
      {QStringLiteral("End-km"), 50, true},
      {QStringLiteral("km"), 38, true},
      {QStringLiteral("Startort"), 96, false},
      {QStringLiteral("Ziel"), 96, false},
      {QStringLiteral("Tatsächlicher Endort"), 96, false},
      {QStringLiteral("Fahrtart"), 58, false},
      {QStringLiteral("Fahrtzweck"), 92, false},
      {QStringLiteral("Mit-\nfahr."), 30, true},
  };
  return list;
}

// Both functions measure with pdfFont() on the 72 dpi device, the same font that drawRow() sets. A
// different font in one of these places would make the reserved heights wrong.
CellLayout CellLayout::standard() {
  CellLayout layout;
  layout.wrap = wrapWithFont;
  layout.lineHeight = [](double fontSize) {
    return QFontMetricsF(pdfFont(fontSize), &measuringDevice()).lineSpacing();
  };
  return layout;
}

std::optional<QDateTime> parseTripDate(const QString &text, const QTimeZone &zone) {
  return parseServerDate(std::optional<QString>(text), zone);
}

// The zone decides the day: 23:30 UTC on 1 March is already 2 March in Berlin.
QString dateText(const QDateTime &moment, const QTimeZone &zone) {
  return dayText(moment.toTimeZone(zone).date());
}

QString dayText(QDate day) {
  return QLocale(QLocale::German, QLocale::Germany).toString(day, QStringLiteral("dd.MM.yyyy"));
}

// A missing moment and one that cannot be parsed both show a dash, so a trip without an end time
// still gets its row.
QString timeText(const std::optional<QString> &text, const QTimeZone &zone) {
  if (!text) return kDash;
  const std::optional<QDateTime> moment = parseTripDate(*text, zone);
  if (!moment) return kDash;
  return QLocale(QLocale::German, QLocale::Germany)
      .toString(moment->toTimeZone(zone).time(), QStringLiteral("HH:mm"));
}

QString dateTimeText(const QDateTime &moment, const QTimeZone &zone) {
  return QLocale(QLocale::German, QLocale::Germany)
      .toString(moment.toTimeZone(zone), QStringLiteral("dd.MM.yyyy, HH:mm"));
}

// The locale is fixed to German, so 12345 prints as "12.345" whatever the system is set to.
QString numberText(qint64 number) {
  return QLocale(QLocale::German, QLocale::Germany).toString(number);
}

QString vehicleText(const Vehicle &vehicle) {
  // A plate of nothing but white space counts as none.
  const QString plate = vehicle.licensePlate.trimmed();
  if (plate.isEmpty()) return vehicle.name;
  return vehicle.name + QStringLiteral(" · Kennzeichen ") + plate;
}

// Searches for parts of words in lower case. "privat" is tested first, so "Dienstfahrt mit
// Privatanteil" counts as private. A missing or blank purpose counts as other.
Category categoryOf(const std::optional<QString> &purpose) {
  const QString kind = trimmedNonEmpty(purpose).value_or(QString()).toLower();
  if (kind.contains(QStringLiteral("privat"))) return Category::privateTrip;
  if (kind.contains(QStringLiteral("dienst"))) return Category::business;
  return Category::other;
}

Row makeRow(const Trip &trip, const QTimeZone &zone) {
  // Without an end reading the start reading stands in for it, which agrees with the 0 km of
  // drivingLogKilometers(). Readings of 500 and 480 are printed as they are, beside 0 km.
  const qint64 endReading = trip.endMileage.value_or(trip.startMileage);
  Row row;
  row.kilometers = drivingLogKilometers(trip);
  row.category = categoryOf(trip.purpose);

  const std::optional<QDateTime> started = parseTripDate(trip.startedAt, zone);
  const QString driver = trip.driverName.trimmed();
  QString destination = trimmedNonEmpty(trip.destination).value_or(kDash);
  if (const std::optional<QString> stopover = trimmedNonEmpty(trip.stopover))
    destination += QStringLiteral(" (über ") + *stopover + QStringLiteral(")");

  // One entry per column, in the order of columns(). When the start cannot be parsed, the first
  // ten characters of the raw text serve as the date. The time cell contains a newline, so it
  // takes two lines or more.
  row.cells = {
      started ? dateText(*started, zone) : trip.startedAt.left(10),
      driver.isEmpty() ? kDash : driver,
      timeText(trip.startedAt, zone) + QLatin1Char('\n') + timeText(trip.finishedAt, zone),
      numberText(trip.startMileage),
      numberText(endReading),
      numberText(row.kilometers),
      trimmedNonEmpty(trip.startLocation).value_or(kDash),
      destination,
      trimmedNonEmpty(trip.endLocation).value_or(kDash),
      trimmedNonEmpty(trip.purpose).value_or(kDash),
      trimmedNonEmpty(trip.tripPurpose).value_or(kDash),
      QString::number(trip.passengers),
  };
  return row;
}

// Gives one list of lines per column even if the row has fewer cells, since value() returns an
// empty text for a missing one; drawRow() relies on that. The wrap width leaves out the padding on
// both sides, as the drawing does.
QList<QStringList> layOutCells(const Row &row, double fontSize, const CellLayout &layout) {
  QList<QStringList> lines;
  for (qsizetype c = 0; c < columns().size(); ++c)
    lines.append(
        layout.wrap(row.cells.value(c), columns().at(c).width - 2 * kCellPadding, fontSize));
  return lines;
}

// The cell with the most lines sets the height. Its text height is rounded up to a whole point
// before the padding is added: 3 lines of 9.6 make 28.8, so 29 plus the padding above and below.
double measureRowHeight(const QList<QStringList> &cellLines, double fontSize,
                        const CellLayout &layout) {
  const double lineHeight = layout.lineHeight(fontSize);
  double tallest = 0;
  for (const QStringList &lines : cellLines)
    tallest = std::max(tallest, std::ceil(lines.size() * lineHeight));
  return tallest + 2 * kCellPadding;
}

// Places the rows in order, with `used` as the height taken on the last page. A row too tall for a
// whole page is first set in smaller type and, if that is not enough, split. There is at least one
// page even without rows, and the last page carries the summary.
QList<Page> paginate(const QList<Row> &rows, const CellLayout &layout) {
  QList<Page> pages(1);
  double used = 0;
  const auto startPage = [&] {
    pages.append(Page{});
    used = 0;
  };
  for (qsizetype index = 0; index < rows.size(); ++index) {
    const Row &row = rows.at(index);
    double fontSize = kLargestFontSize;
    QList<QStringList> lines = layOutCells(row, fontSize, layout);
    double height = measureRowHeight(lines, fontSize, layout);
    // Only a row taller than an entire page shrinks; one that is merely too tall for the space
    // left moves on at full size. The steps end exactly on the smallest size only if the two
    // limits lie a multiple of 0.5 apart.
    while (height > kRowsHeight && fontSize > kSmallestFontSize) {
      fontSize -= 0.5;
      lines = layOutCells(row, fontSize, layout);
      height = measureRowHeight(lines, fontSize, layout);
    }
    // Counts over the whole list, not per page, so the stripes carry on across page breaks and the
    // parts of a split row share one shade.
    const bool shaded = index % 2 == 1;
    if (height <= kRowsHeight) {
      // If kRowsHeight were 420, a row of 60 after 400 used points would open a new page. A page
      // without rows is never left behind blank.
      if (used + height > kRowsHeight && !pages.last().rows.isEmpty()) startPage();
      pages.last().rows.append(PlacedRow{row, lines, height, fontSize, shaded, false});
      used += height;
      continue;
    }
    // Even the smallest size does not fit on a page: continue the row's lines over as many
    // pages as it needs rather than draw past the page's edge and lose them.
    const double lineHeight = layout.lineHeight(fontSize);
    // At least one line per page, otherwise the loop over `first` would not advance.
    qsizetype linesPerPage =
        std::max<qsizetype>(1, qsizetype((kRowsHeight - 2 * kCellPadding) / lineHeight));
    // measureRowHeight() rounds up, so the plain division can be one line too many. With room for
    // 100.9 and a line height of 10.08 it gives 10 lines, but 100.8 rounds to 101, so 9 remain.
    while (linesPerPage > 1 &&
           std::ceil(linesPerPage * lineHeight) + 2 * kCellPadding > kRowsHeight)
      --linesPerPage;
    qsizetype lineCount = 0;
    for (const QStringList &cell : lines)
      lineCount = std::max(lineCount, cell.size());
    // Each part starts on a page without rows. 25 lines at 10 per page give parts from 0, 10 and
    // 20, the last with 5 lines. Cells that have run out of lines add an empty list, so each part
    // keeps one entry per column.
    for (qsizetype first = 0; first < lineCount; first += linesPerPage) {
      if (!pages.last().rows.isEmpty()) startPage();
      QList<QStringList> share;
      for (const QStringList &cell : lines)
        share.append(cell.mid(first, linesPerPage));
      const double shareHeight = measureRowHeight(share, fontSize, layout);
      pages.last().rows.append(PlacedRow{row, share, shareHeight, fontSize, shaded, first > 0});
      // After the last part this is the height already taken on its page, so the next row can
      // follow below it.
      used = shareHeight;
    }
  }
  // If the summary does not fit below the last row, it gets a page without rows; drawPage() then
  // uses its fixed position. An export without trips stays on its single page.
  if (used + kSummaryHeight > kRowsHeight && !pages.last().rows.isEmpty()) pages.append(Page{});
  pages.last().showsSummary = true;
  return pages;
}

// Returns an empty array when the buffer, the painter or a new page fails, and
// DrivingLogExportFlow shows its alert for that. Layout is complete before drawing starts because
// the footer of the first page already needs the page count.
QByteArray generate(const DrivingLogExportData &data, const std::function<QDateTime()> &now,
                    const QTimeZone &zone) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly)) return {};
  QList<Row> rows;
  for (const Trip &trip : data.trips)
    rows.append(makeRow(trip, zone));
  const CellLayout layout = CellLayout::standard();
  const QList<Page> pages = paginate(rows, layout);
  const Totals totals = totalsOf(rows);
  {
    // The inner scope ends writer and painter before the buffer is closed and its bytes are
    // returned. The painter is declared after the writer, so on an early return it is destroyed
    // first, while its device still exists.
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    // Without page margins the origin is the corner of the sheet, so the fixed coordinates contain
    // the margin themselves: A4 landscape is 842 points wide, and 842 - 814 leaves 28 on the
    // right.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    writer.setTitle(QStringLiteral("Fahrtenbuch ") + vehicleText(data.request.vehicle));
    writer.setCreator(QStringLiteral("TELMOKAR Dovid"));
    QPainter painter;
    if (!painter.begin(&writer)) return {};
    painter.setRenderHint(QPainter::Antialiasing);
    for (qsizetype i = 0; i < pages.size(); ++i) {
      // The writer begins on its first page by itself, so only later pages are requested.
      if (i > 0 && !writer.newPage()) return {};
      drawPage(painter, pages.at(i), data, totals, int(i + 1), int(pages.size()), now(), zone,
               layout);
    }
    if (!painter.end()) return {};
  }
  buffer.close();
  return bytes;
}

// Builds the name from the plate, or from the vehicle's name if there is no plate, and the two
// days. The plate "B-AB 123" gives "Fahrtenbuch_B-AB-123_", then both days as yyyy-MM-dd.
QString fileName(const DrivingLogExportRequest &request) {
  QString base = request.vehicle.licensePlate.trimmed();
  if (base.isEmpty()) base = request.vehicle.name;
  static const QRegularExpression separators(QStringLiteral("[/\\\\:*?\"<>| ]"));
  // Splits at spaces and at characters that file systems may refuse. Empty parts are dropped, so
  // "A / B" becomes "A-B" and not "A---B".
  const QString joined = base.split(separators, Qt::SkipEmptyParts).join(QLatin1Char('-'));
  const QString format = QStringLiteral("yyyy-MM-dd");
  const QLocale posix = QLocale::c();
  return QStringLiteral("Fahrtenbuch_") + joined + QLatin1Char('_') +
         posix.toString(request.from, format) + QLatin1Char('_') +
         posix.toString(request.to, format) + QStringLiteral(".pdf");
}

} // namespace DrivingLogPDFGenerator
