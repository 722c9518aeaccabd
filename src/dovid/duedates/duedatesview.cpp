/*
 * Builds the due-dates page as Qt widgets and keeps it in step with the vehicle store. Store
 * signals, the search text and the chips all end in DueDatesView::render, which derives the
 * indicators anew, groups them into rows, updates header, count and chips, and then swaps the
 * card's content if it has to. Table cells report hover to the page, which holds the one current
 * key and passes the result back to the cells. Clicks leave through the callback given to the
 * constructor. The page changes no vehicle data: reload only asks the store to load, and the
 * answer returns through its signals.
 */
#include "dovid/duedates/duedatesview.h"

#include "designkit/apptheme.h"
#include "designkit/borderrule.h"
#include "designkit/boxlayouts.h"
#include "designkit/console.h"
#include "designkit/designtext.h"
#include "designkit/licenseplate.h"
#include "designkit/pageheader.h"
#include "designkit/symbols.h"
#include "dovid/common/authenticatedvehicleimage.h"
#include "dovid/common/chipstrip.h"
#include "dovid/common/texthelpers.h"
#include "dovid/reminders/reminderstore.h"
#include "dovid/vehicledata/vehiclestore.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

namespace {

// Holds the adaptive colour, not a finished QColor: paintEvent calls color() on each drawing, so
// the shade is chosen at that moment.
const ThemeColor &hoverFill() {
  static const ThemeColor color =
      ThemeColor::adaptive(QColor(0, 0, 0, 10), QColor(255, 255, 255, 15));
  return color;
}

// The switch has no default, so a compiler can warn when a level is added; a value outside the
// enum gives an invalid QColor.
QColor levelColor(DueIndicatorStufe stufe) {
  switch (stufe) {
  case DueIndicatorStufe::grün:
    return AppTheme::Colors::green().color();
  case DueIndicatorStufe::gelb:
    return AppTheme::Colors::orange().color();
  case DueIndicatorStufe::rot:
    return AppTheme::Colors::systemRed().color();
  }
  return {};
}

QFont sizedFont(double size, QFont::Weight weight = QFont::Normal) {
  return AppTheme::systemFont(size, weight);
}

// Limits the label to one line; a caller with longer text has to lift the limit itself, as the
// error state in render does. The label has no parent until a layout takes it in.
DesignText *text(const QString &value, const QFont &f, ThemeColor color) {
  auto *label = new DesignText(value, f, color);
  label->setLineLimit(1);
  return label;
}

// A filled circle of 7 × 7.
class Dot : public QWidget {
public:
  explicit Dot(QColor color) : m_color(color) { setFixedSize(7, 7); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(rect());
  }

private:
  QColor m_color;
};

// Shared by the constructor and both size hints of DueClickArea, so that a cell with little
// content is as tall as its neighbours.
constexpr int kMinHeight = 64;
constexpr int kVerticalPadding = 10;

// Column widths of header and rows: vehicle (180+), three categories (160+), status 110, 12.
void addColumns(QHBoxLayout *row, QWidget *vehicle, const QList<QWidget *> &categories,
                QWidget *status) {
  // The head and each row go through this function, which is what keeps their columns aligned. The
  // cells need at least 180 + 3 × 160 + 110 = 770 pixels, plus margins and gaps; the stretch
  // factor of 1 shares spare width among all but the status column.
  row->setContentsMargins(16, 0, 16, 0);
  row->setSpacing(16);
  vehicle->setMinimumWidth(180);
  row->addWidget(vehicle, 1);
  for (QWidget *category : categories) {
    category->setMinimumWidth(160);
    row->addWidget(category, 1);
  }
  status->setFixedWidth(110);
  row->addWidget(status);
  row->addSpacing(12);
}

} // namespace

