/*
 * Lets the user assign a beacon to a tool or case. The first showing starts the loading: the
 * registered beacons yield the taken targets, then tools and cases are fetched and filtered
 * against them. Switching the kind refills the picker from the lists already held, without a new
 * request. Saving sends the chosen id, and on success tells the caller and closes the sheet.
 */
#include "tools/beaconmonitor/beaconzuordnendialog.h"

#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "tools/beaconmonitor/aktionsmeldung.h"
#include "tools/beaconmonitor/beaconziele.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/pickerzeile.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <utility>

BeaconZuordnenDialog::BeaconZuordnenDialog(ToolsAnmeldung &anmeldung, VerwalteterBeacon beacon,
                                           std::function<void()> onGespeichert, QWidget *parent)
    : VerwaltungsDialog(
          QStringLiteral("„") + beacon.bezeichnung + QStringLiteral("“ zuordnen"),
          QStringLiteral("Zuordnen"), false, [this] { done(QDialog::Rejected); },
          [this] { zuordnungSpeichern(); }, parent),
      m_anmeldung(anmeldung), m_beacon(std::move(beacon)),
      m_onGespeichert(std::move(onGespeichert)) {
  setHinweis(QStringLiteral("Ein Werkzeug oder Koffer hat höchstens einen Beacon. Bereits "
                            "zugeordnete erscheinen nicht."));
  auto *arten = new QWidget;
  auto *chips = rowLayout(arten, 6);
  for (const auto &[text, wert] :
       QList<std::pair<QString, QString>>{{QStringLiteral("Werkzeug"), QStringLiteral("werkzeug")},
                                          {QStringLiteral("Koffer"), QStringLiteral("koffer")}}) {
    // Each chip keeps its own copy of the kind, as the list behind the loop is gone when a click
    // comes.
    auto *chip = new TelmokarFilterChip(text, wert == m_art, [this, w = wert] { setArt(w); });
    chip->setAccessibleName(QStringLiteral("Art: ") + text);
    chip->setProperty("art", wert);
    chips->addWidget(chip);
    m_artChips << chip;
  }
  chips->addStretch(1);
  felder()->addRow(QStringLiteral("Art"), arten);
  m_ziel = new QComboBox;
  m_zielLabel = new QLabel(QStringLiteral("Werkzeug"));
  connect(m_ziel, &QComboBox::currentIndexChanged, this, [this] { aktualisieren(); });
  felder()->addRow(m_zielLabel, m_ziel);
  zielAuswahlFuellen();
  // Filling blocks the picker's signals, so the button state needs this call of its own.
  aktualisieren();
}

void BeaconZuordnenDialog::setArt(const QString &art) {
  m_art = art;
  // Has to come before the refill: eintragen carries the chosen id over, and tool 7 would
  // otherwise become case 7 if both exist.
  m_ziel->setCurrentIndex(0); // a new kind clears the chosen target
  for (TelmokarFilterChip *chip : std::as_const(m_artChips))
    chip->setSelected(chip->property("art").toString() == art);
  zielAuswahlFuellen();
  aktualisieren();
}

void BeaconZuordnenDialog::zielAuswahlFuellen() {
  BeaconZiele::eintragen(m_ziel, m_art, m_werkzeuge, m_koffer);
}

void BeaconZuordnenDialog::aktualisieren() {
  const QString label =
      m_art == QLatin1String("werkzeug") ? QStringLiteral("Werkzeug") : QStringLiteral("Koffer");
  m_zielLabel->setText(label);
  m_ziel->setAccessibleName(label);
  // The prompt row is added without an id, so it does not count as a target.
  const bool aktiv = pickerAuswahl(m_ziel).has_value() && !m_speichert;
  setSpeichernAktiv(aktiv);
  const QString warum = m_speichert ? QStringLiteral("Wird gespeichert …")
                        : aktiv     ? QString()
                                    : QStringLiteral("Bitte zuerst ein Ziel wählen.");
  speichernKnopf()->setToolTip(warum);
  speichernKnopf()->setAccessibleDescription(warum);
}

void BeaconZuordnenDialog::showEvent(QShowEvent *event) {
  VerwaltungsDialog::showEvent(event);
  // exchange returns the old flag: the first showing gets false and loads, later ones return here
  // and keep the lists.
  if (std::exchange(m_gezeigt, true)) return;
  zieleLaden();
}

QCoro::Task<> BeaconZuordnenDialog::zieleLaden() {
  // Turns null if the dialog is destroyed during a wait. It has to be checked after each co_await,
  // before a member is touched.
  QPointer<BeaconZuordnenDialog> self(this);
  const ToolsAPI api = m_anmeldung.api(toolsToken());
  // The beacon's own target counts as taken too, so it is not offered again.
  QSet<QString> belegt;
  BeaconZiele::belegen(belegt, m_beacon);
  const auto verwaltung = co_await api.beaconVerwaltung();
  if (!self) co_return;
  if (verwaltung) belegt.unite(BeaconZiele::belegt(*verwaltung));
  const auto werkzeuge = co_await api.werkzeuge(false);
  if (!self) co_return;
  // A failed request leaves an empty list, and the picker then offers just the prompt for this
  // kind.
  m_werkzeuge = werkzeuge ? BeaconZiele::freieWerkzeuge(*werkzeuge, belegt) : QList<Werkzeug>();
  const auto koffer = co_await api.kofferListe(false);
  if (!self) co_return;
  m_koffer = koffer ? BeaconZiele::freieKoffer(*koffer, belegt) : QList<KofferUebersicht>();
  // The user may have switched the kind during the loading; the refill goes by m_art as it is now.
  zielAuswahlFuellen();
  aktualisieren();
  Q_EMIT zieleGeladen();
}

QCoro::Task<> BeaconZuordnenDialog::zuordnungSpeichern() {
  const std::optional<qint64> ziel = pickerAuswahl(m_ziel);
  if (!ziel || m_speichert) co_return;
  m_speichert = true;
  aktualisieren();
  QPointer<BeaconZuordnenDialog> self(this);
  // What is needed after the wait is copied into the coroutine, since the members vanish with the
  // dialog.
  QPointer<ToolsAnmeldung> anmeldung(&m_anmeldung);
  const std::function<void()> gespeichert = m_onGespeichert;
  const ToolsAPI api = m_anmeldung.api(toolsToken());
  const auto ergebnis = co_await api.beaconZuordnen(m_beacon.id, m_art, *ziel);
  // The dialog went away while the request ran, but the assignment may have succeeded. The caller
  // is still told, provided the login object exists.
  if (!self) {
    if (ergebnis && anmeldung && gespeichert) gespeichert();
    co_return;
  }
  // Reset before aktualisieren runs, so that after an error the button is enabled again for
  // another try.
  m_speichert = false;
  if (!ergebnis) {
    if (auto text = verwaltungsFehler(m_anmeldung, ergebnis.error())) setFehler(*text);
    aktualisieren();
    Q_EMIT speichernBeendet();
    co_return;
  }
  if (gespeichert) gespeichert();
  Q_EMIT speichernBeendet();
  accept();
}
