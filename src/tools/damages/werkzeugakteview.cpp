/*
 * Builds the page section for one tool out of three cards: damages, maintenance plans and history.
 * The free functions turn one record into one row widget, and LinkZeile makes a damage row
 * clickable. The view keeps the three loaded lists, the last error and the history switch as its
 * state; laden() fills the lists one after another and bauen() makes the whole content anew from
 * that state. The first show starts a load, and neuLaden() raises the version so that a load still
 * waiting gives up at its next answer.
 */
#include "tools/damages/werkzeugakteview.h"

#include "designkit/aktestuecke.h"
#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/painting.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/toolsseite.h"
#include "tools/common/wartungsanzeige.h"
#include "tools/damages/schadendetailmac.h"
#include "tools/damages/schadenmeldenview.h"
#include "tools/damages/schadenteile.h"
#include "tools/damages/schadentexte.h"
#include "tools/model/serverdatum.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace schadentexte;

namespace {

// The line count only separates 1 from other values: 1 keeps the text on one line, while 0 and 2
// both switch on word wrap without a cap. Plain text format keeps markup in a title or note from
// being interpreted.
QLabel *zeilenText(const QString &text, TextStyle stil, const ThemeColor &farbe, int zeilen = 1) {
  auto *label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setFont(AppTheme::textStyle(stil));
  label->setStyleSheet(QStringLiteral("color: %1").arg(farbe.color().name()));
  label->setWordWrap(zeilen != 1);
  return label;
}

// The 0 lets a long empty text wrap instead of widening the card.
QLabel *leerText(const QString &text) {
  auto *label = zeilenText(text, TextStyle::callout, AppTheme::Colors::secondary(), 0);
  label->setAccessibleName(text);
  return label;
}

// A row read as one element by assistive technology.
QWidget *zeilenRahmen(QHBoxLayout *&row, const QStringList &vorgelesen, Qt::Alignment ausrichtung) {
  // The layout goes back through the reference, so callers pass a null pointer and then fill it.
  // The row has no parent until the caller puts it into a layout.
  auto *zeile = new QWidget;
  zeile->setAccessibleName(vorgelesen.join(QStringLiteral(", ")));
  row = rowLayout(zeile, 12, {0, 4, 0, 4});
  row->setAlignment(ausrichtung);
  return zeile;
}

// A row that opens something: the whole area reacts to a click.
class LinkZeile : public QAbstractButton {
public:
  explicit LinkZeile(QWidget *inhalt) {
    setObjectName(QStringLiteral("schadenLink"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The name is copied once here, so the row must have its accessible name before it is wrapped.
    setAccessibleName(inhalt->accessibleName());
    setAccessibleDescription(QStringLiteral("Öffnet den Schaden mit Fotos und Verlauf"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(inhalt);
    // Without this the labels inside would be the target of the click, not the button around them.
    inhalt->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
  // Paints only what lies behind the row: a fill while hovered or pressed and a ring for keyboard
  // focus. The row is a child widget and draws itself on top.
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    if (underMouse() || isDown()) painter.fillRect(rect(), AppTheme::Colors::subtleFill().color());
    if (hasFocus())
      DesignPaint::strokeInside(painter, rect(), 4, AppTheme::Colors::accent().color(), 2);
  }
};

} // namespace

// The tool name leads the second line only when mitWerkzeug is set, for lists that mix tools; the
// tool's own page passes false.
QWidget *schadenZeile(const Schaden &schaden, bool mitWerkzeug) {
  QStringList unter;
  if (mitWerkzeug) unter << schaden.werkzeugName;
  unter << datumAnzeige(schaden.datum) << statusText(schaden.status);
  // The spoken text repeats what the row shows, marks included, because the row is announced under
  // this one name. A severe damage with two photos gives four parts, the last being "2 Foto(s)".
  QStringList vorgelesen{schaden.titel, unter.join(QStringLiteral(" · "))};
  const bool hoch = schaden.schwere == SchadenSchwere::hoch;
  if (hoch) vorgelesen << QStringLiteral("Schwere: Hoch");
  if (!schaden.fotos.isEmpty())
    vorgelesen << QStringLiteral("%1 Foto(s)").arg(schaden.fotos.size());
  QHBoxLayout *row = nullptr;
  QWidget *zeile = zeilenRahmen(row, vorgelesen, Qt::AlignVCenter);
  zeile->setObjectName(QStringLiteral("SchadenZeile"));
  auto *symbol = new SymbolBild(statusSymbol(schaden.status), statusFarbe(schaden.status), 18);
  // The column is wider than the 18 pixel symbol and fixed, so titles line up whatever the
  // symbol's shape.
  symbol->setFixedWidth(24);
  row->addWidget(symbol);
  auto *spalte = new QVBoxLayout;
  spalte->setSpacing(2);
  auto *titel = zeilenText(schaden.titel, TextStyle::headline, AppTheme::Colors::textPrimary(), 2);
  spalte->addWidget(titel);
  spalte->addWidget(zeilenText(unter.join(QStringLiteral(" · ")), TextStyle::subheadline,
                               AppTheme::Colors::secondary()));
  // Without a mark no layout is added, which spares plain rows the extra spacing.
  if (hoch || !schaden.fotos.isEmpty()) {
    auto *marken = rowLayout(nullptr, 8, {0, 2, 0, 0});
    if (hoch)
      marken->addWidget(new AkteMarke(QStringLiteral("Schwere: Hoch"), AppTheme::Colors::red()));
    if (!schaden.fotos.isEmpty()) {
      marken->addWidget(new SymbolBild(QStringLiteral("photo"), AppTheme::Colors::secondary(), 12));
      auto *fotos = zeilenText(QStringLiteral("%1 Foto(s)").arg(schaden.fotos.size()),
                               TextStyle::caption, AppTheme::Colors::secondary());
      fotos->setObjectName(QStringLiteral("fotoAnzahl"));
      marken->addWidget(fotos);
    }
    // The stretch takes the spare width, so the marks stay together at the left.
    marken->addStretch(1);
    spalte->addLayout(marken);
  }
  row->addLayout(spalte, 1);
  return zeile;
}

// Shares the row build of schadenZeile and adds a right-hand column with the due date above the
// due text.
QWidget *wartungsZeile(const WartungsPlan &plan, bool mitWerkzeug) {
  QStringList unter;
  if (mitWerkzeug) unter << plan.werkzeugName;
  unter << bezeichnung(plan.art) << plan.intervallText();
  // An archived plan shows its state in place of the due text, and further down that text turns to
  // the secondary colour. The symbol keeps the due colour either way.
  const QString faellig = plan.aktiv ? plan.faelligkeitText() : QStringLiteral("Archiviert");
  const QString datum = datumAnzeige(plan.naechsteFaelligkeit);
  QHBoxLayout *row = nullptr;
  QWidget *zeile = zeilenRahmen(
      row, {plan.titel, unter.join(QStringLiteral(" · ")), datum, faellig}, Qt::AlignVCenter);
  zeile->setObjectName(QStringLiteral("WartungsZeile"));
  const ThemeColor farbe = faelligkeitFarbe(plan.faelligkeit);
  auto *symbol = new SymbolBild(wartungsSymbol(plan.art), farbe, 18);
  symbol->setFixedWidth(24);
  row->addWidget(symbol);
  auto *spalte = new QVBoxLayout;
  spalte->setSpacing(2);
  spalte->addWidget(
      zeilenText(plan.titel, TextStyle::headline, AppTheme::Colors::textPrimary(), 2));
  spalte->addWidget(zeilenText(unter.join(QStringLiteral(" · ")), TextStyle::subheadline,
                               AppTheme::Colors::secondary()));
  row->addLayout(spalte, 1);
  auto *rechts = new QVBoxLayout;
  rechts->setSpacing(2);
  QLabel *datumText = zeilenText(datum, TextStyle::callout, AppTheme::Colors::textPrimary());
  datumText->setAlignment(Qt::AlignRight);
  rechts->addWidget(datumText);
  auto *faelligText =
      zeilenText(faellig, TextStyle::caption, plan.aktiv ? farbe : AppTheme::Colors::secondary());
  faelligText->setAlignment(Qt::AlignRight);
  rechts->addWidget(faelligText);
  row->addLayout(rechts);
  return zeile;
}

// Person and text are optional; a missing one leaves out its part of both the visible row and the
// spoken name.
QWidget *historieZeile(const HistorieEintrag &eintrag) {
  // A maintenance entry is shown with its date alone, other kinds go through the display for a
  // point in time.
  const QString zeit = eintrag.art == QLatin1String("wartung") ? datumAnzeige(eintrag.zeit)
                                                               : zeitpunktAnzeige(eintrag.zeit);
  QStringList unter{zeit};
  if (eintrag.person) unter << *eintrag.person;
  QStringList vorgelesen{eintrag.titel, unter.join(QStringLiteral(" · "))};
  if (eintrag.text) vorgelesen << *eintrag.text;
  QHBoxLayout *row = nullptr;
  // Title and text can wrap over several lines, so the symbol is held at the top beside the title
  // instead of in the middle.
  QWidget *zeile = zeilenRahmen(row, vorgelesen, Qt::AlignTop);
  zeile->setObjectName(QStringLiteral("HistorieZeile"));
  auto *symbol = new SymbolBild(eintrag.symbol(), AppTheme::Colors::secondary(), 16);
  symbol->setFixedWidth(22);
  row->addWidget(symbol, 0, Qt::AlignTop);
  auto *spalte = new QVBoxLayout;
  spalte->setSpacing(2);
  QLabel *titel = zeilenText(eintrag.titel, TextStyle::callout, AppTheme::Colors::textPrimary(), 0);
  // Changes a copy of the label's font, so size and family of the text style stay and only the
  // weight differs.
  QFont fett = titel->font();
  fett.setWeight(QFont::DemiBold);
  titel->setFont(fett);
  spalte->addWidget(titel);
  QLabel *wann = zeilenText(unter.join(QStringLiteral(" · ")), TextStyle::caption,
                            AppTheme::Colors::secondary());
  wann->setObjectName(QStringLiteral("historieZeit"));
  spalte->addWidget(wann);
  if (eintrag.text)
    spalte->addWidget(
        zeilenText(*eintrag.text, TextStyle::caption, AppTheme::Colors::textPrimary(), 0));
  row->addLayout(spalte, 1);
  return zeile;
}

// The first bauen() runs with empty lists, so the cards with their empty texts are there before
// anything is loaded. It needs m_werkzeug and m_layout, both set in the initialiser list.
WerkzeugAkteView::WerkzeugAkteView(Werkzeug werkzeug, ToolsAnmeldung &anmeldung, QWidget *parent)
    : QWidget(parent), m_werkzeug(std::move(werkzeug)), m_anmeldung(anmeldung),
      m_layout(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("WerkzeugAkteView"));
  m_layout->setContentsMargins(0, 0, 0, 0);
  bauen();
}

void WerkzeugAkteView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Later shows, for example on coming back from a detail page, keep the lists; a refresh goes
  // through neuLaden().
  if (!m_gezeigt) {
    m_gezeigt = true;
    laden();
  }
}

// Asks the server for nothing: the full history is already in m_historie and only the number of
// rows changes.
void WerkzeugAkteView::setAlleHistorie(bool alle) {
  m_alleHistorie = alle;
  bauen();
}

void WerkzeugAkteView::neuLaden() {
  // Must come before laden(), which copies the version at its start. A load begun at version 0
  // then finds 1 after its wait and returns without writing lists or emitting geladen().
  ++m_version;
  laden();
}

// Asks for damages, plans and history in turn and stores each list as it arrives, but rebuilds
// only at the end or on a failure. If the plans fail, the new damages are shown beside the plans
// and history from before. geladen() follows a success or a failure, not an outdated load.
QCoro::Task<> WerkzeugAkteView::laden() {
  // A newer version or the file going away ends this load at its next answer.
  const int version = m_version;
  QPointer<WerkzeugAkteView> self(this);
  const QPointer<ToolsAnmeldung> anmeldung(&m_anmeldung);
  const qint64 werkzeugID = m_werkzeug.id;
  const auto veraltet = [&self, version] { return !self || self->m_version != version; };
  // Uses anmeldung without a test, so it may run only after the two checks that follow each wait.
  // The view is tested again because the session's error handling runs in between. With no text
  // from fehlerText() the stored error is cleared.
  const auto gescheitert = [&](const ToolsAPIFehler &fehler) {
    const std::optional<QString> text = anmeldung->fehlerText(fehler);
    if (!self) return;
    m_fehler = text;
    bauen();
    Q_EMIT geladen();
  };

  // Lives in the coroutine's frame and so outlasts all three requests.
  const ToolsAPI api = anmeldung->api(toolsToken());
  const std::optional<qint64> id = werkzeugID;
  auto schaedenAufgabe = api.schaeden(SchadenFilter::alle, id);
  const auto schaeden = co_await std::move(schaedenAufgabe);
  // Session and view can both disappear during the wait. The same pair of checks follows each
  // request, before an error is handled or a member is written.
  if (!anmeldung) co_return;
  if (veraltet()) co_return;
  if (!schaeden) {
    gescheitert(schaeden.error());
    co_return;
  }
  m_schaeden = *schaeden;
  const QString aktiv = QStringLiteral("aktiv");
  auto plaeneAufgabe = api.plaene(aktiv, id);
  const auto plaene = co_await std::move(plaeneAufgabe);
  if (!anmeldung) co_return;
  if (veraltet()) co_return;
  if (!plaene) {
    gescheitert(plaene.error());
    co_return;
  }
  m_plaene = *plaene;
  auto historieAufgabe = api.historie(werkzeugID);
  const auto historie = co_await std::move(historieAufgabe);
  if (!anmeldung) co_return;
  if (veraltet()) co_return;
  if (!historie) {
    gescheitert(historie.error());
    co_return;
  }
  m_historie = *historie;
  // An earlier error is dropped only once all three lists have arrived. The rebuild comes before
  // the signal, so receivers find the new rows in place.
  m_fehler.reset();
  bauen();
  Q_EMIT geladen();
}

// Makes new content from the members and then swaps it for the old. The card builders capture
// copies of the lists and a guarded pointer, so they stay valid no matter when a card calls them.
void WerkzeugAkteView::bauen() {
  QPointer<WerkzeugAkteView> self(this);
  auto *inhalt = new QWidget;
  auto *column = columnLayout(inhalt, 16);

  QList<Schaden> offen;
  for (const Schaden &s : m_schaeden)
    if (!istAbgeschlossen(s.status)) offen << s;
  // Five damages of which two are closed give three rows and a hint that counts 2.
  const qsizetype abgeschlossen = m_schaeden.size() - offen.size();
  AkteKarte::Bauer melden;
  // For an archived tool the builder stays empty and no report button is made.
  if (m_werkzeug.aktiv)
    melden = [self] {
      auto *knopf = new QPushButton(QStringLiteral("Schaden melden"));
      knopf->setObjectName(QStringLiteral("schaden-melden"));
      knopf->setAccessibleName(QStringLiteral("Schaden melden"));
      QObject::connect(knopf, &QPushButton::clicked, knopf, [self] {
        if (self) self->meldenOeffnen();
      });
      return knopf;
    };
  // Tells a tool without any report from one whose reports are all closed; the empty text differs.
  const bool keine = m_schaeden.isEmpty();
  column->addWidget(new AkteKarte(
      QStringLiteral("Schäden & Mängel"), QString(), melden, [self, offen, abgeschlossen, keine] {
        auto *karte = new QWidget;
        karte->setObjectName(QStringLiteral("schaedenKarte"));
        auto *zeilen = columnLayout(karte, 4);
        if (offen.isEmpty())
          zeilen->addWidget(leerText(keine ? QStringLiteral("Keine Schäden gemeldet.")
                                           : QStringLiteral("Keine offenen Schäden.")));
        for (const Schaden &s : offen) {
          auto *link = new LinkZeile(schadenZeile(s, false));
          const qint64 id = s.id;
          QObject::connect(link, &QAbstractButton::clicked, link, [self, id] {
            if (self) self->detailOeffnen(id);
          });
          zeilen->addWidget(link);
        }
        if (abgeschlossen > 0) {
          auto *hinweis =
              zeilenText(QStringLiteral("%1 abgeschlossene Meldung(en) stehen in der Historie.")
                             .arg(abgeschlossen),
                         TextStyle::caption, AppTheme::Colors::secondary());
          hinweis->setObjectName(QStringLiteral("abgeschlosseneMeldungen"));
          hinweis->setAccessibleName(hinweis->text());
          zeilen->addWidget(hinweis);
        }
        return karte;
      }));

  const QList<WartungsPlan> plaene = m_plaene;
  column->addWidget(new AkteKarte(QStringLiteral("Wartung & Prüfungen"), QString(), {}, [plaene] {
    auto *karte = new QWidget;
    karte->setObjectName(QStringLiteral("wartungKarte"));
    auto *zeilen = columnLayout(karte, 4);
    if (plaene.isEmpty())
      zeilen->addWidget(leerText(QStringLiteral(
          "Keine Wartungs- oder Prüfpläne. Pläne legt die Verwaltung am Computer an.")));
    for (const WartungsPlan &p : plaene)
      zeilen->addWidget(wartungsZeile(p, false));
    return karte;
  }));

  const QList<HistorieEintrag> historie = m_historie;
  const bool alle = m_alleHistorie;
  const std::optional<QString> fehler = m_fehler;
  AkteKarte::Bauer umschalter;
  // Eight entries fit the short list and need no switch; with nine the button reads "Alle 9".
  if (historie.size() > kHistorieKurz)
    umschalter = [self, alle, n = historie.size()] {
      auto *knopf =
          new QPushButton(alle ? QStringLiteral("Weniger") : QStringLiteral("Alle %1").arg(n));
      knopf->setObjectName(QStringLiteral("historieUmschalten"));
      knopf->setAccessibleName(knopf->text());
      knopf->setFlat(true);
      QObject::connect(knopf, &QPushButton::clicked, knopf, [self, alle] {
        if (self) self->setAlleHistorie(!alle);
      });
      return knopf;
    };
  column->addWidget(
      new AkteKarte(QStringLiteral("Historie"), QString(), umschalter, [historie, alle, fehler] {
        auto *karte = new QWidget;
        karte->setObjectName(QStringLiteral("historieKarte"));
        auto *zeilen = columnLayout(karte, 4);
        if (historie.isEmpty())
          zeilen->addWidget(leerText(fehler.value_or(QStringLiteral("Noch keine Einträge."))));
        // With twelve entries this gives 8 in the short view and 12 in the full one; with five it
        // is 5 in both. Rows are taken from the front in the order of the list.
        const qsizetype anzahl =
            alle || historie.size() <= kHistorieKurz ? historie.size() : kHistorieKurz;
        for (qsizetype i = 0; i < anzahl; ++i)
          zeilen->addWidget(historieZeile(historie.at(i)));
        return karte;
      }));

  // The click on the history switch leads here while its button is still sending the signal, so
  // the old content must be deleted later and not at once. Hiding it keeps old and new from
  // showing together until then. On the first build there is nothing to remove.
  if (m_inhalt) {
    m_layout->removeWidget(m_inhalt);
    m_inhalt->hide();
    m_inhalt->deleteLater();
  }
  m_inhalt = inhalt;
  m_layout->addWidget(inhalt);
}

void WerkzeugAkteView::meldenOeffnen() {
  // Keeps a second sheet from opening over the first. The guarded pointer turns null when the
  // sheet is destroyed, which allows the next one.
  if (m_melden) return;
  QPointer<WerkzeugAkteView> self(this);
  SchadenMeldenView::Optionen optionen;
  optionen.werkzeug = m_werkzeug;
  // The new damage itself is ignored, since the reload fetches the complete list.
  optionen.onFertig = [self](const Schaden &) {
    if (self) self->neuLaden();
  };
  m_melden = new SchadenMeldenView(m_anmeldung, std::move(optionen), this);
  m_melden->open();
}

void WerkzeugAkteView::detailOeffnen(qint64 schadenID) {
  ToolsNavigation *navigation = ToolsNavigation::von(this);
  // Outside a navigation there is nowhere to push the page, and the click has no effect.
  if (!navigation) return;
  QPointer<WerkzeugAkteView> self(this);
  // The detail page holds this callback on its own, so the pointer is checked before the reload.
  navigation->push(new SchadenDetailMac(schadenID, m_anmeldung, [self] {
    if (self) self->neuLaden();
  }));
}
