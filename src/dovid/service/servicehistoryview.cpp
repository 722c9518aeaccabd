/*
 * Shows a vehicle's service records as a table with a detail panel and lets the user delete one of
 * them. The free functions in servicehistory order, pick and word the records without touching a
 * widget; the dialog keeps records, loading flag, error and selected id, and redraw() builds the
 * visible page from them. New data arrives through setInputs(), which checks the selection before
 * it redraws. A deletion passes through requestDeletion(), confirmDeletion(), runDeletion() and
 * finishDeletion(), and m_isDeleting blocks a second request meanwhile. Reloading only starts the
 * opener's callback; its result has to come back through setInputs().
 */
#include "dovid/service/servicehistoryview.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/clearlayout.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/knowncount.h"
#include "designkit/modaldialogs.h"
#include "designkit/painting.h"
#include "designkit/palettecolor.h"
#include "designkit/symbols.h"
#include "dovid/service/servicewidgets.h"
#include "dovid/vehicledata/vehicledue.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace servicewidgets;

namespace servicehistory {

namespace {
// Treats a missing text and a blank one alike: "   " gives std::nullopt, " AB 1 " gives "AB 1".
// Callers can thus test the optional alone.
std::optional<QString> trimmedText(const std::optional<QString> &text) {
  if (!text) return std::nullopt;
  const QString trimmed = text->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}
} // namespace

// Newest first. The sort is stable, so records of the same day keep the order in which they came
// in: with A on 1 May and B and C on 3 May the result is B, C, A. The table and the fallback
// selection both rely on this order, which makes the record chosen by default the top row.
QList<ServiceRecord> sortedRecords(const QList<ServiceRecord> &records) {
  QList<ServiceRecord> sorted = records;
  std::stable_sort(
      sorted.begin(), sorted.end(),
      [](const ServiceRecord &a, const ServiceRecord &b) { return a.serviceDate > b.serviceDate; });
  return sorted;
}

// Returns a copy of the record with the given id, or of the newest one if no id is given or the id
// is not in the list. The result is empty only for an empty list.
std::optional<ServiceRecord> selectedRecord(const QList<ServiceRecord> &records,
                                            std::optional<qint64> selectedID) {
  if (selectedID)
    for (const ServiceRecord &r : records)
      if (r.id == *selectedID) return r;
  const QList<ServiceRecord> sorted = sortedRecords(records);
  if (sorted.isEmpty()) return std::nullopt;
  return sorted.first();
}

QString workshopText(const ServiceRecord &record) {
  return trimmedText(record.workshop).value_or(QStringLiteral("Keine Werkstatt"));
}

// The order here is the order on screen, as rebuildPanel() places the cells by index. Workshop and
// cost are present in each result, with a substitute text for a missing workshop; the other cells
// appear only when they have a value, so there are two to six cells.
QList<QPair<QString, QString>> detailCells(const ServiceRecord &record) {
  QList<QPair<QString, QString>> cells;
  cells.append({QStringLiteral("Werkstatt"), workshopText(record)});
  cells.append({QStringLiteral("Kosten"), record.costText()});
  if (const auto invoice = trimmedText(record.invoiceNumber))
    cells.append({QStringLiteral("Rechnungsnummer"), *invoice});
  if (record.warrantyUntil)
    cells.append({QStringLiteral("Garantie bis"), formatAPIDateGerman(*record.warrantyUntil)});
  if (record.nextServiceDate)
    cells.append({QStringLiteral("Nächster Termin"), formatAPIDateGerman(*record.nextServiceDate)});
  if (record.nextServiceMileage)
    cells.append({QStringLiteral("Nächster Kilometerstand"),
                  QLocale().toString(*record.nextServiceMileage) + QStringLiteral(" km")});
  return cells;
}

std::optional<QString> remarks(const ServiceRecord &record) {
  const auto notes = trimmedText(record.notes);
  // A note consisting of just this phrase counts as no note, so the panel leaves out the whole
  // remarks section. The comparison is exact after trimming; a different spelling is shown as a
  // remark.
  if (!notes || *notes == u"Keine Bemerkungen") return std::nullopt;
  return notes;
}

QString deletionMessage(const ServiceRecord &record) {
  return QStringLiteral("Der Eintrag „") + record.displayTitle() + QStringLiteral("“ vom ") +
         formatAPIDateGerman(record.serviceDate) + QStringLiteral(" wird dauerhaft gelöscht.");
}

} // namespace servicehistory

