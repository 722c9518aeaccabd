/*
 * Shows one case and runs the actions on it against the tools service. The loaded header decides
 * which buttons the bar offers, so the bar is built again when the header, the busy flag or the
 * session changes. Archiving, the deletion check and the deletion are coroutines that share one
 * busy flag, so one of them runs at a time. After the answer they first make sure that session and
 * page still exist. Deletion takes three steps: the service's check, a question to the user, then
 * the request itself. Dialogs share one slot, and opening one closes its predecessor.
 */
#include "tools/cases/kofferverwaltungmac.h"

#include "designkit/buttons.h"
#include "tools/cases/kofferbearbeitenview.h"
#include "tools/cases/kofferdetailview.h"
#include "tools/cases/kofferinhaltbearbeitenview.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/seitenteile.h"
#include "tools/common/toolsseite.h"
#include "tools/inventory/etikettvorschau.h"
#include "tools/inventory/inventarzugang.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

// Nothing is requested here: the header loads with the first show. Until then `m_kopf` is empty,
// so the bar starts in the form for an active case, with editing locked.
KofferVerwaltungMac::KofferVerwaltungMac(qint64 kofferID, std::optional<QString> vorschauName,
                                         ToolsAnmeldung &anmeldung,
                                         std::function<void()> onGeaendert, QWidget *parent)
    : QWidget(parent), m_kofferID(kofferID), m_vorschauName(std::move(vorschauName)),
      m_anmeldung(anmeldung), m_onGeaendert(std::move(onGeaendert)),
      m_spalte(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("KofferVerwaltungMac"));
  m_spalte->setContentsMargins(0, 0, 0, 0);
  m_spalte->setSpacing(0);
  leisteBauen();
  detailBauen();
  // The bar follows the session's state and rights.
  connect(&anmeldung, &ToolsAnmeldung::zustandChanged, this, [this] { leisteBauen(); });
}

// Before the header has loaded, or after a failed load, the name given by the opener stands in,
// and without that the plain word "Koffer".
QString KofferVerwaltungMac::anzeigeName() const {
  if (m_kopf) return m_kopf->name;
  return m_vorschauName.value_or(QStringLiteral("Koffer"));
}

// Builds the text from two fixed sentences with an optional one between them. With 3 tool
// assignments it reads "3 Werkzeug(e) werden aus dem Koffer gelöst ..."; with 0, or without a
// check result, that sentence is left out.
QString KofferVerwaltungMac::loeschText(const std::optional<KofferLoeschpruefung> &pruefung) {
  QString text = QStringLiteral("Koffer, QR-Kennung und Foto werden dauerhaft entfernt. ");
  if (pruefung && pruefung->wirdEntfernt.werkzeugzuordnungen > 0)
    text += QString::number(pruefung->wirdEntfernt.werkzeugzuordnungen) +
            QStringLiteral(" Werkzeug(e) werden aus dem Koffer gelöst, bleiben aber im Bestand. ");
  return text + QStringLiteral("Das lässt sich nicht rückgängig machen.");
}

// Explains why a check refused deletion. For an archived case the reason is its history, which is
// spelled out in brackets; a case that is not archived gets the hint that archiving comes first.
KofferVerwaltungMac::Meldung KofferVerwaltungMac::verweigerung(const KofferLoeschpruefung &pruefung,
                                                               const QString &anzeigeName) {
  if (pruefung.archiviert)
    return {QStringLiteral("Löschen nicht möglich"),
            zitiert(anzeigeName) + QStringLiteral(" hat Historie (") + pruefung.historieText() +
                QStringLiteral("). Zur Nachvollziehbarkeit bleibt er archiviert erhalten.")};
  return {QStringLiteral("Löschen nicht möglich"),
          QStringLiteral("Nur archivierte Koffer können gelöscht werden.")};
}

void KofferVerwaltungMac::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Spontaneous show events come from the window system, for instance when a minimised window
  // returns. They must not count as the first appearance, and later shows do not load again.
  if (m_erschienen || event->spontaneous()) return;
  m_erschienen = true;
  kopfLaden();
}

