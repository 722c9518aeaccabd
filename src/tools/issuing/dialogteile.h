#pragma once

#include "tools/client/toolsapifehler.h"
#include "tools/common/formularteile.h"
#include "tools/inventory/inventarzugang.h"
#include "tools/model/ausgabe.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>
#include <expected>
#include <functional>
#include <optional>
#include <utility>

class QFormLayout;
class QScrollArea;
class QHBoxLayout;
class QVariant;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class CompactDateField;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;
class TelmokarButton;
class ToolsAnmeldung;
class ActivitySpinner;

// Pieces the issue and return sheets share.
namespace dialogteile {

using formularteile::blattTrennlinie;
using formularteile::feldFehlerLabel;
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

// A row of exclusive segments of which none need be chosen, drawn as the kit's segmented switch.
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

// A date field for a day from today on; an earlier day is refused beside it with `vergangen`.
CompactDateField *datumsFeld(const QString &name, const QString &vergangen);
// A multi-line remark field of 2 to `zeilen` lines.
QPlainTextEdit *bemerkungsFeld(const QString &platzhalter, int zeilen = 4);

// Signed in with an account that may manage tools.
using inventar::darfVerwalten;

// "<n>/500" of a text as typed.
QString zaehlerText(const QString &text);

// The column of a sheet's form, on `inhalt` if given.
QVBoxLayout *angabenSpalte(QWidget *inhalt = nullptr);
// The sheet's scrolling form area "Angaben" around `inhalt`.
QScrollArea *angabenBereich(QWidget *inhalt);

// The picture of a tool and, beside it, its name over `unterzeile`, added to `row`; the texts
// take the room left.
void werkzeugBildUndName(QHBoxLayout *row, qint64 werkzeugID, const QString &name,
                         const QString &unterzeile, ToolsAnmeldung &anmeldung);

// The recipient section of a form: the heading "Empfänger", the notice that stands in place of
// the staff picker, the picker "Mitarbeiter" and the picker's red caption.
struct EmpfaengerAbschnitt {
  QWidget *hinweisZeile = nullptr;
  QLabel *hinweisText = nullptr;
  QComboBox *auswahl = nullptr;
  QLabel *fehler = nullptr;

  // Shows the notice in place of the picker, or the picker when there is none.
  void zeigen(const std::optional<QString> &hinweis) const;
  // Calls `geaendert` on every change of the choice, as long as `kontext` lives.
  void verbinden(QObject *kontext, const std::function<void()> &geaendert) const;
};
EmpfaengerAbschnitt empfaengerAbschnitt(QVBoxLayout *form);

// The due-date section of a form: the heading `titel`, the switch "Rückgabe bis" with the date
// "Fällig am" (today to begin with; an earlier day is refused with `vergangen`) and its red
// caption, and `ohneText` while no date is set.
struct FaelligkeitAbschnitt {
  QCheckBox *schalter = nullptr;
  CompactDateField *datum = nullptr;
  QLabel *fehler = nullptr;
  QLabel *ohne = nullptr;

  // Shows the date field, or `ohneText` without a due date.
  void zeigen(bool mitFaelligkeit) const;
  // Why the due date holds the save back: the switch is on and the field refuses its text.
  QString grund() const;
  // Calls `geaendert` on every change of the switch or the date, as long as `kontext` lives.
  void verbinden(QObject *kontext, const std::function<void()> &geaendert) const;
};
FaelligkeitAbschnitt faelligkeitAbschnitt(QVBoxLayout *form, const QString &titel,
                                          const QString &ohneText, const QString &vergangen);

// The remark section of a form: the heading "Bemerkung" with the character count at its end, the
// remark field and its red caption.
struct BemerkungAbschnitt {
  QLabel *zaehler = nullptr;
  QPlainTextEdit *feld = nullptr;
  QLabel *fehler = nullptr;

  // Shows the count of the remark as typed.
  void zeigen(const QString &notiz) const;
  // Calls `geaendert` on every change of the remark, as long as `kontext` lives.
  void verbinden(QObject *kontext, const std::function<void()> &geaendert) const;
};
BemerkungAbschnitt bemerkungAbschnitt(QVBoxLayout *form, const QString &platzhalter);

// Notes who holds each tool that `ausgaben` has out (the first issue of a tool counts), by the
// tool's id.
void belegteMerken(QMap<qint64, QString> &belegt, const QList<Ausgabe> &ausgaben);
// Fills a picker with its entries (text and id), "Bitte wählen" first, keeping the chosen entry
// where it is still offered.
void auswahlFuellen(QComboBox *auswahl, const QList<std::pair<QString, qint64>> &eintraege);
// Fills the staff picker likewise.
void mitarbeiterFuellen(QComboBox *auswahl, const QList<Mitarbeiter> &mitarbeiter);
// The notice in place of the staff picker after loading the staff: none when there is someone
// to choose.
std::optional<QString>
mitarbeiterHinweis(const std::expected<QList<Mitarbeiter>, ToolsAPIFehler> &ergebnis);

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

} // namespace dialogteile
