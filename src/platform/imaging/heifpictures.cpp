#include "platform/imaging/heifpictures.h"

#include "platform/imaging/hevcsequence.h"
#include "platform/imaging/imagedecoder.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <algorithm>
#include <limits>
#include <optional>

namespace platform {

namespace {

constexpr quint32 fourcc(const char (&name)[5]) {
  return quint32(quint8(name[0])) << 24 | quint32(quint8(name[1])) << 16 |
         quint32(quint8(name[2])) << 8 | quint32(quint8(name[3]));
}

// Big-endian fields; a read past the end gives zeros and marks the reader failed.
class ByteReader {
public:
  explicit ByteReader(QByteArrayView bytes) : m_bytes(bytes) {}

  bool ok() const { return m_ok; }
  bool atEnd() const { return m_position >= m_bytes.size(); }
  qsizetype position() const { return m_position; }

  quint64 uint(int size) {
    if (size > m_bytes.size() - m_position) {
      fail();
      return 0;
    }
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
      value = value << 8 | quint8(m_bytes.at(m_position++));
    return value;
  }
  quint8 u8() { return quint8(uint(1)); }
  quint16 u16() { return quint16(uint(2)); }
  quint32 u32() { return quint32(uint(4)); }

  QByteArrayView take(quint64 size) {
    if (size > quint64(m_bytes.size() - m_position)) {
      fail();
      return {};
    }
    const QByteArrayView part = m_bytes.sliced(m_position, qsizetype(size));
    m_position += qsizetype(size);
    return part;
  }
  QByteArrayView rest() { return take(quint64(m_bytes.size() - m_position)); }

private:
  void fail() {
    m_ok = false;
    m_position = m_bytes.size();
  }

