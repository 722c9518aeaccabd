/*
 * Builds the sheet for editing a vehicle and its photo, and runs the save through callbacks. On
 * first show it checks the service for a stored photo and loads the workshops. Choosing or
 * removing a photo changes a few shared fields, from which refreshPhoto() picks the preview and
 * photoAction() derives what a save sends. Waiting work is written as coroutines, so the code
 * after a co_await has to reckon with a closed sheet. save() hands copies of the callbacks to
 * runEditSave(), which stores the data first and sends the photo only once that succeeded.
 */
#include "dovid/vehicleedit/editvehicleview.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/cards.h"
#include "designkit/designtext.h"
#include "designkit/licenseplate.h"
#include "designkit/symbols.h"
#include "designkit/toast.h"
#include "dovid/common/authenticatedvehicleimage.h"
#include "dovid/common/photoreading.h"
#include "dovid/vehicleedit/formparts.h"
#include "dovid/vehicleedit/sheetparts.h"
#include "dovid/vehicleedit/vehicleform.h"
#include "dovid/vehicleedit/vehiclesheetframe.h"
#include "dovid/workshops/workshopstore.h"
#include "platform/authenticatedfiles.h"
#include "platform/imaging/picturereader.h"
#include "platform/shownpicture.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <utility>

namespace {

constexpr int kPreviewWidth = 150;
constexpr int kPreviewHeight = 105;
constexpr double kPreviewRadius = 14;

const QString kSaveFailed = QStringLiteral("Die Änderungen konnten nicht gespeichert werden.");
const QString kPhotoFailed = QStringLiteral(
    "Die Fahrzeugdaten wurden gespeichert, aber das Bild konnte nicht übertragen werden.");

// The tile of a removed photo.
class PhotoPlaceholderTile : public QWidget {
public:
  PhotoPlaceholderTile() { setFixedSize(kPreviewWidth, kPreviewHeight); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor blue = AppTheme::Colors::blue().color();
    QColor fill = blue, outline = blue;
    fill.setAlphaF(0.10);
    outline.setAlphaF(0.22);
    // A 1 px pen straddles its path, so the half-pixel inset keeps the whole outline inside the
    // widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(fill);
    painter.setPen(QPen(outline, 1));
    painter.drawRoundedRect(frame, kPreviewRadius, kPreviewRadius);
    const QPixmap symbol =
        Symbols::pixmap(QStringLiteral("car.side.fill"), blue, 34, devicePixelRatioF());
    // The target is in logical units and the source in the pixmap's own pixels, so a pixmap made
    // for a denser screen still covers 34 × 34.
    painter.drawPixmap(QRectF((width() - 34) / 2.0, (height() - 34) / 2.0, 34, 34), symbol,
                       QRectF(symbol.rect()));
  }
};

} // namespace

// A photo scaled to fill the preview frame, cut to its rounded corners.
class VehiclePhotoPreview : public QWidget {
public:
  VehiclePhotoPreview() { setFixedSize(kPreviewWidth, kPreviewHeight); }
  void setImage(const QImage &image) {
    m_image = image;
    update();
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(frame, kPreviewRadius, kPreviewRadius);
    if (!m_image.isNull()) {
      painter.save();
      painter.setClipPath(clip);
      // The picture covers the frame and its overhang is cut evenly on both sides. A 1500 × 1000
      // picture becomes 157.5 × 105 and is drawn from x = −3.75.
      const QSizeF scaled = QSizeF(m_image.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
      painter.drawImage(QRectF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2,
                               scaled.width(), scaled.height()),
                        m_image);
      // This drops the clip, which would cut away the outer half of the outline drawn next.
      painter.restore();
    }
    QColor outline = AppTheme::Colors::textSecondary().color();
    outline.setAlphaF(0.22);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(clip);
  }

private:
  QImage m_image;
};

