/*
 * Shows a window-modal sheet in which a document for one vehicle is picked, analysed on request,
 * edited and saved. Input handlers change m_state and then call refresh, which draws the widgets
 * from that state; only a date text its field refuses lives in the widget alone. The analysis and
 * the save are actions handed in by the caller, run as coroutines detached from the sheet, and
 * they come back through analysisArrived and saveReturned. The state raises a busy flag before
 * either starts, and the matching return must clear it, or the controls stay locked.
 */
#include "dovid/uploads/vehicledocumentuploadview.h"

#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/cards.h"
#include "designkit/compactdatefield.h"
#include "designkit/designtext.h"
#include "designkit/fieldmessage.h"
#include "designkit/sidebysidelayout.h"
#include "designkit/statusviews.h"
#include "designkit/symbols.h"
#include "designkit/toast.h"
#include "dovid/uploads/vehicledocumentitems.h"
#include "platform/serverdate.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <utility>

using namespace uploadwidgets;

namespace {

// The analysis and the save outlive the sheet: each holds its action and a copy of its input,
// and reports back only while the sheet exists.
QCoro::Task<> runDocumentAnalysis(VehicleDocumentUploadView::AnalyzeAction analyze,
                                  VehicleDocumentSelectedFile file,
                                  std::function<void(VehicleDocumentAnalysisOutcome)> done) {
  // The parameters are taken by value and live in the coroutine frame until done has run. This
  // also matters for an action that is a coroutine lambda: its captures sit in the action object,
  // so this copy has to outlast the await.
  QCoro::Task<VehicleDocumentAnalysisOutcome> analyzing = analyze(file);
  const VehicleDocumentAnalysisOutcome outcome = co_await std::move(analyzing);
  done(outcome);
}

QCoro::Task<> runDocumentSave(VehicleDocumentUploadView::SaveAction save,
                              VehicleDocumentUploadInput input, std::function<void(bool)> done) {
  QCoro::Task<bool> saving = save(std::move(input));
  const bool stored = co_await std::move(saving);
  done(stored);
}

DesignText *sectionCaption(const QString &content) {
  auto *label = text(content.toUpper(), AppTheme::systemFont(11, QFont::DemiBold),
                     AppTheme::Colors::textSecondary());
  label->setLetterSpacing(0.6);
  // The label shows capitals; the accessible name keeps the normal spelling for screen readers.
  label->setAccessibleName(content);
  return label;
}

DesignText *aiMark(const QString &field) {
  auto *mark = text(QStringLiteral("KI-Vorschlag"), AppTheme::textStyle(TextStyle::caption),
                    AppTheme::Colors::accent());
  // Several marks show the same words, so the accessible name adds the field each one belongs to.
  mark->setAccessibleName(QStringLiteral("KI-Vorschlag: ") + field);
  return mark;
}

QWidget *labelRow(const QString &symbolName, const QString &content, const ThemeColor &color) {
  auto *row = new QWidget;
  auto *layout = rowLayout(row, 6);
  // Top alignment keeps the symbol beside the first line when the text wraps.
  layout->addWidget(symbol(symbolName, color, 12), 0, Qt::AlignTop);
  layout->addWidget(text(content, AppTheme::systemFont(12), color, 0), 1);
  return row;
}

// The state holds a day even while the switch is off; the dash keeps that unchosen day from
// looking like a value.
QString dayText(bool has, QDate date) {
  return has ? date.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("–");
}

} // namespace

