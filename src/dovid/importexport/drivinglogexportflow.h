#pragma once

#include "dovid/importexport/drivinglogexport.h"
#include "dovid/importexport/drivinglogexportsheet.h"
#include "dovid/importexport/drivinglogpdfpreviewsheet.h"
#include "dovid/tripdata/tripstore.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QWidget;

// The logbook export of the trips page: the export sheet with the store's vehicles, the
// finished trips of the chosen vehicle and period from the store, then the PDF in the preview
// sheet above the export sheet, or the alert when no PDF could be made.
class DrivingLogExportFlow : public QObject {
  Q_OBJECT

public:
  using Generator = std::function<QByteArray(const DrivingLogExportData &)>;

  // `page` is the parent of the sheets; the store stays the page's.
  DrivingLogExportFlow(TripStore &store, QWidget *page);

  // Opens the export sheet (once; a second call while it is open does nothing).
  void open();

  bool isShowingDrivingLogExport() const { return !m_exportSheet.isNull(); }
  const std::optional<DrivingLogPDFPreviewItem> &drivingLogPreview() const { return m_preview; }
  const std::optional<QString> &drivingLogPDFError() const { return m_pdfError; }
  DrivingLogExportSheet *exportSheet() const { return m_exportSheet; }
  DrivingLogPDFPreviewSheet *previewSheet() const { return m_previewSheet; }
  QMessageBox *errorAlert() const { return m_errorAlert; }

  // Tests replace the generator to see a PDF that cannot be made.
  void setGenerator(Generator generator) { m_generate = std::move(generator); }

  // The finished trips of the request's vehicle and period; the store's lists stay as they are.
  QCoro::Task<FinishedTripsResult> loadDrivingLogTrips(DrivingLogExportRequest request);
  // Makes the PDF of loaded trips and shows it; a period without trips shows nothing here.
  void showDrivingLogPreview(const DrivingLogExportData &data);

Q_SIGNALS:
  void previewShown();

private:
  QPointer<TripStore> m_store;
  QPointer<QWidget> m_page;
  Generator m_generate;
  QPointer<DrivingLogExportSheet> m_exportSheet;
  QPointer<DrivingLogPDFPreviewSheet> m_previewSheet;
  QPointer<QMessageBox> m_errorAlert;
  std::optional<DrivingLogPDFPreviewItem> m_preview;
  std::optional<QString> m_pdfError;
};
