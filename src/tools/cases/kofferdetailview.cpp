/*
 * Shows one case as a page that is built from the view's state. The first showEvent() starts
 * laden(), which asks for the case and then for its stock checks, and puts the outcome into
 * m_detail, m_fehler and m_kontrollen. rahmenBauen() makes a whole new frame from that state, with
 * the case, an error or progress, while kontrollenBauen() swaps only the list of checks inside it.
 * The rows and the list of checks get their data once, in the constructor, and are replaced rather
 * than updated. After each co_await the session and the view have to be tested before they are
 * used, as either may be gone.
 */
#include "tools/cases/kofferdetailview.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/emptystate.h"
#include "designkit/macpage.h"
#include "designkit/painting.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/ladehinweis.h"
#include "tools/common/seitenteile.h"
#include "tools/common/toolsseite.h"
#include "tools/damages/werkzeugdetailview.h"
#include "tools/inventory/fotoverwaltungview.h"
#include "tools/inventory/objektbildview.h"
#include "tools/model/serverdatum.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>
#include <utility>

namespace {

// One tool of the case: a button over the whole row, named by its texts, tool name first.
class InhaltZeile : public ListenZeile {
public:
  // The entry is only read during construction; a changed tool needs a new row.
  InhaltZeile(const KofferInhalt &eintrag, ToolsAnmeldung &anmeldung)
      : ListenZeile(QStringLiteral("KofferInhaltZeile")) {
    const Werkzeug &werkzeug = eintrag.werkzeug;
    const QString typ = werkzeug.typ.value_or(QStringLiteral("Ohne Typ"));
    const QString status = werkzeug.aktiv ? QStringLiteral("Aktiv") : QStringLiteral("Archiviert");
    const QString pflicht =
        eintrag.pflicht ? QStringLiteral("Erforderlich") : QStringLiteral("Optional");
    // A tool without a type is read as, for example, "Bohrhammer, Ohne Typ, Aktiv, Optional".
    setAccessibleName(QStringList{werkzeug.name, typ, status, pflicht}.join(QStringLiteral(", ")));

    spalte(bildZelle(
               new WerkzeugBildView(werkzeug.id, ObjektBildView::Groesse::vorschau, anmeldung),
               zellenStapel({beschriftung(werkzeug.name, AppTheme::systemFont(14, QFont::DemiBold),
                                          AppTheme::Colors::textPrimary()),
                             beschriftung(typ, AppTheme::textStyle(TextStyle::caption),
                                          AppTheme::Colors::secondary())})),
           std::nullopt);
    // The widths 140 and 120 repeat those of the table header in geladenerInhalt(); change them
    // together, or the cells no longer sit under their headings.
    spalte(statusZelle(status,
                       werkzeug.aktiv ? AppTheme::Colors::green() : AppTheme::Colors::orange()),
           140);
    spalte(beschriftung(pflicht, AppTheme::textStyle(TextStyle::callout),
                        eintrag.pflicht ? AppTheme::Colors::textPrimary()
                                        : AppTheme::Colors::secondary()),
           120);
    abschliessen(true);
  }
};

// The row of one stock check, painted: its symbol and two lines. A screen reader reads it as
// one element made of its texts; an incomplete check's row opens and closes its missing parts.
class KontrollZeile : public QAbstractButton {
public:
  // Result and texts are worked out once here, so painting does not need the stock check any more.
  explicit KontrollZeile(const Bestandskontrolle &kontrolle)
      : m_vollstaendig(KontrollProtokolleMac::vollstaendig(kontrolle)),
        m_erste(KontrollProtokolleMac::ersteZeile(kontrolle)),
        m_zweite(KontrollProtokolleMac::zweiteZeile(kontrolle)) {
    setObjectName(QStringLiteral("KontrollZeile"));
    // Without a second line the name must not end in a stray comma.
    setAccessibleName(m_zweite.isEmpty() ? m_erste : m_erste + QStringLiteral(", ") + m_zweite);
    // Only a checkable button emits toggled(), which the list below uses to show the missing
    // parts. A complete check has nothing to open, so its row also stays out of the Tab order.
    setCheckable(!m_vollstaendig);
    setFocusPolicy(m_vollstaendig ? Qt::NoFocus : Qt::StrongFocus);
    if (!m_vollstaendig) {
      setCursor(Qt::PointingHandCursor);
      setAccessibleDescription(QStringLiteral("Fehlende Teile anzeigen"));
    }
    // Two lines, a gap of 2 between them and 8 above and below. With line heights of 16 and 13
    // this gives 47, and paintEvent() then starts the first line at (47 - 16 - 13 - 2) / 2 = 8.
    // Both sums must use the same fonts and gap.
    setMinimumHeight(QFontMetrics(AppTheme::textStyle(TextStyle::callout)).height() +
                     QFontMetrics(AppTheme::textStyle(TextStyle::caption)).height() + 2 + 16);
  }
  QSize sizeHint() const override { return {400, minimumHeight()}; }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hasFocus())
      DesignPaint::strokeInside(painter, rect(), 4, AppTheme::Colors::accent().color(), 2);
    // x is the left edge of what is painted next. An incomplete check has the arrow at 0, its
    // symbol at 18 and its texts at 46; a complete one has the symbol at 0 and the texts at 28.
    int x = 0;
    if (!m_vollstaendig) {
      DesignPaint::drawSymbol(painter, QRect(0, 0, 14, height()),
                              isChecked() ? QStringLiteral("chevron.down")
                                          : QStringLiteral("chevron.right"),
                              AppTheme::Colors::textTertiary().color(), 9);
      x = 18;
    }
    DesignPaint::drawSymbol(
        painter, QRect(x, 0, 18, height()),
        m_vollstaendig ? QStringLiteral("checkmark.circle")
                       : QStringLiteral("exclamationmark.triangle"),
        (m_vollstaendig ? AppTheme::Colors::green() : AppTheme::Colors::orange()).color(), 16);
    x += 28;
    const QFont erste = AppTheme::textStyle(TextStyle::callout, QFont::DemiBold);
    const QFont zweite = AppTheme::textStyle(TextStyle::caption);
    const int h1 = QFontMetrics(erste).height();
    const int h2 = QFontMetrics(zweite).height();
    const int oben = (height() - h1 - h2 - 2) / 2;
    painter.setFont(erste);
    painter.setPen(AppTheme::Colors::textPrimary().color());
    painter.drawText(QRect(x, oben, width() - x, h1), Qt::AlignLeft | Qt::AlignVCenter, m_erste);
    painter.setFont(zweite);
    painter.setPen(AppTheme::Colors::secondary().color());
    painter.drawText(QRect(x, oben + h1 + 2, width() - x, h2), Qt::AlignLeft | Qt::AlignVCenter,
                     m_zweite);
  }

