/*
 * Turns loaded cost items into a table card and supplies the dialog that cancels one of them. The
 * card narrows the items with the search text, then builds one row per hit, in the order given.
 * Nothing here loads or changes an item: chips, cancel buttons and the retry action call back into
 * functions the caller hands in. The dialog works the same way, passing the typed reason to its
 * callback, while the caller reports through `setArbeitet` whether a request is running.
 */
#include "tools/reports/kostentabelle.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/firstfieldfocus.h"
#include "designkit/macpage.h"
#include "tools/common/formularteile.h"
#include "tools/common/ladefehlerzeile.h"
#include "tools/common/ladehinweis.h"
#include "tools/common/seitenteile.h"
#include "tools/model/fieldreader.h"
#include "tools/model/serverdatum.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace KostenTabelle {

// Amount and date are not searched: "120" finds an item only if that text stands in one of the
// five fields tested below. A search that is empty after trimming returns the full list.
QList<Kostenposten> gefilterteKosten(const QList<Kostenposten> &kosten, const QString &suche) {
  const QString text = ohneRandLeerzeichen(suche);
  if (text.isEmpty()) return kosten;
  // Taking an optional lets one test serve both the plain texts and the fields that may be
  // missing; a missing supplier, note or damage title matches nothing.
  const auto trifft = [&text](const std::optional<QString> &feld) {
    return feld && enthaeltOhneGrossKlein(*feld, text);
  };
  QList<Kostenposten> treffer;
  for (const Kostenposten &k : kosten)
    if (trifft(k.werkzeugName) || trifft(bezeichnung(k.art)) || trifft(k.lieferant) ||
        trifft(k.notiz) || trifft(k.schadenTitel))
      treffer.append(k);
  return treffer;
}

QString beschreibung(const Kostenposten &posten) {
  QStringList teile;
  if (posten.lieferant) teile << *posten.lieferant;
  if (posten.notiz) teile << *posten.notiz;
  const QString text = teile.join(QStringLiteral(" · "));
  // Testing the joined text rather than the two fields also gives the dash when the only field
  // present is an empty string.
  return text.isEmpty() ? QStringLiteral("–") : text;
}

QString zusammenfassung(const Kostenposten &posten) {
  return QStringList{posten.werkzeugName, bezeichnung(posten.art), euroAnzeige(posten.betragCent),
                     datumAnzeige(posten.datum)}
      .join(QStringLiteral(" · "));
}

// Blanks at the ends are ignored for the emptiness test but handed on to the length count, because
// the reason is also sent untrimmed. A count of 500 passes, 501 does not.
bool grundGueltig(const QString &grund) {
  return !grund.trimmed().isEmpty() && sichtbareZeichen(grund) <= 500;
}

