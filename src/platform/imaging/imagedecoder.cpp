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
  decltype(&heif_image_handle_get_luma_bits_per_pixel) image_handle_get_luma_bits_per_pixel =
      nullptr;
  decltype(&heif_image_get_colorspace) image_get_colorspace = nullptr;
  decltype(&heif_image_get_chroma_format) image_get_chroma_format = nullptr;
  decltype(&heif_image_get_bits_per_pixel_range) image_get_bits_per_pixel_range = nullptr;
  decltype(&heif_image_has_channel) image_has_channel = nullptr;
  decltype(&heif_image_get_nclx_color_profile) image_get_nclx_color_profile = nullptr;
  decltype(&heif_nclx_color_profile_free) nclx_color_profile_free = nullptr;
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
        library.resolve(f.image_handle_release, "heif_image_handle_release") &&
        library.resolve(f.image_handle_get_luma_bits_per_pixel,
                        "heif_image_handle_get_luma_bits_per_pixel") &&
        library.resolve(f.image_get_colorspace, "heif_image_get_colorspace") &&
        library.resolve(f.image_get_chroma_format, "heif_image_get_chroma_format") &&
        library.resolve(f.image_get_bits_per_pixel_range, "heif_image_get_bits_per_pixel_range") &&
        library.resolve(f.image_has_channel, "heif_image_has_channel") &&
        library.resolve(f.image_get_nclx_color_profile, "heif_image_get_nclx_color_profile") &&
        library.resolve(f.nclx_color_profile_free, "heif_nclx_color_profile_free"))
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

// One plane of a decoded picture, its samples of one or two bytes.
struct Plane {
  const uint8_t *data = nullptr;
  int stride = 0;
  int wide = 1;  // bytes a sample
  int shift = 0; // bits above 8

  int at8(int x, int y) const {
    const uint8_t *row = data + qsizetype(y) * stride;
    return wide == 2 ? std::min(255, reinterpret_cast<const uint16_t *>(row)[x] >> shift) : row[x];
  }
};