private:
  bool m_vollstaendig;
  QString m_erste;
  QString m_zweite;
};

} // namespace

// The list does not change after construction: kontrollenBauen() makes a new one when the answer
// arrives. An unset optional means still unknown, which is different from an empty list.
KontrollProtokolleMac::KontrollProtokolleMac(std::optional<QList<Bestandskontrolle>> kontrollen,
                                             QWidget *parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("KontrollProtokolleMac"));
  auto *column = columnLayout(this, 0);
  if (!kontrollen) {
    column->addWidget(ladeHinweis(QString(), 40));
    return;
  }
  if (kontrollen->isEmpty()) {
    auto *leer =
        beschriftung(kLeer, AppTheme::textStyle(TextStyle::callout), AppTheme::Colors::secondary());
    leer->setWordWrap(true);
    column->addWidget(leer);
    return;
  }
  // The list is not empty here, because that case has returned above. The id tells the last entry,
  // which gets no line below it: with ids 7, 5, 3 there are lines after 7 and 5.
  const qint64 letzteID = kontrollen->last().id;
  for (const Bestandskontrolle &kontrolle : *kontrollen) {
    auto *eintrag = new QWidget;
    auto *eintragSpalte = columnLayout(eintrag, 0, {0, 8, 0, 8});
    auto *zeile = new KontrollZeile(kontrolle);
    eintragSpalte->addWidget(zeile);
    if (!vollstaendig(kontrolle)) {
      auto *teile = new QWidget;
      teile->setObjectName(QStringLiteral("FehlendeTeile"));
      auto *teileSpalte = columnLayout(teile, 6, {30, 4, 0, 0});
      for (const Bestandskontrolle::Teil &teil : kontrolle.teile) {
        // The check lists its present parts too; only the missing ones are shown.
        if (teil.vorhanden) continue;
        auto *teilSpalte = new QVBoxLayout;
        teilSpalte->setSpacing(1);
        teilSpalte->addWidget(beschriftung(teilZeile(teil), AppTheme::textStyle(TextStyle::callout),
                                           AppTheme::Colors::textPrimary()));
        if (const auto unter = teilUnterzeile(teil))
          teilSpalte->addWidget(beschriftung(*unter, AppTheme::textStyle(TextStyle::caption),
                                             AppTheme::Colors::secondary()));
        teileSpalte->addLayout(teilSpalte);
      }
      // The row starts unchecked, so its parts must start hidden to match. The explicit hide()
      // also keeps them hidden when the page around them is shown.
      teile->hide();
      QObject::connect(zeile, &QAbstractButton::toggled, teile, &QWidget::setVisible);
      eintragSpalte->addWidget(teile);
    }
    column->addWidget(eintrag);
    if (kontrolle.id != letzteID) column->addWidget(trennlinie(0));
  }
}

