#pragma once

#include "designkit/fleetheadercontrols.h"
#include "designkit/modaldialogs.h"
#include "dovid/documents/documentarchivestore.h"
#include "dovid/documents/documentspagerules.h"
#include "dovid/documentsview/documentuploadvehiclepickersheet.h"
#include "dovid/uploads/documentuploadrouterview.h"
#include "dovid/uploads/vehicledocumentuploadview.h"
#include "dovid/vehicledata/vehicle.h"
#include "dovid/vehicledata/vehiclerecords.h"
#include "platform/imaging/picturereader.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class DocumentsPageHeader;
class EmbeddedPDFView;
class QHBoxLayout;
class QNetworkAccessManager;
class QScrollArea;
class QVBoxLayout;
class ReminderStore;
class TelmokarButton;
class TelmokarHeader;
class VehicleStore;

// What the analysis of a picked file came to: the service's reading, or the text the upload
// form shows.
struct DocumentAnalysisOutcome {
  std::optional<VehicleDocumentAnalysis> analysis;
  QString failureMessage;
};

// The page "Dokumente": a table of the fleet's vehicles; per vehicle its archive documents by
// area and month, fuel and charging receipts by year and month; a detail panel with preview,
// open, save and delete for the chosen document.
class DocumentsView : public QWidget {
  Q_OBJECT

public:
  // Without header controls the page shows its own header with the reminder bell.
  DocumentsView(std::optional<FleetHeaderControls> headerControls, ReminderStore &reminders,
                QNetworkAccessManager &network, QWidget *parent = nullptr);
  ~DocumentsView() override;

  DocumentArchiveStore &store() const { return *m_store; }
  VehicleStore &vehicleStore() const { return *m_vehicleStore; }
  TelmokarHeader *header() const { return m_header; }
  DocumentsPageHeader *pageHeader() const { return m_pageHeader; }

  // State.
  std::optional<qint64> selectedVehicleID() const { return m_selectedVehicleID; }
  std::optional<documentspage::VehicleDocumentArea> selectedArea() const { return m_selectedArea; }
  std::optional<qint64> selectedReceiptsYear() const { return m_selectedReceiptsYear; }
  std::optional<qint64> selectedReceiptsMonth() const { return m_selectedReceiptsMonth; }
  std::optional<QString> selectedDocumentID() const { return m_selectedDocumentID; }
  const std::optional<QByteArray> &previewData() const { return m_previewData; }
  const std::optional<QString> &previewDocumentID() const { return m_previewDocumentID; }
  const std::optional<QString> &previewMimeType() const { return m_previewMimeType; }
  bool isLoadingPreview() const { return m_isLoadingPreview; }
  const std::optional<QString> &externalOpenError() const { return m_externalOpenError; }
  const std::optional<QString> &deleteError() const { return m_deleteError; }
  bool isDeletingDocument() const { return m_isDeletingDocument; }
  bool isShowingVehiclePicker() const { return m_isShowingVehiclePicker; }
  const std::optional<Vehicle> &vehicleForDocumentUpload() const {
    return m_vehicleForDocumentUpload;
  }
  DocumentUploadVehiclePickerSheet *vehiclePicker() const { return m_picker; }
  const std::optional<Vehicle> &vehicleForSmartUpload() const { return m_vehicleForSmartUpload; }
  // The open upload sheets, if any.
  VehicleDocumentUploadView *documentUploadSheet() const { return m_uploadSheet; }
  DocumentUploadRouterView *uploadRouter() const { return m_router; }

  std::optional<UnifiedDocument> selectedDocument() const;
  std::optional<Vehicle> selectedVehicle() const;
  QList<UnifiedDocument> documentsOfVehicle(qint64 vehicleID) const;

  // Navigation.
  void openVehicle(qint64 vehicleID);
  void leaveVehicle();
  void toggleVehicleArea(documentspage::VehicleDocumentArea area, bool isSelected);
  void selectReceiptYear(qint64 year);
  void selectReceiptMonth(qint64 year, qint64 month);
  void backToReceiptYears();
  void backToReceiptMonths();
  void selectDocument(const std::optional<QString> &documentID);

  // The loading sequence: documents and area overview at once, the vehicles when none are
  // loaded.
  QCoro::Task<> loadPage();
  // Writes the document into the private temporary folder and hands it to the desktop.
  QCoro::Task<> openDocument(UnifiedDocument document);
  // Asks where to save the document and writes it there.
  QCoro::Task<> saveDocument(UnifiedDocument document);
  // Deletes one document through the request its source (and origin) needs.
  QCoro::Task<bool> deleteArchivedDocument(UnifiedDocument document);
  // After the confirmation: deletes, closes the panel, reloads and tidies the receipts.
  QCoro::Task<> deleteConfirmedDocument(UnifiedDocument document);
  // "Löschen" of the detail panel: asks first.
  void requestDeletion(const UnifiedDocument &document);

  // The vehicle picker of a new document; choosing a vehicle files the upload under it.
  void showVehiclePicker();
  // The upload form for the vehicle chosen in the picker.
  void showDocumentUpload(const Vehicle &vehicle);
  // The upload router for the vehicle whose card is shown.
  void showSmartUpload(const Vehicle &vehicle);
  // The upload form's callbacks for the vehicle chosen in the picker: the service's analysis of
  // a picked file, and the upload, after which the page reloads before it answers.
  QCoro::Task<DocumentAnalysisOutcome> analyzeDocument(QByteArray data, QString fileName,
                                                       QString mimeType);
  QCoro::Task<bool> uploadDocument(VehicleDocumentCategory category, QString title,
                                   std::optional<QDate> documentDate,
                                   std::optional<QDate> validUntil, QByteArray data,
                                   QString fileName, QString mimeType);

