// The driver's logbook PDF: what a reader finds in the produced document (read back with the
// PDF reader), the row texts, the pagination and the proposed file name.
#include "dovid/importexport/drivinglogpdfgenerator.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QtTest>

using namespace DrivingLogPDFGenerator;

namespace {

// Passed explicitly to the generator and the text helpers, so expected clock times do not follow
// the zone of the machine running the tests. In May and June this zone is two hours ahead of UTC.
const QTimeZone berlin("Europe/Berlin");

// The id matches the vehicleID that trip() sets. Both texts can be replaced, which the cases with
// a blank plate need.
Vehicle vehicle(const QString &name = QStringLiteral("Passat Variant"),
                const QString &plate = QStringLiteral("M-AB 123")) {
  Vehicle v;
  v.id = 4;
  v.name = name;
  v.licensePlate = plate;
  return v;
}

// The day serves both as the trip's id and as its day in May 2024, so it has to stay within 1 to
// 31. An empty purpose leaves the field at Trip's own default instead of storing an empty text.
// Stopover and endLocation are left unset too; cases that need them set them afterwards.
Trip trip(int day, qint64 start, std::optional<qint64> end, const QString &purpose = {},
          const QString &from = QStringLiteral("München"),
          const QString &to = QStringLiteral("Augsburg")) {
  Trip t;
  t.id = day;
  t.vehicleID = 4;
  t.driverName = QStringLiteral("Anna Schmidt");
  t.startMileage = start;
  t.endMileage = end;
  t.startLocation = from;
  t.destination = to;
  if (!purpose.isEmpty()) t.purpose = purpose;
  t.tripPurpose = QStringLiteral("Kundentermin");
  t.passengers = 1;
  // Padding to two digits keeps the stamp well formed: day 7 gives "2024-05-07 08:15:00".
  t.startedAt = QStringLiteral("2024-05-%1 08:15:00").arg(day, 2, 10, QLatin1Char('0'));
  t.finishedAt = QStringLiteral("2024-05-%1 09:40:00").arg(day, 2, 10, QLatin1Char('0'));
  return t;
}

// The period is May 2024 whatever the trips hold; nothing is filtered here, so every trip passed
// in reaches the generator.
DrivingLogExportData exportOf(QList<Trip> trips, Vehicle v = vehicle()) {
  return DrivingLogExportData{{std::move(v), QDate(2024, 5, 1), QDate(2024, 5, 31)},
                              std::move(trips)};
}

// Handed to generate() as a function in place of the real clock, which makes the "Erstellt am"
// line in the footer predictable.
QDateTime fixedNow() {
  return QDateTime(QDate(2024, 6, 3), QTime(15, 40), berlin);
}

// The document read back: one text per page, its page sizes and the title.
struct ReadBack {
  // The three lists run in parallel: the same index in each belongs to the same page.
  QStringList pages;
  QList<QSizeF> sizes;
  QList<QRectF> textBounds;
  QString title;
  // The joining blank keeps the last word of one page from merging with the first word of the
  // next.
  QString all() const { return pages.join(QLatin1Char(' ')); }
};

// Bytes that do not load give an empty result, so a test should check the page count before it
// reads a page. The buffer is declared before the document and is therefore destroyed after it,
// because the document reads from the device while its pages are queried.
ReadBack readBack(const QByteArray &pdf) {
  ReadBack result;
  QBuffer buffer;
  buffer.setData(pdf);
  buffer.open(QIODevice::ReadOnly);
  QPdfDocument document;
  document.load(&buffer);
  if (document.status() != QPdfDocument::Status::Ready) return result;
  result.title = document.metaData(QPdfDocument::MetaDataField::Title).toString();
  for (int page = 0; page < document.pageCount(); ++page) {
    const QPdfSelection selection = document.getAllText(page);
    // Line breaks inside a cell read as blanks.
    result.pages.append(selection.text().simplified());
    result.sizes.append(document.pagePointSize(page));
    result.textBounds.append(selection.boundingRectangle());
  }
  return result;
}

ReadBack generated(const DrivingLogExportData &data) {
  return readBack(generate(data, fixedNow, berlin));
}

// A layout for pagination cases: one line per '\n'-separated part, each line 1/8 of the font
// size high, so a row of n lines at 8 points is n + 8 points high.
CellLayout linesLayout() {
  // The wrapping ignores width and font size, so shrinking the font changes only a row's height
  // and never its number of lines. That keeps the expected page breaks computable by hand, without
  // real font metrics.
  CellLayout layout;
  layout.wrap = [](const QString &text, double, double) { return text.split(QLatin1Char('\n')); };
  layout.lineHeight = [](double fontSize) { return fontSize / 8; };
  return layout;
}

// Builds a row whose height is set by cell 6 alone, since the other eleven cells hold one line.
// The tag makes rows with the same line count differ, so a placed row can be traced to its source
// by value. The line labels, such as "r1l0" and "r1l1", show the order and any loss or repeat.
Row rowOfLines(int lines, int tag) {
  QStringList parts;
  for (int i = 0; i < lines; ++i)
    parts.append(QStringLiteral("r%1l%2").arg(tag).arg(i));
  Row row;
  row.cells = QStringList(12, QStringLiteral("x"));
  row.cells[6] = parts.join(QLatin1Char('\n'));
  return row;
}

} // namespace

