#pragma once

#include <QDialog>
#include <functional>
#include <optional>

class QFormLayout;
class QLabel;
class TelmokarButton;
class DesignText;
class QScrollArea;

// The frame of the small management dialogs, shown as a window-modal sheet: title, the
// fields in a two-column form, an optional hint and error, and "Abbrechen" beside the save
// button. The owner fills the fields and keeps hint, error and the save button's state current.
class VerwaltungsDialog : public QDialog {
  Q_OBJECT

public:
  VerwaltungsDialog(const QString &titel, const QString &speichernTitel, bool destruktiv,
                    std::function<void()> abbrechen, std::function<void()> speichern,
                    QWidget *parent = nullptr);

  QFormLayout *felder() const { return m_felder; }
  void setHinweis(const std::optional<QString> &hinweis);
  void setFehler(const std::optional<QString> &fehler);
  void setSpeichernTitel(const QString &titel);
  void setSpeichernAktiv(bool aktiv);

  std::optional<QString> hinweis() const;
  std::optional<QString> fehler() const;
  TelmokarButton *speichernKnopf() const { return m_speichern; }
  TelmokarButton *abbrechenKnopf() const { return m_abbrechen; }

protected:
  void paintEvent(QPaintEvent *event) override;
  // Sizes the sheet to its content at its fixed width: wrapped texts whole, fields at their
  // height; content taller than the window it belongs to scrolls. Runs by itself whenever the
  // content changes (fields added, shown or hidden, a hint or error set) and when shown.
  void groesseAnpassen();
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  // Escape runs the cancel action instead of merely hiding the sheet.
  void reject() override;

private:
  QWidget *m_inhalt;
  QScrollArea *m_rolle;
  QFormLayout *m_felder;
  DesignText *m_hinweis;
  QWidget *m_fehlerZeile;
  QLabel *m_fehler;
  TelmokarButton *m_abbrechen;
  TelmokarButton *m_speichern;
  std::function<void()> m_abbrechenAktion;
  bool m_passtAn = false;
};
