/*
 * Checks widgets and look functions of a design kit, mostly through the values they report, such
 * as colours, opacities, size hints, texts and child widgets, and through images where only the
 * drawing can tell. Pointer movement is simulated by events sent straight to a widget, and
 * notifications are counted by listening to the shared sender while an action runs. The appearance
 * and reduced-motion variables and Qt's effect switches belong to the whole process, so what one
 * case leaves behind is what the next one starts with. The search field cases follow a fixed order
 * of typing first and delivering hits second, because hits alone do not open the list.
 */
#include "designkit/boxlayouts.h"
#include "designkit/cards.h"
#include "designkit/costchart.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/fleetsearchfield.h"
#include "designkit/fleetsearchtexts.h"
#include "designkit/macpage.h"
#include "designkit/pageheader.h"
#include "designkit/palettecolor.h"
#include "designkit/sidebysidelayout.h"
#include "designkit/statusviews.h"
#include "designkit/symbols.h"
#include "designkit/windownotifications.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

// The events go straight to the widget and are handled before the call returns, so no real cursor
// is moved and the widget need not be on screen.
void hover(QWidget *widget, bool inside) {
  if (inside) {
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(widget, &enter);
  } else {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
  }
}

// Scales the colour's own alpha and does not replace it: an opaque colour at 0.045 ends at 0.045,
// while one that starts at 0.5 would end at 0.0225. Expected looks built this way stay right for
// tokens that are already translucent.
QColor at(const QColor &color, double opacity) {
  QColor result = color;
  result.setAlphaF(color.alphaF() * opacity);
  return result;
}

// How often `action` posts `name` without user info in `window`.
int countPosted(const QString &name, const QWidget *window, const std::function<void()> &action) {
  int count = 0;
  // With no context object the lambda runs directly inside the emit, so the count is complete once
  // the action has returned.
  auto connection =
      QObject::connect(&WindowNotifications::instance(), &WindowNotifications::posted,
                       [&](const QString &posted, const QVariantMap &info, QWidget *postedIn) {
                         // All three must match: the name, an empty info map and the window. A
                         // notification sent to a different window is not counted.
                         if (posted == name && info.isEmpty() && postedIn == window) ++count;
                       });
  action();
  // The lambda refers to a local counter and the sender is shared by the process, so the
  // connection has to end before this function does.
  QObject::disconnect(connection);
  return count;
}

} // namespace

class ComponentsTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Redirects the standard paths to test locations before any widget is created, which keeps the
  // user's own files out of the run.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void statusColors_data();
  void statusColors();
  void statusStyleColors();
  void badgeNeverPulsesWithReducedMotion();
  void badgePulsesAndStops();

  void plateText_data();
  void plateText();
  void plateSizes();

  void cardSurfaceStates();
  void accentCardStates();
  void hoverFollowsPointer();
  void detailCardMarker_data();
  void detailCardMarker();
  void vehicleCardWithoutPlate();

  void toolbarActionDisabled();
  void refreshShowsSpinnerWhileLoading();
  void textActionLabels();
  void filterChipSelectionWinsOverHover();
  void countedFilterChip();

  void summaryRuns_data();
  void summaryRuns();
  void headerHidesEmptyLines();
  void bell_data();
  void bell();
  void pageBellPostsShowCurrentReminderOnlyWithCount();
  void headerStatusLine();

  void costChartPoints();
  void costChartEmpty();

  void emptyStateButtonNeedsTitleAndAction();
  void infoStripShowsDashForEmptyValue();
  void searchPanelGrowsWithItsResultsWhileShown();
  void searchResultsByKeyboard_data();
  void searchResultsByKeyboard();
  void searchFieldIsTheOnlyFocusedPart();
  void searchResultsCloseOnPageChangeAndDialogs();
  void searchResultDetailLine_data();
  void searchResultDetailLine();
  void longHeaderTitleLeavesTheControlsWhole_data();
  void longHeaderTitleLeavesTheControlsWhole();

  void symbolsKeepTintAndSizeWhenDrawnAgain();

  void sideBySideOrStacked_data();
  void sideBySideOrStacked();

  void boxLayoutsTakeOwnerMarginsAndSpacing_data();
  void boxLayoutsTakeOwnerMarginsAndSpacing();
  void paletteColorChangesOnlyItsRole();
  void symbolLabelShowsTheSymbol();
};

void ComponentsTest::statusColors_data() {
  QTest::addColumn<TelmokarStatus>("status");
  // The column holds a pointer to the token and not a colour. A colour would be fixed when the
  // table is built, whereas the token can still be resolved for light and for dark inside the
  // test.
  QTest::addColumn<const ThemeColor *>("token");
  using S = TelmokarStatus;
  using namespace AppTheme;
  QTest::newRow("active") << S::active << &Colors::green();
  QTest::newRow("okay") << S::okay << &Colors::green();
  QTest::newRow("completed") << S::completed << &Colors::green();
  QTest::newRow("warning") << S::warning << &Colors::orange();
  QTest::newRow("open") << S::open << &Colors::orange();
  QTest::newRow("critical") << S::critical << &Colors::systemRed();
  QTest::newRow("overdue") << S::overdue << &Colors::systemRed();
  QTest::newRow("inProgress") << S::inProgress << &Colors::accent();
  QTest::newRow("inactive") << S::inactive << &Colors::secondary();
  QTest::newRow("neutral") << S::neutral << &Colors::secondary();
}

void ComponentsTest::statusColors() {
  QFETCH(TelmokarStatus, status);
  QFETCH(const ThemeColor *, token);
  // Each appearance resolves the status to its token's value for that appearance.
  for (Appearance appearance : {Appearance::light, Appearance::dark}) {
    // color() follows this variable at the time of the call, so it is set before each comparison;
    // resolve takes the appearance as an argument and does not depend on it.
    qputenv("TELMOKAR_APPEARANCE", appearance == Appearance::dark ? "dark" : "light");
    QCOMPARE(telmokarStatusColor(status).color(), token->resolve(appearance));
  }
  // The loop ends on dark. Later cases compare plain color() values, so the process goes back to
  // light here.
  qputenv("TELMOKAR_APPEARANCE", "light");
  // The dark red is the documented system red of the dark appearance, not the light one.
  if (status == TelmokarStatus::critical) {
    QCOMPARE(telmokarStatusColor(status).resolve(Appearance::dark), QColor(255, 69, 58));
    QVERIFY(telmokarStatusColor(status).resolve(Appearance::light) != QColor(255, 69, 58));
  }
}

void ComponentsTest::statusStyleColors() {
  QCOMPARE(telmokarStatusStyleColor(TelmokarStatusStyle::information).color(),
           AppTheme::Colors::blue().color());
  // The critical style is compared with the red token, while the critical status in statusColors
  // uses systemRed. They are two tokens, and changing one mapping must not drag the other along.
  QCOMPARE(telmokarStatusStyleColor(TelmokarStatusStyle::critical).color(),
           AppTheme::Colors::red().color());
  QCOMPARE(telmokarStatusStyleColor(TelmokarStatusStyle::neutral).color(),
           telmokarStatusColor(TelmokarStatus::neutral).color());
  // Purple must stay distinguishable from information, which is blue; this only requires the two
  // colours to differ and pins neither.
  QVERIFY(telmokarStatusStyleColor(TelmokarStatusStyle::purple).color() !=
          telmokarStatusStyleColor(TelmokarStatusStyle::information).color());
}