namespace {

// Used by both the header row and the record rows, which keeps the columns in line. The workshop
// column has no constant: it is given width 0 and takes what is left.
constexpr int kDateWidth = 100;
constexpr int kServiceWidth = 150;
constexpr int kMileageWidth = 110;
constexpr int kCostWidth = 100;

QFont monoDigits(QFont font) {
  // Digits of equal width where the font offers them.
  font.setStyleHint(QFont::System, QFont::PreferMatch);
  return font;
}

QColor selectionFill() {
  return DesignPaint::withOpacity(AppTheme::Colors::accent().color(),
                                  currentAppearance() == Appearance::dark ? 0.16 : 0.075);
}

// A card surface: card background, rounded 12, outlined in the border colour.
class CardFrame : public QWidget {
public:
  explicit CardFrame(QWidget *parent) : QWidget(parent) {}

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The path is drawn in by half a pixel because a stroke of width 1 centred on it reaches 0.5
    // to each side. In a card 100 wide it runs from 0.5 to 99.5, the stroke covers 0 to 1 and 99
    // to 100, and nothing is cut off at the edge.
    const auto shape = DesignPaint::roundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12);
    painter.fillPath(shape, AppTheme::Colors::cardBackground().color());
    DesignPaint::strokeCentered(painter, shape, AppTheme::Colors::border().color(), 1);
  }
};

// One record row of the table: the whole row is one button.
class RecordRow : public QAbstractButton {
public:
  // Copies what it shows into labels and keeps only the selected flag, so a row does not follow
  // later changes; rebuildTable() makes new rows instead. The accessible name joins title and date
  // because the labels are separate widgets inside the button.
  RecordRow(const ServiceRecord &record, bool selected, QWidget *parent)
      : QAbstractButton(parent), m_selected(selected) {
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(54);
    setAccessibleName(record.displayTitle() + QStringLiteral(", ") +
                      formatAPIDateGerman(record.serviceDate));
    auto *row = rowLayout(this, 12, {14, 2, 14, 2});
    const QFont font = AppTheme::systemFont(12);
    auto cell = [&](const QString &text, int width, const QFont &f, Qt::Alignment align,
                    int lines = 1) {
      auto *label = new DesignText(text, f, AppTheme::Colors::textPrimary(), this);
      label->setAlignment(align | Qt::AlignVCenter);
      label->setLineLimit(lines);
      // Mouse events pass through the label to the button underneath, so that a click on the text
      // counts as a click on the row.
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
      if (width > 0)
        label->setFixedWidth(width);
      else
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
      row->addWidget(label);
      return label;
    };
    cell(formatAPIDateGerman(record.serviceDate), kDateWidth, font, Qt::AlignLeft);
    auto *service = new QWidget(this);
    service->setFixedWidth(kServiceWidth);
    service->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *serviceRow = rowLayout(service, 7);
    auto *dot = new DotView(DesignPaint::withOpacity(AppTheme::Colors::accent().color(), 0.72), 6,
                            0, service);
    serviceRow->addWidget(dot);
    auto *title = new DesignText(record.displayTitle(), AppTheme::systemFont(12, QFont::DemiBold),
                                 AppTheme::Colors::textPrimary(), service);
    serviceRow->addWidget(title, 1);
    row->addWidget(service);
    cell(record.mileageText(), kMileageWidth, monoDigits(font), Qt::AlignLeft);
    cell(servicehistory::workshopText(record), 0, font, Qt::AlignLeft, 2);
    cell(record.costText(), kCostWidth, monoDigits(font), Qt::AlignRight);
    auto *chevron = new QWidget(this);
    chevron->setFixedWidth(22);
    row->addWidget(chevron);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    if (m_selected) painter.fillRect(rect(), selectionFill());
    // Matches the layout: 14 is the right margin and 22 the width of the empty last widget, which
    // only keeps this space free. In a row 900 wide the arrow's box runs from 900 - 14 - 22 = 864
    // to 886. A change to either number in the constructor has to be made here as well.
    const QRectF chevron(width() - 14 - 22, 0, 22, height());
    DesignPaint::drawSymbol(painter, chevron, QStringLiteral("chevron.right"),
                            DesignPaint::withOpacity(AppTheme::Colors::textPrimary().color(), 0.52),
                            12);
  }

private:
  bool m_selected;
};