namespace {

// `zeile` reads these widths by position, 0 to 5, and the card takes the same list for its
// columns. A column inserted or moved here therefore needs the same change in the order and
// indexes used there.
const QList<MacSpalte> &spalten() {
  static const QList<MacSpalte> liste{
      {QStringLiteral("Datum"), 110},  {QStringLiteral("Werkzeug"), 200},
      {QStringLiteral("Art"), 130},    {QStringLiteral("Beschreibung"), std::nullopt},
      {QStringLiteral("Betrag"), 120}, {QString(), 110}};
  return liste;
}

// The accessible name keeps the full text, so the limit to one line does not shorten what a screen
// reader gets.
DesignText *text(const QString &inhalt, const QFont &schrift, ThemeColor farbe) {
  auto *t = new DesignText(inhalt, schrift, std::move(farbe));
  t->setLineLimit(1);
  t->setAccessibleName(inhalt);
  return t;
}

// Fills the six columns from left to right and gathers the spoken form of the row alongside in
// `vorlesen`, so that what is shown and what is read out stay in step.
QWidget *zeile(const Kostenposten &k, const Aktionen &aktionen) {
  auto *zeile = new QWidget;
  auto *row = rowLayout(zeile, 0, {16, 9, 16, 9});
  const QFont callout = AppTheme::textStyle(TextStyle::callout);
  const QString datum = datumAnzeige(k.datum);
  spaltenBreite(row, text(datum, callout, AppTheme::Colors::textPrimary()), spalten().at(0).breite);
  spaltenBreite(row,
                text(k.werkzeugName, AppTheme::textStyle(TextStyle::callout, QFont::DemiBold),
                     AppTheme::Colors::textPrimary()),
                spalten().at(1).breite);
  spaltenBreite(row, text(bezeichnung(k.art), callout, AppTheme::Colors::textPrimary()),
                spalten().at(2).breite);

  QStringList vorlesen{datum, k.werkzeugName, bezeichnung(k.art), beschreibung(k)};
  QList<QWidget *> texte{text(beschreibung(k), callout, AppTheme::Colors::textPrimary())};
  if (k.schadenTitel) {
    const QString schaden = QStringLiteral("Schaden: ") + *k.schadenTitel;
    texte << text(schaden, AppTheme::textStyle(TextStyle::caption), AppTheme::Colors::secondary());
    vorlesen << schaden;
  }
  // A cancelled item without a reason gets no extra line here; the struck-out amount and the
  // "(storniert)" in the spoken text still mark it.
  if (k.storniert && k.stornoGrund) {
    const QString storno = QStringLiteral("Storniert: ") + *k.stornoGrund;
    texte << text(storno, AppTheme::textStyle(TextStyle::caption), AppTheme::Colors::red());
    vorlesen << storno;
  }
  spaltenBreite(row, zellenStapel(texte), spalten().at(3).breite);

  const QString betrag = euroAnzeige(k.betragCent);
  QFont betragSchrift = callout;
  betragSchrift.setStrikeOut(k.storniert);
  spaltenBreite(row, text(betrag, betragSchrift, AppTheme::Colors::textPrimary()),
                spalten().at(4).breite);
  // The strike-through exists only for the eye, so the spoken amount says it in words.
  vorlesen << (k.storniert ? betrag + QStringLiteral(" (storniert)") : betrag);

  QWidget *aktion = nullptr;
  // A cancelled item offers no second cancellation. The empty widget still fills the sixth column,
  // so the row keeps the same number of cells as the others.
  if (k.storniert) {
    aktion = new QWidget;
    aktion->setFixedHeight(1);
  } else {
    // The button keeps its own copies of the callback and the item: both parameters are references
    // that may be gone by the time of the click.
    const auto stornieren = aktionen.stornieren;
    auto *knopf = new TelmokarTextAction(QStringLiteral("Stornieren"), false,
                                         TelmokarTextAction::Tone::accent, std::nullopt,
                                         [stornieren, k] { stornieren(k); });
    // Each row's button shows the same word, so its spoken name adds tool, amount and date to tell
    // them apart.
    knopf->setAccessibleName(QStringLiteral("Stornieren: ") + k.werkzeugName +
                             QStringLiteral(", ") + betrag + QStringLiteral(", ") + datum);
    aktion = knopf;
  }
  spaltenBreite(row, aktion, spalten().at(5).breite);
  zeile->setAccessibleName(vorlesen.join(QStringLiteral(", ")));
  return zeile;
}

} // namespace