// The hover callback only reports; the cell does not highlight itself until the page calls
// setHovered. The action hangs on clicked, so mouse, Space and Return take the same path.
DueClickArea::DueClickArea(QWidget *content, const QString &help, std::function<void(bool)> onHover,
                           std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent), m_onHover(std::move(onHover)) {
  setCursor(Qt::PointingHandCursor);
  setToolTip(help);
  setAccessibleName(help);
  // Tab reaches the cell but a mouse click does not focus it, so clicking leaves no focus ring
  // behind.
  setFocusPolicy(Qt::TabFocus);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, kVerticalPadding, 0, kVerticalPadding);
  layout->addWidget(content, 0, Qt::AlignLeft | Qt::AlignVCenter);
  // Without this the labels and the photo inside could receive the mouse events, and presses on
  // them might not reach the button.
  content->setAttribute(Qt::WA_TransparentForMouseEvents);
  setMinimumHeight(kMinHeight);
  connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
    // An empty std::function would throw when called.
    if (action) action();
  });
}

void DueClickArea::keyPressEvent(QKeyEvent *event) {
  // Return opens the cell as Space does.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Holding the key down would otherwise open the target again and again. Repeats are still
    // accepted, so they do not travel on to the parent widget.
    if (!event->isAutoRepeat()) click();
    event->accept();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void DueClickArea::setHovered(bool hovered) {
  // The page calls this on every cell at each hover change; the check limits repainting to the
  // cells whose state really changes.
  if (m_hovered == hovered) return;
  m_hovered = hovered;
  update();
}

// The layout's hint already includes the padding, and the minimum height only raises it: content
// 40 high gives 40 + 2 × 10 = 60, raised to 64, while content 50 high gives 70 and stays.
QSize DueClickArea::sizeHint() const {
  return layout()->sizeHint().expandedTo(QSize(0, kMinHeight));
}

QSize DueClickArea::minimumSizeHint() const {
  return layout()->minimumSize().expandedTo(QSize(0, kMinHeight));
}

void DueClickArea::paintEvent(QPaintEvent *) {
  if (!m_hovered && !hasFocus()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Leaves 3 pixels free above and below, so the highlights of neighbouring rows do not touch: a
  // cell 64 high gets a highlight 58 high.
  const QRectF area = QRectF(rect()).adjusted(0, 3, 0, -3);
  if (m_hovered) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(hoverFill().color());
    painter.drawRoundedRect(area, 8, 8);
  }
  if (hasFocus()) {
    painter.setPen(QPen(AppTheme::Colors::accent().color(), 1.5));
    painter.setBrush(Qt::NoBrush);
    // One pixel further in, so that the 1.5 wide pen is not cut off at the sides; the radius
    // shrinks from 8 to 7 to stay parallel to the hover shape.
    painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), 7, 7);
  }
}

void DueClickArea::enterEvent(QEnterEvent *event) {
  if (m_onHover) m_onHover(true);
  QAbstractButton::enterEvent(event);
}

void DueClickArea::leaveEvent(QEvent *event) {
  if (m_onHover) m_onHover(false);
  QAbstractButton::leaveEvent(event);
}

// The count and selection the user sees are set later by DueDatesView::renderChips.
DueFilterChip::DueFilterChip(DueDatesFilter filter, QWidget *parent)
    : TelmokarFilterChip(rawValue(filter), 0, false, {}, parent), m_filter(filter) {}