void ComponentsTest::badgeNeverPulsesWithReducedMotion() {
  qputenv("TELMOKAR_REDUCE_MOTION", "1");
  // The desktop effects are switched on here, so that the environment variable is the only reason
  // left for the badge to stand still.
  QApplication::setEffectEnabled(Qt::UI_General, true);
  QApplication::setEffectEnabled(Qt::UI_AnimateCombo, true);
  TelmokarStatusBadge badge(QStringLiteral("Überfällig"), TelmokarStatus::overdue, true);
  badge.show();
  // Leaves the event loop running long enough for a wrongly started animation to move the opacity
  // away from its resting value of 0.1.
  QTest::qWait(300);
  QVERIFY(!badge.isPulsing());
  QCOMPARE(badge.backgroundOpacity(), 0.1);
  // Now the reasons are swapped: the variable goes and the desktop effect is off. Each of the two
  // must be enough on its own to prevent pulsing.
  QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
  qunsetenv("TELMOKAR_REDUCE_MOTION");
  // Changing an environment variable sends no event, so the badge is asked to look at the settings
  // again.
  badge.updatePulse();
  QVERIFY(!badge.isPulsing()); // the desktop turned animations off
  QApplication::setEffectEnabled(Qt::UI_AnimateCombo, true);
  // Motion allowed again: the shown badge starts pulsing without being recreated.
  qunsetenv("TELMOKAR_REDUCE_MOTION");
  badge.updatePulse();
  QVERIFY(badge.isPulsing());
}

void ComponentsTest::badgePulsesAndStops() {
  QApplication::setEffectEnabled(Qt::UI_General, true);
  QApplication::setEffectEnabled(Qt::UI_AnimateCombo, true);
  TelmokarStatusBadge badge(QStringLiteral("Offen"), TelmokarStatus::open, true);
  badge.show();
  QVERIFY(badge.isPulsing());
  // The animation runs on timers, so the check polls for up to two seconds until the opacity has
  // clearly risen above the resting 0.1.
  QTRY_VERIFY_WITH_TIMEOUT(badge.backgroundOpacity() > 0.15, 2000);
  badge.setPulses(false);
  QVERIFY(!badge.isPulsing());
  // Stopping returns the badge to its resting opacity at once, wherever in the pulse it was.
  QCOMPARE(badge.backgroundOpacity(), 0.1);
  // A long text widens the badge instead of being cut.
  TelmokarStatusBadge longBadge(QStringLiteral("Wartung seit mehreren Wochen überfällig"),
                                TelmokarStatus::critical, false);
  QVERIFY(longBadge.sizeHint().width() > badge.sizeHint().width() + 100);
  // With the minimum equal to the preferred size, a layout cannot squeeze the badge below the
  // width of its text.
  QCOMPARE(longBadge.minimumSizeHint(), longBadge.sizeHint());
}

void ComponentsTest::plateText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("shown");
  QTest::newRow("lower case") << QStringLiteral("b-ab 123") << QStringLiteral("B-AB 123");
  QTest::newRow("umlaut") << QStringLiteral("mü-x 9e") << QStringLiteral("MÜ-X 9E");
  // Only the letter case may change. The double space and the hyphen stay as entered, so the plate
  // does not reformat what it is given.
  QTest::newRow("unchanged otherwise")
      << QStringLiteral("HH  XY-12") << QStringLiteral("HH  XY-12");
  QTest::newRow("empty") << QString() << QString();
}

void ComponentsTest::plateText() {
  QFETCH(QString, text);
  QFETCH(QString, shown);
  TelmokarLicensePlate plate(text, TelmokarLicensePlate::Style::standard);
  QCOMPARE(plate.displayText(), shown);
  // The spoken name keeps the text as it was passed in: b-ab 123 is shown as B-AB 123 but named
  // Kennzeichen b-ab 123.
  QCOMPARE(plate.accessibleName(), QStringLiteral("Kennzeichen ") + text);
}

void ComponentsTest::plateSizes() {
  // An empty plate shows the smallest size of each style. Longer text may widen the plate beyond
  // 100, while the height stays at 22 so that rows keep their line.
  TelmokarLicensePlate empty(QString(), TelmokarLicensePlate::Style::standard);
  QCOMPARE(empty.sizeHint(), QSize(100, 22));
  TelmokarLicensePlate compact(QString(), TelmokarLicensePlate::Style::compact);
  QCOMPARE(compact.sizeHint(), QSize(92, 17));
  TelmokarLicensePlate longPlate(QStringLiteral("GAP-ZZ 9999E-LANG"),
                                 TelmokarLicensePlate::Style::standard);
  QVERIFY(longPlate.sizeHint().width() > 100);
  QCOMPARE(longPlate.sizeHint().height(), 22);
}

// The three flags of the look function are hovered, selected and interactive, in that order. Hover
// only counts together with interactive, and selection replaces the card's own accent in the
// border.
void ComponentsTest::cardSurfaceStates() {
  const QColor accent(200, 40, 40);
  const QColor systemAccent = AppTheme::Colors::accent().color();
  // Not interactive: hover changes nothing.
  const CardLook restTinted =
      telmokarCardSurfaceLook(accent, false, false, false, TelmokarCardVariant::tinted);
  // Same call as at rest except for the hover flag; since the card is not interactive, gradient
  // and border must come out identical and the shadow fully transparent.
  const CardLook hoveredStill =
      telmokarCardSurfaceLook(accent, true, false, false, TelmokarCardVariant::tinted);
  QCOMPARE(hoveredStill.gradientStart, restTinted.gradientStart);
  QCOMPARE(hoveredStill.border, restTinted.border);
  QCOMPARE(hoveredStill.shadow.color.alpha(), 0);
  QCOMPARE(restTinted.gradientStart, at(accent, 0.045));
  // The gradient fades to 52 percent of its starting strength: 0.045 becomes 0.0234 at the far
  // end.
  QCOMPARE(restTinted.gradientEnd, at(accent, 0.045 * 0.52));
  // Interactive and hovered: lit.
  const CardLook lit =
      telmokarCardSurfaceLook(accent, true, false, true, TelmokarCardVariant::tinted);
  QCOMPARE(lit.gradientStart, at(accent, 0.075));
  QCOMPARE(lit.border, at(accent, 0.22));
  QVERIFY(lit.shadow.color.alpha() > 0);
  // Selected: the platform accent, whatever the card's accent, 1.5 wide in both variants.
  for (TelmokarCardVariant variant : {TelmokarCardVariant::tinted, TelmokarCardVariant::panel}) {
    // The pointer is not over the card here, so the strong border has to come from the selection
    // alone.
    const CardLook selected = telmokarCardSurfaceLook(accent, false, true, true, variant);
    QCOMPARE(selected.border, at(systemAccent, 0.8));
    QCOMPARE(selected.borderWidth, 1.5);
  }
  const CardLook panelSelectedHover =
      telmokarCardSurfaceLook(accent, true, true, true, TelmokarCardVariant::panel);
  // In the panel variant a selected card is marked by an overlay on top of its surface, and
  // hovering adds the standard shadow to it.
  QCOMPARE(panelSelectedHover.overlay, AppTheme::Colors::accentSoft().color());
  QCOMPARE(panelSelectedHover.shadow.color, AppTheme::Shadow::color().color());
}

