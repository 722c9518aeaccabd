// Reads, decodes, tokenizes and checks a 100 000-row vehicle file of all 25 columns (with
// 1 000 plates that exist already) and times it against Python's csv module reading the same
// file, in the same run and round by round, so the ratio holds on a noisy machine. The parse is
// checked first, so a faster but wrong reader cannot pass: the expected rows and values, and
// every cell against what Python reads. Then a 5 000-row import runs through the import sheet
// against a local fake service, one row after another, and its pace is printed at the start and
// at the end of the run.
#include "accounts.h"
#include "bench/common/pythonpeer.h"
#include "dovid/importexport/csvfile.h"
#include "dovid/importexport/csvtokenizer.h"
#include "dovid/importexport/vehiclecsv.h"
#include "dovid/importexport/vehiclecsvimportview.h"
#include "fakeservice.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <optional>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kExisting = 1000;
constexpr int kRounds = 15; // timed rounds of each side, after one warm-up round
constexpr int kImportRows = 5000;
constexpr int kPaceRows = 500; // the rows whose pace is compared at the start and the end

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

// Python reads the file once per line it is sent, and answers the time it took; "digest"
// answers the row count and a SHA-256 over every cell instead.
const char *const kPythonScript = R"(import csv, hashlib, sys, time
path = sys.argv[1]
for command in sys.stdin:
    if command.strip() == 'digest':
        rows = list(csv.reader(open(path, encoding='utf-8-sig', newline=''), delimiter=';'))
        digest = hashlib.sha256()
        for row in rows:
            digest.update('\x1f'.join(row).encode('utf-8'))
            digest.update(b'\x1e')
        print(len(rows), digest.hexdigest(), flush=True)
        del rows
        continue
    t = time.perf_counter()
    rows = list(csv.reader(open(path, encoding='utf-8-sig', newline=''), delimiter=';'))
    ms = (time.perf_counter() - t) * 1000
    assert len(rows) == int(sys.argv[2]) + 1
    # Dropping the rows is not part of reading them, so it happens outside the timing.
    del rows
    print(ms, flush=True)
)";

class Python {
public:
  bool start(const QString &path) {
    m_process.start(
        QStringLiteral("python3"),
        {QStringLiteral("-c"), QString::fromUtf8(kPythonScript), path, QString::number(kRows)});
    return m_process.waitForStarted(30000);
  }
  QByteArray ask(const QByteArray &command) {
    m_process.write(command + '\n');
    while (!m_process.canReadLine())
      if (!m_process.waitForReadyRead(600000)) return {};
    return m_process.readLine().trimmed();
  }
  QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }
  ~Python() {
    m_process.closeWriteChannel();
    m_process.waitForFinished(30000);
  }

private:
  QProcess m_process;
};

// Our side of one round: read, decode, tokenize, check every row.
VehicleCSVParser::Result readAndParse(const QString &path, const QSet<QString> &existing) {
  CSVFileText read = readCSVFile(path);
  if (!read.utf8) return {};
  return VehicleCSVParser::parse(std::move(*read.utf8), existing);
}

// The same digest Python makes, over the records we cut.
QByteArray ourDigest(const QString &path, qsizetype *records) {
  CSVFileText read = readCSVFile(path);
  if (!read.utf8) return {};
  const CSVRecords split = CSVRecords::split(std::move(*read.utf8));
  QCryptographicHash digest(QCryptographicHash::Sha256);
  for (qsizetype index = 0; index < split.size(); ++index) {
    const std::span<const CSVCellSpan> record = split.record(index);
    for (size_t cell = 0; cell < record.size(); ++cell) {
      if (cell > 0) digest.addData(QByteArrayView("\x1f"));
      digest.addData(split.cell(record[cell]));
    }
    digest.addData(QByteArrayView("\x1e"));
  }
  *records = split.size();
  return digest.result().toHex();
}

struct ImportPace {
  double rowsPerSecond = 0;
  double firstRowMs = 0; // median time of a row among the first rows
  double lastRowMs = 0;  // and among the last
};

double medianMs(std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2] * 1000;
}

// A 5 000-row import through the sheet against a local fake service, one row after another: rows
// per second over the whole run, and the median time of a row among its first and its last
// rows. Each answered row changes its own row of the table, which marks the moment it is done.
std::optional<ImportPace> importThroughSheet(const QStringList &knownPlates) {
  QByteArray bytes = "Fahrzeugname;Kennzeichen;Kilometerstand;Hersteller;Baujahr\r\n";
  for (int i = 0; i < kImportRows; ++i)
    bytes += "Transporter " + QByteArray::number(i) + ";B-IM " + QByteArray::number(10000 + i) +
             ";" + QByteArray::number(1000 + i) + ";Volkswagen;2022\r\n";
  QTemporaryFile file;
  if (!file.open() || file.write(bytes) != bytes.size() || !file.flush()) return std::nullopt;

  QNetworkAccessManager network;
  VehicleCSVImportView sheet(
      knownPlates, []() -> QCoro::Task<> { co_return; }, network);
  sheet.show();
  sheet.loadFile(file.fileName());
  while (sheet.isReading())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  if (!sheet.result() || sheet.result()->rows.size() != kImportRows) return std::nullopt;

  QElapsedTimer clock;
  std::vector<double> doneAt;
  doneAt.reserve(kImportRows);
  QObject::connect(sheet.previewModel(), &QAbstractItemModel::dataChanged, &sheet,
                   [&] { doneAt.push_back(clock.nsecsElapsed() / 1e9); });
  clock.start();
  QCoro::waitFor(sheet.runImport());
  if (int(doneAt.size()) != kImportRows || sheet.createdCount() != kImportRows) {
    std::fprintf(stderr, "csv-import: the import run created %d of %d rows\n", sheet.createdCount(),
                 kImportRows);
    return std::nullopt;
  }
  // Each row's own time, from the answer of the row before to its own.
  std::vector<double> rowTimes(doneAt.size());
  std::adjacent_difference(doneAt.begin(), doneAt.end(), rowTimes.begin());
  return ImportPace{kImportRows / doneAt.back(),
                    medianMs({rowTimes.begin(), rowTimes.begin() + kPaceRows}),
                    medianMs({rowTimes.end() - kPaceRows, rowTimes.end()})};
}

