// Reads, decodes, tokenizes and checks a 100 000-row vehicle file of all 25 columns (with
// 1 000 plates that exist already) and times it against Python's csv module reading the same
// file, in the same run, so the ratio holds on a noisy machine. The parse is checked first, so
// a faster but wrong reader cannot pass.
#include "dovid/importexport/csvfile.h"
#include "dovid/importexport/csvtokenizer.h"
#include "dovid/importexport/vehiclecsv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kExisting = 1000;
constexpr int kRounds = 5;

QString plate(int i) {
  return QStringLiteral("M-TK %1").arg(10000 + i);
}

QByteArray makeFile() {
  QStringList titles;
  for (const VehicleCSVField field : vehiclecsvfield::allFields())
    titles << vehiclecsvfield::header(field);
  QString text = QChar(0xFEFF) + titles.join(QLatin1Char(';')) + QStringLiteral("\r\n");
  const char *makes[] = {"Volkswagen", "Mercedes-Benz", "Ford", "Opel", "Škoda"};
  for (int i = 0; i < kRows; ++i) {
    const QStringList cells{i % 50 ? QStringLiteral("Transporter %1").arg(i)
                                   : QStringLiteral("\"Müller; Söhne %1\"").arg(i),
                            plate(i),
                            QStringLiteral("%1").arg(20000 + i * 7),
                            QString::fromUtf8(makes[i % 5]),
                            QStringLiteral("Crafter"),
                            QString::number(2016 + i % 9),
                            i % 4 ? QStringLiteral("Diesel") : QStringLiteral("Elektro"),
                            QStringLiteral("Automatik"),
                            QString::number(100 + i % 60),
                            i % 3 ? QStringLiteral("Leasing") : QStringLiteral("Eigentum"),
                            QStringLiteral("Autohaus Müller GmbH"),
                            QStringLiteral("12"),
                            QStringLiteral("30.000"),
                            QStringLiteral("14.01.2025"),
                            QStringLiteral("40000"),
                            QStringLiteral("02.05.2024"),
                            QStringLiteral("30000"),
                            QStringLiteral("02.05.2026"),
                            i % 7 ? QString() : QStringLiteral("2026-04-20"),
                            QStringLiteral("01.01.2023"),
                            QStringLiteral("31.12.2026"),
                            QStringLiteral("1000"),
                            QStringLiteral("90000"),
                            QStringLiteral("fuhrpark@musterbau.example"),
                            QString()};
    text += cells.join(QLatin1Char(';')) + QStringLiteral("\r\n");
  }
  return text.toUtf8();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QByteArray bytes = makeFile();
  QTemporaryFile file;
  if (!file.open() || file.write(bytes) != bytes.size() || !file.flush()) {
    std::fprintf(stderr, "csv-import: cannot write the file\n");
    return 1;
  }
  QSet<QString> existing;
  for (int i = 0; i < kExisting; ++i)
    existing.insert(VehicleCSVParser::plateKey(plate(i * 100)));

  // The result must be the expected one: every row read, the existing plates flagged.
  {
    const CSVFileText read = readCSVFile(file.fileName());
    const VehicleCSVParser::Result result =
        read.text ? VehicleCSVParser::parse(*read.text, existing) : VehicleCSVParser::Result{};
    qsizetype faulty = 0;
    for (const VehicleCSVRow &row : result.rows)
      if (!row.isValid()) ++faulty;
    if (result.rows.size() != kRows || result.recognizedColumns.size() != 25 ||
        faulty != kExisting || result.rows[50].name != QStringLiteral("Müller; Söhne 50") ||
        result.rows[7].payload.value(QStringLiteral("service_interval_mileage")).toInteger() !=
            30000) {
      std::fprintf(stderr, "csv-import: the parse is not what the file holds\n");
      return 1;
    }
  }

  std::vector<double> ours;
  for (int round = 0; round < kRounds; ++round) {
    QElapsedTimer timer;
    timer.start();
    const CSVFileText read = readCSVFile(file.fileName());
    const VehicleCSVParser::Result result = VehicleCSVParser::parse(*read.text, existing);
    ours.push_back(timer.nsecsElapsed() / 1e6);
    if (result.rows.size() != kRows) return 1;
  }

  const QString script = QStringLiteral(
      "import csv, sys, time\n"
      "path = sys.argv[1]\n"
      "times = []\n"
      "for _ in range(int(sys.argv[2])):\n"
      "    t = time.perf_counter()\n"
      "    rows = list(csv.reader(open(path, encoding='utf-8-sig', newline=''), delimiter=';'))\n"
      "    times.append((time.perf_counter() - t) * 1000)\n"
      "    assert len(rows) == int(sys.argv[3]) + 1\n"
      "times.sort(); print(times[len(times) // 2])\n");
  QProcess python;
  python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, file.fileName(),
                                           QString::number(kRounds), QString::number(kRows)});
  if (!python.waitForFinished(600000) || python.exitCode() != 0) {
    std::fprintf(stderr, "csv-import: python3 failed: %s\n",
                 python.readAllStandardError().constData());
    return 1;
  }
  bool ok = false;
  const double theirs = python.readAllStandardOutput().trimmed().toDouble(&ok);
  if (!ok || theirs <= 0) {
    std::fprintf(stderr, "csv-import: no figure from python3\n");
    return 1;
  }

  const double mine = median(ours);
  std::printf("file: %d rows of 25 columns, %lld bytes, %d existing plates, median of %d rounds\n",
              kRows, static_cast<long long>(bytes.size()), kExisting, kRounds);
  std::printf("read, decode, splitCSVRecords, VehicleCSVParser::parse: %.1f ms\n", mine);
  std::printf("python csv.reader:                                      %.1f ms\n", theirs);
  std::printf("ratio: python csv time / our time (ours also validates every row)\n");
  std::printf("csv-import: %.1fx python csv (target >= 3x)\n", theirs / mine);
  return 0;
}
