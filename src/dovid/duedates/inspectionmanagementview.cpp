/*
 * Builds the inspection file of the chosen vehicle and runs its actions: recording a completed
 * inspection, saving edits, and uploading, opening or deleting the report. The server work goes
 * through the store in coroutines, which hold a guard on lifetime() and check it after waiting,
 * before they touch the page again. Failures of the report actions end in reportFailure(); saved
 * edits, uploads and deletions end in reload(). The detail pane is made of plain widgets whose
 * buttons call these actions with a copy of the vehicle they were built for.
 */
#include "dovid/duedates/inspectionmanagementview.h"

#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/cards.h"
#include "designkit/cardsurface.h"
#include "designkit/knowncount.h"
#include "designkit/symbols.h"
#include "designkit/toast.h"
#include "dovid/common/authenticatedvehicleimage.h"
#include "dovid/duedates/inspectioncompletionview.h"
#include "dovid/duedates/inspectioneditview.h"
#include "dovid/duedates/inspectionrecording.h"
#include "dovid/duedates/pageparts.h"
#include "dovid/vehicledata/vehicledue.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "platform/privatetemp.h"

#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kReportFolder = QStringLiteral("TELMOKAR-Pruefberichte");

// The filter titles are added in the order that selectedFilter() relies on, so a new filter needs
// its title at the position of its enum value.
VehicleManagementPageLook inspectionPageLook() {
  VehicleManagementPageLook look;
  ManagementFrameTexts &texts = look.frame;
  texts.title = QStringLiteral("TÜV");
  texts.refreshHelp = QStringLiteral("TÜV-Daten aktualisieren");
  texts.editTitle = QStringLiteral("TÜV bearbeiten");
  texts.editHelp = QStringLiteral("TÜV-Daten bearbeiten");
  for (InspectionFilter filter : {InspectionFilter::all, InspectionFilter::dueSoon,
                                  InspectionFilter::overdue, InspectionFilter::missing})
    texts.filterTitles << inspectionFilterTitle(filter);
  texts.filterGroup = QStringLiteral("TÜV-Status");
  texts.filterHelp = QStringLiteral("Filtert Fahrzeuge nach TÜV-Status.");
  texts.headingMargins = QMargins(20, 18, 20, 12);
  look.loadingTitle = QStringLiteral("TÜV-Daten werden geladen …");
  look.errorTitle = QStringLiteral("TÜV nicht erreichbar");
  look.errorSymbol = QStringLiteral("checkmark.seal.fill");
  look.listName = QStringLiteral("Fahrzeuge");
  look.symbol = QStringLiteral("checkmark.seal.fill");
  look.tileColor = AppTheme::Colors::green();
  look.detailNamePrefix = QStringLiteral("TÜV-Akte von ");
  look.hiddenSelectionShowsFirst = true;
  look.reloadRestoresSelection = true;
  return look;
}

} // namespace

InspectionManagementView::InspectionManagementView(QWidget *parent)
    : InspectionManagementView(platform::DayClock(), parent) {}

InspectionManagementView::InspectionManagementView(const platform::DayClock &clock, QWidget *parent)
    : VehicleManagementPage(clock, inspectionPageLook(), parent) {
  // Drawn here because virtual calls reach this class's overrides, such as matchesFilter() and
  // makeDetail(), only after the base constructor has finished.
  render();
}

InspectionManagementView::~InspectionManagementView() = default;

bool InspectionManagementView::matchesFilter(const Vehicle &vehicle) const {
  return inspectionMatchesFilter(vehicle, selectedFilter(), clock());
}

// Rows take their tone from inspectionRowStatusColor(), the detail pane from
// inspectionStatusColor(), so a change to the grading has to consider both.
VehicleRowLook InspectionManagementView::rowLook(const Vehicle &vehicle) const {
  return VehicleRowLook{inspectionRowDetailText(vehicle, clock()),
                        toneColor(inspectionRowStatusColor(vehicle, clock()))};
}

VehicleManagementPage::ListMessage InspectionManagementView::emptyListMessage() const {
  return {QStringLiteral("Keine Fahrzeuge gefunden"),
          QStringLiteral("Passe die Suche oder den Filter an."), QStringLiteral("magnifyingglass")};
}