void printPace(const char *service, const ImportPace &pace) {
  std::printf("import of %d rows, %s: %.0f rows/s; median row: %.2f ms in rows 1-%d, %.2f ms "
              "in rows %d-%d\n",
              kImportRows, service, pace.rowsPerSecond, pace.firstRowMs, kPaceRows, pace.lastRowMs,
              kImportRows - kPaceRows + 1, kImportRows);
}

// Twice: against the demo fleet of the fake service, which checks each plate against its fleet
// and stores the vehicle, and against a fake that answers every row at once, which leaves the
// transfer and the sheet's own work per row.
bool runImports() {
  {
    fake::Service service;
    if (!fake::serveDemoFleet(service)) return false;
    QStringList known;
    for (const QJsonValue &vehicle : service.state("vehicles").value("vehicles").toArray())
      known << vehicle[QStringLiteral("license_plate")].toString();
    const std::optional<ImportPace> pace = importThroughSheet(known);
    if (!pace) return false;
    printPace("demo fake service", *pace);
  }
  fake::Service service;
  if (!service.listen()) return false;
  qint64 nextId = 1;
  service.route("POST", QStringLiteral("/api/vehicles"), [&nextId](const fake::Request &) {
    return fake::Response::json(201, QJsonObject{{QStringLiteral("id"), nextId++}});
  });
  qputenv("TELMOKAR_API_BASE", service.baseUrl().toUtf8());
  qputenv("KD_API_KEY", "tk_web_bench");
  const std::optional<ImportPace> pace = importThroughSheet({});
  if (!pace) return false;
  printPace("fake answering at once", *pace);
  return true;
}

} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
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
    const VehicleCSVParser::Result result = readAndParse(file.fileName(), existing);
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

  Python python;
  if (!python.start(file.fileName())) {
    std::fprintf(stderr, "csv-import: python3 does not start\n");
    return 1;
  }
  // Every cell as Python's csv module reads it.
  {
    qsizetype records = 0;
    const QByteArray ours = ourDigest(file.fileName(), &records);
    const QByteArray theirs = python.ask("digest");
    if (theirs != QByteArray::number(records) + ' ' + ours || records != kRows + 1) {
      std::fprintf(stderr, "csv-import: the cells differ from Python's (%s)\n%s",
                   theirs.constData(), qPrintable(python.errors()));
      return 1;
    }
  }

  // Round by round, ours then Python's, so both see the same noise; the first round of each
  // warms up and is not counted.
  std::vector<double> ours;
  std::vector<double> theirs;
  for (int round = 0; round <= kRounds; ++round) {
    QElapsedTimer timer;
    timer.start();
    const VehicleCSVParser::Result result = readAndParse(file.fileName(), existing);
    const double mine = timer.nsecsElapsed() / 1e6;
    if (result.rows.size() != kRows) return 1;
    bool ok = false;
    const double python3 = python.ask("time").toDouble(&ok);
    if (!ok || python3 <= 0) {
      std::fprintf(stderr, "csv-import: no figure from python3\n%s", qPrintable(python.errors()));
      return 1;
    }
    if (round == 0) continue;
    ours.push_back(mine);
    theirs.push_back(python3);
  }

  if (!runImports()) {
    std::fprintf(stderr, "csv-import: the import run failed\n");
    return 1;
  }

  const bench::Spread mine = bench::spreadOf(ours);
  const bench::Spread peer = bench::spreadOf(theirs);
  std::printf("file: %d rows of 25 columns, %lld bytes, %d existing plates; %d rounds a side "
              "after a warm-up, interleaved\n",
              kRows, static_cast<long long>(bytes.size()), kExisting, kRounds);
  std::printf("read, decode, tokenize, check every row: min %.1f ms, median %.1f ms, max %.1f ms\n",
              mine.min, mine.median, mine.max);
  std::printf("python csv.reader:                      min %.1f ms, median %.1f ms, max %.1f ms\n",
              peer.min, peer.median, peer.max);
  std::printf("ratio: median python csv time / median our time (ours also validates every row)\n");
  std::printf("csv-import: %.1fx python csv (target >= 3x)\n", peer.median / mine.median);
  return 0;
}