// Any other result, even an unknown or empty one, counts as incomplete. The row, its texts and the
// list of missing parts all ask here, so they agree.
bool KontrollProtokolleMac::vollstaendig(const Bestandskontrolle &kontrolle) {
  return kontrolle.ergebnis == QLatin1String("vollstaendig");
}

QString KontrollProtokolleMac::ersteZeile(const Bestandskontrolle &kontrolle) {
  if (vollstaendig(kontrolle))
    return QStringLiteral("Vollständig (%1 von %1)").arg(kontrolle.anzahlGesamt);
  QString zeile =
      QStringLiteral("%1 von %2 fehlend").arg(kontrolle.anzahlFehlend).arg(kontrolle.anzahlGesamt);
  // With no required part missing the line ends after the first half, as in "2 von 5 fehlend".
  if (kontrolle.pflichtFehlend > 0)
    zeile += QStringLiteral(", davon %1 erforderlich").arg(kontrolle.pflichtFehlend);
  return zeile;
}

QString KontrollProtokolleMac::zweiteZeile(const Bestandskontrolle &kontrolle) {
  QStringList teile{zeitpunktAnzeige(kontrolle.geprueftAm)};
  if (kontrolle.geprueftVon) teile << QStringLiteral("geprüft von ") + *kontrolle.geprueftVon;
  if (kontrolle.notiz) teile << *kontrolle.notiz;
  // An empty QString equals a null one, so a note that is set but empty goes too and leaves no
  // dangling " · ".
  teile.removeAll(QString());
  return teile.join(QStringLiteral(" · "));
}

QString KontrollProtokolleMac::teilZeile(const Bestandskontrolle::Teil &teil) {
  return teil.pflicht ? teil.name + QStringLiteral(" · erforderlich") : teil.name;
}

std::optional<QString> KontrollProtokolleMac::teilUnterzeile(const Bestandskontrolle::Teil &teil) {
  QStringList teile;
  if (teil.ausgegebenAn) teile << QStringLiteral("Derzeit ausgegeben an ") + *teil.ausgegebenAn;
  if (teil.notiz) teile << *teil.notiz;
  teile.removeAll(QString());
  // Covers a set but empty note as well, so the caller adds no blank label.
  if (teile.isEmpty()) return std::nullopt;
  return teile.join(QStringLiteral(" · "));
}

// Puts up the progress frame at once but sends no request; that waits for showEvent(). m_spalte
// stays for the life of the view while the frames in it are swapped.
KofferDetailView::KofferDetailView(qint64 kofferID, std::optional<QString> vorschauName,
                                   ToolsAnmeldung &anmeldung, QWidget *parent)
    : QWidget(parent), m_kofferID(kofferID), m_vorschauName(std::move(vorschauName)),
      m_anmeldung(anmeldung), m_spalte(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("KofferDetailView"));
  m_spalte->setContentsMargins(0, 0, 0, 0);
  m_spalte->setSpacing(0);
  rahmenBauen();
}

// Only exactly one takes the singular: 0 gives "0 Werkzeuge".
QString KofferDetailView::werkzeugAnzahl(qint64 anzahl) {
  return anzahl == 1 ? QStringLiteral("1 Werkzeug") : QStringLiteral("%1 Werkzeuge").arg(anzahl);
}

// The name from the service replaces the preview name once the case is loaded; the general word
// stands in when there is neither.
QString KofferDetailView::titel() const {
  if (m_detail) return m_detail->name;
  return m_vorschauName.value_or(QStringLiteral("Werkzeugkoffer"));
}

std::optional<QString> KofferDetailView::zusammenfassung() const {
  if (!m_detail) return std::nullopt;
  return werkzeugAnzahl(m_detail->anzahlWerkzeuge);
}

void KofferDetailView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // showEvent() comes again whenever the page is shown again. exchange() sets the flag and returns
  // its old value, so only the first showing loads; a failed load is repeated through the button
  // of the error page.
  if (std::exchange(m_gestartet, true)) return;
  laden();
}

