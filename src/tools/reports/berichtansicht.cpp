/*
 * Turns one finished report into widgets in two stages. The functions in the namespace
 * BerichtAnsicht derive texts, colour roles and axis marks without creating a widget; the local
 * helpers and BerichtView then lay these out as tiles, chart, value rows and lists. BerichtView
 * reads the report while it is being constructed and has no way to update, so a new report needs a
 * new view. Amounts arrive in cents and become euros just for the bars and their axis, while
 * amounts shown as text go through euroAnzeige.
 */
#include "tools/reports/berichtansicht.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/designtext.h"
#include "designkit/macpage.h"
#include "designkit/painting.h"
#include "designkit/palettecolor.h"
#include "designkit/symbols.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace BerichtAnsicht {

// The headline number and the colour of a tile come from different figures: "Ausgaben" shows the
// issues of the period but turns orange as soon as one is overdue. With 3 damages open and 2 in
// progress the damage line starts "gemeldet · 5 nicht erledigt", and the tile is red because of
// the 3 open ones.
QList<Kennzahlkachel> kacheln(const Bericht &b) {
  const auto zahl = [](qint64 n) { return QString::number(n); };
  QString schaedenZeile = QStringLiteral("gemeldet · ") +
                          zahl(b.schaeden.offen + b.schaeden.inBearbeitung) +
                          QStringLiteral(" nicht erledigt");
  // One decimal with a point, whatever the locale says.
  if (b.schaeden.mittlereBearbeitungTage)
    schaedenZeile += QStringLiteral(" · Ø ") +
                     QString::number(*b.schaeden.mittlereBearbeitungTage, 'f', 1) +
                     QStringLiteral(" Tage");
  // The position in this list is the column in the view, because BerichtView places the tiles by
  // index.
  return {
      {QStringLiteral("Bestand"), QStringLiteral("wrench.and.screwdriver"), Farbe::akzent,
       zahl(b.bestand.werkzeugeAktiv),
       QStringLiteral("Werkzeuge aktiv · ") + zahl(b.bestand.kofferAktiv) +
           QStringLiteral(" Koffer · ") + zahl(b.bestand.werkzeugeArchiviert) +
           QStringLiteral(" archiviert")},
      {QStringLiteral("Ausgaben"), QStringLiteral("arrow.left.arrow.right"),
       b.nutzung.ueberfaellig > 0 ? Farbe::orange : Farbe::akzent, zahl(b.nutzung.ausgabenZeitraum),
       QStringLiteral("im Zeitraum · ") + zahl(b.nutzung.offen) + QStringLiteral(" offen · ") +
           zahl(b.nutzung.ueberfaellig) + QStringLiteral(" überfällig")},
      {QStringLiteral("Schäden"), QStringLiteral("exclamationmark.triangle"),
       b.schaeden.offen > 0 ? Farbe::rot : Farbe::gruen, zahl(b.schaeden.gemeldetZeitraum),
       schaedenZeile},
      {QStringLiteral("Prüfungen"), QStringLiteral("checkmark.seal"),
       b.wartung.ueberfaellig > 0 ? Farbe::rot : Farbe::gruen,
       zahl(b.wartung.durchgefuehrtZeitraum),
       QStringLiteral("durchgeführt · ") + zahl(b.wartung.ueberfaellig) +
           QStringLiteral(" überfällig · ") + zahl(b.wartung.faellig30Tage) +
           QStringLiteral(" in 30 Tagen · ") + zahl(b.wartung.nichtBestanden) +
           QStringLiteral(" nicht bestanden")},
  };
}

