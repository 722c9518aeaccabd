/*
 * Builds the "Fahrer" page on top of a DriversStore it owns. Each changed() from the store, and
 * each new filter or search text, leads to render(), which derives header, chips, count and table
 * afresh from the store and the two local settings. Changes start in sheets; the edit sheet can
 * ask for a follow-up step, which is remembered, and opened after that sheet has finished.
 * Confirmed status and archive changes go straight to the store, whose reload brings the result
 * back through render().
 */
#include "dovid/drivers/driversview.h"

#include "designkit/apptheme.h"
#include "designkit/borderrule.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/console.h"
#include "designkit/designtext.h"
#include "designkit/pageheader.h"
#include "dovid/common/chipstrip.h"
#include "dovid/drivers/driverlistview.h"
#include "dovid/drivers/driversheets.h"
#include "dovid/drivers/driversstore.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

// Selection and count are set later by DriversView::render().
DriverFilterChip::DriverFilterChip(DriverFilter filter, QWidget *parent)
    : TelmokarFilterChip(driverfilter::title(filter), 0, false, {}, parent), m_filter(filter) {}

// Builds the widgets first and connects the store afterwards, because render() uses m_header,
// m_countText, m_listArea and the chips without null checks. Nothing is loaded here; that waits
// for the first showEvent().
DriversView::DriversView(FleetHeaderControls headerControls, QNetworkAccessManager &network,
                         QWidget *parent)
    : QWidget(parent), m_controls(std::move(headerControls)),
      m_store(new DriversStore(network, this)) {
  setAccessibleName(QStringLiteral("Fahrer"));
  auto *column = columnLayout(this, 0);

  QPointer<DriversView> self(this);
  auto *create =
      new TelmokarButton(QStringLiteral("Fahrer anlegen"), QStringLiteral("person.badge.plus"),
                         TelmokarButton::Kind::primary, [self] {
                           if (self) self->showCreateDriver();
                         });
  create->setAccessibleName(QStringLiteral("Fahrer anlegen"));
  m_header = new TelmokarHeader(QStringLiteral("Fahrer"), std::nullopt, {}, m_controls,
                                TelmokarHeaderRefresh{}, std::nullopt, {create}, this);
  column->addWidget(m_header);

  // Chips.
  QList<QWidget *> chips;
  for (DriverFilter filter : driverfilter::allFilters()) {
    auto *chip = new DriverFilterChip(filter);
    connect(chip, &QAbstractButton::clicked, this, [this, filter] { selectChip(filter); });
    chips << chip;
    m_chips.append(chip);
  }
  QScrollArea *chipScroll = chipStrip(chips);

  m_listArea = new DriverListArea;
  connect(m_listArea, &DriverListArea::driverActivated, this, &DriversView::openDriver);

  auto *cardContent = new QWidget;
  auto *cardColumn = columnLayout(cardContent, 0);
  cardColumn->addWidget(chipScroll);
  cardColumn->addWidget(borderRule());
  cardColumn->addWidget(m_listArea);

  // The cast is unchecked, so consoleHeadMeta() has to return a DesignText here; render() later
  // writes the count into it.
  m_countText = static_cast<DesignText *>(consoleHeadMeta(QString()));
  auto *card = new ConsoleCard(QStringLiteral("FAHRER"), m_countText, cardContent);

  column->addWidget(consoleCardScroll(card, QStringLiteral("Fahrerübersicht")), 1);

  connect(m_store, &DriversStore::changed, this, &DriversView::render);
  if (QLineEdit *search = m_header->searchField() ? m_header->searchField()->lineEdit() : nullptr)
    connect(search, &QLineEdit::textChanged, this, &DriversView::setSearchText);
  // Read before the first render(), so that a search text already held by the header controls
  // filters from the start.
  if (m_controls.searchText.get) m_searchText = m_controls.searchText.get();
  render();
}

// The search text is read again on each show, since it may have changed while the page was hidden.
// The list is loaded on the first show only; later ones keep what the store holds.
void DriversView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (m_controls.searchText.get) setSearchText(m_controls.searchText.get());
  if (!m_loadedOnce) {
    m_loadedOnce = true;
    reload();
  }
}

void DriversView::paintEvent(QPaintEvent *) {
  QPainter(this).fillRect(rect(), AppTheme::Colors::pageBackground().color());
}

// The returned task is not awaited: it runs up to its first suspension here and finishes from the
// event loop. Calling this during a running load is fine, because the store publishes only the
// newest answer.
void DriversView::reload() {
  m_store->loadDrivers();
}

void DriversView::setSearchText(const QString &text) {
  if (m_searchText == text) return;
  m_searchText = text;
  render();
}

// A click on the selected chip switches back to DriverFilter::all; with "all" already selected,
// another click leaves it as it is.
void DriversView::selectChip(DriverFilter filter) {
  m_filter = m_filter == filter ? DriverFilter::all : filter;
  render();
}

// Counts the whole list, not the filtered rows, and stays empty while the counts are not known.
QString DriversView::countText() const {
  return countsKnown() ? driverfilter::driverCountText(m_store->drivers()) : QString();
}

