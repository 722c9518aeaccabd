/*
 * Shows the leasing vehicles on a management page: the rows of the list, the detail pane of one
 * vehicle and the sheet that edits its contract. VehicleManagementPage supplies the store, clock,
 * filter and selection; the methods here answer its questions about leasing and build the widgets.
 * makeDetail grades the vehicle against the clock and adds the progress and record sections, which
 * leave pointers to their bars and their text in members. An edit goes from makeEditSheet through
 * saveEdit to saveLeasing, which updates the store, reloads the list and renders again. After each
 * wait it must check that the page still exists.
 */
#include "dovid/duedates/leasingmanagementview.h"

#include "designkit/buttons.h"
#include "designkit/cards.h"
#include "designkit/cardsurface.h"
#include "designkit/knowncount.h"
#include "designkit/monospaceddigits.h"
#include "designkit/symbols.h"
#include "dovid/duedates/leasingeditview.h"
#include "dovid/duedates/pageparts.h"
#include "dovid/duedates/sheetparts.h"
#include "dovid/vehicledata/vehicledue.h"
#include "dovid/vehicledata/vehiclestore.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

namespace {

QProgressBar *progressBar(double fraction, const ThemeColor &tint, const QString &name,
                          const QString &percent) {
  auto *bar = new QProgressBar;
  // The fraction is expected between 0 and 1 and is shown in thousandths, finer than whole
  // percent: 0.3337 becomes 334. QProgressBar ignores a value outside its range, so a larger
  // fraction would not fill the bar.
  bar->setRange(0, 1000);
  bar->setValue(int(std::lround(fraction * 1000)));
  bar->setTextVisible(false);
  bar->setFixedHeight(8);
  // The bar draws no text of its own, so its title and percentage are handed to assistive
  // technology here.
  bar->setAccessibleName(name);
  bar->setAccessibleDescription(percent);
  // Both colours are written into the style sheet as fixed text, so a bar keeps the tint it was
  // built with. The radius is half the fixed height of 8, which rounds the ends fully.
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
  // This stretch and the one after the middle label share the free space equally, which keeps "50
  // %" between the outer labels at any width.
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
  // An empty right text adds no label at all. The running time block relies on this when
  // leaseDayCountText has nothing to say.
  if (!right.isEmpty())
    layout->addWidget(toneLabel(right, rightFont, AppTheme::Colors::textSecondary()));
  return row;
}

// Digits of equal width.
QFont tabular(QFont font) {
  return AppTheme::monospacedDigits(std::move(font));
}

VehicleManagementPageLook leasingPageLook() {
  VehicleManagementPageLook look;
  ManagementFrameTexts &texts = look.frame;
  texts.title = QStringLiteral("Leasing");
  texts.refreshHelp = QStringLiteral("Leasingdaten aktualisieren");
  texts.editTitle = QStringLiteral("Leasing bearbeiten");
  texts.editHelp = QStringLiteral("Leasingdaten bearbeiten");
  // Lists the filters explicitly and takes each title from leasingFilterTitle, so a new filter has
  // to be added here before it gets a title on the page.
  for (LeasingFilter filter : {LeasingFilter::all, LeasingFilter::dueSoon, LeasingFilter::critical})
    texts.filterTitles << leasingFilterTitle(filter);
  texts.filterGroup = QStringLiteral("Filter");
  texts.filterHelp = QStringLiteral("Filtert Leasingverträge nach Dringlichkeit.");
  texts.headingMargins = QMargins(20, 20, 20, 20);
  look.loadingTitle = QStringLiteral("Leasingdaten werden geladen …");
  look.errorTitle = QStringLiteral("Leasingdaten nicht erreichbar");
  look.errorSymbol = QStringLiteral("calendar.badge.exclamationmark");
  look.listName = QStringLiteral("Leasingfahrzeuge");
  look.symbol = QStringLiteral("calendar.badge.clock");
  look.tileColor = toneColor(StatusTone::indigo);
  look.detailNamePrefix = QStringLiteral("Leasingvertrag von ");
  return look;
}

// One progress of the contract: its title and percentage over its bar, which lands in `bar`, the
// scale, and the footer texts beside each other.
QVBoxLayout *progressBlock(const QString &title, double fraction, const ThemeColor &tint,
                           const QString &footer, const QString &footerFigure, QProgressBar **bar) {
  QFont titleFont = AppTheme::Typography::callout();
  titleFont.setWeight(QFont::Medium);
  const QFont footerFont = AppTheme::Typography::caption();
  // Formatted once and used for both the visible figure and the bar's accessible description, so
  // the two cannot differ.
  const QString percent = progressPercentText(fraction);
  // Has no parent yet. The labels and the bar get their parent widget once the caller adds this
  // block to a column that belongs to one.
  auto *block = new QVBoxLayout;
  block->setSpacing(9);
  block->addWidget(spreadRow(title, titleFont, AppTheme::Colors::textPrimary(), percent,
                             tabular(AppTheme::Typography::callout())));
  *bar = progressBar(fraction, tint, title, percent);
  block->addWidget(*bar);
  block->addWidget(scaleRow());
  block->addWidget(spreadRow(footer, footerFont, AppTheme::Colors::textSecondary(), footerFigure,
                             tabular(footerFont)));
  return block;
}

} // namespace

