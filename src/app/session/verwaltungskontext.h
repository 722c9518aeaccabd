#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// The account and user that the last suite sign-in reported.
struct VerwaltungsKontext {
  qint64 kontoID = 0;
  qint64 benutzerID = 0;
  QString kontoName;
  QString benutzerName;

  bool operator==(const VerwaltungsKontext &) const = default;

  QJsonObject toJson() const;
  // All four members are required; anything else reads as no context.
  static std::optional<VerwaltungsKontext> fromJson(const QJsonObject &object);
};
