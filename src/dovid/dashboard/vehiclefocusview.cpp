/*
 * Builds the widget tree of the vehicle close-up once and refills it whenever new inputs arrive.
 * The constructor runs the make functions, which create empty labels and keep pointers to them in
 * members; apply() then writes texts, colours and visibility, and setInputs() goes through the
 * same apply(). Since apply() uses those pointers and the three step rows unchecked, it may run
 * only after every make function has. The wording comes from shared text helpers, while layout and
 * the choice of colours per status are decided here.
 */
#include "dovid/dashboard/vehiclefocusview.h"

#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/fleetpulsedot.h"
#include "designkit/licenseplate.h"
#include "designkit/painting.h"
#include "dovid/dashboard/dashboardtheme.h"
#include "dovid/dashboard/focussteprow.h"
#include "dovid/livemap/dashboardbeaconstatus.h"
#include "dovid/livemap/fleetrostertexts.h"
#include "dovid/livemap/vehiclefocustexts.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

using namespace VehicleFocus;

namespace {

// Each string serves as the caption under a value and as its key in m_facts, so makeFacts(),
// apply() and callers of factValue() have to agree on the exact text.
const QString kDauer = QStringLiteral("Dauer");
const QString kTempo = QStringLiteral("Tempo");
const QString kBeacon = QStringLiteral("Beacon");

QFont sectionFont() {
  return AppTheme::systemFont(11, QFont::DemiBold);
}
QFont factValueFont() {
  return AppTheme::systemFont(15, QFont::DemiBold);
}

// A box drawn behind its children: the tinted, outlined header box, or 1 px lines along the
// top and, where asked, the bottom edge.
class Backdrop : public QWidget {
public:
  enum class Kind { tintedBox, lineAbove, linesAboveAndBelow };
  explicit Backdrop(Kind kind) : m_kind(kind) {}

protected:
  // The outlined box returns early; the two line kinds share the code below it, so the top line is
  // drawn for both and only the bottom one depends on the kind.
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    if (m_kind == Kind::tintedBox) {
      painter.setRenderHint(QPainter::Antialiasing);
      // A 1 px pen is centred on its path, so the half-pixel inset keeps the whole stroke inside
      // the widget: at a width of 100 the outline runs from 0.5 to 99.5 and covers 0 to 100.
      const QPainterPath shape =
          DesignPaint::roundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10);
      painter.fillPath(shape, AppTheme::Console::focusBackground().color());
      painter.setPen(QPen(AppTheme::Console::accentBorder().color(), 1));
      painter.drawPath(shape);
      return;
    }
    const QColor line = AppTheme::Console::panelBorder().color();
    painter.fillRect(QRect(0, 0, width(), 1), line);
    if (m_kind == Kind::linesAboveAndBelow)
      painter.fillRect(QRect(0, height() - 1, width(), 1), line);
  }

private:
  Kind m_kind;
};

