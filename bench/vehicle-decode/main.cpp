// Decodes a 10 000-vehicle list answer into Vehicle records and times it against Python's
// json.loads on the same bytes, in the same run, so the ratio holds on a noisy machine. The
// decoded list is first checked against the document path (QJsonDocument, Vehicle::fromJson),
// so a faster but wrong decoder cannot pass.
#include "bench/common/pythonpeer.h"
#include "dovid/vehicledata/vehicle.h"
#include "platform/strictjson.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Sets how many records makeAnswer writes, and ourRound turns down a decode that returns another
// number.
constexpr int kVehicles = 10000;
constexpr int kRounds = 21;

// Derives every varying value from the index alone, so two runs time the same bytes. Vehicle 6
// shows the mix: 6 % 4 is 2, so its fuel is Diesel; 6 % 6 is 0, so it has a report path, where
// vehicle 7 has null; 6 % 5 is 1, so its maker is Mercedes-Benz. The UUID ends in the index padded
// to twelve digits, 000000000006 here, which keeps it unique.
QByteArray makeAnswer() {
  QJsonArray vehicles;
  const char *makes[] = {"Volkswagen", "Mercedes-Benz", "Ford", "Opel", "Škoda"};
  for (int i = 0; i < kVehicles; ++i) {
    // QJsonObject keeps its keys sorted, so the bytes list the members alphabetically and not in
    // the order written here.
    QJsonObject v{
        {"id", 1000 + i},
        {"vehicle_uuid",
         QStringLiteral("6F9619FF-8B86-D011-B42D-%1").arg(i, 12, 10, QLatin1Char('0'))},
        {"name", QStringLiteral("Transporter %1").arg(i)},
        {"manufacturer", QString::fromUtf8(makes[i % 5])},
        {"model", "Crafter"},
        {"model_year", 2016 + i % 9},
        {"fuel_type", i % 4 ? "Diesel" : "Elektro"},
        {"transmission", "Automatik"},
        {"power_kw", 100 + i % 60},
        {"license_plate", QStringLiteral("M-TK %1").arg(1000 + i)},
        {"current_mileage", 20000 + i * 7},
        {"vehicle_type", "leased"},
        {"last_service_date", "2025-01-14"},
        {"last_service_mileage", 40000},
        {"service_interval_months", 12},
        {"service_interval_mileage", 30000},
        {"next_service_date", "2026-01-14"},
        {"next_service_mileage", 70000},
        {"next_service_date_source", "plan"},
        {"next_service_mileage_source", QJsonValue::Null},
        {"inspection_date", "2024-05-02"},
        {"inspection_mileage", 30000},
        {"tuv_due_date", "2026-05-02"},
        {"tuv_appointment_date", QJsonValue::Null},
        {"inspection_report_path",
         i % 6 ? QJsonValue(QJsonValue::Null) : QJsonValue("vehicles/r.pdf")},
        {"lease_start_date", "2023-01-01"},
        {"lease_end_date", "2026-12-31"},
        {"lease_start_mileage", 1000},
        {"lease_total_mileage", 90000},
        {"authorized_workshop", "Autohaus Müller GmbH"},
        {"reminder_email", "fuhrpark@musterbau.example"},
        {"reminder_sms", ""},
    };
    vehicles.append(v);
  }
  return QJsonDocument(QJsonObject{{"vehicles", vehicles}}).toJson(QJsonDocument::Compact);
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QByteArray answer = makeAnswer();

  QTemporaryFile file;
  // The flush matters because the file is handed on by name: bytes still in this process's buffer
  // would be absent for another reader. The file is removed when `file` goes out of scope, so it
  // has to live until the rounds are over.
  if (!file.open() || file.write(answer) != answer.size() || !file.flush()) {
    std::fprintf(stderr, "vehicle-decode: cannot write the answer\n");
    return 1;
  }

  // The direct decoding must take this answer itself and agree with the document path.
  const auto fast = VehiclesEnvelope::fastPath(answer);
  const auto object = platform::json::documentObject(answer);
  // A failed step passes its error on as the next step's result, so nothing empty is dereferenced
  // and the failure ends at the one check below.
  const auto array = object ? platform::json::requiredArray(*object, QLatin1StringView("vehicles"))
                            : Decoded<QJsonArray>(std::unexpected(object.error()));
  const auto reference = array ? platform::json::decodeList<Vehicle>(
                                     *array, QLatin1StringView("vehicles"), &Vehicle::fromJson)
                               : Decoded<QList<Vehicle>>(std::unexpected(array.error()));
  // Both results are tested before either is dereferenced. fastPath is called by name, so an
  // answer it declines fails the run even if fromJson could decode it.
  if (!fast || !reference || fast->vehicles != *reference) {
    std::fprintf(stderr, "vehicle-decode: the direct decoding disagrees with the document path\n");
    return 1;
  }

  // Takes the elapsed time before checking the result, and the records are freed only on return,
  // so neither the check nor the freeing is counted. 12,500,000 ns give 12.5 ms. A failed or short
  // decode yields no time at all.
  const auto ourRound = [&]() -> std::optional<double> {
    QElapsedTimer timer;
    timer.start();
    const auto decoded = VehiclesEnvelope::fromJson(answer);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (!decoded || decoded->vehicles.size() != kVehicles) return std::nullopt;
    return ms;
  };
  const QString setup = bench::jsonLoadsSetup(QStringLiteral("vehicles"));
  const auto times = bench::alternate(
      "vehicle-decode", setup, {file.fileName(), QString::number(kVehicles)}, kRounds, ourRound);
  if (!times) return 1;

  std::printf("answer: %d vehicles, %lld bytes; %d alternating rounds per side after a warm-up\n",
              kVehicles, static_cast<long long>(answer.size()), times->rounds);
  bench::printDecodeVerdict("vehicle-decode", "VehiclesEnvelope::fromJson", *times);
  return 0;
}
