/*
 * Builds the sheet that edits the contents of one case and runs its requests to the service. Its
 * members hold the contents, the tools on offer, the current choice, a busy flag and the error
 * text. laden() fills them from the service, and zeilenBauen(), angebotBauen() and anzeigen() turn
 * them into rows, the selection field and the state of the controls. A change runs through
 * aendern(), which locks the rows, sends the request and, on success, waits for laden() before
 * unlocking them. The sheet can be deleted during a wait, so code that uses its members afterwards
 * tests a QPointer first.
 */
#include "tools/cases/kofferinhaltbearbeitenview.h"

#include "designkit/apptheme.h"
#include "designkit/borderrule.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/firstfieldfocus.h"
#include "designkit/painting.h"
#include "designkit/palettecolor.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/formularteile.h"
#include "tools/common/seitenteile.h"
#include "tools/model/werkzeugfolge.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

// Text of entry 0 in the selection field. That entry carries no item data, and the missing data,
// not the text, is what marks "nothing chosen".
const QString kKeineWahl = QStringLiteral("Werkzeug wählen …");

QWidget *linie() {
  return filledRule(AppTheme::Colors::divider().color());
}

// The rounded, bordered box around the contents table.
class TabellenBox : public QWidget {
public:
  // paintEvent() draws the background itself, so the style is not asked to paint one.
  TabellenBox() { setAttribute(Qt::WA_StyledBackground, false); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1-pixel pen inside the widget. At a width of 100 the
    // outline runs from 0.5 to 99.5 and its stroke covers 0 to 1 and 99 to 100; without the inset
    // half of it would be cut off.
    const QRectF rahmen = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(AppTheme::Colors::divider().color(), 1));
    painter.setBrush(AppTheme::Colors::cardBackground().color());
    painter.drawRoundedRect(rahmen, 10, 10);
  }
};

// The column heading row on the panel colour.
class KopfZeile : public QWidget {
public:
  // The margin of 12 and the two widths of 110 are the same values that zeilenBauen() gives its
  // rows, so a change here has to be made there too.
  KopfZeile() {
    setFixedHeight(30);
    auto *row = rowLayout(this, 0, {12, 0, 12, 0});
    QFont font = AppTheme::textStyle(TextStyle::caption2, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    auto *werkzeug = beschriftung(QStringLiteral("WERKZEUG"), font, AppTheme::Colors::secondary());
    row->addWidget(werkzeug, 1);
    auto *pflicht =
        beschriftung(QStringLiteral("ERFORDERLICH"), font, AppTheme::Colors::secondary());
    pflicht->setAlignment(Qt::AlignCenter);
    pflicht->setFixedWidth(110);
    row->addWidget(pflicht);
    // An empty column without a heading, matching the cell that holds the remove button in the
    // rows.
    auto *leer = new QWidget;
    leer->setFixedWidth(110);
    row->addWidget(leer);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pfad;
    // Rounds the top corners only. The path reaches 10 pixels below the widget: at the fixed
    // height of 30 it ends at 40, its lower curves begin at 31, and the clip at 30 leaves a
    // straight lower edge.
    pfad.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, 10), 9, 9);
    painter.setClipRect(rect());
    painter.fillPath(pfad, AppTheme::Colors::panelBackground().color());
  }
};

} // namespace

