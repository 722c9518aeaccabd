// The QR label: its PDF page and QR modules, the header word, the file name, saving and
// printing with their failures, and the sheet's load.
#include "../toolsfixture.h"
#include "designkit/buttons.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolssitzung.h"
#include "tools/client/werkzeugbildspeicher.h"
#include "tools/inventory/etikettvorschau.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <qrencode.h>

namespace {

// The module pattern libqrencode gives for the text in byte mode, level M.
QList<QList<bool>> referenz(const QString &text) {
  // The text is encoded as its UTF-8 bytes, so the length handed over counts bytes, not
  // characters.
  const QByteArray bytes = text.toUtf8();
  // Version 0 lets libqrencode pick the smallest symbol that holds the bytes, so the size is read
  // from the result's width and not fixed here.
  QRcode *code = QRcode_encodeData(int(bytes.size()),
                                   reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                                   QR_ECLEVEL_M);
  // The library gives width * width bytes, row by row. The lowest bit of a byte is 1 for a dark
  // module and the other bits describe the module's role, so they are masked off. The result is
  // indexed [y][x].
  QList<QList<bool>> module;
  for (int y = 0; y < code->width; ++y) {
    QList<bool> zeile;
    for (int x = 0; x < code->width; ++x)
      zeile << bool(code->data[y * code->width + x] & 1);
    module << zeile;
  }
  // The symbol belongs to the library's allocator and has to go back through its own free
  // function. The lists hold copies by then.
  QRcode_free(code);
  return module;
}

// Label data made by hand for the tests that call the PDF code directly; the sheet tests get
// theirs from the service.
EtikettDaten daten(const QString &art = QStringLiteral("werkzeug")) {
  return {art, 1, QStringLiteral("Akku-Bohrschrauber"), QStringLiteral("TK-WERKZEUG-1")};
}

} // namespace

// Two kinds of tests share this class. Some call `qrBild`, `etikettPDF` and `etikettDateiname`
// directly. The others open a sheet through `blatt()` against the fake service, with lambdas in
// place of the save dialog and the printer. One session made in `initTestCase` serves them all.
class TestEtikett : public QObject {
  Q_OBJECT

  ToolsFixture f;
  QTemporaryDir ordner;
  // Declared before the session, which is given a plain pointer to it, so that the session is
  // destroyed first.
  std::unique_ptr<WerkzeugBildSpeicher> speicher;
  std::unique_ptr<ToolsAnmeldung> sitzung;

  // Text of the first page. The buffer is declared before the document and so outlives it, which
  // the document needs while it reads from the device.
  static QString pdfText(const QByteArray &pdf) {
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument dokument;
    dokument.load(&buffer);
    return dokument.getAllText(0).text();
  }

  // The window is owned here. The sheet is merely observed, and its pointer turns null if the
  // sheet is deleted.
  struct Blatt {
    std::unique_ptr<QWidget> fenster;
    QPointer<EtikettVorschau> sheet;
  };
  Blatt blatt(qint64 id, EtikettVorschau::Speicherort ort, EtikettVorschau::Drucker drucker) {
    Blatt b{std::make_unique<QWidget>(), nullptr};
    b.sheet = new EtikettVorschau(BildArt::werkzeug, id, *sitzung, b.fenster.get(), std::move(ort),
                                  std::move(drucker));
    b.fenster->show();
    // The spy has to exist before the sheet is shown, or a quick load could end unnoticed.
    QSignalSpy geladen(b.sheet.data(), &EtikettVorschau::geladen);
    b.sheet->show();
    // A warning and no QVERIFY, because that macro returns without a value and this function has
    // to return a `Blatt`.
    if (!geladen.wait(5000)) qWarning("label did not load");
    return b;
  }

private Q_SLOTS:
  void initTestCase() {
    f.start("tst_etikett");
    speicher = std::make_unique<WerkzeugBildSpeicher>(ordner.filePath(QStringLiteral("c")));
    // The provider reads the fixture's token at each call. It captures this object, so
    // `cleanupTestCase` takes it out again.
    ToolsSitzung::setTokenAnbieter([this]() -> std::optional<QString> { return f.token; });
    sitzung =
        std::make_unique<ToolsAnmeldung>(f.network, QUrl(f.service.baseUrl()), speicher.get());
  }
  void cleanupTestCase() {
    sitzung.reset();
    ToolsSitzung::setTokenAnbieter({});
  }

