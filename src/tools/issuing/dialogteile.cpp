/*
 * Builds the widgets from which the issue and return sheets put their forms together. Each section
 * builder appends its widgets to the column it is given and returns a struct of plain pointers;
 * the sheet wires that struct up with `verbinden` and pushes its own state back with `zeigen`. The
 * structs own nothing: Qt's parents delete the widgets, so a struct must not be used after its
 * form is gone. Pickers carry ids as item data and their first entry has none, which filling,
 * reading and selecting all build on.
 */
#include "tools/issuing/dialogteile.h"

#include "designkit/accessibility.h"
#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/compactdatefield.h"
#include "designkit/symbols.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/inventory/objektbildview.h"
#include "tools/issuing/ausgabetexte.h"
#include "tools/model/fieldreader.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace dialogteile {

namespace {
// Sets both text roles, because which of the two is drawn depends on the kind of widget. The
// palette is copied and set back, so its other roles stay as they were.
void faerben(QWidget *widget, const QColor &farbe) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, farbe);
  palette.setColor(QPalette::Text, farbe);
  widget->setPalette(palette);
}
} // namespace

QLabel *nebenText(const QString &text) {
  auto *label = new QLabel(text);
  label->setFont(AppTheme::textStyle(TextStyle::caption));
  label->setWordWrap(true);
  // Without this QLabel guesses the format, and a text that looks like markup would be rendered
  // instead of shown letter by letter.
  label->setTextFormat(Qt::PlainText);
  faerben(label, AppTheme::Colors::secondary().color());
  return label;
}

// Only a missing text hides the label; a text that is present but empty leaves it visible and
// blank.
void zeigen(QLabel *label, const std::optional<QString> &text) {
  label->setText(text.value_or(QString()));
  label->setVisible(text.has_value());
}

// Both texts are overwritten on each call, so an empty `grund` also clears the reason set before.
void grundSetzen(QWidget *control, const QString &grund) {
  control->setToolTip(grund);
  control->setAccessibleDescription(grund);
}

FehlerZeile::FehlerZeile(QWidget *parent) : QWidget(parent) {
  auto *row = rowLayout(this, 6, {24, 8, 24, 8});
  auto *symbol = Symbols::label(QStringLiteral("exclamationmark.triangle"),
                                AppTheme::Colors::red().color(), 14);
  symbol->setAccessibleName(QStringLiteral("Fehler"));
  row->addWidget(symbol, 0, Qt::AlignTop);
  m_text = new QLabel;
  m_text->setObjectName(QStringLiteral("serverFehler"));
  m_text->setTextFormat(Qt::PlainText);
  m_text->setWordWrap(true);
  faerben(m_text, AppTheme::Colors::red().color());
  row->addWidget(m_text, 1);
  // Starts hidden, so the row takes no room in the sheet until setText brings a message.
  hide();
}

// The message doubles as the accessible name of the whole row. With none, both are emptied, so no
// earlier error stays behind in the hidden row.
void FehlerZeile::setText(const std::optional<QString> &text) {
  m_text->setText(text.value_or(QString()));
  setAccessibleName(text.value_or(QString()));
  setVisible(text.has_value());
}

// isVisibleTo asks whether the row would show once its parent does, so a message set before the
// sheet is on screen is returned as well.
QString FehlerZeile::text() const {
  return isVisibleTo(parentWidget()) ? m_text->text() : QString();
}

// A caller that changes the text later through `label` must also renew the row's accessible name,
// which is set only once here; EmpfaengerAbschnitt::zeigen does both.
QWidget *symbolText(const QString &symbol, const QColor &farbe, const QString &text,
                    QLabel **label) {
  auto *zeile = new QWidget;
  auto *row = rowLayout(zeile, 6);
  auto *bild = Symbols::label(symbol, farbe, 16);
  bild->setAccessibleName(QStringLiteral("Hinweis"));
  row->addWidget(bild, 0, Qt::AlignTop);
  auto *inhalt = new QLabel(text);
  inhalt->setWordWrap(true);
  inhalt->setTextFormat(Qt::PlainText);
  faerben(inhalt, farbe);
  row->addWidget(inhalt, 1);
  zeile->setAccessibleName(text);
  if (label) *label = inhalt;
  return zeile;
}

ArbeitsKnopf::ArbeitsKnopf(const QString &titel, std::function<void()> aktion, QWidget *parent)
    : QWidget(parent) {
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  m_knopf =
      new TelmokarButton(titel, std::nullopt, TelmokarButton::Kind::primary, std::move(aktion));
  m_knopf->setAccessibleName(titel);
  m_knopf->setAutoDefault(false);
  // In a dialog the Return key presses the default button, so it triggers this one from a
  // single-line field too.
  m_knopf->setDefault(true);
  row->addWidget(m_knopf);
  m_spinner = new ActivitySpinner(16);
  m_spinner->setAccessibleName(QStringLiteral("Wird gespeichert …"));
  m_spinner->hide();
  row->addWidget(m_spinner);
}

