/*
 * Corrects one issue on the server: it sets or removes the due date, or cancels the issue with a
 * reason. The kind passed to the constructor decides which inputs are built; the other kind's
 * pointers stay null, and the accessors answer false or empty for them. Edits and a starting or
 * failing save lead to aktualisieren, which works out the button and its hints afresh from the
 * current input. speichern sends the request, then tells the owner and closes the sheet, or shows
 * the error and frees the button for another try.
 */
#include "tools/issuing/ausgabekorrekturdialog.h"

#include "designkit/buttons.h"
#include "designkit/compactdatefield.h"
#include "designkit/fieldmessage.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/issuing/ausgabetexte.h"
#include "tools/issuing/dialogteile.h"
#include "tools/model/fieldreader.h"
#include "tools/model/serverdatum.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>

using namespace dialogteile;

namespace {

// Only a cancellation names what was issued: a case gives "Kofferausgabe stornieren", a tool
// "Ausgabe stornieren". A due date change has the same title for both.
QString titelFuer(const AusgabeKorrektur &k) {
  if (k.art == AusgabeKorrektur::Art::faelligkeit) return QStringLiteral("Rückgabedatum ändern");
  return (k.ziel.koffer ? QStringLiteral("Kofferausgabe") : QStringLiteral("Ausgabe")) +
         QStringLiteral(" stornieren");
}

} // namespace

// The base class is built first and reads the parameter `korrektur`, which is moved into
// m_korrektur only afterwards. From then on the body must read the member, not the parameter.
AusgabeKorrekturDialog::AusgabeKorrekturDialog(AusgabeKorrektur korrektur,
                                               ToolsAnmeldung &anmeldung,
                                               std::function<void()> onGespeichert, QWidget *parent)
    : VerwaltungsDialog(
          titelFuer(korrektur),
          korrektur.art == AusgabeKorrektur::Art::storno ? QStringLiteral("Stornieren")
                                                         : QStringLiteral("Speichern"),
          korrektur.art == AusgabeKorrektur::Art::storno, [this] { done(QDialog::Rejected); },
          [this] {
            // speichern does not ask whether a save is already running, so the check stands here
            // and a second click sends nothing.
            if (!m_speichert) speichern();
          },
          parent),
      m_korrektur(std::move(korrektur)), m_anmeldung(anmeldung),
      m_onGespeichert(std::move(onGespeichert)) {
  setObjectName(QStringLiteral("AusgabeKorrekturDialog"));
  setAccessibleName(titelFuer(m_korrektur));
  setAttribute(Qt::WA_DeleteOnClose);
  const bool storno = m_korrektur.art == AusgabeKorrektur::Art::storno;
  setHinweis(storno ? QStringLiteral("Für Fehlerfassungen: Die Ausgabe gilt als nicht erfolgt. Sie "
                                     "bleibt mit Begründung im Verlauf sichtbar und wird nicht "
                                     "gelöscht.")
                    : QStringLiteral("Das neue Datum gilt ab sofort; die Änderung wird im Verlauf "
                                     "festgehalten."));
  const QString art =
      m_korrektur.ziel.koffer ? QStringLiteral("Koffer") : QStringLiteral("Werkzeug");
  auto *name = new QLabel(m_korrektur.ziel.name);
  name->setTextFormat(Qt::PlainText);
  QFont mittel = name->font();
  mittel.setWeight(QFont::Medium);
  name->setFont(mittel);
  name->setAccessibleName(art + QStringLiteral(": ") + m_korrektur.ziel.name);
  felder()->addRow(art, name);

  if (storno) {
    m_grund = new QPlainTextEdit;
    m_grund->setPlaceholderText(QStringLiteral("Pflichtfeld, z. B. falsches Werkzeug erfasst"));
    m_grund->setAccessibleName(QStringLiteral("Begründung"));
    m_grund->setTabChangesFocus(true);
    const int zeile = m_grund->fontMetrics().lineSpacing();
    m_grund->setMinimumHeight(2 * zeile + 12);
    m_grund->setMaximumHeight(3 * zeile + 12);
    felder()->addRow(QStringLiteral("Begründung"), m_grund);
    m_grundMeldung = new FieldMessage(m_grund);
    m_grundMeldung->setObjectName(QStringLiteral("grundMeldung"));
    felder()->addRow(QString(), m_grundMeldung);
    connect(m_grund, &QPlainTextEdit::textChanged, this, [this] { aktualisieren(); });
  } else {
    m_mitDatum = new QCheckBox(QStringLiteral("Rückgabedatum festlegen"));
    m_mitDatum->setAccessibleName(QStringLiteral("Rückgabedatum festlegen"));
    m_mitDatum->setChecked(true);
    felder()->addRow(m_mitDatum);
    m_datum =
        datumsFeld(QStringLiteral("Rückgabe bis"),
                   QStringLiteral("Das Rückgabedatum darf nicht in der Vergangenheit liegen."));
    // Seven days ahead; a due date on record wins unless it lies in the past.
    QDate start = QDate::currentDate().addDays(7);
    // Due three weeks from now: that day. Due yesterday: today. No due date: today plus seven.
    if (const auto tag = ausgabetexte::faelligTag(m_korrektur.ziel.faelligAm))
      start = std::max(*tag, QDate::currentDate());
    m_datum->setDate(start);
    felder()->addRow(QStringLiteral("Rückgabe bis"), m_datum);
    // Connected after the start values are in. During setChecked m_datum is still null while
    // mitDatum already answers true, and aktualisieren would hand that null on to datumsGrund.
    connect(m_mitDatum, &QCheckBox::toggled, this, [this] { aktualisieren(); });
    connect(m_datum, &CompactDateField::entryChanged, this, [this] { aktualisieren(); });
  }
  aktualisieren();
}

