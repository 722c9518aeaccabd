/*
 * Checks the rules by which a documents page decodes, groups, orders, labels and previews vehicle
 * documents, with expected texts in German. The tests build UnifiedDocument values in memory with
 * doc and receipt, hand them to functions of the documentspage namespace and compare the results.
 * Most checks are table-driven: a slot ending in _data fills named columns, and the slot without
 * that suffix runs once per row and fetches the columns by the same names and types. The test
 * functions share no state beyond the path setting made in initTestCase, so each can run alone.
 */
#include "dovid/documents/documentarea.h"
#include "dovid/documents/documentspagerules.h"

#include <QJsonDocument>
#include <QStandardPaths>
#include <QtTest>

using namespace documentspage;

// previewKinds and blockedExports use std::optional<QString> as a column type, which
// QTest::addColumn and QFETCH accept only for a declared metatype. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Leaving out created gives the fixed creation time, while passing {} gives an empty one; calls
// that only want to reach category pass {} and so have no creation time. A date of {} means no
// document date at all. Vehicle 7 is fixed here, and vehicleCountsAndDetail overwrites it where it
// needs another vehicle.
UnifiedDocument doc(DocArchiveSource source, qint64 id, std::optional<QString> date,
                    QString created = QStringLiteral("2024-01-01T00:00:00"),
                    QString category = QStringLiteral("other")) {
  UnifiedDocument d;
  d.source = source;
  d.recordID = id;
  d.documentDate = std::move(date);
  d.createdAt = std::move(created);
  d.category = std::move(category);
  d.title = QStringLiteral("Dokument %1").arg(id);
  d.vehicleID = 7;
  return d;
}

// The date is wrapped as a set optional even when the string is empty. receipt(6, QString())
// therefore has a present but empty date, which is a different case from doc with {}.
UnifiedDocument receipt(qint64 id, const QString &date) {
  return doc(DocArchiveSource::energyReceipt, id, date);
}

// Keeps the input order, so one comparison checks both which documents are there and how they are
// sorted. The texts join source and record number, as in "energy_receipt-3".
QStringList ids(const QList<UnifiedDocument> &documents) {
  QStringList result;
  for (const UnifiedDocument &document : documents)
    result << document.id();
  return result;
}

} // namespace

class DocumentsPageRulesTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Runs once before the first test and points QStandardPaths at separate test locations, so
  // nothing resolved through it lands in the user's real folders.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void areasDecodeStrictly_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("complete") << QByteArray(R"({"areas":[{"area":"wartung","count":2,"subareas":)"
                                            R"([{"subarea":"wartung.tuv","count":2}]}]})")
                              << true;
    // A missing subareas list makes the whole envelope fail; it is not read as an empty list.
    QTest::newRow("no subareas") << QByteArray(R"({"areas":[{"area":"wartung","count":2}]})")
                                 << false;
    // The nested count is the JSON string "1" instead of a number, and the expected result is a
    // refusal of the whole body.
    QTest::newRow("subarea count text")
        << QByteArray(
               R"({"areas":[{"area":"x","count":0,"subareas":[{"subarea":"x.y","count":"1"}]}]})")
        << false;
    // Valid JSON without the areas key must give no value, so that a wrong response cannot pass
    // for an empty list of areas.
    QTest::newRow("documents instead") << QByteArray(R"({"documents":[]})") << false;
  }
  void areasDecodeStrictly() {
    QFETCH(QByteArray, body);
    QFETCH(bool, decodes);
    QCOMPARE(decodeAreasEnvelope(body).has_value(), decodes);
  }

  void areaAndSubareaTokens() {
    QStringList raw;
    for (DocumentArea area : documentarea::allCases())
      raw << documentarea::rawValue(area);
    // Comparing the joined list pins the order of allCases as well as the spelling of each token.
    QCOMPARE(raw, (QStringList{"belege", "fahrzeugakten", "vertraege", "wartung", "schaeden",
                               "fahrtenbuch"}));
    QCOMPARE(documentsubarea::allCases().size(), 12);
    QCOMPARE(documentsubarea::area(*documentsubarea::fromRawValue("wartung.tuv")),
             DocumentArea::wartung);
    QCOMPARE(documentsubarea::area(DocumentSubarea::belegLaden), DocumentArea::beleg);
    // Tokens are matched with their case: "belege" is known, "Belege" is not.
    QVERIFY(!documentarea::fromRawValue("Belege"));
  }

  void areaOfADocument_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("category");
    QTest::addColumn<int>("area");
    // Enums travel through the table as int, which needs no metatype declaration; the test casts
    // the source back and compares the areas as numbers.
    const auto row = [](const char *name, DocArchiveSource source, const char *category,
                        VehicleDocumentArea area) {
      QTest::newRow(name) << int(source) << QString::fromUtf8(category) << int(area);
    };
    row("fuel receipt", DocArchiveSource::energyReceipt, "other", VehicleDocumentArea::receipts);
    row("insurance", DocArchiveSource::freeDocument, "insurance", VehicleDocumentArea::contracts);
    // Category matching is case-sensitive. "insurance" goes to the contracts, but "Insurance" is
    // treated like an unknown category and ends up with the vehicle documents.
    row("Insurance in capitals", DocArchiveSource::freeDocument, "Insurance",
        VehicleDocumentArea::vehicleDocuments);
    row("registration", DocArchiveSource::freeDocument, "registration",
        VehicleDocumentArea::vehicleDocuments);
    // The category "other" says nothing here, so the source alone has to lead to maintenance.
    row("legacy report", DocArchiveSource::tuvReportLegacy, "other",
        VehicleDocumentArea::maintenance);
    row("damage photo", DocArchiveSource::damagePhoto, "damage", VehicleDocumentArea::damages);
    row("export", DocArchiveSource::export_, "other", VehicleDocumentArea::drivingLog);
  }
  void areaOfADocument() {
    QFETCH(int, source);
    QFETCH(QString, category);
    QFETCH(int, area);
    QCOMPARE(int(areaOf(doc(DocArchiveSource(source), 1, {}, {}, category))), area);
  }

  void snapshotsShowFourToSixTiles() {
    QList<VehicleAreaSnapshot> none = vehicleAreaSnapshots({});
    // Four areas are listed even without a document, each with count 0 and no last date.
    QCOMPARE(none.size(), 4);
    for (const VehicleAreaSnapshot &snapshot : none) {
      QCOMPARE(snapshot.count, 0);
      QVERIFY(!snapshot.lastEntryDateKey);
    }
    // The two spellings put these documents into different areas: 1 goes to the vehicle documents
    // and 2 to the contracts. Document 1 is what adds the fifth tile at index 4, and document 2 is
    // the one counted at index 1, its time cut off to leave the day 2024-04-01.
    const QList<UnifiedDocument> documents{
        doc(DocArchiveSource::freeDocument, 1, QStringLiteral("2024-03-05"), {}, "Insurance"),
        doc(DocArchiveSource::freeDocument, 2, QStringLiteral("2024-04-01 10:00:00"), {},
            "insurance")};
    const QList<VehicleAreaSnapshot> snapshots = vehicleAreaSnapshots(documents);
    QCOMPARE(snapshots.size(), 5);
    QCOMPARE(snapshots[1].count, 1);
    QCOMPARE(snapshots[1].lastEntryDateKey, std::optional<QString>("2024-04-01"));
    QCOMPARE(snapshots[4].area, VehicleDocumentArea::vehicleDocuments);
  }

  void ordersAndSections() {
    // Same key: ids as texts, so "-10" before "-9"; the time of day counts with 19 characters.
    QList<UnifiedDocument> documents{
        receipt(9, QStringLiteral("2024-03-05")), receipt(10, QStringLiteral("2024-03-05")),
        receipt(3, QStringLiteral("2024-03-05 14:00:00")), receipt(4, QStringLiteral("2023-12-01")),
        receipt(5, QStringLiteral("2024-01-15"))};
    // A set but empty document date falls back to the creation time, so this receipt belongs to 2
    // March 2024 and comes last in the March section.
    UnifiedDocument emptyDate = receipt(6, QString());
    emptyDate.createdAt = QStringLiteral("2024-03-02T08:00:00");
    documents << emptyDate;
    const QList<DocumentSection> sections = monthSections(documents);
    QStringList titles;
    for (const DocumentSection &section : sections)
      titles << section.title;
    QCOMPARE(titles, (QStringList{"März 2024", "Januar 2024", "Dezember 2023"}));
    QCOMPARE(ids(sections.first().docs), (QStringList{"energy_receipt-3", "energy_receipt-10",
                                                      "energy_receipt-9", "energy_receipt-6"}));
    // sortNewestFirst works in place, hence the copy. Document 6 lands at index 3, behind the
    // three receipts of 5 March and ahead of those from January and December.
    QList<UnifiedDocument> byKey = documents;
    sortNewestFirst(byKey);
    QCOMPARE(ids(byKey).first(), "energy_receipt-3");
    QCOMPARE(ids(byKey).indexOf("energy_receipt-6"), 3); // dated by its creation
  }

  void monthTitles_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("title");
    QTest::newRow("march") << "2024-03"
                           << "März 2024";
    // A month outside 1 to 12 returns the key unchanged instead of an error or an empty title.
    QTest::newRow("month 13") << "2024-13"
                              << "2024-13";
    QTest::newRow("short") << "2024"
                           << "2024";
    // This key has seven characters, just like "2024-03", so the length alone must not decide that
    // a key is a month.
    QTest::newRow("german date") << "05.03.2"
                                 << "05.03.2";
  }
  void monthTitles() {
    QFETCH(QString, key);
    QFETCH(QString, title);
    QCOMPARE(monthTitle(key), title);
  }

  void receiptBuckets() {
    // Receipts 5, 6 and 7 have malformed dates. "2024-3-15" and "2024-05" still count for the year
    // 2024, while "abc" yields no year and appears in no bucket.
    const QList<UnifiedDocument> receipts{receipt(1, "2023-12-30"), receipt(2, "2024-01-15"),
                                          receipt(3, "2024-03-05"), receipt(4, "2024-03-05"),
                                          receipt(5, "2024-3-15"),  receipt(6, "abc"),
                                          receipt(7, "2024-05")};
    const QList<ReceiptYearBucket> years = receiptYearBuckets(receipts);
    QCOMPARE(years.size(), 2);
    // Five receipts count: 2, 3, 4, 5 and 7. The latest day stays 2024-03-05, although "2024-3-15"
    // and "2024-05" are greater as plain text, because shorter keys do not supply a day.
    QCOMPARE(years[0], (ReceiptYearBucket{2024, 5, QStringLiteral("2024-03-05")}));
    QCOMPARE(years[1], (ReceiptYearBucket{2023, 1, QStringLiteral("2023-12-30")}));
    const QList<ReceiptMonthBucket> months = receiptMonthBuckets(receipts, 2024);
    // The months hold 1 + 2 + 1 = 4 receipts against 5 in the year: "2024-3-15" has no two-digit
    // month and falls into none of them. receiptsIn leaves it out of March for the same reason.
    QCOMPARE(months.size(), 3);
    QCOMPARE(months[0], (ReceiptMonthBucket{5, 1, std::nullopt})); // a short key has no line
    QCOMPARE(months[1], (ReceiptMonthBucket{3, 2, QStringLiteral("2024-03-05")}));
    QCOMPARE(months[2].month, 1);
    QCOMPARE(ids(receiptsIn(receipts, 2024, 3)),
             (QStringList{"energy_receipt-3", "energy_receipt-4"}));
  }

  void texts_data() {
    // The rows call the functions while the table is being built, so actual already holds a
    // finished result and texts() only compares.
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    QTest::newRow("heading") << receiptsTitle(std::nullopt, std::nullopt) << "TANKEN & LADEN";
    QTest::newRow("heading year") << receiptsTitle(2024, std::nullopt) << "TANKEN & LADEN · 2024";
    QTest::newRow("heading month") << receiptsTitle(2024, 3) << "TANKEN & LADEN · 2024 · MÄRZ";
    // A month counts only together with a year; alone it is ignored.
    QTest::newRow("month without year") << receiptsTitle(std::nullopt, 12) << "TANKEN & LADEN";
    QTest::newRow("last receipt") << *latestReceiptText(QStringLiteral("2024-03-05 10:15:00"))
                                  << "Letzter Beleg: 05.03.2024";
    // Text that is no date is shown whole, all eleven characters, and not cut to the length of a
    // day.
    QTest::newRow("last receipt, no date")
        << *latestReceiptText(QStringLiteral("abcdefghijk")) << "Letzter Beleg: abcdefghijk";
    QTest::newRow("display unchanged") << displayDate("05.03.2024") << "05.03.2024";
    QTest::newRow("no receipts") << receiptCountText(0) << "Keine Belege";
    QTest::newRow("one receipt") << receiptCountText(1) << "1 Tank- & Ladebeleg";
    QTest::newRow("summary one vehicle") << vehicleTableSummary(1, 0) << "1 Fahrzeug";
    QTest::newRow("summary") << vehicleTableSummary(3, 1) << "3 Fahrzeuge · 1 Dokument";
    QTest::newRow("card title without plate") << vehicleCardTitle("Crafter", {}) << "Crafter · ";
    QTest::newRow("decimals") << twoDecimals(*platform::Decimal::parsePlain(u"1234.5"))
                              << "1234,50";
    // 1234567.125 lies exactly between ,12 and ,13, and the even last digit wins; rounding half up
    // would give ,13. Thousands are not grouped.
    QTest::newRow("decimals half to even")
        << twoDecimals(*platform::Decimal::parsePlain(u"1234567.125")) << "1234567,12";
  }
  void texts() {
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
  }

  void vehicleCountsAndDetail() {
    QList<UnifiedDocument> documents;
    for (int i = 0; i < 3; ++i)
      documents << receipt(i, "2024-01-01");
    // Vehicle 7 gets 3 receipts, 1 leasing contract, 2 service receipts, 1 damage photo and 1
    // registration, 8 in total. The detail line names only 3 + 1 + 2 + 1 = 7, since the
    // registration counts in the total but has no part of its own there.
    documents << doc(DocArchiveSource::freeDocument, 10, {}, {}, "leasing")
              << doc(DocArchiveSource::serviceReceipt, 11, {})
              << doc(DocArchiveSource::serviceReceipt, 12, {})
              << doc(DocArchiveSource::damagePhoto, 13, {})
              << doc(DocArchiveSource::freeDocument, 14, {}, {}, "registration");
    UnifiedDocument elsewhere = receipt(99, "2024-01-01");
    elsewhere.vehicleID = 8;
    documents << elsewhere;
    const DocumentsText text = documentsText(vehicleDocumentCounts(documents, 7));
    QCOMPARE(text.count, "8 Dokumente");
    QCOMPARE(text.detail,
             std::optional<QString>("3 Belege · 1 Vertrag · 2 Wartung/TÜV · 1 Schaden"));
    // Receipt 99 belongs to vehicle 8 alone. Parts with a count of zero are left out, and one
    // receipt takes the singular.
    QCOMPARE(documentsText(vehicleDocumentCounts(documents, 8)).detail,
             std::optional<QString>("1 Beleg"));
    QCOMPARE(documentsText(vehicleDocumentCounts({}, 7)), (DocumentsText{"0 Dokumente", {}}));
  }

  void rowTexts() {
    UnifiedDocument fuel = receipt(1, "2024-03-05");
    fuel.provider = QStringLiteral("  Nord ");
    fuel.energyType = QStringLiteral("Diesel");
    fuel.quantity = platform::Decimal::fromInt(40);
    fuel.unit = QStringLiteral("liter");
    fuel.totalCost = platform::Decimal::parsePlain(u"71.6");
    QCOMPARE(rowTitle(fuel), "Nord · Diesel");
    QCOMPARE(rowSubtitle(fuel), "05.03.2024 · 40,00 l · 71,60 €");
    // With a default-constructed total the cost part disappears from the subtitle together with
    // its separator.
    fuel.totalCost = platform::Decimal();
    // Units are recognised regardless of case and shown in their usual form, so "KWH" becomes
    // "kWh".
    fuel.unit = QStringLiteral("KWH");
    QCOMPARE(rowSubtitle(fuel), "05.03.2024 · 40,00 kWh");
    // A provider made only of blanks counts as missing, and the document's title takes its place.
    fuel.provider = QStringLiteral("   ");
    fuel.energyType = QStringLiteral("Strom");
    QCOMPARE(rowTitle(fuel), "Dokument 1 · Strom");
    // "2024-03" is too short for a day, and the valid creation time does not step in as it does
    // for an empty date when sorting. The row stays empty, while the panel shows a dash.
    UnifiedDocument shortDate = doc(DocArchiveSource::freeDocument, 2, QStringLiteral("2024-03"),
                                    QStringLiteral("2024-03-05T10:00:00"));
    QCOMPARE(rowSubtitle(shortDate), QString());
    QCOMPARE(panelSubtitle(shortDate), "Fahrzeugdokument · —");
  }

  // Receipt figures: a number, or a text read as the C locale reads numbers once its commas
  // are points, a decimal one exactly; anything else is no figure, never a guess.
  void receiptFiguresReadExactly_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("number") << QByteArray("71.6") << QStringLiteral("71.6");
    // 0.1 has no exact binary form; the figure must still come out as the short decimal, not as
    // the digits of the nearest double.
    QTest::newRow("not binary") << QByteArray("0.1") << QStringLiteral("0.1");
    QTest::newRow("text with point") << QByteArray("\" 57.79 \"") << QStringLiteral("57.79");
    QTest::newRow("text with comma") << QByteArray("\"57,79\"") << QStringLiteral("57.79");
    QTest::newRow("integer") << QByteArray("40") << QStringLiteral("40");
    QTest::newRow("text with blanks and line breaks")
        << QByteArray("\"\\n 40.5 \"") << QStringLiteral("40.5");
    QTest::newRow("text with exponent") << QByteArray("\"5.779e1\"") << QStringLiteral("57.79");
    QTest::newRow("text with comma and exponent")
        << QByteArray("\"5,779E+1\"") << QStringLiteral("57.79");
    QTest::newRow("text with leading plus") << QByteArray("\"+57.79\"") << QStringLiteral("57.79");
    // These 18 significant digits are more than a double can hold, so the row fails as soon as the
    // text is converted by way of one.
    QTest::newRow("exact text with exponent")
        << QByteArray("\"1234567890123456.78e1\"") << QStringLiteral("12345678901234567.8");
    // Hexadecimal floating-point notation is accepted: 1 times 2 to the power of 4 is 16.
    QTest::newRow("hexadecimal text") << QByteArray("\"0x1p4\"") << QStringLiteral("16");
    QTest::newRow("infinity text") << QByteArray("\"inf\"") << QString();
    QTest::newRow("word") << QByteArray("\"vierzig\"") << QString();
    QTest::newRow("text with letters") << QByteArray("\"57abc\"") << QString();
    // Turning commas into points makes this "1.234.5", which is not a number, so no figure
    // results.
    QTest::newRow("grouped text") << QByteArray("\"1.234,5\"") << QString();
    QTest::newRow("boolean") << QByteArray("true") << QString();
    QTest::newRow("null") << QByteArray("null") << QString();
  }
  void receiptFiguresReadExactly() {
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    // The value is spliced in as raw JSON, which is why the text rows bring their own quotes. It
    // fills all three figures, so each field has to follow the same reading rules.
    const QByteArray json = R"({"source":"energy_receipt","id":3,"quantity":)" + value +
                            R"(,"unit_price":)" + value + R"(,"total_cost":)" + value + "}";
    const auto decoded = UnifiedDocument::fromJson(QJsonDocument::fromJson(json).object());
    // An unreadable figure must not cost the whole document: decoding succeeds for "vierzig" too,
    // with only the figures missing.
    QVERIFY(decoded);
    const auto shown = [](const std::optional<platform::Decimal> &figure) {
      return figure ? figure->toPlainString() : QString();
    };
    QCOMPARE(shown(decoded->quantity), expected);
    QCOMPARE(shown(decoded->unitPrice), expected);
    QCOMPARE(shown(decoded->totalCost), expected);
  }

  void previewKinds_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<std::optional<QString>>("documentType");
    QTest::addColumn<std::optional<QString>>("previewType");
    QTest::addColumn<int>("kind");
    // The preview type is trimmed and compared without regard to case; the name "x" has no
    // extension that could help.
    QTest::newRow("heic with blanks")
        << "x" << std::optional<QString>() << std::optional<QString>(" Image/HEIC ")
        << int(PreviewKind::image);
    QTest::newRow("png by name") << "BELEG.PNG" << std::optional<QString>()
                                 << std::optional<QString>() << int(PreviewKind::image);
    // The generic octet-stream type does not settle the kind, so the file name decides.
    QTest::newRow("octet stream, pdf name")
        << "a.pdf" << std::optional<QString>("application/octet-stream") << std::optional<QString>()
        << int(PreviewKind::pdf);
    QTest::newRow("text") << "notiz.txt" << std::optional<QString>() << std::optional<QString>()
                          << int(PreviewKind::none);
  }
  void previewKinds() {
    QFETCH(QString, fileName);
    QFETCH(std::optional<QString>, documentType);
    QFETCH(std::optional<QString>, previewType);
    QFETCH(int, kind);
    UnifiedDocument document = doc(DocArchiveSource::freeDocument, 1, {});
    document.fileName = fileName;
    document.mimeType = documentType;
    QCOMPARE(int(previewKind(document, previewType)), kind);
  }

  void blockedExports_data() {
    QTest::addColumn<std::optional<QString>>("mimeType");
    QTest::addColumn<bool>("blocked");
    QTest::newRow("pdf") << std::optional<QString>("application/pdf") << false;
    // Unlike the preview type, the type of an export must match "application/pdf" exactly;
    // capitals block it, and so does a missing type.
    QTest::newRow("capitals") << std::optional<QString>("Application/PDF") << true;
    QTest::newRow("csv") << std::optional<QString>("text/csv") << true;
    QTest::newRow("none") << std::optional<QString>() << true;
  }
  void blockedExports() {
    QFETCH(std::optional<QString>, mimeType);
    QFETCH(bool, blocked);
    UnifiedDocument exported = doc(DocArchiveSource::export_, 1, {});
    exported.mimeType = mimeType;
    QCOMPARE(isBlocked(exported), blocked);
    // Only the source changes here, which shows that the block applies to exports and not to a
    // free document of the same type.
    exported.source = DocArchiveSource::freeDocument;
    QVERIFY(!isBlocked(exported));
  }

  void fileExtensions_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("opens");
    QTest::newRow("name") << "Beleg.JPEG"
                          << "/api/x" << QByteArray() << "jpeg" << true;
    QTest::newRow("endpoint") << ""
                              << "/api/exports/4.pdf" << QByteArray() << "pdf" << true;
    // Neither name nor endpoint has an extension, so the leading %PDF of the content decides.
    // Without such a mark, as in the next row, the result is "dat", which may not be opened.
    QTest::newRow("pdf bytes") << ""
                               << "/api/exports/4" << QByteArray("%PDF-1.4") << "pdf" << true;
    QTest::newRow("other bytes") << ""
                                 << "/api/exports/4" << QByteArray("hello") << "dat" << false;
    // The file name outranks the content: despite the PDF bytes the extension stays "exe", and
    // opening is refused.
    QTest::newRow("server name") << "bericht.exe"
                                 << "" << QByteArray("%PDF") << "exe" << false;
  }
  void fileExtensions() {
    QFETCH(QString, fileName);
    QFETCH(QString, endpoint);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, extension);
    QFETCH(bool, opens);
    UnifiedDocument document = doc(DocArchiveSource::export_, 4, {});
    document.fileName = fileName;
    document.downloadEndpoint = endpoint;
    QCOMPARE(fileExtension(document, bytes), extension);
    // QCOMPARE leaves the function on failure, so from here on the expected extension is also the
    // computed one.
    QCOMPARE(isPermittedDocumentExtension(extension), opens);
    // The temporary name is built from the document's id and the extension; "Beleg" or "bericht"
    // from the file name does not enter it.
    QCOMPARE(tempFileName(document, extension), "doc-export-4." + extension);
  }
};

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because a
// class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(DocumentsPageRulesTest)
#include "tst_documentspagerules.moc"
