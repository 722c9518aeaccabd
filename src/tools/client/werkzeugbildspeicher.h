#pragma once

#include "tools/client/cachefilewriter.h"
#include "tools/client/toolsapi.h"
#include "tools/model/werkzeug.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// The cache of tool and case photos: memory first, then a file per photo in a folder of its
// own, then one download per photo at a time. Entries are fresh for `gueltigkeitSekunden`. The
// files are written beside the window's thread: a file may appear a moment after its load.
// One running photo download; every load of its key waits for `fertig`. Its replies are its
// children, so deleting it cancels the download.
class BildDownload : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;
  std::optional<ToolsAPI::Ergebnis<ToolsAPI::Datei>> ergebnis;

  void beenden(ToolsAPI::Ergebnis<ToolsAPI::Datei> wert) {
    if (ergebnis) return;
    ergebnis = std::move(wert);
    Q_EMIT fertig();
  }

Q_SIGNALS:
  void fertig();
};

class WerkzeugBildSpeicher : public QObject {
  Q_OBJECT

public:
  using Uhr = std::function<QDateTime()>;
  // The photo bytes as the service sent them, or none: the object has no photo.
  using Ergebnis = ToolsAPI::Ergebnis<ToolsAPI::Datei>;

  static constexpr int kMaxImSpeicher = 200;
  // The photo bytes that the memory holds at most; the entries of the photos beyond keep only
  // their time, and their bytes are read from their files when they are served.
  static constexpr qint64 kMaxBytesImSpeicher = 48LL * 1024 * 1024;

  // `ordner` empty: "TELMOKARTools-Werkzeugbilder" in the private temporary folder.
  explicit WerkzeugBildSpeicher(QString ordner = {}, int gueltigkeitSekunden = 600,
                                QObject *parent = nullptr);
  ~WerkzeugBildSpeicher() override;

  static WerkzeugBildSpeicher &shared();

  const QString &ordner() const { return m_ordner; }
  int gueltigkeitSekunden() const { return m_gueltigkeitSekunden; }
  // Tests step the clock past the validity without waiting.
  void setUhr(Uhr uhr) { m_uhr = std::move(uhr); }

  // The 64 hex digits naming one object's photo of one account on one server.
  static QString schluessel(const std::optional<QUrl> &basis, qint64 kontoID, BildArt art,
                            qint64 objektID);

  // The photo from memory, from its file or downloaded with `api`; a download runs to its end
  // even when the caller goes away, and fills the cache.
  QCoro::Task<Ergebnis> laden(BildArt art, qint64 objektID, qint64 kontoID, ToolsAPI api);
  // After an upload or removal: drops the kept photo, cancels its download, raises its version.
  void vergessen(BildArt art, qint64 objektID, qint64 kontoID, const ToolsAPI &api);
  // Cancels running downloads, forgets every kept photo and removes the folder.
  void allesLeeren();

  // The version of a key; 0 until it was first forgotten.
  quint64 stand(const QString &schluessel) const { return m_staende.value(schluessel, 0); }
  int imSpeicher() const { return int(m_speicher.size()); }
  qint64 bytesImSpeicher() const { return m_bytesImSpeicher; }
  QString dateiPfad(const QString &schluessel) const;
  // Returns once the files of the loads so far are written (tests).
  void dateienAbwarten() { m_dateien.waitForWrites(); }

Q_SIGNALS:
  void standGeaendert(const QString &schluessel);
  void geleert();

private:
  struct Eintrag {
    std::optional<QByteArray> daten;
    QDateTime zeit;
    // The object has a photo whose bytes are in its file, not here.
    bool inDatei = false;
  };

  QDateTime jetzt() const { return m_uhr ? m_uhr() : QDateTime::currentDateTimeUtc(); }
  void merken(const QString &schluessel, std::optional<QByteArray> daten);
  void entfernen(QHash<QString, Eintrag>::iterator eintrag);
  std::optional<QByteArray> ausDatei(const QString &schluessel) const;
  void dateiSchreiben(const QString &schluessel, const QByteArray &daten);
  void dateiEntfernen(const QString &schluessel);
  void abbrechen(const QString &schluessel);
  QCoro::Task<> herunterladen(QString schluessel, QPointer<BildDownload> lauf, ToolsAPI api,
                              BildArt art, qint64 objektID);

  QString m_ordner;
  int m_gueltigkeitSekunden;
  Uhr m_uhr;
  QHash<QString, Eintrag> m_speicher;
  qint64 m_bytesImSpeicher = 0;
  QHash<QString, QPointer<BildDownload>> m_laufend;
  QHash<QString, quint64> m_staende;
  CacheFileWriter m_dateien;
};
