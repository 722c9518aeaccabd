#pragma once

#include <functional>

class PushNotificationManager;
class QMainWindow;
class QWidget;
class ToolsAnmeldung;
class WindowGroup;

namespace platform {
class SingleInstance;
}

// What exists for the whole life of the process and what its windows show.
namespace TelmokarDeskApp {

// The sign-in screen, fresh, with the login gate's notice of this moment.
QWidget *signInScreen(QWidget *parent);

// After a successful sign-in: the notice goes first, then the flag.
void clearLoginGate();

// The Dovid product: "Dovid wird verbunden …" while the gate asks for a sign-in, else its
// main window. The first product shown loads the library of the product windows; when that
// fails, the product says so in its place.
QWidget *fleetProduct(QWidget *parent);

// The Tools product's main window for the window's tools session.
QWidget *toolsProduct(ToolsAnmeldung &anmeldung, QWidget *parent);

// A window, 1360 × 780, with its menus and its own root view, taken into the window group.
QMainWindow *createWindow();

// One more window, shown at once: the command "Neues Fenster".
QMainWindow *openWindow();

// The program's windows, the most recently used first.
WindowGroup &windowGroup();

// A later start of the program brings the most recently used window forward.
void bringForwardOnLaterStarts(platform::SingleInstance &instance);

// A tapped push message opens its vehicle in the most recently used window.
void openTappedVehiclesInMostRecentlyUsedWindow(PushNotificationManager &push);

// Qt's own texts (context menus, standard buttons, shortcut names such as "Strg+Q") in German,
// from the system's Qt translations. False when they are not installed.
bool installQtTranslations();

// Shows the window; its icon, and the maintenance reminders that came due while the program was
// closed, follow once the first frame is painted.
void showWindow(QMainWindow *window);

// Runs `then` once, right after the shown window's first frame has been painted.
void afterFirstFrame(QMainWindow *window, std::function<void()> then);

// For the start-up benchmark (TELMOKAR_STARTUP_PROBE set): once the window's first frame is
// painted, writes "shown" to the standard output and ends the program.
void reportFirstFrame(QMainWindow *window);

// The about dialog of the "Hilfe" menu.
void showAbout(QWidget *window);

} // namespace TelmokarDeskApp
