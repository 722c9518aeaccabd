/*
 * Builds the dashboard's analysis cards from plain values: upcoming events, activity, and energy
 * with costs. Each setter compares its input with what is already shown, returns if that is
 * unchanged, and otherwise builds a whole new card that showCard swaps in for the old one. Lists
 * that have not arrived or have failed are drawn by dashboardSourceState, so waiting and retrying
 * look alike across the cards. User actions leave through the handlers given to the constructors,
 * called only while the panel still exists.
 */
#include "dovid/dashboard/dashboardpanels.h"

#include "designkit/borderrule.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/console.h"
#include "designkit/licenseplate.h"
#include "designkit/palettecolor.h"
#include "designkit/status.h"
#include "dovid/dashboard/dashboardtheme.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QTimeZone>

using namespace DashboardTheme;

namespace {

// Built on first use and kept for the life of the program, so the returned reference stays valid.
const QLocale &german() {
  static const QLocale locale(QLocale::German, QLocale::Germany);
  return locale;
}

QWidget *padded(QWidget *content, int margin) {
  auto *holder = new QWidget;
  auto *layout = new QVBoxLayout(holder);
  layout->setContentsMargins(margin, margin, margin, margin);
  layout->addWidget(content);
  return holder;
}

// Null entries are skipped. The closing stretch takes up spare width, which keeps the widgets
// packed at the leading edge.
QWidget *row(QList<QWidget *> widgets, int spacing, Qt::Alignment alignment = Qt::AlignVCenter) {
  auto *holder = new QWidget;
  auto *layout = rowLayout(holder, spacing);
  for (QWidget *widget : widgets)
    if (widget) layout->addWidget(widget, 0, alignment);
  layout->addStretch(1);
  return holder;
}

// An okay status is written in the muted text colour, so only the others stand out on the right of
// a row.
ThemeColor eventTrailing(TelmokarStatus status) {
  return status == TelmokarStatus::okay ? mutedText() : telmokarStatusColor(status);
}

// The kind is tested before the status: a running trip gets the accent colour even if private, a
// finished private one gets slate. What remains is coloured by its status; without one it is
// slate, and open and warning share orange.
ThemeColor activityMarker(const DashboardActivityEvent &event) {
  if (event.kind == DashboardActivityEvent::Kind::tripRunning) return AppTheme::Colors::accent();
  if (event.kind == DashboardActivityEvent::Kind::tripFinished)
    return event.isPrivateTrip ? slate() : AppTheme::Colors::accent();
  if (!event.status) return slate();
  switch (*event.status) {
  case TelmokarStatus::open:
  case TelmokarStatus::warning:
    return AppTheme::Colors::orange();
  default:
    return telmokarStatusColor(*event.status);
  }
}

// The busy bar of a card whose list is still on its way.
QProgressBar *loadingBar() {
  auto *progress = new QProgressBar;
  // An equal minimum and maximum of 0 puts QProgressBar into its busy mode, which shows activity
  // without a percentage.
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setMaximumWidth(120);
  progress->setAccessibleName(QStringLiteral("Wird geladen"));
  return progress;
}

// Joins state and failure text, so a change in either one alters the key and makes the card
// rebuild.
QString sourceKey(const DashboardSource &source) {
  return QString::number(int(source.state)) + source.failure;
}

} // namespace

