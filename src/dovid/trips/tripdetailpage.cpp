/*
 * Shows one trip with its vehicle, map, key figures, route and damage reports, and offers to
 * finish or delete it. The constructor builds the fixed frame of cards once; setTrip and
 * setDamages then refill the contents of those cards, independently of each other. The page
 * changes no data itself: back, refresh, finish and confirmed deletion leave as signals, and the
 * opener answers through the setters. Until a trip is set, a placeholder takes the place of header
 * and column. The content layouts must exist before the first rebuild, because the rebuild methods
 * cast and clear them without a check.
 */
#include "dovid/trips/tripdetailpage.h"

#include "designkit/apptheme.h"
#include "designkit/borderrule.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/clearlayout.h"
#include "designkit/console.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/licenseplate.h"
#include "designkit/monospaceddigits.h"
#include "designkit/pageheader.h"
#include "designkit/symbols.h"
#include "dovid/common/authenticatedvehicleimage.h"
#include "dovid/trips/tripdamagecard.h"
#include "dovid/trips/tripmapcard.h"
#include "dovid/trips/triptexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QFont monospacedDigits(QFont font) {
  return AppTheme::monospacedDigits(std::move(font));
}

// An icon with a text beside it; the icon stays at the top when the text wraps to several lines.
// The pixmap is drawn at a fixed ratio of 2, since this free function has no widget to ask for its
// screen's ratio.
QWidget *iconLabel(const QString &symbol, const QString &text, const QFont &font, ThemeColor color,
                   bool wraps) {
  auto *box = new QWidget;
  auto *row = rowLayout(box, 5);
  auto *glyph = new QLabel;
  glyph->setPixmap(Symbols::pixmap(symbol, color.color(), 12, 2.0));
  row->addWidget(glyph, 0, Qt::AlignTop);
  auto *label = new DesignText(text, font, color);
  if (wraps) label->setLineLimit(0);
  row->addWidget(label, 1);
  return box;
}

// Gives back a plain text for a trip without a plate, so the title row has something to show in
// that place either way.
QWidget *plateView(const Trip &trip) {
  if (trip.licensePlate.isEmpty())
    return new DesignText(QStringLiteral("Ohne Kennzeichen"),
                          AppTheme::systemFont(12, QFont::Medium),
                          AppTheme::Colors::textSecondary());
  return new TelmokarLicensePlate(trip.licensePlate, TelmokarLicensePlate::Style::compact);
}

} // namespace

