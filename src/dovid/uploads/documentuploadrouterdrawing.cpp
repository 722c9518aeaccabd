/*
 * Builds the widgets for each stage of the upload router. render() is the single entry: it updates
 * the header, drops the previous stage's widget and calls the builder for m_stage. The builders
 * read the router's members once and send clicks back to its methods, so a changed member shows up
 * only with a new render(). The two form stages are the exception to rebuilding, since they hold
 * input of the user. Their callbacks guard against the router being gone, as a save can outlive
 * it.
 */
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/symbols.h"
#include "dovid/uploads/archivedocumentform.h"
#include "dovid/uploads/documentuploadrouterview.h"
#include "dovid/uploads/energyreceiptform.h"
#include "dovid/vehicledata/vehiclestore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace uploadwidgets;

namespace {

// Stands in for a missing m_onSaved in energyStage(), so that the form always gets an action it
// can call and await.
QCoro::Task<> nothingSaved() {
  co_return;
}

QPushButton *borderedButton(const QString &title, std::function<void()> action) {
  auto *button = new QPushButton(title);
  button->setAccessibleName(title);
  // In a dialog, push buttons become auto-default and would take the Enter key when focused.
  // Turning that off leaves Enter to the button a stage marks as default.
  button->setAutoDefault(false);
  // The button is also the context object, so the connection and the action stored in it go away
  // together with the button.
  QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] {
    if (action) action();
  });
  return button;
}

TelmokarButton *designButton(const QString &title, std::optional<QString> symbolName,
                             TelmokarButton::Kind kind, std::function<void()> action) {
  auto *button = new TelmokarButton(title, std::move(symbolName), kind, std::move(action));
  // The arrow is decoration and is left out of the name for assistive technology: "‹ Andere Datei"
  // loses its first two characters and is announced as "Andere Datei".
  button->setAccessibleName(title.startsWith(QStringLiteral("‹ ")) ? title.mid(2) : title);
  button->setAutoDefault(false);
  return button;
}

QWidget *caption(const QString &content) {
  auto *label = text(content.toUpper(), AppTheme::textStyle(TextStyle::caption, QFont::DemiBold),
                     AppTheme::Colors::textSecondary());
  label->setLetterSpacing(0.6);
  // Only the visible text is put in capitals; the accessible name keeps the normal spelling,
  // "Vertrag" instead of "VERTRAG".
  label->setAccessibleName(content);
  return label;
}

// Stacks the items in a new parentless widget. The layout makes that widget their parent, so
// deleting it deletes them too, and the caller only has to place the result.
QWidget *column(QList<QWidget *> items, int spacing) {
  auto *widget = new QWidget;
  auto *layout = columnLayout(widget, spacing);
  for (QWidget *item : items)
    layout->addWidget(item);
  return widget;
}

// The document kinds in their groups, one row each from `row`; the "other contract" row only
// where `otherContract` asks for it.
void addKindRows(QVBoxLayout *layout, const std::function<QWidget *(const DocumentKind &)> &row,
                 bool otherContract) {
  using D = DocumentKind;
  // Energy and damage have no sub-kinds, so each stands as a single row without a group caption.
  layout->addWidget(row(D::energy()));
  // Captures by reference, which is fine because it is used only during this call; the row
  // builders, too, run at once.
  const auto group = [&](const QString &title, const QList<DocumentKind> &kinds) {
    layout->addWidget(caption(title));
    for (const DocumentKind &kind : kinds)
      layout->addWidget(row(kind));
  };
  QList<DocumentKind> contracts{D::contract(D::ContractKind::insurance),
                                D::contract(D::ContractKind::leasing),
                                D::contract(D::ContractKind::purchase)};
  // With this row the list has ten entries, one per kind, and without it nine.
  // DocumentKind::fromAnalysisCategory() never yields the other contract, so a kind suggested from
  // there has a row in either list.
  if (otherContract) contracts.append(D::contract(D::ContractKind::other));
  group(QStringLiteral("Vertrag"), contracts);
  group(QStringLiteral("Wartung & TÜV (Archiv)"), {D::maintenance(D::MaintenanceKind::service),
                                                   D::maintenance(D::MaintenanceKind::inspection)});
  layout->addWidget(row(D::damage()));
  group(QStringLiteral("Fahrzeugdokument"), {D::vehicleDocument(D::VehicleDocKind::registration),
                                             D::vehicleDocument(D::VehicleDocKind::other)});
}

} // namespace

// ---- Screens ----------------------------------------------------------------------------

