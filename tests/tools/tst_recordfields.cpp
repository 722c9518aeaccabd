// Records read from their member list: each member by the reader of its type, nested records
// and lists with their decoders, the first failure with its whole coding path.
#include "tools/model/recordfields.h"

#include <QJsonDocument>
#include <QStandardPaths>
#include <QtTest>

using namespace recordfields;

namespace {

// Decodes JSON text into a Kiste through a list of member bindings and compares either the whole
// value or the first error with what is expected. Kiste mixes required, optional, nested and list
// members, and the decoder teil reads the nested records. Both test functions go through kiste(),
// which names the root of the path, so each expected path begins with "kiste".
struct Teil {
  qint64 id = 0;
  QString name;
  bool operator==(const Teil &) const = default;
};

// Values are built by position in the tests, so the order of the members matters. The defaulted
// comparison also needs operator== of Teil.
struct Kiste {
  qint64 id = 0;
  std::optional<qint64> nummer;
  QString name;
  std::optional<QString> notiz;
  bool aktiv = false;
  std::optional<bool> pflicht;
  std::optional<double> gewicht;
  QStringList tags;
  std::optional<Teil> haupt;
  QList<Teil> teile;
  std::optional<QList<Teil>> reserve;
  bool operator==(const Kiste &) const = default;
};

// One decoder serves the single member haupt and the elements of teile and reserve.
const auto teil = recordDecoder<Teil>(field("id", &Teil::id), field("name", &Teil::name));

Decoded<Kiste> kiste(const QByteArray &json) {
  const QJsonDocument document = QJsonDocument::fromJson(json);
  // Text that does not parse gives a null document, whose array() is empty, so it reaches the
  // reader as an array and not as an object.
  const QJsonValue value =
      document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
  using K = Kiste;
  // The row "first failure wins" relies on id standing first in this list.
  return readRecord<K>(
      value, {QStringLiteral("kiste")}, field("id", &K::id), field("nummer", &K::nummer),
      field("name", &K::name), field("notiz", &K::notiz), field("aktiv", &K::aktiv),
      field("pflicht", &K::pflicht), field("gewicht", &K::gewicht), field("tags", &K::tags),
      field("haupt", &K::haupt, teil), listField("teile", &K::teile, teil),
      listField("reserve", &K::reserve, teil));
}

} // namespace

// Test data columns pass through Qt's meta-type system; the macro belongs at global scope, outside
// the namespace above.
Q_DECLARE_METATYPE(DecodeError::Kind)

class RecordFieldsTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void readsEveryMemberByItsType() {
    // The false in pflicht and the empty reserve show that a present value is kept apart from an
    // absent one.
    const auto full = kiste(
        R"({"id":1,"nummer":7,"name":"K","notiz":"n","aktiv":true,"pflicht":false,"gewicht":2.5,
            "tags":["a","b"],"haupt":{"id":3,"name":"H"},"teile":[{"id":4,"name":"T"}],
            "reserve":[]})");
    QVERIFY(full);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. QList<Teil>{} is a filled optional holding an empty list; {} would mean no list.
    QCOMPARE(*full, (Kiste{1,
                           7,
                           "K",
                           "n",
                           true,
                           false,
                           2.5,
                           {"a", "b"},
                           Teil{3, "H"},
                           {Teil{4, "T"}},
                           QList<Teil>{}}));

    // Optional members are absent in two ways: nummer, pflicht and reserve are null, while notiz,
    // gewicht and haupt have no key.
    const auto minimal = kiste(
        R"({"id":1,"nummer":null,"name":"K","aktiv":false,"pflicht":null,"tags":[],"teile":[],
            "reserve":null})");
    QVERIFY(minimal);
    QCOMPARE(*minimal, (Kiste{1, {}, "K", {}, false, {}, {}, {}, {}, {}, {}}));
  }

  void keepsTheFirstFailureWithItsPath_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<DecodeError::Kind>("kind");
    using Kind = DecodeError::Kind;
    // The rest `"id":1,"aktiv":true` becomes {"tags":[],"teile":[],"id":1,"aktiv":true}, and the
    // path {"name"} becomes kiste, name.
    const auto row = [](const char *name, const char *rest, QStringList path, Kind kind) {
      // The members every row shares, before the row's own.
      const QByteArray json = QByteArray(R"({"tags":[],"teile":[],)") + rest + "}";
      QTest::newRow(name) << json << (QStringList{"kiste"} + path) << kind;
    };
    row("required missing", R"("id":1,"aktiv":true)", {"name"}, Kind::ValueNotFound);
    row("flag null", R"("id":1,"name":"K","aktiv":null)", {"aktiv"}, Kind::ValueNotFound);
    // Optional allows a missing value, not one of another type.
    row("optional of the wrong type", R"("id":1,"nummer":"7","name":"K","aktiv":true)", {"nummer"},
        Kind::TypeMismatch);
    row("number as text", R"("id":1,"name":"K","aktiv":true,"gewicht":"2,5")", {"gewicht"},
        Kind::TypeMismatch);
    row("first failure wins", R"("id":"1","nummer":"7","aktiv":1)", {"id"}, Kind::TypeMismatch);
    row("nested record member", R"("id":1,"name":"K","aktiv":true,"haupt":{"id":3})",
        {"haupt", "name"}, Kind::ValueNotFound);
    row("nested record no object", R"("id":1,"name":"K","aktiv":true,"haupt":[1])", {"haupt"},
        Kind::TypeMismatch);
    // Indexes count from zero: the first element decodes, the second fails at its id.
    row("list element member",
        R"("id":1,"name":"K","aktiv":true,"reserve":[{"id":1,"name":"A"},{"id":"2","name":"B"}])",
        {"reserve", "1", "id"}, Kind::TypeMismatch);
    // Built without row(), which would add a second "tags" key.
    QTest::newRow("text list element")
        << QByteArray(R"({"id":1,"name":"K","aktiv":true,"tags":["a",2],"teile":[]})")
        << QStringList{"kiste", "tags", "1"} << Kind::TypeMismatch;
    QTest::newRow("required list missing")
        << QByteArray(R"({"id":1,"name":"K","aktiv":true,"tags":[]})")
        << QStringList{"kiste", "teile"} << Kind::ValueNotFound;
    QTest::newRow("no object") << QByteArray("[]") << QStringList{"kiste"} << Kind::TypeMismatch;
  }
  void keepsTheFirstFailureWithItsPath() {
    QFETCH(QByteArray, json);
    QFETCH(QStringList, path);
    QFETCH(DecodeError::Kind, kind);
    const auto read = kiste(json);
    QVERIFY(!read);
    QCOMPARE(read.error().codingPath, path);
    QCOMPARE(read.error().kind, kind);
  }
};

QTEST_GUILESS_MAIN(RecordFieldsTest)
#include "tst_recordfields.moc"
