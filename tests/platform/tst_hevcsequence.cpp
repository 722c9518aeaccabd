// The coded size of an HEVC picture is read from its sequence parameter set, whatever skips lie
// before it; anything unreadable gives no size.
#include "platform/imaging/hevcsequence.h"
#include "support/heicfixture.h"
#include "support/hevcbits.h"

#include <QtTest>
#include <limits>

using telmokar::test::BitWriter;

namespace {

// The largest side a QSize can hold, since its width and height are ints.
constexpr int kMax = std::numeric_limits<int>::max();

// The values unit() writes into a sequence parameter set. The defaults describe a readable 8-bit
// 4:2:0 picture, apart from the zero size, so a row changes only what it is about.
struct Sequence {
  quint64 width = 0;
  quint64 height = 0;
  // Chroma format as HEVC numbers it: 0 monochrome, 1 4:2:0, 2 4:2:2, 3 4:4:4.
  quint32 chroma = 1;
  quint32 id = 0;
  // The unit type that goes into the header; 33 marks a sequence parameter set, 34 a picture
  // parameter set.
  int type = 33;
  int subLayers = 0; // beyond the first
  // One entry for each layer beyond the first, here and in levelPresent. An index past the end
  // counts as false.
  QList<bool> profilePresent;
  QList<bool> levelPresent;
  bool conformanceWindow = false;
  // Written as the distance from 8, so a value below 8 would wrap around in the unsigned
  // subtraction.
  quint32 lumaBits = 8;
  quint32 chromaBits = 8;
};

Sequence sized(quint64 width, quint64 height) {
  Sequence s;
  s.width = width;
  s.height = height;
  return s;
}

Sequence layered(quint64 width, quint64 height, int subLayers, QList<bool> profilePresent,
                 QList<bool> levelPresent) {
  Sequence s = sized(width, height);
  s.subLayers = subLayers;
  s.profilePresent = profilePresent;
  s.levelPresent = levelPresent;
  return s;
}

// The fields ahead of the size carry patterns, so that a field skipped with a wrong length
// moves every later read. The many zero bits of the constraint flags make the stored unit
// carry emulation-prevention bytes.
QByteArray unit(const Sequence &s, bool cutAfterWidth = false) {
  BitWriter w;
  w.bits(0b0101, 4); // video parameter set id
  w.bits(quint64(s.subLayers), 3);
  w.bit(1);
  w.bits(0b00'0'00001, 8); // profile space, tier, Main
  w.bits(0x60000000, 32);  // compatible with Main and Main 10
  w.bits(0b1001, 4);       // source flags
  w.bits(0, 44);           // constraint flags
  w.bits(93, 8);           // level 3.1
  // The presence flags of all the layers come first and the data they announce follows in a second
  // loop; the two cannot be merged.
  for (int i = 0; i < s.subLayers; ++i) {
    w.bit(s.profilePresent.value(i));
    w.bit(s.levelPresent.value(i));
  }
  // Once there is a further layer, the flags are padded as if there were eight: one layer has 2
  // flag bits and 14 padding bits, six layers have 12 and 4. Without further layers there is no
  // padding.
  if (s.subLayers > 0) w.bits(0, 2 * (8 - s.subLayers));
  for (int i = 0; i < s.subLayers; ++i) {
    // A present profile takes 88 bits (8 + 32 + 48) and a present level 8. A reader that skips
    // another length lands in the wrong place for the size.
    if (s.profilePresent.value(i)) {
      w.bits(0b01'1'00010, 8);
      w.bits(0xA5A5A5A5, 32);
      w.bits(0x3C3C3C3C3C3ull, 48);
    }
    if (s.levelPresent.value(i)) w.bits(0x7E, 8);
  }
  w.ue(s.id);
  w.ue(s.chroma);
  // This bit exists only for 4:4:4. Reading it for another format, or missing it here, would shift
  // the width by one bit.
  if (s.chroma == 3) w.bit(1);
  w.ue(s.width);
  if (!cutAfterWidth) {
    w.ue(s.height);
    w.bit(s.conformanceWindow);
    // The four window offsets lie between the height and the bit depths, so they must be read to
    // reach the depths. They do not reduce the expected sizes, which are coded sizes.
    if (s.conformanceWindow)
      for (const quint32 offset : {1u, 2u, 3u, 4u})
        w.ue(offset);
    w.ue(s.lumaBits - 8);
    w.ue(s.chromaBits - 8);
    w.bit(0); // what follows
  }
  QByteArray bytes;
  // The two-byte unit header: type 33 shifted by one gives 0x42, followed by 0x01. It is put in
  // front after the payload has been escaped.
  bytes.append(char(s.type << 1)).append('\1');
  return bytes + telmokar::test::escaped(w.finished());
}

} // namespace

class HevcSequenceTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void codedSize_data() {
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<QSize>("size"); // invalid: none
    const QSize none;
    // The length is given because the literal begins with zero bytes and would otherwise be taken
    // as empty.
    const QByteArray escape("\0\0\3", 3);
    // Works on its own copy of the sequence, so one row's change cannot reach another.
    const auto with = [](Sequence s, auto change) {
      change(s);
      return unit(s);
    };
    // Proves that the units really contain an escape sequence. Without one, the rows would pass
    // even if the reader never removed the extra bytes.
    QVERIFY(unit(sized(64, 48)).contains(escape));

    QTest::newRow("one layer, 4:2:0") << unit(sized(4032, 3024)) << QSize(4032, 3024);
    QTest::newRow("4:4:4 with its colour-plane flag")
        << with(sized(640, 480), [](Sequence &s) { s.chroma = 3; }) << QSize(640, 480);
    // The smallest picture together with the highest parameter set number that is accepted; 16 is
    // refused below.
    QTest::newRow("monochrome, parameter set 15") << with(sized(1, 1), [](Sequence &s) {
      s.chroma = 0;
      s.id = 15;
    }) << QSize(1, 1);
    QTest::newRow("two layers, profile and level")
        << unit(layered(8192, 8192, 1, {true}, {true})) << QSize(8192, 8192);
    QTest::newRow("seven layers, mixed")
        << unit(layered(1920, 1080, 6, {true, false, true, false, false, true},
                        {false, true, true, false, true, false}))
        << QSize(1920, 1080);
    QTest::newRow("three layers, neither present")
        << unit(layered(300, 200, 2, {false, false}, {false, false})) << QSize(300, 200);
    QTest::newRow("the largest width") << unit(sized(quint64(kMax), 1)) << QSize(kMax, 1);

    // One past the int range still fits the 32-bit number in the stream, so the refusal has to
    // come from the range of QSize.
    QTest::newRow("width beyond int") << unit(sized(quint64(kMax) + 1, 1)) << none;
    // 32 leading zeros: read into 32 bits, the number would come out as 64.
    QTest::newRow("number beyond 32 bits") << unit(sized((quint64(1) << 32) + 64, 48)) << none;
    QTest::newRow("no width") << unit(sized(0, 48)) << none;
    QTest::newRow("no height") << unit(sized(64, 0)) << none;
    QTest::newRow("cut before the height") << unit(sized(64, 48), true) << none;
    // Two header bytes and six more end inside the compatibility flags, well before the size.
    QTest::newRow("cut in the profile") << unit(sized(64, 48)).left(8) << none;
    QTest::newRow("parameter set 16")
        << with(sized(64, 48), [](Sequence &s) { s.id = 16; }) << none;
    QTest::newRow("chroma format 4")
        << with(sized(64, 48), [](Sequence &s) { s.chroma = 4; }) << none;
    QTest::newRow("eight layers") << unit(layered(64, 48, 7, {}, {})) << none;
    // Only the type in the header differs; the payload would still read as a valid sequence
    // parameter set, so the type itself must be checked.
    QTest::newRow("a picture parameter set")
        << with(sized(64, 48), [](Sequence &s) { s.type = 34; }) << none;
    QByteArray forbidden = unit(sized(64, 48));
    forbidden[0] = char(quint8(forbidden.at(0)) | 0x80);
    QTest::newRow("forbidden bit set") << forbidden << none;
    QTest::newRow("header only") << QByteArray("\x42\x01", 2) << none;
    QTest::newRow("empty") << QByteArray() << none;

