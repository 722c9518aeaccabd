/*
 * Collects a beacon's name, identity and, for a new one, an optional target, and sends them in one
 * or two requests. Typing, a heard beacon and the target controls lead to aktualisieren, which
 * derives visibility, messages and the save button from the member state. The first showing starts
 * scanning and target loading for a new beacon. Saving stores the beacon first and assigns it
 * second; m_angelegt carries the stored beacon over a failed assignment. The coroutines can
 * outlast the dialog, so they test a QPointer after each wait before touching members.
 */
#include "tools/beaconmonitor/beaconbearbeitendialog.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/fieldmessage.h"
#include "designkit/firstfieldfocus.h"
#include "designkit/symbols.h"
#include "tools/beaconmonitor/aktionsmeldung.h"
#include "tools/beaconmonitor/beaconwerte.h"
#include "tools/beaconmonitor/beaconziele.h"
#include "tools/beaconmonitor/nahebeaconliste.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/formularteile.h"
#include "tools/common/ladefehlerzeile.h"
#include "tools/common/pickerzeile.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <utility>

BeaconBearbeitenDialog::BeaconBearbeitenDialog(ToolsAnmeldung &anmeldung,
                                               std::optional<VerwalteterBeacon> beacon,
                                               QList<VerwalteterBeacon> vorhandene,
                                               std::function<void()> onGespeichert,
                                               MacBeaconScanner::SourceFactory quelle,
                                               QWidget *parent)
    : QDialog(parent), m_anmeldung(anmeldung), m_beacon(std::move(beacon)),
      m_vorhandene(std::move(vorhandene)), m_onGespeichert(std::move(onGespeichert)) {
  m_scanner = quelle ? new MacBeaconScanner(
                           std::move(quelle), [] { return QDateTime::currentDateTimeUtc(); }, this)
                     : new MacBeaconScanner(this);
  const QString titel =
      istNeu() ? QStringLiteral("Beacon hinzufügen") : QStringLiteral("Beacon bearbeiten");
  setWindowTitle(titel);
  setAccessibleName(titel);
  setWindowModality(Qt::WindowModal);
  focusFirstFieldWhenShown(this);
  setFixedWidth(600);
  auto *spalte = columnLayout(this, 14, {22, 22, 22, 22});
  spalte->addWidget(new DesignText(titel, AppTheme::textStyle(TextStyle::title3, QFont::DemiBold),
                                   AppTheme::Colors::textPrimary()));

  // Only a new beacon gets the nearby list. m_nahe stays null when editing, so later uses test it
  // first. Choosing an entry leads to uebernehmen.
  if (istNeu()) {
    m_nahe = new NaheBeaconListe(*m_scanner, m_vorhandene,
                                 [this](const DetectedBeacon &b) { uebernehmen(b); });
    spalte->addWidget(m_nahe);
  }

  m_formular = new QWidget;
  m_form = new QFormLayout(m_formular);
  m_form->setContentsMargins(0, 0, 0, 0);
  m_form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_form->setHorizontalSpacing(12);
  m_form->setVerticalSpacing(10);
  // Each edit reports its changes to aktualisieren, which reads widgets from all over the dialog.
  // No text may therefore be set here, before the rest has been built.
  const auto feld = [this](const QString &name, const QString &hinweis) {
    auto *edit = new QLineEdit;
    edit->setPlaceholderText(hinweis);
    edit->setAccessibleName(name);
    connect(edit, &QLineEdit::textChanged, this, [this] { aktualisieren(); });
    return edit;
  };
  // A field over the line that says what it still needs or why its text is refused.
  const auto mitMeldung = [this](QWidget *inhalt, const QList<QWidget *> &felder) {
    // The returned cell, not the input inside it, becomes the form row, so hiding a row takes its
    // messages along. m_meldungen maps each input to its message for meldung().
    auto *zelle = new QWidget;
    auto *spalte = columnLayout(zelle, 4);
    spalte->addWidget(inhalt);
    for (QWidget *f : felder) {
      auto *meldung = new FieldMessage(f);
      spalte->addWidget(meldung);
      m_meldungen.insert(f, meldung);
    }
    return zelle;
  };
  m_bezeichnung = feld(QStringLiteral("Bezeichnung"), QStringLiteral("z. B. Koffer Elektro"));
  m_form->addRow(QStringLiteral("Bezeichnung *"), mitMeldung(m_bezeichnung, {m_bezeichnung}));
  m_uuid = feld(QStringLiteral("UUID"), QStringLiteral("XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX"));
  QFont mono = AppTheme::textStyle(TextStyle::body);
  mono.setFamily(QStringLiteral("monospace"));
  mono.setStyleHint(QFont::Monospace);
  m_uuid->setFont(mono);
  m_form->addRow(QStringLiteral("UUID *"), mitMeldung(m_uuid, {m_uuid}));
  m_major = feld(QStringLiteral("Major"), QStringLiteral("0–65535"));
  m_minor = feld(QStringLiteral("Minor"), QStringLiteral("0–65535"));
  m_major->setFixedWidth(100);
  m_minor->setFixedWidth(100);
  auto *nummern = new QWidget;
  auto *nummernZeile = new QHBoxLayout(nummern);
  nummernZeile->setContentsMargins(0, 0, 0, 0);
  nummernZeile->addWidget(m_major);
  nummernZeile->addWidget(m_minor);
  nummernZeile->addStretch(1);
  m_nummern = mitMeldung(nummern, {m_major, m_minor});
  m_form->addRow(QStringLiteral("Major / Minor *"), m_nummern);

  // These controls exist only for a new beacon. When editing, m_ziel and its companions stay null,
  // which is why other methods check m_ziel or istNeu() before using them.
  if (istNeu()) {
    m_zielArtZeile = new QWidget;
    auto *chips = rowLayout(m_zielArtZeile, 6);
    const QList<std::pair<QString, QString>> arten{
        {QStringLiteral("Später"), QStringLiteral("keine")},
        {QStringLiteral("Werkzeug"), QStringLiteral("werkzeug")},
        {QStringLiteral("Koffer"), QStringLiteral("koffer")}};
    for (const auto &[text, wert] : arten) {
      auto *chip =
          new TelmokarFilterChip(text, wert == m_zielArt, [this, w = wert] { setZielArt(w); });
      chip->setAccessibleName(QStringLiteral("Zuordnen zu: ") + text);
      chip->setProperty("zielArt", wert);
      chips->addWidget(chip);
      m_zielArtChips << chip;
    }
    chips->addStretch(1);
    m_form->addRow(QStringLiteral("Zuordnen zu"), m_zielArtZeile);
    m_ziel = new QComboBox;
    m_zielLabel = new QLabel(QStringLiteral("Werkzeug *"));
    connect(m_ziel, &QComboBox::currentIndexChanged, this, [this] { aktualisieren(); });
    m_zielZelle = mitMeldung(m_ziel, {m_ziel});
    m_zielFehler = new LadeFehlerZeile(QStringLiteral("Ziele"), [this] { zieleLaden(); });
    m_zielZelle->layout()->addWidget(m_zielFehler);
    m_form->addRow(m_zielLabel, m_zielZelle);
  }
  spalte->addWidget(m_formular);

  m_fehlerZeile = formularteile::fehlerZeile(&m_fehlerText);
  spalte->addWidget(m_fehlerZeile);

  auto *knoepfe = new QHBoxLayout;
  knoepfe->setSpacing(10);
  if (istNeu()) {
    m_manuellAn = new TelmokarTextAction(QStringLiteral("Werte manuell eingeben"), false,
                                         TelmokarTextAction::Tone::accent, std::nullopt,
                                         [this] { setManuell(true); });
    m_manuellAus = new TelmokarTextAction(QStringLiteral("Gefundenen Beacon wählen"), false,
                                          TelmokarTextAction::Tone::accent, std::nullopt,
                                          [this] { setManuell(false); });
    m_manuellAn->setAccessibleName(m_manuellAn->title());
    m_manuellAus->setAccessibleName(m_manuellAus->title());
    knoepfe->addWidget(m_manuellAn);
    knoepfe->addWidget(m_manuellAus);
  }
  knoepfe->addStretch(1);
  m_abbrechen = formularteile::blattAbbrechenKnopf(this, this);
  knoepfe->addWidget(m_abbrechen);
  m_speichern = new TelmokarButton(
      QStringLiteral("Speichern"), std::nullopt, TelmokarButton::Kind::primary,
      [this] { beaconSpeichern(); }, this);
  m_speichern->setDefault(true);
  knoepfe->addWidget(m_speichern);
  spalte->addLayout(knoepfe);

  // Prefilling waits until here because setText fires textChanged and so runs aktualisieren, which
  // uses m_speichern and other pointers that have no initial value.
  if (m_beacon) {
    m_bezeichnung->setText(m_beacon->bezeichnung);
    m_uuid->setText(m_beacon->uuid);
    m_major->setText(QString::number(m_beacon->major));
    m_minor->setText(QString::number(m_beacon->minor));
  }
  zielAuswahlFuellen();
  aktualisieren();
}

