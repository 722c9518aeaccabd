// The product windows live in a library of their own that the program loads when it first shows
// a product: the program itself starts without the libraries only the products need, the
// library offers both products, and a library that cannot be loaded is said in the window
// instead of ending the program.
#include "app/productwindows.h"
#include "app/session/logingate.h"
#include "app/telmokardeskapp.h"
#include "platform/reminders/localreminders.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolskonto.h"

#include <QLabel>
#include <QLibraryInfo>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The shared libraries the dynamic loader maps for `binary`, directly or through others, by
// their file names.
QStringList loadedLibraries(const QString &binary) {
  QProcess ldd;
  ldd.start(QStandardPaths::findExecutable(QStringLiteral("ldd")), {binary});
  if (!ldd.waitForFinished(30000) || ldd.exitCode() != 0) return {};
  QStringList names;
  const QList<QByteArray> lines = ldd.readAllStandardOutput().split('\n');
  for (const QByteArray &line : lines) {
    const QByteArray name = line.trimmed().split(' ').value(0);
    if (!name.isEmpty()) names << QString::fromUtf8(name);
  }
  return names;
}

// The names of the functions and objects that `binary` defines for others to use.
QStringList definedFunctions(const QString &binary) {
  QProcess nm;
  nm.start(QStandardPaths::findExecutable(QStringLiteral("nm")),
           {QStringLiteral("--dynamic"), QStringLiteral("--defined-only"),
            QStringLiteral("--demangle"), binary});
  if (!nm.waitForFinished(30000) || nm.exitCode() != 0) return {};
  QStringList names;
  const QList<QByteArray> lines = nm.readAllStandardOutput().split('\n');
  // "<address> <type> <name>"
  for (const QByteArray &line : lines)
    if (line.size() > 19) names << QString::fromUtf8(line.mid(19));
  return names;
}

bool holds(const QStringList &libraries, const QString &name) {
  for (const QString &library : libraries)
    if (library.startsWith(name + QStringLiteral(".so"))) return true;
  return false;
}

QWidget *childOfClass(QWidget *root, const char *className) {
  for (QWidget *child : root->findChildren<QWidget *>())
    if (qstrcmp(child->metaObject()->className(), className) == 0) return child;
  return nullptr;
}

class MemoryReminders : public platform::LocalReminders {
public:
  QStringList ids;
  bool requestPermission() override { return true; }
  QStringList pendingIds() const override { return ids; }
  void remove(const QStringList &gone) override {
    for (const QString &id : gone)
      ids.removeAll(id);
  }
  bool add(const platform::ReminderRequest &request) override {
    ids << request.id;
    return true;
  }
};

} // namespace

class ProductWindowsTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("ldd")).isEmpty(),
             "ldd (Debian package libc-bin) is needed to read the libraries a program loads");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("nm")).isEmpty(),
             "nm (Debian package binutils) is needed to read the symbols a program defines");
  }

  void librariesOfProgramAndProducts_data() {
    QTest::addColumn<QString>("library");
    QTest::addColumn<bool>("byProgram");
    QTest::addColumn<bool>("byProducts");
    QTest::newRow("Qt Widgets") << "libQt6Widgets" << true << true;
    // What only the products use is not loaded before a product is shown.
    QTest::newRow("Qt Pdf") << "libQt6Pdf" << false << true;
    QTest::newRow("Qt Pdf Widgets") << "libQt6PdfWidgets" << false << true;
    QTest::newRow("Qt Charts") << "libQt6Charts" << false << true;
    QTest::newRow("Qt Positioning") << "libQt6Positioning" << false << true;
    QTest::newRow("Qt Bluetooth") << "libQt6Bluetooth" << false << true;
    QTest::newRow("Qt Print Support") << "libQt6PrintSupport" << false << true;
    QTest::newRow("QR codes") << "libqrencode" << false << true;
    // HEIC pictures are decoded by a library loaded with the first of them.
    QTest::newRow("HEIC") << "libheif" << false << false;
    // The keychain's library, with GIO, is loaded on a worker thread while the window is built.
    QTest::newRow("keychain") << "libsecret-1" << false << false;
    QTest::newRow("GIO") << "libgio-2.0" << false << false;
  }

  void librariesOfProgramAndProducts() {
    QFETCH(QString, library);
    QFETCH(bool, byProgram);
    QFETCH(bool, byProducts);
    const QStringList program = loadedLibraries(QStringLiteral(TELMOKAR_PROGRAM_PATH));
    const QStringList products = loadedLibraries(QStringLiteral(TELMOKAR_PRODUCTS_PATH));
    QVERIFY2(!program.isEmpty() && !products.isEmpty(), "ldd read no libraries");
    QVERIFY2(holds(program, library) == byProgram, qPrintable(program.join(QLatin1Char(' '))));
    QVERIFY2(holds(products, library) == byProducts, qPrintable(products.join(QLatin1Char(' '))));
  }

  // The kit, the session and the platform layer exist once in the process: the module uses the
  // program's, and a second copy would bring a second theme, session and set of singletons.
  void baseExistsOnceInTheProgram_data() {
    QTest::addColumn<QString>("function");
    QTest::newRow("theme") << "AppTheme::applyApplicationPalette(QApplication&)";
    QTest::newRow("session") << "VerwaltungsSitzung::shared()";
    QTest::newRow("login gate") << "LoginGate::shared()";
    QTest::newRow("tools sign-in") << "ToolsAnmeldung::setZustand(ToolsAnmeldung::Zustand const&)";
  }

  void baseExistsOnceInTheProgram() {
    QFETCH(QString, function);
    const QStringList program = definedFunctions(QStringLiteral(TELMOKAR_PROGRAM_PATH));
    const QStringList products = definedFunctions(QStringLiteral(TELMOKAR_PRODUCTS_PATH));
    QVERIFY2(!program.isEmpty() && !products.isEmpty(), "nm read no symbols");
    QVERIFY(program.contains(function));
    QVERIFY(!products.contains(function));
    QVERIFY(products.contains(QStringLiteral("telmokarProductWindows")));
  }

  void libraryOffersBothProducts() {
    ProductWindowsLibrary library(QStringLiteral(TELMOKAR_PRODUCTS_PATH));
    QVERIFY(!library.isLoaded());
    ProductWindows *windows = library.windows();
    QVERIFY2(windows, qPrintable(library.failure()));
    QVERIFY(library.failure().isEmpty());
    // Loaded once: the same windows on every later call.
    QCOMPARE(library.windows(), windows);

    QWidget parent;
    LoginGate gate;
    QWidget *fleet = windows->fleetProduct(gate, &parent);
    QVERIFY(fleet);
    QCOMPARE(fleet->metaObject()->className(), "DovidProduct");
    QCOMPARE(fleet->parentWidget(), &parent);
    // The gate lets Dovid in: the product holds the Dovid window.
    QVERIFY(childOfClass(fleet, "ContentView"));

    QNetworkAccessManager network;
    ToolsAnmeldung anmeldung(network, QUrl(QStringLiteral("http://127.0.0.1:9")));
    anmeldung.setZustand(ToolsAnmeldung::Zustand::angemeldet(ToolsKonto{}));
    QWidget *tools = windows->toolsProduct(anmeldung, &parent);
    QVERIFY(tools);
    QCOMPARE(tools->metaObject()->className(), "MacHauptansicht");
    QCOMPARE(tools->parentWidget(), &parent);

    MemoryReminders reminders;
    reminders.ids = {QStringLiteral("tools-wartung-1-faellig-2099-01-01"),
                     QStringLiteral("anderes")};
    windows->removeMaintenanceReminders(reminders);
    QCOMPARE(reminders.ids, QStringList{QStringLiteral("anderes")});
  }

  void failedLoadIsSaid_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("missing") << QStringLiteral("missing/libtelmokar-products.so");
    QTest::newRow("not a library") << QStringLiteral("garbage/libtelmokar-products.so");
    QTest::newRow("library without the entry")
        << QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Core.so.6");
  }

  void failedLoadIsSaid() {
    QFETCH(QString, file);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (!QDir::isAbsolutePath(file)) {
      file = folder.filePath(file);
      if (file.contains(QStringLiteral("garbage"))) {
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QFile garbage(file);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(4096, 'x'));
      }
    }
    ProductWindowsLibrary library(file);
    QCOMPARE(library.windows(), nullptr);
    QVERIFY(!library.isLoaded());
    QVERIFY(!library.failure().isEmpty());
    // Asked again, it tries again and fails the same way.
    QCOMPARE(library.windows(), nullptr);

    QWidget parent;
    QWidget *page = productLoadFailure(library, &parent);
    auto *title = page->findChild<QLabel *>(QStringLiteral("title"));
    auto *reason = page->findChild<QLabel *>(QStringLiteral("reason"));
    QVERIFY(title && reason);
    QCOMPARE(title->text(), QStringLiteral("Dovid und Tools konnten nicht geladen werden."));
    QVERIFY(reason->text().contains(QFileInfo(file).fileName()));
    QCOMPARE(reason->accessibleName(), reason->text());
  }

  // The test program's folder holds no product library: the window's product builder says so
  // in its place.
  void programWithoutLibraryShowsTheFailure() {
    QWidget parent;
    QWidget *product = TelmokarDeskApp::fleetProduct(&parent);
    QVERIFY(product);
    QCOMPARE(product->objectName(), QStringLiteral("productLoadFailure"));
    QCOMPARE(product->parentWidget(), &parent);
    QVERIFY(!ProductWindowsLibrary::program().isLoaded());
  }
};

QTEST_MAIN(ProductWindowsTest)
#include "tst_productwindows.moc"
