// The sign-in screen against the fake service.
#include "app/session/schluesselbundspeicher.h"
#include "app/session/verwaltungssitzung.h"
#include "app/telmokardeskapp.h"
#include "app/telmokarloginview.h"
#include "designkit/accessibility.h"
#include "designkit/buttons.h"
#include "designkit/logoraster.h"
#include "fakeservice.h"
#include "platform/tokenkinds.h"
#include "routes.h"
#include "support/accessiblenames.h"
#include "support/keyringsession.h"

#include <QAccessible>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {
// The objects that were announced as alerts.
QList<QObject *> &alerted() {
  // The list is static because recordAlerts() is handed over as a plain function pointer and has
  // no test object to write to. It therefore keeps its entries from one case to the next until
  // someone clears it.
  static QList<QObject *> objects;
  return objects;
}
// Keeps alerts and drops other announcement types, so a test can count how often one particular
// label was announced.
void recordAlerts(QObject *object, QAccessible::Event type) {
  if (type == QAccessible::Alert) alerted().append(object);
}
} // namespace

// The fake service and the network manager live for the whole run, while init() builds a fresh
// session and a fresh screen for each test function and each data row. What a case scripts, holds
// back or stores in the keyring outlives its screen, which is why init() and cleanup() reset those
// by hand.
class LoginViewTest : public QObject {
  Q_OBJECT

  fake::Service service;
  // Declared before the session, so it is destroyed after it: members go in reverse order, and the
  // session works through this manager, which cannot be copied.
  QNetworkAccessManager network;
  std::unique_ptr<VerwaltungsSitzung> sitzung;
  std::unique_ptr<TelmokarLoginView> view;
  // Counts the screen's success callback. A value of 1 after several attempts means that exactly
  // one of them signed in.
  int loginCalls = 0;

