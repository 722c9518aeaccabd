/*
 * Builds the cards that show a vehicle's service plans: a table of due maintenance, the figures of
 * the next service, and the list of plans with their edit actions. The shared base listens to the
 * plan store and swaps the whole card for a newly built one, so widgets hold no plan state of
 * their own. Each build reads the plans, the loading ids and the error text it needs from the
 * store, picks a body (rows, figures or a muted note) and wraps it in a console card. The helpers
 * return widgets without a parent, and the layout that takes them in becomes responsible for them.
 * A derived constructor has to start the first build itself, after its own fields are set.
 */
#include "dovid/vehicledetail/plansections.h"

#include "designkit/borderrule.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/console.h"
#include "designkit/designtext.h"
#include "designkit/painting.h"
#include "designkit/palettecolor.h"
#include "designkit/status.h"
#include "dovid/serviceplans/serviceplanstores.h"
#include "dovid/vehicledata/vehicledue.h"
#include "dovid/vehicledetail/detailformat.h"
#include "dovid/vehicledetail/detailwidgets.h"
#include "dovid/vehicledetail/maintenancerows.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A vehicle without an entry yields a default-constructed, empty string, which the cards read as
// "no error".
QString planError(const ServicePlanListStore &store, qint64 vehicleID) {
  return store.errors().value(vehicleID);
}

// The dashed line of a row without a reliable starting point.
class DashedLine : public QWidget {
public:
  // 180 wide like the bar in progressLine(), so rows with and without a known progress end their
  // line at the same place.
  explicit DashedLine(ThemeColor color) : m_color(std::move(color)) {
    setFixedSize(180, 5);
    setToolTip(QStringLiteral("Kein verlässlicher Ausgangswert – Linie zeigt nur den Status"));
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At 2.5 thick and centred in a widget 5 high, the line covers 1.25 to 3.75 and leaves room
    // above and below for the antialiased edge.
    QPen pen(DesignPaint::withOpacity(m_color.color(), 0.6), 2.5, Qt::CustomDashLine, Qt::RoundCap,
             Qt::MiterJoin);
    // Qt measures dashes in pen widths, so 4 / 2.5 = 1.6 stands for 4 pixels of dash and 4 of gap.
    // The round caps add 1.25 at both ends of a dash, which leaves about 1.5 pixels of visible
    // gap. A change of the pen width has to change both divisors too.
    pen.setDashPattern({4 / 2.5, 4 / 2.5});
    painter.setPen(pen);
    painter.drawLine(QPointF(0, height() / 2.0), QPointF(width(), height() / 2.0));
  }

private:
  ThemeColor m_color;
};

// Without a progress value the row gets the dashed line, which shows the status colour but no
// share. A progress of 0 is a known value and still gets the bar with its percentage.
QWidget *progressLine(const MaintenanceRow &row) {
  const ThemeColor &color = telmokarStatusColor(row.status);
  if (!row.progress) return new DashedLine(color);
  auto *box = new QWidget;
  box->setToolTip(QStringLiteral("Fortschritt vom Ausgangswert bis zur Fälligkeit"));
  auto *layout = rowLayout(box, 6);
  // The bar is held between 4 % and full: 0.01 is drawn as 0.04 so that a sliver of colour stays
  // visible, and 1.3 as 1.0. The label below is made from the unclamped value, so bar and text can
  // differ at the ends.
  auto *bar = new ProgressBarView(color, 5, std::clamp(*row.progress, 0.04, 1.0));
  bar->setFixedWidth(180);
  layout->addWidget(bar, 0, Qt::AlignVCenter);
  auto *percent = new DesignText(DetailFormat::percentText(*row.progress),
                                 AppTheme::systemFont(10.5), AppTheme::Colors::textSecondary());
  percent->setKeepsIdealWidth(true);
  layout->addWidget(percent, 0, Qt::AlignVCenter);
  layout->addStretch(1);
  return box;
}

// A missing value becomes a pale dash whether or not the cell is strong, so an unknown figure
// can't be taken for zero.
QWidget *valueCell(const std::optional<QString> &value, bool strong) {
  DesignText *label = nullptr;
  if (!value)
    label = new DesignText(QStringLiteral("–"), AppTheme::systemFont(12),
                           AppTheme::Colors::textTertiary());
  else if (strong)
    label = new DesignText(*value, AppTheme::systemFont(13, QFont::DemiBold),
                           AppTheme::Colors::textPrimary());
  else
    label = new DesignText(*value, AppTheme::systemFont(12), AppTheme::Colors::textSecondary());
  label->setKeepsIdealWidth(true);
  return label;
}

