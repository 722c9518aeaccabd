/*
 * Builds a page with four cards, import and export for vehicles and for drivers, and runs the work
 * behind their buttons. A click opens an import sheet or starts an export coroutine, which loads
 * fresh data, asks for a path, writes the CSV and leaves a message and a failed flag. render()
 * turns these members and the vehicle store's state into labels, spinners and blocked buttons; the
 * store's signals and the exports call it. A wait may outlast the page, so code that resumes
 * checks a QPointer on m_lifetime before it touches a member.
 */
#include "dovid/importexport/importexportview.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/console.h"
#include "designkit/designtext.h"
#include "designkit/pageheader.h"
#include "designkit/toast.h"
#include "dovid/importexport/csvexport.h"
#include "dovid/importexport/drivercsvimportview.h"
#include "dovid/importexport/driverexportapi.h"
#include "dovid/importexport/logbooksheetparts.h"
#include "dovid/importexport/vehiclecsvimportview.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "platform/appnotifications.h"
#include "platform/atomicfile.h"
#include "platform/networkaccess.h"

#include <QFileInfo>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

DesignText *cardText(const QString &text, ThemeColor color) {
  auto *label = new DesignText(text, AppTheme::systemFont(12), std::move(color));
  label->setLineLimit(0);
  label->setAccessibleName(text);
  return label;
}

// The explicit hide() matters: a child hidden by hand stays hidden when its parent is shown, so no
// bare checkmark appears before the first result.
SymbolTextLine *outcomeLine() {
  auto *line = new SymbolTextLine(QStringLiteral("checkmark.circle.fill"), QString(),
                                  AppTheme::Colors::green());
  line->hide();
  return line;
}

// Without a message the line disappears and keeps its old text. With one, `failed` picks symbol
// and colour together, so a line that showed an error turns fully green again on the next success.
void showOutcome(SymbolTextLine *line, const std::optional<QString> &message, bool failed) {
  line->setVisible(message.has_value());
  if (!message) return;
  line->setSymbol(failed ? QStringLiteral("exclamationmark.triangle.fill")
                         : QStringLiteral("checkmark.circle.fill"));
  line->setColor(failed ? AppTheme::Colors::systemRed() : AppTheme::Colors::green());
  line->setText(*message);
  line->setAccessibleName(*message);
}

// A reason disables the button and explains why; no reason enables it and clears tooltip and
// description, so no stale explanation stays behind.
void setBlocked(QPushButton *button, const std::optional<QString> &reason) {
  button->setEnabled(!reason);
  button->setToolTip(reason.value_or(QString()));
  button->setAccessibleDescription(reason.value_or(QString()));
}

// `singular` is the complete text, while `plural` is appended to the number and brings its own
// leading space: 1 gives "1 Fahrzeug", 0 gives "0 Fahrzeuge", 12 gives "12 Fahrzeuge".
QString countText(qsizetype count, const QString &singular, const QString &plural) {
  return count == 1 ? singular : QString::number(count) + plural;
}

// Where to save an export, asked with `prompt` and the dated file name after `fileStem`;
// nothing when no place was chosen. The chooser is a copy: the page may go while it is open.
std::optional<QString> chooseExportPath(CSVFileDialogs::SaveChooser choose, QWidget *parent,
                                        const QString &prompt, const QString &fileStem) {
  // An unset chooser ends like a cancelled one: the caller finishes without a message.
  if (!choose) return std::nullopt;
  return choose(parent, prompt, fileStem + exportFileDateStamp() + QStringLiteral(".csv"));
}

// The page's line on an export written to `path`: the count and the file's name, or why it
// could not be saved. A saved export is also told by a toast in the window of `page`.
struct ExportLine {
  QString text;
  bool failed = false;
};
// The toast follows the write, so success is announced once the file is in place. Three vehicles
// saved as /tmp/a.csv give "3 Fahrzeuge exportiert: a.csv"; on failure `savedCount` and `toast` go
// unused.
ExportLine writeExport(const QWidget *page, const QString &path, const QByteArray &data,
                       const QString &savedCount, const QString &toast) {
  if (const std::optional<QString> failure = platform::writeFileAtomically(path, data))
    return {QStringLiteral("Die Datei konnte nicht gespeichert werden: ") + *failure, true};
  postAppToast(page, toast, AppToastStyle::success);
  return {savedCount + QFileInfo(path).fileName()};
}

} // namespace

