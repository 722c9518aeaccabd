#include "dovid/duedates/leasingmanagementview.h"

#include "designkit/buttons.h"
#include "designkit/cards.h"
#include "designkit/cardsurface.h"
#include "designkit/emptystate.h"
#include "designkit/licenseplate.h"
#include "designkit/monospaceddigits.h"
#include "designkit/symbols.h"
#include "dovid/duedates/leasingeditview.h"
#include "dovid/duedates/pageparts.h"
#include "dovid/duedates/sheetparts.h"
#include "dovid/vehicledata/vehicledue.h"
#include "dovid/vehicledata/vehiclestore.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace {

QProgressBar *progressBar(double fraction, const ThemeColor &tint, const QString &name,
                          const QString &percent) {
  auto *bar = new QProgressBar;
  bar->setRange(0, 1000);
  bar->setValue(int(std::lround(fraction * 1000)));
  bar->setTextVisible(false);
  bar->setFixedHeight(8);
  bar->setAccessibleName(name);
  bar->setAccessibleDescription(percent);
  bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 4px; "
                                    "background: %1; } QProgressBar::chunk { border-radius: 4px; "
                                    "background: %2; }")
                         .arg(AppTheme::styleSheetColor(AppTheme::Colors::subtleFill().color()),
                              AppTheme::styleSheetColor(tint.color())));
  return bar;
}

QWidget *scaleRow() {
  auto *row = new QWidget;
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  const QFont font = AppTheme::textStyle(TextStyle::caption2);
  layout->addWidget(toneLabel(QStringLiteral("0 %"), font, AppTheme::Colors::textTertiary()));
  layout->addStretch(1);
  layout->addWidget(toneLabel(QStringLiteral("50 %"), font, AppTheme::Colors::textTertiary()));
  layout->addStretch(1);
  layout->addWidget(toneLabel(QStringLiteral("100 %"), font, AppTheme::Colors::textTertiary()));
  return row;
}

QWidget *spreadRow(const QString &left, const QFont &leftFont, const ThemeColor &leftColor,
                   const QString &right, const QFont &rightFont) {
  auto *row = new QWidget;
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(toneLabel(left, leftFont, leftColor));
  layout->addStretch(1);
  if (!right.isEmpty())
    layout->addWidget(toneLabel(right, rightFont, AppTheme::Colors::textSecondary()));
  return row;
}

// Digits of equal width.
QFont tabular(QFont font) {
  return AppTheme::monospacedDigits(std::move(font));
}

} // namespace

LeasingManagementView::LeasingManagementView(QWidget *parent)
    : LeasingManagementView(platform::DayClock(), parent) {}

LeasingManagementView::LeasingManagementView(const platform::DayClock &clock, QWidget *parent)
    : QWidget(parent), m_store(std::make_unique<VehicleStore>()), m_clock(clock) {
  setWindowTitle(QStringLiteral("Leasing"));
  ManagementFrameTexts texts;
  texts.title = QStringLiteral("Leasing");
  texts.refreshHelp = QStringLiteral("Leasingdaten aktualisieren");
  texts.editTitle = QStringLiteral("Leasing bearbeiten");
  texts.editHelp = QStringLiteral("Leasingdaten bearbeiten");
  for (LeasingFilter filter : {LeasingFilter::all, LeasingFilter::dueSoon, LeasingFilter::critical})
    texts.filterTitles << leasingFilterTitle(filter);
  texts.filterGroup = QStringLiteral("Filter");
  texts.filterHelp = QStringLiteral("Filtert Leasingverträge nach Dringlichkeit.");
  texts.headingMargins = QMargins(20, 20, 20, 20);
  const ManagementFrame frame = managementFrame(
      this, texts, [this] { reload(); }, [this] { editSelectedVehicle(); },
      [this](int index) { selectFilter(LeasingFilter(index)); }, &m_chips);
  m_searchField = frame.searchField;
  m_refreshAction = frame.refreshAction;
  m_editAction = frame.editAction;
  m_count = frame.count;
  m_listColumn = frame.listColumn;
  m_detailColumn = frame.detailColumn;

  connect(m_searchField, &QLineEdit::textChanged, this, &LeasingManagementView::setSearchText);
  for (auto signal : {&VehicleStore::vehiclesChanged, &VehicleStore::isLoadingChanged,
                      &VehicleStore::errorMessageChanged})
    connect(m_store.get(), signal, this, &LeasingManagementView::render);
  render();
}

