/*
 * Shows the monitoring state of beacons as one scrolling page: a summary in the header, a
 * management card for users with the right, and a content widget with missing cases, messages and
 * the beacon table. laden fetches the data and records it in m_daten and m_zustand; inhaltAufbauen
 * then turns those, together with the search text, the filter and the user's rights, into a newly
 * built content widget. Rows are not updated in place, so a change of these inputs has to end in
 * inhaltAufbauen. Acknowledging a message goes through a dialog, a request and a fresh laden.
 */
#include "tools/beaconmonitor/beaconueberwachungliste.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/macpage.h"
#include "designkit/symbols.h"
#include "tools/beaconmonitor/aktionsmeldung.h"
#include "tools/beaconmonitor/beaconverwaltungkarte.h"
#include "tools/beaconmonitor/quittungdialog.h"
#include "tools/beaconmonitor/ueberwachungsauswahl.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/seitenteile.h"
#include "tools/model/serverdatum.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollArea>
#include <QVBoxLayout>
#include <utility>

namespace {

// The order here is the order in which beaconTabelle adds its cells, and the same widths go to the
// table card and the rows, so both must change together. The first column has no fixed width; the
// other four take 230 + 190 + 80 + 210 = 710.
const QList<MacSpalte> kSpalten{{QStringLiteral("Beacon"), std::nullopt},
                                {QStringLiteral("Zugeordnet"), 230},
                                {QStringLiteral("Letzte Sichtung"), 190},
                                {QStringLiteral("Signal"), 80},
                                {QStringLiteral("Status"), 210}};

DesignText *text(const QString &inhalt, TextStyle stil, ThemeColor farbe,
                 QFont::Weight gewicht = QFont::Normal, int zeilen = 1) {
  auto *t = new DesignText(inhalt, AppTheme::textStyle(stil, gewicht), std::move(farbe));
  t->setLineLimit(zeilen);
  t->setAccessibleName(inhalt);
  return t;
}

QLabel *symbol(const QString &name, const QColor &farbe, int groesse = 16) {
  auto *label = Symbols::label(name, farbe, groesse);
  label->setFixedWidth(20);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  return label;
}

QString nummer(const std::optional<qint64> &wert) {
  return wert ? QString::number(*wert) : QStringLiteral("–");
}

ThemeColor statusFarbe(BeaconStatus status) {
  switch (status) {
  case BeaconStatus::aktuell:
    return AppTheme::Colors::green();
  case BeaconStatus::veraltet:
    return AppTheme::Colors::orange();
  case BeaconStatus::nichtGesehen:
  case BeaconStatus::nie:
    return AppTheme::Colors::red();
  case BeaconStatus::nichtZugeordnet:
    return AppTheme::Colors::secondary();
  }
  return AppTheme::Colors::secondary();
}

} // namespace

BeaconUeberwachungListe::BeaconUeberwachungListe(ToolsAnmeldung &anmeldung,
                                                 MacBeaconScanner::SourceFactory scannerQuelle,
                                                 QWidget *parent)
    : QWidget(parent), m_anmeldung(anmeldung), m_scannerQuelle(std::move(scannerQuelle)) {
  setAccessibleName(QStringLiteral("Beacon-Überwachung"));
  auto *seite = columnLayout(this, 0);
  m_zusammenfassung = new QLabel;
  m_zusammenfassung->setTextFormat(Qt::RichText);
  m_zusammenfassung->setFont(AppTheme::textStyle(TextStyle::callout));
  auto *kopf = new MacSeitenkopf(
      QStringLiteral("Beacon-Überwachung"), m_zusammenfassung,
      FleetSearchTextBinding{[this] { return m_suche; }, [this](const QString &s) { setSuche(s); }},
      QStringLiteral("Beacon, Werkzeug, Koffer"), [this] { laden(); });
  // The search field is named by its prompt, as on the other list pages.
  if (kopf->searchEdit())
    kopf->searchEdit()->setAccessibleName(QStringLiteral("Beacon, Werkzeug, Koffer"));
  seite->addWidget(kopf);

  auto *scroll = new QScrollArea;
  listenRollbereich(scroll, QStringLiteral("Beacon-Überwachung"));
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto *spalte = new QWidget;
  spalte->setAutoFillBackground(false);
  m_spalte = columnLayout(spalte, 16, {24, 24, 24, 24});
  // The stretch stays last: card and content are inserted before it and so keep to the top when
  // they are shorter than the page.
  m_spalte->addStretch(1);
  scroll->setWidget(spalte);
  seite->addWidget(scroll, 1);

  // Rights are read again whenever the session changes.
  connect(&m_anmeldung, &ToolsAnmeldung::zustandChanged, this, [this] {
    karteAnpassen();
    // The content is rebuilt along with the card because the acknowledge buttons in its message
    // rows depend on darfVerwalten too.
    inhaltAufbauen();
  });
  karteAnpassen();
  inhaltAufbauen();
  kopfAktualisieren();
}

