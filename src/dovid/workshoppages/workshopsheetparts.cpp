/*
 * Shared pieces of the workshop sheets: the common header layout and the display of a running
 * save. A sheet calls `start`, waits for its request, then calls `finish` and, if the request
 * failed, `fail`. The widgets belong to the sheet and are only pointed to here, so they must
 * outlive the calls.
 */
#include "dovid/workshoppages/workshopsheetparts.h"

#include "designkit/boxlayouts.h"
#include "designkit/cards.h"
#include "designkit/designtext.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// `DesignText` and `QLabel` are used only through these two setters, so one stored function serves
// both constructors.
template <typename Label> std::function<void(const QString &)> textSetter(Label *label) {
  return [label](const QString &text) {
    label->setText(text);
    label->setAccessibleName(text);
  };
}

} // namespace

WorkshopSheetSave::WorkshopSheetSave(QWidget *spinner, QWidget *failureRow, DesignText *failureText,
                                     std::function<void()> sync)
    : m_spinner(spinner), m_failureRow(failureRow), m_setFailureText(textSetter(failureText)),
      m_sync(std::move(sync)) {}

WorkshopSheetSave::WorkshopSheetSave(QWidget *spinner, QWidget *failureRow, QLabel *failureText,
                                     std::function<void()> sync)
    : m_spinner(spinner), m_failureRow(failureRow), m_setFailureText(textSetter(failureText)),
      m_sync(std::move(sync)) {}

void WorkshopSheetSave::start() {
  m_failureRow->hide();
  // The flag changes before `m_sync` runs, because the callback reads it through `isRunning` to
  // set the buttons.
  m_running = true;
  m_spinner->show();
  m_sync();
}

void WorkshopSheetSave::finish() {
  m_running = false;
  m_spinner->hide();
  m_sync();
}

// Leaves `m_running` alone, so `finish` must be called as well, or the sheet stays in its saving
// state.
void WorkshopSheetSave::fail(const QString &sentence) {
  m_setFailureText(sentence);
  m_failureRow->show();
}

QFrame *workshopSheetDivider() {
  auto *line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  return line;
}

QVBoxLayout *layOutWorkshopSheet(QDialog *sheet, const QString &symbol, const ThemeColor &color,
                                 QWidget *title, QWidget *subtitle) {
  auto *root = columnLayout(sheet, 0);
  auto *header = rowLayout(nullptr, 14, {20, 20, 20, 20});
  header->addWidget(new TelmokarCardIcon(symbol, color, false, 48));
  auto *titles = new QVBoxLayout;
  titles->setSpacing(3);
  titles->addWidget(title);
  titles->addWidget(subtitle);
  header->addLayout(titles);
  header->addStretch(1);
  root->addLayout(header);
  root->addWidget(workshopSheetDivider());
  return root;
}
