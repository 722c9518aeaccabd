/*
 * Builds the card that lists a vehicle's documents, merged from service records, energy events,
 * damages and free documents held by the page's stores. Signals from those stores lead to sync(),
 * which rebuilds the head and body from what the stores hold at that moment. The section keeps no
 * list of its own, and the set of expanded groups belongs to the page. Loads, deletions and
 * opening are handed to the page or its stores, so results come back through the same signals. The
 * constructor connects first, then draws once, then starts the loads.
 */
#include "dovid/vehicles/vehicledocumentssection.h"

#include "designkit/apptheme.h"
#include "designkit/borderrule.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/console.h"
#include "designkit/designtext.h"
#include "designkit/knowncount.h"
#include "designkit/palettecolor.h"
#include "dovid/damages/damagemanagementstore.h"
#include "dovid/uploads/energyeventstore.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "dovid/vehicles/vehiclesheets.h"
#include "dovid/vehicles/vehiclesview.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The filled line sits in a host widget so that it can stop short of both edges by the inset; 16
// matches the side margins of the rows.
QWidget *rule(int inset) {
  auto *host = new QWidget;
  auto *row = new QHBoxLayout(host);
  row->setContentsMargins(inset, 0, inset, 0);
  row->addWidget(filledRule(AppTheme::Colors::border()));
  return host;
}

// Shared by the group titles and the column heads, so both keep the same size, weight and spacing.
QFont labelFont() {
  QFont font = AppTheme::systemFont(11, QFont::DemiBold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  return font;
}

DesignText *mutedText(const QString &text) {
  return new DesignText(text, AppTheme::systemFont(12), AppTheme::Colors::textSecondary());
}

} // namespace

VehicleDocumentsSection::VehicleDocumentsSection(VehiclesView &page, const Vehicle &vehicle,
                                                 QWidget *parent)
    : ConsoleCardSection(
          page, vehicle, QStringLiteral("DOKUMENTENAKTE"), [this] { loadDocumentSources(true); },
          parent) {
  // The add button exists only where the upload sheet is available; the check runs once, when the
  // section is built.
  if (vehicleSheetAvailable(VehicleSheet::documentUpload)) {
    auto *add = new ConsoleHeadAction(QStringLiteral("Dokument hinzufügen"), [this] {
      // The constructor's parameters hide the accessors of the same name, hence this->. The
      // accessors are read at the click, so the sheet gets the vehicle the section holds then, not
      // the one it was built with.
      this->page().openSheet(VehicleSheet::documentUpload, this->vehicle());
    });
    add->setAccessibleName(QStringLiteral("Dokument hinzufügen"));
    addHeadAction(add);
  }

  VehicleStore &store = page.store();
  // One loop can connect these because the signals share a single member pointer type; a signal
  // with another signature needs its own connect. With this section as receiver, the connections
  // end when it is destroyed.
  for (auto signal :
       {&VehicleStore::serviceRecordsChanged, &VehicleStore::vehicleDocumentsChanged,
        &VehicleStore::vehicleDocumentsVehicleIDChanged,
        &VehicleStore::isLoadingServiceHistoryChanged,
        &VehicleStore::isLoadingVehicleDocumentsChanged, &VehicleStore::isProcessingDocumentChanged,
        &VehicleStore::serviceErrorMessageChanged, &VehicleStore::documentErrorMessageChanged})
    connect(&store, signal, this, &VehicleDocumentsSection::sync);
  DamageManagementStore &damages = page.damageStore();
  for (auto signal :
       {&DamageManagementStore::damagesChanged, &DamageManagementStore::errorMessageChanged})
    connect(&damages, signal, this, &VehicleDocumentsSection::sync);
  EnergyEventStore &energy = page.documentEnergyStore();
  for (auto signal : {&EnergyEventStore::eventsChanged, &EnergyEventStore::isLoadingChanged,
                      &EnergyEventStore::errorMessageChanged})
    connect(&energy, signal, this, &VehicleDocumentsSection::sync);
  // Draws what the stores already hold before the loads start. The returned task is dropped, as a
  // QCoro task runs on without its handle, and its progress arrives through the signals connected
  // above.
  sync();
  loadDocumentSources(false);
}