QString InspectionManagementView::countText() const {
  // The leading :: is needed because this method hides the free function of the same name. The
  // count covers the store's whole list, whatever the filter, and the known flag lets the text
  // tell a list not yet loaded from an empty fleet.
  return ::countText(knownCount(store().isVehicleListKnown(), store().vehicles().size())) +
         QStringLiteral(" Fahrzeuge im Fuhrpark");
}

// These are raw pointers into the detail pane, so they must be cleared whenever that pane is
// discarded. updateDetailActions() skips null ones but could not recognise a deleted widget.
void InspectionManagementView::forgetDetailParts() {
  m_reportButton = nullptr;
  m_reportMenu = nullptr;
  m_reportTitle.clear();
}

QWidget *InspectionManagementView::makeDetail(const Vehicle &vehicle) {
  // Computed once and shared by the badge, the status card and the due date card, so that the
  // three show the same tone.
  const ThemeColor statusColor = toneColor(inspectionStatusColor(vehicle, clock()));
  const QString statusIcon = inspectionStatusIcon(vehicle, clock());
  const QString statusTitle = inspectionStatusTitle(vehicle, clock());
  auto *photo = new AuthenticatedVehicleImage(vehicle.id, 150, 96, 18, statusIcon, 34);
  photo->setAccessibleName(QStringLiteral("Foto von ") + vehicle.name);
  const VehicleDetailContent content =
      vehicleDetailContent(vehicle, photo, statusTitle, statusIcon, statusColor);
  QVBoxLayout *column = content.column;
  QHBoxLayout *header = content.header;
  // The button's handler runs long after this call, when the reference parameter may no longer be
  // valid, so it captures a copy. It therefore acts on the vehicle as it was when the pane was
  // built.
  const Vehicle shown = vehicle;
  auto *done = new TelmokarButton(
      QStringLiteral("TÜV durchgeführt"), QStringLiteral("checkmark.seal.fill"),
      TelmokarButton::Kind::primary, [this, shown] { completeInspectionOf(shown); });
  done->setToolTip(QStringLiteral("Durchgeführte Hauptuntersuchung eintragen"));
  done->setAccessibleName(QStringLiteral("TÜV durchgeführt"));
  header->addWidget(done);
  header->addWidget(statusBadge(inspectionBadgeText(vehicle, clock()), statusColor));

  // Cards
  auto *grid = new AdaptiveCardGrid(230, 16);
  grid->addCard(paneDetailCard(QStringLiteral("Status"), statusTitle,
                               inspectionAdvice(vehicle, clock()), statusIcon, statusColor));
  grid->addCard(paneDetailCard(QStringLiteral("Nächste Hauptuntersuchung"),
                               vehicle.tuvDueDate ? formatAPIDateGerman(*vehicle.tuvDueDate)
                                                  : QStringLiteral("Termin nicht hinterlegt"),
                               inspectionDueDetail(vehicle, clock()),
                               QStringLiteral("calendar.badge.clock"), statusColor));
  const bool hasAppointment = vehicle.tuvAppointmentDate.has_value();
  grid->addCard(paneDetailCard(QStringLiteral("Vereinbarter Prüftermin"),
                               hasAppointment ? formatAPIDateGerman(*vehicle.tuvAppointmentDate)
                                              : QStringLiteral("Kein Termin vereinbart"),
                               hasAppointment ? QStringLiteral("Termin für die Hauptuntersuchung")
                                              : QStringLiteral("Prüftermin noch vereinbaren"),
                               hasAppointment ? QStringLiteral("calendar.badge.checkmark")
                                              : QStringLiteral("calendar.badge.exclamationmark"),
                               toneColor(hasAppointment ? StatusTone::blue : StatusTone::orange)));
  // The tone tells only whether a date is stored: an inspection of many years ago is green too.
  // How urgent the next one is shows in the status colour.
  grid->addCard(paneDetailCard(
      QStringLiteral("Letzte Prüfung"),
      vehicle.inspectionDate ? formatAPIDateGerman(*vehicle.inspectionDate)
                             : QStringLiteral("Nicht hinterlegt"),
      QStringLiteral("Datum der letzten Hauptuntersuchung"),
      QStringLiteral("calendar.badge.checkmark"),
      toneColor(vehicle.inspectionDate ? StatusTone::green : StatusTone::secondary)));
  // Three cases: no stored value stays "Nicht hinterlegt", a stored 0 becomes "Nicht erfasst", and
  // 84500 becomes "84.500 km" under a German default locale.
  QString mileage = QStringLiteral("Nicht hinterlegt");
  if (vehicle.inspectionMileage)
    mileage =
        *vehicle.inspectionMileage > 0
            ? QLocale().toString(qlonglong(*vehicle.inspectionMileage)) + QStringLiteral(" km")
            : QStringLiteral("Nicht erfasst");
  // value_or(0) gives a missing mileage and a stored 0 the same muted tone, although their texts
  // differ.
  grid->addCard(
      paneDetailCard(QStringLiteral("Kilometerstand beim TÜV"), mileage,
                     QStringLiteral("Stand der letzten Hauptuntersuchung"),
                     QStringLiteral("gauge.with.dots.needle.50percent"),
                     toneColor(vehicle.inspectionMileage.value_or(0) > 0 ? StatusTone::blue
                                                                         : StatusTone::secondary)));
  grid->addCard(paneDetailCard(QStringLiteral("Aktueller Kilometerstand"), vehicle.mileageText(),
                               QStringLiteral("Aktueller Fahrzeugstand"),
                               QStringLiteral("gauge.with.dots.needle.67percent"),
                               toneColor(StatusTone::blue)));
  grid->addCard(
      new TelmokarHoverCard(toneColor(StatusTone::cyan), 180, 20, 18, makeReportCard(vehicle)));
  column->addWidget(grid);

  // Explanation
  const PaneSection explanation =
      paneSection(QStringLiteral("TÜV-Akte"), QStringLiteral("checkmark.seal.fill"), 16);
  QVBoxLayout *explanationColumn = explanation.column;
  explanationColumn->addWidget(toneLabel(
      vehicle.tuvDueDate
          ? QStringLiteral("Die Hauptuntersuchung wird automatisch anhand des hinterlegten "
                           "Termins überwacht.")
          : QStringLiteral("Für dieses Fahrzeug ist noch kein TÜV-Termin hinterlegt."),
      AppTheme::Typography::body(), AppTheme::Colors::textSecondary(), true));
  explanationColumn->addWidget(labelWithSymbol(
      QStringLiteral("Prüfdatum, Kilometerstand und nächster TÜV-Termin können über "
                     "„Bearbeiten“ aktualisiert werden."),
      QStringLiteral("info.circle.fill"), AppTheme::Typography::callout(),
      AppTheme::Colors::textSecondary()));
  column->addWidget(appCard(explanation.widget, 20, 18, false));
  column->addStretch(1);
  return content.widget;
}