// Grid row 0 holds the heads, row 1 the separator and the maintenance rows follow from row 2. The
// order of the heads fixes the column numbers used below, so a new column needs its head, its cell
// and its alignment changed together.
QWidget *maintenanceTable(const QList<MaintenanceRow> &rows) {
  auto *table = new QWidget;
  auto *grid = new QGridLayout(table);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(8);
  const QStringList heads{QStringLiteral("Wartung"), QStringLiteral("Fällig am"),
                          QStringLiteral("Ziel-km"), QStringLiteral("Resttage"),
                          QStringLiteral("Rest-km")};
  for (int c = 0; c < heads.size(); ++c) {
    auto *head = new DesignText(heads.at(c).toUpper(), AppTheme::systemFont(11, QFont::DemiBold),
                                AppTheme::Colors::textSecondary());
    head->setLetterSpacing(0.6);
    head->setKeepsIdealWidth(true);
    // The date column stays left like the title; from column 2 on come numbers, set right so that
    // their digits line up. The cells below repeat the same alignments, otherwise a head would
    // stand apart from its figures.
    grid->addWidget(head, 0, c, c >= 2 ? Qt::AlignRight : Qt::AlignLeft);
  }
  auto *divider = new DashboardListSeparator;
  // Spans as many columns as there are heads, so the line runs the full width of the table.
  grid->addWidget(divider, 1, 0, 1, heads.size());
  int r = 2;
  for (const MaintenanceRow &row : rows) {
    auto *titleCell = new QWidget;
    // Keeps the title column from being squeezed away by the four value columns in a narrow card.
    titleCell->setMinimumWidth(140);
    titleCell->setAccessibleName(row.title);
    auto *titleRow = rowLayout(titleCell, 6);
    auto *dotBox = new QVBoxLayout;
    // The 5 pixels on top lower the dot towards the middle of the title's line; the stretch after
    // it keeps the dot up there instead of centred against title and progress line.
    dotBox->setContentsMargins(0, 5, 0, 0);
    dotBox->addWidget(new VehicleOverviewStatusIndicator(telmokarStatusColor(row.status)));
    dotBox->addStretch(1);
    titleRow->addLayout(dotBox);
    auto *stack = new QVBoxLayout;
    stack->setSpacing(4);
    auto *title = new DesignText(row.title, AppTheme::systemFont(13, QFont::DemiBold),
                                 AppTheme::Colors::textPrimary());
    title->setToolTip(row.title);
    stack->addWidget(title);
    stack->addWidget(progressLine(row));
    titleRow->addLayout(stack, 1);
    grid->addWidget(titleCell, r, 0, Qt::AlignLeft | Qt::AlignTop);
    // Date and target mileage are set in the light style, the remaining days and kilometres
    // further on in the strong one, since those tell how urgent the row is. Each of the four
    // values may be missing independently of the others.
    grid->addWidget(
        valueCell(row.dueDate ? std::optional(formatAPIDateGerman(*row.dueDate)) : std::nullopt,
                  false),
        r, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(valueCell(row.targetMileage
                                  ? std::optional(DetailFormat::grouped(*row.targetMileage) +
                                                  QStringLiteral(" km"))
                                  : std::nullopt,
                              false),
                    r, 2, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(valueCell(row.remainingDays
                                  ? std::optional(remainingDaysText(*row.remainingDays))
                                  : std::nullopt,
                              true),
                    r, 3, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(valueCell(row.remainingKilometers
                                  ? std::optional(remainingKilometersText(*row.remainingKilometers))
                                  : std::nullopt,
                              true),
                    r, 4, Qt::AlignRight | Qt::AlignTop);
    ++r;
  }
  // Spare width goes to the title column, so the value columns stay close to their contents and
  // end at the right edge.
  grid->setColumnStretch(0, 1);
  return table;
}

// The inner widget is handed to the new box's layout and then lives and dies with the box.
QWidget *padded(QWidget *inner, int h = 16, int v = 12) {
  auto *box = new QWidget;
  auto *layout = new QVBoxLayout(box);
  layout->setContentsMargins(h, v, h, v);
  layout->addWidget(inner);
  return box;
}

// Screen readers get caption and value as one name, such as "Fällig am: 01.02.2030", built from
// the caption before it is put in capitals.
QWidget *figure(const QString &symbol, const QString &caption, const QString &value) {
  auto *box = new QWidget;
  box->setAccessibleName(caption + QStringLiteral(": ") + value);
  auto *row = rowLayout(box, 8);
  // A plain local struct is enough as it needs no signals. It keeps its own copy of the symbol
  // name because painting happens long after figure() has returned.
  struct Symbol : QWidget {
    QString name;
    explicit Symbol(QString n) : name(std::move(n)) { setFixedSize(18, 18); }
    void paintEvent(QPaintEvent *) override {
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing);
      DesignPaint::drawSymbol(painter, QRectF(rect()), name, AppTheme::Colors::textSecondary(),
                              DesignPaint::symbolSize(14));
    }
  };
  row->addWidget(new Symbol(symbol), 0, Qt::AlignVCenter);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto *captionText = new DesignText(caption.toUpper(), AppTheme::systemFont(11, QFont::DemiBold),
                                     AppTheme::Colors::textSecondary());
  captionText->setLetterSpacing(0.6);
  texts->addWidget(captionText);
  texts->addWidget(new DesignText(value, AppTheme::systemFont(15, QFont::DemiBold),
                                  AppTheme::Colors::textPrimary()));
  row->addLayout(texts);
  return box;
}

// The dot and the status text are both worked out from the vehicle's current mileage and the
// clock, so they must be given the same two values to agree with one another.
QWidget *planRow(const ServicePlanItem &plan, const Vehicle &vehicle, const PlanActions &actions,
                 const platform::DayClock &clock) {
  // Decides just the title's colour. Whether a plan can be edited is a separate test further down.
  const bool open = plan.status == kServicePlanOpen;
  auto *row = new QWidget;
  row->setAccessibleName(plan.displayTitle());
  QVBoxLayout *texts = DetailWidgets::dottedTexts(
      row, DetailWidgets::dotColumn(new VehicleOverviewStatusIndicator(
               telmokarStatusColor(plan.dueStatus(vehicle.currentMileage, clock)))));
  QHBoxLayout *line = DetailWidgets::titleLine(
      new DesignText(plan.displayTitle(), AppTheme::systemFont(13, QFont::DemiBold),
                     open ? AppTheme::Colors::textPrimary() : AppTheme::Colors::textSecondary()),
      plan.statusText(vehicle.currentMileage, clock));
  // Wider than "open": a plan whose status is neither open nor done has a greyed title but can
  // still be edited. Without an edit action the button is left out.
  if (plan.status != kServicePlanDone && actions.editPlan) {
    // The click comes later, when the list that `plan` refers to is gone. The handler therefore
    // holds copies of the action and the plan; capturing them by reference would leave it
    // dangling.
    const auto edit = actions.editPlan;
    line->addWidget(new TelmokarTextAction(QStringLiteral("Bearbeiten"), false,
                                           TelmokarTextAction::Tone::accent, std::nullopt,
                                           [edit, plan] { edit(plan); }));
  }
  texts->addLayout(line);
  // An empty detail line or an absent note adds no widget, so the row doesn't keep a blank line
  // for it.
  if (const QString detail = planDetailLine(plan); !detail.isEmpty())
    texts->addWidget(DetailWidgets::bodyText(detail, AppTheme::Colors::textSecondary()));
  if (const auto note = planNote(plan))
    texts->addWidget(DetailWidgets::bodyText(*note, AppTheme::Colors::textTertiary(), 2));
  return row;
}

} // namespace

// Doesn't build the card: build() is pure virtual and the derived part doesn't exist yet at this
// point. The vehicle is copied, so the card follows changes of the plan store but not later
// changes to the caller's vehicle. The store is kept by reference and has to outlive the card's
// rebuilds.
PlanStoreCard::PlanStoreCard(ServicePlanListStore &plans, const Vehicle &vehicle, QWidget *parent)
    : QWidget(parent), m_plans(plans), m_vehicle(vehicle) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Plans, loading state and errors are announced separately, and a card's text can depend on more
  // than one of them. A load that touches several may thus rebuild the card several times.
  connect(&plans, &ServicePlanListStore::plansChanged, this, &PlanStoreCard::rebuild);
  connect(&plans, &ServicePlanListStore::loadingIDsChanged, this, &PlanStoreCard::rebuild);
  connect(&plans, &ServicePlanListStore::errorsChanged, this, &PlanStoreCard::rebuild);
}

