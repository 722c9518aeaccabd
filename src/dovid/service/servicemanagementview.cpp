#include "dovid/service/servicemanagementview.h"

#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/licenseplate.h"
#include "designkit/pageheader.h"
#include "designkit/painting.h"
#include "designkit/symbols.h"
#include "dovid/common/authenticatedvehicleimage.h"
#include "dovid/reminders/reminderstore.h"
#include "dovid/service/serviceentryview.h"
#include "dovid/service/servicehistoryview.h"
#include "dovid/service/servicewidgets.h"
#include "dovid/vehicledata/vehicledue.h"
#include "dovid/vehicledata/vehiclestore.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace servicepage;
using namespace servicewidgets;

namespace {

ThemeColor urgencyColor(Urgency urgency) {
  switch (urgency) {
  case Urgency::red:
    return AppTheme::Colors::red();
  case Urgency::orange:
    return AppTheme::Colors::orange();
  case Urgency::secondary:
    break;
  }
  return AppTheme::Colors::textSecondary();
}

QColor serviceColor(Vehicle::ServiceColor color) {
  switch (color) {
  case Vehicle::ServiceColor::red:
    return AppTheme::Colors::red().color();
  case Vehicle::ServiceColor::orange:
    return AppTheme::Colors::orange().color();
  case Vehicle::ServiceColor::green:
    return AppTheme::Colors::green().color();
  case Vehicle::ServiceColor::gray:
    break;
  }
  return QColor(Qt::gray);
}

// A rounded card surface with a 1 pt outline; optionally a shadow (the expanded row).
class Surface : public QWidget {
public:
  Surface(double radius, QColor outline, QWidget *parent)
      : QWidget(parent), m_radius(radius), m_outline(outline) {}
  void setOutline(QColor outline, bool shadow) {
    m_outline = outline;
    m_shadow = shadow;
    update();
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(m_shadow ? 4 : 0.5, m_shadow ? 1 : 0.5,
                                                m_shadow ? -4 : -0.5, m_shadow ? -7 : -0.5);
    const auto shape = DesignPaint::roundedRect(area, m_radius);
    if (m_shadow) DesignPaint::drawShadow(painter, shape, {QColor(0, 0, 0, 10), 7, 0, 3});
    painter.fillPath(shape, AppTheme::Colors::cardBackground().color());
    DesignPaint::strokeCentered(painter, shape, m_outline, 1);
  }

private:
  double m_radius;
  QColor m_outline;
  bool m_shadow = false;
};

QWidget *vbox(QWidget *parent, int spacing, QMargins margins = {}) {
  auto *w = new QWidget(parent);
  auto *l = new QVBoxLayout(w);
  l->setContentsMargins(margins);
  l->setSpacing(spacing);
  return w;
}

DesignText *text(const QString &value, const QFont &font, ThemeColor color, QWidget *parent,
                 int lines = 1) {
  auto *t = new DesignText(value, font, color, parent);
  t->setLineLimit(lines);
  t->setAttribute(Qt::WA_TransparentForMouseEvents);
  return t;
}

DesignText *smallCaption(const QString &value, QWidget *parent) {
  auto *t = text(value, AppTheme::systemFont(9, QFont::DemiBold), AppTheme::Colors::textSecondary(),
                 parent);
  t->setLetterSpacing(0.4);
  return t;
}

// The clickable head of a vehicle row.
class RowHeader : public QAbstractButton {
public:
  explicit RowHeader(QWidget *parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
  }

protected:
  void paintEvent(QPaintEvent *) override {}
};

// One vehicle of the list: its head and, when selected, its service panel below.
class VehicleRow : public Surface {
public:
  VehicleRow(const Vehicle &vehicle, QWidget *parent)
      : Surface(14, AppTheme::Colors::border().color(), parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    head = new RowHeader(this);
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(18);
    photo = new AuthenticatedVehicleImage(vehicle.id, 82, 60, 11, QStringLiteral("car.side.fill"),
                                          24, head);
    photo->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(photo);

    auto *identity = vbox(head, 6);
    identity->setMinimumWidth(180);
    identity->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    name = text({}, AppTheme::systemFont(14, QFont::Medium), AppTheme::Colors::textPrimary(),
                identity);
    nameRow->addWidget(name);
    plate = new TelmokarLicensePlate({}, TelmokarLicensePlate::Style::compact, identity);
    plate->setAttribute(Qt::WA_TransparentForMouseEvents);
    nameRow->addWidget(plate);
    noPlate = text(QStringLiteral("Ohne Kennzeichen"), AppTheme::systemFont(12, QFont::DemiBold),
                   AppTheme::Colors::accent(), identity);
    nameRow->addWidget(noPlate);
    nameRow->addStretch();
    static_cast<QVBoxLayout *>(identity->layout())->addLayout(nameRow);
    mileage = new SymbolLabel(QStringLiteral("gauge.with.dots.needle.50percent"), {},
                              AppTheme::textStyle(TextStyle::caption),
                              AppTheme::Colors::textSecondary(), identity);
    mileage->setAttribute(Qt::WA_TransparentForMouseEvents);
    identity->layout()->addWidget(mileage);
    row->addWidget(identity, 1);

    auto *next = vbox(head, 4);
    next->setMinimumWidth(155);
    next->setAttribute(Qt::WA_TransparentForMouseEvents);
    next->layout()->addWidget(smallCaption(QStringLiteral("NÄCHSTER SERVICE"), next));
    nextDate =
        text({}, AppTheme::systemFont(12, QFont::DemiBold), AppTheme::Colors::textPrimary(), next);
    next->layout()->addWidget(nextDate);
    nextKilometres =
        text({}, AppTheme::textStyle(TextStyle::caption2), AppTheme::Colors::textSecondary(), next);
    next->layout()->addWidget(nextKilometres);
    row->addWidget(next);

    auto *workshopColumn = vbox(head, 4);
    workshopColumn->setMinimumWidth(175);
    workshopColumn->setMaximumWidth(230);
    workshopColumn->setAttribute(Qt::WA_TransparentForMouseEvents);
    workshopColumn->layout()->addWidget(smallCaption(QStringLiteral("WERKSTATT"), workshopColumn));
    workshop = new SymbolLabel(QStringLiteral("building.2.fill"), {},
                               AppTheme::systemFont(12, QFont::Medium),
                               AppTheme::Colors::textPrimary(), workshopColumn);
    workshop->setAttribute(Qt::WA_TransparentForMouseEvents);
    workshopColumn->layout()->addWidget(workshop);
    row->addWidget(workshopColumn);

    auto *status = new QWidget(head);
    status->setMinimumWidth(145);
    status->setMaximumWidth(185);
    status->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(7);
    dot = new DotView(QColor(Qt::gray), 7, 0, status);
    statusRow->addWidget(dot);
    due = text({}, AppTheme::systemFont(11.5, QFont::DemiBold), AppTheme::Colors::textPrimary(),
               status, 2);
    statusRow->addWidget(due, 1);
    row->addWidget(status);

    chevron = new QLabel(head);
    chevron->setFixedSize(30, 30);
    chevron->setAlignment(Qt::AlignCenter);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron);

