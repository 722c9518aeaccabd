/*
 * Builds the sheet that records one execution of a plan and sends it to the service. The
 * constructor fills the widgets from the defaults in `m_eingabe`, and from then on the widgets
 * hold what the user enters. Changes of the result or of the due-date switch run through
 * `setErgebnis()` and `sichtbarkeitAktualisieren()`, which decide what is visible and have the
 * save button checked again. `speichern()` first copies the widgets into `m_eingabe`, validates
 * that copy and then sends it, so the validation must come after `eingabeLesen()`.
 */
#include "tools/maintenance/durchfuehrungformular.h"

#include "designkit/accessibility.h"
#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/compactdatefield.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/formularteile.h"
#include "tools/common/toolsseite.h"
#include "tools/maintenance/wartungsplanformular.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace formularteile;

// The plan is taken by value and kept, so the sheet stays usable after the list it was opened from
// has been reloaded.
DurchfuehrungFormular::DurchfuehrungFormular(ToolsAnmeldung &anmeldung, WartungsPlan plan,
                                             std::function<void()> onFertig, QWidget *parent)
    : FormularBlatt(anmeldung, parent), m_plan(std::move(plan)), m_onFertig(std::move(onFertig)) {
  // The sheet shows no title; screen readers still hear what it records.
  QFormLayout *felder = rahmenBauen({.name = QStringLiteral("DurchfuehrungFormular"),
                                     .titel = QStringLiteral("Durchführung erfassen"),
                                     .minimum = QSize(500, 440),
                                     .groesse = QSize(540, 480),
                                     .linie = false,
                                     .titelZeigen = false});

  const QString planText = m_plan.titel + QStringLiteral(" · ") + m_plan.werkzeugName;
  felder->addRow(QStringLiteral("Plan"), festerWert(QStringLiteral("Plan"), planText));

  m_datum = datumsEingabe(QStringLiteral("Durchgeführt am"));
  m_datum->setObjectName(QStringLiteral("datumFeld"));
  // Nothing can have been carried out after today.
  m_datum->setMaximumDate(QDate::currentDate(),
                          QStringLiteral("Das Datum der Durchführung darf nicht in der Zukunft "
                                         "liegen."));
  m_datum->setDate(m_eingabe.datum);
  felder->addRow(QStringLiteral("Durchgeführt am"), m_datum);

  auto *ergebnisZeile = new QWidget;
  auto *ergebnisRow = rowLayout(ergebnisZeile, 0);
  m_ergebnis = new QButtonGroup(this);
  m_ergebnis->setExclusive(true);
  for (const WartungsErgebnis ergebnis : alleWartungsErgebnisse()) {
    // The kit's segment fills the chosen one with the accent colour, in light and dark alike.
    auto *segment = new SegmentButton(bezeichnung(ergebnis));
    // In a dialog, an auto-default button answers the Enter key while it has the focus. Switched
    // off, Enter on a segment does not press it in place of the sheet's own default button.
    segment->setAutoDefault(false);
    segment->setAccessibleName(QStringLiteral("Ergebnis: ") + segment->text());
    // The enum value doubles as the button id. `setErgebnis()` finds the button by it, and
    // `checkedId()` is cast straight back to `WartungsErgebnis` elsewhere, so the ids must stay
    // the enum values.
    m_ergebnis->addButton(segment, int(ergebnis));
    ergebnisRow->addWidget(segment);
  }
  ergebnisRow->addStretch(1);
  // One segment has to be checked from the start: without one, `checkedId()` returns -1, which the
  // casts to `WartungsErgebnis` would take for a result. The exclusive group then keeps one
  // checked.
  m_ergebnis->button(int(m_eingabe.ergebnis))->setChecked(true);
  DesignAccessibility::setExclusiveChoices(m_ergebnis);
  felder->addRow(QStringLiteral("Ergebnis"), ergebnisZeile);

  m_von = new QLineEdit;
  m_von->setObjectName(QStringLiteral("vonFeld"));
  m_von->setPlaceholderText(QStringLiteral("z. B. Prüfer, Fachfirma"));
  m_von->setAccessibleName(QStringLiteral("Durchgeführt von"));
  felder->addRow(QStringLiteral("Durchgeführt von"), m_von);

  m_notiz = mehrzeilenFeld(QStringLiteral("Notiz / Befund (optional)"), 2, 5);
  m_notiz->setObjectName(QStringLiteral("notizFeld"));
  felder->addRow(QStringLiteral("Notiz / Befund (optional)"), m_notiz);

  m_schaden = new QCheckBox(QStringLiteral("Als Schaden/Mangel anlegen"));
  m_schaden->setObjectName(QStringLiteral("schadenSchalter"));
  m_schaden->setAccessibleName(QStringLiteral("Als Schaden/Mangel anlegen"));
  m_schaden->setToolTip(QStringLiteral(
      "Legt einen offenen Schaden mit dem Befund an, damit die Behebung verfolgt wird."));
  m_schaden->setAccessibleDescription(m_schaden->toolTip());
  felder->addRow(m_schaden);

  m_eigene = new QCheckBox(QStringLiteral("Nächste Fälligkeit selbst festlegen"));
  m_eigene->setObjectName(QStringLiteral("eigeneFaelligkeit"));
  m_eigene->setAccessibleName(QStringLiteral("Nächste Fälligkeit selbst festlegen"));
  felder->addRow(m_eigene);
  // `addMonths()` keeps the day where the target month has it and otherwise takes that month's
  // last day: 31 January plus one month gives 28 or 29 February.
  m_naechste = datumsEingabe(QStringLiteral("Nächste Fälligkeit"));
  m_naechste->setObjectName(QStringLiteral("naechsteFeld"));
  // Proposed once: today plus the plan's repetition, a year for a one-off plan.
  m_naechste->setDate(QDate::currentDate().addMonths(int(m_plan.intervallMonate.value_or(12))));
  felder->addRow(QStringLiteral("Nächste Fälligkeit"), m_naechste);
  m_hinweis = new QLabel(hinweis());
  m_hinweis->setObjectName(QStringLiteral("faelligkeitHinweis"));
  m_hinweis->setWordWrap(true);
  m_hinweis->setFont(AppTheme::textStyle(TextStyle::caption));
  m_hinweis->setStyleSheet(
      QStringLiteral("color: %1").arg(AppTheme::Colors::secondary().color().name()));
  m_hinweis->setAccessibleName(m_hinweis->text());
  felder->addRow(m_hinweis);
  // The returned task is dropped here. A QCoro task starts at once and runs on without its handle,
  // so the save still completes.
  leisteBauen({.speichernTitel = QStringLiteral("Erfassen")}, [this] { speichern(); });

  // `idClicked` reports clicks but not `setChecked()`, so the `setChecked()` inside
  // `setErgebnis()` does not call the handler again.
  connect(m_ergebnis, &QButtonGroup::idClicked, this,
          [this](int id) { setErgebnis(WartungsErgebnis(id)); });
  connect(m_eigene, &QCheckBox::toggled, this, [this] { sichtbarkeitAktualisieren(); });
  datumsFelderBeachten({m_datum, m_naechste});
  // Must stay behind the creation of the fields: it reads or hides the result group, both
  // switches, the date and the hint, and those pointers hold nothing usable before.
  sichtbarkeitAktualisieren();
}

