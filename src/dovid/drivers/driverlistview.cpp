#include "dovid/drivers/driverlistview.h"

#include "designkit/apptheme.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/painting.h"
#include "designkit/symbols.h"
#include "dovid/drivers/driveravatarview.h"
#include "dovid/drivers/driverfilter.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kPinWidth = 130;
constexpr int kLoginWidth = 180;
constexpr int kStatusWidth = 90;
constexpr int kChevronWidth = 12;
constexpr int kNameMinWidth = 180;
constexpr int kSpacing = 16;
constexpr int kPadding = 16;

const ThemeColor &hoverFill() {
  static const ThemeColor color =
      ThemeColor::adaptive(QColor(0, 0, 0, 10), QColor(255, 255, 255, 15));
  return color;
}

// A one-point line across the width, inset at both ends.
class Rule : public QWidget {
public:
  explicit Rule(int inset, QWidget *parent = nullptr) : QWidget(parent), m_inset(inset) {
    setFixedHeight(1);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.fillRect(rect().adjusted(m_inset, 0, -m_inset, 0), AppTheme::Colors::border().color());
  }

private:
  int m_inset;
};

class HeaderRow : public QWidget {
public:
  explicit HeaderRow(QWidget *parent = nullptr) : QWidget(parent) {
    setFixedHeight(34);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding, 0, kPadding, 0);
    row->setSpacing(kSpacing);
    auto caption = [](const QString &text, int width) {
      auto *label = new DesignText(text.toUpper(), AppTheme::systemFont(11, QFont::DemiBold),
                                   AppTheme::Colors::textSecondary());
      label->setLetterSpacing(0.6);
      if (width > 0)
        label->setFixedWidth(width);
      else
        label->setMinimumWidth(kNameMinWidth);
      return label;
    };
    row->addWidget(caption(QStringLiteral("Fahrer"), 0), 1);
    row->addWidget(caption(QStringLiteral("PIN"), kPinWidth));
    row->addWidget(caption(QStringLiteral("Letzte Anmeldung"), kLoginWidth));
    row->addWidget(caption(QStringLiteral("Status"), kStatusWidth));
    row->addSpacing(kChevronWidth);
  }
};

} // namespace

DriverRow::DriverRow(const Driver &driver, QWidget *parent)
    : QAbstractButton(parent), m_driver(driver) {
  setFixedHeight(56);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setToolTip(driver.fullName() + QStringLiteral(" bearbeiten"));
  setAccessibleName(driver.fullName() + QStringLiteral(", PIN ") + pinText() +
                    QStringLiteral(", Letzte Anmeldung ") +
                    driverfilter::lastLoginText(driver.lastPinLoginAt) + QStringLiteral(", ") +
                    statusText());
  setAccessibleDescription(QStringLiteral("Öffnet die Bearbeitung"));

  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(kPadding, 0, kPadding, 0);
  row->setSpacing(kSpacing);

  auto *nameCell = new QWidget;
  nameCell->setMinimumWidth(kNameMinWidth);
  auto *nameRow = new QHBoxLayout(nameCell);
  nameRow->setContentsMargins(0, 0, 0, 0);
  nameRow->setSpacing(12);
  nameRow->addWidget(
      new DriverAvatarView(driver.id, driver.hasPhoto(), driver.firstName, driver.lastName, 30));
  auto *name = new DesignText(driver.fullName(), AppTheme::systemFont(14, QFont::Medium),
                              AppTheme::Colors::textPrimary());
  nameRow->addWidget(name, 1);
  row->addWidget(nameCell, 1);

  const bool pinSet = driver.hasPINConfigured();
  auto *pinCell = new QWidget;
  pinCell->setFixedWidth(kPinWidth);
  auto *pinRow = new QHBoxLayout(pinCell);
  pinRow->setContentsMargins(0, 0, 0, 0);
  pinRow->setSpacing(6);
  auto *lock = new QLabel;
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

  const bool activeLike = driver.isActive() && !driver.isArchived();
  auto *statusCell = new QWidget;
  statusCell->setFixedWidth(kStatusWidth);
  auto *statusRow = new QHBoxLayout(statusCell);
  statusRow->setContentsMargins(0, 0, 0, 0);
  statusRow->setSpacing(7);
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

  for (QWidget *child : findChildren<QWidget *>())
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString DriverRow::pinText() const {
  return m_driver.hasPINConfigured() ? QStringLiteral("Eingerichtet")
                                     : QStringLiteral("Nicht eingerichtet");
}

QString DriverRow::statusText() const {
  if (m_driver.isArchived()) return QStringLiteral("Archiviert");
  return m_driver.isActive() ? QStringLiteral("Aktiv") : QStringLiteral("Inaktiv");
}

QSize DriverRow::sizeHint() const {
  return QSize(kNameMinWidth + kPinWidth + kLoginWidth + kStatusWidth + kChevronWidth +
                   4 * kSpacing + 2 * kPadding,
               56);
}

void DriverRow::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  if (m_hovering) painter.fillRect(rect(), hoverFill().color());
  if (hasFocus()) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppTheme::Colors::accent().color(), 1.5));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
  }
}

