/*
 * Builds the sheet for reporting a new damage or editing an existing one, loads its pickers and
 * sends the result. m_eingabe holds the input: the constructor fills the fields from it, and
 * eingabeLesen reads them back before each check and save. Picked photos are prepared at once by
 * setAuswahl and kept as finished data until speichern uploads them one by one after the damage
 * itself. m_gemeldet remembers a damage that already went out, so another save adds photos to it
 * instead of reporting twice. Saving and preparing photos exclude each other, and after every wait
 * the coroutines check that the sheet still exists.
 */
#include "tools/damages/schadenmeldenview.h"

#include "designkit/apptheme.h"
#include "designkit/buttons.h"
#include "designkit/compactdatefield.h"
#include "designkit/modaldialogs.h"
#include "designkit/symbols.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/formularteile.h"
#include "tools/common/ladefehlerzeile.h"
#include "tools/common/pickerzeile.h"
#include "tools/common/toolsseite.h"
#include "tools/damages/fotovorbereitung.h"
#include "tools/damages/schadentexte.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardPaths>
#include <QVBoxLayout>

using namespace formularteile;

namespace {

// The first entries of the two pickers carry no ID, so choosing one reads back as no tool or no
// person.
const PickerEintrag kKeinWerkzeug{QStringLiteral("Bitte wählen"), std::nullopt};
const PickerEintrag kNiemand{QStringLiteral("Niemand"), std::nullopt};

// Each ending is listed in small and capital letters, so a name such as IMG_1.JPG matches even
// where the filter is case-sensitive.
const QString kBildFilter =
    QStringLiteral("Bilder (*.jpg *.jpeg *.png *.heic *.heif *.JPG *.JPEG *.PNG *.HEIC *.HEIF)");

QStringList dateienWaehlen(QWidget *parent) {
  FileChoice wahl;
  wahl.title = QStringLiteral("Fotos auswählen");
  wahl.nameFilter = kBildFilter;
  wahl.directory = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  return chooseFilesToOpen(parent, wahl);
}

} // namespace

