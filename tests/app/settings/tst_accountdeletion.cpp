/*
 * Checks account deletion against a fake service: decoding of the preview, the German texts built
 * from it, the messages of a failed request, and the sheet that leads from preview to deletion.
 * The decoding and text checks start from one complete preview and change single members. The
 * sheet checks script the service's next answer, then operate the sheet through object names and
 * read its state. All tests share one service, so the test that really deletes the demo account
 * seeds it again at its end.
 */
#include "accounts.h"
#include "app/settings/accountdeletionapi.h"
#include "app/settings/accountdeletionsheet.h"
#include "routes.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <memory>

namespace {

// Complete and valid, so a row that changes one member passes or fails because of that member.
QJsonObject previewJson() {
  return QJsonObject{
      {"scope", "account"},
      {"role", "owner"},
      {"account_name", "Musterbau GmbH"},
      {"plan_type", "business"},
      {"ends_subscription", false},
      {"other_active_users", 3},
      {"active_vehicles", 0},
      {"retained_records", QJsonObject{}},
      {"retention_years", 10},
      {"confirmation", "LOESCHEN-1001"},
  };
}

QByteArray bodyOf(const QJsonObject &object) {
  return QJsonDocument(object).toJson();
}

// QVERIFY cannot be used in a function that returns a value. qFatal ends the program instead, so a
// broken fixture is not mistaken for a wrong text.
AccountDeletionPreview decoded(const QJsonObject &object) {
  auto preview = AccountDeletionPreview::fromJson(bodyOf(object));
  if (!preview) qFatal("fixture does not decode: %s", qPrintable(preview.error()));
  return *preview;
}

// Collects the labels in child order; the comparison with accountDeletionRows() depends on it.
QStringList shownRows(const AccountDeletionSheet &sheet) {
  QStringList rows;
  for (const QLabel *label : sheet.findChildren<QLabel *>(QStringLiteral("zeilenText")))
    rows << label->text();
  return rows;
}

} // namespace

class AccountDeletionTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // The address is read after listen(), because port 0 leaves the choice of port to the system.
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_service.listen(0));
    fake::setUpDemo(m_service);
    qputenv("TELMOKAR_API_BASE", m_service.baseUrl().toUtf8());
  }

  // Runs before each data row too. Clearing the log keeps receivedFor() from counting older
  // requests; the accounts are not seeded again here.
  void init() {
    fake::useDemoFleetKey(m_service);
    m_service.clearReceived();
  }

  // A row lists only what differs from previewJson(). The empty object is the baseline itself: 3
  // users give the second line, 0 vehicles and no records give none.
  void previewRows_data() {
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QStringList>("rows");
    const QString mail = QStringLiteral("E-Mail-Adresse, Passwort, PIN und Push-Geräte werden "
                                        "entfernt.");
    QTest::newRow("whole account, three users")
        << QJsonObject{} << QStringLiteral("Firmenkonto „Musterbau GmbH“")
        << QStringList{
               QStringLiteral("Das Firmenkonto und deine Anmeldung werden gelöscht."),
               QStringLiteral("Die Zugänge von 3 weiteren Benutzern dieses Kontos werden beendet."),
               mail};
    QTest::newRow("own access ignores users and vehicles")
        << QJsonObject{{"scope", "user"}, {"active_vehicles", 12}}
        << QStringLiteral("Dein Zugang im Firmenkonto „Musterbau GmbH“")
        << QStringList{QStringLiteral("Nur dein persönlicher Zugang wird gelöscht."),
                       QStringLiteral("Das Firmenkonto, andere Benutzer und gemeinsame "
                                      "Firmendaten bleiben unverändert."),
                       mail};
    // The capital A is enough to miss the account scope; the text then falls back to the user's
    // own access instead of announcing the loss of the whole account.
    QTest::newRow("scope compared exactly")
        << QJsonObject{{"scope", "Account"}}
        << QStringLiteral("Dein Zugang im Firmenkonto „Musterbau GmbH“")
        << QStringList{QStringLiteral("Nur dein persönlicher Zugang wird gelöscht."),
                       QStringLiteral("Das Firmenkonto, andere Benutzer und gemeinsame "
                                      "Firmendaten bleiben unverändert."),
                       mail};
    // 0 other users drop their line. 2 trips and 5 receipts make 7, which is above zero and brings
    // the retention line; its 10 years come from retention_years.
    QTest::newRow("vehicles, retention, subscription")
        << QJsonObject{{"other_active_users", 0},
                       {"active_vehicles", 1},
                       {"retained_records", QJsonObject{{"trips", 2}, {"receipts", 5}}},
                       {"retention_years", 10},
                       {"ends_subscription", true}}
        << QStringLiteral("Firmenkonto „Musterbau GmbH“")
        << QStringList{
               QStringLiteral("Das Firmenkonto und deine Anmeldung werden gelöscht."),
               QStringLiteral("1 Fahrzeuge sind danach nicht mehr erreichbar."), mail,
               QStringLiteral("Fahrtenbuch, Belege und Servicedaten unterliegen gesetzlichen "
                              "Aufbewahrungspflichten. Sie werden gesperrt und nach 10 Jahren "
                              "gelöscht."),
               QStringLiteral("Dein Abo endet mit der Löschung. Es erfolgt keine weitere "
                              "Abrechnung.")};
    // The object is not empty, but its counts add up to 0: the sum decides about the line, not the
    // presence of members.
    QTest::newRow("zero counts hide retention")
        << QJsonObject{{"other_active_users", 0}, {"retained_records", QJsonObject{{"trips", 0}}}}
        << QStringLiteral("Firmenkonto „Musterbau GmbH“")
        << QStringList{QStringLiteral("Das Firmenkonto und deine Anmeldung werden gelöscht."),
                       mail};
  }
  void previewRows() {
    QFETCH(QJsonObject, changes);
    QFETCH(QString, heading);
    QFETCH(QStringList, rows);
    QJsonObject json = previewJson();
    // insert() replaces a whole member, so a row's retained_records is not merged with the
    // baseline's.
    for (auto it = changes.begin(); it != changes.end(); ++it)
      json.insert(it.key(), it.value());
    const AccountDeletionPreview preview = decoded(json);
    QCOMPARE(accountDeletionHeading(preview), heading);
    QCOMPARE(accountDeletionRows(preview), rows);
  }

  // Adding 5 to the largest qint64 would overflow, which is undefined for signed numbers, so the
  // sum must stop at the maximum. The value is passed as qint64 because a double cannot hold it
  // exactly.
  void retainedSumSaturates() {
    QJsonObject json = previewJson();
    json.insert(
        "retained_records",
        QJsonObject{{"a", QJsonValue(qint64(std::numeric_limits<qint64>::max()))}, {"b", 5}});
    QCOMPARE(decoded(json).retainedRecordCount(), std::numeric_limits<qint64>::max());
  }

  // Each row spoils one member. Near misses such as 10.5 for whole years or 1 for a flag must be
  // refused, not converted.
  void strictDecoding_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value"); // undefined: the member is left out
    QTest::newRow("missing plan type") << "plan_type" << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("null name") << "account_name" << QJsonValue(QJsonValue::Null);
    QTest::newRow("count as text") << "other_active_users" << QJsonValue("3");
    QTest::newRow("fractional years") << "retention_years" << QJsonValue(10.5);
    QTest::newRow("flag as number") << "ends_subscription" << QJsonValue(1);
    QTest::newRow("record count as text")
        << "retained_records" << QJsonValue(QJsonObject{{"trips", "2"}});
  }
  void strictDecoding() {
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QJsonObject json = previewJson();
    if (value.isUndefined())
      json.remove(key);
    else
      json.insert(key, value);
    const auto preview = AccountDeletionPreview::fromJson(bodyOf(json));
    QVERIFY(!preview.has_value());
    // The error has to name the spoiled member, so a failure for another reason does not pass. For
    // the bad trips count the outer name is enough.
    QVERIFY2(preview.error().contains(key.section('.', 0, 0)), qPrintable(preview.error()));
  }

  void requestErrors_data() {
    QTest::addColumn<int>("status"); // -1: the connection drops
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("service text") << 403 << QByteArray(R"({"error":"Kein Zugriff."})")
                                  << QStringLiteral("Kein Zugriff.");
    QTest::newRow("no json") << 500 << QByteArray("<html>oops</html>")
                             << QStringLiteral("Serverfehler (Code 500).");
    QTest::newRow("no connection") << -1 << QByteArray()
                                   << QStringLiteral("Der TELMOKAR-Server ist gerade nicht "
                                                     "erreichbar.");
  }
  void requestErrors() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    // A negative status sets the last member of the Response, which drops the connection, so the
    // client gets neither status nor body.
    m_service.scriptNext("GET", QStringLiteral("/api/account/deletion"),
                         status < 0 ? fake::Response{0, {}, {}, 0, true}
                                    : fake::Response::raw(status, body));
    const auto preview = QCoro::waitFor(AccountDeletionAPI::fetchPreview(nullptr));
    QVERIFY(!preview.has_value());
    QCOMPARE(preview.error().message, message);
  }

  // The whole road: preview, password, final question, deletion, close, then the action.
  void deletesAfterConfirmation() {
    int deletedCalls = 0;
    bool closedBeforeAction = false;
    QWidget window;
    // The sheet belongs to the window. The action finds it through the window because a variable
    // declared with auto cannot be named in its own initializer.
    auto *sheet = new AccountDeletionSheet(
        [&] {
          ++deletedCalls;
          closedBeforeAction = !window.findChild<AccountDeletionSheet *>()->isVisible();
        },
        &window);
    window.show();
    sheet->open();
    QTRY_VERIFY(sheet->preview().has_value());
    QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("vorschauTitel"))->text(),
             QStringLiteral("Firmenkonto „Musterbau GmbH“"));
    QCOMPARE(shownRows(*sheet), accountDeletionRows(*sheet->preview()));

    auto *button = sheet->findChild<QPushButton *>(QStringLiteral("kontoLoeschen"));
    QVERIFY(!button->isEnabled());
    // Blanks count as a password and go out unchanged (the service refuses this one).
    sheet->findChild<QLineEdit *>(QStringLiteral("passwort"))->setText(QStringLiteral("   "));
    QVERIFY(button->isEnabled());
    button->click();
    QVERIFY(sheet->finalConfirmation());
    QCOMPARE(sheet->finalConfirmation()->informativeText(),
             AccountDeletionSheet::confirmationMessage(sheet->preview()));
    sheet->finalConfirmation()
        ->findChild<QPushButton *>(QStringLiteral("endgueltigLoeschen"))
        ->click();
    QTRY_VERIFY(sheet->errorMessage().has_value());
    QCOMPARE(*sheet->errorMessage(), QStringLiteral("Das Passwort ist nicht korrekt."));
    QCOMPARE(m_service.receivedFor("POST", "/api/account/delete").last().json(),
             (QJsonObject{{"password", "   "}, {"confirmation", "loeschen-1001"}}));
    QVERIFY(sheet->isVisible());
    QCOMPARE(deletedCalls, 0);

    // The right password: the sheet closes first, then the action runs once.
    auto *password = sheet->findChild<QLineEdit *>(QStringLiteral("passwort"));
    password->setText(QStringLiteral("telmokar-demo"));
    // Wait for the first question to go; otherwise the check after the Return key could find the
    // old box and pass without a new one.
    QTRY_VERIFY(!sheet->finalConfirmation());
    QTest::keyClick(password, Qt::Key_Return);
    QVERIFY(sheet->finalConfirmation());
    // Return keeps the earlier message until the deletion is sent.
    QVERIFY(sheet->errorMessage().has_value());
    sheet->finalConfirmation()
        ->findChild<QPushButton *>(QStringLiteral("endgueltigLoeschen"))
        ->click();
    // The state changes within the click, before the event loop runs again, so no waiting is
    // needed.
    QVERIFY(sheet->isDeleting());
    QTRY_COMPARE(deletedCalls, 1);
    QVERIFY(closedBeforeAction);
    QVERIFY(!sheet->isVisible());
    // QTRY_COMPARE stops at the first call; the extra 50 ms give an unwanted second one time to
    // show up.
    QTest::qWait(50);
    QCOMPARE(deletedCalls, 1);

    // The service no longer knows the account; the next test starts with the demo again.
    QCOMPARE(m_service.state("accounts").value("accounts").toArray().size(), 2);
    fake::seedFromFixtures(m_service, fake::defaultFixturesDir());
  }

  void escapeDoesNotCloseWhileDeleting() {
    // The answer is held back for 400 ms, which leaves time to press Escape during the deletion.
    m_service.scriptNext("POST", QStringLiteral("/api/account/delete"),
                         fake::Response{200, "{}", "application/json", 400, false});
    int deletedCalls = 0;
    QWidget window;
    auto *sheet = new AccountDeletionSheet([&] { ++deletedCalls; }, &window);
    window.show();
    sheet->open();
    QTRY_VERIFY(sheet->preview().has_value());
    sheet->findChild<QLineEdit *>(QStringLiteral("passwort"))->setText(QStringLiteral("x"));
    // Called directly, this skips the final question. The task runs up to its first wait before it
    // returns, so isDeleting() is already true on the next line.
    auto deletion = sheet->performDeletion();
    QVERIFY(sheet->isDeleting());
    QVERIFY(!sheet->findChild<QPushButton *>(QStringLiteral("abbrechen"))->isEnabled());
    QTest::keyClick(sheet, Qt::Key_Escape);
    QVERIFY(sheet->isVisible());
    QCoro::waitFor(std::move(deletion));
    QCOMPARE(deletedCalls, 1);
    QVERIFY(!sheet->isVisible());
  }

  void failedLoadOffersRetry() {
    // Status 200 with valid JSON, so the load fails in decoding, at the missing role. The scripted
    // answer serves one request; the retry gets the service's own preview.
    m_service.scriptNext("GET", QStringLiteral("/api/account/deletion"),
                         fake::Response::raw(200, R"({"scope":"account"})", "application/json"));
    QWidget window;
    auto *sheet = new AccountDeletionSheet({}, &window);
    window.show();
    sheet->open();
    QTRY_VERIFY(sheet->loadError().has_value());
    QVERIFY(sheet->loadError()->contains(QStringLiteral("role")));
    auto *retry = sheet->findChild<QPushButton *>(QStringLiteral("erneutVersuchen"));
    QVERIFY(retry->isVisible());
    retry->click();
    QTRY_VERIFY(sheet->preview().has_value());
    QVERIFY(!sheet->loadError().has_value());
    QVERIFY(!retry->isVisible());
  }

  void sheetClosedDuringLoad() {
    m_service.scriptNext(
        "GET", QStringLiteral("/api/account/deletion"),
        fake::Response{200, bodyOf(previewJson()), "application/json", 300, false});
    auto window = std::make_unique<QWidget>();
    auto *sheet = new AccountDeletionSheet({}, window.get());
    window->show();
    sheet->open();
    // The window may go only once the request has arrived, or nothing would be in flight when the
    // sheet is deleted.
    QTRY_COMPARE(m_service.receivedFor("GET", "/api/account/deletion").size(), 1);
    window.reset();
    // Longer than the 300 ms delay, so a late answer would still fall into this test.
    QTest::qWait(400); // the aborted answer must not touch the deleted sheet
  }

private:
  fake::Service m_service;
};

QTEST_MAIN(AccountDeletionTest)
#include "tst_accountdeletion.moc"
