/*
 * Checks the rules behind uploading documents for a vehicle, without any window: which kind a
 * document is, how an energy receipt becomes a form and then an event, which files are accepted,
 * and how an upload state takes in an analysis. Most slots come in pairs, where the one ending in
 * _data fills a table and its partner runs once per row. Small builders make the analyses, so each
 * row holds only the values that matter to it. The expected texts are the German ones shown to the
 * user. Number texts also depend on the default locale, which is set once before the first test.
 */
#include "dovid/uploads/documentkind.h"
#include "dovid/uploads/energyreceiptrules.h"
#include "dovid/uploads/uploadwidgets.h"
#include "dovid/uploads/vehicledocumentupload.h"
#include "platform/serverdate.h"

#include <QJsonValue>
#include <QTemporaryDir>
#include <QtTest>

using D = DocumentKind;

// Test tables store their cells by Qt meta type, so these declarations make the optional and
// enum-like column types known to addColumn and QFETCH. A cell has to carry exactly the type of
// its column: a plain double or std::nullopt put into a std::optional<double> column does not
// match it, which is why the rows below spell the optional type out.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(DocumentKind)
Q_DECLARE_METATYPE(std::optional<DocumentKind>)
Q_DECLARE_METATYPE(EnergyKindOption)

namespace {

// Builds a receipt with only a quantity and a unit, the two values that energyDetection varies.
// The double goes through QJsonValue so that it takes the path of a number in the service's JSON
// instead of being set as a ready decimal.
EnergyReceiptAnalysis receipt(std::optional<double> quantity, std::optional<QString> unit) {
  EnergyReceiptAnalysis analysis;
  // A NaN or infinity from the table reads as no figure, as the decoder would give.
  analysis.quantity =
      quantity ? platform::Decimal::fromJsonNumber(QJsonValue(*quantity)) : std::nullopt;
  analysis.unit = std::move(unit);
  return analysis;
}

// Builds an analysis whose vehicle verdict is "match" and whose title, dates and warnings stay
// unset. The tests lean on those gaps: lateOrFailedAnalysis needs an analysis without a title, and
// analysisFillsOnlyUndecided adds the title and dates it wants itself.
VehicleDocumentAnalysis documentAnalysis(std::optional<QString> category,
                                         std::optional<QString> issuer = std::nullopt) {
  VehicleDocumentAnalysis analysis;
  analysis.category = std::move(category);
  analysis.issuer = std::move(issuer);
  analysis.vehicleMatch = QStringLiteral("match");
  return analysis;
}

// Creates a file of exactly the given size and returns its path, or an empty string if it cannot
// be opened. Resizing fills the file with zero bytes, so nothing has to be built in memory even
// for the row with 4000000000 bytes. A size of 0 leaves the empty file that opening created. The
// file is closed when the function returns, before a reader opens it.
QString writeFile(QTemporaryDir &dir, const QString &name, qint64 size) {
  const QString path = dir.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  if (size > 0) file.resize(size);
  return path;
}

} // namespace