// The save outlives the sheet: the callback copies live in this frame, and the sheet is
// touched only while it still exists. Its replies belong to the page's store, never to the
// sheet, so the sheet is gone entirely before a late answer resumes this.
QCoro::Task<> runEditSave(QPointer<EditVehicleView> sheet, EditVehicleView::SaveCallback onSave,
                          EditVehicleView::UploadImageCallback onUploadImage,
                          EditVehicleView::DeleteImageCallback onDeleteImage,
                          VehicleUpdateDraft draft, EditVehicleView::PhotoAction pressed) {
  // Looked up before the first wait, because the toast is still posted when the sheet has gone by
  // the time the save succeeds.
  const QPointer<QWidget> toastWindow = appToastWindow(sheet);
  const bool saved = co_await onSave(std::move(draft));
  // Without stored data the photo change is not sent either. The sheet, if still there, stays open
  // with the message.
  if (!saved) {
    if (!sheet) co_return;
    sheet->m_frame->setSaving(false);
    sheet->m_frame->setErrorMessage(kSaveFailed);
    co_return;
  }
  // The photo as the sheet holds it now; the one of the moment "save" was pressed when the
  // sheet has been closed meanwhile.
  const EditVehicleView::PhotoAction action = sheet ? sheet->photoAction() : pressed;
  // With neither an upload nor a removal to send this stays true, and the save counts as complete.
  bool photoDone = true;
  if (action.upload)
    photoDone = co_await onUploadImage(*action.upload);
  else if (action.remove)
    photoDone = co_await onDeleteImage();
  if (photoDone)
    postAppToast(toastWindow, QStringLiteral("Fahrzeugänderungen gespeichert"),
                 AppToastStyle::success);
  if (!sheet) co_return;
  sheet->m_frame->setSaving(false);
  // After a failed photo the sheet stays open and its photo fields are unchanged, so the next save
  // sends the data and the photo again.
  if (photoDone)
    sheet->accept();
  else
    sheet->m_frame->setErrorMessage(kPhotoFailed);
}

// Builds the widgets only; the photo check and the workshop load wait for the first showEvent().
EditVehicleView::EditVehicleView(Vehicle vehicle, SaveCallback onSave,
                                 UploadImageCallback onUploadImage,
                                 DeleteImageCallback onDeleteImage, QWidget *parent,
                                 QNetworkAccessManager &network)
    : QDialog(parent), m_vehicle(std::move(vehicle)), m_onSave(std::move(onSave)),
      m_onUploadImage(std::move(onUploadImage)), m_onDeleteImage(std::move(onDeleteImage)),
      m_network(network), m_chooser(chooseVehiclePhotoPath) {
  setWindowTitle(QStringLiteral("Fahrzeug bearbeiten"));
  setWindowModality(Qt::WindowModal);
  // Closing deletes the sheet, which is why the coroutines watch it through a QPointer or the
  // loader's ownerGone.
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(820, 620);

  // Header: the plate stored on the service, not the one being typed.
  if (m_vehicle.licensePlate.isEmpty())
    m_headerPlate =
        new DesignText(QStringLiteral("Ohne Kennzeichen"), AppTheme::textStyle(TextStyle::body),
                       AppTheme::Colors::textSecondary());
  else
    m_headerPlate =
        new TelmokarLicensePlate(m_vehicle.licensePlate, TelmokarLicensePlate::Style::standard);
  QWidget *header = sheetHeaderRow(
      new SheetIconTile(QStringLiteral("car.side.fill")),
      sheetTitleColumn(QStringLiteral("Fahrzeug bearbeiten"), m_headerPlate, Qt::AlignLeft));

  m_form = new VehicleForm(VehicleForm::Kind::edit, VehicleFormState::seededFrom(m_vehicle));
  m_form->addCard(buildPhotoCard());
  m_frame = new VehicleSheetFrame(
      this, header, m_form,
      {QStringLiteral("Fahrzeug speichern"), QStringLiteral("externaldrive.fill.badge.checkmark"),
       QStringLiteral("Die Änderungen werden gespeichert …"), [this] { save(); }});
  // Needs the preview and both buttons from buildPhotoCard(). No picture is held yet, so it shows
  // the stored photo view.
  refreshPhoto();
}