// Has to use the spacing, side margins and column widths of RecordRow, or the titles no longer
// stand above their columns.
QWidget *headerRow(QWidget *parent) {
  auto *header = new QWidget(parent);
  header->setAutoFillBackground(true);
  setPaletteColor(header, QPalette::Window, AppTheme::Colors::panelBackground().color());
  header->setFixedHeight(38);
  auto *row = rowLayout(header, 12, {14, 0, 14, 0});
  auto title = [&](const QString &text, int width, Qt::Alignment align) {
    auto *label = new DesignText(text, AppTheme::systemFont(10, QFont::DemiBold),
                                 AppTheme::Colors::textSecondary(), header);
    label->setLetterSpacing(0.4);
    label->setAlignment(align | Qt::AlignVCenter);
    if (width > 0)
      label->setFixedWidth(width);
    else
      label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(label);
  };
  title(QStringLiteral("DATUM"), kDateWidth, Qt::AlignLeft);
  title(QStringLiteral("SERVICE"), kServiceWidth, Qt::AlignLeft);
  title(QStringLiteral("KILOMETER"), kMileageWidth, Qt::AlignLeft);
  title(QStringLiteral("WERKSTATT"), 0, Qt::AlignLeft);
  title(QStringLiteral("KOSTEN"), kCostWidth, Qt::AlignRight);
  auto *space = new QWidget(header);
  space->setFixedWidth(18);
  row->addWidget(space);
  return header;
}

QWidget *detailField(const QString &label, const QString &value, QWidget *parent) {
  auto *field = new QWidget(parent);
  auto *layout = columnLayout(field, 3);
  auto *caption = new DesignText(label.toUpper(), AppTheme::systemFont(9, QFont::DemiBold),
                                 AppTheme::Colors::textSecondary(), field);
  caption->setLetterSpacing(0.4);
  layout->addWidget(caption);
  auto *text = new DesignText(value, AppTheme::systemFont(12.5, QFont::Medium),
                              AppTheme::Colors::textPrimary(), field);
  text->setLineLimit(0);
  layout->addWidget(text);
  return field;
}

} // namespace