QWidget *karte(const QList<Kostenposten> &kosten, const QString &suche, bool stornierte,
               const Aktionen &aktionen, const Stand &stand) {
  const QList<Kostenposten> gezeigt = gefilterteKosten(kosten, suche);

  // Copied for the same reason as in the rows: the chips outlive this call. Each chip reports a
  // fixed value, and which one looks chosen depends solely on `stornierte`.
  const auto waehlen = aktionen.stornierteWaehlen;
  auto *gueltig =
      new TelmokarFilterChip(QStringLiteral("Gültig"), !stornierte, [waehlen] { waehlen(false); });
  auto *storniert =
      new TelmokarFilterChip(QStringLiteral("Storniert"), stornierte, [waehlen] { waehlen(true); });
  gueltig->setObjectName(QStringLiteral("filter-gueltig"));
  storniert->setObjectName(QStringLiteral("filter-storniert"));
  gueltig->setAccessibleName(QStringLiteral("Gültige Kostenposten"));
  storniert->setAccessibleName(QStringLiteral("Stornierte Kostenposten"));
  QWidget *filter = filterChipLeiste({gueltig, storniert});

  auto *zeilen = new QWidget;
  zeilen->setObjectName(QStringLiteral("kosten-zeilen"));
  auto *zeilenSpalte = columnLayout(zeilen, 0);
  // A default `Stand` counts as loaded, so callers that pass none get the rows or an empty text
  // directly.
  if (!stand.geladen) {
    // Nothing loaded yet: its progress or its failure, not an empty period.
    QWidget *platz =
        stand.fehler
            ? static_cast<QWidget *>(ladeFehlerZustand(
                  QStringLiteral("Kostenposten nicht verfügbar"), *stand.fehler, stand.erneut, 160))
            : ladeHinweis(QStringLiteral("Kostenposten werden geladen …"), 80);
    platz->setObjectName(QStringLiteral("kosten-stand"));
    zeilenSpalte->addWidget(platz);
  } else {
    // Once items were loaded, a failed reload does not remove them: the message goes above the
    // rows, set off by a divider. If an error and a hint are both present, the error is shown.
    if (stand.fehler || stand.hinweis) {
      auto *zeile = new LadeFehlerZeile(QStringLiteral("Kostenposten"), stand.erneut);
      zeile->setObjectName(QStringLiteral("kosten-stand"));
      zeile->setContentsMargins(16, 10, 16, 10);
      if (stand.fehler)
        zeile->setFehler(stand.fehler);
      else
        zeile->setHinweis(*stand.hinweis);
      zeilenSpalte->addWidget(zeile);
      zeilenSpalte->addWidget(trennlinie(16));
    }
    // An empty `kosten` means the period has no items; a filled one without hits means the search
    // excluded them all. Testing `gezeigt` alone could not tell the two apart.
    if (gezeigt.isEmpty()) {
      auto *leer =
          new DesignText(kosten.isEmpty() ? QStringLiteral("Keine Kostenposten im Zeitraum.")
                                          : QStringLiteral("Keine Posten für diese Suche."),
                         AppTheme::textStyle(TextStyle::body), AppTheme::Colors::secondary());
      leer->setAccessibleName(leer->text());
      leer->setAlignment(Qt::AlignCenter);
      leer->setMinimumHeight(80);
      zeilenSpalte->addWidget(leer);
    }
    for (qsizetype i = 0; i < gezeigt.size(); ++i) {
      zeilenSpalte->addWidget(zeile(gezeigt.at(i), aktionen));
      // Dividers stand between rows only: three rows get two, and a single row gets none.
      if (i + 1 < gezeigt.size()) zeilenSpalte->addWidget(trennlinie(16));
    }
  }
  const QString titel =
      stornierte ? QStringLiteral("Stornierte Kostenposten") : QStringLiteral("Kostenposten");
  // Before the first load the count is unknown.
  const QString zaehler = stand.geladen
                              ? QStringLiteral("%1 von %2").arg(gezeigt.size()).arg(kosten.size())
                              : QStringLiteral("–");
  // The counter sets the hits against the loaded items: a search that leaves 3 of 12 gives "3 von
  // 12", no search gives "12 von 12".
  auto *karte = new MacTabellenKarte(titel, zaehler, spalten(), false, filter, zeilen);
  karte->setObjectName(QStringLiteral("kosten-tabelle"));
  karte->setAccessibleName(titel + QStringLiteral(", ") + zaehler);
  return karte;
}

} // namespace KostenTabelle

