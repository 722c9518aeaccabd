/*
 * Runs the toast host and its view against a dismissal timer that moves only when a test fires it,
 * so dismissal never depends on a real clock. Each host test hangs an AppToastHost on a widget,
 * posts through postAppToast() or WindowNotifications, then reads the host's message, the view's
 * geometry or the timer's counters. The host owns the timer, while the test shares the timer's
 * State and can still read it after the host is gone. The last test needs no host: it sizes an
 * AppToastView and checks its line breaks.
 */
#include "designkit/pageheader.h"
#include "designkit/toast.h"
#include "designkit/windownotifications.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetricsF>
#include <QStandardPaths>
#include <QTest>

namespace {

// A dismissal timer the test fires by hand.
class ManualTimer : public ToastTimer {
public:
  // Lives outside the timer because the host takes the timer by unique_ptr. The test's own
  // shared_ptr keeps the counters readable after host and timer are destroyed.
  struct State {
    int starts = 0;
    int cancels = 0;
    // Keeps the last requested duration even after a cancel; 0 means start() has not run yet.
    int lastMilliseconds = 0;
    // Holds a callback only while a dismissal is waiting: start() sets it, cancel() and fire()
    // empty it.
    std::function<void()> pending;
  };
  explicit ManualTimer(std::shared_ptr<State> state) : m_state(std::move(state)) {}
  // Overwrites a callback that is still pending without counting a cancel, so the cancel count
  // rises only through the host's own calls to cancel().
  void start(int milliseconds, std::function<void()> fire) override {
    ++m_state->starts;
    m_state->lastMilliseconds = milliseconds;
    m_state->pending = std::move(fire);
  }
  // Counts even when nothing is pending, which is why the tests compare with >= or with an earlier
  // snapshot instead of a fixed number.
  void cancel() override {
    ++m_state->cancels;
    m_state->pending = nullptr;
  }

private:
  std::shared_ptr<State> m_state;
};

// Empties the state before running the callback, so a start() or cancel() made from inside it
// works on a clean slot and cannot destroy the function being run. A failed QVERIFY leaves only
// this helper; the calling test goes on with its next line.
void fire(ManualTimer::State &state) {
  auto pending = std::exchange(state.pending, nullptr);
  QVERIFY(pending);
  pending();
}

} // namespace

class ToastTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Sends QStandardPaths to separate test directories, so the user's own files stay out of the
  // run.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void userInfo_data();
  void userInfo();
  void postedToastIsShownFor2800ms();
  void newerToastReplacesAndRestartsTimer();
  void invalidNotificationLeavesShownToastAndTimer();
  void otherNotificationsAreIgnored();
  void destroyingHostCancelsDismissal();
  void toastShowsOnlyInTheWindowItCameFrom_data();
  void toastShowsOnlyInTheWindowItCameFrom();
  void toastSitsInTheTopTrailingCorner_data();
  void toastSitsInTheTopTrailingCorner();
  void longTextBreaksBetweenWords_data();
  void longTextBreaksBetweenWords();
};

// The rows spell out how a posted map is read: the text must really be a string or nothing is
// shown, and a style that is not an AppToastStyle value falls back to success.
void ToastTest::userInfo_data() {
  QTest::addColumn<QVariantMap>("info");
  QTest::addColumn<bool>("shown");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("style");

  // An invalid QVariant leaves its key out of the map altogether, which is how the "missing" rows
  // are built.
  const auto styled = [](QVariant text, QVariant style) {
    QVariantMap map;
    if (text.isValid()) map.insert(QStringLiteral("text"), text);
    if (style.isValid()) map.insert(QStringLiteral("style"), style);
    return map;
  };
  const QVariant error = QVariant::fromValue(AppToastStyle::error);
  QTest::newRow("text and style") << styled(QStringLiteral("Gespeichert"), error) << true
                                  << QStringLiteral("Gespeichert") << int(AppToastStyle::error);
  // In rows with shown == false the last two columns are fillers; userInfo() compares them only
  // for a toast that appears.
  QTest::newRow("no user info") << QVariantMap() << false << QString() << 0;
  QTest::newRow("missing text") << styled(QVariant(), error) << false << QString() << 0;
  // QVariant could turn 42 into "42", so this row holds only if the type is checked and no
  // conversion is tried. The byte array row tests the same rule.
  QTest::newRow("text is a number") << styled(42, error) << false << QString() << 0;
  QTest::newRow("text is a byte array")
      << styled(QByteArray("x"), error) << false << QString() << 0;
  QTest::newRow("missing style") << styled(QStringLiteral("A"), QVariant()) << true
                                 << QStringLiteral("A") << int(AppToastStyle::success);
  QTest::newRow("style as a name") << styled(QStringLiteral("A"), QStringLiteral("error")) << true
                                   << QStringLiteral("A") << int(AppToastStyle::success);
  // Even the enumerator's own number is refused as a style: int(warning) goes in and success is
  // expected.
  QTest::newRow("style as its number")
      << styled(QStringLiteral("A"), int(AppToastStyle::warning)) << true << QStringLiteral("A")
      << int(AppToastStyle::success);
  QTest::newRow("empty text is shown")
      << styled(QString(""), QVariant::fromValue(AppToastStyle::warning)) << true << QString()
      << int(AppToastStyle::warning);
}

