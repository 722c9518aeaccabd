/*
 * Turns JSON from the workshop service into values, derives display text and links from a
 * workshop, and builds the JSON body for a draft. The decoders share one pattern: each field is
 * read through json::take into a value and a shared error, and the value is returned only if that
 * error stayed empty. The link methods work on the decoded optional texts and give nullopt when no
 * usable link results, so a caller can tell whether there is anything to open. The maps link
 * builds on the address text, including its placeholder for a missing address.
 */
#include "dovid/workshops/workshop.h"

#include "platform/strictjson.h"

#include <QStringList>

namespace json = platform::json;

// The contact texts and notes are optional, while id, name, the flags and the vehicle count are
// required, so an object without "offers_tires" fails to decode instead of counting as "not
// offered". The flags are read as integers, the form in which requestBody writes them.
Decoded<Workshop> Workshop::fromJson(const QJsonObject &o) {
  Workshop w;
  std::optional<DecodeError> error;
  json::take(json::requiredInt(o, QLatin1StringView("id")), w.id, error);
  json::take(json::requiredText(o, QLatin1StringView("name")), w.name, error);
  json::take(json::optionalText(o, QLatin1StringView("contact_person")), w.contactPerson, error);
  json::take(json::optionalText(o, QLatin1StringView("phone")), w.phone, error);
  json::take(json::optionalText(o, QLatin1StringView("email")), w.email, error);
  json::take(json::optionalText(o, QLatin1StringView("street")), w.street, error);
  json::take(json::optionalText(o, QLatin1StringView("postal_code")), w.postalCode, error);
  json::take(json::optionalText(o, QLatin1StringView("city")), w.city, error);
  json::take(json::optionalText(o, QLatin1StringView("website")), w.website, error);
  json::take(json::optionalText(o, QLatin1StringView("notes")), w.notes, error);
  json::take(json::requiredInt(o, QLatin1StringView("is_favorite")), w.isFavorite, error);
  json::take(json::requiredInt(o, QLatin1StringView("offers_service")), w.offersService, error);
  json::take(json::requiredInt(o, QLatin1StringView("offers_inspection")), w.offersInspection,
             error);
  json::take(json::requiredInt(o, QLatin1StringView("offers_tires")), w.offersTires, error);
  json::take(json::requiredInt(o, QLatin1StringView("offers_leasing_return")),
             w.offersLeasingReturn, error);
  json::take(json::requiredInt(o, QLatin1StringView("vehicle_count")), w.vehicleCount, error);
  // Checked once after all fields, because w may be only partly filled when one of them failed.
  if (error) return std::unexpected(*error);
  return w;
}

Decoded<WorkshopsEnvelope> WorkshopsEnvelope::fromJson(const QByteArray &body) {
  const auto object = json::documentObject(body);
  if (!object) return std::unexpected(object.error());
  QJsonArray array;
  std::optional<DecodeError> error;
  json::take(json::requiredArray(*object, QLatin1StringView("workshops")), array, error);
  // Must come before the array is used: a missing "workshops" key has to be an error and not look
  // like a list with no entries.
  if (error) return std::unexpected(*error);
  auto list =
      json::decodeList<Workshop>(array, QLatin1StringView("workshops"), &Workshop::fromJson);
  if (!list) return std::unexpected(list.error());
  return WorkshopsEnvelope{std::move(*list)};
}

Decoded<WorkshopMessageResponse> WorkshopMessageResponse::fromJson(const QByteArray &body) {
  const auto object = json::documentObject(body);
  if (!object) return std::unexpected(object.error());
  WorkshopMessageResponse response;
  std::optional<DecodeError> error;
  json::take(json::requiredText(*object, QLatin1StringView("message")), response.message, error);
  if (error) return std::unexpected(*error);
  return response;
}

Decoded<WorkshopAPIError> WorkshopAPIError::fromJson(const QByteArray &body) {
  const auto object = json::documentObject(body);
  if (!object) return std::unexpected(object.error());
  WorkshopAPIError response;
  std::optional<DecodeError> error;
  json::take(json::requiredText(*object, QLatin1StringView("error")), response.error, error);
  // The count may be absent; the error text alone makes a valid answer.
  json::take(json::optionalInt(*object, QLatin1StringView("vehicle_count")), response.vehicleCount,
             error);
  if (error) return std::unexpected(*error);
  return response;
}

Decoded<WorkshopCreateResponse> WorkshopCreateResponse::fromJson(const QByteArray &body) {
  const auto object = json::documentObject(body);
  if (!object) return std::unexpected(object.error());
  WorkshopCreateResponse response;
  std::optional<DecodeError> error;
  json::take(json::requiredText(*object, QLatin1StringView("message")), response.message, error);
  // An answer with a message but no id is a decoding error.
  json::take(json::requiredInt(*object, QLatin1StringView("id")), response.id, error);
  if (error) return std::unexpected(*error);
  return response;
}

