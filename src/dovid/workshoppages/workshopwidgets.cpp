/*
 * Builds the visible parts of the workshop page: the list row, the cards of the detail area, the
 * context menu, and the message for a link that could not be opened. The builders read a workshop
 * and produce widgets that show its state at that moment; to show a change they have to be built
 * anew. Nothing is loaded or saved here: the row reports input by signals and a star callback,
 * while detail and menu call the functions in `WorkshopActions`. Those handlers keep their own
 * copies of the workshop and the callbacks.
 */
#include "dovid/workshoppages/workshopwidgets.h"

#include "designkit/accessibility.h"
#include "designkit/adaptivecardgrid.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/cards.h"
#include "designkit/console.h"
#include "designkit/copyabletext.h"
#include "designkit/knowncount.h"
#include "designkit/licenseplate.h"
#include "designkit/palettecolor.h"
#include "designkit/symbols.h"
#include "dovid/common/authenticatedvehicleimage.h"
#include "dovid/documents/deletebuttonlabel.h"
#include "dovid/workshoppages/workshoprules.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFont sized(int pixels, QFont::Weight weight = QFont::Normal) {
  QFont font;
  font.setPixelSize(pixels);
  font.setWeight(weight);
  return font;
}

QLabel *textLabel(const QString &text, const QFont &font, const QColor &color, bool wrap = false) {
  auto *label = new QLabel(text);
  label->setFont(font);
  setPaletteColor(label, QPalette::WindowText, color);
  label->setWordWrap(wrap);
  // Names and notes are typed by users, so markup in them is shown literally rather than
  // interpreted.
  label->setTextFormat(Qt::PlainText);
  return label;
}

QLabel *symbolIcon(const QString &systemImage, const QColor &color, int size) {
  auto *icon = Symbols::label(systemImage, color, size);
  // The box is 4 larger than the symbol, so a 15 symbol takes 19 by 19. Symbols of one size
  // therefore line up however wide their drawing is.
  icon->setFixedSize(size + 4, size + 4);
  icon->setAlignment(Qt::AlignCenter);
  return icon;
}

QFrame *line(bool vertical, int length = 0) {
  auto *divider = new QFrame;
  divider->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  setPaletteColor(divider, QPalette::WindowText, AppTheme::Colors::border().color());
  // A height is fixed only for a vertical rule with a positive length; otherwise the layout
  // decides.
  if (vertical && length > 0) divider->setFixedHeight(length);
  return divider;
}

// One cell of the contact grid: symbol, title and a selectable value.
QWidget *contactCell(const QString &systemImage, const QString &title, const QString &value) {
  auto *cell = new QWidget;
  auto *row = rowLayout(cell, 11, {18, 0, 18, 0});
  auto *icon = symbolIcon(systemImage, AppTheme::Colors::skyBlue().color(), 15);
  row->addWidget(icon, 0, Qt::AlignTop);
  auto *column = new QVBoxLayout;
  column->setSpacing(4);
  column->addWidget(
      textLabel(title, AppTheme::Typography::caption(), AppTheme::Colors::textSecondary().color()));
  auto *valueLabel =
      textLabel(value, sized(13, QFont::DemiBold), AppTheme::Colors::textPrimary().color(), true);
  valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  valueLabel->setAccessibleName(title + QStringLiteral(": ") + value);
  // Room for two lines: with a line spacing of 16 the limit is 34. A longer value is cut off on
  // screen, but the accessible name above still holds it in full.
  valueLabel->setMaximumHeight(valueLabel->fontMetrics().lineSpacing() * 2 + 2);
  column->addWidget(valueLabel);
  row->addLayout(column, 1);
  return cell;
}