// Whether header controls are given decides the form of the page for its lifetime. With them it
// has a full header that holds the back button; without them m_header stays null and a text action
// at the top of the scrolled column leads back. Code that uses m_header therefore has to check it.
TripDetailPage::TripDetailPage(std::optional<FleetHeaderControls> headerControls, QWidget *parent)
    : QWidget(parent), m_controls(std::move(headerControls)) {
  setAccessibleName(QStringLiteral("Fahrtdetail"));
  auto *page = columnLayout(this, 0);

  // Shared by both forms of the back control, so they emit the same signal.
  auto back = [this] { Q_EMIT backRequested(); };
  if (m_controls) {
    auto *backButton =
        new TelmokarButton(QStringLiteral("Zurück zur Fahrtenliste"),
                           QStringLiteral("chevron.left"), TelmokarButton::Kind::secondary, back);
    backButton->setToolTip(QStringLiteral("Zurück zur Fahrtenübersicht"));
    backButton->setAccessibleName(QStringLiteral("Zurück zur Fahrtenliste"));
    m_header = new TelmokarHeader(QStringLiteral("Fahrtdetail"), std::nullopt, {}, *m_controls,
                                  TelmokarHeaderRefresh{}, std::nullopt, {backButton}, this);
    page->addWidget(m_header);
  }

  auto *content = new QWidget;
  m_column = columnLayout(content, 16, {24, 20, 24, 20});
  if (!m_controls) {
    auto *backAction = new TelmokarTextAction(
        QStringLiteral("Zurück"), false, TelmokarTextAction::Tone::secondary, std::nullopt, back);
    backAction->setToolTip(QStringLiteral("Zurück zur Fahrtenübersicht"));
    backAction->setAccessibleName(QStringLiteral("Zurück"));
    m_column->addWidget(backAction, 0, Qt::AlignLeft);
  }

  // Wraps a content widget in a titled card and appends it to the column, so the order of the
  // calls below is the order on the page. The fixed vertical policy keeps cards at their natural
  // height and leaves spare room to the stretch at the end of the column. The card is returned for
  // callers that show or hide it later.
  auto card = [this](const QString &title, QWidget *inner, QWidget *trailing = nullptr) {
    auto *consoleCard = new ConsoleCard(title, trailing, inner);
    consoleCard->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_column->addWidget(consoleCard);
    return consoleCard;
  };
  m_vehicleContent = new QWidget;
  // Installed empty here and filled by rebuildTripParts, which expects exactly this layout type
  // when it casts. The same holds for the figures, the route and the damages below.
  new QHBoxLayout(m_vehicleContent);
  card(QStringLiteral("FAHRT"), m_vehicleContent);

  m_mapCard = new TripMapOverviewCard;
  m_mapCard->setFixedHeight(300);
  m_column->addWidget(m_mapCard);

  m_figuresContent = new QWidget;
  new QHBoxLayout(m_figuresContent);
  card(QStringLiteral("KENNZAHLEN"), m_figuresContent);

  m_routeContent = new QWidget;
  new QVBoxLayout(m_routeContent);
  card(QStringLiteral("FAHRTDATEN"), m_routeContent);

  // The cast is unchecked and relies on consoleHeadMeta creating a DesignText. The pointer is kept
  // because rebuildDamages changes the count in the card's head.
  m_damageMeta = static_cast<DesignText *>(consoleHeadMeta(QString()));
  m_damagesContent = new QWidget;
  new QVBoxLayout(m_damagesContent);
  card(QStringLiteral("SCHÄDEN"), m_damagesContent, m_damageMeta);

  auto *running = new QWidget;
  auto *runningColumn = columnLayout(running, 12, {16, 16, 16, 16});
  runningColumn->addWidget(new DesignText(QStringLiteral("Diese Fahrt ist noch aktiv"),
                                          AppTheme::systemFont(14, QFont::Medium),
                                          AppTheme::Colors::textPrimary()));
  auto *notice = new DesignText(
      QStringLiteral("Beim Beenden trägst du den aktuellen Kilometerstand ein. Die Strecke und "
                     "der Fahrzeugstand werden anschließend automatisch aktualisiert."),
      AppTheme::systemFont(12), AppTheme::Colors::textSecondary());
  notice->setLineLimit(0);
  runningColumn->addWidget(notice);
  auto *finish = new TelmokarTextAction(QStringLiteral("Fahrt beenden"), false,
                                        TelmokarTextAction::Tone::accent, std::nullopt, [this] {
                                          // Reads m_trip at the time of the click, so the signal
                                          // carries the latest state of the trip and not the one
                                          // from construction.
                                          if (m_trip) Q_EMIT finishRequested(*m_trip);
                                        });
  finish->setAccessibleName(QStringLiteral("Fahrt beenden"));
  m_finishAction = finish;
  runningColumn->addWidget(finish, 0, Qt::AlignLeft);
  // Kept so that rebuildTripParts can hide the card once the trip has ended.
  m_runningCard = card(QStringLiteral("FAHRT LÄUFT"), running);

  m_deleteBox = new QWidget;
  auto *deleteColumn = columnLayout(m_deleteBox, 6, {16, 0, 16, 0});
  auto *deleteButton = new QPushButton(QStringLiteral("Fahrt löschen"));
  deleteButton->setFlat(true);
  deleteButton->setCursor(Qt::PointingHandCursor);
  deleteButton->setIcon(
      Symbols::icon(QStringLiteral("trash"), AppTheme::Colors::systemRed().color(), 12));
  deleteButton->setFont(AppTheme::systemFont(12));
  deleteButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }")
                                  .arg(AppTheme::styleSheetColor(AppTheme::Colors::systemRed())));
  deleteButton->setToolTip(QStringLiteral("Diese Fahrt dauerhaft löschen"));
  deleteButton->setAccessibleName(QStringLiteral("Fahrt löschen"));
  connect(deleteButton, &QPushButton::clicked, this, &TripDetailPage::askToDelete);
  m_deleteButton = deleteButton;
  deleteColumn->addWidget(deleteButton, 0, Qt::AlignHCenter);
  // Sits below the delete button and stays hidden until setDeleteError gets a message.
  m_deleteError =
      new DesignText(QString(), AppTheme::systemFont(12), AppTheme::Colors::systemRed());
  m_deleteError->setLineLimit(0);
  m_deleteError->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  m_deleteError->hide();
  deleteColumn->addWidget(m_deleteError);
  m_column->addWidget(m_deleteBox);
  // Takes up the spare height, so that a short page stays at the top.
  m_column->addStretch(1);

  auto *scroll = new QScrollArea;
  m_tripScroll = scroll;
  scroll->setAccessibleName(QStringLiteral("Fahrtdetail"));
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  // Neither viewport nor content fills its background, which lets the colour from paintEvent show
  // through.
  scroll->viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
  page->addWidget(scroll, 1);
  // The scroll area joined the page after the header and would otherwise lie above it where the
  // two overlap.
  if (m_header) m_header->raise();

  // Without a trip the page shows this alone, in place of the header and the column.
  m_noTrip = new TelmokarEmptyState(QStringLiteral("Keine Fahrt ausgewählt"),
                                    QStringLiteral("Wähle eine Fahrt aus der Fahrtenübersicht."),
                                    QStringLiteral("road.lanes"));
  m_noTrip->setAccessibleName(QStringLiteral("Keine Fahrt ausgewählt"));
  page->addWidget(m_noTrip, 1);
  // Both calls bring the new page into a defined state: placeholder visible, and a refresh action
  // in the header that is not running.
  showsTrip(false);
  setRefreshRunning(false);
}

