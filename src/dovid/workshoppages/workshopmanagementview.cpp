/*
 * Shows the workshops as a searchable list on the left and the selected one in detail on the
 * right. build() makes the fixed frame once; render() and renderDetail() replace the contents of
 * both panes from the two stores, the search text and the selected id, and the stores' signals
 * call them. Actions on a row, a menu or the detail open a sheet or a confirmation, whose answer
 * comes back into a coroutine here that changes the store and then selects and redraws. Coroutines
 * that wait hold a pointer to m_lifetime and test it after each wait, since the page may be gone
 * by then.
 */
#include "dovid/workshoppages/workshopmanagementview.h"

#include "designkit/accessibility.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/console.h"
#include "designkit/emptystate.h"
#include "designkit/pageheader.h"
#include "designkit/palettecolor.h"
#include "designkit/symbols.h"
#include "dovid/workshoppages/workshopeditorview.h"
#include "dovid/workshoppages/workshoprules.h"
#include "dovid/workshoppages/workshopvehicleassignmentview.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {

// A plain frame line is drawn in the WindowText colour, which is why the border colour is set on
// that role.
QFrame *hairline(bool vertical) {
  auto *line = new QFrame;
  line->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  setPaletteColor(line, QPalette::WindowText, AppTheme::Colors::border().color());
  return line;
}

// The stretches on the four sides keep spinner and text in the middle. The box has no parent yet;
// the layout it is added to takes it over.
QWidget *loadingState(const QString &text) {
  auto *box = new QWidget;
  auto *column = new QVBoxLayout(box);
  column->addStretch(1);
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(new ActivitySpinner(18));
  auto *label = new QLabel(text);
  row->addWidget(label);
  row->addStretch(1);
  column->addLayout(row);
  column->addStretch(1);
  return box;
}

} // namespace

WorkshopManagementView::WorkshopManagementView(Inputs inputs, QWidget *parent)
    : WorkshopManagementView(std::move(inputs), platform::sharedNetworkAccess(), parent) {}

