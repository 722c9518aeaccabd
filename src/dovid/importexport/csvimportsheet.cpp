/*
 * Drives a CSV import from the choice of a file to the last row sent; the checking, the cells and
 * the requests come in through functions such as fileCheck, cell and sendRow. loadFile drops the
 * old state and starts a CSVFileReading, whose signals lead to render. runImport then sends the
 * valid lines and files each outcome by line, and counts, status cells and hints are drawn from
 * there. m_isImporting and m_reading decide which actions are open. A file panel or an awaited row
 * may outlast the sheet, so a QPointer to m_lifetime is tested after them.
 */
#include "dovid/importexport/csvimportsheet.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/toast.h"
#include "dovid/importexport/logbooksheetparts.h"
#include "platform/atomicfile.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kRunning = QStringLiteral("Während des Imports nicht möglich.");

// A text that a screen reader reads as it is shown.
DesignText *readableText(const QString &text, const QFont &font, ThemeColor color) {
  auto *label = new DesignText(text, font, std::move(color));
  label->setAccessibleName(text);
  return label;
}

// Text and accessible name change together: readableText gave the label a name of its own, and
// setText alone would leave a screen reader with the old words.
void setReadableText(DesignText *label, const QString &text) {
  label->setText(text);
  label->setAccessibleName(text);
}

// A figure and its label on one baseline. The item itself carries the spoken form, such as "12
// gültig", which bodyTexts reads back.
QWidget *countItem(int number, const QString &label, ThemeColor color) {
  auto *item = new QWidget;
  auto *row = rowLayout(item, 5);
  auto *figure = new DesignText(QString::number(number), AppTheme::systemFont(17, QFont::DemiBold),
                                std::move(color));
  row->addWidget(figure, 0, Qt::AlignBaseline);
  row->addWidget(new DesignText(label, AppTheme::systemFont(12), AppTheme::Colors::textSecondary()),
                 0, Qt::AlignBaseline);
  item->setAccessibleName(QString::number(number) + QLatin1Char(' ') + label);
  return item;
}

// Zero stays in the quiet secondary colour, so that a warning colour appears only when there is
// something to report.
ThemeColor countColor(int number, const ThemeColor &whenAny) {
  return number > 0 ? whenAny : AppTheme::Colors::textSecondary();
}

} // namespace