void ComponentsTest::accentCardStates() {
  const QColor accent(30, 160, 90);
  // The flags here are hovered and selected. A negative lift moves the card upwards, by two pixels
  // on hover.
  const CardLook hovered = telmokarTintedCardLook(accent, true, false);
  QCOMPARE(hovered.lift, -2.0);
  QCOMPARE(hovered.scale, 1.006);
  QCOMPARE(hovered.border, at(accent, 0.28));
  // Selected and hovered: selected gradient and border, hover shadow.
  const CardLook both = telmokarTintedCardLook(accent, true, true);
  // Hover and selection are merged per property: fill and border come from the selected state, and
  // the shadow is still the one for hovering.
  QCOMPARE(both.gradientStart, at(accent, 0.115));
  QCOMPARE(both.border, at(AppTheme::Colors::accent().color(), 0.82));
  QCOMPARE(both.shadow.radius, 12.0);
  const CardLook full = telmokarFullColorCardLook(accent, true, true);
  QCOMPARE(full.gradientStart, at(AppTheme::Colors::accent().color(), 0.13));
  QCOMPARE(full.borderWidth, 1.8);
  QCOMPARE(full.scale, 1.008);
  const CardLook kitSelected = telmokarCardLook(accent, false, true);
  // In this look the scale depends on both flags: 1.008 for selected alone and 1.018 once the
  // pointer is over the card as well.
  QCOMPARE(kitSelected.scale, 1.008);
  QCOMPARE(kitSelected.borderWidth, 1.5);
  QCOMPARE(telmokarCardLook(accent, true, true).scale, 1.018);
}

void ComponentsTest::hoverFollowsPointer() {
  TelmokarToolbarAction action(QStringLiteral("Bearbeiten"), QStringLiteral("pencil"),
                               QStringLiteral("Bearbeiten"), false, {});
  QVERIFY(!action.isHovering());
  // Taken before the pointer enters, so the following check compares against this action's own
  // resting tint and needs no fixed number.
  const QColor rest = action.symbolColor();
  hover(&action, true);
  QVERIFY(action.isHovering());
  QVERIFY(action.symbolColor().alphaF() > rest.alphaF());
  hover(&action, false);
  QVERIFY(!action.isHovering());

  TelmokarGroupHeader group(QStringLiteral("Pkw"), QStringLiteral("12 Fahrzeuge"),
                            QStringLiteral("car"), AppTheme::Colors::green(), false);
  QCOMPARE(group.fillOpacity(), 0.025);
  hover(&group, true);
  QCOMPARE(group.fillOpacity(), 0.045);
  // The pointer is still inside the header at this point. The fill rises from 0.045 to 0.06, which
  // shows that selection outranks hover.
  group.setSelected(true);
  QCOMPARE(group.fillOpacity(), 0.06);

  TelmokarVehicleSelectionCard card(QStringLiteral("Transporter 3"), QStringLiteral("B-TK 300"),
                                    QStringLiteral("TÜV fällig"), QStringLiteral("car.fill"),
                                    AppTheme::Colors::orange(), AppTheme::Colors::orange(), false,
                                    true);
  const QColor chevronRest = card.chevronColor();
  hover(&card, true);
  QVERIFY(card.isHovering());
  QVERIFY(card.chevronColor().alphaF() > chevronRest.alphaF());

  // A non-interactive card ignores the pointer.
  TelmokarEditorCard editor(QStringLiteral("Stammdaten"), QStringLiteral("car"), nullptr);
  // The same enter event that lights the other cards must leave this one unchanged, because
  // nothing happens when it is clicked.
  hover(&editor, true);
  QVERIFY(!editor.isHovering());

  auto *content = new QWidget;
  content->setFixedHeight(20);
  TelmokarHoverCard hoverCard(AppTheme::Colors::blue(), std::nullopt, 12, 14, content);
  // The spy is attached before the pointer enters. One enter must give exactly one signal, and
  // look() must already reflect the new state afterwards.
  QSignalSpy spy(&hoverCard, &CardContainer::hoverChanged);
  hover(&hoverCard, true);
  QCOMPARE(spy.count(), 1);
  QCOMPARE(hoverCard.look().lift, -2.0);
}

void ComponentsTest::detailCardMarker_data() {
  QTest::addColumn<std::optional<QString>>("badge");
  QTest::addColumn<bool>("hasStatus");
  QTest::addColumn<int>("marker");
  using M = TelmokarDetailCard::Marker;
  QTest::newRow("badge") << std::optional<QString>(QStringLiteral("Neu")) << true << int(M::badge);
  // A badge text that is present but empty counts as no badge, so the card falls back to the
  // status dot and does not draw an empty capsule.
  QTest::newRow("empty badge with status")
      << std::optional<QString>(QString()) << true << int(M::dot);
  QTest::newRow("status only") << std::optional<QString>() << true << int(M::dot);
  QTest::newRow("neither") << std::optional<QString>() << false << int(M::none);
  // A badge needs no status. It is shown anyway and takes its colour from the icon.
  QTest::newRow("badge without status")
      << std::optional<QString>(QStringLiteral("B")) << false << int(M::badge);
}

void ComponentsTest::detailCardMarker() {
  QFETCH(std::optional<QString>, badge);
  QFETCH(bool, hasStatus);
  QFETCH(int, marker);
  TelmokarDetailCardLook look;
  look.iconColor = AppTheme::Colors::orange();
  look.badgeText = badge;
  if (hasStatus) look.statusColor = AppTheme::Colors::green();
  TelmokarDetailCard card(QStringLiteral("Kilometerstand"), QStringLiteral("48.200 km"),
                          QStringLiteral("Stand heute"), QStringLiteral("gauge"), look);
  QCOMPARE(int(card.marker()), marker);
  // Counting the child widgets checks what was really built: at most one marker exists, and
  // marker() names that one.
  QCOMPARE(card.findChildren<CapsuleText *>().size(),
           marker == int(TelmokarDetailCard::Marker::badge) ? 1 : 0);
  QCOMPARE(card.findChildren<DotView *>().size(),
           marker == int(TelmokarDetailCard::Marker::dot) ? 1 : 0);
  // The status colour wins and the icon colour is the fallback. The value is defined even for
  // cards that show no badge.
  QCOMPARE(card.badgeColor(),
           (hasStatus ? AppTheme::Colors::green() : AppTheme::Colors::orange()).color());
}

void ComponentsTest::vehicleCardWithoutPlate() {
  TelmokarVehicleSelectionCard without(QStringLiteral("Caddy"), QString(), QStringLiteral("Bereit"),
                                       QStringLiteral("car"), AppTheme::Colors::blue(),
                                       AppTheme::Colors::green(), false, false);
  QVERIFY(!without.showsPlate());
  bool found = false;
  // Searches the card's texts for the replacement line, so the check holds wherever in the card
  // the line is placed.
  for (const DesignText *text : without.findChildren<DesignText *>())
    found = found || text->text() == QStringLiteral("Ohne Kennzeichen");
  QVERIFY(found);
  TelmokarVehicleSelectionCard with(
      QStringLiteral("Caddy"), QStringLiteral("m-cd 1"), QStringLiteral("Bereit"),
      QStringLiteral("car"), AppTheme::Colors::blue(), AppTheme::Colors::green(), false, false);
  QVERIFY(with.showsPlate());
  QSignalSpy clicked(&with, &TelmokarVehicleSelectionCard::clicked);
  // The card was never shown, so no layout has given it a size. It needs one before the click so
  // that the point at 50, 20 lies inside it.
  with.resize(400, with.sizeHint().height());
  QTest::mouseClick(&with, Qt::LeftButton, {}, QPoint(50, 20));
  QCOMPARE(clicked.count(), 1);
}

void ComponentsTest::toolbarActionDisabled() {
  int runs = 0;
  // The factory is called with its disabled flag set, so the first click has to be swallowed and
  // the callback must not run.
  TelmokarToolbarAction *action =
      TelmokarToolbarAction::remove(QStringLiteral("Löschen"), true, [&] { ++runs; });
  action->show();
  QTest::mouseClick(action, Qt::LeftButton);
  QCOMPARE(runs, 0);
  QCOMPARE(action->symbolColor(), at(AppTheme::Colors::secondary().color(), 0.45));
  QCOMPARE(action->accessibleName(), QStringLiteral("Löschen"));
  // The same object is enabled again and clicked: the state can change after construction and the
  // callback is still connected.
  action->setDisabledState(false);
  QTest::mouseClick(action, Qt::LeftButton);
  QCOMPARE(runs, 1);
  delete action;
}

