/*
 * Builds the form that files a picked document under a title and runs its save. The constructor
 * lays out the widgets, and refresh() then derives the button, title field and error states from
 * the members, so a change to those members takes effect on screen only after a call to it. A save
 * goes from saveArchiveDocument() through runArchiveSave(), which awaits the caller's action, to
 * saveFinished(). A successful save leaves through the same callback as cancelling, while a failed
 * one keeps the form open with its title.
 */
#include "dovid/uploads/archivedocumentform.h"

#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "dovid/uploads/uploadwidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace uploadwidgets;

namespace {

// The save outlives the form: it holds the action, and touches the form only while it exists.
QCoro::Task<> runArchiveSave(ArchiveDocumentForm::SaveAction save, QString title,
                             QPointer<ArchiveDocumentForm> form,
                             std::function<void(bool)> finished) {
  // The action and the title are parameters by value, so both live in the coroutine's frame and
  // survive the suspension below even when the form that started the save is deleted meanwhile.
  QCoro::Task<bool> saving = save(std::move(title));
  const bool saved = co_await std::move(saving);
  // The form may have been deleted while the save was awaited, so the pointer is checked only
  // after the co_await; the save's result is then dropped.
  if (form) finished(saved);
}

} // namespace

ArchiveDocumentForm::ArchiveDocumentForm(Vehicle, std::optional<DocumentKind> selectedKind,
                                         std::optional<VehicleDocumentCategory> category,
                                         QByteArray data, QString fileName, QString mimeType,
                                         std::function<void()> onPickAgain,
                                         std::function<void()> onCancel, SaveAction onSave,
                                         QWidget *parent)
    : QWidget(parent), m_selectedKind(std::move(selectedKind)), m_category(category),
      m_data(std::move(data)), m_fileName(std::move(fileName)),
      m_onPickAgain(std::move(onPickAgain)), m_onCancel(std::move(onCancel)),
      m_onSave(std::move(onSave)) {
  auto *column = columnLayout(this, 12);

  auto *summary = new TintedBox(AppTheme::Colors::subtleFill(), 1, 6);
  auto *summaryColumn = columnLayout(summary, 4, {8, 8, 8, 8});
  auto *fileRow = new QHBoxLayout;
  fileRow->setSpacing(8);
  fileRow->addWidget(symbol(QStringLiteral("doc.fill"), AppTheme::Colors::textSecondary(), 16));
  auto *names = new QVBoxLayout;
  names->setSpacing(1);
  auto *name =
      text(m_fileName, AppTheme::textStyle(TextStyle::callout), AppTheme::Colors::textPrimary());
  name->setObjectName(QStringLiteral("archiveFileName"));
  names->addWidget(name);
  // The size comes from m_data because the data parameter was already moved from in the
  // initialiser list. The MIME type is used for this line only and is not kept; an empty one shows
  // as a dash.
  const QString line = routerSizeText(m_data.size()) + QStringLiteral(" · ") +
                       (mimeType.isEmpty() ? QStringLiteral("—") : mimeType);
  auto *lineText =
      text(line, AppTheme::textStyle(TextStyle::caption), AppTheme::Colors::textSecondary());
  lineText->setObjectName(QStringLiteral("archiveFileLine"));
  names->addWidget(lineText);
  fileRow->addLayout(names, 1);
  summaryColumn->addLayout(fileRow);
  if (m_selectedKind)
    summaryColumn->addWidget(text(QStringLiteral("Akt: ") + m_selectedKind->label(),
                                  AppTheme::textStyle(TextStyle::caption2),
                                  AppTheme::Colors::textSecondary()));
  column->addWidget(summary);

  auto *titleRow = new QHBoxLayout;
  titleRow->setSpacing(8);
  auto *caption = text(QStringLiteral("Titel"), AppTheme::textStyle(TextStyle::body),
                       AppTheme::Colors::textSecondary());
  caption->setFixedWidth(168);
  titleRow->addWidget(caption);
  m_titleField = new QLineEdit;
  m_titleField->setPlaceholderText(QStringLiteral("Titel"));
  m_titleField->setAccessibleName(QStringLiteral("Titel"));
  // Each edit re-evaluates whether the form can be saved, so clearing the title disables the save
  // button at once.
  connect(m_titleField, &QLineEdit::textChanged, this, [this] { refresh(); });
  titleRow->addWidget(m_titleField, 1);
  column->addLayout(titleRow);

  m_error = text(QString(), AppTheme::textStyle(TextStyle::caption), AppTheme::Colors::red(), 0);
  m_error->setObjectName(QStringLiteral("archiveSaveError"));
  column->addWidget(m_error);

  auto *buttons = new QHBoxLayout;
  m_pickAgain = new QPushButton(QStringLiteral("‹ Andere Datei"));
  m_pickAgain->setAccessibleName(QStringLiteral("Andere Datei"));
  connect(m_pickAgain, &QPushButton::clicked, this, [this] {
    // Calling an empty std::function throws, so a form built without this callback ignores the
    // click instead.
    if (m_onPickAgain) m_onPickAgain();
  });
  buttons->addWidget(m_pickAgain);
  buttons->addStretch();
  m_cancel = new QPushButton(QStringLiteral("Abbrechen"));
  m_cancel->setAccessibleName(QStringLiteral("Abbrechen"));
  connect(m_cancel, &QPushButton::clicked, this, [this] {
    if (m_onCancel) m_onCancel();
  });
  buttons->addWidget(m_cancel);
  m_save = new TelmokarButton(QStringLiteral("Speichern"), std::nullopt,
                              TelmokarButton::Kind::primary, [this] { saveArchiveDocument(); });
  m_save->setObjectName(QStringLiteral("archiveSave"));
  m_save->setDefault(true);
  m_save->setAutoDefault(true);
  buttons->addWidget(m_save);
  column->addLayout(buttons);
  // Setting the title emits textChanged and so runs refresh(), which touches the error label and
  // all three buttons. This call must therefore stay below their creation.
  applyDefaultTitle();
  // Needed on its own as well: without a kind or with an empty default title no text changes, and
  // nothing else would have set the initial states.
  refresh();
}

