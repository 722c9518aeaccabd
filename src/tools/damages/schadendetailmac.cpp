/*
 * Shows one damage with, for those allowed to manage it, a bar for changing its status or editing
 * it. The embedded detail view loads the record and hands it over through a callback; that fills
 * m_schaden and builds the bar, so no bar exists before the first successful load. A status change
 * runs from the menu through StatusDialog to statusSetzen, which sends it, takes over the answered
 * record and raises m_version to make the detail view reload. Requests are coroutines that can
 * outlast the panel, so after the answer they check a QPointer before touching members.
 */
#include "tools/damages/schadendetailmac.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/firstfieldfocus.h"
#include "designkit/symbols.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/formularteile.h"
#include "tools/common/toolsseite.h"
#include "tools/damages/schadendetailview.h"
#include "tools/damages/schadenmeldenview.h"
#include "tools/damages/schadentexte.h"
#include "tools/model/fieldreader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace schadentexte;

StatusDialog::StatusDialog(SchadenStatus ziel, QWidget *parent) : QDialog(parent), m_ziel(ziel) {
  setObjectName(QStringLiteral("StatusDialog"));
  const QString titel = QStringLiteral("Status auf „%1“ setzen").arg(statusText(ziel));
  setWindowTitle(titel);
  setAccessibleName(titel);
  setWindowModality(Qt::WindowModal);
  focusFirstFieldWhenShown(this);
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedWidth(440);
  auto *column = columnLayout(this, 14, {20, 20, 20, 20});
  auto *kopf = new QLabel(titel);
  kopf->setFont(AppTheme::textStyle(TextStyle::headline));
  column->addWidget(kopf);
  m_notiz = new QPlainTextEdit;
  m_notiz->setObjectName(QStringLiteral("statusNotiz"));
  m_notiz->setTabChangesFocus(true);
  m_notiz->setPlaceholderText(istAbgeschlossen(ziel)
                                  ? QStringLiteral("Was wurde getan? (z. B. Kabel getauscht)")
                                  : QStringLiteral("Notiz (optional)"));
  m_notiz->setAccessibleName(QStringLiteral("Notiz"));
  m_notiz->setAccessibleDescription(m_notiz->placeholderText());
  // Room for two to five lines plus 12 pixels: with a line spacing of 16 the field is between 44
  // and 92 pixels high.
  const int zeile = m_notiz->fontMetrics().lineSpacing();
  m_notiz->setMinimumHeight(zeile * 2 + 12);
  m_notiz->setMaximumHeight(zeile * 5 + 12);
  // Each edit rechecks the length. The slot uses the message and the button, which are created
  // further down, so no text may be set before they exist.
  connect(m_notiz, &QPlainTextEdit::textChanged, this, &StatusDialog::knopfAktualisieren);
  column->addWidget(m_notiz);
  m_notizMeldung = new FieldMessage(m_notiz);
  column->addWidget(m_notizMeldung);
  auto *hinweis = new QLabel(QStringLiteral("Die Änderung wird mit Ihrem Namen im Verlauf des "
                                            "Schadens und in der Werkzeughistorie gespeichert."));
  hinweis->setWordWrap(true);
  hinweis->setFont(AppTheme::textStyle(TextStyle::caption));
  hinweis->setAccessibleName(hinweis->text());
  column->addWidget(hinweis);
  auto *knoepfe = new QHBoxLayout;
  knoepfe->addStretch(1);
  knoepfe->addWidget(formularteile::blattAbbrechenKnopf(this, this));
  m_uebernehmen = new TelmokarButton(
      QStringLiteral("Übernehmen"), std::nullopt, TelmokarButton::Kind::primary,
      [this] {
        if (m_uebernehmen->isEnabled()) Q_EMIT uebernehmen();
      },
      this);
  m_uebernehmen->setObjectName(QStringLiteral("uebernehmen"));
  m_uebernehmen->setAccessibleName(QStringLiteral("Übernehmen"));
  m_uebernehmen->setDefault(true);
  knoepfe->addWidget(m_uebernehmen);
  column->addLayout(knoepfe);
  knopfAktualisieren();
}

