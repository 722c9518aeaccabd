#pragma once

#include <QString>
#include <QWidget>

// The round avatar of a driver: the driver's initials on a coloured disc, ringed.
class DriverAvatarView : public QWidget {
  Q_OBJECT

public:
  DriverAvatarView(qint64 driverID, bool hasPhoto, const QString &firstName,
                   const QString &lastName, int size, QWidget *parent = nullptr);

  qint64 driverID() const { return m_driverID; }
  bool hasPhoto() const { return m_hasPhoto; }
  void setHasPhoto(bool hasPhoto);
  QString initials() const { return m_initials; }

  QSize sizeHint() const override { return QSize(m_size, m_size); }
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  qint64 m_driverID;
  bool m_hasPhoto;
  QString m_initials;
  int m_size;
};
