/*
 * Tests the drivers page in two parts: first the plain rules for filtering, searching, login
 * times, initials and the form's height, then the page itself with its list, sheets and
 * confirmations. The page cases run against one fake::Service, where scriptList() fixes the next
 * driver list and shownPage() hands over a page whose first load has been answered. Clicks and
 * typed text go through the real widgets, and the service's log shows which requests they caused.
 * The search text sits in the test object behind the header's controls, so init() clears it
 * together with the log.
 */
#include "accounts.h"
#include "designkit/designtext.h"
#include "designkit/fleetsearchfield.h"
#include "designkit/pageheader.h"
#include "dovid/drivers/driverfilter.h"
#include "dovid/drivers/driverlistview.h"
#include "dovid/drivers/driverrequests.h"
#include "dovid/drivers/driversheets.h"
#include "dovid/drivers/driversstore.h"
#include "dovid/drivers/driversview.h"
#include "fakeservice.h"
#include "routes.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QtTest>
#include <ctime>

namespace {

// Sets the process's local zone for one scope.
class LocalZone {
public:
  // The old value is read before the new one is set, so the destructor has something to put back.
  // tzset() is needed because the C library keeps its own idea of the zone and takes up a changed
  // TZ there.
  explicit LocalZone(const char *zone) : m_saved(qgetenv("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~LocalZone() {
    qputenv("TZ", m_saved);
    tzset();
  }
  // Not copyable, since a second object would set the zone back a second time, possibly in the
  // middle of another scope.
  LocalZone(const LocalZone &) = delete;
  LocalZone &operator=(const LocalZone &) = delete;

private:
  QByteArray m_saved;
};

// `active` is a number and not a bool because cases need values beyond 0 and 1. A missing
// `archivedAt` means not archived; some cases pass a blank or an empty text instead to see how
// those are read.
Driver makeDriver(qint64 id, const QString &first, const QString &last, qint64 active,
                  std::optional<QString> archivedAt = std::nullopt) {
  Driver driver;
  driver.id = id;
  driver.firstName = first;
  driver.lastName = last;
  driver.active = active;
  driver.archivedAt = std::move(archivedAt);
  return driver;
}

QJsonObject driverJson(const Driver &driver) {
  QJsonObject object{{"id", driver.id},
                     {"user_uuid", "u"},
                     {"first_name", driver.firstName},
                     {"last_name", driver.lastName},
                     {"active", driver.active},
                     {"pin_configured", driver.pinConfigured}};
  // The key is left out for a driver without an archive date, but an empty text is still sent as
  // one. The two are different inputs for the page.
  if (driver.archivedAt) object["archived_at"] = *driver.archivedAt;
  return object;
}

// The reason beside a sheet's primary button, as shown; empty while none is shown.
QString shownReason(QWidget *sheet) {
  auto *reason = sheet->findChild<DesignText *>(QStringLiteral("primaryReason"));
  // isVisibleTo(sheet) asks whether the text would show if the sheet did, so a hidden line counts
  // as no reason whether or not the sheet itself is on screen.
  return reason && reason->isVisibleTo(sheet) ? reason->text() : QString();
}

// Compares the whole label and returns the first match, or null if there is none. Some callers
// click the result directly, so a changed label makes them fail at that place.
QPushButton *buttonNamed(QWidget *root, const QString &text) {
  for (QPushButton *button : root->findChildren<QPushButton *>())
    if (button->text() == text) return button;
  return nullptr;
}

} // namespace

class DriversPageTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  // Passed by reference to each page. As a member it outlives the pages, which are local to the
  // cases.
  QNetworkAccessManager m_network;
  // The one place where the search text lives. The page reads and writes it through the two
  // functions made in controls(), so it has to outlive the page.
  QString m_search;

  FleetHeaderControls controls() {
    FleetHeaderControls value;
    value.searchText = {[this] { return m_search; }, [this](const QString &t) { m_search = t; }};
    return value;
  }

  // Counts by method alone, whatever the path, since the log was last cleared. Zero means that no
  // change to a driver was sent at all.
  qsizetype patches() const {
    qsizetype n = 0;
    for (const fake::Request &request : m_service.received())
      if (request.method == "PATCH") ++n;
    return n;
  }

  // Sets the answer for one load only; the load after it gets the demo fleet again unless this is
  // called once more. It must be called before the page is created or reloaded.
  void scriptList(const QList<Driver> &drivers) {
    QJsonArray array;
    for (const Driver &driver : drivers)
      array.append(driverJson(driver));
    m_service.scriptNext("GET", "/api/drivers",
                         fake::Response::json(200, QJsonObject{{"drivers", array}}));
  }