ImportExportView::ImportExportView(std::optional<FleetHeaderControls> headerControls,
                                   QWidget *parent)
    : ImportExportView(std::move(headerControls), platform::sharedNetworkAccess(), parent) {}

// The store is created first because vehicleCountText() below reads it. `network` is kept as a
// reference and has to outlive the page.
ImportExportView::ImportExportView(std::optional<FleetHeaderControls> headerControls,
                                   QNetworkAccessManager &network, QWidget *parent)
    : QWidget(parent), m_network(network), m_store(new VehicleStore(network, this)),
      m_dialogs(platformCSVFileDialogs()) {
  auto *column = columnLayout(this, 0);
  // Without controls m_header stays null and there is no refresh action; the vehicles are still
  // reloaded when the page is shown.
  if (headerControls) {
    m_header =
        new TelmokarHeader(QStringLiteral("Import / Export"),
                           QStringLiteral("Daten aus Dateien übernehmen und exportieren"), {},
                           std::move(*headerControls),
                           TelmokarHeaderRefresh{QStringLiteral("Fahrzeugdaten aktualisieren"),
                                                 false, [this] { reloadVehicles(); }},
                           std::nullopt, {}, this);
    column->addWidget(m_header);
  }

  m_vehicleImportButton = new TelmokarButton(
      QStringLiteral("CSV-Import öffnen"), QStringLiteral("square.and.arrow.down.on.square"),
      TelmokarButton::Kind::primary, [this] { openVehicleImport(); });
  // The vehicle and driver buttons carry the same captions, so the accessible names say which
  // group each belongs to.
  m_vehicleImportButton->setAccessibleName(QStringLiteral("Fahrzeuge: CSV-Import öffnen"));
  // The click handler drops the task it gets back. That does not cancel the export: a QCoro task
  // starts when called and goes on without its handle.
  m_vehicleExportButton =
      new TelmokarButton(QStringLiteral("CSV exportieren"), QStringLiteral("square.and.arrow.up"),
                         TelmokarButton::Kind::secondary, [this] { exportVehicles(); });
  m_vehicleExportButton->setAccessibleName(QStringLiteral("Fahrzeuge: CSV exportieren"));
  m_driverImportButton =
      new TelmokarButton(QStringLiteral("CSV-Import öffnen"), QStringLiteral("person.2.badge.plus"),
                         TelmokarButton::Kind::primary, [this] { openDriverImport(); });
  m_driverImportButton->setAccessibleName(QStringLiteral("Fahrer: CSV-Import öffnen"));
  m_driverExportButton =
      new TelmokarButton(QStringLiteral("CSV exportieren"), QStringLiteral("square.and.arrow.up"),
                         TelmokarButton::Kind::secondary, [this] { exportDrivers(); });
  m_driverExportButton->setAccessibleName(QStringLiteral("Fahrer: CSV exportieren"));

  // The cast is unchecked and relies on consoleHeadMeta() creating a DesignText, whose setText()
  // render() calls later.
  m_vehicleCount = static_cast<DesignText *>(consoleHeadMeta(vehicleCountText()));
  // Made without a parent; the layouts in card() adopt them.
  m_vehicleSpinner = new ActivitySpinner(12);
  m_driverSpinner = new ActivitySpinner(12);
  m_vehicleSpinner->setAccessibleName(QStringLiteral("Fahrzeugexport läuft"));
  m_driverSpinner->setAccessibleName(QStringLiteral("Fahrerexport läuft"));
  m_vehicleOutcome = outcomeLine();
  m_driverOutcome = outcomeLine();

  const ThemeColor primary = AppTheme::Colors::textPrimary();
  const ThemeColor secondary = AppTheme::Colors::textSecondary();
  auto *cards = new QWidget;
  auto *cardColumn = columnLayout(cards, 24, {24, 20, 24, 20});
  cardColumn->addWidget(card(
      QStringLiteral("FAHRZEUGE IMPORTIEREN"), {m_vehicleImportButton},
      {cardText(
           QStringLiteral("Mehrere Fahrzeuge aus einer CSV-Datei anlegen. Alle Zeilen werden vor "
                          "dem Import geprüft; doppelte oder bereits angelegte Kennzeichen und "
                          "fehlerhafte Zeilen werden nicht importiert."),
           primary),
       cardText(QStringLiteral("Pflichtspalten: Fahrzeugname, Kennzeichen, Kilometerstand. Eine "
                               "Vorlage mit allen Spalten lässt sich im Importfenster speichern."),
                secondary)}));
  cardColumn->addWidget(card(
      QStringLiteral("FAHRZEUGE EXPORTIEREN"),
      {m_vehicleCount, m_vehicleSpinner, m_vehicleExportButton},
      {cardText(QStringLiteral("Alle Fahrzeugdaten als CSV-Datei speichern – einschließlich "
                               "HU/TÜV, Service, Leasing und Werkstatt. Excel-kompatibel "
                               "(Semikolon, Umlaute korrekt), Spalten wie in der Importvorlage."),
                primary),
       m_vehicleOutcome}));
  cardColumn->addWidget(card(
      QStringLiteral("FAHRER IMPORTIEREN"), {m_driverImportButton},
      {cardText(QStringLiteral("Mehrere Fahrer aus einer CSV-Datei anlegen. Alle Zeilen werden vor "
                               "dem Import geprüft; doppelte oder bereits angelegte Fahrer und "
                               "fehlerhafte Zeilen werden nicht importiert."),
                primary),
       cardText(QStringLiteral("Pflichtspalten: Vorname, Nachname. Optional: PIN und Aktiv. Die "
                               "bestehende Fahrer-API legt Fahrer nur mit 4–6-stelliger PIN an – "
                               "Zeilen ohne PIN werden nicht importiert."),
                secondary)}));
  cardColumn->addWidget(
      card(QStringLiteral("FAHRER EXPORTIEREN"), {m_driverSpinner, m_driverExportButton},
           {cardText(QStringLiteral("Alle Fahrer als CSV-Datei speichern: Vorname, Nachname und "
                                    "Aktivstatus. PINs und Zugangsdaten werden nicht exportiert. "
                                    "Excel-kompatibel (Semikolon, Umlaute korrekt)."),
                     primary),
            m_driverOutcome}));
  cardColumn->addStretch(1);

  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(cards);
  scroll->setAccessibleName(QStringLiteral("Import / Export"));
  scroll->viewport()->setAutoFillBackground(false);
  // Has to follow setWidget(), which switches the content's background filling on. With this fill
  // and the viewport's off, the page colour from paintEvent() shows between the cards.
  cards->setAutoFillBackground(false);
  column->addWidget(scroll, 1);

  // One slot serves all three signals because render() recomputes everything from the current
  // state, whichever of them fires first.
  for (auto signal : {&VehicleStore::vehiclesChanged, &VehicleStore::isLoadingChanged,
                      &VehicleStore::errorMessageChanged})
    connect(m_store, signal, this, &ImportExportView::render);
  // Needs the widgets built above: apart from m_header, render() uses them without a null check.
  render();
}

