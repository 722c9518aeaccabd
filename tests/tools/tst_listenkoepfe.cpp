// The Tools list pages: a count of the summary line is "–" while the list has not arrived or
// failed to load, never 0, and once the list is there the service's; every Tab stop says what
// it is.
#include "support/accessiblenames.h"
#include "support/taborder.h"
#include "tools/beaconmonitor/beaconueberwachungliste.h"
#include "tools/cases/kofferlisteview.h"
#include "tools/common/toolsseite.h"
#include "tools/damages/schaedenlisteview.h"
#include "tools/inventory/inventarfixture.h"
#include "tools/inventory/werkzeuglisteview.h"
#include "tools/issuing/ausgabenlisteview.h"
#include "tools/maintenance/wartunglisteview.h"
#include "tools/staff/mitarbeiterview.h"
#include "tools/staff/standorteview.h"

#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

class ListenKoepfeTest : public QObject {
  Q_OBJECT

  InventarFixture f;

  using SeitenBauer = std::function<QWidget *(ToolsAnmeldung &)>;

  static SeitenBauer bauer(const QString &seite) {
    if (seite == QLatin1String("werkzeuge"))
      return [](ToolsAnmeldung &a) {
        return new WerkzeugListeView(false, a,
                                     [](const Werkzeug &w) { return new QLabel(w.name); });
      };
    if (seite == QLatin1String("koffer"))
      return [](ToolsAnmeldung &a) { return new KofferListeView(false, a); };
    if (seite == QLatin1String("ausgaben"))
      return [](ToolsAnmeldung &a) { return new AusgabenListeView(a); };
    if (seite == QLatin1String("wartung"))
      return [](ToolsAnmeldung &a) { return new WartungListeView(a, nullptr); };
    if (seite == QLatin1String("mitarbeiter"))
      return [](ToolsAnmeldung &a) { return new MitarbeiterBereichView(a); };
    if (seite == QLatin1String("standorte"))
      return [](ToolsAnmeldung &a) { return new StandorteListeView(a, {}); };
    if (seite == QLatin1String("beacons"))
      return [](ToolsAnmeldung &a) { return new BeaconUeberwachungListe(a); };
    return [](ToolsAnmeldung &a) { return new SchaedenListeView(a); };
  }

  // The summary as a screen reader hears it: the one label that names a count line.
  static QString zusammenfassung(const QWidget &seite, const QString &erkennung) {
    for (const QLabel *label : seite.findChildren<QLabel *>())
      if (label->accessibleName().contains(erkennung)) return label->accessibleName();
    return {};
  }

private Q_SLOTS:
  void initTestCase() {
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    f.start("tst_listenkoepfe");
  }
  void init() { f.anmelden(); }
  void cleanup() { f.ende(); }

  void zahlen_data() {
    QTest::addColumn<QString>("seite");
    QTest::addColumn<QString>("pfad");
    QTest::addColumn<QString>("erkennung");
    QTest::addColumn<QString>("unbekannt");
    QTest::newRow("werkzeuge") << "werkzeuge"
                               << "/tools/v1/werkzeuge"
                               << " Werkzeuge · "
                               << "– Werkzeuge · – Typen";
    QTest::newRow("koffer") << "koffer"
                            << "/tools/v1/koffer"
                            << " aktive Werkzeugkoffer · "
                            << "– aktive Werkzeugkoffer · – Werkzeuge zugeordnet";
    QTest::newRow("ausgaben") << "ausgaben"
                              << "/tools/v1/ausgaben"
                              << " offene Ausgaben · "
                              << "– offene Ausgaben · – überfällig";
    QTest::newRow("schaeden") << "schaeden"
                              << "/tools/v1/schaeden"
                              << " in Bearbeitung"
                              << "– offen · – in Bearbeitung";
    QTest::newRow("wartung") << "wartung"
                             << "/tools/v1/wartung"
                             << " bald fällig · "
                             << "– überfällig · – bald fällig · – Pläne";
  }

  // While loading and after a failed first load the counts are unknown; after a good load they
  // are numbers.
  void zahlen() {
    QFETCH(QString, seite);
    QFETCH(QString, pfad);
    QFETCH(QString, erkennung);
    QFETCH(QString, unbekannt);
    f.service.scriptNext("GET", pfad, fake::Response::error(500, QStringLiteral("Kaputt.")));
    QWidget *inhalt = bauer(seite)(*f.sitzung);
    auto navigation = std::make_unique<ToolsNavigation>(inhalt);
    navigation->resize(1100, 700);
    QCOMPARE(zusammenfassung(*inhalt, erkennung), unbekannt);
    QSignalSpy geladen(inhalt, SIGNAL(geladen()));
    navigation->show();
    QVERIFY(geladen.wait(5000));
    QVERIFY(f.anfragen("GET", pfad) >= 1);
    QCOMPARE(zusammenfassung(*inhalt, erkennung), unbekannt);

    // Loaded again, now answered: numbers, no dash.
    navigation->hide();
    navigation->show();
    QVERIFY(geladen.wait(5000));
    const QString bekannt = zusammenfassung(*inhalt, erkennung);
    QVERIFY2(!bekannt.isEmpty() && !bekannt.contains(QStringLiteral("–")), qPrintable(bekannt));
  }

  // Tab goes from row to row and control to control: the page's scroll area, which shows and
  // says nothing when focused, is no stop of its own, and every stop has a name.
  void tabHalteHabenNamen_data() {
    QTest::addColumn<QString>("seite");
    for (const char *seite : {"werkzeuge", "koffer", "ausgaben", "schaeden", "wartung",
                              "mitarbeiter", "standorte", "beacons"})
      QTest::newRow(seite) << QString::fromLatin1(seite);
  }
  void tabHalteHabenNamen() {
    QFETCH(QString, seite);
    QWidget *inhalt = bauer(seite)(*f.sitzung);
    auto navigation = std::make_unique<ToolsNavigation>(inhalt);
    navigation->resize(1135, 700);
    QSignalSpy geladen(inhalt, SIGNAL(geladen()));
    navigation->show();
    QVERIFY(geladen.wait(5000));
    QCoreApplication::processEvents();
    for (QWidget *halt : tabOrderWidgets(navigation.get()))
      QVERIFY2(!qobject_cast<QScrollArea *>(halt), qPrintable(halt->accessibleName()));
    const QStringList ohneNamen = controlsWithoutName(navigation.get());
    QVERIFY2(ohneNamen.isEmpty(), qPrintable(ohneNamen.join(QStringLiteral("; "))));
  }
};

QTEST_MAIN(ListenKoepfeTest)
#include "tst_listenkoepfe.moc"
