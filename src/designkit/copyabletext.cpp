/*
 * Stacks a read-only text view over a copy button. Both are given the same text at construction,
 * and the class has no setter that changes it later.
 */
#include "designkit/copyabletext.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QVBoxLayout>

CopyableText::CopyableText(const QString &text, const QString &name, const QString &copyTitle,
                           bool multiLine, QWidget *parent)
    : QWidget(parent) {
  auto *column = columnLayout(this, 8);
  m_text = new QPlainTextEdit(text);
  m_text->setReadOnly(true);
  m_text->setAccessibleName(name);
  m_text->setFont(AppTheme::systemFont(12));
  if (multiLine) {
    m_text->setMinimumHeight(160);
  } else {
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Adds what surrounds the single line, the document margin and the frame, each on both sides:
    // a margin of 4 and a frame of 1 give 8 + 2 = 10.
    const int margins = int(m_text->document()->documentMargin() * 2) + m_text->frameWidth() * 2;
    m_text->setFixedHeight(m_text->fontMetrics().lineSpacing() + margins + 2);
  }
  column->addWidget(m_text);
  // The button's lambda keeps its own copy, because the constructor's reference may be gone by the
  // time of the click.
  const QString copied = text;
  m_copy = new TelmokarButton(copyTitle, QStringLiteral("doc"), TelmokarButton::Kind::secondary,
                              [copied] { QGuiApplication::clipboard()->setText(copied); });
  m_copy->setAccessibleName(copyTitle);
  column->addWidget(m_copy, 0, Qt::AlignRight);
}

QString CopyableText::text() const {
  return m_text->toPlainText();
}
