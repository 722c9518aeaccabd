/*
 * Lets the user pick a free tool, an employee, a condition, a due date and a note, and sends them
 * as one issue. Every field change runs eingabeLesen(), which copies the fields into m_eingabe and
 * ends in anzeigen(), where hints, visible page and footer are derived from the members. laden()
 * supplies the choices and goes the same way, and speichern() reads the fields once more before it
 * checks and sends. The flags m_laedt, m_fuellt and m_versucht decide what is shown or read
 * meanwhile.
 */
#include "tools/issuing/ausgabeanlegenview.h"

#include "designkit/apptheme.h"
#include "designkit/buttons.h"
#include "designkit/compactdatefield.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/toolsseite.h"
#include "tools/issuing/ausgabetexte.h"
#include "tools/issuing/dialogteile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace dialogteile;
using Fehler = AusgabeEingabe::Fehler;

AusgabeAnlegenView::AusgabeAnlegenView(ToolsAnmeldung &anmeldung,
                                       std::function<void(const Ausgabe &)> onAusgegeben,
                                       QWidget *parent)
    : AusgabeBlatt(anmeldung, QStringLiteral("AusgabeAnlegenView"),
                   QStringLiteral("Werkzeug ausgeben"), {520, 520}, {560, 640}, true, parent),
      m_onAusgegeben(std::move(onAusgegeben)) {
  kopfBauen(QStringLiteral("Empfänger aus dem Mitarbeiterstamm – unabhängig vom App-Login."));

  m_stapel = new QStackedWidget;
  // The loading page must be added first and the form second: anzeigen() switches between them by
  // the indexes 0 and 1.
  m_stapel->addWidget(
      ladeAnzeige(QStringLiteral("Werkzeuge und Mitarbeiter werden geladen …"), 260));

  auto *formular = new QWidget;
  QVBoxLayout *form = angabenSpalte(formular);

  form->addWidget(abschnittTitel(QStringLiteral("Werkzeug")));
  m_werkzeug = new QComboBox;
  m_werkzeug->setAccessibleName(QStringLiteral("Werkzeug"));
  form->addWidget(m_werkzeug);
  m_belegtHinweis = nebenText(QString());
  form->addWidget(m_belegtHinweis);
  m_keineFreien = nebenText(QStringLiteral("Keine freien aktiven Werkzeuge vorhanden."));
  form->addWidget(m_keineFreien);
  QLabel *werkzeugFehlt = feldFehlerLabel();
  form->addWidget(werkzeugFehlt);
  // Registers the label under its error case. anzeigen() walks this map, so a case without an
  // entry here would never show its hint.
  m_hinweise.insert(Fehler::werkzeugFehlt, werkzeugFehlt);
  form->addWidget(new QLabel(QStringLiteral("Zustand bei Ausgabe")));
  m_zustand = new QComboBox;
  m_zustand->setAccessibleName(QStringLiteral("Zustand bei Ausgabe"));
  // This entry carries no data on purpose: eingabeLesen() turns the missing value into an input
  // without a condition. The entries after it carry their raw value.
  m_zustand->addItem(QStringLiteral("Hinterlegten Zustand übernehmen"));
  for (const WerkzeugZustand z : alleWerkzeugZustaende())
    m_zustand->addItem(ausgabetexte::zustandLabel(rohwert(z)), rohwert(z));
  form->addWidget(m_zustand);

  m_empfaenger = empfaengerAbschnitt(form);
  m_hinweise.insert(Fehler::mitarbeiterFehlt, m_empfaenger.fehler);
  m_faelligkeit = faelligkeitAbschnitt(form, QStringLiteral("Fälligkeit"),
                                       QStringLiteral("Ohne Fälligkeitsdatum"),
                                       meldung(Fehler::faelligVergangen));
  m_hinweise.insert(Fehler::faelligVergangen, m_faelligkeit.fehler);
  m_bemerkung = bemerkungAbschnitt(form, QStringLiteral("optional, z. B. Baustelle"));
  m_hinweise.insert(Fehler::notizZuLang, m_bemerkung.fehler);
  form->addStretch(1);

  m_stapel->addWidget(angabenBereich(formular));
  spalte()->addWidget(m_stapel, 1);
  // The footer has to exist before the first eingabeLesen() below, since anzeigen() writes into
  // it.
  fussBauen(QStringLiteral("Ausgeben"), [this] { speichern(); });

  // Connected only now because a QComboBox changes its index when it gets its first item; an
  // earlier connection would read sections that are not built yet.
  const auto lesen = [this] { eingabeLesen(); };
  for (QComboBox *auswahl : {m_werkzeug, m_zustand})
    connect(auswahl, &QComboBox::currentIndexChanged, this, lesen);
  m_empfaenger.verbinden(this, lesen);
  m_faelligkeit.verbinden(this, lesen);
  m_bemerkung.verbinden(this, lesen);

  // Fills from lists that are still empty, then reads once, so the sheet starts with a consistent
  // input and the loading page.
  formularFuellen();
  eingabeLesen();
}

