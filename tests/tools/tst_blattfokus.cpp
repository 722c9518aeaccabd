// Every Tools sheet opens with its first field focused, so what the user types at once lands
// there and not on a button or on the scroll area around the fields.
#include "tools/beaconmonitor/quittungdialog.h"
#include "tools/cases/kofferbearbeitenview.h"
#include "tools/damages/schadendetailmac.h"
#include "tools/damages/schadenmeldenview.h"
#include "tools/inventory/inventarfixture.h"
#include "tools/inventory/werkzeuganlegenview.h"
#include "tools/issuing/ausgabeanlegenview.h"
#include "tools/issuing/ausgabekorrekturdialog.h"
#include "tools/issuing/ausgaberueckgabeview.h"
#include "tools/issuing/kofferausgabeview.h"
#include "tools/maintenance/durchfuehrungaktionen.h"
#include "tools/maintenance/wartungsplanformular.h"
#include "tools/reports/kostenformular.h"
#include "tools/reports/kostentabelle.h"
#include "tools/staff/einladendialog.h"
#include "tools/staff/mitarbeiterformular.h"
#include "tools/staff/standortformular.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <functional>

namespace {

using BlattBauer = std::function<QDialog *(ToolsAnmeldung &, QWidget *)>;

// Only id and name are set, the rest keeps the defaults of Werkzeug. A preset tool is what
// separates the rows "Schaden melden" and "Schaden melden ohne Werkzeug": with it the focus is
// expected on the Kurzbeschreibung, without it on the tool itself.
Werkzeug werkzeug() {
  Werkzeug w;
  w.id = 1;
  w.name = QStringLiteral("Akku-Bohrschrauber");
  return w;
}

// A sheet's first field in the sense of the user: the accessible name of the focused control,
// or of the control the focused part belongs to.
QString fokusName() {
  // The search starts at the focused widget and climbs through its parents, so the nearest name
  // wins and an unnamed inner editor reports the control around it. Without a focus widget, or
  // without a name up to the top, the result is empty and matches no row.
  for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (!w->accessibleName().isEmpty()) return w->accessibleName();
  return {};
}

} // namespace

// Lets addColumn and QFETCH carry the builder as a test value. The macro specializes a Qt template
// and so stands outside the anonymous namespace.
Q_DECLARE_METATYPE(BlattBauer)

class BlattFokusTest : public QObject {
  Q_OBJECT

  InventarFixture f;
  // Handed to every builder as the parent. It is made anew in init() for each data row and deleted
  // in cleanup().
  QWidget *m_fenster = nullptr;

private Q_SLOTS:
  void initTestCase() {
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    f.start("tst_blattfokus");
  }
  void init() {
    f.anmelden(true);
    m_fenster = new QWidget;
    m_fenster->resize(1360, 780);
    m_fenster->show();
    // QApplication::focusWidget() is null while no window of the application is active, so each
    // row starts from an active window.
    QVERIFY(QTest::qWaitForWindowActive(m_fenster));
  }
  void cleanup() {
    // The window goes before f.ende() ends the session that the sheets were built on.
    delete m_fenster;
    f.ende();
  }

