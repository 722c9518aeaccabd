// How Tools sheets read in light and dark: the chosen segment of a choice stands out from the
// others, and a value that cannot be changed stays whole inside the sheet however long it is.
#include "designkit/apptheme.h"
#include "tools/damages/schadenmeldenview.h"
#include "tools/inventory/inventarfixture.h"
#include "tools/issuing/ausgaberueckgabeview.h"
#include "tools/maintenance/durchfuehrungformular.h"
#include "tools/maintenance/wartungsplanformular.h"
#include "tools/staff/einladendialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QTest>
#include <cmath>
#include <functional>

namespace {

using BlattBauer = std::function<QDialog *(ToolsAnmeldung &, QWidget *)>;

// Long on purpose: festerWertBleibtGanz needs values that could outgrow a sheet, and builds its
// expected names from these same constants.
const QString kLangerPlan = QStringLiteral("DGUV V3 Prüfung ortsveränderlicher Betriebsmittel");
const QString kLangesWerkzeug =
    QStringLiteral("Akku-Bohrschrauber Makita DDF484 mit Ladegerät und Koffer");

// A yearly plan carrying both long names, shared by the sheets for recording and for editing
// maintenance.
WartungsPlan plan() {
  WartungsPlan p;
  p.id = 1;
  p.werkzeugID = 1;
  p.titel = kLangerPlan;
  p.werkzeugName = kLangesWerkzeug;
  p.intervallMonate = 12;
  return p;
}

// Relative luminance as the accessibility guidelines define it.
double luminanz(const QColor &farbe) {
  // Undoes the gamma curve of one colour channel, given from 0 to 1; dark values lie on a straight
  // line, the rest on a power curve.
  const auto kanal = [](double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  // The weights add up to 1, so white gives 1 and black 0.
  return 0.2126 * kanal(farbe.redF()) + 0.7152 * kanal(farbe.greenF()) +
         0.0722 * kanal(farbe.blueF());
}

// Sorts the two luminances first, so the order of the arguments does not matter. Equal colours
// give 1, black on white gives 1.05 / 0.05 = 21.
double kontrast(const QColor &a, const QColor &b) {
  const double hell = std::max(luminanz(a), luminanz(b));
  const double dunkel = std::min(luminanz(a), luminanz(b));
  return (hell + 0.05) / (dunkel + 0.05);
}

// The fill of a segment, away from its text and its outline.
QColor fuellung(const QImage &bild, QWidget *blatt, QAbstractButton *segment) {
  // Four pixels in from the left edge at half height, converted to the sheet's coordinates because
  // the picture shows the whole sheet.
  const QPoint innen = segment->mapTo(blatt, QPoint(4, segment->height() / 2));
  // The picture is measured in device pixels: at a ratio of 2 the point x = 4 lies at pixel 8.
  const qreal faktor = bild.devicePixelRatio();
  return bild.pixelColor(int(innen.x() * faktor), int(innen.y() * faktor));
}

} // namespace

// Needed to carry the builder function in a test data column, and has to come before the first use
// of that column type.
Q_DECLARE_METATYPE(BlattBauer)

class BlattAnsichtTest : public QObject {
  Q_OBJECT

  InventarFixture f;
  // Parent of the sheet under test, made anew for each row. A sheet left open by a failed check is
  // deleted along with it.
  QWidget *m_fenster = nullptr;

  // The palette call takes no appearance, so the variable is set before it.
  void erscheinung(const QByteArray &art) {
    qputenv("TELMOKAR_APPEARANCE", art);
    AppTheme::applyApplicationPalette(*qApp);
  }

private Q_SLOTS:
  void initTestCase() {
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    f.start("tst_blattansicht");
  }
  void init() {
    f.anmelden(true);
    m_fenster = new QWidget;
    m_fenster->resize(1360, 780);
  }
  // The window goes first, since its sheets were built on the session that the fixture ends next.
  // Light is restored because festerWertBleibtGanz sets no appearance of its own.
  void cleanup() {
    delete m_fenster;
    f.ende();
    erscheinung("light");
  }

  void gewaehltesSegmentHebtSichAb_data() {
    QTest::addColumn<QByteArray>("art");
    QTest::addColumn<BlattBauer>("bauen");
    // Each entry builds one sheet with a segmented choice from the session and the parent window,
    // so the test itself needs no knowledge of the sheet.
    const QList<std::pair<const char *, BlattBauer>> blaetter{
        {"Zustand bei Rückgabe",
         [](ToolsAnmeldung &a, QWidget *p) {
           Ausgabe ausgabe;
           ausgabe.id = 1;
           ausgabe.werkzeug = {1, QStringLiteral("Akku-Bohrschrauber")};
           ausgabe.mitarbeiter = {2, QStringLiteral("Tim Berger"), std::nullopt};
           ausgabe.ausgegebenAm = QStringLiteral("2026-01-05T08:00:00Z");
           return new AusgabeRueckgabeView(ausgabe, a, {}, p);
         }},
        {"Ergebnis der Durchführung",
         [](ToolsAnmeldung &a, QWidget *p) { return new DurchfuehrungFormular(a, plan(), {}, p); }},
        {"Rolle der Einladung",
         [](ToolsAnmeldung &a, QWidget *p) { return new EinladenDialog(a, {}, {}, p); }}};
    // Three sheets in two appearances make six rows, named like "Zustand bei Rückgabe dark".
    for (const QByteArray art : {QByteArray("light"), QByteArray("dark")})
      for (const auto &[name, bauen] : blaetter)
        QTest::newRow(
            qPrintable(QString::fromUtf8(name) + QLatin1Char(' ') + QString::fromLatin1(art)))
            << art << bauen;
  }

