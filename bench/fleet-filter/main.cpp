// The fleet table with 10 000 vehicles: the time from a changed search text to the filtered
// rows, against the stock Qt way in the same run: a QSortFilterProxyModel whose
// filterAcceptsRow reads the same two fields (name and plate) from the source model. Both must
// give the same rows for every query before anything is timed.
#include "dovid/vehicles/fleettablemodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSortFilterProxyModel>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kVehicles = 10000;
constexpr int kRounds = 30;

QList<Vehicle> makeFleet() {
  const char *names[] = {"Transporter", "Kühlwagen", "Sprinter", "Caddy", "Kombi"};
  const char *cities[] = {"M", "FS", "DAH", "B", "HH", "K"};
  QList<Vehicle> fleet;
  for (int i = 0; i < kVehicles; ++i) {
    Vehicle v;
    v.id = 1000 + i;
    v.name = QStringLiteral("%1 %2").arg(QString::fromUtf8(names[i % 5])).arg(i);
    v.licensePlate = QStringLiteral("%1-TK %2").arg(QLatin1String(cities[i % 6])).arg(1000 + i);
    v.currentMileage = 20000 + i * 7;
    v.tuvDueDate = QStringLiteral("2026-0%1-15").arg(1 + i % 9);
    fleet.append(v);
  }
  return fleet;
}

// The stock proxy: same fields, case-insensitive, in the source order.
class StockFleetFilter : public QSortFilterProxyModel {
public:
  void setNeedle(const QString &needle) {
    m_needle = needle.trimmed();
    invalidateFilter();
  }

protected:
  bool filterAcceptsRow(int row, const QModelIndex &parent) const override {
    if (m_needle.isEmpty()) return true;
    const QModelIndex index = sourceModel()->index(row, FleetTableModel::vehicleColumn, parent);
    return index.data(Qt::DisplayRole).toString().contains(m_needle, Qt::CaseInsensitive) ||
           index.data(FleetTableModel::PlateRole)
               .toString()
               .contains(m_needle, Qt::CaseInsensitive);
  }

private:
  QString m_needle;
};

QList<qint64> proxyIDs(const QSortFilterProxyModel &proxy) {
  QList<qint64> ids;
  for (int row = 0; row < proxy.rowCount(); ++row)
    ids.append(proxy.index(row, 0).data(FleetTableModel::VehicleIDRole).toLongLong());
  return ids;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  const QList<Vehicle> fleet = makeFleet();
  // Typing a plate and a name, one keystroke at a time, then clearing the field.
  const QStringList queries{QStringLiteral("m"),          QStringLiteral("m-"),
                            QStringLiteral("m-t"),        QStringLiteral("m-tk 1"),
                            QStringLiteral("m-tk 12"),    QStringLiteral("k"),
                            QStringLiteral("kü"),         QStringLiteral("kühl"),
                            QStringLiteral("SPRINTER 9"), QString()};

  FleetTableModel ours;
  ours.setVehicles(fleet);
  FleetTableModel source; // unfiltered: the proxy's source
  source.setVehicles(fleet);
  StockFleetFilter proxy;
  proxy.setSourceModel(&source);

  for (const QString &query : queries) {
    ours.setSearchText(query);
    proxy.setNeedle(query);
    if (ours.displayedVehicleIDs() != proxyIDs(proxy)) {
      std::fprintf(stderr, "rows differ for \"%s\"\n", qPrintable(query));
      return 1;
    }
  }

  std::vector<double> oursTimes, stockTimes;
  QElapsedTimer timer;
  for (int round = 0; round < kRounds; ++round) {
    for (const QString &query : queries) {
      timer.start();
      ours.setSearchText(query);
      const int shown = ours.rowCount();
      oursTimes.push_back(timer.nsecsElapsed() / 1e6);
      timer.start();
      proxy.setNeedle(query);
      const int stockShown = proxy.rowCount();
      stockTimes.push_back(timer.nsecsElapsed() / 1e6);
      if (shown != stockShown) return 1;
    }
    // The query of the next round starts from another text.
    ours.setSearchText(QStringLiteral("#"));
    proxy.setNeedle(QStringLiteral("#"));
  }
  const double oursMs = median(oursTimes), stockMs = median(stockTimes);
  std::printf(
      "fleet table, %d vehicles, %d keystrokes: ours %.3f ms, stock proxy %.3f ms (median)\n",
      kVehicles, int(oursTimes.size()), oursMs, stockMs);
  std::printf("fleet-filter: %.2f ms, %.1fx stock proxy (target < 4 ms, >= 3x)\n", oursMs,
              stockMs / oursMs);
  return 0;
}
