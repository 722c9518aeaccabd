#pragma once

#include "app/session/verwaltungskontext.h"

#include <QString>
#include <optional>

// Where the suite session keeps the fleet key, the tools token and the account context.
class SitzungsSpeicher {
public:
  virtual ~SitzungsSpeicher() = default;

  virtual std::optional<QString> fleetSchluessel() const = 0;
  // Returns whether the key is now stored as given (removing always succeeds).
  virtual bool setFleetSchluessel(const std::optional<QString> &key) = 0;

  virtual std::optional<QString> toolsToken() const = 0;
  virtual bool setToolsToken(const std::optional<QString> &token) = 0;

  virtual std::optional<VerwaltungsKontext> kontext() const = 0;
  virtual bool setKontext(const std::optional<VerwaltungsKontext> &kontext) = 0;

  virtual void allesLoeschen() = 0;
};
