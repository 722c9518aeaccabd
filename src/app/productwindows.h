#pragma once

#include <QString>
#include <memory>

class LoginGate;
class QLibrary;
class QWidget;
class ToolsAnmeldung;

namespace platform {
class LocalReminders;
}

// The two products' windows: the Dovid window with its pages and the Tools window with its
// sections. They live in a library of their own, which the program loads when it first needs
// one of them, so that the sign-in screen starts without the libraries only the products use
// (PDF, charts, positioning, Bluetooth, printing).
class ProductWindows {
public:
  virtual ~ProductWindows() = default;

  // The Dovid product: its main window while `loginGate` lets it in.
  virtual QWidget *fleetProduct(LoginGate &loginGate, QWidget *parent) = 0;
  // The Tools main window for the window's tools session.
  virtual QWidget *toolsProduct(ToolsAnmeldung &anmeldung, QWidget *parent) = 0;
  // Removes the pending maintenance reminders and no others.
  virtual void removeMaintenanceReminders(platform::LocalReminders &reminders) = 0;
};

// The library's one entry point: a C function of this name that returns its windows.
inline constexpr char kProductWindowsEntry[] = "telmokarProductWindows";
using ProductWindowsEntry = ProductWindows *(*)();

// The library of the product windows, loaded on the first call of `windows()` and kept for the
// life of the process. A failed load is tried again on the next call.
class ProductWindowsLibrary {
public:
  explicit ProductWindowsLibrary(QString fileName);
  ~ProductWindowsLibrary();
  ProductWindowsLibrary(const ProductWindowsLibrary &) = delete;
  ProductWindowsLibrary &operator=(const ProductWindowsLibrary &) = delete;

  // The windows, or null when the library cannot be loaded (`failure()` says why).
  ProductWindows *windows();
  bool isLoaded() const { return m_windows != nullptr; }
  // The loader's own words for the last failed load; empty while none failed.
  QString failure() const { return m_failure; }
  QString fileName() const { return m_fileName; }

  // The program's: the library that was built and installed beside the program's own file. Its
  // place follows from the program's folder alone, never from the environment or the working
  // directory.
  static ProductWindowsLibrary &program();

private:
  QString m_fileName;
  std::unique_ptr<QLibrary> m_library;
  ProductWindows *m_windows = nullptr;
  QString m_failure;
};

// What the window shows in place of a product whose library could not be loaded.
QWidget *productLoadFailure(const ProductWindowsLibrary &library, QWidget *parent);