// Besides returning the card, this sets m_reportButton, m_reportTitle and, with a report,
// m_reportMenu. Without a report the menu pointer is left as it was, so forgetDetailParts() has to
// run before a new pane is built. A path of nothing but spaces counts as no report.
QWidget *InspectionManagementView::makeReportCard(const Vehicle &vehicle) {
  const bool hasReport =
      vehicle.inspectionReportPath && !vehicle.inspectionReportPath->trimmed().isEmpty();
  const ThemeColor cyan = toneColor(StatusTone::cyan);
  auto *card = new QWidget;
  auto *row = rowLayout(card, 12);
  auto *tile = new AppIconTile(QStringLiteral("doc.text.fill"), cyan, 46, 13);
  row->addWidget(tile);
  row->addWidget(new DotView(hasReport ? AppTheme::Colors::green() : cyan, 9), 0, Qt::AlignBottom);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(6);
  texts->addWidget(toneLabel(QStringLiteral("Prüfbericht"), AppTheme::Typography::caption(),
                             AppTheme::Colors::textSecondary()));
  m_reportTitle = hasReport ? QStringLiteral("Prüfbericht vorhanden")
                            : QStringLiteral("Kein Prüfbericht hinterlegt");
  texts->addWidget(toneLabel(m_reportTitle, AppTheme::Typography::headline(),
                             AppTheme::Colors::textPrimary(), true));
  texts->addWidget(toneLabel(hasReport ? QStringLiteral("PDF oder Scan der Hauptuntersuchung")
                                       : QStringLiteral("PDF, JPEG oder PNG auswählen"),
                             AppTheme::Typography::caption(), AppTheme::Colors::textSecondary(),
                             true));
  row->addLayout(texts, 1);
  const Vehicle shown = vehicle;
  if (hasReport) {
    m_reportButton =
        new TelmokarButton(QStringLiteral("Öffnen"), QStringLiteral("arrow.up.right.square"),
                           TelmokarButton::Kind::secondary, [this, shown] { openReport(shown); });
    m_reportButton->setAccessibleName(QStringLiteral("Prüfbericht öffnen"));
    row->addWidget(m_reportButton);
    m_reportMenu = new QToolButton;
    m_reportMenu->setAutoRaise(true);
    // The button has no action of its own, so a plain click has to open the menu.
    m_reportMenu->setPopupMode(QToolButton::InstantPopup);
    m_reportMenu->setIcon(Symbols::icon(QStringLiteral("ellipsis.circle"),
                                        AppTheme::Colors::textSecondary().color(), 18));
    m_reportMenu->setAccessibleName(QStringLiteral("Weitere Aktionen für den Prüfbericht"));
    m_reportMenu->setToolTip(QStringLiteral("Weitere Aktionen für den Prüfbericht"));
    // QToolButton::setMenu() does not take ownership; the parent given here is what deletes the
    // menu along with the button.
    auto *menu = new QMenu(m_reportMenu);
    menu->addAction(Symbols::icon(QStringLiteral("arrow.triangle.2.circlepath"),
                                  AppTheme::Colors::textPrimary().color()),
                    QStringLiteral("Prüfbericht ersetzen"), this,
                    [this, shown] { pickAndUploadReport(shown); });
    menu->addSeparator();
    menu->addAction(Symbols::icon(QStringLiteral("trash"), AppTheme::Colors::red().color()),
                    QStringLiteral("Prüfbericht löschen"), this,
                    [this, shown] { askToDeleteReport(shown); });
    m_reportMenu->setMenu(menu);
    row->addWidget(m_reportMenu);
  } else {
    // The same member holds "Öffnen" or the file choice, so updateDetailActions() can lock either
    // one without knowing which is shown.
    m_reportButton = new TelmokarButton(QStringLiteral("Prüfbericht auswählen"),
                                        QStringLiteral("plus"), TelmokarButton::Kind::primary,
                                        [this, shown] { pickAndUploadReport(shown); });
    row->addWidget(m_reportButton);
  }
  card->setAccessibleName(m_reportTitle);
  return card;
}

