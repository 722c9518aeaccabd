/*
 * Lets the user record one cost item and sends it to the server. The widgets write into m_eingabe,
 * from which both the check and the request body are made; choosing a tool also discards the
 * damage choice and requests that tool's damages. The pickers start without tools, because the
 * constructor does not call laden(). The requests are coroutines that can outlive the dialog, so
 * they test a QPointer to it after each wait before touching a member. A successful save runs the
 * callback first and then closes the dialog.
 */
#include "tools/reports/kostenformular.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/compactdatefield.h"
#include "designkit/designtext.h"
#include "designkit/firstfieldfocus.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/formularteile.h"
#include "tools/common/ladefehlerzeile.h"
#include "tools/common/pickerzeile.h"
#include "tools/model/serverdatum.h"

#include <QCollator>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace formularteile;

namespace {

// Both entries carry no id, matching the empty werkzeugID and schadenID of an input in which
// nothing is chosen.
const PickerEintrag kKeinWerkzeug{QStringLiteral("Bitte wählen"), std::nullopt};
const PickerEintrag kKeinSchaden{QStringLiteral("Keiner"), std::nullopt};

} // namespace

KostenFormular::KostenFormular(ToolsAnmeldung &anmeldung, std::function<void()> onFertig,
                               QWidget *parent)
    : QDialog(parent), m_anmeldung(anmeldung), m_onFertig(std::move(onFertig)) {
  // The defaults come before the widgets are built, because the type picker and the date field
  // take their first values from m_eingabe.
  m_eingabe.art = KostenArt::reparatur;
  m_eingabe.datum = QDateTime::currentDateTime();
  setWindowTitle(QStringLiteral("Kosten erfassen"));
  setAccessibleName(QStringLiteral("Kosten erfassen"));
  setWindowModality(Qt::WindowModal);
  focusFirstFieldWhenShown(this);
  setMinimumSize(480, 420);
  resize(520, 420);

  auto *spalte = columnLayout(this, 0);
  auto *formular = new QWidget;
  auto *felder = new QFormLayout(formular);
  felder->setContentsMargins(20, 20, 20, 8);
  felder->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

  m_werkzeug = picker(QStringLiteral("Werkzeug"), kKeinWerkzeug);
  felder->addRow(QStringLiteral("Werkzeug"), m_werkzeug);
  // Registers the message line under its field, so that pruefungZeigen can put a message there.
  // Type and date have no such line in this map.
  m_feldMeldungen.insert(KostenEingabe::Feld::werkzeug, meldungsZeile(felder, m_werkzeug));
  m_werkzeugFehler = new LadeFehlerZeile(QStringLiteral("Werkzeuge"), [this] { laden(); });
  felder->addRow(QString(), m_werkzeugFehler);
  felder->setRowVisible(m_werkzeugFehler, false);
  m_art = new QComboBox;
  m_art->setAccessibleName(QStringLiteral("Art"));
  // The items follow the order of alleKostenArten(), and the change handler turns the index back
  // into a type through the same list. Sorting or filtering the picker alone would store the wrong
  // type.
  for (KostenArt art : alleKostenArten())
    m_art->addItem(bezeichnung(art), QVariant::fromValue(int(art)));
  m_art->setCurrentIndex(int(alleKostenArten().indexOf(m_eingabe.art)));
  felder->addRow(QStringLiteral("Art"), m_art);
  m_betrag = new QLineEdit;
  m_betrag->setPlaceholderText(QStringLiteral("z. B. 129,90"));
  m_betrag->setAccessibleName(QStringLiteral("Betrag (€)"));
  felder->addRow(QStringLiteral("Betrag (€)"), m_betrag);
  m_feldMeldungen.insert(KostenEingabe::Feld::betrag, meldungsZeile(felder, m_betrag));
  m_datum = datumsEingabe(QStringLiteral("Datum"));
  m_datum->setMaximumDate(QDate::currentDate(),
                          QStringLiteral("Das Datum darf nicht in der Zukunft liegen."));
  m_datum->setDate(m_eingabe.datum.date());
  felder->addRow(QStringLiteral("Datum"), m_datum);
  m_lieferant = new QLineEdit;
  m_lieferant->setPlaceholderText(QStringLiteral("optional"));
  m_lieferant->setAccessibleName(QStringLiteral("Lieferant / Werkstatt"));
  felder->addRow(QStringLiteral("Lieferant / Werkstatt"), m_lieferant);
  m_feldMeldungen.insert(KostenEingabe::Feld::lieferant, meldungsZeile(felder, m_lieferant));
  m_notiz = mehrzeilenFeld(QStringLiteral("Notiz"), 1, 4);
  m_notiz->setPlaceholderText(QStringLiteral("optional, z. B. Rechnungsnummer"));
  felder->addRow(QStringLiteral("Notiz"), m_notiz);
  m_feldMeldungen.insert(KostenEingabe::Feld::notiz, meldungsZeile(felder, m_notiz));
  m_schadenLabel = new QLabel(QStringLiteral("Zu Schaden"));
  m_schaden = picker(QStringLiteral("Zu Schaden"), kKeinSchaden);
  felder->addRow(m_schadenLabel, m_schaden);
  // The retry reads the tool at the moment of the click, so it asks for the damages of the tool
  // chosen then.
  m_schadenFehler = new LadeFehlerZeile(QStringLiteral("Schäden"),
                                        [this] { schaedenLaden(m_eingabe.werkzeugID); });
  felder->addRow(QString(), m_schadenFehler);
  felder->setRowVisible(m_schadenFehler, false);
  m_fehlerText =
      new DesignText(QString(), AppTheme::textStyle(TextStyle::callout), AppTheme::Colors::red());
  m_fehlerText->setLineLimit(0);
  felder->addRow(m_fehlerText);
  spalte->addWidget(formular, 1);

  const KnopfLeiste knoepfe = knopfLeiste(this, QStringLiteral("Erfassen"));
  knoepfe.layout->setContentsMargins(16, 16, 16, 16);
  m_erfassen = knoepfe.knopf;
  m_spinner = knoepfe.spinner;
  connect(m_erfassen, &QPushButton::clicked, this, [this] {
    if (!m_speichert) speichern();
  });
  spalte->addLayout(knoepfe.layout);

  // The fields write straight into the input; nothing typed is changed.
  connect(m_werkzeug, &QComboBox::currentIndexChanged, this, [this] {
    // Filling the picker also changes its index. Without this guard a refill would count as a
    // choice by the user and reset the damage.
    if (m_fuellt) return;
    const std::optional<qint64> neu = pickerAuswahl(m_werkzeug);
    if (neu == m_eingabe.werkzeugID) return;
    // The tool must be stored before schaedenLaden, since the answer is compared with it. The
    // check comes last and so sees the new tool with the old damage already cleared.
    m_eingabe.werkzeugID = neu;
    schaedenLaden(neu);
    eingabeGeaendert();
  });
  connect(m_art, &QComboBox::currentIndexChanged, this, [this](int index) {
    // An index of -1 means no current item; the last type is then kept instead of reading outside
    // the list.
    if (index >= 0) m_eingabe.art = alleKostenArten().at(index);
  });
  connect(m_betrag, &QLineEdit::textChanged, this, [this](const QString &text) {
    m_eingabe.betragText = text;
    eingabeGeaendert();
  });
  // Only the day is replaced; the time of day stays the one from when the form was built.
  connect(m_datum, &CompactDateField::dateChanged, this,
          [this](QDate tag) { m_eingabe.datum.setDate(tag); });
  // What is typed can change whether the date is accepted, so the button and its reason are worked
  // out again on each entry.
  connect(m_datum, &CompactDateField::entryChanged, this, [this] { speichertZeigen(); });
  connect(m_lieferant, &QLineEdit::textChanged, this, [this](const QString &text) {
    m_eingabe.lieferant = text;
    eingabeGeaendert();
  });
  connect(m_notiz, &QPlainTextEdit::textChanged, this, [this] {
    m_eingabe.notiz = m_notiz->toPlainText();
    notizHoeheAnpassen();
    eingabeGeaendert();
  });
  connect(m_schaden, &QComboBox::currentIndexChanged, this, [this] {
    if (!m_fuellt) m_eingabe.schadenID = pickerAuswahl(m_schaden);
  });

  werkzeugeZeigen();
  schaedenZeigen();
  fehlerZeigen();
  notizHoeheAnpassen();
}

