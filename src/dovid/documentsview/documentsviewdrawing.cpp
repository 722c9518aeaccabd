/*
 * Builds the widgets of the documents page from the state in DocumentsView and its two stores: a
 * card on the left and, for a chosen document, a fixed-width detail panel on the right. refresh()
 * makes the card anew each time, but the panel only when the inputs recorded in m_panelInputs
 * differ. The card shows the vehicle table or one vehicle, whose content narrows from area tiles
 * to month sections or to receipt years, months and single receipts. Clicks go to the navigation
 * and file methods, so a changed state shows with the next refresh(). New widgets start without a
 * parent and pass to the layout or scroll area that receives them.
 */
#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/console.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/licenseplate.h"
#include "designkit/palettecolor.h"
#include "designkit/symbols.h"
#include "dovid/common/authenticatedvehicleimage.h"
#include "dovid/documentsview/documentsview.h"
#include "dovid/documentsview/documentswidgets.h"
#include "dovid/documentsview/embeddedpdfview.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "platform/shownpicture.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace documentspage;

namespace {

// The number is written out in the text, so it has to change together with kDocumentLimit. The
// limit is only compared with the size of the list here; nothing in the drawing code cuts the
// list.
const QString kLimitNote = QStringLiteral("Es werden nur die neuesten 200 Dokumente angezeigt.");
constexpr int kDocumentLimit = 200;

// The inset applies to both sides, so divider(20) leaves 20 pixels free left and right. The theme
// colour is turned into style sheet text here, so a line keeps its colour until it is built again.
QFrame *divider(int inset = 0) {
  auto *line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFixedHeight(1);
  line->setStyleSheet(
      QStringLiteral("color: %1; background: %1; margin-left: %2px; margin-right: %2px;")
          .arg(AppTheme::styleSheetColor(AppTheme::Colors::divider().color()))
          .arg(inset));
  return line;
}

// Insets go on a holder around the content, so the content keeps its own margins and one widget
// can be used with different insets. The holder becomes the parent: whoever removes the holder
// removes the content with it.
QWidget *padded(QWidget *content, int left, int top, int right, int bottom) {
  auto *holder = new QWidget;
  auto *layout = new QVBoxLayout(holder);
  layout->setContentsMargins(left, top, right, bottom);
  layout->addWidget(content);
  return holder;
}

DesignText *captionText(const QString &text) {
  auto *caption = new DesignText(text, AppTheme::textStyle(TextStyle::caption, QFont::DemiBold),
                                 AppTheme::Colors::textTertiary());
  caption->setLetterSpacing(0.6);
  caption->setAccessibleName(text);
  return caption;
}

// The vertical inset is a parameter because the month level of the receipts already has margins of
// its own and asks for 12 instead of 20.
QWidget *emptyAreaText(int vertical = 20) {
  auto *row = new QWidget;
  auto *layout = rowLayout(row, 10, {20, vertical, 20, vertical});
  auto *symbol = Symbols::label(QStringLiteral("tray"), AppTheme::Colors::textSecondary(), 16);
  layout->addWidget(symbol);
  const QString text = QStringLiteral("Keine Dokumente in diesem Bereich.");
  auto *label = new DesignText(text, AppTheme::textStyle(TextStyle::callout),
                               AppTheme::Colors::textSecondary());
  label->setAccessibleName(text);
  layout->addWidget(label, 1);
  return row;
}

// A quiet line with a spinner while a list has not answered yet.
QWidget *loadingLine(const QString &text) {
  auto *line = new QWidget;
  auto *row = rowLayout(line, 8, {16, 8, 16, 8});
  row->addWidget(new ActivitySpinner(14));
  auto *label = new DesignText(text, AppTheme::textStyle(TextStyle::callout),
                               AppTheme::Colors::textSecondary());
  label->setAccessibleName(text);
  row->addWidget(label, 1);
  return line;
}

// Gives the content all the free height. A spacer at the end of the card's layout would otherwise
// compete with it for that space. The content must already sit directly in the card's content
// layout, since setStretchFactor() does not search nested layouts.
QWidget *withoutTrailingStretch(ConsoleCard *card, QWidget *content) {
  QVBoxLayout *layout = card->contentLayout();
  // The last item can also be a widget, or null when the layout is empty; both are left alone.
  // takeAt() gives up ownership of the spacer, hence the delete.
  if (QLayoutItem *last = layout->itemAt(layout->count() - 1); last && last->spacerItem())
    delete layout->takeAt(layout->count() - 1);
  layout->setStretchFactor(content, 1);
  return card;
}

// Takes ownership of the content and lets it follow the width of the viewport. With the horizontal
// bar switched off, content whose minimum width is larger than the viewport is cut off at the
// side.
QScrollArea *scrolling(QWidget *content, const QString &name) {
  auto *scroll = new QScrollArea;
  scroll->setAccessibleName(name);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(content);
  // This has to come after setWidget(), which switches the background filling of the content on.
  // Set earlier, it would be undone and the content would paint over the card's background.
  scroll->viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
  return scroll;
}

} // namespace

