#pragma once

#include "platform/decodeerror.h"
#include "tools/model/werkzeug.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// A case as listed.
struct KofferUebersicht {
  qint64 id = 0;
  QString name;
  std::optional<QString> beschreibung;
  bool aktiv = true;
  qint64 anzahlWerkzeuge = 0;

  bool operator==(const KofferUebersicht &) const = default;
  QJsonObject toJson() const;
  static Decoded<KofferUebersicht> fromJson(const QJsonValue &value, const QStringList &path = {});
};

// One tool of a case: the tool's own keys and "pflicht" side by side in one object.
struct KofferInhalt {
  Werkzeug werkzeug;
  bool pflicht = false;

  qint64 id() const { return werkzeug.id; }
  bool operator==(const KofferInhalt &) const = default;
  static Decoded<KofferInhalt> fromJson(const QJsonValue &value, const QStringList &path = {});
};

// A case with its contents.
struct KofferDetail {
  qint64 id = 0;
  QString name;
  std::optional<QString> beschreibung;
  bool aktiv = true;
  qint64 anzahlWerkzeuge = 0;
  QList<KofferInhalt> werkzeuge;

  bool operator==(const KofferDetail &) const = default;
  static Decoded<KofferDetail> fromJson(const QJsonValue &value, const QStringList &path = {});
};