// Without the checkbox, in a cancellation, this is false, which also keeps datumsGrundText away
// from the null date field.
bool AusgabeKorrekturDialog::mitDatum() const {
  return m_mitDatum && m_mitDatum->isChecked();
}

QDate AusgabeKorrekturDialog::datum() const {
  return m_datum ? m_datum->date() : QDate();
}

QString AusgabeKorrekturDialog::grund() const {
  return m_grund ? m_grund->toPlainText().trimmed() : QString();
}

bool AusgabeKorrekturDialog::grundGueltig() const {
  // The 3 is repeated in the hint text in aktualisieren; change both together.
  return sichtbareZeichen(grund()) >= 3;
}

void AusgabeKorrekturDialog::aktualisieren() {
  if (m_datum) {
    m_datum->setVisible(mitDatum());
    if (QWidget *label = felder()->labelForField(m_datum)) label->setVisible(mitDatum());
  }
  const bool storno = m_korrektur.art == AusgabeKorrektur::Art::storno;
  // A refused date says why beside the field and on the disabled button.
  const QString datumFalsch = datumsGrundText();
  // A cancellation needs a valid reason, a due date change a field without complaint. An unticked
  // date box passes, since removing the date is a valid correction.
  const bool aktiv = !m_speichert && (!storno || grundGueltig()) && datumFalsch.isEmpty();
  setSpeichernAktiv(aktiv);
  const QString fehlt = QStringLiteral("Bitte eine Begründung mit mindestens 3 Zeichen eingeben.");
  // The first matching reason wins: a running save, then the date. `fehlt` is reached only in a
  // cancellation, because a due date change without a running save is inactive only through its
  // date.
  grundSetzen(speichernKnopf(), m_speichert              ? QStringLiteral("Wird gespeichert …")
                                : aktiv                  ? QString()
                                : !datumFalsch.isEmpty() ? datumFalsch
                                                         : fehlt);
  // What the reason still needs stands under it, not only on the disabled button.
  if (m_grundMeldung)
    m_grundMeldung->setMessage(storno && !grundGueltig() ? std::optional<QString>(fehlt)
                                                         : std::nullopt,
                               FieldMessage::Tone::hint);
}

QString AusgabeKorrekturDialog::datumsGrundText() const {
  return mitDatum() ? formularteile::datumsGrund({m_datum}) : QString();
}

// The sheet may be closed and deleted while the request is out, so what is needed after an await
// is copied to locals first, and `self` is tested before a member is touched.
QCoro::Task<> AusgabeKorrekturDialog::speichern() {
  if (!datumsGrundText().isEmpty()) co_return;
  m_speichert = true;
  aktualisieren();
  QPointer<AusgabeKorrekturDialog> self(this);
  const QPointer<ToolsAnmeldung> anmeldung(&m_anmeldung);
  const auto onGespeichert = m_onGespeichert;
  const ToolsAPI api = anmeldung->api(toolsToken());
  const qint64 id = m_korrektur.ziel.id;
  const bool koffer = m_korrektur.ziel.koffer;
  ToolsAPI::Ergebnis<void> ergebnis = std::unexpected(ToolsAPIFehler{});
  if (m_korrektur.art == AusgabeKorrektur::Art::storno) {
    const QString text = grund();
    auto anfrage = api.ausgabeStornieren(id, text, koffer);
    ergebnis = co_await std::move(anfrage);
    if (!anmeldung) co_return;
  } else {
    // Noon of the picked day, so the day sent is the day shown on a machine in any zone.
    const std::optional<QString> tag =
        mitDatum() ? std::optional<QString>(serverDatumText(ausgabetexte::mittagAm(datum())))
                   : std::nullopt;
    auto anfrage = api.faelligkeitSetzen(id, tag, koffer);
    ergebnis = co_await std::move(anfrage);
    if (!anmeldung) co_return;
  }
  if (ergebnis) {
    // The owner is told before `self` is tested, so a saved correction reaches the list even when
    // the sheet is gone.
    if (onGespeichert) onGespeichert();
    if (!self) co_return;
    m_speichert = false;
    done(QDialog::Accepted);
    co_return;
  }
  // Runs before `self` is tested too: a refused sign-in ends the session whether or not the sheet
  // still exists.
  if (anmeldung->expireOnRefusal(ergebnis.error())) {
    if (self) {
      m_speichert = false;
      aktualisieren();
    }
    co_return;
  }
  if (!self) co_return;
  m_speichert = false;
  setFehler(ergebnis.error().meldung());
  aktualisieren();
}