void KostenFormular::notizHoeheAnpassen() {
  // Grows from one to four lines with its text.
  const int zeilen = std::clamp(int(m_notiz->document()->size().height()), 1, 4);
  // A plain text document reports its height in lines, not pixels, so it is multiplied by the line
  // spacing here. With 16 pixels a line and a margin of 4, three lines give 3 * 16 + 2 * 4 + 4 =
  // 60; seven lines are capped at four and give 76.
  const int hoehe = m_notiz->fontMetrics().lineSpacing();
  m_notiz->setFixedHeight(zeilen * hoehe + 2 * int(m_notiz->document()->documentMargin()) + 4);
}

void KostenFormular::werkzeugeZeigen() {
  QList<PickerEintrag> eintraege;
  for (const Werkzeug &w : m_werkzeuge)
    eintraege << pickerZeile(w.id, w.aktiv ? w.name : w.name + QStringLiteral(" (archiviert)"));
  // While this is set, the index handler returns at once, so a refill after a retry neither alters
  // the chosen tool nor requests its damages again.
  m_fuellt = true;
  pickerFuellen(m_werkzeug, kKeinWerkzeug, eintraege, m_eingabe.werkzeugID);
  m_fuellt = false;
}

void KostenFormular::schaedenZeigen() {
  QList<PickerEintrag> eintraege;
  for (const Schaden &s : m_schaeden)
    eintraege << pickerZeile(s.id, s.titel + QStringLiteral(" (") + datumAnzeige(s.datum) +
                                       QStringLiteral(")"));
  m_fuellt = true;
  // No damage is preselected: schaedenLaden has cleared the choice, and the picker stays hidden
  // while the list is empty, so none can be made before the answer arrives.
  pickerFuellen(m_schaden, kKeinSchaden, eintraege, std::nullopt);
  m_fuellt = false;
  m_schadenLabel->setVisible(!m_schaeden.isEmpty());
  m_schaden->setVisible(!m_schaeden.isEmpty());
}