QWidget *AusgabeAnlegenView::ausgebenKnopf() const {
  return knopf()->knopf();
}

// Worked out anew on each call, so it follows both lists without a third one to keep in step. With
// tools 1, 2 and 3 loaded and 2 in m_belegt, it returns 1 and 3.
QList<Werkzeug> AusgabeAnlegenView::freieWerkzeuge() const {
  QList<Werkzeug> frei;
  for (const Werkzeug &w : m_werkzeuge)
    if (!m_belegt.contains(w.id)) frei << w;
  return frei;
}

std::optional<QString> AusgabeAnlegenView::fehlerHinweis(Fehler fehler) const {
  // No field is marked before the first attempt to save. From then on the hints follow every
  // change, since the input is checked again on each call.
  if (!m_versucht) return std::nullopt;
  if (!m_eingabe.fehler(QDateTime::currentDateTime()).contains(fehler)) return std::nullopt;
  return meldung(fehler);
}

QCoro::Task<> AusgabeAnlegenView::laden() {
  m_laedt = true;
  anzeigen();
  QPointer<AusgabeAnlegenView> self(this);
  const ToolsAPI api = dienst();
  // Both reads go out before either is awaited.
  const AusgabeFilter offen = AusgabeFilter::offen;
  auto werkzeugLesen = api.werkzeuge(false);
  auto ausgabenLesen = api.ausgaben(offen);
  const auto werkzeuge = co_await std::move(werkzeugLesen);
  // The sheet can be closed during any of the awaits, so each one is followed by this check before
  // a member is touched.
  if (!self) co_return;
  // Holds the failure of either read. If the tools fail, the answer with the open issues is not
  // awaited, and the tools' error is the one reported.
  std::optional<ToolsAPIFehler> fehler;
  if (werkzeuge) {
    m_werkzeuge = *werkzeuge;
    const auto ausgaben = co_await std::move(ausgabenLesen);
    if (!self) co_return;
    if (ausgaben) {
      belegteMerken(m_belegt, *ausgaben);
    } else {
      fehler = ausgaben.error();
    }
  } else {
    fehler = werkzeuge.error();
  }
  // Stops only when the session has ended. Any other failure is kept as the message for the
  // footer, and the staff list is still loaded.
  if (fehler && ladenFehlgeschlagen(*fehler)) co_return;
  auto staffLesen = api.mitarbeiterAuswahl();
  const auto mitarbeiter = co_await std::move(staffLesen);
  if (!self) co_return;
  if (!mitarbeiter && ladenAbgelaufen(mitarbeiter.error())) co_return;
  if (mitarbeiter) m_mitarbeiter = *mitarbeiter;
  // A staff list the server does not know gets its own explanation; other results are worded by
  // the shared helper. Neither goes into m_serverFehler.
  if (!mitarbeiter && mitarbeiter.error().art == ToolsAPIFehler::Art::nichtGefunden)
    m_mitarbeiterHinweis = QStringLiteral(
        "Die Mitarbeiterliste ist auf dem Server noch nicht verfügbar (GET /tools/v1/mitarbeiter "
        "fehlt). Ausgeben ist erst danach möglich.");
  else
    m_mitarbeiterHinweis = dialogteile::mitarbeiterHinweis(mitarbeiter);
  // Must be cleared before eingabeLesen(), because the anzeigen() at its end picks the page and
  // the footer's reason by it.
  m_laedt = false;
  formularFuellen();
  eingabeLesen();
  Q_EMIT geladen();
}

void AusgabeAnlegenView::formularFuellen() {
  // Refilling the boxes changes their index and would trigger eingabeLesen() halfway, overwriting
  // the input with a passing selection. Callers therefore read the fields themselves afterwards.
  m_fuellt = true;
  QList<std::pair<QString, qint64>> werkzeuge;
  for (const Werkzeug &w : freieWerkzeuge())
    werkzeuge.append(
        {w.seriennummer ? w.name + QStringLiteral(" · ") + *w.seriennummer : w.name, w.id});
  auswahlFuellen(m_werkzeug, werkzeuge);
  mitarbeiterFuellen(m_empfaenger.auswahl, m_mitarbeiter);
  m_fuellt = false;
}