  // Finds a control by its object name, which makes those names part of what the screen must keep.
  // The result is null when the name or the type does not match, and the helpers below dereference
  // it unchecked, so a renamed control crashes the test instead of failing a comparison.
  template <typename T> T *child(const char *name) const {
    return view->findChild<T *>(QString::fromLatin1(name));
  }
  // Replaces the content of both fields, address first. setText() emits textChanged but not
  // textEdited, so the checks that follow depend on the screen listening to the former.
  void type(const QString &email, const QString &password) {
    child<QLineEdit>("email")->setText(email);
    child<QLineEdit>("password")->setText(password);
  }
  bool loginEnabled() const { return child<QPushButton>("loginButton")->isEnabled(); }
  // A property that was never set gives an invalid QVariant, and that reads as false, so "no
  // warning" and "no such property" look the same here. The cases that expect true are the ones
  // that prove the property exists.
  bool hintWarns() const { return child<QLabel>("passwordHint")->property("warning").toBool(); }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    QCoreApplication::setOrganizationName(QStringLiteral("TELMOKAR-Test"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_loginview"));
    fake::setUpDemo(service);
    // Must succeed before baseUrl() is read for the environment variable below and in init(),
    // since the tests talk to this running service.
    QVERIFY(service.listen());
    qputenv("TELMOKAR_API_BASE", service.baseUrl().toUtf8());
  }

  // Qt Test calls this before each test function and again before each row of its data, so rows do
  // not inherit a sign-in from one another.
  void init() {
    const QString base = service.baseUrl();
    sitzung = std::make_unique<VerwaltungsSitzung>(
        std::make_unique<SchluesselbundSpeicher>(QStringLiteral("de.telmokar.desk.test.Sitzung"),
                                                 QStringLiteral("api.test")),
        [base] { return base; }, network, [] { return QStringLiteral("GERAET"); });
    // The keyring lies outside the session object, so keys saved by an earlier case would still be
    // there. They are deleted before the screen is built because the screen reads the session
    // while it is constructed, for example to fill in the last address.
    sitzung->speicher().allesLoeschen();
    loginCalls = 0;
    view = std::make_unique<TelmokarLoginView>(
        std::nullopt, [this] { ++loginCalls; }, *sitzung);
    // Done last, so that the received list of a case starts empty and counts such as "exactly one
    // login" refer to that case alone.
    service.clearReceived();
  }

  // A case that failed midway leaves no answer kept back or scripted for the next.
  void cleanup() {
    service.releaseHeld();
    service.clearScripts();
  }

  void everyControlHasAName() {
    view->resize(900, 700);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    // Collects the names of all offenders before failing, so one run lists every control that
    // needs a name and not just the first.
    const QStringList unnamed = controlsWithoutName(view.get());
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
  }

  // The logo is the build's drawing of the logo file: 76 points, sharp at twice the pixels, and
  // the same picture that drawing the file now gives.
  void logoIsTheDrawingOfTheLogoFile() {
    const auto *logo = view->findChild<QLabel *>(QStringLiteral("logo"));
    QVERIFY(logo);
    const QPixmap shown = logo->pixmap();
    QCOMPARE(shown.deviceIndependentSize(), QSizeF(76, 76));
    QCOMPARE(shown.devicePixelRatio(), 2.0);
    // 76 points at a pixel ratio of 2 are 152 pixels, the edge length asked for here; any other
    // size would make the comparison fail before a pixel is looked at.
    const QImage drawn = LogoRaster::render(QStringLiteral(":/images/telmokar-logo.svg"), 152, 36);
    QVERIFY(!drawn.isNull());
    // QCOMPARE on images also compares format and pixel ratio, so both are brought into line
    // first. Otherwise equal pixels would be reported as different.
    QImage shownImage = shown.toImage().convertToFormat(QImage::Format_ARGB32);
    shownImage.setDevicePixelRatio(1.0);
    QCOMPARE(shownImage, drawn);
  }

  // The logo casts a soft shadow, a little below it, that fades out close around it.
  void logoCastsASoftShadow() {
    view->resize(900, 780);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    const auto *logo = view->findChild<QLabel *>(QStringLiteral("logo"));
    QVERIFY(logo);
    // The label's rectangle in the coordinates of the whole view, since the samples below are
    // taken from a picture of the view. QRect::bottom() and right() are the last row and column
    // inside: for a top of 100 and a height of 76, bottom() is 175, and bottom() + 3 is row 178,
    // the third one outside.
    const QRect at(logo->mapTo(view.get(), QPoint(0, 0)), logo->size());
    const QImage image = view->grab().toImage();
    const auto grey = [&image](int x, int y) { return qGray(image.pixel(x, y)); };
    const int background = grey(at.left() - 80, at.bottom() + 3);
    // A second sample at another height shows that the background is even there. On a gradient, a
    // darker point near the logo would prove nothing about a shadow.
    QCOMPARE(grey(at.left() - 80, at.center().y()), background);
    // Under the bottom edge, where the shadow is deepest, and beside the sides.
    QVERIFY2(grey(at.center().x(), at.bottom() + 3) < background - 4,
             qPrintable(QStringLiteral("%1 against %2")
                            .arg(grey(at.center().x(), at.bottom() + 3))
                            .arg(background)));
    // The margins keep rounding from passing as a shadow: with a background of 240 the sides must
    // be at most 237, and the point under the bottom edge at most 235.
    QVERIFY(grey(at.left() - 2, at.center().y()) < background - 2);
    QVERIFY(grey(at.right() + 2, at.center().y()) < background - 2);
    // Gone well within the space around the logo.
    QCOMPARE(grey(at.left() - 40, at.center().y()), background);
    QCOMPARE(grey(at.right() + 40, at.center().y()), background);
  }

  void passwordLengthGatesTheSignIn() {
    // An empty password is not yet a mistake: the hint stays calm, but the button is disabled all
    // the same.
    type(QStringLiteral("demo@telmokar.example"), QString());
    QVERIFY(!hintWarns());
    QVERIFY(!loginEnabled());

    type(QStringLiteral("demo@telmokar.example"), QStringLiteral("123456789"));
    QVERIFY(hintWarns());
    QVERIFY(!loginEnabled());
    // Called directly because the button is disabled at nine characters. The length rule has to
    // hold in submit() itself, as other ways of starting a sign-in do not ask the button.
    view->submit();
    QCOMPARE(view->errorMessage().value_or(QString()),
             QStringLiteral("Das Passwort muss mindestens 10 Zeichen lang sein."));
    // Gives a request that should not exist time to arrive. Without running the event loop, the
    // empty list below would be no evidence.
    QTest::qWait(50);
    QVERIFY(service.received().isEmpty());

    // Ten is the first length that passes, one more than the nine refused above, so the limit is
    // inclusive.
    type(QStringLiteral("demo@telmokar.example"), QStringLiteral("1234567890"));
    QVERIFY(!hintWarns());
    QVERIFY(loginEnabled());
    // Characters as a person sees them: ten emoji are ten characters, not twenty code units.
    type(QStringLiteral("demo@telmokar.example"),
         QStringLiteral("👩‍🔧👩‍🔧👩‍🔧👩‍🔧👩‍🔧"));
    // Each picture here is a woman, a joiner and a wrench: 2 + 1 + 2 = 5 UTF-16 units. The five of
    // them make 25 units, well over ten by QString::size(), yet a person sees five characters, so
    // the hint must warn.
    QVERIFY(hintWarns());
  }

  void blankEmailDisablesAndResetAsksForIt() {
    // The password alone would pass, so the disabled button can only come from the address, which
    // counts as empty once its blanks are ignored.
    type(QStringLiteral("   "), QStringLiteral("1234567890"));
    QVERIFY(!loginEnabled());
    QCoro::waitFor(view->requestPasswordReset());
    QCOMPARE(view->errorMessage().value_or(QString()),
             QStringLiteral("Bitte gib zuerst deine E-Mail-Adresse ein."));
    // Same missing address, but this action has its own wording, without "zuerst". The comparison
    // also shows that the message of the reset before it was replaced.
    QCoro::waitFor(view->resendVerificationEmail());
    QCOMPARE(view->errorMessage().value_or(QString()),
             QStringLiteral("Bitte gib deine E-Mail-Adresse ein."));
    QVERIFY(service.received().isEmpty());
  }

  // Return in the password field does not look at the button: with no address it must not
  // send one.
  void emptyEmailIsNeverSent_data() {
    QTest::addColumn<QString>("email");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("  \t ");
  }
  void emptyEmailIsNeverSent() {
    QFETCH(QString, email);
    type(email, QStringLiteral("telmokar-demo"));
    // QTest delivers the key synchronously, so the message can be compared on the next line
    // without waiting.
    QTest::keyClick(child<QLineEdit>("password"), Qt::Key_Return);
    QCOMPARE(view->errorMessage().value_or(QString()),
             QStringLiteral("Bitte gib deine E-Mail-Adresse ein."));
    QVERIFY(!view->isLoading());
    // The direct call must be refused just as the key press was, and must come back with the
    // loading state off, or the screen would wait for an answer to a request that was not sent.
    QCoro::waitFor(view->login());
    QVERIFY(!view->isLoading());

    // Typing the address leaves the message to the sign-in that follows, the only one sent.
    child<QLineEdit>("email")->setText(QStringLiteral("demo@telmokar.example"));
    QCOMPARE(view->errorMessage().value_or(QString()),
             QStringLiteral("Bitte gib deine E-Mail-Adresse ein."));
    QTest::keyClick(child<QLineEdit>("password"), Qt::Key_Return);
    // The old message goes as soon as the new attempt starts, before the event loop has run and
    // any answer could have come in.
    QVERIFY(!view->errorMessage());
    QTRY_COMPARE(loginCalls, 1);
    const auto logins = service.receivedFor("POST", QStringLiteral("/api/login"));
    // The list was emptied in init(), so a size of 1 also proves that the two attempts without an
    // address sent nothing.
    QCOMPARE(logins.size(), 1);
    QCOMPARE(logins.first().json().value(QStringLiteral("email")).toString(),
             QStringLiteral("demo@telmokar.example"));
  }

  // The screen that follows an expiry, a deletion or a request to sign in again keeps the
  // address of the last sign-in; after a sign-out it starts empty.
  void addressStaysUnlessSignedOut_data() {
    QTest::addColumn<bool>("withNotice");
    QTest::addColumn<bool>("suiteSignedOut");
    QTest::addColumn<bool>("kept");
    // The rows cover all four combinations of the two inputs. The address is kept when there is a
    // notice or when the session is still signed in; only with neither, the plain sign-out, does
    // the new screen start empty.
    QTest::newRow("expiry notice, suite still signed in") << true << false << true;
    QTest::newRow("notice after the suite ended") << true << true << true;
    QTest::newRow("asked to sign in again") << false << false << true;
    QTest::newRow("signed out") << false << true << false;
  }
  void addressStaysUnlessSignedOut() {
    QFETCH(bool, withNotice);
    QFETCH(bool, suiteSignedOut);
    QFETCH(bool, kept);
    type(QStringLiteral(" Demo@Telmokar.example"), QStringLiteral("telmokar-demo"));
    QCoro::waitFor(view->login());
    QCOMPARE(loginCalls, 1);
    // Has to happen before the next screen is constructed, because that is when the screen decides
    // whether to fill in the address.
    if (suiteSignedOut) QCoro::waitFor(sitzung->abmeldenUeberall());
    QCOMPARE(sitzung->istAngemeldet(), !suiteSignedOut);

    const std::optional<QString> notice =
        withNotice ? std::optional(QStringLiteral("Sitzung abgelaufen. Bitte erneut anmelden."))
                   : std::nullopt;
    TelmokarLoginView next(notice, {}, *sitzung);
    auto *email = next.findChild<QLineEdit *>(QStringLiteral("email"));
    auto *password = next.findChild<QLineEdit *>(QStringLiteral("password"));
    QCOMPARE(email->text(), kept ? QStringLiteral("demo@telmokar.example") : QString());
    // The focus goes to what is still to be typed.
    QCOMPARE(next.focusProxy(), kept ? password : email);
  }

  void successfulSignInClearsThePasswordAndCallsBack() {
    type(QStringLiteral("  Demo@Telmokar.EXAMPLE "), QStringLiteral("telmokar-demo"));
    QCoro::waitFor(view->login());
    QCOMPARE(loginCalls, 1);
    QVERIFY(!view->errorMessage());
    QCOMPARE(child<QLineEdit>("password")->text(), QString());
    // Only the request carries the tidied address. The field keeps the blanks and capitals the
    // user typed, so nothing jumps under the cursor.
    QCOMPARE(child<QLineEdit>("email")->text(), QStringLiteral("  Demo@Telmokar.EXAMPLE "));
    QCOMPARE(service.receivedFor("POST", QStringLiteral("/api/login"))
                 .last()
                 .json()
                 .value(QStringLiteral("email"))
                 .toString(),
             QStringLiteral("demo@telmokar.example"));
    QVERIFY(sitzung->istAngemeldet());
  }

  void refusedSignInOffersTheConfirmationMail() {
    type(QStringLiteral("neu@telmokar.example"), QStringLiteral("noch-nicht-bestaetigt"));
    QCoro::waitFor(view->login());
    QCOMPARE(view->errorMessage().value_or(QString()),
             QStringLiteral("Bitte bestätige zuerst deine E-Mail-Adresse."));
    // A refusal leaves the password in place, unlike a success, so the user can try again after
    // confirming the address without typing it anew.
    QCOMPARE(child<QLineEdit>("password")->text(), QStringLiteral("noch-nicht-bestaetigt"));
    // isHidden() rather than isVisible(): the screen is not shown in this test, so isVisible()
    // would be false for each control. isHidden() tells whether the control itself was hidden.
    QVERIFY(!child<QToolButton>("resendButton")->isHidden());

    QCoro::waitFor(view->resendVerificationEmail());
    QVERIFY(!view->errorMessage());
    QCOMPARE(view->resendMessage().value_or(QString()),
             QStringLiteral("Neue Bestätigungsmail wurde versendet. Bitte prüfe dein Postfach."));
    // Once the mail is on its way the button disappears, and the confirmation text takes over.
    QVERIFY(child<QToolButton>("resendButton")->isHidden());
    QCOMPARE(service.receivedFor("POST", QStringLiteral("/api/resend-verification"))
                 .last()
                 .json()
                 .value(QStringLiteral("email"))
                 .toString(),
             QStringLiteral("neu@telmokar.example"));
  }

  // In a short window the error line and the resend link push the form down; the fields keep
  // their height and the form scrolls.
  void shortWindowKeepsTheFieldsWhole() {
    view->resize(900, 780);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    // Measured before any message is on screen, as the reference for the squeezed window further
    // down. The lower bound of 30 makes sure that the reference is not itself a squashed field.
    const int fieldHeight = child<QLineEdit>("email")->height();
    QVERIFY(fieldHeight >= 30);
    type(QStringLiteral("neu@telmokar.example"), QStringLiteral("noch-nicht-bestaetigt"));
    QCoro::waitFor(view->login());
    QVERIFY(!child<QToolButton>("resendButton")->isHidden());
    // A long message wraps onto several lines.
    QTRY_VERIFY(child<QLabel>("error")->height() > 0);
    // The window shrinks from 780 to 420 points of height after the error line and the resend
    // button have already taken up room, which is the tightest case for the fields.
    view->resize(900, 420);
    QTest::qWait(50);
    for (const char *name : {"email", "password"})
      QTRY_COMPARE(child<QLineEdit>(name)->height(), fieldHeight);
    auto *login = child<QPushButton>("loginButton");
    // The button may not be pressed below its natural height either: the larger of its minimum and
    // its size hint. Layout runs through the event loop, hence the retrying comparison.
    QTRY_COMPARE(login->height(), std::max(login->minimumHeight(), login->sizeHint().height()));
    auto *scroll = child<QScrollArea>("loginScroll");
    QVERIFY(scroll);
    // A maximum above zero means that the content is taller than the visible part, so the missing
    // room went into scrolling and not into the fields.
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
  }

  void wrongPasswordShowsTheServiceText() {
    type(QStringLiteral("demo@telmokar.example"), QStringLiteral("falsch-falsch"));
    QCoro::waitFor(view->login());
    QCOMPARE(view->errorMessage().value_or(QString()),
             QStringLiteral("E-Mail-Adresse oder Passwort ist falsch."));
    // A wrong password has nothing to do with an unconfirmed address, so the offer to send the
    // confirmation mail stays away, in contrast to refusedSignInOffersTheConfirmationMail().
    QVERIFY(child<QToolButton>("resendButton")->isHidden());
  }

  // A reader hears the password's invalid state on the field, and each refusal as an alert.
  void invalidPasswordAndRefusalsAreHeard() {
    DesignAccessibility::setAnnouncementObserver(&recordAlerts);
    // The list is shared by the whole process, so it is emptied here to make the counts below
    // start at zero.
    alerted().clear();
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QAccessibleInterface *password =
        QAccessible::queryAccessibleInterface(child<QLineEdit>("password"));
    type(QStringLiteral("demo@telmokar.example"), QStringLiteral("123456789"));
    QCOMPARE(password->text(QAccessible::Description), QStringLiteral("Mindestens 10 Zeichen"));
    type(QStringLiteral("demo@telmokar.example"), QStringLiteral("falsch-falsch"));
    // With a password that is long enough the length remark must leave the description. A reader
    // would otherwise go on announcing a field as faulty that no longer is.
    QVERIFY2(!password->text(QAccessible::Description).contains(QStringLiteral("Mindestens")),
             qPrintable(password->text(QAccessible::Description)));

    auto *error = child<QLabel>("error");
    QCoro::waitFor(view->login());
    QAccessibleInterface *alert = QAccessible::queryAccessibleInterface(error);
    QCOMPARE(alert->role(), QAccessible::AlertMessage);
    QCOMPARE(alert->text(QAccessible::Name),
             QStringLiteral("E-Mail-Adresse oder Passwort ist falsch."));
    // Counts this label only; alerts raised by other objects do not disturb the number. One
    // refusal must be heard exactly once.
    QCOMPARE(alerted().count(error), 1);
    // Another message in place of the shown one is heard again.
    fake::Response answer{.dropConnection = true};
    // The dropped connection produces a different text in the same label, which is already
    // visible. The count must still rise from 1 to 2, so the alert cannot depend on the label
    // being shown for the first time.
    service.scriptNext("POST", QStringLiteral("/api/login"), answer);
    QCoro::waitFor(view->login());
    QCOMPARE(alert->text(QAccessible::Name), QStringLiteral("Der Server ist nicht erreichbar."));
    QCOMPARE(alerted().count(error), 2);
    DesignAccessibility::setAnnouncementObserver(nullptr);
  }

  // No answer at all, and an answer that came after the time-out, read differently.
  void unansweredSignInSaysWhy_data() {
    QTest::addColumn<bool>("late");
    QTest::addColumn<QString>("message");
    QTest::newRow("no connection") << false << QStringLiteral("Der Server ist nicht erreichbar.");
    QTest::newRow("answer too late")
        << true << QStringLiteral("Der Server hat nicht rechtzeitig geantwortet.");
  }
  void unansweredSignInSaysWhy() {
    QFETCH(bool, late);
    QFETCH(QString, message);
    fake::Response answer{.dropConnection = true};
    if (late) {
      // The late answer is a refusal with a text of its own. It would arrive after 800 ms, but the
      // session gives up after 150 ms; if "zu spät" showed up in the message, the time-out would
      // not have ended the request.
      answer = fake::Response::error(401, QStringLiteral("zu spät"));
      answer.delayMs = 800;
      sitzung->setRequestTimeout(std::chrono::milliseconds(150));
    }
    service.scriptNext("POST", QStringLiteral("/api/login"), answer);
    type(QStringLiteral("demo@telmokar.example"), QStringLiteral("telmokar-demo"));
    QCoro::waitFor(view->login());
    QCOMPARE(view->errorMessage().value_or(QString()), message);
    QVERIFY(!view->isLoading());
  }

  // While a request runs, its button shows a small progress indicator beside the running text;
  // it goes with the answer.
  void runningRequestsShowAProgressIndicator_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("indicatorName");
    // The indicator's name is the running text without its trailing " …".
    QTest::newRow("sign-in") << QStringLiteral("/api/login") << QStringLiteral("loginButton")
                             << QStringLiteral("Anmeldung läuft …")
                             << QStringLiteral("Anmeldung läuft");
    QTest::newRow("password reset")
        << QStringLiteral("/api/forgot-password") << QStringLiteral("resetButton")
        << QStringLiteral("E-Mail wird gesendet …") << QStringLiteral("E-Mail wird gesendet");
    QTest::newRow("confirmation mail")
        << QStringLiteral("/api/resend-verification") << QStringLiteral("resendButton")
        << QStringLiteral("Bestätigungsmail wird versendet …")
        << QStringLiteral("Bestätigungsmail wird versendet");
  }
  void runningRequestsShowAProgressIndicator() {
    QFETCH(QString, path);
    QFETCH(QString, button);
    QFETCH(QString, running);
    QFETCH(QString, indicatorName);
    view->resize(900, 780);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    type(QStringLiteral("neu@telmokar.example"), QStringLiteral("noch-nicht-bestaetigt"));
    // Looked up through the common base class because the buttons differ in type: loginButton is a
    // QPushButton, resendButton a QToolButton.
    auto *control = view->findChild<QAbstractButton *>(button);
    QVERIFY(control);
    auto *indicator = control->findChild<ActivitySpinner *>();
    QVERIFY(indicator);
    // Asks whether the indicator would show if its button did. That gives a usable answer even in
    // a row where the button itself is hidden.
    QVERIFY(!indicator->isVisibleTo(control));
    const QString idle = control->text();

    fake::Response held = fake::Response::json(200, QJsonObject{});
    if (path == QLatin1String("/api/login"))
      held = fake::Response::error(401, QStringLiteral("E-Mail-Adresse oder Passwort ist falsch."));
    // A held answer keeps the request open until releaseHeld(), so the running state can be
    // inspected for as long as needed and does not depend on timing.
    held.held = true;
    service.scriptNext("POST", path, held);
    // A QCoro task starts at once and runs up to its first real wait, so the request is under way
    // here. The task is kept to be awaited after the answer has been released.
    QCoro::Task<> action = path == QLatin1String("/api/login") ? view->login()
                           : path == QLatin1String("/api/forgot-password")
                               ? view->requestPasswordReset()
                               : view->resendVerificationEmail();
    // The request has reached the service and waits there. From here until the release the screen
    // must show its running state.
    QTRY_COMPARE(service.heldCount(), 1);
    QCOMPARE(control->text(), running);
    QVERIFY(!control->isEnabled());
    QVERIFY(indicator->isVisibleTo(control));
    QCOMPARE(indicator->accessibleName(), indicatorName);
    // Beside the text, not over it.
    if (control->isVisible()) {
      QVERIFY(indicator->isVisible());
      QVERIFY(control->rect().contains(indicator->geometry()));
    }

    QCOMPARE(service.releaseHeld(), 1);
    // Waits until the action has dealt with the answer; only then must the indicator be gone and
    // the button have its old text back.
    QCoro::waitFor(std::move(action));
    QVERIFY(!indicator->isVisibleTo(control));
    QCOMPARE(control->text(), idle);
  }