// A row for reading only: unlike the rows of the assignment sheet it reacts to no click. Its
// accessible name is the vehicle's name alone.
QWidget *vehicleRow(const Vehicle &vehicle) {
  auto *rowWidget = new QWidget;
  auto *row = rowLayout(rowWidget, 14, {16, 8, 16, 8});
  row->addWidget(
      new AuthenticatedVehicleImage(vehicle.id, 42, 42, 11, QStringLiteral("car.fill"), 18));
  auto *names = new QVBoxLayout;
  names->setSpacing(6);
  names->addWidget(
      textLabel(vehicle.name, sized(14, QFont::Medium), AppTheme::Colors::textPrimary().color()));
  // A vehicle without a plate gets a text in the same place, since an empty plate would say
  // nothing.
  if (!vehicle.licensePlate.isEmpty()) {
    names->addWidget(
        new TelmokarLicensePlate(vehicle.licensePlate, TelmokarLicensePlate::Style::compact), 0,
        Qt::AlignLeft);
  } else {
    names->addWidget(textLabel(QStringLiteral("Ohne Kennzeichen"), sized(11, QFont::DemiBold),
                               AppTheme::Colors::skyBlue().color()),
                     0, Qt::AlignLeft);
  }
  row->addLayout(names);
  row->addStretch(1);
  auto *mileage = new QVBoxLayout;
  mileage->setSpacing(3);
  mileage->addWidget(textLabel(vehicle.mileageText(), sized(13, QFont::Medium),
                               AppTheme::Colors::textSecondary().color()),
                     0, Qt::AlignRight);
  mileage->addWidget(textLabel(QStringLiteral("Kilometerstand"), sized(10),
                               AppTheme::Colors::textTertiary().color()),
                     0, Qt::AlignRight);
  row->addLayout(mileage);
  rowWidget->setAccessibleName(vehicle.name);
  return rowWidget;
}

// Callback and workshop are copied into the button, because the references passed in may be gone
// by the time of the click. An unset callback makes the button do nothing.
TelmokarButton *linkButton(const QString &title, const QString &symbol, const Workshop &workshop,
                           WorkshopLink link, const WorkshopActions &actions) {
  auto *button = new TelmokarButton(title, symbol, TelmokarButton::Kind::secondary,
                                    [open = actions.openLink, workshop, link] {
                                      if (open) open(workshop, link);
                                    });
  button->setAccessibleName(title);
  return button;
}

// The layout hands each widget to `box` as its parent, so the caller has only the returned box to
// place.
QWidget *column(QList<QWidget *> widgets, QMargins margins, int spacing) {
  auto *box = new QWidget;
  auto *layout = columnLayout(box, spacing, margins);
  for (QWidget *widget : widgets)
    layout->addWidget(widget);
  return box;
}

} // namespace

