#include "tools/staff/mitarbeiterformular.h"

#include "tools/model/standort.h"
#include "tools/staff/stammseite.h"

#include <QFormLayout>
#include <QLineEdit>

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
  const MitarbeiterEingabe vorher =
      m_ziel.person ? MitarbeiterEingabe::aus(*m_ziel.person) : MitarbeiterEingabe{};
  m_vorname = textFeld(QStringLiteral("Vorname (Pflicht)"), vorher.vorname);
  m_nachname = textFeld(QStringLiteral("Nachname (Pflicht)"), vorher.nachname);
  m_personalnummer = textFeld(QStringLiteral("Personalnummer"), vorher.personalnummer,
                              QStringLiteral("optional, eindeutig im Konto"));
  felder()->addRow(QStringLiteral("Vorname (Pflicht)"), m_vorname);
  felder()->addRow(QStringLiteral("Nachname (Pflicht)"), m_nachname);
  felder()->addRow(QStringLiteral("Personalnummer"), m_personalnummer);
}

MitarbeiterEingabe MitarbeiterFormular::eingabe() const {
  return {m_vorname->text(), m_nachname->text(), m_personalnummer->text()};
}

void MitarbeiterFormular::speichern() {
  const MitarbeiterEingabe daten = eingabe();
  setFehler(daten.fehler());
  if (!fehler().isEmpty()) return;
  const ToolsAPI client = api();
  auto anfrage = m_ziel.person ? client.mitarbeiterAendern(m_ziel.person->id, daten)
                               : client.mitarbeiterAnlegen(daten);
  abwarten(stammseite::nurFehler(std::move(anfrage)),
           QStringLiteral("Nur Inhaber und Verwalter dürfen den Mitarbeiterstamm pflegen."));
}
