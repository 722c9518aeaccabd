#pragma once

#include <QString>
#include <QWidget>

class QPlainTextEdit;
class TelmokarButton;

// A text the user still needs when the program meant to take it is missing (no mail program,
// no browser): shown read-only and selectable, with a button below that puts it on the
// clipboard, so nothing prepared or looked up is lost.
class CopyableText : public QWidget {
  Q_OBJECT

public:
  // `name` names the text for a screen reader; `copyTitle` is the button's label ("Text
  // kopieren", "Adresse kopieren"). A one-line text keeps the height of one line.
  CopyableText(const QString &text, const QString &name, const QString &copyTitle, bool multiLine,
               QWidget *parent = nullptr);

  QString text() const;
  QPlainTextEdit *textView() const { return m_text; }
  TelmokarButton *copyButton() const { return m_copy; }

private:
  QPlainTextEdit *m_text;
  TelmokarButton *m_copy;
};
