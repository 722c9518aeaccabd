/*
 * Runs the photo area of one tool or case: it shows the picture and, for accounts allowed to
 * manage tools, takes a new photo or removes the current one. A chosen path goes through
 * dateiHochladen to bytesHochladen, which checks the bytes; a drop enters at either of the two,
 * and a removal starts with a question. Uploads and removals both end in aendern, which sends the
 * request and makes the cache forget the old photo. m_vorbereitet and m_arbeitet mark the two
 * phases and block a second action meanwhile. The widgets are derived from the fields in anzeigen,
 * so a changed field shows only after that call. Since the view can vanish during a co_await, the
 * coroutines look it up again through a QPointer.
 */
#include "tools/inventory/fotoverwaltungview.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/modaldialogs.h"
#include "designkit/painting.h"
#include "designkit/palettecolor.h"
#include "designkit/symbols.h"
#include "tools/client/bildpruefung.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolssitzung.h"
#include "tools/client/werkzeugbildspeicher.h"
#include "tools/common/seitenmeldung.h"
#include "tools/inventory/inventarzugang.h"
#include "tools/inventory/objektbildview.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The limit is written out in the sentence and does not follow BildPruefung::kMaxBytes. If the
// constant changes, this text and the hint beside the buttons must change with it.
QString zuGrossText(qint64 bytes) {
  return QStringLiteral("Das Foto ist ") + BildPruefung::dateiGroesse(bytes) +
         QStringLiteral(" groß. Erlaubt sind höchstens 8 MB.");
}

