/*
 * Shows the account's beacons as a table card and carries out the actions on them. aufbauen()
 * builds the whole card anew from the member state, so a change becomes visible by setting that
 * state and calling it, as laden() does. Release, activation and deletion go through aendern(),
 * which on success runs aktualisieren(): first the reload, then the owner's callback. The add,
 * edit and assign dialogs get a callback that runs aktualisieren() as well. Failed requests of the
 * card itself end in fehler(), which raises the alert. Coroutines that touch the card after a wait
 * hold a QPointer to it, because it can be destroyed meanwhile.
 */
#include "tools/beaconmonitor/beaconverwaltungkarte.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/knowncount.h"
#include "designkit/macpage.h"
#include "designkit/painting.h"
#include "designkit/symbols.h"
#include "tools/beaconmonitor/aktionsmeldung.h"
#include "tools/beaconmonitor/beaconbearbeitendialog.h"
#include "tools/beaconmonitor/beaconzuordnendialog.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/seitenteile.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

namespace {

// Used twice: as the header of the table card and, by index, for the cell widths in zeile(). A
// column that is moved or inserted here must be moved there too, or cells and headings no longer
// match. The four fixed widths add up to 880; the first column has none of its own.
const QList<MacSpalte> kSpalten{{QStringLiteral("Bezeichnung"), std::nullopt},
                                {QStringLiteral("UUID · Major · Minor"), 330},
                                {QStringLiteral("Zugeordnet"), 200},
                                {QStringLiteral("Status"), 100},
                                {QStringLiteral("Aktionen"), 250}};

// A small bordered row action: smaller type and padding than the kit's buttons, so that all
// four actions of a row fit their 250-point column.
class KleinerKnopf : public QPushButton {
public:
  KleinerKnopf(const QString &titel, DesignAction aktion) : QPushButton(titel) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Keeps the Return key from triggering a row action when the card sits inside a dialog.
    setAutoDefault(false);
    // An empty action is allowed; the click then does nothing.
    connect(this, &QPushButton::clicked, this, [aktion = std::move(aktion)] {
      if (aktion) aktion();
    });
  }
  QSize sizeHint() const override {
    // Padding on both sides plus the text, rounded up so that the last letter is not cut: a text
    // 50.3 wide gives 12 + 50.3 = 62.3, hence 63. It must measure with the same font that
    // paintEvent() draws with, which is why both call schrift().
    const double breite = 2 * kInnen + QFontMetricsF(schrift()).horizontalAdvance(text());
    return QSize(static_cast<int>(std::ceil(breite)), 22);
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter maler(this);
    maler.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) maler.setOpacity(0.45);
    // Inset by half a unit so that the border of width 1, centred on the path, stays inside the
    // widget instead of being clipped at its edge.
    const QPainterPath form =
        DesignPaint::roundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6);
    maler.fillPath(form, AppTheme::Colors::elevatedBackground().color());
    if (isDown() || underMouse()) maler.fillPath(form, AppTheme::Colors::subtleFill().color());
    DesignPaint::strokeCentered(maler, form, AppTheme::Colors::borderStrong().color(), 1);
    // The base class's painting is not called, so the focus ring has to be drawn here or keyboard
    // users would not see where they are.
    if (hasFocus())
      DesignPaint::strokeCentered(
          maler, form, DesignPaint::withOpacity(AppTheme::Colors::accent().color(), 0.5), 2);
    maler.setFont(schrift());
    maler.setPen(AppTheme::Colors::textPrimary().color());
    maler.drawText(rect(), Qt::AlignCenter, text());
  }

private:
  static constexpr double kInnen = 6;
  static QFont schrift() { return AppTheme::systemFont(11); }
};

// The short title repeats from row to row; the accessible name carries the beacon, as in
// "Zuordnung von „Kran“ lösen", so that a screen reader can tell the buttons apart.
QPushButton *kleinerKnopf(const QString &titel, const QString &name, DesignAction aktion) {
  auto *knopf = new KleinerKnopf(titel, std::move(aktion));
  knopf->setAccessibleName(name);
  return knopf;
}

} // namespace