void ArchiveDocumentForm::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  applyDefaultTitle();
}

// Fills in the kind's default title only while the field is empty, so a title the user typed
// survives the form being hidden and shown again. A field left empty gets the default back on the
// next show.
void ArchiveDocumentForm::applyDefaultTitle() {
  if (m_titleField->text().isEmpty() && m_selectedKind)
    m_titleField->setText(m_selectedKind->defaultTitle());
}

QString ArchiveDocumentForm::title() const {
  return m_titleField->text();
}

bool ArchiveDocumentForm::isReadyToSave() const {
  // Trimming serves this check only: a title of three spaces does not count, while "  Leasing"
  // does and is handed to the save as typed. A missing category blocks the save just as missing
  // data does.
  return !m_data.isEmpty() && !m_fileName.isEmpty() && !title().trimmed().isEmpty() &&
         m_category.has_value() && !m_isSaving;
}

void ArchiveDocumentForm::setSaveErrorMessage(std::optional<QString> message) {
  // A message set while a save is running stays hidden until saveFinished() clears m_isSaving and
  // refreshes again.
  m_saveErrorMessage = std::move(message);
  refresh();
}

QString ArchiveDocumentForm::saveErrorText() const {
  // isHidden() reports the label's own flag. isVisible() would also be false while the form itself
  // is not on screen, and the message would then read as empty.
  return m_error->isHidden() ? QString() : m_error->text();
}

void ArchiveDocumentForm::refresh() {
  const bool showsError = m_saveErrorMessage && !m_saveErrorMessage->isEmpty() && !m_isSaving;
  m_error->setText(showsError ? *m_saveErrorMessage : QString());
  m_error->setAccessibleName(m_error->text());
  m_error->setVisible(showsError);
  m_pickAgain->setEnabled(!m_isSaving);
  m_cancel->setEnabled(!m_isSaving);
  m_titleField->setReadOnly(m_isSaving);
  m_save->setText(m_isSaving ? QStringLiteral("Wird gespeichert …") : QStringLiteral("Speichern"));
  m_save->setAccessibleName(m_save->text());
  m_save->setEnabled(isReadyToSave());
  // The reasons follow the conditions of isReadyToSave(), and the first that applies wins: with no
  // category and no title, the tooltip names the category. When the form is ready the text stays
  // empty, which clears an earlier reason. A new condition there needs its reason here.
  QString why;
  if (m_isSaving)
    why = QStringLiteral("Das Dokument wird gerade gespeichert.");
  else if (!m_category)
    why = QStringLiteral("Es wurde keine Dokumentart ausgewählt.");
  else if (m_data.isEmpty() || m_fileName.isEmpty())
    why = QStringLiteral("Keine Datei gewählt.");
  else if (title().trimmed().isEmpty())
    why = QStringLiteral("Bitte einen Titel eingeben.");
  m_save->setToolTip(why);
  m_save->setAccessibleDescription(why);
}

void ArchiveDocumentForm::saveArchiveDocument() {
  if (!isReadyToSave() || !m_onSave) return;
  // Set before the action starts, so that a second click or call is turned away by isReadyToSave()
  // while the first save runs.
  m_isSaving = true;
  refresh();
  QPointer<ArchiveDocumentForm> self(this);
  // The returned task is not kept: the coroutine starts at once and runs on by itself. It gets a
  // copy of the action, so it does not depend on the form's member.
  runArchiveSave(m_onSave, title(), self, [self](bool saved) {
    if (self) self->saveFinished(saved);
  });
}

void ArchiveDocumentForm::saveFinished(bool saved) {
  // The flag must be cleared before refresh(), otherwise the buttons stay disabled and an error
  // message stays hidden.
  m_isSaving = false;
  refresh();
  // Kept as the last statement, since the callback may close whatever holds this form.
  if (saved && m_onCancel) m_onCancel();
}