  // The green confirmations lead with their symbol, drawn as a picture with a name, not as a
  // character of the text.
  void confirmationsShowTheirSymbol_data() {
    QTest::addColumn<bool>("reset");
    QTest::newRow("password reset") << true;
    QTest::newRow("confirmation mail") << false;
  }
  void confirmationsShowTheirSymbol() {
    QFETCH(bool, reset);
    view->resize(900, 780);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    type(QStringLiteral("neu@telmokar.example"), QStringLiteral("noch-nicht-bestaetigt"));
    if (reset)
      QCoro::waitFor(view->requestPasswordReset());
    else
      QCoro::waitFor(view->resendVerificationEmail());
    const QString name =
        reset ? QStringLiteral("passwordResetMessage") : QStringLiteral("resendMessage");
    const std::optional<QString> message =
        reset ? view->passwordResetMessage() : view->resendMessage();
    QVERIFY(message);
    auto *text = view->findChild<QLabel *>(name);
    // The symbol is a label of its own, named after the message label: "resendMessage" goes with
    // "resendMessageSymbol". Renaming one of them in the screen means renaming both.
    auto *symbol = view->findChild<QLabel *>(name + QStringLiteral("Symbol"));
    QVERIFY(text && symbol);
    QCOMPARE(text->text(), *message);
    QVERIFY(text->isVisible() && symbol->isVisible());
    QVERIFY(!symbol->pixmap().isNull());
    // A QLabel shows either text or a picture. The empty text shows that the symbol is not a
    // character, and it also means a reader has nothing to say unless the accessible name checked
    // next is set.
    QVERIFY(symbol->text().isEmpty());
    QCOMPARE(symbol->accessibleName(),
             reset ? QStringLiteral("E-Mail versendet") : QStringLiteral("Erledigt"));
    // The symbol stands before the message's first line.
    QVERIFY(symbol->mapTo(view.get(), QPoint(symbol->width(), 0)).x() <=
            text->mapTo(view.get(), QPoint(0, 0)).x());

    // Another address leaves the confirmation and its symbol in place.
    type(QStringLiteral("andere@telmokar.example"), QStringLiteral("noch-nicht-bestaetigt"));
    QVERIFY(text->isVisible() && symbol->isVisible());
  }