BeaconVerwaltungKarte::BeaconVerwaltungKarte(ToolsAnmeldung &anmeldung,
                                             std::function<void()> onGeaendert,
                                             MacBeaconScanner::SourceFactory scannerQuelle,
                                             QWidget *parent)
    : QWidget(parent), m_anmeldung(anmeldung), m_onGeaendert(std::move(onGeaendert)),
      m_scannerQuelle(std::move(scannerQuelle)) {
  m_layout = new QVBoxLayout(this);
  m_layout->setContentsMargins(0, 0, 0, 0);
  // Needs m_layout. No list has been requested yet and m_laedt starts as true, so this first build
  // shows the spinner.
  aufbauen();
}

void BeaconVerwaltungKarte::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Loads on the first show only; exchange returns the old value and sets the flag in one step.
  // Later shows keep the list that is there.
  if (std::exchange(m_gezeigt, true)) return;
  laden();
}

// Builds a complete new card from m_ladeFehler, m_beacons, m_laedt and m_geladen and puts it in
// the place of the old one. Pointers to widgets inside the card therefore do not survive a call.
void BeaconVerwaltungKarte::aufbauen() {
  auto *filter = new QWidget;
  auto *filterSpalte = columnLayout(filter, 0);
  auto *filterZeile = new QHBoxLayout;
  filterZeile->setContentsMargins(16, 8, 16, 8);
  auto *erklaerung = new DesignText(
      QStringLiteral("Beacons dieses Kontos für Werkzeuge und Koffer. „Beacon hinzufügen“ sucht "
                     "Beacons in der Nähe des Computers."),
      AppTheme::textStyle(TextStyle::caption), AppTheme::Colors::secondary());
  erklaerung->setLineLimit(0);
  filterZeile->addWidget(erklaerung, 1);
  // The lambda calls through this-> because the local variable has the same name as the method and
  // would hide it.
  auto *hinzufuegen =
      new TelmokarButton(QStringLiteral("Beacon hinzufügen"), QStringLiteral("plus"),
                         TelmokarButton::Kind::primary, [this] { this->hinzufuegen(); });
  hinzufuegen->setObjectName(QStringLiteral("beacon-hinzufuegen"));
  hinzufuegen->setAccessibleName(QStringLiteral("Beacon hinzufügen"));
  hinzufuegen->setAutoDefault(false);
  filterZeile->addWidget(hinzufuegen);
  filterSpalte->addLayout(filterZeile);
  filterSpalte->addWidget(trennlinie(0));

  auto *zeilen = new QWidget;
  auto *zeilenSpalte = columnLayout(zeilen, 0);
  if (m_ladeFehler) {
    // No list has come: the card says why, never that there are no beacons.
    auto *fehler = ladeFehlerZustand(
        QStringLiteral("Beacons nicht verfügbar"), *m_ladeFehler,
        [self = QPointer<BeaconVerwaltungKarte>(this)] {
          if (self) self->laden();
        },
        120);
    fehler->setObjectName(QStringLiteral("beaconLadeFehler"));
    zeilenSpalte->addWidget(fehler);
  } else if (m_beacons.isEmpty()) {
    QWidget *platzhalter = nullptr;
    // Tells "not yet answered" from "answered and empty". laden() clears m_laedt once its first
    // answer is in and does not set it again, so a later reload shows no spinner.
    if (m_laedt) {
      platzhalter = new ActivitySpinner(16);
      platzhalter->setAccessibleName(QStringLiteral("Beacons werden geladen"));
    } else {
      auto *leer =
          new DesignText(QStringLiteral("Noch keine Beacons erfasst."),
                         AppTheme::textStyle(TextStyle::body), AppTheme::Colors::secondary());
      leer->setAlignment(Qt::AlignCenter);
      leer->setAccessibleName(leer->text());
      platzhalter = leer;
    }
    auto *rahmen = new QWidget;
    rahmen->setMinimumHeight(60);
    auto *mitte = new QHBoxLayout(rahmen);
    mitte->addWidget(platzhalter, 0, Qt::AlignCenter);
    zeilenSpalte->addWidget(rahmen);
  }
  // Adds nothing in the error case, since m_ladeFehler is set only while no list has arrived. The
  // last row gets no separator: with three beacons that is i == 2.
  for (qsizetype i = 0; i < m_beacons.size(); ++i)
    zeilenSpalte->addWidget(zeile(m_beacons.at(i), i == m_beacons.size() - 1));

  // Passes m_geladen along so that an empty list before the first answer is not counted as a known
  // zero.
  const QString anzahl = countText(knownCount(m_geladen, m_beacons.size()));
  auto *karte = new MacTabellenKarte(QStringLiteral("Beacons verwalten"), anzahl, kSpalten, false,
                                     filter, zeilen);
  karte->setAccessibleName(QStringLiteral("Beacons verwalten, ") + anzahl);
  if (m_karte) {
    m_layout->replaceWidget(m_karte, karte);
    // Deferred deletion: the rebuild may have been set off by a button inside the old card, whose
    // click handler must be able to finish first.
    m_karte->deleteLater();
  } else {
    m_layout->addWidget(karte);
  }
  m_karte = karte;
}

