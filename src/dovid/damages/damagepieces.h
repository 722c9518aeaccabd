#pragma once

#include "dovid/damages/damagemanagementitem.h"
#include "dovid/documents/unifieddocument.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QMargins>
#include <QString>
#include <functional>
#include <optional>

class QWidget;
class QLayout;
class QVBoxLayout;

// The drawing pieces of the damages page: texts, labels with symbols, capsules, the analysis
// displays and the clickable card frame. They read only what they are given.
namespace damagepieces {

QFont font(double pixelSize, QFont::Weight weight = QFont::Normal);
// The three text colours of the current appearance.
QColor primary();
QColor secondary();
QColor tertiary();
// A column on `owner` with `spacing` between its items and `margins` around them.
QVBoxLayout *column(QWidget *owner, int spacing, QMargins margins = {});
QColor statusColor(DamageStatusColor color);

// A text; `lines` 0 wraps without limit, n > 1 cuts after n lines with the whole text as help.
QWidget *text(const QString &text, const QFont &font, const QColor &color, int lines = 1);
// A symbol and a text side by side; `lines` as for `text`, the symbol beside the first line.
QWidget *label(const QString &symbol, const QString &text, const QFont &font, const QColor &color,
               int lines = 1);
// A symbol and a text on a capsule of their colour at 8 % opacity.
QWidget *symbolCapsule(const QString &symbol, const QString &text, const QFont &font,
                       const QColor &color, int horizontal, int vertical);
// A symbol and a text wrapping over as many lines as it needs, 10 inside a rectangle rounded
// by 8 of their colour at 10 % opacity.
QWidget *banner(const QString &symbol, const QString &text, const QFont &font, const QColor &color);
// A text on a capsule of its colour at low opacity.
QWidget *capsule(const QString &text, const QColor &color, int horizontal = 10, int vertical = 5);
QWidget *symbolTile(const QString &symbol, const QColor &color, QSize size);
QWidget *verticalDivider(int height);
QWidget *horizontalLine();

// The five analysis values of a report or an archived document.
struct AnalysisValues {
  std::optional<QString> status;
  std::optional<qint64> min;
  std::optional<qint64> max;
  std::optional<QString> summary;
  std::optional<QString> estimatedAt;

  static AnalysisValues of(const DamageManagementItem &item);
  static AnalysisValues of(const UnifiedDocument &document);
};

// The cost column of a report row (`archive` false) or of an archived document row (true).
QWidget *costColumn(const AnalysisValues &values, bool archive);
// What the cost column says in one line, for a screen reader ("Kostenschätzung: …").
QString costSummary(const AnalysisValues &values);
// The analysis line of an archived document row.
QWidget *archiveAnalysisLine(const AnalysisValues &values);
// The analysis panel of an unfolded card.
QWidget *analysisPanel(const AnalysisValues &values);
// The content of the full page's analysis card, and its head badge (none unless "completed").
QWidget *fullPageAnalysis(const AnalysisValues &values);
QWidget *analysisCompletedBadge(const AnalysisValues &values);

// One row of the facts box: symbol, label, value.
QWidget *factRow(const QString &symbol, const QString &label, const QString &value);
// The status row with its capsule.
QWidget *statusRow(const QString &text, const QColor &color);
// A box with the card surface around `content`.
QFrame *box(QWidget *content, int margin = 16);

// An action that reacts to a single click and keeps it from the card below: the coloured
// "Als erledigt markieren" (`accent` false) or the filled "Werkstattauftrag" (true).
QWidget *cardAction(const QString &title, const QString &symbol, bool accent, const QString &help,
                    std::function<void()> action);
// The small icon button of a card (delete, refresh).
QWidget *iconButton(const QString &symbol, const QString &name, std::function<void()> action,
                    int size = 28);

} // namespace damagepieces

// The clickable card of a report or an archived document: a click anywhere that no child
// takes toggles it; Space and Return toggle it from the keyboard.
class DamageCardFrame : public QFrame {
  Q_OBJECT

public:
  DamageCardFrame(const QString &accessibleName, std::function<void()> toggle,
                  QWidget *parent = nullptr);

protected:
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  std::function<void()> m_toggle;
};