// An existing damage takes precedence over a given tool when the input is filled. The tool can be
// chosen only for a new report without a given tool; otherwise its name is fixed text and the ID
// set here stays in m_eingabe. The photo widgets exist only for a new report, so m_fotoKnopf,
// m_vorbereitung and m_fotoHinweis must not be used in an edit without a check.
SchadenMeldenView::SchadenMeldenView(ToolsAnmeldung &anmeldung, Optionen optionen, QWidget *parent)
    : FormularBlatt(anmeldung, parent), m_optionen(std::move(optionen)),
      m_auswaehlen(&dateienWaehlen) {
  // The input first, so the fields show it.
  if (m_optionen.vorhanden)
    m_eingabe = SchadenEingabe(*m_optionen.vorhanden);
  else if (m_optionen.werkzeug)
    m_eingabe.werkzeugID = m_optionen.werkzeug->id;

  QFormLayout *felder = rahmenBauen(
      {.name = QStringLiteral("SchadenMeldenView"),
       .titel = istNeu() ? QStringLiteral("Schaden melden") : QStringLiteral("Schaden bearbeiten"),
       .minimum = QSize(480, 460),
       .groesse = QSize(520, 600)});

  if (istNeu() && !m_optionen.werkzeug) {
    m_werkzeugWahl = picker(QStringLiteral("Werkzeug"), kKeinWerkzeug);
    m_werkzeugWahl->setObjectName(QStringLiteral("werkzeugWahl"));
    felder->addRow(QStringLiteral("Werkzeug"), m_werkzeugWahl);
    // Only fields entered in this map have a message line of their own. With a fixed tool there is
    // none for it, and feldMeldung then gives an empty text.
    m_feldMeldungen.insert(SchadenEingabe::Feld::werkzeug, meldungsZeile(felder, m_werkzeugWahl));
    m_werkzeugFehler =
        new LadeFehlerZeile(QStringLiteral("Werkzeuge"), [this] { werkzeugeLaden(); });
    felder->addRow(QString(), m_werkzeugFehler);
  } else {
    const QString name = m_optionen.werkzeug    ? m_optionen.werkzeug->name
                         : m_optionen.vorhanden ? m_optionen.vorhanden->werkzeugName
                                                : QStringLiteral("–");
    QLabel *wert = festerWert(QStringLiteral("Werkzeug"), name);
    wert->setObjectName(QStringLiteral("werkzeugWert"));
    felder->addRow(QStringLiteral("Werkzeug"), wert);
  }

  felder->addRow(abschnittTitel(QStringLiteral("Schaden")));
  m_titel = new QLineEdit(m_eingabe.titel);
  m_titel->setObjectName(QStringLiteral("titelFeld"));
  m_titel->setPlaceholderText(QStringLiteral("Was ist beschädigt? z. B. Kabel angeschmort"));
  m_titel->setAccessibleName(QStringLiteral("Kurzbeschreibung"));
  felder->addRow(QStringLiteral("Kurzbeschreibung"), m_titel);
  m_feldMeldungen.insert(SchadenEingabe::Feld::titel, meldungsZeile(felder, m_titel));
  m_beschreibung = mehrzeilenFeld(QStringLiteral("Beschreibung"), 3, 8);
  m_beschreibung->setPlainText(m_eingabe.beschreibung);
  m_beschreibung->setObjectName(QStringLiteral("beschreibungFeld"));
  m_beschreibung->setPlaceholderText(QStringLiteral("Details (optional)"));
  felder->addRow(QStringLiteral("Beschreibung"), m_beschreibung);
  m_feldMeldungen.insert(SchadenEingabe::Feld::beschreibung, meldungsZeile(felder, m_beschreibung));
  m_schwere = new QComboBox;
  m_schwere->setObjectName(QStringLiteral("schwereWahl"));
  m_schwere->setAccessibleName(QStringLiteral("Schwere"));
  // Each entry carries its enum value as an int. The selection below and eingabeLesen go by that
  // value, so the order and wording of the entries can change freely.
  m_schwere->addItem(QStringLiteral("Gering"), int(SchadenSchwere::gering));
  m_schwere->addItem(QStringLiteral("Mittel"), int(SchadenSchwere::mittel));
  m_schwere->addItem(QStringLiteral("Hoch – nicht einsatzbereit"), int(SchadenSchwere::hoch));
  m_schwere->setCurrentIndex(m_schwere->findData(int(m_eingabe.schwere)));
  felder->addRow(QStringLiteral("Schwere"), m_schwere);
  m_datum = datumsEingabe(QStringLiteral("Festgestellt am"));
  m_datum->setObjectName(QStringLiteral("datumFeld"));
  // An edited damage dated later than today keeps its day; the check refuses it on saving.
  m_datum->setMaximumDate(std::max(QDate::currentDate(), m_eingabe.datum.date()),
                          QStringLiteral("Das Datum darf nicht in der Zukunft liegen."));
  m_datum->setDate(m_eingabe.datum.date());
  felder->addRow(QStringLiteral("Festgestellt am"), m_datum);
  m_mitarbeiterWahl = picker(QStringLiteral("Verantwortlicher Mitarbeiter"), kNiemand);
  m_mitarbeiterWahl->setObjectName(QStringLiteral("mitarbeiterWahl"));
  m_mitarbeiterZeile = m_mitarbeiterWahl;
  felder->addRow(QStringLiteral("Verantwortlicher Mitarbeiter"), m_mitarbeiterWahl);
  // The staff row stays hidden until mitarbeiterZeigen has names to offer, so an empty picker is
  // never shown while the list is loading.
  felder->setRowVisible(m_mitarbeiterWahl, false);
  m_mitarbeiterFehler =
      new LadeFehlerZeile(QStringLiteral("Mitarbeiter"), [this] { mitarbeiterLaden(); });
  felder->addRow(QStringLiteral("Verantwortlicher Mitarbeiter"), m_mitarbeiterFehler);
  felder->setRowVisible(m_mitarbeiterFehler, false);

  if (istNeu()) {
    felder->addRow(abschnittTitel(QStringLiteral("Fotos")));
    m_fotoKnopf = new QPushButton;
    m_fotoKnopf->setObjectName(QStringLiteral("fotosWaehlen"));
    m_fotoKnopf->setIcon(Symbols::icon(QStringLiteral("photo.on.rectangle.angled"),
                                       AppTheme::Colors::accent().color()));
    connect(m_fotoKnopf, &QPushButton::clicked, this, [this] { fotosWaehlen(); });
    felder->addRow(m_fotoKnopf);
    // While the picked photos are read: a small progress sign and what it is doing.
    m_vorbereitung = new QWidget;
    m_vorbereitung->setObjectName(QStringLiteral("fotoVorbereitung"));
    auto *vorbereitungZeile = new QHBoxLayout(m_vorbereitung);
    vorbereitungZeile->setContentsMargins(0, 0, 0, 0);
    vorbereitungZeile->setSpacing(8);
    vorbereitungZeile->addWidget(new ActivitySpinner(14));
    m_vorbereitungText = new QLabel;
    m_vorbereitungText->setFont(AppTheme::textStyle(TextStyle::caption));
    vorbereitungZeile->addWidget(m_vorbereitungText, 1);
    m_vorbereitung->hide();
    felder->addRow(m_vorbereitung);
    m_fotoHinweis = new QLabel;
    m_fotoHinweis->setObjectName(QStringLiteral("fotoHinweis"));
    m_fotoHinweis->setWordWrap(true);
    m_fotoHinweis->setStyleSheet(
        QStringLiteral("color: %1").arg(AppTheme::Colors::red().color().name()));
    m_fotoHinweis->hide();
    felder->addRow(m_fotoHinweis);
    felder->addRow(fussnote(
        QStringLiteral("Bis zu 6 Fotos. Ortsangaben und andere Metadaten werden entfernt.")));
    fotoKnopfAktualisieren();
  }
  // Connected after the fields got their first values, so filling them triggers nothing. Severity
  // and person are not connected, but eingabeLesen reads the whole form, so their changes arrive
  // with the next read.
  if (m_werkzeugWahl)
    connect(m_werkzeugWahl, &QComboBox::currentIndexChanged, this, [this] { eingabeGeaendert(); });
  connect(m_titel, &QLineEdit::textChanged, this, [this] { eingabeGeaendert(); });
  connect(m_beschreibung, &QPlainTextEdit::textChanged, this, [this] { eingabeGeaendert(); });
  connect(m_datum, &CompactDateField::dateChanged, this, [this] { eingabeGeaendert(); });

  leisteBauen({.speichernTitel = istNeu() ? QStringLiteral("Melden") : QStringLiteral("Speichern"),
               .rand = QMargins(24, 16, 24, 24),
               .abstand = 10},
              [this] { speichern(); });
  datumsFelderBeachten({m_datum});
}