LeasingManagementView::LeasingManagementView(QWidget *parent)
    : LeasingManagementView(platform::DayClock(), parent) {}

LeasingManagementView::LeasingManagementView(const platform::DayClock &clock, QWidget *parent)
    : VehicleManagementPage(clock, leasingPageLook(), parent) {
  // Called here and not left to the base constructor, because virtual calls made while the base is
  // being built do not reach this class.
  render();
}

LeasingManagementView::~LeasingManagementView() = default;

// Counts over the whole vehicle list, regardless of filter and search; emptyListMessage and
// countText depend on that.
int LeasingManagementView::leasingVehicleCount() const {
  int count = 0;
  for (const Vehicle &vehicle : store().vehicles())
    if (isLeasingVehicle(vehicle)) ++count;
  return count;
}

bool LeasingManagementView::matchesFilter(const Vehicle &vehicle) const {
  return leasingMatchesFilter(vehicle, selectedFilter(), clock());
}

VehicleRowLook LeasingManagementView::rowLook(const Vehicle &vehicle) const {
  return VehicleRowLook{leasingRowDetailText(vehicle, clock()),
                        toneColor(leasingRowStatusColor(vehicle, clock()))};
}

VehicleManagementPage::ListMessage LeasingManagementView::emptyListMessage() const {
  // Only an empty fleet is said to have no leasing vehicles; otherwise filter or search hide
  // them.
  if (selectedFilter() == LeasingFilter::all && leasingVehicleCount() == 0)
    return {
        QStringLiteral("Keine Leasingfahrzeuge"),
        QStringLiteral("Im Fuhrpark ist derzeit kein Fahrzeug als Leasingfahrzeug eingetragen."),
        QStringLiteral("calendar.badge.clock")};
  return {QStringLiteral("Keine passenden Leasingverträge"),
          QStringLiteral("Für diesen Filter sind keine Leasingverträge vorhanden."),
          QStringLiteral("calendar.badge.clock")};
}

// Passes the count through knownCount together with whether the list is known, so that a list not
// yet known need not read as zero vehicles.
QString LeasingManagementView::countText() const {
  const std::optional<qint64> count =
      knownCount(store().isVehicleListKnown(), leasingVehicleCount());
  // An empty optional never equals 1, so an unknown count goes on to the plural line, as do 0 and
  // 2.
  if (count == 1) return QStringLiteral("1 Leasingfahrzeug");
  // The leading :: reaches the free function, which this member of the same name would otherwise
  // hide.
  return ::countText(count) + QStringLiteral(" Leasingfahrzeuge");
}

// The two bars belong to the detail's widget tree and are only pointed to here. The pointers have
// to be cleared when that detail goes, or they would dangle.
void LeasingManagementView::forgetDetailParts() {
  m_timeBar = nullptr;
  m_kilometerBar = nullptr;
  m_recordText.clear();
}

