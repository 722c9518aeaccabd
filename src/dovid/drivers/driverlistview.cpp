/*
 * Builds the driver table and the notices that stand in its place. DriverListArea::setState()
 * compares the new state with the last one, empties the column and fills it again for exactly one
 * of five cases. In the table case each filtered driver becomes a DriverRow, whose click the area
 * passes on as driverActivated. Rows are not updated in place: a changed driver arrives through a
 * new state and gets a new row.
 */
#include "dovid/drivers/driverlistview.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/painting.h"
#include "designkit/symbols.h"
#include "dovid/drivers/driveravatarview.h"
#include "dovid/drivers/driverfilter.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Shared by the cells of DriverRow, its size hint and the header row in setState(). Changing a
// width in just one of these places would shift the headings against their columns.
constexpr int kPinWidth = 130;
constexpr int kLoginWidth = 180;
constexpr int kStatusWidth = 90;
constexpr int kChevronWidth = 12;
constexpr int kNameMinWidth = 180;

} // namespace

// Lays out the cells once from the given driver. m_driver is set before the body runs because
// pinText() and statusText() read it there.
DriverRow::DriverRow(const Driver &driver, QWidget *parent)
    : ListTableRow(56, parent), m_driver(driver) {
  setToolTip(driver.fullName() + QStringLiteral(" bearbeiten"));
  // The row is one button: the name, then the rest of its cells in reading order.
  setAccessibleName(driver.fullName());
  setAccessibleDescription(
      QStringLiteral("PIN ") + pinText() + QStringLiteral(", Letzte Anmeldung ") +
      driverfilter::lastLoginText(driver.lastPinLoginAt) + QStringLiteral(", ") + statusText() +
      QStringLiteral(". Öffnet die Bearbeitung"));

  auto *row =
      rowLayout(this, listtable::kSpacing, {listtable::kPadding, 0, listtable::kPadding, 0});

  auto *nameCell = new QWidget;
  nameCell->setMinimumWidth(kNameMinWidth);
  auto *nameRow = rowLayout(nameCell, 12);
  nameRow->addWidget(
      new DriverAvatarView(driver.id, driver.hasPhoto(), driver.firstName, driver.lastName, 30));
  auto *name = new DesignText(driver.fullName(), AppTheme::systemFont(14, QFont::Medium),
                              AppTheme::Colors::textPrimary());
  nameRow->addWidget(name, 1);
  // The name cell is the one with a stretch factor, so it takes the spare width while the other
  // columns stay fixed.
  row->addWidget(nameCell, 1);

  const bool pinSet = driver.hasPINConfigured();
  auto *pinCell = new QWidget;
  pinCell->setFixedWidth(kPinWidth);
  auto *pinRow = rowLayout(pinCell, 6);
  auto *lock = new QLabel;
  // The symbol is drawn for the colour and device pixel ratio at construction; the label then
  // holds a finished pixmap.
  lock->setPixmap(
      Symbols::pixmap(pinSet ? QStringLiteral("lock.fill") : QStringLiteral("lock.open"),
                      AppTheme::Colors::textSecondary().color(), 11, devicePixelRatioF()));
  pinRow->addWidget(lock);
  pinRow->addWidget(
      new DesignText(pinText(), AppTheme::systemFont(13), AppTheme::Colors::textSecondary()), 1);
  row->addWidget(pinCell);

  auto *login = new DesignText(driverfilter::lastLoginText(driver.lastPinLoginAt),
                               AppTheme::systemFont(13), AppTheme::Colors::textSecondary());
  login->setFixedWidth(kLoginWidth);
  row->addWidget(login);

  // An archived driver gets the grey dot and text even if still marked active, in line with
  // statusText(), which tests the archive first.
  const bool activeLike = driver.isActive() && !driver.isArchived();
  auto *statusCell = new QWidget;
  statusCell->setFixedWidth(kStatusWidth);
  auto *statusRow = rowLayout(statusCell, 7);
  statusRow->addWidget(
      new DotView(activeLike ? AppTheme::Colors::green() : AppTheme::Colors::textTertiary(), 7));
  statusRow->addWidget(new DesignText(statusText(), AppTheme::systemFont(13),
                                      activeLike ? AppTheme::Colors::textPrimary()
                                                 : AppTheme::Colors::textSecondary()),
                       1);
  row->addWidget(statusCell);

  auto *chevron = new QLabel;
  chevron->setFixedWidth(kChevronWidth);
  chevron->setPixmap(Symbols::pixmap(QStringLiteral("chevron.right"),
                                     AppTheme::Colors::textTertiary().color(), 11,
                                     devicePixelRatioF()));
  row->addWidget(chevron);

  // Lets clicks on an avatar, text or icon reach the row itself, so that the whole width acts as
  // the button. This has to come last: findChildren() searches recursively but finds only the
  // widgets that exist by now.
  for (QWidget *child : findChildren<QWidget *>())
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DriverRow::keyPressEvent(QKeyEvent *event) {
  // Return opens the driver as Space does.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // A held key opens the driver once: repeats are accepted without a click, so they do not
    // travel on to the parent either.
    if (!event->isAutoRepeat()) click();
    event->accept();
    return;
  }
  ListTableRow::keyPressEvent(event);
}

