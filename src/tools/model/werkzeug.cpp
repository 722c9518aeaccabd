/*
 * Reads a tool from JSON and writes it back, checks the texts of the tool form and builds the
 * creation body from them. fehler() and json() of the form both walk the rule table kRegeln, so
 * what is checked and what is sent come from one list. json() checks nothing itself, so a caller
 * asks fehler() first and sends the body when the map is empty. The last three functions translate
 * the owner kind of an image to and from text.
 */
#include "tools/model/werkzeug.h"

#include "tools/model/fieldreader.h"

#include <QChar>

// No single read is checked here: the reader sees all fields in turn, and result() decides at the
// end whether the tool or an error comes back.
Decoded<Werkzeug> Werkzeug::fromJson(const QJsonValue &value, const QStringList &codingPath) {
  FieldReader r = FieldReader::of(value, codingPath);
  Werkzeug w;
  w.id = r.integer(QStringLiteral("id"));
  w.name = r.text(QStringLiteral("name"));
  w.typ = r.optText(QStringLiteral("typ"));
  w.hersteller = r.optText(QStringLiteral("hersteller"));
  w.seriennummer = r.optText(QStringLiteral("seriennummer"));
  w.notiz = r.optText(QStringLiteral("notiz"));
  w.aktiv = r.flag(QStringLiteral("aktiv"));
  w.erstelltAm = r.optText(QStringLiteral("erstellt_am"));
  w.geaendertAm = r.optText(QStringLiteral("geaendert_am"));
  w.standort = r.optText(QStringLiteral("standort"));
  w.zustand = r.optText(QStringLiteral("zustand"));
  w.standortID = r.optInteger(QStringLiteral("standort_id"));
  return r.result(w);
}

// An optional without a value leaves its key out instead of writing null, while a set but empty
// text is still written. The keys are the ones fromJson reads, so both change together.
QJsonObject Werkzeug::toJson() const {
  QJsonObject o{
      {QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("aktiv"), aktiv}};
  const auto put = [&o](const QString &key, const std::optional<QString> &text) {
    if (text) o.insert(key, *text);
  };
  put(QStringLiteral("typ"), typ);
  put(QStringLiteral("hersteller"), hersteller);
  put(QStringLiteral("seriennummer"), seriennummer);
  put(QStringLiteral("notiz"), notiz);
  put(QStringLiteral("erstellt_am"), erstelltAm);
  put(QStringLiteral("geaendert_am"), geaendertAm);
  put(QStringLiteral("standort"), standort);
  put(QStringLiteral("zustand"), zustand);
  if (standortID) o.insert(QStringLiteral("standort_id"), *standortID);
  return o;
}

// The texts double as the JSON keys of the creation body, so they have to match the keys of
// Werkzeug::fromJson.
QString rohwert(WerkzeugEingabe::Feld feld) {
  switch (feld) {
  case WerkzeugEingabe::Feld::name:
    return QStringLiteral("name");
  case WerkzeugEingabe::Feld::typ:
    return QStringLiteral("typ");
  case WerkzeugEingabe::Feld::hersteller:
    return QStringLiteral("hersteller");
  case WerkzeugEingabe::Feld::seriennummer:
    return QStringLiteral("seriennummer");
  case WerkzeugEingabe::Feld::notiz:
    return QStringLiteral("notiz");
  }
  return {};
}

namespace {

// The member pointer lets one loop reach the five texts of an input. `limit` counts visible
// characters of the trimmed text.
struct FeldRegel {
  WerkzeugEingabe::Feld feld;
  const QString WerkzeugEingabe::*text;
  const char *label;
  int limit;
};

const FeldRegel kRegeln[] = {
    {WerkzeugEingabe::Feld::name, &WerkzeugEingabe::name, "Name", 190},
    {WerkzeugEingabe::Feld::typ, &WerkzeugEingabe::typ, "Typ", 100},
    {WerkzeugEingabe::Feld::hersteller, &WerkzeugEingabe::hersteller, "Hersteller", 190},
    {WerkzeugEingabe::Feld::seriennummer, &WerkzeugEingabe::seriennummer, "Seriennummer", 190},
    {WerkzeugEingabe::Feld::notiz, &WerkzeugEingabe::notiz, "Notiz", 500},
};

// Goes through whole code points, so a character beyond the 16-bit range is judged once and not as
// two surrogate halves. The format category also rejects invisible characters such as the soft
// hyphen. A tab is refused even where line breaks are allowed.
bool hatSteuerzeichen(const QString &text, bool zeilenumbruchErlaubt) {
  for (const char32_t scalar : text.toUcs4()) {
    if (zeilenumbruchErlaubt && (scalar == U'\r' || scalar == U'\n')) continue;
    const auto kategorie = QChar::category(scalar);
    if (kategorie == QChar::Other_Control || kategorie == QChar::Other_Format) return true;
  }
  return false;
}

} // namespace

// The first rule a field breaks supplies its message and ends its checks. A name of 190 visible
// characters passes the length check, one of 191 gets the length message and is not searched for
// control characters.
QMap<WerkzeugEingabe::Feld, QString> WerkzeugEingabe::fehler() const {
  QMap<Feld, QString> meldungen;
  for (const FeldRegel &regel : kRegeln) {
    const QString text = getrimmt(this->*regel.text);
    const QString label = QString::fromUtf8(regel.label);
    // The name alone is mandatory, and the test runs on the trimmed text.
    if (regel.feld == Feld::name && text.isEmpty()) {
      meldungen.insert(regel.feld, QStringLiteral("Bitte einen Namen eingeben."));
      continue;
    }
    if (sichtbareZeichen(text) > regel.limit) {
      meldungen.insert(regel.feld, label + QStringLiteral(" darf höchstens ") +
                                       QString::number(regel.limit) +
                                       QStringLiteral(" Zeichen lang sein."));
      continue;
    }
    const bool istNotiz = regel.feld == Feld::notiz;
    if (hatSteuerzeichen(text, istNotiz)) {
      meldungen.insert(regel.feld, istNotiz
                                       ? label + QStringLiteral(" enthält unzulässige Zeichen.")
                                       : label + QStringLiteral(" darf keine Zeilenumbrüche oder "
                                                                "Steuerzeichen enthalten."));
    }
  }
  return meldungen;
}

QJsonObject WerkzeugEingabe::json() const {
  QJsonObject body;
  for (const FeldRegel &regel : kRegeln) {
    const QString text = getrimmt(this->*regel.text);
    if (!text.isEmpty()) body.insert(rohwert(regel.feld), text);
  }
  return body;
}

QString rohwert(BildArt art) {
  return art == BildArt::werkzeug ? QStringLiteral("werkzeug") : QStringLiteral("koffer");
}

// The plural differs from rohwert() for tools alone; for "koffer" both texts are the same.
QString pfadSegment(BildArt art) {
  return art == BildArt::werkzeug ? QStringLiteral("werkzeuge") : QStringLiteral("koffer");
}

// Reverses rohwert(), not pfadSegment(): the comparison is exact, so "werkzeuge" or "Koffer" gives
// no value.
std::optional<BildArt> bildArtAusText(const QString &text) {
  if (text == QLatin1String("werkzeug")) return BildArt::werkzeug;
  if (text == QLatin1String("koffer")) return BildArt::koffer;
  return std::nullopt;
}
