/*
 * Draws a signal strength as four bars of growing height, the reached ones in the accent colour,
 * the rest faint.
 */
#include "tools/beaconmonitor/signalbalken.h"

#include "designkit/apptheme.h"

#include <QPainter>
#include <QPainterPath>

SignalBalken::SignalBalken(int rssi, QWidget *parent) : QWidget(parent), m_rssi(rssi) {
  setAccessibleName(QStringLiteral("Signal %1 von 4").arg(stufe()));
  setFixedSize(sizeHint());
}

int SignalBalken::stufe(int rssi) {
  // The first match wins: -70 fails here, passes the next test and gives 3.
  if (rssi > -66) return 4;
  if (rssi > -76) return 3;
  if (rssi > -86) return 2;
  return 1;
}

void SignalBalken::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor aus = AppTheme::Colors::secondary().color();
  aus.setAlphaF(0.25);
  for (int n = 1; n <= 4; ++n) {
    // Heights are 7, 10, 13 and 16, so the last bar fills the hinted height.
    const int hoehe = 3 * n + 4;
    const QRectF balken((n - 1) * 6, height() - hoehe, 4, hoehe);
    QPainterPath pfad;
    pfad.addRoundedRect(balken, 1, 1);
    painter.fillPath(pfad, n <= stufe() ? AppTheme::Colors::accent().color() : aus);
  }
}