// "2025-03" splits into "2025" and "03"; month 3 picks entry 2, "Mär", and the last two digits of
// the year give "25". A month such as "2025-13" fails the range check and comes back unchanged.
QString monatsBeschriftung(const QString &monat) {
  static const QStringList namen{
      QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mär"), QStringLiteral("Apr"),
      QStringLiteral("Mai"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
      QStringLiteral("Sep"), QStringLiteral("Okt"), QStringLiteral("Nov"), QStringLiteral("Dez")};
  const QStringList teile = monat.split(QLatin1Char('-'), Qt::SkipEmptyParts);
  if (teile.size() != 2) return monat;
  bool ok = false;
  const int nummer = teile.at(1).toInt(&ok, 10);
  // The range check has to come before the list access, as at() does not accept an index outside
  // the twelve names.
  if (!ok || nummer < 1 || nummer > 12) return monat;
  return namen.at(nummer - 1) + QLatin1Char(' ') + teile.at(0).right(2);
}

QString achsenBeschriftung(double wert) {
  // NaN has to leave here, since converting it to an integer is undefined in C++.
  if (std::isnan(wert)) return {};
  return QString::number(static_cast<qint64>(std::trunc(wert))) + QStringLiteral(" €");
}

// For a highest bar of 700 the raw step is 175 and the power of ten below it 100. Factor 1 gives
// 100, which is too small; factor 2 gives 200, which is enough. The marks are then 0, 200, 400,
// 600 and 800.
QList<double> achsenMarken(double hoechstwert) {
  // Written as a negation so that NaN ends here too, and zero never reaches the logarithm. The
  // result is never empty, which monatsDiagramm relies on when it takes the last mark.
  if (!(hoechstwert > 0)) return {0.0, 1.0};
  // A step of 1, 2 or 5 times a power of ten gives four or five marks.
  const double roh = hoechstwert / 4.0;
  // The largest power of ten that is not above the raw step, for example 100 for 175.
  const double zehner = std::pow(10.0, std::floor(std::log10(roh)));
  double schritt = zehner;
  // Factor 10 closes the list because the raw step lies below ten times this power, so the search
  // ends with a step that is large enough.
  for (double faktor : {1.0, 2.0, 5.0, 10.0}) {
    schritt = faktor * zehner;
    if (schritt >= roh) break;
  }
  QList<double> marken;
  // The isEmpty() test lets the first mark in before last() may be called. The loop ends with the
  // first mark that reaches or passes the highest bar, so no bar sticks out of the axis.
  for (double wert = 0; marken.isEmpty() || marken.last() < hoechstwert; wert += schritt)
    marken << wert;
  return marken;
}

// mid() returns a shorter list whole, so no size check is needed.
QList<RanglistenZeile> erste5(const QList<RanglistenZeile> &zeilen) {
  return zeilen.mid(0, 5);
}

} // namespace BerichtAnsicht