BeaconBearbeitenDialog::~BeaconBearbeitenDialog() {
  // Child objects are deleted only after this body has run, so m_scanner is still valid here. This
  // covers a dialog destroyed without passing through done().
  m_scanner->stopScanning();
}

FieldMessage *BeaconBearbeitenDialog::meldung(QWidget *feld) const {
  return m_meldungen.value(feld);
}

TelmokarTextAction *BeaconBearbeitenDialog::manuellKnopf() const {
  return m_manuell ? m_manuellAus : m_manuellAn;
}

bool BeaconBearbeitenDialog::formularSichtbar() const {
  return !istNeu() || m_manuell || m_gewaehlt;
}

// All conditions must hold: a name that is not empty after ohneLeerraum, an accepted UUID, two
// accepted numbers and, for a new beacon with a target kind other than "keine", a picked target.
// The target test relies on istNeu() coming first, because m_ziel is null when editing.
bool BeaconBearbeitenDialog::kannSpeichern() const {
  if (BeaconWerte::ohneLeerraum(m_bezeichnung->text()).isEmpty()) return false;
  if (!BeaconWerte::uuidGueltig(m_uuid->text())) return false;
  if (!BeaconWerte::zahlWert(m_major->text()) || !BeaconWerte::zahlWert(m_minor->text()))
    return false;
  if (istNeu() && m_zielArt != QLatin1String("keine") && !pickerAuswahl(m_ziel)) return false;
  return true;
}

