#include "dovid/drivers/driveravatarview.h"

#include "designkit/apptheme.h"
#include "dovid/drivers/driverfilter.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const ThemeColor &initialsText() {
  static const ThemeColor color = ThemeColor::adaptive(QColor(95, 100, 108), QColor(160, 167, 177));
  return color;
}
const ThemeColor &initialsDisc() {
  static const ThemeColor color = ThemeColor::adaptive(QColor(226, 233, 242), QColor(17, 32, 54));
  return color;
}
const ThemeColor &ring() {
  static const ThemeColor color = ThemeColor::adaptive(QColor(216, 223, 232), QColor(36, 48, 65));
  return color;
}

} // namespace

DriverAvatarView::DriverAvatarView(qint64 driverID, bool hasPhoto, const QString &firstName,
                                   const QString &lastName, int size, QWidget *parent)
    : QWidget(parent), m_driverID(driverID), m_hasPhoto(hasPhoto),
      m_initials(driverfilter::initials(firstName, lastName)), m_size(size) {
  setFixedSize(size, size);
  setAccessibleName(QStringLiteral("Profilbild ") + firstName + QLatin1Char(' ') + lastName);
}

void DriverAvatarView::setHasPhoto(bool hasPhoto) {
  m_hasPhoto = hasPhoto;
  update();
}

void DriverAvatarView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(0.5, 0.5, m_size - 1.0, m_size - 1.0);
  QPainterPath circle;
  circle.addEllipse(box);
  painter.fillPath(circle, initialsDisc().color());
  painter.setPen(initialsText().color());
  painter.setFont(AppTheme::systemFont(m_size * 0.38, QFont::DemiBold));
  painter.drawText(box, Qt::AlignCenter, m_initials);
  painter.setPen(QPen(ring().color(), 1.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(box);
}
