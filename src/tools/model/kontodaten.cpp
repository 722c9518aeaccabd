#include "tools/model/kontodaten.h"

#include "tools/model/fieldreader.h"

#include <QRegularExpression>

namespace {

QString namenZusammen(const std::optional<QString> &vorname,
                      const std::optional<QString> &nachname) {
  QStringList teile;
  if (vorname) teile << *vorname;
  if (nachname) teile << *nachname;
  return teile.join(QLatin1Char(' '));
}

} // namespace

QString ToolsProfil::anzeigeName() const {
  return namenZusammen(vorname, nachname);
}

Decoded<ToolsProfil> ToolsProfil::fromJson(const QJsonValue &value, const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  ToolsProfil p;
  p.vorname = r.optText(QStringLiteral("vorname"));
  p.nachname = r.optText(QStringLiteral("nachname"));
  p.email = r.optText(QStringLiteral("email"));
  p.firma = r.optText(QStringLiteral("firma"));
  p.kontoTyp = r.optText(QStringLiteral("konto_typ"));
  return r.result(p);
}

Decoded<ToolsEinstellungen> ToolsEinstellungen::fromJson(const QJsonValue &value,
                                                         const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  ToolsEinstellungen e;
  e.selbstentnahme = r.flag(QStringLiteral("selbstentnahme"));
  return r.result(e);
}

Decoded<ToolsDashboardAntwort> ToolsDashboardAntwort::fromJson(const QJsonValue &value,
                                                               const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  ToolsDashboardAntwort d;
  d.kennzahlen =
      r.value<Kennzahlen>(QStringLiteral("kennzahlen"),
                          [](const QJsonValue &v, const QStringList &p) -> Decoded<Kennzahlen> {
                            FieldReader k = FieldReader::of(v, p);
                            Kennzahlen z;
                            z.werkzeuge = k.integer(QStringLiteral("werkzeuge"));
                            z.koffer = k.integer(QStringLiteral("koffer"));
                            z.ausgegeben = k.integer(QStringLiteral("ausgegeben"));
                            z.ueberfaellig = k.integer(QStringLiteral("ueberfaellig"));
                            z.pruefungenUeberfaellig =
                                k.integer(QStringLiteral("pruefungen_ueberfaellig"));
                            z.pruefungenBald = k.integer(QStringLiteral("pruefungen_bald"));
                            z.schaedenOffen = k.integer(QStringLiteral("schaeden_offen"));
                            z.ohneBeacon = k.integer(QStringLiteral("ohne_beacon"));
                            return k.result(z);
                          });
  d.aktivitaeten =
      r.list<Aktivitaet>(QStringLiteral("aktivitaeten"),
                         [](const QJsonValue &v, const QStringList &p) -> Decoded<Aktivitaet> {
                           FieldReader a = FieldReader::of(v, p);
                           Aktivitaet x;
                           x.art = a.text(QStringLiteral("art"));
                           x.zeit = a.optText(QStringLiteral("zeit"));
                           x.objekt = a.optText(QStringLiteral("objekt"));
                           x.person = a.optText(QStringLiteral("person"));
                           x.info = a.optText(QStringLiteral("info"));
                           return a.result(x);
                         });
  return r.result(d);
}

Decoded<VerwalteterBeacon> VerwalteterBeacon::fromJson(const QJsonValue &value,
                                                       const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  VerwalteterBeacon b;
  b.id = r.integer(QStringLiteral("id"));
  b.uuid = r.text(QStringLiteral("uuid"));
  b.major = r.integer(QStringLiteral("major"));
  b.minor = r.integer(QStringLiteral("minor"));
  b.bezeichnung = r.text(QStringLiteral("bezeichnung"));
  b.aktiv = r.flag(QStringLiteral("aktiv"));
  b.zuordnung =
      r.optValue<Zuordnung>(QStringLiteral("zuordnung"),
                            [](const QJsonValue &v, const QStringList &p) -> Decoded<Zuordnung> {
                              FieldReader z = FieldReader::of(v, p);
                              Zuordnung zu;
                              zu.art = z.text(QStringLiteral("art"));
                              zu.id = z.integer(QStringLiteral("id"));
                              zu.name = z.optText(QStringLiteral("name"));
                              return z.result(zu);
                            });
  b.zuletztGesehen = r.optText(QStringLiteral("zuletzt_gesehen"));
  b.rssi = r.optInteger(QStringLiteral("rssi"));
  return r.result(b);
}

Decoded<ToolsBenutzer> ToolsBenutzer::fromJson(const QJsonValue &value, const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  ToolsBenutzer b;
  b.id = r.integer(QStringLiteral("id"));
  b.name = r.text(QStringLiteral("name"));
  b.email = r.optText(QStringLiteral("email"));
  b.rolle = r.optText(QStringLiteral("rolle"));
  b.mitarbeiterID = r.optInteger(QStringLiteral("mitarbeiter_id"));
  return r.result(b);
}

QString ToolsZugang::anzeigeName() const {
  QString name = namenZusammen(vorname, nachname);
  // Blanks and tabs only; a line break at either end stays.
  static const QRegularExpression vorne(QStringLiteral("^[\\h]+"));
  static const QRegularExpression hinten(QStringLiteral("[\\h]+$"));
  name.remove(vorne).remove(hinten);
  if (!name.isEmpty()) return name;
  if (email) return *email;
  return QStringLiteral("Benutzer ") + QString::number(benutzerID);
}

bool ToolsZugang::istAenderbar(std::optional<qint64> eigeneBenutzerID) const {
  if (rolle == ToolsRolle::inhaber) return false;
  if (!eigeneBenutzerID) return true;
  return benutzerID != *eigeneBenutzerID;
}

namespace {

std::optional<qint64> ganzzahlAusText(const QString &text) {
  static const QRegularExpression muster(QStringLiteral("^[+-]?[0-9]+$"));
  if (!muster.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const qint64 zahl = text.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return zahl;
}

} // namespace

Decoded<ToolsZugang> ToolsZugang::fromJson(const QJsonValue &value, const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  if (!r.ok()) return std::unexpected(*r.error());
  ToolsZugang z;
  FieldReader zahl(r.object(), path);
  const qint64 alsZahl = zahl.integer(QStringLiteral("benutzer_id"));
  if (zahl.ok()) {
    z.benutzerID = alsZahl;
  } else {
    const QJsonValue roh = r.object().value(QStringLiteral("benutzer_id"));
    const auto ausText = roh.isString() ? ganzzahlAusText(roh.toString()) : std::nullopt;
    if (!ausText)
      return std::unexpected(DecodeError{DecodeError::Kind::DataCorrupted,
                                         path + QStringList{QStringLiteral("benutzer_id")},
                                         QStringLiteral("benutzer_id fehlt")});
    z.benutzerID = *ausText;
  }
  z.vorname = r.optText(QStringLiteral("vorname"));
  z.nachname = r.optText(QStringLiteral("nachname"));
  z.email = r.optText(QStringLiteral("email"));
  const auto rolle = toolsRolleFromJson(r.object().value(QStringLiteral("rolle")));
  if (rolle) z.rolle = *rolle;
  return r.result(z);
}