LeasingManagementView::~LeasingManagementView() = default;

void LeasingManagementView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (m_loadedOnce) return;
  m_loadedOnce = true;
  reload();
}

int LeasingManagementView::leasingVehicleCount() const {
  int count = 0;
  for (const Vehicle &vehicle : m_store->vehicles())
    if (isLeasingVehicle(vehicle)) ++count;
  return count;
}

QList<Vehicle> LeasingManagementView::filteredVehicles() const {
  QList<Vehicle> shown;
  for (const Vehicle &vehicle : m_store->vehicles())
    if (leasingMatchesFilter(vehicle, m_filter, m_clock) &&
        vehicleMatchesSearch(vehicle, m_searchText))
      shown << vehicle;
  return shown;
}

std::optional<Vehicle> LeasingManagementView::selectedVehicle() const {
  const QList<Vehicle> shown = filteredVehicles();
  if (!m_selectedVehicleID) {
    if (shown.isEmpty()) return std::nullopt;
    return shown.first();
  }
  for (const Vehicle &vehicle : shown)
    if (vehicle.id == *m_selectedVehicleID) return vehicle;
  return std::nullopt;
}

void LeasingManagementView::setSearchText(const QString &text) {
  if (m_searchText == text) return;
  m_searchText = text;
  if (m_searchField->text() != text) m_searchField->setText(text);
  syncSelection();
  render();
}

void LeasingManagementView::selectFilter(LeasingFilter filter) {
  m_filter = filter;
  syncSelection();
  render();
}

void LeasingManagementView::selectVehicle(qint64 vehicleID) {
  m_selectedVehicleID = vehicleID;
  render();
}

void LeasingManagementView::syncSelection() {
  const QList<Vehicle> shown = filteredVehicles();
  if (shown.isEmpty()) {
    m_selectedVehicleID.reset();
    return;
  }
  if (m_selectedVehicleID)
    for (const Vehicle &vehicle : shown)
      if (vehicle.id == *m_selectedVehicleID) return;
  m_selectedVehicleID = shown.first().id;
}

QCoro::Task<> LeasingManagementView::reload() {
  QPointer<QObject> alive(&m_lifetime);
  QCoro::Task<> load = m_store->loadVehicles();
  co_await std::move(load);
  if (!alive) co_return;
  syncSelection();
  render();
}

QString LeasingManagementView::countText() const {
  const int count = leasingVehicleCount();
  if (count == 1) return QStringLiteral("1 Leasingfahrzeug");
  return QString::number(count) + QStringLiteral(" Leasingfahrzeuge");
}

void LeasingManagementView::render() {
  m_count->setText(countText());
  for (qsizetype i = 0; i < m_chips.size(); ++i)
    m_chips[i]->setSelected(int(i) == int(m_filter));
  renderList();
  renderDetail();
  m_refreshAction->setDisabledState(m_store->isLoading());
  const bool hasSelection = selectedVehicle().has_value();
  m_editAction->setDisabledState(!hasSelection);
  m_editAction->setToolTip(hasSelection ? QStringLiteral("Leasingdaten bearbeiten")
                                        : QStringLiteral("Kein Fahrzeug ausgewählt."));
}