// Shown over the photo while a file is dragged over it.
class AblageHinweis : public QWidget {
public:
  AblageHinweis() {
    // The overlay lies above the photo in the same grid cell; mouse events pass through it to the
    // widgets beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Foto hier ablegen"));
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor akzent = AppTheme::Colors::accent().color();
    painter.fillPath(DesignPaint::roundedRect(rect(), 16), DesignPaint::withOpacity(akzent, 0.12));
    DesignPaint::strokeInside(painter, rect(), 16, akzent, 2);
    const QFont font = AppTheme::textStyle(TextStyle::headline);
    const QString text = QStringLiteral("Foto hier ablegen");
    // Symbol and text are centred as one unit: 16 for the symbol and 6 for the gap make the 22. A
    // text 120 wide gives a line of 142 that starts 71 left of the centre, with the text beginning
    // 49 left of it.
    const double breite = QFontMetricsF(font).horizontalAdvance(text) + 22;
    const QRectF zeile(rect().center().x() - breite / 2, rect().center().y() - 10, breite, 20);
    DesignPaint::drawSymbol(painter, QRectF(zeile.left(), zeile.top(), 16, 20),
                            QStringLiteral("square.and.arrow.down"), akzent, 16);
    painter.setFont(font);
    painter.setPen(akzent);
    painter.drawText(zeile.adjusted(22, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
  }
};

// Shown over the photo while a picked photo is checked, or an upload or removal runs.
class UebertragungsHinweis : public QWidget {
public:
  UebertragungsHinweis() {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->addStretch(1);
    column->addWidget(new ActivitySpinner(18), 0, Qt::AlignHCenter);
    m_text = new DesignText(QString(), AppTheme::textStyle(TextStyle::callout),
                            AppTheme::Colors::textPrimary());
    m_text->setAlignment(Qt::AlignCenter);
    column->addWidget(m_text);
    column->addStretch(1);
    // Needs m_text, so it comes last. It is only a starting value; anzeigen sets the text that
    // fits the current phase.
    setText(QStringLiteral("Foto wird übertragen …"));
  }

  void setText(const QString &text) {
    m_text->setText(text);
    setAccessibleName(text);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The card stays 12 inside each edge, the same as the layout margins. Over a photo area of 240
    // × 150 it measures 216 × 126, and the photo remains visible around it.
    painter.fillPath(DesignPaint::roundedRect(QRectF(rect()).adjusted(12, 12, -12, -12), 10),
                     DesignPaint::withOpacity(AppTheme::Colors::cardBackground().color(), 0.9));
  }

private:
  DesignText *m_text;
};

} // namespace

// An empty dateiWahl falls back to fotoDateiWaehlen, so m_dateiWahl can be called without a check.
FotoVerwaltungView::FotoVerwaltungView(BildArt art, qint64 objektID, ToolsAnmeldung &anmeldung,
                                       QWidget *parent, DateiWahl dateiWahl)
    : QWidget(parent), m_art(art), m_objektID(objektID), m_anmeldung(anmeldung),
      m_dateiWahl(dateiWahl ? std::move(dateiWahl) : &fotoDateiWaehlen) {
  setObjectName(QStringLiteral("FotoVerwaltungView"));
  setAcceptDrops(true);
  auto *column = columnLayout(this, 10);

  // The callbacks below hold this guarded pointer instead of the bare view, so a call that arrives
  // after the view is gone does nothing.
  QPointer<FotoVerwaltungView> self(this);
  auto *flaeche = new QWidget;
  // Photo and both overlays share cell (0, 0). Widgets added later lie on top, so the order of the
  // addWidget calls is the stacking order, and anzeigen only switches visibility.
  auto *stapel = new QGridLayout(flaeche);
  stapel->setContentsMargins(0, 0, 0, 0);
  // The callback runs after a load that got an answer from the cache, not after a failed one.
  // Until the first such answer m_fotoVorhanden stays empty, and after a failure it keeps its last
  // value.
  m_bild = new ObjektBildView(art, objektID, ObjektBildView::Groesse::gross, anmeldung,
                              [self](bool vorhanden) {
                                if (!self) return;
                                self->m_fotoVorhanden = vorhanden;
                                self->anzeigen();
                              });
  stapel->addWidget(m_bild, 0, 0);
  m_zielUeberlagerung = new AblageHinweis;
  stapel->addWidget(m_zielUeberlagerung, 0, 0);
  m_arbeitetUeberlagerung = new UebertragungsHinweis;
  stapel->addWidget(m_arbeitetUeberlagerung, 0, 0);
  flaeche->setMaximumWidth(240);
  column->addWidget(flaeche);

  m_bearbeiten = new QWidget;
  auto *row = rowLayout(m_bearbeiten, 10);
  m_waehlen =
      new TelmokarButton(QStringLiteral("Foto hinzufügen …"), QStringLiteral("photo.badge.plus"),
                         TelmokarButton::Kind::secondary, [self] {
                           if (self) self->dateiWaehlen();
                         });
  // Inside a dialog an auto-default button can be triggered by the Return key; that must not open
  // the file dialog or, below, the removal question.
  m_waehlen->setAutoDefault(false);
  row->addWidget(m_waehlen);
  m_entfernen = TelmokarButton::destructive(QStringLiteral("Foto entfernen"),
                                            QStringLiteral("trash"), [self] {
                                              if (self) self->entfernenFragen();
                                            });
  m_entfernen->setAccessibleName(QStringLiteral("Foto entfernen"));
  m_entfernen->setAutoDefault(false);
  row->addWidget(m_entfernen);
  auto *hinweis =
      new DesignText(QStringLiteral("JPEG oder PNG, höchstens 8 MB · auch per Drag-and-drop"),
                     AppTheme::textStyle(TextStyle::caption), AppTheme::Colors::secondary());
  hinweis->setAccessibleName(
      QStringLiteral("JPEG oder PNG, höchstens 8 MB · auch per Drag-and-drop"));
  row->addWidget(hinweis, 1);
  column->addWidget(m_bearbeiten);

  m_erfolgZeile = new QWidget;
  auto *erfolgRow = rowLayout(m_erfolgZeile, 6);
  auto *haken =
      Symbols::label(QStringLiteral("checkmark.circle"), AppTheme::Colors::green().color(), 14);
  erfolgRow->addWidget(haken);
  m_erfolgText = new QLabel;
  m_erfolgText->setFont(AppTheme::textStyle(TextStyle::subheadline));
  setPaletteColor(m_erfolgText, QPalette::WindowText, AppTheme::Colors::green().color());
  erfolgRow->addWidget(m_erfolgText, 1);
  column->addWidget(m_erfolgZeile);

  // Signing in or out can change the right to edit, so the buttons are worked out again with each
  // change of the session state.
  connect(&anmeldung, &ToolsAnmeldung::zustandChanged, this, [this] { anzeigen(); });
  anzeigen();
}

bool FotoVerwaltungView::darfBearbeiten() const {
  return inventar::darfVerwalten(m_anmeldung);
}

// Brings all widgets in line with the fields and changes none of the fields itself, so it may be
// called at any time and repeatedly. While it is unknown whether a photo exists, that counts as no
// photo: the button offers adding, and removing is hidden.
void FotoVerwaltungView::anzeigen() {
  const bool darf = darfBearbeiten();
  m_bearbeiten->setVisible(darf);
  const bool vorhanden = m_fotoVorhanden.value_or(false);
  const QString titel =
      vorhanden ? QStringLiteral("Foto austauschen …") : QStringLiteral("Foto hinzufügen …");
  m_waehlen->setText(titel);
  m_waehlen->setAccessibleName(titel);
  m_entfernen->setVisible(vorhanden);
  // One string decides both things: empty means the buttons are enabled, otherwise it is the
  // reason shown on the disabled ones.
  const QString warum = m_arbeitet      ? QStringLiteral("Ein Foto wird gerade übertragen.")
                        : m_vorbereitet ? QStringLiteral("Ein Foto wird gerade vorbereitet.")
                                        : QString();
  for (TelmokarButton *button : {m_waehlen, m_entfernen}) {
    button->setEnabled(warum.isEmpty());
    button->setToolTip(warum);
    button->setAccessibleDescription(warum);
  }
  // The right is asked again here because it can be lost while a drag is still over the view.
  m_zielUeberlagerung->setVisible(m_zielAktiv && darf);
  // The cast relies on the constructor, which puts an UebertragungsHinweis into this member.
  static_cast<UebertragungsHinweis *>(m_arbeitetUeberlagerung)
      ->setText(m_arbeitet ? QStringLiteral("Foto wird übertragen …")
                           : QStringLiteral("Foto wird vorbereitet …"));
  m_arbeitetUeberlagerung->setVisible(m_arbeitet || m_vorbereitet);
  m_erfolgZeile->setVisible(m_erfolg.has_value());
  m_erfolgText->setText(m_erfolg.value_or(QString()));
  m_erfolgZeile->setAccessibleName(m_erfolg.value_or(QString()));
}

// Without a text this only clears the field. m_meldung is shared with the removal question, so a
// new error also closes a question that is still open.
void FotoVerwaltungView::setFehler(std::optional<QString> fehler) {
  m_fehler = std::move(fehler);
  if (!m_fehler) return;
  if (m_meldung) m_meldung->close();
  m_meldung = warnungZeigen(this, QStringLiteral("Foto konnte nicht geändert werden"), *m_fehler,
                            [this] { m_fehler.reset(); });
}

void FotoVerwaltungView::setZielAktiv(bool aktiv) {
  m_zielAktiv = aktiv && darfBearbeiten();
  anzeigen();
}

void FotoVerwaltungView::dateiWaehlen() {
  if (m_arbeitet || m_vorbereitet) return;
  QPointer<FotoVerwaltungView> self(this);
  // The view may be destroyed while the chooser runs, and m_dateiWahl with it. The copy keeps the
  // running function alive, and self is checked before anything else is touched.
  const DateiWahl wahl = m_dateiWahl;
  const auto pfad = wahl(this);
  if (!self || !pfad) return;
  // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
  // handle.
  dateiHochladen(*pfad);
}

QCoro::Task<> FotoVerwaltungView::dateiHochladen(QString pfad) {
  // The size decides before anything is read, and no more than the limit plus one byte is.
  const QFileInfo info(pfad);
  // A file of exactly kMaxBytes passes; one byte more is refused.
  if (info.exists() && info.size() > BildPruefung::kMaxBytes) {
    setFehler(zuGrossText(info.size()));
    co_return;
  }
  QFile datei(pfad);
  if (!datei.open(QIODevice::ReadOnly)) {
    setFehler(QStringLiteral("Die Datei konnte nicht gelesen werden."));
    co_return;
  }
  // The extra byte keeps a file that grew after the size check recognisable as too large, instead
  // of cutting it to a length that seems to fit.
  const QByteArray daten = datei.read(BildPruefung::kMaxBytes + 1);
  // A failed read can still return some bytes, so the error state is asked rather than the length.
  if (datei.error() != QFileDevice::NoError) {
    setFehler(QStringLiteral("Die Datei konnte nicht gelesen werden."));
    co_return;
  }
  datei.close();
  co_await bytesHochladen(daten);
}

QCoro::Task<> FotoVerwaltungView::bytesHochladen(QByteArray daten) {
  if (m_arbeitet || m_vorbereitet) co_return;
  m_erfolg.reset();
  // Set before the first co_await, so a second call made during the check returns at the guard
  // above.
  m_vorbereitet = true;
  anzeigen();
  QPointer<FotoVerwaltungView> self(this);
  // The reading belongs to this view: it ends when the view goes.
  auto pruefen = BildPruefung::pruefe(daten, this);
  const std::optional<BildPruefung::Ausgang> pruefung = co_await std::move(pruefen);
  // The view went away: nothing of it may be touched.
  if (!self || !pruefung) co_return;
  // There is no suspension between here and the point where aendern sets m_arbeitet, so no other
  // action can start between the two phases.
  m_vorbereitet = false;
  anzeigen();
  if (const auto *fehler = std::get_if<BildPruefung::Fehler>(&*pruefung)) {
    setFehler(fehler->meldung());
    co_return;
  }
  // The type sent along comes from the check of the bytes, not from the file name.
  const QByteArray typ = std::get<BildPruefung::Ergebnis>(*pruefung).typ.toLatin1();
  // Chosen before the upload: afterwards the photo view loads again and may already report a
  // photo, and a first photo would then be announced as exchanged.
  const QString text = m_fotoVorhanden.value_or(false) ? QStringLiteral("Foto ausgetauscht.")
                                                       : QStringLiteral("Foto hinzugefügt.");
  const BildArt art = m_art;
  const qint64 id = m_objektID;
  // GCC 12 mishandles temporaries inside a co_await expression: build the task first.
  const Aktion hochladen = [art, id, daten, typ](const ToolsAPI &api) {
    return api.bildHochladen(art, id, daten, typ);
  };
  QCoro::Task<> aufgabe = aendern(text, hochladen);
  co_await std::move(aufgabe);
}

void FotoVerwaltungView::entfernenFragen() {
  if (m_arbeitet || m_vorbereitet) return;
  if (m_meldung) m_meldung->close();
  m_meldung =
      destruktivFragen(this, QStringLiteral("Foto entfernen?"),
                       QStringLiteral("Das Foto wird für alle Benutzer deines Kontos entfernt."),
                       QStringLiteral("Foto entfernen"), [this] { entfernen(); });
}

// Has no bytes to check, so it skips the m_vorbereitet phase and goes straight to aendern.
QCoro::Task<> FotoVerwaltungView::entfernen() {
  m_erfolg.reset();
  anzeigen();
  const BildArt art = m_art;
  const qint64 id = m_objektID;
  const QString text = QStringLiteral("Foto entfernt.");
  const Aktion loeschen = [art, id](const ToolsAPI &api) { return api.bildLoeschen(art, id); };
  QCoro::Task<> aufgabe = aendern(text, loeschen);
  co_await std::move(aufgabe);
}

// The common end of upload and removal; aktion is the only part that differs. It returns without a
// message when the right or the sign-in was lost while the photo was checked or the question stood
// open.
QCoro::Task<> FotoVerwaltungView::aendern(QString erfolgsText, Aktion aktion) {
  if (!darfBearbeiten()) co_return;
  // Taken before the request, so that the cache entry forgotten afterwards belongs to the account
  // that made the change, even if the session has changed by then.
  const auto konto = inventar::kontoID(m_anmeldung);
  if (!konto) co_return;
  m_arbeitet = true;
  anzeigen();
  // The request belongs to the session; this view is looked up again after the answer.
  QPointer<FotoVerwaltungView> self(this);
  const QPointer<ToolsAnmeldung> anmeldung(&m_anmeldung);
  const ToolsAPI api = anmeldung->api(toolsToken());
  const BildArt art = m_art;
  const qint64 id = m_objektID;
  const auto ergebnis = co_await aktion(api);
  // The session may have ended during the request; m_anmeldung is a plain reference and could not
  // tell.
  if (!anmeldung) co_return;
  if (ergebnis) {
    // The cache forgets even when this view is gone, so no view shows the old photo.
    anmeldung->bildSpeicher().vergessen(art, id, *konto, api);
    if (!self) co_return;
    // m_fotoVorhanden is not set here; it follows when the photo view has loaded again and calls
    // back.
    m_erfolg = erfolgsText;
  } else if (!anmeldung->expireOnRefusal(ergebnis.error()) && self) {
    // Reached only if expireOnRefusal did not deal with the error itself. A missing permission
    // gets its own sentence, other errors bring theirs.
    setFehler(ergebnis.error().art == ToolsAPIFehler::Art::keineBerechtigung
                  ? QStringLiteral("Nur Inhaber und Verwalter dürfen Fotos ändern.")
                  : ergebnis.error().meldung());
  }
  // The error path gets here even without a view, so it is checked again before the fields are
  // touched.
  if (!self) co_return;
  m_arbeitet = false;
  anzeigen();
  // Also sent after a failed request; erfolg() and fehler() tell the outcome.
  Q_EMIT geaendert();
}

// True means the drop was taken, even if it ends in an error message. URLs are looked at first and
// decide alone; image data counts only in a drop without them.
bool FotoVerwaltungView::ablegen(const QMimeData *daten) {
  if (!darfBearbeiten() || m_arbeitet || m_vorbereitet || !daten) return false;
  if (daten->hasUrls() && !daten->urls().isEmpty()) {
    const QUrl url = daten->urls().first();
    if (!url.isLocalFile() || url.toLocalFile().isEmpty()) {
      setFehler(QStringLiteral("Die abgelegte Datei konnte nicht gelesen werden."));
    } else {
      dateiHochladen(url.toLocalFile());
    }
    return true;
  }
  const QString png = QStringLiteral("image/png");
  const QString jpeg = QStringLiteral("image/jpeg");
  if (daten->hasFormat(png) || daten->hasFormat(jpeg)) {
    // If both formats are offered, PNG is taken.
    const QByteArray bild = daten->data(daten->hasFormat(png) ? png : jpeg);
    if (bild.isEmpty())
      setFehler(QStringLiteral("Das abgelegte Bild konnte nicht gelesen werden."));
    else
      bytesHochladen(bild);
    return true;
  }
  return false;
}

void FotoVerwaltungView::dragEnterEvent(QDragEnterEvent *event) {
  const QMimeData *daten = event->mimeData();
  // Only the kind of data is judged here. Whether a URL is a local file is found out in ablegen,
  // on the drop.
  const bool passend =
      daten && (daten->hasUrls() || daten->hasFormat(QStringLiteral("image/png")) ||
                daten->hasFormat(QStringLiteral("image/jpeg")));
  if (passend && darfBearbeiten() && !m_arbeitet && !m_vorbereitet) {
    setZielAktiv(true);
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void FotoVerwaltungView::dragLeaveEvent(QDragLeaveEvent *event) {
  setZielAktiv(false);
  QWidget::dragLeaveEvent(event);
}

void FotoVerwaltungView::dropEvent(QDropEvent *event) {
  // Qt sends no leave event after a drop, so the highlight has to end here as well, before a
  // message can appear.
  setZielAktiv(false);
  if (ablegen(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

std::optional<QString> fotoDateiWaehlen(QWidget *parent) {
  FileChoice wahl;
  wahl.title = QStringLiteral("Foto auswählen");
  // Both spellings are listed for platforms where the filter is case-sensitive. The filter only
  // narrows the choice; dropped files do not pass it, and the bytes are checked later in either
  // case.
  wahl.nameFilter = QStringLiteral("Fotos (*.jpg *.jpeg *.png *.JPG *.JPEG *.PNG)");
  return chooseFileToOpen(parent, wahl);
}