void ToastTest::userInfo() {
  QFETCH(QVariantMap, info);
  QFETCH(bool, shown);
  QFETCH(QString, text);
  QFETCH(int, style);

  QWidget window;
  window.resize(900, 600);
  auto state = std::make_shared<ManualTimer::State>();
  new AppToastHost(&window, std::make_unique<ManualTimer>(state));
  // Finding the host through the window shows that it became the window's child, and so is deleted
  // with it.
  auto *host = window.findChild<AppToastHost *>();
  // Posts the raw map, because postAppToast() takes a typed text and style and could not produce
  // the malformed rows.
  WindowNotifications::instance().post(&window, notifications::kAppToast, info);
  QCOMPARE(host->message().has_value(), shown);
  // The window is never shown, so isVisible() would be false in every row. isVisibleTo() tells
  // whether the view would appear along with its window.
  QCOMPARE(host->view()->isVisibleTo(&window), shown);
  if (shown) {
    QCOMPARE(host->message()->text, text);
    QCOMPARE(int(host->message()->style), style);
  }
}

void ToastTest::postedToastIsShownFor2800ms() {
  QWidget window;
  window.resize(900, 600);
  auto state = std::make_shared<ManualTimer::State>();
  auto *host = new AppToastHost(&window, std::make_unique<ManualTimer>(state));
  postAppToast(&window, QStringLiteral("Fahrzeug gespeichert."), AppToastStyle::success);
  QVERIFY(host->message());
  QCOMPARE(host->message()->text, QStringLiteral("Fahrzeug gespeichert."));
  QCOMPARE(state->starts, 1);
  QCOMPARE(state->lastMilliseconds, 2800);
  // Top-trailing corner of the window, at most 420 wide.
  const QRect geometry = host->view()->geometry();
  // At 900 wide the view may reach from x = 442 to 886. The extra 8 and 16 leave room for a view
  // somewhat larger than its card; toastSitsInTheTopTrailingCorner() checks the card itself
  // exactly.
  QVERIFY(geometry.right() <= window.width() - 22 + 8);
  QVERIFY(geometry.left() >= window.width() - 22 - 420 - 16);
  // Plays the end of the 2800 ms. The host must then drop both its message and the visible view.
  fire(*state);
  QVERIFY(!host->message());
  QVERIFY(!host->view()->isVisibleTo(&window));
}

void ToastTest::newerToastReplacesAndRestartsTimer() {
  QWidget window;
  window.resize(900, 600);
  auto state = std::make_shared<ManualTimer::State>();
  auto *host = new AppToastHost(&window, std::make_unique<ManualTimer>(state));
  postAppToast(&window, QStringLiteral("Erste"), AppToastStyle::information);
  postAppToast(&window, QStringLiteral("Zweite"), AppToastStyle::error);
  // The extra parentheses keep the preprocessor from splitting the braced value at its comma into
  // two macro arguments.
  QCOMPARE(host->message(), (AppToastMessage{QStringLiteral("Zweite"), AppToastStyle::error}));
  QCOMPARE(host->view()->message().text, QStringLiteral("Zweite"));
  QCOMPARE(state->starts, 2);
  QVERIFY(state->cancels >= 2); // each toast cancels the pending dismissal first
  // Only the second toast's callback is left to fire, since each start() replaces the one before.
  fire(*state);
  QVERIFY(!host->message());
}