// Builds the lasting widgets once. The rows of the file card and the analysis card are missing
// here because refresh creates them anew each time. m_state starts with today, so both date fields
// have a day to show as soon as they are switched on.
VehicleDocumentUploadView::VehicleDocumentUploadView(
    Vehicle vehicle, AnalyzeAction onAnalyze, SaveAction onSave,
    std::optional<VehicleDocumentCategory> preferredCategory, QWidget *parent)
    : QDialog(parent), m_vehicle(std::move(vehicle)), m_onAnalyze(std::move(onAnalyze)),
      m_onSave(std::move(onSave)),
      m_chooser(documentFileChooser(QStringLiteral("Fahrzeugdokument auswählen"))),
      m_state(platform::DayClock().today()) {
  // Only stored here; the first showEvent applies it.
  m_state.preferredCategory = preferredCategory;
  setWindowTitle(QStringLiteral("Dokument hinzufügen"));
  setAccessibleName(QStringLiteral("Dokument hinzufügen"));
  setWindowModality(Qt::WindowModal);
  setMinimumSize(620, 520);
  resize(680, 680);
  auto *outer = columnLayout(this, 0);

  // Header.
  auto *header = new QWidget;
  auto *headerRow = rowLayout(header, 14, {20, 20, 20, 20});
  auto *tile = new TintedBox(AppTheme::Colors::accent(), 0.1, 14);
  tile->setFixedSize(50, 50);
  auto *tileLayout = new QHBoxLayout(tile);
  tileLayout->setContentsMargins(0, 0, 0, 0);
  tileLayout->addWidget(symbol(QStringLiteral("doc.badge.plus"), AppTheme::Colors::accent(), 22), 0,
                        Qt::AlignCenter);
  headerRow->addWidget(tile);
  auto *titles = new QVBoxLayout;
  titles->setSpacing(3);
  titles->addWidget(text(QStringLiteral("Dokument hinzufügen"),
                         AppTheme::textStyle(TextStyle::title2, QFont::Bold),
                         AppTheme::Colors::textPrimary()));
  titles->addWidget(text(m_vehicle.name + QStringLiteral(" – ") + m_vehicle.licensePlate,
                         AppTheme::textStyle(TextStyle::body), AppTheme::Colors::textSecondary()));
  headerRow->addLayout(titles, 1);
  outer->addWidget(header);
  outer->addWidget(divider());

  // Body.
  auto *bodyWidget = new QWidget;
  m_body = columnLayout(bodyWidget, 16, {20, 20, 20, 20});

  // This holder stays for the life of the sheet, while rebuildFileCard swaps the rows inside it.
  m_fileCardContent = new QWidget;
  m_fileCardLayout = columnLayout(m_fileCardContent, 10);
  auto *fileCard = new TelmokarEditorCard(QStringLiteral("Datei"), QStringLiteral("paperclip"),
                                          m_fileCardContent);
  fileCard->setAccessibleName(QStringLiteral("Datei"));
  m_body->addWidget(fileCard);

  auto *manualBlock = new QVBoxLayout;
  manualBlock->setSpacing(6);
  m_manualToggle = new TelmokarTextAction(QStringLiteral("Manuell bearbeiten"), false,
                                          TelmokarTextAction::Tone::accent, std::nullopt,
                                          [this] { toggleManualFields(); });
  m_manualToggle->setObjectName(QStringLiteral("manualToggle"));
  manualBlock->addWidget(m_manualToggle, 0, Qt::AlignLeft);
  m_titleMissing = text(QStringLiteral("Titel fehlt – mit KI analysieren oder manuell bearbeiten."),
                        AppTheme::systemFont(12), AppTheme::Colors::textSecondary());
  manualBlock->addWidget(m_titleMissing);
  m_body->addLayout(manualBlock);

  // Manual fields.
  auto *manualContent = new QWidget;
  auto *manual = columnLayout(manualContent, 12);
  auto *categoryBlock = new QVBoxLayout;
  categoryBlock->setSpacing(5);
  categoryBlock->addWidget(sectionCaption(QStringLiteral("Kategorie")));
  auto *categoryRow = new QHBoxLayout;
  categoryRow->setSpacing(10);
  m_category = new QComboBox;
  m_category->setAccessibleName(QStringLiteral("Kategorie"));
  m_category->setFixedWidth(220);
  // Items are added in the order of allCases, so an item's index is also its index in that list.
  // The handler below and refresh both convert by that index.
  for (VehicleDocumentCategory category : vehicledocumentcategory::allCases())
    m_category->addItem(vehicleDocumentCategoryTitle(category));
  // activated fires only for a choice by the user, not for setCurrentIndex, so a category written
  // by refresh is not taken for an edit.
  connect(m_category, &QComboBox::activated, this, [this](int index) {
    m_state.setCategory(vehicledocumentcategory::allCases().value(index));
    refresh();
  });
  categoryRow->addWidget(m_category);
  m_categoryMark = aiMark(QStringLiteral("Kategorie"));
  categoryRow->addWidget(m_categoryMark);
  categoryRow->addStretch();
  categoryBlock->addLayout(categoryRow);
  manual->addLayout(categoryBlock);

  auto *titleBlock = new QVBoxLayout;
  titleBlock->setSpacing(5);
  titleBlock->addWidget(sectionCaption(QStringLiteral("Titel")));
  auto *titleRow = new QHBoxLayout;
  titleRow->setSpacing(10);
  m_title = new QLineEdit;
  m_title->setPlaceholderText(QStringLiteral("z. B. Versicherungspolice"));
  m_title->setAccessibleName(QStringLiteral("Titel"));
  m_title->setMaximumWidth(420);
  // textEdited, unlike textChanged, is silent on setText. A title suggested by the analysis and
  // written by refresh therefore keeps its mark.
  connect(m_title, &QLineEdit::textEdited, this, [this](const QString &value) {
    m_state.setTitle(value);
    refresh();
  });
  titleRow->addWidget(m_title, 1);
  m_titleMark = aiMark(QStringLiteral("Titel"));
  titleRow->addWidget(m_titleMark);
  titleRow->addStretch();
  titleBlock->addLayout(titleRow);
  m_titleTooLong = text(QStringLiteral("Maximal 200 Zeichen."), AppTheme::systemFont(12),
                        AppTheme::Colors::textSecondary());
  titleBlock->addWidget(m_titleTooLong);
  manual->addLayout(titleBlock);
  manual->addWidget(divider());

  // The widgets are handed back through references to the member pointers, so both blocks must be
  // built before the connects below use those members.
  const auto dateBlock = [](const QString &caption, QCheckBox *&toggle, CompactDateField *&field,
                            DesignText *&mark, QDate date) {
    auto *block = new QWidget;
    auto *column = columnLayout(block, 5);
    column->addWidget(sectionCaption(caption));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    toggle = new QCheckBox;
    toggle->setAccessibleName(caption);
    row->addWidget(toggle);
    field = new CompactDateField(QString(), date);
    // Its text field is 160 wide with the calendar button beside it; narrower, the button
    // would cover the date.
    field->setFieldAccessibleName(caption);
    row->addWidget(field);
    mark = aiMark(caption);
    row->addWidget(mark);
    row->addStretch();
    column->addLayout(row);
    // Under the row, so the switch stays beside the date; it hides with the field.
    column->addWidget(field->takeMessage());
    return block;
  };
  // Side by side while both fit the card's width, else one under the other.
  m_dates = new QWidget;
  m_dates->setObjectName(QStringLiteral("dateFields"));
  m_datesLayout = new SideBySideOrStackedLayout(20, 12, m_dates);
  m_datesLayout->addWidget(dateBlock(QStringLiteral("Dokumentdatum"), m_hasDocumentDate,
                                     m_documentDate, m_documentDateMark, m_state.documentDate));
  m_datesLayout->addWidget(dateBlock(QStringLiteral("Gültig bis"), m_hasValidUntil, m_validUntil,
                                     m_validUntilMark, m_state.validUntil));
  manual->addWidget(m_dates);
  // toggled also fires when code calls setChecked, which is why refresh blocks the signals of both
  // check boxes while it writes them.
  connect(m_hasDocumentDate, &QCheckBox::toggled, this, [this](bool on) {
    m_state.setHasDocumentDate(on);
    refresh();
  });
  // Should the field report a day that refresh has just written, setDocumentDate finds it equal to
  // the state and returns, so it does not count as the user's edit.
  connect(m_documentDate, &CompactDateField::dateChanged, this, [this](QDate date) {
    m_state.setDocumentDate(date);
    refresh();
  });
  connect(m_hasValidUntil, &QCheckBox::toggled, this, [this](bool on) {
    m_state.setHasValidUntil(on);
    refresh();
  });
  connect(m_validUntil, &CompactDateField::dateChanged, this, [this](QDate date) {
    m_state.setValidUntil(date);
    refresh();
  });
  // A refused text is not part of m_state. This refresh lets refusedDate look at the fields again
  // and lock or release the save button.
  for (CompactDateField *field : {m_documentDate, m_validUntil})
    connect(field, &CompactDateField::entryChanged, this, [this] { refresh(); });
  m_manualCard = new TelmokarEditorCard(QStringLiteral("Manuelle Bearbeitung"),
                                        QStringLiteral("square.and.pencil"), manualContent);
  m_manualCard->setAccessibleName(QStringLiteral("Manuelle Bearbeitung"));
  m_body->addWidget(m_manualCard);
  m_body->addStretch();

  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // With the bar always there, the body keeps its width as cards come and go, so growing content
  // alone cannot push the date fields from side by side to stacked.
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->setAccessibleName(QStringLiteral("Dokument"));
  scroll->setWidget(bodyWidget);
  outer->addWidget(scroll, 1);
  outer->addWidget(divider());

  // Footer.
  auto *footer = new QWidget;
  auto *footerRow = new QHBoxLayout(footer);
  footerRow->setContentsMargins(20, 20, 20, 20);
  m_cancel = new QPushButton(QStringLiteral("Abbrechen"));
  m_cancel->setAccessibleName(QStringLiteral("Abbrechen"));
  // Push buttons in a dialog are auto-default, so with the focus on it this one would take the
  // Enter key from the save button.
  m_cancel->setAutoDefault(false);
  connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
  footerRow->addWidget(m_cancel);
  footerRow->addStretch();
  m_savingSpinner = new ActivitySpinner(16);
  footerRow->addWidget(m_savingSpinner);
  m_save = new TelmokarButton(QStringLiteral("Dokument speichern"),
                              QStringLiteral("square.and.arrow.down"),
                              TelmokarButton::Kind::primary, [this] { saveDocument(); });
  m_save->setAccessibleName(QStringLiteral("Dokument speichern"));
  m_save->setObjectName(QStringLiteral("saveDocument"));
  m_save->setDefault(true);
  footerRow->addWidget(m_save);
  outer->addWidget(footer);
  // Comes last because refresh touches nearly every widget created above. It also sets the first
  // visibility of marks, hints and the manual card.
  refresh();
}

