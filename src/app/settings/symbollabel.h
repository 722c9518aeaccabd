#pragma once

#include "designkit/apptheme.h"

#include <QWidget>

class QLabel;

// A symbol followed by a text, both in one colour: the status labels of the settings cards.
class SymbolLabel : public QWidget {
  Q_OBJECT

public:
  explicit SymbolLabel(QWidget *parent = nullptr);

  void setContent(const QString &text, const QString &symbol, const ThemeColor &color,
                  const QFont &font);
  void setWordWrap(bool wrap);
  QString text() const;
  QString symbol() const { return m_symbol; }

private:
  QLabel *m_icon;
  QLabel *m_text;
  QString m_symbol;
};
