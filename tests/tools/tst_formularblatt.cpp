// What the Tools form sheets share: how a save ends (closing, a refusal under the fields, an
// expired sign-in, a sheet closed while its answer is on its way), the keyboard's way through
// the sheet, and the pickers that a load fills and that say when it failed.
#include "support/keyringsession.h"
#include "tools/common/formularblatt.h"
#include "tools/common/ladefehlerzeile.h"
#include "tools/common/pickerzeile.h"
#include "tools/inventory/inventarfixture.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>

namespace {

// The path that durchfuehrungErfassen(1, …) posts to. Holding answers, scripting refusals and
// counting requests all go by it, so its plan id must stay the one used in speichern().
const QString kPfad = QStringLiteral("/tools/v1/wartung/1/durchfuehrung");

// A sheet with one field that records an execution of plan 1.
class ProbeBlatt : public FormularBlatt {
  Q_OBJECT

public:
  ProbeBlatt(ToolsAnmeldung &anmeldung, std::function<void()> fertig)
      : FormularBlatt(anmeldung, nullptr), m_fertig(std::move(fertig)) {
    QFormLayout *felder = rahmenBauen({.name = QStringLiteral("ProbeBlatt"),
                                       .titel = QStringLiteral("Probe"),
                                       .minimum = QSize(400, 300),
                                       .groesse = QSize(400, 300)});
    m_von = new QLineEdit;
    // keyboardReachesTheFieldsBeforeTheBar() collects accessible names, so the field needs one of
    // its own besides the row's label.
    m_von->setAccessibleName(QStringLiteral("Durchgeführt von"));
    felder->addRow(QStringLiteral("Durchgeführt von"), m_von);
    // The returned task is dropped on purpose of the click: a QCoro task starts running at once
    // and goes on after its Task object is gone.
    leisteBauen({.speichernTitel = QStringLiteral("Erfassen")}, [this] { speichern(); });
  }

  QLineEdit *vonFeld() const { return m_von; }

  QCoro::Task<> speichern() {
    // A second call while a save is under way ends here, before anything is sent. saveEnds()
    // relies on this when it calls speichern() directly.
    if (speichert()) co_return;
    // The list holds one message for an empty name and none otherwise. A false result ends the
    // coroutine before a request is built.
    if (!eingabePruefen(m_von->text().isEmpty()
                            ? QStringList{QStringLiteral("Bitte einen Namen eingeben.")}
                            : QStringList{}))
      co_return;
    DurchfuehrungEingabe eingabe;
    eingabe.durchgefuehrtVon = m_von->text();
    const ToolsAPI api = m_anmeldung.api(toolsToken());
    // Two callbacks go along. m_fertig tells the page of a successful save and is expected to run
    // even if the sheet has been deleted meanwhile; the other emits beendet(), which the test
    // counts only for a sheet that was not closed early.
    auto aufgabe = speichernUndSchliessen(api.durchfuehrungErfassen(1, eingabe), m_fertig,
                                          [this] { Q_EMIT beendet(); });
    co_await std::move(aufgabe);
  }

Q_SIGNALS:
  // Expected exactly once per save for a sheet left open, whether the save succeeded, was refused
  // or met an expired sign-in.
  void beendet();

private:
  std::function<void()> m_fertig;
  QLineEdit *m_von;
};

} // namespace

class FormularBlattTest : public QObject {
  Q_OBJECT

  InventarFixture f;

private Q_SLOTS:
  void initTestCase() {
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    f.start("tst_formularblatt");
    // Every answer to a save is kept back: the test decides what happens before it arrives.
    f.service.alterAnswers(kPfad, [](fake::Response antwort) {
      antwort.held = true;
      return antwort;
    });
  }
  void init() { f.anmelden(); }
  void cleanup() {
    // Closes sheets that a failed check left open, so they do not reach into the next row.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (qobject_cast<QDialog *>(w)) w->close();
    // Closing a sheet that deletes itself only posts the deletion. It is carried out here, before
    // f.ende() ends the session.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f.ende();
  }

