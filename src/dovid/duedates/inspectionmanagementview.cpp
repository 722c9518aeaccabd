#include "dovid/duedates/inspectionmanagementview.h"

#include "designkit/buttons.h"
#include "designkit/cards.h"
#include "designkit/cardsurface.h"
#include "designkit/emptystate.h"
#include "designkit/licenseplate.h"
#include "designkit/symbols.h"
#include "designkit/toast.h"
#include "dovid/common/authenticatedvehicleimage.h"
#include "dovid/duedates/inspectioncompletionview.h"
#include "dovid/duedates/inspectioneditview.h"
#include "dovid/duedates/pageparts.h"
#include "dovid/vehicledata/vehicledue.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "platform/privatetemp.h"

#include <QDesktopServices>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kReportFolder = QStringLiteral("TELMOKAR-Pruefberichte");

} // namespace

InspectionManagementView::InspectionManagementView(QWidget *parent)
    : InspectionManagementView(platform::DayClock(), parent) {}

InspectionManagementView::InspectionManagementView(const platform::DayClock &clock, QWidget *parent)
    : QWidget(parent), m_store(std::make_unique<VehicleStore>()), m_clock(clock) {
  setWindowTitle(QStringLiteral("TÜV"));
  ManagementFrameTexts texts;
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
  const ManagementFrame frame = managementFrame(
      this, texts, [this] { reload(); }, [this] { editSelectedVehicle(); },
      [this](int index) { selectFilter(InspectionFilter(index)); }, &m_chips);
  m_searchField = frame.searchField;
  m_refreshAction = frame.refreshAction;
  m_editAction = frame.editAction;
  m_count = frame.count;
  m_listColumn = frame.listColumn;
  m_detailColumn = frame.detailColumn;

  connect(m_searchField, &QLineEdit::textChanged, this, &InspectionManagementView::setSearchText);
  for (auto signal : {&VehicleStore::vehiclesChanged, &VehicleStore::isLoadingChanged,
                      &VehicleStore::errorMessageChanged})
    connect(m_store.get(), signal, this, &InspectionManagementView::render);
  render();
}

InspectionManagementView::~InspectionManagementView() = default;

void InspectionManagementView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (m_loadedOnce) return;
  m_loadedOnce = true;
  reload();
}

QList<Vehicle> InspectionManagementView::filteredVehicles() const {
  QList<Vehicle> shown;
  for (const Vehicle &vehicle : m_store->vehicles())
    if (vehicleMatchesSearch(vehicle, m_searchText) &&
        inspectionMatchesFilter(vehicle, m_filter, m_clock))
      shown << vehicle;
  return shown;
}

std::optional<Vehicle> InspectionManagementView::selectedVehicle() const {
  const QList<Vehicle> shown = filteredVehicles();
  if (shown.isEmpty()) return std::nullopt;
  if (m_selectedVehicleID)
    for (const Vehicle &vehicle : shown)
      if (vehicle.id == *m_selectedVehicleID) return vehicle;
  return shown.first();
}

void InspectionManagementView::setSearchText(const QString &text) {
  if (m_searchText == text) return;
  m_searchText = text;
  if (m_searchField->text() != text) m_searchField->setText(text);
  syncSelection();
  render();
}

void InspectionManagementView::selectFilter(InspectionFilter filter) {
  m_filter = filter;
  syncSelection();
  render();
}

void InspectionManagementView::selectVehicle(qint64 vehicleID) {
  m_selectedVehicleID = vehicleID;
  render();
}

void InspectionManagementView::syncSelection() {
  const QList<Vehicle> shown = filteredVehicles();
  if (m_selectedVehicleID)
    for (const Vehicle &vehicle : shown)
      if (vehicle.id == *m_selectedVehicleID) return;
  m_selectedVehicleID = shown.isEmpty() ? std::nullopt : std::optional<qint64>(shown.first().id);
}

QCoro::Task<> InspectionManagementView::reload() {
  QPointer<QObject> alive(&m_lifetime);
  const std::optional<qint64> remembered = m_selectedVehicleID;
  QCoro::Task<> load = m_store->loadVehicles();
  co_await std::move(load);
  if (!alive) co_return;
  m_selectedVehicleID = remembered;
  syncSelection();
  render();
}