// Computed afresh on each call. Damages are first copied into the plain struct that makeItems
// takes. The ID beside the documents tells which vehicle they belong to, since the store may still
// hold those of another one.
QList<VehicleDocumentDisplayItem> VehicleDocumentsSection::items() const {
  const VehicleStore &store = page().store();
  QList<VehicleDocumentDamage> damages;
  for (const DamageManagementItem &damage : page().damageStore().damages())
    damages.append(
        {damage.id, damage.vehicleID, damage.damageType, damage.photoPath, damage.createdAt});
  return VehicleDocumentDisplayItem::makeItems(
      vehicle(), store.serviceRecordsOf(vehicle().id), page().documentEnergyStore().events(),
      damages, store.vehicleDocuments(), store.vehicleDocumentsVehicleID());
}

// The store keeps one vehicle's documents at a time, so a filled list alone proves nothing; only
// the matching ID does.
bool VehicleDocumentsSection::documentsLoadedForVehicle() const {
  return page().store().vehicleDocumentsVehicleID() == vehicle().id;
}

// Damages are not part of this, so reloading them alone does not turn the spinner on.
bool VehicleDocumentsSection::sourcesLoading() const {
  const VehicleStore &store = page().store();
  return store.isLoadingServiceHistory() || page().documentEnergyStore().isLoading() ||
         store.isLoadingVehicleDocuments();
}

QStringList VehicleDocumentsSection::errorLines() const {
  const VehicleStore &store = page().store();
  return documentLoadErrorLines({store.serviceErrorMessage(),
                                 page().documentEnergyStore().errorMessage(),
                                 page().damageStore().errorMessage(), store.documentErrorMessage()},
                                documentsLoadedForVehicle());
}

// Starts history, energy and documents side by side: QCoro tasks begin running when called, not
// when awaited. Passing true, as the card's refresh does, also reloads the damages.
QCoro::Task<> VehicleDocumentsSection::loadDocumentSources(bool includeDamages) {
  // The stores belong to the page: a reload runs to its end even when the tab goes away.
  VehicleStore &store = page().store();
  // Everything needed from the section is read before the first suspension. Nothing after a
  // co_await may touch this, because the section can be gone by then.
  const qint64 id = vehicle().id;
  QCoro::Task<> history = store.loadServiceHistory(id);
  QCoro::Task<> energy = page().documentEnergyStore().load(id);
  QCoro::Task<> documents = store.loadVehicleDocuments(id);
  // The page loaded the fleet's damages when it appeared; the header's refresh loads them again.
  if (includeDamages) co_await page().damageStore().loadDamages();
  // The order of these waits does not matter, as all three are already running; the task ends once
  // the slowest is done.
  co_await std::move(history);
  co_await std::move(energy);
  co_await std::move(documents);
}

// Asks first and deletes only in the finished handler. The item, the vehicle ID and the page
// pointer are captured at the time of asking, so a sync() that rebuilds the rows while the box is
// open cannot change what gets deleted.
void VehicleDocumentsSection::askToDelete(const VehicleDocumentDisplayItem &item) {
  // One question at a time: a second request is dropped while a box is open.
  if (m_confirmation) return;
  auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Dokument wirklich löschen?"),
                              QStringLiteral("„") + item.title +
                                  QStringLiteral("“ wird endgültig gelöscht."),
                              QMessageBox::NoButton, this);
  box->setAccessibleName(QStringLiteral("Dokument wirklich löschen?"));
  QPushButton *remove = box->addButton(QStringLiteral("Löschen"), QMessageBox::DestructiveRole);
  QPushButton *cancel = box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
  // Both Enter and Escape lead to cancelling, so deletion takes a deliberate choice of the other
  // button.
  box->setDefaultButton(cancel);
  box->setEscapeButton(cancel);
  box->setWindowModality(Qt::WindowModal);
  m_confirmation = box;
  VehiclesView *owner = &page();
  const qint64 vehicleID = vehicle().id;
  connect(box, &QMessageBox::finished, this, [this, box, remove, item, owner, vehicleID] {
    const bool confirmed = box->clickedButton() == remove;
    m_confirmation = nullptr; // closed before the request starts
    // The box is still emitting its signal here, so it must not be deleted directly.
    box->deleteLater();
    // Repeats the condition under which rowView offers the delete action, as askToDelete is public
    // and can be called with other items.
    if (confirmed && item.source == VehicleDocumentSource::freeDocument && item.canDelete)
      owner->deleteDocument(item, vehicleID);
  });
  // Returns at once; the answer arrives in the handler above.
  box->open();
}

// Takes the state the button was drawn with instead of flipping the current one. Two quick clicks
// on a collapsed group both insert, so the group ends up expanded rather than closed again. The
// set is the page's, so the choice outlives this section.
void VehicleDocumentsSection::toggleGroup(VehicleDocumentGroup group, bool wasExpanded) {
  QSet<int> &expanded = page().expandedDocumentGroups();
  if (wasExpanded)
    expanded.remove(int(group));
  else
    expanded.insert(int(group));
  sync();
}