  // Return starts a sign-in even while one runs, and only the newest one's answer counts: an
  // older answer, coming before or after the newer one's, neither stores its account's keys nor
  // reaches the screen.
  void returnDuringASignInStartsANewOne_data() {
    QTest::addColumn<bool>("olderComesLast");
    QTest::newRow("older answer after the newer one") << true;
    QTest::newRow("older answer while the newer one runs") << false;
  }
  void returnDuringASignInStartsANewOne() {
    QFETCH(bool, olderComesLast);
    const QString other = QStringLiteral("andere@telmokar.example");
    const QString demo = QStringLiteral("demo@telmokar.example");
    // Builds a matcher that ties a scripted answer to the sign-in with one address, whatever order
    // the requests come in. The address is captured by value because the matcher is used after
    // this call has returned.
    const auto from = [](const QString &email) {
      return [email](const fake::Request &request) {
        return request.json().value(QStringLiteral("email")).toString() == email;
      };
    };
    // The older sign-in is another account's, good as the service would send it.
    fake::Response otherAccount = fake::Response::json(
        200,
        QJsonObject{
            {"module", QJsonObject{{"tools", QJsonObject{{"api_token", platform::kToolsTokenPrefix +
                                                                           "aelter"}}}}},
            {"account", QJsonObject{{"id", 4242}, {"name", "Andere GmbH"}}},
            {"user", QJsonObject{{"id", 4243}, {"first_name", "Alt"}}},
        });
    otherAccount.held = true;
    // Without the matcher the next login would take this answer, whoever sent it.
    service.scriptNext("POST", QStringLiteral("/api/login"), otherAccount, from(other));
    // The newer one is the demo account's: signed in when the older answer comes last, refused
    // and held until after it otherwise.
    if (!olderComesLast) {
      fake::Response refused =
          fake::Response::error(401, QStringLiteral("E-Mail-Adresse oder Passwort ist falsch."));
      refused.held = true;
      service.scriptNext("POST", QStringLiteral("/api/login"), refused, from(demo));
    }

    type(other, QStringLiteral("anderes-passwort"));
    QTest::keyClick(child<QLineEdit>("password"), Qt::Key_Return);
    QVERIFY(view->isLoading());
    // The older request must have arrived before the second one is typed, or it would not be
    // certain which of the two is the older.
    QTRY_COMPARE(service.heldCount(), 1);
    type(demo, olderComesLast ? QStringLiteral("telmokar-demo") : QStringLiteral("falsch-falsch"));
    QTest::keyClick(child<QLineEdit>("password"), Qt::Key_Return);
    QVERIFY(view->isLoading());
    // Both requests went out: the second Return did not wait for the first answer and was not
    // swallowed.
    QTRY_COMPARE(service.receivedFor("POST", QStringLiteral("/api/login")).size(), 2);

    if (olderComesLast) {
      QTRY_COMPARE(loginCalls, 1);
      QVERIFY(!view->isLoading());
      // The state left by the newer sign-in, taken while the older answer is still held. Comparing
      // with it afterwards shows any key or context that the late answer overwrote.
      const std::optional<VerwaltungsKontext> kontext = sitzung->speicher().kontext();
      const std::optional<QString> tools = sitzung->speicher().toolsToken();
      const std::optional<QString> fleet = sitzung->speicher().fleetSchluessel();
      // 4242 is the account in the held answer, so another number proves that the stored context
      // came from the newer sign-in.
      QVERIFY(kontext && kontext->kontoID != 4242);
      QVERIFY(tools && fleet);
      // The checks below expect that nothing changes, so they mean something only after the late
      // answer has reached the client. That is why the client's network manager is passed here,
      // unlike in a plain releaseHeld().
      QVERIFY(service.releaseHeldTo(network));
      QCOMPARE(sitzung->speicher().kontext(), kontext);
      QCOMPARE(sitzung->speicher().toolsToken(), tools);
      QCOMPARE(sitzung->speicher().fleetSchluessel(), fleet);
      QCOMPARE(loginCalls, 1);
      QVERIFY(!view->errorMessage());
      QVERIFY(!view->isLoading());
      return;
    }
    QTRY_COMPARE(service.heldCount(), 2);
    // Lets go of the other account's answer alone; the demo account's refusal stays held. The
    // older answer is a valid sign-in and must still store nothing.
    QVERIFY(service.releaseOldestHeldTo(network));
    QVERIFY(!sitzung->istAngemeldet());
    QVERIFY(!sitzung->speicher().kontext());
    QCOMPARE(loginCalls, 0);
    // The loading state belongs to the newest attempt. If the older answer ended it, the screen
    // would look idle while a request is still open.
    QVERIFY(view->isLoading());
    QCOMPARE(child<QPushButton>("loginButton")->text(), QStringLiteral("Anmeldung läuft …"));
    QVERIFY(!view->errorMessage());
    // Now the newer attempt gets its refusal, and this one must reach the screen: the older answer
    // was dropped without taking the newer one along.
    QVERIFY(service.releaseHeldTo(network));
    QCOMPARE(view->errorMessage().value_or(QString()),
             QStringLiteral("E-Mail-Adresse oder Passwort ist falsch."));
    QVERIFY(!view->isLoading());
    QVERIFY(!sitzung->istAngemeldet());
    QCOMPARE(loginCalls, 0);
  }