void BeaconBearbeitenDialog::setZielArt(const QString &art) {
  if (m_angelegt) return; // the added beacon keeps the target it is being assigned to
  m_zielArt = art;
  for (TelmokarFilterChip *chip : std::as_const(m_zielArtChips))
    chip->setSelected(chip->property("zielArt").toString() == art);
  if (m_ziel) m_ziel->setCurrentIndex(0); // a new kind clears the chosen target
  zielAuswahlFuellen();
  aktualisieren();
}

void BeaconBearbeitenDialog::setManuell(bool manuell) {
  m_manuell = manuell;
  if (!manuell) {
    // Going back to the list drops the earlier choice, here and in the list. With m_manuell off
    // and m_gewaehlt empty, formularSichtbar is false for a new beacon, so the form closes until
    // another entry is picked.
    m_gewaehlt.reset();
    if (m_nahe) m_nahe->setGewaehlt(std::nullopt);
  }
  aktualisieren();
}

void BeaconBearbeitenDialog::uebernehmen(const DetectedBeacon &beacon) {
  if (m_angelegt) return;
  m_gewaehlt = beacon.id();
  m_uuid->setText(beacon.uuid);
  m_major->setText(QString::number(beacon.major));
  m_minor->setText(QString::number(beacon.minor));
  // Only an empty name is filled, so one the user typed survives. Major 7 and Minor 12 give
  // "Beacon 7-12".
  if (m_bezeichnung->text().isEmpty())
    m_bezeichnung->setText(QStringLiteral("Beacon %1-%2").arg(beacon.major).arg(beacon.minor));
  if (m_nahe) m_nahe->setGewaehlt(m_gewaehlt);
  aktualisieren();
}