QString DurchfuehrungFormular::hinweis() const {
  if (!m_plan.intervallMonate)
    return QStringLiteral("Einmaliger Plan: Er wird nach dem Erfassen archiviert.");
  return QStringLiteral("Nächste Fälligkeit: Durchführungsdatum + %1.")
      .arg(WartungsPlanFormular::intervallText(m_plan.intervallMonate).toLower());
}

// Serves clicks and calls from code alike. After a click the segment is already checked, while a
// call from code needs it checked here, or the group and `m_eingabe` would disagree.
void DurchfuehrungFormular::setErgebnis(WartungsErgebnis ergebnis) {
  m_ergebnis->button(int(ergebnis))->setChecked(true);
  // Picking the shown result again is no change and leaves the switch as the user set it.
  if (ergebnis == m_eingabe.ergebnis) return;
  m_eingabe.ergebnis = ergebnis;
  // The switch follows a change of result and overrides what the user chose before. Going from
  // `ok` to `nichtBestanden` ticks it; a user may then untick it, and clicking `nichtBestanden`
  // again keeps it unticked, but moving to another result and back ticks it once more.
  m_schaden->setChecked(ergebnis == WartungsErgebnis::nichtBestanden);
  sichtbarkeitAktualisieren();
}

// Shows either the date field or the hint, depending on the due-date switch. The result is read
// from the button group and not from `m_eingabe`, so it matches what is on screen.
void DurchfuehrungFormular::sichtbarkeitAktualisieren() {
  const bool eigene = m_eigene->isChecked();
  m_schaden->setVisible(WartungsErgebnis(m_ergebnis->checkedId()) != WartungsErgebnis::ok);
  m_naechste->setVisible(eigene);
  // The row's label is a widget of its own and stays visible when its field is hidden, so it is
  // looked up in the form layout and switched along with the field.
  if (auto *form = qobject_cast<QFormLayout *>(m_naechste->parentWidget()->layout()))
    if (QWidget *label = form->labelForField(m_naechste)) label->setVisible(eigene);
  m_hinweis->setVisible(!eigene);
  speichernPruefen();
}

void DurchfuehrungFormular::eingabeLesen() {
  m_eingabe.datum = m_datum->date();
  m_eingabe.ergebnis = WartungsErgebnis(m_ergebnis->checkedId());
  m_eingabe.durchgefuehrtVon = m_von->text();
  m_eingabe.notiz = m_notiz->toPlainText();
  // A hidden switch asks for nothing: "Ohne Befund" never opens a damage.
  m_eingabe.schadenAnlegen = m_eingabe.ergebnis != WartungsErgebnis::ok && m_schaden->isChecked();
  // The date field holds its proposal even while hidden. It counts just when the switch is on;
  // otherwise the value stays empty and the service derives the next due date.
  m_eingabe.naechsteFaelligkeit =
      m_eigene->isChecked() ? std::optional<QDate>(m_naechste->date()) : std::nullopt;
}

QCoro::Task<> DurchfuehrungFormular::speichern() {
  // A second trigger during a running save ends here, before `m_eingabe` is overwritten and before
  // a second execution is sent.
  if (speichert()) co_return;
  eingabeLesen();
  if (!eingabePruefen(m_eingabe.fehler())) co_return;
  // The save finishes even when the sheet goes away meanwhile.
  const ToolsAPI api = m_anmeldung.api(toolsToken());
  auto aufgabe = speichernUndSchliessen(api.durchfuehrungErfassen(m_plan.id, m_eingabe), m_onFertig,
                                        [this] { Q_EMIT gespeichert(); });
  // Nothing after this await uses a member, so this coroutine can resume once the sheet is gone.
  // Code added below it would need its own check that the sheet still exists.
  co_await std::move(aufgabe);
}
