#include "tools/client/bildpruefung.h"

#include "platform/imaging/jpegframe.h"
#include "platform/imaging/picturereader.h"
#include "platform/shownpicture.h"

#include <QLocale>
#include <QtEndian>

namespace BildPruefung {

namespace {

// The size a PNG's first chunk (IHDR) declares; nothing when it does not begin with one.
std::optional<QSize> pngHeaderSize(const QByteArray &daten) {
  if (daten.size() < 24 || daten.mid(12, 4) != "IHDR") return std::nullopt;
  const quint32 breite = qFromBigEndian<quint32>(daten.constData() + 16);
  const quint32 hoehe = qFromBigEndian<quint32>(daten.constData() + 20);
  // Larger values are no PNG's.
  if (breite > 0x7fffffffu || hoehe > 0x7fffffffu) return std::nullopt;
  return QSize(int(breite), int(hoehe));
}

} // namespace

QString dateiGroesse(qint64 bytes) {
  // The file style: "Byte" (Qt writes "Bytes"), kB without a fraction, larger units with one
  // that is dropped when it is zero ("9 MB", where Qt writes "9,0 MB").
  if (bytes < 1000) return QStringLiteral("%1 Byte").arg(bytes);
  QString text = QLocale(QLocale::German, QLocale::Germany)
                     .formattedDataSize(bytes, bytes < 1000000 ? 0 : 1, QLocale::DataSizeSIFormat);
  return text.replace(QStringLiteral(",0 "), QStringLiteral(" "));
}

QString Fehler::meldung() const {
  switch (art) {
  case Art::zuGross:
    return QStringLiteral("Das Foto ist ") + dateiGroesse(bytes) +
           QStringLiteral(" groß. Erlaubt sind höchstens 8 MB.");
  case Art::zuVielePixel: {
    const QString kopf = QStringLiteral("Das Foto hat ") + QString::number(breite) +
                         QStringLiteral(" × ") + QString::number(hoehe) + QStringLiteral(" Pixel.");
    // Name the limit that was exceeded: a narrow strip can break the side limit alone.
    if (breite > kMaxSeite || hoehe > kMaxSeite)
      return kopf + QStringLiteral(" Erlaubt sind höchstens 12000 Pixel je Seite.");
    return kopf + QStringLiteral(" Erlaubt sind höchstens 24 Megapixel.");
  }
  case Art::leer:
    return QStringLiteral("Die Datei ist leer.");
  case Art::falschesFormat:
    return QStringLiteral("Nur JPEG- oder PNG-Fotos sind erlaubt.");
  case Art::unlesbar:
    return QStringLiteral("Die Datei ist kein lesbares Foto.");
  }
  return {};
}

Ausgang kopfPruefen(const QByteArray &daten) {
  using Art = Fehler::Art;
  if (daten.isEmpty()) return Fehler{Art::leer};
  if (daten.size() > kMaxBytes) return Fehler{Art::zuGross, daten.size()};

  QString typ;
  QByteArray format;
  if (daten.startsWith(QByteArrayLiteral("\xFF\xD8\xFF"))) {
    typ = QStringLiteral("image/jpeg");
    format = QByteArrayLiteral("jpeg");
  } else if (daten.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1A\n"))) {
    typ = QStringLiteral("image/png");
    format = QByteArrayLiteral("png");
  } else {
    return Fehler{Art::falschesFormat};
  }

  // Only the header is read here, without a decoder; decoding is the picture reader's.
  std::optional<QSize> groesse;
  if (format == "jpeg") {
    if (const std::optional<platform::JpegFrame> frame = platform::jpegFrame(daten))
      groesse = frame->size;
  } else {
    groesse = pngHeaderSize(daten);
  }
  if (!groesse || groesse->width() < 1 || groesse->height() < 1) return Fehler{Art::unlesbar};
  const qint64 breite = groesse->width();
  const qint64 hoehe = groesse->height();
  if (breite > kMaxSeite || hoehe > kMaxSeite || breite * hoehe > kMaxPixel)
    return Fehler{Art::zuVielePixel, 0, breite, hoehe};
  return Ergebnis{typ, breite, hoehe};
}

QCoro::Task<std::optional<Ausgang>> pruefe(QByteArray daten, QObject *owner) {
  Ausgang kopf = kopfPruefen(daten);
  if (std::holds_alternative<Fehler>(kopf)) co_return kopf;
  // The decode test asks only for a thumbnail of at most 64 pixels on its longer side.
  auto lesen = platform::readPicture({std::move(daten), QSize(64, 64)}, owner);
  const platform::PictureResult vorschau = co_await std::move(lesen);
  const auto gezeigt = platform::shownPicture(vorschau);
  if (!gezeigt) co_return std::nullopt;
  if (gezeigt->failed()) co_return Fehler{Fehler::Art::unlesbar};
  co_return kopf;
}

} // namespace BildPruefung
