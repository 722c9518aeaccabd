/*
 * Shows one tool as an action bar above a card and carries out the actions of that bar. Button
 * handlers start coroutines, most of which send their request through anfragen(); a returned tool
 * goes through setWerkzeug(), and geaendert() then tells the owner. The bar is rebuilt rather than
 * updated, so a change to the tool, the locations or the busy flag needs leisteBauen() to become
 * visible. Questions and errors share the single message in m_meldung. Since the view can be
 * destroyed during a wait, coroutines test a QPointer to it before they touch members again.
 */
#include "tools/inventory/werkzeugdetailmac.h"

#include "designkit/buttons.h"
#include "designkit/symbols.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/seitenmeldung.h"
#include "tools/common/seitenteile.h"
#include "tools/common/toolsseite.h"
#include "tools/inventory/etikettvorschau.h"
#include "tools/inventory/inventarzugang.h"
#include "tools/inventory/werkzeuganlegenview.h"

#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

const QString kNichtGefunden =
    QStringLiteral("Das Werkzeug wurde nicht gefunden. Bitte die Liste neu laden.");

} // namespace

WerkzeugDetailMac::WerkzeugDetailMac(Werkzeug werkzeug, ToolsAnmeldung &anmeldung,
                                     WerkzeugKartenBauer karte, std::function<void()> onGeaendert,
                                     QWidget *parent)
    : QWidget(parent), m_werkzeug(std::move(werkzeug)), m_anmeldung(anmeldung),
      m_kartenBauer(std::move(karte)), m_onGeaendert(std::move(onGeaendert)),
      m_spalte(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("WerkzeugDetailMac"));
  m_spalte->setContentsMargins(0, 0, 0, 0);
  m_spalte->setSpacing(0);
  leisteBauen();
  karteBauen();
  // What the bar offers depends on the user's rights, so a change of the session's state rebuilds
  // it.
  connect(&anmeldung, &ToolsAnmeldung::zustandChanged, this, [this] { leisteBauen(); });
}

void WerkzeugDetailMac::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window
  // returns. Those and later shows of the same view do not load the locations again.
  if (m_erschienen || event->spontaneous()) return;
  m_erschienen = true;
  standorteLaden();
}

// The loaded list wins, as it may hold a newer name than the tool's record. The record's own text
// covers the time before the list has arrived and a location that is not in it, for instance
// because only active ones are requested.
std::optional<QString> WerkzeugDetailMac::aktuellerStandortName() const {
  if (!m_werkzeug.standortID) return std::nullopt;
  for (const Standort &standort : m_standorte)
    if (standort.id == *m_werkzeug.standortID) return standort.name;
  return m_werkzeug.standort;
}

// Counts of zero add no sentence. With 2 cases and 0 maintenance plans the text is the fixed
// warning followed by "Es wird aus 2 Koffer(n) entfernt."; without a check result it is the
// warning alone.
QString WerkzeugDetailMac::loeschHinweis(const std::optional<WerkzeugLoeschpruefung> &pruefung) {
  QStringList saetze{QStringLiteral("Das Werkzeug, seine QR-Kennung und sein Foto werden "
                                    "dauerhaft entfernt. Das lässt sich nicht rückgängig machen.")};
  if (pruefung && pruefung->wirdEntfernt.koffer > 0)
    saetze
        << QStringLiteral("Es wird aus %1 Koffer(n) entfernt.").arg(pruefung->wirdEntfernt.koffer);
  if (pruefung && pruefung->wirdEntfernt.wartungsplaene > 0)
    saetze << QStringLiteral("%1 Wartungsplan/-pläne ohne Durchführung werden gelöscht.")
                  .arg(pruefung->wirdEntfernt.wartungsplaene);
  return saetze.join(QLatin1Char(' '));
}

