#pragma once

#include "dovid/documents/unifieddocument.h"
#include "platform/authenticatedfiles.h"
#include "platform/imaging/picturereader.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <optional>

class QNetworkAccessManager;

// Where a picture of the page comes from, and the key it is kept under.
struct DamagePhotoSource {
  QString key;
  platform::FileKind kind = platform::FileKind::damagePhoto;
  QString path;

  // A report's photo: GET /api/damages/<id>/photo.
  static DamagePhotoSource ofReport(qint64 damageID);
  // An archived document's file from its download endpoint.
  static DamagePhotoSource ofArchive(const UnifiedDocument &document);
};

// The pictures of the damages page by key: a report's photo or an archived document's file.
// The page draws its cards anew whenever a store changes; the pictures stay here across those
// redraws, so drawing never starts a download or a reading. A picture loads when a view first
// asks for it and again only after the page's refresh; the picture reader reads it at the
// largest size the page draws it.
class DamagePhotoLibrary : public QObject {
  Q_OBJECT

public:
  struct Entry {
    QImage image;
    bool isLoading = false;   // downloading or being read
    bool isPreparing = false; // downloaded, being read
    bool loadFailed = false;
    // Why the reader gave no picture for the bytes that came, for the views' tooltips; the views
    // show such a picture as a failed load.
    QString failureReason;
  };

  explicit DamagePhotoLibrary(QNetworkAccessManager &network, QObject *parent = nullptr);

  // The picture of `key`, when one was asked for.
  const Entry *entry(const QString &key) const;
  // Loads the picture of the source unless it was asked for before.
  void request(const DamagePhotoSource &source);
  // Forgets every picture, also in the loader's cache: what is shown next is fetched anew.
  void reset();

Q_SIGNALS:
  void entryChanged(const QString &key);
  void cleared();

private:
  QCoro::Task<> load(QString key, platform::FileKind kind, QString path);

  platform::AuthenticatedFileLoader &m_loader;
  QHash<QString, Entry> m_entries;
  QHash<QString, QString> m_paths;
  // Owns the waits for the loader and the readings; replaced on reset, so late answers of the
  // old ones land nowhere.
  QObject *m_loads;
};
