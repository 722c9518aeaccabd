/*
 * Checks the theme's colours, palette, drawn controls and digit font against fixed values and
 * contrast limits. Colour tests resolve a token for an explicit appearance, so they need no setup.
 * Tests of the current appearance steer it through two process-wide settings, the
 * TELMOKAR_APPEARANCE variable and the application palette. Qt Test runs the slots in the order
 * they are declared, in one process, so tests that change these settings put the original palette
 * back and end with the variable at "light". Drawn results are judged by grabbing a widget or icon
 * into an image and reading single pixels.
 */
#include "designkit/apptheme.h"
#include "designkit/monospaceddigits.h"
#include "designkit/switchcontrol.h"

#include <QApplication>
#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>
#include <cmath>

// Lets Appearance be a column type in a test table, as the "expected" column of the palette test
// needs.
Q_DECLARE_METATYPE(Appearance)

class AppThemeTest : public QObject {
  Q_OBJECT

  static QColor rgb(int r, int g, int b, double a = 1.0) {
    // Channels are given as 0 to 255, but alpha as 0 to 1, in the way the theme's translucent
    // colours are expressed.
    QColor c(r, g, b);
    c.setAlphaF(static_cast<float>(a));
    return c;
  }
  // The tolerance of 0.003 is less than one 8-bit step (1/255 is about 0.0039). Rounding to the
  // nearest step passes, a channel that is off by a whole step does not. Alpha counts like the
  // other channels, so two fully transparent colours of different hue are not near.
  static bool near(const QColor &a, const QColor &b) {
    return qAbs(a.redF() - b.redF()) < 0.003 && qAbs(a.greenF() - b.greenF()) < 0.003 &&
           qAbs(a.blueF() - b.blueF()) < 0.003 && qAbs(a.alphaF() - b.alphaF()) < 0.003;
  }

  // Contrast ratio of the web accessibility guidelines, the text composed over its background.
  static double luminance(const QColor &c) {
    // Undoes the sRGB curve, because luminance adds up linear light: 0.5 becomes about 0.214,
    // while 0 and 1 stay as they are. The weights below sum to 1, so white has luminance 1 and
    // black 0.
    const auto channel = [](double v) {
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  }
  static double contrast(const QColor &text, const QColor &background) {
    // The text is mixed over the background by its alpha first, and the background counts as
    // opaque. Black at half alpha on white becomes mid grey with luminance 0.214, which gives 1.05
    // / 0.264, about 4:1. Opaque black on white gives 21:1, equal colours 1:1. Swapping the
    // arguments changes the result once the text is translucent.
    const double a = text.alphaF();
    const QColor shown = QColor::fromRgbF(float(text.redF() * a + background.redF() * (1 - a)),
                                          float(text.greenF() * a + background.greenF() * (1 - a)),
                                          float(text.blueF() * a + background.blueF() * (1 - a)));
    const double l1 = luminance(shown), l2 = luminance(background);
    return (qMax(l1, l2) + 0.05) / (qMin(l1, l2) + 0.05);
  }

private Q_SLOTS:
  // Runs once before the other tests and sends QStandardPaths to its test locations, so that
  // settings and data of the user's account stay untouched.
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
    // White in both refers to the red, green and blue channels only; the alpha drops from 0.92 to
    // 0.075 in dark.
    QTest::newRow("field background is white in both")
        << Colors::fieldBackground().resolve(Appearance::light)
        << Colors::fieldBackground().resolve(Appearance::dark) << rgb(255, 255, 255, 0.92)
        << rgb(255, 255, 255, 0.075);
    // Even with alpha 0 the dark value has to be black, since all four channels are compared.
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
    // HexArgb puts the alpha into the failure message; a plain name would hide a difference that
    // lies only there.
    QVERIFY2(near(light, expectedLight), qPrintable(light.name(QColor::HexArgb)));
    QVERIFY2(near(dark, expectedDark), qPrintable(dark.name(QColor::HexArgb)));
  }

