#pragma once

#include "dovid/damages/damagephotolibrary.h"

#include <QPointer>
#include <QWidget>

// The picture of a damage: the report list's thumbnail, the large photo of the detail, or the
// preview of an archived damage document. The view asks the page's picture library for its
// picture when it is first shown and draws what the library holds, with a placeholder
// meanwhile; it sends nothing itself, so a page drawn anew fetches nothing anew.
class DamagePhotoView : public QWidget {
  Q_OBJECT

public:
  enum class Kind { thumbnail, large, archiveThumbnail };

  // `hasPhoto` false: the report has no photo, nothing is asked for.
  DamagePhotoView(Kind kind, DamagePhotoLibrary &library, DamagePhotoSource source,
                  bool hasPhoto = true, QWidget *parent = nullptr);

  bool hasImage() const;
  bool isLoading() const;
  // The picture came and the reader is preparing it (also counted as loading).
  bool isPreparing() const;
  bool loadFailed() const;
  // The placeholder's text as drawn now ("Kein Schadenfoto", "Foto konnte nicht geladen
  // werden", "Foto wird vorbereitet …" under the progress of the large view, ...); empty while
  // a picture or the bare progress shows.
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
  void ask();
  // Why the reader gave no picture for the photo that came, in the tooltip and description.
  void showFailureReason();
  const DamagePhotoLibrary::Entry *entry() const;
  QString placeholderSymbol() const;

  Kind m_kind;
  QPointer<DamagePhotoLibrary> m_library;
  DamagePhotoSource m_source;
  bool m_hasPhoto;
  QSize m_size;
};