// Works at two levels. Document cases build trips, run generate() with the fixed clock and zone,
// and search the text that the PDF reader returns. The others call single steps such as makeRow(),
// paginate() or fileName() and compare exact values. A slot with a _data partner runs once for
// each row that the partner adds.
class DrivingLogPDFTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Runs once before the other slots and points the standard paths at test locations, away from
  // the user's own folders.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // Gives each trip a start and a destination found nowhere else, so counting them shows that no
  // row is lost or drawn twice at a page break.
  void everyTripIsInTheDocumentAcrossPages() {
    QList<Trip> trips;
    for (int i = 0; i < 45; ++i) {
      // The days run from 1 to 28 and then start again, so they stay valid for May. Trip 44 runs
      // from 14400 to 14481, so no trip reaches the start of the next one at 100 km steps.
      Trip t = trip(1 + i % 28, 10000 + i * 100, 10000 + i * 100 + 37 + i,
                    i % 2 ? QStringLiteral("Dienstfahrt") : QStringLiteral("Privatfahrt"),
                    QStringLiteral("Startort%1").arg(i, 2, 10, QLatin1Char('0')),
                    QStringLiteral("Zielort%1").arg(i, 2, 10, QLatin1Char('0')));
      trips.append(t);
    }
    const ReadBack pdf = generated(exportOf(trips));
    QVERIFY(pdf.pages.size() > 1);
    const QString all = pdf.all();
    for (int i = 0; i < 45; ++i) {
      // Two digits for every number keep one name from being the beginning of another: "Startort1"
      // would also be counted inside "Startort10".
      const QString number = QString::number(i).rightJustified(2, QLatin1Char('0'));
      QCOMPARE(all.count(QStringLiteral("Startort") + number), 1);
      QCOMPARE(all.count(QStringLiteral("Zielort") + number), 1);
      // Start and end mileage with German grouping.
      const QString start = QLocale(QLocale::German).toString(qint64(10000 + i * 100));
      QVERIFY2(all.contains(start), qPrintable(start));
    }
    QVERIFY(all.contains(QStringLiteral("01.05.2024")));
    QVERIFY(all.contains(QStringLiteral("28.05.2024")));
    for (qsizetype page = 0; page < pdf.pages.size(); ++page) {
      // A4 landscape in points; toSize() rounds any fractions away before the comparison.
      QCOMPARE(pdf.sizes.at(page).toSize(), QSize(842, 595));
      const QString text = pdf.pages.at(page);
      // Header, table header and footer on every page.
      QVERIFY(text.contains(QStringLiteral("Fahrtenbuch")));
      QVERIFY(text.contains(QStringLiteral("Passat Variant · Kennzeichen M-AB 123")));
      QVERIFY(text.contains(QStringLiteral("01.05.2024 – 31.05.2024")));
      QVERIFY(text.contains(QStringLiteral("Erstellt am 03.06.2024, 15:40")));
      QVERIFY(text.contains(QStringLiteral("Tatsächlicher Endort")));
      QVERIFY(text.contains(QStringLiteral("Seite %1 von %2").arg(page + 1).arg(pdf.pages.size())));
      QVERIFY(text.contains(QStringLiteral("Automatisch erzeugte Fahrtenübersicht")));
    }
    // The totals stand once, on the last page.
    QCOMPARE(all.count(QStringLiteral("SUMMEN")), 1);
    QVERIFY(pdf.pages.last().contains(QStringLiteral("SUMMEN")));
    QCOMPARE(pdf.title, QStringLiteral("Fahrtenbuch Passat Variant · Kennzeichen M-AB 123"));
  }

  void totals_data() {
    QTest::addColumn<QList<Trip>>("trips");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("showsOther");
    // The distances are 12, 1250 and 120 km, which add up to 1382. The purpose is matched
    // regardless of case, so "PRIVAT" counts as private, while "Arbeitsweg" falls under the other
    // kilometres.
    QTest::newRow("business, private and other")
        << QList<Trip>{trip(2, 1000, 1012, QStringLiteral("Dienstfahrt")),
                       trip(3, 1012, 2262, QStringLiteral("PRIVAT")),
                       trip(4, 2262, 2382, QStringLiteral("Arbeitsweg"))}
        << QStringList{QStringLiteral("Gesamtkilometer"),    QStringLiteral("1.382 km"),
                       QStringLiteral("Dienstkilometer"),    QStringLiteral("12 km"),
                       QStringLiteral("Privatkilometer"),    QStringLiteral("1.250 km"),
                       QStringLiteral("Sonstige Kilometer"), QStringLiteral("120 km")}
        << true;
    // A missing end and an end below the start both count as 0 km, so 1040 to 900 does not take
    // 140 off the total. Only the line for other kilometres disappears at zero; the private line
    // stays with "0 km".
    QTest::newRow("other trips of 0 km leave out their line")
        << QList<Trip>{trip(2, 1000, 1040, QStringLiteral("Dienstfahrt")),
                       trip(3, 1040, std::nullopt, QStringLiteral("Arbeitsweg")),
                       trip(4, 1040, 900)}
        << QStringList{QStringLiteral("Gesamtkilometer"), QStringLiteral("40 km"),
                       QStringLiteral("Privatkilometer"), QStringLiteral("0 km")}
        << false;
  }

  void totals() {
    QFETCH(QList<Trip>, trips);
    QFETCH(QStringList, expected);
    QFETCH(bool, showsOther);
    const QString text = generated(exportOf(trips)).all();
    for (const QString &part : expected)
      QVERIFY2(text.contains(part), qPrintable(part));
    // Checked in both directions: the line has to be there in the first case and must be absent in
    // the second.
    QCOMPARE(text.contains(QStringLiteral("Sonstige Kilometer")), showsOther);
  }

  void umlautsAndTypographicCharactersSurvive() {
    Trip t = trip(7, 5000, 5042, QStringLiteral("Dienstfahrt"),
                  QStringLiteral("Köln-Mülheim, Straßburger Platz"), QStringLiteral("Düsseldorf"));
    t.driverName = QStringLiteral("Jürgen Weiß");
    // The stopover has no column of its own. It is expected in brackets behind the destination, as
    // "Düsseldorf (über Neuss)".
    t.stopover = QStringLiteral("Neuss");
    t.endLocation = QStringLiteral("Düren");
    t.tripPurpose = QStringLiteral("Übergabe „Prüfbericht“");
    const QString text = generated(exportOf({t})).all();
    for (const QString &part :
         {QStringLiteral("Jürgen Weiß"), QStringLiteral("Köln-Mülheim,"),
          QStringLiteral("Straßburger"), QStringLiteral("Düsseldorf (über Neuss)"),
          QStringLiteral("Düren"), QStringLiteral("„Prüfbericht“"),
          QStringLiteral("Tatsächlicher Endort"), QStringLiteral("07.05.2024"),
          QStringLiteral("08:15"), QStringLiteral("09:40")})
      QVERIFY2(text.contains(part), qPrintable(part));
  }

  // Without trips the document still has one page, with a notice in place of rows. The three "0
  // km" are the total, business and private lines.
  void anEmptyPeriodGivesOnePageWithZeroTotals() {
    const ReadBack pdf = generated(exportOf({}));
    QCOMPARE(pdf.pages.size(), 1);
    const QString text = pdf.pages.first();
    QVERIFY(text.contains(
        QStringLiteral("Im gewählten Zeitraum liegen keine abgeschlossenen Fahrten vor.")));
    QVERIFY(text.contains(QStringLiteral("Seite 1 von 1")));
    QCOMPARE(text.count(QStringLiteral("0 km")), 3);
    QVERIFY(!text.contains(QStringLiteral("Sonstige Kilometer")));
  }

  void longTextsAreWrappedNotCut() {
    // Long enough to wrap in its cell, too short to need a smaller font.
    QStringList words;
    for (int i = 0; i < 14; ++i)
      words.append(QStringLiteral("Wort%1").arg(i));
    // The words go in as the start location. They are looked up one by one below, because a
    // wrapped cell may break between any two of them.
    Trip t = trip(9, 100, 180, QStringLiteral("Dienstfahrt"), words.join(QLatin1Char(' ')));
    const QString text = generated(exportOf({t})).all();
    for (const QString &word : words)
      QVERIFY2(text.contains(word), qPrintable(word));
  }

  // Covers the path where shrinking the font is not enough and a row is split. The small trips
  // before and after it show that the neighbours survive the split.
  void aRowTallerThanAPageContinuesOnTheNextPages() {
    // Thousands of words in one cell: too tall for a page even at the smallest font size.
    QStringList words;
    // Three digits for every number keep each word from being part of another, so a count of
    // exactly one rules out both a lost and a repeated word at a page break.
    for (int i = 0; i < 900; ++i)
      words.append(QStringLiteral("Abschnitt%1").arg(i, 3, 10, QLatin1Char('0')));
    Trip huge = trip(10, 100, 180, QStringLiteral("Dienstfahrt"), words.join(QLatin1Char(' ')));
    const QList<Trip> trips{
        trip(9, 0, 100, QStringLiteral("Privatfahrt"), QStringLiteral("Vorher")), huge,
        trip(11, 180, 200, QStringLiteral("Dienstfahrt"), QStringLiteral("Nachher"))};
    const ReadBack pdf = generated(exportOf(trips));
    QVERIFY(pdf.pages.size() >= 3);
    const QString all = pdf.all();
    for (const QString &word : words)
      QVERIFY2(all.count(word) == 1, qPrintable(word));
    QVERIFY(all.contains(QStringLiteral("Vorher")));
    QVERIFY(all.contains(QStringLiteral("Nachher")));
    // Nothing is drawn past the rows' area into the footer or off the page.
    for (qsizetype page = 0; page < pdf.pages.size(); ++page) {
      QVERIFY(pdf.pages.at(page).contains(
          QStringLiteral("Seite %1 von %2").arg(page + 1).arg(pdf.pages.size())));
      // 595 points is the height of the landscape page.
      QVERIFY2(pdf.textBounds.at(page).bottom() <= 595, qPrintable(QString::number(page)));
    }
    // The text bounds above include the footer, so they cannot show whether the rows kept to their
    // own area. Paginating the same trips with the real layout allows the row heights to be added
    // up instead.
    const QList<Page> pages =
        paginate({makeRow(trips[0], berlin), makeRow(huge, berlin), makeRow(trips[2], berlin)},
                 CellLayout::standard());
    for (const Page &page : pages) {
      double used = 0;
      for (const PlacedRow &row : page.rows)
        used += row.height;
      QVERIFY(used <= kRowsHeight);
    }
  }

  // A trailing "/" in the expected pages stands for a last page that has no rows and carries only
  // the summary. Row heights follow linesLayout(): the number of lines plus 8 at the full size of
  // 8 points.
  void pagination_data() {
    QTest::addColumn<QList<int>>("lineCounts");
    QTest::addColumn<QString>("expectedPages"); // row indices per page, pages split by "/"
    QTest::addColumn<double>("lastFontSize");
    QTest::newRow("no rows") << QList<int>{} << QString() << 8.0;
    // The heights are 311 and 108 points, 419 together. This still fits, but leaves no room for
    // the summary, which moves to a second page.
    QTest::newRow("rows fill the page exactly") << QList<int>{303, 100} << "0,1/" << 8.0;
    // 312 and 108 make 420, so with the case above the rows' area is pinned to at least 419 and
    // less than 420 points.
    QTest::newRow("one point more opens a page") << QList<int>{304, 100} << "0/1" << 8.0;
    // A height of 327 leaves just enough room for the summary; the next case, at 328, does not.
    QTest::newRow("summary fits below") << QList<int>{319} << "0" << 8.0;
    QTest::newRow("summary on a page of its own") << QList<int>{320} << "0/" << 8.0;
    // At 7 points the 500 lines alone would take 437.5 points, more than the page offers. At 6.5
    // they take 406.25, and the row fits with its padding. The summary then needs another page.
    QTest::newRow("a tall row is drawn smaller") << QList<int>{500} << "0/" << 6.5;
    // The tall row does not start in the space left below row 0 but on a fresh page. Its remainder
    // shares the third page with row 2, which is back at 8 points, so a reduced size applies to
    // one row only.
    QTest::newRow("a row too tall at 5 points continues")
        << QList<int>{10, 1000, 10} << "0/1/1,2" << 8.0;
    // At 5 points a line is 0.625 high, so a page takes some 650 lines and 2000 lines need four
    // pages. The last piece keeps the reduced size.
    QTest::newRow("continued row after a full page") << QList<int>{2000} << "0/0/0/0" << 5.0;
  }

  // Rebuilds the page pattern from the result and compares it with the expected one. It also
  // checks each placed row's height and shading, and finally that the collected lines equal the
  // input.
  void pagination() {
    QFETCH(QList<int>, lineCounts);
    QFETCH(QString, expectedPages);
    QFETCH(double, lastFontSize);
    QList<Row> rows;
    for (qsizetype i = 0; i < lineCounts.size(); ++i)
      rows.append(rowOfLines(lineCounts.at(i), int(i)));
    const CellLayout layout = linesLayout();
    const QList<Page> pages = paginate(rows, layout);

    QStringList shape;
    // One list for each source row, filled across pages, so the pieces of a split row come
    // together again in drawing order.
    QList<QStringList> drawnLines(rows.size());
    for (qsizetype p = 0; p < pages.size(); ++p) {
      QCOMPARE(pages.at(p).showsSummary, p == pages.size() - 1);
      QStringList indices;
      double used = 0;
      for (const PlacedRow &placed : pages.at(p).rows) {
        // A placed row carries its whole source row even when it shows only a part of it, so it is
        // found by value. This relies on the tags from rowOfLines().
        const int index = rows.indexOf(placed.row) >= 0 ? int(rows.indexOf(placed.row)) : -1;
        QVERIFY(index >= 0);
        indices.append(QString::number(index));
        // Shading follows the row's index in the whole list, not its place on the page. A row
        // split over two pages therefore keeps its shade on both.
        QCOMPARE(placed.isShaded, index % 2 == 1);
        // The stored height has to match the lines really placed at the chosen font size,
        // otherwise the sum below would prove nothing about the drawing.
        QCOMPARE(placed.height, measureRowHeight(placed.cellLines, placed.fontSize, layout));
        used += placed.height;
        drawnLines[index] += placed.cellLines.at(6);
      }
      QVERIFY2(used <= kRowsHeight, qPrintable(QString::number(used)));
      shape.append(indices.join(QLatin1Char(',')));
    }
    QCOMPARE(shape.join(QLatin1Char('/')), expectedPages);
    // Every line of every row is drawn exactly once, in order.
    for (qsizetype i = 0; i < rows.size(); ++i)
      QCOMPARE(drawnLines.at(i), rows.at(i).cells.at(6).split(QLatin1Char('\n')));
    // The last page may carry only the summary; the last row then stands on the page before it.
    // That page exists whenever there is at least one row.
    if (!rows.isEmpty())
      QCOMPARE(pages.last().rows.isEmpty() ? pages.at(pages.size() - 2).rows.last().fontSize
                                           : pages.last().rows.last().fontSize,
               lastFontSize);
  }

  void rowTexts_data() {
    QTest::addColumn<Trip>("trip");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("category");

    // The blanks around the purpose are expected to be trimmed. The distance cell is 12420 − 12345
    // = 75.
    Trip plain = trip(1, 12345, 12420, QStringLiteral(" Dienstfahrt "));
    // Shows that the passenger count stays "1200" without grouping, while the mileages read
    // "12.345" and "12.420".
    plain.passengers = 1200;
    QTest::newRow("complete trip")
        << plain << QStringList{"01.05.2024", "Anna Schmidt", "08:15\n09:40", "12.345",
                                "12.420",     "75",           "München",      "Augsburg",
                                "–",          "Dienstfahrt",  "Kundentermin", "1200"}
        << int(Category::business);

    // Without an end mileage the end cell repeats the start, 500, and the distance is 0.
    Trip noEnd = trip(2, 500, std::nullopt, QStringLiteral("Privatfahrt"));
    noEnd.finishedAt.reset();
    // A bare day is not read as a point in time: the date cell shows the text unchanged and the
    // time becomes a dash.
    noEnd.startedAt = QStringLiteral("2024-05-01");
    noEnd.driverName = QStringLiteral("  ");
    // With only a stopover the cell reads "– (über Köln)", so the dash stands for the missing
    // destination and the stopover is still shown.
    noEnd.destination.reset();
    noEnd.stopover = QStringLiteral(" Köln ");
    // A text made only of white space, line breaks included, counts as missing and becomes a dash.
    noEnd.tripPurpose = QStringLiteral("\n");
    QTest::newRow("no end, bare day, stopover without destination")
        << noEnd << QStringList{"2024-05-01",    "–", "–\n–",        "500", "500", "0", "München",
                                "– (über Köln)", "–", "Privatfahrt", "–",   "1"}
        << int(Category::privateTrip);

    // The end of 850 is printed as recorded, although it lies below the start; only the distance
    // is held at 0.
    Trip backwards = trip(3, 900, 850, QStringLiteral("Arbeitsweg"));
    // The service's ISO form with six fraction digits and an offset.
    backwards.startedAt = QStringLiteral("2024-05-03T06:15:30.123456Z");
    // This offset already matches Berlin summer time, so 08:40 stays, while the start at 06:15:30
    // UTC moves to 08:15.
    backwards.finishedAt = QStringLiteral("2024-05-03T08:40:00+02:00");
    backwards.endLocation = QStringLiteral(" Ingolstadt ");
    QTest::newRow("end below start, ISO times")
        << backwards << QStringList{"03.05.2024", "Anna Schmidt", "08:15\n08:40",
                                    "900",        "850",          "0",
                                    "München",    "Augsburg",     "Ingolstadt",
                                    "Arbeitsweg", "Kundentermin", "1"}
        << int(Category::other);
  }

  void rowTexts() {
    QFETCH(Trip, trip);
    QFETCH(QStringList, cells);
    QFETCH(int, category);
    const Row row = makeRow(trip, berlin);
    QCOMPARE(row.cells, cells);
    QCOMPARE(int(row.category), category);
  }

  // Matching ignores case and looks at parts of the text. Private is decided before business,
  // which settles "Dienst/Privat", and a text naming neither is other.
  void categories_data() {
    QTest::addColumn<QString>("purpose");
    QTest::addColumn<int>("category");
    QTest::newRow("Privatfahrt") << "Privatfahrt" << int(Category::privateTrip);
    QTest::newRow("PRIVAT") << "PRIVAT" << int(Category::privateTrip);
    QTest::newRow("Dienstfahrt") << "Dienstfahrt" << int(Category::business);
    QTest::newRow("private wins over business") << "Dienst/Privat" << int(Category::privateTrip);
    QTest::newRow("Arbeitsweg") << "Arbeitsweg" << int(Category::other);
    QTest::newRow("blank") << "  " << int(Category::other);
  }

  void categories() {
    QFETCH(QString, purpose);
    QFETCH(int, category);
    QCOMPARE(int(categoryOf(purpose)), category);
    // A missing purpose is treated like a blank one.
    QCOMPARE(int(categoryOf(std::nullopt)), int(Category::other));
  }

  // Adds 12, 0 and 1250 km. The open trip and the one from 1362 down to 1000 contribute nothing,
  // so the sum is 1262 and not lowered by 362.
  void totalKilometers() {
    const DrivingLogExportData data =
        exportOf({trip(1, 100, 112), trip(2, 112, 112), trip(3, 112, 1362),
                  trip(4, 1362, std::nullopt), trip(5, 1362, 1000)});
    QCOMPARE(data.totalKilometers(), 1262);
  }

  // The name is built from the plate, or from the vehicle's name if the plate is blank, followed
  // by both dates. Blanks and characters forbidden in file names become hyphens, with runs merged
  // and hyphens at the ends dropped.
  void fileNames_data() {
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plate with blanks around") << " M-AB 123 "
                                              << "Passat"
                                              << "Fahrtenbuch_M-AB-123_2024-05-01_2024-05-31.pdf";
    // The blank, slash and blank in "7 / Pool" form one run and give a single hyphen.
    QTest::newRow("blank plate gives the name")
        << "  "
        << "Golf 7 / Pool"
        << "Fahrtenbuch_Golf-7-Pool_2024-05-01_2024-05-31.pdf";
    // The leading and trailing slashes leave no hyphen behind, so the plate part starts with A and
    // ends with J.
    QTest::newRow("every forbidden character")
        << "/A\\B:C*D?E\"F<G>H|I J/"
        << "x"
        << "Fahrtenbuch_A-B-C-D-E-F-G-H-I-J_2024-05-01_2024-05-31.pdf";
    QTest::newRow("runs become one hyphen") << "M  //  AB"
                                            << "x"
                                            << "Fahrtenbuch_M-AB_2024-05-01_2024-05-31.pdf";
    // Dots are kept, but each slash turns into a hyphen. The result holds no separator and stays a
    // single file name.
    QTest::newRow("no folder can be named")
        << "../../etc/passwd"
        << "x"
        << "Fahrtenbuch_..-..-etc-passwd_2024-05-01_2024-05-31.pdf";
    QTest::newRow("umlauts stay") << "Ö-ÄÜ 9"
                                  << "x"
                                  << "Fahrtenbuch_Ö-ÄÜ-9_2024-05-01_2024-05-31.pdf";
  }

  void fileNames() {
    QFETCH(QString, plate);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(fileName({vehicle(name, plate), QDate(2024, 5, 1), QDate(2024, 5, 31)}), expected);
  }

  // A plate of blanks drops the whole "Kennzeichen" part, both in the title and on the pages.
  void vehicleTextWithoutPlateIsTheName() {
    const DrivingLogExportData data =
        exportOf({trip(1, 1, 2)}, vehicle(QStringLiteral("Golf 7 / Pool"), QStringLiteral("  ")));
    const ReadBack pdf = generated(data);
    QCOMPARE(pdf.title, QStringLiteral("Fahrtenbuch Golf 7 / Pool"));
    QVERIFY(!pdf.all().contains(QStringLiteral("Kennzeichen")));
  }

  void numbersAndDates() {
    QCOMPARE(numberText(12345), QStringLiteral("12.345"));
    QCOMPARE(numberText(999), QStringLiteral("999"));
    QCOMPARE(dateTimeText(fixedNow(), berlin), QStringLiteral("03.06.2024, 15:40"));
    QCOMPARE(timeText(QStringLiteral("2024-05-01 23:59:00"), berlin), QStringLiteral("23:59"));
    // Text that is not a time gives the same dash as a missing value instead of an error.
    QCOMPARE(timeText(QStringLiteral("gestern"), berlin), QStringLiteral("–"));
  }
};

// The test class is declared in this source file, so its generated meta-object code has to be
// included below; without it the slots could not be found.
QTEST_MAIN(DrivingLogPDFTest)
#include "tst_drivinglogpdf.moc"