void BeaconBearbeitenDialog::zielAuswahlFuellen() {
  if (m_ziel) BeaconZiele::eintragen(m_ziel, m_zielArt, m_werkzeuge, m_koffer);
}

void BeaconBearbeitenDialog::aktualisieren() {
  const bool sichtbar = formularSichtbar();
  m_formular->setVisible(sichtbar);
  // A heard beacon brings its own UUID and numbers, so these rows appear only for editing and
  // manual entry.
  const bool werteZeigen = !istNeu() || m_manuell;
  // setRowVisible looks up the widget the form row holds, which is the cell around the edit, hence
  // parentWidget().
  m_form->setRowVisible(m_uuid->parentWidget(), werteZeigen);
  m_form->setRowVisible(m_nummern, werteZeigen);
  const bool mitZiel = istNeu() && m_zielArt != QLatin1String("keine");
  const bool werkzeugZiel = m_zielArt == QLatin1String("werkzeug");
  if (m_ziel) {
    const QString label = werkzeugZiel ? QStringLiteral("Werkzeug *") : QStringLiteral("Koffer *");
    m_zielLabel->setText(label);
    // Dropping the last two characters removes the blank and the asterisk: "Werkzeug *" is
    // announced as "Werkzeug".
    m_ziel->setAccessibleName(label.chopped(2));
    m_form->setRowVisible(m_zielZelle, mitZiel);
    // An empty picker would say there is nothing to assign: say that the list did not load.
    const std::optional<QString> ladeFehler = werkzeugZiel ? m_werkzeugeFehler : m_kofferFehler;
    // The line is set on each pass, with nullopt when no error is stored or no target is wanted.
    // It has to precede the reasons below, which ask whether it is visible.
    m_zielFehler->setFehler(
        mitZiel && ladeFehler
            ? std::optional<QString>(
                  (werkzeugZiel ? QStringLiteral("Die Werkzeuge konnten nicht geladen werden. ")
                                : QStringLiteral("Die Koffer konnten nicht geladen werden. ")) +
                  *ladeFehler)
            : std::nullopt);
  }
  // What keeps the button off, beside the field it concerns.
  const auto wenn = [](bool bedingung, const QString &text) {
    return bedingung ? std::optional<QString>(text) : std::nullopt;
  };
  const auto leer = [](const QLineEdit *f) {
    return BeaconWerte::ohneLeerraum(f->text()).isEmpty();
  };
  const auto zahl = [&wenn, &leer](const QLineEdit *f, const QString &name) {
    return wenn(!leer(f) && !BeaconWerte::zahlWert(f->text()),
                name + QStringLiteral(" muss eine ganze Zahl von 0 bis 65535 sein."));
  };
  // An entry has the refusal text first and the request for missing input second. leer() decides
  // between them, so a field never gets both: an empty Major asks for input, while a non-empty one
  // that zahlWert rejects is refused.
  QList<formularteile::FeldGrund> gruende{
      {meldung(m_bezeichnung), std::nullopt,
       wenn(leer(m_bezeichnung), QStringLiteral("Bitte eine Bezeichnung eingeben."))},
      {meldung(m_uuid),
       wenn(!leer(m_uuid) && !BeaconWerte::uuidGueltig(m_uuid->text()),
            QStringLiteral("Die UUID hat die Form XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX (Ziffern "
                           "und A–F).")),
       wenn(leer(m_uuid), QStringLiteral("Bitte die UUID eingeben."))},
      {meldung(m_major), zahl(m_major, QStringLiteral("Major")),
       wenn(leer(m_major), QStringLiteral("Bitte Major eingeben (0–65535)."))},
      {meldung(m_minor), zahl(m_minor, QStringLiteral("Minor")),
       wenn(leer(m_minor), QStringLiteral("Bitte Minor eingeben (0–65535)."))}};
  // While the load error is showing, the request to pick something is held back, as the list did
  // not arrive. isVisibleTo(this) also answers before the dialog is on screen, when isVisible()
  // would be false.
  if (m_ziel)
    gruende.append({meldung(m_ziel), std::nullopt,
                    wenn(mitZiel && !pickerAuswahl(m_ziel) && !m_zielFehler->isVisibleTo(this),
                         werkzeugZiel ? QStringLiteral("Bitte ein Werkzeug wählen.")
                                      : QStringLiteral("Bitte einen Koffer wählen."))});
  formularteile::feldGruendeZeigen(gruende);
  if (m_manuellAn) {
    m_manuellAn->setVisible(!m_manuell);
    m_manuellAus->setVisible(m_manuell);
  }
  // Once added, the beacon's identity is fixed; only its assignment is still to be sent.
  const bool offen = !m_angelegt;
  for (QWidget *w : {static_cast<QWidget *>(m_bezeichnung), static_cast<QWidget *>(m_uuid),
                     static_cast<QWidget *>(m_major), static_cast<QWidget *>(m_minor)})
    w->setEnabled(offen);
  if (m_nahe) m_nahe->setEnabled(offen);
  if (m_zielArtZeile) m_zielArtZeile->setEnabled(offen);

  const QString titel = !istNeu() ? QStringLiteral("Speichern")
                        : m_zielArt == QLatin1String("keine")
                            ? QStringLiteral("Hinzufügen")
                            : QStringLiteral("Hinzufügen und zuordnen");
  m_speichern->setText(titel);
  m_speichern->setAccessibleName(titel);
  m_speichern->updateGeometry();
  const bool aktiv = kannSpeichern() && !m_speichert;
  m_speichern->setEnabled(aktiv);
  // The text stays empty while saving is possible, which also clears an explanation left from an
  // earlier pass. A running save takes precedence over missing input.
  QString warum;
  if (m_speichert)
    warum = QStringLiteral("Wird gespeichert …");
  else if (!aktiv)
    warum = QStringLiteral("Bitte Bezeichnung, eine gültige UUID sowie Major und Minor (0–65535) "
                           "angeben%1.")
                .arg(istNeu() && m_zielArt != QLatin1String("keine")
                         ? QStringLiteral(" und ein Ziel wählen")
                         : QString());
  m_speichern->setToolTip(warum);
  m_speichern->setAccessibleDescription(warum);
  adjustSize();
}