void TripDetailPage::paintEvent(QPaintEvent *) {
  QPainter(this).fillRect(rect(), AppTheme::Colors::pageBackground().color());
}

void TripDetailPage::setHeaderControls(const FleetHeaderControls &controls) {
  // A page built without a header cannot gain one later, so the controls are ignored then.
  if (!m_controls || !m_header) return;
  m_controls = controls;
  m_header->setControls(controls);
}

// The header gets a complete new refresh description each time, because the running flag is part
// of it. The flag is also stored on a page without a header, where nothing displays it.
void TripDetailPage::setRefreshRunning(bool running) {
  m_refreshRunning = running;
  if (!m_header) return;
  // The header keeps the callback, so it holds a guarded pointer and does nothing once the page is
  // gone.
  QPointer<TripDetailPage> self(this);
  m_header->setRefresh(
      TelmokarHeaderRefresh{QStringLiteral("Fahrtdaten aktualisieren"), running, [self] {
                              if (self) Q_EMIT self->refreshRequested();
                            }});
}

// Switches between the trip view and the placeholder. Both share the page layout, so exactly one
// of them may be visible at a time.
void TripDetailPage::showsTrip(bool shown) {
  if (m_header) m_header->setVisible(shown);
  m_tripScroll->setVisible(shown);
  m_noTrip->setVisible(!shown);
}

// Takes the trip to show, or none for the placeholder. Calling it again with an equal trip is
// cheap, which lets the opener pass on the result of each refresh. The damage state is not touched
// here; it arrives through setDamages.
void TripDetailPage::setTrip(const std::optional<Trip> &shown) {
  if (!shown) {
    // Forgetting the trip makes the next one count as another, even with the same ID, so it is
    // built afresh.
    m_trip.reset();
    showsTrip(false);
    return;
  }
  showsTrip(true);
  const Trip &trip = *shown;
  const bool another = !m_trip || m_trip->id != trip.id;
  // The comparison is safe because `another` is true when m_trip is empty. Returning here keeps
  // the existing widgets, and with them a text selection in the route, when a refresh brought
  // nothing new.
  if (!another && *m_trip == trip) return;
  m_trip = trip;
  // The message belongs to the trip whose deletion failed. New data for the same trip leaves it
  // standing; a different trip clears it.
  if (another) {
    m_deleteError->hide();
    m_deleteError->setText(QString());
  }
  m_mapCard->setTrip(trip);
  rebuildTripParts();
}