// `openUrl` returns false when the system could not open the address, and that result is passed on
// to the caller.
WorkshopUrlOpener defaultWorkshopUrlOpener() {
  return [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

// An empty result means the record yields no address for this kind of link, and the menu leaves
// out its entry. The switch has no default branch, so compilers can warn when a new kind is not
// handled; the last return covers values outside the enumeration.
std::optional<QUrl> workshopLinkURL(const Workshop &workshop, WorkshopLink link) {
  switch (link) {
  case WorkshopLink::phone:
    return workshop.phoneURL();
  case WorkshopLink::mail:
    return workshop.mailURL();
  case WorkshopLink::website:
    return workshop.websiteURL();
  case WorkshopLink::maps:
    return workshop.mapsURL();
  }
  return std::nullopt;
}

// Prepares the message and the value to copy after a link failed to open. The workshop's ID goes
// along so that the detail area can tell whether the problem belongs to the workshop it shows.
WorkshopLinkProblem workshopLinkProblem(const Workshop &workshop, WorkshopLink link) {
  WorkshopLinkProblem problem;
  problem.workshopID = workshop.id;
  // The title that suits most kinds is set first; only the phone branch replaces it.
  problem.copyTitle = QStringLiteral("Adresse kopieren");
  switch (link) {
  case WorkshopLink::phone:
    problem.message = QStringLiteral("Kein Programm zum Anrufen gefunden.");
    // The copied text is the number as stored, without outer spaces, not the URL built from it, so
    // it can be pasted into a phone program.
    problem.copyText = workshop.phone.value_or(QString()).trimmed();
    problem.copyName = QStringLiteral("Telefonnummer");
    problem.copyTitle = QStringLiteral("Nummer kopieren");
    break;
  case WorkshopLink::mail:
    problem.message = QStringLiteral("Kein E-Mail-Programm gefunden.");
    problem.copyText = workshop.email.value_or(QString()).trimmed();
    problem.copyName = QStringLiteral("E-Mail-Adresse");
    break;
  case WorkshopLink::website:
    problem.message = QStringLiteral("Kein Browser gefunden – die Webseite konnte nicht geöffnet "
                                     "werden.");
    // Here the URL itself is copied, as built by `websiteURL`, so the user gets the complete
    // address rather than the raw entry. Without one the text is empty.
    problem.copyText = workshop.websiteURL().value_or(QUrl()).toString();
    problem.copyName = QStringLiteral("Webseite");
    break;
  case WorkshopLink::maps:
    problem.message = QStringLiteral("Kein Browser gefunden – die Karte konnte nicht geöffnet "
                                     "werden.");
    problem.copyText = workshop.addressText();
    problem.copyName = QStringLiteral("Adresse");
    break;
  }
  return problem;
}

QWidget *workshopSymbolLabel(const QString &systemImage, const QString &text, const QColor &color,
                             const QFont &font) {
  auto *box = new QWidget;
  auto *row = rowLayout(box, 6);
  // The symbol follows the height of the font and sits at the top, so it stays beside the first
  // line when the text wraps.
  row->addWidget(symbolIcon(systemImage, color, QFontMetrics(font).height()), 0, Qt::AlignTop);
  row->addWidget(textLabel(text, font, color, true), 1);
  return box;
}

// ---- List row --------------------------------------------------------------------------

WorkshopListRow::WorkshopListRow(const Workshop &workshop, bool isSelected,
                                 std::function<void()> onToggleFavorite, QWidget *parent)
    : QWidget(parent), m_workshop(workshop) {
  // The row shows the count stored in the record, while the detail area counts the vehicles in its
  // loaded list.
  const QString count = workshopVehicleCountText(workshop.vehicleCount);
  m_header = new TelmokarGroupHeader(workshop.name, count, QStringLiteral("building.2.fill"),
                                     AppTheme::Colors::skyBlue(), isSelected, std::nullopt,
                                     AppTheme::Colors::orange());
  m_header->setAccessibleName(workshop.name + QStringLiteral(", ") + count);
  // The header covers the row and receives the mouse events, so the row has to watch it to learn
  // of clicks.
  m_header->installEventFilter(this);

  // As elsewhere, exactly 1 means favourite. The tooltip names what a click will do, not the
  // present state, so it is the opposite of the icon.
  const bool favorite = workshop.isFavorite == 1;
  const QString help =
      favorite ? QStringLiteral("Favorit entfernen") : QStringLiteral("Als Favorit markieren");
  m_star = new QToolButton;
  m_star->setAutoRaise(true);
  m_star->setFixedSize(28, 28);
  m_star->setIcon(Symbols::icon(favorite ? QStringLiteral("star.fill") : QStringLiteral("star"),
                                favorite ? AppTheme::Colors::orange().color()
                                         : AppTheme::Colors::textSecondary().color(),
                                14));
  m_star->setToolTip(help);
  m_star->setAccessibleName(help);
  // The stars of different rows share the same name, so the workshop's name is added to tell them
  // apart.
  m_star->setAccessibleDescription(workshop.name);
  // The star does not redraw itself on a click; its look is fixed here and changes when the row is
  // built again.
  connect(m_star, &QToolButton::clicked, this, [onToggleFavorite] {
    if (onToggleFavorite) onToggleFavorite();
  });

  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->addWidget(m_header, 0, 0);
  // Header and star share one grid cell, so the star lies over the header's right end. It is added
  // second and thus stacked on top, which lets it take its own clicks without selecting the row.
  grid->addWidget(m_star, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
  grid->setColumnStretch(0, 1);
  // The star sits 6 from the header's end.
  m_star->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(0);
  // The 40 on the right is more than the star's width of 28, which marks that end as reserved for
  // it.
  m_header->setContentsMargins(0, 0, 40, 0);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(workshop.name + QStringLiteral(", ") + count);
  // A list item with its selected state, not an anonymous filler.
  DesignAccessibility::setRole(this, QAccessible::ListItem);
  DesignAccessibility::setSelected(this, isSelected);
}

bool WorkshopListRow::isSelected() const {
  return m_header->isSelected();
}

// Turns mouse events on the header into the row's signals. Qt delivers a double-click as press,
// release, double-click and release, so `selected` can be emitted several times for one gesture,
// and its receiver must cope with repeats.
bool WorkshopListRow::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_header) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
      Q_EMIT selected();
    } else if (event->type() == QEvent::MouseButtonDblClick &&
               static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
      Q_EMIT selected();
      // Selection comes first, so the page already shows this workshop when the editor is
      // requested. The event is then consumed, while a plain release travels on to the header.
      Q_EMIT editRequested();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Gives the keyboard the same paths as the mouse: Enter acts like a double-click, Space like a
// single click. Other keys go to the base class, so focus movement keeps working.
void WorkshopListRow::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    Q_EMIT selected();
    Q_EMIT editRequested();
    return;
  }
  if (event->key() == Qt::Key_Space) {
    Q_EMIT selected();
    return;
  }
  if (event->key() == Qt::Key_Menu) {
    // A key press has no pointer position, so the menu opens at the middle of the row.
    Q_EMIT contextMenuRequested(mapToGlobal(rect().center()));
    return;
  }
  QWidget::keyPressEvent(event);
}

