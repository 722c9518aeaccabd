/*
 * Builds and shows the program's main windows and wires them to the sign-in gate, the two products
 * and the process-wide services. createWindow assembles the menus and a root view that receives
 * signInScreen, fleetProduct and toolsProduct as functions, then hands the window to windowGroup.
 * A window opened through showWindow defers its icon and due reminders to afterFirstFrame, which
 * relies on an event filter on the native window, whereas openWindow sets the icon straight away.
 * A successful sign-in runs clearLoginGate, which resets the same shared gate the root view was
 * given. Single-instance activations and tapped push messages are routed through the window group.
 */
#include "app/telmokardeskapp.h"

#include "app/direktupdater.h"
#include "app/direktupdaterbefehle.h"
#include "app/maintenancereminders.h"
#include "app/modulwurzel.h"
#include "app/productwindows.h"
#include "app/push/pushnotificationmanager.h"
#include "app/session/logingate.h"
#include "app/session/verwaltungssitzung.h"
#include "app/telmokarloginview.h"
#include "app/windowgroup.h"
#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/palettecolor.h"
#include "platform/singleinstance.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdio>
#include <utility>

namespace {

const QString kLogo = QStringLiteral(":/images/telmokar-logo.svg");

// Renders the SVG at device resolution, so 88 points at a ratio of 1.5 become 132 × 132 pixels.
// The ratio is set only after painting has ended: set earlier, it would scale the painter's
// coordinates, and the target rectangle is given in raw pixels.
QPixmap appIcon(int size, qreal ratio) {
  QPixmap pixmap(qRound(size * ratio), qRound(size * ratio));
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QSvgRenderer(kLogo).render(&painter, QRectF(0, 0, pixmap.width(), pixmap.height()));
  painter.end();
  pixmap.setDevicePixelRatio(ratio);
  return pixmap;
}

QLabel *aboutText(const QString &text, const QFont &font, const ThemeColor &color,
                  QWidget *parent) {
  auto *label = new QLabel(text, parent);
  // Plain text keeps QLabel from guessing that a string is rich text and interpreting markup in
  // it.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  label->setFont(font);
  setPaletteColor(label, QPalette::WindowText, color.color());
  return label;
}

// Runs a function once, right after the window's first frame has been painted.
class FirstExposure : public QObject {
public:
  // The parent does double duty: it owns the filter and is the context of the queued call, so a
  // window destroyed before its first frame takes the callback with it.
  FirstExposure(std::function<void()> then, QObject *parent)
      : QObject(parent), m_then(std::move(then)) {}

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    // An empty m_then means the call is already queued; this keeps a further expose from queuing
    // it twice. Returning false throughout lets the window handle its own events as usual.
    if (event->type() != QEvent::Expose || !m_then) return false;
    // Qt also sends Expose when a window stops being visible, so the event type alone does not
    // prove that a frame is coming. The cast holds because afterFirstFrame installs the filter on
    // a QWindow only.
    if (!static_cast<QWindow *>(watched)->isExposed()) return false;
    // Queued behind the expose, whose handling paints the first frame.
    QTimer::singleShot(0, parent(), std::exchange(m_then, {}));
    watched->removeEventFilter(this);
    // Deleted later rather than at once, since this object's own eventFilter is still running.
    deleteLater();
    return false;
  }

private:
  std::function<void()> m_then;
};

} // namespace

