#pragma once

#include "tools/client/toolsapifehler.h"
#include "tools/common/formularteile.h"
#include "tools/model/ausgabe.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <expected>
#include <functional>
#include <optional>

class QBoxLayout;
class QFormLayout;
class QScrollArea;
class QHBoxLayout;
class QMessageBox;
class QVariant;
class QButtonGroup;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;
class TelmokarButton;
class ToolsAnmeldung;
class ActivitySpinner;

// Pieces the issue and return sheets share.
namespace dialogteile {

QFrame *trennlinie();
// A red caption under a field, hidden until it has a text.
QLabel *hinweisLabel();
// A caption in the secondary colour.
QLabel *nebenText(const QString &text);
// The bold heading of a form section.
using formularteile::abschnittTitel;
// Shows the text, or hides the label for none.
void zeigen(QLabel *label, const std::optional<QString> &text);
// Says why a control cannot be used (tooltip and accessible description); empty: it can.
void grundSetzen(QWidget *control, const QString &grund);

// The red error line above the buttons, with its warning symbol.
class FehlerZeile : public QWidget {
  Q_OBJECT
public:
  explicit FehlerZeile(QWidget *parent = nullptr);
  void setText(const std::optional<QString> &text);
  QString text() const;

private:
  QLabel *m_text;
};

// A label with a symbol in front, wrapping (the staff notices).
QWidget *symbolText(const QString &symbol, const QColor &farbe, const QString &text,
                    QLabel **label = nullptr);

// The sheet's default button: its title, or a small progress indicator while it works.
class ArbeitsKnopf : public QWidget {
  Q_OBJECT
public:
  ArbeitsKnopf(const QString &titel, std::function<void()> aktion, QWidget *parent = nullptr);
  TelmokarButton *knopf() const { return m_knopf; }
  void setArbeitet(bool arbeitet);
  void setTitel(const QString &titel);

private:
  TelmokarButton *m_knopf;
  ActivitySpinner *m_spinner;
};

// A row of exclusive segments of which none need be chosen.
class SegmentAuswahl : public QWidget {
  Q_OBJECT
public:
  SegmentAuswahl(const QString &name, const QStringList &titel, QWidget *parent = nullptr);
  // -1: none.
  int auswahl() const;
  void setAuswahl(int index);
  QAbstractButton *segment(int index) const;

Q_SIGNALS:
  void geaendert(int index);

private:
  QButtonGroup *m_gruppe;
};

// A date field for a day from today on.
QDateEdit *datumsFeld(const QString &name);
// A multi-line remark field of 2 to `zeilen` lines.
QPlainTextEdit *bemerkungsFeld(const QString &platzhalter, int zeilen = 4);

// When `fehler` ended the tools session (the sign-in expired): closes the sheet, if it is still
// open, and says so.
bool abgelaufenSchliessen(const QPointer<QDialog> &sheet, ToolsAnmeldung &anmeldung,
                          const ToolsAPIFehler &fehler);

// Settles a failed save. An expired sign-in closes the sheet (when it is still open) and ends the
// tools session; any other failure goes to `fehlerZeigen` while the sheet is open. `beenden` runs
// first whenever the sheet is still open.
void speichernFehlgeschlagen(const QPointer<QDialog> &sheet, ToolsAnmeldung &anmeldung,
                             const ToolsAPIFehler &fehler, const std::function<void()> &beenden,
                             const std::function<void(const QString &)> &fehlerZeigen);

// Settles a sheet's save once its answer is in. A success reaches `onErfolg` even when the sheet
// closed meanwhile; then `beenden` runs and the sheet closes, if it is still open. A failure is
// settled as above.
template <typename T, typename Erfolg>
void speichernAbschliessen(const QPointer<QDialog> &sheet, ToolsAnmeldung &anmeldung,
                           const std::expected<T, ToolsAPIFehler> &ergebnis, const Erfolg &onErfolg,
                           const std::function<void()> &beenden,
                           const std::function<void(const QString &)> &fehlerZeigen) {
  if (!ergebnis) {
    speichernFehlgeschlagen(sheet, anmeldung, ergebnis.error(), beenden, fehlerZeigen);
    return;
  }
  if (onErfolg) onErfolg(*ergebnis);
  if (!sheet) return;
  beenden();
  sheet->accept();
}

// Signed in with an account that may manage tools.
bool darfVerwalten(const ToolsAnmeldung &anmeldung);

// "<n>/500" of a text as typed.
QString zaehlerText(const QString &text);
// The heading "Bemerkung" with the character count at its end, added to `form`; returns the count.
QLabel *bemerkungsKopf(QVBoxLayout *form);
// Shows the count of the remark as typed.
void zaehlerZeigen(QLabel *zaehler, const QString &notiz);

// The sheet's scrolling form area "Angaben" around `inhalt`.
QScrollArea *angabenBereich(QWidget *inhalt);

// Fills the staff picker, "Bitte wählen" first, keeping the chosen person where still offered.
void mitarbeiterFuellen(QComboBox *auswahl, const QList<Mitarbeiter> &mitarbeiter);
// The notice in place of the staff picker after loading the staff: none when there is someone
// to choose.
std::optional<QString>
mitarbeiterHinweis(const std::expected<QList<Mitarbeiter>, ToolsAPIFehler> &ergebnis);
// Shows the notice row (from `symbolText`) with its text, or hides it for none.
void hinweisZeileZeigen(QWidget *zeile, QLabel *text, const std::optional<QString> &hinweis);

// The facts of an issue being taken back: the person, when it was issued, the due date where
// there is one, and that the return is dated now. `sheet` gives the font of the last value.
QFormLayout *rueckgabeDaten(QWidget *sheet, const QString &person, const QString &ausgegebenAm,
                            const std::optional<QString> &faelligAm);

// A spinner over a centred line, shown while the sheet's choices load.
QWidget *ladeAnzeige(const QString &text, int hoehe);
// The id behind a picker's current entry; none for the "choose" entry.
std::optional<qint64> gewaehlt(const QComboBox *auswahl);
// Selects the entry with that id, or the first one when there is none.
void waehlen(QComboBox *auswahl, const QVariant &wert);

// The sheet's bottom row: "Abbrechen", which closes `dialog`, and its default button.
QHBoxLayout *knopfLeiste(QDialog *dialog, ArbeitsKnopf *knopf);

// The question before a sheet saves: window-modal over the sheet and on the heap, as the sheet
// may close while it is open. `onJa` runs when the user confirms with `jaText`.
QMessageBox *bestaetigungsFrage(QWidget *sheet, const QString &titel, const QString &text,
                                const QString &jaText, std::function<void()> onJa);

} // namespace dialogteile
