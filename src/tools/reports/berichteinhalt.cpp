/*
 * Runs the reports page: it loads a report and its cost items for the chosen period, shows both,
 * exports them as CSV, and opens the dialogs for recording and cancelling costs. laden() fetches
 * the report and then continues with kostenLaden(); a ticket drawn before each request lets
 * overtaken answers be dropped. Loaded data is stored with the period it was requested for, so
 * older figures can stay on screen while the page names their period. The functions ending in
 * Aufbauen build a fresh widget from this state and swap it in. berechtigt() decides what is
 * visible and whether the automatic loads run.
 */
#include "tools/reports/berichteinhalt.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/macpage.h"
#include "designkit/symbols.h"
#include "platform/atomicfile.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/ladefehlerzeile.h"
#include "tools/common/seitenmeldung.h"
#include "tools/model/serverdatum.h"
#include "tools/reports/berichtansicht.h"
#include "tools/reports/csvexport.h"
#include "tools/reports/kostenformular.h"
#include "tools/reports/kostentabelle.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {

// Midnight in local time. Both ends of a period are sent this way, the last day included, so `bis`
// carries the start of that day.
QDateTime tagesBeginn(QDate tag) {
  return QDateTime(tag, QTime(0, 0));
}

} // namespace

// The file dialog is kept as a callable member, and exportieren() goes through it instead of
// calling chooseFileToSave directly.
BerichteInhalt::BerichteInhalt(ToolsAnmeldung &anmeldung, QWidget *parent)
    : QWidget(parent), m_anmeldung(anmeldung), m_dateiWahl(&chooseFileToSave) {
  setAccessibleName(QStringLiteral("Berichte & Kosten"));
  auto *seite = columnLayout(this, 0);

  m_zusammenfassung = new DesignText(QString(), AppTheme::textStyle(TextStyle::callout),
                                     AppTheme::Colors::secondary());
  m_exportMenue = new QToolButton;
  m_exportMenue->setText(QStringLiteral("Exportieren"));
  m_exportMenue->setIcon(Symbols::icon(QStringLiteral("square.and.arrow.up"),
                                       AppTheme::Colors::textPrimary().color(), 14));
  m_exportMenue->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  m_exportMenue->setPopupMode(QToolButton::InstantPopup);
  m_exportMenue->setAccessibleName(QStringLiteral("Exportieren"));
  m_exportMenue->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto *menue = new QMenu(m_exportMenue);
  // Qt menus hide action tooltips by default. They are needed here because kopfAktualisieren puts
  // the reason for a disabled export entry there.
  menue->setToolTipsVisible(true);
  menue->setAccessibleName(QStringLiteral("Exportieren"));
  m_berichtExport = menue->addAction(QStringLiteral("Bericht als CSV …"));
  m_kostenExport = menue->addAction(QStringLiteral("Kostenposten als CSV …"));
  connect(m_berichtExport, &QAction::triggered, this, [this] { exportieren(true); });
  connect(m_kostenExport, &QAction::triggered, this, [this] { exportieren(false); });
  m_exportMenue->setMenu(menue);
  m_erfassenKnopf = new MacHauptaktion(QStringLiteral("Kosten erfassen"), QStringLiteral("plus"),
                                       [this] { erfassenOeffnen(); });
  m_erfassenKnopf->setAccessibleName(QStringLiteral("Kosten erfassen"));
  auto *kopf = new MacSeitenkopf(
      QStringLiteral("Berichte & Kosten"), m_zusammenfassung,
      FleetSearchTextBinding{[this] { return m_suche; }, [this](const QString &s) { setSuche(s); }},
      QStringLiteral("Kosten durchsuchen"), [this] { laden(); },
      QList<QWidget *>{m_exportMenue, m_erfassenKnopf});
  if (kopf->searchEdit())
    kopf->searchEdit()->setAccessibleName(QStringLiteral("Kosten durchsuchen"));
  seite->addWidget(kopf);

  auto *scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->viewport()->setAutoFillBackground(false);
  scroll->setAccessibleName(QStringLiteral("Berichte & Kosten"));
  scroll->viewport()->setAccessibleName(QStringLiteral("Berichte & Kosten"));
  // No Tab stop of its own: the keyboard goes from control to control.
  scroll->setFocusPolicy(Qt::NoFocus);
  auto *spalte = new QWidget;
  spalte->setAutoFillBackground(false);
  m_spalte = columnLayout(spalte, 16, {24, 24, 24, 24});

  m_sperre = new TelmokarEmptyState(QStringLiteral("Nur für Inhaber und Verwalter"),
                                    QStringLiteral("Berichte und Kosten sehen nur Inhaber und "
                                                   "Verwalter."),
                                    QStringLiteral("lock"));
  m_sperre->setMinimumHeight(300);
  m_sperre->setAccessibleName(QStringLiteral("Nur für Inhaber und Verwalter"));
  m_sperre->setAccessibleDescription(
      QStringLiteral("Berichte und Kosten sehen nur Inhaber und Verwalter."));
  m_spalte->addWidget(m_sperre);
  // The empty widgets created here hold the places in the column. Each one is later exchanged by
  // replaceWidget, which finds the position through the old widget, so they have to be in the
  // layout before the first build.
  m_chips = new QWidget;
  m_spalte->addWidget(m_chips);
  m_berichtHinweis = new LadeFehlerZeile(QStringLiteral("Bericht"), [this] { laden(); });
  m_berichtHinweis->setObjectName(QStringLiteral("berichtHinweis"));
  m_spalte->addWidget(m_berichtHinweis);
  m_berichtBereich = new QWidget;
  m_spalte->addWidget(m_berichtBereich);
  m_kostenKarte = new QWidget;
  m_spalte->addWidget(m_kostenKarte);
  m_spalte->addStretch(1);
  scroll->setWidget(spalte);
  seite->addWidget(scroll, 1);

  // The gate follows the session: rights that arrive later open the page and load it.
  connect(&m_anmeldung, &ToolsAnmeldung::zustandChanged, this, [this] {
    kopfAktualisieren();
    berichtBereichAufbauen();
    kostenKarteAufbauen();
    // The page must have been shown and no automatic load may have started yet; otherwise each
    // change of the session state would fetch the report again.
    if (berechtigt() && m_gezeigt && !m_automatischGeladen) zeitraumAufgabe();
  });
  chipsAufbauen();
  berichtBereichAufbauen();
  kostenKarteAufbauen();
  kopfAktualisieren();
}

