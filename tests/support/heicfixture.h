#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <libheif/heif.h>

namespace telmokar::test {

// A small HEIC photo as a phone sends it, encoded here with libheif's HEVC encoder: the left
// half red, the right half blue. Empty when the encoder is missing.
inline QByteArray heicPhoto(int width = 128, int height = 96) {
  QByteArray bytes;
  heif_context *context = heif_context_alloc();
  heif_encoder *encoder = nullptr;
  heif_image *image = nullptr;
  if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code ==
          heif_error_Ok &&
      heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image)
              .code == heif_error_Ok &&
      heif_image_add_plane(image, heif_channel_interleaved, width, height, 8).code ==
          heif_error_Ok) {
    heif_encoder_set_lossy_quality(encoder, 90);
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        uint8_t *pixel = plane + y * stride + x * 3;
        const bool left = x < width / 2;
        pixel[0] = left ? 220 : 20;
        pixel[1] = 20;
        pixel[2] = left ? 20 : 220;
      }
    heif_writer writer{};
    writer.writer_api_version = 1;
    writer.write = [](heif_context *, const void *data, size_t size, void *target) {
      static_cast<QByteArray *>(target)->append(static_cast<const char *>(data), qsizetype(size));
      return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
    };
    if (heif_context_encode_image(context, image, encoder, nullptr, nullptr).code !=
            heif_error_Ok ||
        heif_context_write(context, &writer, &bytes).code != heif_error_Ok)
      bytes.clear();
  }
  if (image) heif_image_release(image);
  if (encoder) heif_encoder_release(encoder);
  heif_context_free(context);
  return bytes;
}

// The same photo with `width` × `height` written into every "ispe" box (the size an HEIF item
// declares), the coded picture left as it is: a small file that claims to be huge. Empty when
// `heic` has no such box.
inline QByteArray mitErklaerterGroesse(QByteArray heic, quint32 width, quint32 height) {
  const auto schreiben = [&heic](qsizetype at, quint32 wert) {
    for (int k = 0; k < 4; ++k)
      heic[at + k] = char((wert >> (24 - 8 * k)) & 0xff);
  };
  qsizetype at = 0;
  int gefunden = 0;
  while ((at = heic.indexOf("ispe", at)) >= 0) {
    // Box type, then version and flags, then width and height.
    schreiben(at + 8, width);
    schreiben(at + 12, height);
    at += 4;
    ++gefunden;
  }
  return gefunden > 0 ? heic : QByteArray();
}

// Whether a decoded pixel is clearly the fixture's red or blue (lossy coding moves them a bit).
inline bool isReddish(const QColor &c) {
  return c.red() > 150 && c.blue() < 90;
}
inline bool isBluish(const QColor &c) {
  return c.blue() > 150 && c.red() < 90;
}

} // namespace telmokar::test
