#pragma once

#include "tools/client/toolsapifehler.h"
#include "tools/model/koffer.h"
#include "tools/model/rueckgabe.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

class QVBoxLayout;
class ToolsAnmeldung;

// The saved stock checks of a case: progress while unknown, a note when there are none, else
// one row per check; an incomplete check opens to list its missing parts.
class KontrollProtokolleMac : public QWidget {
  Q_OBJECT

public:
  explicit KontrollProtokolleMac(std::optional<QList<Bestandskontrolle>> kontrollen,
                                 QWidget *parent = nullptr);

  static bool vollstaendig(const Bestandskontrolle &kontrolle);
  // "Vollständig (5 von 5)" or "2 von 5 fehlend, davon 1 erforderlich".
  static QString ersteZeile(const Bestandskontrolle &kontrolle);
  // The time, who checked, and the note, those present, joined by " · ".
  static QString zweiteZeile(const Bestandskontrolle &kontrolle);
  // A missing part: its name, " · erforderlich" when required.
  static QString teilZeile(const Bestandskontrolle::Teil &teil);
  // Who has it and its note, those present; none without either.
  static std::optional<QString> teilUnterzeile(const Bestandskontrolle::Teil &teil);

  static inline const QString kLeer = QStringLiteral(
      "Für diesen Koffer wurde noch keine Bestandskontrolle gespeichert. Kontrollen werden mit "
      "der Smartphone-App im Tab „Kontrolle“ durchgeführt.");
};

// The read-only page of one case: its data with photo, its photo management, its tools (a row
// opens the tool's card) and its stock checks. It loads by itself when first shown.
class KofferDetailView : public QWidget {
  Q_OBJECT

public:
  KofferDetailView(qint64 kofferID, std::optional<QString> vorschauName, ToolsAnmeldung &anmeldung,
                   QWidget *parent = nullptr);

  qint64 kofferID() const { return m_kofferID; }
  const std::optional<KofferDetail> &detail() const { return m_detail; }
  const std::optional<ToolsAPIFehler> &fehler() const { return m_fehler; }
  const std::optional<QList<Bestandskontrolle>> &kontrollen() const { return m_kontrollen; }
  QString titel() const;
  std::optional<QString> zusammenfassung() const;

  // "1 Werkzeug", else "<n> Werkzeuge".
  static QString werkzeugAnzahl(qint64 anzahl);

  QCoro::Task<> laden();
  void werkzeugOeffnen(const Werkzeug &werkzeug);

Q_SIGNALS:
  void geladen();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void rahmenBauen();
  void kontrollenBauen();
  QWidget *geladenerInhalt();

  qint64 m_kofferID;
  std::optional<QString> m_vorschauName;
  ToolsAnmeldung &m_anmeldung;
  std::optional<KofferDetail> m_detail;
  std::optional<ToolsAPIFehler> m_fehler;
  std::optional<QList<Bestandskontrolle>> m_kontrollen;
  bool m_gestartet = false;

  QVBoxLayout *m_spalte;
  QWidget *m_rahmen = nullptr;
  QVBoxLayout *m_kontrollPlatz = nullptr;
  QWidget *m_kontrollListe = nullptr;
};
