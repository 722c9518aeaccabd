/*
 * Lets the user choose a case and an employee, shows which of the case's tools are free, and sends
 * the issue to the service after a confirmation. `laden` fetches cases, open issues and staff one
 * after the other; choosing a case starts `detailLaden`, whose result feeds the preview and the
 * checks. Changes in the form go through `eingabeLesen` into m_eingabe, and `anzeigen` then
 * derives captions, visible parts and footer from the members. While m_fuellt is set that path is
 * shut, so refilling the pickers does not pass for input. The view can be deleted while a load
 * waits, so loads check a QPointer before they go on.
 */
#include "tools/issuing/kofferausgabeview.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/compactdatefield.h"
#include "designkit/macpage.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/toolsseite.h"
#include "tools/inventory/objektbildview.h"
#include "tools/issuing/ausgabetexte.h"
#include "tools/issuing/dialogteile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace dialogteile;
using Fehler = KofferAusgabeEingabe::Fehler;

KofferAusgabeView::KofferAusgabeView(
    ToolsAnmeldung &anmeldung, std::function<void(const KofferAusgabeErgebnis &)> onAusgegeben,
    QWidget *parent)
    : AusgabeBlatt(anmeldung, QStringLiteral("KofferAusgabeView"),
                   QStringLiteral("Koffer ausgeben"), {560, 600}, {600, 700}, true, parent),
      m_onAusgegeben(std::move(onAusgegeben)) {
  kopfBauen(
      QStringLiteral("Alle aktiven Werkzeuge des Koffers gehen gemeinsam an einen Mitarbeiter."));

  m_stapel = new QStackedWidget;
  // Added first and therefore page 0; the form becomes page 1. `anzeigen` switches by these
  // numbers.
  m_stapel->addWidget(ladeAnzeige(QStringLiteral("Koffer und Mitarbeiter werden geladen …"), 300));
  auto *formular = new QWidget;
  QVBoxLayout *form = angabenSpalte(formular);

  form->addWidget(abschnittTitel(QStringLiteral("Koffer")));
  m_kofferAuswahl = new QComboBox;
  m_kofferAuswahl->setAccessibleName(QStringLiteral("Koffer"));
  form->addWidget(m_kofferAuswahl);
  m_kofferHinweis = feldFehlerLabel();
  form->addWidget(m_kofferHinweis);
  m_keineKoffer = nebenText(QStringLiteral("Keine aktiven Werkzeugkoffer vorhanden."));
  form->addWidget(m_keineKoffer);
  m_vorschau = new QWidget;
  m_vorschau->setAccessibleName(QStringLiteral("Inhalt des Koffers"));
  m_vorschauSpalte = columnLayout(m_vorschau, 6, {0, 4, 0, 4});
  form->addWidget(m_vorschau);

  m_empfaenger = empfaengerAbschnitt(form);
  m_faelligkeit =
      faelligkeitAbschnitt(form, QStringLiteral("Rückgabedatum"),
                           QStringLiteral("Ohne Rückgabedatum"), meldung(Fehler::faelligVergangen));
  m_bemerkung = bemerkungAbschnitt(form, QStringLiteral("optional, z. B. Baustelle"));
  form->addStretch(1);

  m_stapel->addWidget(angabenBereich(formular));
  spalte()->addWidget(m_stapel, 1);
  fussBauen(QStringLiteral("Koffer ausgeben …"), [this] { pruefen(); });

  connect(m_kofferAuswahl, &QComboBox::currentIndexChanged, this, [this] {
    if (m_fuellt) return;
    // Kept before `eingabeLesen` overwrites it: the content is loaded only when the case really
    // differs.
    const auto vorher = m_eingabe.kofferID;
    eingabeLesen();
    if (m_eingabe.kofferID != vorher) detailLaden(m_eingabe.kofferID);
  });
  const auto lesen = [this] { eingabeLesen(); };
  m_empfaenger.verbinden(this, lesen);
  m_faelligkeit.verbinden(this, lesen);
  m_bemerkung.verbinden(this, lesen);

  // Fills the pickers from the still empty lists, so they offer "Bitte wählen" and m_eingabe
  // matches the widgets from the start. This has to come last, because `eingabeLesen` ends in
  // `anzeigen`, which touches the widgets and the footer built above.
  formularFuellen();
  vorschauBauen();
  eingabeLesen();
}

// The button itself, not the wrapper that swaps it for the spinner.
QWidget *KofferAusgabeView::ausgebenKnopf() const {
  return knopf()->knopf();
}