// Refills the vehicle, figures and route cards from m_trip, which must be set. Apart from the
// vehicle image the widgets are made anew, so no pointers to them may be kept across calls.
void TripDetailPage::rebuildTripParts() {
  const Trip &trip = *m_trip;

  // Vehicle header.
  auto *vehicleRow = static_cast<QHBoxLayout *>(m_vehicleContent->layout());
  if (!m_vehicleImage) {
    vehicleRow->setContentsMargins(16, 12, 16, 12);
    vehicleRow->setSpacing(16);
    m_vehicleImage = new AuthenticatedVehicleImage(trip.vehicleID, 64, 48, 8,
                                                   QStringLiteral("car.side.fill"), 22);
  } else {
    // The image widget is reused across rebuilds. It has to leave the row before clearLayout
    // empties it, and goes back in as the first item below.
    vehicleRow->removeWidget(m_vehicleImage);
    clearLayout(vehicleRow);
    m_vehicleImage->setVehicleID(trip.vehicleID);
  }
  vehicleRow->addWidget(m_vehicleImage);
  auto *facts = new QVBoxLayout;
  facts->setSpacing(4);
  auto *titleRow = new QHBoxLayout;
  titleRow->setSpacing(8);
  auto *name = new DesignText(trip.vehicleName, AppTheme::systemFont(14, QFont::Medium),
                              AppTheme::Colors::textPrimary());
  name->setLineLimit(0);
  titleRow->addWidget(name, 0);
  titleRow->addWidget(plateView(trip), 0, Qt::AlignVCenter);
  titleRow->addStretch(1);
  facts->addLayout(titleRow);
  facts->addWidget(iconLabel(QStringLiteral("person"), trip.driverName, AppTheme::systemFont(12),
                             AppTheme::Colors::textSecondary(), true));
  facts->addWidget(iconLabel(QStringLiteral("clock"), formatServerDateTime(trip.startedAt),
                             monospacedDigits(AppTheme::systemFont(12)),
                             AppTheme::Colors::textSecondary(), true));
  vehicleRow->addLayout(facts, 1);
  const triptexts::TripStatus status = triptexts::tripStatus(trip);
  auto *badge = new QWidget;
  auto *badgeRow = rowLayout(badge, 7);
  // Open damage takes red and a finished trip blue; whatever else tripStatus returns is shown in
  // green.
  const ThemeColor dot = status == triptexts::TripStatus::openDamage ? AppTheme::Colors::systemRed()
                         : status == triptexts::TripStatus::finished
                             ? AppTheme::Colors::systemBlue()
                             : AppTheme::Colors::green();
  badgeRow->addWidget(new DotView(dot, 7));
  auto *label =
      new DesignText(triptexts::statusLabel(status), AppTheme::systemFont(13),
                     status == triptexts::TripStatus::openDamage ? AppTheme::Colors::systemRed()
                                                                 : AppTheme::Colors::textPrimary());
  label->setKeepsIdealWidth(true);
  badgeRow->addWidget(label);
  badge->setAccessibleName(QStringLiteral("Status: ") + triptexts::statusLabel(status));
  vehicleRow->addWidget(badge, 0, Qt::AlignVCenter);
  // The painted header read as one: vehicle, plate, driver, start and status in reading order.
  m_vehicleContent->setAccessibleName(QStringLiteral("Fahrt"));
  // Uses the same replacement for a missing plate as plateView, so that screen readers hear what
  // is shown.
  m_vehicleContent->setAccessibleDescription(QStringList{
      trip.vehicleName,
      trip.licensePlate.isEmpty() ? QStringLiteral("Ohne Kennzeichen") : trip.licensePlate,
      trip.driverName, formatServerDateTime(trip.startedAt),
      QStringLiteral("Status: ") + triptexts::statusLabel(status)}
                                                 .join(QStringLiteral(", ")));

  // Key figures.
  auto *figures = static_cast<QHBoxLayout *>(m_figuresContent->layout());
  clearLayout(figures);
  figures->setContentsMargins(16, 16, 16, 16);
  figures->setSpacing(12);
  QStringList figureTexts;
  // Adds one column of title, value and detail, and as a side effect collects the same words for
  // the accessible description. The calls below thus fix the order on screen and the order read
  // aloud together.
  auto tile = [figures, &figureTexts](const QString &title, const QString &value,
                                      const QString &detail) {
    figureTexts << QStringList{title + QStringLiteral(": ") + value, detail}.join(
        QStringLiteral(", "));
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(
        new DesignText(title, AppTheme::systemFont(12), AppTheme::Colors::textSecondary()));
    column->addWidget(new DesignText(value,
                                     monospacedDigits(AppTheme::systemFont(14, QFont::Medium)),
                                     AppTheme::Colors::textPrimary()));
    column->addWidget(
        new DesignText(detail, AppTheme::systemFont(12), AppTheme::Colors::textSecondary()));
    column->addStretch(1);
    // Equal stretch shares the width evenly among the three tiles; the rules between them get
    // none.
    figures->addLayout(column, 1);
  };
  tile(QStringLiteral("Strecke"), triptexts::distanceValue(trip), triptexts::distanceDetail(trip));
  figures->addWidget(filledRule(AppTheme::Colors::border().color(), Qt::Vertical));
  tile(QStringLiteral("Fahrtdauer"), triptexts::tripDurationText(trip),
       triptexts::durationDetail(trip));
  figures->addWidget(filledRule(AppTheme::Colors::border().color(), Qt::Vertical));
  tile(QStringLiteral("Fahrtzweck"), triptexts::purposeValue(trip), triptexts::purposeDetail(trip));
  m_figuresContent->setAccessibleName(QStringLiteral("Kennzahlen"));
  m_figuresContent->setAccessibleDescription(figureTexts.join(QStringLiteral("; ")));

  // Route.
  auto *route = static_cast<QVBoxLayout *>(m_routeContent->layout());
  clearLayout(route);
  route->setContentsMargins(0, 4, 0, 4);
  route->setSpacing(0);
  bool first = true;
  for (const triptexts::RouteRow &row : triptexts::routeRows(trip)) {
    // The line goes before a row and not after it, so the last row ends without one, however many
    // rows there are.
    if (!first) route->addWidget(borderRule(16));
    first = false;
    auto *line = new QWidget;
    auto *lineRow = rowLayout(line, 16, {16, 10, 16, 10});
    auto *title =
        new DesignText(row.title, AppTheme::systemFont(12), AppTheme::Colors::textSecondary());
    // A common width makes the values of the rows start at the same position.
    title->setFixedWidth(110);
    lineRow->addWidget(title, 0, Qt::AlignTop);
    auto *values = new QVBoxLayout;
    values->setSpacing(2);
    // A plain QLabel, because the value can be selected and copied with the mouse.
    auto *value = new QLabel(row.value);
    value->setWordWrap(true);
    value->setFont(AppTheme::systemFont(13));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setAccessibleName(row.title + QStringLiteral(": ") + row.value);
    values->addWidget(value);
    if (row.detail)
      values->addWidget(new DesignText(*row.detail, monospacedDigits(AppTheme::systemFont(12)),
                                       AppTheme::Colors::textSecondary()));
    lineRow->addLayout(values, 1);
    route->addWidget(line);
  }

  // The two are mutually exclusive: a running trip can be finished but not deleted, and an ended
  // one the other way round.
  m_runningCard->setVisible(trip.isRunning());
  m_deleteBox->setVisible(!trip.isRunning());
}