// A list already held keeps its counts during a reload and after a failed one, because the first
// condition alone is then enough.
bool DriversView::countsKnown() const {
  // An empty list counts only once a load has answered; before that, or after a failed first
  // load, "0 Fahrer" would claim a fleet without drivers.
  return !m_store->drivers().isEmpty() || (!m_store->isLoading() && !m_store->errorMessage());
}

QList<Driver> DriversView::filteredDrivers() const {
  return driverfilter::filtered(m_store->drivers(), m_filter, m_searchText);
}

// Redraws everything from current state and keeps nothing of its own, so it can be called after
// any change without regard to what changed.
void DriversView::render() {
  const QList<Driver> &drivers = m_store->drivers();
  QList<TelmokarHeaderSummaryItem> summary;
  if (countsKnown()) {
    int active = 0;
    for (const Driver &driver : drivers)
      if (!driver.isArchived() && driver.isActive()) ++active;
    summary = {{QStringLiteral("drivers"), driverfilter::count(drivers, DriverFilter::all),
                QStringLiteral("Fahrer"), QStringLiteral("Fahrer"), std::nullopt},
               {QStringLiteral("active"), active, QStringLiteral("aktiv"), QStringLiteral("aktiv"),
                std::nullopt}};
  }
  m_header->setSummary(summary);
  QPointer<DriversView> self(this);
  // Set anew on each render because the loading state is passed in by value.
  m_header->setRefresh(TelmokarHeaderRefresh{QStringLiteral("Fahrerdaten aktualisieren"),
                                             m_store->isLoading(), [self] {
                                               if (self) self->reload();
                                             }});
  m_countText->setText(countText());
  for (DriverFilterChip *chip : m_chips) {
    chip->setSelected(chip->filter() == m_filter);
    // Chip counts are taken over all drivers, so neither the selected chip nor the search text
    // alters them.
    chip->setCount(countsKnown() ? std::optional<int>(driverfilter::count(drivers, chip->filter()))
                                 : std::nullopt);
  }
  m_listArea->setState(
      DriverListState{m_store->isLoading(), m_store->errorMessage(), drivers, filteredDrivers()});
  // The store keeps the message until the alert is closed, and the reload after a change emits
  // changed() several times meanwhile. Testing m_errorAlert keeps those renders from stacking
  // further alerts.
  if (m_store->actionErrorMessage() && !m_errorAlert) showActionError();
}

// Must be called only while the store has an action error, as the optional is dereferenced
// unchecked; render() tests it first.
void DriversView::showActionError() {
  auto *alert =
      new QMessageBox(QMessageBox::Warning, QStringLiteral("Aktion fehlgeschlagen"),
                      QStringLiteral("Aktion fehlgeschlagen"), QMessageBox::NoButton, this);
  alert->setInformativeText(*m_store->actionErrorMessage());
  QPushButton *ok = alert->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
  ok->setAccessibleName(QStringLiteral("OK"));
  alert->setWindowModality(Qt::WindowModal);
  alert->setAttribute(Qt::WA_DeleteOnClose);
  // However the alert is closed, the message is cleared. Otherwise the next render() would open
  // the same alert again.
  connect(alert, &QMessageBox::finished, this, [this] { m_store->clearActionError(); });
  m_errorAlert = alert;
  alert->open();
}

// One sheet at a time: m_openSheet is a QPointer and becomes null by itself once the sheet is
// destroyed, which allows the next one.
void DriversView::showCreateDriver() {
  if (m_openSheet) return;
  QPointer<DriversView> self(this);
  auto *sheet = new CreateDriverSheet(
      *m_store,
      [self] {
        if (!self) return;
        if (self->m_openSheet) self->m_openSheet->close();
        self->reload();
      },
      this);
  m_openSheet = sheet;
  sheet->open();
}

// Ignored while a sheet or a confirmation exists. The callbacks capture a copy of the driver,
// since a reload can replace the list that the reference may point into.
void DriversView::openDriver(const Driver &driver) {
  if (m_openSheet || m_confirmation) return;
  QPointer<DriversView> self(this);
  EditDriverCallbacks callbacks;
  callbacks.onSaved = [self] {
    if (!self) return;
    if (self->m_openSheet) self->m_openSheet->close();
    self->reload();
  };
  callbacks.onChangePIN = [self, driver] {
    if (self) self->requestEditFollowUp(EditFollowUp::changePIN, driver);
  };
  callbacks.onChangeStatus = [self, driver] {
    if (self) self->requestEditFollowUp(EditFollowUp::changeStatus, driver);
  };
  callbacks.onChangeArchive = [self, driver] {
    if (self) self->requestEditFollowUp(EditFollowUp::changeArchive, driver);
  };
  // Unlike onSaved, this leaves the sheet open and only refreshes the list behind it.
  callbacks.onPhotoChanged = [self] {
    if (self) self->reload();
  };
  auto *sheet = new EditDriverSheet(*m_store, driver, std::move(callbacks), this);
  // The next step opens only once the edit sheet has gone.
  connect(sheet, &QDialog::finished, this,
          [this] { QTimer::singleShot(0, this, &DriversView::applyEditFollowUp); });
  m_openSheet = sheet;
  sheet->open();
}

