/*
 * Shows one of two lists under a two-part switch. A click and a call to `setArt` take the same
 * path: `m_art` is updated, the matching segment is checked and `listeBauen` replaces the list
 * with a freshly built one.
 */
#include "tools/shell/archivmac.h"

#include "designkit/accessibility.h"
#include "designkit/boxlayouts.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *segment(const QString &text) {
  auto *button = new SegmentButton(text);
  button->setFixedHeight(26);
  button->setCursor(Qt::PointingHandCursor);
  button->setAccessibleName(text);
  return button;
}

} // namespace

ArchivMac::ArchivMac(int art, ListenBauer werkzeugListe, ListenBauer kofferListe, QWidget *parent)
    : QWidget(parent), m_art(art), m_werkzeugListe(std::move(werkzeugListe)),
      m_kofferListe(std::move(kofferListe)), m_auswahl(new QButtonGroup(this)) {
  setObjectName(QStringLiteral("ArchivMac"));
  auto *column = columnLayout(this, 0, {0, 10, 0, 0});
  auto *picker = new QWidget;
  DesignAccessibility::setRole(picker, QAccessible::PageTabList);
  picker->setAccessibleName(QStringLiteral("Archiv"));
  picker->setFixedWidth(260);
  auto *segmente = rowLayout(picker, 0);
  QPushButton *werkzeuge = segment(QStringLiteral("Werkzeuge"));
  QPushButton *koffer = segment(QStringLiteral("Koffer"));
  m_auswahl->setExclusive(true);
  m_auswahl->addButton(werkzeuge, 0);
  m_auswahl->addButton(koffer, 1);
  segmente->addWidget(werkzeuge);
  segmente->addWidget(koffer);
  column->addWidget(picker, 0, Qt::AlignHCenter);
  (m_art == 0 ? werkzeuge : koffer)->setChecked(true);
  // The checked state, not the click: assistive technology may check a segment directly.
  connect(m_auswahl, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    if (checked) setArt(id);
  });
  listeBauen();
}

void ArchivMac::setArt(int art) {
  // Compares the two cases rather than the numbers, so going from 1 to 2 rebuilds nothing. It also
  // stops the repeat call that `setChecked` below triggers through `idToggled`; `m_art` must
  // therefore be set first.
  if ((art == 0) == (m_art == 0)) return;
  m_art = art;
  if (QAbstractButton *button = m_auswahl->button(art == 0 ? 0 : 1)) button->setChecked(true);
  listeBauen();
}

void ArchivMac::listeBauen() {
  QWidget *neu = m_art == 0 ? m_werkzeugListe() : m_kofferListe();
  // On the first call there is no old list. Later the old one is hidden at once but deleted from
  // the event loop, so its own code can finish if it caused the switch.
  if (m_liste) {
    m_liste->hide();
    m_liste->deleteLater();
  }
  m_liste = neu;
  static_cast<QVBoxLayout *>(layout())->addWidget(neu, 1);
}
