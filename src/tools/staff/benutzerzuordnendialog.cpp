/*
 * Offers the app users that can be linked to one staff record and sends the chosen link, or its
 * removal, to the service. The first show starts the load, and its success unlocks saving through
 * m_geladen. A save takes the current selection, waits for the service, runs the callback and
 * closes the dialog. Both requests are coroutines that can outlive the dialog, so they hold
 * guarded pointers to it and to the session. aktualisieren() derives the save button's state from
 * the flags.
 */
#include "tools/staff/benutzerzuordnendialog.h"

#include "designkit/buttons.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/staff/stammfilter.h"

#include <QComboBox>
#include <QFormLayout>
#include <utility>

// person.name is read for the title before person is moved into m_person, because the base is
// initialised before the members.
BenutzerZuordnenDialog::BenutzerZuordnenDialog(ToolsAnmeldung &anmeldung, Mitarbeiter person,
                                               std::function<void()> onFertig, QWidget *parent)
    : VerwaltungsDialog(
          QStringLiteral("App-Zugang für ") + person.name, QStringLiteral("Speichern"), false,
          [this] { done(QDialog::Rejected); }, [this] { zugangSpeichern(); }, parent),
      m_anmeldung(&anmeldung), m_person(std::move(person)), m_onFertig(std::move(onFertig)) {
  setObjectName(QStringLiteral("BenutzerZuordnenDialog"));
  setHinweis(QStringLiteral("Mit zugeordnetem App-Zugang kann die Person ihre Ausgaben selbst "
                            "sehen und – wenn eingeschaltet – Werkzeuge selbst entnehmen."));
  m_auswahl = new QComboBox;
  m_auswahl->setAccessibleName(QStringLiteral("App-Zugang"));
  // The invalid QVariant marks "no link" for auswahl(), and benutzerLaden() relies on this entry
  // staying at index 0.
  m_auswahl->addItem(QStringLiteral("Kein App-Zugang"), QVariant());
  felder()->addRow(QStringLiteral("App-Zugang"), m_auswahl);
  aktualisieren();
}

std::optional<qint64> BenutzerZuordnenDialog::auswahl() const {
  const QVariant wert = m_auswahl->currentData();
  if (!wert.isValid()) return std::nullopt;
  return wert.toLongLong();
}

void BenutzerZuordnenDialog::showEvent(QShowEvent *event) {
  VerwaltungsDialog::showEvent(event);
  // exchange() returns the old value, so only the first show starts the load.
  if (std::exchange(m_ladenGestartet, true)) return;
  benutzerLaden();
}

// fehler() separates a load still running from one that failed. With nothing in the way grund
// stays empty and clears the earlier tooltip.
void BenutzerZuordnenDialog::aktualisieren() {
  setSpeichernAktiv(m_geladen && !m_speichert);
  QString grund;
  if (m_speichert)
    grund = QStringLiteral("Wird gespeichert …");
  else if (!m_geladen && !fehler())
    grund = QStringLiteral("Die App-Zugänge werden noch geladen.");
  else if (!m_geladen)
    grund = QStringLiteral("Ohne die Liste der App-Zugänge lässt sich nichts speichern.");
  speichernKnopf()->setToolTip(grund);
  speichernKnopf()->setAccessibleDescription(grund);
}

QCoro::Task<> BenutzerZuordnenDialog::benutzerLaden() {
  if (!m_anmeldung) co_return;
  QPointer<BenutzerZuordnenDialog> self(this);
  QPointer<ToolsAnmeldung> anmeldung = m_anmeldung;
  const ToolsAPI api = m_anmeldung->api(toolsToken());
  auto aufgabe = api.benutzer();
  const auto ergebnis = co_await std::move(aufgabe);
  // The session is told of a refusal before the dialog is tested, so this also happens when the
  // sheet was closed during the wait.
  const bool abgelaufen = !ergebnis && anmeldung && anmeldung->expireOnRefusal(ergebnis.error());
  if (!self) co_return;
  if (ergebnis) {
    for (const ToolsBenutzer &benutzer : zuordenbareBenutzer(*ergebnis, m_person.id))
      m_auswahl->addItem(benutzerZeile(benutzer), benutzer.id);
    const std::optional<qint64> verknuepft = verknuepfterBenutzer(*ergebnis, m_person.id);
    m_auswahl->setCurrentIndex(verknuepft ? m_auswahl->findData(*verknuepft) : 0);
    m_geladen = true;
  } else if (!abgelaufen) {
    setFehler(QStringLiteral("Die App-Zugänge konnten nicht geladen werden: ") +
              ergebnis.error().meldung());
  }
  aktualisieren();
  Q_EMIT benutzerGeladen();
}

QCoro::Task<> BenutzerZuordnenDialog::zugangSpeichern() {
  if (!m_geladen || m_speichert || !m_anmeldung) co_return;
  m_speichert = true;
  aktualisieren();
  QPointer<BenutzerZuordnenDialog> self(this);
  QPointer<ToolsAnmeldung> anmeldung = m_anmeldung;
  // Copied out because m_onFertig is gone if the dialog is destroyed during the wait. The page is
  // therefore still notified of an accepted change.
  const std::function<void()> onFertig = m_onFertig;
  const ToolsAPI api = m_anmeldung->api(toolsToken());
  const std::optional<qint64> benutzerID = auswahl();
  auto aufgabe = api.benutzerZuordnen(m_person.id, benutzerID);
  const auto ergebnis = co_await std::move(aufgabe);
  if (ergebnis) {
    if (onFertig) onFertig();
    if (self) {
      m_speichert = false;
      done(QDialog::Accepted);
    }
    co_return;
  }
  const bool abgelaufen = anmeldung && anmeldung->expireOnRefusal(ergebnis.error());
  if (!abgelaufen && self) setFehler(ergebnis.error().meldung());
  if (!self) co_return;
  // Releasing the flag after a failure lets the user try again.
  m_speichert = false;
  aktualisieren();
}