// The new card is built before the old one leaves the layout, so it takes over the same place. The
// first call, or one after the card was destroyed elsewhere and the QPointer went null, simply
// adds it.
void PlanStoreCard::rebuild() {
  QWidget *next = build();
  if (m_card) {
    // replaceWidget() takes the old card out of the layout but leaves it a visible child of this
    // widget, hence the hide() below; otherwise it would cover or shine through the new card until
    // its deletion.
    layout()->replaceWidget(m_card, next);
    // Later: the old card may hold the action whose click led here.
    m_card->hide();
    m_card->deleteLater();
  } else {
    layout()->addWidget(next);
  }
  m_card = next;
}

// rebuild() stands in the body, once the clock is set and a virtual call reaches this class's
// build(). Moved into the base it would call a pure virtual method.
MaintenanceCard::MaintenanceCard(ServicePlanListStore &plans, const Vehicle &vehicle,
                                 platform::DayClock clock, QWidget *parent)
    : PlanStoreCard(plans, vehicle, parent), m_clock(std::move(clock)) {
  rebuild();
}

// `loaded` is empty while the store has no plans for the vehicle, which differs from a loaded list
// without entries; the choice of the body depends on that difference.
QWidget *MaintenanceCard::build() {
  const auto loaded = plans().plansForVehicle(vehicle().id);
  const QString error = planError(plans(), vehicle().id);
  QList<QWidget *> head;
  // The count is left out at zero, unlike in the planning card, which shows it in either case.
  if (const qsizetype open = openPlanCount(loaded); open > 0)
    head.append(consoleHeadMeta(openCountText(open)));
  if (plans().loadingIDs().contains(vehicle().id)) head.append(new ActivitySpinner(12));

  QWidget *body = nullptr;
  const auto rows = maintenanceRows(vehicle(), loaded, m_clock);
  const auto note = [](const QString &text) { return DetailWidgets::mutedNote(text); };
  // The order of the cases matters. A plan-driven vehicle without loaded plans gets the loading or
  // error note even if rows exist, as they would lack its plans. Otherwise existing rows win and
  // an error isn't shown; with no rows the error, if there is one, replaces the "nothing planned"
  // text.
  if (!loaded && vehicle().isServicePlanDriven())
    body = note(error.isEmpty() ? QStringLiteral("Serviceplanungen werden geladen …")
                                : QStringLiteral("Serviceplanung: ") + error);
  else if (!rows.isEmpty())
    body = padded(maintenanceTable(rows));
  else
    body =
        note(error.isEmpty()
                 ? QStringLiteral("Keine offene Wartung geplant und keine Fälligkeit hinterlegt.")
                 : QStringLiteral("Serviceplanung: ") + error);
  return new ConsoleCard(QStringLiteral("WARTUNG & SERVICE"), consoleHeadParts(head), body);
}

