/*
 * Lets the user choose one workshop for a vehicle and hands it to a callback that does the
 * storing. The constructor builds the heading, one row per workshop or an empty state, an error
 * line and the buttons. A click on a row goes through selectWorkshop and the assign button through
 * assign; both change plain members and then call sync, which redraws rows, error, spinner and
 * button from those members. A new piece of state therefore needs its display in sync.
 */
#include "dovid/damages/damageworkshopsheet.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/symbols.h"
#include "dovid/damages/damagepagemodel.h"
#include "dovid/damages/damagepieces.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace pieces = damagepieces;

// m_sorted is built from the member m_workshops, not from the parameter, which has been moved from
// by then. This relies on m_workshops being declared before m_sorted, since members are
// initialised in declaration order.
DamageWorkshopAssignmentSheet::DamageWorkshopAssignmentSheet(Vehicle vehicle,
                                                             QList<Workshop> workshops,
                                                             AssignAction onAssign, QWidget *parent)
    : QDialog(parent), m_vehicle(std::move(vehicle)), m_workshops(std::move(workshops)),
      m_sorted(damagepage::sortedWorkshops(m_workshops)), m_onAssign(std::move(onAssign)) {
  setWindowTitle(QStringLiteral("Werkstatt zuweisen"));
  setAccessibleName(QStringLiteral("Werkstatt zuweisen"));
  setWindowModality(Qt::WindowModal);
  setFixedWidth(460);
  auto *layout = columnLayout(this, 0);

  auto *head = new QWidget;
  auto *headLayout = columnLayout(head, 2, {20, 20, 20, 20});
  headLayout->addWidget(pieces::text(QStringLiteral("Werkstatt zuweisen"),
                                     pieces::font(20, QFont::Bold),
                                     AppTheme::Colors::textPrimary()));
  // The plate follows the name, as in "Wagen 3 · B-AB 12"; an empty plate leaves out the dot as
  // well.
  QString vehicleLine = m_vehicle.name;
  if (!m_vehicle.licensePlate.isEmpty())
    vehicleLine += QStringLiteral(" · ") + m_vehicle.licensePlate;
  headLayout->addWidget(
      pieces::text(vehicleLine, pieces::font(13), AppTheme::Colors::textSecondary()));
  layout->addWidget(head);
  layout->addWidget(pieces::horizontalLine());

  // Without workshops m_rows stays empty, so no click can set a selection and the assign button
  // stays disabled.
  if (m_sorted.isEmpty()) {
    auto *empty = new TelmokarEmptyState(QStringLiteral("Noch keine Werkstätten angelegt"),
                                         QStringLiteral("Lege zuerst unter „Werkstätten“ eine "
                                                        "Werkstatt an."),
                                         QStringLiteral("building.2"));
    empty->setMinimumHeight(180);
    layout->addWidget(empty);
  } else {
    auto *list = new QWidget;
    auto *listLayout = columnLayout(list, 0, {0, 6, 0, 6});
    for (qsizetype i = 0; i < m_sorted.size(); ++i) {
      const Workshop &workshop = m_sorted.at(i);
      // n rows get n - 1 lines. The inset of 48 is the row's left margin 16 plus the radio's 20
      // plus the gap of 12, so the line starts under the workshop name.
      if (i > 0) {
        auto *divider = new QWidget;
        auto *dividerLayout = new QHBoxLayout(divider);
        dividerLayout->setContentsMargins(48, 0, 0, 0);
        dividerLayout->addWidget(pieces::horizontalLine());
        listLayout->addWidget(divider);
      }
      auto *row = new QToolButton;
      row->setCheckable(true);
      row->setAutoRaise(true);
      // sync reads this id back to tell whether the row is the chosen one.
      row->setProperty("workshopID", workshop.id);
      row->setAccessibleName(workshop.name);
      row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      // A tool button takes its size hint from its own text and icon, not from a layout placed in
      // it, so this height is what makes room for the two lines of text.
      row->setMinimumHeight(52);
      auto *rowItems = rowLayout(row, 12, {16, 9, 16, 9});
      auto *radio = new QLabel;
      // sync looks the label up by this name, so both places must change together.
      radio->setObjectName(QStringLiteral("radio"));
      radio->setFixedWidth(20);
      rowItems->addWidget(radio);
      auto *texts = new QWidget;
      // Clicks on the texts have to reach the button beneath them; the radio gets the same
      // attribute further down.
      texts->setAttribute(Qt::WA_TransparentForMouseEvents);
      auto *textsLayout = columnLayout(texts, 2);
      auto *nameLine = new QWidget;
      auto *nameLayout = rowLayout(nameLine, 6);
      nameLayout->addWidget(pieces::text(workshop.name, pieces::font(14, QFont::Medium),
                                         AppTheme::Colors::textPrimary()));
      if (workshop.isFavorite != 0) {
        auto *star = new QLabel;
        star->setPixmap(Symbols::pixmap(QStringLiteral("star.fill"), QColor(0xF5, 0xB7, 0x00), 10,
                                        star->devicePixelRatioF()));
        nameLayout->addWidget(star);
      }
      nameLayout->addStretch(1);
      textsLayout->addWidget(nameLine);
      // A workshop without a detail line gets an orange hint instead, but its row can still be
      // chosen.
      if (const auto detail = damagepage::workshopDetailLine(workshop))
        textsLayout->addWidget(
            pieces::text(*detail, pieces::font(12), AppTheme::Colors::textSecondary()));
      else
        textsLayout->addWidget(pieces::text(QStringLiteral("Keine E-Mail-Adresse hinterlegt"),
                                            pieces::font(12), AppTheme::Colors::orange()));
      rowItems->addWidget(texts, 1);
      radio->setAttribute(Qt::WA_TransparentForMouseEvents);
      const qint64 id = workshop.id;
      connect(row, &QToolButton::clicked, this, [this, id] { selectWorkshop(id); });
      listLayout->addWidget(row);
      m_rows << row;
    }
    auto *scroll = new QScrollArea;
    scroll->setAccessibleName(QStringLiteral("Werkstätten"));
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(320);
    // A short list is shown in full and a long one scrolls: two rows need about 116 plus the
    // divider, while ten need over 520 and are held at 320.
    scroll->setMinimumHeight(qMin(320, list->sizeHint().height()));
    layout->addWidget(scroll);
  }

  m_error = pieces::label(QStringLiteral("exclamationmark.circle.fill"), QString(),
                          pieces::font(11), AppTheme::Colors::red(), 0);
  m_error->layout()->setContentsMargins(20, 10, 20, 0);
  // Kept so that sync can change the message without rebuilding the label.
  m_errorText = m_error->findChild<DesignText *>();
  layout->addWidget(m_error);
  layout->addSpacing(10);
  layout->addWidget(pieces::horizontalLine());

  auto *buttons = new QWidget;
  auto *buttonLayout = new QHBoxLayout(buttons);
  buttonLayout->setContentsMargins(20, 20, 20, 20);
  auto *cancel = new QPushButton(QStringLiteral("Abbrechen"));
  cancel->setAccessibleName(QStringLiteral("Abbrechen"));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  buttonLayout->addWidget(cancel);
  buttonLayout->addStretch(1);
  m_spinner = new ActivitySpinner(14);
  buttonLayout->addWidget(m_spinner);
  m_assign = new QPushButton(QStringLiteral("Werkstatt zuweisen"));
  m_assign->setAccessibleName(QStringLiteral("Werkstatt zuweisen"));
  m_assign->setDefault(true);
  connect(m_assign, &QPushButton::clicked, this, [this] { assign(); });
  buttonLayout->addWidget(m_assign);
  layout->addWidget(buttons);
  // Has to come last, because sync uses the error label, the spinner and the assign button without
  // checking them for null.
  sync();
}