// Deletes the sheets here, while the page's members still exist; the QWidget destructor would get
// to them after those are gone. A QPointer is null once its sheet has been deleted, so nothing is
// deleted twice.
ImportExportView::~ImportExportView() {
  // Open sheets go with the page; their runs end quietly.
  if (m_vehicleImport) delete m_vehicleImport.data();
  if (m_driverImport) delete m_driverImport.data();
}

// Lays `trailing` out in one row as the card's accessory and stacks `content` in the body. The
// layouts take the widgets over.
QWidget *ImportExportView::card(const QString &title, QList<QWidget *> trailing,
                                QList<QWidget *> content) {
  auto *accessory = new QWidget;
  auto *accessoryRow = rowLayout(accessory, 8);
  for (QWidget *widget : trailing)
    accessoryRow->addWidget(widget, 0, Qt::AlignVCenter);
  auto *body = new QWidget;
  auto *bodyColumn = columnLayout(body, 8, {16, 12, 16, 12});
  for (QWidget *widget : content)
    bodyColumn->addWidget(widget);
  auto *result = new ConsoleCard(title, accessory, body);
  result->setAccessibleName(title);
  // The fixed height keeps a card at its size hint; spare height goes to the stretch below the
  // last card.
  result->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return result;
}

QString ImportExportView::vehicleCountText() const {
  // Before the first answer, and after a failed load, the count is not known.
  if (!m_store->isVehicleListKnown()) return QStringLiteral("– Fahrzeuge");
  // A known but empty list reads "0 Fahrzeuge", unlike the dash for an unknown one.
  return countText(m_store->vehicles().size(), QStringLiteral("1 Fahrzeug"),
                   QStringLiteral(" Fahrzeuge"));
}