  // A shown page with its first load answered.
  std::unique_ptr<DriversView> shownPage() {
    // Gives back null when the first load is not answered within five seconds, which is why each
    // caller checks the pointer before using it. The result says nothing about success: a failed
    // load ends the wait as well.
    auto page = std::make_unique<DriversView>(controls(), m_network);
    page->resize(1100, 700);
    page->show();
    // Relies on the load having begun by the time show() returns. Otherwise isLoading() would be
    // false at once and the wait would end too early.
    if (!QTest::qWaitFor([&] { return !page->store()->isLoading(); }, 5000)) return nullptr;
    return page;
  }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(fake::serveDemoFleet(m_service));
  }
  void init() {
    m_service.clearReceived();
    // A text left over from an earlier case would filter the next page's table from the start.
    m_search.clear();
  }

  // ---- Rules -----------------------------------------------------------------------

  void filterCounts() {
    // Only an `active` of exactly 1 counts as active, so 2 makes driver 2 inactive. A blank
    // archive date still archives driver 3, although its `active` is 1, while the empty one of
    // driver 4 does not. "All" leaves out the archived: 1 active + 2 inactive = 3.
    const QList<Driver> drivers{makeDriver(1, "A", "Aktiv", 1), makeDriver(2, "I", "Inaktiv", 2),
                                makeDriver(3, "X", "Archiv", 1, QStringLiteral(" ")),
                                makeDriver(4, "E", "Leer", 0, QString())};
    QCOMPARE(driverfilter::count(drivers, DriverFilter::all), 3);
    QCOMPARE(driverfilter::count(drivers, DriverFilter::active), 1);
    QCOMPARE(driverfilter::count(drivers, DriverFilter::inactive), 2);
    QCOMPARE(driverfilter::count(drivers, DriverFilter::archived), 1);
    QCOMPARE(driverfilter::driverCountText(drivers), QStringLiteral("3 Fahrer"));
    QCOMPARE(driverfilter::driverCountText({}), QStringLiteral("0 Fahrer"));
    QCOMPARE(driverfilter::driverCountText({drivers[0]}), QStringLiteral("1 Fahrer"));
    QCOMPARE(driverfilter::fromRawValue("inactive"), std::optional(DriverFilter::inactive));
    // An unknown name gives no filter instead of falling back to a default, so the caller has to
    // choose one.
    QVERIFY(!driverfilter::fromRawValue("other"));
  }

  void search_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("filter");
    QTest::addColumn<bool>("found");
    // Blanks around the query are removed and the name is matched in both orders, "anna müller"
    // and "müller anna".
    QTest::newRow("last name first, trimmed") << "  müller anna " << int(DriverFilter::all) << true;
    QTest::newRow("first name first, capitals") << "ANNA MÜ" << int(DriverFilter::all) << true;
    // Blanks inside the query are not reduced to one, unlike those in the photo directory's keys.
    QTest::newRow("two blanks between") << "anna  müller" << int(DriverFilter::all) << false;
    QTest::newRow("without umlaut") << "muller" << int(DriverFilter::all) << false;
    // The letter u followed by a combining mark must find the single character ü. Dropping the
    // mark altogether, as in the row above, must not.
    QTest::newRow("decomposed umlaut")
        << QStringLiteral("mu\u0308ller") << int(DriverFilter::all) << true;
    QTest::newRow("empty query") << "   " << int(DriverFilter::all) << true;
    // The name fits, but the driver is not archived: both conditions have to hold.
    QTest::newRow("filter first") << "anna" << int(DriverFilter::archived) << false;
  }
  void search() {
    QFETCH(QString, query);
    QFETCH(int, filter);
    QFETCH(bool, found);
    const Driver anna = makeDriver(1, "Anna", "Müller", 1);
    QCOMPARE(driverfilter::matchesFilterAndSearch(anna, DriverFilter(filter), query), found);
  }

  // Driver 1 fits only the search and driver 3 only the filter, so driver 2 alone is left.
  void archivedFilterWithSearch() {
    const QList<Driver> drivers{makeDriver(1, "Anna", "Berg", 1),
                                makeDriver(2, "Anna", "Alt", 0, QStringLiteral("2025-01-01")),
                                makeDriver(3, "Otto", "Alt", 0, QStringLiteral("2025-01-01"))};
    const QList<Driver> result = driverfilter::filtered(drivers, DriverFilter::archived, "anna");
    QCOMPARE(result.size(), 1);
    QCOMPARE(result[0].id, 2);
  }

  void lastLogin_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << QString() << "Noch keine Anmeldung";
    // A time without a zone is taken as the user's own and shown unshifted.
    QTest::newRow("local with blank") << "2025-03-05 14:07:00"
                                      << "05.03.2025 · 14:07 Uhr";
    // Berlin is one hour ahead of UTC in early March, so 13:07 becomes 14:07. In the next row the
    // offset +02:00 is already Berlin's summer time, and 12:07 stays as it is.
    QTest::newRow("UTC in Berlin winter") << "2025-03-05T13:07:00Z"
                                          << "05.03.2025 · 14:07 Uhr";
    QTest::newRow("offset") << "2025-07-05T12:07:00+02:00"
                            << "05.07.2025 · 12:07 Uhr";
    // The fraction of a second is dropped if there is no zone behind it.
    QTest::newRow("six-digit fraction") << "2025-03-05T14:07:00.123456"
                                        << "05.03.2025 · 14:07 Uhr";
    // A value that cannot be read as a time is shown as it came, so the information is not lost.
    QTest::newRow("no date") << "gestern"
                             << "gestern";
    QTest::newRow("fraction with zone stays text") << "2025-03-05T13:07:00.123Z"
                                                   << "2025-03-05T13:07:00.123Z";
  }
  void lastLogin() {
    QFETCH(QString, value);
    QFETCH(QString, text);
    // The machine's own zone must not leak into the cell: the user's zone is passed in.
    const LocalZone otherZone("America/New_York");
    const QTimeZone berlin("Europe/Berlin");
    // A null string in the table stands for an absent value. The fixed check below covers a value
    // that is present but empty, which has to give the same text.
    const std::optional<QString> input = value.isNull() ? std::nullopt : std::optional(value);
    // The process runs in New York's zone here. Were that used by mistake, the row with 13:07 UTC
    // would show 08:07.
    QCOMPARE(driverfilter::lastLoginText(input, berlin), text);
    QCOMPARE(driverfilter::lastLoginText(QString(), berlin),
             QStringLiteral("Noch keine Anmeldung"));
  }

  void initials_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("initials");
    QTest::newRow("trimmed, upper-cased") << " anna "
                                          << "  müller"
                                          << "AM";
    // With one name missing, the other gives a single letter; with both blank, as in the next row,
    // a question mark stands in.
    QTest::newRow("last name only") << ""
                                    << "Ötztal"
                                    << "Ö";
    QTest::newRow("blank names") << "  "
                                 << " "
                                 << "?";
    // The e and its combining accent are one letter to the reader, so both code points are taken.
    // Cutting after the first would lose the accent.
    QTest::newRow("combining mark kept")
        << QStringLiteral("e\u0301mile") << "zola" << QStringLiteral("E\u0301Z");
  }
  void initials() {
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, initials);
    QCOMPARE(driverfilter::initials(first, last), initials);
  }

  // The values fit max(360, 0.8 × height) - 130. A height of 1000 gives 800 - 130 = 670, while 400
  // gives only 320, so 360 applies and 230 is left. With an unknown screen height the limit is
  // 510.
  void formScrollLimit() {
    QCOMPARE(EditDriverSheet::formScrollLimit(400), 230.0);
    QCOMPARE(EditDriverSheet::formScrollLimit(1000), 670.0);
    QCOMPARE(EditDriverSheet::formScrollLimit(std::nullopt), 510.0);
    QCOMPARE(EditDriverSheet::formScrollLimit(450), 230.0); // 360 exactly: max(230, 160)
  }

  // ---- Page ------------------------------------------------------------------------

  void pageShowsCountsAndFilters() {
    scriptList({makeDriver(1, "Anna", "Müller", 1), makeDriver(2, "Ina", "Aktivlos", 0),
                makeDriver(3, "Otto", "Alt", 1, QStringLiteral("2025-01-01"))});
    // Blanks alone must act like an empty search, so the table below still has both rows.
    m_search = QStringLiteral("  ");
    auto page = shownPage();
    QVERIFY(page);
    // The chips' accessible names carry the count and the selection. Otto is archived and
    // therefore counted only under "Archiviert", although his `active` is 1.
    QCOMPARE(page->chips()[0]->accessibleName(), QStringLiteral("Alle, 2, ausgewählt"));
    QCOMPARE(page->chips()[1]->accessibleName(), QStringLiteral("Aktiv, 1"));
    QCOMPARE(page->chips()[2]->accessibleName(), QStringLiteral("Inaktiv, 1"));
    QCOMPARE(page->chips()[3]->accessibleName(), QStringLiteral("Archiviert, 1"));
    QCOMPARE(page->countText(), QStringLiteral("2 Fahrer"));
    QCOMPARE(page->header()->summaryText().contains(QStringLiteral("2 Fahrer")), true);
    QCOMPARE(page->header()->summaryText().contains(QStringLiteral("1 aktiv")), true);
    QCOMPARE(page->listArea()->shown(), DriverListArea::Shown::table);
    QCOMPARE(page->listArea()->rows().size(), 2);

    // Pressing the selected "Aktiv" chip returns to "Alle"; "Alle" stays selected.
    QTest::mouseClick(page->chips()[1], Qt::LeftButton);
    QCOMPARE(page->driverFilter(), DriverFilter::active);
    // The table follows the chip at once, with no new load.
    QCOMPARE(page->listArea()->rows().size(), 1);
    QTest::mouseClick(page->chips()[1], Qt::LeftButton);
    QCOMPARE(page->driverFilter(), DriverFilter::all);
    QTest::mouseClick(page->chips()[0], Qt::LeftButton);
    QCOMPARE(page->driverFilter(), DriverFilter::all);

    // The shared header search narrows the table as it is typed.
    page->header()->searchField()->lineEdit()->setText(QStringLiteral("müller anna"));
    // The typed text travels through the setter from controls() into m_search, and the page reads
    // it back from there.
    QCOMPARE(page->searchText(), QStringLiteral("müller anna"));
    QCOMPARE(page->listArea()->rows().size(), 1);
    QCOMPARE(page->listArea()->rows()[0]->driver().id, 1);
    page->setSearchText(QStringLiteral("zzz"));
    // There are drivers, but none fits the search. This state is kept apart from noDrivers, which
    // stands for an empty fleet.
    QCOMPARE(page->listArea()->shown(), DriverListArea::Shown::nothingFound);
  }

  void pageStates() {
    // Nothing at all: "Noch keine Fahrer", whatever the filter.
    scriptList({});
    auto page = shownPage();
    QVERIFY(page);
    QCOMPARE(page->listArea()->shown(), DriverListArea::Shown::noDrivers);
    QTest::mouseClick(page->chips()[3], Qt::LeftButton);
    QCOMPARE(page->listArea()->shown(), DriverListArea::Shown::noDrivers);

    // A failed reload replaces the table with the failure; the counts stay.
    scriptList({makeDriver(1, "Anna", "Müller", 1)});
    page->reload();
    QVERIFY(QTest::qWaitFor([&] { return !page->store()->isLoading(); }, 5000));
    // The "Archiviert" chip was selected above, and the filter survives the reload. Pressing it
    // again goes back to "Alle"; with the filter still on, Anna would not be listed.
    QTest::mouseClick(page->chips()[3], Qt::LeftButton);
    QCOMPARE(page->listArea()->shown(), DriverListArea::Shown::table);
    m_service.scriptNext("GET", "/api/drivers", fake::Response::error(500, "x"));
    page->reload();
    QVERIFY(QTest::qWaitFor([&] { return !page->store()->isLoading(); }, 5000));
    QCOMPARE(page->listArea()->shown(), DriverListArea::Shown::failure);
    // The count still comes from the last load that succeeded, with Anna as its one driver.
    QCOMPARE(page->countText(), QStringLiteral("1 Fahrer"));
  }

  // A first load that fails leaves the counts unknown: no "0 Fahrer" for a fleet whose drivers
  // were never read.
  void failedFirstLoadShowsNoCounts() {
    m_service.scriptNext("GET", "/api/drivers", fake::Response::error(500, "x"));
    auto page = shownPage();
    QVERIFY(page);
    QCOMPARE(page->listArea()->shown(), DriverListArea::Shown::failure);
    // An empty text means not known. The summary must not speak of drivers either, and the chip
    // says "unbekannt" in place of a number.
    QCOMPARE(page->countText(), QString());
    QVERIFY(!page->header()->summaryText().contains(QStringLiteral("Fahrer")));
    QCOMPARE(page->chips()[0]->accessibleName(), QStringLiteral("Alle, unbekannt, ausgewählt"));

    // A successful empty answer is a known zero.
    scriptList({});
    page->reload();
    QVERIFY(QTest::qWaitFor([&] { return !page->store()->isLoading(); }, 5000));
    QCOMPARE(page->countText(), QStringLiteral("0 Fahrer"));
    QCOMPARE(page->chips()[0]->accessibleName(), QStringLiteral("Alle, 0, ausgewählt"));
  }

  void rowsShowTheirCells() {
    Driver archivedActive = makeDriver(1, "Otto", "Alt", 1, QStringLiteral("2025-01-01"));
    // As with `active`, the number 2 does not count as yes, so the cell says that no PIN is set
    // up. The row also shows that being archived goes before being active.
    archivedActive.pinConfigured = 2;
    const DriverRow row(archivedActive);
    QCOMPARE(row.statusText(), QStringLiteral("Archiviert"));
    QCOMPARE(row.pinText(), QStringLiteral("Nicht eingerichtet"));
    QCOMPARE(row.toolTip(), QStringLiteral("Otto Alt bearbeiten"));
    QCOMPARE(row.accessibleName(), QStringLiteral("Otto Alt"));
    // Only the beginning and the end of the description are fixed here. The second argument prints
    // the whole text when a check fails.
    QVERIFY2(row.accessibleDescription().startsWith(QStringLiteral("PIN Nicht eingerichtet, ")),
             qPrintable(row.accessibleDescription()));
    QVERIFY2(row.accessibleDescription().endsWith(
                 QStringLiteral(", Archiviert. Öffnet die Bearbeitung")),
             qPrintable(row.accessibleDescription()));
  }

  // Return, Enter and Space open a driver's row as a click does.
  void keysOpenADriverRow_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
  }

  // The key goes straight to the row widget, so the row has to handle it itself. The sheet is
  // waited for, as it need not be open when keyClick() returns.
  void keysOpenADriverRow() {
    QFETCH(int, key);
    auto page = shownPage();
    QVERIFY(page);
    QVERIFY(!page->listArea()->rows().isEmpty());
    DriverRow *row = page->listArea()->rows().first();
    QTest::keyClick(row, Qt::Key(key));
    QTRY_VERIFY(qobject_cast<EditDriverSheet *>(page->openSheet()));
    page->openSheet()->close();
  }

  // Goes from a row to the edit sheet and on to the PIN sheet. The page has to wait until the
  // first sheet is destroyed before it opens the second, so openSheet() points to only one of them
  // at a time.
  void pinFollowUpOpensAfterTheEditSheetHasGone() {
    auto page = shownPage();
    QVERIFY(page);
    const Driver anna = page->store()->drivers().first();
    QVERIFY(anna.isActive());
    QTest::mouseClick(page->listArea()->rows().first(), Qt::LeftButton);
    auto *edit = qobject_cast<EditDriverSheet *>(page->openSheet());
    QVERIFY(edit);
    QVERIFY(!edit->saveButton()->isEnabled()); // nothing changed
    // The typed name is trimmed before it is compared with the stored one. "  Anna " is therefore
    // no change and the button stays off.
    edit->firstNameField()->setText(QStringLiteral("  Anna "));
    QVERIFY(!edit->saveButton()->isEnabled()); // blanks only
    QVERIFY(edit->pinButton()->isEnabled());
    // Becomes null once the edit sheet is destroyed, and gives the wait below something to watch
    // without touching a deleted object.
    QPointer<EditDriverSheet> gone(edit);
    edit->pinButton()->click();
    QVERIFY(QTest::qWaitFor([&] { return !gone; }, 3000));
    auto *pin = qobject_cast<ChangePINSheet *>(page->openSheet());
    QVERIFY(pin);

    // Blanks enable the button; saving names the rule and sends nothing.
    pin->newPINField()->setText(QStringLiteral("   "));
    QVERIFY(!pin->primaryButton()->isEnabled());
    pin->repeatedPINField()->setText(QStringLiteral("   "));
    QVERIFY(pin->primaryButton()->isEnabled());
    pin->primaryButton()->click();
    // The format is checked when saving and the refusal comes without a request, as patches()
    // confirms below.
    QVERIFY(QTest::qWaitFor([&] { return pin->errorMessage().has_value(); }, 3000));
    QCOMPARE(pin->errorMessage(), std::optional<QString>(driverapi::kPINFormatText));
    QVERIFY(!pin->isSaving());
    QCOMPARE(patches(), 0);
    QCOMPARE(pin->newPINField()->echoMode(), QLineEdit::Password);

    // A valid PIN: the owner's reload follows and the sheet closes.
    QPointer<ChangePINSheet> pinGone(pin);
    pin->newPINField()->setText(QStringLiteral("0815"));
    // The trailing blank is left there on purpose: both entries are trimmed before they are
    // compared and sent.
    pin->repeatedPINField()->setText(QStringLiteral("0815 "));
    // Cleared just before the click, so that the one PATCH and the one reload counted below both
    // come from this save.
    m_service.clearReceived();
    pin->primaryButton()->click();
    QVERIFY(QTest::qWaitFor([&] { return !pinGone; }, 5000));
    QCOMPARE(patches(), 1);
    QVERIFY(QTest::qWaitFor(
        [&] { return m_service.receivedFor("GET", "/api/drivers").size() == 1; }, 5000));
  }

  void statusFollowUpAsksAndSends() {
    auto page = shownPage();
    QVERIFY(page);
    // Depends on the order in which the demo fleet is listed. The check on isActive() below fails
    // first if that order changes.
    const int index = 3; // Mehmet, inactive
    // A copy, so that the name can still be compared later even if the list has rebuilt its rows
    // by then.
    const Driver mehmet = page->listArea()->rows().at(index)->driver();
    QVERIFY(!mehmet.isActive());
    QTest::mouseClick(page->listArea()->rows().at(index), Qt::LeftButton);
    auto *edit = qobject_cast<EditDriverSheet *>(page->openSheet());
    QVERIFY(edit);
    QVERIFY(!edit->pinButton()->isEnabled());
    QCOMPARE(edit->pinButton()->toolTip(), QStringLiteral("Nur für aktive Fahrer möglich"));
    QCOMPARE(edit->statusButton()->text(), QStringLiteral("Fahrer aktivieren …"));
    edit->statusButton()->click();
    QVERIFY(QTest::qWaitFor([&] { return page->openConfirmation() != nullptr; }, 3000));
    QMessageBox *box = page->openConfirmation();
    QCOMPARE(box->text(), QStringLiteral("Fahrer aktivieren?"));
    QVERIFY(box->informativeText().startsWith(mehmet.fullName()));
    m_service.clearReceived();
    // The refusal must be scripted before the confirmation is pressed, as that press sends the
    // PATCH.
    m_service.scriptNext("PATCH", "/api/drivers/\\d+",
                         fake::Response::error(409, QStringLiteral("Gesperrt.")));
    buttonNamed(box, QStringLiteral("Fahrer aktivieren"))->click();
    QVERIFY(QTest::qWaitFor([&] { return page->store()->actionErrorMessage().has_value(); }, 5000));
    QCOMPARE(patches(), 1);
    QCOMPARE(page->store()->actionErrorMessage(), std::optional<QString>("Gesperrt."));
    // The alert shows the text; OK clears it.
    QMessageBox *alert = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
          // The confirmation is a message box too and may still be a child of the page. The title
          // text and the visibility pick out the alert.
          for (QMessageBox *candidate : page->findChildren<QMessageBox *>())
            if (candidate->text() == QStringLiteral("Aktion fehlgeschlagen") &&
                candidate->isVisible())
              alert = candidate;
          return alert != nullptr;
        },
        3000));
    QCOMPARE(alert->informativeText(), QStringLiteral("Gesperrt."));
    // Closing the alert has to clear the store's message as well; otherwise the page would still
    // hold an error that has been read.
    buttonNamed(alert, QStringLiteral("OK"))->click();
    QVERIFY(!page->store()->actionErrorMessage());
  }

  void archivedDriverSheet() {
    auto page = shownPage();
    QVERIFY(page);
    // Opened directly and not through a row, so the driver need not be in the loaded list.
    // `active` is 1, which shows that the archive date alone is enough to switch off the PIN and
    // status buttons.
    const Driver sabine = makeDriver(5, "Sabine", "Wagner", 1, QStringLiteral("2025-01-08"));
    page->openDriver(sabine);
    auto *edit = qobject_cast<EditDriverSheet *>(page->openSheet());
    QVERIFY(edit);
    QVERIFY(!edit->pinButton()->isEnabled());
    QVERIFY(!edit->statusButton()->isEnabled());
    QCOMPARE(edit->statusButton()->toolTip(),
             QStringLiteral("Archivierte Fahrer können nicht aktiviert werden"));
    QCOMPARE(edit->archiveButton()->text(), QStringLiteral("Fahrer wiederherstellen …"));
    QVERIFY(edit->archiveButton()->isEnabled());
    edit->close();
  }

  // The trimmed input is compared with the stored name as it stands. "Jonas " is stored with a
  // blank and the field yields "Jonas", so the sheet can be saved without typing and the blank
  // goes away.
  void trailingBlankInStoredNameCountsAsChange() {
    auto page = shownPage();
    QVERIFY(page);
    page->openDriver(makeDriver(2, "Jonas ", "Becker", 1));
    auto *edit = qobject_cast<EditDriverSheet *>(page->openSheet());
    QVERIFY(edit);
    QVERIFY(edit->hasChanges());
    QVERIFY(edit->saveButton()->isEnabled());
    // A blank last name stops the save even though there are changes.
    edit->lastNameField()->setText(QStringLiteral("  "));
    QVERIFY(!edit->saveButton()->isEnabled());
    edit->close();
  }

  // Closing the create sheet while its request runs: the request still completes and the
  // owner reloads; the closed sheet is not written to.
  void createOutlivesItsSheet() {
    auto page = shownPage();
    QVERIFY(page);
    page->showCreateDriver();
    auto *sheet = qobject_cast<CreateDriverSheet *>(page->openSheet());
    QVERIFY(sheet);
    sheet->firstNameField()->setText(QStringLiteral("Kai"));
    sheet->lastNameField()->setText(QStringLiteral("Neu"));
    sheet->pinField()->setText(QStringLiteral(" "));
    QVERIFY(!sheet->primaryButton()->isEnabled());
    sheet->pinField()->setText(QStringLiteral("24680"));
    QVERIFY(sheet->primaryButton()->isEnabled());
    m_service.clearReceived();
    // Delay the create answer so the sheet is gone before it arrives.
    fake::Response slow = fake::Response::json(201, QJsonObject{});
    // Long enough for the sheet to be closed and destroyed before the answer comes.
    slow.delayMs = 300;
    m_service.scriptNext("POST", "/api/drivers", slow);
    sheet->primaryButton()->click();
    QVERIFY(sheet->isSaving());
    QVERIFY(!sheet->primaryButton()->isEnabled());
    QPointer<CreateDriverSheet> gone(sheet);
    sheet->cancelButton()->click();
    QVERIFY(QTest::qWaitFor([&] { return !gone; }, 3000));
    // The sheet is gone, so this reload can only have been set off by the request that went on
    // running. The log was cleared after the page's first load, which is therefore not counted.
    QVERIFY(QTest::qWaitFor(
        [&] { return m_service.receivedFor("GET", "/api/drivers").size() == 1; }, 5000));
  }

  // A PIN that is not four to six digits is refused beside its field while it is typed, and the
  // sheet says why its button is off; only a good one is sent (trimmed).
  void pinRefusedBesideTheField_data() {
    QTest::addColumn<bool>("creating"); // the create sheet, else the PIN sheet
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent"); // empty: nothing is sent
    QTest::newRow("letter") << true << "12a" << QString();
    QTest::newRow("three digits") << true << "123" << QString();
    QTest::newRow("seven digits") << true << "1234567" << QString();
    // These are digits in Unicode too, but only 0 to 9 are accepted.
    QTest::newRow("digits of another script") << true << "١٢٣٤" << QString();
    // The blanks are removed and the leading zero is kept, so the PIN has to be sent as text and
    // not as a number.
    QTest::newRow("six digits with blanks") << true << " 024680 "
                                            << "024680";
    QTest::newRow("new PIN with a letter") << false << "12a" << QString();
    QTest::newRow("new PIN of four digits") << false << "0815"
                                            << "0815";
  }
  void pinRefusedBesideTheField() {
    QFETCH(bool, creating);
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    auto page = shownPage();
    QVERIFY(page);
    DriverSheetFrame *sheet = nullptr;
    QLineEdit *pin = nullptr;
    // The two sheets name their message differently. This function and the two pointers above let
    // one set of checks serve both.
    std::function<QString()> message;
    const Driver anna = page->store()->drivers().first();
    if (creating) {
      page->showCreateDriver();
      auto *create = qobject_cast<CreateDriverSheet *>(page->openSheet());
      QVERIFY(create);
      create->firstNameField()->setText(QStringLiteral("Kai"));
      create->lastNameField()->setText(QStringLiteral("Neu"));
      create->pinField()->setText(typed);
      pin = create->pinField();
      message = [create] { return create->pinMessage(); };
      sheet = create;
    } else {
      // Created directly on the page's store, without going through the edit sheet, so the page
      // does not know it as its openSheet().
      auto *change = new ChangePINSheet(*page->store(), anna, {}, page.get());
      change->show();
      change->newPINField()->setText(typed);
      // Both fields get the same text, so a difference between the two entries cannot be what the
      // sheet refuses.
      change->repeatedPINField()->setText(typed);
      pin = change->newPINField();
      message = [change] { return change->newPINMessage(); };
      sheet = change;
    }
    const QString refusal = sent.isEmpty() ? driverapi::kPINFormatText : QString();
    QCOMPARE(message(), refusal);
    QCOMPARE(pin->accessibleDescription(), refusal);
    // The refusal must not alter what was typed; the user corrects the text in place.
    QCOMPARE(pin->text(), typed);
    QCOMPARE(sheet->primaryButton()->isEnabled(), !sent.isEmpty());
    QCOMPARE(shownReason(sheet), sent.isEmpty()
                                     ? QStringLiteral("Bitte die markierten Angaben korrigieren.")
                                     : QString());

    // A refusal of the service keeps the demo's drivers as they are.
    const QByteArray method = creating ? "POST" : "PATCH";
    const QString path =
        creating ? QStringLiteral("/api/drivers") : QStringLiteral("/api/drivers/%1").arg(anna.id);
    m_service.scriptNext(method, path,
                         fake::Response::error(409, QStringLiteral("Diese PIN ist vergeben.")));
    // Empties the log but leaves the scripted answer in place, so it can follow scriptNext().
    m_service.clearReceived();
    // For the refused rows the button is disabled and click() does nothing, which the checks below
    // rely on.
    sheet->primaryButton()->click();
    if (sent.isEmpty()) {
      QVERIFY(!sheet->isSaving());
      QVERIFY(m_service.receivedFor(method, path).isEmpty());
    } else {
      QTRY_COMPARE(sheet->errorMessage(),
                   std::optional<QString>(QStringLiteral("Diese PIN ist vergeben.")));
      QCOMPARE(m_service.receivedFor(method, path).size(), 1);
      QCOMPARE(m_service.receivedFor(method, path).first().json().value("pin").toString(), sent);
    }
    sheet->close();
  }

  // A name longer than 120 characters is refused beside its field when a driver is created and
  // when one is renamed; a disabled "Name speichern" says why on screen.
  void namesRefusedBesideTheField_data() {
    QTest::addColumn<bool>("creating"); // the create sheet, else the edit sheet
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("reason"); // empty: the name is sent
    const QString tooLong = driverapi::kNameTooLongText;
    const QString marked = QStringLiteral("Bitte die markierten Angaben korrigieren.");
    // 120 times a letter with a combining mark, which makes 240 code units. The row expects this
    // to be accepted, so the limit counts characters as they are read and not units of storage.
    QString umlauts;
    for (int i = 0; i < 120; ++i)
      umlauts += QStringLiteral("a\u0308");
    QTest::newRow("create, 121") << true << QString(121, u'a') << tooLong << marked;
    QTest::newRow("create, 120") << true << QString(120, u'a') << QString() << QString();
    QTest::newRow("create, 120 with marks") << true << umlauts << QString() << QString();
    // A blank name gets no message beside its field, as nothing wrong was typed yet. Only the line
    // beside the button says what is missing.
    QTest::newRow("create, blank")
        << true << " " << QString() << QStringLiteral("Bitte Vorname, Nachname und PIN eingeben.");
    QTest::newRow("edit, 121") << false << QString(121, u'a') << tooLong << marked;
    QTest::newRow("edit, 120") << false << QString(120, u'a') << QString() << QString();
    QTest::newRow("edit, blank") << false << " " << QString()
                                 << QStringLiteral("Bitte Vor- und Nachnamen eingeben.");
    QTest::newRow("edit, unchanged")
        << false << "Anna" << QString() << QStringLiteral("Der Name ist unverändert.");
  }
  void namesRefusedBesideTheField() {
    QFETCH(bool, creating);
    QFETCH(QString, firstName);
    QFETCH(QString, message);
    QFETCH(QString, reason);
    auto page = shownPage();
    QVERIFY(page);
    QWidget *sheet = nullptr;
    QLineEdit *field = nullptr;
    QPushButton *primary = nullptr;
    QString shownMessage;
    const Driver anna = page->store()->drivers().first();
    // The row "edit, unchanged" types Anna and depends on the first demo driver having exactly
    // this name.
    QCOMPARE(anna.firstName, QStringLiteral("Anna"));
    if (creating) {
      page->showCreateDriver();
      auto *create = qobject_cast<CreateDriverSheet *>(page->openSheet());
      QVERIFY(create);
      create->firstNameField()->setText(firstName);
      create->lastNameField()->setText(QStringLiteral("Neu"));
      create->pinField()->setText(QStringLiteral("24680"));
      shownMessage = create->firstNameMessage();
      QCOMPARE(create->lastNameMessage(), QString());
      field = create->firstNameField();
      primary = create->primaryButton();
      sheet = create;
    } else {
      page->openDriver(anna);
      auto *edit = qobject_cast<EditDriverSheet *>(page->openSheet());
      QVERIFY(edit);
      edit->firstNameField()->setText(firstName);
      shownMessage = edit->firstNameMessage();
      // The sheet's own answer and the text found on screen further down have to agree, so that
      // the reason is really shown and not just known.
      QCOMPARE(edit->saveReason(), reason);
      field = edit->firstNameField();
      primary = edit->saveButton();
      sheet = edit;
    }
    QCOMPARE(shownMessage, message);
    // The message is also the field's accessible description, so a screen reader gets what sighted
    // users see beside it.
    QCOMPARE(field->accessibleDescription(), message);
    QCOMPARE(primary->isEnabled(), reason.isEmpty());
    QCOMPARE(shownReason(sheet), reason);

    const QByteArray method = creating ? "POST" : "PATCH";
    const QString path =
        creating ? QStringLiteral("/api/drivers") : QStringLiteral("/api/drivers/%1").arg(anna.id);
    // With this refusal an accepted name changes nothing in the demo fleet, and the following rows
    // still find Anna.
    m_service.scriptNext(method, path, fake::Response::error(409, QStringLiteral("Gesperrt.")));
    m_service.clearReceived();
    primary->click();
    if (reason.isEmpty()) {
      QTRY_COMPARE(m_service.receivedFor(method, path).size(), 1);
      QCOMPARE(m_service.receivedFor(method, path).first().json().value("first_name").toString(),
               firstName);
    } else {
      // Lets a request started by mistake get under way before the log is checked for being empty.
      QCoreApplication::processEvents();
      QVERIFY(m_service.receivedFor(method, path).isEmpty());
    }
    sheet->close();
  }

  void pageGoneWhileChangeRuns() {
    auto page = shownPage();
    QVERIFY(page);
    fake::Response slow = fake::Response::json(200, QJsonObject{});
    // Keeps the change running until the page and its store have been destroyed. The wait of 500
    // ms then covers the moment the answer arrives; the case passes if the process survives it.
    slow.delayMs = 300;
    m_service.scriptNext("PATCH", "/api/drivers/\\d+", slow);
    page->store()->setDriverArchived(page->store()->drivers().first(), true);
    page.reset();
    QTest::qWait(500); // the answer arrives for a store that is gone: nothing happens
  }
};

// Like the photo tests, this makes a program of its own, with the generated code for the class
// included below it.
QTEST_MAIN(DriversPageTest)
#include "tst_driverspage.moc"
