#pragma once

#include "designkit/apptheme.h"
#include "platform/networkaccess.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;

// The host of the public forecast API: TELMOKAR_FORECAST_BASE when it is https, or http on a
// loopback host (tests and the demo), else the built-in TELMOKAR_FORECAST_URL.
QString forecastBaseUrl();

// ".../v1/forecast?latitude=52.520000&longitude=13.405000&current=temperature_2m,weather_code
// &timezone=Europe%2FBerlin", the numbers written the same in every locale.
QUrl forecastUrl(const QString &base, double latitude, double longitude);

struct ForecastCurrent {
  int temperature = 0; // rounded, halves away from zero
  qint64 weatherCode = 0;
};
// The answer's "current" member, strictly: a number "temperature_2m" (finite, within the
// integer range) and an integer "weather_code".
std::optional<ForecastCurrent> decodeForecast(const QByteArray &body);

// The symbol and the two colours of the header's weather chip for a weather code.
QString weatherSymbolName(std::optional<qint64> weatherCode);
const ThemeColor &weatherPrimaryColor(std::optional<qint64> weatherCode);
const ThemeColor &weatherSecondaryColor(std::optional<qint64> weatherCode);

// The current temperature and weather code at a coordinate. Every failure is silent and keeps
// the previous values; a load while one runs is dropped.
class DashboardWeatherStore : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
  explicit DashboardWeatherStore(QNetworkAccessManager &network = platform::sharedNetworkAccess(),
                                 QObject *parent = nullptr);

  std::optional<int> temperature() const { return m_temperature; }
  std::optional<qint64> weatherCode() const { return m_weatherCode; }
  bool isLoading() const { return m_isLoading; }

  QString symbolName() const { return weatherSymbolName(m_weatherCode); }
  const ThemeColor &primaryColor() const { return weatherPrimaryColor(m_weatherCode); }
  const ThemeColor &secondaryColor() const { return weatherSecondaryColor(m_weatherCode); }

  QCoro::Task<> load(double latitude, double longitude);

Q_SIGNALS:
  void weatherChanged();
  void isLoadingChanged();

private:
  void setLoading(bool loading);

  QNetworkAccessManager &m_network;
  std::optional<int> m_temperature;
  std::optional<qint64> m_weatherCode;
  bool m_isLoading = false;
};