QString StatusDialog::notiz() const {
  return m_notiz->toPlainText();
}

void StatusDialog::setArbeitet(bool arbeitet) {
  m_arbeitet = arbeitet;
  knopfAktualisieren();
}

// Derives the button's whole state from m_arbeitet and the note, so it can run after any change.
// An empty `warum` means enabled; otherwise the text becomes tooltip and accessible description.
void StatusDialog::knopfAktualisieren() {
  // Exactly 1000 characters pass and 1001 do not. The messages below spell out the number, so they
  // have to change together with the constant.
  const bool zuLang = sichtbareZeichen(notiz()) > kNotizHoechstZeichen;
  QString warum;
  if (m_arbeitet)
    warum = QStringLiteral("Die Änderung wird gerade gespeichert.");
  else if (zuLang)
    warum = QStringLiteral("Die Notiz darf höchstens 1000 Zeichen lang sein.");
  m_uebernehmen->setEnabled(warum.isEmpty());
  m_uebernehmen->setText(m_arbeitet ? QStringLiteral("…") : QStringLiteral("Übernehmen"));
  m_uebernehmen->setToolTip(warum);
  m_uebernehmen->setAccessibleDescription(warum);
  // The reason the button is off stands under the note itself.
  m_notizMeldung->setMessage(
      zuLang ? std::optional<QString>(QStringLiteral("Die Notiz darf höchstens 1000 Zeichen lang "
                                                     "sein."))
             : std::nullopt);
  // Restores the placeholder as the note's description once the message is gone.
  if (!zuLang) m_notiz->setAccessibleDescription(m_notiz->placeholderText());
}

SchadenDetailMac::SchadenDetailMac(qint64 schadenID, ToolsAnmeldung &anmeldung,
                                   std::function<void()> onGeaendert, QWidget *parent)
    : QWidget(parent), m_schadenID(schadenID), m_anmeldung(anmeldung),
      m_onGeaendert(std::move(onGeaendert)), m_layout(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("SchadenDetailMac"));
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(0);
  QPointer<SchadenDetailMac> self(this);
  // Runs after each load the view accepts, reloads included, so the bar's status follows the
  // service. The delete action is left empty here and set by rechteAnwenden below.
  m_detail = new SchadenDetailView(schadenID, anmeldung, {}, [self](const Schaden &schaden) {
    if (!self) return;
    self->m_schaden = schaden;
    self->leisteBauen();
  });
  m_layout->addWidget(m_detail, 1);
  const auto rechteAnwenden = [self] {
    if (!self) return;
    SchadenDetailView::FotoLoeschen loeschen;
    // Without the right `loeschen` stays empty, and the view hands its tiles no delete action. The
    // captures live in the function object stored in the view, which a change of rights can
    // replace during the await; nothing captured is used after it.
    if (self->darfVerwalten())
      loeschen = [self](QString foto) -> QCoro::Task<> {
        if (!self) co_return;
        auto aufgabe = self->fotoEntfernen(std::move(foto));
        co_await std::move(aufgabe);
      };
    self->m_detail->setFotoLoeschen(std::move(loeschen));
    self->leisteBauen();
  };
  rechteAnwenden();
  // The right can change while the panel is open.
  connect(&anmeldung, &ToolsAnmeldung::zustandChanged, this, rechteAnwenden);
}

bool SchadenDetailMac::darfVerwalten() const {
  // Qualified because the member's own name hides the free function.
  return schadentexte::darfVerwalten(m_anmeldung);
}