  // Seams for tests: opening a file with the desktop, choosing where to save, confirming.
  void setFileOpener(std::function<bool(const QUrl &)> opener) { m_openFile = std::move(opener); }
  void
  setSaveChooser(std::function<std::optional<QString>(QWidget *, const FileChoice &)> chooser) {
    m_chooseSave = std::move(chooser);
  }
  void setDeleteConfirmer(std::function<bool(QWidget *, const ConfirmationQuestion &)> confirmer) {
    m_confirm = std::move(confirmer);
  }

  // The widgets shown now, for tests and the accessibility checks.
  QWidget *card() const { return m_card; }
  QWidget *detailPanel() const { return m_panel; }
  EmbeddedPDFView *pdfView() const;

  // "Dokument erfassen" is offered: the upload forms are part of the program.
  static constexpr bool kUploadFormsAvailable = true;

protected:
  void showEvent(QShowEvent *event) override;

private:
  void setSelectedVehicleID(std::optional<qint64> id);
  void setSelectedArea(std::optional<documentspage::VehicleDocumentArea> area);
  void refresh();
  void rebuildCard();
  void rebuildPanel();
  QWidget *vehicleTableContent();
  QWidget *vehicleContent(const Vehicle &vehicle);
  QWidget *identityBlock(const Vehicle &vehicle);
  QWidget *allDocumentsContent(const QList<UnifiedDocument> &documents);
  QWidget *areaContent(documentspage::VehicleDocumentArea area,
                       const QList<UnifiedDocument> &documents);
  QWidget *receiptsContent(const QList<UnifiedDocument> &receipts, QWidget *parent);
  QWidget *sectionView(const documentspage::DocumentSection &section);
  QWidget *documentRow(const UnifiedDocument &document);
  QWidget *preview(const UnifiedDocument &document);
  QCoro::Task<> loadPreview();
  // The picture of an image preview: read by the picture reader once for its bytes, at the
  // size the panel can show it.
  struct PreviewPicture {
    QString documentID;
    QByteArray bytes;
    std::optional<platform::PictureResult> result; // none while it is read
  };
  const PreviewPicture &previewPicture(const QString &documentID, const QByteArray &bytes);
  QCoro::Task<> readPreviewPicture();
  void forgetPreviewPicture();
  struct FileBytes {
    QByteArray bytes;
    std::optional<QString> mimeType;
  };
  QCoro::Task<std::optional<FileBytes>> documentBytes(UnifiedDocument document);
  // The file action's failure text, or none after it succeeded.
  void showFileOutcome(std::optional<QString> error);

  static constexpr int kPreviewPanelWidth = 620;

  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  DocumentArchiveStore *m_store;
  VehicleStore *m_vehicleStore;
  ReminderStore &m_reminders;
  std::optional<FleetHeaderControls> m_headerControls;
  TelmokarHeader *m_header = nullptr;
  DocumentsPageHeader *m_pageHeader = nullptr;
  QWidget *m_refreshButton = nullptr;
  QHBoxLayout *m_row = nullptr;
  QPointer<QWidget> m_card;
  QPointer<QWidget> m_panel;
  QWidget *m_panelDivider = nullptr;
  // What the detail panel was last built from; an unchanged panel is kept, so a reload of the
  // lists does not reload the PDF shown in it.
  struct PanelInputs {
    std::optional<UnifiedDocument> document;
    std::optional<QString> previewDocumentID, previewMimeType, externalOpenError, deleteError;
    std::optional<QByteArray> previewData;
    bool isLoadingPreview = false, isDeletingDocument = false;
    quint64 previewPictureRevision = 0;
    bool operator==(const PanelInputs &) const = default;
  };
  std::optional<PanelInputs> m_panelInputs;
  bool m_started = false;
  bool m_pageLoadFailed = false;

  std::optional<qint64> m_selectedVehicleID;
  std::optional<documentspage::VehicleDocumentArea> m_selectedArea;
  std::optional<qint64> m_selectedReceiptsYear;
  std::optional<qint64> m_selectedReceiptsMonth;
  std::optional<QString> m_selectedDocumentID;
  std::optional<QByteArray> m_previewData;
  std::optional<QString> m_previewDocumentID;
  std::optional<QString> m_previewMimeType;
  bool m_isLoadingPreview = false;
  std::optional<PreviewPicture> m_previewPicture;
  // Owns the reading of the preview picture; replaced by a newer one, goes with the page.
  QObject *m_previewReading = nullptr;
  quint64 m_previewPictureRevision = 0;
  int m_pdfCurrentPage = 1;
  int m_pdfPageCount = 1;
  double m_pdfScaleFactor = 1.0;
  std::optional<QString> m_externalOpenError;
  std::optional<QString> m_deleteError;
  std::optional<UnifiedDocument> m_deletePendingDocument;
  bool m_isDeletingDocument = false;
  bool m_isShowingVehiclePicker = false;
  std::optional<Vehicle> m_vehicleForDocumentUpload;
  QPointer<DocumentUploadVehiclePickerSheet> m_picker;
  std::optional<Vehicle> m_vehicleForSmartUpload;
  QPointer<VehicleDocumentUploadView> m_uploadSheet;
  QPointer<DocumentUploadRouterView> m_router;

  std::function<bool(const QUrl &)> m_openFile;
  std::function<std::optional<QString>(QWidget *, const FileChoice &)> m_chooseSave;
  std::function<bool(QWidget *, const ConfirmationQuestion &)> m_confirm;
};
