/*
 * Maps a plan's due state to a theme colour and its kind to a symbol name; both are plain
 * functions without state.
 */
#include "tools/common/wartungsanzeige.h"

ThemeColor faelligkeitFarbe(Faelligkeit faelligkeit) {
  switch (faelligkeit) {
  case Faelligkeit::ueberfaellig:
    return AppTheme::Colors::red();
  case Faelligkeit::faellig:
    return AppTheme::Colors::orange();
  case Faelligkeit::geplant:
    break;
  }
  return AppTheme::Colors::green();
}

QString wartungsSymbol(WartungsArt art) {
  return art == WartungsArt::wartung ? QStringLiteral("wrench.adjustable")
                                     : QStringLiteral("checkmark.seal");
}