// All three faces of the preview are created here once; refreshPhoto() later just switches between
// them.
QWidget *EditVehicleView::buildPhotoCard() {
  m_preview = new QStackedWidget;
  m_preview->setFixedSize(kPreviewWidth, kPreviewHeight);
  m_placeholderTile = new PhotoPlaceholderTile;
  m_photoView = new VehiclePhotoPreview;
  m_storedPhoto =
      new AuthenticatedVehicleImage(m_vehicle.id, kPreviewWidth, kPreviewHeight, kPreviewRadius,
                                    QStringLiteral("car.side.fill"), 34);
  m_preview->addWidget(m_placeholderTile);
  m_preview->addWidget(m_photoView);
  m_preview->addWidget(m_storedPhoto);

  m_choose =
      new TelmokarButton(QStringLiteral("Bild auswählen"), QStringLiteral("photo.on.rectangle"),
                         TelmokarButton::Kind::secondary, [this] { chooseVehicleImage(); });
  // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in a form field
  // could press this one and open the file panel.
  m_choose->setAutoDefault(false);
  m_remove = TelmokarButton::destructive(QStringLiteral("Bild entfernen"), QStringLiteral("trash"),
                                         [this] { removeVehicleImage(); });
  m_remove->setAccessibleName(QStringLiteral("Bild entfernen"));
  m_remove->setAutoDefault(false);
  auto *controls = new QWidget;
  auto *column = columnLayout(controls, 10);
  column->addWidget(m_choose, 0, Qt::AlignLeft);
  column->addWidget(m_remove, 0, Qt::AlignLeft);
  column->addWidget(formNote(
      QStringLiteral("Das Bild wird als JPEG verkleinert und mit dem NAS synchronisiert.")));

  auto *photoRow = new QWidget;
  auto *row = rowLayout(photoRow, 18);
  row->addWidget(m_preview, 0, Qt::AlignVCenter);
  row->addWidget(controls, 0, Qt::AlignVCenter);
  row->addStretch(1);

  m_imageError = warningLabel(&m_imageErrorText);
  m_imageError->hide();
  m_preparingImage = new QWidget;
  auto *preparingRow = rowLayout(m_preparingImage, 8);
  preparingRow->addWidget(new ActivitySpinner(14));
  const QString preparing = QStringLiteral("Das Bild wird vorbereitet …");
  preparingRow->addWidget(new DesignText(preparing, AppTheme::textStyle(TextStyle::callout),
                                         AppTheme::Colors::textSecondary()),
                          1);
  m_preparingImage->setAccessibleName(preparing);
  m_preparingImage->hide();
  auto *content = new QWidget;
  auto *contentColumn = columnLayout(content, 12);
  contentColumn->addWidget(photoRow);
  contentColumn->addWidget(m_preparingImage);
  contentColumn->addWidget(m_imageError);
  return new TelmokarEditorCard(QStringLiteral("Fahrzeugbild"),
                                QStringLiteral("photo.on.rectangle.fill"), content);
}

bool EditVehicleView::canSave() const {
  return m_form->state().canSave();
}

// The order matters. A removal hides whatever else is known, and JPEG bytes exist only for a photo
// chosen in the sheet, so a picture without them came from the service.
EditVehicleView::PhotoState EditVehicleView::photoState() const {
  if (m_shouldDeleteImage) return PhotoState::removed;
  if (m_selectedImageData) return PhotoState::chosen;
  if (!m_selectedImage.isNull()) return PhotoState::loaded;
  return PhotoState::none;
}

QWidget *EditVehicleView::currentPreview() const {
  return m_preview->currentWidget();
}

void EditVehicleView::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // A dialog can be shown more than once; only the first time starts the requests.
  if (std::exchange(m_started, true)) return;
  loadSheetData();
}

void EditVehicleView::loadSheetData() {
  // Both run at once; the store is the sheet's own and goes with it.
  refreshExistingVehicleImage();
  m_workshops = new WorkshopStore(m_network, this);
  // Connected before the load starts, so a change announced during that call reaches the form too.
  connect(m_workshops, &WorkshopStore::changed, this, &EditVehicleView::showWorkshops);
  m_workshops->loadWorkshops();
}

void EditVehicleView::showWorkshops() {
  // The store's order, unsorted; a failed load leaves "Keine Werkstatt" alone and the
  // recorded workshop untouched.
  QList<WorkshopChoice> choices;
  for (const Workshop &workshop : m_workshops->workshops())
    choices.append({workshop.id, workshop.name});
  m_form->setWorkshops(choices);
}

