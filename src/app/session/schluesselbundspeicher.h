#pragma once

#include "app/session/sitzungsspeicher.h"

// The keychain implementation of the session store: the session items live under the service
// `dienst` with accounts that carry the API host's name, so that a build against another host
// sees none of them. The fleet key is the application-wide fleet API key.
class SchluesselbundSpeicher final : public SitzungsSpeicher {
public:
  SchluesselbundSpeicher(QString dienst, QString server);

  // The API host's name in percent-encoded form, or "ohne-server".
  static QString serverKennung();
  static QString serverKennung(const QString &baseUrl);

  const QString &dienst() const { return m_dienst; }
  const QString &server() const { return m_server; }

  QString toolsTokenAccount() const { return QStringLiteral("Tools@") + m_server; }
  QString kontextAccount() const { return QStringLiteral("Kontext@") + m_server; }

  // The item's text when it exists and is not empty; not trimmed.
  std::optional<QString> lesen(const QString &account) const;
  // Stores the value over the item in one step (a failed store keeps the old one), or deletes
  // the item when there is no value; returns whether the item now holds what was given.
  bool schreiben(const QString &account, const std::optional<QString> &value);

  std::optional<QString> fleetSchluessel() const override;
  bool setFleetSchluessel(const std::optional<QString> &key) override;
  std::optional<QString> toolsToken() const override;
  bool setToolsToken(const std::optional<QString> &token) override;
  std::optional<VerwaltungsKontext> kontext() const override;
  bool setKontext(const std::optional<VerwaltungsKontext> &kontext) override;
  void allesLoeschen() override;

private:
  QString m_dienst;
  QString m_server;
};