  // A sign-in on another screen of the same session (a second window) is newer: this screen's
  // sign-in ends without a message and leaves the keys to it.
  void newerSignInOnAnotherScreenEndsThisOne() {
    fake::Response refused =
        fake::Response::error(401, QStringLiteral("E-Mail-Adresse oder Passwort ist falsch."));
    refused.held = true;
    // Scripted without a matcher, so the next login takes it. The wait for heldCount() below makes
    // sure that this screen's request has used it up before the other screen signs in.
    service.scriptNext("POST", QStringLiteral("/api/login"), refused);
    type(QStringLiteral("andere@telmokar.example"), QStringLiteral("anderes-passwort"));
    QTest::keyClick(child<QLineEdit>("password"), Qt::Key_Return);
    QTRY_COMPARE(service.heldCount(), 1);

    // A counter of its own keeps the two screens apart: the other one must report its success
    // once, this one not at all.
    int otherCalls = 0;
    TelmokarLoginView other(
        std::nullopt, [&otherCalls] { ++otherCalls; }, *sitzung);
    auto *email = other.findChild<QLineEdit *>(QStringLiteral("email"));
    auto *password = other.findChild<QLineEdit *>(QStringLiteral("password"));
    email->setText(QStringLiteral("demo@telmokar.example"));
    password->setText(QStringLiteral("telmokar-demo"));
    QTest::keyClick(password, Qt::Key_Return);
    QTRY_COMPARE(otherCalls, 1);
    const std::optional<VerwaltungsKontext> kontext = sitzung->speicher().kontext();
    QVERIFY(kontext);

    QVERIFY(service.releaseHeldTo(network));
    // The overtaken attempt still has to end the loading state here, or this screen would stay
    // locked. It does so silently, although its answer was a refusal with a text.
    QVERIFY(!view->isLoading());
    QVERIFY(!view->errorMessage());
    QCOMPARE(loginCalls, 0);
    QCOMPARE(sitzung->speicher().kontext(), kontext);
    QVERIFY(sitzung->istAngemeldet());
  }

