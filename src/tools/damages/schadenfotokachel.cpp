/*
 * Fetches one damage photo and paints it as a small square button with rounded corners. The first
 * showing starts laden, which waits for a turn, fetches the bytes, has them read into an image and
 * ends with geladen. The members it fills along the way, the raw bytes, the image and the reading
 * flag, decide what paintEvent draws and whether grossZeigen can open the large view. The large
 * view gets the raw bytes, not the thumbnail's image. The tile can be destroyed during any wait in
 * laden, so it is checked again after each one before a member is touched.
 */
#include "tools/damages/schadenfotokachel.h"

#include "designkit/aktestuecke.h"
#include "designkit/apptheme.h"
#include "designkit/buttons.h"
#include "designkit/painting.h"
#include "designkit/picturebounds.h"
#include "designkit/symbols.h"
#include "platform/imaging/picturereader.h"
#include "platform/shownpicture.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"

#include <QDialog>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

// The owner's removal action is optional: with an empty function no button is created and
// loeschenKnopf() stays null. The tile itself removes nothing, it only passes the click on.
SchadenFotoKachel::SchadenFotoKachel(qint64 schadenID, QString foto, ToolsAnmeldung &anmeldung,
                                     std::function<void()> loeschen, QWidget *parent)
    : QAbstractButton(parent), m_schadenID(schadenID), m_foto(std::move(foto)),
      m_anmeldung(anmeldung) {
  setObjectName(QStringLiteral("SchadenFotoKachel"));
  setFixedSize(96, 96);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(QStringLiteral("Schadenfoto anzeigen"));
  connect(this, &QAbstractButton::clicked, this, &SchadenFotoKachel::grossZeigen);
  m_spinner = new ActivitySpinner(16, this);
  // The spinner lies over the middle of the tile; without this it would take the clicks meant for
  // the button below.
  m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
  m_spinner->move((96 - m_spinner->sizeHint().width()) / 2,
                  (96 - m_spinner->sizeHint().height()) / 2);
  if (loeschen) {
    m_loeschenKnopf = new QToolButton(this);
    m_loeschenKnopf->setObjectName(QStringLiteral("fotoEntfernen"));
    m_loeschenKnopf->setAutoRaise(true);
    m_loeschenKnopf->setIcon(
        Symbols::icon(QStringLiteral("xmark.circle.fill"), AppTheme::Colors::red().color(), 20));
    m_loeschenKnopf->setIconSize(QSize(20, 20));
    m_loeschenKnopf->setToolTip(QStringLiteral("Foto entfernen"));
    m_loeschenKnopf->setAccessibleName(QStringLiteral("Foto entfernen"));
    m_loeschenKnopf->setFixedSize(24, 24);
    // Sits 4 pixels from the top and right edges: 96 - 24 - 4 puts it at x = 68. The fixed size
    // must be set before this, since width() is read here.
    m_loeschenKnopf->move(width() - 24 - 4, 4);
    // Removed at once: the owner asks nothing either.
    connect(m_loeschenKnopf, &QToolButton::clicked, this, std::move(loeschen));
  }
}

// Only the first showing starts a load; hiding and showing the tile again keeps its state. The
// task is not awaited: a QCoro task starts at once and runs on without its return value.
void SchadenFotoKachel::showEvent(QShowEvent *event) {
  QAbstractButton::showEvent(event);
  if (!m_geladen) {
    m_geladen = true;
    laden();
  }
}

namespace {

const QString kVorbereitet = QStringLiteral("Foto wird vorbereitet …");

} // namespace

