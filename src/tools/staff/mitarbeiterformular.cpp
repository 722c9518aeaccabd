/*
 * Edits the three texts of a staff record and sends them either as a new record or as a change to
 * an existing one. speichern() checks the input first: a failed check shows its messages and sends
 * nothing. From then on eingabeGeaendert() repeats the check with each change, steered by
 * m_pruefungGezeigt. Input that passes goes out as a request handed to abwarten().
 */
#include "tools/staff/mitarbeiterformular.h"

#include "tools/model/standort.h"
#include "tools/staff/stammseite.h"

#include <QFormLayout>
#include <QLineEdit>
#include <tuple>

QString MitarbeiterFormular::Ziel::id() const {
  return person ? QStringLiteral("m") + QString::number(person->id) : QStringLiteral("neu");
}

namespace {

QLineEdit *textFeld(const QString &name, const QString &text, const QString &platzhalter = {}) {
  auto *feld = new QLineEdit(text);
  feld->setAccessibleName(name);
  feld->setPlaceholderText(platzhalter);
  return feld;
}

} // namespace

// ziel is read for the title and the button text before it is moved into m_ziel, because the base
// is initialised first.
MitarbeiterFormular::MitarbeiterFormular(ToolsAnmeldung &anmeldung, Ziel ziel,
                                         std::function<void()> onGespeichert, QWidget *parent)
    : StammFormular(anmeldung,
                    ziel.person ? QStringLiteral("Mitarbeiter bearbeiten")
                                : QStringLiteral("Mitarbeiter anlegen"),
                    QStringLiteral("Empfänger für Werkzeug- und Kofferausgaben."),
                    ziel.person ? QStringLiteral("Speichern") : QStringLiteral("Anlegen"),
                    std::move(onGespeichert), parent),
      m_ziel(std::move(ziel)) {
  setObjectName(QStringLiteral("MitarbeiterFormular"));
  setMinimumHeight(320);
  // A new record starts from an empty MitarbeiterEingabe, so both cases fill the fields the same
  // way.
  const MitarbeiterEingabe vorher =
      m_ziel.person ? MitarbeiterEingabe::aus(*m_ziel.person) : MitarbeiterEingabe{};
  m_vorname = textFeld(QStringLiteral("Vorname (Pflicht)"), vorher.vorname);
  m_nachname = textFeld(QStringLiteral("Nachname (Pflicht)"), vorher.nachname);
  m_personalnummer = textFeld(QStringLiteral("Personalnummer"), vorher.personalnummer,
                              QStringLiteral("optional, eindeutig im Konto"));
  using Feld = MitarbeiterEingabe::Feld;
  const QList<std::tuple<Feld, QString, QLineEdit *>> zeilen{
      {Feld::vorname, QStringLiteral("Vorname (Pflicht)"), m_vorname},
      {Feld::nachname, QStringLiteral("Nachname (Pflicht)"), m_nachname},
      {Feld::personalnummer, QStringLiteral("Personalnummer"), m_personalnummer}};
  // Each field gets its message line directly below it, stored under its key so that a check can
  // find it.
  for (const auto &[feld, label, eingabe] : zeilen) {
    felder()->addRow(label, eingabe);
    m_feldMeldungen.insert(feld, formularteile::meldungsZeile(felder(), eingabe));
    connect(eingabe, &QLineEdit::textChanged, this, [this] { eingabeGeaendert(); });
  }
}

// value() gives null for a field without a message line, which reads as an empty text here.
QString MitarbeiterFormular::feldMeldung(MitarbeiterEingabe::Feld feld) const {
  const FieldMessage *meldung = m_feldMeldungen.value(feld);
  return meldung ? meldung->message() : QString();
}

// The flag stays set even if the input now passes, so a field that is spoilt again gets its
// message back. During a save the messages stay as they are.
void MitarbeiterFormular::eingabeGeaendert() {
  // Once the check has spoken, a message goes as soon as its field is put right.
  if (m_pruefungGezeigt && !speichert()) eingabePruefen(m_feldMeldungen, eingabe().meldungen());
}

MitarbeiterEingabe MitarbeiterFormular::eingabe() const {
  return {m_vorname->text(), m_nachname->text(), m_personalnummer->text()};
}

void MitarbeiterFormular::speichern() {
  const MitarbeiterEingabe daten = eingabe();
  // eingabePruefen() returns false if the check found something. The flag then both stops this
  // save and turns on the repeated check.
  m_pruefungGezeigt = !eingabePruefen(m_feldMeldungen, daten.meldungen());
  if (m_pruefungGezeigt) return;
  const ToolsAPI client = api();
  // The record's id decides between change and creation; the input and its check are the same for
  // both.
  auto anfrage = m_ziel.person ? client.mitarbeiterAendern(m_ziel.person->id, daten)
                               : client.mitarbeiterAnlegen(daten);
  abwarten(stammseite::nurFehler(std::move(anfrage)),
           QStringLiteral("Nur Inhaber und Verwalter dürfen den Mitarbeiterstamm pflegen."));
}
