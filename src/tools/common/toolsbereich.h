#pragma once

#include "tools/client/toolsanmeldung.h"

#include <QList>
#include <QString>
#include <optional>

// The twelve sections of the Tools window, in the order of the sidebar.
enum class ToolsBereich {
  dashboard,
  werkzeuge,
  koffer,
  standorte,
  ausgabe,
  mitarbeiter,
  wartung,
  schaeden,
  beacons,
  berichte,
  archiv,
  einstellungen,
};

// A titled group of sidebar sections; never empty.
struct ToolsBereichGruppe {
  QString titel;
  QList<ToolsBereich> bereiche;
  bool operator==(const ToolsBereichGruppe &) const = default;
};

namespace toolsbereich {

const QList<ToolsBereich> &alle();
// The section's identity, also what the section-open notification carries: its case name.
QString rohwert(ToolsBereich bereich);
// Exact, case-sensitive match of a raw value; any other text names no section.
std::optional<ToolsBereich> ausRohwert(const QString &text);
QString titel(ToolsBereich bereich);
QString symbol(ToolsBereich bereich);

// The six groups for an account type; a "privat" account (exactly that text) has no staff.
QList<ToolsBereichGruppe> gruppen(const std::optional<QString> &kontoTyp);
// Every section that `gruppen` lists for the account type, in group order.
QList<ToolsBereich> sichtbar(const std::optional<QString> &kontoTyp);

// The account type of the signed-in account; none while not signed in or without a type.
std::optional<QString> kontoTyp(const ToolsAnmeldung::Zustand &zustand);
// Exactly when the session is signed in and the account type is "privat".
bool istPrivat(const ToolsAnmeldung::Zustand &zustand);

} // namespace toolsbereich
