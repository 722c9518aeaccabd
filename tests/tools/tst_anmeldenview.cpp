// The tools module's own sign-in screen against the fake service and the Secret Service.
#include "accounts.h"
#include "fakeservice.h"
#include "routes.h"
#include "support/accessiblenames.h"
#include "support/keyringsession.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolssitzung.h"
#include "tools/client/werkzeugbildspeicher.h"
#include "tools/signin/anmeldenview.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using Art = ToolsAnmeldung::Zustand::Art;

// The tests fill in the sign-in view through fields found by name, start a sign-in with Return, a
// click or `anmelden()`, and compare the view with the session behind it. The fake service and the
// picture store are shared by the whole class. init() gives each test a new session, no stored
// token and an empty request log, so counts of logins hold for one test alone. `laeuftChanged`
// fires once at the start and once at the end of a sign-in, so two signals mean that it is over.
class AnmeldenViewTest : public QObject {
  Q_OBJECT

  fake::Service service;
  QNetworkAccessManager network;
  QTemporaryDir bilder;
  std::unique_ptr<WerkzeugBildSpeicher> bildSpeicher;
  // Declared last and so destroyed first: the session works with the network manager and a plain
  // pointer to the picture store, and both must outlive it.
  std::unique_ptr<ToolsAnmeldung> sitzung;

