/*
 * Leads from the export sheet to the finished PDF. open() gives the sheet two callbacks: one loads
 * trips from the store, the other makes the PDF and shows either the preview or an alert. Store,
 * page and the windows are held through QPointer, so a deleted one reads as null.
 */
#include "dovid/importexport/drivinglogexportflow.h"

#include "dovid/importexport/drivinglogexportsheet.h"
#include "dovid/importexport/drivinglogpdfgenerator.h"

#include <QMessageBox>
#include <QPushButton>
#include <QUuid>

namespace {

// A coroutine, so it has the same return type as a real load. The sheet answers this result with
// its general error text.
QCoro::Task<FinishedTripsResult> storeGone() {
  co_return FinishedTripsResult{{}, {}, true};
}

} // namespace

DrivingLogExportFlow::DrivingLogExportFlow(TripStore &store, QWidget *page)
    : QObject(page), m_store(&store), m_page(page),
      m_generate([](const DrivingLogExportData &data) {
        return DrivingLogPDFGenerator::generate(data);
      }) {}

void DrivingLogExportFlow::open() {
  if (m_exportSheet || !m_store) return;
  // The sheet keeps the callbacks and copies them into a running load, so they can be called after
  // this object is gone.
  QPointer<DrivingLogExportFlow> self(this);
  auto *sheet = new DrivingLogExportSheet(
      m_store->vehicles(),
      [self](DrivingLogExportRequest request) {
        return self ? self->loadDrivingLogTrips(std::move(request)) : storeGone();
      },
      [self](const DrivingLogExportData &data) {
        if (self) self->showDrivingLogPreview(data);
      },
      m_page);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  m_exportSheet = sheet;
  sheet->open();
}

QCoro::Task<FinishedTripsResult>
DrivingLogExportFlow::loadDrivingLogTrips(DrivingLogExportRequest request) {
  if (!m_store) return storeGone();
  return m_store->fetchFinishedTrips(request.vehicle.id, request.from, request.to);
}

void DrivingLogExportFlow::showDrivingLogPreview(const DrivingLogExportData &data) {
  if (data.trips.isEmpty()) return;
  const QByteArray pdf = m_generate ? m_generate(data) : QByteArray();
  // The export sheet stays open after a load, so the result goes on top of it; the page takes over
  // once it is closed.
  QWidget *above = m_exportSheet ? static_cast<QWidget *>(m_exportSheet) : m_page.data();
  if (pdf.isEmpty()) {
    m_pdfError = QStringLiteral("Das Fahrtenbuch-PDF konnte nicht erzeugt werden.");
    auto *alert =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("PDF konnte nicht erstellt werden"),
                        *m_pdfError, QMessageBox::NoButton, above);
    QPushButton *ok = alert->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
    ok->setAccessibleName(QStringLiteral("OK"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // The error text lasts only as long as its alert.
    connect(alert, &QMessageBox::finished, this, [this] { m_pdfError.reset(); });
    m_errorAlert = alert;
    alert->open();
    return;
  }
  m_preview = DrivingLogPDFPreviewItem{QUuid::createUuid(), data, pdf,
                                       DrivingLogPDFGenerator::fileName(data.request)};
  auto *preview = new DrivingLogPDFPreviewSheet(*m_preview, above);
  preview->setAttribute(Qt::WA_DeleteOnClose);
  connect(preview, &QDialog::finished, this, [this] { m_preview.reset(); });
  m_previewSheet = preview;
  preview->open();
  Q_EMIT previewShown();
}
