#pragma once

#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/common/formularteile.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <functional>
#include <type_traits>

class QFormLayout;
class QVBoxLayout;

// A form sheet of Tools: its title on top, the fields in a form, the messages under them and
// "Abbrechen" beside the save button at the bottom; and what such a sheet does while and after
// it saves.
class FormularBlatt : public QDialog {
  Q_OBJECT

public:
  // How the sheet is framed.
  struct Rahmen {
    QString name;  // its object name
    QString titel; // window title, accessible name and the title on top
    QSize minimum;
    QSize groesse;
    bool linie = true; // a line under the title; without one the fields start a little lower
    // The title on top and in the title bar; without, only screen readers hear it.
    bool titelZeigen = true;
  };
  // The bar at the bottom.
  struct Leiste {
    QString speichernTitel;
    QMargins rand = QMargins(16, 16, 16, 16);
    int abstand = -1;
  };

  QStringList fehler() const { return m_fehlerText->fehler(); }
  bool speichert() const { return m_speichert; }
  TelmokarButton *speichernKnopf() const { return m_speichernKnopf; }
  TelmokarButton *abbrechenKnopf() const { return m_abbrechenKnopf; }

protected:
  FormularBlatt(ToolsAnmeldung &anmeldung, QWidget *parent);

  // Frames the sheet; the fields go into the form it answers. The bar follows once the fields
  // stand, so that the keyboard reaches the fields first.
  QFormLayout *rahmenBauen(const Rahmen &rahmen);
  void leisteBauen(const Leiste &leiste, DesignAction speichern);

  // The messages under the fields: the input check's, or why a save failed.
  virtual void setFehler(const QStringList &fehler);
  virtual void setSpeichert(bool speichert);
  // Date fields whose refused text holds the save back while they are shown; the button says
  // why. `speichernPruefen` looks again, also after a field was shown or hidden.
  void datumsFelderBeachten(const QList<CompactDateField *> &felder);
  void speichernPruefen();
  // Something the save must wait for, named on the button while it lasts; empty: nothing.
  void setWartet(const QString &grund);
  // Shows the input check's messages; answers whether there are none and the input may go.
  bool eingabePruefen(const QStringList &meldungen);
  // The same with each message beside its field's line in `zeilen`; the others stand under the
  // fields.
  template <typename Feld>
  bool eingabePruefen(const QMap<Feld, FieldMessage *> &zeilen,
                      const QList<FeldMeldung<Feld>> &meldungen) {
    FormularBlatt::setFehler(formularteile::feldMeldungenZeigen(zeilen, meldungen));
    // A refused date says so beside its field; nothing goes out until it is corrected.
    return meldungen.isEmpty() && formularteile::datumsGrund(m_datumsFelder).isEmpty();
  }

  // Waits for the answer to a save. On success `fertig` runs with the saved record, also when
  // the sheet went away meanwhile: the record exists then, and the page behind should show it.
  // On failure the message is read (an expired sign-in ends the session, sheet or not) and
  // shown while the sheet is there. Answers whether the save succeeded; settling the sheet is
  // the caller's, once it has made sure the sheet is still there.
  template <typename T>
  QCoro::Task<bool> antwortAbwarten(QCoro::Task<ToolsAPI::Ergebnis<T>> aufgabe,
                                    std::type_identity_t<std::function<void(const T &)>> fertig);
  // The save of a form that one request records: the sheet saves until the answer is there
  // (see antwortAbwarten), then, if it is still there, stops saving, runs `beendet` (its signal
  // that the save ended) and closes after a success.
  template <typename T>
  QCoro::Task<> speichernUndSchliessen(QCoro::Task<ToolsAPI::Ergebnis<T>> aufgabe,
                                       std::function<void()> fertig, std::function<void()> beendet);

  ToolsAnmeldung &m_anmeldung;

private:
  QVBoxLayout *m_spalte = nullptr;
  bool m_speichert = false;
  QList<CompactDateField *> m_datumsFelder;
  QString m_wartet;
  formularteile::FormularFehler *m_fehlerText = nullptr;
  TelmokarButton *m_abbrechenKnopf = nullptr;
  formularteile::SpeichernKnopf *m_speichernKnopf = nullptr;

  QString speichernGrund() const;
};

template <typename T>
QCoro::Task<bool>
FormularBlatt::antwortAbwarten(QCoro::Task<ToolsAPI::Ergebnis<T>> aufgabe,
                               std::type_identity_t<std::function<void(const T &)>> fertig) {
  QPointer<FormularBlatt> self(this);
  ToolsAnmeldung &anmeldung = m_anmeldung;
  const auto ergebnis = co_await std::move(aufgabe);
  if (ergebnis) {
    if (fertig) fertig(*ergebnis);
    co_return true;
  }
  const std::optional<QString> text = anmeldung.fehlerText(ergebnis.error());
  if (self && text) setFehler({*text});
  co_return false;
}

template <typename T>
QCoro::Task<> FormularBlatt::speichernUndSchliessen(QCoro::Task<ToolsAPI::Ergebnis<T>> aufgabe,
                                                    std::function<void()> fertig,
                                                    std::function<void()> beendet) {
  setSpeichert(true);
  QPointer<FormularBlatt> self(this);
  auto warten = antwortAbwarten(std::move(aufgabe), [fertig](const T &) {
    if (fertig) fertig();
  });
  const bool gelungen = co_await std::move(warten);
  if (!self) co_return;
  setSpeichert(false);
  beendet();
  if (gelungen) accept();
}
