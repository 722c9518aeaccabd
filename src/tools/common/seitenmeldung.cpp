#include "tools/common/seitenmeldung.h"

#include <QMessageBox>
#include <QPushButton>

QPointer<QMessageBox> aktionNichtMoeglich(QWidget *parent, const QString &text) {
  const QString titel = QStringLiteral("Aktion nicht möglich");
  auto *fenster = new QMessageBox(QMessageBox::Warning, titel, titel, QMessageBox::Ok, parent);
  fenster->setInformativeText(text);
  fenster->setAttribute(Qt::WA_DeleteOnClose);
  fenster->setWindowModality(Qt::WindowModal);
  fenster->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
  fenster->button(QMessageBox::Ok)->setAccessibleName(QStringLiteral("OK"));
  fenster->setAccessibleDescription(text);
  fenster->open();
  return fenster;
}