QWidget *BeaconVerwaltungKarte::zeile(const VerwalteterBeacon &beacon, bool letzte) {
  auto *rahmen = new QWidget;
  auto *spalte = columnLayout(rahmen, 0);
  auto *inhalt = new QWidget;
  auto *row = rowLayout(inhalt, 0, {16, 9, 16, 9});

  auto *name =
      new DesignText(beacon.bezeichnung, AppTheme::textStyle(TextStyle::body, QFont::DemiBold),
                     AppTheme::Colors::textPrimary());
  spaltenBreite(row, name, kSpalten.at(0).breite);
  // Reads like "<uuid> · 1 · 7". The tooltip repeats it in full in case the column is too narrow.
  const QString kennung =
      QStringList{beacon.uuid, QString::number(beacon.major), QString::number(beacon.minor)}.join(
          QStringLiteral(" · "));
  auto *id = new DesignText(kennung, AppTheme::textStyle(TextStyle::caption),
                            AppTheme::Colors::secondary());
  id->setToolTip(kennung);
  spaltenBreite(row, id, kSpalten.at(1).breite);

  QString zugeordnet;
  if (beacon.zuordnung) {
    // An assignment may come without a name; the dash then stands in for it, while the row still
    // counts as assigned and offers "Lösen".
    zugeordnet = beacon.zuordnung->name.value_or(QStringLiteral("–"));
    auto *ziel = new QWidget;
    auto *zielZeile = rowLayout(ziel, 5);
    // Only the kind "koffer" gets the case symbol; all other kinds share the tool symbol.
    auto *symbol = Symbols::label(beacon.zuordnung->art == QLatin1String("koffer")
                                      ? QStringLiteral("case")
                                      : QStringLiteral("wrench.and.screwdriver"),
                                  AppTheme::Colors::textPrimary().color(), 14);
    zielZeile->addWidget(symbol);
    zielZeile->addWidget(new DesignText(zugeordnet, AppTheme::textStyle(TextStyle::callout),
                                        AppTheme::Colors::textPrimary()),
                         1);
    spaltenBreite(row, ziel, kSpalten.at(2).breite);
  } else {
    zugeordnet = QStringLiteral("nicht zugeordnet");
    spaltenBreite(row,
                  new DesignText(zugeordnet, AppTheme::textStyle(TextStyle::callout),
                                 AppTheme::Colors::secondary()),
                  kSpalten.at(2).breite);
  }
  const QString statusText = beacon.aktiv ? QStringLiteral("Aktiv") : QStringLiteral("Deaktiviert");
  spaltenBreite(row,
                new MacStatus(statusText, beacon.aktiv ? AppTheme::Colors::green()
                                                       : AppTheme::Colors::secondary()),
                kSpalten.at(3).breite);

  auto *aktionen = new QWidget;
  auto *aktionsZeile = rowLayout(aktionen, 6);
  const QString wer = QStringLiteral(" „") + beacon.bezeichnung + QStringLiteral("“");
  // The row actions capture the beacon by value. The parameter refers to an element of m_beacons,
  // which laden() replaces, so a captured reference could dangle by the time of the click.
  aktionsZeile->addWidget(kleinerKnopf(
      QStringLiteral("Bearbeiten"), QStringLiteral("Beacon") + wer + QStringLiteral(" bearbeiten"),
      [this, beacon] { bearbeiten(beacon); }));
  // Release and assign exclude each other, so a row has one of the two buttons.
  if (beacon.zuordnung)
    aktionsZeile->addWidget(kleinerKnopf(
        QStringLiteral("Lösen"), QStringLiteral("Zuordnung von") + wer + QStringLiteral(" lösen"),
        [this, beacon] { zuordnungLoesen(beacon); }));
  else
    aktionsZeile->addWidget(kleinerKnopf(
        QStringLiteral("Zuordnen"), QStringLiteral("Beacon") + wer + QStringLiteral(" zuordnen"),
        [this, beacon] { zuordnen(beacon); }));
  const QString umschalten =
      beacon.aktiv ? QStringLiteral("Deaktivieren") : QStringLiteral("Aktivieren");
  aktionsZeile->addWidget(kleinerKnopf(
      umschalten, QStringLiteral("Beacon") + wer + QLatin1Char(' ') + umschalten.toLower(),
      [this, beacon] { aktivUmschalten(beacon); }));
  // Stays enabled for assigned beacons too. The tooltip names the condition, and a refused request
  // comes back through aendern() as an alert.
  auto *loeschen = new QToolButton;
  loeschen->setIcon(Symbols::icon(QStringLiteral("trash"), AppTheme::Colors::red().color(), 14));
  loeschen->setAutoRaise(true);
  loeschen->setFixedSize(20, 22);
  loeschen->setAccessibleName(QStringLiteral("Beacon löschen"));
  loeschen->setAccessibleDescription(
      QStringLiteral("Beacon") + wer +
      QStringLiteral(" löschen (nur ohne Zuordnung und ohne Sichtungen)"));
  loeschen->setToolTip(QStringLiteral("Beacon löschen (nur ohne Zuordnung und ohne Sichtungen)"));
  connect(loeschen, &QToolButton::clicked, this, [this, beacon] { loeschenFragen(beacon); });
  aktionsZeile->addWidget(loeschen);
  aktionsZeile->addStretch(1);
  spaltenBreite(row, aktionen, kSpalten.at(4).breite);

  // Sums up the row for screen readers in column order, for example "Kran, <uuid> · 1 · 7, nicht
  // zugeordnet, Aktiv".
  inhalt->setAccessibleName(
      QStringList{beacon.bezeichnung, kennung, zugeordnet, statusText}.join(QStringLiteral(", ")));
  spalte->addWidget(inhalt);
  if (!letzte) spalte->addWidget(trennlinie(16));
  return rahmen;
}