QCoro::Task<> KofferDetailView::laden() {
  // Read before the reset. On a retry without a case the error page has to give way to progress;
  // on the first load the frame from the constructor shows progress already.
  const bool warFehler = m_fehler.has_value();
  m_fehler.reset();
  if (warFehler && !m_detail) rahmenBauen();
  // The requests belong to the session; the view is looked up again after each answer.
  QPointer<KofferDetailView> self(this);
  const QPointer<ToolsAnmeldung> anmeldung(&m_anmeldung);
  const qint64 id = m_kofferID;
  QCoro::Task<ToolsAPI::Ergebnis<KofferDetail>> kofferAufgabe =
      anmeldung->api(toolsToken()).koffer(id);
  const ToolsAPI::Ergebnis<KofferDetail> koffer = co_await std::move(kofferAufgabe);
  if (!anmeldung) co_return;
  if (!koffer) {
    // If the session takes the refusal as its own, the page stays as it is and geladen() is not
    // emitted.
    if (anmeldung->expireOnRefusal(koffer.error())) co_return;
    if (!self) co_return;
    // Kept even when an older case stays on screen, so fehler() still tells that the reload
    // failed.
    m_fehler = koffer.error();
    // A case on screen stays; only a page without one shows the error.
    if (!m_detail) rahmenBauen();
    // The signal means that loading has ended, not that it worked.
    Q_EMIT geladen();
    co_return;
  }
  if (!self) co_return;
  m_detail = *koffer;
  // Shows the case before the checks are asked for. On the first load their card shows progress
  // meanwhile; on a reload it keeps the previous list.
  rahmenBauen();
  // The token is read anew; a failure here only means no stock checks are shown.
  const int limit = 20;
  QCoro::Task<ToolsAPI::Ergebnis<QList<Bestandskontrolle>>> kontrollAufgabe =
      anmeldung->api(toolsToken()).kontrollen(id, limit);
  const ToolsAPI::Ergebnis<QList<Bestandskontrolle>> kontrollen =
      co_await std::move(kontrollAufgabe);
  // The second wait gives the session and the view another chance to go, so both are tested again.
  if (!anmeldung) co_return;
  if (!self) co_return;
  // A failure sets an empty list, because an unset value would leave the progress standing for
  // good.
  m_kontrollen = kontrollen ? *kontrollen : QList<Bestandskontrolle>();
  // Only the list is swapped; rahmenBauen() would make a new scroll area that starts at the top
  // again.
  kontrollenBauen();
  Q_EMIT geladen();
}

void KofferDetailView::werkzeugOeffnen(const Werkzeug &werkzeug) {
  // Without a navigation around the page a click does nothing.
  if (ToolsNavigation *navigation = ToolsNavigation::von(this))
    navigation->push(new WerkzeugDetailView(werkzeug, m_anmeldung));
}

void KofferDetailView::rahmenBauen() {
  auto *inhalt = new QWidget;
  auto *column = columnLayout(inhalt, 16, {24, 24, 24, 24});
  // Both point into the old frame, which is about to go. Cleared first, they keep
  // kontrollenBauen() from working on it; if no case is shown, they stay null and that method
  // returns at once.
  m_kontrollPlatz = nullptr;
  m_kontrollListe = nullptr;
  // The case comes before the error, so a failed reload cannot push a loaded case off the page.
  if (m_detail) {
    column->addWidget(geladenerInhalt());
  } else if (m_fehler) {
    QPointer<KofferDetailView> self(this);
    auto *leer = new TelmokarEmptyState(
        m_fehler->art == ToolsAPIFehler::Art::kofferNichtGefunden
            ? QStringLiteral("Koffer nicht gefunden")
            : QStringLiteral("Koffer nicht verfügbar"),
        m_fehler->meldung(), QStringLiteral("exclamationmark.triangle"),
        QStringLiteral("Erneut laden"), QStringLiteral("arrow.clockwise"), [self] {
          if (self) self->laden();
        });
    leer->setMinimumHeight(240);
    column->addWidget(leer);
  } else {
    column->addWidget(ladeHinweis(QStringLiteral("Koffer wird geladen …"), 160));
  }
  // Keeps the cards at the top when they are shorter than the window.
  column->addStretch(1);
  auto *scroll = new QScrollArea;
  scroll->setAccessibleName(titel());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->viewport()->setAutoFillBackground(false);
  scroll->setWidget(inhalt);
  auto *rahmen =
      new DetailRahmen(titel(), zusammenfassung(), QStringLiteral("Zur Kofferliste"), scroll);
  if (m_rahmen) {
    // The old frame may hold the button whose click started this: let it finish first.
    m_rahmen->hide();
    m_rahmen->deleteLater();
  }
  m_rahmen = rahmen;
  m_spalte->addWidget(rahmen, 1);
}

