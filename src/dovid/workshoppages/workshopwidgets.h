#pragma once

#include "designkit/apptheme.h"
#include "dovid/vehicledata/vehicle.h"
#include "dovid/workshops/workshop.h"

#include <QList>
#include <QMenu>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class TelmokarGroupHeader;

// Opens a link with the desktop's program for it; false when none took it.
using WorkshopUrlOpener = std::function<bool(const QUrl &)>;
// QDesktopServices::openUrl.
WorkshopUrlOpener defaultWorkshopUrlOpener();

// The links of a workshop's actions.
enum class WorkshopLink { phone, mail, website, maps };
std::optional<QUrl> workshopLinkURL(const Workshop &workshop, WorkshopLink link);

// A link that no program took: what to say, and the value to copy instead.
struct WorkshopLinkProblem {
  qint64 workshopID = 0;
  QString message;   // "Kein E-Mail-Programm gefunden."
  QString copyText;  // the address or number itself
  QString copyName;  // how a screen reader names it
  QString copyTitle; // the button: "Adresse kopieren"
  bool operator==(const WorkshopLinkProblem &) const = default;
};
WorkshopLinkProblem workshopLinkProblem(const Workshop &workshop, WorkshopLink link);

// A symbol beside a text, in one colour; the text is what a screen reader reads.
QWidget *workshopSymbolLabel(const QString &systemImage, const QString &text, const QColor &color,
                             const QFont &font);

// One workshop in the page's list: the group header with the name and the vehicle count, and
// the favourite star at its end. A click selects, a double click opens the editor; both are
// reported, the row itself changes nothing.
class WorkshopListRow : public QWidget {
  Q_OBJECT

public:
  WorkshopListRow(const Workshop &workshop, bool isSelected, std::function<void()> onToggleFavorite,
                  QWidget *parent = nullptr);

  const Workshop &workshop() const { return m_workshop; }
  bool isSelected() const;
  QToolButton *starButton() const { return m_star; }
  TelmokarGroupHeader *header() const { return m_header; }

Q_SIGNALS:
  void selected();
  void editRequested();
  void contextMenuRequested(const QPoint &globalPosition);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  Workshop m_workshop;
  TelmokarGroupHeader *m_header;
  QToolButton *m_star;
};

// What the detail area and the row menu can ask of the page.
struct WorkshopActions {
  std::function<void(const Workshop &)> edit;
  std::function<void(const Workshop &)> assignVehicles;
  std::function<void(const Workshop &)> requestDeletion;
  std::function<void(const Workshop &, WorkshopLink)> openLink;
};

// The cards of one workshop: contact grid, assigned vehicles, actions, services and notes.
struct WorkshopDetailInputs {
  Workshop workshop;
  QList<Vehicle> vehicles; // the page's vehicle store, in its order
  bool vehiclesLoading = false;
  // Whether `vehicles` is the service's answer: not before the first one, nor after a failed
  // load. Until then the vehicles are not counted.
  bool vehicleListKnown = false;
  // Why the vehicle list did not come, while it is not known.
  std::optional<QString> vehicleError;
  std::optional<QString> errorMessage;
  // A link of this workshop that no program took, shown under the actions with its value.
  std::optional<WorkshopLinkProblem> linkProblem;
};
QWidget *workshopDetail(const WorkshopDetailInputs &inputs, const WorkshopActions &actions);

// The context menu of a row: edit, assign vehicles, the links that exist, delete.
QMenu *workshopContextMenu(const Workshop &workshop, const WorkshopActions &actions,
                           QWidget *parent);