  // Accepts the accessible name or the object name, because the fields are looked up by the first
  // and the sign-in button by the second. Returns nullptr if nothing matches.
  template <typename T> static T *kind(QWidget &view, const QString &name) {
    for (T *w : view.findChildren<T *>())
      if (w->accessibleName() == name || w->objectName() == name) return w;
    return nullptr;
  }
  static QLineEdit *email(QWidget &v) {
    return kind<QLineEdit>(v, QStringLiteral("E-Mail-Adresse"));
  }
  static QLineEdit *passwort(QWidget &v) { return kind<QLineEdit>(v, QStringLiteral("Passwort")); }
  static QPushButton *knopf(QWidget &v) {
    return kind<QPushButton>(v, QStringLiteral("passwort-anmelden"));
  }
  // The line is recognised by its form, as the first visible label with word wrap and plain text.
  // Errors and the notice are both read this way, and an empty result means that neither is shown.
  static QString fehlerZeile(QWidget &v) {
    for (QLabel *l : v.findChildren<QLabel *>())
      if (l->wordWrap() && l->isVisibleTo(&v) && l->textFormat() == Qt::PlainText) return l->text();
    return {};
  }
  // A frame without the property yields an invalid QVariant, which toBool() turns into false, so
  // other frames do not count.
  static bool rotUmrandet(QWidget &v) {
    for (QFrame *f : v.findChildren<QFrame *>())
      if (f->property("fehlerRahmen").toBool()) return true;
    return false;
  }
  int anmeldungen() const {
    return service.receivedFor("POST", QStringLiteral("/api/login")).size();
  }

private Q_SLOTS:
  void initTestCase() {
    // Moves Qt's standard paths to test locations, so the user's own settings and caches stay
    // untouched.
    QStandardPaths::setTestModeEnabled(true);
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    QCoreApplication::setOrganizationName(QStringLiteral("TELMOKAR-Test"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_anmeldenview"));
    fake::setUpDemo(service);
    QVERIFY(service.listen());
    bildSpeicher = std::make_unique<WerkzeugBildSpeicher>(bilder.filePath(QStringLiteral("cache")));
  }

  void init() {
    // A test that signed in leaves a token behind. Provider and token are cleared before the new
    // session is built, so that it starts signed out.
    ToolsSitzung::setTokenAnbieter({});
    ToolsSitzung::tokenLoeschen();
    service.clearReceived();
    sitzung =
        std::make_unique<ToolsAnmeldung>(network, QUrl(service.baseUrl()), bildSpeicher.get());
  }
  void cleanupTestCase() { ToolsSitzung::tokenLoeschen(); }

  void everyControlHasAName() {
    AnmeldenView view(*sitzung);
    view.resize(900, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QStringList unnamed = controlsWithoutName(&view);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
  }

  void incompleteInputSendsNothing() {
    AnmeldenView view(*sitzung);
    view.show();
    // An address made only of blanks and tabs counts as missing, so the button stays locked.
    email(view)->setText(QStringLiteral(" \t "));
    passwort(view)->setText(QStringLiteral("telmokar-demo"));
    QVERIFY(!knopf(view)->isEnabled());
    // Return in the field does not go through the button, so the locked button alone would not
    // stop it.
    QTest::keyClick(passwort(view), Qt::Key_Return);
    QVERIFY(!view.laeuft());
    email(view)->setText(QStringLiteral("demo@telmokar.example"));
    passwort(view)->setText(QStringLiteral("   ")); // blanks count as a password
    QVERIFY(knopf(view)->isEnabled());
    passwort(view)->clear();
    QVERIFY(!knopf(view)->isEnabled());
    QCOMPARE(anmeldungen(), 0);
  }

  void demoAccountSignsIn() {
    AnmeldenView view(*sitzung);
    view.show();
    QSignalSpy laeuft(&view, &AnmeldenView::laeuftChanged);
    email(view)->setText(QStringLiteral("demo@telmokar.example"));
    passwort(view)->setText(QStringLiteral("telmokar-demo"));
    QTest::keyClick(passwort(view), Qt::Key_Return);
    QTest::keyClick(passwort(view), Qt::Key_Return); // a second Return starts nothing
    // Checked before the event loop runs again, while the sign-in is still open and the input is
    // locked.
    QVERIFY(view.laeuft());
    QVERIFY(!knopf(view)->isEnabled());
    QVERIFY(!email(view)->isEnabled());
    QTRY_COMPARE(laeuft.size(), 2);
    // One request in spite of two Returns.
    QCOMPARE(anmeldungen(), 1);
    QCOMPARE(sitzung->zustand().art, Art::angemeldet);
    // The password is emptied once the sign-in is over, while the address stays.
    QVERIFY(passwort(view)->text().isEmpty());
    QCOMPARE(email(view)->text(), QStringLiteral("demo@telmokar.example"));
    QVERIFY(!view.fehler());
    QVERIFY(fehlerZeile(view).isEmpty());
  }

  void failureShowsTheSessionsText() {
    AnmeldenView view(*sitzung);
    view.show();
    QSignalSpy laeuft(&view, &AnmeldenView::laeuftChanged);
    email(view)->setText(QStringLiteral("demo@telmokar.example"));
    passwort(view)->setText(QStringLiteral("falsch-falsch"));
    QTest::mouseClick(knopf(view), Qt::LeftButton);
    // A refused sign-in ends with the same two signals, so the wait works as it does for success.
    QTRY_COMPARE(laeuft.size(), 2);
    QCOMPARE(fehlerZeile(view), QStringLiteral("E-Mail-Adresse oder Passwort ist falsch."));
    QVERIFY(passwort(view)->text().isEmpty());
    QCOMPARE(email(view)->text(), QStringLiteral("demo@telmokar.example"));
    QVERIFY(rotUmrandet(view));
    QTest::keyClicks(passwort(view), QStringLiteral("neu"));
    QVERIFY(rotUmrandet(view)); // typing does not clear the error
    QCOMPARE(sitzung->zustand().art == Art::angemeldet, false);
  }

  void noticeShowsWithoutRedBorders() {
    const QString hinweis =
        QStringLiteral("Deine Anmeldung ist abgelaufen. Bitte melde dich erneut an.");
    AnmeldenView view(*sitzung, hinweis);
    view.show();
    QCOMPARE(fehlerZeile(view), hinweis);
    // A notice uses the same line as an error, but only an error marks the fields.
    QVERIFY(!rotUmrandet(view));
    email(view)->setText(QStringLiteral("demo@telmokar.example"));
    passwort(view)->setText(QStringLiteral("telmokar-demo"));
    view.anmelden();
    QVERIFY(view.laeuft());
    QCOMPARE(fehlerZeile(view), hinweis);
    // Lets the sign-in end inside this test, so that it does not run on into the next one, whose
    // init() replaces the session.
    QTRY_VERIFY(!view.laeuft());
  }

  void showPasswordKeepsIt() {
    AnmeldenView view(*sitzung);
    view.show();
    passwort(view)->setText(QStringLiteral("geheim"));
    QCOMPARE(passwort(view)->echoMode(), QLineEdit::Password);
    auto *zeigen = kind<QToolButton>(view, QStringLiteral("Passwort anzeigen"));
    QVERIFY(zeigen);
    zeigen->click();
    QCOMPARE(passwort(view)->echoMode(), QLineEdit::Normal);
    // The button's name changes with its state and tells a screen reader what the next press does.
    QCOMPARE(zeigen->accessibleName(), QStringLiteral("Passwort verbergen"));
    zeigen->click();
    QCOMPARE(passwort(view)->echoMode(), QLineEdit::Password);
    QCOMPARE(passwort(view)->text(), QStringLiteral("geheim"));
  }

  void signInOutlivesTheScreen() {
    auto view = std::make_unique<AnmeldenView>(*sitzung);
    email(*view)->setText(QStringLiteral("demo@telmokar.example"));
    passwort(*view)->setText(QStringLiteral("telmokar-demo"));
    view->anmelden();
    // Destroys the view while its request is still open. The sign-in belongs to the session, which
    // must finish it without touching the view again.
    view.reset();
    QTRY_COMPARE(sitzung->zustand().art, Art::angemeldet);
  }
};

QTEST_MAIN(AnmeldenViewTest)
#include "tst_anmeldenview.moc"