// Requires a signed-in session, an account and the right to manage tools, tested in that order so
// that konto is not read while empty.
bool BeaconUeberwachungListe::darfVerwalten() const {
  const auto &z = m_anmeldung.zustand();
  return z.art == ToolsAnmeldung::Zustand::Art::angemeldet && z.konto &&
         z.konto->rechte.werkzeugeVerwalten;
}

void BeaconUeberwachungListe::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (std::exchange(m_gezeigt, true)) return;
  laden();
}

// The search field lives in the header, outside the content that is replaced, so typing goes on
// undisturbed by the rebuild. An unchanged text is ignored to spare the work.
void BeaconUeberwachungListe::setSuche(const QString &suche) {
  if (suche == m_suche) return;
  m_suche = suche;
  inhaltAufbauen();
}

void BeaconUeberwachungListe::setNurAuffaellige(bool nurAuffaellige) {
  m_nurAuffaellige = nurAuffaellige;
  inhaltAufbauen();
}

QString BeaconUeberwachungListe::zusammenfassungText() const {
  return zusammenfassung().klartext();
}

KopfZusammenfassung BeaconUeberwachungListe::zusammenfassung() const {
  // Until an answer arrived (or when it failed) the counts are unknown: "–", never 0.
  const auto z = UeberwachungsAuswahl::zaehler(m_daten);
  // Without data each count becomes nullopt, while a loaded list without open messages gives a
  // true 0. The counters alone are plain numbers and could not tell the two apart.
  const auto anzahl = [this](int n) { return m_daten ? std::optional<qint64>(n) : std::nullopt; };
  KopfZusammenfassung zeile;
  zeile.text(KopfZusammenfassung::zahlText(anzahl(z.alle)) + QStringLiteral(" Beacons · "))
      .zahl(anzahl(z.aktuell), AppTheme::Colors::green().color())
      .text(QStringLiteral(" aktuell · "))
      .zahl(anzahl(z.nichtGesehen), AppTheme::Colors::red().color())
      .text(QStringLiteral(" nicht gesehen · "))
      .zahl(anzahl(z.offen), AppTheme::Colors::orange().color())
      .text(QStringLiteral(" offene Meldungen"));
  return zeile;
}

void BeaconUeberwachungListe::kopfAktualisieren() {
  zusammenfassung().anzeigen(m_zusammenfassung);
}

void BeaconUeberwachungListe::karteAnpassen() {
  // Compares the right with the card's existence and acts only on a difference, so repeated state
  // changes neither add a second card nor replace an existing one along with whatever it is
  // showing.
  if (darfVerwalten() && !m_karte) {
    // A save may report back after the page has gone, so the callback captures a QPointer and not
    // this.
    QPointer<BeaconUeberwachungListe> self(this);
    m_karte = new BeaconVerwaltungKarte(
        m_anmeldung,
        [self] {
          if (self) self->laden();
        },
        m_scannerQuelle);
    m_spalte->insertWidget(0, m_karte);
  } else if (!darfVerwalten() && m_karte) {
    // The right can be lost while code of the card is still running, so the card is deleted later
    // from the event loop. m_karte is cleared at once so that a new card can be created when the
    // right returns.
    m_karte->deleteLater();
    m_karte = nullptr;
  }
}