// The inputs are a snapshot held by the sheet; later ones come through setInputs().
// ensureSelection() and redraw() run last, since redraw() needs the pages, the count label and the
// footer's widgets.
ServiceHistoryView::ServiceHistoryView(const Vehicle &vehicle, QList<ServiceRecord> records,
                                       bool isLoading, std::optional<QString> errorMessage,
                                       ReloadCallback onReload, DeleteCallback onDelete,
                                       QWidget *parent)
    : QDialog(parent), m_vehicle(vehicle), m_records(std::move(records)), m_isLoading(isLoading),
      m_errorMessage(std::move(errorMessage)), m_onReload(std::move(onReload)),
      m_onDelete(std::move(onDelete)) {
  setWindowTitle(QStringLiteral("Serviceakte"));
  setAccessibleName(QStringLiteral("Serviceakte"));
  setWindowModality(Qt::WindowModal);
  setMinimumSize(900, 650);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, AppTheme::Colors::windowBackground().color());
  setPalette(palette);

  auto *layout = columnLayout(this, 0);
  layout->addWidget(buildHeader());
  layout->addWidget(divider(this));

  m_stack = new QStackedWidget(this);
  m_loadingPage = new QWidget(m_stack);
  {
    auto *l = new QHBoxLayout(m_loadingPage);
    l->addStretch();
    l->addWidget(new ActivitySpinner(16, m_loadingPage));
    l->addWidget(new DesignText(QStringLiteral("Servicehistorie wird geladen …"),
                                AppTheme::systemFont(13), AppTheme::Colors::textSecondary(),
                                m_loadingPage));
    l->addStretch();
  }
  // Only a placeholder without a description: redraw() replaces it with a page carrying the error
  // text when that state is shown.
  m_unavailablePage = new TelmokarEmptyState(QStringLiteral("Servicehistorie nicht erreichbar"),
                                             QString(), QStringLiteral("wrench.and.screwdriver"),
                                             std::nullopt, QStringLiteral("plus"), {}, m_stack);
  m_emptyPage = new TelmokarEmptyState(
      QStringLiteral("Noch kein Service eingetragen"),
      QStringLiteral("Für dieses Fahrzeug gibt es noch keine Serviceeinträge."),
      QStringLiteral("wrench.and.screwdriver"), std::nullopt, QStringLiteral("plus"), {}, m_stack);
  auto *scroll = new QScrollArea(m_stack);
  scroll->setAccessibleName(QStringLiteral("Serviceeinträge"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  m_tablePage = new QWidget(scroll);
  auto *tableColumn = columnLayout(m_tablePage, 14, {16, 16, 16, 16});
  auto *table = new CardFrame(m_tablePage);
  // The margin of 1 keeps the rows off the card's outline; a selected row fills its whole
  // rectangle and would otherwise paint over it.
  m_rows = columnLayout(table, 0, {1, 1, 1, 1});
  tableColumn->addWidget(table);
  auto *panel = new CardFrame(m_tablePage);
  m_panel = columnLayout(panel, 14, {16, 16, 16, 16});
  tableColumn->addWidget(panel);
  tableColumn->addStretch();
  scroll->setWidget(m_tablePage);
  m_stack->addWidget(m_loadingPage);
  m_stack->addWidget(m_unavailablePage);
  m_stack->addWidget(m_emptyPage);
  m_stack->addWidget(scroll);
  layout->addWidget(m_stack, 1);
  layout->addWidget(divider(this));
  layout->addWidget(buildFooter());

  ensureSelection();
  redraw();
}

QWidget *ServiceHistoryView::buildHeader() {
  auto *header = new QWidget(this);
  header->setAutoFillBackground(true);
  setPaletteColor(header, QPalette::Window, AppTheme::Colors::cardBackground().color());
  auto *row = rowLayout(header, 14, {20, 16, 20, 16});
  row->addWidget(symbolTile(QStringLiteral("wrench.and.screwdriver.fill"),
                            AppTheme::Colors::accent().color(), 42, 22, 11, 0.08, header));
  auto *texts = new QWidget(header);
  auto *column = columnLayout(texts, 3);
  column->addWidget(new DesignText(QStringLiteral("Serviceakte"),
                                   AppTheme::textStyle(TextStyle::title2, QFont::Bold),
                                   AppTheme::Colors::textPrimary(), texts));
  column->addWidget(new DesignText(m_vehicle.name + QStringLiteral(" · ") + m_vehicle.licensePlate,
                                   AppTheme::textStyle(TextStyle::callout),
                                   AppTheme::Colors::textSecondary(), texts));
  row->addWidget(texts);
  row->addStretch();
  m_count = new DesignText({}, AppTheme::textStyle(TextStyle::caption, QFont::DemiBold),
                           AppTheme::Colors::textSecondary(), header);
  m_count->setKeepsIdealWidth(true);
  row->addWidget(m_count);
  return header;
}

QWidget *ServiceHistoryView::buildFooter() {
  auto *footer = new QWidget(this);
  footer->setAutoFillBackground(true);
  setPaletteColor(footer, QPalette::Window, AppTheme::Colors::cardBackground().color());
  auto *column = columnLayout(footer, 8, {16, 12, 16, 12});
  m_deletionErrorLabel =
      new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), {},
                      AppTheme::textStyle(TextStyle::callout), AppTheme::Colors::red(), footer);
  column->addWidget(m_deletionErrorLabel);
  auto *row = new QHBoxLayout;
  row->setSpacing(10);
  auto *close = new QPushButton(QStringLiteral("Schließen"), footer);
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  row->addWidget(close);
  row->addStretch();
  m_spinner = new ActivitySpinner(14, footer);
  row->addWidget(m_spinner);
  m_reload = new QPushButton(QStringLiteral("Aktualisieren"), footer);
  m_reload->setAutoDefault(false);
  m_reload->setIcon(Symbols::icon(QStringLiteral("arrow.clockwise"),
                                  AppTheme::Colors::textPrimary().color(), 14));
  connect(m_reload, &QPushButton::clicked, this, &ServiceHistoryView::reload);
  row->addWidget(m_reload);
  column->addLayout(row);
  return footer;
}