void ToastTest::invalidNotificationLeavesShownToastAndTimer() {
  QWidget window;
  window.resize(900, 600);
  auto state = std::make_shared<ManualTimer::State>();
  auto *host = new AppToastHost(&window, std::make_unique<ManualTimer>(state));
  postAppToast(&window, QStringLiteral("Export fertig."), AppToastStyle::success);
  // Showing the first toast may already have cancelled, so the count is noted here and must be
  // unchanged after the bad post.
  const int cancels = state->cancels;
  QVariantMap wrong;
  wrong.insert(QStringLiteral("text"), 7);
  WindowNotifications::instance().post(&window, notifications::kAppToast, wrong);
  QCOMPARE(host->message()->text, QStringLiteral("Export fertig."));
  QCOMPARE(state->starts, 1);
  QCOMPARE(state->cancels, cancels);
  // The first toast's dismissal must still be waiting, or that toast would stay up for good.
  QVERIFY(state->pending);
}

void ToastTest::otherNotificationsAreIgnored() {
  QWidget window;
  auto state = std::make_shared<ManualTimer::State>();
  auto *host = new AppToastHost(&window, std::make_unique<ManualTimer>(state));
  QVariantMap info;
  // This map would make a valid toast, so only the notification's name can be the reason it is
  // ignored.
  info.insert(QStringLiteral("text"), QStringLiteral("x"));
  WindowNotifications::instance().post(&window, notifications::kShowCurrentReminder, info);
  QVERIFY(!host->message());
  QCOMPARE(state->starts, 0);
}

void ToastTest::destroyingHostCancelsDismissal() {
  // Declared outside the block so that it outlives the window, whose end of scope deletes the host
  // and its timer.
  auto state = std::make_shared<ManualTimer::State>();
  {
    QWidget window;
    window.resize(900, 600);
    new AppToastHost(&window, std::make_unique<ManualTimer>(state));
    postAppToast(&window, QStringLiteral("Weg"), AppToastStyle::warning);
    QVERIFY(state->pending);
  }
  // Deleting the timer would not clear the shared state by itself, so an empty callback proves
  // that cancel() was called.
  QVERIFY(!state->pending);
  // A toast posted with no host on screen, or whose window is gone, is lost without harm.
  QWidget elsewhere;
  postAppToast(&elsewhere, QStringLiteral("Niemand"), AppToastStyle::success);
  postAppToast(nullptr, QStringLiteral("Niemand"), AppToastStyle::success);
}

// Each window has its host; a toast reports what a page of one window did and appears there
// alone, also when a sheet of that window posts it, or a save that outlived its sheet.
void ToastTest::toastShowsOnlyInTheWindowItCameFrom_data() {
  QTest::addColumn<QString>("from");
  QTest::newRow("a page of the window") << QStringLiteral("page");
  QTest::newRow("a sheet over the window") << QStringLiteral("sheet");
  QTest::newRow("the window kept by a closed sheet's save") << QStringLiteral("closedSheet");
}
void ToastTest::toastShowsOnlyInTheWindowItCameFrom() {
  QFETCH(QString, from);
  QWidget first;
  QWidget second;
  // The hosts sit on a content widget inside each window, as the Dovid window's does.
  auto *firstContent = new QWidget(&first);
  auto *secondContent = new QWidget(&second);
  for (QWidget *window : {&first, &second})
    window->resize(900, 600);
  auto firstState = std::make_shared<ManualTimer::State>();
  auto secondState = std::make_shared<ManualTimer::State>();
  auto *firstHost = new AppToastHost(firstContent, std::make_unique<ManualTimer>(firstState));
  auto *secondHost = new AppToastHost(secondContent, std::make_unique<ManualTimer>(secondState));
  // The page is an ordinary child, but the sheet is a QDialog and thus a window of its own. The
  // right host is found only by going on through the sheet's parent to the second window.
  auto *page = new QWidget(secondContent);
  auto *sheet = new QDialog(page);

  if (from == QLatin1String("page")) {
    postAppToast(page, QStringLiteral("Gespeichert"), AppToastStyle::success);
  } else if (from == QLatin1String("sheet")) {
    postAppToast(sheet, QStringLiteral("Gespeichert"), AppToastStyle::success);
  } else {
    // The window has to be looked up while the sheet is alive, because the sheet pointer dangles
    // after the delete. The QPointer would turn null if the window itself went away.
    const QPointer<QWidget> window = appToastWindow(sheet);
    delete sheet;
    postAppToast(window, QStringLiteral("Gespeichert"), AppToastStyle::success);
  }
  QVERIFY(secondHost->message());
  QCOMPARE(secondHost->message()->text, QStringLiteral("Gespeichert"));
  QVERIFY(!firstHost->message());
  QCOMPARE(firstState->starts, 0);
}

