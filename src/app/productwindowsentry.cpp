// The entry point of the product windows' library, which the program loads when it first shows
// a product.
#include "app/dovidproduct.h"
#include "app/maintenancereminders.h"
#include "app/productwindows.h"
#include "app/toolsseiten.h"
#include "tools/maintenance/wartungserinnerungen.h"
#include "tools/shell/machauptansicht.h"

#include <QApplication>
#include <QDesktopServices>

namespace {

class Windows final : public ProductWindows {
public:
  QWidget *fleetProduct(LoginGate &loginGate, QWidget *parent) override {
    return new DovidProduct(loginGate, parent);
  }

  QWidget *toolsProduct(ToolsAnmeldung &anmeldung, QWidget *parent) override {
    ToolsUmgebung umgebung;
    // The environment has to be filled completely before it is moved into the view below; a field
    // set after that would not reach it.
    umgebung.kurzVersion = QApplication::applicationVersion();
    umgebung.build = QStringLiteral(TELMOKAR_BUILD_NUMBER);
    umgebung.webseite = QUrl(QStringLiteral(TELMOKAR_WEBSITE_URL));
    umgebung.supportAdresse = QStringLiteral(TELMOKAR_SUPPORT_EMAIL);
    umgebung.openURL = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    toolsSeitenEintragen(umgebung, anmeldung);
    // Only an address is handed over, so the object behind it must live at least as long as the
    // view that gets it.
    umgebung.erinnerungen = &wartungsErinnerungen();
    return new MacHauptansicht(anmeldung, std::move(umgebung), parent);
  }

  void removeMaintenanceReminders(platform::LocalReminders &reminders) override {
    wartungserinnerungen::erinnerungenEntfernen(reminders);
  }
};

} // namespace

// C linkage keeps the exported name unmangled, so it can be looked up by its plain text. The
// object is built at the first call and belongs to this library; callers share it and must not
// delete it.
extern "C" Q_DECL_EXPORT ProductWindows *telmokarProductWindows() {
  static Windows windows;
  return &windows;
}