// Keeps its own copy of the item, so `posten()` stays valid when the caller's list is replaced.
// `bestaetigen` must be callable, since the click invokes it without a check.
StornoDialog::StornoDialog(const Kostenposten &posten, std::function<void(QString)> bestaetigen,
                           QWidget *parent)
    : QDialog(parent), m_posten(posten), m_bestaetigen(std::move(bestaetigen)) {
  setWindowTitle(QStringLiteral("Kostenposten stornieren"));
  setAccessibleName(QStringLiteral("Kostenposten stornieren"));
  setWindowModality(Qt::WindowModal);
  focusFirstFieldWhenShown(this);
  setFixedWidth(460);
  auto *spalte = columnLayout(this, 14, {20, 20, 20, 20});
  auto *titel =
      new DesignText(QStringLiteral("Kostenposten stornieren"),
                     AppTheme::textStyle(TextStyle::headline), AppTheme::Colors::textPrimary());
  titel->setAccessibleName(titel->text());
  spalte->addWidget(titel);
  auto *zusammen =
      new DesignText(KostenTabelle::zusammenfassung(posten), AppTheme::textStyle(TextStyle::body),
                     AppTheme::Colors::secondary());
  zusammen->setLineLimit(0);
  zusammen->setAccessibleName(zusammen->text());
  spalte->addWidget(zusammen);
  m_grund = formularteile::mehrzeilenFeld(QStringLiteral("Grund der Stornierung"), 2, 4);
  m_grund->setPlaceholderText(QStringLiteral("Grund (Pflicht), z. B. „Doppelt erfasst“"));
  spalte->addWidget(m_grund);
  auto *hinweis = new DesignText(
      QStringLiteral("Der Posten bleibt mit Grund und Ihrem Namen erhalten und zählt nicht mehr "
                     "in Berichten."),
      AppTheme::textStyle(TextStyle::caption), AppTheme::Colors::secondary());
  hinweis->setLineLimit(0);
  hinweis->setAccessibleName(hinweis->text());
  spalte->addWidget(hinweis);

  const formularteile::KnopfLeiste knoepfe =
      formularteile::knopfLeiste(this, QStringLiteral("Stornieren"));
  m_stornieren = knoepfe.knopf;
  m_spinner = knoepfe.spinner;
  // Relies on the enabled state that `knopfAnpassen` set for the latest text instead of testing
  // the reason again. The click neither closes the dialog nor marks it as busy; both are up to the
  // callback's owner.
  connect(m_stornieren, &QPushButton::clicked, this, [this] {
    if (!m_stornieren->isEnabled()) return;
    m_bestaetigen(m_grund->toPlainText());
  });
  spalte->addLayout(knoepfe.layout);
  connect(m_grund, &QPlainTextEdit::textChanged, this, &StornoDialog::knopfAnpassen);
  // No text change has happened yet, so the button gets its first state here. This has to follow
  // the assignment of button and spinner, which the method uses.
  knopfAnpassen();
  m_grund->setFocus();
}

// The typed reason is left alone, so after a failed request `setArbeitet(false)` brings the button
// back to the state that fits the text.
void StornoDialog::setArbeitet(bool arbeitet) {
  m_arbeitet = arbeitet;
  knopfAnpassen();
}

// The first matching cause wins, and an empty `warum` means there is none. The blank test has to
// precede `grundGueltig`, which rejects blanks too and would otherwise report them as longer than
// 500 characters.
void StornoDialog::knopfAnpassen() {
  const QString grund = m_grund->toPlainText();
  QString warum;
  if (m_arbeitet)
    warum = QStringLiteral("Die Stornierung wird gesendet …");
  else if (grund.trimmed().isEmpty())
    warum = QStringLiteral("Bitte einen Grund eingeben.");
  else if (!KostenTabelle::grundGueltig(grund))
    warum = QStringLiteral("Der Grund darf höchstens 500 Zeichen lang sein.");
  formularteile::knopfZeigen(m_stornieren, m_spinner, QStringLiteral("Stornieren"), m_arbeitet,
                             warum);
}
