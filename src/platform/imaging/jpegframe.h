#pragma once

#include <QByteArrayView>
#include <QSize>
#include <optional>

namespace platform {

// What a JPEG's headers up to its first scan tell about decoding it.
struct JpegFrame {
  QSize size;
  // Samples of all components at their sampling: 1.5 a pixel for 4:2:0, 3 for 4:4:4.
  qint64 samples = 0;
  // Whether the decoder keeps every coefficient of the picture until the last scan: a
  // progressive picture, or one whose first scan lacks a component. Otherwise it decodes row by
  // row and needs memory for its output only.
  bool keepsCoefficients = true;
};

// The frame of the JPEG in `bytes`; nothing when it is no JPEG or its headers cannot be read up to
// the first scan.
std::optional<JpegFrame> jpegFrame(QByteArrayView bytes);

// The scans of the JPEG in `bytes`, counted from its start-of-scan markers up to its end or the
// end of the bytes: each scan of a progressive picture is another pass over all its blocks, so
// their number bounds the time its decoding takes. 0 when it is no JPEG.
int jpegScanCount(QByteArrayView bytes);

} // namespace platform
