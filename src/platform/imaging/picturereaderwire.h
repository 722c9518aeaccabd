#pragma once

#include <QImage>
#include <QtGlobal>
#include <cstdint>
#include <optional>

// What the program and its picture reader say to each other over their private socket: one
// request, then one answer, in turn. Both ends are built together, so the fields are in the
// machine's own order; the magic numbers catch a reader of another build.
namespace platform::picturewire {

inline constexpr quint32 kRequestMagic = 0x54505231; // "TPR1"
inline constexpr quint32 kAnswerMagic = 0x54504131;  // "TPA1"

// Followed by `byteCount` bytes of the picture's file.
struct RequestHeader {
  quint32 magic = kRequestMagic;
  qint32 boundsWidth = -1; // always positive from the program; the reader refuses anything else
  qint32 boundsHeight = -1;
  quint32 reserved = 0;
  quint64 byteCount = 0;
  // A fresh number for each request that the reader cannot foresee; the answer carries it back,
  // so an answer that belongs to no question (a second one, one before its question) is told
  // from the one asked for.
  quint64 number = 0;
};

enum class Outcome : quint32 {
  picture = 0,
  unreadable = 1,
  tooLarge = 2,
};

// For a picture, followed by `height` rows of `bytesPerLine` bytes each: the rows of a QImage
// of that format and size as QImage lays them out, so the program reads them straight into one.
struct AnswerHeader {
  quint32 magic = kAnswerMagic;
  quint32 outcome = 0;
  qint32 format = 0; // QImage::Format, one of 8 bits a sample that the program draws
  qint32 width = 0;
  qint32 height = 0;
  qint32 bytesPerLine = 0;
  quint64 byteCount = 0; // bytesPerLine * height
  quint64 number = 0;    // the request's number
};

// The formats of 8 bits a sample that answers come in, with their bits a pixel; none for any
// other. An indexed picture would need its colour table too; one of 16 bits or of floating point
// would double or quadruple what the program holds.
inline std::optional<int> drawnBitsPerPixel(qint32 format) {
  switch (format) {
  case QImage::Format_RGB32:
  case QImage::Format_ARGB32:
  case QImage::Format_ARGB32_Premultiplied:
  case QImage::Format_RGBX8888:
  case QImage::Format_RGBA8888:
  case QImage::Format_RGBA8888_Premultiplied:
    return 32;
  case QImage::Format_RGB888:
  case QImage::Format_BGR888:
    return 24;
  case QImage::Format_Grayscale8:
    return 8;
  default:
    return std::nullopt;
  }
}

// How the reader ends itself past a cap; any other end is a crash.
inline constexpr int kExitMemoryCap = 3;
inline constexpr int kExitTimeCap = 4;

} // namespace platform::picturewire