void VehicleDocumentUploadView::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // A dialog can be shown more than once. Applying the preset category again would overwrite one
  // suggested by an analysis, since applyPreferredCategory only respects a choice by the user.
  if (std::exchange(m_appeared, true)) return;
  m_state.applyPreferredCategory();
  refresh();
}

// Answers for the present width of the date area, so the result changes as the sheet is resized.
bool VehicleDocumentUploadView::showsDatesSideBySide() const {
  return m_datesLayout->fitsSideBySide(m_dates->width());
}

// In Qt, Esc and the closing of a visible dialog also end in this virtual method, so one test
// covers them together with the cancel button. An analysis does not hold the sheet open; its
// answer is then dropped.
void VehicleDocumentUploadView::reject() {
  // No interactive close while a save runs.
  if (m_state.isSaving) return;
  QDialog::reject();
}

// The text is only kept here. It appears once the state records a failed save and no file refusal
// covers it, so it may arrive before or after the save returns.
void VehicleDocumentUploadView::setSaveErrorMessage(std::optional<QString> message) {
  m_saveErrorMessage = std::move(message);
  refresh();
}

// ---- Actions ----------------------------------------------------------------------------

void VehicleDocumentUploadView::chooseFile() {
  if (!m_chooser || m_state.isSaving || m_state.isAnalyzing) return;
  QPointer<VehicleDocumentUploadView> self(this);
  // If the sheet is destroyed while the chooser is open, a callable stored in it would vanish
  // during its own call. The local copy outlives that, and self is tested before any member is
  // used again.
  const uploadwidgets::FileChooser choose = m_chooser;
  const std::optional<QString> path = choose(this);
  if (!self || !path) return;
  // Both a file and a refusal go to the state, which decides what is kept.
  m_state.fileChosen(readVehicleDocumentFile(*path));
  refresh();
}