// Keeps a reference to the reminder store, which must outlive the header. The connection state is
// fixed here; later store signals change only the bell.
DueDatesHeader::DueDatesHeader(ReminderStore &reminders, std::optional<bool> isSystemConnected,
                               QWidget *parent)
    : QWidget(parent), m_reminders(reminders), m_connected(isSystemConnected) {
  setAccessibleName(QStringLiteral("Fälligkeiten"));
  auto *row = rowLayout(this, 20, {24, 12, 24, 12});
  auto *brand = new QHBoxLayout;
  brand->setSpacing(10);
  auto *logo = new TelmokarLogo(42);
  logo->setAccessibleName(QStringLiteral("TELMOKAR"));
  brand->addWidget(logo);
  auto *titles = new QVBoxLayout;
  titles->setSpacing(2);
  titles->addWidget(text(QStringLiteral("Fälligkeiten"), sizedFont(24, QFont::DemiBold),
                         AppTheme::Colors::textPrimary()));
  titles->addWidget(text(QStringLiteral("Service, HU/TÜV und Leasing im Blick"), sizedFont(13),
                         AppTheme::Colors::textSecondary()));
  brand->addLayout(titles);
  row->addLayout(brand);
  row->addStretch(1);
  row->addSpacing(16);

  auto *trailing = new QVBoxLayout;
  trailing->setSpacing(6);
  m_bell = new TelmokarHeaderBellButton(0, TelmokarStatus::warning, [this] {
    // The same condition as the enabling in update(): there must be an entry or an error to show.
    if (!m_reminders.entries().isEmpty() || m_reminders.errorMessage())
      postShowCurrentReminder(this);
  });
  m_bell->setAccessibleName(QStringLiteral("Benachrichtigungen"));
  m_bell->setFilledWhileCounting(true);
  trailing->addWidget(m_bell, 0, Qt::AlignRight);
  auto *status = new TelmokarHeaderStatusLine;
  // Three states become two flags: no value gives known = false and connected = false, while a
  // stored false gives known = true and connected = false.
  status->setConnectionKnown(m_connected.has_value());
  status->setConnected(m_connected.value_or(false));
  trailing->addWidget(status, 0, Qt::AlignRight);
  row->addLayout(trailing);

  // Inside this class update() means the private method below, which hides QWidget::update. With
  // this as context, the connection ends when the header is destroyed.
  connect(&m_reminders, &ReminderStore::vehiclesChanged, this, [this] { update(); });
  connect(&m_reminders, &ReminderStore::errorMessageChanged, this, [this] { update(); });
  update();
}

QString DueDatesHeader::stateText() const {
  // Tests whether a value exists, not whether it is true; the value itself is read in the next
  // statement.
  if (!m_connected) return QStringLiteral("Status unbekannt");
  return *m_connected ? QStringLiteral("System verbunden")
                      : QStringLiteral("Server nicht erreichbar");
}

void DueDatesHeader::update() {
  const int count = int(m_reminders.entries().size());
  // A failed load shows "!" with the reason, as the window's own header does, and opens the
  // reminder list.
  const std::optional<QString> problem = m_reminders.errorMessage();
  m_bell->setCount(count);
  m_bell->setProblem(problem);
  if (!problem) m_bell->setToolTip(reminderBellToolTip(count));
  // A failed load can leave zero entries, yet the bell must stay clickable so that the error can
  // be opened.
  m_bell->setEnabled(count > 0 || problem);
  // Qualified on purpose: a plain update() would call this method again without end.
  QWidget::update();
}

void DueDatesHeader::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), AppTheme::Colors::panelBackground().color());
  // The dividing line is the bottom pixel row; it has to be drawn after the background, which
  // covers the whole area.
  painter.fillRect(QRect(0, height() - 1, width(), 1), AppTheme::Colors::border().color());
}