// Every state but failed gets the busy bar, a loaded one included, so callers ask isLoaded() or
// the state first. The title and the retry handler are used only for a failure. The widget comes
// back without a parent and belongs to whoever places it in a layout.
QWidget *dashboardSourceState(const DashboardSource &source, const QString &title,
                              std::function<void()> retry) {
  auto *state = new QWidget;
  auto *column = columnLayout(state, 6, {16, 16, 16, 16});
  if (source.state != DashboardSource::State::failed) {
    state->setObjectName(QStringLiteral("sourceLoading"));
    column->addWidget(loadingBar(), 0, Qt::AlignLeft);
    return state;
  }
  state->setObjectName(QStringLiteral("sourceFailure"));
  column->addWidget(
      row({symbol(QStringLiteral("exclamationmark.triangle"), AppTheme::Colors::orange(), 13),
           label(title, textFont(13, QFont::Medium), AppTheme::Colors::textPrimary())},
          6));
  QLabel *reason = label(source.failure, textFont(12), mutedText());
  reason->setWordWrap(true);
  column->addWidget(reason);
  auto *again =
      new TelmokarTextAction(QStringLiteral("Erneut versuchen"), false,
                             TelmokarTextAction::Tone::accent, std::nullopt, std::move(retry));
  // The link reads the same in every card; the description tells screen reader users which list it
  // would fetch again.
  again->setAccessibleDescription(title);
  column->addWidget(again, 0, Qt::AlignLeft);
  column->addStretch(1); // a taller slot keeps the lines together at its top
  return state;
}

DashboardRebuiltCard::DashboardRebuiltCard(QWidget *parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)) {
  m_layout->setContentsMargins(0, 0, 0, 0);
}

// Takes over the new card and retires the previous one. The setters create all their widgets anew,
// so nothing may keep a pointer into an old card across this call.
void DashboardRebuiltCard::showCard(QWidget *card) {
  if (m_card) {
    m_layout->removeWidget(m_card);
    // The old card stays alive until the event loop runs again, so it is hidden at once and never
    // appears together with its successor.
    m_card->hide();
    // The rebuild may have been started by a click inside this very card. Deleting it directly
    // would destroy the sender while its handler is still running.
    m_card->deleteLater();
  }
  m_card = card;
  card->setParent(this);
  m_layout->addWidget(card);
}

// ---- Upcoming events ------------------------------------------------------------------------

DashboardUpcomingEventsPanel::DashboardUpcomingEventsPanel(OpenHandler open,
                                                           std::function<void()> retry,
                                                           QWidget *parent)
    : DashboardRebuiltCard(parent), m_open(std::move(open)), m_retry(std::move(retry)) {
  // Gives the panel a first card before any model arrives. The key built there has at least the
  // source entry, so it differs from the empty m_shown and the card is built.
  setEvents({}, QTimeZone::systemTimeZone());
}

void DashboardUpcomingEventsPanel::setEvents(const QList<OperationsEvent> &events,
                                             const QTimeZone &zone,
                                             const DashboardSource &vehicles) {
  // The source comes first in the key, so the step from loading to loaded rebuilds the card even
  // when there are no events before or after it.
  QStringList key{sourceKey(vehicles)};
  for (const OperationsEvent &event : events)
    key << event.item.id + event.statusText + QString::number(int(event.status));
  if (m_shown == key) return;
  m_shown = key;

  QPointer<DashboardUpcomingEventsPanel> self(this);
  QWidget *content;
  // The source is checked before the events: until the vehicles have loaded, their state is shown
  // whatever the event list holds. "Keine Termine hinterlegt" therefore appears only for a list
  // known to be empty.
  if (!vehicles.isLoaded()) {
    content = dashboardSourceState(vehicles, QStringLiteral("Fahrzeuge nicht verfügbar"), [self] {
      if (self && self->m_retry) self->m_retry();
    });
  } else if (events.isEmpty()) {
    content =
        padded(label(QStringLiteral("Keine Termine hinterlegt"), textFont(12), mutedText()), 16);
  } else {
    auto *list = new DashboardList;
    for (qsizetype i = 0; i < events.size(); ++i) {
      const OperationsEvent &event = events[i];
      if (i > 0) list->addRow(new DashboardListSeparator);
      QLabel *name = label(event.item.vehicleName, textFont(13), AppTheme::Colors::textPrimary());
      // The parts are set with spacing 0 because each " · " brings its own blanks. Without a
      // licence plate its separator is dropped too, so no two dots meet.
      QList<QWidget *> parts{name};
      if (!event.item.licensePlate.isEmpty()) {
        parts << label(QStringLiteral(" · "), textFont(12), mutedText())
              << label(event.item.licensePlate, textFont(12, QFont::Medium), mutedText());
      }
      // The instant is moved into the zone before the day is taken: 23:30 UTC is already 00:30 of
      // the next day at UTC+1.
      parts << label(QStringLiteral(" · ") + event.item.date.toTimeZone(zone).date().toString(
                                                 QStringLiteral("dd.MM.yyyy")),
                     textFont(12), mutedText());
      QWidget *primary = row(parts, 0, Qt::AlignBaseline);
      // The handler outlives this call, so it captures its own copy of the item and not a
      // reference into the caller's list.
      const DashboardDueItem item = event.item;
      auto *listRow = new DashboardListRow(telmokarStatusColor(event.status), event.item.type,
                                           event.statusText, textFont(12, QFont::Medium),
                                           eventTrailing(event.status), event.item.vehicleName,
                                           std::nullopt, primary, std::nullopt, [self, item] {
                                             if (self && self->m_open) self->m_open(item);
                                           });
      listRow->setAccessibleName(event.item.type + QStringLiteral(": ") + event.item.vehicleName +
                                 QStringLiteral(", ") + event.statusText);
      list->addRow(listRow);
    }
    content = list;
  }
  auto *spacer = new QWidget;
  spacer->setMinimumWidth(0);
  showCard(new ConsoleCard(QStringLiteral("NÄCHSTE EREIGNISSE"), spacer, content));
}