// How the documents page draws its card and its panel.

void DocumentsView::refresh() {
  // The order of the two calls does not matter for the layout: the card goes to index 0 or takes
  // the place of the old card, while divider and panel are appended at the end.
  rebuildCard();
  rebuildPanel();
}

// Searches the current panel through its scroll area and gives null when no panel is open or its
// preview is not a PDF. The view goes away with the panel, so callers should ask again after a
// refresh instead of keeping the pointer.
EmbeddedPDFView *DocumentsView::pdfView() const {
  return m_panel ? m_panel->findChild<EmbeddedPDFView *>() : nullptr;
}

// Builds a complete new card and swaps it for the old one, so anything held only by the old
// widgets, such as the scroll position of a list, is not carried over. m_card points to the padded
// holder, not to the ConsoleCard inside it.
void DocumentsView::rebuildCard() {
  QWidget *content = nullptr;
  QString title;
  QWidget *trailing = new QWidget;
  auto *trailingRow = rowLayout(trailing, 12);
  const std::optional<Vehicle> vehicle = selectedVehicle();
  if (vehicle) {
    title = vehicleCardTitle(vehicle->name, vehicle->licensePlate);
    // Before the archive has answered, or after it failed, nothing is counted.
    const QString count = m_store->areDocumentsKnown()
                              ? areaCountText(documentsOfVehicle(vehicle->id).size(), false)
                              : QStringLiteral("– Dokumente");
    QWidget *meta = consoleHeadMeta(count);
    meta->setAccessibleName(count);
    trailingRow->addWidget(meta);
    content = vehicleContent(*vehicle);
  } else {
    title = QStringLiteral("DOKUMENTE");
    qsizetype withVehicle = 0;
    // Only documents assigned to a vehicle enter the summary: of five documents with one
    // unassigned, 4 is passed on.
    for (const UnifiedDocument &document : m_store->documents())
      if (document.vehicleID) ++withVehicle;
    const QString summary =
        m_vehicleStore->isVehicleListKnown()
            ? vehicleTableSummary(m_vehicleStore->vehicles().size(), withVehicle)
            : QStringLiteral("– Fahrzeuge");
    QWidget *meta = consoleHeadMeta(summary);
    meta->setAccessibleName(summary);
    trailingRow->addWidget(meta);
    content = vehicleTableContent();
  }
  // "Dokument erfassen": the upload router for the vehicle shown, else the vehicle picker and
  // then the upload form.
  auto *capture = new ConsoleHeadAction(QStringLiteral("Dokument erfassen"), [this] {
    // The vehicle is looked up again at the click instead of being captured, so the action follows
    // the selection at that moment and not the one the card was drawn with.
    if (const std::optional<Vehicle> vehicle = selectedVehicle())
      showSmartUpload(*vehicle);
    else
      showVehiclePicker();
  });
  capture->setAccessibleName(QStringLiteral("Dokument erfassen"));
  // The loading state is read once while building. The button becomes usable again only when the
  // card is rebuilt after the vehicles have loaded.
  capture->setEnabled(!m_vehicleStore->isLoading());
  if (m_vehicleStore->isLoading()) {
    capture->setToolTip(QStringLiteral("Die Fahrzeuge werden gerade geladen."));
    capture->setAccessibleDescription(capture->toolTip());
  }
  capture->setVisible(kUploadFormsAvailable);
  trailingRow->addWidget(capture);

  auto *card = new ConsoleCard(title, trailing, content);
  card->setAccessibleName(title);
  withoutTrailingStretch(card, content);
  auto *holder = padded(card, 24, 20, 24, 20);
  // The first call has no card to replace and inserts at index 0. Later calls put the new holder
  // in the old one's position, so the panel stays to its right.
  if (m_card) {
    m_row->replaceWidget(m_card, holder);
    m_card->hide();
    // Deletion waits for the event loop, because the rebuild may run inside the click handler of a
    // button that belongs to the old card. Hiding it at once keeps the old card from showing until
    // then.
    m_card->deleteLater();
  } else {
    m_row->insertWidget(0, holder, 1);
  }
  // Set for both branches, so the card takes the width that the divider and the fixed-width panel
  // leave over.
  m_row->setStretchFactor(holder, 1);
  m_card = holder;
}