// Builds from top to bottom: header, chips, card, then the connections, and render() last, because
// render needs the chips, the count label and the content column. The vehicle store is held by
// reference and must outlive the page; the clock is copied, so the default argument is fine.
DueDatesView::DueDatesView(VehicleStore &store, std::optional<FleetHeaderControls> headerControls,
                           ReminderStore &reminders, ShowVehicleTab onShowVehicleTab,
                           const platform::DayClock &clock, QWidget *parent)
    : QWidget(parent), m_store(store), m_controls(std::move(headerControls)),
      m_onShowVehicleTab(std::move(onShowVehicleTab)), m_clock(clock) {
  setAccessibleName(QStringLiteral("Fälligkeiten"));
  auto *column = columnLayout(this, 0);

  if (m_controls) {
    m_header = new TelmokarHeader(QStringLiteral("Fälligkeiten"), std::nullopt, {}, *m_controls,
                                  TelmokarHeaderRefresh{}, std::nullopt, {}, this);
    column->addWidget(m_header);
    // Either the search field or its line edit may be null; then typing is simply not connected.
    if (QLineEdit *search = m_header->searchField() ? m_header->searchField()->lineEdit() : nullptr)
      connect(search, &QLineEdit::textChanged, this, &DueDatesView::setSearchText);
    // Written straight into the member: setSearchText would call render while the count label and
    // the content column are still null.
    if (m_controls->searchText.get) m_searchText = m_controls->searchText.get();
  } else {
    m_ownHeader = new DueDatesHeader(reminders, std::nullopt, this);
    column->addWidget(m_ownHeader);
  }

  QList<QWidget *> chips;
  for (DueDatesFilter filter : allDueDatesFilters()) {
    auto *chip = new DueFilterChip(filter);
    // The filter is captured by value, since the loop variable is gone when the click comes.
    connect(chip, &QAbstractButton::clicked, this, [this, filter] { selectChip(filter); });
    chips << chip;
    m_chips.append(chip);
  }
  QScrollArea *chipScroll = chipStrip(chips);

  auto *cardContent = new QWidget;
  m_contentColumn = columnLayout(cardContent, 0);
  m_contentColumn->addWidget(chipScroll);
  m_contentColumn->addWidget(borderRule());

  // static_cast checks nothing at run time, so this holds only as long as consoleHeadMeta returns
  // a DesignText.
  m_countText = static_cast<DesignText *>(consoleHeadMeta(QString()));
  auto *card = new ConsoleCard(QStringLiteral("FÄLLIGKEITEN"), m_countText, cardContent);

  column->addWidget(consoleCardScroll(card, QStringLiteral("Fälligkeitenübersicht")), 1);

  // One load can raise several of these signals and so render several times; the comparison with
  // m_builtRows keeps that from rebuilding an equal table.
  connect(&m_store, &VehicleStore::vehiclesChanged, this, &DueDatesView::render);
  connect(&m_store, &VehicleStore::isLoadingChanged, this, &DueDatesView::render);
  connect(&m_store, &VehicleStore::errorMessageChanged, this, &DueDatesView::render);
  // Fills the card with what the store already holds, before the first signal arrives.
  render();
}

void DueDatesView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // The text behind the controls may have changed while the page was hidden, so it is read again.
  // An equal text causes no rendering.
  if (m_controls && m_controls->searchText.get) setSearchText(m_controls->searchText.get());
  reload(); // every time the page comes on screen
}

void DueDatesView::paintEvent(QPaintEvent *) {
  QPainter(this).fillRect(rect(), AppTheme::Colors::pageBackground().color());
}

// Returns no result: new vehicles, the loading flag and errors reach render through the signals
// connected in the constructor.
void DueDatesView::reload() {
  m_store.loadVehicles();
}

void DueDatesView::setSearchText(const QString &text) {
  // The line edit and showEvent can both deliver the same text; only a real change renders.
  if (m_searchText == text) return;
  m_searchText = text;
  render();
}

void DueDatesView::selectChip(DueDatesFilter filter) {
  // A second click on the selected chip clears the filter: with inspection selected, clicking
  // inspection gives all. Clicking all gives all in either case.
  m_filter = m_filter == filter ? DueDatesFilter::all : filter;
  render();
}