// The lists are requested on the first showing only; a later one keeps them and the user's
// choices.
void SchadenMeldenView::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (!m_geladen) {
    m_geladen = true;
    laden();
  }
}

// Escape, closing the window and cancelling all arrive here in a QDialog. speichern therefore has
// to call setSpeichert(false) on each path that leaves the sheet open, or it could no longer be
// dismissed.
void SchadenMeldenView::reject() {
  // While a save runs the sheet stays: its result is shown here.
  if (speichert()) return;
  QDialog::reject();
}

// The lists load one after the other, both with melden off, so a single geladen covers them. Tools
// that fail to load do not stop the staff list from being requested.
QCoro::Task<> SchadenMeldenView::laden() {
  QPointer<SchadenMeldenView> self(this);
  if (istNeu() && !m_optionen.werkzeug) {
    co_await werkzeugeLaden(false);
    if (!self) co_return;
  }
  co_await mitarbeiterLaden(false);
  if (!self) co_return;
  Q_EMIT geladen();
}

// Also serves as the retry of the error row, whose old message is cleared before the new request.
// When fehlerText gives no text, nothing is shown here, as the session has ended.
QCoro::Task<> SchadenMeldenView::werkzeugeLaden(bool melden) {
  if (!m_werkzeugWahl) co_return;
  QPointer<SchadenMeldenView> self(this);
  m_werkzeugFehler->setFehler(std::nullopt);
  const ToolsAPI api = m_anmeldung.api(toolsToken());
  auto aufgabe = api.werkzeuge(false);
  const auto werkzeuge = co_await std::move(aufgabe);
  if (!self) co_return;
  if (werkzeuge) {
    // A retry keeps what was chosen meanwhile; the list itself is replaced.
    werkzeugeAnbieten(m_werkzeugWahl, kKeinWerkzeug, *werkzeuge);
  } else if (const auto text = m_anmeldung.fehlerText(werkzeuge.error())) {
    // An empty picker would say there are no tools: say that they did not load, and why.
    m_werkzeugFehler->setFehler(QStringLiteral("Die Werkzeuge konnten nicht geladen werden. ") +
                                *text);
  }
  if (melden) Q_EMIT geladen();
}