void LeasingManagementView::renderList() {
  if (m_listContent) {
    m_listColumn->removeWidget(m_listContent);
    m_listContent->deleteLater();
  }
  m_rows.clear();
  const bool empty = m_store->vehicles().isEmpty();
  const QList<Vehicle> shown = filteredVehicles();
  const std::optional<Vehicle> selected = selectedVehicle();
  if (m_store->isLoading() && empty) {
    m_listState = QStringLiteral("loading");
    m_listStateTitle = QStringLiteral("Leasingdaten werden geladen …");
    m_listContent = listLoadingView(m_listStateTitle);
  } else if (m_store->errorMessage() && empty) {
    m_listState = QStringLiteral("error");
    m_listStateTitle = QStringLiteral("Leasingdaten nicht erreichbar");
    m_listContent = new TelmokarEmptyState(m_listStateTitle, *m_store->errorMessage(),
                                           QStringLiteral("calendar.badge.exclamationmark"));
  } else if (shown.isEmpty()) {
    m_listState = QStringLiteral("empty");
    // Only an empty fleet is said to have no leasing vehicles; otherwise filter or search hide
    // them.
    if (m_filter == LeasingFilter::all && leasingVehicleCount() == 0) {
      m_listStateTitle = QStringLiteral("Keine Leasingfahrzeuge");
      m_listContent = new TelmokarEmptyState(
          m_listStateTitle,
          QStringLiteral("Im Fuhrpark ist derzeit kein Fahrzeug als Leasingfahrzeug eingetragen."),
          QStringLiteral("calendar.badge.clock"));
    } else {
      m_listStateTitle = QStringLiteral("Keine passenden Leasingverträge");
      m_listContent = new TelmokarEmptyState(
          m_listStateTitle,
          QStringLiteral("Für diesen Filter sind keine Leasingverträge vorhanden."),
          QStringLiteral("calendar.badge.clock"));
    }
  } else {
    m_listState = QStringLiteral("list");
    m_listStateTitle.clear();
    m_listContent = vehicleSelectionList(
        QStringLiteral("Leasingfahrzeuge"), shown,
        selected ? std::optional<qint64>(selected->id) : std::nullopt,
        QStringLiteral("calendar.badge.clock"), toneColor(StatusTone::indigo),
        [this](const Vehicle &vehicle) {
          return VehicleRowLook{leasingRowDetailText(vehicle, m_clock),
                                toneColor(leasingRowStatusColor(vehicle, m_clock))};
        },
        [this](qint64 id) { selectVehicle(id); }, &m_rows);
  }
  m_listColumn->addWidget(m_listContent, 1);
}

void LeasingManagementView::renderDetail() {
  const std::optional<Vehicle> vehicle = selectedVehicle();
  if (m_detailBuilt && vehicle == m_detailVehicle) return;
  m_detailBuilt = true;
  m_detailVehicle = vehicle;
  if (m_detail) {
    m_detailColumn->removeWidget(m_detail);
    m_detail->deleteLater();
  }
  m_timeBar = nullptr;
  m_kilometerBar = nullptr;
  m_recordText.clear();
  if (!vehicle) {
    m_detail = new TelmokarEmptyState(QStringLiteral("Kein Fahrzeug ausgewählt"),
                                      QStringLiteral("Wähle links ein Fahrzeug aus."),
                                      QStringLiteral("calendar.badge.clock"));
  } else {
    m_detail =
        detailScroll(QStringLiteral("Leasingvertrag von ") + vehicle->name, makeDetail(*vehicle));
  }
  m_detailColumn->addWidget(m_detail, 1);
}

