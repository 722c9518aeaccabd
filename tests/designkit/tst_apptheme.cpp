#include "designkit/apptheme.h"

#include <QtTest>

class AppThemeTest : public QObject {
  Q_OBJECT

  static QColor rgb(int r, int g, int b, double a = 1.0) {
    QColor c(r, g, b);
    c.setAlphaF(static_cast<float>(a));
    return c;
  }
  static bool near(const QColor &a, const QColor &b) {
    return qAbs(a.redF() - b.redF()) < 0.003 && qAbs(a.greenF() - b.greenF()) < 0.003 &&
           qAbs(a.blueF() - b.blueF()) < 0.003 && qAbs(a.alphaF() - b.alphaF()) < 0.003;
  }

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void adaptiveColoursPerAppearance_data() {
    QTest::addColumn<QColor>("light");
    QTest::addColumn<QColor>("dark");
    QTest::addColumn<QColor>("expectedLight");
    QTest::addColumn<QColor>("expectedDark");
    using namespace AppTheme;
    QTest::newRow("window background")
        << Colors::windowBackground().resolve(Appearance::light)
        << Colors::windowBackground().resolve(Appearance::dark)
        << QColor::fromRgbF(0.965f, 0.975f, 0.985f) << rgb(14, 19, 26);
    QTest::newRow("card background") << Colors::cardBackground().resolve(Appearance::light)
                                     << Colors::cardBackground().resolve(Appearance::dark)
                                     << rgb(255, 255, 255) << rgb(23, 29, 38);
    QTest::newRow("field background is white in both")
        << Colors::fieldBackground().resolve(Appearance::light)
        << Colors::fieldBackground().resolve(Appearance::dark) << rgb(255, 255, 255, 0.92)
        << rgb(255, 255, 255, 0.075);
    QTest::newRow("panel shadow vanishes in dark")
        << Console::panelShadow().resolve(Appearance::light)
        << Console::panelShadow().resolve(Appearance::dark) << rgb(0, 0, 0, 0.05)
        << rgb(0, 0, 0, 0.0);
    QTest::newRow("snow second layer changes")
        << Console::weatherSnowSecondary().resolve(Appearance::light)
        << Console::weatherSnowSecondary().resolve(Appearance::dark)
        << QColor::fromRgbF(0.55f, 0.76f, 0.95f) << QColor::fromRgbF(0.8f, 0.89f, 0.99f);
  }
  void adaptiveColoursPerAppearance() {
    QFETCH(QColor, light);
    QFETCH(QColor, dark);
    QFETCH(QColor, expectedLight);
    QFETCH(QColor, expectedDark);
    QVERIFY2(near(light, expectedLight), qPrintable(light.name(QColor::HexArgb)));
    QVERIFY2(near(dark, expectedDark), qPrintable(dark.name(QColor::HexArgb)));
  }

  void aliasesDrawExactlyAsTheirSource() {
    using namespace AppTheme;
    for (Appearance a : {Appearance::light, Appearance::dark}) {
      const QColor border = Colors::border().resolve(a);
      QCOMPARE(Colors::divider().resolve(a), border);
      QCOMPARE(Colors::separator().resolve(a), border);
      QCOMPARE(Header::border().resolve(a), border);
      QCOMPARE(Colors::brand().resolve(a), Colors::navy().resolve(a));
      QCOMPARE(DashboardCard::labelColor().resolve(a), Console::ink().resolve(a));
    }
    QVERIFY(near(Colors::border().resolve(Appearance::light), rgb(0, 0, 0, 0.075)));
    QVERIFY(near(Colors::border().resolve(Appearance::dark), rgb(255, 255, 255, 0.09)));
  }

  void plateColoursIgnoreTheAppearance() {
    using namespace AppTheme;
    for (const ThemeColor *token :
         {&Colors::plateBackground(), &Colors::plateText(), &Colors::plateBand(),
          &Colors::plateStars(), &Colors::plateBandText(), &Console::weatherSun()})
      QCOMPARE(token->resolve(Appearance::light), token->resolve(Appearance::dark));
  }

  void forcedAppearanceDecides() {
    qputenv("TELMOKAR_APPEARANCE", "dark");
    QCOMPARE(currentAppearance(), Appearance::dark);
    QVERIFY(near(AppTheme::Colors::pageBackground(), rgb(10, 15, 21)));
    qputenv("TELMOKAR_APPEARANCE", "light");
    QCOMPARE(currentAppearance(), Appearance::light);
    QVERIFY(near(AppTheme::Colors::pageBackground(), rgb(236, 239, 243)));
  }

  void sameTokenIsOneObjectAndEqualMeasuresStaySeparate() {
    QCOMPARE(&AppTheme::Colors::navy(), &AppTheme::Colors::navy());
    QCOMPARE(AppTheme::Radius::large, AppTheme::Radius::card);
    QCOMPARE(AppTheme::Layout::dimension4, AppTheme::Layout::dimension11);
    QCOMPARE(AppTheme::Layout::dimension32, 82.0);
    QCOMPARE(AppTheme::Typography::title24().pixelSize(), 24);
    QCOMPARE(AppTheme::Typography::title24().weight(), QFont::DemiBold);
  }
};

QTEST_MAIN(AppThemeTest)
#include "tst_apptheme.moc"
