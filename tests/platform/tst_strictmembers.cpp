// Records described by their member list: read strictly in order with the first failure kept,
// written with absent optionals left out, and list bodies read into their envelope.
#include "platform/strictjson.h"

#include <QJsonDocument>
#include <QStandardPaths>
#include <QtTest>
#include <tuple>

using namespace platform::json;

namespace {

// The plain fields are required in the JSON, while the optional ones may be missing or null. The
// defaulted comparison lets the tests compare whole records.
struct Sample {
  qint64 id = 0;
  QString name;
  std::optional<qint64> count;
  std::optional<QString> note;
  std::optional<bool> seen;
  bool operator==(const Sample &) const = default;
};

// "flag" is read by a reader of its own: a text "ja" or "nein".
struct Flagged {
  qint64 id = 0;
  bool flag = false;
  bool operator==(const Flagged &) const = default;
};

// Compares whole JSON values, so a missing key, a boolean or any other text matches neither case
// and ends in the error, whose path is the key.
Decoded<bool> jaNein(const QJsonObject &object, QLatin1StringView key) {
  const QJsonValue value = object.value(key);
  if (value == QJsonValue(QStringLiteral("ja"))) return true;
  if (value == QJsonValue(QStringLiteral("nein"))) return false;
  return std::unexpected(
      DecodeError{DecodeError::Kind::DataCorrupted, {QString(key)}, QStringLiteral("ja/nein")});
}

// The envelope for readListBody, which puts the decoded elements into items.
struct SampleList {
  QList<Sample> items;
};

// One list serves reading and writing. Its order is the reading order and so decides which failure
// is reported when several members are wrong.
const auto kSampleMembers = std::tuple{
    member("id", &Sample::id), member("name", &Sample::name), member("count", &Sample::count),
    member("note", &Sample::note), member("seen", &Sample::seen)};

// std::apply unpacks the tuple into the arguments of readMembers. Having a plain function for it
// lets the list readers below take it by pointer.
Decoded<Sample> readSample(const QJsonObject &object) {
  return std::apply([&object](const auto &...m) { return readMembers<Sample>(object, m...); },
                    kSampleMembers);
}

// Text that does not parse, or is no object, gives an empty object. A typo in a test row therefore
// shows up as a missing required member, not as a parse error.
QJsonObject objectOf(const QByteArray &json) {
  return QJsonDocument::fromJson(json).object();
}

} // namespace

// Both types are columns of the test table, which stores its cells by meta type. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(Sample)
Q_DECLARE_METATYPE(DecodeError::Kind)

class StrictMembersTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void readsMembersInOrder_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<Sample>("expected");   // when it reads
    QTest::addColumn<QString>("failedKey"); // empty when it reads
    QTest::addColumn<DecodeError::Kind>("kind");
    // Rows that read successfully leave kind at its default, and failing rows pass an empty
    // expected record; readsMembersInOrder() ignores whichever does not apply.
    const auto row = [](const char *name, const char *json, Sample expected, const char *failedKey,
                        DecodeError::Kind kind = {}) {
      QTest::newRow(name) << QByteArray(json) << expected << QString::fromLatin1(failedKey) << kind;
    };
    row("all members", R"({"id":1,"name":"A","count":3,"note":"n","seen":false})",
        Sample{1, "A", 3, "n", false}, "");
    row("optionals missing", R"({"id":1,"name":"A"})", Sample{1, "A", {}, {}, {}}, "");
    row("optionals null", R"({"id":1,"name":"A","count":null,"note":null,"seen":null})",
        Sample{1, "A", {}, {}, {}}, "");
    row("required missing", R"({"name":"A"})", {}, "id", DecodeError::Kind::ValueNotFound);
    row("required null", R"({"id":1,"name":null})", {}, "name", DecodeError::Kind::ValueNotFound);
    // Being optional excuses absence and null, not a wrong type: the 5 is refused instead of being
    // dropped as if no note were there.
    row("optional of the wrong type", R"({"id":1,"name":"A","note":5})", {}, "note",
        DecodeError::Kind::TypeMismatch);
    row("flag as a number", R"({"id":1,"name":"A","seen":1})", {}, "seen",
        DecodeError::Kind::TypeMismatch);
    // Every member after the first failure fails too; the first one is the record's.
    row("first failure wins", R"({"id":"1","count":"x","note":5})", {}, "id",
        DecodeError::Kind::TypeMismatch);
    // id and name read well, then 1.5 is refused because count is an integer. The wrong note comes
    // later in the list and does not replace that error.
    row("a later member's failure", R"({"id":1,"name":"A","count":1.5,"note":5})", {}, "count",
        DecodeError::Kind::TypeMismatch);
  }
  void readsMembersInOrder() {
    QFETCH(QByteArray, json);
    QFETCH(Sample, expected);
    QFETCH(QString, failedKey);
    QFETCH(DecodeError::Kind, kind);
    const Decoded<Sample> read = readSample(objectOf(json));
    if (failedKey.isEmpty()) {
      QVERIFY(read);
      QCOMPARE(*read, expected);
      return;
    }
    // Must come before the next lines, as the error may be read only when there is no value.
    QVERIFY(!read);
    QCOMPARE(read.error().codingPath, QStringList{failedKey});
    QCOMPARE(read.error().kind, kind);
  }

  void usesAMembersOwnReader() {
    const auto read = [](const char *json) {
      return readMembers<Flagged>(objectOf(json), member("id", &Flagged::id),
                                  member("flag", &Flagged::flag, jaNein));
    };
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(read(R"({"id":2,"flag":"ja"})"), (Flagged{2, true}));
    QCOMPARE(read(R"({"id":2,"flag":"nein"})"), (Flagged{2, false}));
    // An ordinary boolean member would accept true. The refusal, with the description set in
    // jaNein, shows that the member's own reader ran.
    const auto refused = read(R"({"id":2,"flag":true})");
    QVERIFY(!refused);
    QCOMPARE(refused.error().debugDescription, QStringLiteral("ja/nein"));
  }

  void writesPlainMembersAndSetOptionals() {
    // Unset optionals leave no key behind, not even a null, and the shorter object still reads
    // back to the same record.
    const Sample sparse{4, QStringLiteral("B"), {}, {}, {}};
    QJsonObject written;
    std::apply([&](const auto &...m) { writeMembers(written, sparse, m...); }, kSampleMembers);
    QCOMPARE(written, objectOf(R"({"id":4,"name":"B"})"));
    QCOMPARE(readSample(written), sparse);

    // Presence decides what is written, not the value: a count of 0 and an empty note are kept.
    // The null QString is written as "" and still compares equal after reading, since Qt treats
    // null and empty strings as equal.
    const Sample full{4, QStringLiteral("B"), 0, QString(), true};
    QJsonObject all;
    std::apply([&](const auto &...m) { writeMembers(all, full, m...); }, kSampleMembers);
    QCOMPARE(all, objectOf(R"({"id":4,"name":"B","count":0,"note":"","seen":true})"));
    QCOMPARE(readSample(all), full);
  }

  void readsListBodies_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("count"); // -1: refused
    QTest::addColumn<QStringList>("failedPath");
    QTest::newRow("list") << QByteArray(R"({"items":[{"id":1,"name":"A"},{"id":2,"name":"B"}]})")
                          << 2 << QStringList();
    QTest::newRow("empty list") << QByteArray(R"({"items":[]})") << 0 << QStringList();
    // The empty path here means that only the refusal is checked, because readsListBodies()
    // compares paths just when one is given.
    QTest::newRow("no object") << QByteArray(R"([{"id":1,"name":"A"}])") << -1 << QStringList();
    QTest::newRow("no list") << QByteArray(R"({"records":[]})") << -1 << QStringList{"items"};
    // readListBody passes on the element's own error, so the path is only "name" and does not say
    // which element failed. The indexed reader below reports items, 1, name for the same body.
    QTest::newRow("an element fails")
        << QByteArray(R"({"items":[{"id":1,"name":"A"},{"id":2}]})") << -1 << QStringList{"name"};
    QTest::newRow("an element is no object")
        << QByteArray(R"({"items":[{"id":1,"name":"A"},3]})") << -1 << QStringList{"items"};
  }
  void readsListBodies() {
    QFETCH(QByteArray, body);
    QFETCH(int, count);
    QFETCH(QStringList, failedPath);
    const Decoded<SampleList> read =
        readListBody<SampleList>(body, QLatin1StringView("items"), &readSample);
    if (count < 0) {
      QVERIFY(!read);
      if (!failedPath.isEmpty()) QCOMPARE(read.error().codingPath, failedPath);
      return;
    }
    QVERIFY(read);
    QCOMPARE(read->items.size(), count);
    // The non-empty row ends with element 2, "B", so comparing the last element also confirms the
    // order.
    if (count > 0) QCOMPARE(read->items.last(), (Sample{2, QStringLiteral("B"), {}, {}, {}}));
  }

  // A list read element by element names the failing element in its error.
  void readsIndexedLists_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("count"); // -1: refused
    QTest::addColumn<QStringList>("failedPath");
    QTest::newRow("list") << QByteArray(R"({"items":[{"id":1,"name":"A"},{"id":2,"name":"B"}]})")
                          << 2 << QStringList();
    QTest::newRow("empty list") << QByteArray(R"({"items":[]})") << 0 << QStringList();
    QTest::newRow("no list") << QByteArray(R"({"records":[]})") << -1 << QStringList{"items"};
    // Positions count from zero and are written as text, so the second element appears as "1".
    QTest::newRow("the second element fails")
        << QByteArray(R"({"items":[{"id":1,"name":"A"},{"id":2}]})") << -1
        << QStringList{"items", "1", "name"};
    // With no object to look into, the path stops at the position and names no member.
    QTest::newRow("the third element is no object")
        << QByteArray(R"({"items":[{"id":1,"name":"A"},{"id":2,"name":"B"},3]})") << -1
        << QStringList{"items", "2"};
  }
  void readsIndexedLists() {
    QFETCH(QByteArray, body);
    QFETCH(int, count);
    QFETCH(QStringList, failedPath);
    // readSample knows only its own keys; withElementPath puts the list key and position in front,
    // turning "name" into items, 1, name.
    const Decoded<QList<Sample>> read = decodeIndexedList<Sample>(
        objectOf(body), QLatin1StringView("items"), withElementPath(&readSample));
    if (count < 0) {
      QVERIFY(!read);
      QCOMPARE(read.error().codingPath, failedPath);
      return;
    }
    QVERIFY(read);
    QCOMPARE(read->size(), count);
    if (count > 0) QCOMPARE(read->last(), (Sample{2, QStringLiteral("B"), {}, {}, {}}));
  }

  // A reader that takes the path is handed the element's own.
  void handsEachElementItsPath() {
    QList<QStringList> paths;
    // The reader records each path it is given, so the comparison below also shows that it ran
    // once per element and in list order.
    const auto read = decodeIndexedList<qint64>(
        objectOf(R"({"items":[{"id":7},{"id":8}]})"), QLatin1StringView("items"),
        [&paths](const QJsonObject &element, const QStringList &path) {
          paths.append(path);
          return requiredInt(element, QLatin1StringView("id"));
        });
    QVERIFY(read);
    QCOMPARE(*read, (QList<qint64>{7, 8}));
    QCOMPARE(paths, (QList<QStringList>{{"items", "0"}, {"items", "1"}}));
  }
};

QTEST_GUILESS_MAIN(StrictMembersTest)
#include "tst_strictmembers.moc"