void ServiceHistoryView::setInputs(QList<ServiceRecord> records, bool isLoading,
                                   std::optional<QString> errorMessage) {
  // Compared before the move, which replaces the old list. A call that changes just the loading
  // flag or the error leaves the stored selection as it is, but redraws all the same.
  const bool recordsChanged = records != m_records;
  m_records = std::move(records);
  m_isLoading = isLoading;
  m_errorMessage = std::move(errorMessage);
  if (recordsChanged) ensureSelection();
  redraw();
}

// Can return a record although m_selectedRecordID is unset or stale, because the free function
// falls back to the newest. The highlighted row, the panel and the deletion all ask here, so they
// agree on the record.
std::optional<ServiceRecord> ServiceHistoryView::selectedRecord() const {
  return servicehistory::selectedRecord(m_records, m_selectedRecordID);
}

void ServiceHistoryView::selectRecord(qint64 id) {
  m_selectedRecordID = id;
  redraw();
}

ServiceHistoryView::Content ServiceHistoryView::content() const {
  // Records already present take precedence over the loading flag and the error: with three
  // records and a failed reload the table stays. With an empty list loading comes first, so an
  // error from an earlier attempt does not show during a new one.
  if (m_isLoading && m_records.isEmpty()) return Content::loading;
  if (m_records.isEmpty() && m_errorMessage) return Content::unavailable;
  if (m_records.isEmpty()) return Content::empty;
  return Content::table;
}

QString ServiceHistoryView::countText() const {
  return m_count->text();
}

void ServiceHistoryView::ensureSelection() {
  // A selection still in the list stays. Otherwise the id of the newest record is stored, and not
  // just derived, so that it holds when a newer one arrives: with 7 selected and a later record 9
  // added, 7 remains selected.
  if (m_selectedRecordID)
    for (const ServiceRecord &r : std::as_const(m_records))
      if (r.id == *m_selectedRecordID) return;
  const auto sorted = servicehistory::sortedRecords(m_records);
  m_selectedRecordID = sorted.isEmpty() ? std::nullopt : std::optional(sorted.first().id);
}

void ServiceHistoryView::redraw() {
  // While the history loads or after it failed, no records are known, not none.
  const Content shown = content();
  const bool known = shown == Content::empty || shown == Content::table;
  m_count->setText(entryCountText(knownCount(known, m_records.size())));
  switch (shown) {
  case Content::loading:
    m_stack->setCurrentWidget(m_loadingPage);
    break;
  case Content::unavailable: {
    // The description follows the store's message.
    auto *replacement = new TelmokarEmptyState(QStringLiteral("Servicehistorie nicht erreichbar"),
                                               m_errorMessage.value_or(QString()),
                                               QStringLiteral("wrench.and.screwdriver"),
                                               std::nullopt, QStringLiteral("plus"), {}, m_stack);
    // The new page goes in at the old one's index before the old one is taken out. removeWidget()
    // does not delete a page, hence deleteLater(), and the member must point to the new page
    // before it is made current.
    m_stack->insertWidget(m_stack->indexOf(m_unavailablePage), replacement);
    m_stack->removeWidget(m_unavailablePage);
    m_unavailablePage->deleteLater();
    m_unavailablePage = replacement;
    m_stack->setCurrentWidget(m_unavailablePage);
    break;
  }
  case Content::empty:
    m_stack->setCurrentWidget(m_emptyPage);
    break;
  case Content::table:
    // The stack holds the scroll area, not m_tablePage. QScrollArea::setWidget() puts its widget
    // under the viewport, so the first parent is the viewport and the second the scroll area.
    // Another layer around the table would break this climb.
    m_stack->setCurrentWidget(m_tablePage->parentWidget()->parentWidget());
    rebuildTable();
    rebuildPanel();
    break;
  }
  m_deletionErrorLabel->setVisible(m_deletionError.has_value());
  m_deletionErrorLabel->setText(m_deletionError.value_or(QString()));
  m_spinner->setVisible(m_isDeleting);
  m_reload->setEnabled(!m_isLoading && !m_isDeleting);
}

