#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>
#include <variant>

// The local check of a tool or case photo before upload: JPEG or PNG, at most 8 MB, at most
// 12 000 pixels on a side and 24 megapixels in all, and readable by the picture reader.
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

using Ausgang = std::variant<Ergebnis, Fehler>;

// What the file's header tells: the type, the byte and the pixel limits. Nothing is decoded.
Ausgang kopfPruefen(const QByteArray &daten);

// The header checks, then the decode test: the picture reader reads a thumbnail of at most 64
// pixels on its longer side; whatever keeps it from giving one makes the photo unreadable.
// Nothing when `owner` went away while it read.
QCoro::Task<std::optional<Ausgang>> pruefe(QByteArray daten, QObject *owner);

// The size as the file dialogs show it ("8,4 MB"): decimal units, German notation.
QString dateiGroesse(qint64 bytes);

} // namespace BildPruefung
