/*
 * Builds a window-modal dialog whose header and footer stay put around a content area showing a
 * spinner, an error line or a scrollable list of vehicle rows. The constructor and update() both
 * store the vehicles, loading flag and error text and then run rebuild(), which derives the state
 * from these three values and replaces the whole content widget. A click on a row hands that row's
 * vehicle to m_onSelect and does not itself close the dialog. Cancelling goes through reject(),
 * which tells m_onCancel first and then closes.
 */
#include "dovid/documentsview/documentuploadvehiclepickersheet.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/licenseplate.h"
#include "designkit/painting.h"
#include "designkit/symbols.h"
#include "dovid/documentsview/documentswidgets.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Returns a divider without a parent; the layout it is added to gives it one. The 1 px height is
// fixed so that a layout cannot stretch it.
QFrame *line(double opacity = 1) {
  auto *divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  divider->setFixedHeight(1);
  divider->setStyleSheet(QStringLiteral("color: %1; background: %1;")
                             .arg(AppTheme::styleSheetColor(AppTheme::Colors::divider().color())));
  // A full-strength line gets no effect, which spares it the offscreen drawing a graphics effect
  // causes. setGraphicsEffect() makes the frame the owner of the effect.
  if (opacity < 1) {
    auto *effect = new QGraphicsOpacityEffect(divider);
    effect->setOpacity(opacity);
    divider->setGraphicsEffect(effect);
  }
  return divider;
}

// A vehicle of the list: symbol, name and plate, chevron; the whole row is one button.
class PickerRow : public QAbstractButton {
public:
  // Builds the row's labels inside the button itself, so the button has no text of its own and
  // needs the accessible name set here. A vehicle "Golf" without a plate is read as "Golf, Ohne
  // Kennzeichen", matching what the row shows.
  PickerRow(const Vehicle &vehicle, QWidget *parent = nullptr) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    const QString plate =
        vehicle.licensePlate.isEmpty() ? QStringLiteral("Ohne Kennzeichen") : vehicle.licensePlate;
    setAccessibleName(vehicle.name + QStringLiteral(", ") + plate);
    auto *row = rowLayout(this, 12, {16, 10, 16, 10});
    auto *symbol = Symbols::label(QStringLiteral("car.fill"), AppTheme::Colors::accent(), 18);
    row->addWidget(symbol);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new DesignText(vehicle.name, AppTheme::systemFont(14, QFont::Medium),
                                    AppTheme::Colors::textPrimary()));
    // Without a plate a plain caption takes the place of the plate widget, so the row keeps its
    // second line. Qt::AlignLeft keeps the plate at its own width instead of stretching it over
    // the column.
    if (!vehicle.licensePlate.isEmpty())
      texts->addWidget(
          new TelmokarLicensePlate(vehicle.licensePlate, TelmokarLicensePlate::Style::compact), 0,
          Qt::AlignLeft);
    else
      texts->addWidget(new DesignText(QStringLiteral("Ohne Kennzeichen"),
                                      AppTheme::textStyle(TextStyle::caption),
                                      AppTheme::Colors::textSecondary()));
    // Widgets added to the still parentless texts layout become children of the row only here, so
    // this has to come before the findChildren() loop below. The stretch of 1 pushes the chevron
    // to the right edge.
    row->addLayout(texts, 1);
    auto *chevron =
        Symbols::label(QStringLiteral("chevron.right"), AppTheme::Colors::textSecondary(), 11);
    row->addWidget(chevron);
    // Labels and plate would otherwise be the widgets under the pointer. Letting mouse events pass
    // through them makes a press anywhere in the row reach the button. The loop must stay last,
    // since a child added after it would not be covered.
    for (QWidget *child : findChildren<QWidget *>())
      child->setAttribute(Qt::WA_TransparentForMouseEvents);
  }

protected:
  // The inner block ends the painter before paintFocusRing() draws on the same widget, because Qt
  // allows one active painter per paint device at a time.
  void paintEvent(QPaintEvent *) override {
    {
      QPainter painter(this);
      if (underMouse() || isDown())
        painter.fillRect(rect(), AppTheme::Colors::subtleFill().color());
    }
    paintFocusRing(this, 4);
  }
};

} // namespace

