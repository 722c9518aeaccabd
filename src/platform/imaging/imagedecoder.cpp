#include "platform/imaging/imagedecoder.h"

#include "platform/imaging/heifpictures.h"
#include "platform/imaging/jpegframe.h"
#include "platform/laterlibrary.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <libheif/heif.h>
#include <limits>
#include <optional>

namespace platform {

namespace {

// libheif brings the HEVC and AV1 decoders along: it is loaded when the first HEIC picture is
// decoded, not with every start of the program. The header gives the functions' types.
struct Heif {
  decltype(&heif_context_alloc) context_alloc = nullptr;
  decltype(&heif_context_free) context_free = nullptr;
  decltype(&heif_context_read_from_memory_without_copy) context_read_from_memory_without_copy =
      nullptr;
  decltype(&heif_context_get_primary_image_handle) context_get_primary_image_handle = nullptr;
  decltype(&heif_image_handle_has_alpha_channel) image_handle_has_alpha_channel = nullptr;
  decltype(&heif_decode_image) decode_image = nullptr;
  decltype(&heif_image_get_plane_readonly) image_get_plane_readonly = nullptr;
  decltype(&heif_image_get_width) image_get_width = nullptr;
  decltype(&heif_image_get_height) image_get_height = nullptr;
  decltype(&heif_image_release) image_release = nullptr;
  decltype(&heif_image_handle_release) image_handle_release = nullptr;
};

// The library's functions, or none when it is missing or lacks one of them.
const Heif *heif() {
  static const std::optional<Heif> functions = []() -> std::optional<Heif> {
    LaterLibrary library(QStringLiteral("heif"), 1);
    Heif f;
    if (library.resolve(f.context_alloc, "heif_context_alloc") &&
        library.resolve(f.context_free, "heif_context_free") &&
        library.resolve(f.context_read_from_memory_without_copy,
                        "heif_context_read_from_memory_without_copy") &&
        library.resolve(f.context_get_primary_image_handle,
                        "heif_context_get_primary_image_handle") &&
        library.resolve(f.image_handle_has_alpha_channel, "heif_image_handle_has_alpha_channel") &&
        library.resolve(f.decode_image, "heif_decode_image") &&
        library.resolve(f.image_get_plane_readonly, "heif_image_get_plane_readonly") &&
        library.resolve(f.image_get_width, "heif_image_get_width") &&
        library.resolve(f.image_get_height, "heif_image_get_height") &&
        library.resolve(f.image_release, "heif_image_release") &&
        library.resolve(f.image_handle_release, "heif_image_handle_release"))
      return f;
    return std::nullopt;
  }();
  return functions ? &*functions : nullptr;
}

// The limit in bytes; none when it is off.
std::optional<qint64> byteLimit() {
  const qint64 megabytes = QImageReader::allocationLimit();
  if (megabytes <= 0) return std::nullopt;
  return megabytes * 1024 * 1024;
}

void releaseHeifImage(void *image) {
  heif()->image_release(static_cast<heif_image *>(image));
}

// The sizes the file codes and declares decide, before libheif allocates anything for the
// pixels. libheif keeps its own limit on each side, which refuses pictures of an extreme shape
// whose pixels alone would fit.
QImage decodeHeif(const QByteArray &bytes) {
  if (!heifFitsPixelLimit(bytes)) return {};
  const Heif *lib = heif();
  if (!lib) return {};
  heif_context *context = lib->context_alloc();
  if (!context) return {};
  QImage result;
  heif_image_handle *handle = nullptr;
  heif_image *image = nullptr;
  if (lib->context_read_from_memory_without_copy(context, bytes.constData(), size_t(bytes.size()),
                                                 nullptr)
              .code == heif_error_Ok &&
      lib->context_get_primary_image_handle(context, &handle).code == heif_error_Ok &&
      lib->decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr)
              .code == heif_error_Ok) {
    int stride = 0;
    const uint8_t *data = lib->image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    const int width = lib->image_get_width(image, heif_channel_interleaved);
    const int height = lib->image_get_height(image, heif_channel_interleaved);
    // The picture keeps libheif's plane instead of a copy of it: a phone's photo is some
    // hundred megabytes in RGBA. libheif fills the alpha of a picture without one.
    const QImage::Format format = lib->image_handle_has_alpha_channel(handle)
                                      ? QImage::Format_RGBA8888
                                      : QImage::Format_RGBX8888;
    if (data && width > 0 && height > 0) {
      result = QImage(data, width, height, stride, format, releaseHeifImage, image);
      image = nullptr;
    }
  }
  if (image) lib->image_release(image);
  if (handle) lib->image_handle_release(handle);
  lib->context_free(context);
  return result;
}

// The size libjpeg decodes a JPEG of `declared` at when Qt's reader is asked for `scaled`: the
// smallest number of eighths of it that is not below what was asked, the whole when more.
QSize jpegDecodedSize(QSize declared, QSize scaled) {
  if (scaled.isEmpty()) return declared;
  const double factor = std::min(double(declared.width()) / scaled.width(),
                                 double(declared.height()) / scaled.height());
  const int eighths = std::clamp(int(std::ceil(8 / factor)), 1, 8);
  return QSize(int((qint64(declared.width()) * eighths + 7) / 8),
               int((qint64(declared.height()) * eighths + 7) / 8));
}

// A GIF's logical screen, the size Qt decodes its frames onto.
QSize gifScreen(const QByteArray &bytes) {
  if (bytes.size() < 10) return {};
  const auto u16 = [&bytes](int at) {
    return quint8(bytes.at(at)) | quint8(bytes.at(at + 1)) << 8;
  };
  return QSize(u16(6), u16(8));
}

} // namespace