// Works like werkzeugeLaden, but a failure also empties the picker and hides its row before the
// error row takes its place. The order matters: the picker and the error carry the same label and
// should not stand there together.
QCoro::Task<> SchadenMeldenView::mitarbeiterLaden(bool melden) {
  QPointer<SchadenMeldenView> self(this);
  m_mitarbeiterFehler->setFehlerMitZeile(std::nullopt);
  const ToolsAPI api = m_anmeldung.api(toolsToken());
  auto aufgabe = api.mitarbeiterAuswahl();
  const auto mitarbeiter = co_await std::move(aufgabe);
  if (!self) co_return;
  if (mitarbeiter) {
    mitarbeiterZeigen(*mitarbeiter);
  } else if (const auto text = m_anmeldung.fehlerText(mitarbeiter.error())) {
    mitarbeiterZeigen({});
    m_mitarbeiterFehler->setFehlerMitZeile(
        QStringLiteral("Die Mitarbeiter konnten nicht geladen werden. ") + *text);
  }
  if (melden) Q_EMIT geladen();
}

void SchadenMeldenView::mitarbeiterZeigen(const QList<Mitarbeiter> &mitarbeiter) {
  QList<PickerEintrag> eintraege;
  for (const Mitarbeiter &m : mitarbeiter)
    eintraege << pickerZeile(m.id, m.name);
  // The person comes from m_eingabe, so an edited damage shows its own person as soon as the names
  // are there.
  pickerFuellen(m_mitarbeiterWahl, kNiemand, eintraege, m_eingabe.mitarbeiterID);
  if (auto *felder = qobject_cast<QFormLayout *>(m_mitarbeiterWahl->parentWidget()->layout()))
    felder->setRowVisible(m_mitarbeiterWahl, !mitarbeiter.isEmpty());
}

// Copies the fields into m_eingabe and leaves alone what the form cannot answer, such as a fixed
// tool. The time of day survives as long as the day is the same: a damage noted at 14:37 keeps
// 14:37, while picking another day sets 12:00.
void SchadenMeldenView::eingabeLesen() {
  if (m_werkzeugWahl) m_eingabe.werkzeugID = pickerAuswahl(m_werkzeugWahl);
  m_eingabe.titel = m_titel->text();
  m_eingabe.beschreibung = m_beschreibung->toPlainText();
  m_eingabe.schwere = SchadenSchwere(m_schwere->currentData().toInt());
  // A refused date is no day: the input keeps its last one while the field says why.
  if (m_datum->date().isValid() && m_datum->date() != m_eingabe.datum.date())
    m_eingabe.datum = QDateTime(m_datum->date(), QTime(12, 0));
  // A hidden picker (no staff list) leaves the edited damage's person unchanged.
  if (m_mitarbeiterWahl->count() > 1) m_eingabe.mitarbeiterID = pickerAuswahl(m_mitarbeiterWahl);
}

