// The CSV tokenizer and header folding both imports read their files with.
#include "dovid/importexport/csvfile.h"
#include "dovid/importexport/csvtokenizer.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using Records = QList<QStringList>;
Q_DECLARE_METATYPE(Records)

namespace {

// The records as the tokenizer's rules read them over Qt's grapheme clusters of the whole text,
// one cluster at a time: the reference the byte-level tokenizer must agree with.
Records recordsByClusters(const QString &text) {
  static const QString lineBreaks = QStringLiteral(u"\n\v\f\r\u0085\u2028\u2029");
  QString firstLine;
  for (const QString &line :
       text.split(QRegularExpression(QStringLiteral(u"[\n\v\f\r\u0085\u2028\u2029]")),
                  Qt::SkipEmptyParts)) {
    firstLine = line;
    break;
  }
  const QString delimiter = firstLine.count(QLatin1Char(',')) > firstLine.count(QLatin1Char(';'))
                                ? QStringLiteral(",")
                                : QStringLiteral(";");
  QStringList clusters;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype from = 0, to = finder.toNextBoundary(); to != -1;
       from = to, to = finder.toNextBoundary())
    clusters << text.mid(from, to - from);
  const QString quote = QStringLiteral("\"");
  auto isLineBreak = [](const QString &cluster) {
    return cluster == u"\n" || cluster == u"\r" || cluster == u"\r\n";
  };
  Records records;
  QStringList record;
  QString cell;
  bool inside = false;
  for (qsizetype i = 0; i < clusters.size(); ++i) {
    const QString &c = clusters[i];
    if (inside) {
      if (c != quote) {
        cell += c;
        continue;
      }
      if (i + 1 < clusters.size() && clusters[i + 1] == quote) {
        cell += quote;
        ++i;
        continue;
      }
      inside = false;
      continue;
    }
    if (c == quote) {
      inside = true;
    } else if (c == delimiter) {
      record << cell;
      cell.clear();
    } else if (isLineBreak(c)) {
      record << cell;
      records << record;
      record.clear();
      cell.clear();
    } else {
      cell += c;
    }
  }
  if (!cell.isEmpty() || !record.isEmpty()) {
    record << cell;
    records << record;
  }
  Records kept;
  for (const QStringList &candidate : std::as_const(records)) {
    const bool blank = std::all_of(candidate.begin(), candidate.end(), [](const QString &c) {
      return std::all_of(c.begin(), c.end(), [](QChar ch) {
        return ch == u'\t' || ch.category() == QChar::Separator_Space;
      });
    });
    if (!blank) kept << candidate;
  }
  return kept;
}

// The process's address space (VmSize) in kilobytes, read without allocating.
qint64 addressSpaceKilobytes() {
  char buffer[4096];
  const int fd = ::open("/proc/self/status", O_RDONLY);
  if (fd < 0) return -1;
  const ssize_t length = ::read(fd, buffer, sizeof buffer - 1);
  ::close(fd);
  if (length <= 0) return -1;
  buffer[length] = '\0';
  const char *field = std::strstr(buffer, "VmSize:");
  return field ? std::strtoll(field + 7, nullptr, 10) : -1;
}

} // namespace

class CSVTokenizerTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void splitsRecords_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Records>("records");
    const Records plateAndName{{"Kennzeichen", "Name"}, {"B-X 1", "Test"}};
    QTest::newRow("empty") << QString() << Records{};
    QTest::newRow("line breaks only") << QString("\n\r\n\r") << Records{};
    QTest::newRow("CR LF") << QString("Kennzeichen;Name\r\nB-X 1;Test\r\n") << plateAndName;
    QTest::newRow("LF") << QString("Kennzeichen;Name\nB-X 1;Test\n") << plateAndName;
    QTest::newRow("CR") << QString("Kennzeichen;Name\rB-X 1;Test\r") << plateAndName;
    QTest::newRow("no final break") << QString("Kennzeichen;Name\nB-X 1;Test") << plateAndName;
    QTest::newRow("LF then CR makes an empty record, dropped")
        << QString("a;b\n\rc;d") << Records{{"a", "b"}, {"c", "d"}};
    QTest::newRow("comma wins") << QString("a,b;c,d\n1,2")
                                << Records{{"a", "b;c", "d"}, {"1", "2"}};
    QTest::newRow("tie gives semicolon") << QString("a,b;c") << Records{{"a,b", "c"}};
    QTest::newRow("neither gives semicolon") << QString("abc\nx,y") << Records{{"abc"}, {"x,y"}};
    QTest::newRow("leading empty lines skipped for the choice")
        << QString("\n\na,b\n1,2") << Records{{"a", "b"}, {"1", "2"}};
    QTest::newRow("first line of spaces is used") << QString("   \na,b") << Records{{"a,b"}};
    QTest::newRow("quoted commas count")
        << QString("\"a,b,c\";d\n1;2") << Records{{"a,b,c;d"}, {"1;2"}};
    QTest::newRow("vertical tab ends a line for the choice only")
        << QString("a,b\vx;y;z") << Records{{"a", "b\vx;y;z"}};
    QTest::newRow("quoted delimiter")
        << QString("\"Müller; Söhne\";x") << Records{{"Müller; Söhne", "x"}};
    QTest::newRow("doubled quotes")
        << QString("\"Er sagte \"\"Hallo\"\"\"") << Records{{"Er sagte \"Hallo\""}};
    QTest::newRow("quoted line break")
        << QString("\"Zeile 1\nZeile 2\";x") << Records{{"Zeile 1\nZeile 2", "x"}};
    QTest::newRow("quotes mid-cell") << QString("ab\"c;d\"e") << Records{{"abc;de"}};
    QTest::newRow("doubled quote outside quotes") << QString("a\"\"b") << Records{{"ab"}};
    QTest::newRow("closing quote then text") << QString("\"ab\"cd;e") << Records{{"abcd", "e"}};
    QTest::newRow("quote as last character") << QString("a;\"b\"") << Records{{"a", "b"}};
    QTest::newRow("unclosed quote keeps the rest")
        << QString("\"abc\ndef") << Records{{"abc\ndef"}};
    QTest::newRow("trailing delimiter") << QString("a;b;") << Records{{"a", "b", ""}};
    QTest::newRow("blank records dropped")
        << QString("h\n;;\n ; \n ;x\n\t\u00A0\n") << Records{{"h"}, {" ", "x"}};
    QTest::newRow("quoted line break is content") << QString("h\n\"\n\"") << Records{{"h"}, {"\n"}};
    QTest::newRow("cells untrimmed") << QString(" a ; b ") << Records{{" a ", " b "}};
    QTest::newRow("ragged records")
        << QString("a;b;c\n1\n1;2;3;4") << Records{{"a", "b", "c"}, {"1"}, {"1", "2", "3", "4"}};
    QTest::newRow("byte-order mark stays")
        << QString("\uFEFFFahrzeugname;x") << Records{{"\uFEFFFahrzeugname", "x"}};
    // A quote carrying a combining mark is one character, and no quote.
    QTest::newRow("quote with combining mark is text")
        << QString("a\"\u0301;b") << Records{{"a\"\u0301", "b"}};
    QTest::newRow("delimiter with combining mark is text")
        << QString("a;\u0301b;c") << Records{{"a;\u0301b", "c"}};
    QTest::newRow("decomposed umlauts stay whole")
        << QString("Mu\u0308ller;\"So\u0308hne\"") << Records{{"Mu\u0308ller", "So\u0308hne"}};
    // A prepended mark joins the character after it: that quote or delimiter is text too.
    QTest::newRow("prepended mark takes the quote")
        << QStringLiteral(u"\u0600\"a;b") << Records{{QStringLiteral(u"\u0600\"a"), "b"}};
    QTest::newRow("prepended mark takes the delimiter")
        << QStringLiteral(u"x;\u0600;y") << Records{{"x", QStringLiteral(u"\u0600;y")}};
    QTest::newRow("prepended mark past the BMP")
        << QStringLiteral(u"\U000110BD;x") << Records{{QStringLiteral(u"\U000110BD;x")}};
    QTest::newRow("umlauts beside quotes and delimiters")
        << QStringLiteral(u"ü;\"ß\";Ä") << Records{{"ü", "ß", "Ä"}};
    QTest::newRow("byte-order mark inside the text stays")
        << QStringLiteral(u"a;\uFEFFb\n\uFEFF;c")
        << Records{{"a", QStringLiteral(u"\uFEFFb")}, {QStringLiteral(u"\uFEFF"), "c"}};
  }
  void splitsRecords() {
    QFETCH(QString, text);
    QFETCH(Records, records);
    QCOMPARE(splitCSVRecords(text), records);
  }

  // Whether a quote or delimiter joins a mark beside it is Qt's answer for the whole text, which
  // in Indic, Thai, Tibetan, Myanmar and Khmer text depends on the script around it.
  void joinsMarksAsQtDoes_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("Latin before a Devanagari sign") << QStringLiteral(u"e\"\u093A;x");
    QTest::newRow("Devanagari before a Devanagari sign") << QStringLiteral(u"\u0915\"\u093A;x");
    QTest::newRow("Devanagari sign at the start") << QStringLiteral(u"\"\u093A;x");
    QTest::newRow("Latin line before") << QStringLiteral(u"e\n\"\u093A;x");
    QTest::newRow("Devanagari first, Latin before the sign")
        << QStringLiteral(u"\u0915;e1\"\u093A;x");
    QTest::newRow("Latin first, Devanagari before the sign")
        << QStringLiteral(u"e;\u09151\"\u093A;x");
    QTest::newRow("Devanagari line before") << QStringLiteral(u"\u0915\n1\"\u093A\";x");
    QTest::newRow("delimiter before a Thai vowel") << QStringLiteral(u"\u0E01;\u0E31;x");
    QTest::newRow("Latin delimiter before a Thai vowel") << QStringLiteral(u"a;\u0E31;x");
    QTest::newRow("Tibetan") << QStringLiteral(u"\u0F40;\u0F71\"\u0F71");
    QTest::newRow("Myanmar") << QStringLiteral(u"\u1000\"\u102B;a\"\u102B");
    QTest::newRow("Khmer") << QStringLiteral(u"\u1780;\u17B6;a;\u17B6");
    QTest::newRow("prepended mark in Malayalam") << QStringLiteral(u"\u0D4E;x;\u0D4E\"");
    QTest::newRow("combining acute") << QStringLiteral(u"VW;\u0301Golf;x");
    QTest::newRow("joiner") << QStringLiteral(u"a;\u200Db");
    QTest::newRow("emoji modifier") << QStringLiteral(u"a;\U0001F3FBb");
    QTest::newRow("Arabic prepended mark") << QStringLiteral(u"\"Golf; Typ\u0600\";x\ny;z");
  }
  void joinsMarksAsQtDoes() {
    QFETCH(QString, text);
    QCOMPARE(splitCSVRecords(text), recordsByClusters(text));
  }

  // The same over many short texts of quotes, delimiters, line breaks and characters that join
  // in one script or another.
  void agreesWithQtOnMixedTexts() {
    static const QList<char32_t> alphabet{
        U'"',          U';',          U',',          U'\n',     U'\r',     U' ',      U'a',
        U'1',          U'\u00FC',     U'\u0301',     U'\u0308', U'\u200D', U'\u0600', U'\u093A',
        U'\u0915',     U'\u094D',     U'\u0E01',     U'\u0E31', U'\u0F40', U'\u0F71', U'\u1000',
        U'\u102B',     U'\u1780',     U'\u17B6',     U'\u0D4E', U'\uFF9E', U'\uFEFF', U'\U0001F3FB',
        U'\U0001F600', U'\U000110BD', U'\U0001F1E6', U'\u0627'};
    QRandomGenerator random(20240601);
    for (int round = 0; round < 20000; ++round) {
      QString text;
      const int length = random.bounded(1, 14);
      for (int i = 0; i < length; ++i) {
        const char32_t c = alphabet[random.bounded(int(alphabet.size()))];
        text += QStringView(QChar::fromUcs4(c));
      }
      const Records expected = recordsByClusters(text);
      const Records actual = splitCSVRecords(text);
      if (actual != expected) {
        QString codes;
        for (const uint c : text.toUcs4())
          codes += QString::number(c, 16) + QLatin1Char(' ');
        QFAIL(qPrintable(codes));
      }
    }
  }

  // Cells are trimmed as UTF-8, of exactly the characters QString::trimmed() takes away.
  void trimsCellsAsTextDoes_data() {
    QTest::addColumn<QString>("cell");
    QTest::newRow("ASCII blanks") << QStringLiteral(u" \t a b \r\n\v\f");
    QTest::newRow("no-break and wide spaces") << QStringLiteral(u"\u00A0\u3000x\u2003\u00A0");
    QTest::newRow("line and paragraph separators") << QStringLiteral(u"\u2028x\u2029\u0085");
    QTest::newRow("ogham space") << QStringLiteral(u"\u1680x\u1680");
    QTest::newRow("zero width is no space") << QStringLiteral(u"\u200Bx\u200B");
    QTest::newRow("past the BMP") << QStringLiteral(u"\U0001F600 x \U0001F600");
    QTest::newRow("combining mark at the end") << QStringLiteral(u"e\u0301 ");
    QTest::newRow("blank only") << QStringLiteral(u" \u00A0\t");
    QTest::newRow("empty") << QString();
  }
  void trimsCellsAsTextDoes() {
    QFETCH(QString, cell);
    const QByteArray utf8 = cell.toUtf8();
    QCOMPARE(QString::fromUtf8(trimmedCSVCell(QByteArrayView(utf8))), cell.trimmed());
  }

  void normalizesHeaders_data() {
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("brackets") << "Leistung (kW)"
                              << "leistungkw";
    QTest::newRow("hyphen") << "Erinnerung E-Mail"
                            << "erinnerungemail";
    QTest::newRow("umlaut") << "HU fällig"
                            << "hufaellig";
    QTest::newRow("capital umlaut") << "ÜBERGABE Ärger"
                                    << "uebergabeaerger";
    QTest::newRow("decomposed umlaut") << QString("HU fa\u0308llig") << "hufaellig";
    QTest::newRow("underscore") << "license_plate"
                                << "licenseplate";
    QTest::newRow("sharp s") << "Straße"
                             << "strasse";
    QTest::newRow("accent stays") << "Café"
                                  << "café";
    QTest::newRow("byte-order mark") << QString("\uFEFFFahrzeugname") << "fahrzeugname";
    QTest::newRow("dashes") << "---"
                            << "";
    QTest::newRow("tab") << "\t"
                         << "";
    QTest::newRow("empty") << ""
                           << "";
  }
  void normalizesHeaders() {
    QFETCH(QString, header);
    QFETCH(QString, normalized);
    QCOMPARE(normalizeCSVHeader(header), normalized);
  }

  // A header or cell built so that Unicode normalising it is quadratic is folded at once.
  void foldsPathologicalHeadersQuickly() {
    QString cell = QStringLiteral(u"a\u0301");
    cell.reserve(1000002);
    cell += QString(500000, QChar(0x00E9));
    QElapsedTimer timer;
    timer.start();
    const QString folded = normalizeCSVHeader(cell);
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(folded.size(), 500001);
    QVERIFY(folded.startsWith(QLatin1Char('a')));
  }

  // The tokenizer gives up when the reading is stopped, and returns no records then.
  void splittingStopsWhenCancelled() {
    QByteArray text;
    for (int i = 0; i < 10000; ++i)
      text += "a;b\n";
    CSVParseControl control;
    QCOMPARE(CSVRecords::split(text, &control).size(), 10000);
    control.cancelled = true;
    QVERIFY(CSVRecords::split(text, &control).isEmpty());
    QVERIFY(splitCSVRecords(QString::fromLatin1(text), &control).isEmpty());
    // One long line of delimiters, each between another letter and mark, so that Qt is asked
    // about every one: the pass that asks stops too, long before its end.
    QString line;
    for (int i = 0; i < 1000000; ++i)
      line += QChar(0x4E00 + i % 20000) + QStringLiteral(";") + QChar(0x0300 + i / 20000);
    const QByteArray marked = line.toUtf8();
    QElapsedTimer timer;
    timer.start();
    QVERIFY(CSVRecords::split(marked, &control).isEmpty());
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    control.cancelled = false;
    QCOMPARE(
        CSVRecords::split(QStringLiteral(u"a;\u0301").repeated(1000).toUtf8(), &control).size(), 1);
  }

  // A stop that comes while the records are being cut ends the cutting too, not only one that
  // was there before. The cutting reserves its cells first, a block of address space as large as
  // the text: a second thread stops the parse as soon as it sees that block.
  void splittingStopsWhileCuttingRecords() {
    constexpr qsizetype kTextBytes = 64 * 1024 * 1024;
    QByteArray text(kTextBytes, 'a');
    for (qsizetype i = 1; i < text.size(); i += 2)
      text[i] = '\n';
    CSVParseControl control;
    std::atomic<bool> watching = false;
    std::atomic<bool> stopped = false;
    std::atomic<bool> done = false;
    std::thread watcher([&] {
      addressSpaceKilobytes(); // whatever reading it allocates the first time
      const qint64 before = addressSpaceKilobytes();
      watching = true;
      while (!done && addressSpaceKilobytes() - before < kTextBytes / 2 / 1024)
        std::this_thread::yield();
      if (done) return;
      control.cancelled = true;
      stopped = true;
    });
    while (!watching)
      std::this_thread::yield();
    const CSVRecords records = CSVRecords::split(std::move(text), &control);
    done = true;
    watcher.join();
    QVERIFY2(stopped, "the cutting ended before the stop came");
    QVERIFY(records.isEmpty());
  }

  // UTF-8 with or without its mark, and Windows-1252 with or without one, read alike; a last
  // byte of Windows-1252 that looks like the start of a UTF-8 sequence is a character too.
  void decodesFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTF-8") << QByteArray("Name;Vo\xC3\x9F\n") << QStringLiteral(u"Name;Voß\n");
    QTest::newRow("UTF-8 with mark")
        << QByteArray("\xEF\xBB\xBFName;Vo\xC3\x9F") << QStringLiteral(u"Name;Voß");
    QTest::newRow("Windows-1252") << QByteArray("Name;M\xFCller\n")
                                  << QStringLiteral(u"Name;Müller\n");
    QTest::newRow("Windows-1252 with mark")
        << QByteArray("\xEF\xBB\xBFName;M\xFCller\n") << QStringLiteral(u"Name;Müller\n");
    QTest::newRow("Windows-1252 ending in sharp s")
        << QByteArray("Name;Vo\xDF") << QStringLiteral(u"Name;Voß");
    QTest::newRow("Windows-1252 ending in a circumflex")
        << QByteArray("Name;R\xF4") << QStringLiteral(u"Name;Rô");
    QTest::newRow("Windows-1252 ending in A with circumflex")
        << QByteArray("x;\xC2") << QStringLiteral(u"x;Â");
    QTest::newRow("only the first mark goes")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFName") << QStringLiteral(u"\uFEFFName");
  }
  void decodesFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeCSVBytes(bytes), std::optional<QString>(text));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("datei.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    const CSVFileText read = readCSVFile(path);
    QVERIFY(read.utf8);
    QCOMPARE(csvCellText(*read.utf8), text);
  }

  // A stopped reading ends within a block of the file: a file that keeps coming (a pipe here)
  // is not read to the size limit first.
  void readingStopsBetweenBlocks() {
    signal(SIGPIPE, SIG_IGN);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("rohr.csv"));
    QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    std::atomic<qint64> written = 0;
    std::atomic<bool> goOn = false;
    std::thread writer([&] {
      const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
      if (fd < 0) return;
      const QByteArray block(64 * 1024, 'a');
      // A first block, then everything up to past the limit once told; a reader that closes
      // the pipe ends the writing early.
      while (written < kCSVImportSizeLimit + block.size()) {
        if (written >= block.size())
          while (!goOn)
            std::this_thread::yield();
        const ssize_t done = ::write(fd, block.constData(), size_t(block.size()));
        if (done <= 0) break;
        written += done;
      }
      ::close(fd);
    });
    CSVParseControl control;
    std::optional<CSVFileText> read;
    std::thread reader([&] { read = readCSVFile(path, &control); });
    QTRY_VERIFY(written >= 64 * 1024);
    control.cancelled = true;
    goOn = true;
    reader.join();
    writer.join();
    QVERIFY(read);
    QVERIFY(!read->utf8);
    QVERIFY(read->error.isEmpty());
    QVERIFY2(written < 16 * 1024 * 1024, qPrintable(QString::number(written)));
  }

  void countsGraphemeClusters() {
    QCOMPARE(csvCharacterCount(QString("Mu\u0308ller")), 6);
    QCOMPARE(csvCharacterCount(QStringLiteral("Müller")), 6);
    QCOMPARE(csvCharacterCount(QString()), 0);
  }

  // The file is read to its end whatever size it claims: a file of the system that says it is
  // empty, and files whose size is true, up to the limit.
  void readsWholeFiles_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("size"); // written first, when there is a size
    QTest::newRow("claims to be empty") << QStringLiteral("/proc/self/cmdline") << qint64(-1);
    QTest::newRow("empty") << QString() << qint64(0);
    QTest::newRow("small") << QString() << qint64(5);
    QTest::newRow("at the limit") << QString() << kCSVImportSizeLimit;
  }
  void readsWholeFiles() {
    QFETCH(QString, path);
    QFETCH(qint64, size);
    QTemporaryDir folder;
    if (path.isEmpty()) {
      path = folder.filePath(QStringLiteral("datei.csv"));
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      QByteArray bytes(size, 'a');
      for (qint64 i = 0; i < size; i += 4099)
        bytes[i] = ';';
      QCOMPARE(file.write(bytes), size);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray expected = file.readAll();
    if (size < 0) QVERIFY(file.size() == 0 && expected.size() > 1);
    const CSVFileText read = readCSVFile(path);
    QVERIFY(read.utf8);
    QVERIFY(read.error.isEmpty());
    QCOMPARE(read.utf8->size(), expected.size());
    QVERIFY(*read.utf8 == expected);
  }
};

QTEST_GUILESS_MAIN(CSVTokenizerTest)
#include "tst_csvtokenizer.moc"