void BeaconBearbeitenDialog::setFehler(std::optional<QString> fehler) {
  m_fehler = std::move(fehler);
  formularteile::fehlerZeigen(m_fehlerZeile, m_fehlerText, m_fehler);
  adjustSize();
}

void BeaconBearbeitenDialog::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // exchange returns the previous value, so scanning and loading start on the first showing only,
  // not when the dialog is hidden and shown again.
  if (std::exchange(m_gezeigt, true)) return;
  if (istNeu()) {
    m_scanner->startScanning();
    zieleLaden();
  }
}

void BeaconBearbeitenDialog::reject() {
  m_scanner->stopScanning();
  // An earlier attempt added the beacon; the card shows it even though its assignment failed.
  if (m_angelegt && m_onGespeichert) m_onGespeichert();
  QDialog::reject();
}

void BeaconBearbeitenDialog::done(int result) {
  m_scanner->stopScanning();
  QDialog::done(result);
}

// Reads tools and cases one after the other and refills the picker when both answers are in.
// Calling it again is the way to retry.
QCoro::Task<> BeaconBearbeitenDialog::zieleLaden() {
  if (!istNeu()) co_return;
  QPointer<BeaconBearbeitenDialog> self(this);
  const ToolsAPI api = m_anmeldung.api(toolsToken());
  const QSet<QString> belegt = BeaconZiele::belegt(m_vorhandene);
  auto aufgabe = api.werkzeuge(false);
  const auto werkzeuge = co_await std::move(aufgabe);
  if (!self) co_return;
  // A failed load leaves an empty list plus the session's error text; a successful one replaces
  // both, so a retry also removes the old error. The cases are still read when the tools fail.
  m_werkzeuge = werkzeuge ? BeaconZiele::freieWerkzeuge(*werkzeuge, belegt) : QList<Werkzeug>();
  m_werkzeugeFehler = werkzeuge ? std::nullopt : m_anmeldung.fehlerText(werkzeuge.error());
  auto kofferLesen = api.kofferListe(false);
  const auto koffer = co_await std::move(kofferLesen);
  if (!self) co_return;
  m_koffer = koffer ? BeaconZiele::freieKoffer(*koffer, belegt) : QList<KofferUebersicht>();
  m_kofferFehler = koffer ? std::nullopt : m_anmeldung.fehlerText(koffer.error());
  zielAuswahlFuellen();
  aktualisieren();
  Q_EMIT zieleGeladen();
}