    layout->addWidget(head);
    expansion = vbox(this, 0);
    layout->addWidget(expansion);
    expansion->hide();
    setVehicle(vehicle, false);
  }

  void setVehicle(const Vehicle &vehicle, bool selected) {
    name->setText(vehicle.name);
    plate->setText(vehicle.licensePlate);
    plate->setVisible(!vehicle.licensePlate.isEmpty());
    noPlate->setVisible(vehicle.licensePlate.isEmpty());
    mileage->setText(vehicle.mileageText());
    nextDate->setText(nextServiceValue(vehicle));
    const KilometreLine line = kilometreLine(vehicle);
    nextKilometres->setText(line.text);
    nextKilometres->setColor(urgencyColor(line.urgency));
    workshop->setText(servicepage::workshopText(vehicle));
    dot->setColor(serviceColor(vehicle.serviceStatusColor()));
    due->setText(vehicle.serviceDueText());
    chevron->setPixmap(Symbols::pixmap(
        selected ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"),
        DesignPaint::withOpacity(AppTheme::Colors::textPrimary().color(), 0.72), 12));
    head->setAccessibleName(vehicle.name + (vehicle.licensePlate.isEmpty()
                                                ? QString()
                                                : QStringLiteral(", ") + vehicle.licensePlate));
    head->setAccessibleDescription(selected ? QStringLiteral("geöffnet")
                                            : QStringLiteral("geschlossen"));
    const bool dark = currentAppearance() == Appearance::dark;
    setOutline(selected ? (dark ? QColor(255, 255, 255, 41) : QColor(0, 0, 0, 31))
                        : AppTheme::Colors::border().color(),
               selected);
  }

  void setPanel(QWidget *panel) {
    while (QLayoutItem *item = expansion->layout()->takeAt(0)) {
      if (QWidget *w = item->widget()) w->deleteLater();
      delete item;
    }
    if (!panel) {
      expansion->hide();
      return;
    }
    expansion->layout()->addWidget(divider(expansion, 16, 16));
    auto *inset = vbox(expansion, 18, QMargins(16, 16, 16, 16));
    inset->layout()->addWidget(panel);
    expansion->layout()->addWidget(inset);
    expansion->show();
  }

  RowHeader *head;
  AuthenticatedVehicleImage *photo;
  DesignText *name;
  TelmokarLicensePlate *plate;
  DesignText *noPlate;
  SymbolLabel *mileage;
  DesignText *nextDate;
  DesignText *nextKilometres;
  SymbolLabel *workshop;
  DotView *dot;
  DesignText *due;
  QLabel *chevron;
  QWidget *expansion;
};

QWidget *factColumn(const QString &title, const QString &symbol, QColor color, const QString &value,
                    const QString &detail, QWidget *parent) {
  auto *column = new QWidget(parent);
  auto *row = new QHBoxLayout(column);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  auto *tile = new QLabel(column);
  tile->setFixedSize(34, 34);
  tile->setAlignment(Qt::AlignCenter);
  tile->setPixmap(Symbols::pixmap(symbol, color, 17));
  tile->setStyleSheet(QStringLiteral("background:%1;border-radius:10px;")
                          .arg(AppTheme::styleSheetColor(DesignPaint::withOpacity(color, 0.10))));
  row->addWidget(tile, 0, Qt::AlignTop);
  auto *texts = vbox(column, 4);
  texts->layout()->addWidget(text(title.toUpper(),
                                  AppTheme::textStyle(TextStyle::caption2, QFont::DemiBold),
                                  AppTheme::Colors::textSecondary(), texts));
  texts->layout()->addWidget(text(value, AppTheme::systemFont(16, QFont::DemiBold),
                                  AppTheme::Colors::textPrimary(), texts));
  texts->layout()->addWidget(text(detail, AppTheme::textStyle(TextStyle::caption),
                                  AppTheme::Colors::textSecondary(), texts));
  row->addWidget(texts, 1);
  column->setAccessibleName(title + QStringLiteral(": ") + value + QStringLiteral(", ") + detail);
  return column;
}

} // namespace

// ---- Header ------------------------------------------------------------------------