// Holds the place of the status dot in the status line and keeps the dot, a sibling drawn
// over the layout so that its halo is not cut, centred on it 4 px above the label's baseline.
class DotAnchor : public QWidget {
public:
  // The anchor reserves only the dot's own size, not that of the dot's widget, which may be larger
  // to make room for the halo. Its height is the baseline rounded up, so that aligned to the top
  // it ends where the label's text stands.
  DotAnchor(FleetControlPulseDot *dot, double baseline) : m_dot(dot), m_baseline(baseline) {
    setFixedSize(int(std::ceil(dot->dotSize())), int(std::ceil(baseline)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

protected:
  // The layout moves the anchor and knows nothing of the dot, so each move or resize has to be
  // passed on.
  void moveEvent(QMoveEvent *) override { place(); }
  void resizeEvent(QResizeEvent *) override { place(); }

private:
  void place() {
    // x() and y() are relative to the parent, so this holds only while the anchor and the dot have
    // the same parent. With the anchor at (12, 60), 7 px wide and a baseline of 13, the centre is
    // (15.5, 69); a dot widget 21 px wide then starts at x = 5.
    const QPointF center(x() + width() / 2.0, y() + m_baseline - 4);
    m_dot->move(int(std::lround(center.x() - m_dot->width() / 2.0)),
                int(std::lround(center.y() - m_dot->height() / 2.0)));
    // Labels that join the parent after the dot are stacked above it, so it is brought to the
    // front again.
    m_dot->raise();
  }
  FleetControlPulseDot *m_dot;
  double m_baseline;
};

// The layout has no owner yet; the caller must hand it to a widget with setLayout().
QVBoxLayout *column(int spacing) {
  auto *layout = columnLayout(nullptr, spacing);
  return layout;
}

} // namespace

FleetVehicleFocusView::FleetVehicleFocusView(const LiveTrip &trip, std::optional<Trip> detail,
                                             std::optional<QString> placeName,
                                             std::optional<FleetVehicleDayStats> dayStats,
                                             std::function<void()> onOpenLivePage,
                                             std::function<void()> onOpenVehicle, QWidget *parent,
                                             const platform::DayClock &clock)
    : QWidget(parent), m_onOpenLivePage(std::move(onOpenLivePage)),
      m_onOpenVehicle(std::move(onOpenVehicle)), m_clock(clock) {
  auto *card = columnLayout(this, 0);

  auto *content = new QWidget;
  auto *stack = columnLayout(content, 16, {16, 12, 16, 16});
  stack->addWidget(makeHeader());
  stack->addWidget(makeSteps());
  stack->addWidget(makeFacts());
  stack->addWidget(makeDaySection());
  stack->addStretch(1);

  // Too little height scrolls the content; the buttons stay at the bottom edge either way.
  m_scroll = new QScrollArea(this);
  m_scroll->setFrameShape(QFrame::NoFrame);
  // The content follows the viewport's width and fills its height when there is room to spare; the
  // stretch at the end of the stack then takes up the surplus, so the sections stay together at
  // the top.
  m_scroll->setWidgetResizable(true);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_scroll->setFocusPolicy(Qt::NoFocus);
  m_scroll->viewport()->setAutoFillBackground(false);
  m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  // Must come before the fill is switched off on the content, because setWidget() would switch it
  // on again.
  m_scroll->setWidget(content);
  content->setAutoFillBackground(false); // the scroll area turns it on
  card->addWidget(m_scroll, 1);
  card->addWidget(makeActions());

  // Comes last because it writes into the widgets made above.
  apply(trip, detail, placeName, dayStats);
}

QWidget *FleetVehicleFocusView::makeHeader() {
  auto *box = new Backdrop(Backdrop::Kind::tintedBox);
  auto *lines = columnLayout(box, 8, {12, 12, 12, 12});

  auto *vehicle = new QHBoxLayout;
  vehicle->setSpacing(8);
  m_vehicleName = new DesignText(QString(), AppTheme::systemFont(14, QFont::Medium),
                                 AppTheme::Colors::textPrimary());
  m_plate = new TelmokarLicensePlate(QString(), TelmokarLicensePlate::Style::compact);
  vehicle->addWidget(m_vehicleName, 0, Qt::AlignVCenter);
  vehicle->addWidget(m_plate, 0, Qt::AlignVCenter);
  vehicle->addStretch(1);
  lines->addLayout(vehicle);

  auto *driver = new QHBoxLayout;
  driver->setSpacing(5);
  QLabel *person =
      DashboardTheme::symbol(QStringLiteral("person.fill"), DashboardTheme::mutedText(), 12);
  m_driver = new DesignText(QString(), AppTheme::systemFont(13), DashboardTheme::mutedText());
  m_driver->setLineLimit(2);
  driver->addWidget(person, 0, Qt::AlignTop);
  driver->addWidget(m_driver, 1);
  lines->addLayout(driver);

  // The status line sits on the label's first baseline.
  const QFont labelFont = AppTheme::textStyle(TextStyle::body);
  const QFont positionFont = AppTheme::textStyle(TextStyle::callout);
  const double labelAscent = QFontMetricsF(labelFont).ascent();
  const double positionAscent = QFontMetricsF(positionFont).ascent();
  auto *status = rowLayout(nullptr, 6, {0, 2, 0, 0});
  // The dot is a direct child of the box and is not added to a layout; the DotAnchor in the row
  // positions it.
  m_statusDot = new FleetControlPulseDot(AppTheme::Colors::secondary().color(), 7, false, box);
  status->addWidget(new DotAnchor(m_statusDot, labelAscent), 0, Qt::AlignTop);
  m_liveLabel = new DesignText(QString(), labelFont, AppTheme::Colors::textSecondary());
  m_liveLabel->setKeepsIdealWidth(true);
  status->addWidget(m_liveLabel, 0, Qt::AlignTop);
  m_position = new DesignText(QString(), positionFont, DashboardTheme::mutedText());
  m_position->setLineLimit(2);
  // Both labels are aligned to the top, so the smaller font is pushed down by the difference in
  // ascent: 14 against 12 gives a margin of 2, and both baselines lie at 14. The lower bound of 0
  // avoids a negative margin if the position font is the taller one.
  m_position->setContentsMargins(0, int(std::lround(std::max(0.0, labelAscent - positionAscent))),
                                 0, 0);
  status->addWidget(m_position, 1, Qt::AlignTop);
  lines->addLayout(status);
  return box;
}

// The order of the rows is fixed: index 0 is the start, 1 the present position and 2 the
// destination. apply() and positionText() address them by index, and the placeholders given here
// are replaced by the first apply().
QWidget *FleetVehicleFocusView::makeSteps() {
  auto *steps = new QWidget;
  auto *layout = columnLayout(steps, 0);
  for (int i = 0; i < 3; ++i) {
    auto *row =
        new FocusStepRow(FocusStepMarker(), std::nullopt, QString(), std::nullopt, QString());
    m_steps << row;
    layout->addWidget(row);
  }
  return steps;
}

QWidget *FleetVehicleFocusView::makeFacts() {
  auto *facts = new Backdrop(Backdrop::Kind::linesAboveAndBelow);
  auto *row = rowLayout(facts, 0, {0, 8, 0, 8});
  const QFont captionFont = AppTheme::textStyle(TextStyle::caption);
  for (const QString &title : {kDauer, kTempo, kBeacon}) {
    auto *cell = new QWidget;
    // Ignoring the width hint, together with the equal stretch, makes the three columns equally
    // wide whatever their texts: 300 px give 100 each. Otherwise a long beacon title would take
    // room from its neighbours.
    cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QVBoxLayout *layout = column(2);
    cell->setLayout(layout);
    DesignText *value;
    if (title == kBeacon) {
      // As high as a value line of the other columns at least; a second line grows the row.
      value = new DesignText(QString(), AppTheme::textStyle(TextStyle::callout),
                             AppTheme::Colors::secondary());
      value->setLineLimit(2);
      value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      value->setMinimumHeight(int(std::ceil(QFontMetricsF(factValueFont()).height())));
    } else {
      value = new DesignText(QString(), factValueFont(), AppTheme::Colors::textPrimary());
      value->setMinimumScaleFactor(0.85);
    }
    layout->addWidget(value);
    layout->addWidget(new DesignText(title, captionFont, AppTheme::Colors::textTertiary()));
    m_facts.insert(title, value);
    row->addWidget(cell, 1, Qt::AlignTop);
  }
  return facts;
}

QWidget *FleetVehicleFocusView::makeDaySection() {
  auto *section = new QWidget;
  QVBoxLayout *layout = column(3);
  section->setLayout(layout);
  auto *title = new DesignText(QStringLiteral("HEUTE MIT DIESEM FAHRZEUG"), sectionFont(),
                               DashboardTheme::sectionLabel());
  title->setLetterSpacing(0.6);
  layout->addWidget(title);
  m_dayStats = new DesignText(QString(), AppTheme::textStyle(TextStyle::callout),
                              AppTheme::Colors::textPrimary());
  m_dayStats->setLineLimit(2);
  layout->addWidget(m_dayStats);
  return section;
}

// The buttons are made once, with the handlers passed to the constructor; setInputs() does not
// replace them.
QWidget *FleetVehicleFocusView::makeActions() {
  auto *actions = new Backdrop(Backdrop::Kind::lineAbove);
  auto *row = rowLayout(actions, 8, {16, 12, 16, 12});
  m_liveButton =
      new TelmokarButton(QStringLiteral("Live-Ansicht"), QStringLiteral("arrow.up.right"),
                         TelmokarButton::Kind::secondary, [this] {
                           // Calling an empty std::function throws, so a view made without a
                           // handler simply ignores the click.
                           if (m_onOpenLivePage) m_onOpenLivePage();
                         });
  m_liveButton->setAccessibleName(QStringLiteral("Live-Ansicht"));
  m_vehicleButton = new TelmokarButton(QStringLiteral("Fahrzeug öffnen"), QStringLiteral("car"),
                                       TelmokarButton::Kind::secondary, [this] {
                                         if (m_onOpenVehicle) m_onOpenVehicle();
                                       });
  m_vehicleButton->setAccessibleName(QStringLiteral("Fahrzeug öffnen"));
  row->addWidget(m_liveButton);
  row->addWidget(m_vehicleButton);
  row->addStretch(1);
  return actions;
}

// Replaces the whole state: an empty optional clears what an earlier call showed and does not keep
// it. The widgets themselves stay, so pointers obtained from the accessors remain valid.
void FleetVehicleFocusView::setInputs(const LiveTrip &trip, std::optional<Trip> detail,
                                      std::optional<QString> placeName,
                                      std::optional<FleetVehicleDayStats> dayStats) {
  apply(trip, detail, placeName, dayStats);
}

void FleetVehicleFocusView::apply(const LiveTrip &trip, const std::optional<Trip> &detail,
                                  const std::optional<QString> &placeName,
                                  const std::optional<FleetVehicleDayStats> &dayStats) {
  const LiveTripStatus status = trip.liveStatus();
  const TelmokarStatus statusTone = tone(status);
  const bool live = status == LiveTripStatus::live;
  // Worked out once for the status line and the middle step, so the two cannot differ. The
  // namespace has to be spelled out because the member function of the same name hides the helper.
  const QString position = VehicleFocus::positionText(trip, placeName);

  m_vehicleName->setText(fleetVehicleDisplayName(trip));
  const std::optional<QString> plate = plateText(trip);
  m_plate->setText(plate.value_or(QString()));
  m_plate->setVisible(plate.has_value());
  m_driver->setText(driverText(trip));
  m_statusDot->setColor(toneDotColor(statusTone).color());
  m_statusDot->setPulses(live);
  m_liveLabel->setText(liveLabel(trip));
  m_liveLabel->setColor(toneTextColor(statusTone));
  m_position->setText(QStringLiteral("· ") + position);

  // These starting values stand for every status other than live and stale. Live turns the line to
  // the accent colour, clears its flag and makes the marker green; stale makes both orange and
  // leaves the flag set.
  FocusStepLine startLine{AppTheme::Colors::textTertiary(), true};
  ThemeColor nowColor = AppTheme::Colors::secondary();
  if (status == LiveTripStatus::live) {
    startLine = {AppTheme::Colors::accent(), false};
    nowColor = AppTheme::Colors::green();
  } else if (status == LiveTripStatus::stale) {
    startLine = {AppTheme::Colors::orange(), true};
    nowColor = AppTheme::Colors::orange();
  }
  // The start time is taken from the live trip, but the start location from the optional detail,
  // so the text helper has to cope with a detail that is absent; the same goes for the destination
  // below.
  m_steps[0]->setStep(FocusStepMarker::hollow(AppTheme::Colors::green()), startLine,
                      QStringLiteral("Start"), startTimeText(trip, m_clock),
                      startLocationText(detail));
  m_steps[1]->setStep(FocusStepMarker::current(nowColor, live),
                      FocusStepLine{AppTheme::Colors::borderStrong(), true},
                      QStringLiteral("Jetzt"), std::nullopt, position);
  // The last row gets no line, as no further step follows it.
  m_steps[2]->setStep(FocusStepMarker::hollow(AppTheme::Colors::textTertiary()), std::nullopt,
                      QStringLiteral("Ziel"), std::nullopt, destinationText(detail));

  // The title must be one of the keys inserted by makeFacts(): an unknown one yields a null
  // pointer, which is used straight away. The colour is set on every call, since a value missing
  // last time may have left the paler one behind.
  const auto setFact = [this](const QString &title, const QString &value) {
    DesignText *text = m_facts.value(title);
    text->setText(value);
    text->setColor(isMissingFact(value) ? AppTheme::Colors::textTertiary()
                                        : AppTheme::Colors::textPrimary());
  };
  setFact(kDauer, durationText(trip, m_clock));
  setFact(kTempo, speedText(trip));
  const DashboardBeaconStatus beacon(trip);
  DesignText *beaconText = m_facts.value(kBeacon);
  beaconText->setText(beacon.title());
  // The colour is worked out per appearance by the callback, which holds its own copy of the
  // beacon status and so does not depend on the local variable living on.
  beaconText->setColor(ThemeColor::resolved(
      [beacon](Appearance appearance) { return beaconStateColor(appearance, beacon); }));

  m_dayStats->setText(VehicleFocus::dayStatsText(dayStats));
}

// Reads the middle step and not the status line, whose text carries the leading "· ".
QString FleetVehicleFocusView::positionText() const {
  return m_steps[1]->value();
}

QString FleetVehicleFocusView::dayStatsText() const {
  return m_dayStats->text();
}