QWidget *LeasingManagementView::makeDetail(const Vehicle &vehicle) {
  // Colour, icon and title are worked out once and shared by the tile, the header and the cards
  // below, so these always show the same grade.
  const ThemeColor statusColor = toneColor(leasingStatusColor(vehicle, clock()));
  const QString statusIcon = leasingStatusIcon(vehicle, clock());
  const QString statusTitle = leasingStatusTitle(vehicle, clock());
  auto *tile = new AppIconTile(statusIcon, statusColor, 82, 20);
  // The tile shows only a symbol, so the status is also given as a name that can be read out.
  tile->setAccessibleName(statusTitle);
  const VehicleDetailContent content =
      vehicleDetailContent(vehicle, tile, statusTitle, statusIcon, statusColor);
  QVBoxLayout *column = content.column;
  content.header->addWidget(statusBadge(leasingBadgeText(vehicle, clock()), statusColor));

  auto *grid = new AdaptiveCardGrid(230, 16);
  // A missing start, end or agreed mileage reads "Nicht hinterlegt" on its card. Only an absent
  // value counts as missing: a stored mileage of 0 is formatted like any other number.
  grid->addCard(paneDetailCard(QStringLiteral("Leasingstatus"), statusTitle,
                               leasingAdvice(vehicle, clock()), statusIcon, statusColor));
  grid->addCard(paneDetailCard(QStringLiteral("Vertragsbeginn"),
                               vehicle.leaseStartDate ? formatAPIDateGerman(*vehicle.leaseStartDate)
                                                      : QStringLiteral("Nicht hinterlegt"),
                               QStringLiteral("Beginn des Leasingvertrags"),
                               QStringLiteral("calendar.badge.plus"), toneColor(StatusTone::blue)));
  grid->addCard(paneDetailCard(QStringLiteral("Vertragsende"),
                               vehicle.leaseEndDate ? formatAPIDateGerman(*vehicle.leaseEndDate)
                                                    : QStringLiteral("Nicht hinterlegt"),
                               leaseRemainingTimeText(vehicle, clock()),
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
  // Coloured by the kilometres alone, unlike the end date card, which takes the status colour; the
  // two can differ for one contract.
  grid->addCard(paneDetailCard(QStringLiteral("Verbleibende Kilometer"),
                               leaseRemainingKilometerText(vehicle), leaseKilometerAdvice(vehicle),
                               QStringLiteral("gauge.with.dots.needle.33percent"),
                               toneColor(leaseKilometerColor(vehicle))));
  column->addWidget(grid);
  // Building this section also sets m_timeBar and m_kilometerBar, and the record section after it
  // sets m_recordText.
  column->addWidget(appCard(makeProgressSection(vehicle), 20, 18, false));
  column->addWidget(appCard(makeRecordSection(vehicle), 20, 18, false));
  // Takes up the spare height, so the cards stay together at the top of a tall pane.
  column->addStretch(1);
  return content.widget;
}

QWidget *LeasingManagementView::makeProgressSection(const Vehicle &vehicle) {
  const PaneSection section =
      paneSection(QStringLiteral("Vertragsfortschritt"), QStringLiteral("chart.bar.fill"), 18);
  QVBoxLayout *column = section.column;
  const double time = leaseTimeProgress(vehicle, clock());
  // The bar has the colour of the overall leasing status, with the remaining time below it on the
  // left. The day count on the right is optional and is left out when there is none.
  column->addLayout(progressBlock(
      QStringLiteral("Laufzeit"), time, toneColor(leasingStatusColor(vehicle, clock())),
      leaseRemainingTimeText(vehicle, clock()),
      leaseDayCountText(vehicle, clock()).value_or(QString()), &m_timeBar));
  // Needs no clock, as it depends on the vehicle's values only. The percentage appears twice,
  // beside the title and at the right of the footer.
  const double kilometres = leaseKilometerProgress(vehicle);
  column->addLayout(progressBlock(
      QStringLiteral("Kilometer"), kilometres, toneColor(leaseKilometerColor(vehicle)),
      leaseKilometerUsageText(vehicle), progressPercentText(kilometres), &m_kilometerBar));
  return section.widget;
}

QWidget *LeasingManagementView::makeRecordSection(const Vehicle &vehicle) {
  const PaneSection section =
      paneSection(QStringLiteral("Leasingakte"), QStringLiteral("doc.text.fill"), 14);
  QVBoxLayout *column = section.column;
  QString explanation;
  // Both branches set m_recordText to the very text on the label, so the member tells which of the
  // two states is on display.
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
  return section.widget;
}

VehicleDraftSheet *LeasingManagementView::makeEditSheet(const Vehicle &vehicle, EditSave save) {
  // The page becomes the sheet's parent and deletes it at the latest with itself. Passing on the
  // page's clock makes the sheet's default start day agree with the day the page grades by.
  return new LeasingEditView(vehicle, std::move(save), clock(), this);
}

// Not a coroutine itself: it moves its arguments on and returns the task of saveLeasing.
QCoro::Task<bool> LeasingManagementView::saveEdit(Vehicle vehicle, VehicleUpdateDraft draft) {
  return saveLeasing(std::move(vehicle), std::move(draft));
}

// Both arguments are taken by value because the coroutine goes on after its caller has returned,
// when references could already dangle. The result says whether the update succeeded, not whether
// the page could be redrawn.
QCoro::Task<bool> LeasingManagementView::saveLeasing(Vehicle vehicle, VehicleUpdateDraft draft) {
  // Has to be taken before the first wait. The page may be destroyed while the request runs, and
  // from then on this pointer is the only thing that may be asked before a member is used.
  QPointer<QObject> alive(lifetime());
  QCoro::Task<bool> update = store().updateVehicle(vehicle.id, draft.requestBody());
  const bool saved = co_await std::move(update);
  // Leaves before any member is touched when the page is gone, and still reports true for an
  // update that went through. After a failed update the selection and the list stay as they were.
  if (!alive || !saved) co_return saved;
  // Selects the edited vehicle before the reload, so that syncSelection below starts from it.
  setSelectedVehicleID(vehicle.id);
  QCoro::Task<> load = store().loadVehicles();
  co_await std::move(load);
  // The reload is a second wait during which the page can go away, so the first check no longer
  // counts.
  if (!alive) co_return saved;
  // The selection is matched to the reloaded list before render draws from it; in the other order
  // the page would be drawn with the earlier selection.
  syncSelection();
  render();
  co_return saved;
}
