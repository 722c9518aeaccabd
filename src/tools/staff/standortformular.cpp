/*
 * Builds the input form for one location, prefilled for an existing one and blank for a new one,
 * and turns its fields back into a `StandortEingabe` for the service. Typing and saving share one
 * input check: a save runs it first and stops if it finds something, and from then on text changes
 * run it again until a later save passes. Message rows are looked up by field key, so the
 * constructor fills that map before it connects the change signals.
 */
#include "tools/staff/standortformular.h"

#include "designkit/apptheme.h"
#include "designkit/symbols.h"
#include "tools/staff/stammseite.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

// Depends on the location's id alone, so two targets holding different states of one location get
// the same text although `operator==` tells them apart.
QString StandortFormular::Ziel::id() const {
  return standort ? QStringLiteral("s") + QString::number(standort->id) : QStringLiteral("neu");
}

// The base class is initialised before `m_ziel` takes over `ziel` by move, so the choices between
// editing and creating still see the location.
StandortFormular::StandortFormular(ToolsAnmeldung &anmeldung, Ziel ziel,
                                   std::function<void()> onGespeichert, QWidget *parent)
    : StammFormular(anmeldung,
                    ziel.standort ? QStringLiteral("Standort bearbeiten")
                                  : QStringLiteral("Standort anlegen"),
                    ziel.standort
                        ? QStringLiteral("Ein neuer Name erscheint auch bei allen zugeordneten "
                                         "Werkzeugen.")
                        : QStringLiteral("Lager, Fahrzeug, Baustelle oder Werkstatt."),
                    ziel.standort ? QStringLiteral("Speichern") : QStringLiteral("Anlegen"),
                    std::move(onGespeichert), parent),
      m_ziel(std::move(ziel)) {
  setObjectName(QStringLiteral("StandortFormular"));
  setMinimumSize(460, 420);
  const StandortEingabe vorher =
      m_ziel.standort ? StandortEingabe::aus(*m_ziel.standort) : StandortEingabe{};
  m_name = new QLineEdit(vorher.name);
  m_name->setAccessibleName(QStringLiteral("Name (Pflicht)"));
  m_name->setPlaceholderText(QStringLiteral("z. B. Hauptlager"));
  m_art = new QComboBox;
  m_art->setAccessibleName(QStringLiteral("Art"));
  // Items go in in the order of `alleStandortArten()`, because `eingabe()` reads the kind back by
  // its position in that list.
  for (const StandortArt art : alleStandortArten())
    m_art->addItem(Symbols::icon(standortart::symbol(art), AppTheme::Colors::accent().color(), 16),
                   standortart::titel(art), rohwert(art));
  // A kind missing from the list gives -1, which leaves the box without a selection.
  m_art->setCurrentIndex(static_cast<int>(alleStandortArten().indexOf(vorher.art)));
  m_adresse = new QLineEdit(vorher.adresse);
  m_adresse->setAccessibleName(QStringLiteral("Adresse"));
  m_adresse->setPlaceholderText(QStringLiteral("optional"));
  m_notiz = new QPlainTextEdit(vorher.notiz);
  m_notiz->setAccessibleName(QStringLiteral("Notiz"));
  m_notiz->setMinimumHeight(70);
  // Lets Tab leave the note for the next control instead of typing a tab character into it.
  m_notiz->setTabChangesFocus(true);
  using Feld = StandortEingabe::Feld;
  felder()->addRow(QStringLiteral("Name (Pflicht)"), m_name);
  m_feldMeldungen.insert(Feld::name, formularteile::meldungsZeile(felder(), m_name));
  felder()->addRow(QStringLiteral("Art"), m_art);
  felder()->addRow(QStringLiteral("Adresse"), m_adresse);
  m_feldMeldungen.insert(Feld::adresse, formularteile::meldungsZeile(felder(), m_adresse));
  felder()->addRow(QStringLiteral("Notiz"), m_notiz);
  m_feldMeldungen.insert(Feld::notiz, formularteile::meldungsZeile(felder(), m_notiz));
  // Connected after the starting values are in place, so filling the form does not count as a
  // change.
  const auto geaendert = [this] { eingabeGeaendert(); };
  connect(m_name, &QLineEdit::textChanged, this, geaendert);
  connect(m_adresse, &QLineEdit::textChanged, this, geaendert);
  connect(m_notiz, &QPlainTextEdit::textChanged, this, geaendert);
}

// A field without a message row yields a null pointer from the map and so an empty text.
QString StandortFormular::feldMeldung(StandortEingabe::Feld feld) const {
  const FieldMessage *meldung = m_feldMeldungen.value(feld);
  return meldung ? meldung->message() : QString();
}

void StandortFormular::eingabeGeaendert() {
  // Once the check has spoken, a message goes as soon as its field is put right.
  if (m_pruefungGezeigt && !speichert()) eingabePruefen(m_feldMeldungen, eingabe().meldungen());
}

// With nothing selected the index is -1; `value()` then falls back to `lager` instead of reading
// outside the list.
StandortEingabe StandortFormular::eingabe() const {
  const auto arten = alleStandortArten();
  const int index = m_art->currentIndex();
  return {m_name->text(), arten.value(index, StandortArt::lager), m_adresse->text(),
          m_notiz->toPlainText()};
}

// The input is read once, so what was checked is exactly what is sent.
void StandortFormular::speichern() {
  const StandortEingabe daten = eingabe();
  // Set again at each save: true keeps the live check in `eingabeGeaendert()` running, false ends
  // it before the request starts.
  m_pruefungGezeigt = !eingabePruefen(m_feldMeldungen, daten.meldungen());
  if (m_pruefungGezeigt) return;
  const ToolsAPI client = api();
  auto anfrage = m_ziel.standort ? client.standortAendern(m_ziel.standort->id, daten)
                                 : client.standortAnlegen(daten);
  abwarten(stammseite::nurFehler(std::move(anfrage)),
           QStringLiteral("Nur Inhaber und Verwalter dürfen Standorte pflegen."));
}