NextServiceCard::NextServiceCard(ServicePlanListStore &plans, const Vehicle &vehicle,
                                 PlanActions actions, QWidget *parent)
    : PlanStoreCard(plans, vehicle, parent), m_actions(std::move(actions)) {
  rebuild();
}

// The figures come from the vehicle, its plans and the error together; the error is passed as an
// optional so that "no error" is distinct from a message.
QWidget *NextServiceCard::build() {
  const QString error = planError(plans(), vehicle().id);
  const auto figures = nextServiceFigures(vehicle(), plans().plansForVehicle(vehicle().id),
                                          error.isEmpty() ? std::nullopt : std::optional(error));
  QList<QWidget *> head;
  if (figures.openPlan) head.append(consoleHeadMeta(figures.openPlan->displayTitle()));
  // An open plan offers editing, no open plan offers adding. If there is an open plan but no edit
  // action, neither appears: the second branch tests `!plan` too, so a new plan isn't offered
  // beside an open one.
  if (const auto plan = figures.openPlan; plan && m_actions.editPlan) {
    const auto edit = m_actions.editPlan;
    head.append(
        new ConsoleHeadAction(QStringLiteral("Planung bearbeiten"), [edit, plan] { edit(*plan); }));
  } else if (!plan && m_actions.addPlan) {
    head.append(new ConsoleHeadAction(QStringLiteral("Service planen"), m_actions.addPlan));
  }
  QWidget *body = nullptr;
  // Waiting for the plan comes before the figures, so due values aren't shown while the plan they
  // may depend on is still unknown. The note names the failure if there was one, else it says that
  // loading goes on.
  if (figures.awaitingPlan) {
    body = DetailWidgets::mutedNote(figures.planError
                                        ? QStringLiteral("Serviceplanung: ") + *figures.planError
                                        : QStringLiteral("Serviceplanung wird geladen …"));
  } else if (figures.hasDueFigures()) {
    auto *row = new QWidget;
    auto *layout = rowLayout(row, 24, {16, 12, 16, 12});
    if (figures.dueDateText)
      layout->addWidget(
          figure(QStringLiteral("calendar"), QStringLiteral("Fällig am"), *figures.dueDateText), 0,
          Qt::AlignTop);
    // The rule separates two figures, so it is drawn only if both exist; a lone date or mileage
    // stands without it.
    if (figures.dueDateText && figures.dueMileageText) {
      layout->addWidget(filledRule(AppTheme::Colors::border().color(), Qt::Vertical));
    }
    if (figures.dueMileageText)
      layout->addWidget(figure(QStringLiteral("gauge.with.dots.needle.50percent"),
                               QStringLiteral("Fällig bei"), *figures.dueMileageText),
                        0, Qt::AlignTop);
    // Takes up the rest of the width, which keeps the figures together on the left.
    layout->addStretch(1);
    body = row;
  } else {
    body = DetailWidgets::mutedNote(QStringLiteral("Keine nächste Fälligkeit hinterlegt."));
  }
  return new ConsoleCard(QStringLiteral("NÄCHSTER SERVICE"), consoleHeadParts(head), body);
}