  void pdfIsOneLabelPageWithTheReferenceModules() {
    const EtikettDaten d = daten();
    const auto qr = qrBild(d.kennung);
    QVERIFY(qr);
    const QByteArray pdf = etikettPDF(d, *qr);
    QBuffer buffer;
    buffer.setData(pdf);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QPdfDocument dokument;
    dokument.load(&buffer);
    QCOMPARE(dokument.error(), QPdfDocument::Error::None);
    QCOMPARE(dokument.pageCount(), 1);
    // In points. The QR square of 70 with a margin of 6 on both sides gives the height of 82.
    QCOMPARE(dokument.pagePointSize(0), QSizeF(176, 82));

    constexpr double pxProPunkt = 10;
    const QImage bild =
        dokument.render(0, QSize(1760, 820)).convertToFormat(QImage::Format_Grayscale8);
    const auto module = referenz(d.kennung);
    const int n = int(module.size());
    // The square holds the n modules and four quiet ones on each side. The 13 bytes of
    // "TK-WERKZEUG-1" fit the smallest symbol at level M, so n is 21 and a module is 70 / 29,
    // about 2.41 points or 24 rendered pixels.
    const double modul = 70.0 / (n + 8);
    const auto dunkel = [&](double xPt, double yPt) {
      return qGray(bild.pixel(int(xPt * pxProPunkt), int(yPt * pxProPunkt))) < 128;
    };
    // Each module is sampled at its centre, where blurred edges do not reach. Module 0,0 lies at 6
    // + 4.5 * 2.41, about 16.9 points.
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x)
        QVERIFY2(dunkel(6 + (4 + x + 0.5) * modul, 6 + (4 + y + 0.5) * modul) == module[y][x],
                 qPrintable(QStringLiteral("module %1,%2").arg(x).arg(y)));
    // The quiet zone of four modules stays white.
    for (int i = 0; i < n + 8; ++i) {
      QVERIFY(!dunkel(6 + (i + 0.5) * modul, 6 + 2 * modul));
      QVERIFY(!dunkel(6 + 2 * modul, 6 + (i + 0.5) * modul));
    }
  }

  void headerWordFollowsTheKind_data() {
    QTest::addColumn<QString>("art");
    QTest::addColumn<QString>("wort");
    QTest::newRow("koffer") << QStringLiteral("koffer") << QStringLiteral("KOFFER");
    QTest::newRow("werkzeug") << QStringLiteral("werkzeug") << QStringLiteral("TOOLS");
    // A kind the label does not know falls back to the word for tools.
    QTest::newRow("other") << QStringLiteral("sonstwas") << QStringLiteral("TOOLS");
  }
  void headerWordFollowsTheKind() {
    QFETCH(QString, art);
    QFETCH(QString, wort);
    const EtikettDaten d = daten(art);
    const QString text = pdfText(etikettPDF(d, *qrBild(d.kennung)));
    QVERIFY2(text.contains(wort), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Bohrschrauber")), qPrintable(text));
  }

  void fileNameNeverLeavesTheFolder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("datei");
    QTest::newRow("plain") << QStringLiteral("Säge") << QStringLiteral("Etikett Säge.pdf");
    // Each slash and backslash becomes a hyphen while the dots stay: without a separator ".."
    // cannot lead to another folder.
    QTest::newRow("separators") << QStringLiteral("../../etc/x\\y")
                                << QStringLiteral("Etikett ..-..-etc-x-y.pdf");
    QTest::newRow("control") << QStringLiteral("a\nb\tc") << QStringLiteral("Etikett a-b-c.pdf");
  }
  void fileNameNeverLeavesTheFolder() {
    QFETCH(QString, name);
    QFETCH(QString, datei);
    QCOMPARE(etikettDateiname(name), datei);
  }

  void sheetSavesThePdfAndReportsAFailedWrite() {
    QString vorschlag;
    const QString ziel = ordner.filePath(QStringLiteral("etikett.pdf"));
    // Captured by reference, so the test can change the target between two clicks on the same
    // sheet.
    QString ort = ziel;
    Blatt b = blatt(
        1,
        [&](QWidget *, const QString &v) -> std::optional<QString> {
          vorschlag = v;
          return ort;
        },
        [](QWidget *, const EtikettDaten &, const QImage &, const QString &) { return true; });
    QVERIFY(b.sheet->daten());
    QVERIFY(b.sheet->pdfKnopf()->isEnabled());
    b.sheet->pdfKnopf()->click();
    QCOMPARE(vorschlag, QStringLiteral("Etikett Akku-Bohrschrauber.pdf"));
    QFile datei(ziel);
    QVERIFY(datei.open(QIODevice::ReadOnly));
    QVERIFY(datei.readAll().startsWith("%PDF"));
    QVERIFY(!b.sheet->fehler());
    // The parent folders do not exist, so the file cannot be opened for writing.
    ort = ordner.filePath(QStringLiteral("fehlt/ordner/etikett.pdf"));
    b.sheet->pdfKnopf()->click();
    QCOMPARE(b.sheet->fehler(), std::optional<QString>(QStringLiteral(
                                    "Die PDF-Datei konnte nicht gespeichert werden.")));
    QVERIFY(b.sheet->druckKnopf()->isEnabled());
  }

  void printFailureKeepsTheLabel() {
    QString job;
    bool ergebnis = true;
    Blatt b = blatt(
        1, [](QWidget *, const QString &) { return std::nullopt; },
        [&](QWidget *, const EtikettDaten &d, const QImage &qr, const QString &titel) {
          job = titel;
          // True needs a usable QR image and the right id too, so the first click without a
          // failure also proves what was handed to the printer.
          return ergebnis && !qr.isNull() && d.id == 1;
        });
    b.sheet->druckKnopf()->click();
    QCOMPARE(job, QStringLiteral("Etikett Akku-Bohrschrauber"));
    QVERIFY(!b.sheet->fehler());
    ergebnis = false;
    b.sheet->druckKnopf()->click();
    QCOMPARE(b.sheet->fehler(),
             std::optional<QString>(QStringLiteral("Der Druck konnte nicht gestartet werden.")));
    QVERIFY(b.sheet->qr());
    QVERIFY(b.sheet->druckKnopf()->isEnabled());
  }

  void undecodableAnswerDisablesBoth() {
    // Scripted before the sheet opens, since showing it sends the request. The answer has status
    // 200 and valid JSON but lacks the text for the QR code.
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/etikett/werkzeuge/1"),
                         fake::Response::raw(200,
                                             R"({"etikett":{"art":"werkzeug","id":1,"name":"x"}})",
                                             "application/json"));
    int gedruckt = 0;
    Blatt b = blatt(
        1, [](QWidget *, const QString &) { return std::nullopt; },
        [&](QWidget *, const EtikettDaten &, const QImage &, const QString &) {
          ++gedruckt;
          return true;
        });
    QCOMPARE(b.sheet->fehler(), std::optional<QString>(QStringLiteral(
                                    "Die Antwort des Servers konnte nicht gelesen werden.")));
    QVERIFY(!b.sheet->pdfKnopf()->isEnabled());
    QVERIFY(!b.sheet->druckKnopf()->isEnabled());
    // Called directly, past the disabled button: the method itself must refuse to print without a
    // label.
    b.sheet->drucken();
    QCOMPARE(gedruckt, 0);
  }
};

QTEST_MAIN(TestEtikett)
#include "tst_etikett.moc"