// Picks one of three views: data, error or loading. Data is asked first, so once an answer has
// arrived, a later reload or failure leaves the last known list on screen.
void BeaconUeberwachungListe::inhaltAufbauen() {
  kopfAktualisieren();
  QWidget *neu = nullptr;
  if (m_daten) {
    neu = new QWidget;
    auto *abschnitte = columnLayout(neu, 16);
    if (!m_daten->vermissteKoffer.isEmpty()) abschnitte->addWidget(vermissteKoffer());
    abschnitte->addWidget(meldungen());
    abschnitte->addWidget(beaconTabelle());
    abschnitte->addWidget(text(
        QStringLiteral("Ohne Beacon: %1 Werkzeug(e), %2 Koffer. Sichtungen stammen aus „In der "
                       "Nähe“ der Tools-iPhone-App (höchstens alle 2 Minuten je Beacon) und – mit "
                       "Dovid – aus der Dovid-App.")
            .arg(m_daten->ohneBeacon.werkzeuge)
            .arg(m_daten->ohneBeacon.koffer),
        TextStyle::caption, AppTheme::Colors::secondary(), QFont::Normal, 0));
  } else if (m_zustand.art == Zustand::Art::fehler) {
    neu = new TelmokarEmptyState(QStringLiteral("Überwachung nicht verfügbar"), m_zustand.text,
                                 QStringLiteral("exclamationmark.triangle"),
                                 QStringLiteral("Erneut laden"), QStringLiteral("arrow.clockwise"),
                                 [this] { laden(); });
    neu->setMinimumHeight(300);
  } else {
    neu = new QWidget;
    neu->setMinimumHeight(300);
    auto *mitte = new QVBoxLayout(neu);
    mitte->addStretch(1);
    auto *spinner = new ActivitySpinner(20);
    mitte->addWidget(spinner, 0, Qt::AlignHCenter);
    auto *hinweis = text(QStringLiteral("Beacons werden geladen …"), TextStyle::callout,
                         AppTheme::Colors::secondary());
    hinweis->setAlignment(Qt::AlignCenter);
    mitte->addWidget(hinweis);
    mitte->addStretch(1);
  }
  if (m_inhalt) {
    m_spalte->replaceWidget(m_inhalt, neu);
    // The rebuild may have been started by a chip or button inside the old content, whose click
    // handler is still running. Deleting the content right here would destroy the sender, so it is
    // hidden now and deleted later.
    m_inhalt->hide();
    m_inhalt->deleteLater();
  } else {
    // Only the first build inserts; later ones take the old widget's place. Index 1 puts the
    // content below an existing card, 0 puts it at the top.
    m_spalte->insertWidget(m_karte ? 1 : 0, neu);
  }
  m_inhalt = neu;
}

QWidget *BeaconUeberwachungListe::vermissteKoffer() {
  auto *inhalt = new QWidget;
  auto *spalte = columnLayout(inhalt, 8);
  for (const VermissterKoffer &k : m_daten->vermissteKoffer) {
    auto *zeile = new QWidget;
    auto *row = rowLayout(zeile, 10);
    row->addWidget(symbol(QStringLiteral("case.fill"), AppTheme::Colors::red().color()));
    row->addWidget(
        text(k.name, TextStyle::callout, AppTheme::Colors::textPrimary(), QFont::DemiBold));
    // Vehicle and time are both optional. With vehicle F1 alone the detail is "Fahrzeug F1"; with
    // neither it is empty, and the accessible name is then the case name without a trailing comma.
    QStringList teile;
    if (k.fahrzeug) teile << QStringLiteral("Fahrzeug ") + *k.fahrzeug;
    if (k.fehltSeit) teile << QStringLiteral("fehlt seit ") + zeitpunktAnzeige(k.fehltSeit);
    const QString detail = teile.join(QStringLiteral(" · "));
    row->addWidget(text(detail, TextStyle::callout, AppTheme::Colors::secondary()), 1);
    zeile->setAccessibleName(detail.isEmpty() ? k.name : k.name + QStringLiteral(", ") + detail);
    spalte->addWidget(zeile);
  }
  return new MacAbschnittKarte(
      QStringLiteral("Vermisste Koffer (%1)").arg(m_daten->vermissteKoffer.size()), nullptr,
      inhalt);
}

