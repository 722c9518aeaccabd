#include "dovid/damages/damagephotoview.h"

#include "designkit/apptheme.h"
#include "designkit/symbols.h"
#include "dovid/documents/documentarchivestore.h"
#include "platform/apibase.h"
#include "platform/apikey.h"
#include "platform/httpexchange.h"

#include <QPainter>
#include <QPainterPath>

using namespace std::chrono_literals;

namespace {

QSize sizeOf(DamagePhotoView::Kind kind) {
  switch (kind) {
  case DamagePhotoView::Kind::thumbnail:
    return {112, 72};
  case DamagePhotoView::Kind::large:
    return {280, 190};
  case DamagePhotoView::Kind::archiveThumbnail:
    break;
  }
  return {112, 72};
}

} // namespace

DamagePhotoView::DamagePhotoView(Kind kind, qint64 damageID, bool hasPhoto,
                                 QPointer<DocumentArchiveStore> archive,
                                 std::optional<UnifiedDocument> document,
                                 QNetworkAccessManager &network, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_damageID(damageID), m_hasPhoto(hasPhoto),
      m_archive(std::move(archive)), m_document(std::move(document)), m_network(network),
      m_size(sizeOf(kind)) {
  setFixedSize(m_size);
  setAccessibleName(kind == Kind::archiveThumbnail
                        ? QStringLiteral("Vorschau des Schadensdokuments")
                        : QStringLiteral("Schadenfoto"));
}

void DamagePhotoView::setDisplaySize(QSize size) {
  m_size = size;
  setFixedSize(size);
  update();
}

void DamagePhotoView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (m_started) return;
  m_started = true;
  load();
}

void DamagePhotoView::finish(QImage image, bool failed) {
  m_image = std::move(image);
  m_isLoading = false;
  m_loadFailed = failed;
  update();
  Q_EMIT loadEnded();
}

QCoro::Task<> DamagePhotoView::load() {
  m_image = QImage();
  m_loadFailed = false;
  const bool fromArchive = m_kind == Kind::archiveThumbnail || (m_archive && m_document);

  if (m_kind != Kind::archiveThumbnail) {
    if (!m_hasPhoto) {
      finish({}, false);
      co_return;
    }
    if (currentAPIKey().trimmed().isEmpty()) {
      // Only the large view has a failure state; the thumbnail keeps its placeholder.
      finish({}, m_kind == Kind::large);
      co_return;
    }
  }

  if (fromArchive) {
    if (!m_archive || !m_document) {
      finish({}, m_kind == Kind::large);
      co_return;
    }
    m_isLoading = true;
    update();
    QPointer<DamagePhotoView> self(this);
    const auto file = co_await m_archive->downloadFile(*m_document);
    if (!self) co_return;
    QImage image;
    if (file) image.loadFromData(file->bytes);
    finish(image, m_kind == Kind::large && image.isNull());
    co_return;
  }

  const QUrl url = platform::apiUrl(QStringLiteral("/api/damages/%1/photo").arg(m_damageID));
  if (!url.isValid()) {
    finish({}, m_kind == Kind::large);
    co_return;
  }
  platform::HttpRequest request;
  request.url = url;
  request.timeout = 60s;
  request.apiKey = currentAPIKey().trimmed();
  request.accept = QByteArrayLiteral("image/jpeg,image/png");
  request.alwaysNetwork = true;
  request.answerLimit = platform::kDownloadAnswerLimit;
  m_isLoading = true;
  update();
  const platform::HttpResult result = co_await platform::send(m_network, request, this);
  if (result.ownerGone) co_return;
  QImage image;
  if (result.isSuccess()) image.loadFromData(result.body);
  // A cancelled request is silent: it leaves no failure.
  const bool failed = m_kind == Kind::large && image.isNull() && !result.cancelled;
  finish(image, failed);
}

QString DamagePhotoView::placeholderText() const {
  if (!m_image.isNull() || m_isLoading) return {};
  switch (m_kind) {
  case Kind::large:
    if (m_hasPhoto && m_loadFailed) return QStringLiteral("Foto konnte nicht geladen werden");
    return m_hasPhoto ? QStringLiteral("Foto wird geladen") : QStringLiteral("Kein Schadenfoto");
  case Kind::thumbnail:
    return m_hasPhoto ? QString() : QStringLiteral("Kein Foto");
  case Kind::archiveThumbnail:
    break;
  }
  return QStringLiteral("Vorschau");
}

QString DamagePhotoView::placeholderSymbol() const {
  switch (m_kind) {
  case Kind::large:
    if (m_hasPhoto && m_loadFailed) return QStringLiteral("exclamationmark.triangle");
    return m_hasPhoto ? QStringLiteral("photo") : QStringLiteral("photo.badge.exclamationmark");
  case Kind::thumbnail:
    return m_hasPhoto ? QStringLiteral("photo") : QStringLiteral("exclamationmark.triangle");
  case Kind::archiveThumbnail:
    break;
  }
  return QStringLiteral("photo");
}

void DamagePhotoView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = m_kind == Kind::large ? 12 : (m_kind == Kind::thumbnail ? 8 : 8);
  QPainterPath clip;
  clip.addRoundedRect(box, radius, radius);
  QColor fill = AppTheme::Colors::textPrimary();
  fill.setAlphaF(0.045);
  painter.fillPath(clip, fill);

  if (!m_image.isNull()) {
    painter.save();
    painter.setClipPath(clip);
    const QSize scaled = m_image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2),
                       scaled);
    painter.drawImage(target, m_image);
    painter.restore();
  } else if (m_isLoading) {
    painter.setPen(QPen(AppTheme::Colors::textSecondary().color(), 2));
    painter.drawArc(QRectF(width() / 2.0 - 8, height() / 2.0 - 8, 16, 16), 90 * 16, 270 * 16);
  } else {
    const QString text = placeholderText();
    const int symbolSize = m_kind == Kind::large ? 28 : 22;
    const QPixmap symbol = Symbols::pixmap(placeholderSymbol(), AppTheme::Colors::textSecondary(),
                                           symbolSize, devicePixelRatioF());
    QFont font = painter.font();
    font.setPixelSize(m_kind == Kind::large ? 12 : 10);
    const QFontMetrics metrics(font);
    const QRect textRect = metrics.boundingRect(QRect(12, 0, width() - 24, height()),
                                                Qt::AlignHCenter | Qt::TextWordWrap, text);
    const int total = symbolSize + (text.isEmpty() ? 0 : 7 + textRect.height());
    int y = (height() - total) / 2;
    painter.drawPixmap((width() - symbolSize) / 2, y, symbol);
    if (!text.isEmpty()) {
      y += symbolSize + 7;
      painter.setFont(font);
      painter.setPen(m_kind == Kind::archiveThumbnail ? AppTheme::Colors::textTertiary()
                                                      : AppTheme::Colors::textSecondary());
      painter.drawText(QRect(12, y, width() - 24, textRect.height()),
                       Qt::AlignHCenter | Qt::TextWordWrap, text);
    }
  }
  QColor border = AppTheme::Colors::textPrimary();
  border.setAlphaF(0.07);
  painter.setPen(QPen(border, 1));
  painter.drawPath(clip);
}