void VehicleDocumentUploadView::removeFile() {
  if (m_state.isSaving || m_state.isAnalyzing) return;
  m_state.removeFile();
  refresh();
}

void VehicleDocumentUploadView::startAnalysis() {
  if (!m_onAnalyze) return;
  // The state checks whether an analysis may start and sets isAnalyzing in the same step, so a
  // second click finds it running and gets no file.
  const std::optional<VehicleDocumentSelectedFile> file = m_state.startAnalysis();
  if (!file) return;
  // Drawn before the task starts, because a QCoro task runs at once up to its first suspension and
  // may even deliver its outcome before the call below returns.
  refresh();
  QPointer<VehicleDocumentUploadView> self(this);
  // The id travels with the answer, so the state can compare it with the file selected by then.
  const QUuid id = file->id;
  runDocumentAnalysis(m_onAnalyze, *file, [self, id](VehicleDocumentAnalysisOutcome outcome) {
    if (self) self->analysisArrived(id, outcome);
  });
}

void VehicleDocumentUploadView::analysisArrived(const QUuid &fileID,
                                                const VehicleDocumentAnalysisOutcome &outcome) {
  // No zone is passed, so suggested dates become days in the system's time zone.
  m_state.applyAnalysisOutcome(fileID, outcome);
  refresh();
}

