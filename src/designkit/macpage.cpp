/*
 * Builds the header band, action buttons, cards, status labels and info strips of the Tools pages
 * from nested layouts and hand-painted backgrounds, with colours and fonts from AppTheme. Both
 * header constructors end in the one that takes a summary widget; it wires the search text,
 * refresh clicks, the service connection signal and the minute timer to its labels. Cards share a
 * base class whose constructor puts the title bar into the body layout; derived constructors
 * append below it, so the order of adding is the order on screen. Backgrounds come from the paint
 * events, so the pixel numbers there must agree with the layout margins.
 */
#include "designkit/macpage.h"

#include "designkit/accessibility.h"
#include "designkit/borderrule.h"
#include "designkit/boxlayouts.h"
#include "designkit/designtext.h"
#include "designkit/pageheader.h"
#include "designkit/painting.h"
#include "designkit/palettecolor.h"
#include "platform/serviceconnection.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace {

QFont caption(QFont::Weight weight = QFont::Normal) {
  return AppTheme::textStyle(TextStyle::caption, weight);
}
QFont caption2(QFont::Weight weight = QFont::Normal) {
  return AppTheme::textStyle(TextStyle::caption2, weight);
}

// The text has no parent yet; whoever calls this must put it into a layout, which then hands it to
// a widget that owns it.
DesignText *label(const QString &text, const QFont &font, ThemeColor color) {
  return new DesignText(text, font, std::move(color));
}

// The rounded box with the card background and a divider outline of the search field and the
// refresh button.
void paintFieldBox(QPainter &painter, const QRectF &rect) {
  painter.setRenderHint(QPainter::Antialiasing);
  // Fill first, outline second, or the fill would cover the outline.
  painter.fillPath(DesignPaint::roundedRect(rect, 8), AppTheme::Colors::cardBackground().color());
  DesignPaint::strokeInside(painter, rect, 8, AppTheme::Colors::divider().color(), 1);
}

// Paints only the box and the magnifier. The line edit is a child placed by a layout, which has to
// keep clear of the symbol's strip from x = 10 to 24.
class SearchBox : public QWidget {
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    paintFieldBox(painter, rect());
    DesignPaint::drawSymbol(painter, QRectF(10, 0, 14, height()), QStringLiteral("magnifyingglass"),
                            AppTheme::Colors::secondary().color(), 14);
  }
};

class RefreshButton : public QAbstractButton {
public:
  RefreshButton() {
    // The class gives no size hint, so the fixed size is what keeps the button from collapsing in
    // the header's row.
    setFixedSize(30, 30);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Aktualisieren"));
    setAccessibleName(QStringLiteral("Aktualisieren"));
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    paintFieldBox(painter, rect());
    DesignPaint::drawSymbol(painter, rect(), QStringLiteral("arrow.clockwise"),
                            AppTheme::Colors::textPrimary().color(), 15);
    // The button paints itself entirely, so keyboard focus would stay invisible without this ring.
    if (hasFocus()) DesignAccessibility::drawFocusRing(painter, QRectF(rect()), 8);
  }
};

QSize actionSize(const QString &title, const QFont &font, bool symbol) {
  // Left padding, symbol with its gap, title, right padding: the same numbers as in paintAction,
  // and both must change together. A title 80.3 wide with a symbol needs 10 + 21 + 80.3 + 10 =
  // 121.3, which becomes 122 and, with the spare pixel, 123.
  const double width =
      10 + (symbol ? 15 + 6 : 0) + QFontMetricsF(font).horizontalAdvance(title) + 10;
  return QSize(static_cast<int>(std::ceil(width)) + 1, 30);
}