// Builds every part once and leaves the changing texts and the visibility to render, which is not
// called here; until it has run, the import button has no title.
CSVImportSheet::CSVImportSheet(CSVImportSheetTexts texts, QList<CSVPreviewColumn> columns,
                               ImportedAction onImported, QWidget *parent)
    : QDialog(parent), m_texts(std::move(texts)), m_onImported(std::move(onImported)),
      m_dialogs(platformCSVFileDialogs()) {
  setWindowTitle(m_texts.title);
  setWindowModality(Qt::WindowModal);
  setMinimumSize(860, 540);
  resize(960, 640);

  // Header.
  auto *header = new QWidget;
  auto *headerRow = rowLayout(header, 14, {20, 16, 20, 16});
  auto *tile = new LogbookSymbolTile(m_texts.symbol);
  tile->setFixedSize(44, 44);
  headerRow->addWidget(tile, 0, Qt::AlignVCenter);
  auto *titles = new QWidget;
  auto *titleColumn = columnLayout(titles, 2);
  titleColumn->addWidget(readableText(m_texts.title,
                                      AppTheme::textStyle(TextStyle::title3, QFont::Bold),
                                      AppTheme::Colors::textPrimary()));
  m_subtitle = new MiddleElidedText(QString(), AppTheme::textStyle(TextStyle::body),
                                    AppTheme::Colors::textSecondary());
  titleColumn->addWidget(m_subtitle);
  headerRow->addWidget(titles, 1, Qt::AlignVCenter);
  m_templateButton = new TelmokarButton(
      QStringLiteral("Vorlage speichern"), QStringLiteral("square.and.arrow.down"),
      TelmokarButton::Kind::secondary, [this] { saveTemplate(); });
  m_chooseButton =
      new TelmokarButton(QStringLiteral("CSV-Datei wählen"), QStringLiteral("doc.badge.plus"),
                         TelmokarButton::Kind::primary, [this] { chooseFile(); });
  for (QPushButton *button : {m_templateButton, m_chooseButton}) {
    // Buttons in a QDialog are auto-default, so a focused one would take the Return key away from
    // the import button, the declared default.
    button->setAutoDefault(false);
    button->setAccessibleName(button->text());
    headerRow->addWidget(button, 0, Qt::AlignVCenter);
  }

  // Body.
  auto *body = new QWidget;
  auto *bodyColumn = columnLayout(body, 10);

  m_busyLine = new QWidget;
  auto *busyRow = rowLayout(m_busyLine, 8, {20, 20, 20, 20});
  m_busyBar = new QProgressBar;
  // Qt shows the range 0 to 0 as a busy animation without an end; renderReading sets a real range
  // once the rows are counted.
  m_busyBar->setRange(0, 0);
  m_busyBar->setTextVisible(false);
  m_busyBar->setFixedSize(60, 8);
  m_busyBar->setAccessibleName(QStringLiteral("Wird geladen"));
  busyRow->addWidget(m_busyBar);
  m_busyText = readableText(QString(), AppTheme::systemFont(12), AppTheme::Colors::textSecondary());
  busyRow->addWidget(m_busyText, 1);
  bodyColumn->addWidget(m_busyLine);

  m_message = new SymbolTextLine(QStringLiteral("exclamationmark.triangle.fill"), QString(),
                                 AppTheme::Colors::systemRed());
  m_message->setContentsMargins(20, 20, 20, 0);
  bodyColumn->addWidget(m_message);

  m_counts = new QWidget;
  auto *countsRow = rowLayout(m_counts, 18, {20, 14, 20, 0});
  bodyColumn->addWidget(m_counts);

  auto *columnLines = new QWidget;
  auto *columnLinesColumn = columnLayout(columnLines, 2, {20, 0, 20, 0});
  m_recognized =
      readableText(QString(), AppTheme::systemFont(12), AppTheme::Colors::textSecondary());
  m_ignored = readableText(QString(), AppTheme::systemFont(12), AppTheme::Colors::orange());
  for (DesignText *line : {m_recognized, m_ignored}) {
    line->setLineLimit(2);
    columnLinesColumn->addWidget(line);
  }
  bodyColumn->addWidget(columnLines);

  m_model = new CSVPreviewModel(
      std::move(columns), [this](int row, int column) { return cell(row, column); }, this);
  m_table = new QTableView;
  m_table->setModel(m_model);
  m_table->setAccessibleName(QStringLiteral("Vorschau der Zeilen"));
  m_table->setSelectionMode(QAbstractItemView::NoSelection);
  m_table->setSortingEnabled(false);
  m_table->setWordWrap(true);
  m_table->setTextElideMode(Qt::ElideRight);
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_table->verticalHeader()->hide();
  m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Room for two lines of text and 8 pixels more: a line spacing of 15 gives rows 38 high. One
  // fixed height spares the view from measuring every row of a long file.
  m_table->verticalHeader()->setDefaultSectionSize(
      QFontMetrics(AppTheme::systemFont(12)).lineSpacing() * 2 + 8);
  for (int column = 0; column < m_model->columns().size(); ++column) {
    const int width = m_model->columns()[column].width;
    // A positive width is a starting width that the user can drag; a column with 0 or less shares
    // the space left over.
    if (width > 0) {
      m_table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Interactive);
      m_table->setColumnWidth(column, width);
    } else {
      m_table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
    }
  }
  bodyColumn->addWidget(m_table, 1);

  m_help = new QWidget;
  auto *helpColumn = columnLayout(m_help, 10, {20, 20, 20, 20});
  for (const QString &text : m_texts.helpTexts) {
    DesignText *paragraph =
        readableText(text, AppTheme::systemFont(12), AppTheme::Colors::textSecondary());
    paragraph->setLineLimit(0);
    helpColumn->addWidget(paragraph);
  }
  bodyColumn->addWidget(m_help);
  bodyColumn->addStretch(0);

  // Footer.
  auto *footer = new QWidget;
  auto *footerRow = rowLayout(footer, 10, {20, 14, 20, 14});
  m_closeButton = new QPushButton(QStringLiteral("Abbrechen"));
  m_closeButton->setAutoDefault(false);
  // Leads to the overriding reject, which refuses while a run goes on.
  connect(m_closeButton, &QPushButton::clicked, this, &CSVImportSheet::reject);
  footerRow->addWidget(m_closeButton);
  footerRow->addStretch(1);
  m_progressBar = new QProgressBar;
  m_progressBar->setFixedWidth(160);
  m_progressBar->setTextVisible(false);
  m_progressBar->setAccessibleName(QStringLiteral("Importfortschritt"));
  footerRow->addWidget(m_progressBar);
  m_progressText =
      readableText(QString(), AppTheme::systemFont(12), AppTheme::Colors::textSecondary());
  footerRow->addWidget(m_progressText);
  m_faultyHint = readableText(QStringLiteral("Fehlerhafte Zeilen werden nicht importiert."),
                              AppTheme::systemFont(12), AppTheme::Colors::orange());
  footerRow->addWidget(m_faultyHint);
  m_importButton = new QPushButton;
  m_importButton->setDefault(true);
  // The returned task is not kept: a QCoro task starts at once and runs on without its handle.
  connect(m_importButton, &QPushButton::clicked, this, [this] { runImport(); });
  footerRow->addWidget(m_importButton);

  auto *stack = columnLayout(this, 0);
  stack->addWidget(header);
  stack->addWidget(logbookDivider());
  stack->addWidget(body, 1);
  stack->addWidget(logbookDivider());
  stack->addWidget(footer);

  // A large file is read on a worker thread; its progress is shown as it goes.
  m_readingProgress.setInterval(100);
  // The counters are polled ten times a second, which spares the worker a signal for each row.
  connect(&m_readingProgress, &QTimer::timeout, this, &CSVImportSheet::renderReading);
}