// The two task objects are created without a parent, so the page has to delete them itself.
BerichteInhalt::~BerichteInhalt() {
  // Leaving the page cancels its two tasks; their requests end after the page is gone, so
  // nothing is shown for them.
  if (m_zeitraumAufgabe) m_zeitraumAufgabe->deleteLater();
  if (m_stornierteAufgabe) m_stornierteAufgabe->deleteLater();
}

// The account is tested before its rights are read, as it may be absent. With one of the
// conditions missing the page shows the lock notice instead of its content.
bool BerichteInhalt::berechtigt() const {
  const auto &z = m_anmeldung.zustand();
  return z.art == ToolsAnmeldung::Zustand::Art::angemeldet && z.konto &&
         z.konto->rechte.werkzeugeVerwalten;
}

void BerichteInhalt::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // exchange() sets the flag and returns its old value, so the first show passes and later ones
  // stop here. The session handler reads the same flag to know whether the page was ever opened.
  if (std::exchange(m_gezeigt, true)) return;
  // The report's load goes on to the cost items; they are not asked for a second time beside
  // it. The cost items alone load again when the chip "Gültig" or "Storniert" changes.
  zeitraumAufgabe();
}

// Starts the load for the chosen period and ends the one before it. The new QObject is the owner
// of the requests of this run; deleting the old owner cancels the requests tied to it.
void BerichteInhalt::zeitraumAufgabe() {
  QPointer<QObject> alt = m_zeitraumAufgabe;
  m_zeitraumAufgabe = new QObject;
  if (berechtigt()) {
    m_automatischGeladen = true;
    // The coroutine runs at once up to its first co_await, so its ticket is already drawn when the
    // old owner is deleted below.
    laden(m_zeitraumAufgabe);
  } else {
    m_berichtTickets.draw(); // the run it replaces is cancelled all the same
  }
  // Only now: the cancelled run finds a newer ticket and ends without a word.
  if (alt) alt->deleteLater();
}