QString InspectionManagementView::countText() const {
  return QString::number(m_store->vehicles().size()) + QStringLiteral(" Fahrzeuge im Fuhrpark");
}

void InspectionManagementView::render() {
  m_count->setText(countText());
  for (qsizetype i = 0; i < m_chips.size(); ++i)
    m_chips[i]->setSelected(int(i) == int(m_filter));
  renderList();
  renderDetail();
  updateActions();
}

void InspectionManagementView::renderList() {
  if (m_listContent) {
    m_listColumn->removeWidget(m_listContent);
    m_listContent->deleteLater();
  }
  m_rows.clear();
  const bool empty = m_store->vehicles().isEmpty();
  const QList<Vehicle> shown = filteredVehicles();
  const std::optional<Vehicle> selected = selectedVehicle();
  if (m_store->isLoading() && empty) {
    m_listState = QStringLiteral("loading");
    m_listStateTitle = QStringLiteral("TÜV-Daten werden geladen …");
    m_listContent = listLoadingView(m_listStateTitle);
  } else if (m_store->errorMessage() && empty) {
    m_listState = QStringLiteral("error");
    m_listStateTitle = QStringLiteral("TÜV nicht erreichbar");
    m_listContent = new TelmokarEmptyState(m_listStateTitle, *m_store->errorMessage(),
                                           QStringLiteral("checkmark.seal.fill"));
  } else if (!shown.isEmpty()) {
    m_listState = QStringLiteral("list");
    m_listStateTitle.clear();
    m_listContent = vehicleSelectionList(
        QStringLiteral("Fahrzeuge"), shown,
        selected ? std::optional<qint64>(selected->id) : std::nullopt,
        QStringLiteral("checkmark.seal.fill"), AppTheme::Colors::green(),
        [this](const Vehicle &vehicle) {
          return VehicleRowLook{inspectionRowDetailText(vehicle, m_clock),
                                toneColor(inspectionRowStatusColor(vehicle, m_clock))};
        },
        [this](qint64 id) { selectVehicle(id); }, &m_rows);
  } else {
    m_listState = QStringLiteral("empty");
    m_listStateTitle = QStringLiteral("Keine Fahrzeuge gefunden");
    m_listContent = new TelmokarEmptyState(m_listStateTitle,
                                           QStringLiteral("Passe die Suche oder den Filter an."),
                                           QStringLiteral("magnifyingglass"));
  }
  m_listColumn->addWidget(m_listContent, 1);
}

void InspectionManagementView::renderDetail() {
  const std::optional<Vehicle> vehicle = selectedVehicle();
  // An unchanged vehicle keeps its pane (and its photo); only the busy state follows.
  if (m_detailBuilt && vehicle == m_detailVehicle) return;
  m_detailBuilt = true;
  m_detailVehicle = vehicle;
  if (m_detail) {
    m_detailColumn->removeWidget(m_detail);
    m_detail->deleteLater();
  }
  m_reportButton = nullptr;
  m_reportMenu = nullptr;
  m_reportTitle.clear();
  if (!vehicle) {
    m_detail = new TelmokarEmptyState(QStringLiteral("Kein Fahrzeug ausgewählt"),
                                      QStringLiteral("Wähle links ein Fahrzeug aus."),
                                      QStringLiteral("checkmark.seal.fill"));
  } else {
    m_detail = detailScroll(QStringLiteral("TÜV-Akte von ") + vehicle->name, makeDetail(*vehicle));
  }
  m_detailColumn->addWidget(m_detail, 1);
}

