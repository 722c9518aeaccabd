#include "platform/imaging/imagedecoder.h"

#include "platform/imaging/heifpictures.h"
#include "platform/laterlibrary.h"

#include <QImageReader>
#include <algorithm>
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
  decltype(&heif_context_set_maximum_image_size_limit) context_set_maximum_image_size_limit =
      nullptr;
  decltype(&heif_context_read_from_memory_without_copy) context_read_from_memory_without_copy =
      nullptr;
  decltype(&heif_context_get_primary_image_handle) context_get_primary_image_handle = nullptr;
  decltype(&heif_image_handle_get_width) image_handle_get_width = nullptr;
  decltype(&heif_image_handle_get_height) image_handle_get_height = nullptr;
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
        library.resolve(f.context_set_maximum_image_size_limit,
                        "heif_context_set_maximum_image_size_limit") &&
        library.resolve(f.context_read_from_memory_without_copy,
                        "heif_context_read_from_memory_without_copy") &&
        library.resolve(f.context_get_primary_image_handle,
                        "heif_context_get_primary_image_handle") &&
        library.resolve(f.image_handle_get_width, "heif_image_handle_get_width") &&
        library.resolve(f.image_handle_get_height, "heif_image_handle_get_height") &&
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

// The pixels at 32 bits each that fit Qt's allocation limit; none when the limit is off.
std::optional<qint64> pixelLimit() {
  const qint64 megabytes = QImageReader::allocationLimit();
  if (megabytes <= 0) return std::nullopt;
  return megabytes * 1024 * 1024 / 4;
}

// The sizes the file codes and declares decide, before libheif allocates anything for the
// pixels.
QImage decodeHeif(const QByteArray &bytes) {
  if (!heifFitsPixelLimit(bytes)) return {};
  const Heif *lib = heif();
  if (!lib) return {};
  heif_context *context = lib->context_alloc();
  if (!context) return {};
  // libheif's own limit on each side, should a picture slip past the check above: a side longer
  // than the whole pixel budget never fits. One more, as libheif refuses a grid side equal to it.
  if (const auto limit = pixelLimit())
    lib->context_set_maximum_image_size_limit(
        context, int(std::min<qint64>(*limit + 1, std::numeric_limits<int>::max())));
  QImage result;
  heif_image_handle *handle = nullptr;
  heif_image *image = nullptr;
  if (lib->context_read_from_memory_without_copy(context, bytes.constData(), size_t(bytes.size()),
                                                 nullptr)
              .code == heif_error_Ok &&
      lib->context_get_primary_image_handle(context, &handle).code == heif_error_Ok &&
      fitsPixelLimit(
          QSize(lib->image_handle_get_width(handle), lib->image_handle_get_height(handle))) &&
      lib->decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr)
              .code == heif_error_Ok) {
    int stride = 0;
    const uint8_t *data = lib->image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    const int width = lib->image_get_width(image, heif_channel_interleaved);
    const int height = lib->image_get_height(image, heif_channel_interleaved);
    // The plane belongs to libheif: copy it before the image is released.
    if (data && width > 0 && height > 0)
      result = QImage(data, width, height, stride, QImage::Format_RGBA8888).copy();
  }
  if (image) lib->image_release(image);
  if (handle) lib->image_handle_release(handle);
  lib->context_free(context);
  return result;
}

} // namespace

bool fitsPixelLimit(QSize size) {
  if (size.width() <= 0 || size.height() <= 0) return false;
  // Both sides below 2^31: their product fits 64 bits, four bytes a pixel on top would not.
  return fitsPixelCount(qint64(size.width()) * size.height());
}

bool fitsPixelCount(qint64 pixels) {
  if (pixels <= 0) return false;
  // Decoded pictures are 32 bits a pixel, as Qt's readers count them. The limit switched off
  // for Qt's readers is off here too.
  const std::optional<qint64> limit = pixelLimit();
  return !limit || pixels <= *limit;
}

bool looksLikeHeif(const QByteArray &bytes) {
  if (bytes.size() < 12 || bytes.mid(4, 4) != "ftyp") return false;
  const QByteArray brand = bytes.mid(8, 4);
  return brand == "heic" || brand == "heix" || brand == "hevc" || brand == "hevx" ||
         brand == "mif1" || brand == "msf1" || brand == "heim" || brand == "heis";
}

QImage decodeImage(const QByteArray &bytes) {
  if (bytes.isEmpty()) return {};
  if (looksLikeHeif(bytes)) return decodeHeif(bytes);
  return QImage::fromData(bytes);
}

} // namespace platform