void ServiceHistoryView::rebuildTable() {
  clearLayout(m_rows);
  QWidget *table = m_rows->parentWidget();
  m_rows->addWidget(headerRow(table));
  m_rows->addWidget(divider(table));
  const auto sorted = servicehistory::sortedRecords(m_records);
  const auto selected = selectedRecord();
  for (qsizetype i = 0; i < sorted.size(); ++i) {
    const ServiceRecord &record = sorted[i];
    auto *row = new RecordRow(record, selected && selected->id == record.id, table);
    // The id is copied because record refers into sorted, a local list that is gone by the time of
    // a click.
    const qint64 id = record.id;
    connect(row, &QAbstractButton::clicked, this, [this, id] { selectRecord(id); });
    m_rows->addWidget(row);
    if (i + 1 < sorted.size()) m_rows->addWidget(divider(table, 14));
  }
}

void ServiceHistoryView::rebuildPanel() {
  clearLayout(m_panel);
  m_delete = nullptr;
  const auto record = selectedRecord();
  if (!record) return;
  QWidget *panel = m_panel->parentWidget();

  auto *titleRow = new QHBoxLayout;
  auto *titles = new QVBoxLayout;
  titles->setSpacing(3);
  titles->addWidget(new DesignText(record->displayTitle(), AppTheme::textStyle(TextStyle::headline),
                                   AppTheme::Colors::textPrimary(), panel));
  titles->addWidget(new DesignText(
      formatAPIDateGerman(record->serviceDate) + QStringLiteral(" · ") + record->mileageText(),
      AppTheme::textStyle(TextStyle::caption), AppTheme::Colors::textSecondary(), panel));
  titleRow->addLayout(titles, 1);
  m_delete = new QPushButton(QStringLiteral("Löschen"), panel);
  m_delete->setFlat(true);
  m_delete->setAutoDefault(false);
  m_delete->setIcon(Symbols::icon(QStringLiteral("trash"), AppTheme::Colors::red().color(), 12));
  m_delete->setFont(AppTheme::textStyle(TextStyle::caption, QFont::DemiBold));
  m_delete->setStyleSheet(QStringLiteral("color:%1;border:none;")
                              .arg(AppTheme::styleSheetColor(AppTheme::Colors::red().color())));
  m_delete->setAccessibleName(QStringLiteral("Serviceeintrag löschen"));
  m_delete->setEnabled(!m_isDeleting);
  connect(m_delete, &QPushButton::clicked, this, &ServiceHistoryView::requestDeletion);
  titleRow->addWidget(m_delete, 0, Qt::AlignTop);
  m_panel->addLayout(titleRow);
  m_panel->addWidget(divider(panel));

  auto *grid = new QGridLayout;
  grid->setHorizontalSpacing(24);
  grid->setVerticalSpacing(14);
  const auto cells = servicehistory::detailCells(*record);
  // Fills two columns row by row: cell 0 goes to row 0, column 0, and cell 3 to row 3 / 2 = 1,
  // column 3 % 2 = 1. With five cells the last stands alone in row 2.
  for (qsizetype i = 0; i < cells.size(); ++i)
    grid->addWidget(detailField(cells[i].first, cells[i].second, panel), int(i / 2), int(i % 2));
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  m_panel->addLayout(grid);

  if (const auto notes = servicehistory::remarks(*record)) {
    m_panel->addWidget(divider(panel));
    m_panel->addWidget(detailField(QStringLiteral("Bemerkungen"), *notes, panel));
  }
  m_panel->addWidget(divider(panel));
  // A missing path and a blank one both count as no receipt. Only the presence of a path is looked
  // at, not whether the file exists.
  const QString receipt = record->receiptPath.value_or(QString()).trimmed();
  auto *receiptLabel =
      receipt.isEmpty()
          ? new SymbolLabel(QStringLiteral("doc"), QStringLiteral("Kein Beleg hinterlegt"),
                            AppTheme::textStyle(TextStyle::caption),
                            AppTheme::Colors::textSecondary(), panel)
          : new SymbolLabel(QStringLiteral("doc.fill"), QStringLiteral("Beleg vorhanden"),
                            AppTheme::textStyle(TextStyle::caption), AppTheme::Colors::accent(),
                            panel);
  if (!receipt.isEmpty()) receiptLabel->setToolTip(receipt);
  m_panel->addWidget(receiptLabel);
}

