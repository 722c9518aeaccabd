#pragma once

#include "tools/client/toolsapi.h"
#include "tools/model/werkzeug.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
#include <QMessageBox>
class QMimeData;
class ObjektBildView;
class TelmokarButton;
class ToolsAnmeldung;

// The photo of one tool or case with, for accounts that manage tools, adding, replacing (file
// dialog or drop) and removing it. A change makes the photo cache forget the photo, so every
// view of it loads again.
class FotoVerwaltungView : public QWidget {
  Q_OBJECT

public:
  // The file chosen in the open dialog, or none.
  using DateiWahl = std::function<std::optional<QString>(QWidget *parent)>;

  FotoVerwaltungView(BildArt art, qint64 objektID, ToolsAnmeldung &anmeldung,
                     QWidget *parent = nullptr, DateiWahl dateiWahl = {});

  const std::optional<bool> &fotoVorhanden() const { return m_fotoVorhanden; }
  bool arbeitet() const { return m_arbeitet; }
  // A picked photo is being checked before it goes.
  bool vorbereitet() const { return m_vorbereitet; }
  bool zielAktiv() const { return m_zielAktiv; }
  const std::optional<QString> &fehler() const { return m_fehler; }
  const std::optional<QString> &erfolg() const { return m_erfolg; }
  ObjektBildView *bildView() const { return m_bild; }
  TelmokarButton *waehlenKnopf() const { return m_waehlen; }
  TelmokarButton *entfernenKnopf() const { return m_entfernen; }
  QMessageBox *meldung() const { return m_meldung; }
  bool darfBearbeiten() const;

  void dateiWaehlen();
  QCoro::Task<> dateiHochladen(QString pfad);
  QCoro::Task<> bytesHochladen(QByteArray daten);
  QCoro::Task<> entfernen();
  void entfernenFragen();
  // Takes the first dropped item; false when the drop is refused.
  bool ablegen(const QMimeData *daten);

Q_SIGNALS:
  void geaendert();

protected:
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragLeaveEvent(QDragLeaveEvent *event) override;
  void dropEvent(QDropEvent *event) override;

private:
  using Aktion = std::function<QCoro::Task<ToolsAPI::Ergebnis<void>>(const ToolsAPI &)>;
  QCoro::Task<> aendern(QString erfolgsText, Aktion aktion);
  void setFehler(std::optional<QString> fehler);
  void setZielAktiv(bool aktiv);
  void anzeigen();

  BildArt m_art;
  qint64 m_objektID;
  ToolsAnmeldung &m_anmeldung;
  DateiWahl m_dateiWahl;
  std::optional<bool> m_fotoVorhanden;
  bool m_arbeitet = false;
  bool m_vorbereitet = false;
  bool m_zielAktiv = false;
  std::optional<QString> m_fehler;
  std::optional<QString> m_erfolg;

  ObjektBildView *m_bild;
  QWidget *m_zielUeberlagerung;
  QWidget *m_arbeitetUeberlagerung;
  QWidget *m_bearbeiten;
  TelmokarButton *m_waehlen;
  TelmokarButton *m_entfernen;
  QWidget *m_erfolgZeile;
  QLabel *m_erfolgText;
  QPointer<QMessageBox> m_meldung;
};

// The open dialog for one JPEG or PNG photo.
std::optional<QString> fotoDateiWaehlen(QWidget *parent);
