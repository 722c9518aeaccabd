/*
 * Maps the damage enums to German labels, colours and symbol names, lists the filters and states
 * in display order, and checks the right to manage tools. The functions hold no state and depend
 * only on their arguments. The switches have no default branch, so a compiler that checks enum
 * switches can report an enumerator added later but not handled here.
 */
#include "tools/damages/schadentexte.h"

#include "tools/client/toolsanmeldung.h"

namespace schadentexte {

QString statusText(SchadenStatus status) {
  switch (status) {
  case SchadenStatus::offen:
    return QStringLiteral("Offen");
  case SchadenStatus::inBearbeitung:
    return QStringLiteral("In Bearbeitung");
  case SchadenStatus::erledigt:
    return QStringLiteral("Erledigt");
  case SchadenStatus::verworfen:
    return QStringLiteral("Verworfen");
  }
  // Reached only by a value outside the four states; it yields an empty string, while the colour
  // and symbol functions fall back to their look for verworfen.
  return {};
}

ThemeColor statusFarbe(SchadenStatus status) {
  switch (status) {
  case SchadenStatus::offen:
    return AppTheme::Colors::red();
  case SchadenStatus::inBearbeitung:
    return AppTheme::Colors::orange();
  case SchadenStatus::erledigt:
    return AppTheme::Colors::green();
  case SchadenStatus::verworfen:
    break;
  }
  // Serves verworfen, which breaks out of the switch, and any value outside the enum.
  return AppTheme::Colors::secondary();
}

QString statusSymbol(SchadenStatus status) {
  switch (status) {
  case SchadenStatus::offen:
    return QStringLiteral("exclamationmark.circle");
  case SchadenStatus::inBearbeitung:
    return QStringLiteral("wrench.adjustable");
  case SchadenStatus::erledigt:
    return QStringLiteral("checkmark.circle");
  case SchadenStatus::verworfen:
    break;
  }
  return QStringLiteral("xmark.circle");
}

QString schwereText(SchadenSchwere schwere) {
  switch (schwere) {
  case SchadenSchwere::gering:
    return QStringLiteral("Gering");
  case SchadenSchwere::mittel:
    return QStringLiteral("Mittel");
  case SchadenSchwere::hoch:
    break;
  }
  return QStringLiteral("Hoch");
}

ThemeColor schwereFarbe(SchadenSchwere schwere) {
  switch (schwere) {
  case SchadenSchwere::gering:
    return AppTheme::Colors::secondary();
  case SchadenSchwere::mittel:
    return AppTheme::Colors::orange();
  case SchadenSchwere::hoch:
    break;
  }
  return AppTheme::Colors::red();
}

QString filterText(SchadenFilter filter) {
  switch (filter) {
  case SchadenFilter::aktiv:
    return QStringLiteral("Nicht erledigt");
  case SchadenFilter::offen:
    return QStringLiteral("Offen");
  case SchadenFilter::inBearbeitung:
    return QStringLiteral("In Bearbeitung");
  case SchadenFilter::erledigt:
    return QStringLiteral("Erledigt");
  case SchadenFilter::verworfen:
    return QStringLiteral("Verworfen");
  case SchadenFilter::alle:
    break;
  }
  return QStringLiteral("Alle");
}

QList<SchadenFilter> alleFilter() {
  // The list page builds its filter chips in this order.
  return {SchadenFilter::aktiv,    SchadenFilter::offen,     SchadenFilter::inBearbeitung,
          SchadenFilter::erledigt, SchadenFilter::verworfen, SchadenFilter::alle};
}

QList<SchadenStatus> alleStatus() {
  return {SchadenStatus::offen, SchadenStatus::inBearbeitung, SchadenStatus::erledigt,
          SchadenStatus::verworfen};
}

bool darfVerwalten(const ToolsAnmeldung &anmeldung) {
  const ToolsAnmeldung::Zustand &zustand = anmeldung.zustand();
  // The account is optional, so it is tested before its rights are read; signed in without an
  // account counts as no right.
  return zustand.art == ToolsAnmeldung::Zustand::Art::angemeldet && zustand.konto &&
         zustand.konto->rechte.werkzeugeVerwalten;
}

} // namespace schadentexte