// The same exchange for the cost items, with their own owner and tickets, so changing the chip
// does not disturb a report load. Such a load still ends in kostenLaden(), which then reads the
// new choice.
void BerichteInhalt::stornierteAufgabe() {
  QPointer<QObject> alt = m_stornierteAufgabe;
  m_stornierteAufgabe = new QObject;
  if (berechtigt())
    kostenLaden(m_stornierteAufgabe);
  else
    m_kostenTickets.draw();
  if (alt) alt->deleteLater();
}

// The new period has to be stored first because the chips, the load and both notices read it.
// Choosing the active chip again does nothing and sends no request.
void BerichteInhalt::setZeitraum(Zeitraum zeitraum) {
  if (zeitraum == m_zeitraum) return;
  m_zeitraum = zeitraum;
  chipsAufbauen();
  zeitraumAufgabe();
  // The figures on screen now belong to another period than the chip: the page says so.
  berichtHinweisAktualisieren();
  kostenKarteAufbauen();
}

void BerichteInhalt::setStornierte(bool stornierte) {
  if (stornierte == m_stornierte) return;
  m_stornierte = stornierte;
  // Runs after the choice is stored, as kostenLaden copies it at its start. The rebuild that
  // follows finds the old items no longer matching and can say so.
  stornierteAufgabe();
  kostenKarteAufbauen();
}

// Searching sends no request: the card is built again from the items already loaded, with the new
// search text.
void BerichteInhalt::setSuche(const QString &suche) {
  if (suche == m_suche) return;
  m_suche = suche;
  kostenKarteAufbauen();
}

// Dates and total are those of the report on screen, which can differ from the chosen chip while a
// load runs or after it failed.
QString BerichteInhalt::zusammenfassungText() const {
  if (!m_bericht) return QStringLiteral("Kennzahlen und Kosten");
  return datumAnzeige(m_bericht->von) + QStringLiteral(" – ") + datumAnzeige(m_bericht->bis) +
         QStringLiteral(" · Kosten ") + euroAnzeige(m_bericht->kosten.summeCent);
}

// True when the report on screen was loaded for other dates than the chip stands for. The limits
// are compared, not the chip values, and without a report there is nothing to compare.
bool BerichteInhalt::berichtFremd() const {
  return m_bericht && m_berichtGrenzen && *m_berichtGrenzen != grenzen(m_zeitraum);
}

QString BerichteInhalt::berichtHinweis() const {
  return m_berichtHinweis->text();
}

// The line appears just when the report belongs to another period, and its wording follows the
// state of the newest load: failed, running or neither. berichtFremd() has made sure that the
// stored limits exist before they are read.
void BerichteInhalt::berichtHinweisAktualisieren() {
  if (!berechtigt() || !berichtFremd()) {
    m_berichtHinweis->setFehler(std::nullopt);
    return;
  }
  const QString gezeigt = zeitraumAnzeige(*m_berichtGrenzen);
  // Both texts go into one arg() call, which replaces them in a single pass; a "%1" inside the
  // error text stays as it is.
  if (m_zustand.art == Zustand::Art::fehler)
    m_berichtHinweis->setFehler(QStringLiteral("Der gewählte Zeitraum konnte nicht geladen werden "
                                               "– angezeigt wird der Zeitraum %1. %2")
                                    .arg(gezeigt, m_zustand.text));
  else if (m_zustand.art == Zustand::Art::laedt)
    m_berichtHinweis->setHinweis(
        QStringLiteral("Der gewählte Zeitraum wird geladen – angezeigt wird noch der Zeitraum %1.")
            .arg(gezeigt));
  else
    m_berichtHinweis->setHinweis(QStringLiteral("Angezeigt wird der Zeitraum %1.").arg(gezeigt));
}