// The selected id is read from m_inputs, because the parameter has already been moved from.
// Members are initialised in the order of their declaration, so m_inputs has to be declared before
// m_selectedWorkshopID.
WorkshopManagementView::WorkshopManagementView(Inputs inputs, QNetworkAccessManager &network,
                                               QWidget *parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_store(network), m_vehicleStore(network),
      m_selectedWorkshopID(m_inputs.initialWorkshopID) {
  // From here on an opener is set, so openLink() calls it without a test.
  if (!m_inputs.openURL) m_inputs.openURL = defaultWorkshopUrlOpener();
  // Has to come before the connections and the first render(), which write to the header, the
  // count label and the holders made here.
  build();
  connect(&m_store, &WorkshopStore::changed, this, [this] { render(); });
  // Vehicles appear in the detail alone, so their signals leave the list as it is; a change of the
  // workshops redraws both panes.
  connect(&m_vehicleStore, &VehicleStore::vehiclesChanged, this, [this] { renderDetail(); });
  connect(&m_vehicleStore, &VehicleStore::isLoadingChanged, this, [this] { renderDetail(); });
  render();
}

WorkshopManagementView::~WorkshopManagementView() {
  // A sheet or confirmation is a window of its own: it goes with the page.
  if (m_sheet) delete m_sheet.data();
  if (m_confirmation) delete m_confirmation.data();
}

// Runs once. The search field belongs to this fixed part, so it keeps its focus and cursor while
// typing redraws the list below it.
void WorkshopManagementView::build() {
  auto *root = columnLayout(this, 0);

  QPointer<WorkshopManagementView> self(this);
  auto *add = new TelmokarButton(QStringLiteral("Werkstatt hinzufügen"), QStringLiteral("plus"),
                                 TelmokarButton::Kind::primary, [self] {
                                   if (self) self->showNewWorkshop();
                                 });
  add->setAccessibleName(QStringLiteral("Werkstatt hinzufügen"));
  m_header = new TelmokarHeader(
      QStringLiteral("Werkstätten"),
      QStringLiteral("Werkstätten, Fahrzeugzuordnungen und Kontaktdaten verwalten"), {},
      m_inputs.headerControls, TelmokarHeaderRefresh{}, std::nullopt, {add});
  root->addWidget(m_header);

  auto *body = rowLayout(nullptr, 0);

  // The list pane.
  auto *paneContent = new QWidget;
  auto *pane = columnLayout(paneContent, 0);
  auto *searchRow = new QWidget;
  auto *searchLayout = new QHBoxLayout(searchRow);
  searchLayout->setContentsMargins(16, 12, 16, 12);
  auto *searchBox = new QFrame;
  searchBox->setObjectName(QStringLiteral("workshopSearchBox"));
  searchBox->setFixedHeight(30);
  // The selector names the box, because a style without one would pass border and background on to
  // the icon and the edit inside. HexArgb keeps the alpha part of the colours.
  searchBox->setStyleSheet(
      QStringLiteral("#workshopSearchBox { background: %1; border: 1px solid %2; "
                     "border-radius: 8px; }")
          .arg(AppTheme::Colors::cardBackground().color().name(QColor::HexArgb),
               AppTheme::Colors::fieldBorder().color().name(QColor::HexArgb)));
  auto *searchInner = rowLayout(searchBox, 8, {12, 0, 12, 0});
  auto *glass = Symbols::label(QStringLiteral("magnifyingglass"),
                               AppTheme::Colors::textSecondary().color(), 13);
  searchInner->addWidget(glass);
  m_search = new QLineEdit;
  m_search->setFrame(false);
  m_search->setPlaceholderText(QStringLiteral("Werkstatt, Kontakt oder Ort"));
  m_search->setAccessibleName(QStringLiteral("Werkstätten durchsuchen"));
  m_search->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
  QFont searchFont = m_search->font();
  searchFont.setPixelSize(12);
  m_search->setFont(searchFont);
  searchInner->addWidget(m_search, 1);
  searchLayout->addWidget(searchBox);
  pane->addWidget(searchRow);
  pane->addWidget(hairline(false));
  auto *listHolder = new QWidget;
  m_listHolderLayout = new QVBoxLayout(listHolder);
  m_listHolderLayout->setContentsMargins(0, 0, 0, 0);
  pane->addWidget(listHolder, 1);

  m_countLabel = new QLabel;
  QFont countFont = m_countLabel->font();
  countFont.setPixelSize(12);
  m_countLabel->setFont(countFont);
  setPaletteColor(m_countLabel, QPalette::WindowText, AppTheme::Colors::textSecondary().color());
  auto *listCard = new ConsoleCard(QStringLiteral("WERKSTÄTTEN"), m_countLabel, paneContent);
  // The list keeps 320 pixels; the detail holder has the stretch factor and takes the remaining
  // width.
  listCard->setFixedWidth(320);
  body->addWidget(listCard);
  body->addWidget(hairline(true));

  m_detailHolder = new QWidget;
  m_detailLayout = new QVBoxLayout(m_detailHolder);
  m_detailLayout->setContentsMargins(0, 0, 0, 0);
  body->addWidget(m_detailHolder, 1);
  root->addLayout(body, 1);

  connect(m_search, &QLineEdit::textChanged, this,
          [this](const QString &text) { setSearchText(text); });
}

// ---- State -----------------------------------------------------------------------------

QList<Workshop> WorkshopManagementView::filteredWorkshops() const {
  // The `::` is needed: inside the class the plain name finds this member, which hides the free
  // function of the same name.
  return ::filteredWorkshops(m_store.workshops(), m_searchText);
}

// Falls back to the first shown workshop without changing the stored id, so the detail is empty
// only when the list is. With 3, 5 and 8 stored and 5 selected, a reload that brings only 3 and 8
// makes this return 3.
std::optional<Workshop> WorkshopManagementView::selectedWorkshop() const {
  const QList<Workshop> shown = filteredWorkshops();
  if (shown.isEmpty()) return std::nullopt;
  if (m_selectedWorkshopID)
    for (const Workshop &w : shown)
      if (w.id == *m_selectedWorkshopID) return w;
  return shown.first();
}

QString WorkshopManagementView::countText() const {
  // Before the list's first answer, or after a failed load, nothing is counted yet.
  if (!m_store.isListKnown()) return QStringLiteral("–");
  // Counts the whole list and not the search hits: with 12 workshops and 2 hits the number stays
  // 12.
  return workshopCountText(m_store.workshops().size());
}

// Serves both the user's typing and calls from code. m_searchText is set before the field, because
// setText() emits textChanged and so calls this method again; that inner call finds equal texts
// and returns at once.
void WorkshopManagementView::setSearchText(const QString &text) {
  if (text == m_searchText) return;
  m_searchText = text;
  if (m_search->text() != text) m_search->setText(text);
  ensureSelection();
  render();
}

// Unlike selectedWorkshop() this changes the stored id. With 3, 5 and 8 in the list and 5
// selected, a search that matches only 3 selects 3, and clearing the search afterwards leaves 3
// selected.
void WorkshopManagementView::ensureSelection() {
  const QList<Workshop> shown = filteredWorkshops();
  if (m_selectedWorkshopID)
    for (const Workshop &w : shown)
      if (w.id == *m_selectedWorkshopID) return;
  m_selectedWorkshopID = shown.isEmpty() ? std::nullopt : std::optional<qint64>(shown.first().id);
}

// The id is not checked here; one that is not shown is handled by selectedWorkshop(). It redraws
// even for an unchanged id, which the save methods use to show the new values.
void WorkshopManagementView::selectWorkshop(std::optional<qint64> workshopID) {
  m_selectedWorkshopID = workshopID;
  render();
}

// ---- Loading ---------------------------------------------------------------------------

void WorkshopManagementView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // A widget gets a show event each time it appears again. The exchange yields false the first
  // time only, so later ones do not load again.
  if (std::exchange(m_startedFirstLoad, true)) return;
  refresh();
}

