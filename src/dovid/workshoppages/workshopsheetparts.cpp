#include "dovid/workshoppages/workshopsheetsave.h"

#include "designkit/designtext.h"

#include <QFrame>
#include <QLabel>

namespace {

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
  m_running = true;
  m_spinner->show();
  m_sync();
}

void WorkshopSheetSave::finish() {
  m_running = false;
  m_spinner->hide();
  m_sync();
}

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