// Brings the parts that outlive a rebuild in line with rights and data: summary, buttons, export
// entries, lock notice and report notice. It has to run after changes to the report, the items or
// the session.
void BerichteInhalt::kopfAktualisieren() {
  m_zusammenfassung->setText(zusammenfassungText());
  m_zusammenfassung->setAccessibleName(zusammenfassungText());
  const bool darf = berechtigt();
  m_exportMenue->setVisible(darf);
  m_erfassenKnopf->setVisible(darf);
  // The files are named after what the page shows, which the lines above the report and in the
  // cost card name when it is not the chosen period.
  m_berichtExport->setEnabled(m_bericht.has_value());
  m_berichtExport->setToolTip(m_bericht ? QString() : QStringLiteral("Noch kein Bericht geladen."));
  // The file needs a finished load and at least one item; an empty result keeps the entry disabled
  // with its tooltip.
  m_kostenExport->setEnabled(m_kostenStand && !m_kosten.isEmpty());
  m_kostenExport->setToolTip(m_kosten.isEmpty() ? QStringLiteral("Keine Kostenposten geladen.")
                                                : QString());
  m_sperre->setVisible(!darf);
  m_chips->setVisible(darf);
  berichtHinweisAktualisieren();
}

// The chips are created anew on each change, since the selected one is fixed when they are
// constructed.
void BerichteInhalt::chipsAufbauen() {
  auto *neu = new QWidget;
  neu->setAccessibleName(QStringLiteral("Zeitraum"));
  auto *zeile = rowLayout(neu, 6);
  for (Zeitraum z : alleZeitraeume()) {
    auto *chip = new TelmokarFilterChip(rohwert(z), z == m_zeitraum, [this, z] { setZeitraum(z); });
    chip->setAccessibleName(QStringLiteral("Zeitraum ") + rohwert(z));
    zeile->addWidget(chip, 0, Qt::AlignVCenter);
  }
  zeile->addStretch(1);
  m_spalte->replaceWidget(m_chips, neu);
  // replaceWidget takes the old widget out of the layout but leaves it visible, and deleteLater
  // acts only once the event loop runs, so it is hidden first.
  m_chips->hide();
  // Not deleted directly: this can run from the click of a chip inside this very widget.
  m_chips->deleteLater();
  m_chips = neu;
  m_chips->setVisible(berechtigt());
}

// The order of the branches is the priority. A report on hand wins over error and loading state,
// so old figures stay visible during a reload or after a failure, and the notice line above
// explains them. Error page and spinner appear only as long as there is no report.
void BerichteInhalt::berichtBereichAufbauen() {
  QWidget *neu = nullptr;
  if (!berechtigt()) {
    neu = new QWidget;
    neu->hide();
  } else if (m_bericht) {
    neu = new BerichtView(*m_bericht);
  } else if (m_zustand.art == Zustand::Art::fehler) {
    neu = new TelmokarEmptyState(QStringLiteral("Bericht nicht verfügbar"), m_zustand.text,
                                 QStringLiteral("exclamationmark.triangle"),
                                 QStringLiteral("Erneut laden"), QStringLiteral("arrow.clockwise"),
                                 [this] { laden(); });
    neu->setMinimumHeight(300);
    neu->setAccessibleName(QStringLiteral("Bericht nicht verfügbar"));
    neu->setAccessibleDescription(m_zustand.text);
  } else if (m_zustand.art == Zustand::Art::laedt) {
    neu = new QWidget;
    neu->setMinimumHeight(300);
    auto *mitte = new QVBoxLayout(neu);
    mitte->addStretch(1);
    mitte->addWidget(new ActivitySpinner(20), 0, Qt::AlignHCenter);
    auto *hinweis =
        new DesignText(QStringLiteral("Bericht wird erstellt …"),
                       AppTheme::textStyle(TextStyle::callout), AppTheme::Colors::secondary());
    hinweis->setAccessibleName(hinweis->text());
    hinweis->setAlignment(Qt::AlignCenter);
    mitte->addWidget(hinweis);
    mitte->addStretch(1);
  } else {
    // Before the first load there is nothing to report, so the area stays blank.
    neu = new QWidget;
  }
  m_spalte->replaceWidget(m_berichtBereich, neu);
  m_berichtBereich->hide();
  m_berichtBereich->deleteLater();
  m_berichtBereich = neu;
}