// Exactly one of the two shows. While the button is hidden it takes no clicks, so the action
// cannot be started again with the mouse.
void ArbeitsKnopf::setArbeitet(bool arbeitet) {
  m_knopf->setVisible(!arbeitet);
  m_spinner->setVisible(arbeitet);
}

void ArbeitsKnopf::setTitel(const QString &titel) {
  m_knopf->setText(titel);
  m_knopf->setAccessibleName(titel);
}

// Each segment's id in the group is its position in `titel`, so the first is 0. The other methods
// and `geaendert` use these ids directly as indexes.
SegmentAuswahl::SegmentAuswahl(const QString &name, const QStringList &titel, QWidget *parent)
    : QWidget(parent), m_gruppe(new QButtonGroup(this)) {
  setAccessibleName(name);
  auto *row = rowLayout(this, 0);
  m_gruppe->setExclusive(true);
  for (int i = 0; i < titel.size(); ++i) {
    // The kit's segment fills the chosen one with the accent colour, in light and dark alike.
    auto *segment = new SegmentButton(titel.at(i));
    segment->setAccessibleName(titel.at(i));
    // In a dialog an auto-default button takes over Return while it has the focus; the segments
    // must leave that key to the sheet's default button.
    segment->setAutoDefault(false);
    segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_gruppe->addButton(segment, i);
    row->addWidget(segment);
  }
  DesignAccessibility::setExclusiveChoices(m_gruppe);
  // idClicked comes from clicks and not from setChecked, so setAuswahl changes the choice without
  // emitting `geaendert`. A caller that sets a segment itself has to update its own state.
  connect(m_gruppe, &QButtonGroup::idClicked, this, [this](int id) { Q_EMIT geaendert(id); });
}

int SegmentAuswahl::auswahl() const {
  return m_gruppe->checkedId();
}

// An index without a segment, such as the -1 that `auswahl` returns for none, leaves the choice as
// it is. Checking one segment unchecks the previous one, as the group is exclusive.
void SegmentAuswahl::setAuswahl(int index) {
  if (QAbstractButton *b = m_gruppe->button(index)) b->setChecked(true);
}

// Null for an index outside the titles.
QAbstractButton *SegmentAuswahl::segment(int index) const {
  return m_gruppe->button(index);
}

// The limit is the machine's local date at the moment the field is built.
CompactDateField *datumsFeld(const QString &name, const QString &vergangen) {
  CompactDateField *feld = formularteile::datumsEingabe(name);
  feld->setMinimumDate(QDate::currentDate(), vergangen);
  return feld;
}

QPlainTextEdit *bemerkungsFeld(const QString &platzhalter, int zeilen) {
  QPlainTextEdit *feld = formularteile::mehrzeilenFeld(QStringLiteral("Bemerkung"), 2, zeilen);
  feld->setPlaceholderText(platzhalter);
  return feld;
}

// Counted by sichtbareZeichen and not by QString::size(), which counts UTF-16 units and would take
// many emoji as two. A count of 12 gives "12/500"; the limit is only written here, not checked.
QString zaehlerText(const QString &text) {
  return QString::number(sichtbareZeichen(text)) + QStringLiteral("/500");
}

QVBoxLayout *angabenSpalte(QWidget *inhalt) {
  auto *form = columnLayout(inhalt, 8, {24, 16, 24, 16});
  return form;
}

// `inhalt` needs its layout before this call, so angabenSpalte comes first: QScrollArea does not
// show a widget whose layout is added later. The area takes ownership of `inhalt`.
QScrollArea *angabenBereich(QWidget *inhalt) {
  auto *scroll = new QScrollArea;
  // Lets the form follow the width of the area, so that wrapping labels use the room there is.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(inhalt);
  scroll->setAccessibleName(QStringLiteral("Angaben"));
  return scroll;
}

// Entries already in `belegt` stay, whether from this list or an earlier call. If tool 7 comes
// first with employee A and then with B, the map keeps A.
void belegteMerken(QMap<qint64, QString> &belegt, const QList<Ausgabe> &ausgaben) {
  for (const Ausgabe &a : ausgaben)
    if (!belegt.contains(a.werkzeug.id)) belegt.insert(a.werkzeug.id, a.mitarbeiter.name);
}

// The choice is read before `clear`, which would lose it. With id 5 chosen, new ids 3 and 5 select
// index 2 again, while 3 and 4 fall back to index 0. The picker emits currentIndexChanged along
// the way, so a listening sheet has to ignore changes while it fills.
void auswahlFuellen(QComboBox *auswahl, const QList<std::pair<QString, qint64>> &eintraege) {
  const QVariant gewaehlt = auswahl->currentData();
  auswahl->clear();
  // Added without data, which is how `gewaehlt` tells it from a real entry.
  auswahl->addItem(QStringLiteral("Bitte wählen"));
  for (const auto &[text, id] : eintraege)
    auswahl->addItem(text, id);
  waehlen(auswahl, gewaehlt);
}