  void aliasesDrawExactlyAsTheirSource() {
    using namespace AppTheme;
    for (Appearance a : {Appearance::light, Appearance::dark}) {
      // Aliases are compared exactly, not within a tolerance. The two checks after the loop pin
      // border itself to fixed values, which pins its aliases as well.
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
    // Takes the addresses of the tokens, so the accessors have to return references to lasting
    // objects rather than temporaries.
    for (const ThemeColor *token :
         {&Colors::plateBackground(), &Colors::plateText(), &Colors::plateBand(),
          &Colors::plateStars(), &Colors::plateBandText(), &Console::weatherSun()})
      QCOMPARE(token->resolve(Appearance::light), token->resolve(Appearance::dark));
  }

  void forcedAppearanceDecides() {
    qputenv("TELMOKAR_APPEARANCE", "dark");
    QCOMPARE(currentAppearance(), Appearance::dark);
    // The token is turned into a QColor without naming an appearance, so this also checks that the
    // conversion follows the forced one. The variable changes twice within one process, so a value
    // cached at the first call would fail the second half.
    QVERIFY(near(AppTheme::Colors::pageBackground(), rgb(10, 15, 21)));
    qputenv("TELMOKAR_APPEARANCE", "light");
    QCOMPARE(currentAppearance(), Appearance::light);
    QVERIFY(near(AppTheme::Colors::pageBackground(), rgb(236, 239, 243)));
  }

  // Without an override the appearance follows the palette's window colour; the override wins
  // over any palette.
  void appearanceFollowsThePaletteUnlessForced_data() {
    QTest::addColumn<QByteArray>("forced");
    QTest::addColumn<QColor>("window");
    QTest::addColumn<Appearance>("expected");
    // An empty "forced" value stands for no override. The two forced rows pair the override with a
    // palette of the opposite brightness, so they pass only if the override wins.
    QTest::newRow("dark palette") << QByteArray() << QColor(40, 40, 40) << Appearance::dark;
    QTest::newRow("light palette") << QByteArray() << QColor(236, 236, 236) << Appearance::light;
    QTest::newRow("forced dark") << QByteArray("dark") << QColor(236, 236, 236) << Appearance::dark;
    QTest::newRow("forced light") << QByteArray("light") << QColor(40, 40, 40) << Appearance::light;
  }
  void appearanceFollowsThePaletteUnlessForced() {
    QFETCH(QByteArray, forced);
    QFETCH(QColor, window);
    QFETCH(Appearance, expected);
    const QPalette original = QApplication::palette();
    QPalette palette = original;
    palette.setColor(QPalette::Window, window);
    QApplication::setPalette(palette);
    if (forced.isEmpty())
      qunsetenv("TELMOKAR_APPEARANCE");
    else
      qputenv("TELMOKAR_APPEARANCE", forced);
    // The result is taken first and compared last: QCOMPARE leaves the function on failure, and
    // the palette and variable have to be restored before that.
    const Appearance appearance = currentAppearance();
    QApplication::setPalette(original);
    qputenv("TELMOKAR_APPEARANCE", "light");
    QCOMPARE(appearance, expected);
  }

  // The palette set for an appearance reads back as that appearance once the override is gone,
  // and paints widgets in the theme's own backgrounds.
  void appliedPaletteKeepsItsAppearance() {
    const QPalette original = QApplication::palette();
    for (Appearance a : {Appearance::light, Appearance::dark}) {
      qputenv("TELMOKAR_APPEARANCE", a == Appearance::dark ? "dark" : "light");
      AppTheme::applyApplicationPalette(*qApp);
      // The override is needed while the palette is built and must be gone before the appearance
      // is read. Left in place, it would answer for the palette and the check would prove nothing
      // about the window colour.
      qunsetenv("TELMOKAR_APPEARANCE");
      QCOMPARE(currentAppearance(), a);
      QCOMPARE(QApplication::palette().color(QPalette::Window),
               AppTheme::Colors::windowBackground().resolve(a));
      QCOMPARE(QApplication::palette().color(QPalette::Base),
               AppTheme::Colors::cardBackground().resolve(a));
      QVERIFY2(contrast(QApplication::palette().color(QPalette::Text),
                        QApplication::palette().color(QPalette::Base)) >= 4.5,
               a == Appearance::dark ? "dark" : "light");
    }
    // The loop ends with the dark palette applied and the variable unset, so both are put back.
    QApplication::setPalette(original);
    qputenv("TELMOKAR_APPEARANCE", "light");
  }

  // An unchecked box is seen on its background in both appearances: its outline keeps 3:1
  // against the base colour inside it.
  void uncheckedBoxesStandOut() {
    const QPalette original = QApplication::palette();
    for (Appearance a : {Appearance::light, Appearance::dark}) {
      qputenv("TELMOKAR_APPEARANCE", a == Appearance::dark ? "dark" : "light");
      AppTheme::applyApplicationPalette(*qApp);
      QCheckBox box(QStringLiteral("Selbstentnahme"));
      box.setPalette(QApplication::palette());
      // The box is never shown or laid out, so it needs a size before it is grabbed.
      box.resize(box.sizeHint());
      const QImage image = box.grab().toImage();
      // The style needs the box's rectangle and state from this option to say where the indicator
      // lies.
      QStyleOptionButton option;
      option.initFrom(&box);
      const QRect indicator =
          box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
      const QColor inside = image.pixelColor(indicator.center());
      // Starts below 1, the lowest possible ratio, so the first measured pixel replaces it. Three
      // columns are tried because the outline may be softened at its edge or start slightly inside
      // the rectangle.
      double best = 0;
      // The outline's strongest pixel along the left edge of the indicator.
      for (int x = indicator.left(); x < indicator.left() + 3; ++x)
        best = std::max(best, contrast(image.pixelColor(x, indicator.center().y()), inside));
      QVERIFY2(
          best >= 3.0,
          qPrintable(
              QStringLiteral("%1: %2").arg(a == Appearance::dark ? "dark" : "light").arg(best)));
    }
    QApplication::setPalette(original);
    qputenv("TELMOKAR_APPEARANCE", "light");
  }

  // The "more" arrows of a crowded menu bar or tool bar are drawn by the style, in the text
  // colour of either appearance.
  void extensionArrowsAreDrawnInTheTextColour_data() {
    // Holds the StandardPixmap value as an int, cast back when the icon is requested.
    QTest::addColumn<int>("icon");
    QTest::addColumn<bool>("dark");
    QTest::newRow("horizontal, light") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << false;
    QTest::newRow("vertical, dark") << int(QStyle::SP_ToolBarVerticalExtensionButton) << true;
  }

  void extensionArrowsAreDrawnInTheTextColour() {
    QFETCH(int, icon);
    QFETCH(bool, dark);
    const QPalette original = QApplication::palette();
    qputenv("TELMOKAR_APPEARANCE", dark ? "dark" : "light");
    AppTheme::applyApplicationPalette(*qApp);
    const QIcon arrows = qApp->style()->standardIcon(QStyle::StandardPixmap(icon));
    const QImage image = arrows.pixmap(QSize(24, 24)).toImage();
    // The icon is rendered and the ink read while the tested palette still applies. Palette and
    // variable are restored before the first check, so a failing check leaves nothing behind.
    const QColor ink = QApplication::palette().color(QPalette::ButtonText);
    QApplication::setPalette(original);
    qputenv("TELMOKAR_APPEARANCE", "light");
    QVERIFY(!image.isNull());
    // Drawn: some pixels are nearly opaque and of the text colour; the corners stay clear.
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        // Skips the clear ground and the softened edges, whose colour is not the pure ink.
        if (pixel.alpha() < 200) continue;
        QVERIFY2(std::abs(pixel.red() - ink.red()) < 8 && std::abs(pixel.blue() - ink.blue()) < 8,
                 qPrintable(pixel.name()));
        ++inked;
      }
    // A blank image would pass the loop, as each of its pixels is skipped; this count rules that
    // out.
    QVERIFY(inked > 10);
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
  }

