/*
 * Checks the service history sheet of one vehicle, first through the free functions that sort
 * records and build its texts, then through the widget itself. Records reach the sheet by its
 * constructor and later by setInputs(), which plays the part of the store. Reload and deletion go
 * out through callbacks, so no network is needed, and a counter shows how often they ran. A
 * deletion passes from the confirmation to the callback and ends with deletionFinished. The sheet
 * does not drop a deleted record itself: the test hands in the shorter list afterwards, as the
 * comment in deletingSucceeds() says.
 */
#include "designkit/designtext.h"
#include "dovid/service/servicehistoryview.h"
#include "support/accessiblenames.h"
#include "support/modaldialogstep.h"

#include <QCoroTimer>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Dates are passed as ISO text, year first. The mileage is derived from the id, so id 2 gets 2000;
// cost, workshop and notes stay at their defaults.
ServiceRecord record(qint64 id, const QString &date, const QString &type = u"Inspektion"_qs) {
  ServiceRecord r;
  r.id = id;
  r.serviceDate = date;
  r.mileage = 1000 * id;
  r.serviceType = type;
  return r;
}

QList<qint64> ids(const QList<ServiceRecord> &records) {
  QList<qint64> out;
  for (const auto &r : records)
    out << r.id;
  return out;
}

Vehicle crafter() {
  Vehicle v;
  v.id = 101;
  v.name = u"Volkswagen Crafter"_qs;
  v.licensePlate = u"M-TK 1001"_qs;
  return v;
}