// A leave clears the key only if that cell is still the current one. If B reports its enter before
// A reports its leave, the late leave of A does not wipe out B.
void DueDatesView::setHover(const QString &key, bool entered) {
  if (entered)
    m_hoveredClickArea = key;
  else if (m_hoveredClickArea == key)
    m_hoveredClickArea.reset();
  // Every cell is told its state, so at most one stays highlighted. An empty optional equals no
  // key and therefore switches all of them off.
  for (auto it = m_clickAreas.cbegin(); it != m_clickAreas.cend(); ++it)
    it.value()->setHovered(m_hoveredClickArea == it.key());
}

// Nothing is cached, because the remaining days depend on the clock as well as on the vehicles.
QList<DueIndicator> DueDatesView::allIndicators() const {
  return dueIndicators(m_store.vehicles(), m_clock);
}

QList<VehicleDueRow> DueDatesView::visibleRows() const {
  // The leading :: picks the free function of the model; the plain name would find this method.
  // The search comes before the grouping, and the filter and table order come last.
  return ::visibleRows(groupedRows(searchedIndicators(allIndicators(), m_searchText)), m_filter);
}

QString DueDatesView::vehicleCountText() const {
  // Before the list's first answer, or after a failed load, nothing is counted yet.
  if (!m_store.isVehicleListKnown()) return QStringLiteral("–");
  // Counts the rows left after search and filter, not the vehicles in the store.
  return ::vehicleCountText(visibleRows().size());
}

QString DueDatesView::emptyTitleText() const {
  return emptyTitle(m_searchText, m_filter);
}

