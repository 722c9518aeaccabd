// The alerts and questions of the Tools pages: a question runs its action only when the user
// confirms with its destructive button, and a warning tells its page when it is closed. Both are
// window-modal and go away once answered.
#include "tools/common/seitenmeldung.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>

namespace {

// Presses the buttons of message boxes by their titles and counts how often the callback handed
// over has run. Each case shows a page, opens a box on it, checks the box while the count is still
// zero, answers it and waits for it to disappear. knopf() returns null when no button has the
// title.
QAbstractButton *knopf(QMessageBox *box, const QString &titel) {
  for (QAbstractButton *b : box->buttons())
    if (b->text() == titel) return b;
  return nullptr;
}

} // namespace

class SeitenmeldungTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void frageFuehrtNurNachJaAus_data() {
    QTest::addColumn<QString>("antwort"); // a button's title, or empty for Escape
    QTest::addColumn<int>("ausgefuehrt");
    QTest::newRow("Endgültig löschen") << QStringLiteral("Endgültig löschen") << 1;
    QTest::newRow("Abbrechen") << QStringLiteral("Abbrechen") << 0;
    QTest::newRow("Escape") << QString() << 0;
  }
  void frageFuehrtNurNachJaAus() {
    QFETCH(QString, antwort);
    QFETCH(int, ausgefuehrt);
    QWidget seite;
    seite.show();
    int gelaufen = 0;
    // A QPointer turns null when the box is deleted, which the last check of this test waits for.
    QPointer<QMessageBox> frage =
        destruktivFragen(&seite, QStringLiteral("„Bohrhammer“ endgültig löschen?"),
                         QStringLiteral("Die Historie geht verloren."),
                         QStringLiteral("Endgültig löschen"), [&gelaufen] { ++gelaufen; });
    QVERIFY(frage);
    QVERIFY(frage->isVisible());
    QCOMPARE(frage->windowModality(), Qt::WindowModal);
    QCOMPARE(frage->windowTitle(), QStringLiteral("„Bohrhammer“ endgültig löschen?"));
    QCOMPARE(frage->text(), QStringLiteral("„Bohrhammer“ endgültig löschen?"));
    QCOMPARE(frage->informativeText(), QStringLiteral("Die Historie geht verloren."));
    QCOMPARE(frage->buttonRole(knopf(frage, QStringLiteral("Endgültig löschen"))),
             QMessageBox::DestructiveRole);
    // Opening the question returns without waiting for an answer and must not run the action by
    // itself.
    QCOMPARE(gelaufen, 0);
    if (antwort.isEmpty()) {
      QTest::keyClick(frage, Qt::Key_Escape);
    } else {
      // Checked first, since a wrong title in the data would give a null button to click.
      QVERIFY(knopf(frage, antwort));
      knopf(frage, antwort)->click();
    }
    // There is no waiting here: the action must have run by the time the click or key press
    // returns.
    QCOMPARE(gelaufen, ausgefuehrt);
    // The deletion may need the event loop, so this one is retried.
    QTRY_VERIFY(!frage);
  }

  void warnungMeldetIhrSchliessen() {
    QWidget seite;
    seite.show();
    int geschlossen = 0;
    QPointer<QMessageBox> warnung = warnungZeigen(&seite, QStringLiteral("Aktion nicht möglich"),
                                                  QStringLiteral("Das Werkzeug ist ausgegeben."),
                                                  [&geschlossen] { ++geschlossen; });
    QVERIFY(warnung);
    QVERIFY(warnung->isVisible());
    QCOMPARE(warnung->windowModality(), Qt::WindowModal);
    QCOMPARE(warnung->windowTitle(), QStringLiteral("Aktion nicht möglich"));
    QCOMPARE(warnung->informativeText(), QStringLiteral("Das Werkzeug ist ausgegeben."));
    // With a single button, OK is the only one that can close the warning.
    QCOMPARE(warnung->buttons().size(), 1);
    QCOMPARE(geschlossen, 0);
    knopf(warnung, QStringLiteral("OK"))->click();
    QCOMPARE(geschlossen, 1);
    QTRY_VERIFY(!warnung);
  }
};

// Widgets need a QApplication, which the guiless main does not create.
QTEST_MAIN(SeitenmeldungTest)
#include "tst_seitenmeldung.moc"
