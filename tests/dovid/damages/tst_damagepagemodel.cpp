/*
 * Exercises the logic behind the damage page without a window: decoding archived documents,
 * filtering and sorting them, resolving a selection, matching workshops and building the mail
 * texts. Small builders supply records with valid defaults, and each test changes just the fields
 * it is about. Reports and archived documents are separate lists with their own numbers, and a
 * selected document is turned into a damage item so that both kinds can be handled alike. Expected
 * texts are written out in full, because blank lines and punctuation are part of the result.
 */
#include "dovid/damages/damagepagemodel.h"

#include <QJsonDocument>
#include <QtTest>

using namespace damagepage;

namespace {

// The defaults describe a document that passes the archive filter, so a test can break one
// condition at a time.
UnifiedDocument
document(qint64 id, std::optional<QString> documentDate, QString createdAt,
         DocArchiveSource source = DocArchiveSource::damagePhoto,
         std::optional<DocDocumentOrigin> origin = DocDocumentOrigin::vehicleDocument,
         std::optional<qint64> vehicleID = 101) {
  UnifiedDocument d;
  d.source = source;
  d.recordID = id;
  d.documentDate = std::move(documentDate);
  d.createdAt = std::move(createdAt);
  d.origin = origin;
  d.vehicleID = vehicleID;
  return d;
}

// The type and the status are raw service values; the message tests expect the type translated.
DamageManagementItem report(qint64 id, qint64 vehicleID = 101) {
  DamageManagementItem d;
  d.id = id;
  d.vehicleID = vehicleID;
  d.damageType = QStringLiteral("exterior");
  d.status = QStringLiteral("open");
  d.createdAt = QStringLiteral("2025-03-14 09:12:44");
  d.vehicleName = QStringLiteral("Transporter 3");
  d.licensePlate = QStringLiteral("B-AB 123");
  return d;
}

QList<qint64> recordIDs(const QList<UnifiedDocument> &documents) {
  QList<qint64> ids;
  for (const auto &d : documents)
    ids << d.recordID;
  return ids;
}

} // namespace

class DamagePageModelTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // Source and id together form the identity of a document, so an error in either rejects the
  // record, while other fields fall back to a default or to no value.
  void documentDecodingIsLenientButSourceAndIDAreStrict() {
    auto decoded = UnifiedDocument::fromJson(
        QJsonDocument::fromJson(R"({"source": "energy_receipt", "id": 42})").object());
    QVERIFY(decoded);
    // The source is part of the id, so equal numbers from two sources don't collide.
    QCOMPARE(decoded->id(), "energy_receipt-42");
    QCOMPARE(decoded->category, "other");
    QVERIFY(decoded->title.isEmpty() && !decoded->origin && !decoded->vehicleID);

    decoded = UnifiedDocument::fromJson(
        QJsonDocument::fromJson(
            R"({"source": "damage_photo", "id": 7, "vehicle_id": "+12", "title": " Foto \n",
            "origin": "vehicle_document", "ai_estimate_min": "5", "ai_analysis_status": " ok ",
            "quantity": "40,5", "mime_type": ""})")
            .object());
    QVERIFY(decoded);
    // Each field has its own tolerance: a signed number in a string is accepted as vehicle id, but
    // the string "5" isn't accepted as an estimate. The title is trimmed while the status keeps
    // its blanks, a decimal comma is read as a point, and an empty type counts as missing.
    QCOMPARE(decoded->vehicleID, std::optional<qint64>(12));
    QCOMPARE(decoded->title, "Foto");
    QCOMPARE(decoded->origin, std::optional(DocDocumentOrigin::vehicleDocument));
    QVERIFY(!decoded->aiEstimateMin);
    QCOMPARE(decoded->aiAnalysisStatus, std::optional<QString>(" ok "));
    QCOMPARE(decoded->quantity, platform::Decimal::parsePlain(u"40.5"));
    QVERIFY(!decoded->mimeType);

    const auto unknown = UnifiedDocument::fromJson(
        QJsonDocument::fromJson(R"({"source": "Export", "id": 1})").object());
    QVERIFY(!unknown);
    QCOMPARE(unknown.error().debugDescription, "Unbekannte Dokumentquelle: Export");
    // A number in a string is accepted for the vehicle but not for the record's own id.
    QVERIFY(!UnifiedDocument::fromJson(
        QJsonDocument::fromJson(R"({"source": "export", "id": "1"})").object()));
    // One bad entry fails the whole envelope; it isn't skipped in favour of the good one.
    QVERIFY(!decodeDocumentsEnvelope(
        R"({"documents": [{"source": "export", "id": 1}, {"source": "x", "id": 2}]})"));
  }

  void archiveDocumentsAreFilteredAndNewestFirst() {
    // Records 4, 5 and 6 carry the latest date and would come first if the filter let them
    // through. They fail on a trip origin, a missing origin and another source.
    const QList<UnifiedDocument> documents{
        document(1, std::nullopt, "2024-04-29 10:00:00"),
        document(2, QStringLiteral("2024-05-01"), "2024-01-01"),
        document(3, std::nullopt, "2024-04-30 10:00:00"),
        document(4, std::nullopt, "2025-01-01", DocArchiveSource::damagePhoto,
                 DocDocumentOrigin::tripDamage),
        document(5, std::nullopt, "2025-01-01", DocArchiveSource::damagePhoto, std::nullopt),
        document(6, std::nullopt, "2025-01-01", DocArchiveSource::freeDocument),
        document(7, std::nullopt, "2024-04-30 10:00:00", DocArchiveSource::damagePhoto,
                 DocDocumentOrigin::vehicleDocument, 102),
    };
    // The document date takes precedence over the creation date, so record 2 counts as 2024-05-01
    // and leads. Records 3 and 7 share one time and keep their order, and record 1 is a day older.
    QCOMPARE(recordIDs(archiveDamageDocuments(documents, std::nullopt)),
             (QList<qint64>{2, 3, 7, 1}));
    QCOMPARE(recordIDs(archiveDamageDocuments(documents, 102)), QList<qint64>{7});
  }

  // A report and an archived document with the same number stay apart.
  void selectionKeepsReportsAndDocumentsApart() {
    const QList<DamageManagementItem> reports{report(57), report(58)};
    const QList<UnifiedDocument> documents{document(57, std::nullopt, "2024-01-01")};
    const auto fromArchive =
        selectedDamage(Selection::ofArchive(documents.first()), reports, documents);
    QVERIFY(fromArchive);
    // An archived document has no status of its own here, so the item made from it counts as
    // closed, and its photo path carries the record number behind the archive scheme.
    QCOMPARE(fromArchive->status, "closed");
    QCOMPARE(fromArchive->photoPath, std::optional<QString>("archive://57"));
    const auto fromReports = selectedDamage(Selection::ofReport(57), reports, documents);
    QVERIFY(fromReports);
    QCOMPARE(fromReports->status, "open");
    // A selection that names nothing listed yields nothing, not another report.
    QVERIFY(!selectedDamage(Selection::ofReport(99), reports, documents));
    QVERIFY(
        !selectedDamage(Selection::ofArchive(document(99, std::nullopt, "")), reports, documents));
  }

  void workshopLookupAndAssignment() {
    Vehicle damaged;
    damaged.id = 1;
    damaged.authorizedWorkshop = QStringLiteral("  Autohaus Nord \n");
    Vehicle served;
    served.id = 2;
    served.authorizedWorkshop = QStringLiteral("AUTOHAUS NORD");
    Vehicle other;
    other.id = 3;
    other.authorizedWorkshop = QStringLiteral("Brandl");
    Workshop nord;
    nord.id = 9;
    nord.name = QStringLiteral("autohaus nord");
    nord.email = QStringLiteral("  werkstatt@nord.example ");
    // Vehicles refer to a workshop by name, not by id, so the names are compared trimmed and
    // without regard to case.
    QCOMPARE(workshopOf(damaged, {nord})->id, 9);
    QCOMPARE(workshopEmail(nord), std::optional<QString>("werkstatt@nord.example"));
    nord.email = QStringLiteral("  ");
    QVERIFY(!workshopEmail(nord));
    QVERIFY(!workshopOf(other, {nord}));

    Vehicle newcomer;
    newcomer.id = 4;
    // Vehicles 1 and 2 already name this workshop and stay assigned. Vehicle 4 names none and
    // joins as the one passed in, while 3 belongs to another workshop and is left out.
    QCOMPARE(assignmentVehicleIDs(nord, {damaged, served, other, newcomer}, 4),
             (QSet<qint64>{1, 2, 4}));
  }

  void workshopMessageLines() {
    DamageManagementItem damage = report(17);
    QString text = workshopMessage(damage, std::nullopt);
    // Seven line breaks reach to the end of the date line and two stand before the closing words,
    // which leaves one in between. An added or lost optional section would change the count.
    QCOMPARE(text.count(QLatin1Char('\n')), 10);
    QVERIFY(!text.endsWith(QLatin1Char('\n')));
    QVERIFY(text.startsWith("Guten Tag,\n\nbei folgendem Fahrzeug wurde ein Schaden gemeldet:\n\n"
                            "Transporter 3 – B-AB 123\nSchaden: Außenschaden\n"
                            "Datum: 14.03.2025, 09:12\n"));
    QVERIFY(text.endsWith("\n\nVielen Dank."));

    Workshop workshop;
    workshop.contactPerson = QStringLiteral("  Frau Huber ");
    damage.description = QStringLiteral(" Delle ");
    // The type is matched with its exact case, so the capital letter makes it unknown and the
    // general word is used instead.
    damage.damageType = QStringLiteral("Exterior");
    damage.aiAnalysisStatus = QStringLiteral("completed");
    damage.aiEstimateSummary = QStringLiteral("  Beule  ");
    text = workshopMessage(damage, workshop);
    QVERIFY(text.startsWith("Guten Tag Frau Huber,\n"));
    QVERIFY(text.contains("Schaden: Schaden\n"));
    QVERIFY(text.contains("\n\nSchadenbeschreibung:\nDelle\n"));
    QVERIFY(text.contains("\n\nAutomatische Schadenanalyse:\nBeule\n\nHinweis: Die automatische "
                          "Schadenanalyse dient als unverbindliche Vorabeinschätzung.\n"));
    QCOMPARE(workshopMailSubject(damage), "Schadenmeldung B-AB 123 – Schaden");
    // A blank summary removes the whole section, heading included, even though the analysis is
    // completed.
    damage.aiEstimateSummary = QStringLiteral("   ");
    QVERIFY(!workshopMessage(damage, workshop).contains("Automatische Schadenanalyse"));
  }

  void archiveMailTexts_data() {
    QTest::addColumn<std::optional<QString>>("plate");
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("vehicleLine");
    QTest::newRow("both") << std::optional<QString>("B-AB 123")
                          << std::optional<QString>("Transporter 3")
                          << "Schadendokument B-AB 123 – Transporter 3"
                          << "Transporter 3 – B-AB 123";
    // A name made of blanks counts as missing, so no dangling dash is left behind. The subject
    // puts the plate first and the vehicle line puts the name first.
    QTest::newRow("plate only") << std::optional<QString>("B-AB 123")
                                << std::optional<QString>("  ") << "Schadendokument B-AB 123"
                                << "B-AB 123";
    QTest::newRow("name only") << std::optional<QString>() << std::optional<QString>("Transporter")
                               << "Schadendokument Transporter"
                               << "Transporter";
    QTest::newRow("none") << std::optional<QString>() << std::optional<QString>()
                          << "Schadendokument Archiv"
                          << "(Fahrzeug nicht zugeordnet)";
  }
  void archiveMailTexts() {
    QFETCH(std::optional<QString>, plate);
    QFETCH(std::optional<QString>, name);
    QFETCH(QString, subject);
    QFETCH(QString, vehicleLine);
    UnifiedDocument d = document(5, QStringLiteral("2024-05-01 08:30:00"), "2024-04-30");
    d.licensePlate = plate;
    d.vehicleName = name;
    d.title = QStringLiteral("Schadenfoto");
    QCOMPARE(archiveMailSubject(d), subject);
    // The split keeps empty parts, so blank lines count in the indexes below: the vehicle line is
    // the fifth line.
    const QStringList lines = archiveMailBody(d).split(QLatin1Char('\n'));
    QCOMPARE(lines.at(4), vehicleLine);
    QCOMPARE(lines.at(5), "Dokumentart: Schadenfoto");
    // The document date is used, not the creation date of the day before, and its time is cut off.
    QCOMPARE(lines.at(6), "Archivdatum: 2024-05-01");
    QCOMPARE(lines.last(), "Vielen Dank.");
  }

  void archiveMailAnalysisLines() {
    // A date that isn't in the usual ten character form is passed on unchanged.
    UnifiedDocument d = document(5, QStringLiteral("2024-5-1"), "");
    d.aiAnalysisStatus = QStringLiteral("completed");
    d.aiEstimateSummary = QStringLiteral(" ");
    // Unlike in the workshop message, the heading stays when the summary is blank.
    QVERIFY(archiveMailBody(d).contains("Archivdatum: 2024-5-1\n\nAutomatische Schadenanalyse:\n\n"
                                        "Vielen Dank."));
    d.aiAnalysisStatus = QStringLiteral("processing");
    QVERIFY(archiveMailBody(d).contains("\n\nKI-Analyse läuft noch …\n"));
    d.aiAnalysisStatus = QStringLiteral("failed");
    QVERIFY(archiveMailBody(d).contains("\n\nKI-Analyse nicht verfügbar.\n"));
  }

  void fileExtensions_data() {
    QTest::addColumn<std::optional<QString>>("mimeType");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("extension");
    // The type is compared without regard to case and outranks the name, so image/JPEG with x.png
    // gives jpg.
    QTest::newRow("jpeg type") << std::optional<QString>("image/JPEG") << "x.png"
                               << "jpg";
    QTest::newRow("png type") << std::optional<QString>("image/png") << "x.pdf"
                              << "png";
    // The name decides only when the type doesn't, again ignoring case.
    QTest::newRow("pdf by name") << std::optional<QString>() << "Scan.PDF"
                                 << "pdf";
    // Neither the type nor the name is carried over here; the result is jpg.
    QTest::newRow("heic") << std::optional<QString>("image/heic") << "foto.heic"
                          << "jpg";
  }
  void fileExtensions() {
    QFETCH(std::optional<QString>, mimeType);
    QFETCH(QString, fileName);
    QFETCH(QString, extension);
    QCOMPARE(archiveFileExtension(mimeType, fileName), extension);
  }

  void archiveDates() {
    QCOMPARE(archiveDateText(document(1, QStringLiteral("2024-05-01 08:30:00"), "")),
             "Archivdatum 2024-05-01");
    const UnifiedDocument blank = document(1, QStringLiteral(" "), "2024-04-30 10:00:00");
    // A blank document date isn't replaced by the creation date in this text, whereas the next one
    // falls back to it.
    QCOMPARE(archiveDateText(blank), "Datum unbekannt");
    QCOMPARE(archivedOnText(blank), "2024-04-30");
    QCOMPARE(archivedOnText(document(1, std::nullopt, " ")), "Datum unbekannt");
  }

  void analysisStatesAndRange() {
    // An estimate needs the exact status and both bounds, which may be equal. A missing bound or a
    // status in capitals gives no state at all.
    QCOMPARE(analysisState(QStringLiteral("completed"), 800, 800), AnalysisState::estimate);
    QCOMPARE(analysisState(QStringLiteral("completed"), 800, std::nullopt), AnalysisState::none);
    QCOMPARE(analysisState(QStringLiteral("COMPLETED"), 1, 2), AnalysisState::none);
    QCOMPARE(analysisState(QStringLiteral("processing"), {}, {}), AnalysisState::running);
    QCOMPARE(analysisState(QStringLiteral("failed"), {}, {}), AnalysisState::failed);
    QCOMPARE(analysisState(std::nullopt, 1, 2), AnalysisState::none);
    // The locale sets only the grouping sign; the euro sign follows the number in both.
    QCOMPARE(estimateRangeText(1200, 1800, QLocale(QLocale::German, QLocale::Germany)),
             "1.200 € – 1.800 €");
    QCOMPARE(estimateRangeText(1200, 1800, QLocale(QLocale::English, QLocale::UnitedStates)),
             "1,200 € – 1,800 €");
  }

  void workshopsForTheSheet() {
    auto make = [](qint64 id, QString name, qint64 favourite) {
      Workshop w;
      w.id = id;
      w.name = std::move(name);
      w.isFavorite = favourite;
      return w;
    };
    const auto sorted = sortedWorkshops(
        {make(1, "Zeller", 1), make(2, "brandl", 0), make(3, "Auto", 0), make(4, "Zwick", 0)});
    QList<qint64> ids;
    for (const auto &w : sorted)
      ids << w.id;
    // The favourite comes first despite its late name, then names in order without regard to case.
    // Plain code order would put the lower case brandl after Zwick.
    QCOMPARE(ids, (QList<qint64>{1, 3, 2, 4}));
    Workshop w = make(1, "A", 0);
    w.city = QStringLiteral(" München ");
    QCOMPARE(workshopDetailLine(w), std::optional<QString>("München"));
    w.email = QStringLiteral("a@b.example");
    // City and address are trimmed and joined by a dot; with neither of them there is no line.
    QCOMPARE(workshopDetailLine(w), std::optional<QString>("München · a@b.example"));
    QVERIFY(!workshopDetailLine(make(2, "B", 0)));
    QCOMPARE(reportCountText(1), "1 Meldung");
    // Zero takes the plural form; only one is singular.
    QCOMPARE(reportCountText(0), "0 Meldungen");
    QCOMPARE(documentCountText(2), "2 Dokumente");
  }
};

QTEST_GUILESS_MAIN(DamagePageModelTest)
#include "tst_damagepagemodel.moc"
