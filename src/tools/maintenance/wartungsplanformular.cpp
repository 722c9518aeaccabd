/*
 * Builds the dialog that creates a maintenance plan or edits an existing one, and sends the result
 * to the server. Values go from m_eingabe into the widgets in eingabeZeigen and come back through
 * eingabeLesen before a check or a save. The constructor builds the fields, fills them and then
 * connects the change signals; for a new plan the tool list is loaded on the first show. Once a
 * save has been refused by the check, the connected changes run the check again so that settled
 * messages clear.
 */
#include "tools/maintenance/wartungsplanformular.h"

#include "designkit/apptheme.h"
#include "designkit/buttons.h"
#include "designkit/compactdatefield.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/formularteile.h"
#include "tools/common/pickerzeile.h"
#include "tools/common/toolsseite.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace formularteile;
using Feld = WartungsPlanEingabe::Feld;

namespace {

// The entry of the custom repetition in the choice.
constexpr int kIndividuell = -1;

const PickerEintrag kKeinWerkzeug{QStringLiteral("Bitte wählen"), std::nullopt};

// A row of a number box with the text that says what its number means before it.
QWidget *zahlZeile(QLabel **text, QSpinBox **feld) {
  // Both pointers are filled for the caller, while the layout makes the returned row the parent of
  // the two widgets, so they are destroyed with it.
  auto *zeile = new QWidget;
  auto *row = new QHBoxLayout(zeile);
  row->setContentsMargins(0, 0, 0, 0);
  *text = new QLabel;
  *feld = new QSpinBox;
  row->addWidget(*text, 1);
  row->addWidget(*feld);
  return zeile;
}

} // namespace

// The order matters: the constructor adds these to the combo box in sequence, and eingabeZeigen
// uses a value's position here as its combo index. The leading nullopt stands for no interval.
QList<std::optional<qint64>> WartungsPlanFormular::festeIntervalle() {
  return {std::nullopt, 1, 3, 6, 12, 24, 36, 48, 60};
}

QString WartungsPlanFormular::intervallText(std::optional<qint64> monate) {
  WartungsPlan plan;
  plan.intervallMonate = monate;
  return plan.intervallText();
}

