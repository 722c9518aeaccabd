/*
 * Runs the photo card of the driver dialog: choosing a file, preparing and uploading it, and
 * removing a photo. pickPhoto() leads to prepareAndUpload(), and the confirmed removal to
 * removePhoto(); both mark the card busy and start a coroutine tied to the shared photo store
 * instead of the sheet. The coroutines update the store first, then report to the sheet through
 * callbacks holding a QPointer, and last tell the page. All visible state is drawn by
 * refreshPhotoCard() from the photo members, so a changed member shows only after a refresh.
 */
#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/console.h"
#include "designkit/designtext.h"
#include "dovid/drivers/driveravatarview.h"
#include "dovid/drivers/driverphotoapi.h"
#include "dovid/drivers/driverphotostore.h"
#include "dovid/drivers/driversheetparts.h"
#include "dovid/drivers/driversheets.h"
#include "platform/networkaccess.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

using namespace driversheetparts;

// Creates the widgets without state-dependent texts and lets the closing refreshPhotoCard() fill
// them in. That call also reaches the title bar's avatar, which must already exist.
QWidget *EditDriverSheet::buildPhotoCard() {
  auto *content = new QWidget;
  auto *cardColumn = columnLayout(content, 8, {16, 12, 16, 12});
  auto *row = new QHBoxLayout;
  row->setSpacing(12);
  m_photoAvatar =
      new DriverAvatarView(m_driver.id, m_hasPhoto, m_driver.firstName, m_driver.lastName, 56);
  row->addWidget(m_photoAvatar);
  m_photoState =
      new DesignText(QString(), AppTheme::systemFont(13), AppTheme::Colors::textPrimary());
  m_photoState->setLineLimit(0);
  row->addWidget(m_photoState, 1);
  row->addSpacing(12);
  m_photoSpinner = new ActivitySpinner(14);
  m_photoSpinner->hide();
  row->addWidget(m_photoSpinner);
  // The button actions hold the sheet weakly and do nothing once it is gone.
  QPointer<EditDriverSheet> self(this);
  m_removePhoto = new TelmokarButton(
      QStringLiteral("Entfernen …"), QStringLiteral("trash"), TelmokarButton::Kind::destructive,
      [self] {
        if (!self) return;
        auto *box = new QMessageBox(self);
        const QString title = QStringLiteral("Foto von ") + self->m_driver.firstName +
                              QLatin1Char(' ') + self->m_driver.lastName +
                              QStringLiteral(" entfernen?");
        box->setWindowTitle(title);
        box->setText(title);
        box->setInformativeText(QStringLiteral("Danach werden wieder die Initialen angezeigt."));
        QPushButton *remove =
            box->addButton(QStringLiteral("Foto entfernen"), QMessageBox::DestructiveRole);
        remove->setAccessibleName(QStringLiteral("Foto entfernen"));
        QPushButton *cancel = box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
        cancel->setAccessibleName(QStringLiteral("Abbrechen"));
        // Return then cancels, so a photo is not deleted by a reflex key press.
        box->setDefaultButton(cancel);
        box->setWindowModality(Qt::WindowModal);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // open() returns at once and does not wait for an answer, so the removal hangs on this
        // button's click. Cancelling or closing the box simply does nothing.
        connect(remove, &QPushButton::clicked, self, [self] {
          if (self) self->removePhoto();
        });
        box->open();
      });
  row->addWidget(m_removePhoto);
  m_uploadPhoto = new TelmokarButton(QStringLiteral("Foto hochladen …"), QStringLiteral("photo"),
                                     TelmokarButton::Kind::secondary, [self] {
                                       if (self) self->pickPhoto();
                                     });
  row->addWidget(m_uploadPhoto);
  cardColumn->addLayout(row);
  m_photoErrorLine = makeErrorLine(&m_photoErrorText, 12);
  cardColumn->addWidget(m_photoErrorLine);
  auto *hint = new DesignText(QStringLiteral("JPEG, PNG oder HEIC. Das Foto wird quadratisch "
                                             "zugeschnitten. Nur Inhaber und Administratoren "
                                             "können Fotos ändern."),
                              AppTheme::systemFont(12), AppTheme::Colors::textSecondary());
  hint->setLineLimit(0);
  cardColumn->addWidget(hint);
  refreshPhotoCard();
  return new ConsoleCard(QStringLiteral("FOTO"), nullptr, content);
}