QString DriverRow::pinText() const {
  return m_driver.hasPINConfigured() ? QStringLiteral("Eingerichtet")
                                     : QStringLiteral("Nicht eingerichtet");
}

QString DriverRow::statusText() const {
  if (m_driver.isArchived()) return QStringLiteral("Archiviert");
  return m_driver.isActive() ? QStringLiteral("Aktiv") : QStringLiteral("Inaktiv");
}

// The five columns add up to 180 + 130 + 180 + 90 + 12 = 592, plus the four gaps between them and
// the padding at both ends. The height repeats the 56 given to ListTableRow.
QSize DriverRow::sizeHint() const {
  return QSize(kNameMinWidth + kPinWidth + kLoginWidth + kStatusWidth + kChevronWidth +
                   4 * listtable::kSpacing + 2 * listtable::kPadding,
               56);
}

DriverListArea::DriverListArea(QWidget *parent) : QWidget(parent), m_column(new QVBoxLayout(this)) {
  m_column->setContentsMargins(0, 0, 0, 0);
  m_column->setSpacing(0);
}

// Drops the row pointers together with the widgets in the column, so rows() does not hand out rows
// of an earlier state.
void DriverListArea::clear() {
  m_rows.clear();
  listtable::clear(m_column);
}

// The order of the cases matters. Loading shows only while no drivers are held, so a reload with
// 12 drivers keeps the table on screen. An error message comes next and replaces the table even if
// drivers are still there. An unchanged state returns early and leaves the existing rows, and with
// them the keyboard focus, alone.
void DriverListArea::setState(const DriverListState &state) {
  if (m_state && m_state->isLoading == state.isLoading &&
      m_state->errorMessage == state.errorMessage && m_state->drivers == state.drivers &&
      m_state->filtered == state.filtered)
    return;
  m_state = state;
  clear();
  auto centred = [this](QWidget *content) { m_column->addWidget(listtable::centred(content)); };
  if (state.isLoading && state.drivers.isEmpty()) {
    m_shown = Shown::loading;
    m_column->addWidget(listtable::loadingState(QStringLiteral("Fahrer werden geladen …"), 18, 13));
  } else if (state.errorMessage) {
    m_shown = Shown::failure;
    centred(new TelmokarEmptyState(QStringLiteral("Fahrer konnten nicht geladen werden"),
                                   *state.errorMessage,
                                   QStringLiteral("exclamationmark.triangle.fill")));
  } else if (state.drivers.isEmpty()) {
    m_shown = Shown::noDrivers;
    centred(new TelmokarEmptyState(QStringLiteral("Noch keine Fahrer"),
                                   QStringLiteral("Lege den ersten Fahrer für TELMOKAR Dovid an."),
                                   QStringLiteral("person.2.fill")));
  } else if (state.filtered.isEmpty()) {
    // Drivers are loaded but none is left after filter and search, for example "Archiviert" in a
    // fleet without archived drivers.
    m_shown = Shown::nothingFound;
    centred(new TelmokarEmptyState(QStringLiteral("Keine Fahrer gefunden"),
                                   QStringLiteral("Passe Suche oder Filter an."),
                                   QStringLiteral("magnifyingglass")));
  } else {
    m_shown = Shown::table;
    m_column->addWidget(listtable::headerRow({{QStringLiteral("Fahrer"), 0, kNameMinWidth},
                                              {QStringLiteral("PIN"), kPinWidth},
                                              {QStringLiteral("Letzte Anmeldung"), kLoginWidth},
                                              {QStringLiteral("Status"), kStatusWidth}},
                                             kChevronWidth));
    m_column->addWidget(listtable::rule(0));
    // Rules go between rows, not after the last: three rows get two inset rules besides the one
    // below the header.
    bool first = true;
    for (const Driver &driver : state.filtered) {
      if (!first) m_column->addWidget(listtable::rule(listtable::kPadding));
      first = false;
      auto *row = new DriverRow(driver);
      // The driver is captured by value, because the loop's reference is gone by the time the row
      // is clicked.
      connect(row, &QAbstractButton::clicked, this,
              [this, driver] { Q_EMIT driverActivated(driver); });
      m_column->addWidget(row);
      m_rows.append(row);
    }
  }
}