    // The rows above come from this file's own writer. A real encoder's unit guards against writer
    // and reader sharing the same mistake.
    const QByteArray heic = telmokar::test::heicPhoto(64, 48);
    QVERIFY2(!heic.isEmpty(), "libheif could not encode the fixture");
    const QByteArray configuration = telmokar::test::hevcPicture(heic).configuration;
    const QByteArray encoded = telmokar::test::sequenceUnit(configuration);
    // The encoder codes whole blocks of 64 and leaves the cropping to the container.
    QTest::newRow("libheif's encoder, 64 × 48") << encoded << QSize(64, 64);
    QTest::newRow("libheif's encoder, rewritten")
        << telmokar::test::withCodedSize(encoded, 8192, 8192) << QSize(8192, 8192);
  }
  // The decoded picture's planes: the chroma planes at their sampling, two bytes a sample
  // above 8 bits.
  void pictureBytes_data() {
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<qint64>("bytes"); // -1: none
    const auto with = [](Sequence s, auto change) {
      change(s);
      return unit(s);
    };
    // One full luma plane and two chroma planes of a quarter each make one and a half bytes per
    // pixel.
    QTest::newRow("4:2:0, 8 bits") << unit(sized(4032, 3024)) << qint64(4032 * 3024 * 3 / 2);
    QTest::newRow("monochrome") << with(sized(640, 480), [](Sequence &s) { s.chroma = 0; })
                                << qint64(640 * 480);
    QTest::newRow("4:2:2") << with(sized(640, 480), [](Sequence &s) { s.chroma = 2; })
                           << qint64(640 * 480 * 2);
    QTest::newRow("4:4:4") << with(sized(640, 480), [](Sequence &s) { s.chroma = 3; })
                           << qint64(640 * 480 * 3);
    // One deeper plane puts all of them at two bytes a sample: 1.5 samples per pixel times 2 gives
    // 3, although chroma stays at 8 bits.
    QTest::newRow("10-bit luma") << with(sized(640, 480), [](Sequence &s) { s.lumaBits = 10; })
                                 << qint64(640 * 480 * 3);
    QTest::newRow("10-bit chroma, with a conformance window") << with(sized(640, 480),
                                                                      [](Sequence &s) {
                                                                        s.chromaBits = 10;
                                                                        s.conformanceWindow = true;
                                                                      })
                                                              << qint64(640 * 480 * 3);
    QTest::newRow("16-bit 4:4:4") << with(sized(640, 480), [](Sequence &s) {
      s.chroma = 3;
      s.lumaBits = s.chromaBits = 16;
    }) << qint64(640 * 480 * 6);
    // The count stops at the largest qint64 here instead of wrapping or being reported as missing.
    QTest::newRow("the largest sides")
        << unit(sized(quint64(kMax), quint64(kMax))) << std::numeric_limits<qint64>::max();
    // 16 bits is the deepest accepted sample, as the row above it in size shows; 17 gives no count
    // at all.
    QTest::newRow("17 bits") << with(sized(640, 480), [](Sequence &s) { s.lumaBits = 17; })
                             << qint64(-1);
    QTest::newRow("cut before the height") << unit(sized(64, 48), true) << qint64(-1);
  }
  void pictureBytes() {
    QFETCH(QByteArray, unit);
    QFETCH(qint64, bytes);
    QCOMPARE(platform::hevcPictureBytes(unit).value_or(-1), bytes);
  }

  // The sampling the gate counts a picture's conversion by: its chroma format and its larger
  // bit depth.
  void sampling_data() {
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<int>("chroma"); // -1: none
    QTest::addColumn<int>("bits");
    const auto with = [](Sequence s, auto change) {
      change(s);
      return unit(s);
    };
    QTest::newRow("4:2:0, 8 bits") << unit(sized(640, 480)) << 1 << 8;
    QTest::newRow("monochrome, 10 bits") << with(sized(640, 480), [](Sequence &s) {
      s.chroma = 0;
      s.lumaBits = s.chromaBits = 10;
    }) << 0 << 10;
    QTest::newRow("4:4:4, 12-bit chroma") << with(sized(640, 480), [](Sequence &s) {
      s.chroma = 3;
      s.chromaBits = 12;
    }) << 3 << 12;
    QTest::newRow("4:2:2, 10-bit luma, with a conformance window")
        << with(sized(640, 480),
                [](Sequence &s) {
                  s.chroma = 2;
                  s.lumaBits = 10;
                  s.conformanceWindow = true;
                })
        << 2 << 10;
    // With -1 for the chroma format the depth column is not looked at, so its 0 means nothing.
    QTest::newRow("cut before the height") << unit(sized(64, 48), true) << -1 << 0;
  }
  void sampling() {
    QFETCH(QByteArray, unit);
    QFETCH(int, chroma);
    QFETCH(int, bits);
    const std::optional<platform::HevcSampling> read = platform::hevcSampling(unit);
    QCOMPARE(read ? read->chromaFormat : -1, chroma);
    if (read) {
      QCOMPARE(read->bitDepth, bits);
      // The size is fixed here rather than in a column, so each readable row of this table has to
      // be 640 × 480.
      QCOMPARE(read->codedSize, QSize(640, 480));
    }
  }

  void codedSize() {
    QFETCH(QByteArray, unit);
    QFETCH(QSize, size);
    const std::optional<QSize> read = platform::hevcCodedSize(unit);
    // A default QSize is invalid, with both sides at -1, so it cannot be confused with a size that
    // was read.
    QCOMPARE(read.value_or(QSize()), size);
  }
};

QTEST_GUILESS_MAIN(HevcSequenceTest)
#include "tst_hevcsequence.moc"