void ComponentsTest::refreshShowsSpinnerWhileLoading() {
  int runs = 0;
  QWidget host;
  // The two flags are loading and disabled, in that order. The action starts out loading and
  // enabled.
  auto *refresh = new TelmokarRefreshToolbarAction(
      QStringLiteral("Neu laden"), true, false, [&] { ++runs; }, &host);
  // isVisible is true only when the parents are shown as well, so the host must be on screen
  // before spinner and button can be told apart.
  host.show();
  QVERIFY(refresh->spinner()->isVisible());
  QVERIFY(!refresh->button()->isVisible());
  QCOMPARE(refresh->spinner()->accessibleName(), QStringLiteral("Wird aktualisiert"));
  // The size is fixed at 30 by 30 while the spinner shows, so swapping it for the button does not
  // shift the controls beside it.
  QCOMPARE(refresh->size(), QSize(30, 30));
  refresh->setLoading(false);
  // Loading has ended but the action is disabled: the button takes the spinner's place again, yet
  // a click on it does nothing.
  refresh->setDisabledState(true);
  QVERIFY(refresh->button()->isVisible());
  QTest::mouseClick(refresh->button(), Qt::LeftButton);
  QCOMPARE(runs, 0);
  refresh->setDisabledState(false);
  QTest::mouseClick(refresh->button(), Qt::LeftButton);
  QCOMPARE(runs, 1);
}

void ComponentsTest::textActionLabels() {
  int runs = 0;
  QWidget window;
  auto *action = new TelmokarTextAction(
      QStringLiteral("Öffnen"), true, TelmokarTextAction::Tone::accent,
      QKeySequence(Qt::CTRL | Qt::Key_O), [&] { ++runs; }, &window);
  // The arrow is decoration added to the drawn label; the spoken name leaves it out.
  QCOMPARE(action->text(), QStringLiteral("Öffnen →"));
  QCOMPARE(action->accessibleName(), QStringLiteral("Öffnen"));
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QTest::mouseClick(action, Qt::LeftButton);
  QCOMPARE(runs, 1);
  action->setEnabled(false);
  QCOMPARE(action->labelColor(), at(AppTheme::Colors::accent().color(), 0.4));
  // A disabled action still records that the pointer is over it. Code that colours the label
  // therefore has to look at the enabled state and not at hover alone.
  hover(action, true);
  QVERIFY(action->isHovering());
}

