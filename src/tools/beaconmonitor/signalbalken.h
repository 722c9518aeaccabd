#pragma once

#include <QWidget>

// A signal strength as one to four bars; the whole row reads "Signal <n> von 4".
class SignalBalken : public QWidget {
  Q_OBJECT

public:
  explicit SignalBalken(int rssi, QWidget *parent = nullptr);

  // 4 from -65 dBm up, 3 down to -75, 2 down to -85, below that 1.
  static int stufe(int rssi);
  int stufe() const { return stufe(m_rssi); }

  QSize sizeHint() const override { return {4 * 4 + 3 * 2, 16}; }
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  int m_rssi;
};
