// Damage reports and their photos.
#include "tools/client/toolsapi.h"

using namespace std::chrono_literals;

namespace {

// Takes further segments as a list. Report 5 with "fotos" and "abc" gives tools, v1, schaeden, 5,
// fotos, abc.
QString schadenPfad(qint64 id, const QStringList &rest = {}) {
  return ToolsAPI::pfad(QStringList{QStringLiteral("tools"), QStringLiteral("v1"),
                                    QStringLiteral("schaeden"), QString::number(id)} +
                        rest);
}

} // namespace

// Gives nothing for an id that cannot stand as a path segment. Dot segments are resolved away in a
// URL: schaeden/5/fotos/.. would mean schaeden/5, so deleting such a photo would address the
// report itself. Other ids come back unchanged, not yet encoded.
std::optional<QString> ToolsAPI::fotoSegment(const QString &fotoID) {
  // The id comes from the service; as one encoded segment it can only name a photo of this
  // report, never another endpoint that would receive the token.
  if (fotoID.isEmpty() || fotoID == QLatin1String(".") || fotoID == QLatin1String(".."))
    return std::nullopt;
  return fotoID;
}

QCoro::Task<ToolsAPI::Ergebnis<QList<Schaden>>>
ToolsAPI::schaeden(SchadenFilter filter, std::optional<qint64> werkzeugID) const {
  QueryItems query{{QStringLiteral("status"), rohwert(filter)}};
  // Without a tool the key is left out altogether. The test is for presence, not value, so an id
  // of 0 would still be sent.
  if (werkzeugID) query.append({QStringLiteral("werkzeug_id"), QString::number(*werkzeugID)});
  return listeLesen<Schaden>(*this, QStringLiteral("tools/v1/schaeden"), QStringLiteral("schaeden"),
                             std::move(query));
}

QCoro::Task<ToolsAPI::Ergebnis<Schaden>> ToolsAPI::schaden(qint64 id) const {
  return satzLesen<Schaden>(*this, schadenPfad(id), QStringLiteral("schaden"));
}

// The true passed to json() marks a new report; schadenAendern passes false, so the two bodies may
// differ.
QCoro::Task<ToolsAPI::Ergebnis<Schaden>> ToolsAPI::schadenMelden(SchadenEingabe eingabe) const {
  return satzSenden<Schaden>(*this, QByteArrayLiteral("POST"), QStringLiteral("tools/v1/schaeden"),
                             QStringLiteral("schaden"), eingabe.json(true), Variante::B);
}

QCoro::Task<ToolsAPI::Ergebnis<Schaden>> ToolsAPI::schadenAendern(qint64 id,
                                                                  SchadenEingabe eingabe) const {
  return satzSenden<Schaden>(*this, QByteArrayLiteral("PATCH"), schadenPfad(id),
                             QStringLiteral("schaden"), eingabe.json(false), Variante::B);
}

QCoro::Task<ToolsAPI::Ergebnis<Schaden>>
ToolsAPI::schadenStatusSetzen(qint64 id, SchadenStatus status, QString notiz) const {
  // A note of blanks alone becomes empty here and is then sent as null, while " ok " is sent as
  // "ok". The key is in the body either way.
  const QString bemerkung = getrimmt(notiz);
  const QJsonObject body{{QStringLiteral("status"), rohwert(status)},
                         {QStringLiteral("notiz"), bemerkung.isEmpty()
                                                       ? QJsonValue(QJsonValue::Null)
                                                       : QJsonValue(bemerkung)}};
  return satzSenden<Schaden>(*this, QByteArrayLiteral("POST"),
                             schadenPfad(id, QStringList(QStringLiteral("status"))),
                             QStringLiteral("schaden"), body, Variante::B);
}

// Sends the raw bytes as the body instead of JSON. The type is always given as image/jpeg and the
// bytes are not looked at, so the caller has to hand in a JPEG. The limit of 60 seconds is longer
// than the 20 used for small requests, as a photo takes time to upload.
QCoro::Task<ToolsAPI::Ergebnis<Schaden>> ToolsAPI::schadenFotoHochladen(qint64 id,
                                                                        QByteArray daten) const {
  const QString pfadText = schadenPfad(id, QStringList(QStringLiteral("fotos")));
  const QByteArray methode = QByteArrayLiteral("POST");
  const QByteArray inhaltsTyp = QByteArrayLiteral("image/jpeg");
  auto aufgabe = eigeneAnfrage(methode, pfadText, std::move(daten), inhaltsTyp, 60s);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  // Only 201 counts as stored; even a 200 ends in the error branch.
  if (antwort->status != 201)
    co_return std::unexpected(ablehnungsFehler(antwort->status, antwort->body));
  const auto schaden =
      dekodiereKoerper(antwort->body, mitglied(QStringLiteral("schaden"), satz<Schaden>()));
  // The upload was accepted but the report in the reply cannot be read. The photo may be stored
  // all the same, so a blind retry could add it twice.
  if (!schaden) co_return std::unexpected(ToolsAPIFehler::serverfehler(201));
  co_return *schaden;
}

QCoro::Task<ToolsAPI::Ergebnis<ToolsAPI::Datei>> ToolsAPI::schadenFoto(qint64 id,
                                                                       QString fotoID) const {
  // Comes before the look at the id, so an unmet precondition is what the caller hears of first.
  if (const auto fehler = preconditionError()) co_return std::unexpected(*fehler);
  const auto segment = fotoSegment(fotoID);
  // Nothing was sent, yet this is reported as a server error, because the unusable id came from
  // the service.
  if (!segment) co_return std::unexpected(ToolsAPIFehler::serverfehler(200));
  const QString pfadText = schadenPfad(id, QStringList{QStringLiteral("fotos"), *segment});
  const QByteArray inhaltsTyp = QByteArrayLiteral("image/jpeg");
  auto aufgabe = dateiAbrufen(pfadText, inhaltsTyp);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  if (antwort->status != 200)
    co_return std::unexpected(fehlerFuerStatus(antwort->status, antwort->body));
  const QByteArray &daten = antwort->body;
  // A 200 alone does not prove a picture: the body must begin with the JPEG marker FF D8 FF and
  // hold at least one byte more. A JSON or HTML text sent with status 200 stops here. The rest of
  // the picture is not checked.
  if (daten.size() < 4 || !daten.startsWith(QByteArrayLiteral("\xFF\xD8\xFF")))
    co_return std::unexpected(ToolsAPIFehler::serverfehler(200));
  co_return Datei{daten, true};
}

// The reply has to carry the report under "schaden", so the caller gets the report back and not
// just a success.
QCoro::Task<ToolsAPI::Ergebnis<Schaden>> ToolsAPI::schadenFotoLoeschen(qint64 id,
                                                                       QString fotoID) const {
  if (const auto fehler = preconditionError()) co_return std::unexpected(*fehler);
  const auto segment = fotoSegment(fotoID);
  if (!segment) co_return std::unexpected(ToolsAPIFehler::serverfehler(200));
  const QString pfadText = schadenPfad(id, QStringList{QStringLiteral("fotos"), *segment});
  const QByteArray methode = QByteArrayLiteral("DELETE");
  const QString name = QStringLiteral("schaden");
  auto aufgabe = satzSenden<Schaden>(*this, methode, pfadText, name, std::nullopt, Variante::B);
  co_return co_await std::move(aufgabe);
}
