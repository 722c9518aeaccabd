/*
 * Builds the widget trees of the damage page from the current state of the model: the card with
 * the reports, the card with the archived documents, and the full page with the workshop order.
 * Each builder reads the model while it runs and connects to none of its signals, so a later
 * change shows only once the cards are built again. Clicks travel the other way, either into the
 * model or through the callbacks in DamageCardActions. The click handlers outlive the builder
 * call, so they hold a guarded pointer to the model and their own copies of the records.
 */
#include "dovid/damages/damagecards.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/console.h"
#include "designkit/copyabletext.h"
#include "designkit/emptystate.h"
#include "designkit/licenseplate.h"
#include "designkit/statusviews.h"
#include "designkit/symbols.h"
#include "dovid/damages/damagemanagementmodel.h"
#include "dovid/damages/damagemanagementstore.h"
#include "dovid/damages/damagephotolibrary.h"
#include "dovid/damages/damagephotoview.h"
#include "dovid/damages/damagepieces.h"
#include "dovid/tripdata/trip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QVBoxLayout>

namespace pieces = damagepieces;

namespace damagecards {

namespace {

using pieces::primary;
using pieces::secondary;
using pieces::tertiary;

// Null entries are skipped, so a caller can pass an optional piece such as the result of
// plateOrText without testing it. Several callers cast the holder's layout to QHBoxLayout to add
// stretches later, so the layout made here must stay of that type. The holder has no parent until
// the caller puts it into a layout.
QWidget *row(QList<QWidget *> widgets, int spacing, bool stretchAtEnd = false) {
  auto *holder = new QWidget;
  auto *layout = rowLayout(holder, spacing);
  for (QWidget *widget : widgets)
    if (widget) layout->addWidget(widget);
  if (stretchAtEnd) layout->addStretch(1);
  return holder;
}

// The plate wins over the fallback text, and null comes back when both are empty. An archived
// document passes an empty fallback and so shows nothing in place of a missing plate, while a
// report shows "Ohne Kennzeichen".
QWidget *plateOrText(const QString &plate, const QString &fallback) {
  if (!plate.isEmpty())
    return new TelmokarLicensePlate(plate, TelmokarLicensePlate::Style::compact);
  if (fallback.isEmpty()) return nullptr;
  return pieces::text(fallback, pieces::font(12, QFont::Medium), secondary());
}

// Wraps the content in the frame that gives the cards their background, border and round corners.
QWidget *cardSurface(QWidget *content) {
  auto *frame = new QFrame;
  frame->setObjectName(QStringLiteral("damageCard"));
  // The selector names the object because a style for plain QFrame would also reach the frames
  // inside the card, labels included, and give each its own border. The colours are written with
  // their alpha part, which a plain colour name would drop.
  frame->setStyleSheet(QStringLiteral("QFrame#damageCard { background: %1; border: 1px solid %2;"
                                      " border-radius: 12px; }")
                           .arg(QColor(AppTheme::Colors::cardBackground()).name(QColor::HexArgb),
                                QColor(AppTheme::Colors::border()).name(QColor::HexArgb)));
  auto *layout = columnLayout(frame, 0);
  layout->addWidget(content);
  return frame;
}

// The first value that is present wins: the reporter, then the driver, then the caller's fallback.
// The card falls back to "Unbekannter Fahrer", the detail view to "Unbekannt".
QString reporterText(const DamageManagementItem &damage, const QString &fallback) {
  if (damage.reportedBy) return *damage.reportedBy;
  if (damage.driverName) return *damage.driverName;
  return fallback;
}

// Declared ahead because reportRow builds the unfolded detail, whose definition comes after it.
QWidget *reportRow(DamageManagementModel &model, const DamageManagementItem &damage,
                   const DamageCardActions &actions);
QWidget *largePhoto(DamageManagementModel &model, const DamageManagementItem &damage, QSize size);
QWidget *unfoldedDetail(DamageManagementModel &model, const DamageManagementItem &damage);
QWidget *archiveRow(DamageManagementModel &model, const UnifiedDocument &document,
                    const DamageCardActions &actions);
QWidget *workshopOrderPanel(DamageManagementModel &model, const DamageManagementItem &damage,
                            const DamageCardActions &actions);

// Builds one report as a clickable card. The collapsed line is there in both states; the detail
// and its action bar are added below it only while the model names this report as the expanded
// one. A click changes nothing here but asks the model to toggle, and the new state appears when
// the card is built again.
QWidget *reportRow(DamageManagementModel &model, const DamageManagementItem &damage,
                   const DamageCardActions &actions) {
  // The guarded pointer becomes null when the model is deleted, so a handler that runs later does
  // nothing. A plain reference captured by the handlers would dangle.
  QPointer<DamageManagementModel> self(&model);
  const qint64 id = damage.id;
  auto *card = new DamageCardFrame(
      QStringLiteral("Schadenmeldung %1 %2").arg(damage.vehicleName, damage.licensePlate),
      [self, id] {
        if (self) self->toggleExpansion(id);
      });
  // The id makes the name unique per report, such as "damageReport-7" for id 7, so a single card
  // can be looked up among its siblings.
  card->setObjectName(QStringLiteral("damageReport-%1").arg(id));
  // The card is one button: its name stays short, the rest of what it shows follows in
  // reading order.
  card->setAccessibleDescription(QStringList{
      reporterText(damage, QStringLiteral("Unbekannter Fahrer")),
      formatServerDateTime(damage.createdAt), damage.kindText(),
      damage.trimmedDescription().value_or(QStringLiteral("Keine Beschreibung hinterlegt")),
      pieces::costSummary(pieces::AnalysisValues::of(damage)), damage.statusText()}
                                     .join(QStringLiteral(", ")));
  auto *layout = pieces::column(card, 14, QMargins(12, 12, 12, 12));
  const QColor status = pieces::statusColor(damage.statusColor());
  const bool technical = damage.damageType == QLatin1String("technical");
  const QString typeSymbol = technical ? QStringLiteral("wrench.and.screwdriver.fill")
                                       : QStringLiteral("car.side.rear.open");

  // A report with a photo gets a thumbnail view fed from the model's photo library. Without one, a
  // tile with the symbol of the damage type in the status colour takes its place, so the columns
  // to the right still have a picture before them.
  QWidget *picture = damage.hasPhoto() ? static_cast<QWidget *>(new DamagePhotoView(
                                             DamagePhotoView::Kind::thumbnail, model.photos(),
                                             DamagePhotoSource::ofReport(damage.id)))
                                       : pieces::symbolTile(typeSymbol, status, QSize(112, 72));

  auto *vehicleColumn = new QWidget;
  vehicleColumn->setMinimumWidth(150);
  auto *vehicleLayout = pieces::column(vehicleColumn, 4);
  vehicleLayout->addWidget(
      row({pieces::text(damage.vehicleName, pieces::font(14, QFont::Medium), primary()),
           plateOrText(damage.licensePlate, QStringLiteral("Ohne Kennzeichen"))},
          8, true));
  vehicleLayout->addWidget(pieces::label(QStringLiteral("person.fill"),
                                         reporterText(damage, QStringLiteral("Unbekannter Fahrer")),
                                         pieces::font(12), secondary()));
  vehicleLayout->addWidget(pieces::label(QStringLiteral("calendar"),
                                         formatServerDateTime(damage.createdAt), pieces::font(12),
                                         secondary()));

  auto *typeColumn = new QWidget;
  typeColumn->setMinimumWidth(130);
  auto *typeLayout = pieces::column(typeColumn, 4);
  typeLayout->addWidget(
      pieces::label(typeSymbol, damage.kindText(), pieces::font(12, QFont::Medium), status));
  // A missing description gets a placeholder in the weaker secondary colour, so it does not read
  // like something the driver wrote.
  if (const auto description = damage.trimmedDescription())
    typeLayout->addWidget(pieces::text(*description, pieces::font(12), primary(), 2));
  else
    typeLayout->addWidget(pieces::text(QStringLiteral("Keine Beschreibung hinterlegt"),
                                       pieces::font(12), secondary()));
  typeLayout->addStretch(1);

  QWidget *cost = pieces::costColumn(pieces::AnalysisValues::of(damage), false);
  cost->setMinimumWidth(170);

  auto *statusColumn = new QWidget;
  auto *statusLayout = pieces::column(statusColumn, 8);
  statusLayout->addWidget(pieces::capsule(damage.statusText(), status), 0, Qt::AlignRight);
  QList<QWidget *> controls;
  // Deleting is offered only for a report that is "repaired" or "closed". The action bar further
  // down tests the opposite, so a report offers either deletion or "Als erledigt markieren", not
  // both. Change the two conditions together.
  if (damage.status == QLatin1String("repaired") || damage.status == QLatin1String("closed")) {
    // The handler needs its own copy: the parameter refers to an element of a list that is local
    // to reportCard and gone by the time of a click.
    const DamageManagementItem captured = damage;
    controls << pieces::iconButton(QStringLiteral("trash"),
                                   QStringLiteral("Schadenmeldung löschen"), [actions, captured] {
                                     // The page may leave a callback unset, so it is tested before
                                     // the call.
                                     if (actions.requestDeletion) actions.requestDeletion(captured);
                                   });
  }
  // The arrow points down for the expanded report and right for the others. It is a plain label
  // without a handler, as the card itself takes the click.
  auto *chevron = new QLabel;
  chevron->setPixmap(Symbols::pixmap(model.expandedDamageID() == id
                                         ? QStringLiteral("chevron.down")
                                         : QStringLiteral("chevron.right"),
                                     tertiary(), 12, chevron->devicePixelRatioF()));
  controls << chevron;
  statusLayout->addWidget(row(controls, 12), 0, Qt::AlignRight);

  auto *collapsed = row({picture, vehicleColumn, pieces::verticalDivider(48), typeColumn,
                         pieces::verticalDivider(48), cost, statusColumn},
                        12);
  // Index 2 is the first divider, after the picture and the vehicle column. It must not grow,
  // while the vehicle, type and cost columns share the spare width with equal weight. A widget
  // inserted before the divider would shift this index; the three calls below go by widget and
  // would not be affected.
  static_cast<QHBoxLayout *>(collapsed->layout())->setStretch(2, 0);
  static_cast<QHBoxLayout *>(collapsed->layout())->setStretchFactor(vehicleColumn, 1);
  static_cast<QHBoxLayout *>(collapsed->layout())->setStretchFactor(typeColumn, 1);
  static_cast<QHBoxLayout *>(collapsed->layout())->setStretchFactor(cost, 1);
  layout->addWidget(collapsed);

  // The model holds a single expanded id, so opening one report closes the one that was open
  // before.
  if (model.expandedDamageID() == id) {
    layout->addWidget(unfoldedDetail(model, damage));
    layout->addWidget(pieces::horizontalLine());
    QList<QWidget *> bar;
    const DamageManagementItem captured = damage;
    // Only a report that is not finished yet can be marked as done. The bar is still built for a
    // finished one, with the workshop button alone.
    if (damage.status != QLatin1String("repaired") && damage.status != QLatin1String("closed"))
      bar << pieces::cardAction(QStringLiteral("Als erledigt markieren"),
                                QStringLiteral("checkmark.circle.fill"), false,
                                QStringLiteral("Als erledigt markieren"), [self, captured] {
                                  if (self) self->markAsDone(captured);
                                });
    // row() takes widgets only, so an expanding empty widget stands in for a stretch. It keeps the
    // workshop button at the right edge even when the button on the left is missing.
    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar << spacer
        << pieces::cardAction(QStringLiteral("Werkstattauftrag"), QStringLiteral("arrow.right"),
                              true, QStringLiteral("Werkstattauftrag"), [self, captured] {
                                if (self) self->openFullPage(captured);
                              });
    layout->addWidget(row(bar, 12));
  }
  // This stands outside the expanded branch on purpose of its place: a failed action is shown on a
  // folded card too. Comparing the ids keeps the message off every other report.
  if (const auto &failure = model.actionFailure(); failure && failure->damageID == id) {
    QWidget *reason = pieces::label(QStringLiteral("exclamationmark.circle.fill"), failure->reason,
                                    pieces::font(12), AppTheme::Colors::red());
    reason->setObjectName(QStringLiteral("damageActionFailure"));
    layout->addWidget(reason);
  }
  return card;
}

// Makes the large photo for both the unfolded card and the full page, which differ only in the
// size they pass. The source is either the selected archive document or the report's own id.
QWidget *largePhoto(DamageManagementModel &model, const DamageManagementItem &damage, QSize size) {
  const bool hasPhoto = damage.hasPhoto();
  DamagePhotoView *view = nullptr;
  if (damage.photoPath && damage.photoPath->startsWith(QLatin1String("archive://")) &&
      model.selectedArchiveDocument()) {
    view = new DamagePhotoView(DamagePhotoView::Kind::large, model.photos(),
                               DamagePhotoSource::ofArchive(*model.selectedArchiveDocument()),
                               hasPhoto);
  } else {
    view = new DamagePhotoView(DamagePhotoView::Kind::large, model.photos(),
                               DamagePhotoSource::ofReport(damage.id),
                               damage.photoPath.has_value() && hasPhoto);
  }
  view->setDisplaySize(size);
  return view;
}

// Places three panels side by side: photo, analysis and facts. It adds no actions of its own;
// reportRow puts the action bar under it.
QWidget *unfoldedDetail(DamageManagementModel &model, const DamageManagementItem &damage) {
  auto *detail = new QWidget;
  auto *layout = pieces::column(detail, 16);
  layout->addWidget(pieces::horizontalLine());

  // The photo column has the same fixed width as the photo inside it, so extra room goes to the
  // two text panels.
  auto *photo = new QWidget;
  photo->setFixedWidth(250);
  auto *photoLayout = pieces::column(photo, 12);
  photoLayout->addWidget(
      pieces::text(QStringLiteral("Schadenfoto"), pieces::font(14, QFont::Medium), primary()));
  photoLayout->addWidget(largePhoto(model, damage, QSize(250, 170)));
  photoLayout->addStretch(1);

  QWidget *analysis = pieces::box(pieces::analysisPanel(pieces::AnalysisValues::of(damage)));
  analysis->setMinimumWidth(280);

  auto *facts = new QWidget;
  auto *factsLayout = pieces::column(facts, 12);
  factsLayout->addWidget(
      pieces::text(QStringLiteral("Details"), pieces::font(14, QFont::Medium), primary()));
  factsLayout->addWidget(pieces::factRow(QStringLiteral("car.fill"), QStringLiteral("Fahrzeug"),
                                         damage.vehicleName + QStringLiteral(" (") +
                                             damage.licensePlate + QLatin1Char(')')));
  factsLayout->addWidget(pieces::factRow(QStringLiteral("person.fill"),
                                         QStringLiteral("Gemeldet von"),
                                         reporterText(damage, QStringLiteral("Unbekannt"))));
  factsLayout->addWidget(pieces::factRow(QStringLiteral("calendar"), QStringLiteral("Gemeldet am"),
                                         formatServerDateTime(damage.createdAt)));
  factsLayout->addWidget(
      pieces::factRow(QStringLiteral("tag.fill"), QStringLiteral("Typ"), damage.kindText()));
  factsLayout->addWidget(
      pieces::factRow(QStringLiteral("doc.text.fill"), QStringLiteral("Beschreibung"),
                      damage.trimmedDescription().value_or(QStringLiteral("Keine Beschreibung"))));
  factsLayout->addWidget(
      pieces::statusRow(damage.statusText(), pieces::statusColor(damage.statusColor())));
  QWidget *factsBox = pieces::box(facts);
  factsBox->setMinimumWidth(280);

  auto *panels = row({photo, analysis, factsBox}, 16);
  // The analysis gets slightly more room than the facts: of 1100 pixels for the two, about 600 go
  // to the analysis and 500 to the facts, as far as their contents allow. The minimum width of 280
  // applies to both.
  static_cast<QHBoxLayout *>(panels->layout())->setStretchFactor(analysis, 6);
  static_cast<QHBoxLayout *>(panels->layout())->setStretchFactor(factsBox, 5);
  layout->addWidget(panels);
  // There is no separate button for closing, since a click on the card toggles it. The hint is
  // what tells the user so.
  auto *hint = pieces::text(QStringLiteral("Zum Zuklappen erneut auf die Schadenmeldung klicken"),
                            pieces::font(12), tertiary());
  layout->addWidget(hint, 0, Qt::AlignRight);
  return detail;
}

// The counterpart of reportRow for an archived document, with the same collapsed line and the same
// three panels. The expanded state is kept apart from that of the reports, under the document's
// own id. The analysis line takes the place of the damage type, and the unfolded part is built
// right here instead of in a helper.
QWidget *archiveRow(DamageManagementModel &model, const UnifiedDocument &document,
                    const DamageCardActions &actions) {
  QPointer<DamageManagementModel> self(&model);
  // One copy serves all handlers below, because the parameter refers to the caller's list, which
  // need not exist any more when a click arrives.
  const UnifiedDocument captured = document;
  const bool unfolded = model.expandedArchiveDamageStableID() == document.id();
  auto *card = new DamageCardFrame(
      QStringLiteral("Archiviertes Schadensdokument %1 %2")
          .arg(document.vehicleName.value_or(QString()), document.licensePlate.value_or(QString())),
      [self, captured] {
        if (self) self->toggleArchiveExpansion(captured);
      });
  card->setObjectName(QStringLiteral("archiveDocument-%1").arg(document.id()));
  // Without this policy the card would not emit the signal that the menu below depends on.
  card->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(
      card, &QWidget::customContextMenuRequested, card, [self, captured, card](QPoint at) {
        // exec() blocks in its own event loop until the menu closes, and the model can be deleted
        // in that time. That is why the pointer is tested after the choice and not before. Closing
        // the menu without a choice returns null, which does not equal the mail action, so nothing
        // is sent.
        QMenu menu(card);
        QAction *mail = menu.addAction(Symbols::icon(QStringLiteral("paperplane"), secondary(), 14),
                                       QStringLiteral("Per E-Mail senden"));
        if (menu.exec(card->mapToGlobal(at)) == mail && self) self->sendArchiveMail(captured);
      });
  auto *layout = pieces::column(card, 14, QMargins(12, 12, 12, 12));

  auto *picture = new DamagePhotoView(DamagePhotoView::Kind::archiveThumbnail, model.photos(),
                                      DamagePhotoSource::ofArchive(document));
  auto *vehicleColumn = new QWidget;
  vehicleColumn->setMinimumWidth(150);
  auto *vehicleLayout = pieces::column(vehicleColumn, 4);
  const QString plate = document.licensePlate.value_or(QString());
  vehicleLayout->addWidget(row({pieces::text(document.vehicleName.value_or(QString()),
                                             pieces::font(14, QFont::Medium), primary()),
                                plateOrText(plate, QString())},
                               8, true));
  vehicleLayout->addWidget(pieces::label(QStringLiteral("calendar"),
                                         damagepage::archiveDateText(document), pieces::font(12),
                                         secondary()));
  vehicleLayout->addStretch(1);
  QWidget *analysisLine = pieces::archiveAnalysisLine(pieces::AnalysisValues::of(document));
  analysisLine->setMinimumWidth(130);
  QWidget *cost = pieces::costColumn(pieces::AnalysisValues::of(document), true);
  cost->setMinimumWidth(170);

  auto *statusColumn = new QWidget;
  auto *statusLayout = pieces::column(statusColumn, 8);
  // The status is a constant here and not read from the document: whatever is in the archive is
  // shown as "Erledigt".
  statusLayout->addWidget(pieces::capsule(QStringLiteral("Erledigt"), AppTheme::Colors::green()), 0,
                          Qt::AlignRight);
  auto *chevron = new QLabel;
  chevron->setPixmap(
      Symbols::pixmap(unfolded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                      tertiary(), 12, chevron->devicePixelRatioF()));
  // Unlike a report, an archived document can be deleted at any time, without a look at a status.
  statusLayout->addWidget(
      row({pieces::iconButton(QStringLiteral("trash"),
                              QStringLiteral("Archiviertes Schadensdokument löschen"),
                              [actions, captured] {
                                if (actions.requestArchiveDeletion)
                                  actions.requestArchiveDeletion(captured);
                              }),
           chevron},
          12),
      0, Qt::AlignRight);

  auto *collapsed = row({picture, vehicleColumn, pieces::verticalDivider(48), analysisLine,
                         pieces::verticalDivider(48), cost, statusColumn},
                        12);
  // The same sharing of width as in reportRow: three columns grow equally, while the picture, the
  // dividers and the status column take no part.
  static_cast<QHBoxLayout *>(collapsed->layout())->setStretchFactor(vehicleColumn, 1);
  static_cast<QHBoxLayout *>(collapsed->layout())->setStretchFactor(analysisLine, 1);
  static_cast<QHBoxLayout *>(collapsed->layout())->setStretchFactor(cost, 1);
  layout->addWidget(collapsed);

  if (unfolded) {
    auto *detail = new QWidget;
    auto *detailLayout = pieces::column(detail, 16);
    detailLayout->addWidget(pieces::horizontalLine());
    auto *photo = new QWidget;
    photo->setFixedWidth(250);
    auto *photoLayout = pieces::column(photo, 12);
    photoLayout->addWidget(
        pieces::text(QStringLiteral("Außenschaden"), pieces::font(14, QFont::Medium), primary()));
    // The preview uses the same kind of view as the small picture and only sets a larger display
    // size, where a report switches to the large kind.
    auto *preview = new DamagePhotoView(DamagePhotoView::Kind::archiveThumbnail, model.photos(),
                                        DamagePhotoSource::ofArchive(document));
    preview->setDisplaySize(QSize(250, 170));
    photoLayout->addWidget(preview);
    photoLayout->addStretch(1);
    QWidget *analysis = pieces::box(pieces::analysisPanel(pieces::AnalysisValues::of(document)));
    analysis->setMinimumWidth(280);

    auto *facts = new QWidget;
    auto *factsLayout = pieces::column(facts, 12);
    factsLayout->addWidget(
        pieces::text(QStringLiteral("Details"), pieces::font(14, QFont::Medium), primary()));
    // A missing value becomes a dash, and a present one loses the white space around it. With
    // neither name nor plate the row reads "— (—)".
    const QString name =
        document.vehicleName ? document.vehicleName->trimmed() : QStringLiteral("—");
    const QString plateText =
        document.licensePlate ? document.licensePlate->trimmed() : QStringLiteral("—");
    factsLayout->addWidget(
        pieces::factRow(QStringLiteral("car.fill"), QStringLiteral("Fahrzeug"),
                        name + QStringLiteral(" (") + plateText + QLatin1Char(')')));
    factsLayout->addWidget(pieces::factRow(QStringLiteral("doc.text.fill"), QStringLiteral("Titel"),
                                           QStringLiteral("Außenschaden")));
    factsLayout->addWidget(pieces::factRow(QStringLiteral("calendar"),
                                           QStringLiteral("Archiviert am"),
                                           damagepage::archivedOnText(document)));
    factsLayout->addWidget(pieces::factRow(QStringLiteral("tag.fill"), QStringLiteral("Quelle"),
                                           QStringLiteral("vehicle_documents")));
    // The search within the MIME type ignores case, so "application/pdf" and "APPLICATION/PDF"
    // both get the document symbol. Anything else, a missing type included, gets the photo symbol.
    const bool pdf =
        document.mimeType && document.mimeType->contains(QLatin1String("pdf"), Qt::CaseInsensitive);
    // The file name is preferred, then the MIME type as a rough description, then a dash, so the
    // row is not left without a value when the name is empty.
    const QString file = !document.fileName.isEmpty()
                             ? document.fileName
                             : document.mimeType.value_or(QStringLiteral("—"));
    factsLayout->addWidget(
        pieces::factRow(pdf ? QStringLiteral("doc.richtext.fill") : QStringLiteral("photo.fill"),
                        QStringLiteral("Datei"), file));
    factsLayout->addWidget(pieces::statusRow(QStringLiteral("Archiv"), secondary()));
    QWidget *factsBox = pieces::box(facts);
    factsBox->setMinimumWidth(280);
    auto *panels = row({photo, analysis, factsBox}, 16);
    static_cast<QHBoxLayout *>(panels->layout())->setStretchFactor(analysis, 6);
    static_cast<QHBoxLayout *>(panels->layout())->setStretchFactor(factsBox, 5);
    detailLayout->addWidget(panels);
    detailLayout->addWidget(
        pieces::text(QStringLiteral("Zum Zuklappen erneut auf den Archiv-Schaden klicken"),
                     pieces::font(12), tertiary()),
        0, Qt::AlignRight);
    layout->addWidget(detail);
    layout->addWidget(pieces::horizontalLine());

    const QString status = document.aiAnalysisStatus.value_or(QString());
    // An absent status is tested first, as it means there is no analysis at all; a status other
    // than "completed" means one that has not finished. Only the help text depends on this, and
    // the workshop order can be opened in each of the three cases.
    const QString help =
        !document.aiAnalysisStatus
            ? QStringLiteral("Werkstattauftrag vorbereiten (KI noch nicht ausgewertet)")
        : status == QLatin1String("completed")
            ? QStringLiteral("Werkstattauftrag vorbereiten")
            : QStringLiteral("Werkstattauftrag vorbereiten (KI noch nicht abgeschlossen)");
    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(
        row({pieces::cardAction(QStringLiteral("Als erledigt markieren"),
                                QStringLiteral("checkmark.circle.fill"), false,
                                QStringLiteral("Bearbeitung im Archiv schließen (rein lokal)"),
                                [self] {
                                  // Here the button closes the detail through the model and does
                                  // not call markAsDone as it does on a report. Its help text
                                  // tells the user that this is purely local.
                                  if (self) self->closeArchiveDetail();
                                }),
             spacer,
             pieces::cardAction(QStringLiteral("Werkstattauftrag"), QStringLiteral("arrow.right"),
                                true, help,
                                [self, captured] {
                                  // Hands the document to the model, which is asked to open it as
                                  // if it were a report, so that the same workshop page can serve
                                  // both.
                                  if (self) self->openArchiveDocumentAsReport(captured);
                                })},
            12));
  }
  return card;
}

// Builds the workshop order in one of two forms. Without a workshop it offers only the way to
// assign one; with a workshop it shows the recipient, the editable message and the send button.
// The text goes from the model into the editor, and each edit goes back to the model, so sending
// needs no access to the editor. An error and an unsent mail are added below either form.
QWidget *workshopOrderPanel(DamageManagementModel &model, const DamageManagementItem &damage,
                            const DamageCardActions &actions) {
  QPointer<DamageManagementModel> self(&model);
  auto *panel = new QWidget;
  auto *layout = pieces::column(panel, 16);
  auto *head = new QWidget;
  auto *headLayout = pieces::column(head, 4);
  headLayout->addWidget(
      pieces::text(damage.vehicleName, pieces::font(14, QFont::Medium), primary()));
  // The fallback is not empty, so the result cannot be null and may go straight into the layout,
  // without the null test that row() makes.
  headLayout->addWidget(plateOrText(damage.licensePlate, QStringLiteral("Ohne Kennzeichen")), 0,
                        Qt::AlignLeft);
  headLayout->addWidget(
      pieces::text(QStringLiteral("Schaden zur Prüfung an die Werkstatt übermitteln"),
                   pieces::font(12), secondary()));
  layout->addWidget(head);
  layout->addWidget(pieces::horizontalLine());

  const auto workshop = model.selectedWorkshop();
  if (!workshop) {
    auto *notice = new QWidget;
    auto *noticeLayout = pieces::column(notice, 4);
    noticeLayout->addWidget(pieces::label(QStringLiteral("exclamationmark.triangle.fill"),
                                          QStringLiteral("Keine Werkstatt zugeordnet"),
                                          pieces::font(14, QFont::Medium),
                                          AppTheme::Colors::orange()));
    noticeLayout->addWidget(
        pieces::text(QStringLiteral("Dem Fahrzeug ist keine vorhandene Werkstatt zugeordnet."),
                     pieces::font(11), secondary()));
    auto *assign =
        new TelmokarButton(QStringLiteral("Werkstatt zuweisen"), QStringLiteral("building.2.fill"),
                           TelmokarButton::Kind::primary, [actions] {
                             if (actions.openWorkshopAssignment) actions.openWorkshopAssignment();
                           });
    assign->setAccessibleName(QStringLiteral("Werkstatt zuweisen"));
    assign->setToolTip(QStringLiteral("Werkstatt für %1 auswählen").arg(damage.vehicleName));
    // Assigning needs a vehicle to assign to, so the button stays disabled while the model has
    // none selected.
    assign->setEnabled(model.selectedVehicle().has_value());
    auto *noticeRow = row({notice}, 12);
    // The stretch goes in before the button, which pushes the button to the right edge. Added the
    // other way round, it would leave the button next to the notice.
    static_cast<QHBoxLayout *>(noticeRow->layout())->addStretch(1);
    static_cast<QHBoxLayout *>(noticeRow->layout())->addWidget(assign);
    layout->addWidget(noticeRow);
  } else {
    // The address decides several things below: the text shown, the button to complete it, the
    // warning in the footer and whether the mail can be sent.
    const auto email = damagepage::workshopEmail(workshop);
    auto *recipient = new QWidget;
    auto *recipientLayout = pieces::column(recipient, 8);
    recipientLayout->addWidget(
        pieces::text(workshop->name, pieces::font(14, QFont::Medium), primary()));
    // An absent contact and a blank one end up the same, so both show "Nicht hinterlegt".
    const QString contact =
        workshop->contactPerson ? workshop->contactPerson->trimmed() : QString();
    recipientLayout->addWidget(
        pieces::text(contact.isEmpty() ? QStringLiteral("Nicht hinterlegt") : contact,
                     pieces::font(12), secondary()));
    auto *address = new QLabel(email.value_or(QStringLiteral("Nicht hinterlegt")));
    address->setFont(pieces::font(12));
    // Lets the user mark the address with the mouse and copy it.
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    address->setStyleSheet(QStringLiteral("color: %1;").arg(secondary().name()));
    recipientLayout->addWidget(address);
    if (!email) {
      // Only the id is copied, because the handler runs long after this local workshop value has
      // gone out of scope.
      const qint64 workshopID = workshop->id;
      auto *complete =
          new TelmokarButton(QStringLiteral("E-Mail ergänzen"), QStringLiteral("pencil"),
                             TelmokarButton::Kind::secondary, [actions, workshopID] {
                               if (actions.editWorkshop) actions.editWorkshop(workshopID);
                             });
      complete->setAccessibleName(QStringLiteral("E-Mail ergänzen"));
      recipientLayout->addWidget(complete, 0, Qt::AlignLeft);
    }
    layout->addWidget(recipient);
    layout->addWidget(pieces::horizontalLine());

    auto *message = new QWidget;
    auto *messageLayout = pieces::column(message, 8);
    messageLayout->addWidget(
        row({pieces::text(QStringLiteral("NACHRICHT AN DIE WERKSTATT"),
                          pieces::font(11, QFont::DemiBold), secondary()),
             new QWidget,
             pieces::text(QStringLiteral("vor Versand bearbeitbar"), pieces::font(12), tertiary())},
            8));
    auto *editor = new QTextEdit;
    editor->setAccessibleName(QStringLiteral("Nachricht an die Werkstatt"));
    // The model receives plain text only, so pasted formatting is refused from the start.
    // Otherwise the user would see a layout that is lost in the mail.
    editor->setAcceptRichText(false);
    editor->setPlainText(model.workshopMessage());
    editor->setFont(pieces::font(13));
    editor->setMinimumHeight(220);
    editor->setMaximumHeight(320);
    // Connected only after the text was filled in, so building the panel does not write the
    // message back into the model. From here on each change is passed on at once, and an edit is
    // not lost when the panel is built again.
    QObject::connect(editor, &QTextEdit::textChanged, editor, [self, editor] {
      if (self) self->setWorkshopMessage(editor->toPlainText());
    });
    // The page gets the editor once it is filled and connected, so a change the page makes to the
    // text also reaches the model. The editor belongs to the panel and is deleted with it, so a
    // pointer kept by the page must not outlive the panel.
    if (actions.editorCreated) actions.editorCreated(editor);
    messageLayout->addWidget(editor);
    layout->addWidget(message);

    auto *notes = new QWidget;
    auto *notesLayout = pieces::column(notes, 4);
    if (damage.photoPath)
      notesLayout->addWidget(pieces::label(QStringLiteral("photo.fill"),
                                           QStringLiteral("Schadenfoto wird angehängt"),
                                           pieces::font(11), secondary()));
    if (!email)
      notesLayout->addWidget(pieces::label(QStringLiteral("exclamationmark.triangle.fill"),
                                           QStringLiteral("E-Mail-Adresse fehlt"), pieces::font(11),
                                           AppTheme::Colors::orange()));
    // While the mail is being prepared, the button changes its text, loses its symbol and gets a
    // spinner beside it.
    auto *send = new TelmokarButton(
        model.isPreparingWorkshopMail() ? QStringLiteral("Wird vorbereitet …")
                                        : QStringLiteral("Werkstatt-Mail öffnen"),
        model.isPreparingWorkshopMail() ? std::nullopt
                                        : std::optional(QStringLiteral("paperplane.fill")),
        TelmokarButton::Kind::primary, [self] {
          if (self) self->sendWorkshopMail();
        });
    // The accessible name stays the same while the visible text changes, so the button can be
    // found under one name in both states.
    send->setAccessibleName(QStringLiteral("Werkstatt-Mail öffnen"));
    // Both conditions must hold: there is an address, and no preparation is running. The second
    // one keeps another click from starting the mail twice.
    send->setEnabled(email.has_value() && !model.isPreparingWorkshopMail());
    auto *footer = row({notes}, 12);
    // The order of the calls is the order on screen: notes on the left, then the free space, then
    // the spinner if there is one, and the send button last.
    static_cast<QHBoxLayout *>(footer->layout())->addStretch(1);
    if (model.isPreparingWorkshopMail())
      static_cast<QHBoxLayout *>(footer->layout())->addWidget(new ActivitySpinner(14));
    static_cast<QHBoxLayout *>(footer->layout())->addWidget(send);
    layout->addWidget(footer);
  }
  // Placed after both forms, so an error stays visible even if the workshop is no longer set.
  if (model.workshopMailError()) {
    layout->addWidget(pieces::horizontalLine());
    layout->addWidget(pieces::label(QStringLiteral("exclamationmark.circle.fill"),
                                    *model.workshopMailError(), pieces::font(11),
                                    AppTheme::Colors::red()));
  }
  // A mail that was prepared but not sent is shown as text with a copy button, so the user can
  // still take it over by hand.
  if (const auto &unsent = model.unsentWorkshopMail()) {
    auto *prepared =
        new CopyableText(mailDraftText(*unsent), QStringLiteral("Vorbereitete Werkstatt-Mail"),
                         QStringLiteral("Text kopieren"), true);
    prepared->textView()->setObjectName(QStringLiteral("unsentWorkshopMail"));
    layout->addWidget(prepared);
  }
  return panel;
}

} // namespace

// Builds the card with all reports, or one of three replacements for the list. The order of the
// tests matters: loading and failure take over the card only while the store holds no reports, so
// a reload or a failed refresh leaves the reports already loaded on screen. "Keine Schäden" comes
// last, when neither of the two applies and the page has nothing to list.
QWidget *reportCard(DamageManagementModel &model, const DamageCardActions &actions) {
  // The list is held in a local value for the whole build. The rows refer to its elements only
  // while they are being built and copy what their handlers need.
  const auto reports = model.pageDamages();
  QPointer<DamageManagementModel> self(&model);
  // No count before the list has answered: a failed load is not "0 Meldungen".
  const QString countText = model.store().hasLoaded() ? damagepage::reportCountText(reports.size())
                            : model.store().isLoading() ? QStringLiteral("Wird geladen …")
                                                        : QStringLiteral("– Meldungen");
  // The count and the refresh button sit in the head of the card, so they are there in each of the
  // four states of the body.
  auto *trailing =
      row({consoleHeadMeta(countText),
           pieces::iconButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Aktualisieren"),
                              [self] {
                                if (self) self->store().loadDamages();
                              })},
          8);
  auto *body = new QWidget;
  auto *layout = pieces::column(body, 12, QMargins(16, 16, 16, 16));
  if (model.store().isLoading() && model.store().damages().isEmpty()) {
    auto *loading = row(
        {new ActivitySpinner(16), pieces::text(QStringLiteral("Schadenmeldungen werden geladen …"),
                                               pieces::font(13), secondary())},
        8);
    layout->addWidget(loading, 0, Qt::AlignCenter);
  } else if (model.store().errorMessage() && model.store().damages().isEmpty()) {
    layout->addWidget(new TelmokarEmptyState(QStringLiteral("Schäden konnten nicht geladen werden"),
                                             *model.store().errorMessage(),
                                             QStringLiteral("exclamationmark.triangle.fill")));
  } else if (!reports.isEmpty()) {
    for (const DamageManagementItem &damage : reports)
      layout->addWidget(reportRow(model, damage, actions));
  } else {
    layout->addWidget(new TelmokarEmptyState(
        QStringLiteral("Keine Schäden"), QStringLiteral("Es liegen keine Schadenmeldungen vor."),
        QStringLiteral("checkmark.circle.fill")));
  }
  return cardSurface(new ConsoleCard(QStringLiteral("SCHADENMELDUNGEN"), trailing, body));
}