  // The switch draws its own track in both appearances: on it is filled with the accent and
  // the knob sits at the right; off the track stands out from a card and the knob sits left.
  void switchDrawsItsStateInBothAppearances() {
    for (Appearance a : {Appearance::light, Appearance::dark}) {
      qputenv("TELMOKAR_APPEARANCE", a == Appearance::dark ? "dark" : "light");
      TelmokarSwitch control;
      control.resize(control.sizeHint());
      // Two points 11 pixels either side of the centre serve both states: one hits the knob, the
      // other the track. A control 60 wide is read at x = 19 and x = 41.
      const QPoint leftInner(control.width() / 2 - 11, control.height() / 2);
      const QPoint rightInner(control.width() / 2 + 11, control.height() / 2);
      control.setChecked(true);
      QImage image = control.grab().toImage();
      // rgb() reports full alpha, so only the three colour channels are compared.
      QCOMPARE(image.pixelColor(leftInner).rgb(), AppTheme::Colors::accent().resolve(a).rgb());
      QCOMPARE(image.pixelColor(rightInner).rgb(), QColor(Qt::white).rgb());
      // The image is grabbed straight after the change, with no event loop in between, so the knob
      // has to be at its new place at once.
      control.setChecked(false);
      image = control.grab().toImage();
      QCOMPARE(image.pixelColor(leftInner).rgb(), QColor(Qt::white).rgb());
      QVERIFY2(contrast(image.pixelColor(rightInner),
                        AppTheme::Colors::cardBackground().resolve(a)) >= 3.0,
               a == Appearance::dark ? "dark" : "light");
    }
    qputenv("TELMOKAR_APPEARANCE", "light");
  }

