/*
 * Shows the beacons heard nearby as a live list in a framed scroll area. A change of the scanner's
 * beacons, status text or scanning state rebuilds heading and rows from scratch: the beacons are
 * sorted by signal, matched against the registered ones and turned into rows. A click hands the
 * beacon to the callback and marks nothing by itself; the mark comes from setGewaehlt, which
 * rebuilds the list too.
 */
#include "tools/beaconmonitor/nahebeaconliste.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/palettecolor.h"
#include "designkit/symbols.h"
#include "platform/bluetooth/macbeaconscanner.h"
#include "tools/beaconmonitor/signalbalken.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {

DesignText *designText(const QString &inhalt, TextStyle stil, ThemeColor farbe,
                       QFont::Weight gewicht = QFont::Normal) {
  auto *t = new DesignText(inhalt, AppTheme::textStyle(stil, gewicht), std::move(farbe));
  return t;
}

// The list box: card background, a rounded hairline around it.
class ListenRahmen : public QWidget {
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pfad;
    // Half a pixel inward puts the one pixel wide line on pixel centres, so it is drawn sharp and
    // not cut off at the widget's edge.
    pfad.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(pfad, AppTheme::Colors::cardBackground().color());
    painter.setPen(QPen(AppTheme::Colors::divider().color(), 1));
    painter.drawPath(pfad);
  }
};

} // namespace

// The whole row is one button, and the labels in it only display. erfasstAls carries the name
// under which the beacon is already registered; if it is set, the row is disabled and faded and
// reports no clicks. Choice and registration are fixed at construction, so a change needs a new
// row.
NaheBeaconZeile::NaheBeaconZeile(const DetectedBeacon &beacon, bool gewaehlt,
                                 std::optional<QString> erfasstAls, QWidget *parent)
    : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  auto *row = rowLayout(this, 10, {10, 7, 10, 7});

  auto *marke = Symbols::label(
      gewaehlt ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle"),
      gewaehlt ? AppTheme::Colors::accent().color() : AppTheme::Colors::secondary().color(), 16);
  row->addWidget(marke);

  auto *spalte = new QVBoxLayout;
  spalte->setSpacing(1);
  const QString nummern = QStringLiteral("Major %1 · Minor %2").arg(beacon.major).arg(beacon.minor);
  spalte->addWidget(
      designText(nummern, TextStyle::body, AppTheme::Colors::textPrimary(), QFont::Medium));
  QFont mono = AppTheme::textStyle(TextStyle::caption);
  // The hint steers the font choice where no family called "monospace" is installed.
  mono.setStyleHint(QFont::Monospace);
  mono.setFamily(QStringLiteral("monospace"));
  auto *uuid = new DesignText(beacon.uuid, mono, AppTheme::Colors::secondary());
  spalte->addWidget(uuid);
  row->addLayout(spalte, 1);

  if (erfasstAls)
    row->addWidget(designText(QStringLiteral("bereits erfasst: ") + *erfasstAls, TextStyle::caption,
                              AppTheme::Colors::secondary()));
  row->addWidget(new SignalBalken(beacon.rssi));
  auto *rssi = designText(rssiText(beacon.rssi), TextStyle::caption, AppTheme::Colors::secondary());
  rssi->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // A fixed width keeps the signal bars of the rows in one column, however long the text beside
  // them is.
  rssi->setFixedWidth(110);
  row->addWidget(rssi);

  // A screen reader meets the row as a single button, so its name gathers what the labels show
  // separately, including the choice, which is otherwise visible only in the symbol.
  QString name =
      nummern + QStringLiteral(", ") + beacon.uuid + QStringLiteral(", ") + rssiText(beacon.rssi);
  if (erfasstAls) name += QStringLiteral(", bereits erfasst: ") + *erfasstAls;
  if (gewaehlt) name += QStringLiteral(", gewählt");
  setAccessibleName(name);
  setEnabled(!erfasstAls);
  if (erfasstAls) {
    // The effect covers the child widgets as well, so labels and bars fade together with the row.
    // The row takes ownership of it.
    auto *blass = new QGraphicsOpacityEffect(this);
    blass->setOpacity(0.5);
    setGraphicsEffect(blass);
    setToolTip(QStringLiteral("Dieser Beacon ist bereits erfasst."));
    setAccessibleDescription(toolTip());
  }
}

QString NaheBeaconZeile::rssiText(int rssi) {
  return QStringLiteral("%1 dBm · %2").arg(rssi).arg(DetectedBeacon::signalLabel(rssi));
}

// QAbstractButton draws nothing itself, so the row paints its own feedback behind the labels.
// Focus takes precedence over the mouse: a focused row gets the stronger tint of 0.16 even while
// the pointer is on it.
void NaheBeaconZeile::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  if (hasFocus() || underMouse()) {
    QColor hell = AppTheme::Colors::accent().color();
    hell.setAlphaF(hasFocus() ? 0.16 : 0.08);
    painter.fillRect(rect(), hell);
  }
}

