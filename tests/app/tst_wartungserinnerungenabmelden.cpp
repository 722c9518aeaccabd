// Signing out of Tools removes the pending maintenance reminders: they name this account's tools
// and would reach whoever signs in next on this desktop.
#include "app/maintenancereminders.h"
#include "platform/reminders/localreminders.h"
#include "support/keyringsession.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolskonto.h"
#include "tools/maintenance/wartungserinnerungen.h"

#include <QNetworkAccessManager>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

// Drives one ToolsAnmeldung through signed in, checking and signed out, and after the last two
// steps reads which reminders are still pending.
class TestWartungsErinnerungenAbmelden : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() {
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    // Has to come before the first QSettings object: on XDG desktops test mode also redirects the
    // settings files, so the clear() below empties the test's own file and not the user's.
    QStandardPaths::setTestModeEnabled(true);
    QSettings().clear();
  }

  void abmeldenEntferntNurWartungserinnerungen() {
    QNetworkAccessManager netz;
    ToolsAnmeldung anmeldung(netz, QUrl(QStringLiteral("http://127.0.0.1:9")));
    anmeldung.setZustand(ToolsAnmeldung::Zustand::angemeldet(ToolsKonto{}));
    wartungsErinnerungenStarten(anmeldung, &wartungserinnerungen::erinnerungenEntfernen);
    platform::LocalReminders &erinnerungen = wartungsErinnerungen();
    // Thirty days ahead, so neither reminder comes due during the test and the pending list can
    // shrink only by removal.
    const QDateTime spaeter = QDateTime::currentDateTime().addDays(30);
    QVERIFY(erinnerungen.add({QStringLiteral("tools-wartung-1-faellig-2099-01-01"), spaeter,
                              QStringLiteral("Prüfung heute fällig: DGUV V3"), QString()}));
    // The control entry: its id lacks the "tools-wartung-" beginning of the other one, and it has
    // to survive the sign-out.
    QVERIFY(erinnerungen.add({QStringLiteral("anderes"), spaeter, QStringLiteral("X"), QString()}));
    // Checking the token again is no sign-out.
    anmeldung.setZustand(ToolsAnmeldung::Zustand::pruefe());
    QCOMPARE(erinnerungen.pendingIds().size(), 2);
    anmeldung.setZustand(ToolsAnmeldung::Zustand::abgemeldet(ToolsAnmeldung::kAbgelaufen));
    QCOMPARE(erinnerungen.pendingIds(), QStringList{QStringLiteral("anderes")});
  }
};

QTEST_MAIN(TestWartungsErinnerungenAbmelden)
#include "tst_wartungserinnerungenabmelden.moc"