// Fetches the stored photo, reads it at preview size and takes it over only if the user has not
// chosen or removed one meanwhile.
QCoro::Task<> EditVehicleView::refreshExistingVehicleImage() {
  if (!m_selectedImage.isNull() || m_shouldDeleteImage) {
    Q_EMIT photoCheckEnded();
    co_return;
  }
  const QString path = QStringLiteral("/api/vehicles/%1/image").arg(m_vehicle.id);
  auto check = platform::AuthenticatedFileLoader::of(m_network).load(
      platform::FileKind::vehiclePhotoCheck, path, this);
  const platform::LoadedFile result = co_await std::move(check);
  // The owner is this sheet. Once it is gone no member may be touched and no signal emitted.
  if (result.ownerGone) co_return;
  // Neither case tells anything about the service, so m_servicePhoto is left alone; while it is
  // unknown, a removal is still sent.
  if (result.noKey || result.badPath) {
    m_hasExistingImage = false;
    refreshPhoto();
    Q_EMIT photoCheckEnded();
    co_return;
  }

  QImage image;
  if (result.isSuccess()) {
    // A photo that cannot be read counts as none here; the stored photo view beside says why.
    const QPointer<EditVehicleView> self(this);
    auto reading = platform::readPicture(
        {result.bytes, photoBoundsToFill(QSize(kPreviewWidth, kPreviewHeight))}, this);
    const platform::PictureResult read = co_await std::move(reading);
    const auto shown = platform::shownPicture(read);
    if (!self || !shown) co_return;
    image = shown->image;
  }
  // Only a 404 proves that there is no photo. Another failure, such as a 500, leaves it unknown.
  // This is recorded even when the user has already acted, because photoAction() needs it at save
  // time.
  m_servicePhoto = result.isSuccess()     ? ServicePhoto::present
                   : result.status == 404 ? ServicePhoto::absent
                                          : ServicePhoto::unknown;
  // A photo chosen or removed while the check ran stays what the save sends.
  if (photoState() == PhotoState::none) {
    m_selectedImage = image;
    // A picture without bytes counts as loaded, so photoAction() does not upload it back to the
    // service.
    m_selectedImageData.reset();
    m_shouldDeleteImage = false;
    m_hasExistingImage = !image.isNull();
    refreshPhoto();
  }
  Q_EMIT photoCheckEnded();
}

void EditVehicleView::chooseVehicleImage() {
  // An old message goes even if the panel is then cancelled; the photo fields stay as they were.
  setImageErrorMessage(std::nullopt);
  QPointer<EditVehicleView> self(this);
  const PhotoPathChooser choose = m_chooser; // the sheet may go while the panel is open
  const std::optional<QString> path = choose ? choose(this) : std::nullopt;
  // The page may have closed the sheet while the panel was open.
  if (!self || !path) return;
  prepareChosenImage(*path);
}

// Prepares a chosen file for preview and upload. Each run is marked by its own m_imagePreparation
// object, and deleting that object is what cancels the run.
QCoro::Task<> EditVehicleView::prepareChosenImage(QString path) {
  // A newer choice or a removal ends this one; the sheet's end ends it too.
  endImagePreparation();
  m_imagePreparation = new QObject(this);
  // The member may point to a newer run after the wait, so this run watches its own object.
  const QPointer<QObject> preparation(m_imagePreparation);
  m_preparingImage->show();
  // A save now would go without the chosen photo.
  m_frame->setHeldReason(QStringLiteral("Das Bild wird noch vorbereitet."));
  auto load = loadVehiclePhotoFile(path, m_imagePreparation);
  std::optional<VehiclePhotoFileResult> loaded = co_await std::move(load);
  // A cancelled run leaves without tidying up: the spinner and the held reason were already
  // cleared, or now belong to a newer run.
  if (!preparation || !loaded) co_return;
  endImagePreparation();
  if (const auto *refused = std::get_if<VehiclePhotoRefusal>(&*loaded)) {
    // A refused file changes only the message; a photo chosen or loaded earlier stays in place.
    setImageErrorMessage(refused->message, refused->reason);
  } else {
    auto &prepared = std::get<PreparedVehicleImage>(*loaded);
    // Picture and bytes have to change together, since refreshPhoto() shows the one and
    // photoAction() uploads the other.
    m_selectedImage = prepared.image;
    m_selectedImageData = prepared.jpeg;
    m_shouldDeleteImage = false;
    m_hasExistingImage = true;
    refreshPhoto();
  }
  Q_EMIT imagePreparationEnded();
}