namespace TelmokarDeskApp {

void afterFirstFrame(QMainWindow *window, std::function<void()> then) {
  // The native window exists only once the widget has been shown or its handle created. Without a
  // handle nothing is installed and `then` is never run, so call show() first.
  if (QWindow *handle = window->windowHandle())
    handle->installEventFilter(new FirstExposure(std::move(then), window));
}

void reportFirstFrame(QMainWindow *window) {
  afterFirstFrame(window, [] {
    std::fputs("shown\n", stdout);
    // Standard output is usually fully buffered when it goes to a pipe; flushing hands the line
    // over at the moment of the frame instead of at process exit.
    std::fflush(stdout);
    QCoreApplication::quit();
  });
}

void showWindow(QMainWindow *window) {
  // Has to come before afterFirstFrame, which needs the window handle that show() creates.
  window->show();
  // Neither the icon, which only the window system shows, nor the reminders that came due
  // while the program was closed (they reach the desktop's notifications over D-Bus) hold up
  // the first frame.
  afterFirstFrame(window, [window] {
    window->setWindowIcon(QIcon(kLogo));
    faelligeWartungsErinnerungenZeigen();
  });
}

bool installQtTranslations() {
  // The program speaks German whatever the desktop's language, and so do Qt's own texts.
  auto *translator = new QTranslator(qApp);
  // installTranslator does not take ownership, so the application object is the translator's
  // parent and must exist before this call. A translator that failed to load is deleted rather
  // than left with the application.
  if (!translator->load(QStringLiteral("qtbase_de"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

void showAbout(QWidget *window) {
  auto *dialog = new QDialog(window);
  // The dialog is opened without blocking and outlives this function, so it frees itself when
  // closed, including through accept().
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setObjectName(QStringLiteral("aboutDialog"));
  dialog->setWindowTitle(QStringLiteral("Über TELMOKAR"));
  dialog->setAccessibleName(QStringLiteral("Über TELMOKAR"));
  dialog->setWindowModality(Qt::WindowModal);
  dialog->setAutoFillBackground(true);
  setPaletteColor(dialog, QPalette::Window, AppTheme::Colors::background().color());

  auto *column = columnLayout(dialog, 6, {40, 32, 40, 24});
  auto *icon = new QLabel(dialog);
  icon->setPixmap(appIcon(88, dialog->devicePixelRatioF()));
  icon->setFixedSize(88, 88);
  icon->setAccessibleName(QStringLiteral("TELMOKAR-Symbol"));
  column->addWidget(icon, 0, Qt::AlignHCenter);
  column->addSpacing(10);
  column->addWidget(aboutText(QStringLiteral("TELMOKAR"),
                              AppTheme::textStyle(TextStyle::title2, QFont::Bold),
                              AppTheme::Colors::textPrimary(), dialog));
  column->addWidget(aboutText(QStringLiteral("Dovid und Tools"), AppTheme::Typography::callout(),
                              AppTheme::Colors::secondary(), dialog));
  column->addSpacing(8);
  QLabel *version =
      aboutText(QStringLiteral("Version %1 (Build %2)")
                    .arg(QApplication::applicationVersion(), QStringLiteral(TELMOKAR_BUILD_NUMBER)),
                AppTheme::textStyle(TextStyle::footnote), AppTheme::Colors::secondary(), dialog);
  version->setObjectName(QStringLiteral("aboutVersion"));
  version->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(version);
  column->addSpacing(18);
  auto *close = new TelmokarButton(
      QStringLiteral("Schließen"), std::nullopt, TelmokarButton::Kind::primary,
      [dialog] { dialog->accept(); }, dialog);
  close->setAccessibleName(QStringLiteral("Schließen"));
  // Return closes the dialog even when the button does not have the focus.
  close->setDefault(true);
  column->addWidget(close, 0, Qt::AlignHCenter);
  // Measured after the last widget is added, so the hint covers the whole column. Only the width
  // has a floor: a hint of 250 × 300 gives 320 × 300.
  dialog->setFixedSize(dialog->sizeHint().expandedTo(QSize(320, 0)));
  dialog->open();
}

QWidget *signInScreen(QWidget *parent) {
  // The view takes the notice by value, so clearing the gate later does not change a screen
  // already on display. clearLoginGate is its success callback, run once the session has accepted
  // the sign-in.
  return new TelmokarLoginView(LoginGate::shared().loginNotice(), &clearLoginGate,
                               VerwaltungsSitzung::shared(), parent);
}

void clearLoginGate() {
  LoginGate::shared().setLoginNotice(std::nullopt);
  LoginGate::shared().setRequiresLogin(false);
}

QWidget *fleetProduct(QWidget *parent) {
  ProductWindowsLibrary &library = ProductWindowsLibrary::program();
  // A null result means the product windows are not available; the failure widget then takes the
  // product's place, so the caller still gets something to show.
  if (ProductWindows *windows = library.windows())
    return windows->fleetProduct(LoginGate::shared(), parent);
  return productLoadFailure(library, parent);
}

QWidget *toolsProduct(ToolsAnmeldung &anmeldung, QWidget *parent) {
  ProductWindowsLibrary &library = ProductWindowsLibrary::program();
  if (ProductWindows *windows = library.windows()) return windows->toolsProduct(anmeldung, parent);
  return productLoadFailure(library, parent);
}

QMainWindow *createWindow() {
  auto *window = new QMainWindow;
  // Closing the window destroys it, so a pointer to it must not be kept beyond that without a
  // guard such as QPointer.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(QStringLiteral("TELMOKAR"));
  window->resize(1360, 780);

  QMenu *datei = window->menuBar()->addMenu(QStringLiteral("Datei"));
  QAction *neuesFenster = datei->addAction(QStringLiteral("Neues Fenster"));
  neuesFenster->setObjectName(QStringLiteral("neuesFenster"));
  neuesFenster->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  // The window is the connection's context, so the connection ends with it. The new window has its
  // own root view and does not depend on this one.
  QObject::connect(neuesFenster, &QAction::triggered, window, [] { openWindow(); });
  datei->addSeparator();
  QAction *beenden = datei->addAction(QStringLiteral("Beenden"));
  beenden->setShortcut(QKeySequence::Quit);
  QObject::connect(beenden, &QAction::triggered, qApp, &QApplication::quit);

  QMenu *hilfe = window->menuBar()->addMenu(QStringLiteral("Hilfe"));
  QAction *ueber = hilfe->addAction(QStringLiteral("Über TELMOKAR"));
  ueber->setObjectName(QStringLiteral("ueberTelmokar"));
  QObject::connect(ueber, &QAction::triggered, window, [window] { showAbout(window); });
  QAction *updates = hilfe->addAction(QStringLiteral("Nach Updates suchen …"));
  updates->setObjectName(QStringLiteral("nachUpdatesSuchen"));
  installDirektUpdaterBefehle(*updates, DirektUpdater::shared(), window);

  auto *wurzel =
      new ModulWurzel(LoginGate::shared(), &signInScreen, &fleetProduct, &toolsProduct, window);
  window->setCentralWidget(wurzel);
  // A sign-out of Tools can come before its window was ever shown; the reminders still go.
  wartungsErinnerungenStarten(wurzel->tools(), [](platform::LocalReminders &erinnerungen) {
    // The library is asked when the callback runs, not when it is registered. If it yields no
    // product windows, the callback does nothing.
    if (ProductWindows *windows = ProductWindowsLibrary::program().windows())
      windows->removeMaintenanceReminders(erinnerungen);
  });
  windowGroup().add(window);
  return window;
}

QMainWindow *openWindow() {
  QMainWindow *window = createWindow();
  // The program's first frame is long past: the icon comes at once.
  window->setWindowIcon(QIcon(kLogo));
  window->show();
  // show() alone need not give the new window the focus.
  window->activateWindow();
  return window;
}

WindowGroup &windowGroup() {
  // Created on first use as a child of the application, which also destroys it. The first call
  // must therefore come after the application object is constructed, and no call may follow its
  // destruction.
  static WindowGroup *group = new WindowGroup(QCoreApplication::instance());
  return *group;
}

void bringForwardOnLaterStarts(platform::SingleInstance &instance) {
  // With the group as receiver, the connection ends when either side is destroyed.
  QObject::connect(&instance, &platform::SingleInstance::activationRequested, &windowGroup(),
                   &WindowGroup::bringForward);
}

void openTappedVehiclesInMostRecentlyUsedWindow(PushNotificationManager &push) {
  // Passes a function rather than a window, so the choice is made anew at each call and follows
  // windows being opened, used and closed.
  push.setWindowChoice([] { return windowGroup().mostRecentlyUsed(); });
}

} // namespace TelmokarDeskApp