QWidget *LeasingManagementView::makeDetail(const Vehicle &vehicle) {
  const ThemeColor statusColor = toneColor(leasingStatusColor(vehicle, m_clock));
  const QString statusIcon = leasingStatusIcon(vehicle, m_clock);
  const QString statusTitle = leasingStatusTitle(vehicle, m_clock);
  auto *content = new QWidget;
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(28, 28, 28, 28);
  column->setSpacing(24);

  auto *header = new QHBoxLayout;
  header->setSpacing(20);
  auto *tile = new AppIconTile(statusIcon, statusColor, 82, 20);
  tile->setAccessibleName(statusTitle);
  header->addWidget(tile);
  auto *titles = new QVBoxLayout;
  titles->setSpacing(5);
  titles->addWidget(toneLabel(vehicle.name, AppTheme::systemFont(30, QFont::DemiBold),
                              AppTheme::Colors::textPrimary()));
  if (!vehicle.licensePlate.isEmpty())
    titles->addWidget(
        new TelmokarLicensePlate(vehicle.licensePlate, TelmokarLicensePlate::Style::standard), 0,
        Qt::AlignLeft);
  else
    titles->addWidget(toneLabel(QStringLiteral("Ohne Kennzeichen"),
                                AppTheme::textStyle(TextStyle::title3),
                                AppTheme::Colors::textSecondary()));
  QFont statusFont = AppTheme::Typography::caption();
  statusFont.setWeight(QFont::Medium);
  titles->addWidget(labelWithSymbol(statusTitle, statusIcon, statusFont, statusColor));
  header->addLayout(titles);
  header->addStretch(1);
  header->addWidget(statusBadge(leasingBadgeText(vehicle, m_clock), statusColor));
  column->addLayout(header);

  auto *grid = new AdaptiveCardGrid(230, 16);
  grid->addCard(paneDetailCard(QStringLiteral("Leasingstatus"), statusTitle,
                               leasingAdvice(vehicle, m_clock), statusIcon, statusColor));
  grid->addCard(paneDetailCard(QStringLiteral("Vertragsbeginn"),
                               vehicle.leaseStartDate ? formatAPIDateGerman(*vehicle.leaseStartDate)
                                                      : QStringLiteral("Nicht hinterlegt"),
                               QStringLiteral("Beginn des Leasingvertrags"),
                               QStringLiteral("calendar.badge.plus"), toneColor(StatusTone::blue)));
  grid->addCard(paneDetailCard(QStringLiteral("Vertragsende"),
                               vehicle.leaseEndDate ? formatAPIDateGerman(*vehicle.leaseEndDate)
                                                    : QStringLiteral("Nicht hinterlegt"),
                               leaseRemainingTimeText(vehicle, m_clock),
                               QStringLiteral("calendar.badge.clock"), statusColor));
  grid->addCard(paneDetailCard(QStringLiteral("Aktueller Kilometerstand"), vehicle.mileageText(),
                               QStringLiteral("Aktueller Fahrzeugstand"),
                               QStringLiteral("gauge.with.dots.needle.67percent"),
                               toneColor(StatusTone::blue)));
  grid->addCard(
      paneDetailCard(QStringLiteral("Vereinbarte Laufleistung"),
                     vehicle.leaseTotalMileage
                         ? groupedKilometers(*vehicle.leaseTotalMileage) + QStringLiteral(" km")
                         : QStringLiteral("Nicht hinterlegt"),
                     QStringLiteral("Gesamtkilometer im Vertrag"), QStringLiteral("road.lanes"),
                     toneColor(StatusTone::indigo)));
  grid->addCard(paneDetailCard(QStringLiteral("Verbleibende Kilometer"),
                               leaseRemainingKilometerText(vehicle), leaseKilometerAdvice(vehicle),
                               QStringLiteral("gauge.with.dots.needle.33percent"),
                               toneColor(leaseKilometerColor(vehicle))));
  column->addWidget(grid);
  column->addWidget(appCard(makeProgressSection(vehicle), 20, 18, false));
  column->addWidget(appCard(makeRecordSection(vehicle), 20, 18, false));
  column->addStretch(1);
  return content;
}