void VehicleDocumentUploadView::toggleManualFields() {
  m_state.showsManualFields = !m_state.showsManualFields;
  refresh();
}

void VehicleDocumentUploadView::saveDocument() {
  // The date is tested before startSave because that call sets isSaving, which only saveReturned
  // clears. The state itself would not notice a refused text and would send the last day it was
  // given.
  if (!m_onSave || refusedDate()) return;
  std::optional<VehicleDocumentUploadInput> input = m_state.startSave();
  if (!input) return;
  // Locks the cancel button and shows the spinner before the save begins.
  refresh();
  QPointer<VehicleDocumentUploadView> self(this);
  runDocumentSave(m_onSave, std::move(*input), [self](bool stored) {
    if (self) self->saveReturned(stored);
  });
}

void VehicleDocumentUploadView::saveReturned(bool stored) {
  m_state.saveFinished(stored);
  refresh();
  // After a failure the sheet stays open with all its entries, and the refresh above has already
  // drawn the message.
  if (!stored) return;
  postAppToast(this, QStringLiteral("Dokument gespeichert"), AppToastStyle::success);
  accept();
}

// ---- Drawing ----------------------------------------------------------------------------

void VehicleDocumentUploadView::rebuildFileCard() {
  // The rows are replaced as a whole instead of being updated. deleteLater removes them only when
  // control is back in the event loop, so they are hidden first and do not show through beside the
  // new ones.
  if (m_fileRows) {
    m_fileCardLayout->removeWidget(m_fileRows);
    m_fileRows->hide();
    // An immediate delete would be wrong here: refresh often runs inside the click handler of a
    // button in these very rows.
    m_fileRows->deleteLater();
  }
  m_fileRows = new QWidget;
  auto *rows = columnLayout(m_fileRows, 10);
  const bool busy = m_state.isSaving || m_state.isAnalyzing;
  // Used only while busy, so when no save is running it must be the analysis.
  const QString busyReason = m_state.isSaving ? QStringLiteral("Das Dokument wird gespeichert.")
                                              : QStringLiteral("Die Analyse läuft.");
  auto *fileRow = new QHBoxLayout;
  fileRow->setSpacing(12);
  if (!m_state.selectedFile) {
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(text(QStringLiteral("Noch keine Datei ausgewählt"),
                          AppTheme::systemFont(13, QFont::DemiBold),
                          AppTheme::Colors::textPrimary()));
    texts->addWidget(text(QStringLiteral("PDF, JPEG oder PNG, höchstens 15 MB."),
                          AppTheme::systemFont(12), AppTheme::Colors::textSecondary()));
    fileRow->addLayout(texts, 1);
    auto *choose = new QPushButton(QStringLiteral("Datei auswählen"));
    choose->setObjectName(QStringLiteral("chooseDocument"));
    choose->setAccessibleName(QStringLiteral("Datei auswählen"));
    choose->setAutoDefault(false);
    choose->setEnabled(!busy);
    // The tooltip tells why the button is locked; the accessible description tells a screen reader
    // the same.
    if (busy) {
      choose->setToolTip(busyReason);
      choose->setAccessibleDescription(busyReason);
    }
    connect(choose, &QPushButton::clicked, this, [this] { chooseFile(); });
    fileRow->addWidget(choose);
  } else {
    fileRow->addWidget(symbol(QStringLiteral("doc"), AppTheme::Colors::textSecondary(), 15));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(text(m_state.selectedFile->fileName, AppTheme::systemFont(13, QFont::DemiBold),
                          AppTheme::Colors::textPrimary()));
    auto *summary = text(m_state.fileSummaryText(), AppTheme::systemFont(12),
                         AppTheme::Colors::textSecondary());
    summary->setObjectName(QStringLiteral("fileSummary"));
    texts->addWidget(summary);
    fileRow->addLayout(texts, 1);
    auto *remove = new TelmokarTextAction(QStringLiteral("Entfernen"), false,
                                          TelmokarTextAction::Tone::secondary, std::nullopt,
                                          [this] { removeFile(); });
    remove->setAccessibleName(QStringLiteral("Datei entfernen"));
    remove->setEnabled(!busy);
    if (busy) {
      remove->setToolTip(busyReason);
      remove->setAccessibleDescription(busyReason);
    }
    fileRow->addWidget(remove);
  }
  rows->addLayout(fileRow);
  if (m_state.selectedFile) {
    auto *analysisRow = new QHBoxLayout;
    analysisRow->setSpacing(8);
    m_analyze = new QPushButton(QStringLiteral("Mit KI analysieren"));
    m_analyze->setIcon(
        Symbols::icon(QStringLiteral("sparkles"), AppTheme::Colors::accent().color()));
    m_analyze->setAccessibleName(QStringLiteral("Mit KI analysieren"));
    m_analyze->setObjectName(QStringLiteral("analyzeDocument"));
    m_analyze->setAutoDefault(false);
    m_analyze->setEnabled(!busy);
    if (busy) {
      m_analyze->setToolTip(busyReason);
      m_analyze->setAccessibleDescription(busyReason);
    }
    connect(m_analyze, &QPushButton::clicked, this, [this] { startAnalysis(); });
    analysisRow->addWidget(m_analyze);
    if (m_state.isAnalyzing) {
      analysisRow->addWidget(new ActivitySpinner(14));
      analysisRow->addWidget(text(QStringLiteral("Analyse läuft …"), AppTheme::systemFont(12),
                                  AppTheme::Colors::textSecondary()));
    }
    analysisRow->addStretch();
    rows->addLayout(analysisRow);
  } else {
    // The former button goes away with the old rows, so the pointer must not keep its address.
    m_analyze = nullptr;
  }
  // A failed analysis does not bar saving, as canSave ignores this message. It has its own line
  // and can appear together with the file or save error below.
  if (m_state.analysisErrorMessage) {
    QWidget *line = labelRow(QStringLiteral("exclamationmark.triangle.fill"),
                             QStringLiteral("KI-Analyse: ") + *m_state.analysisErrorMessage,
                             AppTheme::Colors::orange());
    line->setObjectName(QStringLiteral("analysisError"));
    rows->addWidget(line);
  }
  if (const std::optional<QString> error = m_state.visibleErrorMessage(m_saveErrorMessage)) {
    QWidget *line =
        labelRow(QStringLiteral("exclamationmark.triangle.fill"), *error, AppTheme::Colors::red());
    line->setObjectName(QStringLiteral("fileError"));
    rows->addWidget(line);
  }
  m_fileCardLayout->addWidget(m_fileRows);
}