QString SchadenMeldenView::feldMeldung(SchadenEingabe::Feld feld) const {
  const FieldMessage *meldung = m_feldMeldungen.value(feld);
  return meldung ? meldung->message() : QString();
}

// Messages set this way stop the rechecking in eingabeGeaendert, so typing does not replace them
// with the result of a field check. It resumes when a check in speichern fails again.
void SchadenMeldenView::setFehler(const QStringList &fehler) {
  m_pruefungGezeigt = false;
  FormularBlatt::setFehler(fehler);
}

void SchadenMeldenView::eingabeGeaendert() {
  // Once the check has spoken, a message goes as soon as its field is filled in.
  if (!m_pruefungGezeigt || speichert()) return;
  eingabeLesen();
  eingabePruefen(m_feldMeldungen, m_eingabe.meldungen());
}

void SchadenMeldenView::setSpeichert(bool speichert) {
  // The base class goes first: the lines below copy the tooltip the save button has by then, and
  // fotoKnopfAktualisieren asks speichert() for the new state.
  FormularBlatt::setSpeichert(speichert);
  // While a save runs the sheet stays open, and says why.
  abbrechenKnopf()->setEnabled(!speichert);
  abbrechenKnopf()->setToolTip(speichernKnopf()->toolTip());
  abbrechenKnopf()->setAccessibleDescription(speichernKnopf()->toolTip());
  fotoKnopfAktualisieren();
}

// Derives the photo button's text, state and tooltip from m_auswahl, m_bereitetVor and
// speichert(), so it has to be called after any of them changes. In an edit there is no button and
// it does nothing.
void SchadenMeldenView::fotoKnopfAktualisieren() {
  if (!m_fotoKnopf) return;
  const QString text = m_auswahl.isEmpty()
                           ? QStringLiteral("Fotos auswählen")
                           : QStringLiteral("%1 Foto(s) ausgewählt").arg(m_auswahl.size());
  m_fotoKnopf->setText(text);
  m_fotoKnopf->setAccessibleName(text);
  m_fotoKnopf->setEnabled(!speichert() && !m_bereitetVor);
  const QString warum =
      m_bereitetVor ? QStringLiteral("Die gewählten Fotos werden gerade vorbereitet.") : QString();
  m_fotoKnopf->setToolTip(warum);
  m_fotoKnopf->setAccessibleDescription(warum);
}

// A new pick replaces the previous one, it does not add to it. With two photos held and three
// picked of which one is refused, the two readable new ones remain; if all three are refused, the
// old two stay. A pick of more than kHoechstFotos is turned down whole before any file is read.
// The paths are taken by value because the coroutine still needs them after its waits.
QCoro::Task<> SchadenMeldenView::setAuswahl(QStringList pfade) {
  // An edit has no photos; a pick that is being prepared finishes first.
  if (!istNeu() || m_bereitetVor) co_return;
  const auto hinweis = [this](const QString &text) {
    m_fotoHinweis->setText(text);
    m_fotoHinweis->setAccessibleName(text);
    m_fotoHinweis->show();
  };
  if (pfade.size() > kHoechstFotos) {
    hinweis(QStringLiteral("Bitte höchstens 6 Fotos auswählen. Die bisherige Auswahl bleibt."));
    co_return;
  }
  // Blocks saving and further picks until the loop is through, and hides the hint of the previous
  // pick.
  setBereitetVor(true, pfade.size());
  QPointer<SchadenMeldenView> self(this);
  // Each photo is read now, as on the damage's own page: one that is refused is named with its
  // reason before anything is reported, and the readable ones of the pick are taken. One at a
  // time, so that only one picked file is held at once.
  QStringList genommen;
  QList<QByteArray> fotos;
  QStringList abgelehnt;
  for (const QString &pfad : std::as_const(pfade)) {
    // The readings belong to the sheet: closing it ends them.
    auto vorbereiten = fotoVorbereiten(pfad, kSchadenFotoMaxPixel, this);
    const FotoErgebnis jpeg = co_await std::move(vorbereiten);
    // The sheet went away: nothing of it may be touched.
    if (!self || (!jpeg && jpeg.error() == FotoAblehnung::abgebrochen)) co_return;
    if (jpeg) {
      genommen << pfad;
      fotos << jpeg->daten;
    } else {
      abgelehnt << nichtUebernommen(pfad, jpeg.error());
    }
  }
  setBereitetVor(false, 0);
  const bool bisherigeBleibt = fotos.isEmpty() && !m_auswahl.isEmpty();
  if (!fotos.isEmpty()) {
    // Both lists are replaced together, as entry i of one belongs to entry i of the other;
    // speichern later cuts them at the same place.
    m_auswahl = genommen;
    m_fotos = fotos;
    fotoKnopfAktualisieren();
  }
  if (abgelehnt.isEmpty()) {
    m_fotoHinweis->hide();
  } else {
    hinweis(QStringLiteral("Nicht übernommen: %1.").arg(abgelehnt.join(QStringLiteral(", "))) +
            (bisherigeBleibt ? QStringLiteral(" Die bisherige Auswahl bleibt.") : QString()));
  }
  Q_EMIT auswahlUebernommen();
}