// The scanner is kept by reference and read on each rebuild, so it must outlive the list. The
// registered beacons are a copy: one registered later is not recognised here.
NaheBeaconListe::NaheBeaconListe(MacBeaconScanner &scanner, QList<VerwalteterBeacon> vorhandene,
                                 std::function<void(const DetectedBeacon &)> uebernehmen,
                                 QWidget *parent)
    : QWidget(parent), m_scanner(scanner), m_vorhandene(std::move(vorhandene)),
      m_uebernehmen(std::move(uebernehmen)) {
  auto *spalte = columnLayout(this, 6);
  auto *kopf = new QHBoxLayout;
  kopf->setSpacing(8);
  m_spinner = new ActivitySpinner(14);
  m_spinner->setAccessibleName(QStringLiteral("Suche läuft"));
  kopf->addWidget(m_spinner);
  m_kopf = designText(QString(), TextStyle::callout, AppTheme::Colors::secondary());
  m_kopf->setLineLimit(0);
  kopf->addWidget(m_kopf, 1);
  spalte->addLayout(kopf);

  auto *rahmen = new ListenRahmen;
  rahmen->setFixedHeight(170);
  auto *rahmenLayout = new QVBoxLayout(rahmen);
  // Leaves one pixel free on each side, so that the scroll area does not cover the line drawn by
  // the frame.
  rahmenLayout->setContentsMargins(1, 1, 1, 1);
  auto *scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->setAccessibleName(QStringLiteral("Gefundene Beacons"));
  scroll->viewport()->setAutoFillBackground(false);
  m_zeilen = new QWidget;
  m_zeilen->setAutoFillBackground(false);
  m_zeilenLayout = columnLayout(m_zeilen, 0);
  // The stretch pushes the rows to the top. aktualisieren relies on it being the last item and
  // inserts in front of it.
  m_zeilenLayout->addStretch(1);
  scroll->setWidget(m_zeilen);
  rahmenLayout->addWidget(scroll);
  spalte->addWidget(rahmen);

  connect(&m_scanner, &MacBeaconScanner::beaconsChanged, this, &NaheBeaconListe::aktualisieren);
  connect(&m_scanner, &MacBeaconScanner::statusTextChanged, this, &NaheBeaconListe::aktualisieren);
  connect(&m_scanner, &MacBeaconScanner::isScanningChanged, this, &NaheBeaconListe::aktualisieren);
  // The scanner may already hold beacons, and no signal would report those to a list created
  // later.
  aktualisieren();
}

// The text is compared with DetectedBeacon::id(). An empty value equals no id and so removes the
// mark.
void NaheBeaconListe::setGewaehlt(std::optional<QString> identitaet) {
  m_gewaehlt = std::move(identitaet);
  aktualisieren();
}

// A status text from the scanner takes precedence, even while beacons are listed.
QString NaheBeaconListe::kopfText() const {
  if (m_scanner.statusText()) return *m_scanner.statusText();
  if (m_scanner.beacons().isEmpty())
    return QStringLiteral(
        "Suche Beacons in der Nähe … Beacon einschalten und nah an den Computer halten.");
  return QStringLiteral("Gefundene Beacons – zum Übernehmen anklicken");
}

std::optional<VerwalteterBeacon>
NaheBeaconListe::vorhandenerBeacon(const QList<VerwalteterBeacon> &alle,
                                   const DetectedBeacon &beacon) {
  for (const VerwalteterBeacon &v : alle)
    if (v.uuid.toUpper() == beacon.uuid.toUpper() && v.major == beacon.major &&
        v.minor == beacon.minor)
      return v;
  return std::nullopt;
}

QList<DetectedBeacon> NaheBeaconListe::sortiert(QList<DetectedBeacon> beacons) {
  // dBm values are negative, so the greater number is the stronger signal: -60 comes before -80.
  // Without a stable sort, rows of equal strength could change places from one rebuild to the
  // next.
  std::stable_sort(
      beacons.begin(), beacons.end(),
      [](const DetectedBeacon &a, const DetectedBeacon &b) { return a.rssi > b.rssi; });
  return beacons;
}

void NaheBeaconListe::aktualisieren() {
  m_spinner->setVisible(m_scanner.isScanning());
  m_kopf->setText(kopfText());
  m_kopf->setAccessibleName(kopfText());

  // Removes from the front until one item is left, the stretch.
  while (m_zeilenLayout->count() > 1) {
    QLayoutItem *item = m_zeilenLayout->takeAt(0);
    // A rebuild can start inside a row's own click, when the callback calls setGewaehlt. Deleting
    // the row at once would destroy a button that is still handling its event.
    if (item->widget()) item->widget()->deleteLater();
    // takeAt hands the item over to the caller. Deleting it does not delete the widget it stood
    // for.
    delete item;
  }
  // Each beacon takes two places, the row and the line below it: the first gets 0 and 1, the
  // second 2 and 3.
  int index = 0;
  for (const DetectedBeacon &beacon : sortiert(m_scanner.beacons())) {
    const auto vorhanden = vorhandenerBeacon(m_vorhandene, beacon);
    auto *zeile = new NaheBeaconZeile(beacon, m_gewaehlt == beacon.id(),
                                      vorhanden ? std::optional<QString>(vorhanden->bezeichnung)
                                                : std::nullopt);
    // The beacon is captured by value, because the sorted list it comes from ends with this loop.
    connect(zeile, &QAbstractButton::clicked, this, [this, beacon] {
      if (m_uebernehmen) m_uebernehmen(beacon);
    });
    m_zeilenLayout->insertWidget(index++, zeile);
    auto *linie = new QFrame;
    linie->setFrameShape(QFrame::HLine);
    linie->setFixedHeight(1);
    setPaletteColor(linie, QPalette::WindowText, AppTheme::Colors::divider().color());
    m_zeilenLayout->insertWidget(index++, linie);
  }
}
