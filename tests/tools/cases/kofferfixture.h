#pragma once

// The inventory's fixture (fake service, signed-in session) and what the case tests look for
// on screen.
#include "designkit/designtext.h"
#include "tools/inventory/inventarfixture.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QLabel>

namespace kofferfixture {

// Every text the widgets below `root` show or name, in tree order.
inline QStringList texte(const QWidget &root) {
  // Widgets added to a shown page become visible with the next turn of the event loop.
  QCoreApplication::processEvents();
  QStringList ergebnis;
  for (QWidget *w : root.findChildren<QWidget *>()) {
    if (!w->isVisibleTo(&root)) continue;
    if (auto *label = qobject_cast<QLabel *>(w)) ergebnis << label->text();
    if (auto *text = qobject_cast<DesignText *>(w)) ergebnis << text->text();
    if (!w->accessibleName().isEmpty()) ergebnis << w->accessibleName();
  }
  return ergebnis;
}

inline bool zeigt(const QWidget &root, const QString &text) {
  return texte(root).contains(text);
}

inline QStringList zeilen(const QWidget &root, const QString &objektName) {
  QCoreApplication::processEvents();
  QStringList ergebnis;
  for (QWidget *w : root.findChildren<QWidget *>())
    if (w->objectName() == objektName && w->isVisibleTo(&root)) ergebnis << w->accessibleName();
  return ergebnis;
}

inline QJsonObject kofferJson(qint64 id, const QString &name, bool aktiv, qint64 anzahl,
                              std::optional<QString> beschreibung = std::nullopt) {
  return QJsonObject{{QStringLiteral("id"), id},
                     {QStringLiteral("name"), name},
                     {QStringLiteral("beschreibung"),
                      beschreibung ? QJsonValue(*beschreibung) : QJsonValue(QJsonValue::Null)},
                     {QStringLiteral("aktiv"), aktiv},
                     {QStringLiteral("anzahl_werkzeuge"), anzahl}};
}

inline fake::Response liste(const QList<QJsonObject> &koffer) {
  QJsonArray array;
  for (const QJsonObject &k : koffer)
    array.append(k);
  return fake::Response::json(200, QJsonObject{{QStringLiteral("koffer"), array}});
}

} // namespace kofferfixture