bool fitsDecodingLimit(qint64 bytes) {
  if (bytes <= 0) return false;
  const std::optional<qint64> limit = byteLimit();
  return !limit || bytes <= *limit;
}

bool fitsPixelLimit(QSize size) {
  if (size.width() <= 0 || size.height() <= 0) return false;
  // Both sides below 2^31: their product fits 64 bits, four bytes a pixel on top would not.
  const qint64 pixels = qint64(size.width()) * size.height();
  if (pixels > std::numeric_limits<qint64>::max() / 4) return !byteLimit();
  return fitsDecodingLimit(pixels * 4);
}

bool qtReadingFitsLimit(const QByteArray &bytes, QSize scaledSize) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  QSize size = reader.size();
  const QByteArray format = reader.format();
  if (format == "gif") size = size.expandedTo(gifScreen(bytes));
  if (format == "jpeg" && scaledSize.isValid()) {
    if (const std::optional<JpegFrame> frame = jpegFrame(bytes)) {
      const QSize decoded = jpegDecodedSize(frame->size, scaledSize);
      const qint64 picture = qint64(decoded.width()) * decoded.height() * 4;
      const qint64 coefficients = frame->keepsCoefficients ? frame->samples * 2 : 0;
      return fitsDecodingLimit(std::max(picture, coefficients));
    }
  }
  return fitsPixelLimit(size);
}

bool looksLikeHeif(const QByteArray &bytes) {
  if (bytes.size() < 12 || bytes.mid(4, 4) != "ftyp") return false;
  const QByteArray brand = bytes.mid(8, 4);
  return brand == "heic" || brand == "heix" || brand == "hevc" || brand == "hevx" ||
         brand == "mif1" || brand == "msf1" || brand == "heim" || brand == "heis";
}

namespace {

QSize fittedInside(QSize size, QSize bounds) {
  if (!bounds.isValid() || bounds.isEmpty() || size.isEmpty()) return size;
  if (size.width() <= bounds.width() && size.height() <= bounds.height()) return size;
  return size.scaled(bounds, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage scaledInside(QImage image, QSize bounds) {
  const QSize target = fittedInside(image.size(), bounds);
  if (target == image.size()) return image;
  return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

std::expected<QImage, DecodeRefusal> decodePicture(const QByteArray &bytes, QSize bounds) {
  if (bytes.isEmpty()) return std::unexpected(DecodeRefusal::unreadable);
  if (looksLikeHeif(bytes)) {
    // libheif applies the stored rotation itself.
    if (heifPixelFit(bytes) == HeifFit::beyondLimit)
      return std::unexpected(DecodeRefusal::tooLarge);
    const QImage image = decodeHeif(bytes);
    if (image.isNull()) return std::unexpected(DecodeRefusal::unreadable);
    return scaledInside(image, bounds);
  }
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  const QSize declared = reader.size();
  if (!declared.isValid()) return std::unexpected(DecodeRefusal::unreadable);
  // Decoded directly at the reduced size where the format allows; the rotation comes after, so
  // the raw size decides.
  const QSize reduced = fittedInside(declared, bounds);
  if (!qtReadingFitsLimit(bytes, reduced)) return std::unexpected(DecodeRefusal::tooLarge);
  if (reduced != declared) reader.setScaledSize(reduced);
  const QImage image = reader.read();
  if (image.isNull()) return std::unexpected(DecodeRefusal::unreadable);
  return scaledInside(image, bounds);
}

QImage decodeImage(const QByteArray &bytes) {
  if (bytes.isEmpty()) return {};
  if (looksLikeHeif(bytes)) return decodeHeif(bytes);
  if (!qtReadingFitsLimit(bytes)) return {};
  return QImage::fromData(bytes);
}

} // namespace platform
