#pragma once

#include "tools/model/beaconueberwachung.h"

#include <QDialog>
#include <functional>

class ActivitySpinner;
class QPlainTextEdit;
class TelmokarButton;

// The sheet that acknowledges one alert with an optional note of at most 500 characters.
class QuittungDialog : public QDialog {
  Q_OBJECT

public:
  QuittungDialog(const BeaconMeldung &meldung, std::function<void(QString)> quittieren,
                 QWidget *parent = nullptr);

  const BeaconMeldung &meldung() const { return m_meldung; }
  QPlainTextEdit *notizFeld() const { return m_notiz; }
  TelmokarButton *quittierenKnopf() const { return m_quittieren; }
  // While a request runs the button shows progress and cannot send.
  void setArbeitet(bool arbeitet);

private:
  void aktualisieren();

  BeaconMeldung m_meldung;
  bool m_arbeitet = false;
  QPlainTextEdit *m_notiz;
  TelmokarButton *m_quittieren;
  ActivitySpinner *m_spinner;
};
