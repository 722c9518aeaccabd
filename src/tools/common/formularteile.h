#pragma once

#include "designkit/buttons.h"
#include "designkit/fieldmessage.h"
#include "tools/model/feldmeldung.h"

#include <QLabel>
#include <QMap>
#include <QMargins>
#include <QSize>
#include <QStringList>
#include <optional>

class CompactDateField;
class FieldMessage;
class QAbstractSpinBox;
class QFormLayout;
class QFrame;
class QDialog;
class QHBoxLayout;
class QPlainTextEdit;

// Pieces the Tools forms and dialogs share.
namespace formularteile {

// Sets a form sheet up: its object name, title (also its accessible name), window-modal, deleted
// on close, its sizes, and its first field focused when it opens.
void blattEinrichten(QDialog *sheet, const QString &name, const QString &titel, QSize minimum,
                     QSize groesse);

// The bold heading of a form section.
QLabel *abschnittTitel(const QString &text);
// A wrapped note in the caption font under a form's fields.
QLabel *fussnote(const QString &text);
// The thin line of a sheet between its header, its body and its buttons.
QFrame *blattTrennlinie();
// A field's red caption under it, hidden until it has a text.
QLabel *feldFehlerLabel();

// A value shown in a form where it cannot be changed, read as "<feld>: <wert>"; a long one wraps.
QLabel *festerWert(const QString &feld, const QString &wert);

// Names a spin or date box and the text field inside it, which is what the keyboard reaches.
void feldBenennen(QAbstractSpinBox *feld, const QString &name);
// A date field "dd.MM.yyyy" with a calendar, named `name`; it keeps the text as typed and
// refuses a day that does not exist beside itself.
CompactDateField *datumsEingabe(const QString &name);
// Why date fields hold a save back: the first shown field that refuses its text, as
// "<name>: <message>"; empty when none does. A hidden field holds nothing back.
QString datumsGrund(const QList<CompactDateField *> &felder);
// A multi-line text field showing `minZeilen` to `maxZeilen` lines; Tab moves on to the next field.
QPlainTextEdit *mehrzeilenFeld(const QString &name, int minZeilen, int maxZeilen);

// The error text under a form's fields: red, one message a line, hidden while there is none.
class FormularFehler : public QLabel {
  Q_OBJECT

public:
  explicit FormularFehler(QWidget *parent = nullptr);
  void setFehler(const QStringList &fehler);
  QStringList fehler() const { return m_fehler; }

private:
  QStringList m_fehler;
};

// Shows a button at work: a small progress indicator in place of its title while `arbeitet`.
// The button is disabled while there is a reason why, which it says as its tooltip and
// description.
void knopfZeigen(QPushButton *knopf, ActivitySpinner *spinner, const QString &titel, bool arbeitet,
                 const QString &warum);

// A form's default button: it shows a small progress indicator in place of its title while the
// form saves, and is disabled then, saying why.
class SpeichernKnopf : public TelmokarButton {
  Q_OBJECT

public:
  SpeichernKnopf(const QString &titel, DesignAction aktion, QWidget *parent = nullptr);
  // Outside a save the button is disabled while there is a `grund`, which it says.
  void setSpeichert(bool speichert, const QString &grund = {});

private:
  QString m_titel;
  ActivitySpinner *m_spinner;
};

// A sheet's "Abbrechen": a secondary button, never the default, that cancels `sheet` while it is
// there.
TelmokarButton *blattAbbrechenKnopf(QDialog *sheet, QWidget *parent = nullptr);

// The bar under a form: "Abbrechen", which cancels the sheet, beside the save button, both at the
// trailing edge.
struct FormularLeiste {
  QHBoxLayout *layout;
  TelmokarButton *abbrechen;
  SpeichernKnopf *speichern;
};
FormularLeiste formularLeiste(QDialog *sheet, const QString &speichernTitel, DesignAction speichern,
                              const QMargins &rand, int abstand = -1);

// The same bar of plain buttons: "Abbrechen" beside the default button titled `titel`, with its
// progress indicator for knopfZeigen. The caller connects the default button.
struct KnopfLeiste {
  QHBoxLayout *layout;
  QPushButton *knopf;
  ActivitySpinner *spinner;
};
KnopfLeiste knopfLeiste(QDialog *sheet, const QString &titel);

// The error row of a dialog: a red symbol before a wrapped red text, hidden until it is shown.
// `text` receives the label the text goes into.
QWidget *fehlerZeile(QLabel **text);
// Shows the error in the row (its text also as the label's accessible name), or hides the row.
void fehlerZeigen(QWidget *zeile, QLabel *text, const std::optional<QString> &fehler);

// Why a form's button is off, said beside the fields: each field's refused text in red, and the
// first required field that is still empty in the secondary colour (one at a time, so a new
// form does not open under a column of requests).
struct FeldGrund {
  FieldMessage *meldung;
  std::optional<QString> fehler; // what was typed is refused
  std::optional<QString> fehlt;  // the field is required and still empty
};
void feldGruendeZeigen(const QList<FeldGrund> &gruende);

// The line under `feld`, the last row of `felder`, that says why its input is refused; hidden
// while there is nothing to say.
FieldMessage *meldungsZeile(QFormLayout *felder, QWidget *feld);

// Shows the messages of an input check each under its field, those of one field one after the
// other, and clears the lines of fields without one. Answers the messages about a field that
// has no line of its own, for the form's foot.
template <typename Feld>
QStringList feldMeldungenZeigen(const QMap<Feld, FieldMessage *> &zeilen,
                                const QList<FeldMeldung<Feld>> &meldungen) {
  QMap<Feld, QStringList> jeFeld;
  QStringList uebrige;
  for (const FeldMeldung<Feld> &meldung : meldungen) {
    if (zeilen.contains(meldung.feld))
      jeFeld[meldung.feld] << meldung.text;
    else
      uebrige << meldung.text;
  }
  for (auto it = zeilen.cbegin(); it != zeilen.cend(); ++it)
    it.value()->setMessage(jeFeld.contains(it.key())
                               ? std::optional<QString>(jeFeld.value(it.key()).join(u' '))
                               : std::nullopt);
  return uebrige;
}

} // namespace formularteile