void DocumentUploadRouterView::render() {
  // The header is refreshed before the early return below, so it follows the stage even when the
  // form itself is kept.
  m_headerSymbol->setPixmap(Symbols::pixmap(stageSymbol(), AppTheme::Colors::orange().color(), 18));
  m_headerTitle->setText(stageTitle());
  m_headerTitle->setAccessibleName(stageTitle());
  const bool formStage = m_stage == Stage::energy || m_stage == Stage::legacy;
  // Rebuilding a form would throw away what the user has typed, so a form already on screen for
  // this stage is kept. It goes on with the values it was built with; only leaving the stage and
  // coming back creates a new one.
  if (formStage && m_renderedStage == m_stage && m_stageWidget) return;
  if (m_stageWidget) {
    m_content->removeWidget(m_stageWidget);
    // Deletion is deferred because render() can be reached from a click handler inside this very
    // widget, which must not be destroyed while its signal is still being delivered. Until the
    // event loop deletes it, hiding keeps it from showing beside its successor.
    m_stageWidget->hide();
    m_stageWidget->deleteLater();
  }
  switch (m_stage) {
  case Stage::start:
    m_stageWidget = startStage();
    break;
  case Stage::picker:
    m_stageWidget = pickerStage();
    break;
  case Stage::kind:
    m_stageWidget = kindStage();
    break;
  case Stage::review:
    m_stageWidget = reviewStage();
    break;
  case Stage::energy:
    m_stageWidget = energyStage();
    break;
  case Stage::legacy:
    m_stageWidget = legacyStage();
    break;
  case Stage::failure:
    m_stageWidget = failureStage();
    break;
  }
  // Remembered for the form check above: going from legacy to picker and back changes this value
  // in between, so the second visit gets a fresh form.
  m_renderedStage = m_stage;
  m_content->addWidget(m_stageWidget);
}

// The footer of the stages whose only closing action is to cancel. The review and failure stages
// build their own rows, because there the button stands next to others.
QWidget *DocumentUploadRouterView::cancelFooter() {
  auto *row = new QWidget;
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addStretch();
  layout->addWidget(borderedButton(QStringLiteral("Abbrechen"), [this] { closeRouter(); }));
  return row;
}

QWidget *DocumentUploadRouterView::startStage() {
  auto *ai = new OptionRow(QStringLiteral("sparkles"), AppTheme::Colors::accent(), 22,
                           QStringLiteral("Mit KI erfassen"),
                           QStringLiteral("Beleg auswählen und Daten automatisch erkennen"),
                           nullptr, false, [this] { chooseAIEntry(); });
  ai->setObjectName(QStringLiteral("aiEntry"));
  auto *manual = new OptionRow(QStringLiteral("square.and.pencil"), AppTheme::Colors::orange(), 22,
                               QStringLiteral("Manuell erfassen"),
                               QStringLiteral("Dokumentart auswählen und Daten selbst eingeben"),
                               nullptr, false, [this] { chooseManualEntry(); });
  manual->setObjectName(QStringLiteral("manualEntry"));
  auto *content =
      column({text(QStringLiteral("Wie möchtest du den Beleg erfassen?"),
                   AppTheme::textStyle(TextStyle::callout), AppTheme::Colors::textSecondary()),
              ai, manual},
             10);
  // The cast relies on column() having installed a vertical box layout. The stretch takes up the
  // spare height, so the options stay at the top and the footer at the bottom.
  static_cast<QVBoxLayout *>(content->layout())->addStretch();
  content->layout()->addWidget(cancelFooter());
  return content;
}

QWidget *DocumentUploadRouterView::kindStage() {
  auto *content = new QWidget;
  auto *layout = columnLayout(content, 10);
  layout->addWidget(text(QStringLiteral("In welche Akte und Unterart soll das Dokument?"),
                         AppTheme::textStyle(TextStyle::callout),
                         AppTheme::Colors::textSecondary()));
  // The kind is captured by value: the rows are built from temporary lists that are gone long
  // before a click arrives.
  const auto row = [this](const DocumentKind &kind) {
    return new OptionRow(
        kind.symbolName(), kindColor(kind.tint()), 18, kind.label(), QString(),
        symbol(QStringLiteral("chevron.right"), AppTheme::Colors::textTertiary(), 11), false,
        [this, kind] { selectKind(kind); });
  };
  addKindRows(layout, row, true);
  layout->addStretch();
  // The footer is part of the scrolled content here, so on a low window it is reached by
  // scrolling; in reviewStage() it stays fixed below the list.
  layout->addWidget(cancelFooter());
  auto *scroll = new QScrollArea;
  // Lets the content follow the size of the viewport, which also gives the stretch above its
  // effect when the rows need less height than there is.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setAccessibleName(QStringLiteral("Dokumentarten"));
  scroll->setWidget(content);
  return scroll;
}