namespace {

using namespace BerichtAnsicht;

// Keeps the tile data free of theme colours: kacheln() names a role, and the colour is looked up
// here when the view is built.
ThemeColor themaFarbe(Farbe farbe) {
  switch (farbe) {
  case Farbe::akzent:
    return AppTheme::Colors::accent();
  case Farbe::orange:
    return AppTheme::Colors::orange();
  case Farbe::gruen:
    return AppTheme::Colors::green();
  case Farbe::rot:
    return AppTheme::Colors::red();
  }
  // Reached just for a value outside the enum.
  return AppTheme::Colors::accent();
}

// The accessible name gets the full text, independent of the line limit that applies to the
// painted one. The label has no parent yet; the layout it is added to gives it one.
DesignText *text(const QString &inhalt, const QFont &schrift, ThemeColor farbe, int zeilen = 1) {
  auto *t = new DesignText(inhalt, schrift, std::move(farbe));
  t->setLineLimit(zeilen);
  t->setAccessibleName(inhalt);
  return t;
}

// A plain QFrame line is drawn in the WindowText role, so that is the palette entry to change for
// the divider colour.
QFrame *trennlinie() {
  auto *linie = new QFrame;
  linie->setFrameShape(QFrame::HLine);
  linie->setFixedHeight(1);
  setPaletteColor(linie, QPalette::WindowText, AppTheme::Colors::divider().color());
  return linie;
}

// One tile: card background with a thin outline; its texts are read as one element.
class KachelView : public QWidget {
public:
  explicit KachelView(const Kennzahlkachel &kachel) {
    setMinimumHeight(96);
    // An explicit minimum width takes precedence over the one the layout would derive from the
    // texts, so the tiles can shrink together in a narrow window.
    setMinimumWidth(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *spalte = columnLayout(this, 6, {14, 14, 14, 14});
    const ThemeColor farbe = themaFarbe(kachel.farbe);
    auto *kopf = new QHBoxLayout;
    kopf->setSpacing(5);
    auto *symbol = Symbols::label(kachel.symbol, farbe.color(), 12);
    kopf->addWidget(symbol);
    auto *titel = new DesignText(kachel.titel,
                                 AppTheme::textStyle(TextStyle::caption, QFont::DemiBold), farbe);
    kopf->addWidget(titel, 1);
    spalte->addLayout(kopf);
    spalte->addWidget(new DesignText(kachel.wert, AppTheme::systemFont(28, QFont::Bold),
                                     AppTheme::Colors::textPrimary()));
    auto *unter = new DesignText(kachel.unterzeile, AppTheme::textStyle(TextStyle::caption),
                                 AppTheme::Colors::secondary());
    unter->setLineLimit(2);
    spalte->addWidget(unter);
    // The spare height goes below the texts, so they stay at the top when a neighbour makes the
    // grid row taller.
    spalte->addStretch(1);
    // Title and value form the name, as in "Bestand: 12", and the small line below becomes the
    // description.
    setAccessibleName(kachel.titel + QStringLiteral(": ") + kachel.wert);
    setAccessibleDescription(kachel.unterzeile);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pulling the shape in by half a pixel puts the centre of the one-pixel outline on the middle
    // of the edge pixels; on the bare rectangle half of the line would fall outside the widget.
    const QPainterPath form =
        DesignPaint::roundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12);
    // Filled before the outline is drawn, otherwise the fill would cover the inner half of the
    // line.
    painter.fillPath(form, AppTheme::Colors::cardBackground().color());
    DesignPaint::strokeCentered(painter, form, AppTheme::Colors::border().color(), 1);
  }
};

// A label, a flexible space and a value; read as "label: value".
QWidget *wertZeile(const QString &label, const QString &wert, ThemeColor wertFarbe,
                   const QString &nebenText = {}) {
  auto *zeile = new QWidget;
  auto *row = new QHBoxLayout(zeile);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(
      text(label, AppTheme::textStyle(TextStyle::callout), AppTheme::Colors::textPrimary()));
  if (!nebenText.isEmpty())
    row->addWidget(
        text(nebenText, AppTheme::textStyle(TextStyle::caption), AppTheme::Colors::secondary()));
  row->addStretch(1);
  row->addWidget(text(wert, AppTheme::textStyle(TextStyle::callout), std::move(wertFarbe)));
  // The side text is read with the label and before the colon: label "A", side text "3×" and value
  // "B" become "A 3×: B".
  QString vorlesen = label;
  if (!nebenText.isEmpty()) vorlesen += QStringLiteral(" ") + nebenText;
  zeile->setAccessibleName(vorlesen + QStringLiteral(": ") + wert);
  return zeile;
}

// An empty list shows a sentence in place of rows, so the card never stands blank. The cut to five
// rows happens here, which lets callers pass their whole list.
QWidget *rangliste(const QString &titel, const QList<RanglistenZeile> &zeilen) {
  auto *inhalt = new QWidget;
  auto *spalte = columnLayout(inhalt, 6);
  if (zeilen.isEmpty())
    spalte->addWidget(text(QStringLiteral("Keine Daten im Zeitraum."),
                           AppTheme::textStyle(TextStyle::body), AppTheme::Colors::secondary()));
  for (const RanglistenZeile &z : erste5(zeilen))
    spalte->addWidget(wertZeile(z.label, z.wert, AppTheme::Colors::secondary()));
  auto *karte = new MacAbschnittKarte(titel, inhalt);
  karte->setAccessibleName(titel);
  return karte;
}

// Works for entry types that have `name` and `anzahl`. With `mal` a count of 7 reads "7×", without
// it "7", as fits a stock figure.
template <typename T> QList<RanglistenZeile> zeilenAus(const QList<T> &liste, bool mal) {
  QList<RanglistenZeile> zeilen;
  for (const T &e : liste)
    zeilen.append({e.name, QString::number(e.anzahl) + (mal ? QStringLiteral("×") : QString())});
  return zeilen;
}

// Bars and axis marks share the unit euro, so 12345 cents become a bar of 123.45. Series and axes
// pass to the chart and the chart to its view, so deleting the returned widget frees them all.
QWidget *monatsDiagramm(const QList<Bericht::MonatSumme> &monate) {
  auto *balken = new QBarSet(QStringLiteral("Euro"));
  balken->setColor(AppTheme::Colors::accent().color());
  balken->setBorderColor(AppTheme::Colors::accent().color());
  QStringList beschriftungen;
  double hoechst = 0;
  for (const Bericht::MonatSumme &m : monate) {
    const double euro = double(m.summeCent) / 100.0;
    *balken << euro;
    // The maximum starts at 0, so months without a positive sum leave it there and achsenMarken
    // answers with its fallback of 0 and 1.
    hoechst = std::max(hoechst, euro);
    beschriftungen << monatsBeschriftung(m.monat);
  }
  auto *reihe = new QBarSeries;
  reihe->append(balken);
  auto *diagramm = new QChart;
  diagramm->addSeries(reihe);
  diagramm->legend()->hide();
  diagramm->setBackgroundVisible(false);
  diagramm->setMargins(QMargins(0, 0, 0, 0));
  diagramm->setBackgroundRoundness(0);
  auto *xAchse = new QBarCategoryAxis;
  xAchse->setTitleText(QString());
  xAchse->append(beschriftungen);
  auto *yAchse = new QCategoryAxis;
  // By default a category axis writes a label between two limits; here each label has to stand at
  // its own value.
  yAchse->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  const QList<double> marken = achsenMarken(hoechst);
  // The marks come in rising order, which QCategoryAxis requires of the end values appended to it.
  for (double marke : marken)
    yAchse->append(achsenBeschriftung(marke), marke);
  // The axis ends at the last mark and not at the highest bar, so the top grid line carries a
  // label.
  yAchse->setRange(0, marken.last());
  const QColor schrift = AppTheme::Colors::secondary().color();
  for (QAbstractAxis *achse : std::initializer_list<QAbstractAxis *>{xAchse, yAchse}) {
    achse->setLabelsColor(schrift);
    achse->setLabelsFont(AppTheme::systemFont(10));
    achse->setGridLineColor(AppTheme::Colors::divider().color());
    achse->setLinePenColor(AppTheme::Colors::divider().color());
  }
  xAchse->setGridLineVisible(false);
  // Both axes have to belong to the chart before the series can be attached to them, just as the
  // series was added to the chart further up.
  diagramm->addAxis(xAchse, Qt::AlignBottom);
  diagramm->addAxis(yAchse, Qt::AlignLeft);
  reihe->attachAxis(xAchse);
  reihe->attachAxis(yAchse);
  auto *ansicht = new QChartView(diagramm);
  ansicht->setRenderHint(QPainter::Antialiasing);
  ansicht->setFixedHeight(180);
  ansicht->setStyleSheet(QStringLiteral("background: transparent"));
  ansicht->setObjectName(QStringLiteral("kosten-je-monat"));
  ansicht->setAccessibleName(QStringLiteral("Kosten je Monat"));
  ansicht->viewport()->setAccessibleName(QStringLiteral("Kosten je Monat"));
  // The bars are a picture only, so the description lists month and exact amount as text. Labels
  // and months share their index because the loop above adds one label per month.
  QStringList werte;
  for (qsizetype i = 0; i < monate.size(); ++i)
    werte << beschriftungen.at(i) + QStringLiteral(": ") + euroAnzeige(monate.at(i).summeCent);
  ansicht->setAccessibleDescription(werte.join(QStringLiteral(", ")));
  return ansicht;
}

} // namespace