  // The error line and the two confirmations change when an action starts or ends: editing the
  // e-mail or the password leaves them as they are.
  void messagesChangeOnlyWithAnAction_data() {
    QTest::addColumn<QString>("shown");   // the action that leaves the message
    QTest::addColumn<QString>("message"); // "error", "resend" or "reset"
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("next"); // the action whose start takes it away
    // "submit" and "resetWithoutAddress" produce their message without a request; the other values
    // of the first column send one and wait for the answer. The last column always names an action
    // that does reach the service, since its request is held.
    QTest::newRow("password too short")
        << QStringLiteral("submit") << QStringLiteral("error")
        << QStringLiteral("Das Passwort muss mindestens 10 Zeichen lang sein.")
        << QStringLiteral("login");
    QTest::newRow("reset without an address")
        << QStringLiteral("resetWithoutAddress") << QStringLiteral("error")
        << QStringLiteral("Bitte gib zuerst deine E-Mail-Adresse ein.") << QStringLiteral("resend");
    QTest::newRow("refused sign-in")
        << QStringLiteral("login") << QStringLiteral("error")
        << QStringLiteral("E-Mail-Adresse oder Passwort ist falsch.") << QStringLiteral("reset");
    QTest::newRow("confirmation mail sent")
        << QStringLiteral("resend") << QStringLiteral("resend")
        << QStringLiteral("Neue Bestätigungsmail wurde versendet. Bitte prüfe dein Postfach.")
        << QStringLiteral("reset");
    QTest::newRow("reset mail sent")
        << QStringLiteral("reset") << QStringLiteral("reset")
        << QStringLiteral("Reset-E-Mail wurde versendet. Bitte prüfe dein Postfach.")
        << QStringLiteral("reset");
  }
  void messagesChangeOnlyWithAnAction() {
    QFETCH(QString, shown);
    QFETCH(QString, message);
    QFETCH(QString, text);
    QFETCH(QString, next);
    // Reads the message the row is about afresh on each call, so the same expression serves before
    // editing, after editing and while the next action runs.
    const auto current = [&] {
      return message == QLatin1String("error")    ? view->errorMessage()
             : message == QLatin1String("resend") ? view->resendMessage()
                                                  : view->passwordResetMessage();
    };
    const QString labelName = message == QLatin1String("error") ? QStringLiteral("error")
                              : message == QLatin1String("resend")
                                  ? QStringLiteral("resendMessage")
                                  : QStringLiteral("passwordResetMessage");
    // Hands back the running task and does not wait for it. The caller either waits straight away,
    // to produce a message, or keeps the task while the answer is held. Any name other than
    // "login" or "resend" means the password reset.
    const auto start = [this](const QString &action) {
      return action == QLatin1String("login")    ? view->login()
             : action == QLatin1String("resend") ? view->resendVerificationEmail()
                                                 : view->requestPasswordReset();
    };

    if (shown == QLatin1String("submit")) {
      type(QStringLiteral("demo@telmokar.example"), QStringLiteral("123456789"));
      view->submit();
    } else if (shown == QLatin1String("resetWithoutAddress")) {
      type(QString(), QStringLiteral("1234567890"));
      QCoro::waitFor(view->requestPasswordReset());
    } else {
      type(QStringLiteral("demo@telmokar.example"), QStringLiteral("falsch-falsch"));
      QCoro::waitFor(start(shown));
    }
    QCOMPARE(current(), std::optional(text));

    // Another address, by way of an empty field, and a password long enough to sign in with.
    type(QStringLiteral("andere@telmokar.example"), QStringLiteral("ganz-anderes-passwort"));
    child<QLineEdit>("email")->setText(QString());
    child<QLineEdit>("email")->setText(QStringLiteral("dritte@telmokar.example"));
    QCOMPARE(current(), std::optional(text));
    // The label is checked as well as the value, since a message could be kept in the screen and
    // yet no longer be shown. The temporary behind qPrintable() lives until the end of the
    // statement, long enough for child() to copy the name.
    QVERIFY(!child<QLabel>(qPrintable(labelName))->isHidden());

    const QString path = next == QLatin1String("login") ? QStringLiteral("/api/login")
                         : next == QLatin1String("resend")
                             ? QStringLiteral("/api/resend-verification")
                             : QStringLiteral("/api/forgot-password");
    fake::Response held = fake::Response::json(200, QJsonObject{});
    if (next == QLatin1String("login"))
      held = fake::Response::error(401, QStringLiteral("E-Mail-Adresse oder Passwort ist falsch."));
    held.held = true;
    service.scriptNext("POST", path, held);
    QCoro::Task<> running = start(next);
    // The answer is still held at this point, so a message that is gone now was removed by the
    // start of the action and not by its outcome. That matters most in the last row, where the
    // answer brings the same kind of message back.
    QTRY_COMPARE(service.heldCount(), 1);
    QVERIFY(!current());
    QVERIFY(child<QLabel>(qPrintable(labelName))->isHidden());
    QCOMPARE(service.releaseHeld(), 1);
    QCoro::waitFor(std::move(running));
  }

