#pragma once

#include "tools/common/seitenmeldung.h"
#include "tools/common/toolsumgebung.h"
#include "tools/model/kontodaten.h"
#include "tools/shell/kontoloeschenmac.h"

#include <QCoro/QCoroTask>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class DesignText;
class ToolsAnmeldung;

// The Tools settings: the account's data, the password link, sign-out, the self-service
// switch, help and version, and the account deletion. It owns no data: profile and setting
// come from the service each time the page appears, role and rights from the session.
class EinstellungenMac : public QWidget {
  Q_OBJECT

public:
  using Meldung = MeldungsInhalt;

  EinstellungenMac(ToolsAnmeldung &anmeldung, ToolsUmgebung umgebung, QWidget *parent = nullptr);

  // "Version …" without the word: "<short> (<build>)", "–" for what is missing.
  static QString versionsText(const std::optional<QString> &kurz,
                              const std::optional<QString> &build);
  // The mail link of "Support kontaktieren".
  static QUrl supportLink(const QString &adresse);

  const std::optional<ToolsProfil> &profil() const { return m_profil; }
  const std::optional<bool> &selbstentnahme() const { return m_selbstentnahme; }
  const std::optional<Meldung> &meldung() const { return m_meldung; }
  QMessageBox *meldungsFenster() const { return m_meldungsFenster; }
  QMessageBox *abmeldenFrage() const { return m_abmeldenFrage; }
  KontoLoeschenMac *loeschenDialog() const { return m_loeschen; }
  // The value shown in a row of the card "Konto" ("Name", "E-Mail", "Firma", …).
  QString kontoWert(const QString &zeile) const;

  void laden();
  void passwortLinkSenden();
  void selbstentnahmeSpeichern(bool wert);
  void abmeldenFragen();
  void kontoLoeschenOeffnen();

Q_SIGNALS:
  // After a load or a save has been applied.
  void aktualisiert();

protected:
  void showEvent(QShowEvent *event) override;

private:
  QCoro::Task<> ladenAusfuehren();
  QCoro::Task<> passwortLinkAusfuehren(QString email);
  QCoro::Task<> speichernAusfuehren(bool wert);
  void meldungZeigen(Meldung meldung);
  void zeigen();
  static DesignText *fehlerZeile(const QString &name);
  static void fehlerZeigen(DesignText *zeile, const std::optional<QString> &fehler,
                           const QString &einleitung);

  QPointer<ToolsAnmeldung> m_anmeldung;
  ToolsUmgebung m_umgebung;
  std::optional<ToolsProfil> m_profil;
  std::optional<bool> m_selbstentnahme;
  // Why the last load of the profile or of the setting failed; none after a good answer.
  std::optional<QString> m_profilFehler;
  std::optional<QString> m_einstellungenLadeFehler;
  std::optional<Meldung> m_meldung;
  QHash<QString, QLabel *> m_werte;
  QCheckBox *m_schalter = nullptr;
  DesignText *m_schalterHinweis = nullptr;
  DesignText *m_schalterUnbekannt = nullptr;
  DesignText *m_kontoFehler = nullptr;
  DesignText *m_einstellungenFehler = nullptr;
  QPointer<QMessageBox> m_meldungsFenster;
  QPointer<QMessageBox> m_abmeldenFrage;
  QPointer<KontoLoeschenMac> m_loeschen;
};