// Empty while no content is loaded as well as for a case without active tools; `pruefen` stops in
// both cases.
QList<KofferInhalt> KofferAusgabeView::aktiveWerkzeuge() const {
  QList<KofferInhalt> aktive;
  if (!m_detail) return aktive;
  for (const KofferInhalt &e : m_detail->werkzeuge)
    if (e.werkzeug.aktiv) aktive << e;
  return aktive;
}

// Looks only at active tools, so an archived one that is still out does not hold the case back.
QList<KofferInhalt> KofferAusgabeView::belegteWerkzeuge() const {
  QList<KofferInhalt> belegte;
  for (const KofferInhalt &e : aktiveWerkzeuge())
    if (m_belegt.contains(e.werkzeug.id)) belegte << e;
  return belegte;
}

// Silent until the first attempt to issue, so a fresh form is not full of red captions. After that
// each call checks the input against the current time, and a caption goes once its field is right.
std::optional<QString> KofferAusgabeView::fehlerHinweis(Fehler fehler) const {
  if (!m_versucht || !m_eingabe.fehler(QDateTime::currentDateTime()).contains(fehler))
    return std::nullopt;
  return meldung(fehler);
}

// A case "K1" with three active tools gives "K1 mit 3 Werkzeugen an <name>, ohne Rückgabedatum.";
// with one tool the ending drops away. The date comes from the field and not from m_eingabe, which
// relies on `pruefen` having turned away a refused entry first.
QString KofferAusgabeView::zusammenfassung() const {
  QString text = m_detail ? m_detail->name : QStringLiteral("Koffer");
  const qsizetype n = aktiveWerkzeuge().size();
  text += QStringLiteral(" mit ") + ausgabetexte::werkzeugAnzahl(n, QStringLiteral("en"));
  QString name = QStringLiteral("–");
  for (const Mitarbeiter &m : m_mitarbeiter)
    if (m_eingabe.mitarbeiterID && m.id == *m_eingabe.mitarbeiterID) {
      name = m.name;
      break;
    }
  text += QStringLiteral(" an ") + name;
  if (m_eingabe.mitFaelligkeit)
    text += QStringLiteral(", Rückgabe bis ") +
            m_faelligkeit.datum->date().toString(QStringLiteral("dd.MM.yyyy")) +
            QStringLiteral(".");
  else
    text += QStringLiteral(", ohne Rückgabedatum.");
  return text;
}

QCoro::Task<> KofferAusgabeView::laden() {
  m_laedt = true;
  anzeigen();
  // Becomes null when the view is deleted. It has to be tested after each co_await, before any
  // member is touched.
  QPointer<KofferAusgabeView> self(this);
  const ToolsAPI api = dienst();
  const bool alle = false;
  auto kofferLesen = api.kofferListe(alle);
  const auto koffer = co_await std::move(kofferLesen);
  if (!self) co_return;
  // Open issues are asked for only once the cases have arrived. A failure for which
  // ladenFehlgeschlagen returns true ends the load; otherwise it goes on to the staff.
  if (koffer) {
    m_koffer = *koffer;
    const AusgabeFilter offen = AusgabeFilter::offen;
    auto ausgabenLesen = api.ausgaben(offen);
    const auto ausgaben = co_await std::move(ausgabenLesen);
    if (!self) co_return;
    if (ausgaben) {
      belegteMerken(m_belegt, *ausgaben);
    } else if (ladenFehlgeschlagen(ausgaben.error())) {
      co_return;
    }
  } else if (ladenFehlgeschlagen(koffer.error())) {
    co_return;
  }
  auto staffLesen = api.mitarbeiterAuswahl();
  const auto mitarbeiter = co_await std::move(staffLesen);
  if (!self) co_return;
  // Only an error that ladenAbgelaufen accepts ends the load here. Any other staff error becomes
  // the notice in place of the picker, and the rest of the form stays usable.
  if (!mitarbeiter && ladenAbgelaufen(mitarbeiter.error())) co_return;
  if (mitarbeiter) m_mitarbeiter = *mitarbeiter;
  m_mitarbeiterHinweis = dialogteile::mitarbeiterHinweis(mitarbeiter);
  // Cleared before `eingabeLesen`, whose call of `anzeigen` then brings up the form page. The
  // pickers are filled first, so that the input is read from the new entries.
  m_laedt = false;
  formularFuellen();
  eingabeLesen();
  Q_EMIT geladen();
}