// The status lines for vehicles and documents are independent, so both can appear above the table.
// The header is drawn in either case, and the rows come from whatever vehicles the store holds.
QWidget *DocumentsView::vehicleTableContent() {
  auto *content = new QWidget;
  auto *column = columnLayout(content, 0);
  const bool known = m_store->areDocumentsKnown();
  if (!m_vehicleStore->isVehicleListKnown()) {
    // Loading is tested before the error, so a new attempt shows the spinner instead of an earlier
    // failure. Once a vehicle list is known, neither line appears.
    if (m_vehicleStore->isLoading())
      column->addWidget(loadingLine(QStringLiteral("Fahrzeuge werden geladen …")));
    else if (const auto error = m_vehicleStore->errorMessage())
      column->addWidget(errorLine(QStringLiteral("Fahrzeuge nicht verfügbar: ") + *error));
  }
  // Here the error comes first: as long as the store holds one, it is shown, even while loading.
  // The spinner is limited to the time before the first answer, so reloading a known list does not
  // make a line appear and push the table down.
  if (const auto &error = m_store->documentsLoadError())
    column->addWidget(errorLine(QStringLiteral("Dokumente nicht verfügbar: ") + *error));
  else if (!known && m_store->isLoading())
    column->addWidget(loadingLine(QStringLiteral("Dokumente werden geladen …")));
  // The note appears from exactly 200 documents on, because a full list does not tell whether
  // older documents were left out. With 199 it stays away.
  if (m_store->documents().size() >= kDocumentLimit) {
    auto *note = new DesignText(kLimitNote, AppTheme::textStyle(TextStyle::caption),
                                AppTheme::Colors::textSecondary());
    note->setAccessibleName(kLimitNote);
    column->addWidget(padded(note, 20, 8, 20, 8));
  }
  // Header and rows share one set of metrics, which keeps their columns aligned.
  const VehicleDocumentsTableRow::Metrics metrics;
  column->addWidget(vehicleTableHeader(metrics));
  column->addWidget(divider());
  auto *rows = new QWidget;
  auto *rowsColumn = columnLayout(rows, 0);
  bool first = true;
  for (const Vehicle &vehicle : m_vehicleStore->vehicles()) {
    // The line is placed before each row but the first, so three vehicles get two lines and none
    // trails the list.
    if (!first) rowsColumn->addWidget(divider(20));
    first = false;
    // The handler captures the ID by value. A reference to the vehicle would outlive this loop,
    // and the store's list may have been replaced by the time of the click.
    const qint64 id = vehicle.id;
    // A dash stands for "not known yet", which a count of zero would hide.
    const DocumentsText counts =
        known ? documentsText(vehicleDocumentCounts(m_store->documents(), id))
              : DocumentsText{QStringLiteral("–"), std::nullopt};
    rowsColumn->addWidget(
        new VehicleDocumentsTableRow(vehicle, counts, metrics, [this, id] { openVehicle(id); }));
  }
  rowsColumn->addStretch(1);
  column->addWidget(scrolling(rows, QStringLiteral("Fahrzeugliste")), 1);
  return content;
}

QWidget *DocumentsView::identityBlock(const Vehicle &vehicle) {
  auto *block = new QWidget;
  auto *row = rowLayout(block, 14, {20, 0, 20, 0});
  row->addWidget(
      new AuthenticatedVehicleImage(vehicle.id, 64, 64, 12, QStringLiteral("car.fill"), 26));
  auto *texts = new QVBoxLayout;
  texts->setSpacing(4);
  auto *name = new DesignText(vehicle.name, AppTheme::textStyle(TextStyle::title2, QFont::DemiBold),
                              AppTheme::Colors::textPrimary());
  name->setAccessibleName(vehicle.name);
  texts->addWidget(name);
  if (!vehicle.licensePlate.isEmpty()) {
    auto *plate =
        new TelmokarLicensePlate(vehicle.licensePlate, TelmokarLicensePlate::Style::standard);
    plate->setAccessibleName(vehicle.licensePlate);
    texts->addWidget(plate, 0, Qt::AlignLeft);
  } else {
    auto *none = new DesignText(QStringLiteral("Ohne Kennzeichen"),
                                AppTheme::textStyle(TextStyle::subheadline),
                                AppTheme::Colors::textSecondary());
    none->setAccessibleName(QStringLiteral("Ohne Kennzeichen"));
    texts->addWidget(none);
  }
  row->addLayout(texts, 1);
  return block;
}

