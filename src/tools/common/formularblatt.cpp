/*
 * Builds the sheet in two steps and keeps its save button in line with what holds a save back.
 * `rahmenBauen` must run first, because it creates the column into which `leisteBauen` puts
 * messages and buttons. Saving state, awaited reason and date fields are kept as members, and each
 * change passes them to the button again.
 */
#include "tools/common/formularblatt.h"

#include "designkit/boxlayouts.h"
#include "designkit/compactdatefield.h"
#include "tools/common/toolsseite.h"

#include <QFormLayout>
#include <QFrame>
#include <QVBoxLayout>

using namespace formularteile;

FormularBlatt::FormularBlatt(ToolsAnmeldung &anmeldung, QWidget *parent)
    : QDialog(parent), m_anmeldung(anmeldung) {}

QFormLayout *FormularBlatt::rahmenBauen(const Rahmen &rahmen) {
  blattEinrichten(this, rahmen.name, rahmen.titel, rahmen.minimum, rahmen.groesse);
  m_spalte = columnLayout(this, 0);
  // Without a title the window title set by blattEinrichten is cleared again; the accessible name
  // stays.
  if (rahmen.titelZeigen)
    m_spalte->addWidget(new ToolsSeitenkopf(rahmen.titel, std::nullopt, {}));
  else
    setWindowTitle(QString());
  if (rahmen.linie) {
    auto *linie = new QFrame;
    linie->setFrameShape(QFrame::HLine);
    m_spalte->addWidget(linie);
  }
  auto *formular = new QWidget;
  auto *felder = new QFormLayout(formular);
  felder->setContentsMargins(24, rahmen.linie ? 16 : 20, 24, 8);
  felder->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  felder->setVerticalSpacing(10);
  m_spalte->addWidget(formular);
  return felder;
}

void FormularBlatt::leisteBauen(const Leiste &leiste, DesignAction speichern) {
  m_fehlerText = new FormularFehler;
  m_spalte->addWidget(m_fehlerText);
  m_spalte->addStretch(1);
  const FormularLeiste knoepfe = formularLeiste(this, leiste.speichernTitel, std::move(speichern),
                                                leiste.rand, leiste.abstand);
  m_abbrechenKnopf = knoepfe.abbrechen;
  m_speichernKnopf = knoepfe.speichern;
  m_spalte->addLayout(knoepfe.layout);
}

void FormularBlatt::setFehler(const QStringList &fehler) {
  m_fehlerText->setFehler(fehler);
}

void FormularBlatt::setSpeichert(bool speichert) {
  m_speichert = speichert;
  m_speichernKnopf->setSpeichert(speichert, speichernGrund());
}

QString FormularBlatt::speichernGrund() const {
  // An awaited reason takes precedence; a refused date is named only once nothing is awaited.
  return m_wartet.isEmpty() ? datumsGrund(m_datumsFelder) : m_wartet;
}

void FormularBlatt::setWartet(const QString &grund) {
  m_wartet = grund;
  speichernPruefen();
}

void FormularBlatt::datumsFelderBeachten(const QList<CompactDateField *> &felder) {
  m_datumsFelder = felder;
  for (CompactDateField *feld : felder)
    connect(feld, &CompactDateField::entryChanged, this, &FormularBlatt::speichernPruefen);
  speichernPruefen();
}

void FormularBlatt::speichernPruefen() {
  // Fields can be registered before `leisteBauen` has created the button; until then there is
  // nothing to update.
  if (m_speichernKnopf) m_speichernKnopf->setSpeichert(m_speichert, speichernGrund());
}

bool FormularBlatt::eingabePruefen(const QStringList &meldungen) {
  // A refused date says so beside its field; nothing goes out until it is corrected.
  if (!datumsGrund(m_datumsFelder).isEmpty()) return false;
  if (meldungen.isEmpty()) return true;
  setFehler(meldungen);
  return false;
}
