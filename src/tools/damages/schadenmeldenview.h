#pragma once

#include "tools/client/toolsapi.h"
#include "tools/common/formularblatt.h"
#include "tools/model/schaden.h"
#include "tools/model/werkzeug.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <functional>
#include <optional>

class CompactDateField;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class LadeFehlerZeile;
class ToolsAnmeldung;

// The sheet that reports a new damage with up to six photos, or corrects a reported one.
class SchadenMeldenView : public FormularBlatt {
  Q_OBJECT

public:
  using Speichern = std::function<QCoro::Task<ToolsAPI::Ergebnis<Schaden>>(SchadenEingabe)>;
  // Picks image files; the default opens a file dialog in the pictures folder.
  using Auswaehlen = std::function<QStringList(QWidget *parent)>;

  struct Optionen {
    std::optional<Werkzeug> werkzeug;
    std::optional<Schaden> vorhanden;
    Speichern speichern;
    std::function<void(const Schaden &)> onFertig;
  };

  static constexpr int kHoechstFotos = 6;

  SchadenMeldenView(ToolsAnmeldung &anmeldung, Optionen optionen, QWidget *parent = nullptr);

  bool istNeu() const { return !m_optionen.vorhanden; }
  const SchadenEingabe &eingabe() const { return m_eingabe; }
  const QStringList &auswahl() const { return m_auswahl; }
  // The damage this form already reported, after some of its photos failed.
  const std::optional<Schaden> &gemeldet() const { return m_gemeldet; }

  QComboBox *werkzeugAuswahl() const { return m_werkzeugWahl; }
  QComboBox *mitarbeiterAuswahl() const { return m_mitarbeiterWahl; }
  QLineEdit *titelFeld() const { return m_titel; }
  QPlainTextEdit *beschreibungFeld() const { return m_beschreibung; }
  QComboBox *schwereAuswahl() const { return m_schwere; }
  CompactDateField *datumFeld() const { return m_datum; }
  QPushButton *fotoKnopf() const { return m_fotoKnopf; }
  QLabel *fotoHinweis() const { return m_fotoHinweis; }
  // The input check's message shown under a field; empty while there is none.
  QString feldMeldung(SchadenEingabe::Feld feld) const;

  void setAuswaehlen(Auswaehlen auswaehlen) { m_auswaehlen = std::move(auswaehlen); }
  // Takes a pick of image files, each read and prepared at once, one after the other, while the
  // sheet says so: the readable ones replace the earlier pick, and each refused file is named
  // with its reason. More than six, or none readable, leave the earlier pick. A pick while one
  // is being prepared is ignored.
  QCoro::Task<> setAuswahl(QStringList pfade);
  bool bereitetVor() const { return m_bereitetVor; }
  QWidget *vorbereitung() const { return m_vorbereitung; }
  void fotosWaehlen();
  // Loads the tool and staff choices; a list that fails says why beside its picker, with a
  // retry.
  QCoro::Task<> laden();
  // One list alone, as its retry loads it; `geladen` follows unless `melden` is false.
  QCoro::Task<> werkzeugeLaden(bool melden = true);
  QCoro::Task<> mitarbeiterLaden(bool melden = true);
  LadeFehlerZeile *werkzeugFehler() const { return m_werkzeugFehler; }
  LadeFehlerZeile *mitarbeiterFehler() const { return m_mitarbeiterFehler; }
  QCoro::Task<> speichern();

Q_SIGNALS:
  void geladen();
  void gespeichert();
  // A pick of photos was prepared and taken as far as it was readable.
  void auswahlUebernommen();

protected:
  void showEvent(QShowEvent *event) override;
  void reject() override;

private:
  void eingabeLesen();
  void eingabeGeaendert();
  void setFehler(const QStringList &fehler) override;
  void setSpeichert(bool speichert) override;
  void mitarbeiterZeigen(const QList<Mitarbeiter> &mitarbeiter);
  void fotoKnopfAktualisieren();
  void setBereitetVor(bool bereitetVor, qsizetype anzahl);

  Optionen m_optionen;
  SchadenEingabe m_eingabe;
  QStringList m_auswahl;
  // The picked photos as they are sent: JPEGs without metadata.
  QList<QByteArray> m_fotos;
  bool m_bereitetVor = false;
  // The messages shown are those of the input check: they follow every change.
  bool m_pruefungGezeigt = false;
  bool m_geladen = false;
  std::optional<Schaden> m_gemeldet;
  Auswaehlen m_auswaehlen;

  QComboBox *m_werkzeugWahl = nullptr;
  QComboBox *m_mitarbeiterWahl = nullptr;
  QWidget *m_mitarbeiterZeile = nullptr;
  LadeFehlerZeile *m_werkzeugFehler = nullptr;
  LadeFehlerZeile *m_mitarbeiterFehler = nullptr;
  QLineEdit *m_titel;
  QPlainTextEdit *m_beschreibung;
  QComboBox *m_schwere;
  CompactDateField *m_datum;
  QPushButton *m_fotoKnopf = nullptr;
  QLabel *m_fotoHinweis = nullptr;
  QWidget *m_vorbereitung = nullptr;
  QLabel *m_vorbereitungText = nullptr;
  QMap<SchadenEingabe::Feld, FieldMessage *> m_feldMeldungen;
};