  void saveEnds_data() {
    QTest::addColumn<int>("status");             // 0: the service's own answer
    QTest::addColumn<bool>("vorherGeschlossen"); // the sheet is closed before the answer comes
    QTest::addColumn<int>("fertig");
    QTest::addColumn<QStringList>("fehler"); // shown under the fields of a sheet that stays
    QTest::addColumn<bool>("abgelaufen");
    QTest::newRow("saved: the sheet closes") << 0 << false << 1 << QStringList() << false;
    QTest::newRow("refused: the reason under the fields")
        << 422 << false << 0 << QStringList{QStringLiteral("Plan ist archiviert.")} << false;
    QTest::newRow("expired sign-in: the session ends, the sheet says nothing")
        << 401 << false << 0 << QStringList() << true;
    QTest::newRow("closed meanwhile, then saved: the page still hears of it")
        << 0 << true << 1 << QStringList() << false;
    QTest::newRow("closed meanwhile, then expired: the session still ends")
        << 401 << true << 0 << QStringList() << true;
  }
  void saveEnds() {
    QFETCH(int, status);
    QFETCH(bool, vorherGeschlossen);
    QFETCH(int, fertig);
    QFETCH(QStringList, fehler);
    QFETCH(bool, abgelaufen);
    // Status 0 scripts nothing. A refusal carries the first expected message as its error text, so
    // "Plan ist archiviert." goes out with the 422 and has to come back from blatt->fehler().
    if (status != 0)
      f.service.scriptNext("POST", kPfad,
                           status == 401 ? fake::Response::raw(401, "{}", "application/json")
                                         : fake::Response::error(status, fehler.value(0)));
    int fertigGelaufen = 0;
    // The QPointer turns null once the sheet is deleted, which is how the checks below tell a
    // closed sheet from one that stayed.
    QPointer<ProbeBlatt> blatt =
        new ProbeBlatt(*f.sitzung, [&fertigGelaufen] { ++fertigGelaufen; });
    blatt->show();
    QSignalSpy beendet(blatt.data(), &ProbeBlatt::beendet);

    blatt->vonFeld()->setText(QStringLiteral("Prüfdienst Nord"));
    blatt->speichernKnopf()->click();
    // From here on the request has reached the service and its answer is held, so the state in
    // between can be examined without a race.
    QTRY_COMPARE_WITH_TIMEOUT(f.service.heldCount(), 1, 5000);
    // While the answer is on its way the button says why it is off, and sends nothing more.
    QVERIFY(blatt->speichert());
    QVERIFY(!blatt->speichernKnopf()->isEnabled());
    QCOMPARE(blatt->speichernKnopf()->toolTip(), QStringLiteral("Wird gespeichert …"));
    // Goes past the disabled button, on which a click would do nothing. A second request would
    // show in the count of 1 below.
    blatt->speichern();
    if (vorherGeschlossen) {
      blatt->close();
      // Carries out the deletion now, so the answer really arrives after the sheet is gone.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QVERIFY(!blatt);
    }
    QVERIFY(f.service.releaseHeldTo(f.network));
    // A successful save closes the sheet and so posts its deletion; without this step the pointer
    // below could still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(f.anfragen("POST", kPfad), 1);
    QCOMPARE(fertigGelaufen, fertig);
    QCOMPARE(f.abgelaufen(), abgelaufen);
    if (vorherGeschlossen) return;
    QCOMPARE(beendet.size(), 1);
    // A saved sheet is gone and a refused one is alive: fertig 1 asks for a null pointer, fertig
    // 0, as with 422 and 401, for a set one.
    QCOMPARE(bool(blatt), fertig == 0);
    if (!blatt) return;
    QVERIFY(blatt->isVisible());
    QCOMPARE(blatt->fehler(), fehler);
    // A sheet that stays keeps what was typed and can be saved again.
    QCOMPARE(blatt->vonFeld()->text(), QStringLiteral("Prüfdienst Nord"));
    QVERIFY(!blatt->speichert());
    QVERIFY(blatt->speichernKnopf()->isEnabled());
  }

  // The bar is built after the fields, so Tab goes through the fields first.
  void keyboardReachesTheFieldsBeforeTheBar() {
    ProbeBlatt blatt(*f.sitzung, {});
    // This sheet lives on the stack, so closing it must not delete it.
    blatt.setAttribute(Qt::WA_DeleteOnClose, false);
    QStringList reihenfolge;
    // The focus chain is a ring, so the walk ends when it is back at the sheet. It also holds
    // widgets that Tab skips, which the focus policy sorts out.
    for (QWidget *w = blatt.nextInFocusChain(); w != &blatt; w = w->nextInFocusChain())
      if (w->focusPolicy() & Qt::TabFocus) reihenfolge << w->accessibleName();
    QCOMPARE(reihenfolge, (QStringList{QStringLiteral("Durchgeführt von"),
                                       QStringLiteral("Abbrechen"), QStringLiteral("Erfassen")}));
  }