  QByteArrayView m_bytes;
  qsizetype m_position = 0;
  bool m_ok = true;
};

struct Box {
  quint32 type = 0;
  QByteArrayView payload;
};

// The boxes one after another in `bytes`; nothing when one of them runs past the end.
std::optional<QList<Box>> readBoxes(QByteArrayView bytes) {
  QList<Box> boxes;
  ByteReader reader(bytes);
  while (!reader.atEnd()) {
    const qsizetype start = reader.position();
    quint64 size = reader.u32();
    const quint32 type = reader.u32();
    if (size == 1)
      size = reader.uint(8);
    else if (size == 0)
      size = quint64(bytes.size() - start); // to the end
    if (type == fourcc("uuid")) reader.take(16);
    const auto header = quint64(reader.position() - start);
    if (!reader.ok() || size < header || size > quint64(bytes.size() - start)) return std::nullopt;
    boxes.append({type, reader.take(size - header)});
  }
  return boxes;
}

struct Extent {
  quint64 offset = 0;
  quint64 length = 0; // 0: to the end of its source
};

struct Item {
  bool described = false;
  quint32 type = 0; // unknown in item info entries before version 2, and without any
  bool located = false;
  bool readableLocation = false; // in this file or in "idat"
  bool inItemData = false;
  quint64 baseOffset = 0;
  QList<Extent> extents;
  QList<qsizetype> properties;
  bool derives = false;
  QList<quint32> derivedFrom; // "dimg": tiles of a grid, the source of an identity
  QList<quint32> auxiliaries; // items that are "auxl" of this one, such as its alpha plane
};

struct Meta {
  std::optional<quint32> primary;
  QHash<quint32, Item> items;
  QList<Box> properties;
  std::optional<QByteArrayView> itemData;
};

bool readPrimary(ByteReader reader, Meta &meta) {
  const quint8 version = reader.u8();
  reader.uint(3);
  meta.primary = version == 0 ? reader.u16() : reader.u32();
  return reader.ok();
}

bool readItemInfo(ByteReader reader, Meta &meta) {
  const quint8 version = reader.u8();
  reader.uint(3);
  reader.uint(version == 0 ? 2 : 4); // the entry count: the boxes themselves are counted
  const auto entries = readBoxes(reader.rest());
  if (!reader.ok() || !entries) return false;
  for (const Box &entry : *entries) {
    if (entry.type != fourcc("infe")) continue;
    ByteReader fields(entry.payload);
    const quint8 entryVersion = fields.u8();
    fields.uint(3);
    if (entryVersion > 3) return false;
    const quint32 id = entryVersion == 3 ? fields.u32() : fields.u16();
    fields.u16(); // protection
    const quint32 type = entryVersion >= 2 ? fields.u32() : 0;
    Item &item = meta.items[id];
    if (!fields.ok() || item.described) return false;
    item.described = true;
    item.type = type;
  }
  return true;
}

bool readLocations(ByteReader reader, Meta &meta) {
  const quint8 version = reader.u8();
  reader.uint(3);
  if (version > 2) return false;
  const quint8 sizes = reader.u8();
  const quint8 moreSizes = reader.u8();
  const int offsetSize = sizes >> 4, lengthSize = sizes & 15, baseSize = moreSizes >> 4;
  const int indexSize = version >= 1 ? moreSizes & 15 : 0;
  for (const int size : {offsetSize, lengthSize, baseSize, indexSize})
    if (size != 0 && size != 4 && size != 8) return false;
  const quint32 count = version < 2 ? reader.u16() : reader.u32();
  for (quint32 i = 0; i < count && reader.ok(); ++i) {
    const quint32 id = version < 2 ? reader.u16() : reader.u32();
    const int construction = version >= 1 ? reader.u16() & 15 : 0;
    const quint16 dataReference = reader.u16();
    Item &item = meta.items[id];
    if (item.located) return false;
    item.located = true;
    item.readableLocation = dataReference == 0 && (construction == 0 || construction == 1);
    item.inItemData = construction == 1;
    item.baseOffset = reader.uint(baseSize);
    const quint16 extents = reader.u16();
    for (quint16 e = 0; e < extents && reader.ok(); ++e) {
      reader.uint(indexSize);
      Extent extent;
      extent.offset = reader.uint(offsetSize);
      extent.length = reader.uint(lengthSize);
      item.extents.append(extent);
    }
  }
  return reader.ok();
}

bool readReferences(ByteReader reader, Meta &meta) {
  const quint8 version = reader.u8();
  reader.uint(3);
  const int idSize = version == 0 ? 2 : 4;
  const auto references = readBoxes(reader.rest());
  if (!reader.ok() || !references) return false;
  for (const Box &reference : *references) {
    ByteReader fields(reference.payload);
    const auto from = quint32(fields.uint(idSize));
    const quint16 count = fields.u16();
    QList<quint32> to;
    for (quint16 i = 0; i < count && fields.ok(); ++i)
      to.append(quint32(fields.uint(idSize)));
    if (!fields.ok()) return false;
    if (reference.type == fourcc("dimg")) {
      Item &item = meta.items[from];
      if (item.derives) return false;
      item.derives = true;
      item.derivedFrom = to;
    } else if (reference.type == fourcc("auxl")) {
      for (const quint32 id : to)
        meta.items[id].auxiliaries.append(from);
    }
  }
  return true;
}

bool readProperties(QByteArrayView payload, Meta &meta) {
  const auto children = readBoxes(payload);
  if (!children) return false;
  int containers = 0;
  for (const Box &child : *children) {
    if (child.type != fourcc("ipco")) continue;
    const auto properties = readBoxes(child.payload);
    if (!properties || ++containers > 1) return false;
    meta.properties = *properties;
  }
  // Several association boxes are read together.
  for (const Box &child : *children) {
    if (child.type != fourcc("ipma")) continue;
    ByteReader reader(child.payload);
    const quint8 version = reader.u8();
    const auto flags = quint32(reader.uint(3));
    const quint32 entries = reader.u32();
    for (quint32 i = 0; i < entries && reader.ok(); ++i) {
      const quint32 id = version < 1 ? reader.u16() : reader.u32();
      const quint8 associations = reader.u8();
      for (quint8 a = 0; a < associations && reader.ok(); ++a) {
        const int index = (flags & 1) ? reader.u16() & 0x7fff : reader.u8() & 0x7f;
        if (index == 0) continue;
        if (index > meta.properties.size()) return false;
        meta.items[id].properties.append(index - 1);
      }
    }
    if (!reader.ok()) return false;
  }
  return true;
}

std::optional<Meta> readMeta(QByteArrayView payload) {
  ByteReader reader(payload);
  reader.u32(); // version and flags
  const auto children = readBoxes(reader.rest());
  if (!reader.ok() || !children) return std::nullopt;
  Meta meta;
  QSet<quint32> seen;
  for (const Box &child : *children) {
    const bool single = child.type == fourcc("pitm") || child.type == fourcc("iinf") ||
                        child.type == fourcc("iloc") || child.type == fourcc("iref") ||
                        child.type == fourcc("iprp") || child.type == fourcc("idat");
    // Two of a kind would leave it open which one the decoder reads.
    if (single && seen.contains(child.type)) return std::nullopt;
    seen.insert(child.type);
    bool read = true;
    if (child.type == fourcc("pitm"))
      read = readPrimary(ByteReader(child.payload), meta);
    else if (child.type == fourcc("iinf"))
      read = readItemInfo(ByteReader(child.payload), meta);
    else if (child.type == fourcc("iloc"))
      read = readLocations(ByteReader(child.payload), meta);
    else if (child.type == fourcc("iref"))
      read = readReferences(ByteReader(child.payload), meta);
    else if (child.type == fourcc("iprp"))
      read = readProperties(child.payload, meta);
    else if (child.type == fourcc("idat"))
      meta.itemData = child.payload;
    if (!read) return std::nullopt;
  }
  return meta;
}

// A side as the decoder codes it: whole coding blocks, which are up to 64 samples wide.
qint64 paddedToBlocks(qint64 side) {
  return (side + 63) / 64 * 64;
}

// An image item holds one picture. Its slice segments are at most what the highest level allows
// a picture (600); besides them it needs parameter sets and a few messages. Every further unit
// (delimiters, messages, filler) is work for the decoder that a small file can repeat a million
// times.
constexpr int kMostSliceSegments = 600;
constexpr int kMostOtherUnits = 128;

// The decoder's state for a picture as libheif 1.15 and libde265 hold it while decoding: the
// decoder's planes, libheif's copy of them, and the decoder's tables of about 1.6 bytes a luma
// sample at each byte of depth.
qint64 decodingBytes(qint64 planes, QSize coded, bool deep) {
  const qint64 luma = qint64(coded.width()) * coded.height();
  constexpr qint64 kLargest = std::numeric_limits<qint64>::max() / 8;
  if (planes > kLargest || luma > kLargest) return std::numeric_limits<qint64>::max();
  return 2 * planes + luma * (deep ? 2 : 1) * 8 / 5;
}

// What the units of an HEVC stream make the decoder allocate and do.
struct HevcUnits {
  QSize largest;       // the largest coded picture size
  qint64 bytes = 0;    // of the largest decoded picture's planes
  bool deep = false;   // samples of more than 8 bits
  bool colour = false; // chroma planes
  int sequences = 0;
  int pictures = 0;
  int slices = 0;
  int others = 0;
  qint64 streamBytes = 0;   // what the decoder is handed, with the units' lengths
  bool beyondLimit = false; // set when a unit was refused for the size it codes

