// The staff and location inputs: trimming, limits in visible characters, control and format
// characters, the name split; and the searches and offers of the staff and locations pages.
#include "tools/model/standort.h"
#include "tools/staff/stammfilter.h"

#include <QtTest>

// Columns of test data pass through Qt's meta-type system, in addColumn as well as in QFETCH, so
// these types have to be declared to it. The optional ones let a row tell "not set" from an empty
// or default value.
Q_DECLARE_METATYPE(StandortArt)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<ToolsRolle>)

namespace {

// Repeats one UTF-16 code unit n times. With a plain letter such as the default x, code units and
// visible characters agree, so mal(120) sits exactly on a limit of 120.
QString mal(qsizetype n, QChar c = QLatin1Char('x')) {
  return QString(n, c);
}

// These three characters cannot be seen in an editor, so they are built from their code points
// instead of being typed into literals. None of them counts as white space in Qt, so
// QString::trimmed() leaves them in place.
const QString kSoftHyphen = QString(QChar(0x00AD));
const QString kZeroWidth = QString(QChar(0x200B));
const QString kBidiOverride = QString(QChar(0x202E));

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data only fills a table, and the slot
// of the same name without that ending then runs once for each row, reading the columns by name
// with QFETCH. The column names and types must therefore match in both.
class StammEingabenTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Runs once before the first test. Test mode points the writable standard paths to separate test
  // folders, so nothing run here can reach the user's real settings or data.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void mitarbeiterFehler_data() {
    QTest::addColumn<QString>("vorname");
    QTest::addColumn<QString>("nachname");
    QTest::addColumn<QString>("personalnummer");
    QTest::addColumn<QStringList>("fehler");
    const QString ok = QStringLiteral("Anna");
    // The expected list is compared in order, so the first name's message must come before the
    // last name's. An empty personnel number adds no message, as that field is optional.
    QTest::newRow("all empty") << QString() << QString() << QString()
                               << QStringList{QStringLiteral("Vorname wird benötigt."),
                                              QStringLiteral("Nachname wird benötigt.")};
    QTest::newRow("valid, no number") << ok << ok << QString() << QStringList{};
    QTest::newRow("spaces only last name")
        << ok << QStringLiteral("   ") << QString()
        << QStringList{QStringLiteral("Nachname wird benötigt.")};
    // Spaces alone count as an empty number after trimming, so the optional field stays valid,
    // while the same input as a last name is reported as missing.
    QTest::newRow("number of spaces only") << ok << ok << QStringLiteral("   ") << QStringList{};
    // The input has 123 characters: two spaces, 120 letters and a line break. Only the 120 left
    // after trimming count against the limit, so the row passes.
    QTest::newRow("120 after trimming") << QStringLiteral("  ") + mal(120) + QStringLiteral("\n")
                                        << ok << QString() << QStringList{};
    QTest::newRow("121") << mal(121) << ok << QString()
                         << QStringList{
                                QStringLiteral("Vorname darf höchstens 120 Zeichen lang sein.")};
    // The emoji is a thumb plus a skin tone, two surrogate pairs that show as one character. The
    // text is 119 + 4 = 123 code units but 120 visible characters. A check on QString::size()
    // would reject it.
    QTest::newRow("120 graphemes of more code units")
        << mal(119) + QStringLiteral("👍🏽") << ok << QString() << QStringList{};
    QTest::newRow("121 last name")
        << ok << mal(121) << QString()
        << QStringList{QStringLiteral("Nachname darf höchstens 120 Zeichen lang sein.")};
    QTest::newRow("number 50") << ok << ok << mal(50) << QStringList{};
    QTest::newRow("number 51") << ok << ok << mal(51)
                               << QStringList{QStringLiteral(
                                      "Personalnummer darf höchstens 50 Zeichen lang sein.")};
    QTest::newRow("tab inside") << QStringLiteral("An\tna") << ok << QString()
                                << QStringList{
                                       QStringLiteral("Vorname enthält unzulässige Zeichen.")};
    // The same tab that is an error inside a name is fine at its ends: trimming comes first, and
    // the character check sees only what is left.
    QTest::newRow("tab and break at the ends")
        << QStringLiteral("\tAnna\n") << ok << QString() << QStringList{};
    QTest::newRow("soft hyphen inside")
        << ok << QStringLiteral("Ro") + kSoftHyphen + QStringLiteral("th") << QString()
        << QStringList{QStringLiteral("Nachname enthält unzulässige Zeichen.")};
    // Trimming does not remove a zero width space, so it is reported even at the very end. The
    // user gets a message about a character that cannot be seen, instead of having it silently
    // stored.
    QTest::newRow("zero width space at the end")
        << ok << ok << QStringLiteral("P-1") + kZeroWidth
        << QStringList{QStringLiteral("Personalnummer enthält unzulässige Zeichen.")};
    QTest::newRow("bidi override at the start")
        << kBidiOverride + ok << ok << QString()
        << QStringList{QStringLiteral("Vorname enthält unzulässige Zeichen.")};
    // The checks do not stop at the first problem. The text is 121 + 2 = 123 characters long and
    // holds a tab, so the same field yields two messages, length first and then characters.
    QTest::newRow("too long and a control character")
        << mal(121) + QStringLiteral("\ty") << ok << QString()
        << QStringList{QStringLiteral("Vorname darf höchstens 120 Zeichen lang sein."),
                       QStringLiteral("Vorname enthält unzulässige Zeichen.")};
  }
  void mitarbeiterFehler() {
    QFETCH(QString, vorname);
    QFETCH(QString, nachname);
    QFETCH(QString, personalnummer);
    QFETCH(QStringList, fehler);
    // The extra parentheses keep the commas inside the braces from being read as separate
    // arguments of the QCOMPARE macro.
    QCOMPARE((MitarbeiterEingabe{vorname, nachname, personalnummer}.fehler()), fehler);
  }

  void mitarbeiterBodyIsTrimmed() {
    const MitarbeiterEingabe eingabe{QStringLiteral("  Anna\t"), QStringLiteral("\nRoth "),
                                     QStringLiteral("   ")};
    const QJsonObject body = eingabe.json();
    QCOMPARE(body.size(), 3);
    QCOMPARE(body.value(QStringLiteral("vorname")).toString(), QStringLiteral("Anna"));
    QCOMPARE(body.value(QStringLiteral("nachname")).toString(), QStringLiteral("Roth"));
    // The type is checked apart from the text because toString() also returns an empty string for
    // a missing or null value. A blank number must be sent as an empty string and not be left out.
    QVERIFY(body.value(QStringLiteral("personalnummer")).isString());
    QCOMPARE(body.value(QStringLiteral("personalnummer")).toString(), QString());
  }

  // The rows fix how a single name becomes two parts: the first word is the first name, and the
  // rest after one separating space is the last name. Spaces before or after the name do not
  // create an empty first part.
  void mitarbeiterAusDatensatz_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<QString>>("vorname");
    QTest::addColumn<std::optional<QString>>("nachname");
    QTest::addColumn<QString>("erwartetVor");
    QTest::addColumn<QString>("erwartetNach");
    // An empty optional stands for a record without that separate part, which makes the split of
    // the full name apply.
    const std::optional<QString> keiner;
    QTest::newRow("three words") << QStringLiteral("Vuze Maria Doruzo") << keiner << keiner
                                 << QStringLiteral("Vuze") << QStringLiteral("Maria Doruzo");
    QTest::newRow("one word") << QStringLiteral("Meier") << keiner << keiner
                              << QStringLiteral("Meier") << QString();
    QTest::newRow("leading spaces")
        << QStringLiteral("  Meier") << keiner << keiner << QStringLiteral("Meier") << QString();
    QTest::newRow("trailing space")
        << QStringLiteral("Meier ") << keiner << keiner << QStringLiteral("Meier") << QString();
    QTest::newRow("spaces only") << QStringLiteral("   ") << keiner << keiner << QString()
                                 << QString();
    // Only one space is used up as the separator. The second one stays at the front of the last
    // name, giving " Berg"; the split itself does not tidy the remainder.
    QTest::newRow("double space keeps the rest")
        << QStringLiteral("Anna  Berg") << keiner << keiner << QStringLiteral("Anna")
        << QStringLiteral(" Berg");
    // Only a space separates the parts. A name with a tab stays whole as the first name, and the
    // last name is left empty.
    QTest::newRow("a tab does not split") << QStringLiteral("Anna\tBerg") << keiner << keiner
                                          << QStringLiteral("Anna\tBerg") << QString();
    QTest::newRow("record's parts win")
        << QStringLiteral("Anna Berg") << std::optional<QString>(QStringLiteral("Hanna"))
        << std::optional<QString>(QStringLiteral("Bergmann")) << QStringLiteral("Hanna")
        << QStringLiteral("Bergmann");
    // Each part falls back on its own. The first name "Hanna" comes from the record, the missing
    // last name "Berg" from the full name, so the two sources can be mixed.
    QTest::newRow("missing last name from the name")
        << QStringLiteral("Anna Berg") << std::optional<QString>(QStringLiteral("Hanna")) << keiner
        << QStringLiteral("Hanna") << QStringLiteral("Berg");
  }
  void mitarbeiterAusDatensatz() {
    QFETCH(QString, name);
    QFETCH(std::optional<QString>, vorname);
    QFETCH(std::optional<QString>, nachname);
    QFETCH(QString, erwartetVor);
    QFETCH(QString, erwartetNach);
    Mitarbeiter person;
    person.id = 7;
    person.name = name;
    person.vorname = vorname;
    person.nachname = nachname;
    person.personalnummer = QStringLiteral("P-7");
    const MitarbeiterEingabe eingabe = MitarbeiterEingabe::aus(person);
    QCOMPARE(eingabe.vorname, erwartetVor);
    QCOMPARE(eingabe.nachname, erwartetNach);
    QCOMPARE(eingabe.personalnummer, QStringLiteral("P-7"));
  }

  // Joins the split with the check: "Meier" becomes the first name and the last name stays empty,
  // so the form asks for exactly the part that the record could not supply.
  void singleWordNameAsksForLastName() {
    Mitarbeiter person;
    person.name = QStringLiteral("Meier");
    QCOMPARE(MitarbeiterEingabe::aus(person).fehler(),
             QStringList{QStringLiteral("Nachname wird benötigt.")});
  }

  // Location fields follow other rules than staff fields. Characters are checked in the text as
  // typed, before any trimming, so a tab or line break at the end of a name is an error here,
  // while staff names simply lose it.
  void standortFehler_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("adresse");
    QTest::addColumn<QString>("notiz");
    QTest::addColumn<QStringList>("fehler");
    const QString name = QStringLiteral("Hauptlager");
    const QString nameSteuer =
        QStringLiteral("Name darf keine Zeilenumbrüche oder Steuerzeichen enthalten.");
    const QString adresseSteuer =
        QStringLiteral("Adresse darf keine Zeilenumbrüche oder Steuerzeichen enthalten.");
    QTest::newRow("valid") << name << QString() << QString() << QStringList{};
    QTest::newRow("spaces only") << QStringLiteral("   ") << QString() << QString()
                                 << QStringList{QStringLiteral("Bitte einen Namen eingeben.")};
    // Tabs count as blank for the required check and also as control characters, so two messages
    // appear. Spaces alone, in the row above, give only the first.
    QTest::newRow("tabs only") << QStringLiteral("\t\t") << QString() << QString()
                               << QStringList{QStringLiteral("Bitte einen Namen eingeben."),
                                              nameSteuer};
    QTest::newRow("trailing line break")
        << name + QStringLiteral("\n") << QString() << QString() << QStringList{nameSteuer};
    QTest::newRow("name 120") << mal(120) << QString() << QString() << QStringList{};
    // The line break counts as a character: 60 + 1 + 60 = 121, one over the limit. Length and
    // character messages appear together, in that order.
    QTest::newRow("name 121 with a line break")
        << mal(60) + QStringLiteral("\n") + mal(60) << QString() << QString()
        << QStringList{QStringLiteral("Der Name darf höchstens 120 Zeichen lang sein."),
                       nameSteuer};
    QTest::newRow("address 190") << name << mal(190) << QString() << QStringList{};
    QTest::newRow("address 191") << name << mal(191) << QString()
                                 << QStringList{QStringLiteral(
                                        "Die Adresse darf höchstens 190 Zeichen lang sein.")};
    QTest::newRow("address with a bidi override") << name << QStringLiteral("Weg 1") + kBidiOverride
                                                  << QString() << QStringList{adresseSteuer};
    QTest::newRow("address with a format character inside")
        << name << QStringLiteral("We") + kSoftHyphen + QStringLiteral("g") << QString()
        << QStringList{adresseSteuer};
    // The note is the one field that may hold line breaks and tabs. They still count towards its
    // length: 200 + 2 + 298 = 500, exactly the limit.
    QTest::newRow("note of lines and tabs, 500")
        << name << QString() << mal(200) + QStringLiteral("\n\t") + mal(298) << QStringList{};
    QTest::newRow("note 501") << name << QString() << mal(501)
                              << QStringList{QStringLiteral(
                                     "Die Notiz darf höchstens 500 Zeichen lang sein.")};
  }
  void standortFehler() {
    QFETCH(QString, name);
    QFETCH(QString, adresse);
    QFETCH(QString, notiz);
    QFETCH(QStringList, fehler);
    // The kind is the same in each row, so the messages depend on the three texts alone.
    QCOMPARE((StandortEingabe{name, StandortArt::lager, adresse, notiz}.fehler()), fehler);
  }

  void standortBodyAndRecord() {
    const StandortEingabe leer{QStringLiteral(" Werkstatt Nord "), StandortArt::werkstatt, {}, {}};
    const QJsonObject body = leer.json();
    QCOMPARE(body.size(), 4);
    QCOMPARE(body.value(QStringLiteral("name")).toString(), QStringLiteral("Werkstatt Nord"));
    QCOMPARE(body.value(QStringLiteral("art")).toString(), QStringLiteral("werkstatt"));
    // Empty address and note are sent as strings and not left out. Together with the size of 4
    // this fixes the full shape of the body.
    QVERIFY(body.value(QStringLiteral("adresse")).isString());
    QVERIFY(body.value(QStringLiteral("notiz")).isString());

    Standort standort;
    standort.name = QStringLiteral("Baustelle");
    standort.art = StandortArt::baustelle;
    standort.notiz = QStringLiteral("Bis Juni");
    // The record's address was never set, and it must arrive in the form as an empty text, while
    // the note and the kind are carried over unchanged.
    const StandortEingabe eingabe = StandortEingabe::aus(standort);
    QCOMPARE(eingabe, (StandortEingabe{QStringLiteral("Baustelle"), StandortArt::baustelle,
                                       QString(), QStringLiteral("Bis Juni")}));
    QCOMPARE(StandortEingabe{}.art, StandortArt::lager);
  }

  // Ties each kind to its label and its symbol name. The label matters beyond display, since the
  // location search also matches on it. Symbol names are compared as plain text; whether an icon
  // of that name exists is not tested here.
  void standortArten_data() {
    QTest::addColumn<StandortArt>("art");
    QTest::addColumn<QString>("titel");
    QTest::addColumn<QString>("symbol");
    QTest::newRow("lager") << StandortArt::lager << QStringLiteral("Lager")
                           << QStringLiteral("shippingbox");
    QTest::newRow("fahrzeug") << StandortArt::fahrzeug << QStringLiteral("Fahrzeug")
                              << QStringLiteral("car");
    QTest::newRow("baustelle") << StandortArt::baustelle << QStringLiteral("Baustelle")
                               << QStringLiteral("hammer");
    QTest::newRow("werkstatt") << StandortArt::werkstatt << QStringLiteral("Werkstatt")
                               << QStringLiteral("wrench.and.screwdriver");
    QTest::newRow("sonstiges") << StandortArt::sonstiges << QStringLiteral("Sonstiges")
                               << QStringLiteral("mappin.and.ellipse");
  }
  void standortArten() {
    QFETCH(StandortArt, art);
    QFETCH(QString, titel);
    QFETCH(QString, symbol);
    QCOMPARE(standortart::titel(art), titel);
    QCOMPARE(standortart::symbol(art), symbol);
  }

  // The search ignores case as well as spaces and tabs around the query. The second entry has no
  // name and is found by its mail address. The third has neither, so it is found by the label
  // "Benutzer 3", built from its id. A blank query returns the whole list in its order.
  void accessSearch() {
    ToolsZugang veru{1, QStringLiteral("Veru"), QStringLiteral("Zorozo"), {}, {}};
    ToolsZugang anna{2, {}, {}, QStringLiteral("anna.k@firma.example"), {}};
    ToolsZugang ohne{3, {}, {}, {}, {}};
    const QList<ToolsZugang> alle{veru, anna, ohne};
    QCOMPARE(gefilterteZugaenge(alle, QStringLiteral(" \tVERU  ")), QList<ToolsZugang>{veru});
    QCOMPARE(gefilterteZugaenge(alle, QStringLiteral("anna")), QList<ToolsZugang>{anna});
    QCOMPARE(gefilterteZugaenge(alle, QStringLiteral("Benutzer 3")), QList<ToolsZugang>{ohne});
    QCOMPARE(gefilterteZugaenge(alle, QStringLiteral("  ")), alle);
    // Line breaks are not trimmed: they are part of what is searched for.
    QVERIFY(gefilterteZugaenge(alle, QStringLiteral("veru\n")).isEmpty());
  }

  // Name and personnel number are both searched, ignoring case. The letter "e" occurs in "Berger"
  // and in "Selin", so both records come back in their original order.
  void staffSearch() {
    Mitarbeiter a;
    a.id = 1;
    a.name = QStringLiteral("Tim Berger");
    a.personalnummer = QStringLiteral("P-104");
    Mitarbeiter b;
    b.id = 2;
    b.name = QStringLiteral("Selin Kaya");
    const QList<Mitarbeiter> stamm{a, b};
    QCOMPARE(gefilterterStamm(stamm, QStringLiteral("p-104")), QList<Mitarbeiter>{a});
    QCOMPARE(gefilterterStamm(stamm, QStringLiteral("KAYA")), QList<Mitarbeiter>{b});
    QCOMPARE(gefilterterStamm(stamm, QStringLiteral("e")), stamm);
    QVERIFY(gefilterterStamm(stamm, QStringLiteral("@")).isEmpty());
  }

  // The query "lager" occurs in neither name. The first location is found through the label of its
  // kind, the second through its address "Lagerstraße 3". "Werkstatt" finds nothing because no
  // location in the list is of that kind.
  void locationSearchFindsKindLabel() {
    Standort lager{1, QStringLiteral("Nordhalle"), StandortArt::lager, {}, {}, true, 0};
    Standort auto_{2,
                   QStringLiteral("Sprinter"),
                   StandortArt::fahrzeug,
                   QStringLiteral("Lagerstraße 3"),
                   {},
                   true,
                   0};
    Standort bau{3, QStringLiteral("Lindenweg"), StandortArt::baustelle, {}, {}, true, 0};
    const QList<Standort> alle{lager, auto_, bau};
    QCOMPARE(gefilterteStandorte(alle, QStringLiteral("  lager\t")),
             (QList<Standort>{lager, auto_}));
    QCOMPARE(gefilterteStandorte(alle, QStringLiteral("LINDEN")), QList<Standort>{bau});
    QVERIFY(gefilterteStandorte(alle, QStringLiteral("Werkstatt")).isEmpty());
  }

  // An access can be changed only if the right to manage roles and a company account are both
  // present, and the target is neither the owner nor the user's own access. Each refused row
  // breaks just one of these conditions, so a failure points to the rule concerned. A missing role
  // is no obstacle.
  void accessChangeable_data() {
    QTest::addColumn<bool>("rollenVerwalten");
    QTest::addColumn<bool>("firma");
    QTest::addColumn<std::optional<ToolsRolle>>("rolle");
    QTest::addColumn<qint64>("benutzerID");
    QTest::addColumn<bool>("aenderbar");
    const auto verwalter = std::optional<ToolsRolle>(ToolsRolle::verwalter);
    QTest::newRow("manager of another") << true << true << verwalter << qint64(5) << true;
    QTest::newRow("without a role")
        << true << true << std::optional<ToolsRolle>() << qint64(5) << true;
    QTest::newRow("the owner") << true << true << std::optional<ToolsRolle>(ToolsRolle::inhaber)
                               << qint64(5) << false;
    QTest::newRow("one's own") << true << true << verwalter << qint64(42) << false;
    QTest::newRow("private account") << true << false << verwalter << qint64(5) << false;
    QTest::newRow("no right") << false << true << verwalter << qint64(5) << false;
  }
  void accessChangeable() {
    QFETCH(bool, rollenVerwalten);
    QFETCH(bool, firma);
    QFETCH(std::optional<ToolsRolle>, rolle);
    QFETCH(qint64, benutzerID);
    QFETCH(bool, aenderbar);
    // The 42 is the id of the signed-in user, which the row "one's own" must match. The first
    // value is true throughout, so it cannot be the cause of a refusal.
    const StammRechte rechte{true, rollenVerwalten, firma, 42};
    QCOMPARE(zugangAenderbar(rechte, ToolsZugang{benutzerID, {}, {}, {}, rolle}), aenderbar);
  }

  // The rights are derived from the sign-in state. Signed in, they follow the account, with the
  // type "firma" marking a company. Signed out, both management rights are false and the user id
  // is unset, not zero.
  void rightsOutsideSignIn() {
    ToolsKonto konto;
    konto.benutzerID = 42;
    konto.kontoTyp = QStringLiteral("firma");
    konto.rechte = {true, true, true};
    const StammRechte an = StammRechte::aus(ToolsAnmeldung::Zustand::angemeldet(konto));
    QVERIFY(an.werkzeugeVerwalten && an.rollenVerwalten && an.istFirma);
    QCOMPARE(an.benutzerID, std::optional<qint64>(42));
    const StammRechte aus = StammRechte::aus(ToolsAnmeldung::Zustand::abgemeldet());
    QVERIFY(!aus.werkzeugeVerwalten && !aus.rollenVerwalten && !aus.benutzerID);
  }

  // Overdue issues are part of the issued total and not counted beside it. Person 1 has three
  // entries, one of them overdue, giving 3 and 1; the overdue entry of person 2 must not leak in.
  // An id without entries gives zero.
  void issueCounts() {
    const auto ausgabe = [](qint64 person, bool ueberfaellig) {
      Ausgabe a;
      a.mitarbeiter.id = person;
      a.ueberfaellig = ueberfaellig;
      return a;
    };
    const QList<Ausgabe> offen{ausgabe(1, false), ausgabe(2, true), ausgabe(1, true),
                               ausgabe(1, false)};
    QCOMPARE(ausgabenVon(offen, 1).ausgegeben, 3);
    QCOMPARE(ausgabenVon(offen, 1).ueberfaellig, 1);
    QCOMPARE(ausgabenVon(offen, 9).ausgegeben, 0);
  }

  void invitationOffersAndCompleteness() {
    const auto person = [](qint64 id, std::optional<bool> login, std::optional<bool> aktiv) {
      Mitarbeiter m;
      m.id = id;
      m.mitLogin = login;
      m.aktiv = aktiv;
      return m;
    };
    // Person 1 already has a login and person 2 is inactive, so neither is offered. Person 3 has
    // both values unset and is offered: an unknown login counts as none, and an unknown active
    // state as active. The result is 3 and 4.
    const QList<Mitarbeiter> stamm{person(1, true, true), person(2, false, false),
                                   person(3, std::nullopt, std::nullopt), person(4, false, true)};
    QList<qint64> ids;
    for (const Mitarbeiter &m : einladbareMitarbeiter(stamm))
      ids << m.id;
    QCOMPARE(ids, (QList<qint64>{3, 4}));

    // The names must not be blank after trimming, so " \t" fails. The mail address needs an @ and
    // a dot, but their positions are not examined: "a@bde" lacks the dot and fails, while ".a@"
    // passes.
    QVERIFY(!einladungVollstaendig({}, {}, {}));
    QVERIFY(!einladungVollstaendig(QStringLiteral(" \t"), QStringLiteral("Roth"),
                                   QStringLiteral("a@b.de")));
    QVERIFY(!einladungVollstaendig(QStringLiteral("Ana"), QStringLiteral("Roth"),
                                   QStringLiteral("a@bde")));
    QVERIFY(einladungVollstaendig(QStringLiteral("Ana"), QStringLiteral("Roth"),
                                  QStringLiteral(".a@")));
  }

  void assignmentOffers() {
    // The last value is the staff member a user is linked to. For staff member 7, users 1 and 4
    // are free and user 2 is already linked to 7, so it stays on offer as the current choice. User
    // 3 belongs to 8 and is left out.
    const QList<ToolsBenutzer> benutzer{
        {1, QStringLiteral("Frei"), QStringLiteral("frei@x.example"), {}, {}},
        {2, QStringLiteral("Eigen"), {}, {}, 7},
        {3, QStringLiteral("Fremd"), QStringLiteral("f@x.example"), {}, 8},
        {4, QStringLiteral("Leer"), QString(), {}, {}}};
    QList<qint64> ids;
    for (const ToolsBenutzer &b : zuordenbareBenutzer(benutzer, 7))
      ids << b.id;
    QCOMPARE(ids, (QList<qint64>{1, 2, 4}));
    QCOMPARE(verknuepfterBenutzer(benutzer, 7), std::optional<qint64>(2));
    QCOMPARE(verknuepfterBenutzer(benutzer, 9), std::nullopt);
    QCOMPARE(benutzerZeile(benutzer.at(0)), QStringLiteral("Frei · frei@x.example"));
    QCOMPARE(benutzerZeile(benutzer.at(1)), QStringLiteral("Eigen"));
    // A mail address that is present but empty still brings the separator, so the line ends in " ·
    // ". User 2 has no address set at all and shows the name alone.
    QCOMPARE(benutzerZeile(benutzer.at(3)), QStringLiteral("Leer · "));
  }
};

// Starts the tests with a QCoreApplication, so no display is needed. The include after it brings
// in the meta-object code, which is required here because the class with Q_OBJECT is defined in a
// source file and not in a header.
QTEST_GUILESS_MAIN(StammEingabenTest)
#include "tst_stammeingaben.moc"