bool ServiceHistoryView::ask(const ServiceRecord &record) {
  if (confirmation) return confirmation(record);
  return askForConfirmation(this,
                            {QStringLiteral("Serviceeintrag löschen?"),
                             servicehistory::deletionMessage(record), QStringLiteral("Löschen")});
}

void ServiceHistoryView::requestDeletion() {
  const auto record = selectedRecord();
  if (!record || m_isDeleting) return;
  // Remembers the record the question is about. While it is open setInputs() may change the
  // records or the selection, and confirmDeletion() must still act on the one named in the text.
  m_recordToDelete = record;
  QPointer<ServiceHistoryView> self(this);
  const bool confirmed = ask(*record);
  // The page may have closed the sheet while the question was open.
  if (!self) return;
  confirmDeletion(confirmed);
}

void ServiceHistoryView::confirmDeletion(bool confirmed) {
  const auto record = m_recordToDelete;
  if (!confirmed || !record) {
    m_recordToDelete.reset();
    return;
  }
  // State first, then the task: runDeletion() runs at once up to its first suspension and may
  // finish before it returns. Raising the flag later would then leave the sheet marked as
  // deleting. The redraw also takes away the error of an earlier attempt.
  m_isDeleting = true;
  m_deletionError.reset();
  redraw();
  runDeletion(QPointer<ServiceHistoryView>(this), m_onDelete, *record);
}

QCoro::Task<> ServiceHistoryView::runDeletion(QPointer<ServiceHistoryView> self,
                                              DeleteCallback onDelete, ServiceRecord record) {
  // The callback and the record live in this frame: the sheet may close while it runs, and
  // then nothing here touches it.
  const bool success = onDelete ? co_await onDelete(record) : false;
  // A sheet that was destroyed during the wait gets neither the error text nor deletionFinished;
  // the outcome of the deletion itself is unaffected.
  if (!self) co_return;
  self->finishDeletion(record, success);
}

void ServiceHistoryView::finishDeletion(const ServiceRecord &record, bool success) {
  m_isDeleting = false;
  m_recordToDelete.reset();
  // With the id unset, selectedRecord() falls back to the newest record of m_records, which this
  // method leaves as it is. A deleted record disappears from the table when setInputs() delivers
  // the new list.
  if (m_selectedRecordID == record.id) m_selectedRecordID.reset();
  if (!success)
    m_deletionError = QStringLiteral("Der Serviceeintrag konnte nicht gelöscht werden.");
  redraw();
  Q_EMIT deletionFinished(success);
}

void ServiceHistoryView::reload() {
  if (!m_onReload) return;
  // The reload publishes through the presenting store; the sheet keeps no state for it.
  ReloadCallback callback = m_onReload;
  // The callback is a parameter and not a capture: a coroutine moves its parameters into its own
  // frame, whereas captures live in the lambda object, which is destroyed at the end of this
  // statement while the task may still be suspended. Since the frame holds the callback, it also
  // outlives a sheet that is closed meanwhile.
  [](ReloadCallback run) -> QCoro::Task<> { co_await run(); }(std::move(callback));
}
