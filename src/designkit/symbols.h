#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QLabel;
class QWidget;

// The platform symbol names that the pages use ("car.fill", "bell", …), drawn with the bundled
// Tabler icons and tinted at paint time.
namespace Symbols {

// The resource path of the icon for a symbol name, or empty when the name is not in the table.
QString resourcePath(const QString &symbolName);

// The symbol drawn in `tint` at `size` logical pixels (for the given device pixel ratio).
QPixmap pixmap(const QString &symbolName, const QColor &tint, int size,
               qreal devicePixelRatio = 2.0);
QIcon icon(const QString &symbolName, const QColor &tint, int size = 16);
// A label that shows the symbol in `tint` at `size`.
QLabel *label(const QString &symbolName, const QColor &tint, int size, QWidget *parent = nullptr);

} // namespace Symbols