QWidget *DocumentUploadRouterView::fileSummary() {
  auto *box = new TintedBox(AppTheme::Colors::textSecondary(), 0.08, 6);
  auto *row = rowLayout(box, 8, {8, 8, 8, 8});
  row->addWidget(symbol(QStringLiteral("doc.fill"), AppTheme::Colors::textSecondary(), 16));
  auto *texts = new QVBoxLayout;
  texts->setSpacing(1);
  texts->addWidget(
      text(m_fileName, AppTheme::textStyle(TextStyle::callout), AppTheme::Colors::textPrimary()));
  // Same form as the line in ArchiveDocumentForm: size, dot, MIME type, with a dash for an empty
  // type. Keep the two alike so the file reads the same on each stage.
  auto *line = text(routerSizeText(m_data.size()) + QStringLiteral(" · ") +
                        (m_mimeType.isEmpty() ? QStringLiteral("—") : m_mimeType),
                    AppTheme::textStyle(TextStyle::caption), AppTheme::Colors::textSecondary());
  line->setObjectName(QStringLiteral("fileSummaryLine"));
  texts->addWidget(line);
  row->addLayout(texts, 1);
  return box;
}

QWidget *DocumentUploadRouterView::pickerStage() {
  auto *content = new QWidget;
  auto *layout = columnLayout(content, 12);
  // The chosen kind is shown only in manual mode, where it is picked before the file. Testing
  // m_selectedKind here also covers the dereferences in this block.
  if (m_uploadMode == UploadMode::manual && m_selectedKind) {
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(symbol(m_selectedKind->symbolName(), kindColor(m_selectedKind->tint()), 16));
    header->addWidget(text(QStringLiteral("Akt: ") + m_selectedKind->label(),
                           AppTheme::textStyle(TextStyle::callout, QFont::Medium),
                           AppTheme::Colors::textPrimary()),
                      1);
    layout->addLayout(header);
  }
  // Both conditions count, so an analysis still marked as running does not block the buttons once
  // the user has switched to manual entry.
  const bool analysing = m_uploadMode == UploadMode::ai && m_isAnalyzing;
  // Whether a file is chosen is read from its content alone, so a file without any bytes is
  // treated like none and the choose button stays.
  if (m_data.isEmpty()) {
    layout->addWidget(text(QStringLiteral("Datei auswählen (PDF, JPEG oder PNG, max. 15 MB)"),
                           AppTheme::textStyle(TextStyle::callout),
                           AppTheme::Colors::textSecondary()));
    auto *choose =
        designButton(QStringLiteral("Datei auswählen …"), QStringLiteral("doc.badge.plus"),
                     TelmokarButton::Kind::primary, [this] { pickFile(); });
    choose->setObjectName(QStringLiteral("chooseFile"));
    layout->addWidget(choose, 0, Qt::AlignLeft);
  } else {
    layout->addWidget(fileSummary());
    if (analysing) {
      auto *box = new TintedBox(AppTheme::Colors::orange(), 0.08, 6);
      box->setObjectName(QStringLiteral("analysisBox"));
      auto *boxColumn = columnLayout(box, 6, {8, 8, 8, 8});
      boxColumn->addWidget(text(QStringLiteral("Beleg wird analysiert …"),
                                AppTheme::textStyle(TextStyle::callout, QFont::Medium),
                                AppTheme::Colors::textPrimary()));
      boxColumn->addWidget(text(QStringLiteral("TELMOKAR erkennt die Belegdaten automatisch."),
                                AppTheme::textStyle(TextStyle::caption),
                                AppTheme::Colors::textSecondary()));
      auto *waitRow = new QHBoxLayout;
      waitRow->setSpacing(10);
      waitRow->addWidget(new ActivitySpinner(16));
      waitRow->addWidget(text(QStringLiteral("Bitte warten oder unten fortfahren."),
                              AppTheme::textStyle(TextStyle::caption),
                              AppTheme::Colors::textSecondary()),
                         1);
      boxColumn->addLayout(waitRow);
      layout->addWidget(box);
    }
    auto *other = designButton(QStringLiteral("Andere Datei wählen …"),
                               QStringLiteral("arrow.triangle.2.circlepath"),
                               TelmokarButton::Kind::secondary, [this] { pickFile(); });
    other->setObjectName(QStringLiteral("chooseOtherFile"));
    other->setEnabled(!analysing);
    // The reason is set only while the button is disabled and is never cleared, as this stage is
    // built anew with each render().
    if (analysing) {
      other->setToolTip(QStringLiteral("Die Datei wird gerade analysiert."));
      other->setAccessibleDescription(other->toolTip());
    }
    layout->addWidget(other, 0, Qt::AlignLeft);
    // This button stays enabled during the analysis, as the way on for a user who does not want to
    // wait.
    if (m_uploadMode == UploadMode::ai) {
      auto *manual =
          designButton(QStringLiteral("Manuell erfassen"), QStringLiteral("square.and.pencil"),
                       TelmokarButton::Kind::primary, [this] { switchToManualEntry(); });
      manual->setObjectName(QStringLiteral("switchToManual"));
      layout->addWidget(manual, 0, Qt::AlignLeft);
    } else if (m_uploadMode == UploadMode::manual) {
      auto *back = designButton(QStringLiteral("‹ Anderer Dokumenttyp"),
                                QStringLiteral("arrow.uturn.backward"),
                                TelmokarButton::Kind::secondary, [this] { chooseOtherKind(); });
      back->setObjectName(QStringLiteral("chooseOtherKind"));
      layout->addWidget(back, 0, Qt::AlignLeft);
    }
  }
  layout->addStretch();
  layout->addWidget(cancelFooter());
  return content;
}