// ---- Activity -----------------------------------------------------------------------------

DashboardActivityCard::DashboardActivityCard(Actions actions, QWidget *parent)
    : DashboardRebuiltCard(parent), m_actions(std::move(actions)) {
  setRecords({}, {}, QTimeZone::systemTimeZone());
}

void DashboardActivityCard::setRecords(const QList<DashboardAnalysisTrip> &trips,
                                       const QList<DashboardAnalysisDamage> &damages,
                                       const QTimeZone &zone, const DashboardSource &tripsSource,
                                       const DashboardSource &damagesSource) {
  // The events are derived on every call because the key is made from them; only the building of
  // widgets is saved when nothing changed.
  const QList<DashboardActivityEvent> events = dashboardActivityEvents(trips, damages);
  QStringList key{sourceKey(tripsSource), sourceKey(damagesSource)};
  // The formatted date is part of the key, so a time zone that changes the visible date text also
  // rebuilds the rows.
  for (const DashboardActivityEvent &event : events)
    key << event.id + event.title() + event.detail + event.dateText(zone) + event.vehicleName +
               event.licensePlate;
  if (m_shown == key) return;
  m_shown = key;

  QPointer<DashboardActivityCard> self(this);
  auto retry = [self] {
    if (self && self->m_actions.retry) self->m_actions.retry();
  };
  // Each list that is not here says so; "nothing happened" only when both have come.
  QList<QWidget *> missing;
  const std::pair<const DashboardSource *, QString> sources[] = {
      {&tripsSource, QStringLiteral("Fahrten nicht verfügbar")},
      {&damagesSource, QStringLiteral("Schadenmeldungen nicht verfügbar")}};
  // A failed list is reported even beside existing rows, while one still loading is mentioned only
  // if there is nothing else to show. With failed trips and two damage reports, the card has the
  // failure on top and two rows below; with trips still loading instead, just the two rows.
  for (const auto &[source, title] : sources)
    if (source->state == DashboardSource::State::failed ||
        (events.isEmpty() && !source->isLoaded()))
      missing << dashboardSourceState(*source, title, retry);
  QWidget *content;
  // Without events, the states stand alone, one below the other. If none is missing either, both
  // lists have loaded and the next branch may say that nothing has happened.
  if (events.isEmpty() && !missing.isEmpty()) {
    content = new QWidget;
    auto *column = columnLayout(content, 0);
    for (QWidget *state : std::as_const(missing))
      column->addWidget(state);
  } else if (events.isEmpty()) {
    content =
        padded(label(QStringLiteral("Noch keine Aktivitäten"), textFont(12), mutedText()), 16);
  } else {
    auto *list = new DashboardList;
    for (QWidget *state : std::as_const(missing))
      list->addRow(state);
    if (!missing.isEmpty()) list->addRow(new DashboardListSeparator);
    for (qsizetype i = 0; i < events.size(); ++i) {
      const DashboardActivityEvent &event = events[i];
      if (i > 0) list->addRow(new DashboardListSeparator);
      QLabel *name = label(event.vehicleName, textFont(13), AppTheme::Colors::textPrimary());
      // The fixed widths of 110 for the name and 104 for the plate make columns that line up from
      // row to row. A longer name is cut with an ellipsis, and the tooltip keeps it in full.
      name->setFixedWidth(110);
      name->setToolTip(event.vehicleName);
      name->setText(name->fontMetrics().elidedText(event.vehicleName, Qt::ElideRight, 110));
      QWidget *plate;
      if (event.licensePlate.isEmpty()) {
        // An empty widget stands in for a missing plate, so the slot keeps its width and the
        // detail text starts at the same place as in other rows.
        plate = new QWidget;
        plate->setFixedHeight(1);
      } else {
        plate = new TelmokarLicensePlate(event.licensePlate, TelmokarLicensePlate::Style::compact);
      }
      auto *plateSlot = new QWidget;
      plateSlot->setFixedWidth(104);
      auto *plateLayout = new QHBoxLayout(plateSlot);
      plateLayout->setContentsMargins(0, 0, 0, 0);
      plateLayout->addWidget(plate, 0, Qt::AlignLeft | Qt::AlignVCenter);
      QList<QWidget *> parts{name, plateSlot};
      if (!event.detail.isEmpty())
        parts << label(QStringLiteral(" · ") + event.detail, textFont(12), mutedText());
      // The source record is copied into the handler, since the local events list ends with this
      // call. It decides which action runs: a trip goes to openTrip, and otherwise std::get
      // expects a damage report, so a further alternative would need its own branch.
      auto open = [self, source = event.source] {
        if (!self) return;
        if (const auto *trip = std::get_if<DashboardAnalysisTrip>(&source)) {
          if (self->m_actions.openTrip) self->m_actions.openTrip(*trip);
        } else if (self->m_actions.openDamage) {
          self->m_actions.openDamage(std::get<DashboardAnalysisDamage>(source));
        }
      };
      auto *listRow = new DashboardListRow(
          activityMarker(event), event.title(), event.dateText(zone), textFont(12), mutedText(),
          event.vehicleName, std::nullopt, row(parts, 6, Qt::AlignBaseline), 80.0, open);
      listRow->setAccessibleName(event.title() + QStringLiteral(": ") + event.vehicleName +
                                 QStringLiteral(", ") + event.dateText(zone));
      list->addRow(listRow);
    }
    content = list;
  }
  // Created outside the branches above, so the link to all trips is there in every state of the
  // card.
  auto *all = new ConsoleHeadAction(QStringLiteral("Alle anzeigen"), [self] {
    if (self && self->m_actions.openAllTrips) self->m_actions.openAllTrips();
  });
  showCard(new ConsoleCard(QStringLiteral("AKTIVITÄTEN"), all, content));
}