ServicePageHeader::ServicePageHeader(ReminderStore &reminders, FleetHeaderControls controls,
                                     QList<QWidget *> actions, QWidget *parent)
    : QWidget(parent), m_reminders(reminders), m_controls(std::move(controls)),
      m_clock([] { return QDateTime::currentDateTime(); }) {
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(24, 12, 24, 12);
  row->setSpacing(20);
  auto *brand = new QHBoxLayout;
  brand->setSpacing(10);
  auto *logo = new TelmokarLogo(42, this);
  logo->setAccessibleName(QStringLiteral("TELMOKAR"));
  brand->addWidget(logo);
  auto *titles = new QVBoxLayout;
  titles->setSpacing(2);
  titles->addWidget(new DesignText(QStringLiteral("Service"), AppTheme::Typography::title24(),
                                   AppTheme::Colors::textPrimary(), this));
  titles->addWidget(new DesignText(QStringLiteral("Wartungen, Termine und Servicehistorie"),
                                   AppTheme::systemFont(13), AppTheme::Colors::textSecondary(),
                                   this));
  brand->addLayout(titles);
  row->addLayout(brand);
  row->addStretch();
  row->addSpacing(16);

  auto *right = new QVBoxLayout;
  right->setSpacing(6);
  auto *controlsRow = new QHBoxLayout;
  controlsRow->setSpacing(8);
  controlsRow->addStretch();
  m_bell = new TelmokarHeaderBellButton(
      0, TelmokarStatus::critical, [] { postShowCurrentReminder(); }, this);
  m_bell->setAccessibleName(QStringLiteral("Benachrichtigungen"));
  controlsRow->addWidget(m_bell);
  for (QWidget *action : actions)
    controlsRow->addWidget(action);
  right->addLayout(controlsRow);
  auto *status = new QHBoxLayout;
  status->setSpacing(6);
  status->addStretch();
  const QFont font = AppTheme::systemFont(12);
  m_date = new DesignText({}, font, AppTheme::Colors::textSecondary(), this);
  m_date->setKeepsIdealWidth(true);
  status->addWidget(m_date);
  status->addWidget(
      new DesignText(QStringLiteral("·"), font, AppTheme::Colors::textSecondary(), this));
  m_dot = new DotView(AppTheme::Colors::green(), 6, 0, this);
  status->addWidget(m_dot);
  m_connection = new DesignText({}, font, AppTheme::Colors::textSecondary(), this);
  m_connection->setKeepsIdealWidth(true);
  status->addWidget(m_connection);
  right->addLayout(status);
  row->addLayout(right);

  connect(&m_reminders, &ReminderStore::vehiclesChanged, this, &ServicePageHeader::updateBell);
  m_minute.setSingleShot(true);
  connect(&m_minute, &QTimer::timeout, this, [this] {
    updateStatus();
    scheduleMinute();
  });
  updateBell();
  updateStatus();
  scheduleMinute();
}

void ServicePageHeader::setControls(FleetHeaderControls controls) {
  m_controls = std::move(controls);
  updateStatus();
}

void ServicePageHeader::setClock(std::function<QDateTime()> clock) {
  m_clock = std::move(clock);
  updateStatus();
}

void ServicePageHeader::updateBell() {
  const int count = int(m_reminders.entries().size());
  m_bell->setCount(count);
  m_bell->setToolTip(bellToolTip(count));
  m_bell->setEnabled(count > 0);
}

void ServicePageHeader::updateStatus() {
  m_date->setText(headerDateText(m_clock()));
  // The line tells what the window knows of the connection; it never claims one untested.
  if (!m_controls.isConnectionKnown) {
    m_dot->setColor(AppTheme::Colors::textSecondary());
    m_connection->setText(QStringLiteral("Verbindung wird geprüft …"));
  } else if (m_controls.isSystemConnected) {
    m_dot->setColor(AppTheme::Colors::green());
    m_connection->setText(QStringLiteral("System verbunden"));
  } else {
    m_dot->setColor(AppTheme::Colors::red());
    m_connection->setText(QStringLiteral("Server nicht erreichbar"));
  }
}

QString ServicePageHeader::statusText() const {
  return m_date->text() + QStringLiteral(" · ") + m_connection->text();
}

void ServicePageHeader::scheduleMinute() {
  const QDateTime now = m_clock();
  const int msecs = 60000 - (now.time().second() * 1000 + now.time().msec());
  m_minute.start(std::max(msecs, 1000));
}

void ServicePageHeader::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), AppTheme::Header::background().color());
  painter.fillRect(QRect(0, height() - 1, width(), 1), AppTheme::Colors::divider().color());
}

// ---- Page ------------------------------------------------------------------------