// Changes neither the store nor the export members, so it can run repeatedly. Code that changes an
// export flag or message has to call it, as those members have no change signal.
void ImportExportView::render() {
  const bool loading = m_store->isLoading();
  const bool empty = m_store->vehicles().isEmpty();
  if (m_header)
    m_header->setRefresh(TelmokarHeaderRefresh{QStringLiteral("Fahrzeugdaten aktualisieren"),
                                               loading, [this] { reloadVehicles(); }});
  const QString count = vehicleCountText();
  m_vehicleCount->setText(count);
  m_vehicleCount->setAccessibleName(count);
  // The import sheet gets the known plates when it opens. During a first load there would be none
  // to check against, while a reload with vehicles already listed does not block.
  setBlocked(m_vehicleImportButton,
             loading && empty ? std::optional<QString>(QStringLiteral(
                                    "Die Fahrzeuge werden geladen; danach lässt sich importieren."))
                              : std::nullopt);
  // While a new attempt is loading, the error of the last one does not count as a failure.
  const bool listFailed = !m_store->isVehicleListKnown() && !loading && m_store->errorMessage();
  // The order of the cases matters: an unknown list can be empty too, and has to read as failed or
  // loading, not as a fleet without vehicles.
  const std::optional<QString> notExportable =
      listFailed ? std::optional<QString>(QStringLiteral("Die Fahrzeuge konnten nicht geladen "
                                                         "werden: ") +
                                          *m_store->errorMessage())
      : !m_store->isVehicleListKnown()
          ? std::optional<QString>(QStringLiteral("Die Fahrzeuge werden geladen."))
      : empty ? std::optional<QString>(QStringLiteral("Keine Fahrzeuge zum Exportieren."))
              : std::nullopt;
  // A running export outranks the list's state, so signals from the export's own reload leave the
  // button blocked.
  setBlocked(m_vehicleExportButton,
             m_isExporting ? std::optional<QString>(QStringLiteral("Der Export läuft."))
                           : notExportable);
  // Drivers are fetched during the export itself, so no list state can block this button
  // beforehand.
  setBlocked(m_driverExportButton, m_isExportingDrivers
                                       ? std::optional<QString>(QStringLiteral("Der Export läuft."))
                                       : std::nullopt);
  m_vehicleSpinner->setVisible(m_isExporting);
  m_driverSpinner->setVisible(m_isExportingDrivers);
  // A failed list is why the export is off: the card says so on screen, not in a tooltip.
  if (listFailed && !m_exportMessage)
    showOutcome(m_vehicleOutcome, notExportable, true);
  else
    showOutcome(m_vehicleOutcome, m_exportMessage, m_exportFailed);
  showOutcome(m_driverOutcome, m_driverExportMessage, m_driverExportFailed);
}

void ImportExportView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. They do not reload; a show by the application does.
  if (!event->spontaneous()) reloadVehicles();
}

void ImportExportView::paintEvent(QPaintEvent *) {
  QPainter(this).fillRect(rect(), AppTheme::Colors::pageBackground().color());
}

// Nothing after the await touches the page, so no lifetime check is needed. The result reaches the
// widgets through the store's signals.
QCoro::Task<> ImportExportView::reloadVehicles() {
  co_await m_store->loadVehicles();
}

void ImportExportView::openVehicleImport() {
  // One sheet of either kind is open at a time. WA_DeleteOnClose deletes a closed sheet, which
  // nulls its QPointer and lets the next click through.
  if (m_vehicleImport || m_driverImport) return;
  QPointer<QObject> alive(&m_lifetime);
  m_vehicleImport = new VehicleCSVImportView(
      VehicleCSVImportView::knownPlates(*m_store),
      [this, alive]() -> QCoro::Task<> {
        // The callback holds its own `alive`, so it can be tested even when `this` no longer
        // points to a page.
        if (alive) co_await vehiclesImported();
      },
      m_network, this);
  m_vehicleImport->setFileDialogs(m_dialogs);
  m_vehicleImport->setAttribute(Qt::WA_DeleteOnClose);
  m_vehicleImport->open();
}

// Works like openVehicleImport(), but hands over no list of known entries, so it does not depend
// on loaded data.
void ImportExportView::openDriverImport() {
  if (m_vehicleImport || m_driverImport) return;
  QPointer<QObject> alive(&m_lifetime);
  m_driverImport = new DriverCSVImportView(
      [this, alive]() -> QCoro::Task<> {
        if (alive) co_await driversImported();
      },
      m_network, this);
  m_driverImport->setFileDialogs(m_dialogs);
  m_driverImport->setAttribute(Qt::WA_DeleteOnClose);
  m_driverImport->open();
}