// The card waits for the first report, even if items are already there. It shows m_kosten as
// loaded and passes the search text on, together with a state that says whether the items fit the
// current choice.
void BerichteInhalt::kostenKarteAufbauen() {
  QWidget *neu = nullptr;
  if (berechtigt() && m_bericht) {
    // The callbacks hold a guarded pointer, so one that fires after the page is gone does nothing.
    QPointer<BerichteInhalt> self(this);
    KostenTabelle::Aktionen aktionen;
    aktionen.stornierteWaehlen = [self](bool s) {
      if (self) self->setStornierte(s);
    };
    aktionen.stornieren = [self](const Kostenposten &k) {
      if (self) self->stornoOeffnen(k);
    };
    KostenTabelle::Stand stand;
    stand.geladen = m_kostenStand.has_value();
    stand.erneut = [self] {
      if (self) self->kostenLaden();
    };
    // Without loaded items the plain error is enough. With older items on screen the message has
    // to name their period and kind as well, or they would pass for the current choice.
    if (!m_kostenStand) {
      stand.fehler = m_kostenFehler;
    } else {
      const QString gezeigt = QStringLiteral("die %1 Kostenposten vom %2")
                                  .arg(m_kostenStand->stornierte ? QStringLiteral("stornierten")
                                                                 : QStringLiteral("gültigen"),
                                       zeitraumAnzeige(m_kostenStand->grenzen));
      // Example: report and items are from period A and the chip moves to B. Then `passt` is false
      // but `wieBericht` true, and only the line above the report speaks. If the kind of items was
      // changed too, `wieBericht` is false and the card gets its own line.
      const bool passt = m_kostenStand->grenzen == grenzen(m_zeitraum) &&
                         m_kostenStand->stornierte == m_stornierte;
      // Items of the report's period under the line above the report need no second line.
      const bool wieBericht = berichtFremd() && m_kostenStand->grenzen == *m_berichtGrenzen &&
                              m_kostenStand->stornierte == m_stornierte;
      if (m_kostenFehler)
        stand.fehler = QStringLiteral("Die Kostenposten konnten nicht geladen werden – angezeigt "
                                      "werden %1. %2")
                           .arg(gezeigt, *m_kostenFehler);
      else if (!passt && !wieBericht)
        stand.hinweis = QStringLiteral("Angezeigt werden noch %1.").arg(gezeigt);
    }
    neu = KostenTabelle::karte(m_kosten, m_suche, m_stornierte, aktionen, stand);
  } else {
    neu = new QWidget;
    neu->hide();
  }
  m_spalte->replaceWidget(m_kostenKarte, neu);
  m_kostenKarte->hide();
  m_kostenKarte->deleteLater();
  m_kostenKarte = neu;
  // The export entry for the items depends on what was just shown, so the header is refreshed with
  // each rebuild of the card.
  kopfAktualisieren();
}

