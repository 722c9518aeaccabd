#pragma once

#include "designkit/apptheme.h"
#include "dovid/uploads/documentkind.h"
#include "dovid/uploads/vehicledocumentupload.h"

#include <QAbstractButton>
#include <QFrame>
#include <QString>
#include <functional>
#include <optional>

class DesignText;
class QWidget;

// The pieces the upload sheets share.
namespace uploadwidgets {

// Chooses one file to open; nothing when cancelled. Tests put their own in its place.
using FileChooser = std::function<std::optional<QString>(QWidget *parent)>;
// The file panel with `title`, the accept label "Auswählen", PDF, JPEG and PNG.
FileChooser documentFileChooser(const QString &title);

// "1.5 MB": the byte count in binary megabytes with one digit, a decimal point whatever the
// locale.
QString routerSizeText(qint64 bytes);

// The theme colour of a kind group.
ThemeColor kindColor(DocumentKind::Tint tint);

// A text that a screen reader reads as it is shown.
DesignText *text(const QString &content, const QFont &font, const ThemeColor &color,
                 int lineLimit = 1);
// A symbol in a colour.
QWidget *symbol(const QString &name, const ThemeColor &color, int size);
// A horizontal divider.
QFrame *divider();

// Whether a document belongs to the vehicle it is filed for, as the analysis read it: a tinted
// box with the verdict's symbol, title and lines. Both ways of adding a document show it.
QWidget *vehicleMatchBox(const documentreview::VehicleMatchVerdict &verdict);

// A rounded box filled with `fill` at `opacity` behind its content.
class TintedBox : public QFrame {
  Q_OBJECT

public:
  TintedBox(ThemeColor fill, double opacity, double radius, QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  ThemeColor m_fill;
  double m_opacity;
  double m_radius;
};

// A row button whose whole area acts: a symbol, a title (with a subtitle), and a trailing
// symbol; on a rounded fill. Its accessible name is its title, with ", ausgewählt" while
// marked.
class OptionRow : public QAbstractButton {
  Q_OBJECT

public:
  OptionRow(const QString &symbolName, const ThemeColor &symbolColor, int symbolSize,
            const QString &title, const QString &subtitle, QWidget *trailing, bool marked,
            std::function<void()> action, QWidget *parent = nullptr);

  bool isMarked() const { return m_marked; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  bool m_marked;
};

} // namespace uploadwidgets
