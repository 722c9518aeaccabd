#pragma once

#include "designkit/apptheme.h"
#include "designkit/macpage.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QWidget>
#include <functional>

class ActivitySpinner;

// Small display pieces of the tool file and damage pages: a coloured tag, a titled card and a
// picture from bytes the caller already holds. None of them holds state beyond its inputs.

// A capsule tag: the text in the tag colour over the same colour at 12 % opacity. It keeps its
// ideal size whatever its container offers, so it never wraps or truncates.
class AkteMarke : public QWidget {
  Q_OBJECT

public:
  AkteMarke(const QString &text, ThemeColor farbe, QWidget *parent = nullptr);

  QString text() const { return m_text; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString m_text;
  ThemeColor m_farbe;
};

// A section card whose trailing part and content come from builders. The symbol name is kept
// for callers that pass one; the card does not draw it.
class AkteKarte : public MacAbschnittKarte {
  Q_OBJECT

public:
  using Bauer = std::function<QWidget *()>;

  AkteKarte(const QString &titel, const QString &symbol, const Bauer &rechts, const Bauer &inhalt,
            QWidget *parent = nullptr);

  QString symbol() const { return m_symbol; }

private:
  QString m_symbol;
};

// A picture read from bytes through the picture reader, at most at the size it is drawn at, and
// stretched to fill the frame it is given, or fitted into it with its proportions kept. While it
// is read it shows a small progress sign with "Foto wird vorbereitet …"; when the reader gives no
// picture (bytes that hold none, a picture too large, a reader that ended on it) the area is a
// faint plain fill without a word, and the reason stands in the tooltip.
class DatenBild : public QWidget {
  Q_OBJECT

public:
  // `groesste`: the largest size, in logical pixels, the picture is drawn at.
  DatenBild(const QByteArray &daten, QSize groesste, QWidget *parent = nullptr);

  bool hatBild() const { return !m_bild.isNull(); }
  const QImage &bild() const { return m_bild; }
  bool liest() const { return m_liest; }
  // Why there is no picture, in the tooltip and the accessible description; empty while reading
  // and with a picture.
  const QString &fehlerText() const { return m_fehlerText; }
  // Fitted and centred in the frame, the rest left empty, instead of stretched.
  void setSeitenverhaeltnisBehalten(bool behalten);

Q_SIGNALS:
  // The reading ended, with a picture or without.
  void gelesen();

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  QCoro::Task<> lesen(QByteArray daten, QSize grenzen);

  QImage m_bild;
  bool m_liest = true;
  QString m_fehlerText;
  bool m_seitenverhaeltnis = false;
  ActivitySpinner *m_spinner;
};