  void registrationLinkSaysWhenNoBrowserOpens_data() {
    QTest::addColumn<bool>("opened");
    QTest::newRow("browser started") << true;
    QTest::newRow("no browser") << false;
  }
  void registrationLinkSaysWhenNoBrowserOpens() {
    QFETCH(bool, opened);
    QList<QUrl> asked;
    // Takes the place of opening a real browser: it notes the address and returns whether that
    // "worked", so the failure can be played through without a desktop.
    view->setUrlOpener([&asked, opened](const QUrl &url) {
      asked << url;
      return opened;
    });
    child<QToolButton>("registerButton")->click();
    // Compares the whole list, so a click that asked for the page twice would fail as well.
    QCOMPARE(asked, QList<QUrl>{TelmokarLoginView::registrationURL()});
    QCOMPARE(view->errorMessage().value_or(QString()),
             opened ? QString() : QStringLiteral("Der Browser konnte nicht geöffnet werden."));
    QCOMPARE(child<QLabel>("error")->isHidden(), opened);
  }

  void passwordResetAnswers_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("confirmation");
    const QString momentan =
        QStringLiteral("Die Reset-E-Mail konnte momentan nicht gesendet werden.");
    const QString nicht = QStringLiteral("Die Reset-E-Mail konnte nicht gesendet werden.");
    const QString gesendet =
        QStringLiteral("Reset-E-Mail wurde versendet. Bitte prüfe dein Postfach.");
    // The body is judged before the status. One that is not JSON, or is empty, gives the
    // "momentan" text even with status 200. A JSON body whose "error" is a string gives that
    // string; with a failing status and no such string, as with {} or the number 5, the plain text
    // follows. JSON with a success status confirms, even if it is an array.
    QTest::newRow("404 with text") << 404 << QByteArray(R"({"error":"Unbekannte Adresse."})")
                                   << QStringLiteral("Unbekannte Adresse.") << QString();
    QTest::newRow("500 html") << 500 << QByteArray("<html>kaputt</html>") << momentan << QString();
    QTest::newRow("500 empty object") << 500 << QByteArray("{}") << nicht << QString();
    QTest::newRow("400 number as error")
        << 400 << QByteArray(R"({"error":5})") << nicht << QString();
    QTest::newRow("200 empty body") << 200 << QByteArray() << momentan << QString();
    QTest::newRow("200 empty object") << 200 << QByteArray("{}") << QString() << gesendet;
    QTest::newRow("202 array") << 202 << QByteArray("[]") << QString() << gesendet;
  }
  void passwordResetAnswers() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    QFETCH(QString, confirmation);
    // Each row is sent as application/json, the HTML page included, so the body itself has to be
    // examined and the header does not settle it.
    service.scriptNext("POST", QStringLiteral("/api/forgot-password"),
                       fake::Response::raw(status, body, "application/json"));
    // No password is typed: a reset has to work without one, since it is meant for people who do
    // not have it.
    type(QStringLiteral(" Eva@Example.org"), QString());
    QCoro::waitFor(view->requestPasswordReset());
    QCOMPARE(view->errorMessage().value_or(QString()), error);
    QCOMPARE(view->passwordResetMessage().value_or(QString()), confirmation);
    QVERIFY(!view->isRequestingPasswordReset());
    const fake::Request sent =
        service.receivedFor("POST", QStringLiteral("/api/forgot-password")).last();
    QCOMPARE(sent.json().value(QStringLiteral("email")).toString(),
             QStringLiteral("eva@example.org"));
    // The request is made without a session, so it must not carry a key.
    QVERIFY(sent.header("x-api-key").isEmpty());
  }

  // A widget deletes its children (the request among them) before a QPointer to it clears.
  void screenClosedDuringAResetStaysQuiet() {
    fake::Response slow = fake::Response::raw(200, "{}", "application/json");
    slow.delayMs = 300;
    service.scriptNext("POST", QStringLiteral("/api/forgot-password"), slow);
    type(QStringLiteral("demo@telmokar.example"), QString());
    bool finished = false;
    // The lambda captures nothing and gets its pointers as arguments. Arguments are copied into
    // the coroutine's frame, whereas captures would die with the temporary lambda at the end of
    // this statement, while the coroutine is still waiting.
    auto task = [](TelmokarLoginView *v, bool *done) -> QCoro::Task<> {
      co_await v->requestPasswordReset();
      *done = true;
    }(view.get(), &finished);
    // Long enough for the request to go out and well short of the 300 ms after which the answer
    // comes, so the screen is destroyed in the middle of the request.
    QTest::qWait(50);
    view.reset();
    // The coroutine waiting on the reset must still be resumed and run to its end after the screen
    // is gone. If it hung, the flag would stay false and the check would fail after two seconds.
    QTRY_VERIFY_WITH_TIMEOUT(finished, 2000);
  }

  void noticeIsShownWhenGiven() {
    TelmokarLoginView mitHinweis(QStringLiteral("Sitzung abgelaufen. Bitte erneut anmelden."), {},
                                 *sitzung);
    QCOMPARE(mitHinweis.findChild<QLabel *>(QStringLiteral("notice"))->text(),
             QStringLiteral("Sitzung abgelaufen. Bitte erneut anmelden."));
    // The screen from init() was given no notice. The label must not exist at all there, so an
    // empty or hidden one would fail too.
    QVERIFY(!view->findChild<QLabel *>(QStringLiteral("notice")));
  }

  // Qt's own texts (context menus, standard buttons, shortcut names) follow the German UI.
  void qtTextsAreGerman() {
    QVERIFY(TelmokarDeskApp::installQtTranslations());
    // NativeText is the translated form; PortableText would read "Ctrl+Q" in each language and
    // prove nothing.
    QCOMPARE(QKeySequence(Qt::CTRL | Qt::Key_Q).toString(QKeySequence::NativeText),
             QStringLiteral("Strg+Q"));
    // QPlatformTheme is the translation context Qt uses for its standard button texts, so this
    // stands for the buttons of Qt's own dialogs.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
  }

  void versionText_data() {
    QTest::addColumn<QString>("shortVersion");
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("expected");
    QTest::newRow("both") << QStringLiteral("2.3") << QStringLiteral("41")
                          << QStringLiteral("Version 2.3 (41)");
    // Each missing part has its own default, "1.0" for the version and "1" for the build, and they
    // are filled in separately: 2.3 without a build becomes "2.3 (1)".
    QTest::newRow("neither") << QString() << QString() << QStringLiteral("Version 1.0 (1)");
    QTest::newRow("no build") << QStringLiteral("2.3") << QString()
                              << QStringLiteral("Version 2.3 (1)");
  }
  void versionText() {
    QFETCH(QString, shortVersion);
    QFETCH(QString, build);
    QFETCH(QString, expected);
    QCOMPARE(TelmokarLoginView::versionText(shortVersion, build), expected);
  }
};

// Runs the private slots in the order they are declared. The moc file is included below because
// the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(LoginViewTest)
#include "tst_loginview.moc"
