/*
 * Draws a QR label and offers it in a dialog for saving as PDF or printing. One routine,
 * etikettZeichnen(), works in the label's own units and serves preview, PDF and printer, each of
 * which prepares the painter first. The dialog loads the label data when first shown, makes the QR
 * image from the identifier, and anzeigen() derives the visible page and the button state from
 * data, image and error. Choosing the file and printing are exchangeable callables whose defaults
 * stand at the end.
 */
#include "tools/inventory/etikettvorschau.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/modaldialogs.h"
#include "designkit/painting.h"
#include "designkit/palettecolor.h"
#include "designkit/qrimage.h"
#include "designkit/symbols.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <utility>

namespace {

// Margin, QR side and gap are in label units, which the PDF takes as points. The preview scale is
// a plain factor, and the quiet zone counts modules, not units.
constexpr double kRand = 6;
constexpr double kQRSeite = 70;
constexpr double kAbstand = 8;
constexpr double kVorschauMassstab = 2.2;
constexpr int kRuhezoneModule = 4;

QFont etikettSchrift(double punkte, QFont::Weight gewicht, bool mono = false) {
  QFont font =
      mono ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont(AppTheme::fontFamily());
  font.setPointSizeF(punkte);
  font.setWeight(gewicht);
  return font;
}

// The height the text takes wrapped to `breite`, and whether it fits in `zeilen` lines.
bool passt(const QString &text, const QFont &font, double breite, int zeilen) {
  // The huge height leaves the wrapped text free to grow, so only its real size is compared. The
  // width is tested too because word wrap cannot break a single long word, which then sticks out.
  // Half a unit of slack absorbs rounding.
  const QFontMetricsF metrik(font);
  const QRectF noetig =
      metrik.boundingRect(QRectF(0, 0, breite, 1e6), Qt::TextWordWrap | Qt::AlignLeft, text);
  return noetig.height() <= metrik.lineSpacing() * zeilen + 0.5 && noetig.width() <= breite + 0.5;
}

} // namespace

std::optional<QImage> qrBild(const QString &text) {
  // An empty result means that no code could be made; the dialog turns it into an error text.
  return makeQRImage(text);
}

// Draws from the origin in label units, so the caller must translate and scale beforehand. The
// code stands at the left, and heading, name and identifier share the column to its right. The
// painter's state is restored at the end. A null image leaves the code out but still draws the
// texts.
void etikettZeichnen(QPainter &painter, const EtikettDaten &daten, const QImage &qr) {
  painter.save();
  painter.fillRect(QRectF(QPointF(0, 0), kEtikettGroesse), Qt::white);
  const double inhaltHoehe = kEtikettGroesse.height() - 2 * kRand;
  // The square is centred in the height that remains between the margins.
  const QRectF qrFlaeche(kRand, kRand + (inhaltHoehe - kQRSeite) / 2, kQRSeite, kQRSeite);
  // libqrencode draws no quiet zone: keep four white modules around the code.
  const int module = qr.width() / kQRPixelsPerModule;
  if (module > 0) {
    // The quiet zone is taken out of the 70 units, not added to them. With 25 modules across, 33
    // share the side, so a module is about 2.12 units and the code itself about 53 wide.
    const double modul = kQRSeite / (module + 2 * kRuhezoneModule);
    const QRectF code = qrFlaeche.adjusted(kRuhezoneModule * modul, kRuhezoneModule * modul,
                                           -kRuhezoneModule * modul, -kRuhezoneModule * modul);
    // Smoothing would blur the module edges, as the image is scaled by a factor that is rarely
    // whole.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(code, qr);
  }

  // The text column starts at 6 + 70 + 8 = 84 and ends at the right margin.
  const double x = qrFlaeche.right() + kAbstand;
  const double breite = kEtikettGroesse.width() - kRand - x;
  double y = kRand;
  painter.setPen(Qt::black);

  QFont kopf = etikettSchrift(6, QFont::Bold);
  kopf.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
  // Only the exact kind "koffer" gets its own word; other values fall back to the second one.
  const QString kopfText =
      QStringLiteral("TELMOKAR ") +
      (daten.art == QLatin1String("koffer") ? QStringLiteral("KOFFER") : QStringLiteral("TOOLS"));
  painter.setFont(kopf);
  const double kopfHoehe = QFontMetricsF(kopf).height();
  painter.drawText(QRectF(x, y, breite, kopfHoehe), Qt::AlignLeft | Qt::AlignTop, kopfText);
  y += kopfHoehe + 2;

  // The name wraps onto at most three lines and shrinks to 70 % before it is cut.
  QFont name = etikettSchrift(9, QFont::Bold);
  // Tries 9.0, 8.9 and so on down to 6.3 and stops at the first size that fits. The 0.01 lets 6.3
  // take part despite the rounding of repeated subtraction. If none fits, the font stays at the
  // last size tried and the clip below cuts the rest.
  for (double punkte = 9; punkte >= 9 * 0.7 - 0.01; punkte -= 0.1) {
    name.setPointSizeF(punkte);
    if (passt(daten.name, name, breite, 3)) break;
  }
  // Room for three lines of the size found, however short the name is.
  const double nameHoehe = QFontMetricsF(name).lineSpacing() * 3;
  painter.setFont(name);
  // The inner pair of save and restore limits the clip to the name.
  painter.save();
  const QRectF nameRahmen(x, y, breite, nameHoehe);
  painter.setClipRect(nameRahmen);
  painter.drawText(nameRahmen, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, daten.name);
  painter.restore();

  // The identifier sits at the bottom edge of the column, on at most two lines.
  const QFont kennung = etikettSchrift(4.5, QFont::Normal, true);
  const QFontMetricsF kennungMetrik(kennung);
  const QRectF kennungNoetig = kennungMetrik.boundingRect(
      QRectF(0, 0, breite, 1e6), Qt::TextWrapAnywhere | Qt::AlignLeft, daten.kennung);
  // One line takes the height of one and sits right on the margin; a longer identifier is cut
  // after the second line. It may break anywhere, since it need not contain spaces.
  const double kennungHoehe = std::min(kennungNoetig.height(), kennungMetrik.lineSpacing() * 2);
  const QRectF kennungRahmen(x, kEtikettGroesse.height() - kRand - kennungHoehe, breite,
                             kennungHoehe);
  painter.setFont(kennung);
  painter.setClipRect(kennungRahmen);
  painter.drawText(kennungRahmen, Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere,
                   daten.kennung);
  // Ends the clip of the identifier and matches the save at the start of the routine.
  painter.restore();
}