// Builds a whole new bar instead of updating buttons, so rights, header and busy flag are read in
// one place. Without the right to manage cases `neu` stays null and the page has no bar. The
// button handlers hold the page through a QPointer and test the busy flag again when clicked.
void KofferVerwaltungMac::leisteBauen() {
  QWidget *neu = nullptr;
  if (inventar::darfVerwalten(m_anmeldung)) {
    QPointer<KofferVerwaltungMac> self(this);
    const QString laeuft = QStringLiteral("Eine Aktion läuft noch.");
    QList<QWidget *> inhalt;
    inhalt << aktionsKnopf(QStringLiteral("QR-Etikett"), QStringLiteral("qrcode"), [self] {
      if (self) self->etikettOeffnen();
    });
    // An unknown header falls into the other branch, so reactivating and deleting are offered only
    // for a case known to be inactive.
    if (m_kopf && !m_kopf->aktiv) {
      auto *reaktivieren = aktionsKnopf(QStringLiteral("Reaktivieren"),
                                        QStringLiteral("arrow.uturn.backward.circle"), [self] {
                                          if (self && !self->m_arbeitet) self->archivieren(true);
                                        });
      sperren(reaktivieren, m_arbeitet, laeuft);
      auto *loeschen = new LoeschenKnopf(QStringLiteral("Löschen …"), [self] {
        if (self && !self->m_arbeitet) self->loeschpruefungStarten();
      });
      loeschen->setAccessibleName(QStringLiteral("Löschen …"));
      sperren(loeschen, m_arbeitet, laeuft);
      inhalt << reaktivieren << loeschen;
    } else {
      inhalt << aktionsKnopf(QStringLiteral("Inhalt bearbeiten"),
                             QStringLiteral("list.bullet.rectangle"), [self] {
                               if (self) self->inhaltOeffnen();
                             });
      // Without the case's own data the form would create a new case instead.
      auto *bearbeiten =
          aktionsKnopf(QStringLiteral("Bearbeiten"), QStringLiteral("pencil"), [self] {
            if (self) self->bearbeitenOeffnen();
          });
      sperren(bearbeiten, !m_kopf,
              QStringLiteral("Erst möglich, wenn die Daten des Koffers geladen sind."));
      auto *archiv =
          aktionsKnopf(QStringLiteral("Archivieren"), QStringLiteral("archivebox"), [self] {
            if (self && !self->m_arbeitet) self->archivFragen();
          });
      sperren(archiv, m_arbeitet, laeuft);
      inhalt << bearbeiten << archiv;
    }
    neu = new AktionsLeiste(inhalt);
  }
  kopfEinsetzen(m_spalte, m_leiste, neu);
  // `m_leiste` has to follow the swap, because the next rebuild passes it as the widget to be
  // replaced.
  m_leiste = neu;
}

// The new view takes over the old one's place in the layout. The old one is hidden at once, since
// deleteLater() removes it only when control is back in the event loop and both would be visible
// until then.
void KofferVerwaltungMac::detailBauen() {
  auto *neu = new KofferDetailView(m_kofferID, m_vorschauName, m_anmeldung);
  if (m_detail) {
    m_spalte->replaceWidget(m_detail, neu);
    m_detail->hide();
    m_detail->deleteLater();
  } else {
    m_spalte->addWidget(neu, 1);
  }
  m_detail = neu;
}

// Run after a change: the detail view is replaced by a fresh one and the header is requested
// again. The new request also outdates a header request still under way, so an answer from before
// the change cannot overwrite the newer state.
void KofferVerwaltungMac::standErhoehen() {
  ++m_stand;
  detailBauen();
  kopfLaden();
}

// Rebuilding the bar is what locks or frees the buttons; setting the flag alone would leave them
// as they were.
void KofferVerwaltungMac::setArbeitet(bool arbeitet) {
  m_arbeitet = arbeitet;
  leisteBauen();
}

void KofferVerwaltungMac::schliessen() {
  // Goes back only while this page is the current one; otherwise the step back would take away a
  // different page.
  if (ToolsNavigation *navigation = ToolsNavigation::von(this))
    if (navigation->currentWidget() == this) navigation->zurueck();
}

void KofferVerwaltungMac::fensterOeffnen(QWidget *fenster) {
  // `m_fenster` is a QPointer and turns null when a dialog deletes itself, so a finished dialog is
  // not touched here. Closing an open contents sheet also triggers its finished handler, which
  // reloads the page.
  if (m_fenster) m_fenster->close();
  m_fenster = fenster;
  // open() returns immediately and leaves the event loop running, so results arrive through
  // signals and not as a return value.
  if (auto *dialog = qobject_cast<QDialog *>(fenster)) dialog->open();
}

// Fetches the list of cases and picks this one by its id. If the id is not in the list, the header
// stays empty just as after a failed request. `kopfGeladen` is emitted in these cases too, but not
// for an outdated answer.
QCoro::Task<> KofferVerwaltungMac::kopfLaden() {
  const LoadTickets::Ticket ticket = m_kopfTickets.draw();
  QPointer<KofferVerwaltungMac> self(this);
  const bool alle = true;
  QCoro::Task<ToolsAPI::Ergebnis<QList<KofferUebersicht>>> aufgabe =
      m_anmeldung.api(toolsToken()).kofferListe(alle);
  const ToolsAPI::Ergebnis<QList<KofferUebersicht>> liste = co_await std::move(aufgabe);
  // Only the newest answer counts; a failure is silent and leaves no header.
  if (!self || !m_kopfTickets.isNewest(ticket)) co_return;
  m_kopf.reset();
  if (liste) {
    for (const KofferUebersicht &koffer : *liste) {
      if (koffer.id != m_kofferID) continue;
      m_kopf = koffer;
      break;
    }
  }
  leisteBauen();
  Q_EMIT kopfGeladen();
}