void VehicleDocumentUploadView::rebuildAnalysisCard() {
  if (m_analysisCard) {
    m_body->removeWidget(m_analysisCard);
    m_analysisCard->hide();
    m_analysisCard->deleteLater();
    // Needed because the method may return just below without a new card; the next call would
    // otherwise remove a deleted one.
    m_analysisCard = nullptr;
  }
  if (!m_state.analysis) return;
  // The reference holds for the whole method because nothing in it changes m_state.analysis.
  const VehicleDocumentAnalysis &analysis = *m_state.analysis;
  auto *content = new QWidget;
  auto *layout = columnLayout(content, 12);
  auto *summary = new QHBoxLayout;
  summary->setSpacing(8);
  summary->addWidget(
      text(QStringLiteral("Dokument automatisch erkannt · Werte von der KI vorgeschlagen"),
           AppTheme::systemFont(12), AppTheme::Colors::textSecondary(), 0),
      1);
  auto *badge =
      new TelmokarStatusBadge(QStringLiteral("Analysiert"), TelmokarStatus::completed, false);
  badge->setAccessibleName(QStringLiteral("Analysiert"));
  summary->addWidget(badge);
  layout->addLayout(summary);

  const auto value = [](const QString &label, const QString &shown) {
    auto *block = new QWidget;
    auto *column = columnLayout(block, 3);
    column->addWidget(sectionCaption(label));
    auto *valueText =
        text(shown, AppTheme::systemFont(13, QFont::DemiBold), AppTheme::Colors::textPrimary(), 0);
    // Caption and value are separate labels; the joined name lets the value be understood on its
    // own.
    valueText->setAccessibleName(label + QStringLiteral(": ") + shown);
    column->addWidget(valueText);
    return block;
  };
  // Category, title and dates come from the form, not from the analysis, so the card follows later
  // edits: a suggested title the user rewrites appears here as rewritten. The recognised rows, the
  // verdict and the warnings come from the analysis itself.
  const QString trimmedTitle = m_state.title.trimmed();
  layout->addWidget(
      value(QStringLiteral("Dokument"), vehicleDocumentCategoryTitle(m_state.category)));
  layout->addWidget(
      value(QStringLiteral("Titel"), trimmedTitle.isEmpty() ? QStringLiteral("–") : trimmedTitle));
  auto *datesRow = new QHBoxLayout;
  datesRow->setSpacing(20);
  QWidget *documentDate = value(QStringLiteral("Dokumentdatum"),
                                dayText(m_state.hasDocumentDate, m_state.documentDate));
  documentDate->setMinimumWidth(140);
  datesRow->addWidget(documentDate, 0, Qt::AlignTop);
  datesRow->addWidget(
      value(QStringLiteral("Gültig bis"), dayText(m_state.hasValidUntil, m_state.validUntil)), 0,
      Qt::AlignTop);
  datesRow->addStretch();
  layout->addLayout(datesRow);

  const QList<std::pair<QString, QString>> recognized = documentreview::recognizedRows(analysis);
  if (!recognized.isEmpty()) {
    layout->addWidget(divider());
    layout->addWidget(sectionCaption(QStringLiteral("Erkannte Fahrzeugdaten")));
    for (const auto &[label, shown] : recognized) {
      auto *row = new QHBoxLayout;
      row->setSpacing(12);
      auto *labelText = text(label, AppTheme::systemFont(12), AppTheme::Colors::textSecondary());
      // Each row has a layout of its own, so only the fixed label width lines the values up in one
      // column.
      labelText->setFixedWidth(110);
      row->addWidget(labelText);
      QFont font = AppTheme::systemFont(13);
      if (label == QLatin1String("Kennzeichen") || label == QLatin1String("FIN"))
        font.setFamily(QStringLiteral("monospace"));
      auto *valueText = text(shown, font, AppTheme::Colors::textPrimary());
      valueText->setAccessibleName(label + QStringLiteral(": ") + shown);
      row->addWidget(valueText, 1);
      layout->addLayout(row);
    }
  }

  // Drawn for each analysis, including one that recognised no plate, which then shows the
  // unconfirmed verdict.
  layout->addWidget(vehicleMatchBox(documentreview::vehicleMatch(analysis, m_vehicle)));

  for (const QString &warning : documentreview::visibleAnalysisWarnings(analysis))
    layout->addWidget(
        labelRow(QStringLiteral("exclamationmark.circle"), warning, AppTheme::Colors::orange()));
  layout->addWidget(labelRow(
      QStringLiteral("info.circle"),
      QStringLiteral("Vorschläge bitte prüfen. Gespeichert wird erst mit „Dokument speichern“."),
      AppTheme::Colors::textSecondary()));

  m_analysisCard =
      new TelmokarEditorCard(QStringLiteral("KI-Analyse"), QStringLiteral("sparkles"), content);
  m_analysisCard->setAccessibleName(QStringLiteral("KI-Analyse"));
  m_analysisCard->setObjectName(QStringLiteral("analysisCard"));
  // The index counts the items of m_body, so anything the constructor adds ahead of the card's
  // place shifts it and the index must follow.
  m_body->insertWidget(m_analysisCardIndex, m_analysisCard);
}