void KostenFormular::fehlerZeigen() {
  // One message a line; a screen reader hears them as sentences one after the other.
  const QString text = m_fehler.value_or(QString());
  m_fehlerText->setText(QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator));
  m_fehlerText->setAccessibleName(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
  m_fehlerText->setVisible(m_fehler.has_value());
}

// Empty both for a field without a registered message line and for one whose line shows nothing.
QString KostenFormular::feldMeldung(KostenEingabe::Feld feld) const {
  const FieldMessage *meldung = m_feldMeldungen.value(feld);
  return meldung ? meldung->message() : QString();
}

// Messages that find no line of their own are joined into m_fehler. If none are left over,
// m_fehler is cleared, which also removes the text of an earlier failed send.
void KostenFormular::pruefungZeigen() {
  const QStringList uebrige = feldMeldungenZeigen(m_feldMeldungen, m_eingabe.meldungen());
  m_fehler = uebrige.isEmpty() ? std::nullopt : std::optional<QString>(uebrige.join(u'\n'));
  fehlerZeigen();
}

void KostenFormular::eingabeGeaendert() {
  // Once the check has spoken, a message goes as soon as its field is put right: a tool chosen
  // after the first try takes "Bitte ein Werkzeug auswählen." away at once.
  if (m_pruefungGezeigt && !m_speichert) pruefungZeigen();
}

// The button's reason is either the running save or the refusal of the date. An empty reason from
// datumsGrund means the date does not stand in the way.
void KostenFormular::speichertZeigen() {
  knopfZeigen(m_erfassen, m_spinner, QStringLiteral("Erfassen"), m_speichert,
              m_speichert ? QStringLiteral("Der Kostenposten wird gespeichert …")
                          : datumsGrund({m_datum}));
}

QCoro::Task<> KostenFormular::laden() {
  QPointer<KostenFormular> self(this);
  const ToolsAPI api = m_anmeldung.api(toolsToken());
  m_werkzeugFehler->setFehlerMitZeile(std::nullopt);
  // The two lists are fetched one after the other, and the dialog may be gone after either wait.
  const auto aktive = co_await api.werkzeuge(false);
  if (!self) co_return;
  const auto archivierte = co_await api.werkzeuge(true);
  if (!self) co_return;
  // Whatever did arrive is still offered: if only the archived tools fail, the active ones can be
  // chosen while the error line shows. If both fail, only the first error is reported.
  QList<Werkzeug> alle = aktive ? *aktive : QList<Werkzeug>{};
  if (archivierte) alle.append(*archivierte);
  // A list that failed is no empty list: the picker says so, with a retry.
  std::optional<QString> fehler;
  if (!aktive)
    fehler = m_anmeldung.fehlerText(aktive.error());
  else if (!archivierte)
    fehler = m_anmeldung.fehlerText(archivierte.error());
  m_werkzeugFehler->setFehlerMitZeile(
      fehler ? std::optional<QString>(
                   QStringLiteral("Die Werkzeuge konnten nicht geladen werden. ") + *fehler)
             : std::nullopt);
  QCollator vergleich;
  // Names are compared by the rules of the locale. The stable sort keeps the active tool ahead of
  // an archived one of equal name, because the active ones were put in first.
  std::stable_sort(alle.begin(), alle.end(), [&vergleich](const Werkzeug &a, const Werkzeug &b) {
    return vergleich.compare(a.name, b.name) < 0;
  });
  m_werkzeuge = alle;
  werkzeugeZeigen();
  // Emitted after a failed load too, so it marks the end of loading, not its success.
  Q_EMIT werkzeugeGeladen();
}