  void pickerFilledAnew_data() {
    QTest::addColumn<std::optional<qint64>>("gewaehlt");
    QTest::addColumn<QString>("gezeigt");
    // The id is what the second filling is asked to select. 7 is in both lists under different
    // names, 3 only in the first.
    QTest::newRow("the chosen entry is still offered")
        << std::optional<qint64>(7) << QStringLiteral("Bohrhammer");
    QTest::newRow("the chosen entry is gone")
        << std::optional<qint64>(3) << QStringLiteral("Bitte wählen");
    QTest::newRow("nothing chosen") << std::optional<qint64>() << QStringLiteral("Bitte wählen");
  }
  void pickerFilledAnew() {
    QFETCH(std::optional<qint64>, gewaehlt);
    QFETCH(QString, gezeigt);
    const PickerEintrag leer{QStringLiteral("Bitte wählen"), std::nullopt};
    std::unique_ptr<QComboBox> auswahl(picker(QStringLiteral("Werkzeug"), leer));
    QCOMPARE(auswahl->accessibleName(), QStringLiteral("Werkzeug"));
    QCOMPARE(auswahl->count(), 1);
    pickerFuellen(auswahl.get(), leer,
                  {pickerZeile(3, QStringLiteral("Akku-Bohrschrauber")),
                   pickerZeile(7, QStringLiteral("Stichsäge"))},
                  std::nullopt);
    // Index 2 is id 7 here, and again after the second filling. With 3 or nothing handed in,
    // "Bitte wählen" must show all the same, which proves that the selection follows the id and
    // not the old index.
    auswahl->setCurrentIndex(2);

    // The list is replaced: one entry gone, two new.
    pickerFuellen(auswahl.get(), leer,
                  {pickerZeile(5, QStringLiteral("Kreissäge")),
                   pickerZeile(7, QStringLiteral("Bohrhammer")),
                   pickerZeile(9, QStringLiteral("Winkelschleifer"))},
                  gewaehlt);
    QStringList texte;
    for (int i = 0; i < auswahl->count(); ++i)
      texte << auswahl->itemText(i);
    QCOMPARE(texte, (QStringList{QStringLiteral("Bitte wählen"), QStringLiteral("Kreissäge"),
                                 QStringLiteral("Bohrhammer"), QStringLiteral("Winkelschleifer")}));
    QCOMPARE(auswahl->currentText(), gezeigt);
    // An id that is no longer offered reads back as nullopt: 3 goes in, nothing comes out.
    QCOMPARE(pickerAuswahl(auswahl.get()),
             gezeigt == QStringLiteral("Bohrhammer") ? gewaehlt : std::nullopt);
  }

  // A failed load said on a form row of its own: the row's label goes with it, leaving no
  // gap and no label without a field.
  void loadFailureTakesItsRow() {
    QWidget form;
    auto *felder = new QFormLayout(&form);
    felder->addRow(QStringLiteral("Schwere"), new QLineEdit);
    int erneut = 0;
    auto *zeile = new LadeFehlerZeile(QStringLiteral("Mitarbeiter"), [&erneut] { ++erneut; });
    felder->addRow(QStringLiteral("Verantwortlicher Mitarbeiter"), zeile);
    felder->setRowVisible(zeile, false);
    // isVisible() is true only inside a shown window, so the form has to be shown before the row's
    // visibility means anything.
    form.show();
    QWidget *label = felder->labelForField(zeile);

    const QString text =
        QStringLiteral("Die Mitarbeiter konnten nicht geladen werden. Serverfehler (500).");
    zeile->setFehlerMitZeile(text);
    QVERIFY(zeile->isVisible());
    QVERIFY(label->isVisible());
    QCOMPARE(zeile->text(), text);
    zeile->erneutKnopf()->click();
    QCOMPARE(erneut, 1);

    // nullopt takes the failure back: the row and its label hide and the text is emptied.
    zeile->setFehlerMitZeile(std::nullopt);
    QVERIFY(!zeile->isVisible());
    QVERIFY(!label->isVisible());
    QCOMPARE(zeile->text(), QString());
  }
};

QTEST_MAIN(FormularBlattTest)
#include "tst_formularblatt.moc"