// Reads m_werkzeug, m_standorte, m_archiviert, m_arbeitet and the user's rights; without the right
// to manage tools there is no bar and neu stays null. An active tool gets location, label, edit
// and archive, an inactive one label, reactivate and delete.
void WerkzeugDetailMac::leisteBauen() {
  QWidget *neu = nullptr;
  if (inventar::darfVerwalten(m_anmeldung)) {
    QPointer<WerkzeugDetailMac> self(this);
    QList<QWidget *> inhalt;
    if (m_werkzeug.aktiv) {
      const QString label =
          QStringLiteral("Standort: ") + aktuellerStandortName().value_or(QStringLiteral("keiner"));
      // The button gets no handler of its own, because the menu set below opens on a click.
      auto *standort = aktionsKnopf(label, QStringLiteral("mappin.and.ellipse"), {});
      standort->setObjectName(QStringLiteral("standortMenue"));
      standort->setToolTip(QStringLiteral("Verwalteten Standort zuordnen"));
      auto *menue = new QMenu(standort);
      menue->setAccessibleName(QStringLiteral("Standort"));
      const QIcon haken =
          Symbols::icon(QStringLiteral("checkmark"), palette().color(QPalette::Text));
      QAction *kein = menue->addAction(QStringLiteral("Kein Standort"), this, [self] {
        if (self) self->standortZuordnen(std::nullopt);
      });
      if (!m_werkzeug.standortID) kein->setIcon(haken);
      if (!m_standorte.isEmpty()) menue->addSeparator();
      for (const Standort &eintrag : m_standorte) {
        // Comparing an optional with a plain id is false when the tool has no location, so then no
        // entry is marked here and "Kein Standort" carries the tick instead.
        const bool aktuell = m_werkzeug.standortID == eintrag.id;
        // Copied for the handler, because eintrag refers into m_standorte, which standorteLaden()
        // can replace before the entry is chosen.
        const qint64 id = eintrag.id;
        QAction *aktion = menue->addAction(aktuell ? eintrag.name
                                                   : eintrag.name + QStringLiteral(" · ") +
                                                         standortart::titel(eintrag.art),
                                           this, [self, id] {
                                             if (self) self->standortZuordnen(id);
                                           });
        if (aktuell) aktion->setIcon(haken);
      }
      standort->setMenu(menue);
      inhalt << standort;
      inhalt << aktionsKnopf(QStringLiteral("QR-Etikett"), QStringLiteral("qrcode"), [self] {
        if (self) self->etikettOeffnen();
      });
      inhalt << aktionsKnopf(QStringLiteral("Bearbeiten"), QStringLiteral("pencil"), [self] {
        if (self) self->bearbeitenOeffnen();
      });
      auto *archiv =
          aktionsKnopf(QStringLiteral("Archivieren"), QStringLiteral("archivebox"), [self] {
            if (self) self->archivFragen();
          });
      // Matters only while the record still says active although this view has archived it; an
      // inactive tool takes the other branch.
      archiv->setEnabled(!m_archiviert);
      if (m_archiviert) {
        archiv->setToolTip(QStringLiteral("Das Werkzeug ist bereits archiviert."));
        archiv->setAccessibleDescription(archiv->toolTip());
      }
      inhalt << archiv;
    } else {
      inhalt << aktionsKnopf(QStringLiteral("QR-Etikett"), QStringLiteral("qrcode"), [self] {
        if (self) self->etikettOeffnen();
      });
      auto *reaktivieren = aktionsKnopf(QStringLiteral("Reaktivieren"),
                                        QStringLiteral("arrow.uturn.backward.circle"), [self] {
                                          // The flag is tested again when the click arrives, in
                                          // addition to the locked look set by sperren() below.
                                          if (self && !self->m_arbeitet) self->reaktivieren();
                                        });
      auto *loeschen = new LoeschenKnopf(QStringLiteral("Löschen …"), [self] {
        if (self && !self->m_arbeitet) self->loeschpruefungStarten();
      });
      loeschen->setAccessibleName(QStringLiteral("Löschen …"));
      const QString laeuft = QStringLiteral("Eine Aktion läuft noch.");
      sperren(reaktivieren, m_arbeitet, laeuft);
      sperren(loeschen, m_arbeitet, laeuft);
      inhalt << reaktivieren << loeschen;
    }
    neu = new AktionsLeiste(inhalt);
  }
  // The old bar has to be passed on before m_leiste is overwritten, since that member is the
  // view's only reference to it.
  kopfEinsetzen(m_spalte, m_leiste, neu);
  m_leiste = neu;
}

