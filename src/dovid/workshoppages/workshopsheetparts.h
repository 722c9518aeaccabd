#pragma once

#include "designkit/apptheme.h"

#include <QString>
#include <functional>

class DesignText;
class QDialog;
class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

// The save of a workshop sheet as the sheet shows it: while one runs its spinner turns and the
// failure of the last one is hidden, and `sync` sets the buttons after each change of
// `isRunning`. A failure shows its sentence in the failure row, and a screen reader reads it.
class WorkshopSheetSave {
public:
  WorkshopSheetSave() = default;
  WorkshopSheetSave(QWidget *spinner, QWidget *failureRow, DesignText *failureText,
                    std::function<void()> sync);
  WorkshopSheetSave(QWidget *spinner, QWidget *failureRow, QLabel *failureText,
                    std::function<void()> sync);

  bool isRunning() const { return m_running; }
  void start();
  void finish();
  void fail(const QString &sentence);

private:
  QWidget *m_spinner = nullptr;
  QWidget *m_failureRow = nullptr;
  std::function<void(const QString &)> m_setFailureText;
  std::function<void()> m_sync;
  bool m_running = false;
};

// The plain rule between the header, the body and the footer of a workshop sheet.
QFrame *workshopSheetDivider();

// Lays out a workshop sheet in one column and returns it, holding already the header row (the
// 48-point symbol card icon, then `title` above `subtitle`) and the divider below it.
QVBoxLayout *layOutWorkshopSheet(QDialog *sheet, const QString &symbol, const ThemeColor &color,
                                 QWidget *title, QWidget *subtitle);