// Loads the report, then the items. With an owner the requests end when it is deleted; calls
// without one, such as the retry button or a reload after a change, are bound to no task and are
// held back by their ticket alone.
QCoro::Task<> BerichteInhalt::laden(QPointer<QObject> besitzer) {
  m_zustand = {Zustand::Art::laedt, {}};
  // The loading state is set before this, so the spinner replaces an earlier error at once. A
  // report on screen is left alone.
  if (!m_bericht) berichtBereichAufbauen();
  berichtHinweisAktualisieren();
  const LoadTickets::Ticket ticket = m_berichtTickets.draw();
  // Kept as a copy: the chip may move while the request runs, and the answer must be labelled with
  // the period it was asked for.
  const ZeitraumGrenzen g = grenzen(m_zeitraum);
  const QDateTime von = tagesBeginn(g.von);
  const QDateTime bis = tagesBeginn(g.bis);
  QPointer<BerichteInhalt> self(this);
  const ToolsAPI basis = m_anmeldung.api(toolsToken());
  const ToolsAPI api = besitzer ? basis.mitBesitzer(besitzer) : basis;
  const auto ergebnis = co_await api.bericht(von, bis);
  // The page may be destroyed during the wait, so this test has to come before the first access to
  // a member.
  if (!self) co_return;
  // Cancelled by a new period or overtaken by a newer load: its answer is not shown.
  if (!m_berichtTickets.isNewest(ticket)) co_return;
  if (ergebnis) {
    // Report, limits and state change together before the rebuild, because the notices compare
    // them.
    m_bericht = *ergebnis;
    m_berichtGrenzen = g;
    m_zustand = {Zustand::Art::fertig, {}};
    berichtBereichAufbauen();
    kostenKarteAufbauen();
    Q_EMIT berichtGeladen();
    // Passes the owner on, so that cancelling the period task also ends this second request.
    // Nothing of the page is touched after the wait.
    co_await kostenLaden(besitzer);
    co_return;
  }
  if (auto text = m_anmeldung.fehlerText(ergebnis.error()))
    m_zustand = {Zustand::Art::fehler, *text};
  berichtBereichAufbauen();
  // This path does not rebuild the cost card, which would refresh the header, so the notice line
  // gets the error from here.
  kopfAktualisieren();
  Q_EMIT berichtGeladen();
}

// Loads the items for the period and the kind chosen at the moment of the call. Both are copied
// before the wait and stored with the answer. After a failure the previous items and their label
// stay, with the error beside them.
QCoro::Task<> BerichteInhalt::kostenLaden(QPointer<QObject> besitzer) {
  const LoadTickets::Ticket ticket = m_kostenTickets.draw();
  const ZeitraumGrenzen g = grenzen(m_zeitraum);
  const QDateTime von = tagesBeginn(g.von);
  const QDateTime bis = tagesBeginn(g.bis);
  const bool stornierte = m_stornierte;
  QPointer<BerichteInhalt> self(this);
  const ToolsAPI basis = m_anmeldung.api(toolsToken());
  const ToolsAPI api = besitzer ? basis.mitBesitzer(besitzer) : basis;
  const auto ergebnis = co_await api.kosten(von, bis, stornierte);
  if (!self) co_return;
  if (!m_kostenTickets.isNewest(ticket)) co_return;
  if (ergebnis) {
    m_kosten = *ergebnis;
    // Set together with the items: the notices and the name of the export file are taken from this
    // record, not from the chips.
    m_kostenStand = KostenStand{g, stornierte};
    m_kostenFehler.reset();
    kostenKarteAufbauen();
  } else if (auto text = m_anmeldung.fehlerText(ergebnis.error())) {
    // A failed load is shown where its items would be, with what is shown instead.
    m_kostenFehler = *text;
    kostenKarteAufbauen();
  }
  // Sent after success and failure alike, but not for an answer that was overtaken.
  Q_EMIT kostenGeladen();
}

void BerichteInhalt::meldungZeigen(const QString &text) {
  m_meldung = text;
  if (m_meldungsFenster) m_meldungsFenster->close();
  m_meldungsFenster = aktionNichtMoeglich(this, text);
  QPointer<QMessageBox> dieses = m_meldungsFenster;
  connect(m_meldungsFenster, &QDialog::finished, this, [this, dieses] {
    if (m_meldungsFenster == dieses) m_meldung.reset();
  });
}

// An item already cancelled is ignored, and a dialog still open is closed first, so there is one
// at a time.
void BerichteInhalt::stornoOeffnen(const Kostenposten &posten) {
  if (posten.storniert) return;
  if (m_stornoDialog) m_stornoDialog->close();
  QPointer<BerichteInhalt> self(this);
  // The callback keeps its own copy of the item, since a load finishing meanwhile replaces the
  // list the reference may point into.
  m_stornoDialog = new StornoDialog(
      posten,
      [self, posten](QString grund) {
        if (self) self->stornieren(posten, std::move(grund));
      },
      this);
  m_stornoDialog->setAttribute(Qt::WA_DeleteOnClose);
  // An earlier cancellation may still be running, so a dialog opened during that time starts out
  // busy.
  m_stornoDialog->setArbeitet(m_arbeitet);
  m_stornoDialog->open();
}