// The builder may be unset or return null; an empty widget then fills the place, so m_karte is
// valid after the first call.
void WerkzeugDetailMac::karteBauen() {
  QWidget *neu = m_kartenBauer ? m_kartenBauer(m_werkzeug) : nullptr;
  if (!neu) neu = new QWidget;
  if (m_karte) {
    // deleteLater() waits for the event loop. Hiding the old card at once keeps it from sharing
    // the column with the new one until then.
    m_karte->hide();
    m_karte->deleteLater();
  }
  m_karte = neu;
  m_spalte->addWidget(neu, 1);
}

void WerkzeugDetailMac::setWerkzeug(const Werkzeug &werkzeug) {
  // Compared before the assignment, after which both would be equal. An unchanged record keeps its
  // card and whatever state the card holds, while the bar is rebuilt in either case.
  const bool anders = werkzeug != m_werkzeug;
  m_werkzeug = werkzeug;
  leisteBauen();
  // A fresh card with fresh state for every new record.
  if (anders) karteBauen();
}

void WerkzeugDetailMac::geaendert() {
  if (m_onGeaendert) m_onGeaendert();
}

void WerkzeugDetailMac::schliessen() {
  if (ToolsNavigation *navigation = ToolsNavigation::von(this)) {
    // Goes back only if this view is the page on top; otherwise the call would close a different
    // page that was opened meanwhile.
    if (navigation->currentWidget() == this) navigation->zurueck();
  }
}

void WerkzeugDetailMac::setArbeitet(bool arbeitet) {
  m_arbeitet = arbeitet;
  leisteBauen();
}

// The locations serve only the menu of an active tool, so without the right to manage tools or for
// an inactive tool nothing is requested and standorteGeladen() is not emitted.
QCoro::Task<> WerkzeugDetailMac::standorteLaden() {
  if (!inventar::darfVerwalten(m_anmeldung) || !m_werkzeug.aktiv) co_return;
  QPointer<WerkzeugDetailMac> self(this);
  const QString status = QStringLiteral("aktiv");
  const ToolsAPI dienst = m_anmeldung.api(toolsToken());
  auto aufgabe = dienst.standorte(status);
  const auto ergebnis = co_await std::move(aufgabe);
  if (!self) co_return;
  // A failed load is not reported: the list becomes empty, the menu shrinks to "Kein Standort",
  // and the label falls back to the name in the tool's record. The signal below is emitted in this
  // case too.
  m_standorte = ergebnis ? *ergebnis : QList<Standort>();
  leisteBauen();
  Q_EMIT standorteGeladen();
}

// Runs one request for the current tool and hands back its result unjudged. std::invoke accepts a
// lambda as well as a member pointer: &ToolsAPI::werkzeugArchivieren becomes
// dienst.werkzeugArchivieren(id). With sperrt the reactivate and delete buttons are locked for the
// duration. The result is returned even if the view is gone, so callers must test their own
// pointer after the wait.
template <typename T, typename Auftrag>
QCoro::Task<std::expected<T, ToolsAPIFehler>> WerkzeugDetailMac::anfragen(Auftrag auftrag,
                                                                          bool sperrt) {
  if (sperrt) setArbeitet(true);
  QPointer<WerkzeugDetailMac> self(this);
  // The service object lives in this frame for as long as its request runs.
  const ToolsAPI dienst = m_anmeldung.api(toolsToken());
  auto aufgabe = std::invoke(auftrag, dienst, m_werkzeug.id);
  auto ergebnis = co_await std::move(aufgabe);
  // Unlocks before the caller resumes, so the caller's messages and rebuilds already see an idle
  // view.
  if (self && sperrt) setArbeitet(false);
  co_return ergebnis;
}