// An empty array stands for failure, which pdfDaten() turns into an empty optional.
QByteArray etikettPDF(const EtikettDaten &daten, const QImage &qr) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly)) return {};
  {
    // The writer lives in its own block, so it is finished with the buffer before the bytes are
    // returned.
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one painter unit is one point, which matches the page size given in
    // points, so no scaling is needed.
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(kEtikettGroesse, QPageSize::Point),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer)) return {};
    etikettZeichnen(painter, daten, qr);
    painter.end();
  }
  return bytes;
}

// Path separators and control characters become hyphens, so the name cannot point into another
// folder: "A/B" gives "Etikett A-B.pdf".
QString etikettDateiname(const QString &name) {
  QString datei = QStringLiteral("Etikett ") + name + QStringLiteral(".pdf");
  for (QChar &zeichen : datei)
    if (zeichen == QLatin1Char('/') || zeichen == QLatin1Char('\\') ||
        zeichen.category() == QChar::Other_Control)
      zeichen = QLatin1Char('-');
  if (datei.startsWith(QLatin1Char('.'))) datei[0] = QLatin1Char('-');
  return datei;
}

EtikettAnsicht::EtikettAnsicht(EtikettDaten daten, QImage qr, double massstab, QWidget *parent)
    : QWidget(parent), m_daten(std::move(daten)), m_qr(std::move(qr)), m_massstab(massstab) {
  setObjectName(QStringLiteral("EtikettAnsicht"));
  setAccessibleName(QStringLiteral("Etikett: ") + m_daten.name + QStringLiteral(", Kennung ") +
                    m_daten.kennung);
  // Fixed to the scaled label, so the layout around it can neither stretch nor squeeze it.
  setFixedSize(sizeHint());
}

QSize EtikettAnsicht::sizeHint() const {
  return (kEtikettGroesse * m_massstab).toSize();
}

void EtikettAnsicht::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // Scaling the painter keeps the drawing in label units; a label 100 units wide fills 220 pixels
  // at a scale of 2.2.
  painter.scale(m_massstab, m_massstab);
  etikettZeichnen(painter, m_daten, m_qr);
}

