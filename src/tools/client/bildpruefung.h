#pragma once

#include <QByteArray>
#include <QString>
#include <variant>

// The local check of a tool or case photo before upload: JPEG or PNG, at most 8 MB, at most
// 12 000 pixels on a side and 24 megapixels in all, and readable by the image decoder.
namespace BildPruefung {

struct Ergebnis {
  QString typ; // "image/jpeg" or "image/png"
  qint64 breite = 0;
  qint64 hoehe = 0;
  bool operator==(const Ergebnis &) const = default;
};

struct Fehler {
  enum class Art { zuGross, zuVielePixel, leer, falschesFormat, unlesbar };
  Art art = Art::unlesbar;
  qint64 bytes = 0;  // zuGross
  qint64 breite = 0; // zuVielePixel
  qint64 hoehe = 0;  // zuVielePixel

  QString meldung() const;
  bool operator==(const Fehler &) const = default;
};

inline constexpr qint64 kMaxBytes = 8LL * 1024 * 1024;
inline constexpr qint64 kMaxSeite = 12000;
inline constexpr qint64 kMaxPixel = 24000000;

std::variant<Ergebnis, Fehler> pruefe(const QByteArray &daten);

// The size as the file dialogs show it ("8,4 MB"): decimal units, German notation.
QString dateiGroesse(qint64 bytes);

} // namespace BildPruefung