// Without a plan the form offers a tool picker. With one, the tool is shown as fixed text and no
// picker is created, so code that touches m_werkzeugWahl has to allow for its absence.
WartungsPlanFormular::WartungsPlanFormular(ToolsAnmeldung &anmeldung,
                                           std::optional<WartungsPlan> plan,
                                           std::function<void()> onFertig, QWidget *parent)
    : FormularBlatt(anmeldung, parent), m_plan(std::move(plan)), m_onFertig(std::move(onFertig)) {
  const QString titel =
      istNeu() ? QStringLiteral("Plan anlegen") : QStringLiteral("Plan bearbeiten");
  if (m_plan) m_eingabe = WartungsPlanEingabe(*m_plan);
  QFormLayout *felder = rahmenBauen({.name = QStringLiteral("WartungsPlanFormular"),
                                     .titel = titel,
                                     .minimum = QSize(500, 520),
                                     .groesse = QSize(540, 600)});

  felder->addRow(abschnittTitel(QStringLiteral("Was wird geprüft?")));
  if (istNeu()) {
    m_werkzeugWahl = picker(QStringLiteral("Werkzeug"), kKeinWerkzeug);
    m_werkzeugWahl->setObjectName(QStringLiteral("werkzeugWahl"));
    felder->addRow(QStringLiteral("Werkzeug *"), m_werkzeugWahl);
    m_feldMeldungen.insert(Feld::werkzeug, meldungsZeile(felder, m_werkzeugWahl));
  } else {
    felder->addRow(QStringLiteral("Werkzeug"),
                   festerWert(QStringLiteral("Werkzeug"), m_plan->werkzeugName));
  }
  auto *artZeile = new QWidget;
  auto *artRow = new QHBoxLayout(artZeile);
  artRow->setContentsMargins(0, 0, 0, 0);
  m_art = new QButtonGroup(this);
  for (const WartungsArt art : alleWartungsArten()) {
    auto *knopf = new QRadioButton(bezeichnung(art));
    knopf->setAccessibleName(QStringLiteral("Art: ") + knopf->text());
    // The button id is the enum value: eingabeZeigen finds the button by it and eingabeLesen casts
    // it back.
    m_art->addButton(knopf, int(art));
    artRow->addWidget(knopf);
  }
  artRow->addStretch(1);
  felder->addRow(QStringLiteral("Art *"), artZeile);
  m_titel = new QLineEdit;
  m_titel->setObjectName(QStringLiteral("titelFeld"));
  m_titel->setPlaceholderText(QStringLiteral("z. B. DGUV V3 Prüfung, Kalibrierung"));
  m_titel->setAccessibleName(QStringLiteral("Bezeichnung"));
  felder->addRow(QStringLiteral("Bezeichnung *"), m_titel);
  m_feldMeldungen.insert(Feld::titel, meldungsZeile(felder, m_titel));

  felder->addRow(abschnittTitel(QStringLiteral("Wann?")));
  m_intervall = new QComboBox;
  m_intervall->setObjectName(QStringLiteral("intervallWahl"));
  m_intervall->setAccessibleName(QStringLiteral("Wiederholung"));
  // The item data is the number of months, with 0 for no interval; eingabeLesen turns that 0 back
  // into nullopt.
  for (const std::optional<qint64> &monate : festeIntervalle())
    m_intervall->addItem(intervallText(monate), monate ? QVariant(*monate) : QVariant(qint64(0)));
  // This entry must stay last, because eingabeZeigen selects it by count() - 1.
  m_intervall->addItem(QStringLiteral("Individuell …"), QVariant(qint64(kIndividuell)));
  felder->addRow(QStringLiteral("Wiederholung *"), m_intervall);
  m_monateZeile = zahlZeile(&m_monateText, &m_monate);
  m_monate->setObjectName(QStringLiteral("individuelleMonate"));
  m_monate->setRange(1, 120);
  // Starting value for a user who switches to the custom entry; eingabeZeigen replaces it when the
  // stored interval is not in the fixed list.
  m_monate->setValue(18);
  felder->addRow(m_monateZeile);
  // One message row serves both the choice and the months box, as the two feed the same input
  // value.
  m_feldMeldungen.insert(Feld::intervall, meldungsZeile(felder, m_intervall));
  m_datum = datumsEingabe(QStringLiteral("Nächste Fälligkeit"));
  m_datum->setObjectName(QStringLiteral("datumFeld"));
  felder->addRow(QStringLiteral("Nächste Fälligkeit *"), m_datum);
  QWidget *erinnerungZeile = zahlZeile(&m_erinnerungText, &m_erinnerung);
  m_erinnerung->setObjectName(QStringLiteral("erinnerungTage"));
  m_erinnerung->setRange(0, 365);
  felder->addRow(erinnerungZeile);
  m_feldMeldungen.insert(Feld::erinnerung, meldungsZeile(felder, m_erinnerung));
  felder->addRow(fussnote(QStringLiteral(
      "Nach jeder erfassten Durchführung berechnet TELMOKAR die nächste Fälligkeit aus der "
      "Wiederholung. Einmalige Pläne werden danach archiviert. Die Erinnerung erscheint ab diesem "
      "Zeitpunkt im Dashboard und als Mitteilung.")));
  m_notiz = mehrzeilenFeld(QStringLiteral("Notiz"), 2, 4);
  m_notiz->setObjectName(QStringLiteral("notizFeld"));
  m_notiz->setPlaceholderText(QStringLiteral("optional, z. B. Prüfer oder Vorgaben"));
  felder->addRow(QStringLiteral("Notiz"), m_notiz);
  m_feldMeldungen.insert(Feld::notiz, meldungsZeile(felder, m_notiz));
  felder->addRow(fussnote(QStringLiteral("* Pflichtfeld")));
  leisteBauen(
      {.speichernTitel = istNeu() ? QStringLiteral("Anlegen") : QStringLiteral("Speichern")},
      [this] { speichern(); });
  datumsFelderBeachten({m_datum});

  // Filling comes before the connections, so setting the widgets does not trigger the handlers
  // below; eingabeZeigen therefore refreshes the labels itself at its end.
  eingabeZeigen();
  connect(m_intervall, &QComboBox::currentIndexChanged, this, [this] { texteAktualisieren(); });
  connect(m_monate, &QSpinBox::valueChanged, this, [this] { texteAktualisieren(); });
  connect(m_erinnerung, &QSpinBox::valueChanged, this, [this] { texteAktualisieren(); });
  const auto geaendert = [this] { eingabeGeaendert(); };
  if (m_werkzeugWahl) connect(m_werkzeugWahl, &QComboBox::currentIndexChanged, this, geaendert);
  connect(m_titel, &QLineEdit::textChanged, this, geaendert);
  connect(m_intervall, &QComboBox::currentIndexChanged, this, geaendert);
  connect(m_monate, &QSpinBox::valueChanged, this, geaendert);
  connect(m_erinnerung, &QSpinBox::valueChanged, this, geaendert);
  connect(m_notiz, &QPlainTextEdit::textChanged, this, geaendert);
}