namespace {

// The preview area: a rounded under-page background with the label and its shadow centred.
class VorschauFlaeche : public QWidget {
public:
  VorschauFlaeche() { setFixedHeight(240); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(DesignPaint::roundedRect(rect(), 12), AppTheme::Colors::subtleFill().color());
    // The shadow is painted here because a parent draws before its children and may paint outside
    // the label. The geometry is relative to the label's direct parent, so it fits only while that
    // area starts at this widget's origin. The visibility test leaves the shadow out on the
    // loading and error pages.
    if (auto *etikett = findChild<EtikettAnsicht *>(); etikett && etikett->isVisible())
      DesignPaint::drawShadow(painter, DesignPaint::roundedRect(etikett->geometry(), 0),
                              {QColor(0, 0, 0, 38), 6, 0, 2});
  }
};

} // namespace

// Empty callables are replaced by the standard file dialog and printer. The dialog deletes itself
// on closing, which is why code that waits or opens another dialog holds a guarded pointer to it.
EtikettVorschau::EtikettVorschau(BildArt art, qint64 id, ToolsAnmeldung &anmeldung, QWidget *parent,
                                 Speicherort speicherort, Drucker drucker)
    : QDialog(parent), m_art(art), m_id(id), m_anmeldung(anmeldung),
      m_speicherort(speicherort ? std::move(speicherort) : &etikettSpeicherortWaehlen),
      m_drucker(drucker ? std::move(drucker) : &etikettAufDrucker) {
  setObjectName(QStringLiteral("EtikettVorschau"));
  setWindowTitle(QStringLiteral("QR-Etikett"));
  setAccessibleName(QStringLiteral("QR-Etikett"));
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedWidth(520);

  auto *column = columnLayout(this, 14, {22, 22, 22, 22});
  column->addWidget(new DesignText(QStringLiteral("QR-Etikett"),
                                   AppTheme::textStyle(TextStyle::title3, QFont::DemiBold),
                                   AppTheme::Colors::textPrimary()));

  auto *flaeche = new VorschauFlaeche;
  // The pages are loading, error and label, added in that order; anzeigen() picks the first two by
  // index, so the order must stay.
  m_vorschau = new QStackedLayout(flaeche);
  auto *laden = new QWidget;
  auto *ladenLayout = new QVBoxLayout(laden);
  ladenLayout->addWidget(new ActivitySpinner(20), 0, Qt::AlignCenter);
  laden->setAccessibleName(QStringLiteral("Etikett wird geladen"));
  m_vorschau->addWidget(laden);
  auto *fehler = new QWidget;
  auto *fehlerLayout = new QHBoxLayout(fehler);
  fehlerLayout->addStretch(1);
  auto *symbol = Symbols::label(QStringLiteral("exclamationmark.triangle"),
                                AppTheme::Colors::secondary().color(), 16);
  fehlerLayout->addWidget(symbol);
  m_fehlerText = new QLabel;
  m_fehlerText->setWordWrap(true);
  m_fehlerText->setTextFormat(Qt::PlainText);
  setPaletteColor(m_fehlerText, QPalette::WindowText, AppTheme::Colors::secondary().color());
  fehlerLayout->addWidget(m_fehlerText, 1);
  fehlerLayout->addStretch(1);
  m_vorschau->addWidget(fehler);
  m_etikettFlaeche = new QWidget;
  // Installs an empty layout; anzeigen() adds the label to it once data and code are there.
  new QHBoxLayout(m_etikettFlaeche);
  m_vorschau->addWidget(m_etikettFlaeche);
  column->addWidget(flaeche);

  // A failed save or print shows here, below the label, which stays visible.
  m_aktionsFehler = new QWidget;
  auto *aktionsRow = new QHBoxLayout(m_aktionsFehler);
  aktionsRow->setContentsMargins(0, 0, 0, 0);
  auto *aktionsSymbol = Symbols::label(QStringLiteral("exclamationmark.triangle"),
                                       AppTheme::Colors::secondary().color(), 14);
  aktionsRow->addWidget(aktionsSymbol);
  m_aktionsFehlerText = new QLabel;
  setPaletteColor(m_aktionsFehlerText, QPalette::WindowText, AppTheme::Colors::secondary().color());
  m_aktionsFehlerText->setObjectName(QStringLiteral("etikettAktionsFehler"));
  aktionsRow->addWidget(m_aktionsFehlerText, 1);
  m_aktionsFehler->hide();
  column->addWidget(m_aktionsFehler);

  auto *hinweis = new DesignText(
      QStringLiteral("Format 62 × 29 mm. Der QR-Code enthält die Kennung, die die iPhone-App "
                     "scannt."),
      AppTheme::textStyle(TextStyle::caption), AppTheme::Colors::secondary());
  hinweis->setLineLimit(0);
  column->addWidget(hinweis);

  auto *knoepfe = new QHBoxLayout;
  knoepfe->setSpacing(10);
  auto *schliessen = new TelmokarButton(QStringLiteral("Schließen"), std::nullopt,
                                        TelmokarButton::Kind::secondary, [this] { reject(); });
  schliessen->setAccessibleName(QStringLiteral("Schließen"));
  // Push buttons in a QDialog are auto-default, so Return could trigger this one. Switching that
  // off here and for the PDF button leaves printing as the default action.
  schliessen->setAutoDefault(false);
  knoepfe->addWidget(schliessen);
  knoepfe->addStretch(1);
  QPointer<EtikettVorschau> self(this);
  m_pdf = new TelmokarButton(QStringLiteral("Als PDF sichern …"),
                             QStringLiteral("square.and.arrow.down"),
                             TelmokarButton::Kind::secondary, [self] {
                               if (self) self->alsPDFSichern();
                             });
  m_pdf->setAccessibleName(QStringLiteral("Als PDF sichern …"));
  m_pdf->setAutoDefault(false);
  knoepfe->addWidget(m_pdf);
  m_drucken = new TelmokarButton(QStringLiteral("Drucken …"), QStringLiteral("printer"),
                                 TelmokarButton::Kind::primary, [self] {
                                   if (self) self->drucken();
                                 });
  m_drucken->setAccessibleName(QStringLiteral("Drucken …"));
  m_drucken->setDefault(true);
  knoepfe->addWidget(m_drucken);
  column->addLayout(knoepfe);
  // With nothing loaded yet this shows the loading page and disables both action buttons.
  anzeigen();
}