// Locks the report controls while the store loads and gives the reason. Once loading ends, busy is
// a null string, which clears the description and the button's tooltip again. The menu button
// keeps its fixed tooltip, so only its description changes.
void InspectionManagementView::updateDetailActions() {
  const bool loading = store().isLoading();
  const QString busy =
      loading ? QStringLiteral("Die Fahrzeugdaten werden gerade geladen.") : QString();
  if (m_reportButton) {
    m_reportButton->setEnabled(!loading);
    m_reportButton->setAccessibleDescription(busy);
    m_reportButton->setToolTip(busy);
  }
  if (m_reportMenu) {
    m_reportMenu->setEnabled(!loading);
    m_reportMenu->setAccessibleDescription(busy);
  }
}

VehicleDraftSheet *InspectionManagementView::makeEditSheet(const Vehicle &vehicle, EditSave save) {
  return new InspectionEditView(vehicle, std::move(save), clock(), this);
}

// No coroutine itself: it passes on the task of saveInspectionEdit(), whose result tells the
// caller whether the edit was saved.
QCoro::Task<bool> InspectionManagementView::saveEdit(Vehicle vehicle, VehicleUpdateDraft draft) {
  return saveInspectionEdit(std::move(vehicle), std::move(draft));
}

void InspectionManagementView::completeInspectionOf(const Vehicle &vehicle) {
  // One sheet at a time. The sheet deletes itself on closing, which empties the QPointer and lets
  // the next call through.
  if (m_completionSheet) return;
  QPointer<InspectionManagementView> self(this);
  const Vehicle done = vehicle;
  auto *sheet = new InspectionCompletionView(
      done,
      [self, done](TUVCompletionInput input) -> QCoro::Task<TUVCompletionResult> {
        // The sheet's handler returns a task instead of being a coroutine, so no waiting coroutine
        // depends on its captures. If the page is gone, the inner lambda, which captures nothing
        // for the same reason, supplies a task that reports failure.
        if (!self)
          return []() -> QCoro::Task<TUVCompletionResult> {
            co_return TUVCompletionResult::failed();
          }();
        return self->completeInspection(done, std::move(input));
      },
      clock(), this);
  // The sheet uses the page's chooser, so one set by setReportChooser() applies there as well.
  sheet->setReportChooser(m_chooser);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  m_completionSheet = sheet;
  sheet->open();
}