  int count() const { return slices + others; }

  // False when the unit cannot be read, codes a size beyond the limit or another kind of
  // picture than an intra one, or is one unit too many for one picture.
  bool add(QByteArrayView nal) {
    streamBytes += 4 + nal.size();
    const int type = hevcNalType(nal);
    if (isHevcSlice(type)) {
      if (!isHevcIntraSlice(type) || ++slices > kMostSliceSegments) return false;
      // The first slice of a picture says so in its first bit.
      if (nal.size() < 3) return false;
      if (quint8(nal.at(2)) & 0x80) ++pictures;
      return true;
    }
    if (++others > kMostOtherUnits) return false;
    if (type == kHevcSequenceParameterSet) {
      const std::optional<HevcSampling> sampling = hevcSampling(nal);
      const std::optional<qint64> pictureBytes = hevcPictureBytes(nal);
      if (!sampling || !pictureBytes) return false;
      const bool deeper = sampling->bitDepth > 8;
      // A picture whose planes alone go past the limit is too large, whatever it declares; the
      // decoder's whole state is counted once the picture is known to be the declared one.
      if (!fitsDecodingLimit(*pictureBytes)) {
        beyondLimit = true;
        return false;
      }
      if (*pictureBytes > bytes) {
        bytes = *pictureBytes;
        largest = sampling->codedSize;
      }
      deep |= deeper;
      colour |= sampling->chromaFormat != 0;
      ++sequences;
    }
    return true;
  }
};

// The units of an "hvcC" box: its parameter sets reach the decoder ahead of the stream.
// `beyondLimit` tells when they were refused for the size they code.
std::optional<HevcUnits> configurationUnits(QByteArrayView configuration, bool &beyondLimit) {
  // The decoder reads the units of the stream with four-byte lengths, whatever the
  // configuration says: other lengths would not be read as written.
  if (configuration.size() < 23 || (quint8(configuration.at(21)) & 3) != 3) return std::nullopt;
  HevcUnits units;
  ByteReader arrays(configuration.sliced(22));
  const quint8 arrayCount = arrays.u8();
  for (quint8 a = 0; a < arrayCount && arrays.ok(); ++a) {
    arrays.u8(); // completeness and type: each unit's own header tells its type
    const quint16 count = arrays.u16();
    for (quint16 u = 0; u < count && arrays.ok(); ++u) {
      const QByteArrayView nal = arrays.take(arrays.u16());
      if (arrays.ok() && !units.add(nal)) {
        beyondLimit = units.beyondLimit;
        return std::nullopt;
      }
    }
  }
  if (!arrays.ok()) return std::nullopt;
  return units;
}

// What decoding an item makes.
struct Picture {
  QSize size;             // as decoded: coded, or a grid's canvas
  QSize declared;         // as handed on
  qint64 decoding = 0;    // held at once while it is decoded, before it is converted to RGB
  bool deep = false;      // samples of more than 8 bits
  bool mono = false;      // one plane, kept as one by libheif
  bool grid = false;      // a grid, or an image made from one
  qint64 units = 0;       // units handed to the decoder, every place of a grid counted
  qint64 streamBytes = 0; // bytes handed to the decoder, likewise
};

// Each place of a grid is decoded on its own, a few milliseconds each however small its tile:
// a place counts as a tile of at least phones' size, so that a grid has no more places than a
// picture within the limit needs.
constexpr QSize kSmallestPlace(512, 512);

// What a grid may hand the decoder in all, its tiles' streams at every place: at most 16 384
// units (a phone's grid of 192 tiles hands it about a thousand), and the file's own bytes with
// 16 MB of repetition.
constexpr qint64 kMostUnitsDecoded = 1 << 14;
constexpr qint64 kRepeatedStreamBytes = 16 * 1024 * 1024;

// Decides, item by item from the primary one, what decoding it makes.
class PictureWalk {
public:
  PictureWalk(const Meta &meta, QByteArrayView file)
      : m_meta(meta), m_file(file), m_dataLeft(quint64(file.size())),
        m_streamLeft(file.size() + kRepeatedStreamBytes) {}

