#pragma once

#include "tools/model/wartung.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QCheckBox;
#include <QMessageBox>

namespace platform {
class LocalReminders;
}

// The switch for reminders of due plans on this computer. Switching on asks for permission,
// stores the answer and plans the reminders of the plans it holds; switching off removes them.
class ErinnerungsSchalter : public QWidget {
  Q_OBJECT

public:
  using Uhr = std::function<QDateTime()>;

  // Without `zentrale` the desktop cannot show reminders: switching on is refused.
  ErinnerungsSchalter(QList<WartungsPlan> plaene, platform::LocalReminders *zentrale,
                      QWidget *parent = nullptr);

  void setPlaene(QList<WartungsPlan> plaene) { m_plaene = std::move(plaene); }
  void setUhr(Uhr uhr) { m_uhr = std::move(uhr); }
  bool an() const { return m_an; }
  QCheckBox *knopf() const { return m_knopf; }
  // The open "Mitteilungen nicht erlaubt" alert, if any.
  QMessageBox *abgelehntHinweis() const { return m_hinweis; }

  void einschalten();
  void ausschalten();

private:
  void zeigen();

  QList<WartungsPlan> m_plaene;
  platform::LocalReminders *m_zentrale;
  Uhr m_uhr;
  bool m_an;
  QCheckBox *m_knopf;
  QPointer<QMessageBox> m_hinweis;
};
