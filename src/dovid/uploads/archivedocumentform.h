#pragma once

#include "dovid/uploads/documentkind.h"
#include "dovid/vehicledata/vehicle.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class DesignText;
class QLineEdit;
class TelmokarButton;
class QPushButton;

// The last step of the upload router for every kind but energy receipts: the chosen file and
// its kind, a title (the kind's default title to begin with), and the save.
class ArchiveDocumentForm : public QWidget {
  Q_OBJECT

public:
  using SaveAction = std::function<QCoro::Task<bool>(QString title)>;

  ArchiveDocumentForm(Vehicle vehicle, std::optional<DocumentKind> selectedKind,
                      std::optional<VehicleDocumentCategory> category, QByteArray data,
                      QString fileName, QString mimeType, std::function<void()> onPickAgain,
                      std::function<void()> onCancel, SaveAction onSave, QWidget *parent = nullptr);

  // Why the form's own save failed; the form starts without one.
  void setSaveErrorMessage(std::optional<QString> message);
  // The message under the title; empty while none is shown.
  QString saveErrorText() const;
  QString title() const;
  bool isSaving() const { return m_isSaving; }
  bool isReadyToSave() const;
  void saveArchiveDocument();

  QLineEdit *titleField() const { return m_titleField; }
  TelmokarButton *saveButton() const { return m_save; }

protected:
  void showEvent(QShowEvent *event) override;

private:
  void applyDefaultTitle();
  void refresh();
  void saveFinished(bool saved);

  std::optional<DocumentKind> m_selectedKind;
  std::optional<VehicleDocumentCategory> m_category;
  QByteArray m_data;
  QString m_fileName;
  std::optional<QString> m_saveErrorMessage;
  std::function<void()> m_onPickAgain;
  std::function<void()> m_onCancel;
  SaveAction m_onSave;
  bool m_isSaving = false;

  QLineEdit *m_titleField = nullptr;
  DesignText *m_error = nullptr;
  QPushButton *m_pickAgain = nullptr;
  QPushButton *m_cancel = nullptr;
  TelmokarButton *m_save = nullptr;
};