// Redraws the head and the whole body. It runs on each connected store signal and after a toggle,
// so widgets made here must not be kept across calls.
void VehicleDocumentsSection::sync() {
  const QList<VehicleDocumentDisplayItem> list = items();
  const bool loading = sourcesLoading();
  // Covers the gap in which nothing is loading yet, nothing is loaded and nothing has failed, as
  // in the constructor's first call. Without it the empty groups would flash up before the loads
  // begin.
  const bool pending = !documentsLoadedForVehicle() && !page().store().documentErrorMessage();
  // The head counts what is listed, beside the spinner while sources still load; after a source
  // failed it reads "–", beside the failure's line.
  const VehicleStore &store = page().store();
  const qint64 id = vehicle().id;
  // A service error counts as a failure only while this vehicle has no records. With 5 records
  // from an earlier load and a failed reload, the history still counts as known.
  const bool historyFailed =
      store.serviceErrorMessageOf(id) && store.serviceRecordsOf(id).isEmpty();
  // Likewise, a document error leaves the count alone once this vehicle's documents are there.
  // Errors of energy events and damages always make it unknown.
  const bool documentsFailed = !documentsLoadedForVehicle() && store.documentErrorMessage();
  const bool failed = historyFailed || documentsFailed ||
                      page().documentEnergyStore().errorMessage() ||
                      page().damageStore().errorMessage();
  showHead(documentsCountText(knownCount(!failed, list.size())), loading);

  clearBody();
  for (const QString &line : errorLines())
    addNotice(line, 0);
  // The text appears only with an empty list. Items that arrive early are shown at once, with the
  // spinner in the head telling that more may follow.
  m_showsLoadingText = list.isEmpty() && (loading || pending);
  if (m_showsLoadingText) {
    addPlaceholder(QStringLiteral("Dokumentenakte wird geladen …"));
    return;
  }
  QVBoxLayout *column = addRowColumn();
  bool first = true;
  // Groups without items are drawn too, each with its own empty text, so the card keeps the same
  // structure for every vehicle.
  for (VehicleDocumentGroup group : vehicledocumentgroup::allCases()) {
    QList<VehicleDocumentDisplayItem> groupItems;
    for (const VehicleDocumentDisplayItem &item : list)
      if (vehicledocumentgroup::of(item.source) == group) groupItems.append(item);
    column->addWidget(groupView(group, groupItems, first));
    first = false;
  }
}