ServiceManagementView::ServiceManagementView(FleetHeaderControls controls, ReminderStore &reminders,
                                             QNetworkAccessManager &network, QWidget *parent)
    : QWidget(parent), m_store(new VehicleStore(network, this)), m_network(network) {
  setAccessibleName(QStringLiteral("Service"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  m_capture = new TelmokarButton(
      QStringLiteral("Service erfassen"), QStringLiteral("plus"), TelmokarButton::Kind::primary,
      [this] { captureService(); }, this);
  m_capture->setToolTip(QStringLiteral("Fahrzeug auswählen und Service erfassen"));
  m_header = new ServicePageHeader(reminders, std::move(controls), {m_capture}, this);
  layout->addWidget(m_header);

  auto *content = new QWidget(this);
  content->setAutoFillBackground(true);
  QPalette palette = content->palette();
  palette.setColor(QPalette::Window, AppTheme::Colors::windowBackground().color());
  content->setPalette(palette);
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(18);
  column->addWidget(buildTiles());
  column->addWidget(buildFilterRow());
  m_scroll = new QScrollArea(content);
  m_scroll->setAccessibleName(QStringLiteral("Fahrzeugliste"));
  m_scroll->setWidgetResizable(true);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_listHost = new QWidget(m_scroll);
  m_list = new QVBoxLayout(m_listHost);
  m_list->setContentsMargins(0, 0, 0, 8);
  m_list->setSpacing(12);
  m_list->addStretch();
  m_scroll->setWidget(m_listHost);
  column->addWidget(m_scroll, 1);
  column->addWidget(buildFooter());
  layout->addWidget(content, 1);

  connect(m_store, &VehicleStore::vehiclesChanged, this, [this] {
    redrawCounts();
    redrawList();
  });
  connect(m_store, &VehicleStore::isLoadingChanged, this, [this] {
    redrawCounts();
    redrawList();
  });
  connect(m_store, &VehicleStore::errorMessageChanged, this, &ServiceManagementView::redrawList);
  for (auto signal :
       {&VehicleStore::serviceRecordsChanged, &VehicleStore::isLoadingServiceHistoryChanged,
        &VehicleStore::serviceErrorMessageChanged})
    connect(m_store, signal, this, [this] {
      redrawPanel();
      if (m_historySheet)
        m_historySheet->setInputs(m_store->serviceRecords(), m_store->isLoadingServiceHistory(),
                                  m_store->serviceErrorMessage());
    });
  redrawCounts();
  redrawList();
}

ServiceManagementView::~ServiceManagementView() = default;

ServiceEntryView *ServiceManagementView::entrySheet() const {
  return m_entrySheet;
}
ServiceHistoryView *ServiceManagementView::historySheet() const {
  return m_historySheet;
}

void ServiceManagementView::setHeaderControls(FleetHeaderControls controls) {
  m_header->setControls(std::move(controls));
}

void ServiceManagementView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (m_started) return;
  m_started = true;
  reloadVehicles();
}

QWidget *ServiceManagementView::buildTiles() {
  auto *row = new QWidget(this);
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  struct Tile {
    QString symbol;
    ThemeColor color;
    QString title;
    QString subtitle;
  };
  const QList<Tile> tiles = {
      {QStringLiteral("clock.badge.exclamationmark"), AppTheme::Colors::orange(),
       QStringLiteral("Bald fällig"), QStringLiteral("Service einplanen")},
      {QStringLiteral("exclamationmark.triangle.fill"), AppTheme::Colors::red(),
       QStringLiteral("Überfällig"), QStringLiteral("Handlungsbedarf")},
      {QStringLiteral("minus.circle.fill"), AppTheme::Colors::textSecondary(),
       QStringLiteral("Ohne Intervall"), QStringLiteral("noch nicht hinterlegt")},
  };
  for (const Tile &tile : tiles) {
    auto *surface = new Surface(14, AppTheme::Colors::border().color(), row);
    surface->setMinimumHeight(82);
    auto *tileRow = new QHBoxLayout(surface);
    tileRow->setContentsMargins(14, 14, 14, 14);
    tileRow->setSpacing(14);
    auto *icon = new QLabel(surface);
    icon->setFixedSize(42, 42);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(Symbols::pixmap(tile.symbol, tile.color.color(), 20));
    icon->setStyleSheet(
        QStringLiteral("background:%1;border-radius:11px;")
            .arg(AppTheme::styleSheetColor(DesignPaint::withOpacity(tile.color.color(), 0.09))));
    tileRow->addWidget(icon);
    auto *texts = vbox(surface, 1);
    auto *count = text(QStringLiteral("0"), AppTheme::systemFont(20, QFont::Bold),
                       AppTheme::Colors::textPrimary(), texts);
    m_tileCounts << count;
    texts->layout()->addWidget(count);
    texts->layout()->addWidget(text(tile.title, AppTheme::systemFont(12, QFont::DemiBold),
                                    AppTheme::Colors::textPrimary(), texts));
    texts->layout()->addWidget(text(tile.subtitle, AppTheme::textStyle(TextStyle::caption2),
                                    AppTheme::Colors::textSecondary(), texts));
    tileRow->addWidget(texts, 1);
    surface->setAccessibleName(tile.title);
    layout->addWidget(surface, 1);
  }
  return row;
}

QWidget *ServiceManagementView::buildFilterRow() {
  auto *row = new QWidget(this);
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  auto *search = new Surface(11, AppTheme::Colors::border().color(), row);
  search->setFixedSize(330, 38);
  auto *searchRow = new QHBoxLayout(search);
  searchRow->setContentsMargins(13, 0, 13, 0);
  searchRow->setSpacing(8);
  auto *glass = new QLabel(search);
  glass->setPixmap(Symbols::pixmap(QStringLiteral("magnifyingglass"),
                                   AppTheme::Colors::textSecondary().color(), 14));
  searchRow->addWidget(glass);
  auto *field = new QLineEdit(search);
  field->setFrame(false);
  field->setPlaceholderText(QStringLiteral("Fahrzeug oder Kennzeichen suchen …"));
  field->setAccessibleName(QStringLiteral("Fahrzeug oder Kennzeichen suchen"));
  QPalette palette = field->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  field->setPalette(palette);
  connect(field, &QLineEdit::textChanged, this, &ServiceManagementView::setSearchText);
  searchRow->addWidget(field, 1);
  layout->addWidget(search);
  for (const ServiceFilter filter : allFilters()) {
    auto *chip = new TelmokarFilterChip(
        chipLabel(filter), filter == m_filter, [this, filter] { setFilter(filter); }, row);
    chip->setAccessibleName(chipLabel(filter));
    m_chips << chip;
    layout->addWidget(chip);
  }
  layout->addStretch();
  return row;
}

QWidget *ServiceManagementView::buildFooter() {
  auto *bar = new Surface(10, AppTheme::Colors::border().color(), this);
  auto *row = new QHBoxLayout(bar);
  row->setContentsMargins(14, 10, 14, 10);
  m_footerCount = new DesignText({}, AppTheme::textStyle(TextStyle::callout, QFont::Medium),
                                 AppTheme::Colors::textPrimary(), bar);
  m_footerCount->setKeepsIdealWidth(true);
  row->addWidget(m_footerCount);
  row->addStretch();
  m_refresh = new QPushButton(QStringLiteral("Aktualisieren"), bar);
  m_refresh->setFlat(true);
  m_refresh->setIcon(Symbols::icon(QStringLiteral("arrow.clockwise"),
                                   AppTheme::Colors::textPrimary().color(), 14));
  connect(m_refresh, &QPushButton::clicked, this, [this] { reloadVehicles(); });
  row->addWidget(m_refresh);
  return bar;
}

// ---- State -------------------------------------------------------------------------

QList<Vehicle> ServiceManagementView::filteredVehicles() const {
  return servicepage::filteredVehicles(m_store->vehicles(), m_searchText, m_filter);
}

std::optional<Vehicle> ServiceManagementView::selectedVehicle() const {
  if (!m_selectedVehicleID) return std::nullopt;
  for (const Vehicle &v : m_store->vehicles())
    if (v.id == *m_selectedVehicleID) return v;
  return std::nullopt;
}

void ServiceManagementView::setSelectedVehicleID(std::optional<qint64> id) {
  if (id == m_selectedVehicleID) return;
  m_selectedVehicleID = id;
  redrawList();
  loadSelectedHistory();
}

void ServiceManagementView::setFilter(ServiceFilter filter) {
  m_filter = filter;
  const auto filters = allFilters();
  for (qsizetype i = 0; i < m_chips.size(); ++i)
    m_chips[i]->setSelected(filters[i] == filter);
  redrawList();
}

void ServiceManagementView::setSearchText(const QString &text) {
  m_searchText = text;
  redrawList();
}

QString ServiceManagementView::listState() const {
  return m_listState;
}

void ServiceManagementView::redrawCounts() {
  const QList<Vehicle> &vehicles = m_store->vehicles();
  const QList<ServiceFilter> tileFilters = {ServiceFilter::dueSoon, ServiceFilter::overdue,
                                            ServiceFilter::missing};
  for (qsizetype i = 0; i < m_tileCounts.size(); ++i)
    m_tileCounts[i]->setText(QString::number(count(vehicles, tileFilters[i])));
  m_footerCount->setText(vehicleCountText(vehicles.size()));
  m_refresh->setEnabled(!m_store->isLoading());
  m_capture->setEnabled(!vehicles.isEmpty());
}

void ServiceManagementView::redrawList() {
  const QList<Vehicle> &vehicles = m_store->vehicles();
  QString state;
  QWidget *statePage = nullptr;
  if (m_store->isLoading() && vehicles.isEmpty()) {
    state = QStringLiteral("loading");
    statePage = new QWidget(m_listHost);
    auto *l = new QHBoxLayout(statePage);
    l->addStretch();
    l->addWidget(new ActivitySpinner(16, statePage));
    l->addWidget(new DesignText(QStringLiteral("Servicedaten werden geladen …"),
                                AppTheme::systemFont(13), AppTheme::Colors::textSecondary(),
                                statePage));
    l->addStretch();
  } else if (m_store->errorMessage() && vehicles.isEmpty()) {
    state = QStringLiteral("error");
    statePage =
        new TelmokarEmptyState(QStringLiteral("Service nicht erreichbar"), *m_store->errorMessage(),
                               QStringLiteral("wrench.and.screwdriver.fill"), std::nullopt,
                               QStringLiteral("plus"), {}, m_listHost);
  } else if (filteredVehicles().isEmpty()) {
    state = QStringLiteral("empty");
    statePage = new TelmokarEmptyState(
        QStringLiteral("Keine Fahrzeuge gefunden"), QStringLiteral("Passe Suche oder Filter an."),
        QStringLiteral("magnifyingglass"), std::nullopt, QStringLiteral("plus"), {}, m_listHost);
  } else {
    state = QStringLiteral("list");
  }
  m_listState = state;
  if (m_statePage) {
    m_list->removeWidget(m_statePage);
    m_statePage->deleteLater();
    m_statePage = nullptr;
  }

  // Rows are kept per vehicle, so their photos load once; only order and contents change.
  QHash<qint64, QWidget *> kept;
  const QList<Vehicle> shown = state == u"list" ? filteredVehicles() : QList<Vehicle>();
  for (const Vehicle &v : shown) {
    auto *row = static_cast<VehicleRow *>(m_rows.take(v.id));
    if (!row) {
      row = new VehicleRow(v, m_listHost);
      const qint64 id = v.id;
      connect(row->head, &QAbstractButton::clicked, this, [this, id] {
        setSelectedVehicleID(m_selectedVehicleID == id ? std::nullopt : std::optional(id));
      });
    }
    kept.insert(v.id, row);
  }
  for (QWidget *gone : std::as_const(m_rows)) {
    m_list->removeWidget(gone);
    gone->deleteLater();
  }
  m_rows = kept;
  for (const Vehicle &v : shown) {
    auto *row = static_cast<VehicleRow *>(m_rows.value(v.id));
    m_list->removeWidget(row);
  }
  int index = 0;
  for (const Vehicle &v : shown) {
    auto *row = static_cast<VehicleRow *>(m_rows.value(v.id));
    row->setVehicle(v, m_selectedVehicleID == v.id);
    m_list->insertWidget(index++, row);
    row->show();
  }
  if (statePage) {
    statePage->setMinimumHeight(300);
    m_list->insertWidget(0, statePage);
    m_statePage = statePage;
  }
  redrawPanel();
}

void ServiceManagementView::redrawPanel() {
  for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
    auto *row = static_cast<VehicleRow *>(it.value());
    const bool selected = m_selectedVehicleID == it.key();
    const bool hasPanel = row->expansion->isVisible() || row->expansion->layout()->count() > 0;
    if (selected) {
      if (const auto vehicle = selectedVehicle()) row->setPanel(buildPanel(*vehicle));
    } else if (hasPanel) {
      row->setPanel(nullptr);
    }
  }
}