void DriverRow::enterEvent(QEnterEvent *event) {
  m_hovering = true;
  update();
  Q_EMIT hoverChanged(m_driver.id, true);
  QAbstractButton::enterEvent(event);
}

void DriverRow::leaveEvent(QEvent *event) {
  m_hovering = false;
  update();
  Q_EMIT hoverChanged(m_driver.id, false);
  QAbstractButton::leaveEvent(event);
}

DriverListArea::DriverListArea(QWidget *parent) : QWidget(parent), m_column(new QVBoxLayout(this)) {
  m_column->setContentsMargins(0, 0, 0, 0);
  m_column->setSpacing(0);
}

void DriverListArea::clear() {
  m_rows.clear();
  while (QLayoutItem *item = m_column->takeAt(0)) {
    if (QWidget *widget = item->widget()) widget->deleteLater();
    delete item;
  }
}

void DriverListArea::setState(const DriverListState &state) {
  if (m_state && m_state->isLoading == state.isLoading &&
      m_state->errorMessage == state.errorMessage && m_state->drivers == state.drivers &&
      m_state->filtered == state.filtered)
    return;
  m_state = state;
  clear();
  auto centred = [this](QWidget *content) {
    auto *frame = new QWidget;
    frame->setMinimumHeight(240);
    auto *box = new QVBoxLayout(frame);
    box->addStretch(1);
    box->addWidget(content, 0, Qt::AlignHCenter);
    box->addStretch(1);
    m_column->addWidget(frame);
  };
  if (state.isLoading && state.drivers.isEmpty()) {
    m_shown = Shown::loading;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setSpacing(8);
    column->addWidget(new ActivitySpinner(18), 0, Qt::AlignHCenter);
    auto *label = new DesignText(QStringLiteral("Fahrer werden geladen …"),
                                 AppTheme::systemFont(13), AppTheme::Colors::textSecondary());
    label->setKeepsIdealWidth(true);
    column->addWidget(label, 0, Qt::AlignHCenter);
    box->setAccessibleName(QStringLiteral("Fahrer werden geladen …"));
    centred(box);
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
    m_shown = Shown::nothingFound;
    centred(new TelmokarEmptyState(QStringLiteral("Keine Fahrer gefunden"),
                                   QStringLiteral("Passe Suche oder Filter an."),
                                   QStringLiteral("magnifyingglass")));
  } else {
    m_shown = Shown::table;
    m_column->addWidget(new HeaderRow);
    m_column->addWidget(new Rule(0));
    bool first = true;
    for (const Driver &driver : state.filtered) {
      if (!first) m_column->addWidget(new Rule(kPadding));
      first = false;
      auto *row = new DriverRow(driver);
      connect(row, &QAbstractButton::clicked, this,
              [this, driver] { Q_EMIT driverActivated(driver); });
      m_column->addWidget(row);
      m_rows.append(row);
    }
  }
}
