#pragma once

#include "tools/model/werkzeug.h"

#include <QWidget>

class ToolsAnmeldung;
class WerkzeugAkteView;

// The tool detail card: the tool's master data with its state and photo, the management of
// its photo, its note and its file (damages, plans, history), in the detail frame whose back
// button closes the page.
class WerkzeugDetailView : public QWidget {
  Q_OBJECT

public:
  WerkzeugDetailView(Werkzeug werkzeug, ToolsAnmeldung &anmeldung, QWidget *parent = nullptr);

  const Werkzeug &werkzeug() const { return m_werkzeug; }
  // The tool's type and maker, those present, joined by " · ".
  static QString zusammenfassung(const Werkzeug &werkzeug);
  WerkzeugAkteView *akte() const { return m_akte; }

private:
  Werkzeug m_werkzeug;
  WerkzeugAkteView *m_akte = nullptr;
};
