/*
 * Builds a window-modal dialog that lists the given vehicles in a scroll area between a fixed head
 * and a foot with the cancel button. The whole content is made in the constructor from the list
 * passed in, so later changes to the fleet do not appear. A click on a row closes the dialog and
 * then runs the callback with that row's vehicle; cancelling closes it without running the
 * callback.
 */
#include "dovid/service/servicevehiclepicker.h"

#include "designkit/boxlayouts.h"
#include "designkit/designtext.h"
#include "designkit/painting.h"
#include "designkit/symbols.h"
#include "dovid/common/authenticatedvehicleimage.h"
#include "dovid/service/servicepagepieces.h"
#include "dovid/service/servicewidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace servicepieces;
using namespace servicewidgets;

ServiceVehiclePicker::ServiceVehiclePicker(const QList<Vehicle> &vehicles,
                                           std::function<void(const Vehicle &)> onChoose,
                                           QWidget *parent)
    : QDialog(parent), m_onChoose(std::move(onChoose)) {
  // Closing deletes the dialog, so it has to be created with new, and callers must not use their
  // pointer after it has closed.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Fahrzeug auswählen"));
  setAccessibleName(QStringLiteral("Fahrzeug auswählen"));
  setWindowModality(Qt::WindowModal);
  setMinimumSize(620, 420);
  resize(680, 520);
  auto *layout = columnLayout(this, 0);
  auto *head = new QWidget(this);
  auto *headRow = rowLayout(head, 14, {20, 20, 20, 20});
  headRow->addWidget(symbolTile(QStringLiteral("car.fill"), AppTheme::Colors::blue().color(), 50,
                                24, 14, 0.1, head));
  auto *titles = vbox(head, 3);
  titles->layout()->addWidget(text(QStringLiteral("Fahrzeug auswählen"),
                                   AppTheme::textStyle(TextStyle::title2, QFont::Bold),
                                   AppTheme::Colors::textPrimary(), titles));
  titles->layout()->addWidget(text(QStringLiteral("Service für ein Fahrzeug erfassen"),
                                   AppTheme::textStyle(TextStyle::body),
                                   AppTheme::Colors::textSecondary(), titles));
  headRow->addWidget(titles, 1);
  layout->addWidget(head);
  layout->addWidget(divider(this));
  auto *scroll = new QScrollArea(this);
  scroll->setAccessibleName(QStringLiteral("Fahrzeuge"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto *list = vbox(scroll, 10, QMargins(20, 12, 20, 12));
  for (qsizetype i = 0; i < vehicles.size(); ++i) {
    // A copy for the click handler below: the list is only a reference and may be gone when the
    // user clicks.
    const Vehicle vehicle = vehicles[i];
    auto *entry = new RowHeader(list);
    entry->setAccessibleName(vehicle.name + QStringLiteral(", ") + vehicle.licensePlate);
    auto *row = rowLayout(entry, 14, {14, 14, 14, 14});
    auto *photo =
        new AuthenticatedVehicleImage(vehicle.id, 52, 42, 9, QStringLiteral("car.fill"), 18, entry);
    // The photo and the texts lie on top of the row button. Letting the mouse pass through them
    // makes a click there reach the button.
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
    auto *chevron = Symbols::label(QStringLiteral("chevron.right"),
                                   AppTheme::Colors::textTertiary().color(), 12, entry);
    row->addWidget(chevron);
    // The callback is copied before close(), which schedules the deletion of the dialog that owns
    // m_onChoose. It then runs from the local copy with the dialog already closed, so a sheet it
    // opens does not meet this one. An empty callback just closes.
    connect(entry, &QAbstractButton::clicked, this, [this, vehicle] {
      const auto choose = m_onChoose;
      close();
      if (choose) choose(vehicle);
    });
    list->layout()->addWidget(entry);
    // A line follows each row but the last: three vehicles get two lines, one gets none.
    if (i + 1 < vehicles.size()) list->layout()->addWidget(divider(list));
  }
  // The stretch takes up spare height, so a short list stays at the top instead of spreading over
  // the area.
  static_cast<QVBoxLayout *>(list->layout())->addStretch();
  scroll->setWidget(list);
  layout->addWidget(scroll, 1);
  layout->addWidget(divider(this));
  auto *foot = new QWidget(this);
  auto *footRow = new QHBoxLayout(foot);
  footRow->setContentsMargins(20, 12, 20, 12);
  auto *cancel = new QPushButton(QStringLiteral("Abbrechen"), foot);
  // QDialog::reject() also honours the delete-on-close attribute, so cancelling frees the dialog
  // too.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  footRow->addWidget(cancel);
  footRow->addStretch();
  layout->addWidget(foot);
}