// The documents come from the caller and not from the model, so the count in the head and the rows
// are sure to describe the same list. There is no text for an empty list: the body then has no
// rows.
QWidget *archiveCard(DamageManagementModel &model, const QList<UnifiedDocument> &documents,
                     const DamageCardActions &actions) {
  QPointer<DamageManagementModel> self(&model);
  QWidget *refresh =
      pieces::iconButton(QStringLiteral("arrow.clockwise"),
                         QStringLiteral("Archivierte Schadensdokumente aktualisieren"), [self] {
                           if (self) self->loadArchiveDamages();
                         });
  // Disabled while a load is running, so that clicks do not start another one. The state is read
  // once, so the button is enabled again only when the card is rebuilt.
  refresh->setEnabled(!model.isLoadingArchiveDamages());
  auto *trailing =
      row({consoleHeadMeta(damagepage::documentCountText(documents.size())), refresh}, 8);
  auto *body = new QWidget;
  auto *layout = pieces::column(body, 12, QMargins(16, 16, 16, 16));
  for (const UnifiedDocument &document : documents)
    layout->addWidget(archiveRow(model, document, actions));
  // An error text of nothing but white space counts as no error, which avoids an empty banner.
  if (model.archiveMailError() && !model.archiveMailError()->trimmed().isEmpty()) {
    QWidget *banner =
        pieces::banner(QStringLiteral("exclamationmark.circle.fill"), *model.archiveMailError(),
                       pieces::font(12), AppTheme::Colors::orange());
    banner->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(banner);
  }
  return cardSurface(
      new ConsoleCard(QStringLiteral("ARCHIVIERTE SCHADENSDOKUMENTE"), trailing, body));
}