// Rebuilds the bar from the current right and the current damage. If either is missing, the old
// bar is removed and nothing takes its place.
void SchadenDetailMac::leisteBauen() {
  if (m_leiste) {
    m_layout->removeWidget(m_leiste);
    // Deletion waits for the event loop, so hiding keeps the old bar from showing beside the new
    // one until then.
    m_leiste->hide();
    m_leiste->deleteLater();
  }
  if (!darfVerwalten() || !m_schaden) return;
  QPointer<SchadenDetailMac> self(this);
  auto *menueKnopf = new QToolButton;
  menueKnopf->setObjectName(QStringLiteral("statusMenue"));
  menueKnopf->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  menueKnopf->setPopupMode(QToolButton::InstantPopup);
  menueKnopf->setText(QStringLiteral("Status: ") + statusText(m_schaden->status));
  menueKnopf->setIcon(
      Symbols::icon(statusSymbol(m_schaden->status), AppTheme::Colors::textPrimary().color()));
  menueKnopf->setToolTip(QStringLiteral("Bearbeitungsstatus ändern"));
  menueKnopf->setAccessibleName(menueKnopf->text());
  menueKnopf->setAccessibleDescription(QStringLiteral("Bearbeitungsstatus ändern"));
  auto *menue = new QMenu(menueKnopf);
  menue->setAccessibleName(QStringLiteral("Bearbeitungsstatus"));
  for (const SchadenStatus status : alleStatus()) {
    if (status == m_schaden->status) continue;
    QAction *eintrag = menue->addAction(
        Symbols::icon(statusSymbol(status), AppTheme::Colors::textPrimary().color()),
        statusText(status));
    connect(eintrag, &QAction::triggered, this, [self, status] {
      if (self) self->statusWaehlen(status);
    });
  }
  menueKnopf->setMenu(menue);
  m_statusMenue = menueKnopf;
  auto *bearbeiten = new TelmokarButton(QStringLiteral("Bearbeiten"), QStringLiteral("pencil"),
                                        TelmokarButton::Kind::secondary, [self] {
                                          if (self) self->bearbeitenOeffnen();
                                        });
  bearbeiten->setObjectName(QStringLiteral("schadenBearbeiten"));
  bearbeiten->setToolTip(QStringLiteral("Schaden bearbeiten"));
  bearbeiten->setAccessibleName(QStringLiteral("Bearbeiten"));
  bearbeiten->setAccessibleDescription(QStringLiteral("Schaden bearbeiten"));
  auto *leiste = new AktionsLeiste({menueKnopf, bearbeiten});
  m_leiste = leiste;
  m_layout->insertWidget(0, leiste);
}

void SchadenDetailMac::statusWaehlen(SchadenStatus ziel) {
  // One dialog at a time: choosing another status replaces an open dialog, and the note typed
  // there is lost.
  if (m_statusDialog) m_statusDialog->close();
  auto *dialog = new StatusDialog(ziel, this);
  // A save from an earlier dialog may still be running; the new one then starts with its button
  // off.
  dialog->setArbeitet(m_arbeitet);
  QPointer<SchadenDetailMac> self(this);
  QPointer<StatusDialog> zeiger(dialog);
  connect(dialog, &StatusDialog::uebernehmen, this, [self, zeiger] {
    // The dialog is read only now, so the note is the one at the moment of confirming. m_arbeitet
    // stops a second request while the first is under way.
    if (!self || !zeiger || self->m_arbeitet) return;
    self->statusSetzen(zeiger->ziel(), zeiger->notiz());
  });
  m_statusDialog = dialog;
  dialog->open();
}

// The note is taken by value since the coroutine runs on after its caller has returned. An open
// dialog stays up with its button off until the answer comes, then closes on success and on
// failure alike.
QCoro::Task<> SchadenDetailMac::statusSetzen(SchadenStatus ziel, QString notiz) {
  m_arbeitet = true;
  if (m_statusDialog) m_statusDialog->setArbeitet(true);
  QPointer<SchadenDetailMac> self(this);
  const QPointer<ToolsAnmeldung> anmeldung(&m_anmeldung);
  // Copied now, so that the owner can be told after the panel is gone.
  const auto onGeaendert = m_onGeaendert;
  const ToolsAPI api = anmeldung->api(toolsToken());
  auto aufgabe = api.schadenStatusSetzen(m_schadenID, ziel, notiz);
  const auto ergebnis = co_await std::move(aufgabe);
  if (!anmeldung) co_return;
  if (ergebnis) {
    if (self) {
      // The answer holds the changed damage, so the bar shows the new status at once; the raised
      // version then makes the detail view reload.
      m_schaden = *ergebnis;
      leisteBauen();
      if (m_statusDialog) m_statusDialog->close();
      ++m_version;
      m_detail->setVersion(m_version);
    }
    // The list is told even when the panel was left meanwhile.
    if (onGeaendert) onGeaendert();
    // The callback may have closed the panel, so self is checked again before members are used.
    if (!self) co_return;
    m_arbeitet = false;
    Q_EMIT statusGesetzt();
    co_return;
  }
  const std::optional<QString> text = anmeldung->fehlerText(ergebnis.error());
  if (!self) co_return;
  if (m_statusDialog) m_statusDialog->close();
  m_arbeitet = false;
  fehlerZeigen(text);
  // Also emitted on failure: the signal marks the end of the attempt, not its success.
  Q_EMIT statusGesetzt();
}

