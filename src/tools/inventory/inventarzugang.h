#pragma once

#include "tools/client/toolsanmeldung.h"

// What the inventory pages read of the tools session.
namespace inventar {

// Signed in with an account whose rights include managing tools.
inline bool darfVerwalten(const ToolsAnmeldung &anmeldung) {
  const auto &zustand = anmeldung.zustand();
  return zustand.art == ToolsAnmeldung::Zustand::Art::angemeldet && zustand.konto &&
         zustand.konto->rechte.werkzeugeVerwalten;
}

// The signed-in account's id, or none while nobody is signed in.
inline std::optional<qint64> kontoID(const ToolsAnmeldung &anmeldung) {
  const auto &zustand = anmeldung.zustand();
  if (zustand.art != ToolsAnmeldung::Zustand::Art::angemeldet || !zustand.konto)
    return std::nullopt;
  return zustand.konto->kontoID;
}

} // namespace inventar