// Rebuilds on each call without comparing, unlike setTrip, so the damage cards are replaced and
// their photos load again when shown.
void TripDetailPage::setDamages(const TripDamagesState &state) {
  m_damages = state;
  rebuildDamages();
}

std::optional<QString> TripDetailPage::damageCountText() const {
  return triptexts::damageCountMeta(m_damages.isLoading, m_damages.errorMessage,
                                    m_damages.damages.size());
}

// The text in place of the cards, empty when there are cards. Loading wins over an error and an
// error over the empty list; rebuildDamages tests in the same order, and the two need to stay
// aligned.
QString TripDetailPage::damagesText() const {
  if (m_damages.isLoading) return QStringLiteral("Schadenmeldungen werden geladen …");
  if (m_damages.errorMessage) return *m_damages.errorMessage;
  if (m_damages.damages.isEmpty()) return QStringLiteral("Keine Schadenmeldungen vorhanden.");
  return {};
}

void TripDetailPage::rebuildDamages() {
  const auto meta = damageCountText();
  m_damageMeta->setText(meta.value_or(QString()));
  // Without a count text the label is hidden, so the head of the card shows its title alone.
  m_damageMeta->setVisible(meta.has_value());
  auto *column = static_cast<QVBoxLayout *>(m_damagesContent->layout());
  clearLayout(column);
  // The list refers to the cards of the layout just cleared and must not outlive them.
  m_damageCards.clear();
  const int vertical = m_damages.damages.isEmpty() ? 12 : 16;
  column->setContentsMargins(16, vertical, 16, vertical);
  column->setSpacing(12);
  if (m_damages.isLoading) {
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch(1);
    row->addWidget(new ActivitySpinner(14));
    row->addWidget(
        new DesignText(damagesText(), AppTheme::systemFont(12), AppTheme::Colors::textSecondary()));
    row->addStretch(1);
    column->addLayout(row);
  } else if (m_damages.errorMessage) {
    column->addWidget(iconLabel(QStringLiteral("exclamationmark.triangle.fill"),
                                *m_damages.errorMessage, AppTheme::systemFont(12),
                                AppTheme::Colors::orange(), true));
  } else if (!m_damages.damages.isEmpty()) {
    // Cards appear in the order of the list, and m_damageCards keeps that same order.
    for (const TripDamage &damage : m_damages.damages) {
      auto *damageCard = new TripDamageCard(damage);
      column->addWidget(damageCard);
      m_damageCards.append(damageCard);
    }
  } else {
    column->addWidget(
        new DesignText(damagesText(), AppTheme::systemFont(12), AppTheme::Colors::textSecondary()));
  }
}