void DamageWorkshopAssignmentSheet::selectWorkshop(qint64 id) {
  m_selectedWorkshopID = id;
  sync();
}

void DamageWorkshopAssignmentSheet::sync() {
  for (QWidget *row : std::as_const(m_rows)) {
    // An empty optional equals no id, so before the first choice no row is marked.
    const bool chosen = m_selectedWorkshopID == row->property("workshopID").toLongLong();
    // A checkable button toggles itself on a click, so a second click on the chosen row would
    // unmark it; setting the state from the selection keeps it marked.
    if (auto *button = qobject_cast<QToolButton *>(row)) button->setChecked(chosen);
    QColor fill = AppTheme::Colors::accent();
    fill.setAlphaF(0.08);
    row->setStyleSheet(
        chosen ? QStringLiteral("QToolButton { background: rgba(%1,%2,%3,0.08);"
                                " border: none; }")
                     .arg(fill.red())
                     .arg(fill.green())
                     .arg(fill.blue())
               : QStringLiteral("QToolButton { background: transparent; border: none; }"));
    if (auto *radio = row->findChild<QLabel *>(QStringLiteral("radio")))
      radio->setPixmap(
          chosen ? Symbols::pixmap(QStringLiteral("largecircle.fill.circle"),
                                   AppTheme::Colors::accent(), 15, radio->devicePixelRatioF())
                 : Symbols::pixmap(QStringLiteral("circle"), AppTheme::Colors::textSecondary(), 15,
                                   radio->devicePixelRatioF()));
  }
  m_errorText->setText(m_errorMessage.value_or(QString()));
  m_error->setVisible(m_errorMessage.has_value());
  m_spinner->setVisible(m_isSaving);
  m_assign->setEnabled(m_selectedWorkshopID.has_value() && !m_isSaving);
}

// Saves the current choice. It returns at once without a selection or while a save is running, so
// a double click calls the callback once.
QCoro::Task<> DamageWorkshopAssignmentSheet::assign() {
  if (!m_selectedWorkshopID || m_isSaving) co_return;
  std::optional<Workshop> chosen;
  for (const Workshop &workshop : std::as_const(m_workshops))
    if (workshop.id == *m_selectedWorkshopID) {
      chosen = workshop;
      break;
    }
  if (!chosen) co_return;
  // The sheet can be destroyed while the callback is awaited, so members may be touched afterwards
  // only if this pointer is still set.
  QPointer<DamageWorkshopAssignmentSheet> self(this);
  m_isSaving = true;
  // Removes the message of an earlier failed attempt before the new one starts.
  m_errorMessage.reset();
  sync();
  const bool stored = co_await m_onAssign(*chosen);
  if (!self) co_return;
  m_isSaving = false;
  if (stored) {
    sync();
    accept();
    co_return;
  }
  // The sheet stays open with its selection, and the cleared saving flag enables the button for
  // another try.
  m_errorMessage = QStringLiteral("Die Werkstatt konnte nicht zugewiesen werden.");
  sync();
}