// Only records the wish. Closing the sheet emits finished, and the zero timer connected to it in
// openDriver() then calls applyEditFollowUp().
void DriversView::requestEditFollowUp(EditFollowUp kind, const Driver &driver) {
  m_editFollowUp = std::make_pair(kind, driver);
  if (m_openSheet) m_openSheet->close();
}

// Also runs when the edit sheet is simply closed; no follow-up is stored then, and nothing opens.
void DriversView::applyEditFollowUp() {
  if (!m_editFollowUp) return;
  // Copies the pair, so kind and driver stay valid after the reset. The reset comes before the
  // next step opens, so a later edit sheet cannot repeat an old wish.
  const auto [kind, driver] = *m_editFollowUp;
  m_editFollowUp.reset();
  switch (kind) {
  case EditFollowUp::changePIN:
    showPINSheet(driver);
    break;
  case EditFollowUp::changeStatus:
    confirmStatusChange(driver);
    break;
  case EditFollowUp::changeArchive:
    confirmArchiveChange(driver);
    break;
  }
}

void DriversView::showPINSheet(const Driver &driver) {
  QPointer<DriversView> self(this);
  auto *sheet = new ChangePINSheet(
      *m_store, driver,
      [self] {
        if (self) self->reload();
      },
      this);
  m_openSheet = sheet;
  sheet->open();
}

namespace {

// Creates the box without opening it; the caller stores it in m_confirmation and opens it. The box
// deletes itself on close. onConfirm must hold a function, as it is called unchecked.
QMessageBox *confirmation(QWidget *parent, const QString &title, const QString &message,
                          const QString &confirmTitle, bool destructive,
                          std::function<void()> onConfirm) {
  auto *box = new QMessageBox(parent);
  box->setWindowTitle(title);
  box->setText(title);
  box->setInformativeText(message);
  box->setIcon(QMessageBox::Question);
  QPushButton *confirm = box->addButton(confirmTitle, destructive ? QMessageBox::DestructiveRole
                                                                  : QMessageBox::AcceptRole);
  confirm->setAccessibleName(confirmTitle);
  QPushButton *cancel = box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
  cancel->setAccessibleName(QStringLiteral("Abbrechen"));
  // Cancel is both default and escape button, so neither Enter on the fresh box nor Esc carries
  // out the change.
  box->setDefaultButton(cancel);
  box->setEscapeButton(cancel);
  box->setWindowModality(Qt::WindowModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(confirm, &QPushButton::clicked, box, [onConfirm] { onConfirm(); });
  return box;
}

} // namespace

// Texts, button role and request all follow from the same copy of the driver. For an active driver
// the box asks "Fahrer deaktivieren?", the button is destructive, and the click sends active =
// false, even if a reload has changed the list since.
void DriversView::confirmStatusChange(const Driver &driver) {
  const bool active = driver.isActive();
  const QString name = driver.fullName();
  QPointer<DriversStore> store(m_store);
  m_confirmation = confirmation(
      this, active ? QStringLiteral("Fahrer deaktivieren?") : QStringLiteral("Fahrer aktivieren?"),
      active ? name + QStringLiteral(" kann sich anschließend nicht mehr anmelden. Vorhandene "
                                     "Fahrten und historische Daten bleiben erhalten.")
             : name + QStringLiteral(" kann sich anschließend wieder mit der persönlichen PIN "
                                     "anmelden."),
      active ? QStringLiteral("Fahrer deaktivieren") : QStringLiteral("Fahrer aktivieren"), active,
      [store, driver] {
        if (store) store->setDriverActive(driver, !driver.isActive());
      });
  m_confirmation->open();
}

// Here archiving is the destructive direction: isArchived() == false gives a destructive button
// and a call with true. The store ignores that call if another archive change is still running.
void DriversView::confirmArchiveChange(const Driver &driver) {
  const bool archived = driver.isArchived();
  const QString name = driver.fullName();
  QPointer<DriversStore> store(m_store);
  m_confirmation = confirmation(
      this,
      archived ? QStringLiteral("Fahrer wiederherstellen?") : QStringLiteral("Fahrer archivieren?"),
      archived ? name + QStringLiteral(" erscheint wieder in der Fahrerliste und bleibt zunächst "
                                       "inaktiv. Für die Anmeldung muss der Fahrer anschließend "
                                       "aktiviert werden.")
               : name + QStringLiteral(" wird deaktiviert und aus der Fahrerliste ausgeblendet. "
                                       "Aktive Anmeldungen in der iPhone-App werden gesperrt. "
                                       "Fahrten und historische Daten bleiben vollständig "
                                       "erhalten."),
      archived ? name + QStringLiteral(" wiederherstellen") : name + QStringLiteral(" archivieren"),
      !archived, [store, driver] {
        if (store) store->setDriverArchived(driver, !driver.isArchived());
      });
  m_confirmation->open();
}