// The opener's answer to a failed deletion. No message hides the line again, which also happens
// when a new attempt is confirmed.
void TripDetailPage::setDeleteError(std::optional<QString> message) {
  m_deleteError->setText(message.value_or(QString()));
  m_deleteError->setAccessibleName(message.value_or(QString()));
  m_deleteError->setVisible(message.has_value());
}

QString TripDetailPage::deleteErrorText() const {
  // isVisibleTo asks whether the line would show if the page did, so the answer also holds while
  // the page itself is not on screen. It is empty when the delete box is hidden for a running
  // trip.
  return m_deleteError->isVisibleTo(this) ? m_deleteError->text() : QString();
}

// Asks before a deletion and returns at once; the answer comes later through the two button
// connections.
void TripDetailPage::askToDelete() {
  // A further click while a confirmation is still open must not stack a second box.
  if (!m_trip || m_confirmation) return;
  // A copy of the trip the question is about. A refresh or another trip arriving while the box is
  // open changes m_trip, but not what gets deleted.
  m_tripToDelete = m_trip;
  auto *box = new QMessageBox(this);
  box->setWindowTitle(QStringLiteral("Fahrt wirklich löschen?"));
  box->setText(QStringLiteral("Fahrt wirklich löschen?"));
  box->setInformativeText(triptexts::deleteTripMessage(m_tripToDelete).value_or(QString()));
  box->setIcon(QMessageBox::Warning);
  QPushButton *confirm =
      box->addButton(QStringLiteral("Fahrt löschen"), QMessageBox::DestructiveRole);
  confirm->setAccessibleName(QStringLiteral("Fahrt löschen"));
  QPushButton *cancel = box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
  cancel->setAccessibleName(QStringLiteral("Abbrechen"));
  // Enter and Escape both lead to cancelling, so a deletion takes a deliberate choice of the other
  // button.
  box->setDefaultButton(cancel);
  box->setEscapeButton(cancel);
  box->setWindowModality(Qt::WindowModal);
  // The box frees itself after closing; nothing else here deletes it.
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Clears the message of an earlier attempt before the signal goes out. In the other order, an
  // error the opener sets while handling the signal would be wiped at once.
  connect(confirm, &QPushButton::clicked, this, [this] {
    if (!m_tripToDelete) return;
    setDeleteError(std::nullopt);
    Q_EMIT deleteConfirmed(*m_tripToDelete);
  });
  connect(cancel, &QPushButton::clicked, this, [this] { m_tripToDelete.reset(); });
  m_confirmation = box;
  // open() does not block as exec() would, so the page keeps receiving setter calls while the
  // question stands.
  box->open();
}