CSVImportSheet::~CSVImportSheet() {
  stopReading();
}

// A created line is in just one of the two collections, so the sum counts no line twice.
int CSVImportSheet::createdCount() const {
  return static_cast<int>(m_importedLines.size() + m_partialLines.size());
}

// A line created but still active is in m_partialLines and also has an entry in m_serverErrors, so
// it is taken off here: five errors with two partial lines make three rejected. Unanswered lines
// enter neither count.
int CSVImportSheet::rejectedCount() const {
  return static_cast<int>(m_serverErrors.size() - m_partialLines.size());
}

// Reads the body from top to bottom as it stands. isHidden looks at the widget's own flag, so the
// answer holds even before the sheet is on screen, when isVisible would be false throughout.
QStringList CSVImportSheet::bodyTexts() const {
  QStringList texts;
  if (!m_busyLine->isHidden()) texts << m_busyText->text();
  if (!m_message->isHidden()) texts << m_message->text();
  if (!m_counts->isHidden())
    for (QWidget *item : m_counts->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
      texts << item->accessibleName();
  if (!m_recognized->isHidden()) texts << m_recognized->text();
  if (!m_ignored->isHidden()) texts << m_ignored->text();
  if (!m_help->isHidden())
    for (DesignText *paragraph : m_help->findChildren<DesignText *>())
      texts << paragraph->text();
  return texts;
}

// renderFooter shows the progress only during a run and the hint about faulty rows only outside
// one, so the two do not compete.
QString CSVImportSheet::footerHint() const {
  if (!m_progressText->isHidden()) return m_progressText->text();
  if (!m_faultyHint->isHidden()) return m_faultyHint->text();
  return QString();
}

void CSVImportSheet::chooseFile() {
  if (chooseBlockedReason()) return;
  QPointer<QObject> alive(&m_lifetime);
  // A copy: closing the sheet while the panel is open destroys the members.
  const CSVFileDialogs::OpenChooser choose = m_dialogs.chooseOpenPath;
  // A chooser that was not set counts as a cancelled panel.
  const std::optional<QString> path = choose ? choose(this, m_texts.openMessage) : std::nullopt;
  if (!alive || !path) return;
  loadFile(*path);
}

// Returns as soon as the reading has started; the rest happens in finish. Everything known of the
// earlier file and its run is dropped first, so that old statuses cannot attach themselves to the
// new file's line numbers.
void CSVImportSheet::loadFile(const QString &path) {
  if (m_isImporting) return;
  // Must come before the clearing: deleting the old reading also discards a result it has already
  // posted, which could otherwise be applied over the cleared state.
  stopReading();
  m_loadError.reset();
  clearResult();
  m_serverErrors.clear();
  m_importedLines.clear();
  m_partialLines.clear();
  m_unknownLines.clear();
  m_didImport = false;
  m_progress = 0;
  m_fileName = QFileInfo(path).fileName();
  m_model->reset(0);
  auto *reading = new CSVFileReading(path, fileCheck(), &m_lifetime);
  // render asks m_reading whether to show the busy line, so it is set before the call below.
  m_reading = reading;
  auto finish = [this, reading] {
    // Only the current reading may end the busy state.
    if (m_reading != reading) return;
    m_reading = nullptr;
    m_readingProgress.stop();
    // The reading's thread has ended once it reports; the object goes when its signal is done.
    reading->deleteLater();
    // CSVFileReading runs the check's apply function before it emits finished, so the result is in
    // place here. After a load error or a fault of the file the table stays empty and the message
    // stands in its place.
    m_model->reset(hasResult() && !fileError() ? rowCount() : 0);
    render();
  };
  connect(reading, &CSVFileReading::failed, this, [this, finish](const QString &message) {
    // Stored before finish, which renders it.
    m_loadError = message;
    finish();
  });
  connect(reading, &CSVFileReading::finished, this, finish);
  m_readingProgress.start();
  render();
}

// May be called at any time: without a reading, stopping the timer and deleting a null pointer do
// nothing. loadFile, done and the destructor rely on that.
void CSVImportSheet::stopReading() {
  m_readingProgress.stop();
  // Waits for the worker, which stops within a block of the file or a few hundred rows.
  delete m_reading.data();
  m_reading = nullptr;
}

// No text means that no reading runs, and the callers use it as that test. With 1500 of 20000 rows
// checked, a German locale gives "Zeile 1.500 von 20.000". The worker moves the counters while
// they are read here, so the checked rows are capped at the total.
std::optional<QString> CSVImportSheet::readingText() const {
  if (!m_reading) return std::nullopt;
  const qsizetype total = m_reading->rowCount();
  if (total < 0) return QStringLiteral("Datei wird gelesen …");
  const QLocale locale;
  return QStringLiteral("Zeile %1 von %2")
      .arg(locale.toString(std::min(m_reading->rowsChecked(), total)), locale.toString(total));
}

void CSVImportSheet::renderReading() {
  const std::optional<QString> text = readingText();
  if (!text) return;
  setReadableText(m_busyText, *text);
  // Determinate once the rows are counted (a file within the size limit has fewer rows than
  // an int holds).
  const qsizetype total = m_reading->rowCount();
  // A total of -1 or 0 gives the range 0 to 0, the busy animation, and no value is set then.
  m_busyBar->setRange(0, int(std::max<qsizetype>(total, 0)));
  if (total > 0) m_busyBar->setValue(int(std::min(m_reading->rowsChecked(), total)));
}

void CSVImportSheet::saveTemplate() {
  if (m_isImporting) return;
  QPointer<QObject> alive(&m_lifetime);
  const CSVFileDialogs::SaveChooser choose = m_dialogs.chooseSavePath;
  // The template's file name serves both as the panel's message and as the proposed name.
  const std::optional<QString> path =
      choose ? choose(this, m_texts.templateName, m_texts.templateName) : std::nullopt;
  if (!alive || !path) return;
  // A template that could not be written must not look saved.
  if (const std::optional<QString> failure = platform::writeFileAtomically(*path, templateBytes()))
    postAppToast(this, QStringLiteral("Die Vorlage konnte nicht gespeichert werden: ") + *failure,
                 AppToastStyle::error);
}

// Sends the lines strictly one after another. A refused or unanswered line is noted and the run
// goes on with the next. The list is taken once at the start, so later changes to validLines alter
// neither what is sent nor the total.
QCoro::Task<> CSVImportSheet::runImport() {
  const QList<int> lines = validLines();
  if (lines.isEmpty() || m_isImporting || importBlockedReason()) co_return;
  QPointer<QObject> alive(&m_lifetime);
  // The closing toast reaches the window even when the sheet was closed meanwhile.
  const QPointer<QWidget> toastWindow = appToastWindow(this);
  // Set before the first co_await, so that from here on a second run, another file and closing are
  // refused.
  m_isImporting = true;
  m_progress = 0;
  m_runTotal = static_cast<int>(lines.size());
  m_serverErrors.clear();
  m_importedLines.clear();
  m_partialLines.clear();
  m_unknownLines.clear();
  // The statuses of an earlier run are gone.
  if (m_didImport) m_model->refreshAll();
  render();
  for (const int line : lines) {
    const CSVImportOutcome outcome = co_await sendRow(line);
    // A sheet destroyed anyway ends its run quietly.
    if (outcome.ownerGone || !alive) co_return;
    switch (outcome.kind) {
    case CSVImportOutcome::Kind::created:
      m_importedLines.insert(line);
      break;
    case CSVImportOutcome::Kind::createdStillActive:
      // Entered twice on purpose: the set makes the line count as created, the error text gives
      // hintCell the reason to show.
      m_partialLines.insert(line);
      m_serverErrors.insert(line, outcome.message);
      break;
    case CSVImportOutcome::Kind::notCreated:
      m_serverErrors.insert(line, outcome.message);
      break;
    case CSVImportOutcome::Kind::unknown:
      // Kept out of m_serverErrors so that the line does not count as rejected.
      m_unknownLines.insert(line, outcome.message);
      rowUnclear(line);
      break;
    }
    // Holds for a row that is still active too, since its record exists as well.
    if (outcome.wasCreated()) rowCreated(line);
    ++m_progress;
    // Only this row and the progress change: the cost per row stays the same to the last.
    m_model->refreshRow(rowIndexOfLine(line));
    renderRunProgress();
  }
  // Reset before the caller's reload is awaited, so the sheet can be closed while that runs. With
  // m_didImport set, render hides the import button; loadFile brings it back.
  m_isImporting = false;
  m_didImport = true;
  render();

  // The toast is worded before the next co_await, as the members it reads may be gone afterwards.
  // One row takes countSingular; any other number, zero included, is joined directly to
  // countPlural, which must bring its own space.
  const int created = createdCount();
  const QString toast =
      created == 1 ? m_texts.countSingular + QStringLiteral(" importiert")
                   : QString::number(created) + m_texts.countPlural + QStringLiteral(" importiert");
  // Rows without an answer may have been created: the caller reloads its list for them too.
  if (created > 0 || !m_unknownLines.isEmpty()) {
    // A copy in the coroutine, because the member goes with the sheet if that is closed during the
    // reload.
    const ImportedAction onImported = m_onImported;
    if (onImported) co_await onImported();
  }
  if (created > 0) {
    postAppToast(toastWindow, toast, AppToastStyle::success);
  } else {
    // Nothing was created: not the success style.
    postAppToast(toastWindow, toast, AppToastStyle::warning);
  }
}

void CSVImportSheet::reject() {
  // While a run goes on the sheet cannot be closed, not even with Escape.
  if (m_isImporting) return;
  QDialog::reject();
}

// QDialog's accept and reject both end in done, so one override covers both.
void CSVImportSheet::done(int result) {
  // Closing the sheet stops reading a file.
  stopReading();
  QDialog::done(result);
}

// QDialog's own handler would call reject; the event is refused here first, so that the window
// stays open during a run.
void CSVImportSheet::closeEvent(QCloseEvent *event) {
  if (m_isImporting) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

std::optional<QString> CSVImportSheet::chooseBlockedReason() const {
  if (m_isImporting) return kRunning;
  return std::nullopt;
}

// Several reasons can hold at once, and the order decides which one the user reads. While a file
// is being read there may be no valid lines either, and the reading is the more useful thing to
// name.
std::optional<QString> CSVImportSheet::importBlockedReason() const {
  if (duplicateCheckFailure())
    return QStringLiteral("Ohne Duplikatprüfung ist kein Import möglich.");
  if (m_isImporting) return QStringLiteral("Der Import läuft.");
  if (m_reading) return QStringLiteral("Die Datei wird noch gelesen.");
  if (validLines().isEmpty()) return QStringLiteral("Keine gültigen Zeilen zum Importieren.");
  return std::nullopt;
}

QString CSVImportSheet::orDash(const QString &text) {
  return text.isEmpty() ? QStringLiteral("–") : text;
}

// What the run brought goes before what the check found. m_partialLines must be asked before
// m_serverErrors: a line created but still active is in both and would otherwise read "Abgelehnt".
CSVPreviewCell CSVImportSheet::statusCell(int line, bool hasIssues) const {
  if (m_importedLines.contains(line))
    return {QStringLiteral("Angelegt"), AppTheme::Colors::green(),
            QStringLiteral("checkmark.circle.fill")};
  if (m_partialLines.contains(line))
    return {QStringLiteral("Angelegt*"), AppTheme::Colors::orange(),
            QStringLiteral("exclamationmark.circle.fill")};
  if (m_unknownLines.contains(line))
    return {QStringLiteral("Unklar"), AppTheme::Colors::orange(),
            QStringLiteral("questionmark.circle.fill")};
  if (m_serverErrors.contains(line))
    return {QStringLiteral("Abgelehnt"), AppTheme::Colors::systemRed(),
            QStringLiteral("xmark.octagon.fill")};
  if (hasIssues)
    return {QStringLiteral("Fehlerhaft"), AppTheme::Colors::systemRed(),
            QStringLiteral("exclamationmark.triangle.fill")};
  return {QStringLiteral("Gültig"), AppTheme::Colors::green(), QStringLiteral("checkmark.circle")};
}

// One hint per line: the server's text first, then the reason for an unknown outcome, then the
// check's own issues, joined as "A · B".
CSVPreviewCell CSVImportSheet::hintCell(int line, const QStringList &issues) const {
  CSVPreviewCell hint;
  const auto unknown = m_unknownLines.constFind(line);
  if (const auto message = m_serverErrors.constFind(line); message != m_serverErrors.constEnd())
    hint.text = QStringLiteral("Server: ") + *message;
  else if (unknown != m_unknownLines.constEnd())
    hint.text = *unknown;
  else
    hint.text = issues.join(QStringLiteral(" · "));
  // The table elides long texts, so the tooltip carries the hint whole.
  hint.toolTip = hint.text;
  // An empty hint, as on a valid line not yet sent, takes the secondary colour. An unanswered line
  // is orange like its status cell; server texts and issues are red.
  hint.color = hint.text.isEmpty()                    ? AppTheme::Colors::textSecondary()
               : unknown != m_unknownLines.constEnd() ? AppTheme::Colors::orange()
                                                      : AppTheme::Colors::systemRed();
  return hint;
}

// Derives what is shown from the current state, so it can be called after any change. One line
// serves all messages: a failed duplicate check goes before a load error, and that before a fault
// of the file. While something is busy none of them shows.
void CSVImportSheet::render() {
  const QString subtitle =
      m_fileName ? QStringLiteral("Datei: ") + *m_fileName
                 : QStringLiteral("CSV-Datei wählen – alle Zeilen werden vor dem Import geprüft.");
  m_subtitle->setText(subtitle);
  m_subtitle->setAccessibleName(subtitle);

  const std::optional<QString> reading = readingText();
  const std::optional<QString> busy = reading ? reading : busyText();
  const std::optional<QString> blocking = duplicateCheckFailure();
  const std::optional<QString> fileFault = hasResult() ? fileError() : std::nullopt;
  std::optional<QString> message = blocking ? blocking : m_loadError ? m_loadError : fileFault;
  if (busy) message.reset();
  const bool preview = !busy && !message && hasResult();
  // Less strict than the preview: a fault of the file hides the table but not these lines, so the
  // user still sees which columns were recognized.
  const bool columns = !busy && !blocking && !m_loadError && hasResult();

  m_busyLine->setVisible(busy.has_value());
  if (reading)
    renderReading();
  else if (busy) {
    setReadableText(m_busyText, *busy);
    // An earlier reading may have left a finite range behind.
    m_busyBar->setRange(0, 0);
  }
  m_message->setVisible(message.has_value());
  if (message) {
    m_message->setText(*message);
    m_message->setAccessibleName(*message);
  }
  m_counts->setVisible(preview);
  if (preview) renderCounts();
  if (columns) renderColumnLines();
  // Tested after renderColumnLines has renewed the texts; an empty line would only take up space.
  m_recognized->setVisible(columns && !m_recognized->text().isEmpty());
  m_ignored->setVisible(columns && !m_ignored->text().isEmpty());
  m_table->setVisible(preview);
  m_help->setVisible(!busy && !message && !hasResult());

  setBlocked(m_templateButton, m_isImporting ? std::optional<QString>(kRunning) : std::nullopt);
  setBlocked(m_chooseButton, chooseBlockedReason());
  renderFooter();
}

void CSVImportSheet::renderCounts() {
  for (QWidget *item : m_counts->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
    delete item;
  auto *row = static_cast<QHBoxLayout *>(m_counts->layout());
  // Deleting the widgets has already taken their items out of the layout; this clears what
  // remains, such as the stretch added by the last call.
  while (QLayoutItem *item = row->takeAt(0))
    delete item;
  const int rows = rowCount();
  const int valid = static_cast<int>(validLines().size());
  row->addWidget(countItem(rows, QStringLiteral("Zeilen"), AppTheme::Colors::textPrimary()));
  row->addWidget(countItem(valid, QStringLiteral("gültig"), AppTheme::Colors::green()));
  // Every row that is not valid counts as faulty: 120 rows with 117 valid give 3.
  row->addWidget(countItem(rows - valid, QStringLiteral("fehlerhaft"),
                           countColor(rows - valid, AppTheme::Colors::systemRed())));
  if (m_didImport) {
    row->addWidget(
        countItem(createdCount(), QStringLiteral("angelegt"), AppTheme::Colors::green()));
    row->addWidget(countItem(rejectedCount(), QStringLiteral("vom Server abgelehnt"),
                             countColor(rejectedCount(), AppTheme::Colors::systemRed())));
    // Unlike the rejected figure, which stays visible as a grey 0, this one appears only when
    // there is such a line.
    if (!m_unknownLines.isEmpty())
      row->addWidget(countItem(static_cast<int>(m_unknownLines.size()),
                               QStringLiteral("ohne Antwort (unklar)"),
                               AppTheme::Colors::orange()));
  }
  row->addStretch(1);
}

// Without columns the text is left empty instead of showing a bare heading, and render then hides
// the line.
void CSVImportSheet::renderColumnLines() {
  const QStringList recognized = recognizedColumnTitles();
  const QStringList ignored = ignoredColumns();
  setReadableText(m_recognized, recognized.isEmpty() ? QString()
                                                     : QStringLiteral("Erkannte Spalten: ") +
                                                           recognized.join(QStringLiteral(", ")));
  setReadableText(m_ignored, ignored.isEmpty() ? QString()
                                               : QStringLiteral("Nicht zugeordnet (ignoriert): ") +
                                                     ignored.join(QStringLiteral(", ")));
}

void CSVImportSheet::renderFooter() {
  const QString closeTitle =
      m_didImport ? QStringLiteral("Schließen") : QStringLiteral("Abbrechen");
  m_closeButton->setText(closeTitle);
  m_closeButton->setAccessibleName(closeTitle);
  setBlocked(m_closeButton, m_isImporting ? std::optional<QString>(kRunning) : std::nullopt);

  const int rows = hasResult() ? rowCount() : 0;
  const int valid = static_cast<int>(validLines().size());
  m_progressBar->setVisible(m_isImporting);
  m_progressText->setVisible(m_isImporting);
  if (m_isImporting) renderRunProgress();
  // Shown only for a mix, such as 117 valid rows of 120. With no valid row the import button gives
  // its own reason, and with all valid nothing is left out. Without a result, rows is 0 and the
  // last test fails.
  m_faultyHint->setVisible(!m_isImporting && !m_didImport && valid > 0 && valid < rows);

  m_importButton->setVisible(!m_didImport);
  const QString importTitle =
      valid == 1 ? m_texts.countSingular + QStringLiteral(" importieren")
                 : QString::number(valid) + m_texts.countPlural + QStringLiteral(" importieren");
  m_importButton->setText(importTitle);
  m_importButton->setAccessibleName(importTitle);
  setBlocked(m_importButton, importBlockedReason());
}

// Called after each row of a run, so it touches only the bar and its text. The lower bound of 1
// avoids the range 0 to 0, which Qt would draw as busy.
void CSVImportSheet::renderRunProgress() {
  m_progressBar->setRange(0, std::max(1, m_runTotal));
  m_progressBar->setValue(m_progress);
  setReadableText(m_progressText, QStringLiteral("%1 von %2").arg(m_progress).arg(m_runTotal));
}

// A reason disables the button and explains it in the tooltip and to a screen reader; no reason
// enables it and clears both texts, so an old explanation does not linger.
void CSVImportSheet::setBlocked(QPushButton *button, const std::optional<QString> &reason) {
  button->setEnabled(!reason);
  button->setToolTip(reason.value_or(QString()));
  button->setAccessibleDescription(reason.value_or(QString()));
}