// The count only chooses between the singular and plural text. The flag is set first because
// fotoKnopfAktualisieren reads it at the end.
void SchadenMeldenView::setBereitetVor(bool bereitetVor, qsizetype anzahl) {
  m_bereitetVor = bereitetVor;
  const QString text = anzahl > 1 ? QStringLiteral("Fotos werden vorbereitet …")
                                  : QStringLiteral("Foto wird vorbereitet …");
  m_vorbereitung->setVisible(bereitetVor);
  m_vorbereitungText->setText(text);
  m_vorbereitungText->setAccessibleName(text);
  if (bereitetVor) m_fotoHinweis->hide();
  // The photos are still being read: a report now would go without them.
  setWartet(bereitetVor ? QStringLiteral("Die Fotos werden noch vorbereitet.") : QString());
  fotoKnopfAktualisieren();
}

void SchadenMeldenView::fotosWaehlen() {
  if (speichert() || !istNeu() || m_bereitetVor) return;
  QPointer<SchadenMeldenView> self(this);
  const QStringList pfade = m_auswaehlen(this);
  // The sheet may have gone while the picker was open, and a cancelled pick must not touch the
  // present selection.
  if (!self || pfade.isEmpty()) return;
  setAuswahl(pfade);
}

// Runs in up to three stages: check the input, save or report the damage, then send the photos. A
// sheet that disappears does not stop the work, and onFertig still learns of the result; only the
// loss of the sign-in object ends it early. Each return that leaves a living sheet after
// setSpeichert(true) has to reset that state first.
QCoro::Task<> SchadenMeldenView::speichern() {
  if (speichert() || m_bereitetVor) co_return;
  eingabeLesen();
  // A report whose photos partly failed is not sent again: new picks go to that damage.
  if (!m_gemeldet) {
    if (!eingabePruefen(m_feldMeldungen, m_eingabe.meldungen())) {
      // Set after the check, since a call to setFehler during it would clear the flag again. From
      // now on eingabeGeaendert rechecks with each change.
      m_pruefungGezeigt = true;
      co_return;
    }
  }
  setSpeichert(true);
  // Everything the save needs is copied: it finishes even when the sheet goes away.
  QPointer<SchadenMeldenView> self(this);
  const QPointer<ToolsAnmeldung> anmeldung(&m_anmeldung);
  const SchadenEingabe eingabe = m_eingabe;
  const auto onFertig = m_optionen.onFertig;
  const QList<QByteArray> fotos = m_fotos;
  const QStringList auswahl = m_auswahl;

  if (m_optionen.vorhanden && m_optionen.speichern) {
    auto aufgabe = antwortAbwarten(m_optionen.speichern(eingabe), onFertig);
    const bool gelungen = co_await std::move(aufgabe);
    if (!anmeldung) co_return;
    if (!self) co_return;
    setSpeichert(false);
    if (gelungen) {
      Q_EMIT gespeichert();
      accept();
    }
    co_return;
  }

  // Taken before m_gemeldet is set below, otherwise a first report without photos would look like
  // a repeated one and onFertig would not be called.
  const bool schonGemeldet = m_gemeldet.has_value();
  std::optional<Schaden> aktuell = m_gemeldet;
  if (!aktuell) {
    const ToolsAPI api = anmeldung->api(toolsToken());
    // The lambda may write to aktuell by reference, because this coroutine and its locals stay
    // alive while it waits for the task.
    auto aufgabe =
        antwortAbwarten(api.schadenMelden(eingabe), [&aktuell](const Schaden &s) { aktuell = s; });
    const bool gemeldet = co_await std::move(aufgabe);
    if (!anmeldung) co_return;
    if (!gemeldet) {
      if (self) setSpeichert(false);
      co_return;
    }
    // From here a further save skips the check and the report and only sends photos to this
    // damage.
    if (self) m_gemeldet = aktuell;
  }
  if (fotos.isEmpty()) {
    // The opener already has a damage reported earlier by this form.
    if (!schonGemeldet && onFertig) onFertig(*aktuell);
    if (!self) co_return;
    setSpeichert(false);
    Q_EMIT gespeichert();
    accept();
    co_return;
  }
  // One photo at a time; each was read and prepared when it was picked.
  int fehlgeschlagen = 0;
  QString grund;
  // Declared outside the loop because the rest is cut off with it. If the sign-in expires on the
  // third of five photos, gesendet is 2 and mid(2) keeps the third to the fifth, including the one
  // just refused.
  qsizetype gesendet = 0;
  bool abgelaufen = false;
  for (; gesendet < fotos.size(); ++gesendet) {
    const ToolsAPI api = anmeldung->api(toolsToken());
    auto aufgabe = api.schadenFotoHochladen(aktuell->id, fotos.at(gesendet));
    const auto ergebnis = co_await std::move(aufgabe);
    if (!anmeldung) co_return;
    if (ergebnis) {
      // The answer to each upload is the damage as it now stands, so onFertig receives it with the
      // photos that arrived.
      aktuell = *ergebnis;
      continue;
    }
    const std::optional<QString> text = anmeldung->fehlerText(ergebnis.error());
    // An expired sign-in has ended the session: the other photos are not sent with it.
    if (!text) {
      abgelaufen = true;
      break;
    }
    // Other failures do not stop the loop; the remaining photos are still tried, and the message
    // shows the reason of the last one that failed.
    ++fehlgeschlagen;
    grund = *text;
  }
  // Called before the check on the sheet, and also when some photos failed: the damage exists in
  // either case and the opener has to know it.
  if (onFertig) onFertig(*aktuell);
  if (!self) co_return;
  m_gemeldet = aktuell;
  if (abgelaufen) {
    // The sign-in screen gives the reason; the photos not sent stay picked for this damage.
    m_auswahl = auswahl.mid(gesendet);
    m_fotos = fotos.mid(gesendet);
    fotoKnopfAktualisieren();
    setSpeichert(false);
    Q_EMIT gespeichert();
    co_return;
  }
  if (fehlgeschlagen == 0) {
    setSpeichert(false);
    Q_EMIT gespeichert();
    accept();
    co_return;
  }
  // With two of four photos failed the text says 2 and gives the reason of the later one. The
  // reason is inserted last, so a percent sign followed by a digit inside it is not taken for a
  // placeholder.
  setFehler({QStringLiteral("Schaden gemeldet, aber %1 Foto(s) konnten nicht übertragen werden: %2 "
                            "Sie können sie in der Schadensansicht ergänzen.")
                 .arg(fehlgeschlagen)
                 .arg(grund)});
  // The failed photos are dropped, not kept for another try. Saving again without a new pick
  // therefore finds no photos, skips onFertig and just closes the sheet.
  m_auswahl.clear();
  m_fotos.clear();
  fotoKnopfAktualisieren();
  setSpeichert(false);
  // Emitted although the sheet stays open with its message, so gespeichert alone does not mean
  // that it was closed.
  Q_EMIT gespeichert();
}