// Preparation takes precedence over the photo state. Once the upload itself runs, the text is back
// to the present photo state and only the spinner shows the work.
QString EditDriverSheet::photoStateText() const {
  if (m_preparingPhoto) return QStringLiteral("Foto wird vorbereitet …");
  return m_hasPhoto ? QStringLiteral("Profilbild vorhanden")
                    : QStringLiteral("Kein Profilbild – Initialen werden angezeigt");
}

// Safe to repeat at any time, since it derives every widget from the members and changes none of
// them.
void EditDriverSheet::refreshPhotoCard() {
  m_photoState->setText(photoStateText());
  m_removePhoto->setVisible(m_hasPhoto);
  const QString upload =
      m_hasPhoto ? QStringLiteral("Foto ersetzen …") : QStringLiteral("Foto hochladen …");
  m_uploadPhoto->setText(upload);
  m_uploadPhoto->setAccessibleName(upload);
  m_removePhoto->setAccessibleName(QStringLiteral("Foto entfernen …"));
  // m_photoDenied is not reset anywhere in the sheet, so after a refusal both buttons stay off
  // until it is opened anew.
  const bool enabled = !m_photoBusy && !m_photoDenied;
  m_uploadPhoto->setEnabled(enabled);
  m_removePhoto->setEnabled(enabled);
  m_photoSpinner->setVisible(m_photoBusy);
  m_photoErrorText->setText(m_photoErrorMessage.value_or(QString()));
  // The reason appears only together with a message, so an old reason cannot linger in the
  // tooltip.
  m_photoErrorText->setToolTip(m_photoErrorMessage ? m_photoErrorReason : QString());
  m_photoErrorText->setAccessibleDescription(m_photoErrorText->toolTip());
  m_photoErrorLine->setVisible(m_photoErrorMessage.has_value());
  m_titleAvatar->setHasPhoto(m_hasPhoto);
  m_photoAvatar->setHasPhoto(m_hasPhoto);
}

void EditDriverSheet::setPhotoBusy(bool busy) {
  m_photoBusy = busy;
  refreshPhotoCard();
}

void EditDriverSheet::showPhotoError(const DriverPhotoError &error) {
  // A forbidden answer concerns the user's rights and not this one picture, so it blocks further
  // uploads and removals; other errors leave a retry open.
  if (error.kind == DriverPhotoError::Kind::forbidden) m_photoDenied = true;
  m_photoErrorMessage = error.text;
  m_photoErrorReason = error.reason;
  refreshPhotoCard();
}

void EditDriverSheet::photoChanged(bool hasPhoto) {
  m_hasPhoto = hasPhoto;
  refreshPhotoCard();
}

