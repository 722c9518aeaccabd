#pragma once

#include <QWidget>
#include <functional>
#include <optional>

// The "JETZT" strip at the top of the dashboard: the live state of the fleet's open trips and
// the readiness counts of its vehicles, which open the vehicles page.
class DashboardNowBand : public QWidget {
  Q_OBJECT

public:
  struct Inputs {
    qsizetype tripCount = 0;
    bool hasLoaded = false;
    std::optional<QString> liveErrorMessage;
    std::optional<QString> latestGPSText;
    std::optional<qint64> vehicleTotal;
    qsizetype overdueCount = 0;
    qsizetype dueSoonCount = 0;
    qsizetype okayCount = 0;
    bool operator==(const Inputs &) const = default;
  };

  explicit DashboardNowBand(std::function<void()> onOpenVehicles, QWidget *parent = nullptr);
  void setInputs(const Inputs &inputs);

  // "Live lädt", "Live nicht erreichbar", "3 unterwegs", "3 von 12 unterwegs".
  static QString liveCountText(const Inputs &inputs);
  // The line under it; " " while nothing has loaded.
  static QString liveDetailText(const Inputs &inputs);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void rebuild();

  std::function<void()> m_onOpenVehicles;
  std::optional<Inputs> m_inputs;
  QWidget *m_content = nullptr;
};