void EtikettVorschau::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Sets the flag and reads its former value in one step, so only the first show starts the
  // request.
  if (std::exchange(m_geladen, true)) return;
  etikettLaden();
}

// Empty while data or code is missing, and also when writing the PDF fails.
std::optional<QByteArray> EtikettVorschau::pdfDaten() const {
  if (!m_daten || !m_qr) return std::nullopt;
  const QByteArray pdf = etikettPDF(*m_daten, *m_qr);
  if (pdf.isEmpty()) return std::nullopt;
  return pdf;
}

// Fetches the label data once and stores either data and code or an error, then refreshes the
// dialog and emits geladen().
QCoro::Task<> EtikettVorschau::etikettLaden() {
  // The request belongs to the session; the sheet may be closed before the answer.
  QPointer<EtikettVorschau> self(this);
  const QPointer<ToolsAnmeldung> anmeldung(&m_anmeldung);
  const BildArt art = m_art;
  const qint64 id = m_id;
  const ToolsAPI dienst = anmeldung->api(toolsToken());
  auto aufgabe = dienst.etikett(art, id);
  const auto ergebnis = co_await std::move(aufgabe);
  // The session is tested first because the error branch below calls it; the view is tested before
  // its members are written.
  if (!anmeldung) co_return;
  if (!self) co_return;
  if (ergebnis) {
    m_daten = *ergebnis;
    m_qr = qrBild(m_daten->kennung);
    // The data stays set, but anzeigen() needs both parts and therefore shows the error page.
    if (!m_qr) m_fehler = QStringLiteral("Der QR-Code konnte nicht erzeugt werden.");
  } else if (anmeldung->expireOnRefusal(ergebnis.error())) {
    // Handling the refusal may take the sheet away with the session, so it is checked again before
    // anzeigen() touches it.
    if (!self) co_return;
  } else {
    m_fehler = ergebnis.error().meldung();
  }
  anzeigen();
  Q_EMIT geladen();
}