// Puts status line, identity and the way back above everything that depends on the archive, so the
// user can leave the vehicle even while its documents are loading or have failed.
QWidget *DocumentsView::vehicleContent(const Vehicle &vehicle) {
  auto *content = new QWidget;
  auto *column = columnLayout(content, 14, {0, 14, 0, 0});
  const bool known = m_store->areDocumentsKnown();
  if (const auto &error = m_store->documentsLoadError())
    column->addWidget(errorLine(QStringLiteral("Dokumente nicht verfügbar: ") + *error));
  else if (!known && m_store->isLoading())
    column->addWidget(loadingLine(QStringLiteral("Dokumente werden geladen …")));
  column->addWidget(identityBlock(vehicle));
  column->addWidget(divider(20));
  auto *back =
      new TelmokarTextAction(QStringLiteral("‹ Zurück"), false, TelmokarTextAction::Tone::accent,
                             std::nullopt, [this] { leaveVehicle(); });
  back->setAccessibleName(QStringLiteral("Zurück zur Fahrzeugliste"));
  // The action's own outset is taken off the left inset, so that its text lines up with the
  // neighbours inset by 20 pixels.
  column->addWidget(padded(back, 20 - TelmokarTextAction::kOutset, 0, 20, 0));
  if (!known) {
    // No tiles of zeros and no "Noch keine Dokumente": the line above says what is going on.
    column->addStretch(1);
    return scrolling(content, QStringLiteral("Dokumente von ") + vehicle.name);
  }

  const QList<UnifiedDocument> documents = documentsOfVehicle(vehicle.id);
  QList<AreaTileButton *> tiles;
  for (const VehicleAreaSnapshot &snapshot : vehicleAreaSnapshots(documents)) {
    // Without a selected area the comparison is false for every tile, and the content below falls
    // back to all documents.
    const bool selected = m_selectedArea == snapshot.area;
    auto *tile = new AreaTileButton(snapshot, selected);
    const VehicleDocumentArea area = snapshot.area;
    // The handler passes on whether the tile was selected when it was drawn, which lets
    // toggleVehicleArea() tell choosing an area from clicking the chosen one again.
    connect(tile, &QAbstractButton::clicked, this,
            [this, area, selected] { toggleVehicleArea(area, selected); });
    tiles.append(tile);
  }
  column->addWidget(padded(new AreaTilesGrid(tiles), 20, 0, 20, 0));
  column->addWidget(divider(20));
  column->addWidget(m_selectedArea ? areaContent(*m_selectedArea, documents)
                                   : allDocumentsContent(documents));
  column->addStretch(1);
  return scrolling(content, QStringLiteral("Dokumente von ") + vehicle.name);
}

QWidget *DocumentsView::allDocumentsContent(const QList<UnifiedDocument> &documents) {
  auto *content = new QWidget;
  auto *column = new QVBoxLayout(content);
  if (documents.isEmpty()) {
    column->setContentsMargins(20, 14, 20, 14);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *symbol = new QLabel;
    symbol->setFixedWidth(28);
    symbol->setPixmap(
        Symbols::pixmap(QStringLiteral("tray"), AppTheme::Colors::textSecondary(), 18));
    row->addWidget(symbol);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QString title = QStringLiteral("Noch keine Dokumente für dieses Fahrzeug");
    auto *titleText = new DesignText(title, AppTheme::textStyle(TextStyle::body),
                                     AppTheme::Colors::textPrimary());
    titleText->setAccessibleName(title);
    texts->addWidget(titleText);
    // The hint depends on the same constant as the capture button, so it never points to a button
    // that is hidden.
    const QString hint = kUploadFormsAvailable
                             ? QStringLiteral("Über „Dokument erfassen“ oben rechts hinzufügen.")
                             : QString();
    if (!hint.isEmpty()) {
      auto *hintText = new DesignText(hint, AppTheme::textStyle(TextStyle::caption),
                                      AppTheme::Colors::textTertiary());
      hintText->setAccessibleName(hint);
      texts->addWidget(hintText);
    }
    row->addLayout(texts, 1);
    column->addLayout(row);
    return content;
  }
  column->setContentsMargins(0, 0, 0, 20);
  column->setSpacing(14);
  column->addWidget(padded(captionText(QStringLiteral("ALLE DOKUMENTE")), 20, 0, 20, 0));
  auto *sections = new QWidget;
  auto *sectionsColumn = columnLayout(sections, 18, {20, 0, 20, 0});
  for (const DocumentSection &section : monthSections(documents))
    sectionsColumn->addWidget(sectionView(section));
  column->addWidget(sections);
  return content;
}

