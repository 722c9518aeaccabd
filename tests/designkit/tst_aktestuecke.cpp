#include "designkit/aktestuecke.h"
#include "designkit/buttons.h"
#include "platform/imaging/picturereader.h"
#include "support/jpegfixture.h"
#include "support/picturereaders.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QtTest>

namespace {

QByteArray png(const QImage &image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QImage grabbed(QWidget &widget, QSize size) {
  widget.resize(size);
  return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// What the widget paints itself, over a transparent ground (no window background).
QImage painted(QWidget &widget, QSize size) {
  widget.resize(size);
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

} // namespace

class AkteStueckeTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Whatever keeps the reader from giving a picture (no bytes, bytes that are none, a picture
  // too large, a reader that ends on it), the area is the faint plain fill and nothing else;
  // the reason stands only in the tooltip and the accessible description.
  void withoutAPictureTheAreaIsFaint_data() {
    QTest::addColumn<QByteArray>("daten");
    QTest::addColumn<bool>("leserEndet");
    QTest::addColumn<QString>("grund");
    const auto text = [](platform::PictureFailure failure) {
      return platform::pictureFailureText(failure);
    };
    const QString unlesbar = text(platform::PictureFailure::unreadable);
    QTest::newRow("leer") << QByteArray() << false << unlesbar;
    QTest::newRow("kein Bild") << QByteArray("das ist kein Bild") << false << unlesbar;
    QTest::newRow("abgeschnittenes PNG")
        << png(QImage(4, 4, QImage::Format_RGB32)).left(20) << false << unlesbar;
    QTest::newRow("zu groß") << telmokar::test::progressiveJpegDeclaring(8193, 60000) << false
                             << text(platform::PictureFailure::tooLarge);
    QTest::newRow("Leser endet") << png(QImage(64, 64, QImage::Format_RGB32)) << true
                                 << text(platform::PictureFailure::readerEnded);
  }
  void withoutAPictureTheAreaIsFaint() {
    QFETCH(QByteArray, daten);
    QFETCH(bool, leserEndet);
    QFETCH(QString, grund);
    std::optional<telmokar::test::AbortingPictureReader> abbruch;
    if (leserEndet) abbruch.emplace();
    DatenBild bild(daten, {40, 30});
    QTRY_VERIFY_WITH_TIMEOUT(!bild.liest(), 20000);
    QVERIFY(!bild.hatBild());
    QCOMPARE(bild.fehlerText(), grund);
    QCOMPARE(bild.toolTip(), grund);
    QCOMPARE(bild.accessibleDescription(), grund);
    const QImage gemalt = painted(bild, {40, 30});
    const QColor secondary = AppTheme::Colors::secondary().color();
    // Every pixel carries the faint area: no word, no sign is drawn.
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        const QColor farbe = gemalt.pixelColor(x, y);
        QVERIFY2(
            qAbs(farbe.alpha() - 26) <= 1 && qAbs(farbe.red() - secondary.red()) <= 12,
            qPrintable(
                QStringLiteral("%1,%2: %3 %4").arg(x).arg(y).arg(farbe.name()).arg(farbe.alpha())));
      }
  }

  void pictureIsStretchedToItsFrame() {
    // A 2 × 1 picture, left half red and right half blue, in a square frame: stretched, the
    // red half covers the whole left side from top to bottom.
    QImage quelle(2, 1, QImage::Format_RGB32);
    quelle.setPixelColor(0, 0, Qt::red);
    quelle.setPixelColor(1, 0, Qt::blue);
    DatenBild bild(png(quelle), {40, 40});
    QTRY_VERIFY(bild.hatBild());
    const QImage gemalt = grabbed(bild, {40, 40});
    QCOMPARE(gemalt.pixelColor(2, 1), QColor(Qt::red));
    QCOMPARE(gemalt.pixelColor(2, 38), QColor(Qt::red));
    QCOMPARE(gemalt.pixelColor(37, 1), QColor(Qt::blue));
    QCOMPARE(gemalt.pixelColor(37, 38), QColor(Qt::blue));
  }

  void pictureCanKeepItsProportions() {
    // A 4 × 1 red picture in a square frame: fitted, it is a band across the middle, and the
    // frame above and below it stays empty.
    QImage quelle(4, 1, QImage::Format_RGB32);
    quelle.fill(Qt::red);
    DatenBild bild(png(quelle), {40, 40});
    bild.setSeitenverhaeltnisBehalten(true);
    QTRY_VERIFY(bild.hatBild());
    const QImage gemalt = painted(bild, {40, 40});
    QCOMPARE(gemalt.pixelColor(20, 20), QColor(Qt::red));
    QCOMPARE(gemalt.pixelColor(2, 20), QColor(Qt::red));
    QCOMPARE(gemalt.pixelColor(20, 2).alpha(), 0);
    QCOMPARE(gemalt.pixelColor(20, 37).alpha(), 0);
  }

  // While the reader works the area says so; then the picture comes, read no larger than it is
  // drawn at on a screen of twice the pixels.
  void pictureIsPreparedThenShownAtItsDrawnSize() {
    QImage quelle(1000, 500, QImage::Format_RGB32);
    quelle.fill(Qt::red);
    DatenBild bild(png(quelle), {100, 100});
    QSignalSpy gelesen(&bild, &DatenBild::gelesen);
    QVERIFY(bild.liest());
    QVERIFY(!bild.hatBild());
    QCOMPARE(bild.accessibleDescription(), QStringLiteral("Foto wird vorbereitet …"));
    auto *zeichen = bild.findChild<ActivitySpinner *>();
    QVERIFY(zeichen && zeichen->isVisibleTo(&bild));
    QVERIFY(gelesen.wait(20000));
    QVERIFY(!bild.liest());
    QCOMPARE(bild.bild().size(), QSize(200, 100));
    QVERIFY(!zeichen->isVisibleTo(&bild));
    QCOMPARE(bild.accessibleDescription(), QString());
    QCOMPARE(grabbed(bild, {40, 40}).pixelColor(20, 20), QColor(Qt::red));
  }

  // A picture that goes away while it is read leaves the reader serving the next one.
  void goingAwayWhileReadingIsHarmless() {
    QImage quelle(64, 64, QImage::Format_RGB32);
    quelle.fill(Qt::blue);
    auto *weg = new DatenBild(png(quelle), {64, 64});
    QVERIFY(weg->liest());
    delete weg;
    DatenBild danach(png(quelle), {64, 64});
    QTRY_VERIFY_WITH_TIMEOUT(danach.hatBild(), 20000);
  }

  void tagKeepsItsIdealSize() {
    QWidget behaelter;
    auto *zeile = new QHBoxLayout(&behaelter);
    zeile->setContentsMargins(0, 0, 0, 0);
    auto *marke = new AkteMarke(QStringLiteral("Hohe Schwere – sofort prüfen und sperren"),
                                AppTheme::Colors::red());
    zeile->addWidget(marke);
    behaelter.setFixedWidth(60);
    behaelter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&behaelter));
    QVERIFY(marke->sizeHint().width() > 60);
    QCOMPARE(marke->minimumSizeHint(), marke->sizeHint());
    QCOMPARE(marke->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(marke->accessibleName(), QStringLiteral("Hohe Schwere – sofort prüfen und sperren"));

    const AkteMarke leer(QString(), AppTheme::Colors::green());
    QCOMPARE(leer.sizeHint().width(), 16);
  }

  void tagFillsItsCapsuleWithTheColourAtTwelvePercent() {
    AkteMarke marke(QStringLiteral("Offen"), QColor(Qt::red));
    const QImage gemalt = grabbed(marke, marke.sizeHint());
    // The middle of the left end lies inside the capsule but left of the text.
    const QColor fuellung = gemalt.pixelColor(4, gemalt.height() / 2);
    QVERIFY2(fuellung.red() > fuellung.green() + 10, qPrintable(fuellung.name()));
  }

  void cardIgnoresItsSymbolAndTakesBuiltParts() {
    auto inhalt = [] { return new QLabel(QStringLiteral("Inhalt")); };
    AkteKarte mitSymbol(QStringLiteral("Schäden"), QStringLiteral("wrench"), {}, inhalt);
    AkteKarte andereSymbol(QStringLiteral("Schäden"), QStringLiteral("hammer"), {}, inhalt);
    QCOMPARE(grabbed(mitSymbol, {300, 120}), grabbed(andereSymbol, {300, 120}));
    QCOMPARE(mitSymbol.symbol(), QStringLiteral("wrench"));
    QVERIFY(mitSymbol.findChild<QLabel *>(QString(), Qt::FindChildrenRecursively));

    int gebaut = 0;
    auto rechts = [&gebaut] {
      ++gebaut;
      auto *knopf = new QLabel(QStringLiteral("Alle"));
      knopf->setObjectName(QStringLiteral("rechts"));
      return knopf;
    };
    AkteKarte mitRechts(QStringLiteral("Historie"), QString(), rechts, inhalt);
    QCOMPARE(gebaut, 1);
    QVERIFY(mitRechts.findChild<QLabel *>(QStringLiteral("rechts")));
  }
};

QTEST_MAIN(AkteStueckeTest)
#include "tst_aktestuecke.moc"
