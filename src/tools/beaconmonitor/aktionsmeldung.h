#pragma once

#include "tools/client/toolsapifehler.h"

#include <QPointer>
#include <QString>
#include <optional>

class QMessageBox;
class QWidget;
class ToolsAnmeldung;

// The alert "Aktion nicht möglich" with the text and one "OK", window-modal on `parent`,
// deleted when closed.
QPointer<QMessageBox> aktionNichtMoeglich(QWidget *parent, const QString &text);

// The text the beacon card and dialogs show for a failed request: none for an expired sign-in,
// which ends the tools session with its notice; otherwise the client's own text.
std::optional<QString> verwaltungsFehler(ToolsAnmeldung &anmeldung, const ToolsAPIFehler &fehler);