// The staff number in the entry tells apart two people of the same name.
void mitarbeiterFuellen(QComboBox *auswahl, const QList<Mitarbeiter> &mitarbeiter) {
  QList<std::pair<QString, qint64>> eintraege;
  for (const Mitarbeiter &m : mitarbeiter)
    eintraege.append({ausgabetexte::personText(m.name, m.personalnummer), m.id});
  auswahlFuellen(auswahl, eintraege);
}

// The error is checked first, because the list may only be read when `ergebnis` holds one.
std::optional<QString>
mitarbeiterHinweis(const std::expected<QList<Mitarbeiter>, ToolsAPIFehler> &ergebnis) {
  if (!ergebnis)
    return QStringLiteral("Mitarbeiterliste nicht verfügbar: ") + ergebnis.error().meldung();
  if (ergebnis->isEmpty())
    return QStringLiteral("Im Mitarbeiterstamm ist noch kein aktiver Mitarbeiter angelegt.");
  return std::nullopt;
}

void werkzeugBildUndName(QHBoxLayout *row, qint64 werkzeugID, const QString &name,
                         const QString &unterzeile, ToolsAnmeldung &anmeldung) {
  row->addWidget(new WerkzeugBildView(werkzeugID, ObjektBildView::Groesse::vorschau, anmeldung));
  auto *texte = new QVBoxLayout;
  texte->setSpacing(2);
  auto *titel = new QLabel(name);
  // Names are data, so a tag in one must not be read as markup.
  titel->setTextFormat(Qt::PlainText);
  titel->setFont(AppTheme::systemFont(13, QFont::DemiBold));
  texte->addWidget(titel);
  texte->addWidget(nebenText(unterzeile));
  row->addLayout(texte, 1);
}

// Notice and picker share one place in the column. The section starts with the notice hidden and
// the picker empty, until the sheet fills it.
EmpfaengerAbschnitt empfaengerAbschnitt(QVBoxLayout *form) {
  EmpfaengerAbschnitt abschnitt;
  form->addSpacing(8);
  form->addWidget(abschnittTitel(QStringLiteral("Empfänger")));
  abschnitt.hinweisZeile =
      symbolText(QStringLiteral("person.crop.circle.badge.exclamationmark"),
                 AppTheme::Colors::orange().color(), QString(), &abschnitt.hinweisText);
  abschnitt.hinweisZeile->hide();
  form->addWidget(abschnitt.hinweisZeile);
  abschnitt.auswahl = new QComboBox;
  abschnitt.auswahl->setAccessibleName(QStringLiteral("Mitarbeiter"));
  form->addWidget(abschnitt.auswahl);
  abschnitt.fehler = feldFehlerLabel();
  form->addWidget(abschnitt.fehler);
  return abschnitt;
}

// The picker is hidden but not emptied, so `gewaehlt` still returns its entry. The red caption is
// left alone; the caller has to clear it while the notice stands.
void EmpfaengerAbschnitt::zeigen(const std::optional<QString> &hinweis) const {
  hinweisText->setText(hinweis.value_or(QString()));
  hinweisZeile->setAccessibleName(hinweis.value_or(QString()));
  hinweisZeile->setVisible(hinweis.has_value());
  auswahl->setVisible(!hinweis);
}

// The signal also fires when code changes the picker, for example while it is being filled.
void EmpfaengerAbschnitt::verbinden(QObject *kontext,
                                    const std::function<void()> &geaendert) const {
  QObject::connect(auswahl, &QComboBox::currentIndexChanged, kontext, geaendert);
}

// Date field and `ohne` both stand in the form at first; the sheet has to call `zeigen` once to
// leave only one of them.
FaelligkeitAbschnitt faelligkeitAbschnitt(QVBoxLayout *form, const QString &titel,
                                          const QString &ohneText, const QString &vergangen) {
  FaelligkeitAbschnitt abschnitt;
  form->addSpacing(8);
  form->addWidget(abschnittTitel(titel));
  abschnitt.schalter = new QCheckBox(QStringLiteral("Rückgabe bis"));
  abschnitt.schalter->setAccessibleName(QStringLiteral("Rückgabe bis"));
  form->addWidget(abschnitt.schalter);
  abschnitt.datum = datumsFeld(QStringLiteral("Fällig am"), vergangen);
  abschnitt.datum->setDate(QDate::currentDate());
  form->addWidget(abschnitt.datum);
  abschnitt.fehler = feldFehlerLabel();
  form->addWidget(abschnitt.fehler);
  abschnitt.ohne = nebenText(ohneText);
  form->addWidget(abschnitt.ohne);
  return abschnitt;
}