// Reloads before it notifies, so the page's own store has been asked for the new vehicles by the
// time listeners react.
QCoro::Task<> ImportExportView::vehiclesImported() {
  QPointer<QObject> alive(&m_lifetime);
  co_await m_store->loadVehicles();
  if (!alive) co_return;
  AppNotifications::instance().post(notifications::kVehicleListDataChanged);
}

// The page keeps no driver list to reload, so the notification goes out at once.
QCoro::Task<> ImportExportView::driversImported() {
  AppNotifications::instance().post(notifications::kVehicleListDataChanged);
  co_return;
}

QCoro::Task<> ImportExportView::exportVehicles() {
  // The flag is set before the first await, so a second call during the run ends here and cannot
  // mix its outcome with the first.
  if (m_isExporting) co_return;
  QPointer<QObject> alive(&m_lifetime);
  m_exportMessage.reset();
  m_exportFailed = false;
  m_isExporting = true;
  render();
  co_await m_store->loadVehicles();
  if (!alive) co_return;
  // A list of its own: the store may load again while the file dialog is open, and count and CSV
  // still have to describe the same vehicles.
  const QList<Vehicle> vehicles = m_store->vehicles();
  if (vehicles.isEmpty()) {
    m_exportFailed = true;
    // A failed reload is no empty fleet.
    m_exportMessage = m_store->errorMessage()
                          ? QStringLiteral("Die Fahrzeuge konnten nicht geladen werden.")
                          : QStringLiteral("Keine Fahrzeuge zum Exportieren vorhanden.");
  } else {
    const std::optional<QString> path = chooseExportPath(
        m_dialogs.chooseSavePath, this, QStringLiteral("Speicherort für den Fahrzeugexport wählen"),
        QStringLiteral("TELMOKAR-Fahrzeuge-"));
    // The page may have been deleted while the chooser was open, so its life is checked again
    // before a member is used.
    if (!alive) co_return;
    // No path means cancelled: the message stays unset and the run does not count as failed.
    if (path) {
      const ExportLine line =
          writeExport(this, *path, vehicleCSVData(vehicles),
                      countText(vehicles.size(), QStringLiteral("1 Fahrzeug exportiert: "),
                                QStringLiteral(" Fahrzeuge exportiert: ")),
                      QStringLiteral("Fahrzeugexport gespeichert"));
      m_exportMessage = line.text;
      m_exportFailed = line.failed;
    }
  }
  // Reached after success, failure and cancelling alike; otherwise the button would stay blocked.
  m_isExporting = false;
  render();
}

QCoro::Task<> ImportExportView::exportDrivers() {
  if (m_isExportingDrivers) co_return;
  QPointer<QObject> alive(&m_lifetime);
  m_driverExportMessage.reset();
  m_driverExportFailed = false;
  m_isExportingDrivers = true;
  render();
  // m_lifetime goes along as the owner, and `ownerGone` reports that it went during the fetch. The
  // drivers live in this coroutine, not in a store.
  const DriverCSVExport::FetchResult fetched =
      co_await DriverCSVExport::fetchDrivers(m_network, &m_lifetime);
  if (fetched.ownerGone || !alive) co_return;
  // An absent list means the fetch failed, an empty one that there are no drivers; each gets its
  // own message.
  if (!fetched.drivers) {
    m_driverExportFailed = true;
    m_driverExportMessage = QStringLiteral("Die Fahrer konnten nicht geladen werden.");
  } else if (fetched.drivers->isEmpty()) {
    m_driverExportFailed = true;
    m_driverExportMessage = QStringLiteral("Keine Fahrer zum Exportieren vorhanden.");
  } else {
    const std::optional<QString> path = chooseExportPath(
        m_dialogs.chooseSavePath, this, QStringLiteral("Speicherort für den Fahrerexport wählen"),
        QStringLiteral("TELMOKAR-Fahrer-"));
    if (!alive) co_return;
    if (path) {
      const ExportLine line =
          writeExport(this, *path, DriverCSVExport::csvData(*fetched.drivers),
                      countText(fetched.drivers->size(), QStringLiteral("1 Fahrer exportiert: "),
                                QStringLiteral(" Fahrer exportiert: ")),
                      QStringLiteral("Fahrerexport gespeichert"));
      m_driverExportMessage = line.text;
      m_driverExportFailed = line.failed;
    }
  }
  m_isExportingDrivers = false;
  render();
}