QWidget *DocumentUploadRouterView::reviewStage() {
  auto *content = new QWidget;
  // Limits the stage's height so that a long list of kinds scrolls instead of stretching the
  // window.
  content->setMaximumHeight(540);
  auto *layout = columnLayout(content, 0);
  layout->addWidget(fileSummary());
  layout->addWidget(divider());

  // Only the recognition box and the kinds go into the scrolled part. The file summary above and
  // the footer below stay in view.
  auto *inner = new QWidget;
  auto *rows = columnLayout(inner, 12, {2, 12, 2, 12});
  if (m_classification) {
    // Decides colour and caption together: a suggestion gives the accent colour and "Erkannt", no
    // suggestion gives orange and the neutral "Erkennung".
    const bool suggested = m_classification->suggested.has_value();
    auto *box =
        new TintedBox(suggested ? AppTheme::Colors::accent() : AppTheme::Colors::orange(), 0.1, 8);
    box->setObjectName(QStringLiteral("recognitionBox"));
    auto *boxColumn = columnLayout(box, 2, {10, 10, 10, 10});
    boxColumn->addWidget(
        caption(suggested ? QStringLiteral("Erkannt") : QStringLiteral("Erkennung")));
    // Nothing recognised because the analysis failed: that, and why, not "not recognised".
    const bool failed = !suggested && m_analysisFailure;
    boxColumn->addWidget(text(failed ? QStringLiteral("Die Analyse ist fehlgeschlagen.")
                                     : m_classification->hintLabel,
                              AppTheme::textStyle(TextStyle::callout, QFont::Medium),
                              AppTheme::Colors::textPrimary(), 0));
    // m_analysisFailure may be dereferenced here since `failed` requires it to be set. With a
    // suggestion present an analysis failure is not mentioned, because the hint then has something
    // to say.
    if (failed) {
      auto *reason = text(*m_analysisFailure, AppTheme::textStyle(TextStyle::caption),
                          AppTheme::Colors::textSecondary(), 0);
      reason->setObjectName(QStringLiteral("analysisFailure"));
      boxColumn->addWidget(reason);
      boxColumn->addWidget(text(QStringLiteral("Bitte die Dokumentart selbst wählen."),
                                AppTheme::textStyle(TextStyle::caption),
                                AppTheme::Colors::textSecondary(), 0));
    }
    rows->addWidget(box);
  }
  rows->addWidget(divider());
  rows->addWidget(caption(QStringLiteral("Dokumentart")));
  const auto row = [this](const DocumentKind &kind) {
    // An empty selection equals no kind, so no row is marked then. The comparison includes the
    // sub-kind, so choosing leasing does not mark insurance as well. The mark is fixed when the
    // row is built and moves only with the next render().
    const bool marked = m_reviewSelection == kind;
    QWidget *mark = marked ? symbol(QStringLiteral("checkmark"), AppTheme::Colors::green(), 13)
                           : symbol(QStringLiteral("circle"), AppTheme::Colors::textTertiary(), 13);
    return new OptionRow(kind.symbolName(), kindColor(kind.tint()), 18, kind.label(), QString(),
                         mark, marked, [this, kind] { selectReviewKind(kind); });
  };
  // The other contract is not offered in the review; it can be picked in kindStage(), which asks
  // for it.
  addKindRows(rows, row, false);
  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->setAccessibleName(QStringLiteral("Dokumentart prüfen"));
  scroll->setWidget(inner);
  layout->addWidget(scroll, 1);
  layout->addWidget(divider());

  auto *footer = new QHBoxLayout;
  footer->setContentsMargins(4, 12, 4, 12);
  footer->addWidget(designButton(QStringLiteral("‹ Andere Datei"), std::nullopt,
                                 TelmokarButton::Kind::secondary,
                                 [this] { returnToFilePicker(); }));
  footer->addStretch();
  footer->addWidget(borderedButton(QStringLiteral("Abbrechen"), [this] { closeRouter(); }));
  auto *next = designButton(QStringLiteral("Weiter"), std::nullopt, TelmokarButton::Kind::primary,
                            [this] { confirmReviewSelection(); });
  next->setObjectName(QStringLiteral("confirmReview"));
  // Without a selection there is nothing to confirm. The tooltip and the accessible description
  // below then say why the button is off.
  next->setEnabled(m_reviewSelection.has_value());
  // The other footer buttons have auto-default turned off by their helpers, so in a dialog Enter
  // confirms the selection.
  next->setDefault(true);
  if (!m_reviewSelection) {
    next->setToolTip(QStringLiteral("Bitte zuerst eine Dokumentart wählen."));
    next->setAccessibleDescription(next->toolTip());
  }
  footer->addWidget(next);
  layout->addLayout(footer);
  return content;
}