// A field without a message row, such as the tool of an existing plan, gives null from the lookup
// and so an empty text.
QString WartungsPlanFormular::feldMeldung(Feld feld) const {
  const FieldMessage *meldung = m_feldMeldungen.value(feld);
  return meldung ? meldung->message() : QString();
}

void WartungsPlanFormular::eingabeGeaendert() {
  // Once the check has spoken, a message goes as soon as its field is put right.
  if (!m_pruefungGezeigt || speichert()) return;
  // The whole input is read again, not just the changed field, because the messages are computed
  // from m_eingabe as one.
  eingabeLesen();
  eingabePruefen(m_feldMeldungen, m_eingabe.meldungen());
}

void WartungsPlanFormular::eingabeZeigen() {
  m_art->button(int(m_eingabe.art))->setChecked(true);
  m_titel->setText(m_eingabe.titel);
  const auto feste = festeIntervalle();
  // An interval of 6 is at position 3 and selects that entry; 18 is not in the list, so the custom
  // entry is chosen and the box gets 18. Since nullopt is in the list, the else branch has a value
  // to dereference.
  if (feste.contains(m_eingabe.intervallMonate)) {
    m_intervall->setCurrentIndex(int(feste.indexOf(m_eingabe.intervallMonate)));
  } else {
    m_intervall->setCurrentIndex(m_intervall->count() - 1);
    // A stored interval outside the stepper's range is kept as it is, and refused on saving.
    m_monate->setRange(std::min<qint64>(1, *m_eingabe.intervallMonate),
                       std::max<qint64>(120, *m_eingabe.intervallMonate));
    m_monate->setValue(int(*m_eingabe.intervallMonate));
  }
  m_datum->setDate(m_eingabe.naechsteFaelligkeit);
  // QSpinBox clamps a value to its range, so the range has to grow first: 400 stored days widen it
  // to 0 to 400, where the limit of 365 would have cut them down.
  m_erinnerung->setRange(std::min<qint64>(0, m_eingabe.erinnerungTage),
                         std::max<qint64>(365, m_eingabe.erinnerungTage));
  m_erinnerung->setValue(int(m_eingabe.erinnerungTage));
  m_notiz->setPlainText(m_eingabe.notiz);
  texteAktualisieren();
}