QCoro::Task<> KofferAusgabeView::detailLaden(std::optional<qint64> kofferID) {
  // Every change of the choice draws a ticket; only the newest load may fill the preview.
  const LoadTickets::Ticket ticket = m_detailTickets.draw();
  // Dropped before the new load starts, so preview, summary and checks do not work with the
  // content of the case chosen before.
  m_detail.reset();
  // The ticket is already drawn here, so a load still running for the previous case is ignored
  // when it returns.
  if (!kofferID) {
    m_detailLaedt = false;
    vorschauBauen();
    anzeigen();
    co_return;
  }
  m_detailLaedt = true;
  vorschauBauen();
  anzeigen();
  QPointer<KofferAusgabeView> self(this);
  const ToolsAPI api = dienst();
  const qint64 id = *kofferID;
  auto lesen = api.koffer(id);
  const auto detail = co_await std::move(lesen);
  // An outdated load leaves m_detailLaedt alone, since that flag now belongs to the newer choice.
  if (!self || !m_detailTickets.isNewest(ticket)) co_return;
  // If the load fails and the sheet stays, m_detail remains empty: the preview shows no tools and
  // `pruefen` goes no further.
  if (detail)
    m_detail = *detail;
  else if (ladenFehlgeschlagen(detail.error()))
    co_return;
  m_detailLaedt = false;
  vorschauBauen();
  anzeigen();
  Q_EMIT detailGeladen();
}

// m_fuellt spans both pickers, because clearing and adding entries emits currentIndexChanged;
// without it the half-filled pickers would be read as input and could start a load of the content.
// Four tools read "4 Werkzeuge", one "1 Werkzeug".
void KofferAusgabeView::formularFuellen() {
  m_fuellt = true;
  QList<std::pair<QString, qint64>> koffer;
  for (const KofferUebersicht &k : m_koffer)
    koffer.append({k.name + QStringLiteral(" · ") +
                       ausgabetexte::werkzeugAnzahl(k.anzahlWerkzeuge, QStringLiteral("e")),
                   k.id});
  auswahlFuellen(m_kofferAuswahl, koffer);
  mitarbeiterFuellen(m_empfaenger.auswahl, m_mitarbeiter);
  m_fuellt = false;
}

// Reads the whole form each time, so one handler serves every field and m_eingabe does not depend
// on which signal came.
void KofferAusgabeView::eingabeLesen() {
  if (m_fuellt) return;
  m_eingabe.kofferID = gewaehlt(m_kofferAuswahl);
  m_eingabe.mitarbeiterID = gewaehlt(m_empfaenger.auswahl);
  m_eingabe.mitFaelligkeit = m_faelligkeit.schalter->isChecked();
  // A refused date is no day: the input keeps its last one while the field says why.
  if (const QDate tag = m_faelligkeit.datum->date(); tag.isValid())
    m_eingabe.faelligAm = ausgabetexte::mittagAm(tag);
  m_eingabe.notiz = m_bemerkung.feld->toPlainText();
  anzeigen();
}