QWidget *DocumentUploadRouterView::failureStage() {
  auto *content = new QWidget;
  auto *layout = columnLayout(content, 10);
  // The fallback text keeps the stage from being blank when it is reached without a message.
  auto *message = text(m_failureMessage.value_or(QStringLiteral("Unbekannter Fehler.")),
                       AppTheme::textStyle(TextStyle::callout), AppTheme::Colors::textPrimary(), 0);
  message->setObjectName(QStringLiteral("failureMessage"));
  layout->addWidget(message);
  auto *row = new QHBoxLayout;
  row->addStretch();
  // Three ways on from a failure: choose a file again, enter the data by hand, or close the
  // router.
  row->addWidget(designButton(QStringLiteral("Erneut versuchen"), std::nullopt,
                              TelmokarButton::Kind::secondary, [this] { retryFileChoice(); }));
  row->addWidget(designButton(QStringLiteral("Manuell erfassen"), std::nullopt,
                              TelmokarButton::Kind::primary, [this] { enterManually(); }));
  row->addWidget(borderedButton(QStringLiteral("Schließen"), [this] { closeRouter(); }));
  layout->addLayout(row);
  layout->addStretch();
  return content;
}

QWidget *DocumentUploadRouterView::energyStage() {
  // The callbacks below can fire after a save that outlasted the router. A QPointer turns null
  // when the router is deleted, which a captured `this` would not.
  QPointer<DocumentUploadRouterView> self(this);
  const SavedAction onSaved = m_onSaved ? m_onSaved : SavedAction(nothingSaved);
  // The store is passed as a reference, so m_vehicleStore must be set before this stage is
  // rendered.
  auto *form = new EnergyReceiptForm(
      m_vehicle, *m_vehicleStore, m_analysis, m_data, m_fileName, m_mimeType, onSaved,
      [self] {
        if (self) self->closeRouter();
      },
      [self](QString message) {
        if (self) self->showSaveFailure(message);
      });
  // The wrapper becomes the stage widget and owns the form, so render() can replace both in one
  // step.
  return column({form}, 0);
}

QWidget *DocumentUploadRouterView::legacyStage() {
  QPointer<DocumentUploadRouterView> self(this);
  // The form shows only its own save's failure (uploadArchiveDocument), never a message the
  // store kept from an earlier sheet.
  auto *form = new ArchiveDocumentForm(
      m_vehicle, m_selectedKind, m_preferredCategory, m_data, m_fileName, m_mimeType,
      [self] {
        if (self) self->pickAnotherFile();
      },
      [self] {
        if (self) self->closeRouter();
      },
      [self](QString title) -> QCoro::Task<bool> {
        // The caller awaits whatever is returned, so a vanished router still has to deliver a
        // task; this one reports a save that did not succeed. The inner lambda is a coroutine
        // without captures, so nothing it needs is lost when the temporary closure ends.
        if (!self) return []() -> QCoro::Task<bool> { co_return false; }();
        // This lambda only passes on the task of the member function and is no coroutine itself,
        // so its captures are not needed once it has returned.
        return self->uploadArchiveDocument(std::move(title));
      });
  auto *content = column({form}, 0);
  // Keeps the form at its natural height at the top instead of letting it spread over the whole
  // stage.
  static_cast<QVBoxLayout *>(content->layout())->addStretch();
  return content;
}