std::optional<QString> BeaconVerwaltungKarte::fehler(const ToolsAPIFehler &fehler) {
  const auto text = verwaltungsFehler(m_anmeldung, fehler);
  // No text means there is nothing to show here: no alert opens, and laden() leaves m_ladeFehler
  // as it is.
  if (!text) return std::nullopt;
  m_meldung = text;
  if (m_meldungsFenster) m_meldungsFenster->close();
  m_meldungsFenster = aktionNichtMoeglich(this, *text);
  QPointer<QMessageBox> dieses = m_meldungsFenster;
  connect(m_meldungsFenster, &QDialog::finished, this, [this, dieses] {
    if (m_meldungsFenster == dieses) m_meldung.reset();
  });
  return text;
}

QCoro::Task<> BeaconVerwaltungKarte::laden() {
  QPointer<BeaconVerwaltungKarte> self(this);
  const ToolsAPI api = m_anmeldung.api(toolsToken());
  auto aufgabe = api.beaconVerwaltung();
  const auto ergebnis = co_await std::move(aufgabe);
  // The card may have been destroyed during the wait. The check must come before the first access
  // to a member; self itself lives in the coroutine's frame.
  if (!self) co_return;
  if (ergebnis) {
    // Replaces the list as a whole, which ends the life of references into the old one. Resetting
    // m_ladeFehler lets a successful retry lead from the error view to the table.
    m_beacons = *ergebnis;
    m_geladen = true;
    m_ladeFehler.reset();
  } else {
    // A later failure keeps the list that came; without one, the card names the failure.
    if (const auto text = fehler(ergebnis.error()); text && !m_geladen) m_ladeFehler = text;
  }
  // Must precede aufbauen(), or an empty list would go on showing the spinner. geladen() follows
  // the rebuild, so receivers find the new rows, and it is emitted after a failure as well.
  m_laedt = false;
  aufbauen();
  Q_EMIT geladen();
}