// The grid of tiles takes the full width. Below it the cost card gets the width that the ranking
// column, fixed at 340 pixels, leaves over; both are aligned to the top so that neither is
// stretched to the height of the other.
BerichtView::BerichtView(const Bericht &bericht, QWidget *parent) : QWidget(parent) {
  setAccessibleName(QStringLiteral("Kennzahlen"));
  auto *spalte = columnLayout(this, 16);

  auto *raster = new QGridLayout;
  raster->setHorizontalSpacing(12);
  raster->setVerticalSpacing(12);
  const QList<Kennzahlkachel> alle = kacheln(bericht);
  for (qsizetype i = 0; i < alle.size(); ++i) {
    raster->addWidget(new KachelView(alle.at(i)), 0, int(i));
    // Equal stretch shares the spare width evenly among the tiles.
    raster->setColumnStretch(int(i), 1);
  }
  spalte->addLayout(raster);

  auto *unten = new QHBoxLayout;
  unten->setSpacing(16);
  unten->addWidget(kostenKarte(bericht), 1, Qt::AlignTop);
  auto *ranglisten = new QWidget;
  ranglisten->setFixedWidth(340);
  auto *ranglistenSpalte = columnLayout(ranglisten, 16);
  QList<RanglistenZeile> werkzeuge;
  for (const Bericht::WerkzeugAnzahl &w : bericht.nutzung.topWerkzeuge)
    werkzeuge.append({w.name, QString::number(w.anzahl) + QStringLiteral("×")});
  ranglistenSpalte->addWidget(rangliste(QStringLiteral("Meistgenutzte Werkzeuge"), werkzeuge));
  ranglistenSpalte->addWidget(rangliste(QStringLiteral("Ausgaben je Mitarbeiter"),
                                        zeilenAus(bericht.nutzung.topMitarbeiter, true)));
  ranglistenSpalte->addWidget(rangliste(QStringLiteral("Bestand nach Standort"),
                                        zeilenAus(bericht.bestand.nachStandort, false)));
  ranglistenSpalte->addStretch(1);
  unten->addWidget(ranglisten, 0, Qt::AlignTop);
  spalte->addLayout(unten);
}