QWidget *ServiceManagementView::buildPanel(const Vehicle &vehicle) {
  auto *panel = vbox(nullptr, 18);

  // Facts.
  auto *facts = new Surface(
      18, DesignPaint::withOpacity(AppTheme::Colors::textPrimary().color(), 0.08), panel);
  auto *factsRow = new QHBoxLayout(facts);
  factsRow->setContentsMargins(18, 18, 18, 18);
  factsRow->setSpacing(16);
  const QList<QWidget *> columns = {
      factColumn(QStringLiteral("Kilometerstand"),
                 QStringLiteral("gauge.with.dots.needle.50percent"),
                 AppTheme::Colors::blue().color(), vehicle.mileageText(),
                 QStringLiteral("Aktueller Fahrzeugstand"), facts),
      factColumn(QStringLiteral("Nächster Service"), QStringLiteral("calendar"),
                 serviceColor(vehicle.serviceStatusColor()), nextServiceValue(vehicle),
                 nextServiceDetail(vehicle), facts),
      factColumn(QStringLiteral("Letzter Service"), QStringLiteral("clock.arrow.circlepath"),
                 AppTheme::Colors::green().color(), lastServiceValue(vehicle),
                 lastServiceDetail(vehicle), facts),
      factColumn(QStringLiteral("Werkstatt"), QStringLiteral("building.2.fill"),
                 QColor::fromRgbF(0.2f, 0.68f, 0.9f), servicepage::workshopText(vehicle),
                 QStringLiteral("Bevorzugte Werkstatt"), facts),
  };
  for (qsizetype i = 0; i < columns.size(); ++i) {
    if (i > 0) {
      auto *line = new QWidget(facts);
      line->setFixedSize(1, 68);
      line->setAutoFillBackground(true);
      QPalette p = line->palette();
      p.setColor(QPalette::Window, AppTheme::Colors::divider().color());
      line->setPalette(p);
      factsRow->addWidget(line, 0, Qt::AlignTop);
    }
    factsRow->addWidget(columns[i], 1, Qt::AlignTop);
  }
  panel->layout()->addWidget(facts);

  // Recent records.
  const QList<ServiceRecord> &records = m_store->serviceRecords();
  const bool loading = m_store->isLoadingServiceHistory();
  const auto error = m_store->serviceErrorMessage();
  auto *recent = new Surface(18, AppTheme::Colors::border().color(), panel);
  auto *recentColumn = new QVBoxLayout(recent);
  recentColumn->setContentsMargins(20, 20, 20, 20);
  recentColumn->setSpacing(16);
  auto *head = new QHBoxLayout;
  head->addWidget(new SymbolLabel(QStringLiteral("clock.arrow.circlepath"),
                                  QStringLiteral("Letzte Serviceeinträge"),
                                  AppTheme::textStyle(TextStyle::headline),
                                  AppTheme::Colors::textPrimary(), recent),
                  1);
  if (loading)
    head->addWidget(new ActivitySpinner(12, recent));
  else
    head->addWidget(text(entryCountText(records.size()), AppTheme::textStyle(TextStyle::caption),
                         AppTheme::Colors::textSecondary(), recent));
  recentColumn->addLayout(head);
  recentColumn->addWidget(divider(recent));
  if (loading && records.isEmpty()) {
    auto *row = new QWidget(recent);
    row->setMinimumHeight(90);
    auto *l = new QHBoxLayout(row);
    l->addStretch();
    l->addWidget(new ActivitySpinner(14, row));
    l->addWidget(text(QStringLiteral("Servicehistorie wird geladen …"), AppTheme::systemFont(12),
                      AppTheme::Colors::textSecondary(), row));
    l->addStretch();
    recentColumn->addWidget(row);
  } else if (error && records.isEmpty()) {
    auto *message =
        new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), *error,
                        AppTheme::textStyle(TextStyle::callout), AppTheme::Colors::red(), recent);
    message->setMinimumHeight(90);
    recentColumn->addWidget(message);
  } else if (!records.isEmpty()) {
    const qsizetype shown = std::min<qsizetype>(3, records.size());
    for (qsizetype i = 0; i < shown; ++i) {
      const ServiceRecord &r = records[i];
      auto *row = new QWidget(recent);
      auto *rowLayout = new QHBoxLayout(row);
      rowLayout->setContentsMargins(0, 12, 0, 12);
      rowLayout->setSpacing(14);
      auto *check = new QLabel(row);
      check->setFixedWidth(24);
      check->setPixmap(Symbols::pixmap(QStringLiteral("checkmark.circle.fill"),
                                       AppTheme::Colors::green().color(), 18));
      rowLayout->addWidget(check, 0, Qt::AlignTop);
      auto *body = vbox(row, 5);
      auto *line = new QHBoxLayout;
      auto *left = new QVBoxLayout;
      left->setSpacing(2);
      left->addWidget(text(r.displayTitle(), AppTheme::textStyle(TextStyle::headline),
                           AppTheme::Colors::textPrimary(), row));
      left->addWidget(text(formatAPIDateGerman(r.serviceDate),
                           AppTheme::textStyle(TextStyle::caption),
                           AppTheme::Colors::textSecondary(), row));
      line->addLayout(left, 1);
      auto *rightColumn = new QVBoxLayout;
      rightColumn->setSpacing(2);
      auto *cost =
          text(r.costText(), AppTheme::textStyle(TextStyle::headline),
               DesignPaint::withOpacity(AppTheme::Colors::textPrimary().color(), 0.78), row);
      cost->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      rightColumn->addWidget(cost, 0, Qt::AlignRight);
      auto *pill =
          new CapsuleText(r.mileageText(), AppTheme::textStyle(TextStyle::caption2, QFont::Bold),
                          AppTheme::Colors::green(), 0.10, 8, 4, row);
      rightColumn->addWidget(pill, 0, Qt::AlignRight);
      line->addLayout(rightColumn);
      static_cast<QVBoxLayout *>(body->layout())->addLayout(line);
      body->layout()->addWidget(new SymbolLabel(
          QStringLiteral("building.2.fill"), servicehistory::workshopText(r),
          AppTheme::textStyle(TextStyle::callout), AppTheme::Colors::textSecondary(), row));
      if (const auto notes = servicehistory::remarks(r))
        body->layout()->addWidget(text(*notes, AppTheme::textStyle(TextStyle::caption),
                                       AppTheme::Colors::textSecondary(), row, 2));
      rowLayout->addWidget(body, 1);
      row->setAccessibleName(r.displayTitle() + QStringLiteral(", ") +
                             formatAPIDateGerman(r.serviceDate));
      recentColumn->addWidget(row);
      if (i < shown - 1) recentColumn->addWidget(divider(recent, 38));
    }
    if (records.size() >= 4) {
      recentColumn->addWidget(divider(recent));
      auto *all = new QPushButton(QStringLiteral("Alle ") + QString::number(records.size()) +
                                      QStringLiteral(" Einträge anzeigen"),
                                  recent);
      all->setFlat(true);
      all->setObjectName(QStringLiteral("allEntries"));
      all->setIcon(
          Symbols::icon(QStringLiteral("list.bullet"), AppTheme::Colors::accent().color(), 14));
      connect(all, &QPushButton::clicked, this, [this, vehicle] { openServiceHistory(vehicle); });
      recentColumn->addWidget(all, 0, Qt::AlignLeft);
    }
  } else {
    auto *empty = new TelmokarEmptyState(QStringLiteral("Noch keine Serviceeinträge"),
                                         QStringLiteral("Erfasse den ersten Service für dieses "
                                                        "Fahrzeug."),
                                         QStringLiteral("wrench.and.screwdriver"), std::nullopt,
                                         QStringLiteral("plus"), {}, recent);
    empty->setMinimumHeight(140);
    recentColumn->addWidget(empty);
  }
  panel->layout()->addWidget(recent);

  // Actions.
  auto *actions = new Surface(18, AppTheme::Colors::border().color(), panel);
  auto *actionsColumn = new QVBoxLayout(actions);
  actionsColumn->setContentsMargins(20, 20, 20, 20);
  actionsColumn->setSpacing(16);
  actionsColumn->addWidget(text(QStringLiteral("Aktionen"),
                                AppTheme::textStyle(TextStyle::headline),
                                AppTheme::Colors::textPrimary(), actions));
  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  auto *enter = new TelmokarButton(
      QStringLiteral("Service eintragen"), QStringLiteral("wrench.and.screwdriver"),
      TelmokarButton::Kind::primary, [this, vehicle] { openServiceEntry(vehicle); }, actions);
  enter->setToolTip(QStringLiteral("Neuen Service erfassen"));
  buttons->addWidget(enter);
  auto *history = new QPushButton(QStringLiteral("Servicehistorie"), actions);
  history->setObjectName(QStringLiteral("serviceHistory"));
  history->setIcon(Symbols::icon(QStringLiteral("clock.arrow.circlepath"),
                                 AppTheme::Colors::green().color(), 14));
  history->setToolTip(QStringLiteral("Bisherige Serviceeinträge anzeigen"));
  history->setFixedHeight(34);
  const QColor green = AppTheme::Colors::green().color();
  history->setStyleSheet(
      QStringLiteral("QPushButton{color:%1;background:%2;border:1px solid %3;border-radius:9px;"
                     "padding:0 13px;font-weight:600;}")
          .arg(AppTheme::styleSheetColor(green),
               AppTheme::styleSheetColor(DesignPaint::withOpacity(green, 0.11)),
               AppTheme::styleSheetColor(DesignPaint::withOpacity(green, 0.22))));
  connect(history, &QPushButton::clicked, this, [this, vehicle] { openServiceHistory(vehicle); });
  buttons->addWidget(history);
  buttons->addStretch();
  actionsColumn->addLayout(buttons);
  if (error)
    actionsColumn->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"),
                                             *error, AppTheme::textStyle(TextStyle::footnote),
                                             AppTheme::Colors::red(), actions));
  panel->layout()->addWidget(actions);
  return panel;
}

