#pragma once

#include "dovid/importexport/drivinglogexport.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <functional>
#include <optional>

// The driver's logbook of one vehicle and period as a PDF on landscape A4 pages (842 × 595
// points): one table row per trip, the kilometre totals by kind of trip, and header and footer
// on every page. Pure: reads no settings, sends nothing, writes no files.
namespace DrivingLogPDFGenerator {

// Page geometry in points, origin at the top left corner.
inline constexpr double kPageWidth = 842;
inline constexpr double kPageHeight = 595;
inline constexpr double kMargin = 28;
inline constexpr double kTableWidth = 786;
inline constexpr double kRowsTop = 124;
inline constexpr double kRowsHeight = 419;
inline constexpr double kSummaryHeight = 92;
inline constexpr double kCellPadding = 4;
inline constexpr double kLargestFontSize = 8;
inline constexpr double kSmallestFontSize = 5;

struct Column {
  QString title;
  double width = 0;
  bool alignsRight = false;
};

// The twelve columns of the table in their order; the widths add up to 786.
const QList<Column> &columns();

enum class Category { business, privateTrip, other };

struct Row {
  QStringList cells; // exactly one text per column
  qint64 kilometers = 0;
  Category category = Category::other;

  bool operator==(const Row &) const = default;
};

// A row (or, for a row that no page can hold, one page's share of it) as it is drawn:
// the lines of each cell, its height and font size.
struct PlacedRow {
  Row row;
  QList<QStringList> cellLines;
  double height = 0;
  double fontSize = kLargestFontSize;
  bool isShaded = false;
  bool continuesRow = false; // a later share of a row that did not fit on one page
};

struct Page {
  QList<PlacedRow> rows;
  bool showsSummary = false;
};

// How cell texts break into lines: the lines of a text at a width and font size, and the height
// of one line at a font size. The standard layout measures the font the PDF draws with.
struct CellLayout {
  std::function<QStringList(const QString &text, double width, double fontSize)> wrap;
  std::function<double(double fontSize)> lineHeight;
  static CellLayout standard();
};

// The forms "yyyy-MM-dd HH:mm:ss" and ISO 8601 with or without fraction and offset; forms
// without an offset are local time in `zone`. A bare day or anything else is no date.
std::optional<QDateTime> parseTripDate(const QString &text, const QTimeZone &zone);
QString dateText(const QDateTime &moment, const QTimeZone &zone);            // "dd.MM.yyyy"
QString dayText(QDate day);                                                  // "dd.MM.yyyy"
QString timeText(const std::optional<QString> &text, const QTimeZone &zone); // "HH:mm" or "–"
QString dateTimeText(const QDateTime &moment, const QTimeZone &zone);        // "dd.MM.yyyy, HH:mm"
QString numberText(qint64 number);                                           // German grouping
// The name, then " · Kennzeichen " and the trimmed plate when there is one.
QString vehicleText(const Vehicle &vehicle);

Category categoryOf(const std::optional<QString> &purpose);
Row makeRow(const Trip &trip, const QTimeZone &zone);

// The tallest cell's laid-out height, rounded up to a whole point, plus the padding.
double measureRowHeight(const QList<QStringList> &cellLines, double fontSize,
                        const CellLayout &layout);
QList<QStringList> layOutCells(const Row &row, double fontSize, const CellLayout &layout);

// Puts the rows on pages. A row too tall for a page is drawn smaller, down to 5 points; one
// that is still too tall is continued over as many pages as it needs, so no text is lost.
// The last page shows the summary; it moves to a page of its own when too little room is left.
QList<Page> paginate(const QList<Row> &rows, const CellLayout &layout);

// The PDF, or empty bytes when no PDF could be written. `now` gives the creation time printed
// on every page; `zone` is the zone of the trip times.
QByteArray generate(const DrivingLogExportData &data,
                    const std::function<QDateTime()> &now = &QDateTime::currentDateTime,
                    const QTimeZone &zone = QTimeZone::systemTimeZone());

// "Fahrtenbuch_<plate>_<from>_<to>.pdf": the trimmed plate (else the name) with every run of
// / \ : * ? " < > | and blanks made one "-" and none at either end; days as "yyyy-MM-dd".
QString fileName(const DrivingLogExportRequest &request);

} // namespace DrivingLogPDFGenerator
