#pragma once

#include "designkit/apptheme.h"
#include "designkit/macpage.h"

#include <QByteArray>
#include <QWidget>
#include <functional>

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

// A picture decoded from bytes and stretched to fill the frame it is given, or fitted into it
// with its proportions kept; bytes that hold no readable picture give a faint plain area
// instead.
class DatenBild : public QWidget {
  Q_OBJECT

public:
  explicit DatenBild(const QByteArray &daten, QWidget *parent = nullptr);

  bool hatBild() const { return !m_bild.isNull(); }
  // Fitted and centred in the frame, the rest left empty, instead of stretched.
  void setSeitenverhaeltnisBehalten(bool behalten);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QImage m_bild;
  bool m_seitenverhaeltnis = false;
};
