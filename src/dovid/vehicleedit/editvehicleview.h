#pragma once

#include "dovid/vehicledata/vehicle.h"
#include "dovid/vehicleedit/vehicledrafts.h"
#include "dovid/vehicleedit/vehiclephoto.h"
#include "dovid/vehicleedit/vehiclesheetframe.h"
#include "platform/networkaccess.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QImage>
#include <functional>
#include <optional>

class DesignText;
class QNetworkAccessManager;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class VehicleForm;
class VehiclePhotoPreview;
class WorkshopStore;

// "Fahrzeug bearbeiten": a vehicle's master data and photo. The sheet saves nothing itself:
// `onSave` stores the VehicleUpdateDraft, then `onUploadImage` or `onDeleteImage` sends the
// photo change. Its own requests are the workshop list and the check whether the vehicle has
// a photo on the service.
class EditVehicleView : public QDialog {
  Q_OBJECT

public:
  using SaveCallback = std::function<QCoro::Task<bool>(VehicleUpdateDraft)>;
  using UploadImageCallback = std::function<QCoro::Task<bool>(QByteArray)>;
  using DeleteImageCallback = std::function<QCoro::Task<bool>()>;
  // The open panel; tests hand in their own.
  using PhotoPathChooser = std::function<std::optional<QString>(QWidget *)>;

  // What the sheet knows of the photo: nothing, loaded from the service, chosen in the sheet,
  // or removed in the sheet.
  enum class PhotoState { none, loaded, chosen, removed };

  EditVehicleView(Vehicle vehicle, SaveCallback onSave, UploadImageCallback onUploadImage,
                  DeleteImageCallback onDeleteImage, QWidget *parent = nullptr,
                  QNetworkAccessManager &network = platform::sharedNetworkAccess());

  const Vehicle &vehicle() const { return m_vehicle; }
  VehicleForm *form() const { return m_form; }
  bool canSave() const;
  bool isSaving() const { return m_frame->isSaving(); }
  std::optional<QString> errorMessage() const { return m_frame->errorMessage(); }
  std::optional<QString> imageErrorMessage() const { return m_imageErrorMessage; }
  // The picture reader's reason behind the message, in its tooltip and accessible description.
  QString imageErrorReason() const;
  PhotoState photoState() const;
  bool hasExistingVehicleImage() const { return m_hasExistingImage; }
  const QImage &selectedVehicleImage() const { return m_selectedImage; }
  std::optional<QByteArray> selectedVehicleImageData() const { return m_selectedImageData; }

  QPushButton *saveButton() const { return m_frame->saveButton(); }
  QPushButton *cancelButton() const { return m_frame->cancelButton(); }
  QPushButton *chooseImageButton() const { return m_choose; }
  QPushButton *removeImageButton() const { return m_remove; }
  QWidget *noticeCard() const { return m_frame->noticeCard(); }
  QScrollArea *formScrollArea() const { return m_frame->formScrollArea(); }
  // The preview's current face: the placeholder tile, the photo, or the stored photo view.
  QWidget *currentPreview() const;
  // The header's plate line: the plate view, or "Ohne Kennzeichen".
  QWidget *headerPlate() const { return m_headerPlate; }
  WorkshopStore *workshopStore() const { return m_workshops; }

  void setPhotoPathChooser(PhotoPathChooser chooser) { m_chooser = std::move(chooser); }
  // Opens the panel; a chosen file is then prepared while "Das Bild wird vorbereitet …" shows,
  // and "Fahrzeug speichern" is held until it is ready.
  void chooseVehicleImage();
  bool isPreparingImage() const { return m_imagePreparation != nullptr; }
  void removeVehicleImage();
  void save();

Q_SIGNALS:
  // The check for a stored photo has ended (or was not needed).
  void photoCheckEnded();
  // A chosen file was prepared, or its preparation failed with a message.
  void imagePreparationEnded();

protected:
  void showEvent(QShowEvent *event) override;

private:
  struct PhotoAction {
    std::optional<QByteArray> upload;
    bool remove = false;
  };
  friend QCoro::Task<> runEditSave(QPointer<EditVehicleView>, SaveCallback, UploadImageCallback,
                                   DeleteImageCallback, VehicleUpdateDraft, PhotoAction);

  // Runs the photo check and the workshop load side by side, once the sheet is shown.
  void loadSheetData();
  QCoro::Task<> refreshExistingVehicleImage();
  QCoro::Task<> prepareChosenImage(QString path);
  void endImagePreparation();
  QWidget *buildPhotoCard();
  void refreshPhoto();
  PhotoAction photoAction() const;
  void setImageErrorMessage(std::optional<QString> message, const QString &reason = {});
  void showWorkshops();

  Vehicle m_vehicle;
  SaveCallback m_onSave;
  UploadImageCallback m_onUploadImage;
  DeleteImageCallback m_onDeleteImage;
  QNetworkAccessManager &m_network;
  PhotoPathChooser m_chooser;

  VehicleForm *m_form = nullptr;
  WorkshopStore *m_workshops = nullptr;
  bool m_started = false;

  QImage m_selectedImage;
  std::optional<QByteArray> m_selectedImageData;
  bool m_shouldDeleteImage = false;
  bool m_hasExistingImage = false;
  // What the photo check learned of the service: a photo, none (it answered 404), or
  // nothing known (no check yet, no key, or a failed check).
  enum class ServicePhoto { unknown, present, absent };
  ServicePhoto m_servicePhoto = ServicePhoto::unknown;
  std::optional<QString> m_imageErrorMessage;
  // Owns the reading of the chosen file while it is prepared.
  QObject *m_imagePreparation = nullptr;

  QWidget *m_headerPlate = nullptr;
  QStackedWidget *m_preview = nullptr;
  QWidget *m_placeholderTile = nullptr;
  VehiclePhotoPreview *m_photoView = nullptr;
  QWidget *m_storedPhoto = nullptr;
  QPushButton *m_choose = nullptr;
  QPushButton *m_remove = nullptr;
  QWidget *m_preparingImage = nullptr;
  QWidget *m_imageError = nullptr;
  DesignText *m_imageErrorText = nullptr;
  VehicleSheetFrame *m_frame = nullptr;
};