// Hiding does not reset the date, so switching off and on again brings back the same day.
void FaelligkeitAbschnitt::zeigen(bool mitFaelligkeit) const {
  datum->setVisible(mitFaelligkeit);
  ohne->setVisible(!mitFaelligkeit);
}

// With the switch off the field is ignored, as a hidden entry must not hold back the save.
QString FaelligkeitAbschnitt::grund() const {
  return schalter->isChecked() ? formularteile::datumsGrund({datum}) : QString();
}

void FaelligkeitAbschnitt::verbinden(QObject *kontext,
                                     const std::function<void()> &geaendert) const {
  QObject::connect(schalter, &QCheckBox::toggled, kontext, geaendert);
  QObject::connect(datum, &CompactDateField::entryChanged, kontext, geaendert);
}

BemerkungAbschnitt bemerkungAbschnitt(QVBoxLayout *form, const QString &platzhalter) {
  BemerkungAbschnitt abschnitt;
  form->addSpacing(8);
  auto *kopf = new QHBoxLayout;
  kopf->addWidget(abschnittTitel(QStringLiteral("Bemerkung")));
  kopf->addStretch(1);
  // Stays blank until the sheet calls `zeigen` with the remark.
  abschnitt.zaehler = nebenText(QString());
  kopf->addWidget(abschnitt.zaehler);
  form->addLayout(kopf);
  abschnitt.feld = bemerkungsFeld(platzhalter);
  form->addWidget(abschnitt.feld);
  abschnitt.fehler = feldFehlerLabel();
  form->addWidget(abschnitt.fehler);
  return abschnitt;
}

// Read aloud, a bare "12/500" says little, so the accessible name spells out what is counted.
void BemerkungAbschnitt::zeigen(const QString &notiz) const {
  zaehler->setText(zaehlerText(notiz));
  zaehler->setAccessibleName(QStringLiteral("Zeichen der Bemerkung: ") + zaehlerText(notiz));
}

void BemerkungAbschnitt::verbinden(QObject *kontext, const std::function<void()> &geaendert) const {
  QObject::connect(feld, &QPlainTextEdit::textChanged, kontext, geaendert);
}

QFormLayout *rueckgabeDaten(QWidget *sheet, const QString &person, const QString &ausgegebenAm,
                            const std::optional<QString> &faelligAm) {
  auto *werte = new QFormLayout;
  // The accessible name is built from the label's text, so `feld` must already carry its text when
  // it is passed in.
  const auto wert = [werte](const QString &label, QLabel *feld) {
    feld->setTextFormat(Qt::PlainText);
    feld->setAccessibleName(label + QStringLiteral(": ") + feld->text());
    werte->addRow(label, feld);
  };
  wert(QStringLiteral("Mitarbeiter"), new QLabel(person));
  wert(QStringLiteral("Ausgegeben"), new QLabel(ausgabetexte::zeitpunktText(ausgegebenAm)));
  // The row is left out both without a due date and for one that does not read.
  if (const auto faellig = ausgabetexte::datumText(faelligAm))
    wert(QStringLiteral("Fällig"), new QLabel(*faellig));
  // nebenText brings the secondary colour; its small caption font is then replaced by the sheet's,
  // to match the values above.
  QLabel *jetzt = nebenText(QStringLiteral("jetzt (automatisch)"));
  jetzt->setFont(sheet->font());
  wert(QStringLiteral("Rückgabe"), jetzt);
  return werte;
}

QWidget *ladeAnzeige(const QString &text, int hoehe) {
  auto *bereich = new QWidget;
  bereich->setMinimumHeight(hoehe);
  bereich->setAccessibleName(text);
  auto *column = new QVBoxLayout(bereich);
  column->addStretch(1);
  column->addWidget(new ActivitySpinner(20), 0, Qt::AlignHCenter);
  auto *label = new QLabel(text);
  label->setAlignment(Qt::AlignCenter);
  column->addWidget(label, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return bereich;
}

// An empty picker has no current data either and gives none. An id of 0 is valid data and is
// returned as 0.
std::optional<qint64> gewaehlt(const QComboBox *auswahl) {
  const QVariant wert = auswahl->currentData();
  if (!wert.isValid()) return std::nullopt;
  return wert.toLongLong();
}

// findData returns -1 for an id that is not offered. With ids 3 and 5 behind the first entry, 5
// selects index 2 and 9 selects index 0.
void waehlen(QComboBox *auswahl, const QVariant &wert) {
  const int index = wert.isValid() ? auswahl->findData(wert) : 0;
  auswahl->setCurrentIndex(index < 0 ? 0 : index);
}

} // namespace dialogteile