// Loads both lists, then settles the selection on what came back. It can run many times: on first
// show and on each click on the header's refresh button.
QCoro::Task<> WorkshopManagementView::refresh() {
  QPointer<QObject> alive(&m_lifetime);
  const std::optional<qint64> remembered = m_selectedWorkshopID;
  // Both loads run at once; each has started its request before the first wait.
  auto workshops = m_store.loadWorkshops();
  // Has to stand before the first co_await; after it, the vehicles would not be requested until
  // the workshops had arrived.
  auto vehicles = m_vehicleStore.loadVehicles();
  co_await std::move(workshops);
  if (!alive) co_return;
  co_await std::move(vehicles);
  if (!alive) co_return;

  // Looked up in the whole list and not in the search hits, so a selection hidden by the search
  // survives a reload. If the id is gone, the first hit takes its place, or none when there is no
  // hit.
  bool keep = false;
  if (remembered)
    for (const Workshop &w : m_store.workshops())
      if (w.id == *remembered) keep = true;
  if (keep) {
    m_selectedWorkshopID = remembered;
  } else {
    const QList<Workshop> shown = filteredWorkshops();
    m_selectedWorkshopID = shown.isEmpty() ? std::nullopt : std::optional<qint64>(shown.first().id);
  }

  // Opens the editor once for the workshop the page was started with. The flag is set only when
  // that workshop is found, so after a failed first load the next refresh tries again.
  if (m_inputs.openInitialWorkshopEditor && !m_didHandleInitialWorkshop &&
      m_inputs.initialWorkshopID) {
    for (const Workshop &w : m_store.workshops()) {
      if (w.id != *m_inputs.initialWorkshopID) continue;
      m_didHandleInitialWorkshop = true;
      m_selectedWorkshopID = w.id;
      // Drawn before the sheet opens, so the page behind it already shows this workshop. It also
      // replaces the render() at the end, which the co_return skips.
      render();
      editWorkshop(w);
      if (m_inputs.onInitialWorkshopHandled) m_inputs.onInitialWorkshopHandled();
      co_return;
    }
  }
  render();
}

// ---- Drawing ---------------------------------------------------------------------------

void WorkshopManagementView::render() {
  syncHeader();
  m_countLabel->setText(countText());
  // A dash tells a screen reader nothing, so the unknown count is put into words.
  m_countLabel->setAccessibleName(m_store.isListKnown() ? countText()
                                                        : QStringLiteral("Werkstätten: unbekannt"));
  renderList();
  renderDetail();
}

