#pragma once

#include "dovid/tripdata/trip.h"
#include "dovid/trips/finishtripform.h"

#include <QDialog>
#include <functional>
#include <optional>

class ActivitySpinner;
class DesignText;
class FieldMessage;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Fahrt beenden": end mileage, refuelled, and an optional damage report (kind, description,
// photo for an exterior damage). It sends nothing itself: "Fahrt abschließen" hands the
// values to `onFinish`, and the opener answers with `finishAnswered`. Closing the sheet while a
// finish runs leaves that finish to the opener.
class FinishTripSheet : public QDialog {
  Q_OBJECT

public:
  using FinishAction = std::function<void(const TripFinishDraft &draft)>;
  // Asks the user for a photo: a path, or none when cancelled.
  using PhotoChooser = std::function<std::optional<QString>(QWidget *parent)>;

  FinishTripSheet(const Trip &trip, FinishAction onFinish, QWidget *parent = nullptr);

  void setPhotoChooser(PhotoChooser chooser) { m_chooser = std::move(chooser); }
  // The opener's answer: closes on success, else shows the message (or the fallback).
  void finishAnswered(bool success, const std::optional<QString> &message);

  const Trip &trip() const { return m_trip; }
  const finishtrip::Entries &entries() const { return m_entries; }
  bool isSaving() const { return m_saving; }
  std::optional<QString> errorMessage() const { return m_errorMessage; }
  QString distanceText() const;
  QLineEdit *endMileageField() const { return m_endMileage; }
  FieldMessage *endMileageMessage() const { return m_endMileageMessage; }
  QCheckBox *fueledSwitch() const { return m_fueled; }
  QCheckBox *damageSwitch() const { return m_damage; }
  QComboBox *damageTypePicker() const { return m_type; }
  QPlainTextEdit *descriptionField() const { return m_description; }
  QPushButton *photoButton() const { return m_photoButton; }
  QPushButton *finishButton() const { return m_finish; }
  QPushButton *cancelButton() const { return m_cancel; }
  QWidget *damageCard() const { return m_damageCard; }
  QWidget *photoRow() const { return m_photoRow; }
  QString photoText() const;

  void chooseDamagePhoto();
  void completeTrip();

private:
  void refresh();

  Trip m_trip;
  FinishAction m_onFinish;
  PhotoChooser m_chooser;
  finishtrip::Entries m_entries;
  bool m_saving = false;
  std::optional<QString> m_errorMessage;

  QLineEdit *m_endMileage;
  FieldMessage *m_endMileageMessage;
  DesignText *m_distance;
  QCheckBox *m_fueled;
  QCheckBox *m_damage;
  QWidget *m_damageCard;
  QComboBox *m_type;
  DesignText *m_descriptionLabel;
  QPlainTextEdit *m_description;
  QWidget *m_photoRow;
  QWidget *m_photoDivider;
  DesignText *m_photoText;
  QPushButton *m_photoButton;
  QWidget *m_errorBanner;
  DesignText *m_errorText;
  ActivitySpinner *m_spinner;
  QPushButton *m_finish;
  QPushButton *m_cancel;
};