void ComponentsTest::filterChipSelectionWinsOverHover() {
  TelmokarFilterChip chip(QStringLiteral("Alle"), true, {});
  hover(&chip, true);
  QVERIFY(chip.isHovering() && chip.isSelected());
  // Which fill won can only be seen in the drawing. The image is white beforehand, so that
  // translucent tints mix with a known ground.
  QImage image(chip.sizeHint(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  // The chip is never shown, so it gets its size by hand; otherwise the drawing would not match
  // the image and the sampled point could lie elsewhere.
  chip.resize(chip.sizeHint());
  chip.render(&image);
  // The middle of the left edge area carries the accent tint, not the grey hover fill.
  const QColor sample = image.pixelColor(4, image.height() / 2);
  // A grey fill over white keeps red and blue equal, while the accent tint leaves more blue than
  // red.
  QVERIFY2(sample.blue() > sample.red(), qPrintable(sample.name()));
}

// A counted chip reads its count (or that it is not known) and its selection aloud, and a
// click leaves the selection to the page.
void ComponentsTest::countedFilterChip() {
  int clicks = 0;
  // No count means the number is not known yet, which is different from zero: the chip then says
  // unbekannt.
  TelmokarFilterChip chip(QStringLiteral("Aktiv"), std::nullopt, false, [&clicks] { ++clicks; });
  QCOMPARE(chip.chipStyle(), TelmokarFilterChip::Style::counted);
  QCOMPARE(chip.accessibleName(), QStringLiteral("Aktiv, unbekannt"));
  const int unknownWidth = chip.sizeHint().width();
  chip.setCount(12345);
  QCOMPARE(chip.accessibleName(), QStringLiteral("Aktiv, 12345"));
  // The size hint follows the count. A layout must therefore give the chip more room when a number
  // such as 12345 replaces the unknown mark.
  QVERIFY(chip.sizeHint().width() > unknownWidth);
  chip.click();
  QCOMPARE(clicks, 1);
  QVERIFY(!chip.isChecked()); // the page did not select it
  chip.setSelected(true);
  QVERIFY(chip.isChecked());
  QCOMPARE(chip.accessibleName(), QStringLiteral("Aktiv, 12345, ausgewählt"));
  // Clicking a selected chip runs the callback again but does not clear the selection, unlike an
  // ordinary checkable button.
  chip.click();
  QCOMPARE(clicks, 2);
  QVERIFY(chip.isChecked() && chip.isSelected());
}

void ComponentsTest::summaryRuns_data() {
  QTest::addColumn<QList<TelmokarHeaderSummaryItem>>("items");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QColor>("firstCountColor");
  using Item = TelmokarHeaderSummaryItem;
  const QColor primary = AppTheme::Colors::textPrimary().color();
  // One takes the singular, and the number wears the status colour, orange for warning.
  QTest::newRow("one is singular")
      << QList<Item>{{QStringLiteral("v"), 1, QStringLiteral("Fahrzeug"),
                      QStringLiteral("Fahrzeuge"), TelmokarStatus::warning}}
      << QStringLiteral("1 Fahrzeug") << AppTheme::Colors::orange().color();
  // Zero takes the plural and the plain text colour even though its status is critical: nothing is
  // wrong as long as there is nothing to count.
  QTest::newRow("zero is plural and primary")
      << QList<Item>{{QStringLiteral("v"), 0, QStringLiteral("Schaden"), QStringLiteral("Schäden"),
                      TelmokarStatus::critical}}
      << QStringLiteral("0 Schäden") << primary;
  // Two items are joined by a dot with two spaces on each side. The second has no status, and the
  // expected colour concerns only the number of the first.
  QTest::newRow("critical three") << QList<Item>{{QStringLiteral("d"), 3, QStringLiteral("Schaden"),
                                                  QStringLiteral("Schäden"),
                                                  TelmokarStatus::critical},
                                                 {QStringLiteral("f"), 12, QStringLiteral("Fahrt"),
                                                  QStringLiteral("Fahrten"), std::nullopt}}
                                  << QStringLiteral("3 Schäden  ·  12 Fahrten")
                                  << AppTheme::Colors::systemRed().color();
}

void ComponentsTest::summaryRuns() {
  QFETCH(QList<TelmokarHeaderSummaryItem>, items);
  QFETCH(QString, text);
  QFETCH(QColor, firstCountColor);
  const QList<TelmokarHeaderRun> runs = telmokarHeaderSummaryRuns(items);
  QString joined;
  for (const TelmokarHeaderRun &run : runs)
    joined += run.text;
  QCOMPARE(joined, text);
  QVERIFY(runs.first().semibold);
  // The first run is the number alone, semibold and coloured by status; the run after it carries
  // the wording in the secondary colour.
  QCOMPARE(runs.first().color, firstCountColor);
  QCOMPARE(runs.at(1).color, AppTheme::Colors::textSecondary().color());
}

void ComponentsTest::headerHidesEmptyLines() {
  TelmokarHeader header(QStringLiteral("Fahrzeuge"), std::nullopt, {}, FleetHeaderControls{},
                        TelmokarHeaderRefresh{QStringLiteral("Neu laden"), false, {}},
                        std::nullopt);
  // The header is never shown, so these getters have to answer from the header's content and not
  // from whether a widget is on screen.
  QVERIFY(!header.isSubtitleVisible());
  QVERIFY(!header.isSummaryVisible());
  header.setSubtitle(QStringLiteral("Alle Fahrzeuge"));
  header.setSummary({{QStringLiteral("v"), 2, QStringLiteral("Fahrzeug"),
                      QStringLiteral("Fahrzeuge"), std::nullopt}});
  QVERIFY(header.isSubtitleVisible());
  QVERIFY(header.isSummaryVisible());
  QCOMPARE(header.summaryText(), QStringLiteral("2 Fahrzeuge"));
  // While the page reloads the refresh shows its spinner and cannot be clicked.
  header.setRefresh(TelmokarHeaderRefresh{QStringLiteral("Neu laden"), true, {}});
  QVERIFY(header.refreshAction()->isLoading());
}

void ComponentsTest::bell_data() {
  QTest::addColumn<int>("count");
  QTest::addColumn<QString>("badge");
  QTest::addColumn<QString>("toolTip");
  QTest::addColumn<int>("calls");
  QTest::newRow("none") << 0 << QString() << QStringLiteral("Keine aktiven Erinnerungen") << 0;
  // The last column is how often a click may reach the action: not at all with nothing to show,
  // once otherwise.
  QTest::newRow("one") << 1 << QStringLiteral("1") << QStringLiteral("1 offene Meldung") << 1;
  // Nine is the last number written out on the badge. From ten on it reads 9+, while the tooltip
  // keeps the full number, as the row for twelve shows.
  QTest::newRow("nine") << 9 << QStringLiteral("9") << QStringLiteral("9 offene Meldungen") << 1;
  QTest::newRow("twelve") << 12 << QStringLiteral("9+") << QStringLiteral("12 offene Meldungen")
                          << 1;
}

void ComponentsTest::bell() {
  QFETCH(int, count);
  QFETCH(QString, badge);
  QFETCH(QString, toolTip);
  QFETCH(int, calls);
  int shown = 0;
  FleetHeaderControls controls;
  controls.notificationCount = count;
  controls.notificationStatus = TelmokarStatus::warning;
  // Only counts the calls, so the click further down proves whether the header passed it on or
  // held it back.
  controls.onShowNotifications = [&] { ++shown; };
  TelmokarHeader header(QStringLiteral("Übersicht"), std::nullopt, {}, controls,
                        TelmokarHeaderRefresh{QStringLiteral("Neu laden"), false, {}},
                        std::nullopt);
  TelmokarHeaderBellButton *bell = header.bellButton();
  QCOMPARE(bell->badgeText(), badge);
  QCOMPARE(bell->toolTip(), toolTip);
  QCOMPARE(bell->symbolName(), QStringLiteral("bell")); // the window's bell stays outlined
  // Read aloud, the count is never shortened: twelve is spoken as 12 although the badge says 9+,
  // and zero becomes keine.
  QCOMPARE(bell->accessibleDescription(),
           count > 0 ? QString::number(count) : QStringLiteral("keine"));
  bell->click();
  QCOMPARE(shown, calls);
}

void ComponentsTest::pageBellPostsShowCurrentReminderOnlyWithCount() {
  QWidget window;
  auto *bell = new TelmokarHeaderBellButton(0, TelmokarStatus::neutral, {}, &window);
  // The action is set after construction because it refers to the button itself. The button's
  // parent matters too, since the notification is expected in that parent's window.
  bell->setAction([bell] { postShowCurrentReminder(bell); });
  QCOMPARE(countPosted(notifications::kShowCurrentReminder, &window, [&] { bell->click(); }), 0);
  bell->setCount(2);
  QCOMPARE(countPosted(notifications::kShowCurrentReminder, &window, [&] { bell->click(); }), 1);
}

void ComponentsTest::headerStatusLine() {
  TelmokarHeaderStatusLine line;
  const QDateTime pinned(QDate(2025, 6, 4), QTime(9, 5));
  // A fixed clock makes date and time predictable: 4 June 2025 is a Wednesday, and 9:05 is written
  // as 09:05.
  line.setClock([pinned] { return pinned; });
  line.setConnected(false);
  FleetHeaderWeather weather;
  weather.symbolName = QStringLiteral("sun.max.fill");
  weather.placeName = QStringLiteral("Berlin");
  weather.temperature = 21;
  line.setWeather(weather);
  // False asks for the full line and true for the compact one, which drops the place and shortens
  // the weekday to Mi.
  QCOMPARE(line.variantText(false),
           QStringLiteral("Mittwoch, 4. Juni · 09:05 · 21° Berlin · Server nicht erreichbar"));
  QVERIFY(!line.variantText(true).contains(QStringLiteral("Berlin")));
  QVERIFY(line.variantText(true).startsWith(QStringLiteral("Mi.")));
  QCOMPARE(line.serverToolTip(), QStringLiteral("Verbindung zum TELMOKAR-Server getrennt"));
  // The line chooses its variant by the width it has: the preferred size holds the full text, and
  // the minimum size only the compact one.
  line.resize(line.sizeHint());
  QVERIFY(!line.isCompact());
  line.resize(line.minimumSizeHint());
  QVERIFY(line.isCompact());

  // A missing temperature has two meanings. When loading is over, a dash with the degree sign says
  // there is no value; while loading, the degree sign is left out entirely.
  weather.temperature.reset();
  weather.isLoading = false;
  line.setWeather(weather);
  line.setConnected(true);
  QVERIFY(line.variantText(false).contains(QStringLiteral("—°")));
  QVERIFY(line.variantText(false).endsWith(QStringLiteral("Online")));
  weather.isLoading = true;
  line.setWeather(weather);
  QVERIFY(!line.variantText(false).contains(QStringLiteral("°")));
}

void ComponentsTest::costChartPoints() {
  // Deliberately unsorted, with two entries on the same day. The chart has to order them by date
  // and settle the tie in a way that does not depend on the input order.
  const QList<TELMOKARServiceCostPoint> values{
      {QStringLiteral("b"), QDate(2024, 5, 2), 120.5, QStringLiteral("Inspektion")},
      {QStringLiteral("c"), QDate(2023, 11, 20), 80, QStringLiteral("Reifen")},
      {QStringLiteral("a"), QDate(2024, 5, 2), 300.25, QStringLiteral("Bremsen")},
  };
  TELMOKARCostChart chart(values);
  // The horizontal value is the position in the sorted list and not the date, so the two entries
  // of 2 May 2024 get places 1 and 2 and do not cover each other.
  QCOMPARE(chart.chartPoints(), (QList<QPointF>{{0, 80}, {1, 300.25}, {2, 120.5}}));
  QCOMPARE(chart.horizontalLabels(), (QStringList{QStringLiteral("20.11"), QStringLiteral("02.05"),
                                                  QStringLiteral("02.05")}));
  // 80 + 120.5 + 300.25 = 500.75, written with a decimal comma and a no-break space that keeps the
  // sign on the number's line.
  QCOMPARE(chart.totalText(), QStringLiteral("500,75\u00a0€"));
  // The second argument is the number of decimals; with none, 300.25 is shown as 300.
  QCOMPARE(telmokarEuroText(300.25, 0), QStringLiteral("300\u00a0€"));
  // The order of the input does not change the chart.
  QList<TELMOKARServiceCostPoint> reversed(values.rbegin(), values.rend());
  TELMOKARCostChart again(reversed);
  QCOMPARE(again.chartPoints(), chart.chartPoints());
}

void ComponentsTest::costChartEmpty() {
  TELMOKARCostChart chart({});
  QVERIFY(chart.showsEmptyState());
  QVERIFY(chart.chartPoints().isEmpty());
  // An empty chart still has a total: the sum over no entries is zero, and it is formatted like
  // any other amount.
  QCOMPARE(chart.totalText(), QStringLiteral("0,00\u00a0€"));
}

void ComponentsTest::emptyStateButtonNeedsTitleAndAction() {
  TelmokarEmptyState both(QStringLiteral("Keine Fahrzeuge"), QStringLiteral("Lege das erste an."),
                          QStringLiteral("car"), QStringLiteral("Fahrzeug anlegen"),
                          QStringLiteral("plus"), [] {});
  // The button exists only when both a title and something to run were given. The two cases below
  // each leave out one of them, and neither an icon nor an action makes up for a missing title.
  QVERIFY(both.button());
  TelmokarEmptyState noAction(QStringLiteral("Leer"), QStringLiteral("Nichts."),
                              QStringLiteral("car"), QStringLiteral("Anlegen"));
  QVERIFY(!noAction.button());
  TelmokarEmptyState noTitle(QStringLiteral("Leer"), QStringLiteral("Nichts."),
                             QStringLiteral("car"), std::nullopt, QStringLiteral("plus"), [] {});
  QVERIFY(!noTitle.button());
}

void ComponentsTest::infoStripShowsDashForEmptyValue() {
  QCOMPARE(MacInfoLeiste::shownValue(QString()), QStringLiteral("–"));
  // Only a truly empty string is replaced by the dash. Blanks are passed through, so callers that
  // want a dash for them must trim first.
  QCOMPARE(MacInfoLeiste::shownValue(QStringLiteral("  ")), QStringLiteral("  "));
}

QTEST_MAIN(ComponentsTest)
// The panel is rebuilt on every keystroke while it is shown: its height must come from the new
// rows, which are not shown yet at that moment.
void ComponentsTest::searchPanelGrowsWithItsResultsWhileShown() {
  QWidget window;
  window.resize(800, 600);
  QString text;
  auto *field = new FleetControlSearchField(
      FleetSearchTextBinding{[&text] { return text; }, [&text](const QString &t) { text = t; }}, {},
      {}, &window);
  field->move(20, 20);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  auto result = [](const QString &title) {
    FleetSearchResult r;
    r.title = title;
    r.subtitle = QStringLiteral("Fahrzeug");
    return r;
  };
  // Typing comes first because hits open the panel only for a text the user has entered.
  QTest::keyClicks(field->findChild<QLineEdit *>(), QStringLiteral("M"));
  field->setResults({result(QStringLiteral("Eins"))});
  QVERIFY(field->isResultsPanelVisible());
  const int oneRow = field->resultsPanel()->height();
  field->setResults({result(QStringLiteral("Eins")), result(QStringLiteral("Zwei")),
                     result(QStringLiteral("Drei"))});
  // Two more rows have to add more than 40 pixels. A height taken from the old content would stay
  // at that of one row.
  QVERIFY(field->resultsPanel()->height() > oneRow + 40);
  QCOMPARE(field->resultsPanel()->rowCount(), 3);
}

// Tab, a click on the frame or a focus given to the frame all end in the text field, and only
// the field reads as focused: a screen reader meets no unnamed element on its way in.
void ComponentsTest::searchFieldIsTheOnlyFocusedPart() {
  QWidget window;
  window.resize(600, 200);
  auto *before = new QLineEdit(&window);
  before->setAccessibleName(QStringLiteral("Davor"));
  QString text;
  auto *field = new FleetControlSearchField(
      FleetSearchTextBinding{[&text] { return text; }, [&text](const QString &t) { text = t; }}, {},
      {}, &window);
  field->move(20, 60);
  window.show();
  // Waits for the window to be active and not just exposed, since focus changes have no effect in
  // an inactive window.
  QVERIFY(QTest::qWaitForWindowActive(&window));
  before->setFocus();
  QTest::keyClick(before, Qt::Key_Tab);
  QVERIFY(field->lineEdit()->hasFocus());
  // Asks the accessibility interfaces what a screen reader would hear: the surrounding frame must
  // not claim the focus that its text field has.
  QVERIFY(!QAccessible::queryAccessibleInterface(field)->state().focused);
  QVERIFY(QAccessible::queryAccessibleInterface(field->lineEdit())->state().focused);

  before->setFocus();
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(18, 15)); // on the magnifier
  QVERIFY(field->lineEdit()->hasFocus());
  before->setFocus();
  // Focus given to the frame from code has to be handed on to the text field, just as Tab and the
  // mouse click above are.
  field->setFocus(Qt::ShortcutFocusReason);
  QVERIFY(field->lineEdit()->hasFocus());
}

// No key moves through the hits: the arrow keys highlight no row and Return always opens the
// first hit. The panel lists the hits it is given and nothing beside them.
void ComponentsTest::searchResultsByKeyboard_data() {
  QTest::addColumn<QList<int>>("keys");
  QTest::newRow("Return alone") << QList<int>{};
  QTest::newRow("down twice") << QList<int>{Qt::Key_Down, Qt::Key_Down};
  QTest::newRow("down, up, down") << QList<int>{Qt::Key_Down, Qt::Key_Up, Qt::Key_Down};
  QTest::newRow("up") << QList<int>{Qt::Key_Up};
}
void ComponentsTest::searchResultsByKeyboard() {
  QFETCH(QList<int>, keys);
  QWidget window;
  window.resize(800, 600);
  QString text;
  QStringList opened;
  auto *field = new FleetControlSearchField(
      FleetSearchTextBinding{[&text] { return text; }, [&text](const QString &t) { text = t; }}, {},
      [&opened](const FleetSearchResult &r) { opened << r.title; }, &window);
  field->move(20, 20);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  auto result = [](const QString &title) {
    FleetSearchResult r;
    r.id = title;
    r.title = title;
    return r;
  };
  const QList<FleetSearchResult> hits{result(QStringLiteral("Eins")),
                                      result(QStringLiteral("Zwei")),
                                      result(QStringLiteral("Drei"))};
  QLineEdit *edit = field->lineEdit();
  QTest::keyClicks(edit, QStringLiteral("M"));
  field->setResults(hits);
  QTRY_VERIFY(field->isResultsPanelVisible());
  // Pictures of the panel before and after the keys show a highlight however it might be drawn,
  // without asking the rows about their state.
  const QPixmap before = field->resultsPanel()->grab();

  for (int key : std::as_const(keys))
    QTest::keyClick(edit, Qt::Key(key));
  // No row is drawn as chosen and none is named to a screen reader.
  QCOMPARE(field->resultsPanel()->grab().toImage(), before.toImage());
  QVERIFY(edit->accessibleDescription().isEmpty());
  QTest::keyClick(edit, Qt::Key_Return);
  // Comparing the whole list also proves that Return opened exactly one hit, and that the arrow
  // keys before it opened none.
  QCOMPARE(opened, QStringList{QStringLiteral("Eins")});
  QCOMPARE(edit->text(), QStringLiteral("M"));

  QCOMPARE(field->resultsPanel()->rowCount(), hits.size());
  // isVisibleTo asks whether a text would show if the panel did, so the result does not depend on
  // whether opening a hit has closed the panel.
  for (const DesignText *line : field->resultsPanel()->findChildren<DesignText *>())
    QVERIFY2(!line->isVisibleTo(field->resultsPanel()), qPrintable(line->text()));
}

// The hits belong to what the user typed: a page that comes into view with the shared text, a
// dialog or another window close them, and only typing or focusing the field opens them again.
void ComponentsTest::searchResultsCloseOnPageChangeAndDialogs() {
  QWidget window;
  window.resize(800, 600);
  QString text;
  // The field sits on a page inside the window, so that the page can be hidden and shown while the
  // window itself stays open.
  auto *page = new QWidget(&window);
  page->resize(800, 600);
  auto *field = new FleetControlSearchField(
      FleetSearchTextBinding{[&text] { return text; }, [&text](const QString &t) { text = t; }}, {},
      {}, page);
  field->move(20, 20);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  FleetSearchResult hit;
  hit.id = QStringLiteral("1");
  hit.title = QStringLiteral("Caddy");
  QTest::keyClicks(field->lineEdit(), QStringLiteral("Ca"));
  field->setResults({hit});
  QVERIFY(field->isResultsPanelVisible());

  // Another page takes over and this one comes back with the same text: no list on its own.
  page->hide();
  QVERIFY(!field->isResultsPanelVisible());
  // The focus is removed before the page returns, because a focus arriving in the field is one of
  // the things that may open the list.
  field->lineEdit()->clearFocus();
  page->show();
  field->setResults({hit}); // the header's refresh
  QVERIFY(!field->isResultsPanelVisible());
  // A new binding with a different text counts as a change from outside and not as typing, so the
  // list stays closed.
  field->setBinding(FleetSearchTextBinding{[] { return QStringLiteral("Caddy"); }, {}});
  QVERIFY(!field->isResultsPanelVisible());

  // Focusing the field opens it again; a dialog taking the window's activation closes it.
  field->lineEdit()->setFocus();
  // Qt delivers a focus event only in an active window, and this case waited for exposure alone.
  // Sending the event by hand makes the step independent of that.
  QFocusEvent focusIn(QEvent::FocusIn);
  QApplication::sendEvent(field->lineEdit(), &focusIn);
  QVERIFY(field->isResultsPanelVisible());
  // Sent directly to the window, this has the effect of a dialog taking over without one having to
  // be opened.
  QEvent deactivate(QEvent::WindowDeactivate);
  QApplication::sendEvent(&window, &deactivate);
  QVERIFY(!field->isResultsPanelVisible());
  field->setResults({hit});
  QVERIFY(!field->isResultsPanelVisible());
  // Delivering the same hits did not reopen the list just before. A single typed letter does,
  // because it makes the next hits an answer to the user again.
  QTest::keyClicks(field->lineEdit(), QStringLiteral("d"));
  field->setResults({hit});
  QVERIFY(field->isResultsPanelVisible());
}

void ComponentsTest::searchResultDetailLine_data() {
  QTest::addColumn<QString>("category");
  QTest::addColumn<QString>("subtitle");
  QTest::addColumn<QString>("line");
  // Kind and detail are the same word here, so it is named once instead of being repeated around
  // the dot.
  QTest::newRow("live and live") << QStringLiteral("Live") << QStringLiteral("Live")
                                 << QStringLiteral("Live");
  QTest::newRow("live and waiting")
      << QStringLiteral("Live") << QStringLiteral("Warte auf Positionsdaten")
      << QStringLiteral("Live · Warte auf Positionsdaten");
  QTest::newRow("vehicle") << QStringLiteral("Fahrzeug") << QStringLiteral("M-BH 1021")
                           << QStringLiteral("Fahrzeug · M-BH 1021");
  QTest::newRow("empty subtitle") << QStringLiteral("Fahrzeug") << QString()
                                  << QStringLiteral("Fahrzeug · ");
}

// The line under a hit's title names its kind and detail, once each; a screen reader reads it
// as the row's description.
void ComponentsTest::searchResultDetailLine() {
  QFETCH(QString, category);
  QFETCH(QString, subtitle);
  QFETCH(QString, line);
  FleetSearchResult result;
  result.id = QStringLiteral("x");
  result.title = QStringLiteral("Caddy");
  result.category = category;
  result.subtitle = subtitle;
  QCOMPARE(fleetSearchDetailLine(result), line);

  QWidget window;
  window.resize(800, 600);
  // The text and the hit are there from the start. Nothing is typed, so the rows are counted
  // without asking whether the panel is visible.
  QString text = QStringLiteral("Ca");
  auto *field = new FleetControlSearchField(
      FleetSearchTextBinding{[&text] { return text; }, [&text](const QString &t) { text = t; }},
      {result}, {}, &window);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QTRY_COMPARE(field->resultsPanel()->rowCount(), 1);
  // Rows are found by their object name; renaming it in the widget would leave this list empty and
  // fail the next check.
  const auto rows = field->resultsPanel()->findChildren<QAbstractButton *>(
      QStringLiteral("fleetSearchResultRow"));
  QCOMPARE(rows.size(), 1);
  QCOMPARE(rows.first()->accessibleName(), QStringLiteral("Caddy"));
  QCOMPARE(rows.first()->accessibleDescription(), line);
}

void ComponentsTest::longHeaderTitleLeavesTheControlsWhole_data() {
  QTest::addColumn<QString>("title");
  QTest::addColumn<int>("width");
  QTest::newRow("short title, wide") << QStringLiteral("Fahrzeuge") << 1280;
  QTest::newRow("long name, wide")
      << QStringLiteral("Mercedes-Benz Sprinter 316 CDI Kastenwagen Hochdach lang mit "
                        "Werkstatteinrichtung und Dachträger")
      << 1280;
  QTest::newRow("long name, narrow")
      << QStringLiteral("Mercedes-Benz Sprinter 316 CDI Kastenwagen Hochdach lang mit "
                        "Werkstatteinrichtung und Dachträger")
      << 1000;
}

// A vehicle's long name in the header shrinks and ends in "…"; the page's buttons, the search
// field and the bell keep their size and lie side by side.
void ComponentsTest::longHeaderTitleLeavesTheControlsWhole() {
  QFETCH(QString, title);
  QFETCH(int, width);
  auto *newTrip =
      new TelmokarButton(QStringLiteral("Neue Fahrt für Fahrzeug"), QStringLiteral("plus"),
                         TelmokarButton::Kind::secondary, [] {});
  auto *edit = new TelmokarButton(QStringLiteral("Bearbeiten"), QStringLiteral("pencil"),
                                  TelmokarButton::Kind::primary, [] {});
  QWidget window;
  auto *column = new QVBoxLayout(&window);
  column->setContentsMargins(0, 0, 0, 0);
  auto *header = new TelmokarHeader(title, std::nullopt, {}, FleetHeaderControls{},
                                    TelmokarHeaderRefresh{QStringLiteral("Neu laden"), false, {}},
                                    std::nullopt, {newTrip, edit});
  column->addWidget(header);
  column->addStretch(1);
  window.resize(width, 400);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  // A layout raises its window to the minimum width of its content. If the long title demanded its
  // full width, the window would come out wider than requested.
  QCOMPARE(window.width(), width);

  // Listed in their order from left to right, which the overlap loop relies on when it compares
  // each control with the one before it.
  QList<QWidget *> controls{newTrip, edit, header->searchField(), header->bellButton()};
  for (QWidget *control : controls)
    QVERIFY2(control->width() >= control->sizeHint().width(),
             qPrintable(control->accessibleName() + QStringLiteral(" is squeezed")));
  QCOMPARE(header->searchField()->width(), 300);
  for (qsizetype i = 1; i < controls.size(); ++i) {
    // Positions are mapped into the header because the controls may have different parents.
    // QRect::right() is the last pixel inside, so controls that touch without overlapping still
    // pass.
    const QRect before(controls.at(i - 1)->mapTo(header, QPoint()), controls.at(i - 1)->size());
    const QRect after(controls.at(i)->mapTo(header, QPoint()), controls.at(i)->size());
    QVERIFY2(before.right() < after.left(),
             qPrintable(controls.at(i)->accessibleName() + QStringLiteral(" overlaps")));
  }
  // The bell is the last control, so its right edge shows whether the whole row still fits into
  // the header.
  const QRect edge(header->bellButton()->mapTo(header, QPoint()), header->bellButton()->size());
  QVERIFY(edge.right() < header->width());
  auto *titleText = header->findChild<DesignText *>();
  QCOMPARE(titleText->text(), title);
  QCOMPARE(titleText->toolTip(), title); // the whole name, however short the title is drawn
  const QRect titleRect(titleText->mapTo(header, QPoint()), titleText->size());
  QVERIFY(titleRect.right() < QRect(newTrip->mapTo(header, QPoint()), newTrip->size()).left());
}

// Symbols are drawn once and then reused: a second tint or size is a picture of its own.
void ComponentsTest::symbolsKeepTintAndSizeWhenDrawnAgain() {
  const QString name = QStringLiteral("checkmark.circle.fill");
  // The colour of the symbol's fully covered pixels.
  const auto ink = [](const QPixmap &pixmap) {
    const QImage image = pixmap.toImage();
    // Pixels at the edge of a shape are blended with transparency, so only a fully opaque one
    // gives the pure tint. If there is none, the result is 0, which matches neither red nor blue.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y).alpha() == 255) return image.pixelColor(x, y).rgb();
    return QRgb(0);
  };
  const QPixmap red = Symbols::pixmap(name, Qt::red, 24, 1.0);
  // Blue is drawn between two requests for red. A store that looked only at the name and size
  // would hand out the wrong tint here.
  const QPixmap blue = Symbols::pixmap(name, Qt::blue, 24, 1.0);
  const QPixmap large = Symbols::pixmap(name, Qt::red, 48, 2.0);
  QCOMPARE(red.size(), QSize(24, 24));
  // The picture is measured in device pixels: 48 at a scale of 2.0 gives 96.
  QCOMPARE(large.size(), QSize(96, 96));
  QCOMPARE(large.devicePixelRatio(), 2.0);
  QCOMPARE(ink(red), QColor(Qt::red).rgb());
  QCOMPARE(ink(blue), QColor(Qt::blue).rgb());
  QCOMPARE(ink(Symbols::pixmap(name, Qt::red, 24, 1.0)), QColor(Qt::red).rgb());
  // Drawn once: the same tint and size hand out the same picture.
  QCOMPARE(Symbols::pixmap(name, Qt::red, 24, 1.0).cacheKey(), red.cacheKey());
}

// Two blocks stand side by side while their ideal widths and the spacing fit, else one under
// the other at the left; a hidden block takes no room in either arrangement.
void ComponentsTest::sideBySideOrStacked_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<bool>("secondShown");
  QTest::addColumn<QRect>("second");
  QTest::addColumn<int>("height");
  // 100 + 20 + 100 = 220 is just enough. The second block then starts at 100 + 20 = 120, and the
  // height is that of the taller block, 40.
  QTest::newRow("fits exactly") << 220 << true << QRect(120, 0, 100, 40) << 40;
  // One pixel less stacks them: the second starts at 30 + 12 = 42, and the total height is 42 + 40
  // = 82.
  QTest::newRow("one short") << 219 << true << QRect(0, 42, 100, 40) << 82;
  // Only the first block counts, so its height of 30 remains, with no spacing added. The empty
  // rectangle is a placeholder that is not compared.
  QTest::newRow("second hidden") << 150 << false << QRect() << 30;
}