// Needs m_daten to be set. The number on the right counts open messages only, while the rows list
// all of them, so "2 offen" can stand above five rows.
QWidget *BeaconUeberwachungListe::meldungen() {
  const int offen = int(UeberwachungsAuswahl::offeneMeldungen(m_daten).size());
  auto *rechts = text(QStringLiteral("%1 offen").arg(offen), TextStyle::caption,
                      AppTheme::Colors::secondary());
  auto *inhalt = new QWidget;
  auto *spalte = columnLayout(inhalt, 10);
  if (m_daten->meldungen.isEmpty())
    spalte->addWidget(
        text(QStringLiteral("Keine Meldungen."), TextStyle::body, AppTheme::Colors::secondary()));
  for (const BeaconMeldung &m : m_daten->meldungen)
    spalte->addWidget(meldungsZeile(m));
  return new MacAbschnittKarte(QStringLiteral("Meldungen der letzten 30 Tage"), rechts, inhalt);
}

QWidget *BeaconUeberwachungListe::meldungsZeile(const BeaconMeldung &meldung) {
  auto *zeile = new QWidget;
  auto *row = rowLayout(zeile, 10);
  const bool zurueck = meldung.istEntwarnung();
  // Colour tells whether something is still to be done, the symbol what kind of message it is. An
  // unacknowledged alarm is a red triangle, an acknowledged one a green triangle, an all-clear a
  // green check mark.
  const QColor farbe = (zurueck || meldung.quittiert) ? AppTheme::Colors::green().color()
                                                      : AppTheme::Colors::red().color();
  row->addWidget(symbol(zurueck ? QStringLiteral("checkmark.circle")
                                : QStringLiteral("exclamationmark.triangle"),
                        farbe),
                 0, Qt::AlignTop);
  auto *texte = new QVBoxLayout;
  texte->setSpacing(2);
  const QString titel = UeberwachungsAuswahl::meldungTitel(meldung);
  texte->addWidget(
      text(titel, TextStyle::callout, AppTheme::Colors::textPrimary(), QFont::DemiBold, 0));
  QStringList detail{zeitpunktAnzeige(meldung.zeit)};
  if (meldung.fahrzeug) detail << QStringLiteral("Fahrzeug ") + *meldung.fahrzeug;
  if (meldung.nachricht) detail << *meldung.nachricht;
  const QString detailText = detail.join(QStringLiteral(" · "));
  texte->addWidget(
      text(detailText, TextStyle::caption, AppTheme::Colors::secondary(), QFont::Normal, 0));
  QString quittung;
  // Name and note may be missing; the time is listed regardless. The text stays empty for an open
  // message, which keeps it out of the accessible name below.
  if (meldung.quittiert) {
    QStringList teile;
    if (meldung.quittiertVon) teile << *meldung.quittiertVon;
    teile << zeitpunktAnzeige(meldung.quittiertAm);
    if (meldung.quittungNotiz) teile << *meldung.quittungNotiz;
    quittung = QStringLiteral("Quittiert ") + teile.join(QStringLiteral(" · "));
    texte->addWidget(
        text(quittung, TextStyle::caption, AppTheme::Colors::green(), QFont::Normal, 0));
  }
  row->addLayout(texte, 1);
  // An all-clear gets no button, nor does a message already acknowledged. The callback copies the
  // message, because a reload may replace m_daten while the button or its dialog is still in use.
  if (!meldung.quittiert && !zurueck && darfVerwalten()) {
    auto *knopf = new TelmokarTextAction(QStringLiteral("Quittieren"), false,
                                         TelmokarTextAction::Tone::accent, std::nullopt,
                                         [this, meldung] { quittierenOeffnen(meldung); });
    knopf->setAccessibleName(QStringLiteral("Quittieren: ") + titel);
    knopf->setToolTip(QStringLiteral("Meldung als erledigt kennzeichnen (mit Ihrem Namen)"));
    knopf->setAccessibleDescription(knopf->toolTip());
    row->addWidget(knopf, 0, Qt::AlignTop);
  }
  QStringList vorlesen{titel, detailText};
  if (!quittung.isEmpty()) vorlesen << quittung;
  zeile->setAccessibleName(vorlesen.join(QStringLiteral(", ")));
  return zeile;
}

