#pragma once

#include <QAbstractButton>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QBoxLayout;
class QDialog;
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
QLabel *abschnittTitel(const QString &text);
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

// Ends the tools session after a request found the sign-in expired.
void anmeldungAbgelaufen(ToolsAnmeldung &anmeldung);

// Signed in with an account that may manage tools.
bool darfVerwalten(const ToolsAnmeldung &anmeldung);

// "<n>/500" of a text as typed.
QString zaehlerText(const QString &text);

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