// Only a date that is switched on counts, so a refused text in a hidden field does not block the
// save. With both refused, the document date is named first and the other follows once that is
// settled.
std::optional<QString> VehicleDocumentUploadView::refusedDate() const {
  if (m_state.hasDocumentDate && m_documentDate->problem())
    return QStringLiteral("Dokumentdatum: ") + *m_documentDate->problem();
  if (m_state.hasValidUntil && m_validUntil->problem())
    return QStringLiteral("Gültig bis: ") + *m_validUntil->problem();
  return std::nullopt;
}

// Brings the sheet in line with m_state and must run after each change to it. Values written here
// must not return as user edits: the category and title use signals that only the user triggers,
// the check boxes are blocked, and the dates are written only when they differ.
void VehicleDocumentUploadView::refresh() {
  rebuildFileCard();
  rebuildAnalysisCard();
  const VehicleDocumentUploadState &s = m_state;
  m_manualToggle->setText(s.showsManualFields ? QStringLiteral("Manuelle Bearbeitung schließen")
                                              : QStringLiteral("Manuell bearbeiten"));
  m_manualToggle->setAccessibleName(m_manualToggle->text());
  m_manualToggle->updateGeometry();
  // The hint is for a file whose title cannot be saved yet while the fields are closed; with them
  // open the title field is in view.
  m_titleMissing->setVisible(s.selectedFile && !s.isTitleValid() && !s.showsManualFields);
  m_manualCard->setVisible(s.showsManualFields);

  m_category->setCurrentIndex(int(vehicledocumentcategory::allCases().indexOf(s.category)));
  m_categoryMark->setVisible(s.categoryFromAI);
  // setText moves the cursor to the end. While the user types, both texts are equal, so skipping
  // the write lets them edit in the middle of a title.
  if (m_title->text() != s.title) m_title->setText(s.title);
  m_titleMark->setVisible(s.titleFromAI);
  m_titleTooLong->setVisible(s.titleTooLong());
  {
    // Without the blockers, a date switched on by an analysis would run the toggled handler and
    // start a nested refresh in the middle of this one. The braces end the blocking right after
    // the two writes.
    const QSignalBlocker blockDocument(m_hasDocumentDate);
    const QSignalBlocker blockValid(m_hasValidUntil);
    m_hasDocumentDate->setChecked(s.hasDocumentDate);
    m_hasValidUntil->setChecked(s.hasValidUntil);
  }
  // A refused text stays as typed; only a day that was read gives way to a new one.
  if (!m_documentDate->problem() && m_documentDate->date() != s.documentDate)
    m_documentDate->setDate(s.documentDate);
  if (!m_validUntil->problem() && m_validUntil->date() != s.validUntil)
    m_validUntil->setDate(s.validUntil);
  // Switching a date off only hides its field; the day stays in the state and is back when the
  // switch goes on again.
  m_documentDate->setVisible(s.hasDocumentDate);
  m_validUntil->setVisible(s.hasValidUntil);
  m_documentDateMark->setVisible(s.documentDateFromAI);
  m_validUntilMark->setVisible(s.validUntilFromAI);

  m_cancel->setEnabled(!s.isSaving);
  m_savingSpinner->setVisible(s.isSaving);
  // Asked once for both the lock and the reason below, so the two cannot disagree.
  const std::optional<QString> refused = refusedDate();
  m_save->setEnabled(s.canSave() && !refused);
  // The first reason that applies is shown: running work, then a missing file, then the title,
  // then a refused date. With neither file nor title, the user is asked for the file first. When
  // nothing stands in the way the text stays empty, which clears the tooltip of an earlier
  // refresh.
  QString why;
  if (s.isSaving)
    why = QStringLiteral("Das Dokument wird gespeichert.");
  else if (s.isAnalyzing)
    why = QStringLiteral("Die Analyse läuft.");
  else if (!s.selectedFile)
    why = QStringLiteral("Bitte zuerst eine Datei auswählen.");
  else if (!s.isTitleValid())
    why = QStringLiteral("Bitte einen Titel mit höchstens 200 Zeichen eingeben.");
  else if (refused)
    why = *refused;
  m_save->setToolTip(why);
  m_save->setAccessibleDescription(why);
}