// The toast hangs in the window's top-trailing corner, 18 from the top and 22 from the trailing
// edge, over whatever lies there (a page header included), also after the window is resized.
void ToastTest::toastSitsInTheTopTrailingCorner_data() {
  QTest::addColumn<bool>("withHeader");
  QTest::addColumn<int>("width");
  QTest::newRow("no header") << false << 900;
  QTest::newRow("page header") << true << 900;
  // As wide as the widest card allowed: a 420 card ending 22 from the edge would start at -22, so
  // the toast has to get narrower.
  QTest::newRow("page header, narrow window") << true << 420;
}
void ToastTest::toastSitsInTheTopTrailingCorner() {
  QFETCH(bool, withHeader);
  QFETCH(int, width);
  QWidget window;
  window.resize(width, 600);
  QWidget *poster = &window;
  if (withHeader) {
    auto *header = new TelmokarHeader(QStringLiteral("Fahrzeuge"), std::nullopt, {}, {}, {},
                                      std::nullopt, {}, &window);
    // No layout manages the header here, so it gets its place by hand.
    header->setGeometry(0, 0, width, header->sizeHint().height());
    // The card starts at 18, so a lower header would not reach under it and the row would prove
    // nothing about overlap.
    QVERIFY(header->height() > 18);
    poster = header;
  }
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  auto state = std::make_shared<ManualTimer::State>();
  auto *host = new AppToastHost(&window, std::make_unique<ManualTimer>(state));
  postAppToast(poster, QStringLiteral("Fahrzeug gespeichert."), AppToastStyle::success);
  QVERIFY(host->message());
  // cardRect() is in the view's own coordinates; adding the view's position makes it comparable
  // with the window's edges. As a lambda it is measured afresh after the resize.
  const auto card = [host] { return host->view()->cardRect().translated(host->view()->pos()); };
  QCOMPARE(card().top(), 18.0);
  QCOMPARE(card().right(), width - 22.0);
  QVERIFY(card().width() <= 420.0);

  // Nothing tells the host about the new size, so it must follow the window by itself: from 900 to
  // 1100 the card's right edge moves from 878 to 1078.
  window.resize(width + 200, 600);
  QCOMPARE(card().top(), 18.0);
  QCOMPARE(card().right(), width + 200 - 22.0);
}

void ToastTest::longTextBreaksBetweenWords_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("available");
  QTest::newRow("two lines") << QStringLiteral(
                                    "Der Beleg wurde erfolgreich hochgeladen und dem Fahrzeug "
                                    "zugeordnet.")
                             << 260;
  QTest::newRow("many lines") << QStringLiteral(
                                     "Das Dokument wurde gespeichert, die Dokumentliste konnte "
                                     "aber nicht aktualisiert werden.")
                              << 160;
}

// A toast wider than its card wraps between words, never inside one ("hoc hgeladen"), and
// is as high as the lines it draws.
void ToastTest::longTextBreaksBetweenWords() {
  QFETCH(QString, text);
  QFETCH(int, available);
  AppToastView view;
  view.setMessage({text, AppToastStyle::success});
  // The message has to be set first, since the size asked for here depends on its text.
  view.resize(view.sizeFor(available));
  const QStringList lines = view.textLines(AppToastView::textWidthFor(view.size()));
  // With a single line the loop below would check nothing and the test would pass without a wrap.
  QVERIFY2(lines.size() > 1, qPrintable(lines.join(QStringLiteral("|"))));
  QCOMPARE(lines.join(QString()), text);
  // Each line but the last must keep the blank it broke at. Together with the joined text above,
  // this shows that no word is split and no character lost.
  for (qsizetype i = 0; i + 1 < lines.size(); ++i)
    QVERIFY2(lines.at(i).endsWith(u' '), qPrintable(lines.join(QStringLiteral("|"))));
  // The bound makes sense only for the font the view draws with, so a change of the toast's text
  // style has to be repeated here.
  const QFontMetricsF metrics(AppTheme::textStyle(TextStyle::callout, QFont::DemiBold));
  QVERIFY(view.height() >= lines.size() * metrics.height());
}

QTEST_MAIN(ToastTest)
#include "tst_toast.moc"
