// Each Tools section left while one of its lists is still out and the lists before it have
// answered: its product switched away, another section opened, both products signed out, the
// window closed. The late answer, whole or cut off by the road, finds nothing that went, and
// what stays takes it in.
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
    for (const auto &[leaving, answer] : HeldLists::leavings()) {
      if (!lists.root) lists.open(VerwaltungsModul::tools);
      if (QTest::currentTestFailed()) return;
      QVERIFY2(showWhileHeld(bereich, list, answer), HeldLists::name(leaving));
      lists.leaveThenRelease(
          VerwaltungsModul::tools, leaving,
          [&] { lists.toolsWindow()->seitenleiste()->zeile(elsewhere(bereich))->click(); },
          [&] { return lists.toolsWindow()->gezeigterBereich() == elsewhere(bereich); });
      if (QTest::currentTestFailed()) {
        qWarning("left by %s, the answer %s", HeldLists::name(leaving), HeldLists::name(answer));
        return;
      }
    }
  }

  // The Tools start: the session check, then the first section's list, each held while the user
  // leaves.
  void startUpListHeldWhenTheUserLeaves_data() {
    QTest::addColumn<QString>("list");
    QTest::newRow("session check") << QStringLiteral("/tools/v1/konto");
    QTest::newRow("first section") << QStringLiteral("/tools/v1/werkzeuge");
  }
  void startUpListHeldWhenTheUserLeaves() {
    QFETCH(QString, list);
    const bool sessionCheck = list == QLatin1String("/tools/v1/konto");
    const ToolsBereich first = ToolsBereich::werkzeuge;
    for (const auto &[leaving, answer] : HeldLists::leavings()) {
      // Before the session is known there is no window whose page could change.
      if (sessionCheck && leaving == HeldLists::Leaving::otherPage) continue;
      // The session is checked once per window: each round builds one. A check cut off signs
      // Tools out: the next round signs in again.
      lists.close();
      if (!VerwaltungsSitzung::shared().speicher().toolsToken()) QVERIFY(lists.signIn());
      lists.holdBack(list, answer);
      lists.build(VerwaltungsModul::tools);
      QVERIFY2(lists.waitUntilOnlyHeldOut(list), HeldLists::name(leaving));
      lists.leaveThenRelease(
          VerwaltungsModul::tools, leaving,
          [&] { lists.toolsWindow()->seitenleiste()->zeile(elsewhere(first))->click(); },
          [&] { return lists.toolsWindow()->gezeigterBereich() == elsewhere(first); },
          !sessionCheck || answer == HeldLists::Answer::whole);
      if (QTest::currentTestFailed()) {
        qWarning("left by %s, the answer %s", HeldLists::name(leaving), HeldLists::name(answer));
        return;
      }
    }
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
    return lists.waitUntilOnlyHeldOut(list);
  }
};

QTEST_MAIN(ToolsHeldListsTest)
#include "tst_toolsheldlists.moc"
