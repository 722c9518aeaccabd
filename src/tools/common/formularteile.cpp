/*
 * Supplies the building blocks of the form sheets: window setup, labels, inputs, button bars and
 * the display of errors. Most functions create a widget and leave its placing to the caller, which
 * puts it into a layout. Errors follow one pattern: the line starts hidden and appears when there
 * is something to say. For the save buttons a single text decides: a reason disables the button
 * and explains why, an empty one enables it.
 */
#include "tools/common/formularteile.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/compactdatefield.h"
#include "designkit/fieldmessage.h"
#include "designkit/firstfieldfocus.h"
#include "designkit/palettecolor.h"
#include "designkit/symbols.h"

#include <QAbstractSpinBox>
#include <QDialog>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

namespace formularteile {

void blattEinrichten(QDialog *sheet, const QString &name, const QString &titel, QSize minimum,
                     QSize groesse) {
  sheet->setObjectName(name);
  sheet->setWindowTitle(titel);
  sheet->setAccessibleName(titel);
  sheet->setWindowModality(Qt::WindowModal);
  // The sheet deletes itself when it closes, so code that runs on after a save must check with a
  // QPointer whether it still exists.
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setMinimumSize(minimum);
  sheet->resize(groesse);
  focusFirstFieldWhenShown(sheet);
}

QLabel *abschnittTitel(const QString &text) {
  auto *label = new QLabel(text);
  label->setFont(AppTheme::textStyle(TextStyle::headline));
  label->setTextFormat(Qt::PlainText);
  return label;
}

QLabel *fussnote(const QString &text) {
  auto *label = new QLabel(text);
  label->setWordWrap(true);
  label->setFont(AppTheme::textStyle(TextStyle::caption));
  label->setAccessibleName(text);
  return label;
}

QFrame *blattTrennlinie() {
  auto *linie = new QFrame;
  linie->setFrameShape(QFrame::HLine);
  linie->setFrameShadow(QFrame::Plain);
  linie->setFixedHeight(1);
  return linie;
}

QLabel *feldFehlerLabel() {
  auto *label = new QLabel;
  label->setFont(AppTheme::textStyle(TextStyle::caption));
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  QPalette rot = label->palette();
  rot.setColor(QPalette::WindowText, AppTheme::Colors::red().color());
  rot.setColor(QPalette::Text, AppTheme::Colors::red().color());
  label->setPalette(rot);
  // Hidden until there is an error, so that it takes no room in the layout.
  label->hide();
  return label;
}

QLabel *festerWert(const QString &feld, const QString &wert) {
  auto *label = new QLabel(wert);
  // Stored text is shown as typed; a value such as "<b>" would otherwise be read as markup.
  label->setTextFormat(Qt::PlainText);
  // A long value takes a second line rather than running past the sheet's edge.
  label->setWordWrap(true);
  label->setAccessibleName(feld + QStringLiteral(": ") + wert);
  return label;
}

void feldBenennen(QAbstractSpinBox *feld, const QString &name) {
  feld->setAccessibleName(name);
  // The line edit inside the spin box is a widget with an accessible name of its own, so it is
  // named too.
  if (auto *text = feld->findChild<QLineEdit *>()) text->setAccessibleName(name);
}

CompactDateField *datumsEingabe(const QString &name) {
  auto *feld = new CompactDateField(QString(), QDate::currentDate());
  feld->setFieldAccessibleName(name);
  return feld;
}

// Returns the first objection, led by the field's name, or an empty string when no date stands in
// the way; callers test just for empty. Null entries are skipped.
QString datumsGrund(const QList<CompactDateField *> &felder) {
  for (const CompactDateField *feld : felder) {
    // Visibility is asked relative to the window, so the check also works before the sheet is
    // shown. A field hidden inside the sheet does not hold the save back.
    if (!feld || !feld->isVisibleTo(feld->window())) continue;
    if (const auto problem = feld->problem())
      return feld->textField()->accessibleName() + QStringLiteral(": ") + *problem;
  }
  return {};
}

QPlainTextEdit *mehrzeilenFeld(const QString &name, int minZeilen, int maxZeilen) {
  auto *feld = new QPlainTextEdit;
  feld->setAccessibleName(name);
  // Tab moves to the next field instead of putting a tab into the text, so the keyboard can leave
  // the field.
  feld->setTabChangesFocus(true);
  const int zeile = feld->fontMetrics().lineSpacing();
  // The height follows the font: at a line spacing of 16, three lines give 3 * 16 + 12 = 60
  // pixels.
  feld->setMinimumHeight(minZeilen * zeile + 12);
  feld->setMaximumHeight(maxZeilen * zeile + 12);
  return feld;
}

FormularFehler::FormularFehler(QWidget *parent) : QLabel(parent) {
  setObjectName(QStringLiteral("fehlerText"));
  setWordWrap(true);
  setContentsMargins(24, 0, 24, 0);
  setStyleSheet(QStringLiteral("color: %1").arg(AppTheme::Colors::red().color().name()));
  hide();
}

void FormularFehler::setFehler(const QStringList &fehler) {
  m_fehler = fehler;
  // One message per line on screen, but joined by spaces for screen readers. An empty list clears
  // both and hides the label.
  setText(fehler.join(QLatin1Char('\n')));
  setAccessibleName(fehler.join(QLatin1Char(' ')));
  setVisible(!fehler.isEmpty());
}

SpeichernKnopf::SpeichernKnopf(const QString &titel, DesignAction aktion, QWidget *parent)
    : TelmokarButton(titel, std::nullopt, TelmokarButton::Kind::primary, std::move(aktion), parent),
      m_titel(titel) {
  setObjectName(QStringLiteral("speichernKnopf"));
  setAccessibleName(titel);
  // Enter in the sheet triggers saving.
  setDefault(true);
  m_spinner = new ActivitySpinner(14, this);
  m_spinner->hide();
}

// Draws a button's whole state in each call, so callers need not undo the previous one. `warum`
// alone decides whether it can be pressed, so a caller that shows the spinner must also pass a
// reason to block a second press.
void knopfZeigen(QPushButton *knopf, ActivitySpinner *spinner, const QString &titel, bool arbeitet,
                 const QString &warum) {
  knopf->setEnabled(warum.isEmpty());
  knopf->setToolTip(warum);
  knopf->setAccessibleDescription(warum);
  knopf->setText(arbeitet ? QString() : titel);
  // The spinner is in no layout and is centred by hand from the current size: a button 100 wide
  // and a spinner 14 wide give x = 43.
  spinner->move((knopf->width() - spinner->width()) / 2, (knopf->height() - spinner->height()) / 2);
  spinner->setVisible(arbeitet);
}

// While saving, the progress text replaces `grund`; as it is never empty, the button stays
// disabled until the save ends.
void SpeichernKnopf::setSpeichert(bool speichert, const QString &grund) {
  knopfZeigen(this, m_spinner, m_titel, speichert,
              speichert ? QStringLiteral("Wird gespeichert …") : grund);
}

TelmokarButton *blattAbbrechenKnopf(QDialog *sheet, QWidget *parent) {
  QPointer<QDialog> blatt(sheet);
  auto *abbrechen = new TelmokarButton(
      QStringLiteral("Abbrechen"), std::nullopt, TelmokarButton::Kind::secondary,
      [blatt] {
        // The action holds a QPointer, so a press after the sheet is gone does nothing.
        if (blatt) blatt->reject();
      },
      parent);
  abbrechen->setAccessibleName(QStringLiteral("Abbrechen"));
  // Buttons in a dialog are auto-default by default; without this, Enter could cancel the sheet
  // while the focus is on this button.
  abbrechen->setAutoDefault(false);
  return abbrechen;
}

FormularLeiste formularLeiste(QDialog *sheet, const QString &speichernTitel, DesignAction speichern,
                              const QMargins &rand, int abstand) {
  // The row has no parent yet; the caller must add it to the sheet's layout. The buttons already
  // belong to the sheet.
  auto *leiste = rowLayout(nullptr, abstand, rand);
  leiste->addStretch(1);
  TelmokarButton *abbrechen = blattAbbrechenKnopf(sheet, sheet);
  leiste->addWidget(abbrechen);
  auto *knopf = new SpeichernKnopf(speichernTitel, std::move(speichern), sheet);
  leiste->addWidget(knopf);
  return {leiste, abbrechen, knopf};
}

// The variant with plain push buttons. Only "Abbrechen" is connected; the caller connects the
// other button and passes it with the spinner to knopfZeigen.
KnopfLeiste knopfLeiste(QDialog *sheet, const QString &titel) {
  auto *leiste = new QHBoxLayout;
  leiste->addStretch(1);
  auto *abbrechen = new QPushButton(QStringLiteral("Abbrechen"));
  abbrechen->setAccessibleName(QStringLiteral("Abbrechen"));
  abbrechen->setAutoDefault(false);
  QObject::connect(abbrechen, &QPushButton::clicked, sheet, &QDialog::reject);
  leiste->addWidget(abbrechen);
  auto *knopf = new QPushButton(titel);
  knopf->setAccessibleName(titel);
  knopf->setDefault(true);
  knopf->setAutoDefault(true);
  // As wide as its title also while the indicator stands in for it.
  knopf->setMinimumWidth(knopf->sizeHint().width());
  auto *spinner = new ActivitySpinner(14, knopf);
  spinner->hide();
  leiste->addWidget(knopf);
  return {leiste, knopf, spinner};
}

// `text` is an output and must not be null. The label belongs to the returned row, so the pointer
// is valid only as long as the row; both go to fehlerZeigen later.
QWidget *fehlerZeile(QLabel **text) {
  auto *zeile = new QWidget;
  auto *row = rowLayout(zeile, 6);
  auto *symbol = Symbols::label(QStringLiteral("exclamationmark.circle.fill"),
                                AppTheme::Colors::red().color(), 14);
  row->addWidget(symbol, 0, Qt::AlignTop);
  auto *label = new QLabel;
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(AppTheme::textStyle(TextStyle::callout));
  setPaletteColor(label, QPalette::WindowText, AppTheme::Colors::red().color());
  row->addWidget(label, 1);
  zeile->hide();
  *text = label;
  return zeile;
}

void fehlerZeigen(QWidget *zeile, QLabel *text, const std::optional<QString> &fehler) {
  text->setText(fehler.value_or(QString()));
  text->setAccessibleName(fehler.value_or(QString()));
  // Only a missing error hides the row; an empty string would still show the symbol.
  zeile->setVisible(fehler.has_value());
}

// Each error is shown, but only the first missing entry gets a hint, so an untouched form is not
// full of them. Missing, error, missing gives hint, error, nothing. Lines without a message are
// cleared, so the list must hold all fields each time.
void feldGruendeZeigen(const QList<FeldGrund> &gruende) {
  bool fehltGesagt = false;
  for (const FeldGrund &grund : gruende) {
    if (grund.fehler) {
      grund.meldung->setMessage(grund.fehler, FieldMessage::Tone::error);
    } else if (grund.fehlt && !fehltGesagt) {
      grund.meldung->setMessage(grund.fehlt, FieldMessage::Tone::hint);
      fehltGesagt = true;
    } else {
      grund.meldung->setMessage(std::nullopt);
    }
  }
}

FieldMessage *meldungsZeile(QFormLayout *felder, QWidget *feld) {
  auto *meldung = new FieldMessage(feld);
  // The empty label puts the message in the field column, under the row added last, so call this
  // right after adding the field.
  felder->addRow(QString(), meldung);
  return meldung;
}

} // namespace formularteile
