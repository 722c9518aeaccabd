#pragma once

#include "dovid/importexport/csvfiledialogs.h"
#include "dovid/importexport/csvfilereading.h"
#include "dovid/importexport/csvimportrequests.h"
#include "dovid/importexport/csvpreviewmodel.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

class DesignText;
class MiddleElidedText;
class QProgressBar;
class QPushButton;
class QTableView;
class SymbolTextLine;

// What differs between the vehicle and the driver import sheet in words.
struct CSVImportSheetTexts {
  QString title;         // "Fahrzeuge aus CSV importieren"
  QString symbol;        // the header tile's symbol
  QString openMessage;   // the open panel's message
  QString templateName;  // proposed name of the template file
  QStringList helpTexts; // shown before a file is read
  QString countSingular; // "1 Fahrzeug"
  QString countPlural;   // " Fahrzeuge", after the number
};

// The frame both CSV import sheets share: header with the template and file buttons, the body
// (help, the file's error, or counts, columns and the preview table) and the footer with the
// close button, the progress and the import button. It reads the chosen file on a worker
// thread with its progress in the body, saves the template, and runs the import one row after
// another; the sheet on top parses and sends.
class CSVImportSheet : public QDialog {
  Q_OBJECT

public:
  using ImportedAction = std::function<QCoro::Task<>()>;

  ~CSVImportSheet() override;

  // The state of the open file and of the last run.
  const std::optional<QString> &fileName() const { return m_fileName; }
  const std::optional<QString> &loadError() const { return m_loadError; }
  bool isImporting() const { return m_isImporting; }
  bool didImport() const { return m_didImport; }
  int progress() const { return m_progress; }
  const QHash<int, QString> &serverErrors() const { return m_serverErrors; }
  const QSet<int> &importedLines() const { return m_importedLines; }
  const QSet<int> &partialLines() const { return m_partialLines; }
  // Rows whose request got no answer in time: the service may have created them.
  const QHash<int, QString> &unknownLines() const { return m_unknownLines; }
  int createdCount() const;
  int rejectedCount() const;
  // A chosen file is being read and checked.
  bool isReading() const { return m_reading != nullptr; }

  QPushButton *templateButton() const { return m_templateButton; }
  QPushButton *chooseFileButton() const { return m_chooseButton; }
  QPushButton *closeButton() const { return m_closeButton; }
  QPushButton *importButton() const { return m_importButton; }
  QTableView *previewTable() const { return m_table; }
  CSVPreviewModel *previewModel() const { return m_model; }
  // The texts the body shows now, in reading order (for tests and screen readers).
  QStringList bodyTexts() const;
  QString footerHint() const;

  void setFileDialogs(CSVFileDialogs dialogs) { m_dialogs = std::move(dialogs); }
  // The time-out of each row's request.
  void setRequestTimeout(std::chrono::milliseconds timeout) { m_requestTimeout = timeout; }

  void chooseFile();
  // Starts reading the file; the preview follows when it has been checked.
  void loadFile(const QString &path);
  void saveTemplate();
  // Sends every valid row once, strictly one after another.
  QCoro::Task<> runImport();

  void reject() override;
  void done(int result) override;

protected:
  CSVImportSheet(CSVImportSheetTexts texts, QList<CSVPreviewColumn> columns,
                 ImportedAction onImported, QWidget *parent);

  void closeEvent(QCloseEvent *event) override;

  // Hooks of the sheet on top.
  // How the file's text is checked on the worker thread, and the result kept.
  virtual CSVFileReading::Check fileCheck() = 0;
  virtual void clearResult() = 0;
  virtual bool hasResult() const = 0;
  virtual std::optional<QString> fileError() const = 0;
  virtual QStringList recognizedColumnTitles() const = 0;
  virtual QStringList ignoredColumns() const = 0;
  virtual int rowCount() const = 0;
  // The line numbers of the valid rows, in file order.
  virtual const QList<int> &validLines() const = 0;
  // The table row of the row with that line.
  virtual int rowIndexOfLine(int line) const = 0;
  virtual CSVPreviewCell cell(int row, int column) const = 0;
  virtual QCoro::Task<CSVImportOutcome> sendRow(int line) = 0;
  // The row with that line was created: a later file in this sheet must find it.
  virtual void rowCreated(int line) { Q_UNUSED(line) }
  // The row with that line went out without an answer: a later file in this sheet must not
  // send it again.
  virtual void rowUnclear(int line) { Q_UNUSED(line) }
  virtual QByteArray templateBytes() const = 0;
  // Why the records that exist could not be loaded for the duplicate check: the message stands
  // before everything else in the body, and nothing is imported while it is set.
  virtual std::optional<QString> duplicateCheckFailure() const { return std::nullopt; }
  // While set, the body shows a busy line with this text.
  virtual std::optional<QString> busyText() const { return std::nullopt; }
  // Why no file can be chosen or nothing imported now; nothing when it can.
  virtual std::optional<QString> chooseBlockedReason() const;
  virtual std::optional<QString> importBlockedReason() const;

  // A field cell's text: the dash stands for an empty field.
  static QString orDash(const QString &text);
  // The shared cells: status and hint of the row with that line.
  CSVPreviewCell statusCell(int line, bool hasIssues) const;
  CSVPreviewCell hintCell(int line, const QStringList &issues) const;

  std::chrono::milliseconds requestTimeout() const { return m_requestTimeout; }

  // Shows the current state.
  void render();
  QPointer<QObject> lifetime() { return &m_lifetime; }

private:
  void stopReading();
  std::optional<QString> readingText() const;
  void renderReading();
  void renderRunProgress();
  void renderCounts();
  void renderColumnLines();
  void renderFooter();
  void setBlocked(QPushButton *button, const std::optional<QString> &reason);

  CSVImportSheetTexts m_texts;
  ImportedAction m_onImported;
  CSVFileDialogs m_dialogs;
  QObject m_lifetime;

  std::optional<QString> m_fileName;
  std::optional<QString> m_loadError;
  bool m_isImporting = false;
  bool m_didImport = false;
  int m_progress = 0;
  int m_runTotal = 0;
  QHash<int, QString> m_serverErrors;
  QSet<int> m_importedLines;
  QSet<int> m_partialLines;
  QHash<int, QString> m_unknownLines;
  std::chrono::milliseconds m_requestTimeout = csvimport::kRequestTimeout;
  QPointer<CSVFileReading> m_reading;
  QTimer m_readingProgress;

  MiddleElidedText *m_subtitle = nullptr;
  QPushButton *m_templateButton = nullptr;
  QPushButton *m_chooseButton = nullptr;
  QWidget *m_busyLine = nullptr;
  QProgressBar *m_busyBar = nullptr;
  DesignText *m_busyText = nullptr;
  SymbolTextLine *m_message = nullptr;
  QWidget *m_counts = nullptr;
  DesignText *m_recognized = nullptr;
  DesignText *m_ignored = nullptr;
  QTableView *m_table = nullptr;
  CSVPreviewModel *m_model = nullptr;
  QWidget *m_help = nullptr;
  QPushButton *m_closeButton = nullptr;
  QProgressBar *m_progressBar = nullptr;
  DesignText *m_progressText = nullptr;
  DesignText *m_faultyHint = nullptr;
  QPushButton *m_importButton = nullptr;
};
