/*
 * Declares the section that shows a vehicle's documents. It reads from the page's stores on demand
 * and redraws when they change, so its own state is limited to the loading flag and the open
 * question.
 */
#pragma once

#include "dovid/uploads/vehicledocumentitems.h"
#include "dovid/vehicles/consolecardsection.h"
#include "dovid/vehicles/documentrules.h"

#include <QCoro/QCoroTask>
#include <QMessageBox>
#include <QPointer>

class QVBoxLayout;
class TelmokarTextAction;

// The documents tab: the card "DOKUMENTENAKTE" with every file of the vehicle in five groups,
// opening and, for free documents, deletion.
class VehicleDocumentsSection : public ConsoleCardSection {
  Q_OBJECT

public:
  VehicleDocumentsSection(VehiclesView &page, const Vehicle &vehicle, QWidget *parent = nullptr);

  QList<VehicleDocumentDisplayItem> items() const;
  bool documentsLoadedForVehicle() const;
  bool sourcesLoading() const;
  QStringList errorLines() const;
  bool showsLoadingText() const { return m_showsLoadingText; }
  QMessageBox *deleteConfirmation() const { return m_confirmation; }

  // The row actions.
  void askToDelete(const VehicleDocumentDisplayItem &item);
  // The second argument is the state the toggle was drawn with, not the wanted one.
  void toggleGroup(VehicleDocumentGroup group, bool wasExpanded);

private:
  QCoro::Task<> loadDocumentSources(bool includeDamages);
  void sync();
  QWidget *groupView(VehicleDocumentGroup group, const QList<VehicleDocumentDisplayItem> &items,
                     bool first);
  QWidget *rowView(const VehicleDocumentDisplayItem &item, bool last);

  // Set by sync(): true while the loading text stands in for the groups.
  bool m_showsLoadingText = false;
  // Clears itself if the box is destroyed; non-null means a question is open and blocks another.
  QPointer<QMessageBox> m_confirmation;
};