  // What decoding the item makes; nothing when a picture it needs cannot be told or does not
  // fit the limit.
  std::optional<Picture> picture(quint32 id, int depth = 0) {
    // Images derive from images a few levels deep at most; a loop would never end.
    if (depth > 8) return std::nullopt;
    if (const auto known = m_done.constFind(id); known != m_done.cend()) return *known;
    const auto found = m_meta.items.constFind(id);
    if (found == m_meta.items.cend()) return std::nullopt;
    const Item &item = *found;
    std::optional<Picture> result;
    if (item.type == fourcc("hvc1"))
      result = hevcPicture(item);
    else if (item.type == fourcc("grid"))
      result = gridPicture(item, depth);
    else if (item.type == fourcc("iden") && item.derivedFrom.size() == 1)
      result = picture(item.derivedFrom.first(), depth + 1);
    // An alpha plane is decoded along with its image and kept beside it, at the image's size.
    for (const quint32 auxiliary : item.auxiliaries) {
      if (!result) break;
      const std::optional<Picture> plane = picture(auxiliary, depth + 1);
      if (!plane || !fits(result->decoding + plane->decoding)) {
        result.reset();
        break;
      }
      result->decoding += plane->decoding;
      result->units += plane->units;
      result->streamBytes += plane->streamBytes;
    }
    if (result) m_done.insert(id, *result);
    return result;
  }

  // Whether the primary picture, decoded, also fits while it is converted to 8-bit RGB as
  // libheif 1.15 and the decoder here do it. In bytes a pixel of its declared size, measured,
  // a grid's canvas (4:4:4 at the tiles' depth) among them: at 8 bits, libheif's conversion to
  // RGBA through a 4:4:4 picture, 7 (8.5 from one plane); above, libheif's planar RGB picture of
  // 16 bits and the RGB picture made from it, 10 (6 from one plane). Half a byte more for what
  // lives beside them.
  bool fitsConverted(const Picture &primary) {
    const bool onePlane = primary.mono && !primary.grid;
    const int halves = primary.deep ? (onePlane ? 13 : 21) : (onePlane ? 18 : 15);
    return fits(std::max(primary.decoding, bytesAt(primary.declared, QSize(2, 1), halves)));
  }