void ComponentsTest::sideBySideOrStacked() {
  QFETCH(int, width);
  QFETCH(bool, secondShown);
  QFETCH(QRect, second);
  QFETCH(int, height);
  QWidget host;
  // The first number is the gap between blocks side by side, the second the gap between stacked
  // ones.
  auto *layout = new SideBySideOrStackedLayout(20, 12, &host);
  auto *a = new QWidget;
  a->setFixedSize(100, 30);
  auto *b = new QWidget;
  b->setFixedSize(100, 40);
  layout->addWidget(a);
  layout->addWidget(b);
  b->setVisible(secondShown);
  QCOMPARE(layout->heightForWidth(width), height);
  // The host is never shown, so the layout is run by hand. It has to reach the same arrangement
  // that heightForWidth just promised for this width.
  layout->setGeometry(QRect(0, 0, width, height));
  QCOMPARE(a->geometry(), QRect(0, 0, 100, 30));
  if (secondShown) QCOMPARE(b->geometry(), second);
}

void ComponentsTest::boxLayoutsTakeOwnerMarginsAndSpacing_data() {
  QTest::addColumn<bool>("row");
  QTest::addColumn<bool>("owned");
  QTest::addColumn<QMargins>("margins");
  // Owned tells whether the layout is put straight on a widget or created free, to be added to
  // another layout later.
  QTest::newRow("row on a widget, no margins") << true << true << QMargins();
  // Four different margins reveal any two sides that were swapped on the way.
  QTest::newRow("column on a widget, margins") << false << true << QMargins(16, 12, 8, 4);
  QTest::newRow("nested row, margins") << true << false << QMargins(1, 2, 3, 4);
  QTest::newRow("nested column, no margins") << false << false << QMargins();
}

