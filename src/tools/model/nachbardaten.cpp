#include "tools/model/nachbardaten.h"

#include "tools/model/fieldreader.h"

Decoded<WerkzeugLoeschpruefung> WerkzeugLoeschpruefung::fromJson(const QJsonValue &value,
                                                                 const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  return r.result(WerkzeugLoeschpruefung{r.object()});
}

Decoded<KofferLoeschpruefung> KofferLoeschpruefung::fromJson(const QJsonValue &value,
                                                             const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  return r.result(KofferLoeschpruefung{r.object()});
}

Decoded<EtikettDaten> EtikettDaten::fromJson(const QJsonValue &value, const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  EtikettDaten e;
  e.art = r.text(QStringLiteral("art"));
  e.id = r.integer(QStringLiteral("id"));
  e.name = r.text(QStringLiteral("name"));
  e.kennung = r.text(QStringLiteral("kennung"));
  return r.result(e);
}