KofferInhaltBearbeitenView::KofferInhaltBearbeitenView(qint64 kofferID, QString kofferName,
                                                       ToolsAnmeldung &anmeldung, QWidget *parent)
    : QDialog(parent), m_kofferID(kofferID), m_kofferName(std::move(kofferName)),
      m_anmeldung(anmeldung) {
  setObjectName(QStringLiteral("KofferInhaltBearbeitenView"));
  setWindowTitle(QStringLiteral("Inhalt bearbeiten"));
  setAccessibleName(QStringLiteral("Inhalt bearbeiten"));
  setWindowModality(Qt::WindowModal);
  focusFirstFieldWhenShown(this);
  // Closing deletes the sheet, possibly while a request is still running. This is why the
  // coroutines check their QPointer after waiting.
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(560, 520);

  auto *column = columnLayout(this, 14, {24, 24, 24, 24});

  auto *titelBlock = new QVBoxLayout;
  titelBlock->setSpacing(2);
  titelBlock->addWidget(beschriftung(QStringLiteral("Inhalt bearbeiten"),
                                     AppTheme::textStyle(TextStyle::title2, QFont::Bold),
                                     AppTheme::Colors::textPrimary()));
  titelBlock->addWidget(beschriftung(m_kofferName, AppTheme::textStyle(TextStyle::body),
                                     AppTheme::Colors::secondary()));
  column->addLayout(titelBlock);

  // The first load shows only its progress; afterwards the editing area stays.
  auto *bereich = new QWidget;
  m_bereich = new QStackedLayout(bereich);
  auto *fortschritt = new QWidget;
  fortschritt->setMinimumHeight(120);
  fortschritt->setAccessibleName(QStringLiteral("Inhalt wird geladen …"));
  auto *fortschrittSpalte = new QVBoxLayout(fortschritt);
  fortschrittSpalte->addStretch(1);
  fortschrittSpalte->addWidget(new ActivitySpinner(20), 0, Qt::AlignHCenter);
  fortschrittSpalte->addStretch(1);
  m_bereich->addWidget(fortschritt);

  auto *bearbeiten = new QWidget;
  auto *bearbeitenSpalte = columnLayout(bearbeiten, 14);
  auto *box = new TabellenBox;
  auto *boxSpalte = columnLayout(box, 0, {1, 1, 1, 1});
  boxSpalte->addWidget(new KopfZeile);
  boxSpalte->addWidget(linie());
  auto *scroll = new QScrollArea;
  scroll->setAccessibleName(QStringLiteral("Werkzeuge im Koffer"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->viewport()->setAutoFillBackground(false);
  auto *zeilenWidget = new QWidget;
  // zeilenBauen() swaps the row container inside this layout. The scroll area and the widget it
  // owns stay the same through a rebuild.
  m_zeilen = columnLayout(zeilenWidget, 0);
  scroll->setWidget(zeilenWidget);
  boxSpalte->addWidget(scroll, 1);
  bearbeitenSpalte->addWidget(box, 1);

  auto *erklaerung = beschriftung(
      QStringLiteral("Erforderlich = muss bei Kofferrückgabe und Bestandskontrolle vorhanden "
                     "sein; fehlt es, wird das Ergebnis als unvollständig markiert. Optionale "
                     "Teile dürfen fehlen."),
      AppTheme::textStyle(TextStyle::caption), AppTheme::Colors::secondary());
  erklaerung->setWordWrap(true);
  bearbeitenSpalte->addWidget(erklaerung);

  // The button callbacks and the row handlers hold the sheet weakly, so a call that comes after
  // its deletion does nothing.
  QPointer<KofferInhaltBearbeitenView> self(this);
  auto *hinzufuegenZeile = new QHBoxLayout;
  hinzufuegenZeile->setSpacing(10);
  m_auswahlFeld = new QComboBox;
  m_auswahlFeld->setAccessibleName(QStringLiteral("Werkzeug hinzufügen"));
  m_auswahlFeld->setMaximumWidth(300);
  m_auswahlFeld->setMinimumWidth(200);
  // activated is sent for a choice by the user and not for setCurrentIndex(), so angebotBauen()
  // can refill the field without overwriting m_auswahl through this handler.
  connect(m_auswahlFeld, &QComboBox::activated, this, [this](int index) {
    // Entry 0 has no data and yields an invalid QVariant, which becomes an empty selection. The
    // other entries carry the tool's id.
    const QVariant id = m_auswahlFeld->itemData(index);
    m_auswahl = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    anzeigen();
  });
  hinzufuegenZeile->addWidget(m_auswahlFeld);
  m_pflichtFeld = new QCheckBox(QStringLiteral("Erforderlich"));
  m_pflichtFeld->setAccessibleName(QStringLiteral("Erforderlich"));
  // Set before the connection below, so the starting value comes from m_neuPflicht and does not
  // run the handler. The flag is not reset after adding, so it also applies to the next tool.
  m_pflichtFeld->setChecked(m_neuPflicht);
  connect(m_pflichtFeld, &QCheckBox::toggled, this, [this](bool an) { m_neuPflicht = an; });
  hinzufuegenZeile->addWidget(m_pflichtFeld);
  m_hinzufuegen = new TelmokarButton(QStringLiteral("Hinzufügen"), std::nullopt,
                                     TelmokarButton::Kind::secondary, [self] {
                                       if (self && !self->m_arbeitet) self->hinzufuegen();
                                     });
  m_hinzufuegen->setAccessibleName(QStringLiteral("Hinzufügen"));
  m_hinzufuegen->setAutoDefault(false);
  hinzufuegenZeile->addWidget(m_hinzufuegen);
  hinzufuegenZeile->addStretch(1);
  bearbeitenSpalte->addLayout(hinzufuegenZeile);

  m_hinweis = beschriftung(QString(), AppTheme::textStyle(TextStyle::footnote),
                           AppTheme::Colors::secondary());
  m_hinweis->setWordWrap(true);
  bearbeitenSpalte->addWidget(m_hinweis);
  // Must be added second: anzeigen() picks the page by number, 0 for the progress and 1 for this
  // editing area.
  m_bereich->addWidget(bearbeiten);
  column->addWidget(bereich, 1);

  // Also sets m_fehlerText through the pointer, so the next line depends on this call.
  m_fehlerZeile = formularteile::fehlerZeile(&m_fehlerText);
  m_fehlerText->setObjectName(QStringLiteral("inhaltFehler"));
  column->addWidget(m_fehlerZeile);

  auto *fuss = new QHBoxLayout;
  fuss->addStretch(1);
  m_fertig = new TelmokarButton(QStringLiteral("Fertig"), std::nullopt,
                                TelmokarButton::Kind::primary, [self] {
                                  if (self) self->close();
                                });
  m_fertig->setAccessibleName(QStringLiteral("Fertig"));
  // Return closes the sheet. The add and remove buttons have autoDefault switched off, so that
  // they do not take over the default role when they get the focus.
  m_fertig->setDefault(true);
  fuss->addWidget(m_fertig);
  column->addLayout(fuss);

  // These calls use m_zeilen, m_auswahlFeld, the labels and the buttons, which have no initial
  // value in the class, so they have to come after the whole layout has been built.
  zeilenBauen();
  angebotBauen();
  anzeigen();
}

// Filters first, then sorts. With active tools 1, 2 and 3 and 2 in `belegt`, the result is 1 and 3
// in name order. An empty `belegt` leaves every active tool on offer.
QList<Werkzeug> KofferInhaltBearbeitenView::angebot(const QList<Werkzeug> &aktive,
                                                    const QSet<qint64> &belegt) {
  QList<Werkzeug> frei;
  for (const Werkzeug &werkzeug : aktive)
    if (!belegt.contains(werkzeug.id)) frei << werkzeug;
  nachNamenSortieren(frei);
  return frei;
}

QString KofferInhaltBearbeitenView::hinweisText() const {
  return m_verfuegbar.isEmpty()
             ? QStringLiteral("Alle aktiven Werkzeuge sind bereits einem Koffer zugeordnet.")
             : QStringLiteral("Zur Auswahl stehen aktive Werkzeuge, die noch in keinem Koffer "
                              "liegen.");
}

void KofferInhaltBearbeitenView::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // exchange() returns the old value, so the first show passes with false and starts the load,
  // while later shows stop here. The task is not awaited; the coroutine goes on by itself.
  if (std::exchange(m_gestartet, true)) return;
  laden();
}

// Works in two stages: first this case, the active tools and the list of cases together, then the
// contents of the other cases one after another to find the tools already taken. A newer call
// draws a newer ticket, and the older one then stops without emitting geladen().
QCoro::Task<> KofferInhaltBearbeitenView::laden() {
  const LoadTickets::Ticket ticket = m_tickets.draw();
  QPointer<KofferInhaltBearbeitenView> self(this);
  const qint64 kofferID = m_kofferID;
  const ToolsAPI api = m_anmeldung.api(toolsToken());
  // The three requests run at the same time; their answers are taken in this order.
  const bool archiviert = false;
  const bool alle = true;
  // A QCoro task starts when it is called, so all three requests are under way before the first
  // wait below.
  QCoro::Task<ToolsAPI::Ergebnis<KofferDetail>> kofferAufgabe = api.koffer(kofferID);
  QCoro::Task<ToolsAPI::Ergebnis<QList<Werkzeug>>> werkzeugAufgabe = api.werkzeuge(archiviert);
  QCoro::Task<ToolsAPI::Ergebnis<QList<KofferUebersicht>>> listenAufgabe = api.kofferListe(alle);
  const ToolsAPI::Ergebnis<KofferDetail> koffer = co_await std::move(kofferAufgabe);
  const ToolsAPI::Ergebnis<QList<Werkzeug>> werkzeuge = co_await std::move(werkzeugAufgabe);
  const ToolsAPI::Ergebnis<QList<KofferUebersicht>> liste = co_await std::move(listenAufgabe);
  // The pointer has to be tested first, because m_tickets is a member of the sheet. An outdated
  // load leaves m_laedt alone; the newer one clears it.
  if (!self || !m_tickets.isNewest(ticket)) co_return;
  // If several requests failed, one message is shown, in the order case, tools, list. The contents
  // and the offer keep their earlier values.
  std::optional<ToolsAPIFehler> fehler;
  if (!koffer)
    fehler = koffer.error();
  else if (!werkzeuge)
    fehler = werkzeuge.error();
  else if (!liste)
    fehler = liste.error();
  if (fehler) {
    // Shown as text only: a failed load never signs out.
    m_fehler = fehler->meldung();
    // Cleared after a failure too, otherwise a failed first load would leave the spinner up for
    // good.
    m_laedt = false;
    anzeigen();
    Q_EMIT geladen();
    co_return;
  }
  // The rows are renewed before the slower second stage. During a change m_arbeitet is still set,
  // so they are built disabled.
  m_inhalt = koffer->werkzeuge;
  zeilenBauen();

  QSet<qint64> belegt;
  for (const KofferUebersicht &anderer : *liste) {
    // This case is left out because its contents are already in m_inhalt and are added after the
    // loop. Cases with a count of 0 need no request.
    if (anderer.id == kofferID || anderer.anzahlWerkzeuge <= 0) continue;
    const qint64 andererID = anderer.id;
    QCoro::Task<ToolsAPI::Ergebnis<KofferDetail>> aufgabe = api.koffer(andererID);
    const ToolsAPI::Ergebnis<KofferDetail> inhalt = co_await std::move(aufgabe);
    if (!self) co_return;
    // A case whose contents cannot be read counts as holding nothing.
    if (!inhalt) continue;
    for (const KofferInhalt &eintrag : inhalt->werkzeuge)
      belegt.insert(eintrag.id());
  }
  // The loop may have waited many times, so the ticket is checked again before m_inhalt is read
  // and the offer replaced.
  if (!m_tickets.isNewest(ticket)) co_return;
  for (const KofferInhalt &eintrag : m_inhalt)
    belegt.insert(eintrag.id());
  m_verfuegbar = angebot(*werkzeuge, belegt);
  // Drops a choice that is no longer on offer. If tool 7 was chosen and now lies in a case, it is
  // in `belegt`, is missing from m_verfuegbar, and the selection becomes empty.
  if (m_auswahl && std::none_of(m_verfuegbar.begin(), m_verfuegbar.end(),
                                [this](const Werkzeug &w) { return w.id == *m_auswahl; }))
    m_auswahl.reset();
  m_fehler.reset();
  m_laedt = false;
  angebotBauen();
  anzeigen();
  Q_EMIT geladen();
}

QCoro::Task<> KofferInhaltBearbeitenView::hinzufuegen() {
  if (!m_auswahl || m_arbeitet) co_return;
  QPointer<KofferInhaltBearbeitenView> self(this);
  // Both values are copied before the wait, since the user or laden() can change the members while
  // the request runs.
  const qint64 werkzeugID = *m_auswahl;
  const bool pflicht = m_neuPflicht;
  QCoro::Task<> aufgabe = aendern(werkzeugID, pflicht);
  co_await std::move(aufgabe);
  if (!self) co_return;
  // Runs after a failed change as well. With no selection, angebotBauen() puts the field back on
  // entry 0 and anzeigen() disables the add button.
  m_auswahl.reset();
  angebotBauen();
  anzeigen();
}

// Does not test m_arbeitet itself; the handler of the row's switch does that before calling. The
// same holds for entfernen() and its button.
QCoro::Task<> KofferInhaltBearbeitenView::pflichtSetzen(qint64 werkzeugID, bool pflicht) {
  QCoro::Task<> aufgabe = aendern(werkzeugID, pflicht);
  co_await std::move(aufgabe);
}

QCoro::Task<> KofferInhaltBearbeitenView::entfernen(qint64 werkzeugID) {
  // An optional without a value is the sign for aendern() to remove the tool.
  const std::optional<bool> ohne;
  QCoro::Task<> aufgabe = aendern(werkzeugID, ohne);
  co_await std::move(aufgabe);
}

// Carries out all three kinds of change: (7, true) makes tool 7 required, (7, false) makes it
// optional, and an empty `pflicht` takes it out of the case. Adding a tool uses the same call as
// switching its flag.
QCoro::Task<> KofferInhaltBearbeitenView::aendern(qint64 werkzeugID, std::optional<bool> pflicht) {
  m_arbeitet = true;
  // Rebuilding with m_arbeitet set disables the rows, which keeps a second change from being
  // started there while this one runs.
  zeilenBauen();
  anzeigen();
  // The request belongs to the session: a closed sheet does not cancel it, and its sign-out
  // still happens; the sheet itself is touched only while it lives.
  QPointer<KofferInhaltBearbeitenView> self(this);
  const QPointer<ToolsAnmeldung> anmeldung(&m_anmeldung);
  const qint64 kofferID = m_kofferID;
  const ToolsAPI api = anmeldung->api(toolsToken());
  // The condition asks whether `pflicht` holds a value, not whether it is true. An optional
  // holding false still sets the tool and does not remove it.
  QCoro::Task<ToolsAPI::Ergebnis<KofferUebersicht>> aufgabe =
      pflicht ? api.kofferWerkzeugSetzen(kofferID, werkzeugID, *pflicht)
              : api.kofferWerkzeugEntfernen(kofferID, werkzeugID);
  const ToolsAPI::Ergebnis<KofferUebersicht> ergebnis = co_await std::move(aufgabe);
  if (!anmeldung) co_return;
  if (ergebnis) {
    if (!self) co_return;
    // Cleared before the reload and not after it, because laden() may store an error of its own
    // that has to stay visible.
    m_fehler.reset();
    // Sent as soon as the service has accepted the change, so listeners hear of it even if the
    // reload then fails.
    Q_EMIT geaendert();
    QCoro::Task<> neu = laden();
    co_await std::move(neu);
    if (!anmeldung) co_return;
    if (!self) co_return;
  } else if (anmeldung->expireOnRefusal(ergebnis.error())) {
    // No message is set when expireOnRefusal() has returned true. A sheet that is still there goes
    // on to be unlocked below.
    if (!self) co_return;
  } else {
    if (!self) co_return;
    m_fehler = ergebnis.error().meldung();
  }
  m_arbeitet = false;
  zeilenBauen();
  anzeigen();
}

// Builds all rows anew from m_inhalt and m_arbeitet and then swaps the container. It has to run
// after either of them changes, since existing rows are not updated.
void KofferInhaltBearbeitenView::zeilenBauen() {
  auto *neu = new QWidget;
  auto *column = columnLayout(neu, 0);
  if (m_inhalt.isEmpty()) {
    auto *leer = beschriftung(QStringLiteral("Noch keine Werkzeuge im Koffer."),
                              AppTheme::textStyle(TextStyle::body), AppTheme::Colors::secondary());
    leer->setAlignment(Qt::AlignCenter);
    leer->setMinimumHeight(60);
    column->addWidget(leer);
  }
  QPointer<KofferInhaltBearbeitenView> self(this);
  for (const KofferInhalt &eintrag : m_inhalt) {
    const Werkzeug &werkzeug = eintrag.werkzeug;
    const qint64 id = werkzeug.id;
    const bool pflicht = eintrag.pflicht;
    auto *zeile = new QWidget;
    zeile->setObjectName(QStringLiteral("InhaltZeile"));
    const QString typ = werkzeug.typ.value_or(QStringLiteral("Ohne Typ"));
    zeile->setAccessibleName(
        werkzeug.name + QStringLiteral(", ") + typ + QStringLiteral(", ") +
        (pflicht ? QStringLiteral("Erforderlich") : QStringLiteral("Optional")));
    auto *row = rowLayout(zeile, 0, {12, 7, 12, 7});
    auto *namen = new QVBoxLayout;
    namen->setSpacing(1);
    namen->addWidget(beschriftung(werkzeug.name,
                                  AppTheme::textStyle(TextStyle::body, QFont::Medium),
                                  AppTheme::Colors::textPrimary()));
    namen->addWidget(
        beschriftung(typ, AppTheme::textStyle(TextStyle::caption), AppTheme::Colors::secondary()));
    row->addLayout(namen, 1);
    auto *schalterZelle = new QWidget;
    schalterZelle->setFixedWidth(110);
    auto *schalterRow = new QHBoxLayout(schalterZelle);
    schalterRow->setContentsMargins(0, 0, 0, 0);
    auto *schalter = new QCheckBox;
    schalter->setObjectName(QStringLiteral("pflichtSchalter"));
    schalter->setAccessibleName(werkzeug.name + QStringLiteral(" erforderlich"));
    schalter->setChecked(pflicht);
    // The switch shows what the service last said; a click asks it for the other position.
    connect(schalter, &QCheckBox::clicked, this, [self, schalter, id, pflicht](bool neu) {
      // The click has already flipped the switch, so it is put back first. For a required tool
      // `neu` is false: the switch returns to on and false is requested. setChecked() does not
      // send clicked, so this does not call itself again.
      schalter->setChecked(pflicht);
      if (self && !self->m_arbeitet) self->pflichtSetzen(id, neu);
    });
    schalterRow->addWidget(schalter, 0, Qt::AlignCenter);
    row->addWidget(schalterZelle);
    auto *entfernenZelle = new QWidget;
    entfernenZelle->setFixedWidth(110);
    auto *entfernenRow = new QHBoxLayout(entfernenZelle);
    entfernenRow->setContentsMargins(0, 0, 0, 0);
    entfernenRow->addStretch(1);
    auto *entfernen =
        new TelmokarButton(QStringLiteral("Entfernen"), QStringLiteral("minus.circle"),
                           TelmokarButton::Kind::destructive, [self, id] {
                             if (self && !self->m_arbeitet) self->entfernen(id);
                           });
    entfernen->setObjectName(QStringLiteral("entfernenKnopf"));
    entfernen->setFlat(true);
    entfernen->setAutoDefault(false);
    entfernen->setAccessibleName(QStringLiteral("Entfernen"));
    entfernen->setToolTip(QStringLiteral("Aus dem Koffer entfernen (Werkzeug bleibt im Bestand)"));
    entfernen->setAccessibleDescription(werkzeug.name +
                                        QStringLiteral(" aus dem Koffer entfernen (Werkzeug "
                                                       "bleibt im Bestand)"));
    entfernenRow->addWidget(entfernen);
    row->addWidget(entfernenZelle);
    // The state is fixed when the row is built, so aendern() rebuilds the rows both when it starts
    // and when it ends.
    zeile->setEnabled(!m_arbeitet);
    if (m_arbeitet) zeile->setToolTip(QStringLiteral("Eine Änderung läuft noch."));
    column->addWidget(zeile);
    column->addWidget(linie());
  }
  column->addStretch(1);
  if (m_zeilenInhalt) {
    // The old rows may hold the control whose click started this: let it finish first.
    m_zeilenInhalt->hide();
    m_zeilenInhalt->deleteLater();
  }
  // Remembered so that the next rebuild can remove it. Until the event loop deletes the old
  // container, both lie in the layout, the old one hidden.
  m_zeilenInhalt = neu;
  m_zeilen->addWidget(neu);
}

void KofferInhaltBearbeitenView::angebotBauen() {
  m_auswahlFeld->clear();
  m_auswahlFeld->addItem(kKeineWahl);
  for (const Werkzeug &werkzeug : m_verfuegbar)
    m_auswahlFeld->addItem(werkzeug.name, QVariant::fromValue<qlonglong>(werkzeug.id));
  int index = 0;
  // findData() returns -1 for an id that is not in the list, and max() turns that into entry 0.
  // With tools 3 and 7 on offer, a selection of 7 gives index 2, because entry 0 shifts the tools
  // by one.
  if (m_auswahl)
    index = std::max(0, m_auswahlFeld->findData(QVariant::fromValue<qlonglong>(*m_auswahl)));
  m_auswahlFeld->setCurrentIndex(index);
}

// Derives the visible page, the add button, the hint and the error line from the members. It
// changes no data, so it can be called after any change of state; rows and selection entries need
// their own rebuild.
void KofferInhaltBearbeitenView::anzeigen() {
  m_bereich->setCurrentIndex(m_laedt ? 0 : 1);
  const bool kannHinzufuegen = m_auswahl.has_value() && !m_arbeitet;
  m_hinzufuegen->setEnabled(kannHinzufuegen);
  // A running change takes precedence over a missing choice. When the button is enabled the text
  // is empty, which also clears an earlier reason.
  const QString warum = m_arbeitet   ? QStringLiteral("Eine Änderung läuft noch.")
                        : !m_auswahl ? QStringLiteral("Bitte zuerst ein Werkzeug wählen.")
                                     : QString();
  m_hinzufuegen->setToolTip(warum);
  m_hinzufuegen->setAccessibleDescription(warum);
  m_hinweis->setText(hinweisText());
  m_hinweis->setAccessibleName(hinweisText());
  formularteile::fehlerZeigen(m_fehlerZeile, m_fehlerText, m_fehler);
}