void WorkshopListRow::contextMenuEvent(QContextMenuEvent *event) {
  Q_EMIT contextMenuRequested(event->globalPos());
}

void WorkshopListRow::paintEvent(QPaintEvent *) {
  if (!hasFocus()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A pen of 2 centred 1 inside the edge covers the strip from 0 to 2. That is the margin the grid
  // leaves around the header, which would otherwise be painted over the ring.
  painter.setPen(QPen(AppTheme::Colors::accent().color(), 2));
  painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
}

// ---- Detail ----------------------------------------------------------------------------

QWidget *workshopDetail(const WorkshopDetailInputs &inputs, const WorkshopActions &actions) {
  // This is only a reference into `inputs`; handlers that run later must use a copy.
  const Workshop &w = inputs.workshop;
  // The link between vehicle and workshop is the name, so this list follows the vehicle store and
  // can differ from `vehicleCount` in the record.
  const QList<Vehicle> assigned = assignedVehicles(w, inputs.vehicles);
  // While the first vehicle list loads, and after it failed, no vehicle is counted.
  const QString countText =
      workshopVehicleCountText(knownCount(inputs.vehicleListKnown, assigned.size()));

  auto *detail = new QWidget;
  auto *cards = columnLayout(detail, 16, {24, 20, 24, 20});

  // Card 1: the workshop with its contact grid.
  const bool favorite = w.isFavorite == 1;
  // The badge has one place: a favourite shows its star there, and any other workshop the note
  // about the data's source.
  QWidget *badge = favorite
                       ? workshopSymbolLabel(QStringLiteral("star.fill"), QStringLiteral("Favorit"),
                                             AppTheme::Colors::orange().color(), sized(12))
                       : workshopSymbolLabel(QStringLiteral("checkmark.circle.fill"),
                                             QStringLiteral("NAS-Daten"),
                                             AppTheme::Colors::green().color(), sized(12));
  const auto website = [&]() -> QString {
    if (w.website && !w.website->trimmed().isEmpty()) return *w.website;
    return QStringLiteral("Nicht hinterlegt");
  }();
  auto *grid = new QWidget;
  auto *gridLayout = columnLayout(grid, 14, {16, 12, 16, 12});
  // Cells share the width equally, with a rule before each one except the first: three cells get
  // two rules.
  const auto gridRow = [&](QList<QWidget *> cells) {
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    for (qsizetype i = 0; i < cells.size(); ++i) {
      if (i > 0) row->addWidget(line(true, 44));
      row->addWidget(cells.at(i), 1);
    }
    gridLayout->addLayout(row);
  };
  gridRow({contactCell(QStringLiteral("car.2.fill"), QStringLiteral("Fahrzeuge"), countText),
           contactCell(QStringLiteral("person.fill"), QStringLiteral("Ansprechpartner"),
                       workshopContactValue(w.contactPerson)),
           contactCell(QStringLiteral("phone.fill"), QStringLiteral("Telefon"),
                       workshopContactValue(w.phone))});
  gridLayout->addWidget(line(false));
  gridRow({contactCell(QStringLiteral("envelope.fill"), QStringLiteral("E-Mail"),
                       workshopContactValue(w.email)),
           contactCell(QStringLiteral("mappin.and.ellipse"), QStringLiteral("Adresse"),
                       w.addressText()),
           contactCell(QStringLiteral("globe"), QStringLiteral("Webseite"), website)});
  auto *workshopCard = new ConsoleCard(w.name, badge, grid);
  workshopCard->setObjectName(QStringLiteral("workshopCard"));
  workshopCard->setAccessibleName(w.name);
  cards->addWidget(workshopCard);

  // Card 2: the vehicles that name this workshop.
  auto *trailing = new QWidget;
  auto *trailingRow = rowLayout(trailing, 8);
  trailingRow->addWidget(consoleHeadMeta(countText));
  // The button handlers outlive this call, so they hold this copy rather than the reference `w`.
  const Workshop captured = w;
  auto *assign = new TelmokarButton(QStringLiteral("Zuweisen"), QStringLiteral("plus"),
                                    TelmokarButton::Kind::secondary, [actions, captured] {
                                      if (actions.assignVehicles) actions.assignVehicles(captured);
                                    });
  assign->setAccessibleName(QStringLiteral("Fahrzeuge zuweisen"));
  trailingRow->addWidget(assign);
  QWidget *vehicleContent;
  // The order of these branches matters. The loading text appears only while there are no vehicles
  // at all, so a reload does not replace rows already shown. Known assignments come next, then the
  // failure, and only what is left may claim that no vehicle is assigned.
  if (inputs.vehiclesLoading && inputs.vehicles.isEmpty()) {
    auto *loading = new QWidget;
    auto *row = new QHBoxLayout(loading);
    row->setContentsMargins(16, 16, 16, 16);
    row->addWidget(new ActivitySpinner(16));
    row->addWidget(textLabel(QStringLiteral("Fahrzeuge werden geladen …"), sized(13),
                             AppTheme::Colors::textSecondary().color()),
                   1);
    vehicleContent = loading;
  } else if (!assigned.isEmpty()) {
    auto *list = new QWidget;
    auto *rows = columnLayout(list, 0);
    for (const Vehicle &vehicle : assigned) {
      rows->addWidget(vehicleRow(vehicle));
      // Every row but the last is followed by a rule, so three vehicles get two. The comparison
      // goes by ID and relies on IDs being unique in the list.
      if (vehicle.id != assigned.last().id) {
        auto *indent = new QHBoxLayout;
        // The rule begins near the text instead of under the photo: margin 16, photo 42 and
        // spacing 14 put the text at 72.
        indent->setContentsMargins(70, 0, 0, 0);
        QFrame *divider = line(false);
        divider->setObjectName(QStringLiteral("vehicleDivider"));
        indent->addWidget(divider);
        rows->addLayout(indent);
      }
    }
    vehicleContent = list;
  } else if (!inputs.vehicleListKnown && inputs.vehicleError) {
    // A list that did not come says so: no vehicle is known to be assigned, nor known not to be.
    QWidget *failed =
        workshopSymbolLabel(QStringLiteral("car"),
                            QStringLiteral("Fahrzeugliste nicht geladen: ") + *inputs.vehicleError,
                            AppTheme::Colors::textSecondary().color(), sized(13));
    failed->setObjectName(QStringLiteral("vehicleListFailure"));
    vehicleContent = column({failed}, QMargins(16, 16, 16, 16), 0);
  } else {
    QWidget *empty =
        workshopSymbolLabel(QStringLiteral("car"),
                            QStringLiteral("Dieser Werkstatt ist noch kein Fahrzeug zugeordnet."),
                            AppTheme::Colors::textSecondary().color(), sized(13));
    vehicleContent = column({empty}, QMargins(16, 16, 16, 16), 0);
  }
  auto *vehicleCard =
      new ConsoleCard(QStringLiteral("ZUGEORDNETE FAHRZEUGE"), trailing, vehicleContent);
  vehicleCard->setObjectName(QStringLiteral("vehicleCard"));
  cards->addWidget(vehicleCard);

  // Card 3: actions.
  auto *actionBox = new QWidget;
  auto *actionColumn = columnLayout(actionBox, 12, {16, 12, 16, 12});
  auto *bar = new QHBoxLayout;
  bar->setSpacing(12);
  auto *edit = new TelmokarButton(QStringLiteral("Bearbeiten"), QStringLiteral("pencil"),
                                  TelmokarButton::Kind::primary, [actions, captured] {
                                    if (actions.edit) actions.edit(captured);
                                  });
  edit->setAccessibleName(QStringLiteral("Bearbeiten"));
  bar->addWidget(edit);
  // Asked for once and used twice: each address that exists gets its button, and the hint further
  // down depends on all four being absent.
  const auto phone = w.phoneURL();
  const auto mail = w.mailURL();
  const auto web = w.websiteURL();
  const auto maps = w.mapsURL();
  if (phone)
    bar->addWidget(linkButton(QStringLiteral("Anrufen"), QStringLiteral("phone.fill"), w,
                              WorkshopLink::phone, actions));
  if (mail)
    bar->addWidget(linkButton(QStringLiteral("E-Mail"), QStringLiteral("envelope.fill"), w,
                              WorkshopLink::mail, actions));
  if (web)
    bar->addWidget(linkButton(QStringLiteral("Webseite"), QStringLiteral("globe"), w,
                              WorkshopLink::website, actions));
  if (maps)
    bar->addWidget(linkButton(QStringLiteral("Karten"), QStringLiteral("map.fill"), w,
                              WorkshopLink::maps, actions));
  bar->addStretch(1);
  // Title and symbol come from the same function as in the context menu, so both deletions look
  // alike.
  const DeleteButtonLabel deleteLabel = deleteButtonLabel();
  auto *remove =
      TelmokarButton::destructive(deleteLabel.title, deleteLabel.systemImage, [actions, captured] {
        if (actions.requestDeletion) actions.requestDeletion(captured);
      });
  remove->setObjectName(QStringLiteral("deleteButton"));
  remove->setAccessibleName(QStringLiteral("Werkstatt löschen"));
  // The record's own count decides here, not the list matched by name, so the button is right even
  // when the vehicles have not loaded. With a count of 1 it is disabled.
  const bool hasVehicles = w.vehicleCount > 0;
  remove->setEnabled(!hasVehicles);
  // A disabled button needs a reason, so tooltip and accessible description then explain the block
  // instead of naming the action.
  const QString deleteHelp = hasVehicles
                                 ? QStringLiteral("Die Werkstatt ist noch Fahrzeugen zugeordnet.")
                                 : QStringLiteral("Werkstatt löschen");
  remove->setToolTip(deleteHelp);
  remove->setAccessibleDescription(deleteHelp);
  bar->addWidget(remove);
  actionColumn->addLayout(bar);
  // One usable link is enough to suppress the hint.
  if (!phone && !mail && !web && !maps) {
    QWidget *hint = workshopSymbolLabel(
        QStringLiteral("info.circle"),
        QStringLiteral(
            "Trage Kontaktdaten oder eine Adresse ein, um weitere Aktionen freizuschalten."),
        AppTheme::Colors::textSecondary().color(), sized(13));
    hint->setObjectName(QStringLiteral("linkHint"));
    actionColumn->addWidget(hint);
  }
  // A link no program took: said here, with its value to copy, as the damages page does for
  // a mail it could not hand over.
  if (inputs.linkProblem && inputs.linkProblem->workshopID == w.id) {
    // The ID check above keeps a problem from appearing under another workshop after the selection
    // has moved on.
    const WorkshopLinkProblem &problem = *inputs.linkProblem;
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("linkProblem"));
    auto *boxColumn = columnLayout(box, 8);
    boxColumn->addWidget(workshopSymbolLabel(QStringLiteral("exclamationmark.triangle.fill"),
                                             problem.message, AppTheme::Colors::red().color(),
                                             sized(13)));
    boxColumn->addWidget(
        new CopyableText(problem.copyText, problem.copyName, problem.copyTitle, false));
    actionColumn->addWidget(box);
  }
  // An empty message is treated like none, so no warning symbol appears without a text.
  if (inputs.errorMessage && !inputs.errorMessage->isEmpty()) {
    QWidget *error =
        workshopSymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), *inputs.errorMessage,
                            AppTheme::Colors::red().color(), sized(13));
    error->setObjectName(QStringLiteral("errorLine"));
    actionColumn->addWidget(error);
  }
  auto *actionCard = new ConsoleCard(QStringLiteral("AKTIONEN"), nullptr, actionBox);
  actionCard->setObjectName(QStringLiteral("actionCard"));
  cards->addWidget(actionCard);

  // Card 4: services.
  // As many columns of at least 190 points as the card's width holds.
  auto *services = new QWidget;
  auto *serviceColumn = columnLayout(services, 0, {16, 12, 16, 12});
  auto *serviceGrid = new AdaptiveCardGrid(190, 8);
  serviceGrid->setObjectName(QStringLiteral("serviceGrid"));
  serviceGrid->setRowSpacing(12);
  serviceColumn->addWidget(serviceGrid);
  // The list fixes the order on the card. All four services are shown, offered or not, so a
  // missing one is visible as such.
  const QList<std::pair<QString, qint64>> offers{
      {QStringLiteral("Service"), w.offersService},
      {QStringLiteral("TÜV"), w.offersInspection},
      {QStringLiteral("Reifen"), w.offersTires},
      {QStringLiteral("Leasingrückgabe"), w.offersLeasingReturn}};
  for (qsizetype i = 0; i < offers.size(); ++i) {
    // Only 1 means offered; 0 and other numbers show the grey minus.
    const bool on = offers.at(i).second == 1;
    QWidget *item = workshopSymbolLabel(
        on ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("minus.circle"),
        offers.at(i).first,
        on ? AppTheme::Colors::green().color() : AppTheme::Colors::textSecondary().color(),
        sized(13, QFont::Medium));
    item->setObjectName(on ? QStringLiteral("serviceOffered") : QStringLiteral("serviceMissing"));
    // On screen only symbol and colour tell the two states apart, so the accessible name puts the
    // state into words.
    item->setAccessibleName(offers.at(i).first + (on ? QStringLiteral(": angeboten")
                                                     : QStringLiteral(": nicht angeboten")));
    item->setContentsMargins(0, 6, 0, 6);
    serviceGrid->addCard(item);
  }
  auto *serviceCard = new ConsoleCard(QStringLiteral("LEISTUNGEN"), nullptr, services);
  cards->addWidget(serviceCard);

  // Card 5: notes, only when there are any.
  if (w.notes && !w.notes->trimmed().isEmpty()) {
    // Trimming serves only the test for blank notes; the text itself keeps its line breaks and
    // outer spaces.
    auto *notes = textLabel(*w.notes, sized(13), AppTheme::Colors::textSecondary().color(), true);
    notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notes->setAccessibleName(QStringLiteral("Notizen: ") + *w.notes);
    auto *notesCard = new ConsoleCard(QStringLiteral("NOTIZEN"), nullptr,
                                      column({notes}, QMargins(16, 12, 16, 12), 0));
    notesCard->setObjectName(QStringLiteral("notesCard"));
    cards->addWidget(notesCard);
  }
  // The stretch holds the cards at their natural height when the area is taller than they are.
  cards->addStretch(1);
  return detail;
}