// Draws both kinds of page action, which differ only in font, fill, ink and symbol. The font must
// be the one given to actionSize, or the title may not fit the width reserved for it.
void paintAction(QPainter &painter, QAbstractButton *button, const QFont &font, const QColor &fill,
                 const QColor &ink, const std::optional<QString> &symbol) {
  painter.setRenderHint(QPainter::Antialiasing);
  // The opacity holds for everything painted after this line, so a pressed button dims as a whole.
  if (button->isDown()) painter.setOpacity(0.85);
  painter.fillPath(DesignPaint::roundedRect(button->rect(), 8), fill);
  // The running left edge: the title starts at 10 without a symbol and at 31 with one.
  double x = 10;
  if (symbol) {
    DesignPaint::drawSymbol(painter, QRectF(x, 0, 15, button->height()), *symbol, ink, 15);
    x += 15 + 6;
  }
  painter.setFont(font);
  painter.setPen(ink);
  painter.drawText(QRectF(x, 0, button->width() - x, button->height()),
                   Qt::AlignLeft | Qt::AlignVCenter, button->text());
  // The last argument is true when the fill is the accent colour, as it is for MacHauptaktion.
  if (button->hasFocus())
    DesignAccessibility::drawFocusRing(painter, QRectF(button->rect()), 8,
                                       fill == AppTheme::Colors::accent().color());
}

// Used for the title bar widget and for the band painted behind it; with two different values the
// title would sit off-centre in its band.
constexpr int kTitleBarHeight = 44;

} // namespace

// The conditional yields a DesignText pointer, which selects the QWidget overload. Without a
// summary that pointer is null and the line is left out; an empty but present string still creates
// a label.
MacSeitenkopf::MacSeitenkopf(const QString &titel, std::optional<QString> zusammenfassung,
                             std::optional<FleetSearchTextBinding> suche,
                             const QString &suchHinweis, std::function<void()> aktualisieren,
                             QList<QWidget *> aktionen, QWidget *parent)
    : MacSeitenkopf(
          titel,
          zusammenfassung ? label(*zusammenfassung, AppTheme::textStyle(TextStyle::subheadline),
                                  AppTheme::Colors::secondary())
                          : nullptr,
          std::move(suche), suchHinweis, std::move(aktualisieren), std::move(aktionen), parent) {}