QWidget *LeasingManagementView::makeProgressSection(const Vehicle &vehicle) {
  auto *section = new QWidget;
  auto *column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(18);
  column->addWidget(
      labelWithSymbol(QStringLiteral("Vertragsfortschritt"), QStringLiteral("chart.bar.fill"),
                      AppTheme::Typography::headline(), AppTheme::Colors::textPrimary()));
  column->addWidget(paneRule(QFrame::HLine));
  QFont titleFont = AppTheme::Typography::callout();
  titleFont.setWeight(QFont::Medium);
  const QFont figureFont = tabular(AppTheme::Typography::callout());
  const QFont footerFont = AppTheme::Typography::caption();

  const double time = leaseTimeProgress(vehicle, m_clock);
  const QString timePercent = progressPercentText(time);
  auto *timeBlock = new QVBoxLayout;
  timeBlock->setSpacing(9);
  timeBlock->addWidget(spreadRow(QStringLiteral("Laufzeit"), titleFont,
                                 AppTheme::Colors::textPrimary(), timePercent, figureFont));
  m_timeBar = progressBar(time, toneColor(leasingStatusColor(vehicle, m_clock)),
                          QStringLiteral("Laufzeit"), timePercent);
  timeBlock->addWidget(m_timeBar);
  timeBlock->addWidget(scaleRow());
  timeBlock->addWidget(spreadRow(
      leaseRemainingTimeText(vehicle, m_clock), footerFont, AppTheme::Colors::textSecondary(),
      leaseDayCountText(vehicle, m_clock).value_or(QString()), tabular(footerFont)));
  column->addLayout(timeBlock);

  const double kilometres = leaseKilometerProgress(vehicle);
  const QString kmPercent = progressPercentText(kilometres);
  auto *kmBlock = new QVBoxLayout;
  kmBlock->setSpacing(9);
  kmBlock->addWidget(spreadRow(QStringLiteral("Kilometer"), titleFont,
                               AppTheme::Colors::textPrimary(), kmPercent, figureFont));
  m_kilometerBar = progressBar(kilometres, toneColor(leaseKilometerColor(vehicle)),
                               QStringLiteral("Kilometer"), kmPercent);
  kmBlock->addWidget(m_kilometerBar);
  kmBlock->addWidget(scaleRow());
  kmBlock->addWidget(spreadRow(leaseKilometerUsageText(vehicle), footerFont,
                               AppTheme::Colors::textSecondary(), kmPercent, tabular(footerFont)));
  column->addLayout(kmBlock);
  return section;
}

QWidget *LeasingManagementView::makeRecordSection(const Vehicle &vehicle) {
  auto *section = new QWidget;
  auto *column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  column->addWidget(labelWithSymbol(QStringLiteral("Leasingakte"), QStringLiteral("doc.text.fill"),
                                    AppTheme::Typography::headline(),
                                    AppTheme::Colors::textPrimary()));
  column->addWidget(paneRule(QFrame::HLine));
  QString explanation;
  if (hasCompleteLeaseRecord(vehicle)) {
    m_recordText = QStringLiteral("Die Vertragsdaten sind vollständig hinterlegt.");
    column->addWidget(labelWithSymbol(m_recordText, QStringLiteral("checkmark.circle.fill"),
                                      AppTheme::Typography::body(), toneColor(StatusTone::green)));
    explanation = QStringLiteral("Restlaufzeit und Kilometerverbrauch werden automatisch aus den "
                                 "Fahrzeugdaten berechnet.");
  } else {
    m_recordText = QStringLiteral("Die Leasingdaten sind noch nicht vollständig hinterlegt.");
    column->addWidget(labelWithSymbol(m_recordText, QStringLiteral("info.circle.fill"),
                                      AppTheme::Typography::body(), toneColor(StatusTone::orange)));
    explanation = QStringLiteral("Vertragsbeginn, Vertragsende, Startkilometer und "
                                 "Gesamtlaufleistung können später über die Leasingverwaltung "
                                 "bearbeitet werden.");
  }
  column->addWidget(toneLabel(explanation, AppTheme::Typography::callout(),
                              AppTheme::Colors::textSecondary(), true));
  return section;
}

void LeasingManagementView::editSelectedVehicle() {
  const std::optional<Vehicle> vehicle = selectedVehicle();
  if (!vehicle || m_editSheet) return;
  QPointer<LeasingManagementView> self(this);
  const Vehicle edited = *vehicle;
  auto *sheet = new LeasingEditView(
      edited,
      [self, edited](VehicleUpdateDraft draft) -> QCoro::Task<bool> {
        if (!self) return []() -> QCoro::Task<bool> { co_return false; }();
        return self->saveLeasing(edited, std::move(draft));
      },
      m_clock, this);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  m_editSheet = sheet;
  sheet->open();
}

QCoro::Task<bool> LeasingManagementView::saveLeasing(Vehicle vehicle, VehicleUpdateDraft draft) {
  QPointer<QObject> alive(&m_lifetime);
  QCoro::Task<bool> update = m_store->updateVehicle(vehicle.id, draft.requestBody());
  const bool saved = co_await std::move(update);
  if (!alive || !saved) co_return saved;
  m_selectedVehicleID = vehicle.id;
  QCoro::Task<> load = m_store->loadVehicles();
  co_await std::move(load);
  if (!alive) co_return saved;
  syncSelection();
  render();
  co_return saved;
}