QWidget *BeaconUeberwachungListe::beaconTabelle() {
  // Search and filter are applied to the full list on each rebuild; m_daten stays unfiltered, so
  // its size gives the total. Three hits among twelve beacons read "3 von 12".
  const QList<UeberwachterBeacon> gezeigt =
      UeberwachungsAuswahl::gefilterteBeacons(m_daten, m_suche, m_nurAuffaellige);
  const int alle = m_daten ? int(m_daten->beacons.size()) : 0;

  auto *alleChip = new TelmokarFilterChip(QStringLiteral("Alle"), !m_nurAuffaellige,
                                          [this] { setNurAuffaellige(false); });
  auto *auffaellige = new TelmokarFilterChip(QStringLiteral("Auffällige"), m_nurAuffaellige,
                                             [this] { setNurAuffaellige(true); });
  alleChip->setObjectName(QStringLiteral("filter-alle"));
  auffaellige->setObjectName(QStringLiteral("filter-auffaellige"));
  QWidget *filter = filterChipLeiste({alleChip, auffaellige});

  auto *zeilen = new QWidget;
  zeilen->setObjectName(QStringLiteral("beacon-zeilen"));
  auto *zeilenSpalte = columnLayout(zeilen, 0);
  // An empty table has two causes with different advice: nothing is monitored at all, or search
  // and filter leave nothing over.
  if (gezeigt.isEmpty()) {
    auto *leer = text(alle == 0 ? QStringLiteral("Noch keine Werkzeug- oder Koffer-Beacons. Über "
                                                 "„Beacon hinzufügen“ oben suchen und zuordnen.")
                                : QStringLiteral("Keine Beacons in dieser Auswahl."),
                      TextStyle::body, AppTheme::Colors::secondary(), QFont::Normal, 0);
    leer->setAlignment(Qt::AlignCenter);
    leer->setMinimumHeight(80);
    zeilenSpalte->addWidget(leer);
  }
  for (qsizetype i = 0; i < gezeigt.size(); ++i) {
    const UeberwachterBeacon &b = gezeigt.at(i);
    auto *zeile = new QWidget;
    auto *row = rowLayout(zeile, 0, {16, 9, 16, 9});

    const QString nummern =
        QStringLiteral("Major %1 · Minor %2").arg(nummer(b.major), nummer(b.minor));
    spaltenBreite(row,
                  zellenStapel({text(b.name, TextStyle::body, AppTheme::Colors::textPrimary(),
                                     QFont::DemiBold),
                                text(nummern, TextStyle::caption, AppTheme::Colors::secondary())}),
                  kSpalten.at(0).breite);

    const QString ziel = b.zielName.value_or(QStringLiteral("–"));
    auto *zielZelle = new QWidget;
    auto *zielZeile = rowLayout(zielZelle, 5);
    auto *zielSymbol = Symbols::label(b.zielArt == QLatin1String("koffer")
                                          ? QStringLiteral("case")
                                          : QStringLiteral("wrench.and.screwdriver"),
                                      AppTheme::Colors::textPrimary().color(), 14);
    zielZeile->addWidget(zielSymbol);
    zielZeile->addWidget(text(ziel, TextStyle::callout, AppTheme::Colors::textPrimary()), 1);
    spaltenBreite(row, zielZelle, kSpalten.at(1).breite);

    const QString wann = zeitpunktAnzeige(b.letzteSichtung);
    QList<QWidget *> sichtung{text(wann, TextStyle::callout, AppTheme::Colors::textPrimary())};
    if (b.quelle)
      sichtung << text(b.quelleText(), TextStyle::caption, AppTheme::Colors::secondary());
    spaltenBreite(row, zellenStapel(sichtung), kSpalten.at(2).breite);

    const QString signal = b.rssi ? QStringLiteral("%1 dBm").arg(*b.rssi) : QStringLiteral("–");
    spaltenBreite(row, text(signal, TextStyle::callout, AppTheme::Colors::textPrimary()),
                  kSpalten.at(3).breite);
    const QString status = UeberwachungsAuswahl::statusText(b.status);
    spaltenBreite(row, new MacStatus(status, statusFarbe(b.status)), kSpalten.at(4).breite);

    QStringList vorlesen{b.name, nummern, ziel, wann};
    if (b.quelle) vorlesen << b.quelleText();
    vorlesen << signal << status;
    zeile->setAccessibleName(vorlesen.join(QStringLiteral(", ")));
    zeilenSpalte->addWidget(zeile);
    // Lines go between rows only: with three rows they follow the first and the second.
    if (i + 1 < gezeigt.size()) zeilenSpalte->addWidget(trennlinie(16));
  }
  return new MacTabellenKarte(QStringLiteral("Beacons"),
                              QStringLiteral("%1 von %2").arg(gezeigt.size()).arg(alle), kSpalten,
                              false, filter, zeilen);
}