// Serves both directions: true reactivates the case, false archives it. On success the returned
// case becomes the header at once, before the reload started by standErhoehen() has answered.
QCoro::Task<> KofferVerwaltungMac::archivieren(bool reaktivieren) {
  if (m_arbeitet) co_return;
  setArbeitet(true);
  QPointer<KofferVerwaltungMac> self(this);
  // The session is watched separately from the page, because either can be destroyed while the
  // request is under way.
  const QPointer<ToolsAnmeldung> anmeldung(&m_anmeldung);
  const qint64 id = m_kofferID;
  QCoro::Task<ToolsAPI::Ergebnis<KofferUebersicht>> aufgabe =
      anmeldung->api(toolsToken()).kofferArchivieren(id, reaktivieren);
  const ToolsAPI::Ergebnis<KofferUebersicht> ergebnis = co_await std::move(aufgabe);
  if (!anmeldung) co_return;
  // The session ends even when this page has gone meanwhile.
  const bool abgelaufen = !ergebnis && anmeldung->expireOnRefusal(ergebnis.error());
  if (!self) co_return;
  if (ergebnis) {
    m_kopf = *ergebnis;
    standErhoehen();
    if (m_onGeaendert) m_onGeaendert();
    // The callback belongs to the opener and may destroy this page, so the page is checked again
    // before the busy flag is touched.
    if (!self) co_return;
  } else if (!abgelaufen) {
    // An expired session gets no alert here; only other failures are shown.
    fehlerZeigen(ergebnis.error());
  }
  setArbeitet(false);
}

QCoro::Task<> KofferVerwaltungMac::loeschpruefungStarten() {
  if (m_arbeitet) co_return;
  setArbeitet(true);
  QPointer<KofferVerwaltungMac> self(this);
  const QPointer<ToolsAnmeldung> anmeldung(&m_anmeldung);
  const qint64 id = m_kofferID;
  QCoro::Task<ToolsAPI::Ergebnis<KofferLoeschpruefung>> aufgabe =
      anmeldung->api(toolsToken()).kofferLoeschpruefung(id);
  const ToolsAPI::Ergebnis<KofferLoeschpruefung> ergebnis = co_await std::move(aufgabe);
  if (!anmeldung) co_return;
  // The session ends even when this page has gone meanwhile.
  const bool abgelaufen = !ergebnis && anmeldung->expireOnRefusal(ergebnis.error());
  if (!self) co_return;
  // The flag has to be free before the user is asked, because loeschen() returns at once while it
  // is set.
  setArbeitet(false);
  if (!ergebnis) {
    if (!abgelaufen) fehlerZeigen(ergebnis.error());
    co_return;
  }
  // Kept because loeschenFragen() takes the number of affected tools from it.
  m_loeschpruefung = *ergebnis;
  if (ergebnis->loeschbar)
    loeschenFragen();
  else
    setMeldung(verweigerung(*ergebnis, anzeigeName()));
}

QCoro::Task<> KofferVerwaltungMac::loeschen() {
  if (m_arbeitet) co_return;
  setArbeitet(true);
  QPointer<KofferVerwaltungMac> self(this);
  const QPointer<ToolsAnmeldung> anmeldung(&m_anmeldung);
  const qint64 id = m_kofferID;
  QCoro::Task<ToolsAPI::Ergebnis<void>> aufgabe = anmeldung->api(toolsToken()).kofferLoeschen(id);
  const ToolsAPI::Ergebnis<void> ergebnis = co_await std::move(aufgabe);
  if (!anmeldung) co_return;
  // The session ends even when this page has gone meanwhile.
  const bool abgelaufen = !ergebnis && anmeldung->expireOnRefusal(ergebnis.error());
  if (!self) co_return;
  if (ergebnis) {
    // The opener is told before the page leaves; as it may destroy the page in doing so, `self` is
    // checked again.
    if (m_onGeaendert) m_onGeaendert();
    if (!self) co_return;
    // Set directly, since setArbeitet() would also rebuild the bar of a page that is about to be
    // left.
    m_arbeitet = false;
    schliessen();
    co_return;
  }
  if (!abgelaufen) fehlerZeigen(ergebnis.error());
  setArbeitet(false);
}