// Actions and clock are set in the initializer list because rebuild() already uses them for the
// rows.
ServicePlanningCard::ServicePlanningCard(ServicePlanListStore &plans, const Vehicle &vehicle,
                                         PlanActions actions, platform::DayClock clock,
                                         QWidget *parent)
    : PlanStoreCard(plans, vehicle, parent), m_actions(std::move(actions)),
      m_clock(std::move(clock)) {
  rebuild();
}

QWidget *ServicePlanningCard::build() {
  const auto loaded = plans().plansForVehicle(vehicle().id);
  // Plans not yet loaded are treated as an empty list here; the loading flag then selects the
  // wording of the note.
  const QList<ServicePlanItem> list = loaded.value_or(QList<ServicePlanItem>{});
  const QString error = planError(plans(), vehicle().id);
  const bool loading = plans().loadingIDs().contains(vehicle().id);
  QList<QWidget *> head{consoleHeadMeta(openCountText(openPlanCount(loaded)))};
  if (loading) head.append(new ActivitySpinner(12));
  if (m_actions.addPlan)
    head.append(new TelmokarTextAction(QStringLiteral("Planung hinzufügen"), false,
                                       TelmokarTextAction::Tone::accent, std::nullopt,
                                       m_actions.addPlan));
  auto *body = new QWidget;
  auto *column = columnLayout(body, 0);
  // An error is placed above the list rather than instead of it, so plans already known stay
  // readable after a failed reload.
  if (!error.isEmpty())
    column->addWidget(DetailWidgets::mutedNote(QStringLiteral("Serviceplanung: ") + error));
  // With plans the rows are shown even during a reload, when just the spinner in the head tells of
  // it. Without plans the note appears only if no error is shown above, so a failure isn't
  // followed by "Keine Planungen".
  if (!list.isEmpty()) {
    QList<QWidget *> rows;
    for (const ServicePlanItem &plan : list)
      rows.append(planRow(plan, vehicle(), m_actions, m_clock));
    column->addWidget(DetailWidgets::rowList(rows, 0));
  } else if (error.isEmpty()) {
    column->addWidget(DetailWidgets::mutedNote(
        loading ? QStringLiteral("Planungen werden geladen …")
                : QStringLiteral("Keine Planungen. Mehrere Wartungen können unabhängig voneinander "
                                 "geplant werden.")));
  }
  return new ConsoleCard(QStringLiteral("SERVICEPLANUNG"), consoleHeadParts(head), body);
}
