#pragma once

#include "support/hevcbits.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPair>
#include <QSize>
#include <QtEndian>
#include <libheif/heif.h>
#include <optional>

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

// A HEIC coded as libheif's HEVC encoder codes it at the given sampling (0 monochrome, 1 4:2:0,
// 2 4:2:2, 3 4:4:4) and bit depth, from planes filled here: the left half red, the right half
// blue (grey and darker grey when monochrome), darker towards the top; with `alpha`, more
// transparent towards the left. Empty when the encoder is missing or refuses it.
inline QByteArray heicSampled(int width, int height, int chroma, int bits, bool alpha = false) {
  QByteArray bytes;
  heif_context *context = heif_context_alloc();
  heif_encoder *encoder = nullptr;
  heif_image *image = nullptr;
  const heif_chroma chromas[] = {heif_chroma_monochrome, heif_chroma_420, heif_chroma_422,
                                 heif_chroma_444};
  const int across[] = {1, 2, 2, 1}, down[] = {1, 2, 1, 1};
  bool ok = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code ==
                heif_error_Ok &&
            heif_image_create(width, height,
                              chroma == 0 ? heif_colorspace_monochrome : heif_colorspace_YCbCr,
                              chromas[chroma], &image)
                    .code == heif_error_Ok;
  const heif_channel channels[] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
  // Full-range BT.601 values of the red and the blue.
  const int left[] = {76, 85, 255}, right[] = {29, 255, 107};
  for (int c = 0; ok && c < (chroma == 0 ? 1 : 3); ++c) {
    const int w = c == 0 ? width : (width + across[chroma] - 1) / across[chroma];
    const int h = c == 0 ? height : (height + down[chroma] - 1) / down[chroma];
    ok = heif_image_add_plane(image, channels[c], w, h, bits).code == heif_error_Ok;
    if (!ok) break;
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image, channels[c], &stride);
    const int largest = (1 << bits) - 1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int value = (x < w / 2 ? left[c] : right[c]) * largest / 255;
        if (c == 0) value = value * (h + y) / (2 * h);
        if (bits > 8)
          reinterpret_cast<uint16_t *>(plane + y * stride)[x] = uint16_t(value);
        else
          plane[y * stride + x] = uint8_t(value);
      }
  }
  if (ok && alpha) {
    ok = heif_image_add_plane(image, heif_channel_Alpha, width, height, bits).code == heif_error_Ok;
    int stride = 0;
    uint8_t *plane = ok ? heif_image_get_plane(image, heif_channel_Alpha, &stride) : nullptr;
    const int largest = (1 << bits) - 1;
    for (int y = 0; plane && y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int value = largest * (x + width) / (2 * width);
        if (bits > 8)
          reinterpret_cast<uint16_t *>(plane + y * stride)[x] = uint16_t(value);
        else
          plane[y * stride + x] = uint8_t(value);
      }
  }
  if (ok) {
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_encoder_set_parameter_string(encoder, "preset", "ultrafast");
    if (chroma == 2) heif_encoder_set_parameter_string(encoder, "chroma", "422");
    if (chroma == 3) heif_encoder_set_parameter_string(encoder, "chroma", "444");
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

// ---- Files that code more than they declare ----------------------------------------------------
// libheif codes the picture; the container around it is written here, so that a test can give it
// sizes of its own. It has no cropping box: pictures whose sides are multiples of 64 need none.

inline void appendBig(QByteArray &bytes, quint64 value, int size) {
  for (int i = size - 1; i >= 0; --i)
    bytes.append(char((value >> (8 * i)) & 0xff));
}

inline QByteArray box(const char *type, const QByteArray &payload) {
  QByteArray bytes;
  appendBig(bytes, quint64(payload.size()) + 8, 4);
  return bytes + QByteArray(type, 4) + payload;
}

inline QByteArray fullBox(const char *type, int version, quint32 flags, const QByteArray &payload) {
  QByteArray head;
  appendBig(head, quint64(version) << 24 | flags, 4);
  return box(type, head + payload);
}

// The coded picture of a one-picture file libheif wrote: its configuration (the "hvcC" box's
// payload) and its stream (four-byte lengths, then the units).
struct HevcPicture {
  QByteArray configuration;
  QByteArray stream;
};

inline HevcPicture hevcPicture(const QByteArray &heic) {
  HevcPicture picture;
  const qsizetype at = heic.indexOf("hvcC");
  if (at >= 4)
    picture.configuration =
        heic.mid(at + 4, qFromBigEndian<quint32>(heic.constData() + at - 4) - 8);
  // The media data is a box of the file itself, after the description.
  for (qsizetype pos = 0; pos + 8 <= heic.size();) {
    const quint32 size = qFromBigEndian<quint32>(heic.constData() + pos);
    if (size < 8) break;
    if (heic.mid(pos + 4, 4) == "mdat") picture.stream = heic.mid(pos + 8, size - 8);
    pos += size;
  }
  return picture;
}

// A sequence parameter set unit (header first, stored form) that codes `width` × `height`
// instead, everything else kept.
inline QByteArray withCodedSize(const QByteArray &unit, quint32 width, quint32 height) {
  const QByteArray payload = unescaped(unit.mid(2));
  BitCursor in(payload);
  BitWriter out;
  const auto copy = [&](int count) {
    for (int i = 0; i < count; ++i)
      out.bit(in.bit());
  };
  copy(4);
  const int subLayers = int(in.bits(3));
  out.bits(quint64(subLayers), 3);
  copy(1 + 96);
  QList<bool> profile, level;
  for (int i = 0; i < subLayers; ++i) {
    profile << bool(in.bit());
    level << bool(in.bit());
    out.bit(profile.back());
    out.bit(level.back());
  }
  if (subLayers > 0) copy(2 * (8 - subLayers));
  for (int i = 0; i < subLayers; ++i)
    copy((profile[i] ? 88 : 0) + (level[i] ? 8 : 0));
  out.ue(in.ue());
  const quint32 chroma = in.ue();
  out.ue(chroma);
  if (chroma == 3) copy(1);
  in.ue();
  in.ue();
  out.ue(width);
  out.ue(height);
  // The rest up to the stop bit, the last bit set.
  qsizetype stop = payload.size() * 8 - 1;
  while (stop > 0 && !((quint8(payload.at(stop / 8)) >> (7 - stop % 8)) & 1))
    --stop;
  copy(int(stop - in.position()));
  return unit.left(2) + escaped(out.finished());
}

// A configuration whose sequence parameter sets code `width` × `height`.
inline QByteArray configurationCoding(const QByteArray &configuration, quint32 width,
                                      quint32 height) {
  QByteArray out = configuration.left(23);
  qsizetype pos = 23;
  for (int a = 0; a < quint8(configuration.at(22)); ++a) {
    const int units = qFromBigEndian<quint16>(configuration.constData() + pos + 1);
    out += configuration.mid(pos, 3);
    pos += 3;
    for (int u = 0; u < units; ++u) {
      const int length = qFromBigEndian<quint16>(configuration.constData() + pos);
      QByteArray unit = configuration.mid(pos + 2, length);
      if (((quint8(unit.at(0)) >> 1) & 0x3f) == 33) unit = withCodedSize(unit, width, height);
      appendBig(out, quint64(unit.size()), 2);
      out += unit;
      pos += 2 + length;
    }
  }
  return out;
}

// The configuration's sequence parameter set, as stored.
inline QByteArray sequenceUnit(const QByteArray &configuration) {
  qsizetype pos = 23;
  for (int a = 0; a < quint8(configuration.at(22)); ++a) {
    const int units = qFromBigEndian<quint16>(configuration.constData() + pos + 1);
    pos += 3;
    for (int u = 0; u < units; ++u) {
      const int length = qFromBigEndian<quint16>(configuration.constData() + pos);
      const QByteArray unit = configuration.mid(pos + 2, length);
      if (((quint8(unit.at(0)) >> 1) & 0x3f) == 33) return unit;
      pos += 2 + length;
    }
  }
  return {};
}

// A unit as a stream holds it: its length in four bytes first.
inline QByteArray framed(const QByteArray &unit) {
  QByteArray bytes;
  appendBig(bytes, quint64(unit.size()), 4);
  return bytes + unit;
}

// What a grid item's data says: `rows` × `columns` tiles on a canvas of `width` × `height`.
inline QByteArray gridDescription(int rows, int columns, quint32 width, quint32 height) {
  QByteArray bytes;
  bytes.append('\0').append('\1'); // version 0, 32-bit sizes
  bytes.append(char(rows - 1)).append(char(columns - 1));
  appendBig(bytes, width, 4);
  appendBig(bytes, height, 4);
  return bytes;
}

struct HeifItem {
  quint32 id = 1;
  QByteArray type = "hvc1";
  QByteArray configuration; // "hvcC"; none when empty
  QSize declared;           // "ispe"; none when empty
  QByteArray data;
  bool inItemData = false;    // "idat" instead of the media data
  QList<quint32> derivedFrom; // "dimg": a grid's tiles
  std::optional<quint32> alphaOf;
  std::optional<quint32> dataOf; // the data of an earlier item, read once more
};

// A HEIF file of these items, `primary` the one shown.
inline QByteArray heifFile(const QList<HeifItem> &items, quint32 primary) {
  const QByteArray fileType = box("ftyp", QByteArray("heic\0\0\0\0mif1heic", 16));
  const auto description = [&](quint32 mediaStart) {
    QByteArray handler(4, '\0');
    handler += QByteArray("pict") + QByteArray(13, '\0');
    QByteArray primaryId;
    appendBig(primaryId, primary, 2);
    QByteArray infos, references, properties, associations, locations, itemData;
    appendBig(infos, quint64(items.size()), 2);
    appendBig(associations, quint64(items.size()), 4);
    appendBig(locations, quint64(items.size()), 2);
    int propertyCount = 0;
    // Items with equal properties share them, as tiles do.
    QHash<QByteArray, int> propertyIndexes;
    const auto property = [&](const QByteArray &boxBytes) {
      if (!propertyIndexes.contains(boxBytes)) {
        properties += boxBytes;
        propertyIndexes.insert(boxBytes, ++propertyCount);
      }
      return propertyIndexes.value(boxBytes);
    };
    quint32 mediaOffset = mediaStart + 8;
    QHash<quint32, quint32> offsets;
    for (const HeifItem &item : items) {
      QByteArray info;
      appendBig(info, item.id, 2);
      appendBig(info, 0, 2);
      infos += fullBox("infe", 2, 0, info + item.type + QByteArray(1, '\0'));
      QList<int> indexes;
      if (!item.configuration.isEmpty()) {
        indexes << (property(box("hvcC", item.configuration)) | 0x80);
      }
      if (!item.declared.isEmpty()) {
        QByteArray size;
        appendBig(size, quint64(item.declared.width()), 4);
        appendBig(size, quint64(item.declared.height()), 4);
        indexes << property(fullBox("ispe", 0, 0, size));
      }
      if (item.alphaOf) {
        indexes << (property(fullBox("auxC", 0, 0, QByteArray("urn:mpeg:hevc:2015:auxid:1", 27))) |
                    0x80);
      }
      appendBig(associations, item.id, 2);
      associations.append(char(indexes.size()));
      for (const int index : indexes)
        associations.append(char(index));
      if (!item.derivedFrom.isEmpty()) {
        QByteArray reference;
        appendBig(reference, item.id, 2);
        appendBig(reference, quint64(item.derivedFrom.size()), 2);
        for (const quint32 tile : item.derivedFrom)
          appendBig(reference, tile, 2);
        references += box("dimg", reference);
      }
      if (item.alphaOf) {
        QByteArray reference;
        appendBig(reference, item.id, 2);
        appendBig(reference, 1, 2);
        appendBig(reference, *item.alphaOf, 2);
        references += box("auxl", reference);
      }
      appendBig(locations, item.id, 2);
      appendBig(locations, item.inItemData ? 1 : 0, 2); // construction method
      appendBig(locations, 0, 2);                       // this file
      appendBig(locations, 1, 2);                       // one extent
      if (item.inItemData) {
        appendBig(locations, quint64(itemData.size()), 4);
        itemData += item.data;
      } else if (item.dataOf) {
        appendBig(locations, offsets.value(*item.dataOf), 4);
      } else {
        offsets.insert(item.id, mediaOffset);
        appendBig(locations, mediaOffset, 4);
        mediaOffset += quint32(item.data.size());
      }
      appendBig(locations, quint64(item.data.size()), 4);
    }
    QByteArray meta = fullBox("hdlr", 0, 0, handler) + fullBox("pitm", 0, 0, primaryId) +
                      fullBox("iinf", 0, 0, infos);
    if (!references.isEmpty()) meta += fullBox("iref", 0, 0, references);
    meta += box("iprp", box("ipco", properties) + fullBox("ipma", 0, 0, associations));
    meta += fullBox("iloc", 1, 0, QByteArray("\x44\0", 2) + locations);
    if (!itemData.isEmpty()) meta += box("idat", itemData);
    return fullBox("meta", 0, 0, meta);
  };
  const auto mediaStart = quint32(fileType.size() + description(0).size());
  QByteArray media;
  for (const HeifItem &item : items)
    if (!item.inItemData && !item.dataOf) media += item.data;
  return fileType + description(mediaStart) + box("mdat", media);
}

// A small HEIC that declares 64 × 64 while its sequence parameter set codes 8192 × 8192: decoded
// as coded, a picture of 256 MB. Empty when the encoder is missing.
inline QByteArray heicCodingMoreThanDeclared() {
  const HevcPicture picture = hevcPicture(heicPhoto(64, 64));
  if (picture.configuration.isEmpty()) return {};
  HeifItem item;
  item.configuration = configurationCoding(picture.configuration, 8192, 8192);
  item.declared = QSize(64, 64);
  item.data = picture.stream;
  return heifFile({item}, 1);
}

// A small HEIC grid of one 64 × 64 tile that declares 64 × 64 while its grid data asks for a
// canvas of 16 000 × 16 000: decoded, a picture of 1 GB. Empty when the encoder is missing.
inline QByteArray heicGridBeyondDeclared() {
  const HevcPicture picture = hevcPicture(heicPhoto(64, 64));
  if (picture.configuration.isEmpty()) return {};
  HeifItem grid;
  grid.type = "grid";
  grid.declared = QSize(64, 64);
  grid.data = gridDescription(1, 1, 16000, 16000);
  grid.inItemData = true;
  grid.derivedFrom = {2};
  HeifItem tile;
  tile.id = 2;
  tile.configuration = picture.configuration;
  tile.declared = QSize(64, 64);
  tile.data = picture.stream;
  return heifFile({grid, tile}, 1);
}

// A HEIC as phones write their photos: a grid of tiles (512 × 512 unless told) covering a
// canvas of `width` × `height`, each tile an item of its own, here all coding the same picture,
// 4:2:0 at `bits` a sample. Empty when the encoder is missing.
inline QByteArray heicOfTiles(int width, int height, int tileSide = 512, int bits = 8) {
  static QHash<QPair<int, int>, HevcPicture> pictures;
  const QPair<int, int> key(tileSide, bits);
  if (!pictures.contains(key))
    pictures.insert(key, hevcPicture(bits == 8 ? heicPhoto(tileSide, tileSide)
                                               : heicSampled(tileSide, tileSide, 1, bits)));
  const HevcPicture tilePicture = pictures.value(key);
  if (tilePicture.configuration.isEmpty()) return {};
  const int columns = (width + tileSide - 1) / tileSide;
  const int rows = (height + tileSide - 1) / tileSide;
  HeifItem grid;
  grid.type = "grid";
  grid.declared = QSize(width, height);
  grid.data = gridDescription(rows, columns, quint32(width), quint32(height));
  grid.inItemData = true;
  QList<HeifItem> items{grid};
  for (int i = 0; i < rows * columns; ++i) {
    HeifItem tile;
    tile.id = quint32(2 + i);
    tile.configuration = tilePicture.configuration;
    tile.declared = QSize(tileSide, tileSide);
    tile.data = tilePicture.stream;
    items[0].derivedFrom.append(tile.id);
    items.append(tile);
  }
  return heifFile(items, 1);
}

// `count` units of `type` that hold no picture, as a stream frames them: access unit delimiters
// (35), filler data (38), or supplemental enhancement information (39) with one user data message.
inline QByteArray framedUnits(int type, qsizetype count) {
  QByteArray unit;
  unit.append(char(type << 1)).append('\1');
  if (type == 35)
    unit.append('\x50'); // picture type 2, stop bit
  else if (type == 39)
    unit += QByteArray("\x05\x10", 2) + QByteArray(16, '\x5a') + QByteArray(1, '\x80');
  else
    unit += QByteArray(4, '\xff') + QByteArray(1, '\x80');
  const QByteArray one = framed(unit);
  QByteArray bytes;
  bytes.reserve(one.size() * count);
  for (qsizetype i = 0; i < count; ++i)
    bytes += one;
  return bytes;
}

// The configuration with a further array of `count` access unit delimiters.
inline QByteArray configurationWithDelimiters(const QByteArray &configuration, int count) {
  QByteArray out = configuration;
  out[22] = char(quint8(out.at(22)) + 1);
  out.append(char(35));
  appendBig(out, quint64(count), 2);
  for (int i = 0; i < count; ++i) {
    appendBig(out, 3, 2);
    out += QByteArray("\x46\x01\x50", 3);
  }
  return out;
}

// The units of a configuration and a stream that hold no slice.
inline int unitsBesideSlices(const QByteArray &configuration, const QByteArray &stream) {
  int units = 0;
  qsizetype pos = 23;
  for (int a = 0; a < quint8(configuration.at(22)); ++a) {
    const int count = qFromBigEndian<quint16>(configuration.constData() + pos + 1);
    pos += 3;
    for (int u = 0; u < count; ++u) {
      units += ((quint8(configuration.at(pos + 2)) >> 1) & 0x3f) >= 32;
      pos += 2 + qFromBigEndian<quint16>(configuration.constData() + pos);
    }
  }
  for (pos = 0; pos + 5 <= stream.size();) {
    units += ((quint8(stream.at(pos + 4)) >> 1) & 0x3f) >= 32;
    pos += 4 + qsizetype(qFromBigEndian<quint32>(stream.constData() + pos));
  }
  return units;
}

// The stream's slices, each once more `times` times as a further segment of the same picture.
inline QByteArray withFurtherSegments(const QByteArray &stream, int times) {
  QByteArray further;
  for (qsizetype pos = 0; pos + 5 <= stream.size();) {
    const quint32 length = qFromBigEndian<quint32>(stream.constData() + pos);
    if (((quint8(stream.at(pos + 4)) >> 1) & 0x3f) < 32 && length >= 3) {
      QByteArray unit = stream.mid(pos + 4, length);
      unit[2] = char(quint8(unit.at(2)) & 0x7f); // not the picture's first segment
      further += framed(unit);
    }
    pos += 4 + qsizetype(length);
  }
  QByteArray out = stream;
  for (int i = 0; i < times; ++i)
    out += further;
  return out;
}

// The stream with the type of every coded slice's unit set to `type` (an IDR picture's slices
// become those of another kind of picture), the rest kept.
inline QByteArray withSliceType(const QByteArray &stream, int type) {
  QByteArray out = stream;
  for (qsizetype pos = 0; pos + 5 <= out.size();) {
    const quint32 length = qFromBigEndian<quint32>(out.constData() + pos);
    const int unitType = (quint8(out.at(pos + 4)) >> 1) & 0x3f;
    if (unitType < 32) out[pos + 4] = char((quint8(out.at(pos + 4)) & 0x81) | (type << 1));
    pos += 4 + qsizetype(length);
  }
  return out;
}

// The offset of the first box of `type` among the boxes of bytes[from, to); -1 when none.
inline qsizetype findBox(const QByteArray &bytes, const char *type, qsizetype from, qsizetype to) {
  for (qsizetype pos = from; pos + 8 <= to;) {
    const quint32 size = qFromBigEndian<quint32>(bytes.constData() + pos);
    if (bytes.mid(pos + 4, 4) == type) return pos;
    if (size < 8) return -1;
    pos += size;
  }
  return -1;
}

// The box of `type` inside the file's "meta" box, whole; empty when none.
inline QByteArray metaChild(const QByteArray &heif, const char *type) {
  const qsizetype meta = findBox(heif, "meta", 0, heif.size());
  if (meta < 0) return {};
  const qsizetype end = meta + qFromBigEndian<quint32>(heif.constData() + meta);
  const qsizetype child = findBox(heif, type, meta + 12, end);
  if (child < 0) return {};
  return heif.mid(child, qFromBigEndian<quint32>(heif.constData() + child));
}

// The file with `child` added as the last box of its "meta" box. What lies behind moves: only
// items whose data are in "idat" are still found.
inline QByteArray withMetaChild(QByteArray heif, const QByteArray &child) {
  const qsizetype meta = findBox(heif, "meta", 0, heif.size());
  if (meta < 0) return {};
  const quint32 size = qFromBigEndian<quint32>(heif.constData() + meta);
  heif.insert(meta + size, child);
  qToBigEndian<quint32>(size + quint32(child.size()), heif.data() + meta);
  return heif;
}

// Whether a decoded pixel is clearly the fixture's red or blue (lossy coding moves them a bit).
inline bool isReddish(const QColor &c) {
  return c.red() > 150 && c.blue() < 90;
}
inline bool isBluish(const QColor &c) {
  return c.blue() > 150 && c.red() < 90;
}

} // namespace telmokar::test
