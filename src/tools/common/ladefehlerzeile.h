#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class DesignText;
class QLabel;
class TelmokarTextAction;

// A line beside what a load should have filled (a picker, a list): a warning symbol, the text
// and "Erneut laden"; or a plain notice in the secondary colour. Hidden while there is nothing
// to say.
class LadeFehlerZeile : public QWidget {
  Q_OBJECT

public:
  // `was` names what failed to load, for the retry's accessible name ("Erneut laden: Werkzeuge").
  LadeFehlerZeile(const QString &was, std::function<void()> erneut, QWidget *parent = nullptr);

  // Shows `text` in red with the retry, or hides the line when there is none.
  void setFehler(const std::optional<QString> &text);
  // Shows `text` as a notice without a retry.
  void setHinweis(const QString &text);
  // As setFehler, for a line on a form row of its own: the row, its label too, shows and hides
  // with it, so that a hidden line leaves no gap.
  void setFehlerMitZeile(const std::optional<QString> &text);

  // The text shown; empty while hidden.
  QString text() const;
  TelmokarTextAction *erneutKnopf() const { return m_erneut; }

private:
  void zeigen(const QString &text, bool fehler);

  QLabel *m_symbol;
  DesignText *m_text;
  TelmokarTextAction *m_erneut;
};