// Header, count and chips are refreshed on every call; only the card's content may be kept. The
// content is one of four states, chosen by the chain of branches below.
void DueDatesView::render() {
  const QList<DueIndicator> all = allIndicators();
  const QList<VehicleDueRow> rows = groupedRows(searchedIndicators(all, m_searchText));
  const QList<VehicleDueRow> visible = ::visibleRows(rows, m_filter);
  // Refers to the store's vehicles, not to the rows. With vehicles at hand, a reload or a failed
  // load keeps showing their rows; only without any do the loading and error states appear.
  const bool empty = m_store.vehicles().isEmpty();

  if (m_header) {
    QList<TelmokarHeaderSummaryItem> summary;
    // With no vehicles during loading or after an error the summary stays empty, since a zero
    // would look like a finding. The counts come from all indicators, so search and chips do not
    // change them.
    if (!(empty && (m_store.isLoading() || m_store.errorMessage()))) {
      const DueSummaryCounts counts = dueSummaryCounts(all);
      summary.append({QStringLiteral("due"), counts.due, QStringLiteral("Fälligkeit"),
                      QStringLiteral("Fälligkeiten"), std::nullopt});
      // The urgent and soon-due items appear only above zero, whereas the total is listed even at
      // 0.
      if (counts.red > 0)
        summary.append({QStringLiteral("red"), counts.red, QStringLiteral("dringend"),
                        QStringLiteral("dringend"), TelmokarStatus::overdue});
      if (counts.orange > 0)
        summary.append({QStringLiteral("orange"), counts.orange, QStringLiteral("bald fällig"),
                        QStringLiteral("bald fällig"), TelmokarStatus::warning});
    }
    m_header->setSummary(summary);
    // The header stores the callback; the QPointer turns null when the page is destroyed, and the
    // call then does nothing.
    QPointer<DueDatesView> self(this);
    m_header->setRefresh(TelmokarHeaderRefresh{QStringLiteral("Fälligkeiten aktualisieren"),
                                               m_store.isLoading(), [self] {
                                                 if (self) self->reload();
                                               }});
  }
  const QString count = vehicleCountText();
  m_countText->setText(count);
  // A bare dash says little to a screen reader, so the unknown count gets words.
  m_countText->setAccessibleName(
      m_store.isVehicleListKnown() ? count : QStringLiteral("Fahrzeuge: unbekannt"));
  // Receives the rows after the search but before the chip filter, so each chip can count its own
  // filter whichever one is selected.
  renderChips(rows);

  // Must match the branches below: true exactly when they would reach the table.
  const bool showsTable =
      !(m_store.isLoading() && empty) && !(m_store.errorMessage() && empty) && !visible.isEmpty();
  if (showsTable && m_builtRows == visible) return; // the same table: keep it
  // Forgotten before the content changes. Otherwise, after a table, then an error, then the same
  // rows again, the early return would leave the error on screen.
  m_builtRows.reset();
  if (m_content) {
    m_contentColumn->removeWidget(m_content);
    // Deleted later, not at once, because render may be running inside an event handler of a
    // widget in the old content.
    m_content->deleteLater();
  }
  // These pointers belong to the old table. They have to go before makeTable enters the new cells
  // and before setHover walks through the map.
  m_clickAreas.clear();
  // Loading is tested before the error, so a retry shows as loading even if the last error is
  // still set.
  if (m_store.isLoading() && empty) {
    m_contentState = QStringLiteral("loading");
    auto *loading = new QWidget;
    auto *box = new QVBoxLayout(loading);
    box->addWidget(text(QStringLiteral("Fälligkeiten werden geladen …"), sizedFont(13),
                        AppTheme::Colors::textSecondary()),
                   0, Qt::AlignCenter);
    loading->setMinimumHeight(200);
    m_content = loading;
  } else if (m_store.errorMessage() && empty) {
    m_contentState = QStringLiteral("error");
    auto *error = new QWidget;
    error->setMinimumHeight(200);
    auto *box = new QVBoxLayout(error);
    box->addStretch(1);
    auto *symbol = new QLabel;
    symbol->setPixmap(Symbols::pixmap(QStringLiteral("wifi.exclamationmark"),
                                      AppTheme::Colors::textSecondary().color(), 28,
                                      devicePixelRatioF()));
    box->addWidget(symbol, 0, Qt::AlignHCenter);
    box->addWidget(text(QStringLiteral("Fälligkeiten nicht verfügbar"),
                        sizedFont(15, QFont::DemiBold), AppTheme::Colors::textPrimary()),
                   0, Qt::AlignHCenter);
    auto *message = text(*m_store.errorMessage(), sizedFont(12), AppTheme::Colors::textSecondary());
    // Undoes the single line set by text(), since an error message can be longer.
    message->setLineLimit(0);
    message->setAlignment(Qt::AlignHCenter);
    box->addWidget(message, 0, Qt::AlignHCenter);
    box->addStretch(1);
    m_content = error;
  } else if (!visible.isEmpty()) {
    m_contentState = QStringLiteral("table");
    m_content = makeTable(visible);
    // Only the table is remembered; the other three states are rebuilt at each rendering.
    m_builtRows = visible;
  } else {
    // Reached when nothing is due and also when search or filter match nothing; emptyTitle picks
    // the wording.
    m_contentState = QStringLiteral("empty");
    auto *state = new QWidget;
    auto *box = columnLayout(state, 8, {24, 32, 24, 32});
    auto *symbol = new QLabel;
    symbol->setPixmap(Symbols::pixmap(QStringLiteral("checkmark.circle.fill"),
                                      AppTheme::Colors::green().color(), 24, devicePixelRatioF()));
    box->addWidget(symbol, 0, Qt::AlignHCenter);
    box->addWidget(text(emptyTitle(m_searchText, m_filter), sizedFont(14, QFont::Medium),
                        AppTheme::Colors::textPrimary()),
                   0, Qt::AlignHCenter);
    box->addWidget(text(QStringLiteral("Aktuell besteht hier kein Handlungsbedarf."), sizedFont(12),
                        AppTheme::Colors::textSecondary()),
                   0, Qt::AlignHCenter);
    m_content = state;
  }
  m_contentColumn->addWidget(m_content);
  // New cells start without a highlight, so the remembered key is applied again. If its cell no
  // longer exists, none lights up; without a key, the empty string with entered = false changes
  // nothing.
  setHover(m_hoveredClickArea.value_or(QString()), m_hoveredClickArea.has_value());
}