  // Whether a picture was refused because it needs more than the limit, rather than because
  // the file cannot be read.
  bool beyondLimit() const { return m_beyondLimit; }

private:
  bool fits(qint64 bytes) {
    if (fitsDecodingLimit(bytes)) return true;
    m_beyondLimit = true;
    return false;
  }

  std::optional<QByteArray> data(const Item &item) {
    if (!item.located || !item.readableLocation) return std::nullopt;
    if (item.inItemData && !m_meta.itemData) return std::nullopt;
    const QByteArrayView source = item.inItemData ? *m_meta.itemData : m_file;
    const auto size = quint64(source.size());
    // One extent, as encoders write, is read where it lies: a stream of tens of megabytes is
    // not copied to be looked at.
    const bool inPlace = item.extents.size() == 1;
    QByteArray bytes;
    for (const Extent &extent : item.extents) {
      if (item.baseOffset > size || extent.offset > size - item.baseOffset) return std::nullopt;
      const quint64 start = item.baseOffset + extent.offset;
      const quint64 length = extent.length == 0 ? size - start : extent.length;
      // The items' data lie side by side in the file: extents that overlap could make a small
      // file's items read far more than the file.
      if (length > size - start || length > m_dataLeft) return std::nullopt;
      m_dataLeft -= length;
      if (inPlace) return QByteArray::fromRawData(source.constData() + start, qsizetype(length));
      bytes.append(source.sliced(qsizetype(start), qsizetype(length)));
    }
    return bytes;
  }

  // The one property of `type` of the item; none when it has none or several.
  std::optional<QByteArrayView> property(const Item &item, quint32 type) const {
    std::optional<QByteArrayView> found;
    for (const qsizetype index : item.properties) {
      if (m_meta.properties.at(index).type != type) continue;
      if (found) return std::nullopt;
      found = m_meta.properties.at(index).payload;
    }
    return found;
  }

  // The size the item declares in its "ispe" box, which every image item has.
  std::optional<QSize> declared(const Item &item) const {
    const std::optional<QByteArrayView> extents = property(item, fourcc("ispe"));
    if (!extents) return std::nullopt;
    ByteReader reader(*extents);
    reader.u32(); // version and flags
    const quint32 width = reader.u32();
    const quint32 height = reader.u32();
    constexpr quint32 kLargest = std::numeric_limits<int>::max();
    if (!reader.ok() || width == 0 || height == 0 || width > kLargest || height > kLargest)
      return std::nullopt;
    return QSize(int(width), int(height));
  }

  // The bytes of a picture of `size` in the planes of one of `coded` that takes `codedBytes`.
  static qint64 bytesAt(QSize size, QSize coded, qint64 codedBytes) {
    const double ratio = double(size.width()) / coded.width() * size.height() / coded.height();
    return qint64(std::min(ratio * double(codedBytes), 9e18));
  }

  std::optional<Picture> hevcPicture(const Item &item) {
    const std::optional<QSize> size = declared(item);
    const std::optional<QByteArrayView> configuration = property(item, fourcc("hvcC"));
    if (!size || !configuration) return std::nullopt;
    // Tiles share their configuration: it is read once.
    const auto key = configuration->constData();
    if (!m_configurations.contains(key)) {
      bool beyond = false;
      m_configurations.insert(key, configurationUnits(*configuration, beyond));
      m_beyondLimit |= beyond;
    }
    std::optional<HevcUnits> units = m_configurations.value(key);
    const std::optional<QByteArray> stream = data(item);
    if (!units || !stream) return std::nullopt;
    ByteReader reader(*stream);
    while (!reader.atEnd()) {
      const QByteArrayView nal = reader.take(reader.u32());
      if (!reader.ok() || !units->add(nal)) {
        m_beyondLimit |= units->beyondLimit;
        return std::nullopt;
      }
    }
    // An image item holds one picture; each further one would be decoded as well.
    if (units->sequences == 0 || units->pictures > 1) return std::nullopt;
    // The decoder allocates what is coded: more than the declared size and its blocks would be
    // a picture the file hides.
    if (units->largest.width() > paddedToBlocks(size->width()) ||
        units->largest.height() > paddedToBlocks(size->height()))
      return std::nullopt;
    // Pictures are handed on at their declared size.
    const qint64 planes = std::max(units->bytes, bytesAt(*size, units->largest, units->bytes));
    const qint64 decoding =
        std::max(decodingBytes(units->bytes, units->largest, units->deep), 2 * planes);
    if (!fits(decoding)) return std::nullopt;
    return Picture{units->largest, *size, decoding,       units->deep,
                   !units->colour, false, units->count(), units->streamBytes};
  }

