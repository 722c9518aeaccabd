/*
 * Holds the state of the assignment sheet: the chosen kind, the free tools and cases, and two
 * flags against loading on every showing and saving twice at once. zieleLaden and
 * zuordnungSpeichern are coroutines that report their end by a signal, unless they return early.
 */
#pragma once

#include "tools/common/verwaltungsdialog.h"
#include "tools/model/koffer.h"
#include "tools/model/kontodaten.h"
#include "tools/model/werkzeug.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class TelmokarFilterChip;
class ToolsAnmeldung;

// The sheet that assigns a beacon to one tool or case that has none yet.
class BeaconZuordnenDialog : public VerwaltungsDialog {
  Q_OBJECT

public:
  BeaconZuordnenDialog(ToolsAnmeldung &anmeldung, VerwalteterBeacon beacon,
                       std::function<void()> onGespeichert, QWidget *parent = nullptr);

  QComboBox *zielAuswahl() const { return m_ziel; }
  const QList<Werkzeug> &werkzeuge() const { return m_werkzeuge; }
  const QList<KofferUebersicht> &koffer() const { return m_koffer; }
  void setArt(const QString &art);

  QCoro::Task<> zieleLaden();
  QCoro::Task<> zuordnungSpeichern();

Q_SIGNALS:
  void zieleGeladen();
  void speichernBeendet();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void zielAuswahlFuellen();
  void aktualisieren();

  // Held by reference, so it must outlive the dialog.
  ToolsAnmeldung &m_anmeldung;
  VerwalteterBeacon m_beacon;
  // May be empty. It is also called for a successful save whose dialog is already gone.
  std::function<void()> m_onGespeichert;
  // Either "werkzeug" or "koffer"; it picks the list shown and goes into the request.
  QString m_art = QStringLiteral("werkzeug");
  QList<Werkzeug> m_werkzeuge;
  QList<KofferUebersicht> m_koffer;
  bool m_speichert = false;
  bool m_gezeigt = false;
  QList<TelmokarFilterChip *> m_artChips;
  QComboBox *m_ziel;
  QLabel *m_zielLabel;
};