void KofferAusgabeView::vorschauBauen() {
  // takeAt hands over the layout item, which must be deleted by hand. The widget goes through
  // deleteLater and is hidden at once, so old rows do not show beside the new ones until the event
  // loop removes them.
  while (QLayoutItem *item = m_vorschauSpalte->takeAt(0)) {
    if (QWidget *w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  if (m_detailLaedt) {
    auto *zeile = new QWidget;
    auto *row = new QHBoxLayout(zeile);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new ActivitySpinner(14));
    row->addWidget(new QLabel(QStringLiteral("Inhalt wird geladen …")), 1);
    zeile->setAccessibleName(QStringLiteral("Inhalt wird geladen …"));
    m_vorschauSpalte->addWidget(zeile);
    return;
  }
  if (!m_detail) return;
  if (m_detail->werkzeuge.isEmpty())
    m_vorschauSpalte->addWidget(
        nebenText(QStringLiteral("Dieser Koffer enthält keine Werkzeuge.")));
  for (const KofferInhalt &e : m_detail->werkzeuge) {
    auto *zeile = new QWidget;
    auto *row = rowLayout(zeile, 10);
    const QString art = e.pflicht ? QStringLiteral("Erforderlich") : QStringLiteral("Optional");
    werkzeugBildUndName(row, e.werkzeug.id, e.werkzeug.name, art, anmeldung());
    QString status;
    ThemeColor farbe = AppTheme::Colors::green();
    // Archived is tested before held, in line with `belegteWerkzeuge`: an archived tool that is
    // out reads as archived and does not bring up the red line below.
    if (!e.werkzeug.aktiv) {
      status = QStringLiteral("Archiviert – wird nicht ausgegeben");
      farbe = AppTheme::Colors::secondary();
    } else if (m_belegt.contains(e.werkzeug.id)) {
      status = QStringLiteral("Bereits bei ") + m_belegt.value(e.werkzeug.id);
      farbe = AppTheme::Colors::red();
    } else {
      status = QStringLiteral("Verfügbar");
    }
    row->addWidget(new MacStatus(status, farbe));
    zeile->setAccessibleName(QStringList{e.werkzeug.name, art, status}.join(QStringLiteral(", ")));
    // Keeps the status readable on the row itself, without taking the accessible name apart.
    zeile->setProperty("status", status);
    m_vorschauSpalte->addWidget(zeile);
  }
  // Gives the reason why `pruefen` will stop without a message of its own.
  if (!belegteWerkzeuge().isEmpty()) {
    QLabel *rot = feldFehlerLabel();
    rot->setText(
        QStringLiteral("Der Koffer kann erst ausgegeben werden, wenn alle Teile zurück sind."));
    rot->show();
    m_vorschauSpalte->addWidget(rot);
  }
}

void KofferAusgabeView::anzeigen() {
  m_stapel->setCurrentIndex(m_laedt ? 0 : 1);
  zeigen(m_kofferHinweis, fehlerHinweis(Fehler::kofferFehlt));
  m_keineKoffer->setVisible(m_koffer.isEmpty() && !m_laedt);
  m_empfaenger.zeigen(m_mitarbeiterHinweis);
  // While the notice replaces the picker nobody can be chosen, so the caption asking for an
  // employee is left out.
  zeigen(m_empfaenger.fehler,
         m_mitarbeiterHinweis ? std::nullopt : fehlerHinweis(Fehler::mitarbeiterFehlt));
  m_faelligkeit.zeigen(m_eingabe.mitFaelligkeit);
  zeigen(m_faelligkeit.fehler,
         m_eingabe.mitFaelligkeit ? fehlerHinweis(Fehler::faelligVergangen) : std::nullopt);
  m_bemerkung.zeigen(m_eingabe.notiz);
  zeigen(m_bemerkung.fehler, fehlerHinweis(Fehler::notizZuLang));

  // The first reason that applies wins. During loading the lists may be empty too, but the user
  // then reads that they are loading and not that there is no case. The due date comes last and
  // gives an empty text when nothing is in the way.
  const QString grund =
      speichert()               ? QStringLiteral("Die Ausgabe wird gespeichert.")
      : m_laedt                 ? QStringLiteral("Koffer und Mitarbeiter werden geladen.")
      : m_detailLaedt           ? QStringLiteral("Der Inhalt des Koffers wird geladen.")
      : m_mitarbeiter.isEmpty() ? QStringLiteral("Es ist kein Mitarbeiter verfügbar.")
      : m_koffer.isEmpty()      ? QStringLiteral("Es ist kein aktiver Koffer vorhanden.")
                                : m_faelligkeit.grund();
  fussZeigen(grund);
}

void KofferAusgabeView::pruefen() {
  eingabeLesen();
  // Set before `anzeigen`, so this very attempt brings up the captions.
  m_versucht = true;
  anzeigen();
  if (!m_eingabe.fehler(QDateTime::currentDateTime()).isEmpty()) return;
  // Checked apart from the input errors: when the field refuses its text, m_eingabe keeps the last
  // valid day and would pass on its own.
  if (!m_faelligkeit.grund().isEmpty()) return;
  if (!belegteWerkzeuge().isEmpty()) return;
  // Also stops when no content is loaded, so nothing is confirmed for a case whose tools are
  // unknown.
  if (aktiveWerkzeuge().isEmpty()) return;
  bestaetigen(QStringLiteral("Koffer ausgeben?"), zusammenfassung(),
              QStringLiteral("Koffer ausgeben"), [this] { ausgeben(); });
}

QCoro::Task<> KofferAusgabeView::ausgeben() {
  // The id is dereferenced below, so an input without a case ends here, before saving begins.
  if (!m_eingabe.kofferID) co_return;
  speichernBeginnen();
  const ToolsAPI api = dienst();
  const qint64 kofferID = *m_eingabe.kofferID;
  // A copy in the coroutine, so later changes in the form do not reach the request under way.
  const KofferAusgabeEingabe eingabe = m_eingabe;
  auto anfrage = api.kofferAusgeben(kofferID, eingabe);
  // No member is used after this wait, which is why there is no QPointer as in `laden`; code added
  // behind it would need one.
  auto abschluss = speichernAbwarten(std::move(anfrage), m_onAusgegeben);
  co_await std::move(abschluss);
}
