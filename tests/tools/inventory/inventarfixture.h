#pragma once

// The fake service in process and a signed-in tools session against it, for the page tests.
#include "accounts.h"
#include "fakeservice.h"
#include "routes.h"
#include "support/keyringsession.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolssitzung.h"
#include "tools/client/werkzeugbildspeicher.h"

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

  // A fresh session signed in with or without the right to manage tools.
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
  }

  void ende() {
    sitzung.reset();
    ToolsSitzung::setTokenAnbieter({});
  }

  int anfragen(const QByteArray &methode, const QString &pfad) const {
    return int(service.receivedFor(methode, pfad).size());
  }

  fake::Response langsam(fake::Response antwort, int ms) const {
    antwort.delayMs = ms;
    return antwort;
  }

  bool abgelaufen() const {
    return sitzung->zustand().art == ToolsAnmeldung::Zustand::Art::abgemeldet &&
           sitzung->zustand().hinweis == ToolsAnmeldung::kAbgelaufen;
  }

  template <typename T> static T *finde(const QWidget &root, const QString &name) {
    for (T *w : root.findChildren<T *>())
      if (w->accessibleName() == name && w->isVisibleTo(&root)) return w;
    return nullptr;
  }
};
