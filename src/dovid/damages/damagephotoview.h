#pragma once

#include "dovid/documents/unifieddocument.h"
#include "platform/networkaccess.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <optional>

class DocumentArchiveStore;
class QNetworkAccessManager;

// The picture of a damage: the report list's thumbnail, the large photo of the detail, or the
// preview of an archived damage document. Each view loads its picture itself when it is
// first shown, keeps it only while it lives, and draws a placeholder meanwhile. Its requests
// are its children, so a view that goes away aborts them.
class DamagePhotoView : public QWidget {
  Q_OBJECT

public:
  enum class Kind { thumbnail, large, archiveThumbnail };

  // A report's photo (GET /api/damages/<id>/photo), or, for the large view of an entry from
  // the archive, the document's file through the archive store.
  DamagePhotoView(Kind kind, qint64 damageID, bool hasPhoto,
                  QPointer<DocumentArchiveStore> archive = {},
                  std::optional<UnifiedDocument> document = std::nullopt,
                  QNetworkAccessManager &network = platform::sharedNetworkAccess(),
                  QWidget *parent = nullptr);

  bool hasImage() const { return !m_image.isNull(); }
  bool isLoading() const { return m_isLoading; }
  bool loadFailed() const { return m_loadFailed; }
  // The placeholder's text as drawn now ("Kein Schadenfoto", "Foto konnte nicht geladen
  // werden", ...); empty while a picture or the progress shows.
  QString placeholderText() const;

  QSize sizeHint() const override { return m_size; }
  QSize minimumSizeHint() const override { return m_size; }
  void setDisplaySize(QSize size);

Q_SIGNALS:
  void loadEnded();

protected:
  void showEvent(QShowEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  QCoro::Task<> load();
  QString placeholderSymbol() const;
  void finish(QImage image, bool failed);

  Kind m_kind;
  qint64 m_damageID;
  bool m_hasPhoto;
  QPointer<DocumentArchiveStore> m_archive;
  std::optional<UnifiedDocument> m_document;
  QNetworkAccessManager &m_network;
  QSize m_size;
  QImage m_image;
  bool m_isLoading = false;
  bool m_loadFailed = false;
  bool m_started = false;
};
