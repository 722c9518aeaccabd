/*
 * Decodes the account's profile, settings, dashboard, beacons, users and accesses, and derives
 * display names and whether an access may be changed. The records are read from tables that pair a
 * JSON key with a member and are passed to readRecord. ToolsZugang alone is read by hand, because
 * its id may arrive as a number or as text and an unreadable role must not fail the record.
 */
#include "tools/model/kontodaten.h"

#include "tools/model/fieldreader.h"
#include "tools/model/recordfields.h"

#include <QRegularExpression>

using namespace recordfields;

namespace {

// Joins only the parts that are set, so a missing one leaves no stray blank and two missing ones
// give an empty text. A part that is set but empty still counts: "" and "B" give " B".
QString namenZusammen(const std::optional<QString> &vorname,
                      const std::optional<QString> &nachname) {
  QStringList teile;
  if (vorname) teile << *vorname;
  if (nachname) teile << *nachname;
  return teile.join(QLatin1Char(' '));
}

} // namespace

// Empty when neither name is set; there is no fallback as in ToolsZugang::anzeigeName().
QString ToolsProfil::anzeigeName() const {
  return namenZusammen(vorname, nachname);
}

Decoded<ToolsProfil> ToolsProfil::fromJson(const QJsonValue &value, const QStringList &path) {
  using P = ToolsProfil;
  return readRecord<P>(value, path, field("vorname", &P::vorname), field("nachname", &P::nachname),
                       field("email", &P::email), field("firma", &P::firma),
                       field("konto_typ", &P::kontoTyp));
}

Decoded<ToolsEinstellungen> ToolsEinstellungen::fromJson(const QJsonValue &value,
                                                         const QStringList &path) {
  return readRecord<ToolsEinstellungen>(
      value, path, field("selbstentnahme", &ToolsEinstellungen::selbstentnahme));
}

Decoded<ToolsDashboardAntwort> ToolsDashboardAntwort::fromJson(const QJsonValue &value,
                                                               const QStringList &path) {
  using K = Kennzahlen;
  using A = Aktivitaet;
  // Kennzahlen and Aktivitaet have no fromJson of their own; their tables stand inline, one as a
  // single object and one per list entry. A new figure needs both a member and an entry here.
  return readRecord<ToolsDashboardAntwort>(
      value, path,
      field("kennzahlen", &ToolsDashboardAntwort::kennzahlen,
            recordDecoder<K>(
                field("werkzeuge", &K::werkzeuge), field("koffer", &K::koffer),
                field("ausgegeben", &K::ausgegeben), field("ueberfaellig", &K::ueberfaellig),
                field("pruefungen_ueberfaellig", &K::pruefungenUeberfaellig),
                field("pruefungen_bald", &K::pruefungenBald),
                field("schaeden_offen", &K::schaedenOffen), field("ohne_beacon", &K::ohneBeacon))),
      listField("aktivitaeten", &ToolsDashboardAntwort::aktivitaeten,
                recordDecoder<A>(field("art", &A::art), field("zeit", &A::zeit),
                                 field("objekt", &A::objekt), field("person", &A::person),
                                 field("info", &A::info))));
}

Decoded<VerwalteterBeacon> VerwalteterBeacon::fromJson(const QJsonValue &value,
                                                       const QStringList &path) {
  using B = VerwalteterBeacon;
  using Z = Zuordnung;
  // The zuordnung member is an optional, while the decoder given for it describes the Zuordnung
  // inside.
  return readRecord<B>(
      value, path, field("id", &B::id), field("uuid", &B::uuid), field("major", &B::major),
      field("minor", &B::minor), field("bezeichnung", &B::bezeichnung), field("aktiv", &B::aktiv),
      field("zuordnung", &B::zuordnung,
            recordDecoder<Z>(field("art", &Z::art), field("id", &Z::id), field("name", &Z::name))),
      field("zuletzt_gesehen", &B::zuletztGesehen), field("rssi", &B::rssi));
}

Decoded<ToolsBenutzer> ToolsBenutzer::fromJson(const QJsonValue &value, const QStringList &path) {
  using B = ToolsBenutzer;
  return readRecord<B>(value, path, field("id", &B::id), field("name", &B::name),
                       field("email", &B::email), field("rolle", &B::rolle),
                       field("mitarbeiter_id", &B::mitarbeiterID));
}

// Tries the name, then the email, then the id, as in "Benutzer 42".
QString ToolsZugang::anzeigeName() const {
  QString name = namenZusammen(vorname, nachname);
  // Blanks and tabs only; a line break at either end stays.
  static const QRegularExpression vorne(QStringLiteral("^[\\h]+"));
  static const QRegularExpression hinten(QStringLiteral("[\\h]+$"));
  // Trimming comes before the empty test, so a name made only of blanks falls through to the
  // email.
  name.remove(vorne).remove(hinten);
  if (!name.isEmpty()) return name;
  if (email) return *email;
  return QStringLiteral("Benutzer ") + QString::number(benutzerID);
}

// The owner's access is locked, and so is one's own: with own id 7, access 7 gives false and
// access 8 true. If the own id is unknown, only the owner rule applies. An access without a role
// does not count as the owner's.
bool ToolsZugang::istAenderbar(std::optional<qint64> eigeneBenutzerID) const {
  if (rolle == ToolsRolle::inhaber) return false;
  if (!eigeneBenutzerID) return true;
  return benutzerID != *eigeneBenutzerID;
}

namespace {

// Accepts an optional sign and ASCII digits: "+12" gives 12, "12a" and "" give none. The pattern
// is needed because toLongLong alone would ignore blanks around the number.
std::optional<qint64> ganzzahlAusText(const QString &text) {
  static const QRegularExpression muster(QStringLiteral("^[+-]?[0-9]+$"));
  if (!muster.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const qint64 zahl = text.toLongLong(&ok);
  // Digits beyond the qint64 range pass the pattern and are caught here, for example
  // "9223372036854775808".
  if (!ok) return std::nullopt;
  return zahl;
}

} // namespace

Decoded<ToolsZugang> ToolsZugang::fromJson(const QJsonValue &value, const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  // The steps below use r.object() directly, so a reader that has already failed must stop here.
  if (!r.ok()) return std::unexpected(*r.error());
  ToolsZugang z;
  // A separate reader makes the numeric attempt, so that its failure does not end up in r and
  // spoil the final result().
  FieldReader zahl(r.object(), path);
  const qint64 alsZahl = zahl.integer(QStringLiteral("benutzer_id"));
  if (zahl.ok()) {
    z.benutzerID = alsZahl;
  } else {
    const QJsonValue roh = r.object().value(QStringLiteral("benutzer_id"));
    // Only a JSON string gets the second chance: "42" gives 42. Otherwise the error names
    // benutzer_id under the given path.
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
  // A role that does not decode is dropped without an error and leaves rolle empty, so the access
  // still loads.
  if (rolle) z.rolle = *rolle;
  return r.result(z);
}
