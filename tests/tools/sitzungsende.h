#pragma once

// What the end of a tools session must remove, for the page tests: the token in the keychain
// item and a photo in the cache. An expired sign-in is checked by all three, not by its state
// alone.
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolssitzung.h"
#include "tools/client/werkzeugbildspeicher.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace sitzungsende {

// A tool whose photo no page test shows.
inline constexpr qint64 kFotoWerkzeug = 9999;

inline bool fotoGespeichert(const ToolsAnmeldung &anmeldung) {
  const WerkzeugBildSpeicher &speicher = anmeldung.bildSpeicher();
  return speicher.imSpeicher() > 0 && QFileInfo::exists(speicher.ordner());
}

// Puts `token` into the keychain item and a photo into the cache, in memory and on disk.
inline void anlegen(ToolsAnmeldung &anmeldung, const QString &token, qint64 kontoID) {
  QVERIFY(ToolsSitzung::tokenSpeichern(token));
  WerkzeugBildSpeicher &speicher = anmeldung.bildSpeicher();
  const QString schluessel =
      WerkzeugBildSpeicher::schluessel(anmeldung.basis(), kontoID, BildArt::werkzeug, kFotoWerkzeug);
  QVERIFY(QDir().mkpath(speicher.ordner()));
  QFile datei(speicher.dateiPfad(schluessel));
  QVERIFY(datei.open(QIODevice::WriteOnly));
  datei.write("jpeg");
  datei.close();
  // Fresh on disk, so it comes from there into memory without a request.
  const auto foto = QCoro::waitFor(
      speicher.laden(BildArt::werkzeug, kFotoWerkzeug, kontoID, anmeldung.api(token)));
  QVERIFY(foto && foto->vorhanden);
  QVERIFY(fotoGespeichert(anmeldung));
}

// The session ended as an expired sign-in ends it: the sign-in screen gives the reason, the
// token is gone from the keychain and no photo is left in the cache.
inline bool abgelaufen(const ToolsAnmeldung &anmeldung) {
  return anmeldung.zustand() == ToolsAnmeldung::Zustand::abgemeldet(ToolsAnmeldung::kAbgelaufen) &&
         !ToolsSitzung::schluesselbundLesen(ToolsSitzung::Eintrag::token) &&
         !fotoGespeichert(anmeldung);
}

// Still signed in, with token and photo where they were.
inline bool unberuehrt(const ToolsAnmeldung &anmeldung, const QString &token) {
  return anmeldung.zustand().art == ToolsAnmeldung::Zustand::Art::angemeldet &&
         ToolsSitzung::schluesselbundLesen(ToolsSitzung::Eintrag::token) == token &&
         fotoGespeichert(anmeldung);
}

} // namespace sitzungsende