void ComponentsTest::boxLayoutsTakeOwnerMarginsAndSpacing() {
  QFETCH(bool, row);
  QFETCH(bool, owned);
  QFETCH(QMargins, margins);
  QWidget owner;
  QWidget *given = owned ? &owner : nullptr;
  QBoxLayout *layout = row ? static_cast<QBoxLayout *>(rowLayout(given, 7, margins))
                           : columnLayout(given, 7, margins);
  // A layout created without a widget has no owner, so it is held here. With a widget the pointer
  // stays empty, because the widget deletes its layout and a second delete would follow.
  std::unique_ptr<QBoxLayout> nested(owned ? nullptr : layout);
  QCOMPARE(layout->direction(), row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  QCOMPARE(layout->contentsMargins(), margins);
  QCOMPARE(layout->spacing(), 7);
  // The free layout must not have attached itself to some widget, so this one has none in that
  // case.
  QCOMPARE(owner.layout(), owned ? layout : nullptr);
}

void ComponentsTest::paletteColorChangesOnlyItsRole() {
  QWidget parent;
  QPalette inherited = parent.palette();
  // The parent gets an unusual window colour that the label inherits. Writing a fresh palette to
  // the label instead of changing one role would lose it.
  inherited.setColor(QPalette::Window, QColor(10, 20, 30));
  parent.setPalette(inherited);
  auto *label = new QLabel(&parent);
  setPaletteColor(label, QPalette::WindowText, QColor(200, 100, 50));
  QCOMPARE(label->palette().color(QPalette::WindowText), QColor(200, 100, 50));
  QCOMPARE(label->palette().color(QPalette::Window), QColor(10, 20, 30));
  // The change must stay on the label; the parent keeps the text colour it had.
  QCOMPARE(parent.palette().color(QPalette::WindowText), inherited.color(QPalette::WindowText));
}

void ComponentsTest::symbolLabelShowsTheSymbol() {
  QWidget parent;
  QLabel *label = Symbols::label(QStringLiteral("bell"), Qt::red, 14, &parent);
  QCOMPARE(label->parentWidget(), &parent);
  const QImage shown = label->pixmap().toImage();
  const QImage drawn = Symbols::pixmap(QStringLiteral("bell"), Qt::red, 14).toImage();
  // Two empty images compare equal, so the picture has to exist before the comparison below means
  // anything.
  QVERIFY(!drawn.isNull());
  QCOMPARE(shown, drawn);
}

#include "tst_components.moc"