// Needs m_detail to be set; rahmenBauen() calls it only then.
QWidget *KofferDetailView::geladenerInhalt() {
  const KofferDetail &detail = *m_detail;
  auto *karten = new QWidget;
  auto *column = columnLayout(karten, 16);

  // Counted from the entries here, while the number of tools shown comes from anzahlWerkzeuge in
  // the answer.
  qint64 erforderlich = 0;
  for (const KofferInhalt &eintrag : detail.werkzeuge)
    if (eintrag.pflicht) ++erforderlich;
  auto *bild = new QWidget;
  bild->setFixedSize(60, 56);
  auto *bildRow = new QHBoxLayout(bild);
  bildRow->setContentsMargins(0, 0, 0, 0);
  bildRow->addWidget(new KofferBildView(m_kofferID, ObjektBildView::Groesse::vorschau, m_anmeldung),
                     0, Qt::AlignCenter);
  auto *info = new MacInfoLeiste(
      {{QStringLiteral("Beschreibung"), detail.beschreibung.value_or(QString())},
       {QStringLiteral("Inhalt"), werkzeugAnzahl(detail.anzahlWerkzeuge)},
       {QStringLiteral("Erforderlich"), QString::number(erforderlich)}},
      MacInfoLeiste::Status{detail.aktiv ? QStringLiteral("Aktiv") : QStringLiteral("Inaktiv"),
                            detail.aktiv ? AppTheme::Colors::green() : AppTheme::Colors::orange()},
      bild);
  column->addWidget(new MacAbschnittKarte(QStringLiteral("Werkzeugkoffer"), info));

  // Made anew with each frame, so a reload that rebuilds the page also starts the photo management
  // afresh.
  column->addWidget(new MacAbschnittKarte(
      QStringLiteral("Foto"), new FotoVerwaltungView(BildArt::koffer, m_kofferID, m_anmeldung)));

  auto *zeilen = new QWidget;
  auto *zeilenSpalte = columnLayout(zeilen, 0);
  if (detail.werkzeuge.isEmpty()) {
    auto *leer = beschriftung(QStringLiteral("Diesem Koffer sind keine Werkzeuge zugeordnet."),
                              AppTheme::textStyle(TextStyle::body), AppTheme::Colors::secondary());
    leer->setAlignment(Qt::AlignCenter);
    leer->setMinimumHeight(70);
    zeilenSpalte->addWidget(leer);
  }
  QPointer<KofferDetailView> self(this);
  // last() must not be called on an empty list. The -1 is then never compared, because the loop
  // does not run.
  const qint64 letzteID = detail.werkzeuge.isEmpty() ? -1 : detail.werkzeuge.last().id();
  for (const KofferInhalt &eintrag : detail.werkzeuge) {
    auto *zeile = new InhaltZeile(eintrag, m_anmeldung);
    // A copy for the click: a reload replaces m_detail, and a reference into it would dangle.
    const Werkzeug werkzeug = eintrag.werkzeug;
    QObject::connect(zeile, &QAbstractButton::clicked, this, [self, werkzeug] {
      if (self) self->werkzeugOeffnen(werkzeug);
    });
    zeilenSpalte->addWidget(zeile);
    if (eintrag.id() != letzteID) zeilenSpalte->addWidget(trennlinie(16));
  }
  column->addWidget(new MacTabellenKarte(QStringLiteral("Inhalt"),
                                         werkzeugAnzahl(detail.anzahlWerkzeuge),
                                         {{QStringLiteral("Werkzeug"), std::nullopt},
                                          {QStringLiteral("Status"), 140},
                                          {QStringLiteral("Erforderlich"), 120}},
                                         true, zeilen));

  auto *platz = new QWidget;
  // Remembered so that the list of checks can be swapped later without rebuilding the page.
  m_kontrollPlatz = new QVBoxLayout(platz);
  m_kontrollPlatz->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new MacAbschnittKarte(QStringLiteral("Bestandskontrollen"), platz));
  // Has to follow the assignment of m_kontrollPlatz; before it the call would return at once and
  // leave the card empty.
  kontrollenBauen();
  return karten;
}

void KofferDetailView::kontrollenBauen() {
  // There is no place for the list while the page shows progress or an error.
  if (!m_kontrollPlatz) return;
  auto *liste = new KontrollProtokolleMac(m_kontrollen);
  if (m_kontrollListe) {
    // The old list is deleted only later by the event loop; hidden, it does not show beside the
    // new one until then.
    m_kontrollListe->hide();
    m_kontrollListe->deleteLater();
  }
  m_kontrollListe = liste;
  m_kontrollPlatz->addWidget(liste);
}
