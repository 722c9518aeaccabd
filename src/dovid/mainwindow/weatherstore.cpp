/*
 * Fetches the current temperature and weather code for a position and maps the code to a symbol
 * and two colours. load() builds the address, sends the request and decodes the reply; only a
 * fully decoded reply replaces the stored values, so an earlier reading survives a failure. The
 * symbol and colour functions share one classification of the code, which keeps them in step.
 */
#include "dovid/mainwindow/weatherstore.h"

#include "platform/apibase.h"
#include "platform/httpexchange.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <cmath>
#include <limits>

QString forecastBaseUrl() {
  return platform::baseUrlWithOverride("TELMOKAR_FORECAST_BASE",
                                       QStringLiteral(TELMOKAR_FORECAST_URL));
}

QUrl forecastUrl(const QString &base, double latitude, double longitude) {
  // Six fixed decimals with a point in any locale: 52.52 becomes "52.520000".
  const QString text = base + QStringLiteral("/v1/forecast?latitude=") +
                       QString::asprintf("%.6f", latitude) + QStringLiteral("&longitude=") +
                       QString::asprintf("%.6f", longitude) +
                       QStringLiteral("&current=temperature_2m,weather_code") +
                       QStringLiteral("&timezone=Europe%2FBerlin");
  const QUrl url(text, QUrl::StrictMode);
  // QUrl stores the scheme in lower case, so comparing with lower-case names is enough. The empty
  // URL returned on refusal is invalid, which is what load() tests.
  const QString scheme = url.scheme();
  // Only web addresses are fetched.
  if (!url.isValid() || url.host().isEmpty() ||
      (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
    return {};
  return url;
}

// All or nothing: a missing field, a wrong type or an unusable number gives no result, never a
// half-filled one.
std::optional<ForecastCurrent> decodeForecast(const QByteArray &body) {
  const QJsonDocument document = QJsonDocument::fromJson(body);
  if (!document.isObject()) return std::nullopt;
  const QJsonValue current = document.object().value(QLatin1String("current"));
  if (!current.isObject()) return std::nullopt;
  const QJsonValue temperature = current.toObject().value(QLatin1String("temperature_2m"));
  const QJsonValue code = current.toObject().value(QLatin1String("weather_code"));
  if (!temperature.isDouble() || !code.isDouble()) return std::nullopt;
  const double codeValue = code.toDouble();
  // Codes must be whole, so 3.5 is refused. The bound lies just below 2^53, up to which a double
  // holds every integer exactly, so the cast to qint64 loses nothing.
  if (codeValue != std::trunc(codeValue) || std::abs(codeValue) > 9.0e15) return std::nullopt;
  // 2.5 becomes 3 and -2.5 becomes -3.
  const double rounded = std::round(temperature.toDouble()); // halves away from zero
  // The range is checked before the cast because converting an out-of-range double to int is
  // undefined.
  if (!std::isfinite(rounded) || rounded < double(std::numeric_limits<int>::min()) ||
      rounded > double(std::numeric_limits<int>::max()))
    return std::nullopt;
  return ForecastCurrent{int(rounded), qint64(codeValue)};
}

namespace {

enum class WeatherClass { clear, overcast, fog, rain, snow, thunderstorm, other };

// Codes not listed, such as 1 and 2, share the default look with a missing code.
WeatherClass classOf(std::optional<qint64> code) {
  if (!code) return WeatherClass::other;
  switch (*code) {
  case 0:
    return WeatherClass::clear;
  case 3:
    return WeatherClass::overcast;
  case 45:
  case 48:
    return WeatherClass::fog;
  case 51:
  case 53:
  case 55:
  case 56:
  case 57:
  case 61:
  case 63:
  case 65:
  case 66:
  case 67:
  case 80:
  case 81:
  case 82:
    return WeatherClass::rain;
  case 71:
  case 73:
  case 75:
  case 77:
  case 85:
  case 86:
    return WeatherClass::snow;
  case 95:
  case 96:
  case 99:
    return WeatherClass::thunderstorm;
  default:
    return WeatherClass::other;
  }
}

// A subset of the rain codes that changes only the symbol: 51 and 61 get different symbols but the
// same colours.
bool isDrizzle(std::optional<qint64> code) {
  return code && (*code == 51 || *code == 53 || *code == 55 || *code == 56 || *code == 57);
}

} // namespace

QString weatherSymbolName(std::optional<qint64> code) {
  switch (classOf(code)) {
  case WeatherClass::clear:
    return QStringLiteral("sun.max.fill");
  case WeatherClass::overcast:
    return QStringLiteral("cloud.fill");
  case WeatherClass::fog:
    return QStringLiteral("cloud.fog.fill");
  case WeatherClass::rain:
    return isDrizzle(code) ? QStringLiteral("cloud.drizzle.fill")
                           : QStringLiteral("cloud.rain.fill");
  case WeatherClass::snow:
    return QStringLiteral("cloud.snow.fill");
  case WeatherClass::thunderstorm:
    return QStringLiteral("cloud.bolt.rain.fill");
  case WeatherClass::other:
    break;
  }
  return QStringLiteral("cloud.sun.fill");
}

const ThemeColor &weatherPrimaryColor(std::optional<qint64> code) {
  using namespace AppTheme;
  switch (classOf(code)) {
  case WeatherClass::clear:
    return Console::weatherSun();
  case WeatherClass::overcast:
    return Console::weatherOvercast();
  case WeatherClass::fog:
    return Console::weatherFog();
  case WeatherClass::rain:
    return Console::weatherRain();
  case WeatherClass::snow:
    return Console::weatherSnow();
  case WeatherClass::thunderstorm:
    return Console::weatherThunder();
  case WeatherClass::other:
    break;
  }
  return Console::weatherCloud();
}

const ThemeColor &weatherSecondaryColor(std::optional<qint64> code) {
  using namespace AppTheme;
  switch (classOf(code)) {
  case WeatherClass::overcast:
    return Console::weatherOvercastSecondary();
  case WeatherClass::fog:
    return Console::weatherFogSecondary();
  case WeatherClass::rain:
    return Console::weatherRainSecondary();
  case WeatherClass::snow:
    return Console::weatherSnowSecondary();
  case WeatherClass::clear:
  case WeatherClass::thunderstorm:
  case WeatherClass::other:
    break;
  }
  // For unclassified codes this sun colour joins the cloud primary colour, matching the
  // "cloud.sun.fill" symbol.
  return Console::weatherSun();
}

DashboardWeatherStore::DashboardWeatherStore(QNetworkAccessManager &network, QObject *parent)
    : QObject(parent), m_network(network) {}

void DashboardWeatherStore::setLoading(bool loading) {
  // Listeners hear only real changes, not repeated values.
  if (m_isLoading == loading) return;
  m_isLoading = loading;
  Q_EMIT isLoadingChanged();
}

QCoro::Task<> DashboardWeatherStore::load(double latitude, double longitude) {
  // The store guard, for a plain QObject: checked after every co_await (a widget checks the
  // result's ownerGone instead).
  QPointer<DashboardWeatherStore> self(this);
  // A call during a running load is dropped, not queued, and its coordinates are not fetched
  // later.
  if (m_isLoading) co_return;
  // Set before the first suspension so that an overlapping call sees it. Each exit with the store
  // still alive must reset it, or the guard above would refuse all later loads.
  setLoading(true);
  const QUrl url = forecastUrl(forecastBaseUrl(), latitude, longitude);
  if (!url.isValid()) {
    setLoading(false);
    co_return;
  }
  // A plain request: no key goes to the weather host.
  platform::HttpRequest request;
  request.url = url;
  request.timeout = std::chrono::seconds(60); // the platform's usual limit; a hung request
                                              // would block every later load
  const platform::HttpResult result = co_await platform::send(m_network, request, this);
  // If the store was deleted during the wait, even setLoading would touch a destroyed object.
  if (!self) co_return;
  if (result.isSuccess()) {
    if (const auto current = decodeForecast(result.body)) {
      // Both values are stored before the signal, so its receivers see a matching pair.
      m_temperature = current->temperature;
      m_weatherCode = current->weatherCode;
      Q_EMIT weatherChanged();
    }
  }
  // Also reached after a failed request or an unreadable reply. On success it follows
  // weatherChanged, so receivers of that signal still see the store as loading.
  setLoading(false);
}
