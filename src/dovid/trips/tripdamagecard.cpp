/*
 * Shows a trip's damage reports as cards and loads their photos on demand. Showing a photo view
 * starts a coroutine that waits for its turn, downloads the file, has it read at box size and then
 * stores image and bytes; hiding the view cancels it. The thumbnail holds no picture of its own
 * but asks its owner through callbacks, so the owner has to call refresh after a change. The
 * stored bytes double as the switch for the open button: without them there is nothing to write to
 * disk. After each suspension the coroutine checks that it may go on before it touches the view.
 */
#include "dovid/trips/tripdamagecard.h"

#include "designkit/apptheme.h"
#include "designkit/borderrule.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/painting.h"
#include "designkit/palettecolor.h"
#include "designkit/symbols.h"
#include "dovid/common/photoreading.h"
#include "dovid/trips/triptexts.h"
#include "platform/atomicfile.h"
#include "platform/authenticatedfiles.h"
#include "platform/imaging/picturereader.h"
#include "platform/networkaccess.h"
#include "platform/shownpicture.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr QSize kThumbnail(150, 112);
const QString kPreparing = QStringLiteral("Foto wird vorbereitet …");

// The 150 × 112 box: the photo cropped to fill it, a spinner while loading, else the symbol.
class Thumbnail : public QWidget {
public:
  // Image and loading state are fetched through the callbacks at paint time, so whatever they
  // capture has to outlive this widget. An empty `loading` means that nothing is ever loaded,
  // which suits a box that just shows its symbol.
  Thumbnail(std::function<const QImage &()> image, std::function<bool()> loading, QString symbol,
            QWidget *parent = nullptr)
      : QWidget(parent), m_image(std::move(image)), m_loading(std::move(loading)),
        m_symbol(std::move(symbol)) {
    setFixedSize(kThumbnail);
    m_spinner = new ActivitySpinner(16, this);
    m_spinner->move((kThumbnail.width() - 16) / 2, (kThumbnail.height() - 16) / 2);
    m_spinner->hide();
  }
  void refresh() {
    // The spinner gives way as soon as there is an image, even if a load is still running.
    m_spinner->setVisible(m_loading && m_loading() && m_image().isNull());
    update();
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame(rect());
    const QPainterPath shape = DesignPaint::roundedRect(frame, 14);
    // The clip rounds the corners of the photo as well, which is drawn larger than the box below.
    painter.setClipPath(shape);
    painter.fillPath(shape, DesignPaint::withOpacity(AppTheme::Colors::orange(), 0.08));
    const QImage &image = m_image();
    if (!image.isNull()) {
      // A 300 × 300 photo grows or shrinks to 150 × 150 here, the smallest size that covers 150 ×
      // 112. Centred, it starts at y = 56 - 75 = -19, so 19 px are cut off at the top and at the
      // bottom.
      const QSizeF scaled =
          QSizeF(image.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
      painter.drawImage(QRectF(frame.center().x() - scaled.width() / 2,
                               frame.center().y() - scaled.height() / 2, scaled.width(),
                               scaled.height()),
                        image);
    } else if (!(m_loading && m_loading())) {
      // While loading without an image the middle stays free for the spinner.
      DesignPaint::drawSymbol(painter, frame, m_symbol, AppTheme::Colors::orange(),
                              DesignPaint::symbolSize(28));
    }
  }

private:
  std::function<const QImage &()> m_image;
  std::function<bool()> m_loading;
  QString m_symbol;
  ActivitySpinner *m_spinner;
};

} // namespace