// The widgets passed in and those created here become children of the header through its layouts,
// so the header owns them, including the summary and the actions.
MacSeitenkopf::MacSeitenkopf(const QString &titel, QWidget *zusammenfassung,
                             std::optional<FleetSearchTextBinding> suche,
                             const QString &suchHinweis, std::function<void()> aktualisieren,
                             QList<QWidget *> aktionen, QWidget *parent)
    : QWidget(parent) {
  // Takes all the width it can get but stays at the height its content asks for.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto *row = rowLayout(this, 20, {24, 16, 24, 16});

  auto *left = new QHBoxLayout;
  left->setSpacing(12);
  left->addWidget(new TelmokarLogo(34));
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  // The left group is the last to give way.
  auto *title = label(titel, AppTheme::Typography::title24(), AppTheme::Colors::textPrimary());
  title->setKeepsIdealWidth(true);
  texts->addWidget(title);
  if (zusammenfassung) texts->addWidget(zusammenfassung);
  left->addLayout(texts, 1);
  // The left group carries the stretch, so spare width goes to it and the right column stays at
  // the edge.
  row->addLayout(left, 1);
  row->addSpacing(16);

  auto *column = new QVBoxLayout;
  column->setSpacing(6);
  auto *top = new QHBoxLayout;
  top->setSpacing(8);
  // The leading stretch pushes everything after it to the right: first the actions, then the
  // search field, then the refresh button.
  top->addStretch(1);
  for (QWidget *aktion : aktionen)
    top->addWidget(aktion);
  if (suche) {
    auto *box = new SearchBox;
    box->setFixedHeight(30);
    auto *boxRow = new QHBoxLayout(box);
    // The left margin of 30 skips the magnifier painted by SearchBox: 10 before it, 14 for the
    // symbol and 6 as a gap.
    boxRow->setContentsMargins(10 + 14 + 6, 0, 10, 0);
    m_search = new QLineEdit;
    m_search->setFrame(false);
    m_search->setFixedWidth(230);
    m_search->setPlaceholderText(suchHinweis);
    m_search->setFont(AppTheme::textStyle(TextStyle::body));
    QPalette palette = m_search->palette();
    // A transparent base lets the box painted by SearchBox show through the line edit.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, AppTheme::Colors::textPrimary().color());
    palette.setColor(QPalette::PlaceholderText, AppTheme::Colors::textTertiary().color());
    m_search->setPalette(palette);
    // Set before the signal is connected, so the initial text is not reported back through the
    // binding. The getter is read only here; later changes of the bound value do not reach the
    // field.
    if (suche->get) m_search->setText(suche->get());
    // The handler keeps its own copy, because the parameter ends with the constructor.
    const FleetSearchTextBinding binding = *suche;
    connect(m_search, &QLineEdit::textChanged, this, [binding](const QString &text) {
      if (binding.set) binding.set(text);
    });
    boxRow->addWidget(m_search);
    top->addWidget(box);
  }
  // Without an action there is no button and refreshButton() returns null, just as searchEdit()
  // does without a binding.
  if (aktualisieren) {
    m_refresh = new RefreshButton;
    connect(m_refresh, &QAbstractButton::clicked, this, [aktualisieren] { aktualisieren(); });
    top->addWidget(m_refresh);
  }
  column->addLayout(top);

  auto *bottom = new QHBoxLayout;
  bottom->setSpacing(6);
  bottom->addStretch(1);
  m_date = label({}, caption(), AppTheme::Colors::secondary());
  bottom->addWidget(m_date);
  auto *dot = new DotView(AppTheme::Colors::textTertiary(), 6);
  bottom->addWidget(dot);
  m_connection = label({}, caption(), AppTheme::Colors::secondary());
  bottom->addWidget(m_connection);
  // Runs once below and then on each change signal. It may hold `this` and `dot` as plain pointers
  // because the connection has the header as its context and ends with it.
  const auto showConnection = [this, dot] {
    const std::optional<bool> answered =
        platform::ServiceConnection::instance().lastRequestAnswered();
    // Three states: no value yet, answered, not answered. The empty case has to be tested before
    // the value is read.
    if (!answered) {
      dot->setColor(AppTheme::Colors::textTertiary());
      m_connection->setText(QStringLiteral("Verbindung wird geprüft …"));
      m_connection->setColor(AppTheme::Colors::secondary());
    } else if (*answered) {
      dot->setColor(AppTheme::Colors::green());
      m_connection->setText(QStringLiteral("Online"));
      m_connection->setColor(AppTheme::Colors::secondary());
    } else {
      dot->setColor(AppTheme::Colors::systemRed());
      m_connection->setText(QStringLiteral("Server nicht erreichbar"));
      m_connection->setColor(AppTheme::Colors::systemRed());
    }
    // Set after the branches, so that screen readers get the text just chosen.
    m_connection->setAccessibleName(m_connection->text());
  };
  // The signal only tells of later changes, so the present state is shown by hand first.
  showConnection();
  connect(&platform::ServiceConnection::instance(), &platform::ServiceConnection::changed, this,
          showConnection);
  column->addLayout(bottom);
  row->addLayout(column);

  // The date line follows the minute, as the other page headers do.
  connect(&m_minute, &MinuteTimer::minute, this, &MacSeitenkopf::updateDate);
  // Fills the line at once; otherwise it would stay blank until the first minute signal.
  updateDate();
  m_minute.start();
}

QString MacSeitenkopf::shownDateText() const {
  return m_date->text();
}

void MacSeitenkopf::setClock(std::function<QDateTime()> clock) {
  // The new clock goes in first, since the two calls after it read it. The timer has to be started
  // again because setting its clock leaves the old wait running.
  m_minute.setClock(std::move(clock));
  updateDate();
  m_minute.start();
}

void MacSeitenkopf::updateDate() {
  // Asks the timer's clock and not the system's, so the line agrees with a clock set through
  // setClock.
  m_date->setText(dateText(m_minute.now()));
}

QString MacSeitenkopf::connectionText() const {
  return m_connection->text();
}

QString MacSeitenkopf::dateText(const QDateTime &now) {
  // The default-constructed locale is the program's default one. In German, 14:07 on a Tuesday,
  // the fifth of March, gives "Dienstag, 5. März, 14:07".
  const QLocale locale;
  return locale.toString(now.date(), QStringLiteral("dddd, d. MMMM")) + QStringLiteral(", ") +
         locale.toString(now.time(), QLocale::ShortFormat);
}