// Item and reason are taken by value because the coroutine goes on after the caller's objects are
// gone. m_arbeitet stays set until the reload is through, so a second cancellation cannot start
// while the old list is still on screen.
QCoro::Task<> BerichteInhalt::stornieren(Kostenposten posten, QString grund) {
  if (m_arbeitet) co_return;
  m_arbeitet = true;
  if (m_stornoDialog) m_stornoDialog->setArbeitet(true);
  QPointer<BerichteInhalt> self(this);
  // The page holds the request: closing the dialog meanwhile does not stop it.
  const ToolsAPI api = m_anmeldung.api(toolsToken());
  const qint64 id = posten.id;
  const auto ergebnis = co_await api.kostenStornieren(id, grund);
  if (!self) co_return;
  if (m_stornoDialog) m_stornoDialog->close();
  if (ergebnis) {
    // The whole report is loaded again and not just the items, because its totals and its chart
    // contain the cancelled cost.
    co_await laden();
    // The reload is a second wait, so the page has to be checked again before the flags are reset.
    if (!self) co_return;
  } else if (auto text = m_anmeldung.fehlerText(ergebnis.error())) {
    meldungZeigen(*text);
  }
  m_arbeitet = false;
  // Releases a dialog that was opened during the reload and therefore started busy.
  if (m_stornoDialog) m_stornoDialog->setArbeitet(false);
  Q_EMIT storniert();
}

// A form that is still open is brought to the front instead of opening a second one, which keeps
// what was typed in it.
void BerichteInhalt::erfassenOeffnen() {
  if (m_formular) {
    m_formular->raise();
    return;
  }
  QPointer<BerichteInhalt> self(this);
  m_formular = new KostenFormular(
      m_anmeldung,
      [self] {
        if (self) self->laden();
      },
      this);
  m_formular->setAttribute(Qt::WA_DeleteOnClose);
  m_formular->open();
  // Called after open(), so the form is on screen while it fetches its own data.
  m_formular->laden();
}

// Does nothing without loaded data. Name and content are both put together before the file is
// chosen, so they describe the same state.
void BerichteInhalt::exportieren(bool berichtExport) {
  // Named after the period the data was loaded for, which may not be the chosen one when the
  // newest load failed.
  QString name;
  QByteArray daten;
  if (berichtExport) {
    if (!m_bericht || !m_berichtGrenzen) return;
    name = berichtDateiName(*m_berichtGrenzen);
    daten = CSVExport::csvDatei(CSVExport::berichtCSV(*m_bericht));
  } else {
    if (!m_kostenStand) return;
    // Every loaded item of the period and chip; the search does not narrow the file.
    name = kostenDateiName(m_kostenStand->grenzen, m_kostenStand->stornierte);
    daten = CSVExport::csvDatei(CSVExport::kostenCSV(m_kosten));
  }
  QPointer<BerichteInhalt> self(this);
  const FileChoice wahl{berichtExport ? QStringLiteral("Bericht exportieren")
                                      : QStringLiteral("Kostenposten exportieren"),
                        QStringLiteral("CSV-Dateien (*.csv)"), QStringLiteral("Sichern"), name,
                        QStringLiteral("csv")};
  const std::optional<QString> pfad = m_dateiWahl(this, wahl);
  // The page is checked again because it may have been destroyed while the user was choosing;
  // without a path nothing is written.
  if (!self || !pfad) return;
  // The writer returns an error text or nothing, so a successful export ends without a message.
  if (const std::optional<QString> fehler = platform::writeFileAtomically(*pfad, daten))
    meldungZeigen(QStringLiteral("Export fehlgeschlagen: ") + *fehler);
}

// Only places the content in the common page frame; the behaviour of the page is all in
// BerichteInhalt.
BerichteView::BerichteView(ToolsAnmeldung &anmeldung, QWidget *parent)
    : ToolsSeite(ToolsBereich::berichte, true, new BerichteInhalt(anmeldung), parent) {}
