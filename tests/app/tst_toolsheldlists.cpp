// Each Tools section left, its product switched away and its window closed while one of its
// lists is still out: the late answer finds nothing that went, and what stays takes it in.
#include "heldlists.h"
#include "support/scribblefreedmemory.h"
#include "tools/common/toolsbereich.h"

Q_DECLARE_METATYPE(ToolsBereich)

class ToolsHeldListsTest : public QObject {
  Q_OBJECT

  HeldLists lists;

private Q_SLOTS:
  void initTestCase() {
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    QVERIFY(lists.start(QStringLiteral("tst_toolsheldlists")));
  }
  void cleanup() { lists.close(); }

  // Each list a section asks for; tool photos are left out.
  void sectionProductAndWindowGoWhileAListIsOut_data() {
    QTest::addColumn<ToolsBereich>("bereich");
    QTest::addColumn<QString>("list");
    const QList<std::pair<ToolsBereich, QStringList>> bereiche = {
        {ToolsBereich::dashboard, {"/tools/v1/dashboard"}},
        {ToolsBereich::werkzeuge, {"/tools/v1/werkzeuge"}},
        {ToolsBereich::koffer, {"/tools/v1/koffer"}},
        {ToolsBereich::standorte, {"/tools/v1/standorte"}},
        {ToolsBereich::ausgabe,
         {"/tools/v1/ausgaben", "/tools/v1/kofferausgaben", "/tools/v1/mitarbeiter"}},
        {ToolsBereich::mitarbeiter,
         {"/tools/v1/rollen", "/tools/v1/mitarbeiter", "/tools/v1/ausgaben"}},
        {ToolsBereich::wartung, {"/tools/v1/wartung", "/tools/v1/wartung/durchfuehrungen"}},
        {ToolsBereich::schaeden, {"/tools/v1/schaeden"}},
        {ToolsBereich::beacons, {"/tools/v1/beacons/verwaltung", "/tools/v1/beacons/ueberwachung"}},
        {ToolsBereich::berichte, {"/tools/v1/berichte", "/tools/v1/kosten"}},
        {ToolsBereich::archiv, {"/tools/v1/werkzeuge"}},
        {ToolsBereich::einstellungen, {"/tools/v1/profil", "/tools/v1/einstellungen"}},
    };
    for (const auto &[bereich, paths] : bereiche)
      for (const QString &path : paths)
        QTest::addRow("%s %s", qPrintable(toolsbereich::titel(bereich)), qPrintable(path))
            << bereich << path;
  }
  void sectionProductAndWindowGoWhileAListIsOut() {
    QFETCH(ToolsBereich, bereich);
    QFETCH(QString, list);
    lists.open(VerwaltungsModul::tools);
    if (QTest::currentTestFailed()) return;

    // The other product: the answer comes after the whole Tools window went.
    QPointer<MacHauptansicht> fenster = lists.toolsWindow();
    QVERIFY(showWhileHeld(bereich, list));
    lists.root->setProduct(VerwaltungsModul::fleet);
    QTRY_VERIFY(!fenster);
    lists.release();
    lists.root->setProduct(VerwaltungsModul::tools);
    lists.shownAfresh(VerwaltungsModul::tools);
    if (QTest::currentTestFailed()) return;

    // Another section: the answer comes after the section's page went, to what stays, and the
    // road ends it itself.
    fenster = lists.toolsWindow();
    QVERIFY(showWhileHeld(bereich, list, HeldLists::Answer::pastTheLimit));
    fenster->seitenleiste()->zeile(elsewhere(bereich))->click();
    lists.release();
    QTRY_VERIFY(lists.settled());
    QCOMPARE(fenster->gezeigterBereich(), elsewhere(bereich));

    // The window closed while the answer is still out.
    lists.rebuild(VerwaltungsModul::tools);
    if (QTest::currentTestFailed()) return;
    QVERIFY(showWhileHeld(bereich, list));
    lists.close();
  }

private:
  static ToolsBereich elsewhere(ToolsBereich bereich) {
    return bereich == ToolsBereich::dashboard ? ToolsBereich::werkzeuge : ToolsBereich::dashboard;
  }
  // The page of `bereich` shown while the answer to `list` is kept back.
  bool showWhileHeld(ToolsBereich bereich, const QString &list,
                     HeldLists::Answer form = HeldLists::Answer::whole) {
    MacHauptansicht *fenster = lists.toolsWindow();
    if (!fenster) return false;
    // The same section again keeps its page: from another one it is built and loads anew.
    if (fenster->gezeigterBereich() == bereich)
      fenster->seitenleiste()->zeile(elsewhere(bereich))->click();
    lists.holdBack(list, form);
    fenster->seitenleiste()->zeile(bereich)->click();
    return QTest::qWaitFor([&] { return lists.isHeld(list); }, 5000);
  }
};

QTEST_MAIN(ToolsHeldListsTest)
#include "tst_toolsheldlists.moc"