void MacSeitenkopf::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), AppTheme::Colors::cardBackground().color());
  // The divider takes the lowest pixel row and is painted over the background.
  painter.fillRect(QRectF(0, height() - 1, width(), 1), AppTheme::Colors::divider().color());
}

// Actions

MacHauptaktion::MacHauptaktion(const QString &titel, const QString &symbol, DesignAction aktion,
                               QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol) {
  // The title lives in the base class; sizeHint() and paintAction read it from there.
  setText(titel);
  setAccessibleName(titel);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Without an action the button still appears and emits clicked(), so a caller can connect to it
  // later.
  if (aktion) connect(this, &QAbstractButton::clicked, this, [aktion] { aktion(); });
}

QSize MacHauptaktion::sizeHint() const {
  // Same font as in paintEvent, and always with room for the symbol.
  return actionSize(text(), AppTheme::systemFont(13, QFont::DemiBold), true);
}

void MacHauptaktion::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  paintAction(painter, this, AppTheme::systemFont(13, QFont::DemiBold),
              AppTheme::Colors::accent().color(), Qt::white, m_symbol);
}

MacNebenaktion::MacNebenaktion(const QString &titel, std::optional<QString> symbol,
                               DesignAction aktion, QWidget *parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)) {
  setText(titel);
  setAccessibleName(titel);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  if (aktion) connect(this, &QAbstractButton::clicked, this, [aktion] { aktion(); });
}

QSize MacNebenaktion::sizeHint() const {
  // Room for the symbol depends on the optional being set, the same test paintAction makes; an
  // empty but present name still takes its 21 pixels.
  return actionSize(text(), AppTheme::systemFont(13, QFont::Medium), m_symbol.has_value());
}

void MacNebenaktion::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  paintAction(painter, this, AppTheme::systemFont(13, QFont::Medium),
              AppTheme::Colors::panelBackground().color(), AppTheme::Colors::textPrimary().color(),
              m_symbol);
}

// Tables and sections

void spaltenBreite(QHBoxLayout *row, QWidget *view, std::optional<double> breite) {
  if (breite) {
    // Exactly this wide: a policy that ignores the width would leave it no room in the row.
    view->setSizePolicy(QSizePolicy::Fixed, view->sizePolicy().verticalPolicy());
    // Rounded to whole pixels: 92.5 becomes 93.
    view->setFixedWidth(static_cast<int>(std::round(*breite)));
    row->addWidget(view, 0);
  } else {
    // With the content's width ignored and equal stretch, flexible columns share the rest evenly
    // whatever they contain. In a 500 wide row without spacing, one fixed column of 100 leaves two
    // flexible ones 200 each. This is what lets headings and rows line up.
    view->setSizePolicy(QSizePolicy::Ignored, view->sizePolicy().verticalPolicy());
    row->addWidget(view, 1);
  }
}

MacKarte::MacKarte(const QString &titel, QWidget *rechts, QWidget *parent)
    : QWidget(parent), m_body(new QVBoxLayout(this)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // One pixel stays free at the sides and the bottom, so content with its own background does not
  // cover the card's outline.
  m_body->setContentsMargins(1, 0, 1, 1);
  m_body->setSpacing(0);
  // Has no background of its own; the band painted by paintEvent shows through.
  auto *bar = new QWidget;
  bar->setFixedHeight(kTitleBarHeight);
  auto *barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(15, 0, 15, 0);
  auto *title = label(titel.toUpper(), caption(QFont::DemiBold), AppTheme::Colors::textPrimary());
  title->setLetterSpacing(0.5);
  barRow->addWidget(title, 1);
  if (rechts) barRow->addWidget(rechts);
  m_body->addWidget(bar);
}

void MacKarte::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPainterPath shape = DesignPaint::roundedRect(rect(), 14);
  painter.save();
  // The clip cuts both fills to the rounded corners. It is lifted again before the outline, which
  // goes on top of them.
  painter.setClipPath(shape);
  painter.fillRect(rect(), AppTheme::Colors::cardBackground().color());
  painter.fillRect(QRectF(0, 0, width(), kTitleBarHeight),
                   AppTheme::Colors::panelBackground().color());
  painter.restore();
  DesignPaint::strokeInside(painter, rect(), 14, AppTheme::Colors::divider().color(), 1);
}

