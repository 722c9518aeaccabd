// The line under a chosen file: a short kind for the types the sheets take, the media type for
// any other, and the size in the user's language.
#include "platform/filesummary.h"

#include <QtTest>

class FileSummaryTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

  void namesKindAndSize_data() {
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("PDF") << "application/pdf" << qint64(1'500'000) << "PDF · 1,5 MB";
    QTest::newRow("JPEG") << "image/jpeg" << qint64(8) << "JPEG · 8 Bytes";
    QTest::newRow("PNG") << "image/png" << qint64(20'000) << "PNG · 20,0 kB";
    QTest::newRow("other type") << "image/heic" << qint64(0) << "image/heic · 0 Bytes";
  }
  void namesKindAndSize() {
    QFETCH(QString, mimeType);
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(platform::fileSummaryText(mimeType, bytes), text);
  }
};

QTEST_GUILESS_MAIN(FileSummaryTest)
#include "tst_filesummary.moc"