// ---- Loads and sheets ---------------------------------------------------------------

QCoro::Task<> ServiceManagementView::reloadVehicles() {
  QPointer<ServiceManagementView> self(this);
  const std::optional<qint64> remembered = m_selectedVehicleID;
  co_await m_store->loadVehicles();
  if (!self) co_return;
  std::optional<qint64> keep;
  if (remembered)
    for (const Vehicle &v : m_store->vehicles())
      if (v.id == *remembered) keep = remembered;
  setSelectedVehicleID(keep);
}

void ServiceManagementView::loadSelectedHistory() {
  if (const auto vehicle = selectedVehicle()) m_store->loadServiceHistory(vehicle->id);
}

void ServiceManagementView::captureService() {
  const QList<Vehicle> &vehicles = m_store->vehicles();
  if (vehicles.isEmpty()) return;
  if (vehicles.size() == 1) {
    openServiceEntry(vehicles.first());
    return;
  }
  if (m_picker) return;
  auto *picker = new QDialog(this);
  picker->setAttribute(Qt::WA_DeleteOnClose);
  picker->setWindowTitle(QStringLiteral("Fahrzeug auswählen"));
  picker->setAccessibleName(QStringLiteral("Fahrzeug auswählen"));
  picker->setWindowModality(Qt::WindowModal);
  picker->setMinimumSize(620, 420);
  picker->resize(680, 520);
  auto *layout = new QVBoxLayout(picker);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto *head = new QWidget(picker);
  auto *headRow = new QHBoxLayout(head);
  headRow->setContentsMargins(20, 20, 20, 20);
  headRow->setSpacing(14);
  auto *icon = new QLabel(head);
  icon->setFixedSize(50, 50);
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(
      Symbols::pixmap(QStringLiteral("car.fill"), AppTheme::Colors::blue().color(), 24));
  icon->setStyleSheet(QStringLiteral("background:%1;border-radius:14px;")
                          .arg(AppTheme::styleSheetColor(
                              DesignPaint::withOpacity(AppTheme::Colors::blue().color(), 0.1))));
  headRow->addWidget(icon);
  auto *titles = vbox(head, 3);
  titles->layout()->addWidget(text(QStringLiteral("Fahrzeug auswählen"),
                                   AppTheme::textStyle(TextStyle::title2, QFont::Bold),
                                   AppTheme::Colors::textPrimary(), titles));
  titles->layout()->addWidget(text(QStringLiteral("Service für ein Fahrzeug erfassen"),
                                   AppTheme::textStyle(TextStyle::body),
                                   AppTheme::Colors::textSecondary(), titles));
  headRow->addWidget(titles, 1);
  layout->addWidget(head);
  layout->addWidget(divider(picker));
  auto *scroll = new QScrollArea(picker);
  scroll->setAccessibleName(QStringLiteral("Fahrzeuge"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto *list = vbox(scroll, 10, QMargins(20, 12, 20, 12));
  for (qsizetype i = 0; i < vehicles.size(); ++i) {
    const Vehicle vehicle = vehicles[i];
    auto *entry = new RowHeader(list);
    entry->setAccessibleName(vehicle.name + QStringLiteral(", ") + vehicle.licensePlate);
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    auto *photo =
        new AuthenticatedVehicleImage(vehicle.id, 52, 42, 9, QStringLiteral("car.fill"), 18, entry);
    photo->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(photo);
    auto *texts = vbox(entry, 3);
    texts->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->layout()->addWidget(text(vehicle.name, AppTheme::systemFont(14, QFont::Medium),
                                    AppTheme::Colors::textPrimary(), texts));
    texts->layout()->addWidget(text(vehicle.licensePlate,
                                    AppTheme::textStyle(TextStyle::subheadline),
                                    AppTheme::Colors::textSecondary(), texts));
    row->addWidget(texts, 1);
    auto *chevron = new QLabel(entry);
    chevron->setPixmap(Symbols::pixmap(QStringLiteral("chevron.right"),
                                       AppTheme::Colors::textTertiary().color(), 12));
    row->addWidget(chevron);
    QPointer<ServiceManagementView> self(this);
    connect(entry, &QAbstractButton::clicked, picker, [self, picker, vehicle] {
      picker->close();
      // The picker leaves the screen before the entry sheet's loads start.
      QTimer::singleShot(0, self, [self, vehicle] {
        if (self) self->openServiceEntry(vehicle);
      });
    });
    list->layout()->addWidget(entry);
    if (i + 1 < vehicles.size()) list->layout()->addWidget(divider(list));
  }
  static_cast<QVBoxLayout *>(list->layout())->addStretch();
  scroll->setWidget(list);
  layout->addWidget(scroll, 1);
  layout->addWidget(divider(picker));
  auto *foot = new QWidget(picker);
  auto *footRow = new QHBoxLayout(foot);
  footRow->setContentsMargins(20, 12, 20, 12);
  auto *cancel = new QPushButton(QStringLiteral("Abbrechen"), foot);
  connect(cancel, &QPushButton::clicked, picker, &QDialog::reject);
  footRow->addWidget(cancel);
  footRow->addStretch();
  layout->addWidget(foot);
  m_picker = picker;
  picker->open();
}

void ServiceManagementView::openServiceEntry(const Vehicle &vehicle) {
  runOpenServiceEntry(QPointer<ServiceManagementView>(this), vehicle);
}

QCoro::Task<> ServiceManagementView::runOpenServiceEntry(QPointer<ServiceManagementView> self,
                                                         Vehicle vehicle) {
  // One after the other: the entry form needs the history and the tire sets in the store.
  if (!self) co_return;
  QPointer<VehicleStore> store(self->m_store);
  co_await store->loadServiceHistory(vehicle.id);
  if (!self || !store) co_return;
  co_await store->loadTireRecords(vehicle.id);
  if (!self || !store) co_return;
  self->presentServiceEntry(vehicle);
}

void ServiceManagementView::presentServiceEntry(const Vehicle &vehicle) {
  if (m_entrySheet) return;
  QPointer<ServiceManagementView> self(this);
  QPointer<VehicleStore> store(m_store);
  const qint64 vehicleID = vehicle.id;
  auto *sheet = new ServiceEntryView(
      vehicle, m_store->serviceRecords(), m_store->tireRecords(),
      [store]() -> std::optional<QString> {
        return store ? store->serviceSaveErrorMessage() : std::nullopt;
      },
      [self, vehicleID](ServiceEntryDraft draft) {
        return saveEntry(self, vehicleID, draft.jsonBody());
      },
      this);
  sheet->setNetwork(m_network);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  connect(m_store, &VehicleStore::serviceSaveErrorMessageChanged, sheet,
          &ServiceEntryView::refresh);
  m_entrySheet = sheet;
  sheet->open();
  Q_EMIT serviceEntryOpened();
}

QCoro::Task<bool> ServiceManagementView::saveEntry(QPointer<ServiceManagementView> self,
                                                   qint64 vehicleID, QJsonObject body) {
  if (!self) co_return false;
  QPointer<VehicleStore> store(self->m_store);
  const std::optional<qint64> created = co_await store->createServiceRecord(vehicleID, body);
  if (!created) co_return false;
  // The saved vehicle becomes the expanded row.
  if (self) self->setSelectedVehicleID(vehicleID);
  co_return true;
}

void ServiceManagementView::openServiceHistory(const Vehicle &vehicle) {
  if (m_historySheet) return;
  QPointer<VehicleStore> store(m_store);
  const qint64 vehicleID = vehicle.id;
  auto *sheet = new ServiceHistoryView(
      vehicle, m_store->serviceRecords(), m_store->isLoadingServiceHistory(),
      m_store->serviceErrorMessage(),
      [store, vehicleID]() -> QCoro::Task<> {
        return [](QPointer<VehicleStore> s, qint64 id) -> QCoro::Task<> {
          if (s) co_await s->loadServiceHistory(id);
        }(store, vehicleID);
      },
      [store, vehicleID](ServiceRecord record) -> QCoro::Task<bool> {
        return [](QPointer<VehicleStore> s, qint64 recordID, qint64 id) -> QCoro::Task<bool> {
          if (!s) co_return false;
          co_return co_await s->deleteServiceRecord(recordID, id);
        }(store, record.id, vehicleID);
      },
      this);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  m_historySheet = sheet;
  sheet->open();
  // The sheet shows the vehicle's own history.
  m_store->loadServiceHistory(vehicleID);
}
