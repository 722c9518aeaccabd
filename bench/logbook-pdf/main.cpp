// The logbook of 2 000 trips: our generator against LibreOffice's headless conversion of the
// same table (as HTML), in one run. Not a test; run with scripts/bench logbook-pdf.
#include "dovid/importexport/drivinglogpdfgenerator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

namespace {

// Times the PDF generator on a made-up year of trips, then LibreOffice on the same rows. logbook
// fills the export data once; main hands it straight to the generator, while html turns it into a
// page that goes through a temporary folder to an outside process. The generator runs first, so a
// failure there ends the run before LibreOffice is looked for. A missing result on either side
// gives exit code 1.
constexpr int kTrips = 2000;

DrivingLogExportData logbook() {
  static const QStringList places{
      QStringLiteral("Betriebshof Moosach, Dachauer Straße 412, 80993 München"),
      QStringLiteral("Rathausplatz 1, 85521 Ottobrunn"),
      QStringLiteral("Nordallee 25, 85356 Flughafen"),
      QStringLiteral("Marienplatz 8, 80331 München"),
      QStringLiteral("Hauptstraße 3, 82319 Starnberg")};
  static const QStringList kinds{QStringLiteral("Dienstfahrt"), QStringLiteral("Privatfahrt"),
                                 QStringLiteral("Arbeitsweg")};
  DrivingLogExportData data;
  data.request.vehicle.name = QStringLiteral("Volkswagen Crafter");
  data.request.vehicle.licensePlate = QStringLiteral("M-TK 1001");
  data.request.from = QDate(2026, 1, 1);
  data.request.to = QDate(2026, 12, 31);
  qint64 mileage = 40000;
  const QDateTime first(QDate(2026, 1, 1), QTime(7, 0));
  for (int i = 0; i < kTrips; ++i) {
    Trip trip;
    trip.id = i + 1;
    trip.driverName = i % 3 ? QStringLiteral("Anna Müller") : QStringLiteral("Jonas Becker");
    trip.startMileage = mileage;
    // Each trip starts at the reading where the one before it ended and adds 5 to 94: trip 0 runs
    // from 40000 to 40005, trip 1 adds 5 + 37 and ends at 40047.
    mileage += 5 + (i * 37) % 90;
    trip.endMileage = mileage;
    // Start, stopover and destination use the offsets 0, 1 and 2 into five places, so they differ
    // within a trip.
    trip.startLocation = places.at(i % places.size());
    trip.destination = places.at((i + 2) % places.size());
    if (i % 7 == 0) trip.stopover = places.at((i + 1) % places.size());
    trip.purpose = kinds.at(i % kinds.size());
    trip.tripPurpose = QStringLiteral("Kundentermin und Materiallieferung");
    trip.passengers = i % 3;
    // A trip starts every four hours and lasts 60 to 100 minutes, so none overlap. The last one, i
    // = 1999, starts 7996 hours after the first, on 30 November, still inside the requested
    // period.
    const QDateTime start = first.addSecs(qint64(i) * 4 * 3600);
    trip.startedAt = start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    trip.finishedAt =
        start.addSecs(3600 + (i % 5) * 600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    trip.vehicleName = data.request.vehicle.name;
    trip.licensePlate = data.request.vehicle.licensePlate;
    data.trips.append(trip);
  }
  return data;
}

// The same table as an HTML page: the column titles and each row's cells.
QByteArray html(const DrivingLogExportData &data) {
  QString page;
  QTextStream out(&page);
  out << "<html><head><meta charset=\"utf-8\"><style>@page { size: A4 landscape; }"
         " table { border-collapse: collapse; font-size: 7pt; }"
         " td, th { border: 0.5pt solid #999; padding: 2pt; }</style></head><body>"
         "<h1>Fahrtenbuch</h1><table><tr>";
  for (const auto &column : DrivingLogPDFGenerator::columns())
    out << "<th>" << column.title.toHtmlEscaped() << "</th>";
  out << "</tr>";
  for (const Trip &trip : data.trips) {
    out << "<tr>";
    // The cells come from the generator's own makeRow, so both sides lay out the same text.
    for (const QString &cell :
         DrivingLogPDFGenerator::makeRow(trip, QTimeZone::systemTimeZone()).cells)
      out << "<td>" << cell.toHtmlEscaped() << "</td>";
    out << "</tr>";
  }
  out << "</table></body></html>";
  out.flush();
  return page.toUtf8();
}

} // namespace

int main(int argc, char **argv) {
  // Must be set before the application object exists, because that is when Qt picks its platform
  // plugin. A value already in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const DrivingLogExportData data = logbook();

  // Ours: the best of three.
  qint64 ours = std::numeric_limits<qint64>::max();
  qsizetype bytes = 0;
  for (int round = 0; round < 3; ++round) {
    QElapsedTimer timer;
    timer.start();
    bytes = DrivingLogPDFGenerator::generate(data).size();
    ours = std::min(ours, timer.elapsed());
  }
  std::printf("generator: %d trips, %lld bytes, %lld ms\n", kTrips, qint64(bytes), ours);
  if (bytes == 0) {
    std::printf("logbook-pdf: the generator made no PDF\n");
    return 1;
  }

  const QString office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
  if (office.isEmpty()) {
    std::printf("logbook-pdf: libreoffice not found (bench/logbook-pdf/setup installs it)\n");
    return 1;
  }
  QTemporaryDir dir;
  QFile table(dir.filePath(QStringLiteral("fahrtenbuch.html")));
  if (!table.open(QIODevice::WriteOnly) || table.write(html(data)) < 0) return 1;
  // Closing writes out what QFile still buffers, so the converter finds the whole page.
  table.close();
  // A profile inside the temporary folder keeps the conversion apart from the user's own
  // LibreOffice settings and from an instance that is already running.
  const QStringList arguments{QStringLiteral("-env:UserInstallation=file://") +
                                  dir.filePath(QStringLiteral("profile")),
                              QStringLiteral("--headless"),
                              QStringLiteral("--convert-to"),
                              QStringLiteral("pdf"),
                              QStringLiteral("--outdir"),
                              dir.path(),
                              table.fileName()};
  // A first start creates the profile; it is not counted.
  QProcess::execute(office, arguments);
  QElapsedTimer timer;
  timer.start();
  // The time spans the whole process, from start to exit, not just the conversion.
  const int exitCode = QProcess::execute(office, arguments);
  const qint64 theirs = timer.elapsed();
  if (exitCode != 0 || !QFile::exists(dir.filePath(QStringLiteral("fahrtenbuch.pdf")))) {
    std::printf("logbook-pdf: libreoffice made no PDF\n");
    return 1;
  }
  std::printf("libreoffice: %lld ms\n", theirs);
  // The divisor is at least 1 because elapsed counts whole milliseconds and can be 0. With 4000 ms
  // against 500 ms this prints 8.0x; the target is only printed and does not change the exit code.
  std::printf("logbook-pdf: %.1fx libreoffice (target >= 5x)\n",
              double(theirs) / double(std::max<qint64>(ours, 1)));
  return 0;
}
