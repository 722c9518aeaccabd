#pragma once

#include "platform/loadtickets.h"
#include "tools/model/schaden.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;
class ToolsAnmeldung;
class SchadenFotoKachel;

// One damage in full: its facts, state and severity, its photos with the means to add more,
// and its history. It loads the damage itself and again whenever its host raises the version.
class SchadenDetailView : public QWidget {
  Q_OBJECT

public:
  // Removes one photo on the service and reports its own failures; absent: no removal offered.
  using FotoLoeschen = std::function<QCoro::Task<>(QString foto)>;
  // Picks one image file; the default opens a file dialog.
  using Auswaehlen = std::function<std::optional<QString>(QWidget *parent, bool bilderOrdner)>;

  SchadenDetailView(qint64 schadenID, ToolsAnmeldung &anmeldung, FotoLoeschen fotoLoeschen,
                    std::function<void(const Schaden &)> onGeladen, QWidget *parent = nullptr);

  const std::optional<Schaden> &schaden() const { return m_schaden; }
  const std::optional<QString> &fehler() const { return m_fehler; }
  bool laedtHoch() const { return m_laedtHoch; }
  // A picked photo is being read and re-encoded before it goes.
  bool bereitetVor() const { return m_bereitetVor; }
  int version() const { return m_version; }
  QList<SchadenFotoKachel *> kacheln() const;

  void setVersion(int version);
  void setFotoLoeschen(FotoLoeschen fotoLoeschen);
  void setAuswaehlen(Auswaehlen auswaehlen) { m_auswaehlen = std::move(auswaehlen); }
  QCoro::Task<> laden();
  // Re-encodes and uploads a photo's data; none counts as unreadable.
  QCoro::Task<> hochladen(std::optional<QByteArray> daten);
  // Reads, re-encodes and uploads a picked file; a refused file is an unreadable photo, with the
  // file's name and the reason in the message's tooltip.
  QCoro::Task<> dateiHochladen(QString pfad);
  // The "Foto hinzufügen" (pictures folder) and "Datei …" buttons.
  void fotoWaehlen(bool bilderOrdner);

Q_SIGNALS:
  void geladen();
  void hochgeladen();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void bauen();
  QWidget *schadenKarte(const Schaden &s);
  QWidget *fotoKarte(const Schaden &s);
  QWidget *verlaufKarte(const Schaden &s);
  QCoro::Task<> fotoEntfernen(QString foto);
  QCoro::Task<> jpegHochladen(QByteArray jpeg);
  void setBereitetVor(bool bereitetVor);

  qint64 m_schadenID;
  ToolsAnmeldung &m_anmeldung;
  FotoLoeschen m_fotoLoeschen;
  std::function<void(const Schaden &)> m_onGeladen;
  Auswaehlen m_auswaehlen;
  int m_version = 0;
  bool m_gezeigt = false;
  std::optional<Schaden> m_schaden;
  std::optional<QString> m_fehler;
  // What lies behind an unreadable photo: the file and why, in the message's tooltip.
  QString m_fehlerGrund;
  bool m_laedtHoch = false;
  bool m_bereitetVor = false;
  LoadTickets m_tickets;
  QVBoxLayout *m_layout;
  QPointer<QWidget> m_rahmen;
};
