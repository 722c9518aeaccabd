#pragma once

#include "tools/client/toolsapifehler.h"
#include "tools/common/seitenmeldung.h"

#include <QPointer>
#include <QString>
#include <optional>

class QMessageBox;
class QWidget;
class ToolsAnmeldung;

// The text the beacon card and dialogs show for a failed request: none for an expired sign-in,
// which ends the tools session with its notice; otherwise the client's own text.
std::optional<QString> verwaltungsFehler(ToolsAnmeldung &anmeldung, const ToolsAPIFehler &fehler);