QCoro::Task<> WerkzeugDetailMac::standortZuordnen(std::optional<qint64> standortID) {
  // Choosing the current location again, or "Kein Standort" when there is none, sends no request.
  if (standortID == m_werkzeug.standortID) co_return;
  QPointer<WerkzeugDetailMac> self(this);
  // A lambda is needed here because this call takes the location as well as the tool's id.
  auto aufgabe = anfragen<Werkzeug>(
      [standortID](const ToolsAPI &dienst, qint64 id) {
        return dienst.werkzeugStandortSetzen(id, standortID);
      },
      false);
  const auto ergebnis = co_await std::move(aufgabe);
  if (!self) co_return;
  if (ergebnis) {
    setWerkzeug(*ergebnis);
    // The owner is told last because its callback may destroy this view. Unlike after archiving,
    // the view is not closed.
    geaendert();
    co_return;
  }
  if (m_anmeldung.expireOnRefusal(ergebnis.error())) co_return;
  switch (ergebnis.error().art) {
  case ToolsAPIFehler::Art::keineBerechtigung:
    setFehler(QStringLiteral("Nur Inhaber und Verwalter dürfen Standorte zuordnen."));
    co_return;
  case ToolsAPIFehler::Art::nichtGefunden:
    setFehler(
        QStringLiteral("Werkzeug oder Standort wurde nicht gefunden. Bitte die Liste neu laden."));
    // The menu may be offering a location that no longer exists, so the list is fetched again.
    standorteLaden();
    co_return;
  default:
    setFehler(ergebnis.error().meldung());
  }
}

void WerkzeugDetailMac::archivFragen() {
  // An open message stays, and a second click does not stack another question on it.
  if (m_meldung) return;
  m_meldung = destruktivFragen(
      this, zitiert(m_werkzeug.name) + QStringLiteral(" archivieren?"),
      QStringLiteral("Das Werkzeug verschwindet aus dem Bestand und erscheint im Archiv. "
                     "QR-Kennung, Beacon und Historie bleiben erhalten."),
      QStringLiteral("Archivieren"), [this] { archivieren(); });
}

QCoro::Task<> WerkzeugDetailMac::archivieren() {
  // Checked on confirmation, because the rights may have changed while the question was open.
  if (!inventar::darfVerwalten(m_anmeldung)) {
    setFehler(QStringLiteral("Nur Inhaber und Verwalter dürfen Werkzeuge archivieren."));
    co_return;
  }
  QPointer<WerkzeugDetailMac> self(this);
  auto aufgabe = anfragen<Werkzeug>(&ToolsAPI::werkzeugArchivieren, false);
  const auto ergebnis = co_await std::move(aufgabe);
  if (!self) co_return;
  // Set before werkzeugAbschliessen(), whose rebuild of the bar reads the flag.
  if (ergebnis) m_archiviert = true;
  werkzeugAbschliessen(ergebnis, QStringLiteral("archivieren"));
}

QCoro::Task<> WerkzeugDetailMac::reaktivieren() {
  QPointer<WerkzeugDetailMac> self(this);
  auto aufgabe = anfragen<Werkzeug>(&ToolsAPI::werkzeugReaktivieren, true);
  const auto ergebnis = co_await std::move(aufgabe);
  if (self) werkzeugAbschliessen(ergebnis, QStringLiteral("reaktivieren"));
}

// The first of two steps: the service says whether the tool can be deleted, and only then is the
// user asked. endgueltigLoeschen() runs from that question's confirmation.
QCoro::Task<> WerkzeugDetailMac::loeschpruefungStarten() {
  QPointer<WerkzeugDetailMac> self(this);
  auto aufgabe = anfragen<WerkzeugLoeschpruefung>(&ToolsAPI::werkzeugLoeschpruefung, true);
  const auto ergebnis = co_await std::move(aufgabe);
  if (!self) co_return;
  if (!ergebnis) {
    aktionsFehlerZeigen(ergebnis.error(), QStringLiteral("löschen"));
    co_return;
  }
  // Kept for loeschenFragen(), which builds its warning from these counts.
  m_loeschpruefung = *ergebnis;
  if (ergebnis->loeschbar) {
    loeschenFragen();
  } else if (ergebnis->archiviert) {
    setNichtLoeschbar(zitiert(m_werkzeug.name) + QStringLiteral(" hat Historie (") +
                      ergebnis->historieText() +
                      QStringLiteral("). Zur Nachvollziehbarkeit bleibt es archiviert erhalten "
                                     "und kann nicht gelöscht werden."));
  } else {
    setNichtLoeschbar(QStringLiteral("Nur archivierte Werkzeuge können gelöscht werden."));
  }
}