QCoro::Task<> SchadenFotoKachel::laden() {
  QPointer<SchadenFotoKachel> self(this);
  // Only a few photos are fetched and read at a time: this one waits its turn without its bytes.
  auto anDerReihe = platform::awaitPictureTurn(this);
  // The turn stays in scope until the coroutine ends, so it spans both the fetch and the reading.
  const platform::PictureTurn turn = co_await std::move(anDerReihe);
  if (!self || !turn) co_return;
  const ToolsAPI api = m_anmeldung.api(toolsToken());
  auto aufgabe = api.schadenFoto(m_schadenID, m_foto);
  const auto ergebnis = co_await std::move(aufgabe);
  if (!self) co_return;
  // Any failure leaves the progress sign; the error goes nowhere.
  if (!ergebnis || !ergebnis->vorhanden) {
    m_daten.reset();
    m_bild = QImage();
    update();
    Q_EMIT geladen();
    co_return;
  }
  // Stored before the reading starts, so grossZeigen already works while the thumbnail is in
  // progress, and also when no thumbnail comes of it.
  m_daten = ergebnis->daten;
  m_liest = true;
  m_fehlerText.clear();
  setToolTip(kVorbereitet);
  setAccessibleDescription(kVorbereitet);
  auto lesen = platform::readPicture({ergebnis->daten, PictureBounds::filled(size())}, this);
  const platform::PictureResult bild = co_await std::move(lesen);
  const auto gezeigt = platform::shownPicture(bild);
  // The tile went away: nothing of it may be touched.
  if (!self || !gezeigt) co_return;
  m_liest = false;
  // No picture gives the plain area alone; why stands in the tooltip.
  m_bild = gezeigt->image;
  m_fehlerText = gezeigt->reason;
  setToolTip(m_fehlerText);
  setAccessibleDescription(m_fehlerText);
  m_spinner->hide();
  update();
  Q_EMIT geladen();
}

void SchadenFotoKachel::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath form;
  form.addRoundedRect(QRectF(rect()), 10, 10);
  painter.setClipPath(form);
  QColor grund = AppTheme::Colors::secondary().color();
  grund.setAlphaF(0.08);
  painter.fillRect(rect(), grund);
  // Without bytes only the ground shows, under the spinner. With bytes there is the picture, or
  // the ground alone while it is being read, or a second pale layer when the reading gave no
  // picture.
  if (m_daten) {
    if (!m_bild.isNull()) {
      // Scaled to fill the square, the overhang cut off.
      const QSize groesse = m_bild.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
      // An image of 400 × 300 becomes 128 × 96 here and starts at x = (96 - 128) / 2 = -16, so 16
      // pixels fall away on each side under the clip.
      const QRect ziel(QPoint((width() - groesse.width()) / 2, (height() - groesse.height()) / 2),
                       groesse);
      painter.drawImage(ziel, m_bild);
    } else if (!m_liest) {
      QColor blass = AppTheme::Colors::secondary().color();
      blass.setAlphaF(0.1);
      painter.fillRect(rect(), blass);
    }
  }
  painter.setClipping(false);
  if (hasFocus())
    DesignPaint::strokeInside(painter, rect(), 10, AppTheme::Colors::accent().color(), 2);
}

// m_gross is a QPointer and becomes null when the closed dialog deletes itself, so a second click
// opens nothing while the view is up and a new one afterwards. The dialog is a child of the tile
// and goes with it.
void SchadenFotoKachel::grossZeigen() {
  if (!m_daten || m_gross) return;
  auto *dialog = new QDialog(this);
  dialog->setObjectName(QStringLiteral("schadenfotoGross"));
  dialog->setWindowTitle(QStringLiteral("Schadenfoto"));
  dialog->setAccessibleName(QStringLiteral("Schadenfoto"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->setMinimumSize(520, 420);
  auto *column = new QVBoxLayout(dialog);
  column->setSpacing(12);
  // Read as large as the dialog can grow: the screen it opens on.
  auto *bild = new DatenBild(*m_daten, screen()->availableSize());
  bild->setAccessibleName(QStringLiteral("Schadenfoto"));
  bild->setMinimumSize(200, 200);
  // Fitted into the space with its proportions kept, never stretched to the dialog's shape.
  bild->setSeitenverhaeltnisBehalten(true);
  column->addWidget(bild, 1);
  auto *schliessen = new QPushButton(QStringLiteral("Schließen"));
  schliessen->setAccessibleName(QStringLiteral("Schließen"));
  connect(schliessen, &QPushButton::clicked, dialog, &QDialog::reject);
  column->addWidget(schliessen, 0, Qt::AlignHCenter);
  m_gross = dialog;
  dialog->open();
}