void WartungsPlanFormular::texteAktualisieren() {
  // The row is visible for the custom entry alone, but its label is updated while hidden too, so
  // it is right as soon as it appears.
  const bool individuell = m_intervall->currentData().toLongLong() == kIndividuell;
  m_monateZeile->setVisible(individuell);
  const int monate = m_monate->value();
  m_monateText->setText(QStringLiteral("Alle %1 Monat%2")
                            .arg(monate)
                            .arg(monate == 1 ? QString() : QStringLiteral("e")));
  feldBenennen(m_monate, m_monateText->text());
  const int tage = m_erinnerung->value();
  m_erinnerungText->setText(tage == 0 ? QStringLiteral("Erinnerung am Fälligkeitstag")
                                      : QStringLiteral("Erinnerung %1 Tag%2 vorher")
                                            .arg(tage)
                                            .arg(tage == 1 ? QString() : QStringLiteral("e")));
  feldBenennen(m_erinnerung, m_erinnerungText->text());
}

void WartungsPlanFormular::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // A dialog can be shown more than once; the flag keeps the preparation to the first time.
  if (!m_vorbereitet) {
    m_vorbereitet = true;
    vorbereiten();
  }
}

QCoro::Task<> WartungsPlanFormular::vorbereiten() {
  // The tool of an existing plan is fixed, so nothing is fetched and the signal goes out during
  // the first show itself.
  if (!istNeu()) {
    Q_EMIT vorbereitet();
    co_return;
  }
  QPointer<WartungsPlanFormular> self(this);
  const ToolsAPI api = m_anmeldung.api(toolsToken());
  auto aufgabe = api.werkzeuge(false);
  const auto werkzeuge = co_await std::move(aufgabe);
  // The dialog may be destroyed while the request runs, so the guard is checked before members are
  // used again. A failed load leaves the picker as it was, and vorbereitet is still emitted.
  if (!self) co_return;
  if (werkzeuge) werkzeugeAnbieten(m_werkzeugWahl, kKeinWerkzeug, *werkzeuge);
  Q_EMIT vorbereitet();
}

void WartungsPlanFormular::eingabeLesen() {
  // Without a picker, m_eingabe keeps the tool it already has.
  if (m_werkzeugWahl) m_eingabe.werkzeugID = pickerAuswahl(m_werkzeugWahl);
  m_eingabe.art = WartungsArt(m_art->checkedId());
  m_eingabe.titel = m_titel->text();
  const qint64 wahl = m_intervall->currentData().toLongLong();
  if (wahl == kIndividuell)
    m_eingabe.intervallMonate = m_monate->value();
  else
    m_eingabe.intervallMonate = wahl == 0 ? std::nullopt : std::optional<qint64>(wahl);
  // A refused date is no day: the input keeps its last one while the field says why.
  if (m_datum->date().isValid()) m_eingabe.naechsteFaelligkeit = m_datum->date();
  m_eingabe.erinnerungTage = m_erinnerung->value();
  m_eingabe.notiz = m_notiz->toPlainText();
}

QCoro::Task<> WartungsPlanFormular::speichern() {
  // Leaves at once while an earlier save is running, so a second click does not send the plan
  // twice.
  if (speichert()) co_return;
  eingabeLesen();
  // The flag remembers a refused check and lets eingabeGeaendert check again on later changes; a
  // check that passes resets it.
  m_pruefungGezeigt = !eingabePruefen(m_feldMeldungen, m_eingabe.meldungen());
  if (m_pruefungGezeigt) co_return;
  // The save finishes even when the sheet goes away meanwhile.
  const ToolsAPI api = m_anmeldung.api(toolsToken());
  auto aufgabe = speichernUndSchliessen(m_plan ? api.planAendern(m_plan->id, m_eingabe)
                                               : api.planAnlegen(m_eingabe),
                                        m_onFertig, [this] { Q_EMIT gespeichert(); });
  co_await std::move(aufgabe);
}
