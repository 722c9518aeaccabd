#pragma once

// The fake service in process and a signed-in tools session against it, for the page tests.
#include "accounts.h"
#include "fakeservice.h"
#include "routes.h"
#include "support/keyringsession.h"
#include "support/shownwidgets.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolssitzung.h"
#include "tools/client/werkzeugbildspeicher.h"
#include "tools/sitzungsende.h"

#include <QAbstractButton>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class InventarFixture {
public:
  fake::Service service;
  QNetworkAccessManager network;
  QTemporaryDir bilder;
  std::unique_ptr<WerkzeugBildSpeicher> bildSpeicher;
  std::unique_ptr<ToolsAnmeldung> sitzung;
  QString token;

  static ToolsKonto konto(bool verwalten = true) {
    ToolsKonto k;
    k.kontoID = 1001;
    k.benutzerID = 42;
    k.kontoTyp = QStringLiteral("firma");
    k.rolle = verwalten ? ToolsRolle::inhaber : ToolsRolle::mitarbeiter;
    k.rechte = {true, verwalten, verwalten};
    return k;
  }

  void start(const char *name) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("TELMOKAR-Test"));
    QCoreApplication::setApplicationName(QString::fromLatin1(name));
    fake::setUpDemo(service);
    QVERIFY(service.listen());
    bildSpeicher =
        std::make_unique<WerkzeugBildSpeicher>(bilder.filePath(QStringLiteral("cache")));
  }

  // A fresh session signed in with or without the right to manage tools. Its token is in the
  // keychain item too and a photo in the cache, so that an ended session shows in both.
  void anmelden(bool verwalten = true) {
    token =
        fake::issueToken(service, QStringLiteral("demo@telmokar.example"), fake::TokenKind::Tools);
    ToolsSitzung::setTokenAnbieter([this]() -> std::optional<QString> {
      if (token.isEmpty()) return std::nullopt;
      return token;
    });
    service.clearReceived();
    service.clearScripts();
    bildSpeicher->allesLeeren();
    sitzung =
        std::make_unique<ToolsAnmeldung>(network, QUrl(service.baseUrl()), bildSpeicher.get());
    sitzung->setZustand(ToolsAnmeldung::Zustand::angemeldet(konto(verwalten)));
    sitzungsende::anlegen(*sitzung, token, konto().kontoID);
  }

  // Ends the session and waits until every request it left under way has reached the service,
  // so that none of them takes an answer the next test scripts.
  void ende() {
    sitzung.reset();
    bildSpeicher->allesLeeren();
    network.clearConnectionCache();
    QTRY_COMPARE_WITH_TIMEOUT(service.openConnections(), 0, 5000);
    ToolsSitzung::setTokenAnbieter({});
  }

  int anfragen(const QByteArray &methode, const QString &pfad) const {
    return int(service.receivedFor(methode, pfad).size());
  }

  fake::Response langsam(fake::Response antwort, int ms) const {
    antwort.delayMs = ms;
    return antwort;
  }
  // An answer the service keeps back until `service.releaseHeldTo(network)`.
  static fake::Response zurueckgehalten(fake::Response antwort) {
    antwort.held = true;
    return antwort;
  }

  // The session ended as an expired sign-in ends it: state, keychain item and photo cache.
  bool abgelaufen() const { return sitzungsende::abgelaufen(*sitzung); }
  // Still signed in, with token and photo where they were.
  bool angemeldetGeblieben() const { return sitzungsende::unberuehrt(*sitzung, token); }

  template <typename T> static T *finde(const QWidget &root, const QString &name) {
    for (T *w : root.findChildren<T *>())
      if (w->accessibleName() == name && telmokar::test::shownBelow(w, &root)) return w;
    return nullptr;
  }
};