// Qt Test finds the tests through the private slots, so a new check has to be a slot here, and a
// table has to be named after its test with _data added. No slot keeps anything in a member, so
// each test and each row starts from fresh objects and can be run by itself.
class UploadRulesTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Runs once before the first test. Test mode moves the standard paths away from the user's own
  // files. The German default locale is what makes applyPrefill write "45,679" in prefillEntries,
  // where no locale is passed; on an English default the expected texts there would not match.
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  }

  // The kind table: texts, categories and symbols per kind.
  void kindTable_data() {
    QTest::addColumn<DocumentKind>("kind");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("addTitle");
    QTest::addColumn<QString>("defaultTitle");
    QTest::addColumn<int>("category"); // -1: none
    QTest::addColumn<QString>("symbol");
    using C = VehicleDocumentCategory;
    // String literals in a row are turned into QString from UTF-8, so this source has to stay in
    // that encoding for the umlauts to compare equal. The energy kind has no vehicle document
    // category, hence the -1.
    QTest::newRow("energy") << D::energy() << "Tanken & Laden"
                            << "Tank- oder Ladebeleg hinzufügen"
                            << "Beleg" << -1 << "fuelpump.fill";
    QTest::newRow("insurance") << D::contract(D::ContractKind::insurance) << "Versicherung"
                               << "Versicherung hinzufügen"
                               << "Versicherung" << int(C::insurance) << "doc.text.fill";
    QTest::newRow("leasing") << D::contract(D::ContractKind::leasing) << "Leasing"
                             << "Leasingvertrag hinzufügen"
                             << "Leasing" << int(C::leasing) << "doc.text.fill";
    QTest::newRow("other contract") << D::contract(D::ContractKind::other) << "Sonstiger Vertrag"
                                    << "Sonstigen Vertrag hinzufügen"
                                    << "Sonstiger Vertrag" << int(C::other) << "doc.text.fill";
    QTest::newRow("inspection") << D::maintenance(D::MaintenanceKind::inspection)
                                << "HU/TÜV-Bericht (Archiv)"
                                << "TÜV-Bericht hinzufügen"
                                << "HU/TÜV-Bericht (Archiv)" << int(C::inspection)
                                << "wrench.and.screwdriver.fill";
    // Label and default title differ here, since only the title carries "(Archiv)", while the
    // inspection row above has it in both. Neither text can therefore be derived from the other,
    // and a new kind needs its label, add title and default title written out.
    QTest::newRow("damage") << D::damage() << "Schadensdokument"
                            << "Schadensdokument hinzufügen"
                            << "Schadensdokument (Archiv)" << int(C::damage)
                            << "exclamationmark.triangle.fill";
    QTest::newRow("other vehicle document")
        << D::vehicleDocument(D::VehicleDocKind::other) << "Sonstiges Fahrzeugdokument"
        << "Sonstiges Fahrzeugdokument hinzufügen"
        << "Sonstiges Fahrzeugdokument" << int(C::other) << "car.fill";
  }
  void kindTable() {
    QFETCH(DocumentKind, kind);
    QFETCH(QString, label);
    QFETCH(QString, addTitle);
    QFETCH(QString, defaultTitle);
    QFETCH(int, category);
    QFETCH(QString, symbol);
    QCOMPARE(kind.label(), label);
    QCOMPARE(kind.addTitle(), addTitle);
    QCOMPARE(kind.defaultTitle(), defaultTitle);
    // The optional category is flattened to an int so that one column can hold both cases: the
    // enumerator's number, or -1 for a kind without a category. This works as long as no
    // enumerator has the value -1.
    QCOMPARE(kind.category() ? int(*kind.category()) : -1, category);
    QCOMPARE(kind.symbolName(), symbol);
    // Two "other" kinds share a category but stay apart.
    QVERIFY(D::contract(D::ContractKind::other) != D::vehicleDocument(D::VehicleDocKind::other));
  }

  // A receipt is usable only with a quantity above 0 and a unit spelled exactly "liter" or "kwh".
  // The unit is neither trimmed nor lowered, so "Liter", " liter" and "l" fail even with a good
  // quantity of 40. Each failing row breaks one condition and keeps the other good, so a failure
  // points at a single rule.
  void energyDetection_data() {
    QTest::addColumn<std::optional<double>>("quantity");
    QTest::addColumn<std::optional<QString>>("unit");
    QTest::addColumn<bool>("usable");
    QTest::newRow("litres") << std::optional<double>(40.0) << std::optional<QString>("liter")
                            << true;
    QTest::newRow("kwh") << std::optional<double>(12.5) << std::optional<QString>("kwh") << true;
    QTest::newRow("capital") << std::optional<double>(40.0) << std::optional<QString>("Liter")
                             << false;
    QTest::newRow("leading blank")
        << std::optional<double>(40.0) << std::optional<QString>(" liter") << false;
    QTest::newRow("l") << std::optional<double>(40.0) << std::optional<QString>("l") << false;
    QTest::newRow("zero") << std::optional<double>(0.0) << std::optional<QString>("liter") << false;
    QTest::newRow("negative") << std::optional<double>(-3.0) << std::optional<QString>("liter")
                              << false;
    QTest::newRow("nan") << std::optional<double>(qQNaN()) << std::optional<QString>("liter")
                         << false;
    QTest::newRow("no quantity") << std::optional<double>() << std::optional<QString>("liter")
                                 << false;
    QTest::newRow("no unit") << std::optional<double>(40.0) << std::optional<QString>() << false;
  }
  void energyDetection() {
    QFETCH(std::optional<double>, quantity);
    QFETCH(std::optional<QString>, unit);
    QFETCH(bool, usable);
    const EnergyAutoDetection detection = EnergyAutoDetection::detect(receipt(quantity, unit));
    QCOMPARE(detection.isUsable, usable);
    QVERIFY(detection.analysis); // kept also when not usable
    // Without an analysis there is nothing to judge, and detect answers with an unusable detection
    // instead of needing a check by the caller.
    QVERIFY(!EnergyAutoDetection::detect(std::nullopt).isUsable);
  }

  // The order of the rules matters: a usable receipt decides first, and the category counts only
  // without one. The category is compared without regard to case but not trimmed, so "InSURANCE"
  // is found and " insurance" is not. The hint is the label followed by "erkannt", or the label, a
  // middle dot and the issuer when there is one. A receipt has a hint of its own instead of its
  // label "Tanken & Laden".
  void classification_data() {
    QTest::addColumn<std::optional<QString>>("category");
    QTest::addColumn<std::optional<QString>>("issuer");
    QTest::addColumn<bool>("usableReceipt");
    QTest::addColumn<std::optional<DocumentKind>>("suggested");
    QTest::addColumn<QString>("hint");
    // A named empty optional of the column's type. Writing std::nullopt in a row would store a
    // different type than the column expects.
    const std::optional<QString> none;
    QTest::newRow("receipt wins") << std::optional<QString>("insurance") << none << true
                                  << std::optional<DocumentKind>(D::energy())
                                  << "Ladebeleg erkannt";
    QTest::newRow("capitals") << std::optional<QString>("InSURANCE") << none << false
                              << std::optional<DocumentKind>(
                                     D::contract(D::ContractKind::insurance))
                              << "Versicherung erkannt";
    QTest::newRow("leading blank")
        << std::optional<QString>(" insurance") << none << false << std::optional<DocumentKind>()
        << "Dokumentart nicht eindeutig erkannt";
    QTest::newRow("other") << std::optional<QString>("other") << none << false
                           << std::optional<DocumentKind>(
                                  D::vehicleDocument(D::VehicleDocKind::other))
                           << "Sonstiges Fahrzeugdokument erkannt";
    QTest::newRow("issuer") << std::optional<QString>("insurance")
                            << std::optional<QString>("  Allgemeine AG \n") << false
                            << std::optional<DocumentKind>(D::contract(D::ContractKind::insurance))
                            << "Versicherung · Allgemeine AG";
    // An issuer of blanks and a line break is empty once trimmed, so the hint falls back to
    // "Zulassung erkannt" instead of ending in a dot with nothing after it.
    QTest::newRow("blank issuer") << std::optional<QString>("registration")
                                  << std::optional<QString>(" \n ") << false
                                  << std::optional<DocumentKind>(
                                         D::vehicleDocument(D::VehicleDocKind::registration))
                                  << "Zulassung erkannt";
    QTest::newRow("damage") << std::optional<QString>("damage") << none << false
                            << std::optional<DocumentKind>(D::damage())
                            << "Schadensdokument erkannt";
    // "contract" names a whole group of kinds and is no category value itself, so nothing is
    // suggested and the hint says that the kind is unclear.
    QTest::newRow("unknown") << std::optional<QString>("contract") << none << false
                             << std::optional<DocumentKind>()
                             << "Dokumentart nicht eindeutig erkannt";
  }
  void classification() {
    QFETCH(std::optional<QString>, category);
    QFETCH(std::optional<QString>, issuer);
    QFETCH(bool, usableReceipt);
    QFETCH(std::optional<DocumentKind>, suggested);
    QFETCH(QString, hint);
    // Both receipts have the quantity 12.5 and differ only in the unit. "l" is not an accepted
    // unit, so the second one gives a detection that holds an analysis but is not usable, and the
    // category gets its turn.
    const EnergyAutoDetection energy = EnergyAutoDetection::detect(
        usableReceipt ? receipt(12.5, QStringLiteral("kwh")) : receipt(12.5, QStringLiteral("l")));
    const UniversalClassification result =
        UniversalClassification::classify(documentAnalysis(category, issuer), energy);
    QCOMPARE(result.suggested, suggested);
    QCOMPARE(result.hintLabel, hint);
    QCOMPARE(result.energyUsable, usableReceipt);
    // Both analyses are kept whichever of them decided, so the one that lost is still at hand if
    // another kind is chosen later.
    QVERIFY(result.vehicleAnalysis && result.energyAnalysis);
    // Nothing at all.
    const UniversalClassification nothing = UniversalClassification::classify(std::nullopt, {});
    QVERIFY(!nothing.suggested);
    QCOMPARE(nothing.hintLabel, "Dokumentart nicht eindeutig erkannt");
  }

  // The type is trimmed and compared without regard to case, so " Super E10 " and "CHARGING\n" are
  // found, unlike the unit in energyDetection, which must match exactly. A missing, blank or
  // unlisted type gives other, so the mapping has an answer for every row.
  void energyTypes_data() {
    QTest::addColumn<std::optional<QString>>("type");
    QTest::addColumn<EnergyKindOption>("option");
    QTest::newRow("none") << std::optional<QString>() << EnergyKindOption::other;
    QTest::newRow("blank") << std::optional<QString>("  ") << EnergyKindOption::other;
    QTest::newRow("super e10") << std::optional<QString>(" Super E10 ")
                               << EnergyKindOption::superE10;
    QTest::newRow("e5") << std::optional<QString>("E5") << EnergyKindOption::superE5;
    QTest::newRow("ad blue") << std::optional<QString>("AD BLUE") << EnergyKindOption::adBlue;
    QTest::newRow("elektrizität") << std::optional<QString>("Elektrizität")
                                  << EnergyKindOption::strom;
    QTest::newRow("charging") << std::optional<QString>("CHARGING\n") << EnergyKindOption::strom;
    QTest::newRow("diesel") << std::optional<QString>("diesel") << EnergyKindOption::diesel;
    // "super" fits both E5 and E10 and "Benzin" names no grade, so neither is guessed.
    // prefillEntries shows what happens to such a word: it is kept as the custom text beside the
    // option other.
    QTest::newRow("super") << std::optional<QString>("super") << EnergyKindOption::other;
    QTest::newRow("benzin") << std::optional<QString>("Benzin") << EnergyKindOption::other;
  }
  void energyTypes() {
    QFETCH(std::optional<QString>, type);
    QFETCH(EnergyKindOption, option);
    QCOMPARE(energykindoption::fromEnergyType(type), option);
  }

  // The numbers of the energy form read exactly, with a comma or a point as the decimal sign and
  // an optional exponent, or grouped as the prefill writes them: the quantity above 0; prices
  // and totals either empty or of any sign. Anything else is refused beside the field with what
  // is wrong.
  void receiptNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("quantity");
    QTest::addColumn<QString>("quantityRefusal");
    QTest::addColumn<std::optional<double>>("amount");
    QTest::addColumn<QString>("refusal");
    // Typed helpers again: none and value() give std::optional<double>, the type of the two number
    // columns. Each row states two readings of the same text, first as the quantity with its
    // refusal, then as the total with its refusal. An empty refusal means that no message is
    // shown.
    const std::optional<double> none;
    const QString notANumber =
        QStringLiteral("Den Gesamtbetrag bitte als Zahl eingeben, z. B. 81,72.");
    const QString tooLong = QStringLiteral("Der Gesamtbetrag hat zu viele Stellen (höchstens 18).");
    const QString noQuantity = QStringLiteral("Die Menge bitte als Zahl eingeben, z. B. 45,3.");
    const QString quantityTooLong =
        QStringLiteral("Die Menge hat zu viele Stellen (höchstens 18).");
    const QString notAbove0 = QStringLiteral("Bitte eine Menge größer als 0 eingeben.");
    const auto value = [](double v) { return std::optional<double>(v); };
    QTest::newRow("comma") << "12,5" << value(12.5) << QString() << value(12.5) << QString();
    QTest::newRow("point") << "12.5" << value(12.5) << QString() << value(12.5) << QString();
    QTest::newRow("lone point is the decimal point")
        << "1.789" << value(1.789) << QString() << value(1.789) << QString();
    // Only the quantity is trimmed: a price or total with blanks or a line break around it does
    // not read.
    QTest::newRow("blanks") << " 12,5 " << value(12.5) << QString() << none << notANumber;
    QTest::newRow("line break") << "12,5\n" << value(12.5) << QString() << none << notANumber;
    // The two readings part here. As a quantity the blanks are trimmed away and the field counts
    // as empty, without a message; as a total they stay and make a text that is not a number.
    QTest::newRow("blanks only") << "  " << none << QString() << none << notANumber;
    QTest::newRow("grouped") << "1.234,5" << value(1234.5) << QString() << value(1234.5)
                             << QString();
    // Two points cannot both be the decimal sign, so they are read as groups of three and give
    // 1234567. With a single point, as in "1.789" above, the text has two possible meanings and
    // the decimal one is taken. prefillNumber has to respect this choice when it writes a grouped
    // amount.
    QTest::newRow("grouped twice")
        << "1.234.567" << value(1234567.0) << QString() << value(1234567.0) << QString();
    QTest::newRow("whole") << "45" << value(45.0) << QString() << value(45.0) << QString();
    // The text is a number, so the quantity is refused for not being above 0 and not for being
    // unreadable. As a total, -1.5 is accepted. The zero row below splits in the same way.
    QTest::newRow("negative") << "-1,5" << none << notAbove0 << value(-1.5) << QString();
    QTest::newRow("plus sign") << "+12,5" << value(12.5) << QString() << value(12.5) << QString();
    QTest::newRow("zero") << "0" << none << notAbove0 << value(0.0) << QString();
    QTest::newRow("groups of two") << "1.23,4" << none << noQuantity << none << notANumber;
    QTest::newRow("point and comma swapped")
        << "1,234.5" << none << noQuantity << none << notANumber;
    QTest::newRow("letters") << "abc" << none << noQuantity << none << notANumber;
    QTest::newRow("unit typed along") << "45,3 l" << none << noQuantity << none << notANumber;
    QTest::newRow("inf") << "inf" << none << noQuantity << none << notANumber;
    QTest::newRow("nan") << "nan" << none << noQuantity << none << notANumber;
    // An empty text brings no message in either role, yet the two differ: an empty total can be
    // saved and is sent as none, while an empty quantity keeps saving off.
    QTest::newRow("empty") << "" << none << QString() << none << QString();
    QTest::newRow("exponent") << "1e3" << value(1000.0) << QString() << value(1000.0) << QString();
    // The comma is the decimal sign in front of an exponent as well: 1.5 times 10 to the power of
    // 2 is 150. The case of the E does not matter.
    QTest::newRow("comma and exponent")
        << "1,5E2" << value(150.0) << QString() << value(150.0) << QString();
    QTest::newRow("negative exponent")
        << "5e-1" << value(0.5) << QString() << value(0.5) << QString();
    QTest::newRow("exponent without digits") << "1e" << none << noQuantity << none << notANumber;
    QTest::newRow("hexadecimal") << "0x10" << none << noQuantity << none << notANumber;
    // This is a well-formed number, so the message is about its length: written out, 1e30 has 31
    // digits, more than the 18 allowed. An exponent therefore cannot be used to get round the
    // limit.
    QTest::newRow("exponent beyond range") << "1e30" << none << quantityTooLong << none << tooLong;
    QTest::newRow("more digits than kept")
        << "12345678901234567890,5" << none << quantityTooLong << none << tooLong;
    QTest::newRow("twenty digits")
        << "12345678901234567890" << none << quantityTooLong << none << tooLong;
    // Read through a double it would be sent changed (123456789012345680): refused too.
    QTest::newRow("19 digits") << "123456789012345678,9" << none << quantityTooLong << none
                               << tooLong;
  }
  void receiptNumbers() {
    QFETCH(QString, text);
    QFETCH(std::optional<double>, quantity);
    QFETCH(QString, quantityRefusal);
    QFETCH(std::optional<double>, amount);
    QFETCH(QString, refusal);
    const std::optional<platform::Decimal> readQuantity = energyreceipt::readQuantity(text);
    // The decimals are turned into doubles only to compare them with the table. Optionals are
    // compared with plain equality, so there is no tolerance for rounding here.
    QCOMPARE(readQuantity ? std::optional<double>(readQuantity->toDouble()) : std::nullopt,
             quantity);
    QCOMPARE(energyreceipt::quantityMessage(text).value_or(QString()), quantityRefusal);
    const energyreceipt::Amount read = energyreceipt::readAmount(text);
    QCOMPARE(read.value ? std::optional<double>(read.value->toDouble()) : std::nullopt, amount);
    // A missing value alone is ambiguous, because an empty field and an unreadable one both have
    // none. refused() tells them apart, and it must be true exactly when there is a message.
    QCOMPARE(read.refused(), !refusal.isEmpty());
    // The field is passed along because the message names it; with totalCost the text speaks of
    // the "Gesamtbetrag".
    QCOMPARE(energyreceipt::amountMessage(text, energyreceipt::AmountField::totalCost)
                 .value_or(QString()),
             refusal);

    // Date, kind and quantity are all good here, so the total text is the only thing that can
    // block saving. That lets the blocker be compared directly with the total's own message, with
    // an empty string meaning that nothing stands in the way.
    energyreceipt::Entries entries;
    entries.hasDate = true;
    entries.date = QDate(2026, 3, 5);
    entries.energyKind = EnergyKindOption::diesel;
    entries.quantityText = QStringLiteral("40");
    entries.totalCostText = text;
    QCOMPARE(energyreceipt::canSave(entries), refusal.isEmpty());
    QCOMPARE(energyreceipt::saveBlocker(entries), refusal);
    // What is saved is exactly what the field reads: a refused amount never goes as null.
    const std::optional<EnergyEventInput> input = energyreceipt::eventInput(7, entries);
    // An input is expected for each row, including those with a refused total such as "abc", where
    // it carries no total. What holds such an entry back is canSave, so it has to be asked before
    // the input is sent.
    QVERIFY(input);
    QCOMPARE(input->totalCost ? std::optional<double>(input->totalCost->toDouble()) : std::nullopt,
             amount);

    // The same text as the quantity: saved exactly, or refused with what is wrong.
    entries.totalCostText.clear();
    entries.quantityText = text;
    QCOMPARE(energyreceipt::canSave(entries), quantity.has_value());
    // Unlike the total, an unreadable or missing quantity gives no input at all, because an event
    // needs one. The total was cleared first; otherwise its refusal of the same text would block
    // saving too and hide what the quantity does.
    const std::optional<EnergyEventInput> withQuantity = energyreceipt::eventInput(7, entries);
    QCOMPARE(withQuantity ? std::optional<double>(withQuantity->quantity.toDouble()) : std::nullopt,
             quantity);
    // An empty refusal covers both an accepted quantity and an empty field. The blocker is
    // compared only where the quantity has a message of its own.
    if (!quantityRefusal.isEmpty()) QCOMPARE(energyreceipt::saveBlocker(entries), quantityRefusal);
  }

  // A date the field does not read keeps "Speichern" disabled with its own message.
  void receiptDate() {
    energyreceipt::Entries entries;
    entries.energyKind = EnergyKindOption::diesel;
    entries.quantityText = QStringLiteral("40");
    const QString message = QStringLiteral("Den 31.02.2026 gibt es nicht.");
    entries.dateProblem = message;
    QVERIFY(!energyreceipt::dateMessage(entries)); // the switch is off: no date asked for
    // With the switch off, the problem of the typed date is ignored and the missing date is what
    // blocks. Once the switch is on, the same stored problem becomes the blocker, so dateProblem
    // can outlive a switch that is turned off and on again.
    QCOMPARE(energyreceipt::saveBlocker(entries), "Bitte ein Datum setzen.");
    entries.hasDate = true;
    QCOMPARE(energyreceipt::dateMessage(entries), std::optional<QString>(message));
    QCOMPARE(energyreceipt::saveBlocker(entries), message);
    entries.dateProblem.reset();
    // Clearing the problem is enough to allow saving. The test sets no date itself, so the check
    // goes by the switch and the stored problem together with whatever date a new Entries holds.
    QVERIFY(energyreceipt::canSave(entries));
  }

  // Amounts the service sends as text read as the C locale reads a number: blanks and tabs
  // around them go, line breaks and a decimal comma do not; an unreadable amount is absent and
  // the event stays.
  void energyEventAmountTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("amount"); // empty: none
    QTest::newRow("point") << "45.5"
                           << "45.5";
    QTest::newRow("blanks and tabs") << " 45.5\t"
                                     << "45.5";
    QTest::newRow("plus sign") << "+45.5"
                               << "45.5";
    QTest::newRow("exponent") << "1e3"
                              << "1000";
    // Hexadecimal is read here, 0x1A being 1 times 16 plus 10, or 26, although the form refuses
    // "0x10". The reader for the service's texts and the one for typed texts follow different
    // rules and cannot replace each other.
    QTest::newRow("hexadecimal") << "0x1A"
                                 << "26";
    // The p gives a power of two: 1 times 2 to the power of 4 is 16.
    QTest::newRow("hexadecimal float") << "0x1p4"
                                       << "16";
    QTest::newRow("decimal comma") << "45,5"
                                   << "";
    QTest::newRow("unit after it") << "45.5 l"
                                   << "";
    QTest::newRow("line break after it") << "45.5\n"
                                         << "";
    QTest::newRow("line break before it") << "\n45.5"
                                          << "";
    QTest::newRow("empty") << ""
                           << "";
    // The C locale's number reader would accept "inf" and "nan" as values. Neither can be an
    // amount, so both count as absent.
    QTest::newRow("infinity") << "inf"
                              << "";
    QTest::newRow("not a number") << "nan"
                                  << "";
  }
  void energyEventAmountTexts() {
    QFETCH(QString, text);
    QFETCH(QString, amount);
    const QJsonObject object{{QStringLiteral("id"), 7},
                             {QStringLiteral("quantity"), text},
                             {QStringLiteral("unit_price"), text},
                             {QStringLiteral("total_cost"), text}};
    // One text goes into all three amount fields, which must read it alike. The event has to
    // decode in each row, so a bad amount costs only that field and not the whole entry in the
    // list.
    const Decoded<EnergyEvent> event = EnergyEvent::fromJson(object);
    QVERIFY(event);
    const std::optional<platform::Decimal> expected =
        amount.isEmpty() ? std::nullopt : platform::Decimal::parsePlain(amount);
    QCOMPARE(event->quantity, expected);
    QCOMPARE(event->unitPrice, expected);
    QCOMPARE(event->totalCost, expected);
  }

  // A prefill writes amounts in the locale's form, grouped where the form reads that back as the
  // same amount, and the form reads every one of them back.
  void prefillReadsBack_data() {
    // The digits column is the largest number of decimals, not a fixed one: "1.5" with 4 digits is
    // written "1,5" without zeros at the end. The form reads a comma as the decimal sign whatever
    // the locale, and that decides which amounts may be grouped.
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("shown");
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("quantity") << "45.6789" << 3 << german << "45,679";
    QTest::newRow("unit price") << "1.5" << 4 << german << "1,5";
    QTest::newRow("total") << "81.72" << 2 << german << "81,72";
    QTest::newRow("thousands") << "1234.5" << 2 << german << "1.234,5";
    // Half a cent is dropped here, .125 becoming ",12" and not ",13". Both the grouped text and
    // the value that readAmount gives back must agree on that.
    QTest::newRow("millions") << "-1234567.125" << 2 << german << "-1.234.567,12";
    QTest::newRow("whole millions") << "1234567" << 2 << german << "1.234.567";
    // "1.095" would read as one and a bit.
    QTest::newRow("whole thousands") << "1095" << 2 << german << "1095";
    // Rounding comes before the decision on grouping. 1094.999 has decimals, but to two digits it
    // is the whole number 1095, and "1.095" would be read back as 1.095.
    QTest::newRow("whole thousands rounded") << "1094.999" << 2 << german << "1095";
    QTest::newRow("below a thousand") << "999.5" << 2 << german << "999,5";
    // English grouping would give "1,234.5", which the form refuses, as the row "point and comma
    // swapped" in receiptNumbers shows. The amount is therefore written without groups.
    QTest::newRow("grouped by comma") << "1234.5" << 2 << english << "1234.5";
    QTest::newRow("small, by comma") << "81.72" << 2 << english << "81.72";
  }
  void prefillReadsBack() {
    QFETCH(QString, value);
    QFETCH(int, digits);
    QFETCH(QLocale, locale);
    QFETCH(QString, shown);
    const platform::Decimal amount = *platform::Decimal::parsePlain(value);
    const QString text = energyreceipt::prefillNumber(amount, digits, locale);
    QCOMPARE(text, shown);
    // The amount read back is compared with the rounded one, since the digits beyond the limit are
    // lost in writing. readAmount does not trim, so this also shows that the prefilled text has no
    // blanks around it.
    QCOMPARE(energyreceipt::readAmount(text).value, amount.rounded(digits));
    // A default decimal is zero. The quantity reader takes only values above it, so the row with
    // the negative millions must be refused as a quantity although it reads well as a total.
    QCOMPARE(energyreceipt::readQuantity(text).has_value(),
             amount.rounded(digits) > platform::Decimal());
  }

  // Follows one receipt the whole way: analysis, form entries, event input. The second half reuses
  // the analysis with an unreadable date and no energy type, to show that such gaps leave the
  // entries as they were.
  void prefillEntries() {
    EnergyReceiptAnalysis analysis;
    analysis.provider = QStringLiteral("Nordtank");
    analysis.occurredAt = QStringLiteral("2024-03-05T10:22:00Z");
    analysis.energyType = QStringLiteral("Benzin");
    analysis.quantity = platform::Decimal::parsePlain(u"45.6789");
    analysis.unitPrice = platform::Decimal::parsePlain(u"1.789");
    analysis.totalCost = platform::Decimal::parsePlain(u"1081.72");
    energyreceipt::Entries entries;
    entries.date = QDate(2026, 1, 1);
    entries = energyreceipt::applyPrefill(entries, analysis);
    QCOMPARE(entries.provider, "Nordtank");
    QVERIFY(entries.hasDate);
    // No time zone is passed, so the day is that of the machine running the test. 10:22 UTC falls
    // on 5 March in zones from UTC-10 to UTC+13.
    QCOMPARE(entries.date, QDate(2024, 3, 5));
    QCOMPARE(entries.energyKind, EnergyKindOption::other);
    // "Benzin" matches no option, so the word itself goes into the custom field. It comes out
    // again below as the energy type of the input, so the receipt's own wording is not lost.
    QCOMPARE(entries.energyKindCustom, "Benzin");
    QCOMPARE(entries.quantityText, "45,679");
    QCOMPARE(entries.unitPriceText, "1,789");
    QCOMPARE(entries.totalCostText, "1.081,72");
    QVERIFY(energyreceipt::canSave(entries));
    const std::optional<EnergyEventInput> input = energyreceipt::eventInput(7, entries);
    QVERIFY(input);
    // The total was written as "1.081,72" and is parsed again from that text. Equality here means
    // that the grouping point did not change the amount on the way.
    QCOMPARE(input->totalCost, platform::Decimal::parsePlain(u"1081.72"));
    QCOMPARE(input->energyType, "Benzin");
    QCOMPARE(input->unit, "liter");
    QCOMPARE(input->eventType, "fuel");
    QVERIFY(input->archiveReceipt);

    // A date written with dots leaves the date as it was.
    analysis.occurredAt = QStringLiteral("05.03.2024");
    analysis.energyType = std::nullopt;
    energyreceipt::Entries untouched;
    untouched.date = QDate(2026, 1, 1);
    untouched = energyreceipt::applyPrefill(untouched, analysis);
    QVERIFY(!untouched.hasDate);
    QCOMPARE(untouched.date, QDate(2026, 1, 1));
    QCOMPARE(untouched.energyKindCustom, QString());

    // Electricity.
    untouched.energyKind = EnergyKindOption::strom;
    // The quantity "45,679" from the prefill above is still in these entries, so the kind and the
    // date switch are all that is set before asking for an input.
    untouched.hasDate = true;
    const std::optional<EnergyEventInput> charging = energyreceipt::eventInput(7, untouched);
    // Unit and event type follow from the chosen kind and not from the receipt's unit. The unit
    // sent is "kWh" with a capital W, while detection looks for "kwh" in an analysis, so the two
    // spellings must not be mixed up.
    QCOMPARE(charging->unit, "kWh");
    QCOMPARE(charging->eventType, "charging");
    QCOMPARE(charging->energyType, "Strom");
  }

  // A receipt's time of day is kept with its day (in the device's zone); a text that gives only
  // the day, or a time the service does not write, leaves the start of that day.
  void prefillKeepsTheReceiptTime_data() {
    QTest::addColumn<QString>("occurredAt");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("sent");
    QTest::newRow("local time stamp")
        << "2026-03-05 05:09:00" << QDate(2026, 3, 5) << "2026-03-05 05:09:00";
    QTest::newRow("ISO with T") << "2026-03-05T05:09:00" << QDate(2026, 3, 5)
                                << "2026-03-05 05:09:00";
    // Berlin is one hour ahead of UTC in early March, so 10:22 becomes 11:22. In the next row
    // 23:30 becomes 00:30 and the day moves on to 6 March, so the date has to be taken after the
    // conversion and not from the first ten characters.
    QTest::newRow("UTC") << "2024-03-05T10:22:00Z" << QDate(2024, 3, 5) << "2024-03-05 11:22:00";
    QTest::newRow("UTC on the next local day")
        << "2024-03-05T23:30:00Z" << QDate(2024, 3, 6) << "2024-03-06 00:30:00";
    QTest::newRow("day only") << "2026-03-05" << QDate(2026, 3, 5) << "2026-03-05 00:00:00";
    QTest::newRow("time without seconds")
        << "2026-03-05 5:09" << QDate(2026, 3, 5) << "2026-03-05 00:00:00";
  }
  void prefillKeepsTheReceiptTime() {
    QFETCH(QString, occurredAt);
    QFETCH(QDate, date);
    QFETCH(QString, sent);
    // The same zone goes into the prefill, the input and the formatting. Leaving it out of one of
    // them would make the result depend on the machine's own zone and could shift the hour or even
    // the day.
    const QTimeZone berlin("Europe/Berlin");
    EnergyReceiptAnalysis analysis;
    analysis.occurredAt = occurredAt;
    analysis.energyType = QStringLiteral("Diesel");
    analysis.quantity = platform::Decimal::parsePlain(u"40");
    energyreceipt::Entries entries;
    entries.date = QDate(2026, 1, 1);
    entries = energyreceipt::applyPrefill(entries, analysis, QLocale(), berlin);
    QVERIFY(entries.hasDate);
    QCOMPARE(entries.date, date);
    const std::optional<EnergyEventInput> input = energyreceipt::eventInput(7, entries, berlin);
    QVERIFY(input);
    QCOMPARE(platform::formatServerDateTime(input->occurredAt, berlin), sent);
  }

  // Five events, one of them without a provider and one with an empty name, which both stay out of
  // the list. "  nordtank " counts as the same provider as "Nordtank", so names are compared
  // trimmed and without regard to case, and the spelling of the first event is the one shown.
  void providerHistory() {
    QList<EnergyEvent> events(5);
    events[0].provider = QStringLiteral("Nordtank");
    events[1].provider = QStringLiteral("  nordtank ");
    events[2].provider = QStringLiteral("Südstrom");
    events[4].provider = QStringLiteral("");
    QCOMPARE(energyreceipt::knownProviders(events), (QStringList{"Nordtank", "Südstrom"}));
    events[3].provider = QStringLiteral("aral");
    // "aral" comes before "Nordtank", so sorting ignores case as well. By character code the small
    // a would come after the capital N.
    QCOMPARE(energyreceipt::knownProviders(events), (QStringList{"aral", "Nordtank", "Südstrom"}));
  }

  // One MB is 1024 times 1024 bytes here: 1572864 divided by 1048576 is 1.5, and 100000 gives
  // 0.095, shown as 0.1. The text keeps a point although the default locale is German, so it must
  // not be formatted through that locale.
  void routerSizeText_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("1.5") << qint64(1572864) << "1.5 MB";
    QTest::newRow("0.1") << qint64(100000) << "0.1 MB";
    QTest::newRow("0.0") << qint64(10000) << "0.0 MB";
    QTest::newRow("2.0") << qint64(2097152) << "2.0 MB";
  }
  void routerSizeText() {
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(uploadwidgets::routerSizeText(bytes), text);
  }

  // A picked document: size from the file system first, then the type, then the content.
  void pickedDocuments_data() {
    // The limit is 15 times 1024 times 1024, or 15728640 bytes, and that size itself is still
    // accepted. The files hold nothing but zero bytes, so the type can only come from the
    // extension, whose case does not matter. Checking the size first means that the huge row is
    // refused without its content being loaded.
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("refusal"); // empty: accepted
    QTest::addColumn<QString>("mimeType");
    QTest::newRow("limit") << "a.pdf" << qint64(15728640) << ""
                           << "application/pdf";
    QTest::newRow("one byte more")
        << "a.pdf" << qint64(15728641) << "Das Dokument darf höchstens 15 MB groß sein."
        << "";
    QTest::newRow("huge") << "a.png" << qint64(4000000000)
                          << "Das Dokument darf höchstens 15 MB groß sein."
                          << "";
    QTest::newRow("empty") << "a.pdf" << qint64(0) << "Die ausgewählte Datei ist leer."
                           << "";
    QTest::newRow("capitals") << "SCAN.JPG" << qint64(10) << ""
                              << "image/jpeg";
    QTest::newRow("jpeg") << "b.jpeg" << qint64(10) << ""
                          << "image/jpeg";
    QTest::newRow("jpe") << "b.jpe" << qint64(10) << "Erlaubt sind nur PDF-, JPEG- und PNG-Dateien."
                         << "";
  }
  void pickedDocuments() {
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(QString, refusal);
    QFETCH(QString, mimeType);
    // The directory and its file are removed at the end of each row, so the large files do not
    // pile up and rows with the same name do not meet.
    QTemporaryDir dir;
    const QString path = writeFile(dir, name, size);
    QVERIFY(!path.isEmpty());
    const auto picked = readVehicleDocumentFile(path);
    QCOMPARE(picked ? QString() : picked.error(), refusal);
    if (picked) {
      QCOMPARE(picked->mimeType, mimeType);
      QCOMPARE(picked->data.size(), size);
      QCOMPARE(picked->fileName, name);
    }
    // The router refuses the same sizes with its own text and types any extension.
    const auto routed = readRouterFile(path);
    // The router has one message for both an empty file and one that is too large, where the
    // vehicle upload has two. It does not limit the types either: "b.jpe", refused above, is
    // accepted here as application/octet-stream.
    if (size < 1 || size > 15728640)
      QCOMPARE(routed.error(), "Die Datei darf nicht leer und höchstens 15 MB groß sein.");
    else
      QCOMPARE(routed->mimeType, mimeType.isEmpty() ? "application/octet-stream" : mimeType);
  }

  // Suggestions fill only what the user has not decided.
  void analysisFillsOnlyUndecided() {
    // Plays one upload through in order: choices by the user, an analysis, more changes by the
    // user, a second analysis. The day given to the constructor stands in for today and keeps the
    // date checks independent of the real one.
    VehicleDocumentUploadState state(QDate(2026, 5, 1));
    state.selectedFile =
        VehicleDocumentSelectedFile{QUuid::createUuid(), "x", "a.pdf", "application/pdf"};
    VehicleDocumentAnalysis analysis = documentAnalysis(QStringLiteral("leasing"));
    analysis.title = QString(250, QLatin1Char('T'));
    analysis.documentDate = QStringLiteral("2025-02-03");
    analysis.validUntil = QStringLiteral("03.02.2027");

    // The user picked "Versicherung" and typed a title first.
    state.setCategory(VehicleDocumentCategory::insurance);
    // The choices go in through the setters and not by writing the fields, because the analysis
    // must later see them as decided by the user.
    state.setTitle(QStringLiteral("Police"));
    // Starting returns the file to be analysed and marks the state as busy. While busy, a second
    // start gives nothing and saving is off, until an outcome is applied.
    const std::optional<VehicleDocumentSelectedFile> file = state.startAnalysis();
    QVERIFY(file && state.isAnalyzing);
    QVERIFY(!state.startAnalysis()); // one at a time
    QVERIFY(!state.canSave());
    state.applyAnalysisOutcome(file->id, VehicleDocumentAnalysisOutcome::fromAnalysis(analysis));
    QCOMPARE(state.category, VehicleDocumentCategory::insurance);
    QVERIFY(!state.categoryFromAI);
    QCOMPARE(state.title, "Police");
    QVERIFY(!state.titleFromAI);
    // The user had not touched the date, so it is filled and marked as coming from the analysis.
    // The valid-until date is written with dots and does not read, which leaves its switch off
    // without spoiling the rest.
    QVERIFY(state.hasDocumentDate && state.documentDateFromAI);
    QCOMPARE(state.documentDate, QDate(2025, 2, 3));
    QVERIFY(!state.hasValidUntil && !state.validUntilFromAI); // dotted date does not read

    // The user empties the title and switches the date off: a new analysis fills the title
    // (cut to 200 characters) and leaves the date off.
    state.setTitle(QString());
    // The two ways of clearing count differently: an emptied title is open to suggestions again,
    // while a date switched off is a decision that later analyses respect.
    state.setHasDocumentDate(false);
    state.applyAnalysis(analysis);
    // 250 letters are cut to 200, the longest title that isTitleValid accepts, so a suggested
    // title does not block saving by its length.
    QCOMPARE(state.title, QString(200, QLatin1Char('T')));
    QVERIFY(state.titleFromAI);
    QVERIFY(!state.hasDocumentDate && !state.documentDateFromAI);

    // A date on the same day changes no flag.
    VehicleDocumentUploadState fresh(QDate(2026, 5, 1));
    fresh.setDocumentDate(QDate(2026, 5, 1));
    QVERIFY(!fresh.documentDateEditedByUser);
    // "other" suggested over the default changes nothing; a preferred category is kept.
    fresh.applyAnalysis(documentAnalysis(QStringLiteral("other")));
    // The suggestion equals the default category, so there is no change to mark as coming from the
    // analysis.
    QVERIFY(!fresh.categoryFromAI);
    fresh.preferredCategory = VehicleDocumentCategory::purchase;
    // The preferred category takes effect only through this call, which has to come before the
    // analysis. It then counts as decided, and "leasing" no longer replaces it.
    fresh.applyPreferredCategory();
    fresh.applyAnalysis(documentAnalysis(QStringLiteral("leasing")));
    QCOMPARE(fresh.category, VehicleDocumentCategory::purchase);
  }

  void lateOrFailedAnalysis() {
    VehicleDocumentUploadState state;
    state.selectedFile =
        VehicleDocumentSelectedFile{QUuid::createUuid(), "x", "a.pdf", "application/pdf"};
    const QUuid old = state.startAnalysis()->id;
    state.selectedFile->id = QUuid::createUuid(); // another file meanwhile
    // The outcome carries the id of the file it was made for. As that is no longer the selected
    // one, the content is dropped, but the busy mark is still cleared; otherwise no new analysis
    // could start and saving would stay off.
    state.applyAnalysisOutcome(old, VehicleDocumentAnalysisOutcome::fromAnalysis(
                                        documentAnalysis(QStringLiteral("insurance"))));
    QVERIFY(!state.isAnalyzing);
    QVERIFY(!state.analysis);
    QCOMPARE(state.category, VehicleDocumentCategory::other);

    state.startAnalysis();
    state.applyAnalysisOutcome(state.selectedFile->id,
                               VehicleDocumentAnalysisOutcome::failure(QStringLiteral("kaputt")));
    QCOMPARE(state.analysisErrorMessage, std::optional<QString>("kaputt"));
    // A completed analysis without a usable title opens the manual fields.
    state.startAnalysis();
    state.applyAnalysisOutcome(state.selectedFile->id,
                               VehicleDocumentAnalysisOutcome::fromAnalysis(
                                   documentAnalysis(QStringLiteral("insurance"))));
    // The message "kaputt" from the failed run must be gone once a later run succeeds, so the user
    // does not see an error beside good results.
    QVERIFY(!state.analysisErrorMessage);
    QVERIFY(state.showsManualFields);
  }

  void titleLimit_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("valid");
    QTest::newRow("200") << QString(200, QLatin1Char('a')) << true;
    QTest::newRow("201") << QString(201, QLatin1Char('a')) << false;
    // 204 characters in all, but the blanks at both ends do not count, and the title is sent
    // trimmed. A title of blanks alone is empty after that and not valid.
    QTest::newRow("200 with blanks")
        << QStringLiteral("  ") + QString(200, QLatin1Char('a')) + "  " << true;
    // Each umlaut is an a followed by a combining mark, so the string holds 400 code units for 200
    // visible characters. The limit counts the characters, and checking with QString::size() would
    // wrongly refuse this title.
    QTest::newRow("200 umlauts decomposed")
        << QString(200, QLatin1Char('a')).replace(QLatin1Char('a'), QStringLiteral("a\u0308"))
        << true;
    QTest::newRow("blank") << QStringLiteral("   ") << false;
  }
  void titleLimit() {
    QFETCH(QString, title);
    QFETCH(bool, valid);
    VehicleDocumentUploadState state;
    state.setTitle(title);
    QCOMPARE(state.isTitleValid(), valid);
    state.selectedFile =
        VehicleDocumentSelectedFile{QUuid::createUuid(), "x", "a.pdf", "application/pdf"};
    // startSave repeats the title check itself and gives no input for an invalid title. No
    // analysis has run at this point, so saving does not depend on one.
    const std::optional<VehicleDocumentUploadInput> input = state.startSave();
    QCOMPARE(input.has_value(), valid);
    if (input) {
      QCOMPARE(input->title, title.trimmed());
      // Dates whose switch is off are left out of the input, even though the state holds a day for
      // them.
      QVERIFY(!input->documentDate && !input->validUntil);
      QVERIFY(!state.startSave()); // a second save does not start
      // A failed save is recorded and has a standard message, which gives way to a more exact one
      // when the caller passes it, such as the server's own text.
      state.saveFinished(false);
      QVERIFY(state.didFailSave);
      QCOMPARE(state.visibleErrorMessage(std::nullopt),
               std::optional<QString>("Das Dokument konnte nicht gespeichert werden."));
      QCOMPARE(state.visibleErrorMessage(QStringLiteral("Serverfehler 500.")),
               std::optional<QString>("Serverfehler 500."));
    }
  }

  void vehicleMatch_data() {
    // The verdict is compared exactly, so "Match" falls to the unconfirmed case even though a
    // plate is given. A plate is trimmed and left out when blank, and the sentence then does
    // without it instead of showing a gap.
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<std::optional<QString>>("plate");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("vehiclePlate");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("match") << "match" << std::optional<QString>("  B-XY 12 ") << ""
                           << ""
                           << "Fahrzeugzuordnung bestätigt"
                           << QStringList{"Kennzeichen B-XY 12 stimmt mit dem ausgewählten "
                                          "Fahrzeug überein."};
    QTest::newRow("match without plate")
        << "match" << std::optional<QString>(" ") << ""
        << ""
        << "Fahrzeugzuordnung bestätigt"
        << QStringList{"Das Kennzeichen stimmt mit dem ausgewählten Fahrzeug überein."};
    QTest::newRow("Match") << "Match" << std::optional<QString>("B-XY 12") << ""
                           << ""
                           << "Fahrzeugzuordnung nicht bestätigt"
                           << QStringList{"Im Dokument wurde kein Kennzeichen eindeutig erkannt."};
    // Only a mismatch names the vehicle, as name and plate joined by a middle dot. Both detail
    // lines are optional: in the next row there is no plate, and the vehicle's name is a single
    // blank, so just the first sentence remains.
    QTest::newRow("mismatch") << "mismatch" << std::optional<QString>("HH-A 1") << "Transporter 3"
                              << "B-AB 1"
                              << "Fahrzeugzuordnung prüfen"
                              << QStringList{"Das erkannte Kennzeichen gehört nicht zum "
                                             "ausgewählten Fahrzeug.",
                                             "Erkanntes Kennzeichen: HH-A 1",
                                             "Ausgewähltes Fahrzeug: Transporter 3 · B-AB 1"};
    QTest::newRow("mismatch blank vehicle")
        << "mismatch" << std::optional<QString>() << " "
        << ""
        << "Fahrzeugzuordnung prüfen"
        << QStringList{"Das erkannte Kennzeichen gehört nicht zum ausgewählten Fahrzeug."};
  }
  void vehicleMatch() {
    QFETCH(QString, verdict);
    QFETCH(std::optional<QString>, plate);
    QFETCH(QString, name);
    QFETCH(QString, vehiclePlate);
    QFETCH(QString, title);
    QFETCH(QStringList, lines);
    VehicleDocumentAnalysis analysis;
    analysis.vehicleMatch = verdict;
    analysis.vehicleRegistration = plate;
    Vehicle vehicle;
    vehicle.name = name;
    vehicle.licensePlate = vehiclePlate;
    const documentreview::VehicleMatchVerdict shown =
        documentreview::vehicleMatch(analysis, vehicle);
    QCOMPARE(shown.title, title);
    QCOMPARE(shown.lines, lines);
  }

  void warningsAndRecognizedData() {
    // The text ends in a blank, so the filter has to recognise the warning in spite of it.
    const QString repeated = QStringLiteral(
        "Das im Dokument erkannte Kennzeichen stimmt nicht mit dem ausgewählten Fahrzeug "
        "überein. ");
    VehicleDocumentAnalysis analysis;
    analysis.warnings = {repeated, QStringLiteral("Unscharf"), QStringLiteral("Unscharf")};
    analysis.vehicleMatch = QStringLiteral("mismatch");
    // With a mismatch the verdict already says that the plate is wrong, so this warning is hidden.
    // The two equal "Unscharf" entries both stay, as the filter removes that one sentence and not
    // duplicates. With "match" the verdict does not say it, and all three warnings are shown.
    QCOMPARE(documentreview::visibleAnalysisWarnings(analysis),
             (QStringList{"Unscharf", "Unscharf"}));
    analysis.vehicleMatch = QStringLiteral("match");
    QCOMPARE(documentreview::visibleAnalysisWarnings(analysis).size(), 3);

    // Warnings and a verdict do not count as recognised data. A blank issuer does not count either
    // and gets no row, while the VIN is enough and is shown trimmed under "FIN".
    QVERIFY(!documentreview::hasRecognizedVehicleData(analysis));
    analysis.issuer = QStringLiteral("  ");
    analysis.vin = QStringLiteral(" WVW1 ");
    QVERIFY(documentreview::hasRecognizedVehicleData(analysis));
    QCOMPARE(documentreview::recognizedRows(analysis),
             (QList<std::pair<QString, QString>>{{"FIN", "WVW1"}}));
  }
};

// Makes a main function with a core application only, so the tests run without a display. The moc
// file has to be included after the class because the class is defined in this source and not in a
// header.
QTEST_GUILESS_MAIN(UploadRulesTest)
#include "tst_uploadrules.moc"