MacTabellenKarte::MacTabellenKarte(const QString &titel, const QString &zaehler,
                                   QList<MacSpalte> spalten, bool pfeil, QWidget *filter,
                                   QWidget *zeilen, QWidget *parent)
    : MacKarte(titel, label(zaehler, caption(), AppTheme::Colors::secondary()), parent) {
  if (filter) body()->addWidget(filter);
  auto *headings = new QWidget;
  headings->setFixedHeight(34);
  auto *row = rowLayout(headings, 0, {15, 0, 15, 0});
  // Rows line up with these headings only if they use the same widths through spaltenBreite and
  // the same side margins of 15.
  for (const MacSpalte &spalte : spalten) {
    auto *heading =
        label(spalte.titel.toUpper(), caption2(QFont::DemiBold), AppTheme::Colors::secondary());
    heading->setLetterSpacing(0.4);
    spaltenBreite(row, heading, spalte.breite);
  }
  // Rows that end in an extra 16 pixel part need this gap in the heading row too, or the flexible
  // columns would differ in width.
  if (pfeil) row->addSpacing(16);
  body()->addWidget(headings);
  body()->addWidget(filledRule(AppTheme::Colors::divider().color()));
  if (zeilen) body()->addWidget(zeilen);
}

// A single widget after `pfeil` means the rows; with two, the first is the filter.
MacTabellenKarte::MacTabellenKarte(const QString &titel, const QString &zaehler,
                                   QList<MacSpalte> spalten, bool pfeil, QWidget *zeilen)
    : MacTabellenKarte(titel, zaehler, std::move(spalten), pfeil, nullptr, zeilen, nullptr) {}

MacAbschnittKarte::MacAbschnittKarte(const QString &titel, QWidget *rechts, QWidget *inhalt,
                                     QWidget *parent)
    : MacKarte(titel, rechts, parent) {
  // The padding needs a widget of its own, because the margins of body() also apply to the title
  // bar.
  auto *padded = new QWidget;
  auto *column = new QVBoxLayout(padded);
  column->setContentsMargins(15, 16, 15, 15);
  if (inhalt) column->addWidget(inhalt);
  body()->addWidget(padded);
}

// With only one widget it is the content, not the trailing part of the title bar.
MacAbschnittKarte::MacAbschnittKarte(const QString &titel, QWidget *inhalt)
    : MacAbschnittKarte(titel, nullptr, inhalt, nullptr) {}

MacStatus::MacStatus(const QString &text, ThemeColor farbe, QWidget *parent) : QWidget(parent) {
  auto *row = rowLayout(this, 6);
  row->addWidget(new DotView(std::move(farbe), 7));
  auto *textLabel =
      label(text, AppTheme::textStyle(TextStyle::callout), AppTheme::Colors::textPrimary());
  row->addWidget(textLabel);
  // May shrink but not grow past its content, so dot and text stay together in a wide column.
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

MacInfoLeiste::MacInfoLeiste(QList<Feld> felder, std::optional<Status> status, QWidget *bild,
                             QWidget *parent)
    : QWidget(parent) {
  auto *row = rowLayout(this, 28);
  if (bild) row->addWidget(bild);
  for (const Feld &feld : felder) {
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *title =
        label(feld.titel.toUpper(), caption2(QFont::DemiBold), AppTheme::Colors::secondary());
    title->setLetterSpacing(0.4);
    column->addWidget(title);
    // The value can be selected for copying.
    auto *value = new QLabel(shownValue(feld.wert));
    value->setFont(AppTheme::systemFont(13, QFont::DemiBold));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setPaletteColor(value, QPalette::WindowText, AppTheme::Colors::textPrimary().color());
    column->addWidget(value);
    row->addLayout(column);
  }
  // Keeps the fields together on the left and moves the status capsule to the right edge.
  row->addStretch(1);
  if (status)
    row->addWidget(
        new CapsuleText(status->text, caption(QFont::DemiBold), status->farbe, 0.12, 9, 5));
}

QString MacInfoLeiste::shownValue(const QString &wert) {
  // A null string counts as empty too; a string of blanks is shown unchanged.
  return wert.isEmpty() ? QStringLiteral("–") : wert;
}
