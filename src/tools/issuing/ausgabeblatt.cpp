/*
 * Provides the frame the issuing sheets share: a column with header and footer, the first load,
 * and the handling of saving and of an expired session. A derived sheet builds header, form and
 * footer in that order, since each call appends to the same column. State changes set the members
 * first and then call anzeigen(), through which the derived sheet refreshes the footer with
 * fussZeigen().
 */
#include "tools/issuing/ausgabeblatt.h"

#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/firstfieldfocus.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/formularteile.h"
#include "tools/common/toolsseite.h"
#include "tools/issuing/dialogteile.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace dialogteile;

AusgabeBlatt::AusgabeBlatt(ToolsAnmeldung &anmeldung, const QString &name, const QString &titel,
                           QSize minimum, QSize groesse, bool laedt, QWidget *parent)
    : QDialog(parent), m_laedt(laedt), m_anmeldung(anmeldung), m_ladenGestartet(!laedt) {
  formularteile::blattEinrichten(this, name, titel, minimum, groesse);
  m_spalte = columnLayout(this, 0);
}

QCoro::Task<> AusgabeBlatt::laden() {
  co_return;
}

void AusgabeBlatt::speichernGescheitert(const QString &meldung) {
  m_serverFehler = meldung;
  anzeigen();
}

void AusgabeBlatt::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // A dialog can be shown more than once, but the load runs only the first time. Starting it here
  // and not in the constructor lets the virtual laden() reach the derived sheet.
  if (!m_ladenGestartet) {
    m_ladenGestartet = true;
    erstesLaden();
  }
}

QCoro::Task<> AusgabeBlatt::erstesLaden() {
  QPointer<AusgabeBlatt> self(this);
  co_await laden();
  // The fields stand once what they offer is in: the first one takes what is typed.
  if (self) focusFirstField(this);
}

ToolsAPI AusgabeBlatt::dienst() const {
  return m_anmeldung.api(toolsToken());
}

void AusgabeBlatt::kopfBauen(const QString &untertitel) {
  kopfBauen({new ToolsSeitenkopf(windowTitle(), untertitel, {})});
}

void AusgabeBlatt::kopfBauen(const QList<QWidget *> &koepfe) {
  for (QWidget *kopf : koepfe)
    m_spalte->addWidget(kopf);
  m_spalte->addWidget(blattTrennlinie());
}

void AusgabeBlatt::fussBauen(const QString &titel, std::function<void()> aktion, QWidget *vorne) {
  // fussZeigen() uses this line and the button without a check, so the footer must be built before
  // the first anzeigen().
  m_fehlerZeile = new FehlerZeile;
  m_spalte->addWidget(m_fehlerZeile);
  m_spalte->addWidget(blattTrennlinie());

  QPointer<AusgabeBlatt> self(this);
  m_knopf = new ArbeitsKnopf(titel, [self, aktion = std::move(aktion)] {
    // A further click while a save is running is ignored, which keeps one input from being sent
    // twice.
    if (self && !self->m_speichert) aktion();
  });
  auto *knoepfe = rowLayout(nullptr, 10, {24, 24, 24, 24});
  if (vorne) knoepfe->addWidget(vorne);
  knoepfe->addStretch(1);
  knoepfe->addWidget(formularteile::blattAbbrechenKnopf(this));
  knoepfe->addWidget(m_knopf);
  m_spalte->addLayout(knoepfe);
}

void AusgabeBlatt::fussZeigen(const QString &grund) {
  m_fehlerZeile->setText(m_serverFehler);
  m_knopf->setArbeitet(m_speichert);
  // An empty reason means the action is possible; any text disables the button and is attached to
  // it as the explanation.
  m_knopf->knopf()->setEnabled(grund.isEmpty());
  grundSetzen(m_knopf->knopf(), grund);
}

bool AusgabeBlatt::ladenAbgelaufen(const ToolsAPIFehler &fehler) {
  QPointer<AusgabeBlatt> self(this);
  if (!abgelaufenSchliessen(self, m_anmeldung, fehler)) return false;
  // Closing may have destroyed the sheet, hence the check before the member is written.
  if (self) m_laedt = false;
  return true;
}

bool AusgabeBlatt::ladenFehlgeschlagen(const ToolsAPIFehler &fehler) {
  if (ladenAbgelaufen(fehler)) return true;
  // Only stored here; it appears with the caller's next anzeigen().
  m_serverFehler = fehler.meldung();
  return false;
}

void AusgabeBlatt::bestaetigen(const QString &titel, const QString &text, const QString &jaText,
                               std::function<void()> speichern) {
  // A second question is not opened while the first still exists.
  if (m_bestaetigung) return;
  auto *frage = new QMessageBox(QMessageBox::Question, titel, text, QMessageBox::NoButton, this);
  frage->setAttribute(Qt::WA_DeleteOnClose);
  frage->setWindowModality(Qt::WindowModal);
  frage->setAccessibleName(titel);
  QPushButton *ja = frage->addButton(jaText, QMessageBox::AcceptRole);
  ja->setAccessibleName(jaText);
  QPushButton *nein = frage->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
  nein->setAccessibleName(QStringLiteral("Abbrechen"));
  frage->setDefaultButton(ja);
  frage->setEscapeButton(nein);
  QPointer<AusgabeBlatt> self(this);
  // Only the confirming button is connected, so cancelling or Escape ends the question without
  // saving.
  connect(ja, &QPushButton::clicked, this, [self, speichern = std::move(speichern)] {
    if (self && !self->m_speichert) speichern();
  });
  m_bestaetigung = frage;
  frage->open();
}

void AusgabeBlatt::speichernBeginnen() {
  m_serverFehler.reset();
  m_speichert = true;
  anzeigen();
}

// Works on the guarded pointer and the session passed in, because a save can outlive its sheet.
// The session is told of the refusal even when no sheet is left to close.
bool AusgabeBlatt::abgelaufenSchliessen(const QPointer<AusgabeBlatt> &self, ToolsAnmeldung &sitzung,
                                        const ToolsAPIFehler &fehler) {
  if (!sitzung.expireOnRefusal(fehler)) return false;
  if (self) self->reject();
  return true;
}

void AusgabeBlatt::speichernFehlgeschlagen(const QPointer<AusgabeBlatt> &self,
                                           ToolsAnmeldung &sitzung, const ToolsAPIFehler &fehler) {
  // Reset first, so that the anzeigen() in speichernGescheitert() shows the button ready for
  // another try.
  if (self) self->m_speichert = false;
  if (abgelaufenSchliessen(self, sitzung, fehler)) return;
  if (self) self->speichernGescheitert(fehler.meldung());
}