// The callback given to m_loads uses the thumbnail and the open button, which exist only once the
// body below has created them.
TripDamagePhotoView::TripDamagePhotoView(qint64 damageID, QWidget *parent)
    : QWidget(parent), m_damageID(damageID), m_loads(this, [this] { showLoading(); }) {
  auto *column = columnLayout(this, 8);
  auto *thumbnail =
      new Thumbnail([this]() -> const QImage & { return m_image; }, [this] { return isLoading(); },
                    QStringLiteral("photo.badge.exclamationmark"));
  thumbnail->setAccessibleName(QStringLiteral("Schadenfoto"));
  m_thumbnail = thumbnail;
  column->addWidget(thumbnail, 0, Qt::AlignHCenter);
  m_photoStatusText = new DesignText({}, AppTheme::textStyle(TextStyle::caption),
                                     AppTheme::Colors::textSecondary(), this);
  m_photoStatusText->setLineLimit(0);
  m_photoStatusText->setAlignment(Qt::AlignHCenter);
  // Keeps a long status text wrapping under the box instead of widening the view.
  m_photoStatusText->setMaximumWidth(kThumbnail.width());
  m_photoStatusText->hide();
  column->addWidget(m_photoStatusText, 0, Qt::AlignHCenter);
  auto *open = new QPushButton(QStringLiteral("Bild öffnen"));
  open->setFlat(true);
  open->setIcon(Symbols::icon(QStringLiteral("arrow.up.forward.app"),
                              AppTheme::Colors::accent().color(), 12));
  open->setFont(AppTheme::textStyle(TextStyle::caption));
  open->setCursor(Qt::PointingHandCursor);
  open->setAccessibleName(QStringLiteral("Bild öffnen"));
  // There are no bytes to open yet; showLoading enables the button once m_imageData is filled.
  open->setEnabled(false);
  connect(open, &QPushButton::clicked, this, [this] { openPhoto(); });
  m_openButton = open;
  column->addWidget(open, 0, Qt::AlignHCenter);
  m_openErrorText = new DesignText({}, AppTheme::textStyle(TextStyle::caption),
                                   AppTheme::Colors::systemRed(), this);
  m_openErrorText->setLineLimit(0);
  m_openErrorText->setAlignment(Qt::AlignHCenter);
  m_openErrorText->hide();
  column->addWidget(m_openErrorText);
  m_opener = [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
}

// Brings button and box in line with the current state. The button follows the bytes and not the
// loading state, so a photo that could not be read leaves it disabled.
void TripDamagePhotoView::showLoading() {
  m_openButton->setEnabled(!m_imageData.isEmpty());
  static_cast<Thumbnail *>(m_thumbnail)->refresh();
}

// Starts from an empty view: image, bytes, status and tooltip of an earlier load are cleared
// before the new one is announced, so nothing stale is shown or can be opened meanwhile. QCoro
// tasks start at once, so this part has already run when the call returns to showEvent.
QCoro::Task<> TripDamagePhotoView::loadPhoto() {
  m_image = QImage();
  m_imageData.clear();
  setPhotoStatus(std::nullopt);
  m_thumbnail->setToolTip({});
  m_thumbnail->setAccessibleDescription({});
  m_loads.started();
  // Only a few photos are fetched and read at a time: this one waits its turn without its bytes.
  auto turnWait = platform::awaitPictureTurn(m_loads.owner());
  // The turn is a local of the coroutine and so lives until its end, which covers both the
  // download and the reading.
  const platform::PictureTurn turn = co_await std::move(turnWait);
  if (!turn) co_return;

  // The one loader keeps the photo in memory, so the damages page and this card share it.
  const QString path =
      QStringLiteral("/api/damages/") + QString::number(m_damageID) + QStringLiteral("/photo");
  // An access set through setNetworkAccess takes precedence over the shared one.
  QNetworkAccessManager &network = m_network ? *m_network : platform::sharedNetworkAccess();
  const platform::LoadedFile file = co_await platform::AuthenticatedFileLoader::of(network).load(
      platform::FileKind::tripDamagePhoto, path, m_loads.owner());
  if (file.ownerGone) co_return; // the view went away or shows another photo now

  if (file.isSuccess()) {
    setPhotoStatus(kPreparing);
    // The view can be destroyed while the picture is read. The guard is a local, so it can be
    // checked afterwards without touching a member.
    const QPointer<QObject> owner(m_loads.owner());
    auto reading = platform::readPicture({file.bytes, photoBoundsToFill(kThumbnail)}, owner);
    const platform::PictureResult photo = co_await std::move(reading);
    const auto shown = platform::shownPicture(photo);
    // The view went away or was hidden while the picture was read.
    if (!owner || !shown) co_return;
    setPhotoStatus(std::nullopt);
    // No picture: the box shows the symbol of a photo that could not be loaded, and says why
    // only to the tooltip and screen readers.
    m_image = shown->image;
    // Bytes that gave no picture are not kept, which leaves the open button disabled and makes
    // openPhoto return empty.
    if (!shown->failed()) m_imageData = file.bytes;
    m_thumbnail->setToolTip(shown->reason);
    m_thumbnail->setAccessibleDescription(shown->reason);
  }
  // Image and bytes are in place by now, so a refresh through showLoading sees the final state. A
  // failed download also ends here and emits loadFinished, with the image still null.
  m_loads.finished();
  Q_EMIT loadFinished();
}

// Keeps the stored status, the visible text, the accessible name and the visibility in step;
// change the status only through here. No status hides the line, so it takes no room in the
// column.
void TripDamagePhotoView::setPhotoStatus(std::optional<QString> status) {
  m_photoStatus = std::move(status);
  m_photoStatusText->setText(m_photoStatus.value_or(QString()));
  m_photoStatusText->setAccessibleName(m_photoStatus.value_or(QString()));
  m_photoStatusText->setVisible(m_photoStatus.has_value());
}

// Same pattern as setPhotoStatus, for the line below the open button.
void TripDamagePhotoView::setOpenError(std::optional<QString> error) {
  m_openError = std::move(error);
  m_openErrorText->setText(m_openError.value_or(QString()));
  m_openErrorText->setAccessibleName(m_openError.value_or(QString()));
  m_openErrorText->setVisible(m_openError.has_value());
}

QString TripDamagePhotoView::openPhoto() {
  if (m_imageData.isEmpty()) return {};
  // The file name is derived from the damage ID and the bytes, and what is written is the
  // downloaded file, not the scaled image of the box.
  const auto written = platform::writePrivateFile(
      QStringLiteral("TELMOKARDamagePhotos"),
      triptexts::damagePhotoFileName(m_damageID, m_imageData), m_imageData);
  if (!written) {
    setOpenError(QStringLiteral("Das Schadenfoto konnte nicht gespeichert werden. ") +
                 written.error());
    return {};
  }
  const QString path = *written;
  // A message from an earlier failed attempt would otherwise stay below the button after this
  // success.
  setOpenError(std::nullopt);
  if (m_opener) m_opener(path);
  return path;
}

void TripDamagePhotoView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. They must not fetch again, because hideEvent left the load or the photo alone as
  // well.
  if (!event->spontaneous()) loadPhoto();
}

