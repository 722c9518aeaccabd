#pragma once

#include <QPointer>
#include <QString>

class QMessageBox;
class QWidget;

// The alert "Aktion nicht möglich" of the section pages, with the text and one "OK",
// window-modal on `parent`, deleted when closed.
QPointer<QMessageBox> aktionNichtMoeglich(QWidget *parent, const QString &text);