// May be called with no run under way, as deleting null does nothing. The member is cleared before
// the object dies, so isPreparingImage() is already false during the deletion.
void EditVehicleView::endImagePreparation() {
  delete std::exchange(m_imagePreparation, nullptr);
  m_preparingImage->hide();
  m_frame->setHeldReason(std::nullopt);
}

void EditVehicleView::removeVehicleImage() {
  // Otherwise a file still being read would arrive later and undo the removal.
  endImagePreparation();
  m_selectedImage = QImage();
  m_selectedImageData.reset();
  m_shouldDeleteImage = true;
  m_hasExistingImage = false;
  setImageErrorMessage(std::nullopt);
  refreshPhoto();
}

// Yields at most one change. Chosen bytes give an upload, a removal gives a delete unless the
// check answered 404, and a photo merely loaded gives neither.
EditVehicleView::PhotoAction EditVehicleView::photoAction() const {
  PhotoAction action;
  if (m_selectedImageData) action.upload = m_selectedImageData;
  // A photo that was only chosen here, on a vehicle the service has no photo for, needs no
  // removal there: a DELETE would fail and report the saved data as half saved.
  else if (m_shouldDeleteImage)
    action.remove = m_servicePhoto != ServicePhoto::absent;
  return action;
}

void EditVehicleView::save() {
  // save() is public and so checks for itself. A second call during a running save would send
  // everything twice, and one during preparation would miss the new photo.
  if (isSaving() || !canSave() || isPreparingImage()) return;
  m_frame->setErrorMessage(std::nullopt);
  m_frame->setSaving(true);
  // The returned task is dropped on purpose: a QCoro task starts at once and keeps running without
  // its handle. The draft and the photo action are taken now, as the sheet may be gone later.
  runEditSave(QPointer<EditVehicleView>(this), m_onSave, m_onUploadImage, m_onDeleteImage,
              m_form->state().updateDraft(m_vehicle), photoAction());
}

// Has to run after each change to the photo fields, because the preview, the button title and the
// remove button are all derived from them here.
void EditVehicleView::refreshPhoto() {
  if (m_shouldDeleteImage)
    m_preview->setCurrentWidget(m_placeholderTile);
  else if (!m_selectedImage.isNull()) {
    m_photoView->setImage(m_selectedImage);
    m_preview->setCurrentWidget(m_photoView);
  } else
    m_preview->setCurrentWidget(m_storedPhoto);
  const QString chooseTitle = m_selectedImage.isNull() ? QStringLiteral("Bild auswählen")
                                                       : QStringLiteral("Anderes Bild auswählen");
  m_choose->setText(chooseTitle);
  m_choose->setAccessibleName(chooseTitle);
  // The two titles differ in length, so the layout must ask for the button's size again.
  m_choose->updateGeometry();
  // A removal clears both conditions, so it cannot be pressed twice in a row.
  m_remove->setEnabled(!m_selectedImage.isNull() || m_hasExistingImage);
}

// An empty message hides the whole line. The default reason also wipes the tooltip, so an old
// reason does not outlast its message.
void EditVehicleView::setImageErrorMessage(std::optional<QString> message, const QString &reason) {
  m_imageErrorMessage = std::move(message);
  m_imageErrorText->setText(m_imageErrorMessage.value_or(QString()));
  m_imageErrorText->setToolTip(reason);
  m_imageErrorText->setAccessibleDescription(reason);
  m_imageError->setVisible(m_imageErrorMessage.has_value());
}

QString EditVehicleView::imageErrorReason() const {
  // The reason has no member of its own; the label's tooltip is where it is kept.
  return m_imageErrorText->toolTip();
}