void TripDamagePhotoView::hideEvent(QHideEvent *event) {
  QWidget::hideEvent(event);
  if (event->spontaneous()) return;
  // Ends the load of a view that is no longer shown. The next non-spontaneous show event starts
  // over with loadPhoto.
  m_loads.cancelAll();
  // A reading ended here is not a failure of the photo; the next showing reads it again.
  if (m_photoStatus == kPreparing) setPhotoStatus(std::nullopt);
}

// Builds the whole card once from a copy of the report; there is no update path, so a changed
// report needs a new card. A photo is not fetched here but when its view is first shown.
TripDamageCard::TripDamageCard(const TripDamage &damage, QWidget *parent)
    : QWidget(parent), m_damage(damage) {
  const QString title = triptexts::damageTypeTitle(damage.damageType);
  const QString symbol = triptexts::damageTypeSymbol(damage.damageType);
  setAccessibleName(title + QStringLiteral(", ") + damage.statusText());
  auto *row = rowLayout(this, 18, {18, 18, 18, 18});
  row->setAlignment(Qt::AlignTop);

  if (damage.hasPhoto()) {
    m_photo = new TripDamagePhotoView(damage.id);
    row->addWidget(m_photo, 0, Qt::AlignTop);
  } else {
    // The callback returns a reference, so the empty image needs to outlive the constructor; one
    // static image serves the cards without a photo.
    static const QImage none;
    auto *thumbnail = new Thumbnail([]() -> const QImage & { return none; }, {}, symbol);
    thumbnail->setAccessibleName(title);
    row->addWidget(thumbnail, 0, Qt::AlignTop);
  }

  auto *details = new QVBoxLayout;
  details->setSpacing(9);
  auto *head = new QHBoxLayout;
  auto *icon = new QLabel;
  icon->setPixmap(
      Symbols::pixmap(symbol, AppTheme::Colors::orange().color(), 14, devicePixelRatioF()));
  head->addWidget(icon);
  head->addWidget(
      new DesignText(title, AppTheme::textStyle(TextStyle::headline), AppTheme::Colors::orange()));
  head->addStretch(1);
  head->addWidget(new CapsuleText(damage.statusText(),
                                  AppTheme::textStyle(TextStyle::caption, QFont::DemiBold),
                                  AppTheme::Colors::orange(), 0.1, 9, 4));
  details->addLayout(head);

  // A report without a description gets a placeholder, set apart by a smaller style and the
  // secondary colour.
  const auto description = damage.trimmedDescription();
  auto *text = new DesignText(
      description.value_or(QStringLiteral("Keine Beschreibung hinterlegt.")),
      AppTheme::textStyle(description ? TextStyle::body : TextStyle::callout),
      description ? AppTheme::Colors::textPrimary() : AppTheme::Colors::textSecondary());
  text->setLineLimit(0);
  details->addWidget(text);
  details->addWidget(filledRule(AppTheme::Colors::border().color()));

  auto *footer = new QHBoxLayout;
  footer->setSpacing(18);
  // Builds one icon and text pair of the footer. It returns a layout without an owner, which
  // addLayout below takes over.
  auto label = [this](const QString &symbolName, const QString &value) {
    auto *box = new QHBoxLayout;
    box->setSpacing(4);
    auto *glyph = new QLabel;
    glyph->setPixmap(Symbols::pixmap(symbolName, AppTheme::Colors::textSecondary().color(), 11,
                                     devicePixelRatioF()));
    box->addWidget(glyph);
    box->addWidget(new DesignText(value, AppTheme::textStyle(TextStyle::caption),
                                  AppTheme::Colors::textSecondary()));
    return box;
  };
  footer->addLayout(
      label(QStringLiteral("person.fill"), triptexts::reporterText(damage.reportedBy)));
  footer->addLayout(label(QStringLiteral("clock.fill"), formatServerDateTime(damage.createdAt)));
  footer->addStretch(1);
  details->addLayout(footer);
  details->addStretch(1);
  row->addLayout(details, 1);
}

void TripDamageCard::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF frame(rect());
  painter.fillPath(DesignPaint::roundedRect(frame, 18), AppTheme::Colors::cardBackground().color());
  // Drawn after the fill, so that the border lies on top of the background.
  DesignPaint::strokeInside(painter, frame, 18,
                            DesignPaint::withOpacity(AppTheme::Colors::orange(), 0.25), 1);
}