// The monthly sums alone decide between the empty notice and the full content: without a month the
// costs per kind and per tool are not shown either. The card heading takes total and count
// straight from the report and adds nothing up.
QWidget *BerichtView::kostenKarte(const Bericht &bericht) {
  const Bericht::Kosten &k = bericht.kosten;
  auto *inhalt = new QWidget;
  auto *spalte = columnLayout(inhalt, 14);
  if (k.nachMonat.isEmpty()) {
    auto *leer = text(QStringLiteral("Keine Kosten im Zeitraum."),
                      AppTheme::textStyle(TextStyle::body), AppTheme::Colors::secondary());
    leer->setAlignment(Qt::AlignCenter);
    leer->setMinimumHeight(120);
    spalte->addWidget(leer);
  } else {
    spalte->addWidget(monatsDiagramm(k.nachMonat));
    spalte->addWidget(trennlinie());
    for (const Bericht::ArtSumme &a : k.nachArt)
      spalte->addWidget(wertZeile(bezeichnung(a.art), euroAnzeige(a.summeCent),
                                  AppTheme::Colors::textPrimary(),
                                  QString::number(a.anzahl) + QStringLiteral("×")));
    // Divider and heading depend on the list, so a report without tool costs does not end in a
    // heading with nothing below.
    if (!k.nachWerkzeug.isEmpty()) {
      spalte->addWidget(trennlinie());
      spalte->addWidget(text(QStringLiteral("Teuerste Werkzeuge"),
                             AppTheme::textStyle(TextStyle::caption, QFont::DemiBold),
                             AppTheme::Colors::secondary()));
      for (const Bericht::WerkzeugSumme &w : k.nachWerkzeug.mid(0, 5))
        spalte->addWidget(
            wertZeile(w.name, euroAnzeige(w.summeCent), AppTheme::Colors::textPrimary()));
    }
  }
  const QString titel = QStringLiteral("Kosten ") + euroAnzeige(k.summeCent);
  const QString anzahl = QString::number(k.anzahl) + QStringLiteral(" Posten");
  auto *karte = new MacAbschnittKarte(
      titel, text(anzahl, AppTheme::textStyle(TextStyle::caption), AppTheme::Colors::secondary()),
      inhalt);
  karte->setAccessibleName(titel + QStringLiteral(", ") + anzahl);
  karte->setObjectName(QStringLiteral("kosten-karte"));
  return karte;
}