QCoro::Task<> BeaconVerwaltungKarte::aktualisieren() {
  QPointer<BeaconVerwaltungKarte> self(this);
  auto aufgabe = laden();
  co_await std::move(aufgabe);
  if (!self) co_return;
  // Also runs when the reload failed, because the change that led here has already been made and
  // the owner's own data may be out of date.
  if (m_onGeaendert) m_onGeaendert();
}

// The common path of the changing requests: anfrage receives the API and returns the task to wait
// for. It is taken by value so that the callable and its captures stay in this frame during the
// wait.
template <typename Anfrage> QCoro::Task<> BeaconVerwaltungKarte::aendern(Anfrage anfrage) {
  QPointer<BeaconVerwaltungKarte> self(this);
  const ToolsAPI api = m_anmeldung.api(toolsToken());
  auto aufgabe = anfrage(api);
  const auto ergebnis = co_await std::move(aufgabe);
  if (!self) co_return;
  if (ergebnis) {
    // Waits for the reload and the owner's callback, so that aktionBeendet() marks the end of the
    // whole action and not just of the request.
    auto neuLaden = aktualisieren();
    co_await std::move(neuLaden);
  } else {
    fehler(ergebnis.error());
  }
  // Checked again because the reload is a second wait, during which the card can go away too. The
  // signal is sent after success and failure alike.
  if (self) Q_EMIT aktionBeendet();
}

QCoro::Task<> BeaconVerwaltungKarte::zuordnungLoesen(VerwalteterBeacon beacon) {
  // Both target arguments stay empty, which turns the assigning request into a release.
  const auto aktion = [id = beacon.id](const ToolsAPI &api) {
    return api.beaconZuordnen(id, std::nullopt, std::nullopt);
  };
  auto aufgabe = aendern(aktion);
  co_await std::move(aufgabe);
}

QCoro::Task<> BeaconVerwaltungKarte::aktivUmschalten(VerwalteterBeacon beacon) {
  // Sends the wanted state, not a toggle: for an active beacon aktiv is false. A second click
  // before the reload works on the same copy and sends false again, rather than switching the
  // beacon back on.
  const auto aktion = [id = beacon.id, aktiv = !beacon.aktiv](const ToolsAPI &api) {
    return api.beaconAktivSetzen(id, aktiv);
  };
  auto aufgabe = aendern(aktion);
  co_await std::move(aufgabe);
}

