// The parts the Tools list and detail pages share: a new header or action bar takes the old
// one's place above the content, a table row answers a click anywhere on it and the keyboard,
// and a list header's search and refresh stop reaching their page once it is gone.
#include "designkit/macpage.h"
#include "support/dialogfit.h"
#include "tools/common/pickerzeile.h"
#include "tools/common/seitenteile.h"
#include "tools/common/verwaltungsdialog.h"
#include "tools/model/werkzeug.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

class TestZeile : public ListenZeile {
public:
  explicit TestZeile(bool pfeil) : ListenZeile(QStringLiteral("TestZeile")) {
    m_name = new QLabel(QStringLiteral("Akkuschrauber"));
    spalte(m_name, std::nullopt);
    spalte(new QLabel(QStringLiteral("Aktiv")), 120);
    abschliessen(pfeil);
  }
  QLabel *name() const { return m_name; }

private:
  QLabel *m_name;
};

} // namespace

class SeitenteileTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  }

  void kopfEinsetzen_data() {
    QTest::addColumn<bool>("mitAltem");
    QTest::addColumn<bool>("mitNeuem");
    QTest::newRow("erster Kopf") << false << true;
    QTest::newRow("neuer Kopf ersetzt den alten") << true << true;
    QTest::newRow("Leiste entfällt") << true << false;
  }
  void kopfEinsetzen() {
    QFETCH(bool, mitAltem);
    QFETCH(bool, mitNeuem);
    QWidget seite;
    auto *spalte = new QVBoxLayout(&seite);
    QPointer<QLabel> alt = mitAltem ? new QLabel(QStringLiteral("alt")) : nullptr;
    if (alt) spalte->addWidget(alt);
    auto *inhalt = new QLabel(QStringLiteral("Inhalt"));
    spalte->addWidget(inhalt, 1);
    auto *neu = mitNeuem ? new QLabel(QStringLiteral("neu")) : nullptr;

    ::kopfEinsetzen(spalte, alt, neu);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The old one is gone, the new one stands on top, the content below keeps its stretch.
    QVERIFY(alt.isNull());
    QCOMPARE(spalte->count(), mitNeuem ? 2 : 1);
    if (neu) QCOMPARE(spalte->itemAt(0)->widget(), neu);
    QCOMPARE(spalte->itemAt(spalte->count() - 1)->widget(), inhalt);
    QCOMPARE(spalte->stretch(spalte->count() - 1), 1);
  }

  void zeileKlick_data() {
    QTest::addColumn<bool>("pfeil");
    QTest::newRow("mit Pfeil") << true;
    QTest::newRow("ohne Pfeil") << false;
  }
  void zeileKlick() {
    QFETCH(bool, pfeil);
    TestZeile zeile(pfeil);
    zeile.resize(500, 40);
    zeile.show();
    QVERIFY(QTest::qWaitForWindowExposed(&zeile));
    QSignalSpy geklickt(&zeile, &QAbstractButton::clicked);

    // A click on a cell's text reaches the row, not the cell.
    const QPoint aufDemNamen = zeile.name()->geometry().center();
    QCOMPARE(zeile.childAt(aufDemNamen), nullptr);
    QTest::mouseClick(&zeile, Qt::LeftButton, {}, aufDemNamen);
    QCOMPARE(geklickt.count(), 1);

    // The keyboard reaches it too.
    QCOMPARE(zeile.focusPolicy(), Qt::StrongFocus);
    zeile.setFocus();
    QTest::keyClick(&zeile, Qt::Key_Space);
    QCOMPARE(geklickt.count(), 2);
    QTest::keyClick(&zeile, Qt::Key_Return);
    QCOMPARE(geklickt.count(), 3);
    QTest::keyClick(&zeile, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(geklickt.count(), 4);
  }

  // The dialog frame takes the height of fields its owner adds, shows or hides after it was
  // built; only in a window too short for them do they scroll, and the frame stays inside it.
  void verwaltungsDialogPasstSichAn_data() {
    QTest::addColumn<int>("fensterHoehe");
    QTest::addColumn<bool>("rollt");
    QTest::newRow("Standardfenster") << 780 << false;
    QTest::newRow("kurzes Fenster") << 300 << true;
  }
  void verwaltungsDialogPasstSichAn() {
    QFETCH(int, fensterHoehe);
    QFETCH(bool, rollt);
    QWidget fenster;
    fenster.resize(1360, fensterHoehe);
    fenster.show();
    auto *dialog = new VerwaltungsDialog(QStringLiteral("Stornieren"), QStringLiteral("Stornieren"),
                                         true, {}, {}, &fenster);
    dialog->setHinweis(QStringLiteral("Die Ausgabe gilt danach als nicht erfolgt."));
    QList<QLineEdit *> felder;
    for (int i = 0; i < 6; ++i) {
      auto *feld = new QLineEdit;
      feld->setAccessibleName(QStringLiteral("Feld %1").arg(i));
      dialog->felder()->addRow(QStringLiteral("Feld %1").arg(i), feld);
      felder << feld;
    }
    felder.last()->hide();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // Shown later: the frame grows for it.
    felder.last()->show();
    QTRY_VERIFY(felder.last()->isVisible());
    QCoreApplication::processEvents();
    auto *rolle = dialog->findChild<QScrollArea *>();
    QVERIFY(rolle);
    QVERIFY(dialog->height() <= fenster.height());
    QCOMPARE(rolle->verticalScrollBar()->maximum() > 0, rollt);
    if (!rollt) {
      const QStringList verdeckt = controlsOutOfView(dialog);
      QVERIFY2(verdeckt.isEmpty(), qPrintable(verdeckt.join(QStringLiteral("; "))));
    }
    delete dialog;
  }

  // The header's date line shows the time of now, not of when the page was built.
  void kopfUhrFolgtDerMinute() {
    QDateTime jetzt(QDate(2026, 3, 12), QTime(20, 16, 59, 500));
    MacSeitenkopf kopf(QStringLiteral("Werkzeuge"), std::optional<QString>(), std::nullopt);
    kopf.setClock([&jetzt] { return jetzt; });
    QCOMPARE(kopf.shownDateText(), QStringLiteral("Donnerstag, 12. März, 20:16"));
    jetzt = jetzt.addSecs(1);
    QTRY_COMPARE_WITH_TIMEOUT(kopf.shownDateText(), QStringLiteral("Donnerstag, 12. März, 20:17"),
                              5000);
  }

  void listenKopfFolgtSeinerSeite() {
    auto seite = std::make_unique<QObject>();
    QString suche = QStringLiteral("Bohr");
    QString gesucht;
    int geladen = 0;
    auto *zusammenfassung = new QLabel;
    std::unique_ptr<MacSeitenkopf> kopf(listenKopf(
        seite.get(),
        {QStringLiteral("Werkzeuge"),
         zusammenfassung,
         QStringLiteral("Werkzeug, Hersteller"),
         QStringLiteral("Suche: Werkzeug, Hersteller"),
         {}},
        [&suche] { return suche; }, [&gesucht](const QString &text) { gesucht = text; },
        [&geladen] { ++geladen; }));
    QLineEdit *feld = kopf->searchEdit();
    QVERIFY(feld);
    QCOMPARE(feld->accessibleName(), QStringLiteral("Suche: Werkzeug, Hersteller"));
    QCOMPARE(feld->placeholderText(), QStringLiteral("Werkzeug, Hersteller"));
    QVERIFY(kopf->refreshButton());

    feld->setText(QStringLiteral("Säge"));
    QCOMPARE(gesucht, QStringLiteral("Säge"));
    kopf->refreshButton()->click();
    QCOMPARE(geladen, 1);

    // The page is gone while its header is still shown: nothing reaches the page any more.
    seite.reset();
    feld->setText(QStringLiteral("Hammer"));
    kopf->refreshButton()->click();
    QCOMPARE(gesucht, QStringLiteral("Säge"));
    QCOMPARE(geladen, 1);
  }

  // A tool picker filled anew (after a retry or a reload) offers the new list and keeps the
  // tool chosen meanwhile where the list still has it.
  void werkzeugPickerBehaeltDieWahl_data() {
    QTest::addColumn<QList<qint64>>("neueIDs");
    QTest::addColumn<QString>("gewaehlt");
    QTest::newRow("noch angeboten") << QList<qint64>{1, 2, 3} << QStringLiteral("Werkzeug 2");
    QTest::newRow("nicht mehr angeboten") << QList<qint64>{1, 3} << QStringLiteral("Bitte wählen");
  }
  void werkzeugPickerBehaeltDieWahl() {
    QFETCH(QList<qint64>, neueIDs);
    QFETCH(QString, gewaehlt);
    const auto werkzeuge = [](const QList<qint64> &ids) {
      QList<Werkzeug> liste;
      for (const qint64 id : ids) {
        Werkzeug w;
        w.id = id;
        w.name = QStringLiteral("Werkzeug %1").arg(id);
        liste << w;
      }
      return liste;
    };
    const PickerEintrag leer{QStringLiteral("Bitte wählen"), std::nullopt};
    std::unique_ptr<QComboBox> auswahl(picker(QStringLiteral("Werkzeug"), leer));
    werkzeugeAnbieten(auswahl.get(), leer, werkzeuge({1, 2}));
    QCOMPARE(auswahl->count(), 3);
    auswahl->setCurrentIndex(2);
    QCOMPARE(pickerAuswahl(auswahl.get()), std::optional<qint64>(2));

    werkzeugeAnbieten(auswahl.get(), leer, werkzeuge(neueIDs));
    QCOMPARE(auswahl->count(), neueIDs.size() + 1);
    QCOMPARE(auswahl->itemText(0), QStringLiteral("Bitte wählen"));
    for (qsizetype i = 0; i < neueIDs.size(); ++i)
      QCOMPARE(auswahl->itemData(int(i) + 1).toLongLong(), neueIDs.at(i));
    QCOMPARE(auswahl->currentText(), gewaehlt);
  }
};

QTEST_MAIN(SeitenteileTest)
#include "tst_seitenteile.moc"