QCoro::Task<bool> InspectionManagementView::saveInspectionEdit(Vehicle vehicle,
                                                               VehicleUpdateDraft draft) {
  QPointer<QObject> alive(lifetime());
  QCoro::Task<bool> update = store().updateVehicle(vehicle.id, draft.requestBody());
  const bool saved = co_await std::move(update);
  // The result of the update is returned even if the page has gone meanwhile; only the reload is
  // dropped then. The reload does not affect the result either: once the store has saved, the
  // answer stays true.
  if (!alive || !saved) co_return saved;
  QCoro::Task<> again = reload();
  co_await std::move(again);
  co_return saved;
}

QCoro::Task<TUVCompletionResult>
InspectionManagementView::completeInspection(Vehicle vehicle, TUVCompletionInput input) {
  // The callback may capture a bare this because recordInspection() checks the lifetime() guard
  // right before calling it. It redraws from the store without a reload(), and the selection is
  // brought in line first so that render() draws the right vehicle.
  return recordInspection(store(), lifetime(), this, vehicle.id, std::move(input), [this] {
    syncSelection();
    render();
  });
}

void InspectionManagementView::reportFailure() {
  // The page lists vehicles while a report card is shown, so the store's message would stay
  // unseen there: it goes out as a toast as well.
  if (const auto message = store().errorMessage())
    postAppToast(this, *message, AppToastStyle::error);
}

void InspectionManagementView::pickAndUploadReport(const Vehicle &vehicle) {
  QPointer<QObject> alive(lifetime());
  // The guard is taken before the chooser runs, because the page may be destroyed while a file
  // dialog is open. An unset chooser counts as a cancelled choice, and cancelling ends without a
  // message.
  const std::optional<QString> path = m_chooser ? m_chooser(this) : std::nullopt;
  if (!alive || !path) return;
  auto checked = readInspectionReportFile(*path, ReportCheckOrder::readBeforeType);
  // The check yields either an error text for the user or the file that was read; only the latter
  // goes on to the upload.
  if (auto *message = std::get_if<QString>(&checked)) {
    store().setErrorMessage(*message);
    reportFailure();
    return;
  }
  const TUVInspectionReportFile file = std::get<TUVInspectionReportFile>(std::move(checked));
  // The task is dropped on purpose of its type: a QCoro coroutine starts at once and runs on
  // without being awaited, so this returns while the upload is still under way.
  uploadReport(vehicle, file.data, file.mimeType);
}

QCoro::Task<> InspectionManagementView::uploadReport(Vehicle vehicle, QByteArray bytes,
                                                     QString mediaType) {
  QPointer<QObject> alive(lifetime());
  QCoro::Task<bool> upload = store().uploadLegacyInspectionReport(vehicle.id, bytes, mediaType);
  const bool uploaded = co_await std::move(upload);
  if (!alive) co_return;
  if (!uploaded) {
    reportFailure();
    co_return;
  }
  // The card still shows the state from before the upload; the reload brings the vehicle's new
  // data to the page.
  QCoro::Task<> again = reload();
  co_await std::move(again);
}