// A missing right gets a sentence that names the roles allowed to manage cases; other kinds of
// error bring their own text.
void KofferVerwaltungMac::fehlerZeigen(const ToolsAPIFehler &fehler) {
  switch (fehler.art) {
  case ToolsAPIFehler::Art::keineBerechtigung:
    setMeldung(Meldung{QStringLiteral("Aktion nicht möglich"),
                       QStringLiteral("Nur Inhaber und Verwalter dürfen Koffer verwalten.")});
    return;
  default:
    setMeldung(Meldung{QStringLiteral("Aktion nicht möglich"), fehler.meldung()});
  }
}

void KofferVerwaltungMac::setMeldung(std::optional<Meldung> meldung) {
  m_meldung = std::move(meldung);
  // An empty value only clears the stored message and opens nothing.
  if (!m_meldung) return;
  // The title is passed as window title and as text, because macOS does not show the window title
  // of a message box.
  auto *alert = new QMessageBox(QMessageBox::Warning, m_meldung->titel, m_meldung->titel,
                                QMessageBox::NoButton, this);
  alert->setInformativeText(m_meldung->text);
  alert->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
  alert->setWindowModality(Qt::WindowModal);
  // The box outlives this function, so it deletes itself on closing; otherwise it would stay in
  // memory until the page is destroyed.
  alert->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<KofferVerwaltungMac> self(this);
  connect(alert, &QDialog::finished, this, [self] {
    if (self) self->m_meldung.reset();
  });
  fensterOeffnen(alert);
}

// Needs only the case's id, so the label is available before the header has loaded and for
// inactive cases as well.
void KofferVerwaltungMac::etikettOeffnen() {
  fensterOeffnen(new EtikettVorschau(BildArt::koffer, m_kofferID, m_anmeldung, this));
}

void KofferVerwaltungMac::bearbeitenOeffnen() {
  if (!m_kopf) return;
  QPointer<KofferVerwaltungMac> self(this);
  // Also runs when the answer comes after the sheet has closed, as long as the page lives.
  fensterOeffnen(new KofferBearbeitenView(
      m_kopf, m_anmeldung,
      [self](const KofferUebersicht &koffer) {
        if (!self) return;
        // The header is replaced first, since the bar built next reads from it. The reload then
        // confirms it from the service.
        self->m_kopf = koffer;
        self->leisteBauen();
        self->standErhoehen();
        if (self->m_onGeaendert) self->m_onGeaendert();
      },
      this));
}

void KofferVerwaltungMac::inhaltOeffnen() {
  auto *sheet = new KofferInhaltBearbeitenView(m_kofferID, anzeigeName(), m_anmeldung, this);
  QPointer<KofferVerwaltungMac> self(this);
  // Every closing may follow a change: the page loads again and tells its opener.
  connect(sheet, &QDialog::finished, this, [self] {
    if (!self) return;
    self->standErhoehen();
    if (self->m_onGeaendert) self->m_onGeaendert();
  });
  fensterOeffnen(sheet);
}

void KofferVerwaltungMac::archivFragen() {
  const QString titel = zitiert(anzeigeName()) + QStringLiteral(" archivieren?");
  auto *frage = new QMessageBox(QMessageBox::Warning, titel, titel, QMessageBox::NoButton, this);
  frage->setInformativeText(
      QStringLiteral("Der Koffer kann nicht mehr ausgegeben oder kontrolliert werden. Inhalt, "
                     "QR-Kennung und Historie bleiben erhalten."));
  QPushButton *ja = frage->addButton(QStringLiteral("Archivieren"), QMessageBox::DestructiveRole);
  // As the only button with the reject role this is also the one Escape triggers, so dismissing
  // the question archives nothing.
  frage->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
  frage->setWindowModality(Qt::WindowModal);
  frage->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<KofferVerwaltungMac> self(this);
  connect(frage, &QMessageBox::buttonClicked, this, [self, ja](QAbstractButton *button) {
    if (self && button == ja) self->archivieren(false);
  });
  fensterOeffnen(frage);
}

// Expects the check result that loeschpruefungStarten() has just stored; the informative text is
// built from it.
void KofferVerwaltungMac::loeschenFragen() {
  const QString titel = zitiert(anzeigeName()) + QStringLiteral(" endgültig löschen?");
  auto *frage = new QMessageBox(QMessageBox::Warning, titel, titel, QMessageBox::NoButton, this);
  frage->setInformativeText(loeschText(m_loeschpruefung));
  QPushButton *ja =
      frage->addButton(QStringLiteral("Endgültig löschen"), QMessageBox::DestructiveRole);
  frage->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
  frage->setWindowModality(Qt::WindowModal);
  frage->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<KofferVerwaltungMac> self(this);
  // `ja` is only compared with the clicked button and not dereferenced. Cancelling therefore ends
  // here without a request.
  connect(frage, &QMessageBox::buttonClicked, this, [self, ja](QAbstractButton *button) {
    if (self && button == ja) self->loeschen();
  });
  fensterOeffnen(frage);
}