void KostenFormular::schaedenLaden(std::optional<qint64> werkzeugID) {
  m_eingabe.schadenID.reset();
  m_schaeden.clear();
  schaedenZeigen();
  m_schadenFehler->setFehlerMitZeile(std::nullopt);
  // A newer choice makes any answer still on its way stale.
  const LoadTickets::Ticket ticket = m_schadenTickets.draw();
  // The ticket is drawn before this return on purpose: going back to no tool must also make a
  // pending answer for the former tool stale.
  if (!werkzeugID) return;
  schaedenAnfragen(*werkzeugID, ticket);
}

QCoro::Task<> KostenFormular::schaedenAnfragen(qint64 werkzeugID, LoadTickets::Ticket ticket) {
  QPointer<KostenFormular> self(this);
  const ToolsAPI api = m_anmeldung.api(toolsToken());
  const auto ergebnis = co_await api.schaeden(SchadenFilter::alle, werkzeugID);
  if (!self) co_return;
  // Only damages of the tool chosen now are offered.
  if (!m_schadenTickets.isNewest(ticket) || m_eingabe.werkzeugID != werkzeugID) co_return;
  // A failure leaves the list empty, which hides the picker; the error line below then tells it
  // apart from a tool without damages.
  m_schaeden = ergebnis ? *ergebnis : QList<Schaden>{};
  schaedenZeigen();
  if (!ergebnis)
    if (const auto text = m_anmeldung.fehlerText(ergebnis.error()))
      m_schadenFehler->setFehlerMitZeile(
          QStringLiteral("Die Schäden des Werkzeugs konnten nicht geladen werden. ") + *text);
  Q_EMIT schaedenGeladen();
}

// gespeichert marks the end of an attempt, including one stopped by the check or failed on the
// server. It is not emitted when a save is already running, the date is refused or the dialog has
// gone.
QCoro::Task<> KostenFormular::speichern() {
  // A refused date says so beside its field and holds the save back.
  if (m_speichert || !datumsGrund({m_datum}).isEmpty()) co_return;
  // A passing check sets this back to false, so after a failed send typing does not wipe the
  // server's message.
  m_pruefungGezeigt = !m_eingabe.meldungen().isEmpty();
  if (m_pruefungGezeigt) {
    pruefungZeigen();
    Q_EMIT gespeichert();
    co_return;
  }
  // Building the body can fail even after the check has passed; the reason then appears as a
  // message for the whole form and nothing is sent.
  const Decoded<QJsonObject> koerper = m_eingabe.json();
  if (!koerper) {
    m_fehler = koerper.error().debugDescription;
    fehlerZeigen();
    Q_EMIT gespeichert();
    co_return;
  }
  m_speichert = true;
  speichertZeigen();
  QPointer<KostenFormular> self(this);
  // Kept apart from the sheet: a save that ends after the sheet closed still reloads the page.
  const std::function<void()> onFertig = m_onFertig;
  // Once the dialog is gone, its reference to the sign-in may not be used, and the sign-in itself
  // may have ended too. This pointer turns null in that case.
  const QPointer<ToolsAnmeldung> anmeldung(&m_anmeldung);
  const ToolsAPI api = m_anmeldung.api(toolsToken());
  // As named locals these live in the coroutine until the answer is in, so the request's arguments
  // outlast the wait.
  const QString pfad = QStringLiteral("tools/v1/kosten");
  const QByteArray verb = QByteArrayLiteral("POST");
  const std::optional<QJsonObject> body = *koerper;
  const auto ergebnis = co_await api.kostenpostenSenden(pfad, verb, body);
  if (ergebnis) {
    // The callback runs before the dialog is tested, because the page must reload even if the
    // sheet has closed. The test after it also covers a dialog deleted by the callback.
    if (onFertig) onFertig();
    if (!self) co_return;
    accept();
  } else {
    if (!self) {
      // Nobody is left to read the message; an expired sign-in still ends the session.
      if (anmeldung) anmeldung->fehlerText(ergebnis.error());
      co_return;
    }
    m_fehler = m_anmeldung.fehlerText(ergebnis.error());
    fehlerZeigen();
  }
  // Success and failure both arrive here, so the button is released and a failed save can be tried
  // again with the input intact.
  m_speichert = false;
  speichertZeigen();
  Q_EMIT gespeichert();
}
