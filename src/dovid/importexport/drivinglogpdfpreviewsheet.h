#pragma once

#include "dovid/importexport/drivinglogexport.h"

#include <QBuffer>
#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

class QPdfDocument;
class QPdfView;
class QPrinter;
class QPushButton;
class SymbolTextLine;

// A generated logbook on its way to the preview; every new PDF gets a new id.
struct DrivingLogPDFPreviewItem {
  QUuid id;
  DrivingLogExportData data;
  QByteArray pdfData;
  QString fileName;
};

// The sheet "Fahrtenbuch-Vorschau": the pages of a generated logbook, from which the user
// prints it or saves it to a file. The PDF bytes are never changed.
class DrivingLogPDFPreviewSheet : public QDialog {
  Q_OBJECT

public:
  // The save panel: a path, or nothing when the user cancels.
  using SavePathChooser =
      std::function<std::optional<QString>(QWidget *parent, const QString &proposedName)>;
  enum class PrintOutcome { printedOrCancelled, noPrinter };
  // Shows the print panel and prints the document.
  using DocumentPrinter = std::function<PrintOutcome(QWidget *parent, QPdfDocument &document)>;

  explicit DrivingLogPDFPreviewSheet(DrivingLogPDFPreviewItem item, QWidget *parent = nullptr);
  ~DrivingLogPDFPreviewSheet() override;

  // The name, then " · " and the plate as stored when it is not empty.
  static QString vehicleText(const DrivingLogExportData &data);
  // "1 Fahrt" or "N Fahrten", " · ", the kilometres in the user's number format and " km".
  static QString summaryText(const DrivingLogExportData &data);

  const DrivingLogPDFPreviewItem &item() const { return m_item; }
  const std::optional<QString> &errorMessage() const { return m_errorMessage; }
  const std::optional<QString> &savedMessage() const { return m_savedMessage; }
  QString statusText() const;
  QPdfDocument *document() const { return m_document; }

  QPushButton *closeButton() const { return m_close; }
  QPushButton *printButton() const { return m_print; }
  QPushButton *saveButton() const { return m_save; }

  void setSavePathChooser(SavePathChooser chooser) { m_chooseSavePath = std::move(chooser); }
  void setDocumentPrinter(DocumentPrinter printer) { m_printer = std::move(printer); }

  void print();
  void save();

private:
  void setMessages(std::optional<QString> error, std::optional<QString> saved);

  DrivingLogPDFPreviewItem m_item;
  SavePathChooser m_chooseSavePath;
  DocumentPrinter m_printer;
  std::optional<QString> m_errorMessage;
  std::optional<QString> m_savedMessage;
  QBuffer m_pdfBuffer;
  QPdfDocument *m_document = nullptr;
  QPdfView *m_view = nullptr;
  SymbolTextLine *m_status = nullptr;
  QPushButton *m_close = nullptr;
  QPushButton *m_print = nullptr;
  QPushButton *m_save = nullptr;
};

// The save panel "Fahrtenbuch sichern" for PDF files.
std::optional<QString> chooseDrivingLogSavePath(QWidget *parent, const QString &proposedName);
// The print panel, then every chosen page rendered at the printer's resolution, in landscape,
// reduced to fit when larger than the paper. Other print jobs' settings are not touched.
DrivingLogPDFPreviewSheet::PrintOutcome printDrivingLogDocument(QWidget *parent,
                                                                QPdfDocument &document);
// Every page of the printer's chosen range rendered at its resolution, centred, reduced to fit
// when larger than the paper; false when the printer could not be started.
bool printDrivingLogPages(QPrinter &printer, QPdfDocument &document);