namespace {

// Upload and removal run on the photo store's lifetime, not the sheet's: closing the sheet
// lets them finish, and only the store and the owner's callback hear of it.
QCoro::Task<> runUpload(qint64 id, PreparedDriverPhoto photo, std::function<void()> onPhotoChanged,
                        std::function<void(const DriverPhotoChange &)> onEnded) {
  DriverPhotoStore &store = DriverPhotoStore::shared();
  // The store may be destroyed during the await. The reference above must not be used afterwards
  // until this guard has been checked.
  QPointer<DriverPhotoStore> guard(&store);
  const DriverPhotoChange change =
      co_await DriverPhotoAPI::uploadPhoto(platform::sharedNetworkAccess(), id, photo.jpeg, &store);
  // Ends without any callback: with the store gone there is nothing left to update.
  if (!guard || change.ownerGone) co_return;
  // The store gets the new picture before anyone is told, so a listener that redraws finds it
  // there. On an error the store stays untouched and only `onEnded` runs.
  if (!change.error) {
    store.removeFailed(id);
    store.setImage(id, photo.preview);
    store.setDirectoryPhotoFlag(true, id);
  }
  onEnded(change);
  if (!change.error && onPhotoChanged) onPhotoChanged();
}

// The chosen file read and prepared, then uploaded, on the photo store's lifetime as well: a
// sheet closed while its chosen photo is prepared still has it go up. `onPrepared` hears the
// end of the preparation, with the failure that ended it.
QCoro::Task<> runPreparedUpload(qint64 id, QString path, std::function<void()> onPhotoChanged,
                                std::function<void(const DriverPhotoError *)> onPrepared,
                                std::function<void(const DriverPhotoChange &)> onEnded) {
  DriverPhotoStore &store = DriverPhotoStore::shared();
  QPointer<DriverPhotoStore> guard(&store);
  auto load = loadDriverPhotoFile(std::move(path), &store);
  const std::optional<DriverPhotoFileResult> chosen = co_await std::move(load);
  // An empty result ends the run silently; neither callback hears of it.
  if (!guard || !chosen) co_return;
  // Points into `chosen`, so the receiver may use the error only during the call. Null means the
  // preparation succeeded.
  const auto *error = std::get_if<DriverPhotoError>(&*chosen);
  onPrepared(error);
  // `onEnded` is not called on this path, so `onPrepared` has to end the busy state itself.
  if (error) co_return;
  auto upload = runUpload(id, std::get<PreparedDriverPhoto>(*chosen), std::move(onPhotoChanged),
                          std::move(onEnded));
  co_await std::move(upload);
}

// Counterpart of runUpload(): on success the store drops the picture and its flag before the
// callbacks run; on an error the picture stays.
QCoro::Task<> runRemoval(qint64 id, std::function<void()> onPhotoChanged,
                         std::function<void(const DriverPhotoChange &)> onEnded) {
  DriverPhotoStore &store = DriverPhotoStore::shared();
  QPointer<DriverPhotoStore> guard(&store);
  const DriverPhotoChange change =
      co_await DriverPhotoAPI::deletePhoto(platform::sharedNetworkAccess(), id, &store);
  if (!guard || change.ownerGone) co_return;
  if (!change.error) {
    store.removeImage(id);
    store.setDirectoryPhotoFlag(false, id);
  }
  onEnded(change);
  if (!change.error && onPhotoChanged) onPhotoChanged();
}

} // namespace

void EditDriverSheet::pickPhoto() {
  if (m_photoBusy || m_photoDenied) return;
  // The previous error goes before the panel opens, and stays gone even if the user cancels.
  m_photoErrorMessage.reset();
  m_photoErrorReason.clear();
  refreshPhotoCard();
  if (!m_chooser) return;
  QPointer<EditDriverSheet> self(this);
  // A copy: the sheet, and its chooser with it, may be destroyed while the panel is open.
  const PhotoChooser choose = m_chooser;
  const std::optional<QString> path = choose(this);
  // The sheet is checked before any member is used again; an empty path means nothing was chosen.
  if (!self || !path) return;
  prepareAndUpload(*path);
}

void EditDriverSheet::prepareAndUpload(const QString &path) {
  QPointer<EditDriverSheet> self(this);
  // Set before setPhotoBusy(), whose refresh draws the text, and before the coroutine, which
  // starts running within the call below.
  m_preparingPhoto = true;
  setPhotoBusy(true);
  runPreparedUpload(
      m_driver.id, path, m_callbacks.onPhotoChanged,
      [self](const DriverPhotoError *error) {
        if (!self) return;
        self->m_preparingPhoto = false;
        if (!error) {
          // Prepared, but not finished: m_photoBusy stays true through the upload, and only the
          // text changes.
          self->refreshPhotoCard();
          return;
        }
        // Set directly because showPhotoError() refreshes the card anyway.
        self->m_photoBusy = false;
        self->showPhotoError(*error);
      },
      [self](const DriverPhotoChange &change) {
        if (!self) return;
        if (change.error)
          self->showPhotoError(*change.error);
        else
          self->m_hasPhoto = true;
        // Comes last so that its refresh draws the new photo flag or the error together with the
        // re-enabled buttons.
        self->setPhotoBusy(false);
      });
}

// Runs after the confirmation. m_hasPhoto turns false only when the removal has succeeded, so
// until then, and after an error, the card keeps showing the photo.
void EditDriverSheet::removePhoto() {
  QPointer<EditDriverSheet> self(this);
  m_photoErrorMessage.reset();
  m_photoErrorReason.clear();
  setPhotoBusy(true);
  runRemoval(m_driver.id, m_callbacks.onPhotoChanged, [self](const DriverPhotoChange &change) {
    if (!self) return;
    if (change.error)
      self->showPhotoError(*change.error);
    else
      self->m_hasPhoto = false;
    self->setPhotoBusy(false);
  });
}