// The loading state is part of the value given to the header, so it has to be handed over anew
// whenever that state changes; render() does so.
void WorkshopManagementView::syncHeader() {
  QPointer<WorkshopManagementView> self(this);
  m_header->setRefresh(TelmokarHeaderRefresh{QStringLiteral("Werkstätten aktualisieren"),
                                             m_store.isLoading(), [self] {
                                               if (self) self->refresh();
                                             }});
}

void WorkshopManagementView::renderList() {
  // The old content goes later: a click on one of its rows may be what redraws the list.
  if (m_listContent) {
    // Hidden at once, because deleteLater() leaves it alive until the event loop runs again and it
    // would stand beside the new content.
    m_listContent->hide();
    m_listContent->deleteLater();
  }
  const QList<Workshop> &all = m_store.workshops();
  const QList<Workshop> shown = filteredWorkshops();
  QWidget *content = nullptr;
  // The order of the cases matters. Loading and error take the pane only while there is no
  // workshop at all; with 4 workshops loaded, a running or failed reload goes on to the rows and
  // keeps them on screen. Only after the empty list is ruled out can no hits mean that the search
  // is too narrow.
  if (m_store.isLoading() && all.isEmpty()) {
    content = loadingState(QStringLiteral("Werkstätten werden geladen …"));
  } else if (m_store.errorMessage() && all.isEmpty()) {
    content = new TelmokarEmptyState(QStringLiteral("Werkstätten nicht erreichbar"),
                                     *m_store.errorMessage(), QStringLiteral("building.2.fill"));
  } else if (all.isEmpty()) {
    content = new TelmokarEmptyState(QStringLiteral("Noch keine Werkstätten angelegt"),
                                     QStringLiteral("Erstelle deine erste Werkstatt."),
                                     QStringLiteral("building.2"));
  } else if (shown.isEmpty()) {
    content = new TelmokarEmptyState(QStringLiteral("Keine Werkstätten gefunden"),
                                     QStringLiteral("Passe die Suche an."),
                                     QStringLiteral("magnifyingglass"));
  } else {
    // Asked once through the same method as the detail, so the marked row is the workshop shown on
    // the right, also when it is only the fallback.
    const std::optional<Workshop> selected = selectedWorkshop();
    auto *rows = new QWidget;
    rows->setAccessibleName(QStringLiteral("Werkstattliste"));
    DesignAccessibility::setRole(rows, QAccessible::List);
    auto *column = columnLayout(rows, 10, {12, 12, 12, 12});
    QPointer<WorkshopManagementView> self(this);
    // The handlers capture `w` by value: the store's list may be replaced while the row still
    // exists, and a reference into it would dangle.
    for (const Workshop &w : shown) {
      auto *row = new WorkshopListRow(w, selected && selected->id == w.id, [self, w] {
        if (self) self->toggleFavorite(w);
      });
      const qint64 id = w.id;
      connect(row, &WorkshopListRow::selected, this, [this, id] { selectWorkshop(id); });
      connect(row, &WorkshopListRow::editRequested, this, [this, w] { editWorkshop(w); });
      connect(row, &WorkshopListRow::contextMenuRequested, this, [this, w](const QPoint &at) {
        QMenu *menu = contextMenuFor(w, this);
        // The menu's parent is the page, so without this attribute each right click would leave
        // one more menu behind until the page is destroyed. popup() returns at once, so it cannot
        // be deleted here.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
      });
      column->addWidget(row);
    }
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("workshopList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With the bar always present the rows have the same width whether or not the list overflows.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidget(rows);
    scroll->setAccessibleName(QStringLiteral("Werkstätten"));
    content = scroll;
  }
  m_listContent = content;
  m_listHolderLayout->addWidget(content);
  // Shown at once, not only on the next pass of the event loop.
  content->show();
}

void WorkshopManagementView::renderDetail() {
  const std::optional<Workshop> selected = selectedWorkshop();
  // The same workshop drawn anew keeps where the user had scrolled to (an action at the foot
  // of its cards, say).
  int keptScroll = 0;
  // Only a scroll area that shows the same workshop passes on its position; an empty state fails
  // the cast and another workshop starts at 0. The comparison has to come before the next line
  // overwrites m_detailWorkshopID.
  if (auto *old = qobject_cast<QScrollArea *>(m_detailContent.data());
      old && selected && m_detailWorkshopID == selected->id)
    keptScroll = old->verticalScrollBar()->value();
  m_detailWorkshopID = selected ? std::optional<qint64>(selected->id) : std::nullopt;
  if (m_detailContent) {
    // Deleted later for the same reason as in the list: a button inside this content may have
    // started the redraw and is still on the call stack.
    m_detailContent->hide();
    m_detailContent->deleteLater();
  }
  QWidget *content = nullptr;
  if (selected) {
    WorkshopDetailInputs inputs;
    inputs.workshop = *selected;
    inputs.vehicles = m_vehicleStore.vehicles();
    inputs.vehiclesLoading = m_vehicleStore.isLoading();
    inputs.vehicleListKnown = m_vehicleStore.isVehicleListKnown();
    inputs.vehicleError = m_vehicleStore.errorMessage();
    // The actions card reports the workshop requests.
    inputs.errorMessage = m_store.errorMessage();
    inputs.linkProblem = m_linkProblem;
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("workshopDetail"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidget(workshopDetail(inputs, detailActions()));
    scroll->setAccessibleName(selected->name);
    content = scroll;
    // Once laid out: back to the old place, and a link that no program took in view.
    QTimer::singleShot(0, scroll, [scroll, keptScroll] {
      // setValue() clamps to the bar's current range, which fits the new cards only after layout;
      // set earlier, a kept 240 could be cut short. The timer has `scroll` as its context, so it
      // does not fire if another redraw has deleted that area.
      scroll->verticalScrollBar()->setValue(keptScroll);
      if (QWidget *problem = scroll->widget()->findChild<QWidget *>(QStringLiteral("linkProblem")))
        scroll->ensureWidgetVisible(problem, 0, 16);
    });
  } else if (m_store.workshops().isEmpty() && !m_store.isLoading() && !m_store.errorMessage()) {
    // Only a quiet, truly empty store gets the button to add a workshop. While it loads, after an
    // error or when the search has no hits, the neutral text below is shown.
    QPointer<WorkshopManagementView> self(this);
    content = new TelmokarEmptyState(
        QStringLiteral("Werkstätten verwalten"),
        QStringLiteral("Lege Werkstätten mit Kontaktdaten an und ordne ihnen Fahrzeuge zu."),
        QStringLiteral("building.2"), QStringLiteral("Werkstatt hinzufügen"),
        QStringLiteral("plus"), [self] {
          if (self) self->showNewWorkshop();
        });
  } else {
    content = new TelmokarEmptyState(QStringLiteral("Keine Werkstatt ausgewählt"),
                                     QStringLiteral("Wähle links eine Werkstatt aus."),
                                     QStringLiteral("building.2.fill"));
  }
  m_detailContent = content;
  m_detailLayout->addWidget(content);
  // Shown at once, not only on the next pass of the event loop.
  content->show();
}

QList<WorkshopListRow *> WorkshopManagementView::rows() const {
  QList<WorkshopListRow *> result;
  // An empty state also counts as content, but has no rows in it and gives an empty list.
  if (!m_listContent) return result;
  for (WorkshopListRow *row : m_listContent->findChildren<WorkshopListRow *>())
    result.append(row);
  return result;
}

// ---- Actions ---------------------------------------------------------------------------

WorkshopActions WorkshopManagementView::detailActions() {
  // The detail widgets keep these callbacks, so they hold a QPointer to the page and do nothing
  // once it is gone.
  QPointer<WorkshopManagementView> self(this);
  WorkshopActions actions;
  actions.edit = [self](const Workshop &w) {
    if (self) self->editWorkshop(w);
  };
  actions.assignVehicles = [self](const Workshop &w) {
    if (self) self->assignVehicles(w);
  };
  actions.requestDeletion = [self](const Workshop &w) {
    if (self) self->requestDeletion(w);
  };
  actions.openLink = [self](const Workshop &w, WorkshopLink link) {
    if (self) self->openLink(w, link);
  };
  return actions;
}

WorkshopActions WorkshopManagementView::menuActions() {
  // The menu's items select their workshop first.
  QPointer<WorkshopManagementView> self(this);
  // Starts from the detail's actions, so openLink is taken over as it is; the three replaced below
  // select the workshop first, since a right click can hit a row that is not selected.
  WorkshopActions actions = detailActions();
  actions.edit = [self](const Workshop &w) {
    if (!self) return;
    self->selectWorkshop(w.id);
    self->editWorkshop(w);
  };
  actions.assignVehicles = [self](const Workshop &w) {
    if (!self) return;
    self->selectWorkshop(w.id);
    self->assignVehicles(w);
  };
  actions.requestDeletion = [self](const Workshop &w) {
    if (!self) return;
    self->selectWorkshop(w.id);
    self->requestDeletion(w);
  };
  return actions;
}

QMenu *WorkshopManagementView::contextMenuFor(const Workshop &workshop, QWidget *parent) {
  return workshopContextMenu(workshop, menuActions(), parent);
}

void WorkshopManagementView::openLink(const Workshop &workshop, WorkshopLink link) {
  const std::optional<QUrl> url = workshopLinkURL(workshop, link);
  if (!url) return;
  // Kept to see whether anything changed on screen. The same link failing twice gives equal
  // problems and no redraw; a success after a failure goes from a problem to none and removes the
  // message.
  const std::optional<WorkshopLinkProblem> before = m_linkProblem;
  m_linkProblem.reset();
  // Without a program for it nothing would happen on screen: say so, and offer the value.
  if (!m_inputs.openURL(*url)) m_linkProblem = workshopLinkProblem(workshop, link);
  if (m_linkProblem != before) renderDetail();
}

void WorkshopManagementView::toggleFavorite(const Workshop &workshop) {
  // Not tied to the page: the update runs to its end, its result shows through the reload.
  m_store.update(workshop.id, favoriteToggleDraft(workshop));
}

// Takes over the sheet in any case. If one is open already, the new one is deleted unseen, so
// callers must not use their pointer afterwards.
void WorkshopManagementView::presentSheet(QDialog *sheet) {
  if (m_sheet) {
    delete sheet;
    return;
  }
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setWindowModality(Qt::WindowModal);
  m_sheet = sheet;
  // open() returns at once; the outcome arrives through the sheet's save callback.
  sheet->open();
}

void WorkshopManagementView::showNewWorkshop() {
  QPointer<WorkshopManagementView> self(this);
  presentSheet(new WorkshopEditorView(
      std::nullopt,
      [self](WorkshopDraft draft) -> QCoro::Task<WorkshopSaveResult> {
        // This lambda is no coroutine itself, it only passes a task on, so its captures need not
        // outlive the call. If the page is gone, a small coroutine without captures delivers "not
        // saved" as a task.
        if (!self)
          return []() -> QCoro::Task<WorkshopSaveResult> { co_return WorkshopSaveResult{}; }();
        return self->saveNewWorkshop(std::move(draft));
      },
      this));
}

void WorkshopManagementView::editWorkshop(const Workshop &workshop) {
  QPointer<WorkshopManagementView> self(this);
  // The argument may refer into the store's list, which a reload can replace while the sheet is
  // open; the copy stays valid.
  const Workshop captured = workshop;
  presentSheet(new WorkshopEditorView(
      captured,
      [self, captured](WorkshopDraft draft) -> QCoro::Task<WorkshopSaveResult> {
        if (!self)
          return []() -> QCoro::Task<WorkshopSaveResult> { co_return WorkshopSaveResult{}; }();
        return self->saveWorkshopChange(captured, std::move(draft));
      },
      this));
}

void WorkshopManagementView::assignVehicles(const Workshop &workshop) {
  QPointer<WorkshopManagementView> self(this);
  const Workshop captured = workshop;
  // The ticks the sheet starts with come from the vehicles loaded at this moment. The sheet gets
  // the same list, so both fit together.
  QSet<qint64> assigned;
  for (const Vehicle &v : ::assignedVehicles(workshop, m_vehicleStore.vehicles()))
    assigned.insert(v.id);
  presentSheet(new WorkshopVehicleAssignmentView(
      captured, m_vehicleStore.vehicles(), assigned,
      [self, captured](QSet<qint64> ids) -> QCoro::Task<bool> {
        if (!self) return []() -> QCoro::Task<bool> { co_return false; }();
        return self->saveVehicleAssignment(captured, std::move(ids));
      },
      this));
}

void WorkshopManagementView::requestDeletion(const Workshop &workshop) {
  // One confirmation at a time; a second request is dropped while the first is still open.
  if (m_confirmation) return;
  auto *dialog = new QMessageBox(QMessageBox::Warning, QStringLiteral("Werkstatt löschen?"),
                                 workshopDeletionMessage(workshop), QMessageBox::NoButton, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  QPushButton *confirm = dialog->addButton(QStringLiteral("Löschen"), QMessageBox::DestructiveRole);
  confirm->setAccessibleName(QStringLiteral("Löschen"));
  QPushButton *cancel = dialog->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
  cancel->setAccessibleName(QStringLiteral("Abbrechen"));
  // Return then cancels, so deleting takes a deliberate choice of the other button.
  dialog->setDefaultButton(cancel);
  const Workshop captured = workshop;
  connect(dialog, &QMessageBox::finished, this, [this, dialog, confirm, captured] {
    // With custom buttons the result code does not say which was pressed, so the button itself is
    // compared. Escape and closing the window count as cancel. WA_DeleteOnClose deletes the dialog
    // only later, so it can still be asked here.
    if (dialog->clickedButton() == confirm) deleteWorkshop(captured);
  });
  m_confirmation = dialog;
  dialog->open();
}

QCoro::Task<WorkshopSaveResult> WorkshopManagementView::saveNewWorkshop(WorkshopDraft draft) {
  QPointer<QObject> alive(&m_lifetime);
  auto task = m_store.create(std::move(draft));
  const std::optional<qint64> id = co_await std::move(task);
  if (!alive) co_return WorkshopSaveResult{};
  // The store's message becomes the reason that the sheet puts behind its fixed sentence.
  if (!id) co_return WorkshopSaveResult{false, m_store.errorMessage()};
  // Selects the new workshop before success is reported, so it is drawn when the sheet closes. If
  // the search hides it, the first hit is shown instead.
  selectWorkshop(*id);
  co_return WorkshopSaveResult{true, std::nullopt};
}

// Workshop and draft are taken by value because a coroutine keeps its parameters across waits,
// whereas a reference could outlive what it points to.
QCoro::Task<WorkshopSaveResult> WorkshopManagementView::saveWorkshopChange(Workshop workshop,
                                                                           WorkshopDraft draft) {
  QPointer<QObject> alive(&m_lifetime);
  auto task = m_store.update(workshop.id, std::move(draft));
  const bool saved = co_await std::move(task);
  if (!alive) co_return WorkshopSaveResult{};
  if (!saved) co_return WorkshopSaveResult{false, m_store.errorMessage()};
  selectWorkshop(workshop.id);
  co_return WorkshopSaveResult{true, std::nullopt};
}

QCoro::Task<bool> WorkshopManagementView::saveVehicleAssignment(Workshop workshop,
                                                                QSet<qint64> vehicleIDs) {
  QPointer<QObject> alive(&m_lifetime);
  auto task = m_store.assignVehicles(workshop.id, std::move(vehicleIDs));
  const bool saved = co_await std::move(task);
  if (!alive) co_return false;
  if (saved) {
    // Which vehicles belong to a workshop is worked out from the vehicle list, so that list is
    // loaded again before the detail is redrawn. The outcome of this reload does not change the
    // answer: the assignment counts as saved.
    auto reload = m_vehicleStore.loadVehicles();
    co_await std::move(reload);
    if (!alive) co_return false;
    selectWorkshop(workshop.id);
  }
  co_return saved;
}

QCoro::Task<> WorkshopManagementView::deleteWorkshop(Workshop workshop) {
  QPointer<QObject> alive(&m_lifetime);
  auto task = m_store.deleteWorkshop(workshop.id);
  const bool deleted = co_await std::move(task);
  if (!alive) co_return;
  // After a failure the selection stays, and the store's message reaches the user through the
  // detail's actions card.
  if (deleted) {
    const QList<Workshop> &all = m_store.workshops();
    // Takes the first of the whole list, or nothing when the list is empty. If the search hides
    // that one, selectedWorkshop() falls back to the first hit.
    selectWorkshop(all.isEmpty() ? std::nullopt : std::optional<qint64>(all.first().id));
  }
}