// ---- Energy and costs -----------------------------------------------------------------------

QString DashboardEnergyCostPanel::monthLabel(const QDateTime &monthStart, const QTimeZone &zone) {
  // The conversion has to come before month(): a month that starts at 00:00 at UTC+1 is 23:00 UTC
  // on the last day of the month before, and would get the wrong name.
  return german().standaloneMonthName(monthStart.toTimeZone(zone).date().month(),
                                      QLocale::LongFormat);
}

QString DashboardEnergyCostPanel::euroText(const platform::Decimal &amount) {
  return amount.toEuroString();
}

QString DashboardEnergyCostPanel::numberText(const platform::Decimal &value, int fractionDigits) {
  return value.toGermanString(fractionDigits);
}

QString DashboardEnergyCostPanel::numberText(double value, int fractionDigits) {
  // Fixed notation in the German locale: 1234.5 with one digit becomes "1.234,5".
  return german().toString(value, 'f', fractionDigits);
}

// Case is ignored, and an absent or unknown type gets the neutral title. eventSymbol and
// eventColor below test the same two words, so a new type has to be added in all three to match.
QString DashboardEnergyCostPanel::eventTitle(const std::optional<QString> &type) {
  const QString lower = type.value_or(QString()).toLower();
  if (lower == QStringLiteral("fuel")) return QStringLiteral("Getankt");
  if (lower == QStringLiteral("charging")) return QStringLiteral("Geladen");
  return QStringLiteral("Energievorgang");
}

