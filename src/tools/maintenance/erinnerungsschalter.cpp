/*
 * Lets the user turn reminders for due plans on or off, with the choice kept in the stored setting
 * and mirrored in `m_an`. A click does not decide the state of the box: it is put back to `m_an`,
 * then `einschalten()` or `ausschalten()` settles the outcome and shows it. The plans and the
 * clock held here are used when reminders are planned.
 */
#include "tools/maintenance/erinnerungsschalter.h"

#include "platform/reminders/localreminders.h"
#include "tools/maintenance/wartungserinnerungen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMessageBox>

ErinnerungsSchalter::ErinnerungsSchalter(QList<WartungsPlan> plaene,
                                         platform::LocalReminders *zentrale, QWidget *parent)
    : QWidget(parent), m_plaene(std::move(plaene)), m_zentrale(zentrale),
      m_uhr([] { return QDateTime::currentDateTime(); }),
      m_an(wartungserinnerungen::eingeschaltet()),
      m_knopf(new QCheckBox(QStringLiteral("Erinnerungen an Fälligkeiten"))) {
  setObjectName(QStringLiteral("ErinnerungsSchalter"));
  const QString hilfe = QStringLiteral(
      "Mitteilung zu Beginn des Erinnerungsfensters und am Fälligkeitstag (8:00 Uhr)");
  m_knopf->setObjectName(QStringLiteral("erinnerungenSchalter"));
  m_knopf->setToolTip(hilfe);
  m_knopf->setAccessibleName(QStringLiteral("Erinnerungen an Fälligkeiten"));
  m_knopf->setAccessibleDescription(hilfe);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(m_knopf);
  zeigen();
  // A click asks first; the box shows the outcome, not the click.
  connect(m_knopf, &QCheckBox::clicked, this, [this](bool gewuenscht) {
    // Qt has already flipped the box when `clicked` arrives, so this restores the old state while
    // permission is being asked. `setChecked()` does not emit `clicked`, so this causes no loop.
    zeigen();
    if (gewuenscht)
      einschalten();
    else
      ausschalten();
  });
}

void ErinnerungsSchalter::zeigen() {
  m_knopf->setChecked(m_an);
}

void ErinnerungsSchalter::einschalten() {
  const bool erlaubt = m_zentrale && m_zentrale->requestPermission();
  wartungserinnerungen::setEingeschaltet(erlaubt);
  m_an = erlaubt;
  zeigen();
  // `m_hinweis` becomes null when the alert deletes itself on closing. A further refusal while it
  // is open therefore adds no second alert.
  if (!erlaubt && !m_hinweis) {
    m_hinweis = new QMessageBox(
        QMessageBox::Information, QStringLiteral("Mitteilungen nicht erlaubt"),
        QStringLiteral(
            "Bitte Mitteilungen für TELMOKAR Tools in den Systemeinstellungen erlauben."),
        QMessageBox::Ok, this);
    m_hinweis->setAttribute(Qt::WA_DeleteOnClose);
    m_hinweis->setAccessibleName(QStringLiteral("Mitteilungen nicht erlaubt"));
    m_hinweis->open();
  }
  // The answer is stored before this call, which is made after a refusal too.
  if (m_zentrale) wartungserinnerungen::erinnerungenPlanen(*m_zentrale, m_plaene, m_uhr());
}

void ErinnerungsSchalter::ausschalten() {
  wartungserinnerungen::setEingeschaltet(false);
  if (m_zentrale) wartungserinnerungen::erinnerungenEntfernen(*m_zentrale);
  m_an = false;
  zeigen();
}