  // Text stays readable on every surface it is drawn on, in both appearances (contrast ratios of
  // the web accessibility guidelines: 4.5 for body text, 3 for secondary text).
  void textIsReadableOnEverySurface_data() {
    // Rows hold pointers to the tokens, not resolved colours, so that the test can resolve each
    // row for both appearances. The tokens must outlive this function.
    QTest::addColumn<const ThemeColor *>("text");
    QTest::addColumn<double>("minimum");
    using namespace AppTheme;
    QTest::newRow("primary") << &Colors::textPrimary() << 4.5;
    QTest::newRow("secondary") << &Colors::textSecondary() << 3.0;
    QTest::newRow("console ink") << &Console::ink() << 3.0;
  }
  void textIsReadableOnEverySurface() {
    QFETCH(const ThemeColor *, text);
    QFETCH(double, minimum);
    using namespace AppTheme;
    for (Appearance a : {Appearance::light, Appearance::dark}) {
      for (const ThemeColor *surface :
           {&Colors::windowBackground(), &Colors::cardBackground(), &Colors::pageBackground(),
            &Colors::panelBackground(), &Colors::elevatedBackground()}) {
        // Each row is measured on five surfaces in two appearances, ten ratios in all, and the
        // first one below the minimum ends the row.
        const double ratio = contrast(text->resolve(a), surface->resolve(a));
        QVERIFY2(ratio >= minimum, qPrintable(QStringLiteral("%1 on %2: %3")
                                                  .arg(a == Appearance::dark ? "dark" : "light")
                                                  .arg(surface->resolve(a).name())
                                                  .arg(ratio)));
      }
    }
  }

  void documentedTitleFont() {
    // pixelSize() is -1 for a font sized in points, so the title font has to be set in pixels.
    QCOMPARE(AppTheme::Typography::title24().pixelSize(), 24);
    QCOMPARE(AppTheme::Typography::title24().weight(), QFont::DemiBold);
  }

  void monospacedDigitsHaveOneWidth_data() {
    QTest::addColumn<int>("weight");
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("regular 12") << int(QFont::Normal) << 12;
    QTest::newRow("medium 14") << int(QFont::Medium) << 14;
    QTest::newRow("semibold 40") << int(QFont::DemiBold) << 40;
    QTest::newRow("bold 96") << int(QFont::Bold) << 96;
  }

  void monospacedDigitsHaveOneWidth() {
    QFETCH(int, weight);
    QFETCH(int, pixelSize);
    const QFont font = AppTheme::monospacedDigits(
        AppTheme::systemFont(pixelSize, static_cast<QFont::Weight>(weight)));
    // The bundled copy under its own name, not the installed Inter or a fallback.
    QCOMPARE(AppTheme::monospacedDigitFamily(), QStringLiteral("Telmokar Tabular"));
    // QFontInfo names the family that was really found for the font, so a silent substitution
    // shows up here.
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("Telmokar Tabular"));
    QCOMPARE(font.pixelSize(), pixelSize);
    QCOMPARE(font.weight(), static_cast<QFont::Weight>(weight));
    const QFontMetricsF metrics(font);
    const qreal one = metrics.horizontalAdvance(QStringLiteral("1"));
    // Without this, a font that yields no widths would pass, since zeros equal each other.
    QVERIFY(one > 0);
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("8")), one);
    for (QChar digit : QStringLiteral("0234579"))
      QVERIFY2(qFuzzyCompare(metrics.horizontalAdvance(digit), one),
               qPrintable(QStringLiteral("%1 is %2 wide, 1 is %3")
                              .arg(digit)
                              .arg(metrics.horizontalAdvance(digit))
                              .arg(one)));
    // Whole figures as well: a counter from 11 to 88 keeps its width.
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("11:11")),
             metrics.horizontalAdvance(QStringLiteral("88:88")));
  }

  void monospacedDigitsKeepTheRestOfTheFont() {
    QFont font = AppTheme::systemFont(13, QFont::DemiBold);
    // An unusual setting is added before the conversion to show that it is carried over. Letter
    // widths further down are compared only if Inter was really found, because a substitute has
    // other widths.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    const QFont digits = AppTheme::monospacedDigits(font);
    QCOMPARE(digits.letterSpacing(), 0.5);
    QCOMPARE(digits.letterSpacingType(), QFont::AbsoluteSpacing);
    QCOMPARE(digits.weight(), QFont::DemiBold);
    // Letters are Inter's own: only the digits changed.
    if (QFontInfo(font).family() == QStringLiteral("Inter"))
      QCOMPARE(QFontMetricsF(digits).horizontalAdvance(QStringLiteral("Fahrzeug")),
               QFontMetricsF(font).horizontalAdvance(QStringLiteral("Fahrzeug")));
  }
};

// Creates the QApplication that palettes, widgets and fonts depend on, then runs the tests. The
// generated moc code is included below because the Q_OBJECT class lives in a source file.
QTEST_MAIN(AppThemeTest)
#include "tst_apptheme.moc"