QCoro::Task<> InspectionManagementView::openReport(Vehicle vehicle) {
  QPointer<QObject> alive(lifetime());
  QCoro::Task<std::optional<QByteArray>> download =
      store().downloadLegacyInspectionReport(vehicle.id);
  const std::optional<QByteArray> data = co_await std::move(download);
  if (!alive) co_return;
  if (!data) {
    reportFailure();
    co_return;
  }
  // Only our own name goes into the path: the vehicle id and one of four extensions.
  const QString folder = platform::privateTempFolder(kReportFolder);
  // Vehicle 12 with the extension pdf gives "Pruefbericht-12.pdf". The name is fixed for each
  // vehicle and extension, so opening a report again replaces the earlier copy instead of adding
  // another.
  const QString path = folder + QStringLiteral("/Pruefbericht-") + QString::number(vehicle.id) +
                       QLatin1Char('.') + reportFileExtension(vehicle);
  // With an empty folder the path above would start at the file system root, so this test has to
  // come before any writing. mkpath() also succeeds if the folder already exists.
  bool written = !folder.isEmpty() && QDir().mkpath(folder);
  if (written) {
    // QSaveFile writes to a temporary file and puts it in place only on commit(). The chain
    // reaches commit() only after every byte was written, so a short write leaves an earlier copy
    // untouched and never hands a partial report to the viewer.
    QSaveFile file(path);
    written = file.open(QIODevice::WriteOnly) && file.write(*data) == data->size() && file.commit();
  }
  if (!written) {
    // The download itself succeeded, so the store has no message for this case and needs one
    // before reportFailure().
    store().setErrorMessage(QStringLiteral("Der Prüfbericht konnte nicht geöffnet werden."));
    reportFailure();
    co_return;
  }
  const QUrl url = QUrl::fromLocalFile(path);
  // The file is left on disk afterwards, because the viewer may read it only after this coroutine
  // has ended.
  if (m_openFile)
    m_openFile(url);
  else
    QDesktopServices::openUrl(url);
}

void InspectionManagementView::askToDeleteReport(const Vehicle &vehicle) {
  if (m_deleteConfirmation) return;
  // The box is opened without blocking, so the vehicle is kept here until the user answers.
  m_vehicleForReportDeletion = vehicle;
  auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Prüfbericht löschen?"),
                              QStringLiteral("Der hinterlegte Prüfbericht wird dauerhaft vom NAS "
                                             "entfernt."),
                              QMessageBox::NoButton, this);
  box->setAccessibleName(QStringLiteral("Prüfbericht löschen?"));
  QPushButton *remove =
      box->addButton(QStringLiteral("Prüfbericht löschen"), QMessageBox::DestructiveRole);
  remove->setAccessibleName(QStringLiteral("Prüfbericht löschen"));
  QPushButton *cancel = box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
  cancel->setAccessibleName(QStringLiteral("Abbrechen"));
  // Enter and Escape both lead to "Abbrechen", so a report is deleted only by choosing that button
  // deliberately.
  box->setDefaultButton(cancel);
  box->setEscapeButton(cancel);
  box->setAttribute(Qt::WA_DeleteOnClose);
  connect(box, &QMessageBox::buttonClicked, this, [this, remove](QAbstractButton *button) {
    if (button == remove)
      deleteReport();
    else
      m_vehicleForReportDeletion.reset();
  });
  // Covers the ways of closing the box that click no button. After a confirmed deletion it does no
  // harm, because QMessageBox emits buttonClicked before finished and deleteReport() has taken its
  // copy by then.
  connect(box, &QDialog::finished, this, [this] { m_vehicleForReportDeletion.reset(); });
  m_deleteConfirmation = box;
  box->open();
}

// Does nothing unless a deletion is pending. The pending vehicle is cleared before the request
// starts, so a second call cannot send it twice.
void InspectionManagementView::deleteReport() {
  if (!m_vehicleForReportDeletion) return;
  const Vehicle vehicle = *m_vehicleForReportDeletion;
  m_vehicleForReportDeletion.reset();
  QPointer<QObject> alive(lifetime());
  // The coroutine outlives this function and with it the lambda object, so captures would dangle
  // after the first wait. Parameters are copied into the coroutine's own frame instead. The bare
  // page pointer is used after the wait only if the guard still holds.
  auto run = [](InspectionManagementView *page, QPointer<QObject> alive,
                qint64 id) -> QCoro::Task<> {
    QCoro::Task<bool> remove = page->store().deleteLegacyInspectionReport(id);
    const bool removed = co_await std::move(remove);
    if (!alive) co_return;
    if (!removed) {
      page->reportFailure();
      co_return;
    }
    QCoro::Task<> again = page->reload();
    co_await std::move(again);
  };
  run(this, alive, vehicle.id);
}