  // The chosen segment's fill sets it apart from the others at the contrast asked of a
  // control's state (3 : 1).
  void gewaehltesSegmentHebtSichAb() {
    QFETCH(QByteArray, art);
    QFETCH(BlattBauer, bauen);
    // Set before the sheet is built, so it is created with the palette under test.
    erscheinung(art);
    m_fenster->show();
    QDialog *blatt = bauen(*f.sitzung, m_fenster);
    blatt->setAttribute(Qt::WA_DeleteOnClose);
    // open returns at once, whereas exec would block here until the sheet was closed.
    blatt->open();
    QVERIFY(QTest::qWaitForWindowExposed(blatt));
    QButtonGroup *gruppe = nullptr;
    // Takes a group with at least two buttons whose first is visible, which passes over choices on
    // hidden parts of the sheet. If several qualify, the last one wins.
    for (QButtonGroup *g : blatt->findChildren<QButtonGroup *>())
      if (g->buttons().size() >= 2 && g->buttons().first()->isVisible()) gruppe = g;
    QVERIFY(gruppe);
    QAbstractButton *gewaehlt = gruppe->buttons().at(1);
    QAbstractButton *anderes = gruppe->buttons().at(0);
    // Clicking the second segment gives a known selection whatever the sheet preselects, so the
    // first can serve as the unselected one.
    gewaehlt->click();
    QVERIFY(gewaehlt->isChecked());
    // Keyboard focus draws a ring of its own: it rests elsewhere.
    blatt->setFocus();
    // Both fills are read from this one picture and so show the same moment.
    const QImage bild = blatt->grab().toImage();
    const double verhaeltnis =
        kontrast(fuellung(bild, blatt, gewaehlt), fuellung(bild, blatt, anderes));
    QVERIFY2(verhaeltnis >= 3.0, qPrintable(QString::number(verhaeltnis, 'f', 2)));
    blatt->close();
  }

  // The second column is the full accessible name expected on the label, caption included, such as
  // "Werkzeug: " followed by the tool name.
  void festerWertBleibtGanz_data() {
    QTest::addColumn<BlattBauer>("bauen");
    QTest::addColumn<QString>("name");
    QTest::newRow("Durchführung erfassen") << BlattBauer([](ToolsAnmeldung &a, QWidget *p) {
      return new DurchfuehrungFormular(a, plan(), {}, p);
    }) << QStringLiteral("Plan: ") + kLangerPlan + QStringLiteral(" · ") + kLangesWerkzeug;
    QTest::newRow("Plan bearbeiten") << BlattBauer([](ToolsAnmeldung &a, QWidget *p) {
      return new WartungsPlanFormular(a, plan(), {}, p);
    }) << QStringLiteral("Werkzeug: ") + kLangesWerkzeug;
    QTest::newRow("Schaden melden") << BlattBauer([](ToolsAnmeldung &a, QWidget *p) {
      SchadenMeldenView::Optionen optionen;
      Werkzeug w;
      w.id = 1;
      w.name = kLangesWerkzeug + QStringLiteral(" (Baustelle Nord)");
      optionen.werkzeug = w;
      return new SchadenMeldenView(a, optionen, p);
    }) << QStringLiteral("Werkzeug: ") + kLangesWerkzeug + QStringLiteral(" (Baustelle Nord)");
  }

  // At the sheet's own size the value ends inside the sheet, with room for all its text.
  void festerWertBleibtGanz() {
    QFETCH(BlattBauer, bauen);
    QFETCH(QString, name);
    m_fenster->show();
    QDialog *blatt = bauen(*f.sitzung, m_fenster);
    blatt->setAttribute(Qt::WA_DeleteOnClose);
    blatt->open();
    QVERIFY(QTest::qWaitForWindowExposed(blatt));
    QLabel *wert = nullptr;
    // Finding the label is a check in itself: a name that was shortened or lost its caption
    // matches nothing.
    for (QLabel *label : blatt->findChildren<QLabel *>())
      if (label->accessibleName() == name) wert = label;
    QVERIFY(wert);
    // The label's rectangle in sheet coordinates. A label at x 24 that is 400 wide needs a sheet
    // at least 424 wide.
    const QRect imBlatt(wert->mapTo(blatt, QPoint(0, 0)), wert->size());
    QVERIFY2(blatt->rect().contains(imBlatt),
             qPrintable(QStringLiteral("%1 px wide from x %2 in a sheet of %3")
                            .arg(imBlatt.width())
                            .arg(imBlatt.x())
                            .arg(blatt->width())));
    // Room for the whole text: its width on one line, or the height of its lines when it wraps.
    const QRect text = wert->fontMetrics().boundingRect(
        QRect(0, 0, wert->contentsRect().width(), 10000),
        wert->wordWrap() ? int(Qt::TextWordWrap) : 0, wert->text());
    // The width catches a single line that is cut off, the height catches wrapped lines that do
    // not fit. The measuring height of 10000 leaves room for wrapping, so the label's width alone
    // decides the line breaks.
    QVERIFY2(text.width() <= wert->contentsRect().width() &&
                 text.height() <= wert->contentsRect().height(),
             qPrintable(QStringLiteral("%1 × %2 in %3 × %4")
                            .arg(text.width())
                            .arg(text.height())
                            .arg(wert->contentsRect().width())
                            .arg(wert->contentsRect().height())));
    blatt->close();
  }
};

// The sheets are widgets and need a full QApplication, unlike tests that run without a GUI.
QTEST_MAIN(BlattAnsichtTest)
#include "tst_blattansicht.moc"