QWidget *DocumentsView::sectionView(const DocumentSection &section) {
  auto *view = new QWidget;
  auto *column = columnLayout(view, 8, {0, 6, 0, 6});
  auto *title = new DesignText(section.title, AppTheme::textStyle(TextStyle::headline),
                               AppTheme::Colors::textPrimary());
  title->setAccessibleName(section.title);
  column->addWidget(title);
  for (const UnifiedDocument &document : section.docs)
    column->addWidget(documentRow(document));
  return view;
}

// The highlight is fixed when the row is built, so a new selection shows in the list only after
// the card is rebuilt. The click handler keeps a copy of the ID, since the document reference ends
// with this call.
QWidget *DocumentsView::documentRow(const UnifiedDocument &document) {
  auto *row = new DocumentRowButton(document, m_selectedDocumentID == document.id());
  const QString id = document.id();
  connect(row, &QAbstractButton::clicked, this, [this, id] { selectDocument(id); });
  return row;
}

// The header and the body decide by the same selection: no year means the list of years, a year
// alone its months, both the receipts of that month. Other areas ignore the receipt selection and
// show month sections.
QWidget *DocumentsView::areaContent(VehicleDocumentArea area,
                                    const QList<UnifiedDocument> &documents) {
  const QList<UnifiedDocument> inArea = documentsIn(area, documents);
  const bool receipts = area == VehicleDocumentArea::receipts;
  auto *content = new QWidget;
  auto *column = columnLayout(content, 14);

  auto *header = new QWidget;
  auto *headerRow = rowLayout(header, 8, {20, 0, 20, 0});
  qint64 count = inArea.size();
  QString title = areaTitle(area);
  if (receipts) {
    title = receiptsTitle(m_selectedReceiptsYear, m_selectedReceiptsMonth);
    if (m_selectedReceiptsYear) {
      const bool atMonth = m_selectedReceiptsMonth.has_value();
      auto *back = new TelmokarTextAction(
          atMonth ? QStringLiteral("‹ Monate") : QStringLiteral("‹ Jahre"), false,
          TelmokarTextAction::Tone::accent, std::nullopt, [this, atMonth] {
            // The way back goes up one level at a time, from the receipts of a month to the months
            // and from there to the years.
            if (atMonth)
              backToReceiptMonths();
            else
              backToReceiptYears();
          });
      back->setAccessibleName(atMonth ? QStringLiteral("Zurück zu den Monaten")
                                      : QStringLiteral("Zurück zu den Jahren"));
      headerRow->addWidget(back);
    }
    // The receipt count is taken from the same buckets that the body lists, not from the size of
    // the area, so header and rows agree. Two years with 3 and 5 receipts give 8; inside the
    // second year the header starts from its months and gives 5.
    count = 0;
    if (!m_selectedReceiptsYear) {
      for (const ReceiptYearBucket &bucket : receiptYearBuckets(inArea))
        count += bucket.count;
    } else if (!m_selectedReceiptsMonth) {
      for (const ReceiptMonthBucket &bucket : receiptMonthBuckets(inArea, *m_selectedReceiptsYear))
        count += bucket.count;
    } else {
      count = receiptsIn(inArea, *m_selectedReceiptsYear, *m_selectedReceiptsMonth).size();
    }
  }
  headerRow->addWidget(captionText(title));
  headerRow->addStretch(1);
  const QString countText = areaCountText(count, receipts);
  QWidget *meta = consoleHeadMeta(countText);
  meta->setAccessibleName(countText);
  headerRow->addWidget(meta);
  column->addWidget(header);

  // An area without documents is settled here for receipts too, so the empty texts in
  // receiptsContent() serve the case where receipts exist but none fall into the chosen level.
  if (inArea.isEmpty()) {
    column->addWidget(emptyAreaText());
  } else if (!receipts) {
    auto *sections = new QWidget;
    auto *sectionsColumn = columnLayout(sections, 18, {20, 20, 20, 20});
    for (const DocumentSection &section : monthSections(inArea))
      sectionsColumn->addWidget(sectionView(section));
    column->addWidget(sections);
  } else {
    column->addWidget(receiptsContent(inArea, content));
  }
  return content;
}