QWidget *InspectionManagementView::makeDetail(const Vehicle &vehicle) {
  const ThemeColor statusColor = toneColor(inspectionStatusColor(vehicle, m_clock));
  const QString statusIcon = inspectionStatusIcon(vehicle, m_clock);
  const QString statusTitle = inspectionStatusTitle(vehicle, m_clock);
  auto *content = new QWidget;
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(28, 28, 28, 28);
  column->setSpacing(24);

  // Header row
  auto *header = new QHBoxLayout;
  header->setSpacing(20);
  auto *photo = new AuthenticatedVehicleImage(vehicle.id, 150, 96, 18, statusIcon, 34);
  photo->setAccessibleName(QStringLiteral("Foto von ") + vehicle.name);
  header->addWidget(photo);
  auto *titles = new QVBoxLayout;
  titles->setSpacing(5);
  titles->addWidget(toneLabel(vehicle.name, AppTheme::systemFont(30, QFont::DemiBold),
                              AppTheme::Colors::textPrimary()));
  if (!vehicle.licensePlate.isEmpty())
    titles->addWidget(
        new TelmokarLicensePlate(vehicle.licensePlate, TelmokarLicensePlate::Style::standard), 0,
        Qt::AlignLeft);
  else
    titles->addWidget(toneLabel(QStringLiteral("Ohne Kennzeichen"),
                                AppTheme::textStyle(TextStyle::title3),
                                AppTheme::Colors::textSecondary()));
  QFont statusFont = AppTheme::Typography::caption();
  statusFont.setWeight(QFont::Medium);
  titles->addWidget(labelWithSymbol(statusTitle, statusIcon, statusFont, statusColor));
  header->addLayout(titles);
  header->addStretch(1);
  const Vehicle shown = vehicle;
  auto *done = new TelmokarButton(
      QStringLiteral("TÜV durchgeführt"), QStringLiteral("checkmark.seal.fill"),
      TelmokarButton::Kind::primary, [this, shown] { completeInspectionOf(shown); });
  done->setToolTip(QStringLiteral("Durchgeführte Hauptuntersuchung eintragen"));
  done->setAccessibleName(QStringLiteral("TÜV durchgeführt"));
  header->addWidget(done);
  header->addWidget(statusBadge(inspectionBadgeText(vehicle, m_clock), statusColor));
  column->addLayout(header);

  // Cards
  auto *grid = new AdaptiveCardGrid(230, 16);
  grid->addCard(paneDetailCard(QStringLiteral("Status"), statusTitle,
                               inspectionAdvice(vehicle, m_clock), statusIcon, statusColor));
  grid->addCard(paneDetailCard(QStringLiteral("Nächste Hauptuntersuchung"),
                               vehicle.tuvDueDate ? formatAPIDateGerman(*vehicle.tuvDueDate)
                                                  : QStringLiteral("Termin nicht hinterlegt"),
                               inspectionDueDetail(vehicle, m_clock),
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
  grid->addCard(paneDetailCard(
      QStringLiteral("Letzte Prüfung"),
      vehicle.inspectionDate ? formatAPIDateGerman(*vehicle.inspectionDate)
                             : QStringLiteral("Nicht hinterlegt"),
      QStringLiteral("Datum der letzten Hauptuntersuchung"),
      QStringLiteral("calendar.badge.checkmark"),
      toneColor(vehicle.inspectionDate ? StatusTone::green : StatusTone::secondary)));
  QString mileage = QStringLiteral("Nicht hinterlegt");
  if (vehicle.inspectionMileage)
    mileage =
        *vehicle.inspectionMileage > 0
            ? QLocale().toString(qlonglong(*vehicle.inspectionMileage)) + QStringLiteral(" km")
            : QStringLiteral("Nicht erfasst");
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
  auto *explanation = new QWidget;
  auto *explanationColumn = new QVBoxLayout(explanation);
  explanationColumn->setContentsMargins(0, 0, 0, 0);
  explanationColumn->setSpacing(16);
  explanationColumn->addWidget(
      labelWithSymbol(QStringLiteral("TÜV-Akte"), QStringLiteral("checkmark.seal.fill"),
                      AppTheme::Typography::headline(), AppTheme::Colors::textPrimary()));
  explanationColumn->addWidget(paneRule(QFrame::HLine));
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
  column->addWidget(appCard(explanation, 20, 18, false));
  column->addStretch(1);
  return content;
}

QWidget *InspectionManagementView::makeReportCard(const Vehicle &vehicle) {
  const bool hasReport =
      vehicle.inspectionReportPath && !vehicle.inspectionReportPath->trimmed().isEmpty();
  const ThemeColor cyan = toneColor(StatusTone::cyan);
  auto *card = new QWidget;
  auto *row = new QHBoxLayout(card);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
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
    m_reportMenu->setPopupMode(QToolButton::InstantPopup);
    m_reportMenu->setIcon(Symbols::icon(QStringLiteral("ellipsis.circle"),
                                        AppTheme::Colors::textSecondary().color(), 18));
    m_reportMenu->setAccessibleName(QStringLiteral("Weitere Aktionen für den Prüfbericht"));
    m_reportMenu->setToolTip(QStringLiteral("Weitere Aktionen für den Prüfbericht"));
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
    m_reportButton = new TelmokarButton(QStringLiteral("Prüfbericht auswählen"),
                                        QStringLiteral("plus"), TelmokarButton::Kind::primary,
                                        [this, shown] { pickAndUploadReport(shown); });
    row->addWidget(m_reportButton);
  }
  card->setAccessibleName(m_reportTitle);
  return card;
}

void InspectionManagementView::updateActions() {
  const bool loading = m_store->isLoading();
  m_refreshAction->setDisabledState(loading);
  m_editAction->setDisabledState(!selectedVehicle());
  m_editAction->setToolTip(selectedVehicle() ? QStringLiteral("TÜV-Daten bearbeiten")
                                             : QStringLiteral("Kein Fahrzeug ausgewählt."));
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

void InspectionManagementView::editSelectedVehicle() {
  const std::optional<Vehicle> vehicle = selectedVehicle();
  if (!vehicle || m_editSheet) return;
  QPointer<InspectionManagementView> self(this);
  const Vehicle edited = *vehicle;
  auto *sheet = new InspectionEditView(
      edited,
      [self, edited](VehicleUpdateDraft draft) -> QCoro::Task<bool> {
        if (!self) return []() -> QCoro::Task<bool> { co_return false; }();
        return self->saveInspectionEdit(edited, std::move(draft));
      },
      m_clock, this);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  m_editSheet = sheet;
  sheet->open();
}

void InspectionManagementView::completeInspectionOf(const Vehicle &vehicle) {
  if (m_completionSheet) return;
  QPointer<InspectionManagementView> self(this);
  const Vehicle done = vehicle;
  auto *sheet = new InspectionCompletionView(
      done,
      [self, done](TUVCompletionInput input) -> QCoro::Task<TUVCompletionResult> {
        if (!self)
          return []() -> QCoro::Task<TUVCompletionResult> {
            co_return TUVCompletionResult::failed();
          }();
        return self->completeInspection(done, std::move(input));
      },
      m_clock, this);
  sheet->setReportChooser(m_chooser);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  m_completionSheet = sheet;
  sheet->open();
}

QCoro::Task<bool> InspectionManagementView::saveInspectionEdit(Vehicle vehicle,
                                                               VehicleUpdateDraft draft) {
  QPointer<QObject> alive(&m_lifetime);
  QCoro::Task<bool> update = m_store->updateVehicle(vehicle.id, draft.requestBody());
  const bool saved = co_await std::move(update);
  if (!alive || !saved) co_return saved;
  QCoro::Task<> again = reload();
  co_await std::move(again);
  co_return saved;
}

QCoro::Task<TUVCompletionResult>
InspectionManagementView::completeInspection(Vehicle vehicle, TUVCompletionInput input) {
  QPointer<QObject> alive(&m_lifetime);
  ServiceEntryDraft draft;
  draft.serviceDate = input.inspectionDate;
  draft.mileage = input.inspectionMileage;
  draft.serviceType = QStringLiteral("TÜV / HU");
  draft.nextServiceDate = input.nextDueDate;
  QCoro::Task<std::optional<qint64>> create =
      m_store->createServiceRecord(vehicle.id, draft.jsonBody());
  const std::optional<qint64> recordID = co_await std::move(create);
  if (!alive) co_return TUVCompletionResult::failed();
  if (!recordID) co_return TUVCompletionResult::failed(m_store->serviceSaveErrorMessage());
  syncSelection();
  render();
  if (!input.inspectionReport) co_return TUVCompletionResult::saved();
  const TUVInspectionReportFile report = *input.inspectionReport;
  QCoro::Task<bool> upload = m_store->uploadServiceInspectionReport(
      *recordID, vehicle.id, report.data, report.fileName, report.mimeType);
  const bool uploaded = co_await std::move(upload);
  if (uploaded) co_return TUVCompletionResult::saved();
  postAppToast(QStringLiteral("TÜV/HU wurde gespeichert, der Prüfbericht konnte nicht hochgeladen "
                              "werden."),
               AppToastStyle::error);
  co_return TUVCompletionResult::savedReportUploadFailed();
}

void InspectionManagementView::reportFailure() {
  // The page lists vehicles while a report card is shown, so the store's message would stay
  // unseen there: it goes out as a toast as well.
  if (const auto message = m_store->errorMessage()) postAppToast(*message, AppToastStyle::error);
}

void InspectionManagementView::pickAndUploadReport(const Vehicle &vehicle) {
  QPointer<QObject> alive(&m_lifetime);
  const std::optional<QString> path = m_chooser ? m_chooser(this) : std::nullopt;
  if (!alive || !path) return;
  auto checked = readInspectionReportFile(*path, ReportCheckOrder::readBeforeType);
  if (auto *message = std::get_if<QString>(&checked)) {
    m_store->setErrorMessage(*message);
    reportFailure();
    return;
  }
  const TUVInspectionReportFile file = std::get<TUVInspectionReportFile>(std::move(checked));
  uploadReport(vehicle, file.data, file.mimeType);
}

QCoro::Task<> InspectionManagementView::uploadReport(Vehicle vehicle, QByteArray bytes,
                                                     QString mediaType) {
  QPointer<QObject> alive(&m_lifetime);
  QCoro::Task<bool> upload = m_store->uploadLegacyInspectionReport(vehicle.id, bytes, mediaType);
  const bool uploaded = co_await std::move(upload);
  if (!alive) co_return;
  if (!uploaded) {
    reportFailure();
    co_return;
  }
  QCoro::Task<> again = reload();
  co_await std::move(again);
}

QCoro::Task<> InspectionManagementView::openReport(Vehicle vehicle) {
  QPointer<QObject> alive(&m_lifetime);
  QCoro::Task<std::optional<QByteArray>> download =
      m_store->downloadLegacyInspectionReport(vehicle.id);
  const std::optional<QByteArray> data = co_await std::move(download);
  if (!alive) co_return;
  if (!data) {
    reportFailure();
    co_return;
  }
  // Only our own name goes into the path: the vehicle id and one of four extensions.
  const QString folder = platform::privateTempFolder(kReportFolder);
  const QString path = folder + QStringLiteral("/Pruefbericht-") + QString::number(vehicle.id) +
                       QLatin1Char('.') + reportFileExtension(vehicle);
  bool written = !folder.isEmpty() && QDir().mkpath(folder);
  if (written) {
    QSaveFile file(path);
    written = file.open(QIODevice::WriteOnly) && file.write(*data) == data->size() && file.commit();
  }
  if (!written) {
    m_store->setErrorMessage(QStringLiteral("Der Prüfbericht konnte nicht geöffnet werden."));
    reportFailure();
    co_return;
  }
  const QUrl url = QUrl::fromLocalFile(path);
  if (m_openFile)
    m_openFile(url);
  else
    QDesktopServices::openUrl(url);
}

void InspectionManagementView::askToDeleteReport(const Vehicle &vehicle) {
  if (m_deleteConfirmation) return;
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
  box->setDefaultButton(cancel);
  box->setEscapeButton(cancel);
  box->setAttribute(Qt::WA_DeleteOnClose);
  connect(box, &QMessageBox::buttonClicked, this, [this, remove](QAbstractButton *button) {
    if (button == remove)
      deleteReport();
    else
      m_vehicleForReportDeletion.reset();
  });
  connect(box, &QDialog::finished, this, [this] { m_vehicleForReportDeletion.reset(); });
  m_deleteConfirmation = box;
  box->open();
}

void InspectionManagementView::deleteReport() {
  if (!m_vehicleForReportDeletion) return;
  const Vehicle vehicle = *m_vehicleForReportDeletion;
  m_vehicleForReportDeletion.reset();
  QPointer<QObject> alive(&m_lifetime);
  auto run = [](InspectionManagementView *page, QPointer<QObject> alive,
                qint64 id) -> QCoro::Task<> {
    QCoro::Task<bool> remove = page->m_store->deleteLegacyInspectionReport(id);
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
