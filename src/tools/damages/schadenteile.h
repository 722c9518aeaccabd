#pragma once

#include "designkit/apptheme.h"
#include "tools/common/ladehinweis.h"
#include "tools/common/seitenteile.h"

#include <QWidget>

// Small pieces the damage and tool-file views share.

// A tinted symbol at a fixed size; hidden from assistive technology unless it gets a name.
class SymbolBild : public QWidget {
  Q_OBJECT

public:
  SymbolBild(const QString &symbol, ThemeColor farbe, int groesse, QWidget *parent = nullptr);
  QString symbol() const { return m_symbol; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString m_symbol;
  ThemeColor m_farbe;
  int m_groesse;
};
