#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class ActivitySpinner;
class DesignText;
class QDialog;
class QPushButton;
class QScrollArea;
class QWidget;
class VehicleForm;

// What the new and the edit vehicle sheet build around their form: the notice card on top of
// the form, which shows a failed save, the scrolling form column and the footer, laid out on
// the sheet under its header. While a save runs the spinner turns and the save button is off,
// saying `savingText`; otherwise it is off while the form cannot be saved or the sheet holds the
// save back, saying why.
class VehicleSheetFrame : public QObject {
  Q_OBJECT

public:
  struct Save {
    QString title;
    QString symbol;
    QString savingText;
    std::function<void()> run;
  };

  VehicleSheetFrame(QDialog *sheet, QWidget *header, VehicleForm *form, Save save);

  bool isSaving() const { return m_saving; }
  const std::optional<QString> &errorMessage() const { return m_errorMessage; }
  void setSaving(bool saving);
  // What the save must wait for, named beside the button while it lasts; none: nothing.
  void setHeldReason(std::optional<QString> reason);
  // Shows the message above the form and scrolls up to it; nothing hides the card.
  void setErrorMessage(std::optional<QString> message);

  QPushButton *saveButton() const { return m_save; }
  QPushButton *cancelButton() const { return m_cancel; }
  ActivitySpinner *spinner() const { return m_spinner; }
  QWidget *noticeCard() const { return m_notice; }
  QScrollArea *formScrollArea() const { return m_scroll; }

private:
  void refreshSave();

  VehicleForm *m_form;
  QString m_savingText;
  bool m_saving = false;
  std::optional<QString> m_heldReason;
  std::optional<QString> m_errorMessage;
  QWidget *m_notice = nullptr;
  DesignText *m_noticeText = nullptr;
  QScrollArea *m_scroll = nullptr;
  QPushButton *m_save = nullptr;
  QPushButton *m_cancel = nullptr;
  ActivitySpinner *m_spinner = nullptr;
};
