#pragma once

#include "designkit/apptheme.h"

#include <QString>
#include <QWidget>
#include <optional>

class DesignText;
class QBoxLayout;
class QComboBox;
class QLabel;

// Small pieces the service sheets and the service page share.
namespace servicewidgets {

// A field caption: the text in capitals (ß becomes SS), 11 pt semibold, spaced, secondary.
DesignText *caption(const QString &text, QWidget *parent = nullptr);
// The caption above its control, 5 apart.
QWidget *captioned(const QString &text, QWidget *control, QWidget *parent = nullptr);
// Two captioned fields side by side, 20 apart, each half the width.
QWidget *twoColumns(QWidget *left, QWidget *right, QWidget *parent = nullptr);

// A symbol beside a wrapping text in a given font and colour.
class SymbolLabel : public QWidget {
  Q_OBJECT

public:
  SymbolLabel(const QString &symbolName, const QString &text, const QFont &font, ThemeColor color,
              QWidget *parent = nullptr);
  void setText(const QString &text);
  QString text() const;

private:
  DesignText *m_text;
};

// The red-tinted message row of the forms: warning symbol and a wrapping, selectable text.
class ErrorBanner : public QWidget {
  Q_OBJECT

public:
  explicit ErrorBanner(const QString &text = {}, QWidget *parent = nullptr);
  void setText(const QString &text);
  QString text() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QLabel *m_text;
};

// An empty column without margins, its parts `spacing` apart.
QWidget *column(QWidget *parent, int spacing = 12);
// Selects the menu's entry whose data (or text) is `value`, without a signal; no entry when
// none matches.
void selectValue(QComboBox *box, const QVariant &value);

// A symbol on a rounded tile of its colour, `size` square: the symbol `symbolSize` large, the
// tile filled with the colour at `opacity`.
QLabel *symbolTile(const QString &symbol, const QColor &color, int size, int symbolSize, int radius,
                   double opacity, QWidget *parent);

// A thin horizontal line in the divider colour, optionally indented from the leading edge.
QWidget *divider(QWidget *parent = nullptr, int leadingInset = 0, int trailingInset = 0);

// "1 Eintrag" or "<n> Einträge"; "– Einträge" while no history is known.
QString entryCountText(std::optional<qint64> count);

} // namespace servicewidgets
