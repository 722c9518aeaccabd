/*
 * Converts tool cases between JSON and structs, both as listed and with their contents. Each
 * fromJson collects its members through a FieldReader, whose result() yields either the filled
 * struct or the decode error. KofferDetail hands its list entries to KofferInhalt::fromJson, which
 * in turn lets Werkzeug read the same object.
 */
#include "tools/model/koffer.h"

#include "tools/model/fieldreader.h"

QJsonObject KofferUebersicht::toJson() const {
  QJsonObject o{{QStringLiteral("id"), id},
                {QStringLiteral("name"), name},
                {QStringLiteral("aktiv"), aktiv},
                {QStringLiteral("anzahl_werkzeuge"), anzahlWerkzeuge}};
  // Without a description the key is left out, not written as null.
  if (beschreibung) o.insert(QStringLiteral("beschreibung"), *beschreibung);
  return o;
}

Decoded<KofferUebersicht> KofferUebersicht::fromJson(const QJsonValue &value,
                                                     const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  KofferUebersicht k;
  k.id = r.integer(QStringLiteral("id"));
  k.name = r.text(QStringLiteral("name"));
  k.beschreibung = r.optText(QStringLiteral("beschreibung"));
  k.aktiv = r.flag(QStringLiteral("aktiv"));
  k.anzahlWerkzeuge = r.integer(QStringLiteral("anzahl_werkzeuge"));
  return r.result(k);
}

Decoded<KofferInhalt> KofferInhalt::fromJson(const QJsonValue &value, const QStringList &path) {
  const auto werkzeug = Werkzeug::fromJson(value, path);
  // Ends here because *werkzeug below needs a value; "pflicht" is then not looked at.
  if (!werkzeug) return std::unexpected(werkzeug.error());
  FieldReader r = FieldReader::of(value, path);
  KofferInhalt inhalt{*werkzeug, r.flag(QStringLiteral("pflicht"))};
  return r.result(inhalt);
}

Decoded<KofferDetail> KofferDetail::fromJson(const QJsonValue &value, const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  KofferDetail k;
  k.id = r.integer(QStringLiteral("id"));
  k.name = r.text(QStringLiteral("name"));
  k.beschreibung = r.optText(QStringLiteral("beschreibung"));
  k.aktiv = r.flag(QStringLiteral("aktiv"));
  // Taken from its own key and not compared with the length of werkzeuge, so the two may differ.
  k.anzahlWerkzeuge = r.integer(QStringLiteral("anzahl_werkzeuge"));
  k.werkzeuge = r.list<KofferInhalt>(QStringLiteral("werkzeuge"), KofferInhalt::fromJson);
  return r.result(k);
}
