/*
 * Shows one live trip as a two-column grid of captions and values, split into groups by divider
 * lines. The constructor builds the rows, fills in the driver and beacon once, and leaves the
 * other values to setNow(), which can be called again as time passes. The German captions double
 * as the keys of m_values, so a row must be added before its value is set.
 */
#include "dovid/livetrips/livetripdetailpanel.h"

#include "designkit/apptheme.h"
#include "designkit/designtext.h"
#include "dovid/livemap/dashboardbeaconstatus.h"
#include "dovid/livemap/vehiclefocustexts.h"
#include "dovid/livetrips/livetripspagerules.h"

#include <QGridLayout>
#include <QPainter>

namespace {

const QString kDriver = QStringLiteral("Fahrer");
const QString kStart = QStringLiteral("Start");
const QString kDuration = QStringLiteral("Dauer");
const QString kGps = QStringLiteral("GPS");
const QString kSpeed = QStringLiteral("Tempo");
const QString kBeacon = QStringLiteral("Beacon");
const QString kRoute = QStringLiteral("Strecke");

ThemeColor gpsColor(const LiveTrip &trip) {
  return VehicleFocus::toneDotColor(VehicleFocus::tone(trip.liveStatus()));
}

// The hint is 5 pixels high and the line is drawn at y = 2, which leaves 2 pixels free on either
// side.
class DividerLine : public QWidget {
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter(this).fillRect(QRect(0, 2, width(), 1), AppTheme::Colors::border().color());
  }
  QSize sizeHint() const override { return QSize(10, 5); }
};

} // namespace

LiveTripDetailPanel::LiveTripDetailPanel(const LiveTrip &trip, std::optional<Trip> logbookTrip,
                                         std::optional<QString> placeName, const QDateTime &now,
                                         QWidget *parent)
    : QWidget(parent), m_trip(trip), m_logbookTrip(std::move(logbookTrip)),
      m_placeName(std::move(placeName)), m_grid(new QGridLayout(this)) {
  setAccessibleName(QStringLiteral("Fahrtdetails"));
  m_grid->setContentsMargins(16, 12, 16, 12);
  m_grid->setHorizontalSpacing(16);
  m_grid->setVerticalSpacing(10);
  // The value column takes the spare width.
  m_grid->setColumnStretch(1, 1);
  addRow(kDriver);
  addRow(kStart);
  addRow(kDuration);
  addDivider();
  addRow(kGps);
  addRow(kSpeed);
  addRow(kBeacon);
  addDivider();
  addRow(kRoute);

  m_values.value(kDriver)->setText(liveTripDriverText(trip));
  const DashboardBeaconStatus beacon(trip);
  m_values.value(kBeacon)->setText(beacon.title());
  // The status is captured by value because the colour function can be called after this
  // constructor has returned.
  m_values.value(kBeacon)->setColor(ThemeColor::resolved(
      [beacon](Appearance appearance) { return beaconStateColor(appearance, beacon); }));
  // Last, because it writes into rows made above and reads the driver and beacon texts for the
  // accessible description.
  setNow(now);
}

void LiveTripDetailPanel::addRow(const QString &label) {
  // rowCount() is one past the last row in use, so rows and dividers stack in the order of the
  // calls.
  const int row = m_grid->rowCount();
  QFont labelFont = AppTheme::systemFont(11, QFont::DemiBold);
  labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  auto *caption =
      new DesignText(label.toUpper(), labelFont, AppTheme::Colors::textSecondary(), this);
  caption->setKeepsIdealWidth(true);
  m_grid->addWidget(caption, row, 0, Qt::AlignLeft | Qt::AlignTop);
  QFont valueFont = AppTheme::systemFont(13);
  auto *value = new DesignText(QString(), valueFont, AppTheme::Colors::textPrimary(), this);
  value->setLineLimit(0);
  m_grid->addWidget(value, row, 1);
  m_values.insert(label, value);
}

void LiveTripDetailPanel::addDivider() {
  m_grid->addWidget(new DividerLine(this), m_grid->rowCount(), 0, 1, 2);
}

void LiveTripDetailPanel::setNow(const QDateTime &now) {
  m_values.value(kStart)->setText(liveDetailStartText(m_trip, now));
  m_values.value(kDuration)->setText(liveDetailDurationText(m_trip, now));
  m_values.value(kGps)->setText(liveGpsDetailText(m_trip, m_placeName));
  m_values.value(kGps)->setColor(gpsColor(m_trip));
  bool missing = false;
  m_values.value(kSpeed)->setText(liveDetailSpeedText(m_trip, &missing));
  // Both colours are set explicitly, so a repeated call leaves none over from the call before.
  m_values.value(kSpeed)->setColor(missing ? AppTheme::Colors::textTertiary()
                                           : AppTheme::Colors::textPrimary());
  m_values.value(kRoute)->setText(liveDetailRouteText(m_logbookTrip));
  // The panel's captions and values, as a reader hears them, in the order they stand.
  QStringList lines;
  // This order is kept by hand to match the addRow() calls; a new row must be added here too or it
  // goes unread.
  for (const QString &label : {kDriver, kStart, kDuration, kGps, kSpeed, kBeacon, kRoute})
    lines << label + QStringLiteral(": ") + value(label);
  setAccessibleDescription(lines.join(QStringLiteral(", ")));
}

// A label without a row gives an empty string, since the lookup then yields a null pointer.
QString LiveTripDetailPanel::value(const QString &label) const {
  const DesignText *text = m_values.value(label);
  return text ? text->text() : QString();
}