// Draws one of three levels, each of the first two returning early. The year has to be checked
// first: a month without a year is ignored.
QWidget *DocumentsView::receiptsContent(const QList<UnifiedDocument> &receipts, QWidget *) {
  auto *content = new QWidget;
  auto *column = columnLayout(content, 0);
  const auto addBucketRow = [this, column](ReceiptBucketRow *row, std::function<void()> action) {
    connect(row, &QAbstractButton::clicked, this, action);
    column->addWidget(row);
    auto *line = divider(20);
    // The opacity effect makes the lines between buckets fainter than those of the vehicle table.
    // setGraphicsEffect() makes the line its owner.
    auto *effect = new QGraphicsOpacityEffect(line);
    effect->setOpacity(0.4);
    line->setGraphicsEffect(effect);
    column->addWidget(line);
  };
  if (!m_selectedReceiptsYear) {
    const QList<ReceiptYearBucket> buckets = receiptYearBuckets(receipts);
    if (buckets.isEmpty()) column->addWidget(emptyAreaText());
    for (const ReceiptYearBucket &bucket : buckets) {
      // Year and month are copied for the handlers, because the buckets are local and gone before
      // a row can be clicked.
      const qint64 year = bucket.year;
      addBucketRow(new ReceiptBucketRow(QStringLiteral("fuelpump"), QString::number(year),
                                        receiptCountText(bucket.count),
                                        latestReceiptText(bucket.latestDateKey)),
                   [this, year] { selectReceiptYear(year); });
    }
    return content;
  }
  const qint64 year = *m_selectedReceiptsYear;
  if (!m_selectedReceiptsMonth) {
    const QList<ReceiptMonthBucket> buckets = receiptMonthBuckets(receipts, year);
    if (buckets.isEmpty()) column->addWidget(emptyAreaText());
    for (const ReceiptMonthBucket &bucket : buckets) {
      const qint64 month = bucket.month;
      addBucketRow(
          new ReceiptBucketRow(QStringLiteral("fuelpump"),
                               germanMonthName(month) + QLatin1Char(' ') + QString::number(year),
                               receiptCountText(bucket.count),
                               latestReceiptText(latestDateKey(receiptsIn(receipts, year, month)))),
          [this, year, month] { selectReceiptMonth(year, month); });
    }
    return content;
  }
  const QList<UnifiedDocument> inMonth = receiptsIn(receipts, year, *m_selectedReceiptsMonth);
  // The bucket levels run edge to edge with no spacing. Only single receipts need margins and
  // gaps, so these are set after both early returns.
  column->setContentsMargins(18, 12, 18, 12);
  column->setSpacing(8);
  if (inMonth.isEmpty()) column->addWidget(emptyAreaText(12));
  for (const UnifiedDocument &receipt : inMonth)
    column->addWidget(documentRow(receipt));
  return content;
}

