#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>

// The tool photo cache: photos kept in memory and in a folder of its own.
class WerkzeugBildSpeicher : public QObject {
  Q_OBJECT

public:
  // `ordner` empty: "TELMOKARTools-Werkzeugbilder" in the private temporary folder.
  explicit WerkzeugBildSpeicher(QString ordner = {}, int gueltigkeitSekunden = 600,
                                QObject *parent = nullptr);

  static WerkzeugBildSpeicher &shared();

  const QString &ordner() const { return m_ordner; }
  int gueltigkeitSekunden() const { return m_gueltigkeitSekunden; }

  // Cancels running downloads, forgets every kept photo and removes the folder.
  void allesLeeren();

Q_SIGNALS:
  void geleert();

private:
  QString m_ordner;
  int m_gueltigkeitSekunden;
  QHash<QString, QImage> m_bilder;
};