// Offers the detail area's actions for any row, selected or not. The menu belongs to `parent`,
// which deletes it at the latest with itself; showing it is left to the caller.
QMenu *workshopContextMenu(const Workshop &workshop, const WorkshopActions &actions,
                           QWidget *parent) {
  auto *menu = new QMenu(parent);
  const QColor ink = AppTheme::Colors::textPrimary().color();
  // The actions run after this function has returned, so each holds its own copy of the workshop
  // and the callbacks.
  const Workshop w = workshop;
  menu->addAction(Symbols::icon(QStringLiteral("pencil"), ink), QStringLiteral("Bearbeiten"),
                  [actions, w] {
                    if (actions.edit) actions.edit(w);
                  });
  menu->addAction(Symbols::icon(QStringLiteral("car.2.fill"), ink),
                  QStringLiteral("Fahrzeuge zuweisen"), [actions, w] {
                    if (actions.assignVehicles) actions.assignVehicles(w);
                  });
  menu->addSeparator();
  // Adds an entry only when the record yields an address, matching the buttons of the detail area.
  // The helper may capture by reference because it is used only within this call, but the handler
  // it creates copies what it needs.
  const auto link = [&](WorkshopLink kind, const QString &symbol, const QString &title) {
    if (!workshopLinkURL(w, kind)) return;
    menu->addAction(Symbols::icon(symbol, ink), title, [actions, w, kind] {
      if (actions.openLink) actions.openLink(w, kind);
    });
  };
  link(WorkshopLink::phone, QStringLiteral("phone.fill"), QStringLiteral("Anrufen"));
  link(WorkshopLink::mail, QStringLiteral("envelope.fill"), QStringLiteral("E-Mail schreiben"));
  link(WorkshopLink::website, QStringLiteral("globe"), QStringLiteral("Webseite öffnen"));
  link(WorkshopLink::maps, QStringLiteral("map.fill"), QStringLiteral("In Karten öffnen"));
  menu->addSeparator();
  const DeleteButtonLabel label = deleteButtonLabel();
  QAction *remove = menu->addAction(
      Symbols::icon(label.systemImage, AppTheme::Colors::red().color()), label.title, [actions, w] {
        if (actions.requestDeletion) actions.requestDeletion(w);
      });
  // The same rule as for the detail area's delete button: a count of 0 allows the deletion, a
  // count of 1 greys the entry out.
  remove->setEnabled(w.vehicleCount <= 0);
  return menu;
}
