#pragma once

// The fake service in process and a tools client against it, for the request tests.
#include "accounts.h"
#include "fakeservice.h"
#include "routes.h"
#include "tools/client/toolsapi.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QtTest>
#include <functional>

// "<case>: <text>" of an outcome, "ok" for success, so a table names the exact error.
inline QString describe(const std::optional<ToolsAPIFehler> &fehler) {
  if (!fehler) return QStringLiteral("ok");
  QString art;
  switch (fehler->art) {
  case ToolsAPIFehler::Art::anmeldungFehlgeschlagen:
    art = QStringLiteral("anmeldungFehlgeschlagen");
    break;
  case ToolsAPIFehler::Art::bildAbgelehnt:
    art = QStringLiteral("bildAbgelehnt");
    break;
  case ToolsAPIFehler::Art::eingabeAbgelehnt:
    art = QStringLiteral("eingabeAbgelehnt");
    break;
  case ToolsAPIFehler::Art::serverfehler:
    art = QStringLiteral("serverfehler");
    break;
  case ToolsAPIFehler::Art::nichtKonfiguriert:
    art = QStringLiteral("nichtKonfiguriert");
    break;
  case ToolsAPIFehler::Art::nichtAngemeldet:
    art = QStringLiteral("nichtAngemeldet");
    break;
  case ToolsAPIFehler::Art::keineBerechtigung:
    art = QStringLiteral("keineBerechtigung");
    break;
  case ToolsAPIFehler::Art::nichtGefunden:
    art = QStringLiteral("nichtGefunden");
    break;
  case ToolsAPIFehler::Art::kofferNichtGefunden:
    art = QStringLiteral("kofferNichtGefunden");
    break;
  case ToolsAPIFehler::Art::keineVerbindung:
    art = QStringLiteral("keineVerbindung");
    break;
  }
  return art + QStringLiteral(": ") + fehler->meldung();
}

template <typename T> std::optional<ToolsAPIFehler> errorOf(const ToolsAPI::Ergebnis<T> &e) {
  if (e) return std::nullopt;
  return e.error();
}

// One request of a family: how the fake is scripted for it and how the client calls it.
struct Anfrage {
  QByteArray methode;
  QString muster; // regular expression of the path
  std::function<std::optional<ToolsAPIFehler>(const ToolsAPI &)> ausfuehren;
};

class ToolsFixture {
public:
  fake::Service service;
  QNetworkAccessManager network;
  QString token;

  void start(const char *name) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("TELMOKAR-Test"));
    QCoreApplication::setApplicationName(QString::fromLatin1(name));
    fake::setUpDemo(service);
    QVERIFY(service.listen());
    token =
        fake::issueToken(service, QStringLiteral("demo@telmokar.example"), fake::TokenKind::Tools);
  }

  ToolsAPI api() { return ToolsAPI(QUrl(service.baseUrl()), token, network); }
  ToolsAPI api(std::optional<QString> mitToken) {
    return ToolsAPI(QUrl(service.baseUrl()), std::move(mitToken), network);
  }

  // Scripts the next answer and runs the request; returns what the client made of it.
  QString scripted(const Anfrage &anfrage, int status, const QByteArray &body) {
    service.scriptNext(anfrage.methode, anfrage.muster,
                       fake::Response::raw(status, body, "application/json"));
    return describe(anfrage.ausfuehren(api()));
  }

  const fake::Request &lastRequest() const { return service.received().last(); }

  // One row of a family's status table: the scripted answer of the named request and what the
  // client must make of it.
  void checkStatusRow(const QMap<QString, Anfrage> &anfragen) {
    QFETCH(QString, anfrage);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, ergebnis);
    QCOMPARE(scripted(anfragen.value(anfrage), status, body), ergebnis);
  }
};

// The columns of a family's status table.
inline void statusColumns() {
  QTest::addColumn<QString>("anfrage");
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<QString>("ergebnis");
}

inline void statusRow(const char *name, const char *anfrage, int status, const QByteArray &body,
                      const QString &ergebnis) {
  QTest::newRow(name) << QString::fromLatin1(anfrage) << status << body << ergebnis;
}

template <typename T> T awaitResult(QCoro::Task<T> &&task) {
  return QCoro::waitFor(std::move(task));
}