// Chooses the preview in a fixed order: blocked document, loading, the loaded bytes by kind, and
// last a placeholder. The loading state and the bytes count only if m_previewDocumentID names this
// document, so the content of a previously chosen one is never shown under the new title.
QWidget *DocumentsView::preview(const UnifiedDocument &document) {
  const QString id = document.id();
  const auto placeholder = [](const QString &title, const QString &description, int minimum) {
    auto *state = new TelmokarEmptyState(title, description, QStringLiteral("doc.questionmark"));
    state->setAccessibleName(title);
    state->setAccessibleDescription(description);
    auto *holder = padded(state, 24, 24, 24, 24);
    holder->setMinimumHeight(minimum);
    return holder;
  };
  // Tested first, so a blocked document shows no spinner and its bytes are not handed to a viewer.
  if (isBlocked(document))
    return placeholder(QStringLiteral("Keine Vorschau verfügbar"),
                       QStringLiteral("Für diese Datei steht keine integrierte Vorschau zur "
                                      "Verfügung. Nutze „Öffnen“, um sie extern anzuzeigen."),
                       320);
  const auto loading = [](const QString &text) {
    auto *loading = new QWidget;
    loading->setMinimumHeight(420);
    auto *column = columnLayout(loading, 12, {40, 40, 40, 40});
    column->addStretch();
    column->addWidget(new ActivitySpinner(28), 0, Qt::AlignHCenter);
    auto *label = new DesignText(text, AppTheme::textStyle(TextStyle::body),
                                 AppTheme::Colors::textSecondary());
    label->setAccessibleName(text);
    label->setAlignment(Qt::AlignHCenter);
    column->addWidget(label);
    column->addStretch();
    loading->setAccessibleName(text);
    return loading;
  };
  if (m_isLoadingPreview && m_previewDocumentID == id)
    return loading(QStringLiteral("Datei wird vom Server geladen …"));
  if (m_previewData && m_previewDocumentID == id) {
    switch (previewKind(document, m_previewMimeType)) {
    case PreviewKind::image: {
      // The reference points into state of the page and is used only within this call. While the
      // reading has no result, a spinner stands in; the finished picture arrives with a later
      // rebuild of the panel.
      const PreviewPicture &picture = previewPicture(id, *m_previewData);
      if (!picture.result) return loading(QStringLiteral("Bild wird vorbereitet …"));
      // Whatever kept the reader from giving a picture, the preview is the empty image; the
      // reason stands in its tooltip.
      const auto shown = platform::shownPicture(*picture.result);
      auto *image = new ImagePreview(shown ? shown->image : QImage());
      if (shown) {
        image->setToolTip(shown->reason);
        image->setAccessibleDescription(shown->reason);
      }
      return padded(image, 12, 12, 12, 12);
    }
    // The current scale is handed to the new view, because rebuilding the panel discards the old
    // one. The handlers below only store numbers and do not refresh, so turning pages leaves the
    // view in place.
    case PreviewKind::pdf: {
      auto *pdf = new EmbeddedPDFView;
      pdf->setData(*m_previewData);
      pdf->update(m_pdfScaleFactor, 0, 0, 0);
      connect(pdf, &EmbeddedPDFView::currentPageChanged, this,
              [this](int page) { m_pdfCurrentPage = page; });
      connect(pdf, &EmbeddedPDFView::pageCountChanged, this,
              [this](int count) { m_pdfPageCount = count; });
      return pdf;
    }
    case PreviewKind::none:
      break;
    }
  }
  // Reached when no bytes are held for this document, or when their kind has no viewer.
  return placeholder(QStringLiteral("Vorschau nicht verfügbar"),
                     QStringLiteral("Die Datei konnte nicht geladen werden."), 320);
}