QWidget *VehicleDocumentsSection::groupView(VehicleDocumentGroup group,
                                            const QList<VehicleDocumentDisplayItem> &groupItems,
                                            bool first) {
  auto *view = new QWidget;
  auto *column = columnLayout(view, 0);
  // The line belongs to the top of a group, so the first one goes without.
  if (!first) column->addWidget(rule(16));

  auto *band = new QWidget;
  // A plain QWidget paints its palette's window colour only with this switched on.
  band->setAutoFillBackground(true);
  setPaletteColor(band, QPalette::Window, AppTheme::Colors::pageBackground());
  auto *bandRow = rowLayout(band, 8, {16, 8, 16, 8});
  auto *title = new DesignText(vehicledocumentgroup::title(group), labelFont(),
                               AppTheme::DashboardCard::labelColor());
  title->setLetterSpacing(0.6);
  bandRow->addWidget(title);
  bandRow->addStretch(1);
  DesignText *count = mutedText(vehicledocumentgroup::countText(group, int(groupItems.size())));
  count->setKeepsIdealWidth(true);
  bandRow->addWidget(count);
  column->addWidget(band);

  // An empty group ends here, with neither column heads nor a toggle.
  if (groupItems.isEmpty()) {
    auto *host = new QWidget;
    auto *hostLayout = new QVBoxLayout(host);
    hostLayout->setContentsMargins(16, 8, 16, 8);
    hostLayout->addWidget(mutedText(vehicledocumentgroup::emptyText(group)));
    column->addWidget(host);
    return view;
  }

  const bool expanded = page().expandedDocumentGroups().contains(int(group));
  // Three rows are shown when collapsed, so a toggle makes sense from the fourth item on. With 3
  // items all are listed; with 7 the first 3 are, above "Alle 7 anzeigen".
  const bool hasMore = groupItems.size() >= 4;
  const QList<VehicleDocumentDisplayItem> visible =
      expanded || !hasMore ? groupItems : groupItems.mid(0, 3);

  auto *header = new QWidget;
  auto *headerRow = rowLayout(header, 8, {16, 4, 16, 4});
  const auto label = [](const QString &text) {
    return new DesignText(text, labelFont(), AppTheme::Colors::textSecondary());
  };
  DesignText *date = label(QStringLiteral("DATUM"));
  // 84 for the date and 64 for the action are repeated in rowView, as are the spacing of 8 and the
  // side margins of 16. Change them together or heads and rows no longer line up.
  date->setFixedWidth(84);
  headerRow->addWidget(date);
  headerRow->addWidget(label(QStringLiteral("DOKUMENT / BEZUG")), 1);
  DesignText *action = label(QStringLiteral("AKTION"));
  action->setFixedWidth(64);
  action->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  headerRow->addWidget(action);
  column->addWidget(header);

  // The last row is found by ID among the visible items, so a collapsed group ends without a
  // separator as well.
  for (const VehicleDocumentDisplayItem &item : visible)
    column->addWidget(rowView(item, item.id() == visible.last().id()));

  if (hasMore) {
    auto *host = new QWidget;
    auto *hostRow = new QHBoxLayout(host);
    hostRow->setContentsMargins(16, 8, 16, 8);
    const QString text = expanded ? QStringLiteral("Weniger anzeigen ↑")
                                  : QStringLiteral("Alle ") + QString::number(groupItems.size()) +
                                        QStringLiteral(" anzeigen");
    auto *toggle = new TelmokarTextAction(
        text, !expanded, TelmokarTextAction::Tone::accent, std::nullopt, [this, group, expanded] {
          // Deferred: the action is rebuilt by the toggle.
          QMetaObject::invokeMethod(
              this, [this, group, expanded] { toggleGroup(group, expanded); },
              Qt::QueuedConnection);
        });
    toggle->setAccessibleName(text);
    hostRow->addWidget(toggle);
    hostRow->addStretch(1);
    column->addWidget(host);
  } else {
    column->addSpacing(4);
  }
  return view;
}

// The item is copied into both actions, so they do not depend on the list that sync() built it
// from.
QWidget *VehicleDocumentsSection::rowView(const VehicleDocumentDisplayItem &item, bool last) {
  auto *view = new QWidget;
  auto *outer = columnLayout(view, 0);
  auto *rowHost = new QWidget;
  auto *row = rowLayout(rowHost, 8, {16, 10, 16, 10});

  DesignText *date = mutedText(item.date ? documentDisplayDate(*item.date) : QStringLiteral("–"));
  date->setFixedWidth(84);
  row->addWidget(date, 0, Qt::AlignTop);

  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto *title = new DesignText(documentTitleLine(item), AppTheme::systemFont(13, QFont::DemiBold),
                               AppTheme::Colors::textPrimary());
  texts->addWidget(title);
  // Detail and file name share one line: "A" and "b.pdf" give "A · b.pdf", one alone stands
  // without the dot, and with neither the line is left out.
  QStringList second;
  if (item.detail) second << *item.detail;
  if (item.fileName) second << *item.fileName;
  if (!second.isEmpty()) texts->addWidget(mutedText(second.join(QStringLiteral(" · "))));
  row->addLayout(texts, 1);

  auto *actions = new QWidget;
  actions->setFixedWidth(64);
  auto *actionColumn = columnLayout(actions, 2);
  VehiclesView *owner = &page();
  auto *open =
      new TelmokarTextAction(QStringLiteral("Öffnen"), false, TelmokarTextAction::Tone::accent,
                             std::nullopt, [owner, item] { owner->openDocument(item); });
  open->setAccessibleName(QStringLiteral("Öffnen: ") + item.title);
  actionColumn->addWidget(open, 0, Qt::AlignRight);
  if (item.source == VehicleDocumentSource::freeDocument && item.canDelete) {
    auto *remove = new TelmokarTextAction(QStringLiteral("Löschen"), false,
                                          TelmokarTextAction::Tone::secondary, std::nullopt,
                                          [this, item] { askToDelete(item); });
    remove->setAccessibleName(QStringLiteral("Löschen: ") + item.title);
    actionColumn->addWidget(remove, 0, Qt::AlignRight);
  }
  // Locks the actions of all rows while a document is processed. The change signal of that flag
  // triggers sync(), which builds them enabled again.
  actions->setEnabled(!page().store().isProcessingDocument());
  row->addWidget(actions, 0, Qt::AlignTop);
  outer->addWidget(rowHost);
  if (!last) outer->addWidget(new DashboardListSeparator);
  return view;
}
