#pragma once

#include "designkit/apptheme.h"

#include <QString>
#include <QWidget>

class DesignText;
class QLabel;

// The pieces the two logbook sheets share.

// The 50 × 50 header tile: the symbol in the accent colour on the accent colour at 10 %.
class LogbookSymbolTile : public QWidget {
  Q_OBJECT

public:
  explicit LogbookSymbolTile(QString symbol, QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString m_symbol;
};

// A symbol followed by a text, both in one colour; the text wraps up to `lineLimit` lines
// (0: as many as it needs).
class SymbolTextLine : public QWidget {
  Q_OBJECT

public:
  SymbolTextLine(QString symbol, const QString &text, ThemeColor color, int lineLimit = 0,
                 QWidget *parent = nullptr);

  void setSymbol(const QString &symbol);
  void setText(const QString &text);
  void setColor(ThemeColor color);
  QString text() const;

private:
  void paintSymbol();

  QString m_symbol;
  ThemeColor m_color;
  QLabel *m_icon = nullptr;
  DesignText *m_text = nullptr;
};

// One line of text that is shortened in the middle when it does not fit.
class MiddleElidedText : public QWidget {
  Q_OBJECT

public:
  MiddleElidedText(const QString &text, const QFont &font, ThemeColor color,
                   QWidget *parent = nullptr);
  void setText(const QString &text);
  QString text() const { return m_text; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString m_text;
  ThemeColor m_color;
};

QWidget *logbookDivider();