QCoro::Task<> BeaconUeberwachungListe::laden() {
  m_zustand = {Zustand::Art::laedt, {}};
  // Only a load without data, such as the first one, switches to the loading view; a reload leaves
  // the current list in place until the answer comes.
  if (!m_daten) inhaltAufbauen();
  // Loads can overlap, for example through the header's reload and a finished save. Each draws a
  // ticket, and an answer whose ticket is no longer the newest is dropped, so a slow old answer
  // cannot overwrite a newer one.
  const LoadTickets::Ticket ticket = m_tickets.draw();
  QPointer<BeaconUeberwachungListe> self(this);
  // The session owns the request, so a page closed meanwhile is not written to.
  const ToolsAPI api = m_anmeldung.api(toolsToken());
  const auto ergebnis = co_await api.beaconUeberwachung();
  if (!self) co_return;
  if (!m_tickets.isNewest(ticket)) co_return; // a newer load decides what is shown
  if (ergebnis) {
    m_daten = *ergebnis;
    m_zustand = {Zustand::Art::fertig, {}};
  } else if (auto text = m_anmeldung.fehlerText(ergebnis.error())) {
    m_zustand = {Zustand::Art::fehler, *text};
  }
  inhaltAufbauen();
  // Sent after the rebuild, so a listener finds the finished content. An overtaken load ends
  // without it.
  Q_EMIT geladen();
}

void BeaconUeberwachungListe::quittierenOeffnen(const BeaconMeldung &meldung) {
  if (m_quittungDialog) m_quittungDialog->close();
  m_quittungDialog = new QuittungDialog(
      meldung, [this, meldung](QString notiz) { quittungSenden(meldung, std::move(notiz)); }, this);
  m_quittungDialog->setAttribute(Qt::WA_DeleteOnClose);
  // A dialog opened while another acknowledgement is still under way starts in the busy state.
  m_quittungDialog->setArbeitet(m_arbeitet);
  m_quittungDialog->open();
}

// Message and note are taken by value: the coroutine keeps them in its own frame, while references
// could end with the dialog's callback during the wait.
QCoro::Task<> BeaconUeberwachungListe::quittungSenden(BeaconMeldung meldung, QString notiz) {
  m_arbeitet = true;
  if (m_quittungDialog) m_quittungDialog->setArbeitet(true);
  QPointer<BeaconUeberwachungListe> self(this);
  const ToolsAPI api = m_anmeldung.api(toolsToken());
  const auto ergebnis = co_await api.meldungQuittieren(meldung.id, notiz);
  if (!self) co_return;
  if (m_quittungDialog) m_quittungDialog->close();
  if (ergebnis) {
    // The reload is awaited, so the busy state lasts until the list has been read again. The page
    // may go away during this second wait too, hence the repeated check.
    co_await laden();
    if (!self) co_return;
  } else {
    m_meldung = m_anmeldung.fehlerText(ergebnis.error());
    if (m_meldung) {
      if (m_meldungsFenster) m_meldungsFenster->close();
      m_meldungsFenster = aktionNichtMoeglich(this, *m_meldung);
      QPointer<QMessageBox> dieses = m_meldungsFenster;
      connect(m_meldungsFenster, &QDialog::finished, this, [this, dieses] {
        if (m_meldungsFenster == dieses) m_meldung.reset();
      });
    }
  }
  // Reached after success and failure alike; only a destroyed page skips it, having no members
  // left to reset.
  m_arbeitet = false;
  if (m_quittungDialog) m_quittungDialog->setArbeitet(false);
  Q_EMIT quittungBeendet();
}