// The callbacks are moved into members and may be empty; both are tested before they are called.
// The initial values go through the same rebuild() as later updates.
DocumentUploadVehiclePickerSheet::DocumentUploadVehiclePickerSheet(
    QList<Vehicle> vehicles, bool isLoading, std::optional<QString> errorMessage,
    std::function<void(const Vehicle &)> onSelect, std::function<void()> onCancel, QWidget *parent)
    : QDialog(parent), m_vehicles(std::move(vehicles)), m_isLoading(isLoading),
      m_errorMessage(std::move(errorMessage)), m_onSelect(std::move(onSelect)),
      m_onCancel(std::move(onCancel)) {
  setWindowTitle(QStringLiteral("Fahrzeug auswählen"));
  setAccessibleName(QStringLiteral("Fahrzeug auswählen"));
  // Blocks input to the parent window while the sheet is open, not to the application's other
  // windows. Modality has to be set before the dialog is shown to take effect.
  setWindowModality(Qt::WindowModal);
  setMinimumSize(420, 360);
  resize(480, 420);
  auto *column = columnLayout(this, 0);

  auto *header = new QWidget;
  auto *headerRow = rowLayout(header, 12, {20, 16, 20, 16});
  auto *tile = new QLabel;
  tile->setFixedSize(50, 50);
  tile->setAlignment(Qt::AlignCenter);
  tile->setPixmap(Symbols::pixmap(QStringLiteral("car.2.fill"), AppTheme::Colors::accent(), 24));
  tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                          .arg(AppTheme::styleSheetColor(
                              DesignPaint::withOpacity(AppTheme::Colors::accent().color(), 0.10))));
  headerRow->addWidget(tile);
  auto *titles = new QVBoxLayout;
  titles->setSpacing(2);
  auto *title = new DesignText(QStringLiteral("Fahrzeug auswählen"),
                               AppTheme::textStyle(TextStyle::title2, QFont::Bold),
                               AppTheme::Colors::textPrimary());
  title->setAccessibleName(QStringLiteral("Fahrzeug auswählen"));
  titles->addWidget(title);
  const QString hint = QStringLiteral("Das neue Dokument wird diesem Fahrzeug zugeordnet.");
  auto *hintText =
      new DesignText(hint, AppTheme::textStyle(TextStyle::body), AppTheme::Colors::textSecondary());
  hintText->setAccessibleName(hint);
  titles->addWidget(hintText);
  headerRow->addLayout(titles, 1);
  column->addWidget(header);
  column->addWidget(line());

  // The slot that rebuild() fills: m_content holds one widget at a time, m_shown. The stretch of 1
  // gives this area the spare height, so header and footer do not move when the state changes.
  auto *content = new QWidget;
  m_content = new QVBoxLayout(content);
  m_content->setContentsMargins(0, 0, 0, 0);
  column->addWidget(content, 1);
  column->addWidget(line());

  auto *footer = new QWidget;
  auto *footerRow = new QHBoxLayout(footer);
  footerRow->setContentsMargins(20, 12, 20, 12);
  footerRow->addStretch();
  // The button calls the overridden reject(), the same path QDialog takes for the Escape key, so
  // m_onCancel is told in both cases.
  auto *cancel = new TelmokarButton(QStringLiteral("Abbrechen"), std::nullopt,
                                    TelmokarButton::Kind::secondary, [this] { reject(); });
  cancel->setAccessibleName(QStringLiteral("Abbrechen"));
  cancel->setObjectName(QStringLiteral("cancelPicker"));
  footerRow->addWidget(cancel);
  column->addWidget(footer);
  // Must come after m_content has been created, since rebuild() adds its widget there.
  rebuild();
}

// Replaces the three inputs together before rebuilding, so the state is never derived from a mix
// of old and new values. The list is built anew, so its scroll position and the focus on a row are
// not carried over. This overload hides QWidget::update() for callers using this class.
void DocumentUploadVehiclePickerSheet::update(QList<Vehicle> vehicles, bool isLoading,
                                              std::optional<QString> errorMessage) {
  m_vehicles = std::move(vehicles);
  m_isLoading = isLoading;
  m_errorMessage = std::move(errorMessage);
  rebuild();
}

// The callback runs while the dialog is still open; QDialog::reject() then hides it and sets the
// result.
void DocumentUploadVehiclePickerSheet::reject() {
  if (m_onCancel) m_onCancel();
  QDialog::reject();
}

// Picks the state in a fixed order: loading, error, list. The first two need an empty vehicle
// list, so vehicles already known stay on screen during a reload or after a failed one. With 3
// vehicles and an error text the state is "list"; with none, a set loading flag and an error text
// it is "loading". No vehicles, no loading and no error give an empty "list".
void DocumentUploadVehiclePickerSheet::rebuild() {
  // rebuild() can be reached from a click on a row inside m_shown, when m_onSelect leads to
  // update(). deleteLater() keeps that row alive until its signal has returned; removing and
  // hiding the old widget takes it off the screen at once.
  if (m_shown) {
    m_content->removeWidget(m_shown);
    m_shown->hide();
    m_shown->deleteLater();
  }
  if (m_isLoading && m_vehicles.isEmpty()) {
    m_state = QStringLiteral("loading");
    auto *loading = new QWidget;
    loading->setMinimumHeight(240);
    auto *column = new QVBoxLayout(loading);
    column->addStretch();
    column->addWidget(new ActivitySpinner(28), 0, Qt::AlignHCenter);
    const QString text = QStringLiteral("Fahrzeuge werden geladen …");
    auto *label = new DesignText(text, AppTheme::textStyle(TextStyle::body),
                                 AppTheme::Colors::textSecondary());
    label->setAlignment(Qt::AlignHCenter);
    label->setAccessibleName(text);
    column->addWidget(label);
    column->addStretch();
    m_shown = loading;
  } else if (m_errorMessage && m_vehicles.isEmpty()) {
    m_state = QStringLiteral("error");
    m_shown = errorLine(*m_errorMessage);
  } else {
    m_state = QStringLiteral("list");
    auto *list = new QWidget;
    auto *rows = columnLayout(list, 0);
    for (qsizetype i = 0; i < m_vehicles.size(); ++i) {
      // The lambda below captures this copy, so it does not depend on m_vehicles, which update()
      // may replace while the callback runs.
      const Vehicle vehicle = m_vehicles.at(i);
      auto *row = new PickerRow(vehicle);
      connect(row, &QAbstractButton::clicked, this, [this, vehicle] {
        if (m_onSelect) m_onSelect(vehicle);
      });
      rows->addWidget(row);
      // Dividers stand between rows: for ids 4, 7, 9 one follows 4 and 7 and none follows 9, the
      // last.
      if (vehicle.id != m_vehicles.last().id) rows->addWidget(line(0.5));
    }
    // Takes the height left over by a short list, so the rows stay at the top instead of spreading
    // out.
    rows->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setAccessibleName(QStringLiteral("Fahrzeuge"));
    // Lets the list follow the viewport's width, so the rows span it; the scroll area owns the
    // list from setWidget() on.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    m_shown = scroll;
  }
  m_content->addWidget(m_shown, 1);
}