  std::optional<Picture> gridPicture(const Item &item, int depth) {
    const std::optional<QSize> size = declared(item);
    const std::optional<QByteArray> description = data(item);
    if (!size || !description) return std::nullopt;
    ByteReader reader(*description);
    const quint8 version = reader.u8();
    const quint8 flags = reader.u8();
    const int rows = reader.u8() + 1;
    const int columns = reader.u8() + 1;
    const quint64 width = reader.uint((flags & 1) ? 4 : 2);
    const quint64 height = reader.uint((flags & 1) ? 4 : 2);
    // The canvas is what the grid codes: not larger than it declares.
    if (!reader.ok() || version != 0 || width == 0 || height == 0 ||
        width > quint64(size->width()) || height > quint64(size->height()))
      return std::nullopt;
    if (item.derivedFrom.size() != rows * columns) return std::nullopt;
    // Tiles cover the canvas and may reach past it on the right and at the bottom, by less than
    // a tile where there are several: a tile is at most twice its share of the canvas.
    const qint64 cellWidth = qint64(width + columns - 1) / columns;
    const qint64 cellHeight = qint64(height + rows - 1) / rows;
    // Every place is decoded on its own, at the size its tile codes, and hands the decoder
    // its tile's whole stream again.
    qint64 places = 0;
    qint64 units = 0;
    qint64 streamBytes = 0;
    qint64 tileDecoding = 0;
    bool deep = false;
    for (const quint32 id : item.derivedFrom) {
      const std::optional<Picture> tile = picture(id, depth + 1);
      if (!tile || tile->grid || tile->declared.width() > 2 * cellWidth ||
          tile->declared.height() > 2 * cellHeight)
        return std::nullopt;
      const qint64 smallest = bytesAt(kSmallestPlace, tile->size, tile->decoding);
      places += std::max(tile->decoding, smallest);
      if (!fits(places)) return std::nullopt;
      units += tile->units;
      streamBytes += tile->streamBytes;
      if (units > kMostUnitsDecoded || streamBytes > m_streamLeft) return std::nullopt;
      tileDecoding = std::max(tileDecoding, tile->decoding);
      deep |= tile->deep;
    }
    m_streamLeft -= streamBytes;
    // libheif pastes the tiles into a 4:4:4 canvas of their depth, whatever their sampling: the
    // conversion counts it. The tiles being decoded are counted by their places.
    return Picture{
        QSize(int(width), int(height)), *size, tileDecoding, deep, false, true, units, streamBytes};
  }

  const Meta &m_meta;
  QByteArrayView m_file;
  quint64 m_dataLeft;
  qint64 m_streamLeft;
  QHash<const char *, std::optional<HevcUnits>> m_configurations;
  QHash<quint32, Picture> m_done;
  bool m_beyondLimit = false;
};

} // namespace

HeifFit heifPixelFit(const QByteArray &bytes) {
  const auto boxes = readBoxes(bytes);
  if (!boxes) return HeifFit::unreadable;
  std::optional<Meta> meta;
  for (const Box &box : *boxes) {
    if (box.type != fourcc("meta")) continue;
    if (meta) return HeifFit::unreadable; // two descriptions of the file
    meta = readMeta(box.payload);
    if (!meta) return HeifFit::unreadable;
  }
  if (!meta || !meta->primary) return HeifFit::unreadable;
  PictureWalk walk(*meta, bytes);
  const std::optional<Picture> primary = walk.picture(*meta->primary);
  if (primary && walk.fitsConverted(*primary)) return HeifFit::fits;
  return walk.beyondLimit() ? HeifFit::beyondLimit : HeifFit::unreadable;
}

bool heifFitsPixelLimit(const QByteArray &bytes) {
  return heifPixelFit(bytes) == HeifFit::fits;
}

} // namespace platform