// The picture of libheif's planar result (RGB or monochrome, 8 to 16 bits a sample) at 8 bits.
// For more than 8 bits, libheif's own RGBA conversion goes through a further 4:4:4 picture of 8
// bits; this one takes the RGB picture only.
QImage pictureFromPlanes(const Heif &lib, const heif_image *image) {
  const heif_colorspace space = lib.image_get_colorspace(image);
  const heif_chroma chroma = lib.image_get_chroma_format(image);
  const bool mono = space == heif_colorspace_monochrome && chroma == heif_chroma_monochrome;
  if (!mono && (space != heif_colorspace_RGB || chroma != heif_chroma_444)) return {};
  const auto plane = [&](heif_channel channel) -> std::optional<Plane> {
    if (!lib.image_has_channel(image, channel)) return std::nullopt;
    Plane p;
    p.data = lib.image_get_plane_readonly(image, channel, &p.stride);
    const int bits = lib.image_get_bits_per_pixel_range(image, channel);
    if (!p.data || bits < 1 || bits > 16) return std::nullopt;
    p.wide = bits > 8 ? 2 : 1;
    p.shift = std::max(0, bits - 8);
    return p;
  };
  const std::optional<Plane> red = plane(mono ? heif_channel_Y : heif_channel_R);
  const std::optional<Plane> green = mono ? red : plane(heif_channel_G);
  const std::optional<Plane> blue = mono ? red : plane(heif_channel_B);
  const std::optional<Plane> alpha = plane(heif_channel_Alpha);
  const heif_channel first = mono ? heif_channel_Y : heif_channel_R;
  const int width = lib.image_get_width(image, first);
  const int height = lib.image_get_height(image, first);
  if (!red || !green || !blue || width <= 0 || height <= 0) return {};
  QImage result(width, height, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  if (result.isNull()) return {};
  for (int y = 0; y < height; ++y) {
    auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const int a = alpha ? alpha->at8(x, y) : 255;
      line[x] =
          qRgba(red->at8(x, y) * a / 255, green->at8(x, y) * a / 255, blue->at8(x, y) * a / 255, a);
    }
  }
  return result;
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
      lib->context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
    if (lib->image_handle_get_luma_bits_per_pixel(handle) > 8) {
      if (lib->decode_image(handle, &image, heif_colorspace_undefined, heif_chroma_undefined,
                            nullptr)
              .code == heif_error_Ok)
        result = pictureFromPlanes(*lib, image);
    } else if (lib->decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                                 nullptr)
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

// The bytes a pixel of Qt's picture of a PNG: 8 for 16 bits a sample, which Qt reads at 16 bits
// a channel, else 4.
int pngPixelBytes(const QByteArray &bytes) {
  // The header chunk comes first: signature, length, "IHDR", width, height, bit depth.
  if (bytes.size() < 25 || bytes.mid(12, 4) != "IHDR") return 4;
  return quint8(bytes.at(24)) == 16 ? 8 : 4;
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

QByteArray rasterFormat(const QByteArray &bytes) {
  if (looksLikeHeif(bytes)) return QByteArrayLiteral("heic");
  if (bytes.startsWith("\xFF\xD8\xFF")) return QByteArrayLiteral("jpeg");
  if (bytes.startsWith("\x89PNG\r\n\x1A\n")) return QByteArrayLiteral("png");
  if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) return QByteArrayLiteral("gif");
  if (bytes.startsWith("BM")) return QByteArrayLiteral("bmp");
  if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") return QByteArrayLiteral("webp");
  if (bytes.startsWith(QByteArrayView("II*\0", 4)) || bytes.startsWith(QByteArrayView("MM\0*", 4)))
    return QByteArrayLiteral("tiff");
  return {};
}

namespace {

// Qt's reader of the format alone: it never guesses another format from the bytes.
class RasterReader {
public:
  RasterReader(const QByteArray &bytes, const QByteArray &format) {
    m_buffer.setData(bytes);
    m_buffer.open(QIODevice::ReadOnly);
    m_reader.setDevice(&m_buffer);
    m_reader.setFormat(format);
    m_reader.setAutoDetectImageFormat(false);
  }
  QImageReader &operator*() { return m_reader; }
  QImageReader *operator->() { return &m_reader; }

private:
  QBuffer m_buffer;
  QImageReader m_reader;
};

} // namespace

bool qtReadingFitsLimit(const QByteArray &bytes, QSize scaledSize) {
  const QByteArray format = rasterFormat(bytes);
  if (format.isEmpty()) return false;
  RasterReader reader(bytes, format);
  QSize size = reader->size();
  if (format == "gif") size = size.expandedTo(gifScreen(bytes));
  if (format == "jpeg") {
    if (const std::optional<JpegFrame> frame = jpegFrame(bytes)) {
      // The coefficients stay until the last scan while the picture fills.
      const QSize decoded = jpegDecodedSize(frame->size, scaledSize);
      const qint64 picture = qint64(decoded.width()) * decoded.height() * 4;
      const qint64 coefficients = frame->keepsCoefficients ? frame->samples * 2 : 0;
      return fitsDecodingLimit(picture + coefficients);
    }
  }
  if (size.width() <= 0 || size.height() <= 0) return false;
  // Other formats are read whole and then scaled, into a copy where Qt scales another format
  // than the one read.
  const int copies = scaledSize.isValid() && scaledSize != size ? 2 : 1;
  const qint64 pixels = qint64(size.width()) * size.height();
  const int depth = format == "png" ? pngPixelBytes(bytes) : 4;
  if (pixels > std::numeric_limits<qint64>::max() / 16) return !byteLimit();
  return fitsDecodingLimit(pixels * depth * copies);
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
  const QByteArray format = rasterFormat(bytes);
  if (format.isEmpty()) return std::unexpected(DecodeRefusal::unreadable);
  if (format == "heic") {
    // libheif applies the stored rotation itself.
    if (heifPixelFit(bytes) == HeifFit::beyondLimit)
      return std::unexpected(DecodeRefusal::tooLarge);
    const QImage image = decodeHeif(bytes);
    if (image.isNull()) return std::unexpected(DecodeRefusal::unreadable);
    return scaledInside(image, bounds);
  }
  if (format == "jpeg" && jpegScanCount(bytes) > kJpegScanLimit)
    return std::unexpected(DecodeRefusal::unreadable);
  RasterReader reader(bytes, format);
  reader->setAutoTransform(true);
  QSize declared = reader->size();
  if (!declared.isValid()) return std::unexpected(DecodeRefusal::unreadable);
  // Qt reports a GIF's first frame and paints the frames onto its logical screen: the picture
  // is the screen.
  if (format == "gif") declared = declared.expandedTo(gifScreen(bytes));
  // Decoded directly at the reduced size where the format allows; the rotation comes after, so
  // the raw size decides.
  const QSize reduced = fittedInside(declared, bounds);
  if (!qtReadingFitsLimit(bytes, reduced)) return std::unexpected(DecodeRefusal::tooLarge);
  if (reduced != reader->size()) reader->setScaledSize(reduced);
  const QImage image = reader->read();
  if (image.isNull()) return std::unexpected(DecodeRefusal::unreadable);
  return scaledInside(image, bounds);
}

QImage decodeImage(const QByteArray &bytes) {
  const QByteArray format = rasterFormat(bytes);
  if (format.isEmpty()) return {};
  if (format == "heic") return decodeHeif(bytes);
  if (format == "jpeg" && jpegScanCount(bytes) > kJpegScanLimit) return {};
  if (!qtReadingFitsLimit(bytes)) return {};
  return RasterReader(bytes, format)->read();
}

} // namespace platform