// Builds the page of a single damage: the way back, the workshop order and, below it, the photo
// with the analysis. It serves a report as well as an archived document opened as one, because
// largePhoto picks the fitting photo source.
QWidget *fullPage(DamageManagementModel &model, const DamageManagementItem &damage,
                  const DamageCardActions &actions) {
  QPointer<DamageManagementModel> self(&model);
  auto *page = new QWidget;
  auto *layout = pieces::column(page, 18, QMargins(24, 18, 24, 18));
  auto *back = new TelmokarTextAction(QStringLiteral("‹ Zur Schadenübersicht"), false,
                                      TelmokarTextAction::Tone::secondary, std::nullopt, [self] {
                                        if (self) self->backToList();
                                      });
  back->setAccessibleName(QStringLiteral("Zur Schadenübersicht"));
  // The stretch at the end keeps the link at its own width on the left instead of spreading it
  // over the page.
  layout->addWidget(row({back}, 0, true));

  // The badge says "Bereit" as soon as a workshop is selected, and it does not look at the mail
  // address. The send button in the panel below has its own, stricter test.
  QWidget *ready =
      model.selectedWorkshop()
          ? new TelmokarStatusBadge(QStringLiteral("Bereit"), TelmokarStatus::completed, false)
          : nullptr;
  auto *order = new QWidget;
  auto *orderLayout = pieces::column(order, 16, QMargins(16, 16, 16, 16));
  orderLayout->addWidget(workshopOrderPanel(model, damage, actions));
  layout->addWidget(cardSurface(new ConsoleCard(QStringLiteral("WERKSTATTAUFTRAG"), ready, order)));

  // Taken once and used for both the analysis column and the badge in the card's head, so the two
  // cannot disagree.
  const auto values = pieces::AnalysisValues::of(damage);
  auto *analysis = new QWidget;
  auto *analysisLayout = rowLayout(analysis, 20, {16, 16, 16, 16});
  auto *photo = new QWidget;
  auto *photoLayout = pieces::column(photo, 10);
  photoLayout->addWidget(
      pieces::text(QStringLiteral("Schadenfoto"), pieces::font(14, QFont::Medium), primary()));
  photoLayout->addWidget(largePhoto(model, damage, QSize(280, 190)));
  photoLayout->addStretch(1);
  // Aligned to the top, so the shorter of the two columns is not centred against the taller one.
  analysisLayout->addWidget(photo, 0, Qt::AlignTop);
  QWidget *analysisColumn = pieces::fullPageAnalysis(values);
  analysisColumn->setMinimumWidth(260);
  // The stretch of 1 gives the remaining width to the analysis, while the photo keeps its size.
  analysisLayout->addWidget(analysisColumn, 1, Qt::AlignTop);
  layout->addWidget(
      cardSurface(new ConsoleCard(QStringLiteral("SCHADENANALYSE UND KOSTENSCHÄTZUNG"),
                                  pieces::analysisCompletedBadge(values), analysis)));
  return page;
}

} // namespace damagecards