void WerkzeugDetailMac::loeschenFragen() {
  // Closes an earlier message instead of giving way to it as archivFragen() does, since the user
  // is waiting for the answer to the check.
  if (m_meldung) m_meldung->close();
  m_meldung =
      destruktivFragen(this, zitiert(m_werkzeug.name) + QStringLiteral(" endgültig löschen?"),
                       loeschHinweis(m_loeschpruefung), QStringLiteral("Endgültig löschen"),
                       [this] { endgueltigLoeschen(); });
}

QCoro::Task<> WerkzeugDetailMac::endgueltigLoeschen() {
  QPointer<WerkzeugDetailMac> self(this);
  // Deleting returns no record, so on success there is nothing to pass to setWerkzeug(); the owner
  // is told and the view closes.
  auto aufgabe = anfragen<void>(&ToolsAPI::werkzeugLoeschen, true);
  const auto ergebnis = co_await std::move(aufgabe);
  if (!self) co_return;
  if (ergebnis)
    geaendertUndSchliessen();
  else
    aktionsFehlerZeigen(ergebnis.error(), QStringLiteral("löschen"));
}

// The common end of archiving and reactivating. The new record is stored first, so the owner's
// callback finds the view up to date.
void WerkzeugDetailMac::werkzeugAbschliessen(
    const std::expected<Werkzeug, ToolsAPIFehler> &ergebnis, const QString &verb) {
  if (!ergebnis) {
    aktionsFehlerZeigen(ergebnis.error(), verb);
    return;
  }
  setWerkzeug(*ergebnis);
  geaendertUndSchliessen();
}

void WerkzeugDetailMac::geaendertUndSchliessen() {
  QPointer<WerkzeugDetailMac> self(this);
  geaendert();
  // The owner's callback may already have removed this view, for example by rebuilding its list.
  if (self) schliessen();
}

// verb is an infinitive that completes the sentence: "löschen" gives "Nur Inhaber und Verwalter
// dürfen Werkzeuge löschen." An error the session handles itself shows no message.
void WerkzeugDetailMac::aktionsFehlerZeigen(const ToolsAPIFehler &fehler, const QString &verb) {
  if (m_anmeldung.expireOnRefusal(fehler)) return;
  switch (fehler.art) {
  case ToolsAPIFehler::Art::keineBerechtigung:
    setFehler(QStringLiteral("Nur Inhaber und Verwalter dürfen Werkzeuge ") + verb +
              QLatin1Char('.'));
    return;
  case ToolsAPIFehler::Art::nichtGefunden:
    setFehler(kNichtGefunden);
    return;
  default:
    setFehler(fehler.meldung());
  }
}

// Passing nullopt clears the stored text without closing an open message. A new text replaces the
// message on screen, and dismissing that one clears the text again.
void WerkzeugDetailMac::setFehler(std::optional<QString> fehler) {
  m_fehler = std::move(fehler);
  if (!m_fehler) return;
  if (m_meldung) m_meldung->close();
  m_meldung = warnungZeigen(this, QStringLiteral("Aktion nicht möglich"), *m_fehler,
                            [this] { m_fehler.reset(); });
}

void WerkzeugDetailMac::setNichtLoeschbar(std::optional<QString> text) {
  m_nichtLoeschbar = std::move(text);
  if (!m_nichtLoeschbar) return;
  if (m_meldung) m_meldung->close();
  m_meldung = warnungZeigen(this, QStringLiteral("Löschen nicht möglich"), *m_nichtLoeschbar,
                            [this] { m_nichtLoeschbar.reset(); });
}

void WerkzeugDetailMac::bearbeitenOeffnen() {
  QPointer<WerkzeugDetailMac> self(this);
  auto *sheet = new WerkzeugAnlegenView(
      m_werkzeug, m_anmeldung,
      [self](const Werkzeug &gespeichert) {
        if (!self) return;
        self->setWerkzeug(gespeichert);
        self->geaendert();
      },
      this);
  sheet->open();
}

void WerkzeugDetailMac::etikettOeffnen() {
  auto *sheet = new EtikettVorschau(BildArt::werkzeug, m_werkzeug.id, m_anmeldung, this);
  sheet->open();
}
