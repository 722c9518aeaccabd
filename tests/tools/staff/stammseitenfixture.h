#pragma once

// The staff and locations pages against the fake service in process, signed in as the demo
// owner (or with the rights a test gives).
#include "accounts.h"
#include "fakeservice.h"
#include "routes.h"
#include "support/keyringsession.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolssitzung.h"
#include "tools/client/werkzeugbildspeicher.h"
#include "tools/sitzungsende.h"

#include <QAbstractButton>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

class StammSeitenFixture {
public:
  std::unique_ptr<fake::Service> service;
  QNetworkAccessManager network;
  QTemporaryDir bilder;
  std::unique_ptr<WerkzeugBildSpeicher> bildSpeicher;
  std::unique_ptr<ToolsAnmeldung> anmeldung;
  QString token;

  static ToolsKonto konto(bool verwalten = true, bool rollen = true,
                          QString kontoTyp = QStringLiteral("firma")) {
    ToolsKonto k;
    k.kontoID = 1001;
    k.benutzerID = 42;
    k.kontoTyp = kontoTyp;
    k.rolle = ToolsRolle::inhaber;
    k.rechte = {true, verwalten, rollen};
    return k;
  }

  void start(const char *name) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("TELMOKAR-Test"));
    QCoreApplication::setApplicationName(QString::fromLatin1(name));
    bildSpeicher = std::make_unique<WerkzeugBildSpeicher>(bilder.filePath(QStringLiteral("c")));
  }

  void init(const ToolsKonto &mitKonto = konto()) {
    service = std::make_unique<fake::Service>();
    fake::setUpDemo(*service);
    QVERIFY(service->listen());
    token =
        fake::issueToken(*service, QStringLiteral("demo@telmokar.example"), fake::TokenKind::Tools);
    ToolsSitzung::setTokenAnbieter([this]() -> std::optional<QString> { return token; });
    anmeldung =
        std::make_unique<ToolsAnmeldung>(network, QUrl(service->baseUrl()), bildSpeicher.get());
    anmeldung->setZustand(ToolsAnmeldung::Zustand::angemeldet(mitKonto));
    sitzungsende::anlegen(*anmeldung, token, mitKonto.kontoID);
  }

  // The session ended as an expired sign-in ends it: state, keychain item and photo cache.
  bool abgelaufen() const { return sitzungsende::abgelaufen(*anmeldung); }

  void cleanup() {
    anmeldung.reset();
    service.reset();
  }

  int anfragen(const QByteArray &methode, const QString &pfad) const {
    return static_cast<int>(service->receivedFor(methode, pfad).size());
  }

  // A visible control below `root` with that accessible name.
  template <typename T> static T *finde(QWidget *root, const QString &name) {
    for (T *w : root->findChildren<T *>())
      if (w->accessibleName() == name && w->isVisibleTo(root)) return w;
    return nullptr;
  }
  // The visible control with that name inside the row of that object name.
  template <typename T>
  static T *inZeile(QWidget *root, const QString &zeile, const QString &name) {
    QWidget *z = nullptr;
    for (QWidget *w : root->findChildren<QWidget *>(zeile))
      if (w->isVisibleTo(root)) z = w;
    return z ? finde<T>(z, name) : nullptr;
  }
  static bool ausloesen(QAbstractButton *knopf) {
    if (!knopf || !knopf->isEnabled()) return false;
    knopf->click();
    return true;
  }
};