namespace {

// Both the text shown for a missing address and the marker by which mapsURL recognises one, so the
// two methods must keep using this same constant.
const QString kNotStored = QStringLiteral("Nicht hinterlegt");

// Makes a missing text and one of blanks alike, so callers need a single isEmpty check.
QString trimmedOrEmpty(const std::optional<QString> &text) {
  return text ? text->trimmed() : QString();
}

} // namespace

QUrl workshopMapsBaseURL() {
  return QUrl(QStringLiteral(TELMOKAR_MAPS_WEB_URL));
}

// Joins postal code and city with a space, then the street in front with a comma, leaving out
// blank parts: " Hauptstr. 1 ", "12345" and "Berlin" give "Hauptstr. 1, 12345 Berlin", a city
// alone gives "Berlin". The result is never empty.
QString Workshop::addressText() const {
  const QString streetPart = trimmedOrEmpty(street);
  QStringList place;
  for (const auto &part : {postalCode, city})
    if (const QString text = trimmedOrEmpty(part); !text.isEmpty()) place << text;
  QStringList parts;
  if (!streetPart.isEmpty()) parts << streetPart;
  if (!place.isEmpty()) parts << place.join(QLatin1Char(' '));
  return parts.isEmpty() ? kNotStored : parts.join(QStringLiteral(", "));
}

// Keeps number characters and "+", dropping spaces and punctuation: "030 / 123-45" becomes
// "tel:03012345". A text without any of them, such as "n/a", gives no link.
std::optional<QUrl> Workshop::phoneURL() const {
  if (!phone) return std::nullopt;
  QString kept;
  for (const QChar c : *phone)
    if (c.isNumber() || c == QLatin1Char('+')) kept.append(c);
  if (kept.isEmpty()) return std::nullopt;
  const QUrl url(QStringLiteral("tel:") + kept, QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  return url;
}

std::optional<QUrl> Workshop::mailURL() const {
  const QString address = trimmedOrEmpty(email);
  if (address.isEmpty()) return std::nullopt;
  // The address is the path, encoded by QUrl: a "?" in it cannot add a subject or recipients.
  QUrl url;
  url.setScheme(QStringLiteral("mailto"));
  // DecodedMode also takes a "%" literally, so "%41" in an address is not read as "A".
  url.setPath(address, QUrl::DecodedMode);
  if (!url.isValid()) return std::nullopt;
  return url;
}

std::optional<QUrl> Workshop::websiteURL() const {
  const QString text = trimmedOrEmpty(website);
  if (text.isEmpty()) return std::nullopt;
  // Accepts http and https with a host and nothing else, since the text is free input and the link
  // may be handed to the desktop.
  const auto webLink = [](const QUrl &url) -> std::optional<QUrl> {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
      return std::nullopt;
    return url;
  };
  const QUrl asEntered(text, QUrl::StrictMode);
  if (asEntered.isValid() && !asEntered.scheme().isEmpty()) return webLink(asEntered);
  return webLink(QUrl(QStringLiteral("https://") + text, QUrl::StrictMode));
}

std::optional<QUrl> Workshop::mapsURL() const {
  const QString address = addressText();
  if (address == kNotStored) return std::nullopt;
  QUrl url = workshopMapsBaseURL();
  // The base address comes from a build-time macro, so it is checked before anything is added to
  // it.
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  // Replaces whatever path the base address has.
  url.setPath(QStringLiteral("/"));
  // One query item "q", its value fully percent-encoded so that "&", "#" or "+" in an address
  // stay part of it.
  url.setQuery(QStringLiteral("q=") + QString::fromLatin1(QUrl::toPercentEncoding(address)),
               QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  return url;
}

// Sends all keys each time, with a blank field as an empty string instead of being left out. The
// keys match those Workshop::fromJson reads, so a renamed key has to change in both places.
QJsonObject WorkshopDraft::requestBody() const {
  // Gives the JSON number 1 or 0, because a bool put in directly would be written as true or
  // false.
  const auto flag = [](bool on) { return on ? 1 : 0; };
  return QJsonObject{
      {QStringLiteral("name"), name.trimmed()},
      {QStringLiteral("contact_person"), contactPerson.trimmed()},
      {QStringLiteral("phone"), phone.trimmed()},
      {QStringLiteral("email"), email.trimmed()},
      {QStringLiteral("street"), street.trimmed()},
      {QStringLiteral("postal_code"), postalCode.trimmed()},
      {QStringLiteral("city"), city.trimmed()},
      {QStringLiteral("website"), website.trimmed()},
      {QStringLiteral("notes"), notes.trimmed()},
      {QStringLiteral("is_favorite"), flag(isFavorite)},
      {QStringLiteral("offers_service"), flag(offersService)},
      {QStringLiteral("offers_inspection"), flag(offersInspection)},
      {QStringLiteral("offers_tires"), flag(offersTires)},
      {QStringLiteral("offers_leasing_return"), flag(offersLeasingReturn)},
  };
}
