#include "tools/model/standort.h"

#include "tools/model/fieldreader.h"

QList<StandortArt> alleStandortArten() {
  return {StandortArt::lager, StandortArt::fahrzeug, StandortArt::baustelle, StandortArt::werkstatt,
          StandortArt::sonstiges};
}

QString rohwert(StandortArt art) {
  switch (art) {
  case StandortArt::lager:
    return QStringLiteral("lager");
  case StandortArt::fahrzeug:
    return QStringLiteral("fahrzeug");
  case StandortArt::baustelle:
    return QStringLiteral("baustelle");
  case StandortArt::werkstatt:
    return QStringLiteral("werkstatt");
  case StandortArt::sonstiges:
    return QStringLiteral("sonstiges");
  }
  return {};
}

Decoded<StandortArt> standortArtFromJson(const QJsonValue &value, const QStringList &path) {
  static const StandortArt cases[] = {StandortArt::lager, StandortArt::fahrzeug,
                                      StandortArt::baustelle, StandortArt::werkstatt,
                                      StandortArt::sonstiges};
  return enumFromJson(value, path, cases, [](StandortArt a) { return rohwert(a); });
}

Decoded<Standort> Standort::fromJson(const QJsonValue &value, const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  Standort s;
  s.id = r.integer(QStringLiteral("id"));
  s.name = r.text(QStringLiteral("name"));
  s.art = r.value<StandortArt>(QStringLiteral("art"), standortArtFromJson);
  s.adresse = r.optText(QStringLiteral("adresse"));
  s.notiz = r.optText(QStringLiteral("notiz"));
  s.aktiv = r.flag(QStringLiteral("aktiv"));
  s.werkzeugAnzahl = r.integer(QStringLiteral("werkzeug_anzahl"));
  return r.result(s);
}

QJsonObject StandortEingabe::json() const {
  return {{QStringLiteral("name"), getrimmt(name)},
          {QStringLiteral("art"), rohwert(art)},
          {QStringLiteral("adresse"), getrimmt(adresse)},
          {QStringLiteral("notiz"), getrimmt(notiz)}};
}

QJsonObject MitarbeiterEingabe::json() const {
  return {{QStringLiteral("vorname"), getrimmt(vorname)},
          {QStringLiteral("nachname"), getrimmt(nachname)},
          {QStringLiteral("personalnummer"), getrimmt(personalnummer)}};
}