  void erstesFeldNimmtDasGetippte_data() {
    QTest::addColumn<BlattBauer>("bauen");
    QTest::addColumn<QString>("feld");
    // Adds one row: its name, the builder, and the accessible name fokusName() has to report. The
    // name is read as UTF-8 because some hold umlauts, such as "Begründung".
    const auto zeile = [](const char *blatt, BlattBauer bauen, const char *feld) {
      QTest::newRow(blatt) << bauen << QString::fromUtf8(feld);
    };
    zeile(
        "Mitarbeiter anlegen",
        [](ToolsAnmeldung &a, QWidget *p) {
          return new MitarbeiterFormular(a, MitarbeiterFormular::Ziel::neu(), {}, p);
        },
        "Vorname (Pflicht)");
    zeile(
        "Standort anlegen",
        [](ToolsAnmeldung &a, QWidget *p) {
          return new StandortFormular(a, StandortFormular::Ziel::neu(), {}, p);
        },
        "Name (Pflicht)");
    zeile(
        "Mitarbeiter einladen",
        [](ToolsAnmeldung &a, QWidget *p) { return new EinladenDialog(a, {}, {}, p); }, "Vorname");
    zeile(
        "Durchführung korrigieren",
        [](ToolsAnmeldung &a, QWidget *p) {
          // The action passed in is a coroutine that finishes at once without an error. The test
          // types into the first field and closes the sheet, so nothing has to be sent.
          return new StornoGrundDialog(
              a, QStringLiteral("Durchführung korrigieren"), QStringLiteral("Text"),
              QStringLiteral("Weiter"), QStringLiteral("Korrektur: "),
              [](QString) -> QCoro::Task<std::optional<ToolsAPIFehler>> { co_return std::nullopt; },
              p);
        },
        "Begründung");
    zeile(
        "Ausgabe stornieren",
        [](ToolsAnmeldung &a, QWidget *p) {
          AusgabeKorrektur k;
          k.art = AusgabeKorrektur::Art::storno;
          k.ziel.name = QStringLiteral("Akku-Bohrschrauber");
          return new AusgabeKorrekturDialog(k, a, {}, p);
        },
        "Begründung");
    zeile(
        "Schaden melden",
        [](ToolsAnmeldung &a, QWidget *p) {
          SchadenMeldenView::Optionen optionen;
          optionen.werkzeug = werkzeug();
          return new SchadenMeldenView(a, optionen, p);
        },
        "Kurzbeschreibung");
    zeile(
        "Schaden melden ohne Werkzeug",
        [](ToolsAnmeldung &a, QWidget *p) { return new SchadenMeldenView(a, {}, p); }, "Werkzeug");
    zeile(
        "Plan anlegen",
        [](ToolsAnmeldung &a, QWidget *p) {
          return new WartungsPlanFormular(a, std::nullopt, {}, p);
        },
        "Werkzeug");
    zeile(
        "Kosten erfassen",
        [](ToolsAnmeldung &a, QWidget *p) {
          auto *formular = new KostenFormular(a, {}, p);
          // Unlike the other rows, this one starts the load itself: the picker check needs more
          // than one entry to choose from.
          formular->laden();
          return formular;
        },
        "Werkzeug");
    zeile(
        "Kostenposten stornieren",
        [](ToolsAnmeldung &, QWidget *p) { return new StornoDialog(Kostenposten{}, {}, p); },
        "Grund der Stornierung");
    zeile(
        "Status ändern",
        [](ToolsAnmeldung &, QWidget *p) {
          return new StatusDialog(SchadenStatus::inBearbeitung, p);
        },
        "Notiz");
    zeile(
        "Meldung quittieren",
        [](ToolsAnmeldung &, QWidget *p) { return new QuittungDialog(BeaconMeldung{}, {}, p); },
        "Notiz");
    zeile(
        "Werkzeug anlegen",
        [](ToolsAnmeldung &a, QWidget *p) {
          return new WerkzeugAnlegenView(std::nullopt, a, {}, p);
        },
        "Name (Pflicht)");
    zeile(
        "Koffer anlegen",
        [](ToolsAnmeldung &a, QWidget *p) {
          return new KofferBearbeitenView(std::nullopt, a, {}, p);
        },
        "Name");
    zeile(
        "Werkzeug ausgeben",
        [](ToolsAnmeldung &a, QWidget *p) { return new AusgabeAnlegenView(a, {}, p); }, "Werkzeug");
    zeile(
        "Koffer ausgeben",
        [](ToolsAnmeldung &a, QWidget *p) { return new KofferAusgabeView(a, {}, p); }, "Koffer");
    zeile(
        "Werkzeug zurücknehmen",
        [](ToolsAnmeldung &a, QWidget *p) {
          Ausgabe ausgabe;
          ausgabe.id = 1;
          ausgabe.werkzeug = {1, QStringLiteral("Akku-Bohrschrauber")};
          ausgabe.mitarbeiter = {2, QStringLiteral("Tim Berger"), std::nullopt};
          ausgabe.ausgegebenAm = QStringLiteral("2026-01-05T08:00:00Z");
          return new AusgabeRueckgabeView(ausgabe, a, {}, p);
        },
        "Einwandfrei");
  }

  // The sheet opens, the user types at once: a text field takes the text, a picker chooses the
  // entry typed, a choice is made with the space bar.
  void erstesFeldNimmtDasGetippte() {
    QFETCH(BlattBauer, bauen);
    QFETCH(QString, feld);
    QDialog *blatt = bauen(*f.sitzung, m_fenster);
    // close() at the end then also deletes the sheet, so blatt must not be used after it.
    blatt->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, whereas exec() would block here and the typing below would never
    // run.
    blatt->open();
    QVERIFY(QTest::qWaitForWindowActive(blatt));
    // Polled for up to five seconds, because the focus may settle only after the window has become
    // active.
    QTRY_COMPARE_WITH_TIMEOUT(fokusName(), feld, 5000);

    QWidget *fokus = QApplication::focusWidget();
    // The name alone would also fit a control of the same name in the window behind; this ties the
    // focus to the sheet.
    QVERIFY(blatt->isAncestorOf(fokus));
    if (auto *auswahl = qobject_cast<QComboBox *>(fokus)) {
      // What a picker offers may still be on its way.
      QTRY_VERIFY_WITH_TIMEOUT(auswahl->count() > 1, 5000);
      // The last entry is the target, so the typing has to move the selection away from the first
      // one. The box jumps to an entry that begins with the typed letters, "Akku-" for
      // "Akku-Bohrschrauber", so these five must not begin an earlier entry too.
      const QString letzter = auswahl->itemText(auswahl->count() - 1);
      QTest::keyClicks(fokus, letzter.left(5));
      QCOMPARE(auswahl->currentText(), letzter);
    } else if (auto *wahl = qobject_cast<QAbstractButton *>(fokus)) {
      // Checked beforehand, so that the state after the space bar is proven to come from the key.
      QVERIFY(!wahl->isChecked());
      QTest::keyClick(fokus, Qt::Key_Space);
      QVERIFY(wahl->isChecked());
    } else {
      QTest::keyClicks(fokus, QStringLiteral("Probe"));
      // The static_cast holds because the condition has just matched the type. Otherwise the field
      // is taken to be a QPlainTextEdit, so a first field of another class needs a branch of its
      // own.
      const QString text = qobject_cast<QLineEdit *>(fokus)
                               ? static_cast<QLineEdit *>(fokus)->text()
                               : qobject_cast<QPlainTextEdit *>(fokus)->toPlainText();
      // Compares the end only, so a field that opens with text in it passes as well, provided the
      // cursor stands behind that text: "Korrektur: Probe" would do.
      QVERIFY2(text.endsWith(QStringLiteral("Probe")), qPrintable(text));
    }
    blatt->close();
  }
};

QTEST_MAIN(BlattFokusTest)
#include "tst_blattfokus.moc"
