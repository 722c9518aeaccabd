#pragma once

#include <QPointer>
#include <QString>
#include <functional>

class QMessageBox;
class QWidget;

// What a page's alert says: its title and its text.
struct MeldungsInhalt {
  QString titel;
  QString text;
  bool operator==(const MeldungsInhalt &) const = default;
};

// The alert "Aktion nicht möglich" of the section pages, with the text and one "OK",
// window-modal on `parent`, deleted when closed.
QPointer<QMessageBox> aktionNichtMoeglich(QWidget *parent, const QString &text);

// A warning titled `titel` with `text` below it and one "OK", window-modal on `parent`, deleted
// when closed. `geschlossen` runs when it closes, unless `parent` is gone by then.
QPointer<QMessageBox> warnungZeigen(QWidget *parent, const QString &titel, const QString &text,
                                    std::function<void()> geschlossen);

// The question before a destructive action, titled `titel` with `text` below it, `jaText` on the
// destructive button beside "Abbrechen"; window-modal on `parent`, deleted when closed. `ja` runs
// when the user confirms, unless `parent` is gone by then.
QPointer<QMessageBox> destruktivFragen(QWidget *parent, const QString &titel, const QString &text,
                                       const QString &jaText, std::function<void()> ja);