// Sends the request without asking; the confirmation lies in loeschenFragen(), which user actions
// should go through.
QCoro::Task<> BeaconVerwaltungKarte::endgueltigLoeschen(VerwalteterBeacon beacon) {
  const auto aktion = [id = beacon.id](const ToolsAPI &api) { return api.beaconLoeschen(id); };
  auto aufgabe = aendern(aktion);
  co_await std::move(aufgabe);
}

void BeaconVerwaltungKarte::hinzufuegen() {
  // Adding and editing share m_bearbeiten, so opening one closes the other and at most one of them
  // stays open.
  if (m_bearbeiten) m_bearbeiten->close();
  QPointer<BeaconVerwaltungKarte> self(this);
  // No beacon is passed, which sets this call apart from bearbeiten(). The scanner source is
  // handed over without a move, since the card needs it again for the next dialog.
  m_bearbeiten = new BeaconBearbeitenDialog(
      m_anmeldung, std::nullopt, m_beacons,
      [self] {
        if (self) self->aktualisieren();
      },
      m_scannerQuelle, this);
  m_bearbeiten->setAttribute(Qt::WA_DeleteOnClose);
  m_bearbeiten->open();
}

void BeaconVerwaltungKarte::bearbeiten(const VerwalteterBeacon &beacon) {
  if (m_bearbeiten) m_bearbeiten->close();
  QPointer<BeaconVerwaltungKarte> self(this);
  m_bearbeiten = new BeaconBearbeitenDialog(
      m_anmeldung, beacon, m_beacons,
      [self] {
        // The returned task is dropped; a QCoro task starts at once and runs on without its
        // handle. The QPointer guards against a callback that comes after the card is gone.
        if (self) self->aktualisieren();
      },
      m_scannerQuelle, this);
  m_bearbeiten->setAttribute(Qt::WA_DeleteOnClose);
  m_bearbeiten->open();
}

void BeaconVerwaltungKarte::zuordnen(const VerwalteterBeacon &beacon) {
  if (m_zuordnen) m_zuordnen->close();
  QPointer<BeaconVerwaltungKarte> self(this);
  m_zuordnen = new BeaconZuordnenDialog(
      m_anmeldung, beacon,
      [self] {
        if (self) self->aktualisieren();
      },
      this);
  // The dialog deletes itself on closing, and the QPointer member then turns null, so the check at
  // the top of this method does not meet a dead dialog.
  m_zuordnen->setAttribute(Qt::WA_DeleteOnClose);
  m_zuordnen->open();
}

// Opens the question without blocking and returns at once; the answer arrives through the click on
// the delete button. The beacon is copied into that handler because the list can be reloaded while
// the question is open.
void BeaconVerwaltungKarte::loeschenFragen(const VerwalteterBeacon &beacon) {
  if (m_loeschenFrage) m_loeschenFrage->close();
  const QString titel =
      QStringLiteral("Beacon „") + beacon.bezeichnung + QStringLiteral("“ löschen?");
  auto *frage = new QMessageBox(QMessageBox::Warning, titel, titel, QMessageBox::NoButton, this);
  frage->setInformativeText(QStringLiteral(
      "Gelöscht werden kann nur ein Beacon ohne Zuordnung und ohne Sichtungen. Andernfalls bitte "
      "deaktivieren – die Historie bleibt dann erhalten."));
  frage->setAttribute(Qt::WA_DeleteOnClose);
  frage->setWindowModality(Qt::WindowModal);
  QPushButton *loeschen =
      frage->addButton(QStringLiteral("Endgültig löschen"), QMessageBox::DestructiveRole);
  QPushButton *abbrechen = frage->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
  // Escape and Return both lead to cancelling, so deletion takes a deliberate choice of the other
  // button.
  frage->setEscapeButton(abbrechen);
  frage->setDefaultButton(abbrechen);
  connect(loeschen, &QPushButton::clicked, this, [this, beacon] { endgueltigLoeschen(beacon); });
  m_loeschenFrage = frage;
  frage->open();
}