// A delete callback that answers after a short wait, as the network would.
ServiceHistoryView::DeleteCallback answering(bool result, int *calls) {
  // The outer lambda is no coroutine, so the call is counted at once, before any waiting. The
  // result goes to the inner coroutine as a parameter, because parameters are copied into the
  // coroutine frame, while captures live in the lambda object and could be gone when the sleep
  // ends.
  return [result, calls](ServiceRecord) -> QCoro::Task<bool> {
    ++*calls;
    return [](bool answer) -> QCoro::Task<bool> {
      co_await QCoro::sleepFor(30ms);
      co_return answer;
    }(result);
  };
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the one it is named after. The tests build their own sheet and records, so
// none depends on what another left behind.
class ServiceHistoryTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Test mode redirects the standard locations, which keeps the run away from the user's own
  // settings and data.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void newestFirstAndStable() {
    const QList<ServiceRecord> records = {record(1, u"2025-03-01"_qs), record(2, u"2025-11-20"_qs),
                                          record(3, u"2024-12-31"_qs), record(4, u"2025-03-01"_qs)};
    // Record 2 has the latest date. Records 1 and 4 share 2025-03-01 and keep their input order,
    // and record 3 from 2024 comes last.
    QCOMPARE(ids(servicehistory::sortedRecords(records)), QList<qint64>({2, 1, 4, 3}));
    QCOMPARE(servicehistory::selectedRecord(records, std::nullopt)->id, 2);
    QCOMPARE(servicehistory::selectedRecord(records, 3)->id, 3);
    // An id that is not in the list falls back to the newest record, just as no id does; only an
    // empty list gives no record.
    QCOMPARE(servicehistory::selectedRecord(records, 99)->id, 2);
    QVERIFY(!servicehistory::selectedRecord({}, 1));
  }

  void detailCellsLeaveOutWhatIsMissing() {
    ServiceRecord r = record(1, u"2025-03-01"_qs);
    r.workshop = u"   "_qs;
    r.invoiceNumber = u"  "_qs;
    r.warrantyUntil = u"31.12.2026"_qs;
    // Zero is a value here and gets its cell, "0 km". A blank workshop turns into a placeholder,
    // while a blank invoice number leaves its cell out.
    r.nextServiceMileage = 0;
    using Cells = QList<QPair<QString, QString>>;
    QCOMPARE(servicehistory::detailCells(r), Cells({{u"Werkstatt"_qs, u"Keine Werkstatt"_qs},
                                                    {u"Kosten"_qs, u"Keine Kosten"_qs},
                                                    {u"Garantie bis"_qs, u"31.12.2026"_qs},
                                                    {u"Nächster Kilometerstand"_qs, u"0 km"_qs}}));
    r.invoiceNumber = u" R-1 "_qs;
    r.nextServiceDate = u"2026-03-01"_qs;
    // The filled invoice number is trimmed and takes index 2, which moves the warranty to 3 and
    // puts the next date at 4. The ISO date is turned into day.month.year; the warranty above was
    // already in that form and stays as it is.
    QCOMPARE(servicehistory::detailCells(r).at(2), qMakePair(u"Rechnungsnummer"_qs, u"R-1"_qs));
    QCOMPARE(servicehistory::detailCells(r).at(4),
             qMakePair(u"Nächster Termin"_qs, u"01.03.2026"_qs));
  }

  void remarks() {
    ServiceRecord r = record(1, u"2025-03-01"_qs);
    QVERIFY(!servicehistory::remarks(r));
    // The placeholder text counts as no remark, the same as blank notes.
    r.notes = u"Keine Bemerkungen"_qs;
    QVERIFY(!servicehistory::remarks(r));
    r.notes = u" \n"_qs;
    QVERIFY(!servicehistory::remarks(r));
    r.notes = u" Bremsen quietschen "_qs;
    QCOMPARE(servicehistory::remarks(r), u"Bremsen quietschen"_qs);
    QCOMPARE(servicehistory::deletionMessage(record(1, u"2025-03-01"_qs)),
             u"Der Eintrag „Inspektion“ vom 01.03.2025 wird dauerhaft gelöscht."_qs);
  }

  void contentStates() {
    ServiceHistoryView sheet(crafter(), {}, true, u"Der API-Schlüssel wurde nicht gesetzt."_qs, {},
                             {});
    // Both loading and an error are set here, and loading wins while there are no records.
    QCOMPARE(sheet.content(), ServiceHistoryView::Content::loading);
    sheet.setInputs({}, false, u"Der API-Schlüssel wurde nicht gesetzt."_qs);
    QCOMPARE(sheet.content(), ServiceHistoryView::Content::unavailable);
    sheet.setInputs({}, false, std::nullopt);
    QCOMPARE(sheet.content(), ServiceHistoryView::Content::empty);
    // With a record present the table wins over loading and error together; loading then only
    // disables the reload button.
    sheet.setInputs({record(1, u"2025-03-01"_qs)}, true, u"Fehler"_qs);
    QCOMPARE(sheet.content(), ServiceHistoryView::Content::table);
    QVERIFY(!sheet.reloadButton()->isEnabled());
    sheet.setInputs({record(1, u"2025-03-01"_qs)}, false, std::nullopt);
    QVERIFY(sheet.reloadButton()->isEnabled());
    QCOMPARE(sheet.selectedRecordID(), 1);
  }

  // The head counts only a history that came: "–" while the first answer is awaited and after
  // a failure, a true 0 for an empty answer, and the records kept through a reload.
  void countNeedsAHistory_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("count");
    QTest::newRow("first load") << 0 << true << false << u"– Einträge"_qs;
    QTest::newRow("failed") << 0 << false << true << u"– Einträge"_qs;
    QTest::newRow("empty answer") << 0 << false << false << u"0 Einträge"_qs;
    QTest::newRow("one record") << 1 << false << false << u"1 Eintrag"_qs;
    QTest::newRow("reloading two") << 2 << true << false << u"2 Einträge"_qs;
  }
  void countNeedsAHistory() {
    QFETCH(int, records);
    QFETCH(bool, loading);
    QFETCH(bool, failed);
    QFETCH(QString, count);
    QList<ServiceRecord> list;
    for (int i = 1; i <= records; ++i)
      list << record(i, u"2025-03-0%1"_qs.arg(i));
    const std::optional<QString> error =
        failed ? std::optional(u"Der Server antwortet nicht."_qs) : std::nullopt;
    ServiceHistoryView sheet(crafter(), list, loading, error, {}, {});
    QCOMPARE(sheet.countText(), count);
    // The same through new inputs, after an answer had been counted.
    sheet.setInputs({record(9, u"2025-01-01"_qs)}, false, std::nullopt);
    // Goes from a counted single record to the row's state, so "1 Eintrag" must not linger when
    // the row expects "–".
    sheet.setInputs(list, loading, error);
    QCOMPARE(sheet.countText(), count);
  }

  void selectionFollowsReloads() {
    ServiceHistoryView sheet(crafter(), {record(1, u"2025-03-01"_qs), record(2, u"2025-11-20"_qs)},
                             false, std::nullopt, {}, {});
    QCOMPARE(sheet.selectedRecordID(), 2);
    sheet.selectRecord(1);
    // Record 3 is newer, but the selection made by hand survives as long as its record is in the
    // list.
    sheet.setInputs({record(1, u"2025-03-01"_qs), record(3, u"2026-01-02"_qs)}, false,
                    std::nullopt);
    QCOMPARE(sheet.selectedRecordID(), 1);
    // Record 1 is gone now, so the selection moves to the newest of what is left, record 3.
    sheet.setInputs({record(3, u"2026-01-02"_qs), record(4, u"2024-01-02"_qs)}, false,
                    std::nullopt);
    QCOMPARE(sheet.selectedRecordID(), 3);
  }

  // The detail panel is built again for every record: nothing of the one shown before stays,
  // its title and date line included, which stand in a layout inside the title row.
  void detailPanelShowsOnlyTheSelectedRecord() {
    ServiceHistoryView sheet(crafter(), {record(1, u"2025-03-01"_qs), record(2, u"2025-11-20"_qs)},
                             false, std::nullopt, {}, {});
    // Counts labels that begin with the date and the separator, which matches the date line but
    // not a label holding the bare date.
    const auto dateLines = [&sheet](const QString &date) {
      int count = 0;
      for (const DesignText *text : sheet.findChildren<DesignText *>())
        if (text->text().startsWith(date + u" · "_qs)) ++count;
      return count;
    };
    QCOMPARE(dateLines(u"20.11.2025"_qs), 1);
    sheet.selectRecord(1);
    QCOMPARE(dateLines(u"01.03.2025"_qs), 1);
    // Polled, since the labels of the previous record may remain children of the sheet for a
    // moment after the new ones are built.
    QTRY_COMPARE(dateLines(u"20.11.2025"_qs), 0);
  }

  void deletingSucceeds() {
    int calls = 0;
    ServiceHistoryView sheet(crafter(), {record(1, u"2025-03-01"_qs), record(2, u"2025-11-20"_qs)},
                             false, std::nullopt, {}, answering(true, &calls));
    sheet.show();
    QCOMPARE(controlsWithoutName(&sheet), QStringList());
    QStringList asked;
    // A set confirmation answers in place of the modal question, so the click below does not
    // block.
    sheet.confirmation = [&asked](const ServiceRecord &r) {
      asked << servicehistory::deletionMessage(r);
      return true;
    };
    QSignalSpy finished(&sheet, &ServiceHistoryView::deletionFinished);
    sheet.deleteButton()->click();
    QCOMPARE(asked,
             QStringList({u"Der Eintrag „Inspektion“ vom 20.11.2025 wird dauerhaft gelöscht."_qs}));
    // The callback needs 30 ms, so the deletion is still under way when click() returns, and both
    // buttons have to be off in that time.
    QVERIFY(sheet.isDeleting());
    QVERIFY(!sheet.reloadButton()->isEnabled());
    QVERIFY(!sheet.deleteButton()->isEnabled());
    QVERIFY(finished.wait());
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(calls, 1);
    QVERIFY(!sheet.deletionError());
    // The store delivers the list without the record: the newest remaining is selected.
    sheet.setInputs({record(1, u"2025-03-01"_qs)}, false, std::nullopt);
    QCOMPARE(sheet.selectedRecordID(), 1);
    sheet.deleteButton()->click();
    QVERIFY(finished.wait());
    sheet.setInputs({}, false, std::nullopt);
    QCOMPARE(sheet.content(), ServiceHistoryView::Content::empty);
  }

  void deletingFailsAndCanceling() {
    int calls = 0;
    ServiceHistoryView sheet(crafter(), {record(1, u"2025-03-01"_qs), record(2, u"2025-11-20"_qs)},
                             false, std::nullopt, {}, answering(false, &calls));
    bool answer = false;
    // The answer is captured by reference: the same callback declines first and agrees once the
    // variable is changed below.
    sheet.confirmation = [&answer](const ServiceRecord &) { return answer; };
    sheet.selectRecord(1);
    sheet.requestDeletion();
    QCOMPARE(calls, 0);
    // Declining leaves nothing pending, does not reach the delete callback and keeps the
    // selection.
    QVERIFY(!sheet.recordToDelete());
    QCOMPARE(sheet.selectedRecordID(), 1);

    answer = true;
    QSignalSpy finished(&sheet, &ServiceHistoryView::deletionFinished);
    sheet.requestDeletion();
    QVERIFY(finished.wait());
    QCOMPARE(sheet.deletionError(), u"Der Serviceeintrag konnte nicht gelöscht werden."_qs);
    QCOMPARE(sheet.records().size(), 2);
    // The selection is cleared; the panel shows the newest record.
    QVERIFY(!sheet.selectedRecordID());
    QCOMPARE(sheet.selectedRecord()->id, 2);
    sheet.requestDeletion();
    // The new request clears the old error at once, before its own answer comes.
    QVERIFY(!sheet.deletionError());
    QVERIFY(finished.wait());
  }

  // A deletion that ends after the sheet is gone leaves it alone.
  void deletionOutlivingTheSheet() {
    int calls = 0;
    auto *sheet = new ServiceHistoryView(crafter(), {record(1, u"2025-03-01"_qs)}, false,
                                         std::nullopt, {}, answering(true, &calls));
    sheet->confirmation = [](const ServiceRecord &) { return true; };
    int finished = 0;
    connect(sheet, &ServiceHistoryView::deletionFinished, this, [&finished] { ++finished; });
    sheet->requestDeletion();
    QCOMPARE(calls, 1);
    delete sheet;
    // 80 ms is well beyond the callback's 30 ms, so a late signal would have been counted by now.
    QTest::qWait(80);
    QCOMPARE(finished, 0);
  }

  // The page closes the sheet while its own question is open: nothing is deleted twice, and
  // no deletion starts for the closed sheet.
  void sheetClosedWhileTheQuestionIsOpen() {
    int calls = 0;
    QWidget page;
    auto *sheet = new ServiceHistoryView(crafter(), {record(1, u"2025-03-01"_qs)}, false,
                                         std::nullopt, {}, answering(true, &calls), &page);
    sheet->show();
    QPointer<ServiceHistoryView> alive(sheet);
    QString question;
    // Set up before the request, because requestDeletion() stays inside the question until the
    // dialog has gone. No confirmation callback is set here, so the real dialog opens.
    telmokar::test::whenModalDialogIsUp([&](QWidget *dialog) {
      question = dialog->accessibleName();
      delete sheet;
    });
    sheet->requestDeletion();
    QCOMPARE(question, u"Serviceeintrag löschen?"_qs);
    QVERIFY(!alive);
    QTest::qWait(50);
    QCOMPARE(calls, 0);
  }

  void reloadCallsBack() {
    int reloads = 0;
    ServiceHistoryView sheet(crafter(), {record(1, u"2025-03-01"_qs)}, false, std::nullopt,
                             [&reloads]() -> QCoro::Task<> {
                               // Counts on the call itself and returns a task that is already
                               // finished, so the check can follow the click directly.
                               ++reloads;
                               return []() -> QCoro::Task<> { co_return; }();
                             },
                             {});
    sheet.reloadButton()->click();
    QCOMPARE(reloads, 1);
  }
};

QTEST_MAIN(ServiceHistoryTest)
#include "tst_servicehistorysheet.moc"