namespace {

// Falls back to the gauge for the same types that eventTitle calls "Energievorgang".
QString eventSymbol(const std::optional<QString> &type) {
  const QString lower = type.value_or(QString()).toLower();
  if (lower == QStringLiteral("fuel")) return QStringLiteral("fuelpump.fill");
  if (lower == QStringLiteral("charging")) return QStringLiteral("ev.charger.fill");
  return QStringLiteral("gauge.with.dots.needle.50percent");
}

ThemeColor eventColor(const std::optional<QString> &type) {
  const QString lower = type.value_or(QString()).toLower();
  if (lower == QStringLiteral("fuel")) return fuel();
  if (lower == QStringLiteral("charging")) return AppTheme::Colors::green();
  return AppTheme::Colors::secondary();
}

} // namespace

// Compares calendar days in the clock's zone, not elapsed hours: an event at 23:50 seen at 00:10
// reads "gestern 23:50". Any other day, a future one included, gets the date without a time.
QString DashboardEnergyCostPanel::eventTimeText(const QDateTime &date,
                                                const platform::DayClock &clock) {
  const QDateTime local = date.toTimeZone(clock.timeZone());
  const QString time = local.time().toString(QStringLiteral("HH:mm"));
  if (local.date() == clock.today()) return QStringLiteral("heute ") + time;
  if (local.date() == clock.today().addDays(-1)) return QStringLiteral("gestern ") + time;
  return local.date().toString(QStringLiteral("dd.MM.yyyy"));
}

// Returns nullopt instead of an empty string when both parts are absent, so the caller adds no
// blank line.
std::optional<QString>
DashboardEnergyCostPanel::vehicleText(const DashboardEnergyLastEvent &event) {
  QStringList parts;
  if (event.vehicleName) parts << *event.vehicleName;
  if (event.licensePlate) parts << *event.licensePlate;
  if (parts.isEmpty()) return std::nullopt;
  return parts.join(QStringLiteral(" · "));
}

// Joins whichever of quantity, mileage and provider are present, in that order, and returns
// nullopt when there are none.
std::optional<QString> DashboardEnergyCostPanel::detailText(const DashboardEnergyLastEvent &event) {
  QStringList parts;
  if (event.quantity) {
    QString quantity = numberText(*event.quantity, 1);
    const auto unit = dashboardEnergyUnit(event.unit);
    if (unit == DashboardEnergyUnit::liters)
      quantity += QStringLiteral(" l");
    else if (unit == DashboardEnergyUnit::kilowattHours)
      quantity += QStringLiteral(" kWh");
    else if (event.unit)
      quantity += QLatin1Char(' ') + *event.unit;
    parts << quantity;
  }
  if (event.mileage) parts << german().toString(*event.mileage) + QStringLiteral(" km");
  if (event.provider) parts << *event.provider;
  if (parts.isEmpty()) return std::nullopt;
  return parts.join(QStringLiteral(" · "));
}

// Only 1 takes the singular, so zero reads "0 Vorgänge".
QString DashboardEnergyCostPanel::countText(qint64 count) {
  return count == 1 ? QStringLiteral("1 Vorgang")
                    : QString::number(count) + QStringLiteral(" Vorgänge");
}

DashboardEnergyCostPanel::DashboardEnergyCostPanel(std::function<void()> retry, QWidget *parent)
    : DashboardRebuiltCard(parent), m_retry(std::move(retry)) {
  setSummary({}, false, std::nullopt, {});
}