void AusgabeAnlegenView::eingabeLesen() {
  if (m_fuellt) return;
  m_eingabe.werkzeugID = gewaehlt(m_werkzeug);
  m_eingabe.mitarbeiterID = gewaehlt(m_empfaenger.auswahl);
  const QVariant zustand = m_zustand->currentData();
  // An invalid variant comes from the first entry and means that no condition was chosen.
  m_eingabe.zustand = zustand.isValid() ? std::optional<QString>(zustand.toString()) : std::nullopt;
  m_eingabe.mitFaelligkeit = m_faelligkeit.schalter->isChecked();
  // A refused date is no day: the input keeps its last one while the field says why.
  if (const QDate tag = m_faelligkeit.datum->date(); tag.isValid())
    m_eingabe.faelligAm = ausgabetexte::mittagAm(tag);
  m_eingabe.notiz = m_bemerkung.feld->toPlainText();
  anzeigen();
}

void AusgabeAnlegenView::anzeigen() {
  m_stapel->setCurrentIndex(m_laedt ? 0 : 1);
  const qsizetype belegt = m_belegt.size();
  // The text has three forms: none for 0, a singular sentence for 1, and the number in the
  // sentence from 2 on.
  zeigen(m_belegtHinweis,
         belegt == 0 ? std::nullopt
         : belegt == 1
             ? std::optional<QString>(
                   QStringLiteral("1 Werkzeug ist bereits ausgegeben und nicht wählbar."))
             : std::optional<QString>(
                   QStringLiteral("%1 Werkzeuge sind bereits ausgegeben und nicht wählbar.")
                       .arg(belegt)));
  const bool keineFreien = freieWerkzeuge().isEmpty();
  // While loading, the list of free tools is empty simply because nothing has arrived, so the hint
  // waits.
  m_keineFreien->setVisible(keineFreien && !m_laedt);
  m_empfaenger.zeigen(m_mitarbeiterHinweis);
  m_faelligkeit.zeigen(m_eingabe.mitFaelligkeit);
  m_bemerkung.zeigen(m_eingabe.notiz);
  for (auto it = m_hinweise.cbegin(); it != m_hinweise.cend(); ++it) {
    // A past date is no matter for the user while the due date is switched off and its field is
    // not in use.
    const bool datumVerborgen = it.key() == Fehler::faelligVergangen && !m_eingabe.mitFaelligkeit;
    zeigen(it.value(), datumVerborgen ? std::nullopt : fehlerHinweis(it.key()));
  }
  // The first reason that applies wins, so with neither staff nor free tools the missing staff is
  // named. An empty result is what enables the button in fussZeigen().
  const QString grund = speichert() ? QStringLiteral("Die Ausgabe wird gespeichert.")
                        : m_laedt   ? QStringLiteral("Werkzeuge und Mitarbeiter werden geladen.")
                        : m_mitarbeiter.isEmpty()
                            ? QStringLiteral("Es ist kein Mitarbeiter verfügbar.")
                        : keineFreien ? QStringLiteral("Es ist kein freies Werkzeug verfügbar.")
                                      : m_faelligkeit.grund();
  fussZeigen(grund);
}

QCoro::Task<> AusgabeAnlegenView::speichern() {
  eingabeLesen();
  // Set before the check, so that the anzeigen() of a refused attempt already shows the hints.
  m_versucht = true;
  m_serverFehler.reset();
  // Both tests are needed: a refused date leaves the last valid one in m_eingabe, which could pass
  // the check, while grund() still reports the field.
  if (!m_eingabe.fehler(QDateTime::currentDateTime()).isEmpty() ||
      !m_faelligkeit.grund().isEmpty()) {
    anzeigen();
    co_return;
  }
  if (!darfVerwalten(anmeldung())) {
    m_serverFehler = QStringLiteral("Nur Inhaber und Verwalter dürfen Werkzeuge ausgeben.");
    anzeigen();
    co_return;
  }
  speichernBeginnen();
  const ToolsAPI api = dienst();
  // The request works on a copy in the coroutine's frame, which stays unchanged and alive even if
  // the sheet is closed while it runs.
  const AusgabeEingabe eingabe = m_eingabe;
  auto anfrage = api.ausgeben(eingabe);
  auto abschluss = speichernAbwarten(std::move(anfrage), m_onAusgegeben);
  co_await std::move(abschluss);
}