void DueDatesView::renderChips(const QList<VehicleDueRow> &rows) {
  for (DueFilterChip *chip : m_chips) {
    chip->setSelected(chip->filter() == m_filter);
    // No value, rather than 0, until the list is known, so that an unanswered load does not look
    // like an empty result.
    chip->setCount(m_store.isVehicleListKnown() ? std::optional<int>(rowCount(rows, chip->filter()))
                                                : std::nullopt);
  }
}

QWidget *DueDatesView::makeTable(const QList<VehicleDueRow> &rows) {
  auto *table = new QWidget;
  auto *column = columnLayout(table, 0);

  auto *head = new QWidget;
  head->setFixedHeight(34);
  auto *headRow = new QHBoxLayout(head);
  auto caption = [](const QString &title) {
    QFont f = sizedFont(11, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    // Uses German rules whatever the user's locale: Turkish ones could turn the i in "Leasing"
    // into a dotted capital.
    return text(QLocale(QLocale::German).toUpper(title), f, AppTheme::Colors::textSecondary());
  };
  QList<QWidget *> categoryHeads;
  // The same list and order as the cells in makeRow; the captions fit their columns only because
  // of that.
  for (DueCategory category : allDueCategories())
    categoryHeads.append(caption(dueCategoryTitle(category)));
  addColumns(headRow, caption(QStringLiteral("Fahrzeug")), categoryHeads,
             caption(QStringLiteral("Status")));
  column->addWidget(head);
  column->addWidget(borderRule());

  for (qsizetype i = 0; i < rows.size(); ++i) {
    // Lines go between rows only, as the head already has one below it: three rows get two.
    if (i > 0) column->addWidget(borderRule(16));
    column->addWidget(makeRow(rows[i]));
  }
  return table;
}

// Creates the cell and enters it under its key, through which setHover finds it. Keys must be
// unique within a table, because insert replaces an equal one and the earlier cell would never be
// highlighted.
DueClickArea *DueDatesView::makeCell(QWidget *content, const QString &key, const QString &help,
                                     std::function<void()> action) {
  QPointer<DueDatesView> self(this);
  auto *cell = new DueClickArea(
      content, help,
      [self, key](bool entered) {
        if (self) self->setHover(key, entered);
      },
      std::move(action));
  m_clickAreas.insert(key, cell);
  return cell;
}

QWidget *DueDatesView::makeRow(const VehicleDueRow &row) {
  const Vehicle &vehicle = row.vehicle;
  const qint64 id = vehicle.id;
  QPointer<DueDatesView> self(this);
  // Makes a click handler for a destination. It copies the id instead of referring to the vehicle,
  // because the rows belong to render and are gone by the time of a click.
  auto open = [self, id](VehicleDetailDestination destination) {
    return [self, id, destination] {
      if (self && self->m_onShowVehicleTab) self->m_onShowVehicleTab(id, destination);
    };
  };

  // Vehicle: photo, name and plate.
  auto *vehicleContent = new QWidget;
  auto *vehicleRow = rowLayout(vehicleContent, 12);
  vehicleRow->addWidget(
      new AuthenticatedVehicleImage(id, 48, 36, 7, QStringLiteral("car.side.fill"), 16));
  auto *names = new QVBoxLayout;
  names->setSpacing(4);
  names->addWidget(
      text(vehicle.name, sizedFont(14, QFont::Medium), AppTheme::Colors::textPrimary()));
  if (!vehicle.licensePlate.isEmpty())
    names->addWidget(
        new TelmokarLicensePlate(vehicle.licensePlate, TelmokarLicensePlate::Style::compact), 0,
        Qt::AlignLeft);
  else
    names->addWidget(
        text(QStringLiteral("Ohne Kennzeichen"), sizedFont(12), AppTheme::Colors::textSecondary()));
  vehicleRow->addLayout(names);
  QWidget *vehicleCell =
      makeCell(vehicleContent, clickAreaKey(id, std::nullopt),
               QStringLiteral("Fahrzeugübersicht von %1 öffnen").arg(vehicle.name),
               open(VehicleDetailDestination::overview));
  // Each cell is one button: its name says where it leads, its description what it shows.
  vehicleCell->setAccessibleDescription(
      vehicle.name + QStringLiteral(", ") +
      (vehicle.licensePlate.isEmpty() ? QStringLiteral("Ohne Kennzeichen") : vehicle.licensePlate));

  QList<QWidget *> categoryCells;
  // Each category gets a cell even without an indicator: the columns stay aligned and the cell
  // still opens its tab.
  for (DueCategory category : allDueCategories()) {
    auto *content = new QWidget;
    auto *stack = columnLayout(content, 2);
    const auto it = row.indicators.constFind(category);
    if (it != row.indicators.constEnd()) {
      auto *first = new QHBoxLayout;
      first->setSpacing(6);
      first->addWidget(new Dot(levelColor(it->stufe)), 0, Qt::AlignVCenter);
      first->addWidget(text(it->dueText, sizedFont(13), AppTheme::Colors::textPrimary()));
      first->addStretch(1);
      stack->addLayout(first);
      for (const QString &line : detailLines(it->detail)) {
        auto *detail = text(line, sizedFont(12), AppTheme::Colors::textSecondary());
        // 13 is the dot's 7 plus the spacing of 6, so the details start exactly below the due
        // text; the dash further down uses the same indent.
        detail->setContentsMargins(13, 0, 0, 0);
        stack->addWidget(detail);
      }
      content->setToolTip(indicatorToolTip(*it));
    } else {
      auto *none = text(QStringLiteral("—"), sizedFont(13), AppTheme::Colors::textTertiary());
      none->setContentsMargins(13, 0, 0, 0);
      stack->addWidget(none);
    }
    // Leasing is the fallback of this chain, so a further category would open the leasing tab
    // until it gets its own case.
    const VehicleDetailDestination destination =
        category == DueCategory::service      ? VehicleDetailDestination::service
        : category == DueCategory::inspection ? VehicleDetailDestination::inspection
                                              : VehicleDetailDestination::leasing;
    DueClickArea *cell =
        makeCell(content, clickAreaKey(id, category),
                 QStringLiteral("%1 von %2 öffnen").arg(dueCategoryTitle(category), vehicle.name),
                 open(destination));
    if (it != row.indicators.constEnd()) {
      // Replaces the help text set as tooltip by makeCell; the accessible name keeps that text and
      // still says where the cell leads.
      cell->setToolTip(indicatorToolTip(*it));
      cell->setAccessibleDescription(
          (QStringList{it->dueText} + detailLines(it->detail)).join(QStringLiteral(", ")));
    } else {
      cell->setAccessibleDescription(QStringLiteral("Keine Angabe"));
    }
    categoryCells.append(cell);
  }

  // The status column sums up the row by its most urgent indicator; without one the dot is green.
  // It is a plain widget, so it takes no clicks or hover.
  const auto urgent = mostUrgentIndicator(row.indicators);
  auto *status = new QWidget;
  auto *statusRow = rowLayout(status, 7, {0, 10, 0, 10});
  statusRow->addWidget(
      new Dot(urgent ? levelColor(urgent->stufe) : AppTheme::Colors::green().color()));
  statusRow->addWidget(text(stateWord(urgent), sizedFont(13), AppTheme::Colors::textPrimary()));
  statusRow->addStretch(1);
  status->setAccessibleName(QStringLiteral("Status: ") + stateWord(urgent));

  auto *rowWidget = new QWidget;
  auto *layout = new QHBoxLayout(rowWidget);
  addColumns(layout, vehicleCell, categoryCells, status);
  return rowWidget;
}