// Requires the conditions of kannSpeichern; the function itself checks only the two numbers it
// must unwrap and that no other save is running. Unless the dialog goes away first, it ends in
// fehlschlag with the dialog still open or in accept().
QCoro::Task<> BeaconBearbeitenDialog::beaconSpeichern() {
  const auto major = BeaconWerte::zahlWert(m_major->text());
  const auto minor = BeaconWerte::zahlWert(m_minor->text());
  if (!major || !minor || m_speichert) co_return;
  m_speichert = true;
  aktualisieren();
  QPointer<BeaconBearbeitenDialog> self(this);
  // The session gets its own guard, since it may go away during a wait as well; a late callback is
  // then skipped.
  QPointer<ToolsAnmeldung> anmeldung(&m_anmeldung);
  // The requests belong to the session, so they finish even when the sheet closes meanwhile.
  const ToolsAPI api = m_anmeldung.api(toolsToken());
  // Copied because the member disappears with the dialog, while a late answer may still have to
  // call it.
  const std::function<void()> gespeichert = m_onGespeichert;
  // The lambda uses this, so it may be called only after self has been checked. m_speichert is
  // cleared before aktualisieren so that the button can come back for a retry.
  const auto fehlschlag = [this](const ToolsAPIFehler &fehler) {
    if (auto text = verwaltungsFehler(m_anmeldung, fehler)) setFehler(*text);
    m_speichert = false;
    aktualisieren();
    Q_EMIT speichernBeendet();
  };

  // On a retry after a failed assignment this block is skipped: the beacon in m_angelegt already
  // exists, and sending it again would ask for a second one.
  if (!m_angelegt) {
    const std::optional<qint64> id = m_beacon ? std::optional<qint64>(m_beacon->id) : std::nullopt;
    const QString uuid = m_uuid->text();
    const QString bezeichnung = m_bezeichnung->text();
    auto aufgabe = api.beaconSpeichern(id, uuid, *major, *minor, bezeichnung);
    const auto ergebnis = co_await std::move(aufgabe);
    if (!self) {
      // Closed while it was being added: the card still learns of the new beacon.
      if (ergebnis && anmeldung && gespeichert) gespeichert();
      co_return;
    }
    if (!ergebnis) {
      fehlschlag(ergebnis.error());
      co_return;
    }
    // Set before the assignment starts. If that fails, the aktualisieren call in fehlschlag locks
    // the identity fields, and the next click continues with this id.
    if (istNeu()) m_angelegt = *ergebnis;
  }
  const std::optional<qint64> ziel = m_ziel ? pickerAuswahl(m_ziel) : std::nullopt;
  if (istNeu() && m_zielArt != QLatin1String("keine") && ziel) {
    auto zuordnen = api.beaconZuordnen(m_angelegt->id, m_zielArt, *ziel);
    const auto zuordnung = co_await std::move(zuordnen);
    if (!self) {
      // The outcome of the assignment does not matter here, because the beacon itself exists by
      // now and the caller has to learn of it.
      if (anmeldung && gespeichert) gespeichert();
      co_return;
    }
    if (!zuordnung) {
      fehlschlag(zuordnung.error());
      co_return;
    }
  }
  m_scanner->stopScanning();
  m_angelegt.reset(); // saved completely: closing is no cancel
  if (gespeichert) gespeichert();
  m_speichert = false;
  Q_EMIT speichernBeendet();
  accept();
}