// Chooses between four bodies: figures, a hint that nothing is recorded, a failure with retry, and
// the busy bar. hasLoaded is tested before the error, so figures once loaded stay on screen when
// an error is passed with them; the failure appears only while nothing has loaded.
void DashboardEnergyCostPanel::setSummary(const DashboardEnergySummary &summary, bool hasLoaded,
                                          const std::optional<QString> &errorMessage,
                                          const platform::DayClock &clock) {
  // m_built lets the constructor's call through, whose arguments could equal the members' initial
  // values and would otherwise leave the panel without a card.
  if (m_built && m_summary == summary && m_hasLoaded == hasLoaded && m_errorMessage == errorMessage)
    return;
  m_built = true;
  m_summary = summary;
  m_hasLoaded = hasLoaded;
  m_errorMessage = errorMessage;

  auto *content = new QWidget;
  auto *column = columnLayout(content, 12, {16, 16, 16, 16});
  // Two counts matter here: loaded events in general open this branch, and those of the month
  // decide between figures and a short note. With 5 loaded and 0 this month, the note appears and
  // the last event still follows below.
  if (hasLoaded && summary.loadedEventCount > 0) {
    if (summary.monthEventCount > 0) {
      auto *month = new QVBoxLayout;
      month->setSpacing(4);
      month->addWidget(
          label(summary.monthTotalCost ? euroText(*summary.monthTotalCost) : QStringLiteral("–"),
                textFont(22, QFont::DemiBold), AppTheme::Colors::textPrimary()));
      month->addWidget(
          label(QStringLiteral("Tank- und Ladekosten · ") + countText(summary.monthEventCount),
                textFont(12), mutedText()));
      // Tells the reader how many events are not reflected in the total above.
      if (summary.monthEventsWithoutCost >= 1)
        month->addWidget(
            label(QStringLiteral("Ohne Betrag: ") + countText(summary.monthEventsWithoutCost),
                  textFont(12), mutedText()));
      column->addLayout(month);
      // Writes quantity and average price as two coloured spans in one label, so they flow as a
      // single line of text. An absent average price just leaves out the second span.
      auto quantityRow = [&](const DashboardEnergyQuantity &quantity, bool liters) {
        const QString unit = liters ? QStringLiteral("l") : QStringLiteral("kWh");
        QString text =
            QStringLiteral("<span style=\"color:%1\">%2</span>")
                .arg(AppTheme::Colors::textPrimary().color().name(),
                     (numberText(quantity.quantity, 1) + QLatin1Char(' ') + unit +
                      (liters ? QStringLiteral(" Kraftstoff") : QStringLiteral(" Strom")))
                         .toHtmlEscaped());
        if (quantity.averagePrice)
          text += QStringLiteral("<span style=\"color:%1\">%2</span>")
                      .arg(mutedText().color().name(),
                           (QStringLiteral(" · Ø ") + numberText(*quantity.averagePrice, 3) +
                            QStringLiteral(" €/") + unit)
                               .toHtmlEscaped());
        QLabel *runs = label(QString(), textFont(13), AppTheme::Colors::textPrimary());
        runs->setTextFormat(Qt::RichText);
        runs->setText(text);
        // Screen readers should get the plain words, so the span tags are cut out of the
        // accessible name.
        runs->setAccessibleName(runs->text().remove(QRegularExpression(QStringLiteral("<[^>]*>"))));
        QLabel *icon =
            symbol(liters ? QStringLiteral("fuelpump.fill") : QStringLiteral("ev.charger.fill"),
                   liters ? fuel() : AppTheme::Colors::green(), 18);
        return row({icon, runs}, 8);
      };
      // Fuel and electricity are independent: either line, both or neither can appear.
      if (summary.liters) column->addWidget(quantityRow(*summary.liters, true));
      if (summary.kilowattHours) column->addWidget(quantityRow(*summary.kilowattHours, false));
    } else {
      column->addWidget(
          row({symbol(QStringLiteral("fuelpump.fill"), fuel(), 18),
               label(QStringLiteral("In diesem Monat noch keine Tank- oder Ladevorgänge"),
                     textFont(12), mutedText())},
              8));
    }
    if (summary.lastEvent) {
      const DashboardEnergyLastEvent &last = *summary.lastEvent;
      column->addWidget(filledRule(AppTheme::Colors::border().color()));

      QLabel *tile = symbol(eventSymbol(last.eventType), eventColor(last.eventType), 18);
      tile->setFixedSize(32, 32);
      tile->setAlignment(Qt::AlignCenter);
      QColor wash = eventColor(last.eventType).color();
      // The tile behind the symbol uses the event's own colour at 12 percent opacity, so it
      // follows eventColor without a second table.
      wash.setAlphaF(0.12);
      tile->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 8px;")
                              .arg(AppTheme::styleSheetColor(wash)));
      auto *lines = new QVBoxLayout;
      lines->setSpacing(2);
      auto *title = new QHBoxLayout;
      title->setSpacing(8);
      title->addWidget(label(eventTitle(last.eventType) + QStringLiteral(" · ") +
                                 eventTimeText(last.occurredAt, clock),
                             textFont(14, QFont::Medium), AppTheme::Colors::textPrimary()));
      title->addStretch(1);
      if (last.totalCost)
        title->addWidget(label(euroText(*last.totalCost), textFont(12, QFont::Medium),
                               AppTheme::Colors::textPrimary()));
      lines->addLayout(title);
      if (const auto vehicle = vehicleText(last))
        lines->addWidget(label(*vehicle, textFont(13), AppTheme::Colors::textPrimary()));
      if (const auto detail = detailText(last))
        lines->addWidget(label(*detail, textFont(12), mutedText()));
      auto *lastRow = new QHBoxLayout;
      lastRow->setSpacing(12);
      lastRow->addWidget(tile, 0, Qt::AlignTop);
      lastRow->addLayout(lines, 1);
      column->addLayout(lastRow);
    }
  } else if (hasLoaded) {
    column->setContentsMargins(16, 32, 16, 32);
    QLabel *badge = symbol(QStringLiteral("fuelpump"), AppTheme::Colors::accent(), 20);
    badge->setFixedSize(48, 48);
    badge->setAlignment(Qt::AlignCenter);
    QColor wash = AppTheme::Colors::accent().color();
    wash.setAlphaF(0.08);
    // A radius of 24 is half the badge's 48 pixel side, which makes it a circle; change both
    // together.
    badge->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 24px;")
                             .arg(AppTheme::styleSheetColor(wash)));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    QLabel *title = label(QStringLiteral("Noch keine Tank- oder Ladevorgänge"),
                          textFont(15, QFont::DemiBold), AppTheme::Colors::textPrimary());
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel *text = label(QStringLiteral("Sobald Tank- oder Ladevorgänge erfasst sind, zeigt diese "
                                        "Karte die Kosten des laufenden Monats und den letzten "
                                        "Vorgang."),
                         textFont(12), mutedText());
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setMaximumWidth(300);
    column->addWidget(text, 0, Qt::AlignHCenter);
  } else if (errorMessage) {
    // dashboardSourceState brings its own margins of 16, so the column's are dropped to keep the
    // text from being indented twice.
    column->setContentsMargins(0, 0, 0, 0);
    QPointer<DashboardEnergyCostPanel> self(this);
    column->addWidget(
        dashboardSourceState(DashboardSource::of(false, errorMessage),
                             QStringLiteral("Energiedaten konnten nicht geladen werden."), [self] {
                               if (self && self->m_retry) self->m_retry();
                             }));
  } else {
    column->addWidget(loadingBar(), 0, Qt::AlignLeft);
  }
  auto *trailing = new QWidget;
  auto *trailingRow = new QHBoxLayout(trailing);
  trailingRow->setContentsMargins(0, 0, 0, 0);
  trailingRow->addStretch(1);
  // An invalid month start falls back to the clock's current month, so the card's head names a
  // month even before figures have arrived.
  trailingRow->addWidget(consoleHeadMeta(monthLabel(
      summary.monthStart.isValid() ? summary.monthStart : clock.now(), clock.timeZone())));
  showCard(new ConsoleCard(QStringLiteral("ENERGIE & KOSTEN"), trailing, content));
}