void DocumentsView::rebuildPanel() {
  const std::optional<UnifiedDocument> document = selectedDocument();
  // The values are matched by position to the fields of PanelInputs. Several neighbours have the
  // same type, so swapping two of them would compile. The preview bytes are shared by QByteArray,
  // not copied.
  PanelInputs inputs{document,
                     m_previewDocumentID,
                     m_previewMimeType,
                     m_externalOpenError,
                     m_deleteError,
                     m_previewData,
                     m_isLoadingPreview,
                     m_isDeletingDocument,
                     m_previewPictureRevision};
  // State that the panel draws must be part of the inputs, or its change will not appear. The
  // picture revision is there for this reason: when a reading finishes, document and bytes are the
  // same, and without it the spinner would stay. On the first call there are no inputs yet, so the
  // comparison fails and the build goes on.
  if (m_panelInputs == inputs) return;
  m_panelInputs = std::move(inputs);
  if (m_panel) {
    m_row->removeWidget(m_panel);
    m_panel->hide();
    // As with the card, the panel may be closing from its own button's handler, so it is deleted
    // later. Clearing the pointer at once keeps pdfView() from finding the old view.
    m_panel->deleteLater();
    m_panel = nullptr;
  }
  if (m_panelDivider) {
    m_row->removeWidget(m_panelDivider);
    m_panelDivider->deleteLater();
    m_panelDivider = nullptr;
  }
  // Without a chosen document the panel is now closed. The inputs are already recorded, so further
  // refreshes without a selection end at the comparison above.
  if (!document) return;

  auto *line = new QFrame;
  line->setFrameShape(QFrame::VLine);
  line->setFixedWidth(1);
  line->setStyleSheet(QStringLiteral("color: %1; background: %1;")
                          .arg(AppTheme::styleSheetColor(AppTheme::Colors::divider().color())));
  m_panelDivider = line;
  m_row->addWidget(line);

  auto *panel = new QWidget;
  panel->setFixedWidth(kPreviewPanelWidth);
  panel->setAutoFillBackground(true);
  setPaletteColor(panel, QPalette::Window, AppTheme::Colors::windowBackground().color());
  panel->setAccessibleName(QStringLiteral("Dokumentdetails"));
  auto *column = columnLayout(panel, 0);

  auto *header = new QWidget;
  auto *headerRow = rowLayout(header, 10, {16, 12, 16, 12});
  auto *symbol =
      Symbols::label(sourceSymbol(document->source), AppTheme::Colors::accent().color(), 20);
  headerRow->addWidget(symbol);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(1);
  auto *title = new DesignText(document->title, AppTheme::textStyle(TextStyle::headline),
                               AppTheme::Colors::textPrimary());
  title->setAccessibleName(document->title);
  texts->addWidget(title);
  const QString subtitleText = panelSubtitle(*document);
  auto *subtitle = new DesignText(subtitleText, AppTheme::textStyle(TextStyle::caption),
                                  AppTheme::Colors::textSecondary());
  subtitle->setAccessibleName(subtitleText);
  texts->addWidget(subtitle);
  headerRow->addLayout(texts, 1);
  // The button has only a symbol, so tooltip and accessible name have to carry its meaning.
  // Closing is the same as choosing no document.
  auto *close =
      new TelmokarButton(QString(), QStringLiteral("xmark"), TelmokarButton::Kind::secondary,
                         [this] { selectDocument(std::nullopt); });
  close->setToolTip(QStringLiteral("Vorschau schließen"));
  close->setAccessibleName(QStringLiteral("Vorschau schließen"));
  close->setObjectName(QStringLiteral("closePreview"));
  headerRow->addWidget(close);
  column->addWidget(header);
  column->addWidget(divider());

  auto *body = new QWidget;
  auto *bodyColumn = columnLayout(body, 0);
  // The preview gets the free height, and the error lines follow below it in the same scroll area.
  // A failed opening or deletion therefore leaves the preview visible.
  bodyColumn->addWidget(preview(*document), 1);
  if (m_externalOpenError) bodyColumn->addWidget(errorLine(*m_externalOpenError));
  if (m_deleteError) bodyColumn->addWidget(errorLine(*m_deleteError));
  auto *scroll = scrolling(body, QStringLiteral("Vorschau"));
  column->addWidget(scroll, 1);
  column->addWidget(divider());

  auto *bar = new QWidget;
  auto *barRow = rowLayout(bar, 12, {16, 12, 16, 12});
  const bool blocked = isBlocked(*document);
  // The buttons keep their own copy of the document, so each acts on the one this panel shows,
  // even if the selection or the store's list changes before the action is done.
  const UnifiedDocument chosen = *document;
  auto *open =
      new TelmokarButton(QStringLiteral("Öffnen"), QStringLiteral("eye.fill"),
                         TelmokarButton::Kind::primary, [this, chosen] { openDocument(chosen); });
  open->setObjectName(QStringLiteral("openDocument"));
  auto *save =
      new TelmokarButton(QStringLiteral("Sichern unter"), QStringLiteral("square.and.arrow.down"),
                         TelmokarButton::Kind::secondary, [this, chosen] { saveDocument(chosen); });
  save->setObjectName(QStringLiteral("saveDocument"));
  // Opening and saving are tied to the same condition as the preview. Deleting is not: a blocked
  // document can still be removed.
  for (TelmokarButton *button : {open, save}) {
    button->setAccessibleName(button->text());
    button->setEnabled(!blocked);
    if (blocked) {
      const QString why = QStringLiteral("Für diese Datei gibt es keine Vorschau; sie kann hier "
                                         "weder geöffnet noch gesichert werden.");
      button->setToolTip(why);
      button->setAccessibleDescription(why);
    }
    barRow->addWidget(button);
  }
  barRow->addStretch(1);
  auto *remove = TelmokarButton::destructive(QStringLiteral("Löschen"), QStringLiteral("trash"),
                                             [this, chosen] { requestDeletion(chosen); });
  remove->setObjectName(QStringLiteral("deleteDocument"));
  remove->setAccessibleName(QStringLiteral("Löschen"));
  // The deletion flag is part of the panel inputs, so setting or clearing it rebuilds the panel on
  // the next refresh and switches the button. While it is set, a second deletion cannot be started
  // from here.
  remove->setEnabled(!m_isDeletingDocument);
  if (m_isDeletingDocument) {
    remove->setToolTip(QStringLiteral("Das Dokument wird gerade gelöscht."));
    remove->setAccessibleDescription(remove->toolTip());
  }
  barRow->addWidget(remove);
  column->addWidget(bar);

  m_row->addWidget(panel);
  m_panel = panel;
}