// Can be called repeatedly. A complete label wins over an error, and an error wins over loading;
// so a failed save or print leaves the label in view and only adds the line below it.
void EtikettVorschau::anzeigen() {
  const bool etikett = m_daten && m_qr;
  if (etikett) {
    // The label widget is created once; later calls find it and reuse it.
    if (!m_etikettFlaeche->findChild<EtikettAnsicht *>()) {
      m_etikettFlaeche->layout()->addWidget(new EtikettAnsicht(*m_daten, *m_qr, kVorschauMassstab));
      m_etikettFlaeche->layout()->setAlignment(Qt::AlignCenter);
    }
    m_vorschau->setCurrentWidget(m_etikettFlaeche);
  } else if (m_fehler) {
    m_fehlerText->setText(*m_fehler);
    m_fehlerText->parentWidget()->setAccessibleName(*m_fehler);
    m_vorschau->setCurrentIndex(1);
  } else {
    m_vorschau->setCurrentIndex(0);
  }
  m_aktionsFehler->setVisible(etikett && m_fehler);
  m_aktionsFehlerText->setText(m_fehler.value_or(QString()));
  m_aktionsFehler->setAccessibleName(m_fehler.value_or(QString()));
  // An empty text after loading also clears the earlier tooltip and description.
  const QString warum = etikett ? QString() : QStringLiteral("Das Etikett ist noch nicht geladen.");
  for (TelmokarButton *button : {m_pdf, m_drucken}) {
    button->setEnabled(etikett);
    button->setToolTip(warum);
    button->setAccessibleDescription(warum);
  }
}

void EtikettVorschau::alsPDFSichern() {
  const auto pdf = pdfDaten();
  if (!pdf) return;
  QPointer<EtikettVorschau> self(this);
  // A local copy, since the file dialog runs its own event loop and the sheet that owns the member
  // may be deleted meanwhile.
  const Speicherort speicherort = m_speicherort;
  const auto pfad = speicherort(this, etikettDateiname(m_daten->name));
  // No path means that no file was chosen, which is not an error.
  if (!self || !pfad) return;
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
  // short write leaves an existing file as it was.
  QSaveFile datei(*pfad);
  const bool gesichert =
      datei.open(QIODevice::WriteOnly) && datei.write(*pdf) == pdf->size() && datei.commit();
  if (!gesichert) {
    m_fehler = QStringLiteral("Die PDF-Datei konnte nicht gespeichert werden.");
    anzeigen();
  }
}

void EtikettVorschau::drucken() {
  if (!m_daten || !m_qr) return;
  QPointer<EtikettVorschau> self(this);
  // The callable, the data and the image are copied because a print dialog may outlast the sheet;
  // the references passed on then stay valid.
  const Drucker drucker = m_drucker;
  const EtikettDaten daten = *m_daten;
  const QImage qr = *m_qr;
  const bool gestartet = drucker(this, daten, qr, QStringLiteral("Etikett ") + daten.name);
  // Only a false result is reported, and only if the sheet is still there to show it.
  if (!self) return;
  if (!gestartet) {
    m_fehler = QStringLiteral("Der Druck konnte nicht gestartet werden.");
    anzeigen();
  }
}

std::optional<QString> etikettSpeicherortWaehlen(QWidget *parent, const QString &vorschlag) {
  FileChoice wahl;
  wahl.title = QStringLiteral("Als PDF sichern");
  wahl.nameFilter = QStringLiteral("PDF-Dokumente (*.pdf)");
  wahl.proposedName = vorschlag;
  wahl.defaultSuffix = QStringLiteral("pdf");
  return chooseFileToSave(parent, wahl);
}

// Returns false only when painting on the printer cannot begin or end; that is what the dialog
// reports as an error.
bool etikettAufDrucker(QWidget *parent, const EtikettDaten &daten, const QImage &qr,
                       const QString &jobTitel) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(jobTitel);
  // The print dialog is a child of the sheet and can be destroyed with it while exec() is running.
  // The guarded pointer shows this, and the function then leaves without deleting it twice.
  QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, parent);
  const int ergebnis = dialog->exec();
  if (!dialog) return true;
  // Deleted here because it would otherwise live as long as its parent, while the printer it
  // points to ends with this function.
  delete dialog.data();
  // Cancelled by the user: nothing to report.
  if (ergebnis != QDialog::Accepted) return true;
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  // At its actual size, centred on the printable area.
  const double proPunkt = printer.resolution() / 72.0;
  const QRectF seite = printer.pageLayout().paintRectPixels(printer.resolution());
  const QSizeF groesse = kEtikettGroesse * proPunkt;
  // Comes before the scaling, so the offset counts in printer pixels: a page 2000 wide and a label
  // 500 wide give 750. Only the size of the printable area is used, as the painter's origin
  // already lies at its corner.
  painter.translate((seite.width() - groesse.width()) / 2, (seite.height() - groesse.height()) / 2);
  painter.scale(proPunkt, proPunkt);
  etikettZeichnen(painter, daten, qr);
  return painter.end();
}
