#include "tools/beaconmonitor/aktionsmeldung.h"

#include "tools/client/toolsanmeldung.h"

#include <QMessageBox>
#include <QPushButton>

QPointer<QMessageBox> aktionNichtMoeglich(QWidget *parent, const QString &text) {
  const QString titel = QStringLiteral("Aktion nicht möglich");
  auto *fenster = new QMessageBox(QMessageBox::Warning, titel, titel, QMessageBox::Ok, parent);
  fenster->setInformativeText(text);
  fenster->setAttribute(Qt::WA_DeleteOnClose);
  fenster->setWindowModality(Qt::WindowModal);
  fenster->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
  fenster->setAccessibleDescription(text);
  fenster->open();
  return fenster;
}

std::optional<QString> verwaltungsFehler(ToolsAnmeldung &anmeldung, const ToolsAPIFehler &fehler) {
  if (fehler.art == ToolsAPIFehler::Art::nichtAngemeldet) return anmeldung.fehlerText(fehler);
  return fehler.meldung();
}