// Tells the owner or shows the failure. The detail view awaits this and reloads afterwards in
// either case, so no version is raised here.
QCoro::Task<> SchadenDetailMac::fotoEntfernen(QString foto) {
  QPointer<SchadenDetailMac> self(this);
  const QPointer<ToolsAnmeldung> anmeldung(&m_anmeldung);
  const auto onGeaendert = m_onGeaendert;
  const ToolsAPI api = anmeldung->api(toolsToken());
  auto aufgabe = api.schadenFotoLoeschen(m_schadenID, foto);
  const auto ergebnis = co_await std::move(aufgabe);
  if (!anmeldung) co_return;
  if (ergebnis) {
    if (onGeaendert) onGeaendert();
    co_return;
  }
  const std::optional<QString> text = anmeldung->fehlerText(ergebnis.error());
  if (self) fehlerZeigen(text);
}

QCoro::Task<ToolsAPI::Ergebnis<Schaden>>
SchadenDetailMac::aenderungSpeichern(SchadenEingabe eingabe) {
  const qint64 id = m_schaden ? m_schaden->id : m_schadenID;
  const ToolsAPI api = m_anmeldung.api(toolsToken());
  auto aufgabe = api.schadenAendern(id, std::move(eingabe));
  co_return co_await std::move(aufgabe);
}

void SchadenDetailMac::bearbeitenOeffnen() {
  // Editing needs a loaded record, and an edit sheet that still exists blocks a second one.
  if (!m_schaden || m_bearbeiten) return;
  QPointer<SchadenDetailMac> self(this);
  SchadenMeldenView::Optionen optionen;
  optionen.vorhanden = m_schaden;
  const qint64 id = m_schaden->id;
  ToolsAnmeldung &anmeldung = m_anmeldung;
  // Saving outlives the panel: it needs nothing of it.
  optionen.speichern =
      [id, &anmeldung](SchadenEingabe eingabe) -> QCoro::Task<ToolsAPI::Ergebnis<Schaden>> {
    const ToolsAPI api = anmeldung.api(toolsToken());
    return api.schadenAendern(id, std::move(eingabe));
  };
  const auto onGeaendert = m_onGeaendert;
  optionen.onFertig = [self, onGeaendert](const Schaden &) {
    if (self) {
      // setVersion ignores an unchanged number, so the count has to go up first.
      ++self->m_version;
      self->m_detail->setVersion(self->m_version);
    }
    if (onGeaendert) onGeaendert();
  };
  m_bearbeiten = new SchadenMeldenView(m_anmeldung, std::move(optionen), this);
  m_bearbeiten->open();
}

void SchadenDetailMac::fehlerZeigen(const std::optional<QString> &text) {
  // No text: the sign-in expired and the window changes to the sign-in.
  if (!text) return;
  if (m_alert) m_alert->close();
  auto *alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Aktion nicht möglich"), *text,
                                QMessageBox::Ok, this);
  alert->setAttribute(Qt::WA_DeleteOnClose);
  alert->setWindowModality(Qt::WindowModal);
  m_alert = alert;
  // open() returns at once, so the calling coroutine goes on instead of waiting in a nested event
  // loop.
  alert->open();
}
