/*
 * Connects a menu action to the updater and shows what a check found. Triggering the action starts
 * a coroutine that waits for the result and then opens one message box, whose text and buttons
 * depend on the outcome. The action's enabled state follows the updater's signal, so it is greyed
 * out while a check runs.
 */
#include "app/direktupdaterbefehle.h"

#include "app/direktupdater.h"

#include <QAction>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

// Keeps a page address with any other scheme, such as file:, from being offered for opening; the
// box then has just an OK button.
bool isWebAddress(const QUrl &url) {
  return url.isValid() &&
         (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

QCoro::Task<> pruefenUndMelden(DirektUpdater &updater, QPointer<QWidget> window,
                               std::function<bool(const QUrl &)> openPage) {
  QPointer<DirektUpdater> guard(&updater);
  const DirektUpdater::CheckResult result = co_await updater.checkForUpdates();
  // Either object may have gone during the wait. The box needs the window as its parent, and the
  // texts below read the running version from the updater.
  if (!guard || !window) co_return;

  auto *box = new QMessageBox(window);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  box->setWindowTitle(QStringLiteral("Nach Updates suchen"));
  switch (result.outcome) {
  case DirektUpdater::Outcome::newerVersion: {
    // Safe to dereference because checkForUpdates fills in the item whenever it reports this
    // outcome.
    const platform::AppcastItem &item = *result.newerVersion;
    const QString version = item.shortVersion.isEmpty() ? item.version : item.shortVersion;
    box->setIcon(QMessageBox::Information);
    box->setText(QStringLiteral("TELMOKAR %1 ist verfügbar.").arg(version));
    box->setInformativeText(
        QStringLiteral("Installiert ist Version %1.").arg(updater.runningVersion()));
    if (isWebAddress(item.page)) {
      QPushButton *open = box->addButton(QStringLiteral("Seite öffnen"), QMessageBox::AcceptRole);
      open->setObjectName(QStringLiteral("seiteOeffnen"));
      // Copied because `item` points into the coroutine's result, which is gone by the time
      // somebody clicks.
      const QUrl page = item.page;
      QObject::connect(open, &QPushButton::clicked, box, [openPage, page, window] {
        if (openPage(page) || !window) return;
        // Without a browser the click would otherwise end in a console line nobody reads.
        auto *failed = new QMessageBox(QMessageBox::Warning, QStringLiteral("Nach Updates suchen"),
                                       QStringLiteral("Der Browser konnte nicht geöffnet werden."),
                                       QMessageBox::Ok, window);
        // Its parent is the window and not the first box, which closes on this click and deletes
        // itself.
        failed->setObjectName(QStringLiteral("browserFehler"));
        failed->setAttribute(Qt::WA_DeleteOnClose);
        failed->setWindowModality(Qt::WindowModal);
        failed->open();
      });
      box->addButton(QStringLiteral("Später"), QMessageBox::RejectRole);
    } else {
      box->addButton(QMessageBox::Ok);
    }
    break;
  }
  case DirektUpdater::Outcome::upToDate:
    box->setIcon(QMessageBox::Information);
    box->setText(QStringLiteral("TELMOKAR ist auf dem neuesten Stand."));
    box->setInformativeText(
        QStringLiteral("Version %1 ist die aktuelle Version.").arg(updater.runningVersion()));
    box->addButton(QMessageBox::Ok);
    break;
  case DirektUpdater::Outcome::failed:
    box->setIcon(QMessageBox::Warning);
    box->setText(QStringLiteral("Die Suche nach Updates ist fehlgeschlagen."));
    box->setInformativeText(result.error);
    box->addButton(QMessageBox::Ok);
    break;
  }
  // Returns at once instead of blocking, so the coroutine ends here and the box lives on until it
  // is closed.
  box->open();
}

} // namespace

void installDirektUpdaterBefehle(QAction &action, DirektUpdater &updater, QWidget *window,
                                 std::function<bool(const QUrl &)> openPage) {
  // An empty function would throw when called, so the default is put in before the handler copies
  // it.
  if (!openPage) openPage = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
  // The signal reports changes only, so the present state has to be set by hand first.
  action.setEnabled(updater.kannPruefen());
  QObject::connect(&updater, &DirektUpdater::kannPruefenChanged, &action, &QAction::setEnabled);
  // The updater is captured by reference and must still exist whenever the action is triggered;
  // the window is held weakly and may go earlier.
  QObject::connect(&action, &QAction::triggered, &action,
                   [&updater, window = QPointer<QWidget>(window), openPage] {
                     pruefenUndMelden(updater, window, openPage);
                   });
}
