/*
 * Opens alerts that do not block: each function returns at once, and the user's answer arrives
 * later through a connected callback. A box deletes itself on closing, so callers get a QPointer,
 * which turns null then, and must check it before use.
 */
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

QPointer<QMessageBox> warnungZeigen(QWidget *parent, const QString &titel, const QString &text,
                                    std::function<void()> geschlossen) {
  auto *fenster =
      new QMessageBox(QMessageBox::Warning, titel, titel, QMessageBox::NoButton, parent);
  fenster->setInformativeText(text);
  fenster->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
  fenster->setWindowModality(Qt::WindowModal);
  fenster->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<QWidget> besitzer(parent);
  // `parent` is the connection's context and must not be null here. finished comes however the box
  // is closed, so `geschlossen` does not depend on a click on "OK".
  QObject::connect(fenster, &QDialog::finished, parent,
                   [besitzer, geschlossen = std::move(geschlossen)] {
                     if (besitzer && geschlossen) geschlossen();
                   });
  fenster->open();
  return fenster;
}

QPointer<QMessageBox> destruktivFragen(QWidget *parent, const QString &titel, const QString &text,
                                       const QString &jaText, std::function<void()> ja) {
  auto *frage = new QMessageBox(QMessageBox::Warning, titel, titel, QMessageBox::NoButton, parent);
  frage->setInformativeText(text);
  QPushButton *knopf = frage->addButton(jaText, QMessageBox::DestructiveRole);
  frage->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
  frage->setWindowModality(Qt::WindowModal);
  frage->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<QWidget> besitzer(parent);
  // Listens to the clicked button rather than to finished, because closing alone is no consent:
  // `ja` runs only for the destructive button, while "Abbrechen" or Escape leaves everything as it
  // is.
  QObject::connect(frage, &QMessageBox::buttonClicked, parent,
                   [besitzer, knopf, ja = std::move(ja)](QAbstractButton *geklickt) {
                     if (besitzer && geklickt == knopf && ja) ja();
                   });
  frage->open();
  return frage;
}
