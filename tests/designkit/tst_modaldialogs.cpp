/*
 * Runs the helpers for choosing files and asking for confirmation, and checks what they return
 * when the dialog is answered, cancelled or loses its parent. A dialog is answered in one of two
 * ways: a callback given to whenModalDialogIsUp acts on the dialog, or a runner given to
 * setFilePanelRunner returns the paths in place of the modal run. Either must be set up before the
 * helper is called, because the helper returns only once it has its answer. The runner outlasts a
 * single call, so cleanup resets it after each test.
 */
#include "designkit/modaldialogs.h"
#include "support/modaldialogstep.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace {

enum class Kind { openFile, saveFile, confirmation };

// Runs the helper of `kind` on `parent`; its answer as text: the path, "ja"/"nein", or empty
// for nothing.
QString runHelper(Kind kind, QWidget *parent, const QString &proposedName = {}) {
  // Both panels turn a missing path into an empty string, so the tests can check them alike. The
  // confirmation has no empty answer; its refusal is "nein".
  switch (kind) {
  case Kind::openFile:
    return chooseFileToOpen(parent, {QStringLiteral("Foto auswählen"), {}, {}, {}, {}})
        .value_or(QString());
  case Kind::saveFile:
    return chooseFileToSave(parent, {QStringLiteral("PDF sichern"),
                                     QStringLiteral("PDF-Dokumente (*.pdf)"),
                                     {},
                                     proposedName,
                                     QStringLiteral("pdf")})
        .value_or(QString());
  case Kind::confirmation:
    return askForConfirmation(parent, {QStringLiteral("Löschen?"), QStringLiteral("Wirklich?"),
                                       QStringLiteral("Löschen")})
               ? QStringLiteral("ja")
               : QStringLiteral("nein");
  }
  // Not reached for the three enumerators, whose cases all return.
  return {};
}

// Searches all descendants, since a dialog may nest its buttons in a button box. The whole text
// must match, and the result is null if none does.
QPushButton *buttonLabelled(QWidget *dialog, const QString &label) {
  for (QPushButton *button : dialog->findChildren<QPushButton *>())
    if (button->text() == label) return button;
  return nullptr;
}

} // namespace

// Lets Kind travel through test data columns and QFETCH. The macro specialises a Qt template, so
// it stands outside the anonymous namespace.
Q_DECLARE_METATYPE(Kind)

class ModalDialogsTest : public QObject {
  Q_OBJECT

public:
  // The desktop speaks English here; the program speaks German, as it does at its start.
  static void initMain() { qputenv("LC_ALL", "en_US.UTF-8"); }

private Q_SLOTS:
  void initTestCase() {
    // Whatever asks QStandardPaths for a folder now gets a test location, not the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  }
  // Panels run modally again after a test that answered them.
  void cleanup() { setFilePanelRunner({}); }

  // Qt's own file panel writes a file's modification date and size in German too, not in the
  // desktop's language beside its German labels.
  void filePanelWritesDatesInGerman() {
    // Comes before the panel is built, hence the application object as its argument.
    localizeFileDialogs(QCoreApplication::instance());
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("fahrzeuge.csv")));
    QVERIFY(file.open(QIODevice::ReadWrite));
    // 1536 bytes are 1.5 KiB, so the size text has a decimal separator, and German writes it
    // differently from English.
    file.write(QByteArray(1536, 'x'));
    // The buffered bytes must be written before the time is set; writing them on close would move
    // the modification date to now.
    QVERIFY(file.flush());
    // Day 12 and month 3 differ, so a swapped order would show in the text.
    const QDateTime geaendert(QDate(2026, 3, 12), QTime(14, 5));
    QVERIFY(file.setFileTime(geaendert, QFileDevice::FileModificationTime));
    file.close();

    QFileDialog panel(nullptr, QStringLiteral("CSV-Datei wählen"), folder.path());
    // Only Qt's own panel has a QTreeView to find; a native one has no Qt child widgets.
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setViewMode(QFileDialog::Detail);
    panel.show();
    auto *liste = panel.findChild<QTreeView *>();
    QVERIFY(liste);
    QModelIndex eintrag;
    // The panel reads its folder in the background, so the lambda is called again until the row
    // appears or five seconds pass. It asks for the root index each time, as that can change while
    // the folder loads.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          const QModelIndex wurzel = liste->rootIndex();
          for (int i = 0; i < liste->model()->rowCount(wurzel); ++i)
            if (liste->model()->index(i, 0, wurzel).data() == QStringLiteral("fahrzeuge.csv"))
              eintrag = liste->model()->index(i, 0, wurzel);
          return eintrag.isValid();
        }(),
        5000);
    const QLocale deutsch(QLocale::German, QLocale::Germany);
    // In the file system model column 3 holds the modification date and column 1 the size.
    QCOMPARE(eintrag.siblingAtColumn(3).data().toString(),
             deutsch.toString(geaendert, QLocale::ShortFormat));
    QCOMPARE(eintrag.siblingAtColumn(1).data().toString(), deutsch.formattedDataSize(1536));
  }

  // Rows shared by the tests that run over all three helpers. Qt Test does not run slots ending in
  // _data as tests.
  void kinds_data() {
    QTest::addColumn<Kind>("kind");
    QTest::newRow("open panel") << Kind::openFile;
    QTest::newRow("save panel") << Kind::saveFile;
    QTest::newRow("confirmation") << Kind::confirmation;
  }

  // The page under the dialog is rebuilt while the dialog waits: the dialog goes with it
  // exactly once, and the helper answers nothing.
  void parentDestroyedWhileTheDialogRuns_data() { kinds_data(); }
  void parentDestroyedWhileTheDialogRuns() {
    QFETCH(Kind, kind);
    // On the heap, because the callback deletes it while the helper is still running.
    auto *sheet = new QWidget;
    sheet->show();
    QPointer<QWidget> alive(sheet);
    QPointer<QWidget> dialogSeen;
    QWidget *dialogParent = nullptr;
    telmokar::test::whenModalDialogIsUp([&](QWidget *dialog) {
      dialogSeen = dialog;
      // Noted before the delete, as the dialog cannot be asked afterwards.
      dialogParent = dialog->parentWidget();
      // Takes the dialog with it as a child, while the helper that opened it is still on the call
      // stack.
      delete sheet;
    });
    const QString answer = runHelper(kind, sheet);
    QVERIFY(!alive);
    QCOMPARE(dialogParent, sheet);
    QVERIFY(!dialogSeen);
    QVERIFY(answer.isEmpty() || answer == QStringLiteral("nein"));
  }

  void cancelledGivesNothing_data() { kinds_data(); }
  void cancelledGivesNothing() {
    QFETCH(Kind, kind);
    QWidget sheet;
    telmokar::test::whenModalDialogIsUp(
        [](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->reject(); });
    const QString answer = runHelper(kind, &sheet);
    QVERIFY(answer.isEmpty() || answer == QStringLiteral("nein"));
    // The helper cleaned up after itself.
    QVERIFY(sheet.findChildren<QDialog *>().isEmpty());
  }

  // The panels are answered in the user's place: a panel that reads its folder in the
  // background cannot be accepted reliably from a timer.
  void chosenFileIsAnswered() {
    QTemporaryDir folder;
    const QString existing = folder.filePath(QStringLiteral("foto.jpg"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QWidget sheet;
    // What the panel was set up with, as the runner saw it.
    struct Panel {
      // Becomes null when the panel is destroyed, which shows later that the helper did not leave
      // it behind.
      QPointer<QFileDialog> dialog;
      QWidget *parent = nullptr;
      QString title, name;
      QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
      QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
      QStringList filters, proposed;
    } seen;
    // Called before a runner changes the panel, so selectedFiles still holds the helper's own
    // proposal.
    const auto note = [&seen](QFileDialog *panel) {
      seen = {panel,
              panel->parentWidget(),
              panel->windowTitle(),
              panel->accessibleName(),
              panel->acceptMode(),
              panel->fileMode(),
              panel->nameFilters(),
              panel->selectedFiles()};
    };
    setFilePanelRunner([&](QFileDialog *panel) -> std::optional<QStringList> {
      note(panel);
      panel->selectFile(existing);
      return panel->selectedFiles();
    });
    QCOMPARE(runHelper(Kind::openFile, &sheet), existing);
    QCOMPARE(seen.parent, &sheet);
    QCOMPARE(seen.title, QStringLiteral("Foto auswählen"));
    QCOMPARE(seen.name, QStringLiteral("Foto auswählen"));
    QCOMPARE(seen.acceptMode, QFileDialog::AcceptOpen);
    QCOMPARE(seen.fileMode, QFileDialog::ExistingFile);
    QVERIFY(!seen.dialog);

    // The save panel proposes its name, filters its type and adds the suffix.
    setFilePanelRunner([&](QFileDialog *panel) -> std::optional<QStringList> {
      note(panel);
      // runHelper names no folder, so the runner picks the temporary one to get a predictable
      // path.
      panel->setDirectory(folder.path());
      // Given without a suffix; the expected path ends in fahrtenbuch.pdf, so the "pdf" from
      // runHelper must have been added.
      panel->selectFile(QStringLiteral("fahrtenbuch"));
      return panel->selectedFiles();
    });
    QCOMPARE(runHelper(Kind::saveFile, &sheet, QStringLiteral("vorschlag.pdf")),
             folder.filePath(QStringLiteral("fahrtenbuch.pdf")));
    QCOMPARE(seen.acceptMode, QFileDialog::AcceptSave);
    QCOMPARE(seen.filters, QStringList{QStringLiteral("PDF-Dokumente (*.pdf)")});
    QCOMPARE(seen.proposed.size(), 1);
    // Only the end is compared, because the start folder was left open.
    QVERIFY(seen.proposed.first().endsWith(QStringLiteral("/vorschlag.pdf")));
    QVERIFY(sheet.findChildren<QDialog *>().isEmpty());
  }

  // Cancelled, or the page under the panel rebuilt while it was up: no file.
  void panelWithoutAnAnswerGivesNothing_data() {
    QTest::addColumn<bool>("parentGoes");
    QTest::newRow("cancelled") << false;
    QTest::newRow("parent deleted") << true;
  }
  void panelWithoutAnAnswerGivesNothing() {
    QFETCH(bool, parentGoes);
    auto *sheet = new QWidget;
    QPointer<QWidget> alive(sheet);
    setFilePanelRunner([&](QFileDialog *) -> std::optional<QStringList> {
      if (!parentGoes) return std::nullopt;
      delete sheet;
      // A path is answered although the parent is gone; the helper must still return nothing.
      return QStringList{QStringLiteral("/tmp/gewaehlt.pdf")};
    });
    QCOMPARE(chooseFileToOpen(sheet, {QStringLiteral("Datei"), {}, {}, {}, {}}), std::nullopt);
    QCOMPARE(!alive, parentGoes);
    // Frees the sheet in the cancelled case. After the other case the pointer is null and the
    // delete does nothing.
    delete alive.data();
  }

  // Several photos at once, from the folder the caller names; cancelled, parent gone or a panel
  // that answers an empty path: no file.
  void severalFilesFromTheNamedFolder() {
    QTemporaryDir folder;
    QStringList paths;
    for (const char *name : {"a.jpg", "b.jpg"}) {
      QFile file(folder.filePath(QString::fromLatin1(name)));
      QVERIFY(file.open(QIODevice::WriteOnly));
      paths << file.fileName();
    }
    QWidget sheet;
    QString startFolder;
    // Both modes start at values other than the expected ones, so a runner that was not called
    // would be noticed.
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptSave;
    // The runner captures this by reference, so each step below changes only the answer and keeps
    // the runner.
    std::optional<QStringList> answer;
    setFilePanelRunner([&](QFileDialog *panel) -> std::optional<QStringList> {
      startFolder = panel->directory().path();
      fileMode = panel->fileMode();
      acceptMode = panel->acceptMode();
      return answer;
    });
    FileChoice choice;
    choice.title = QStringLiteral("Fotos auswählen");
    choice.nameFilter = QStringLiteral("Bilder (*.jpg)");
    choice.directory = folder.path();

    answer = paths;
    QCOMPARE(chooseFilesToOpen(&sheet, choice), paths);
    QCOMPARE(startFolder, folder.path());
    QCOMPARE(fileMode, QFileDialog::ExistingFiles);
    QCOMPARE(acceptMode, QFileDialog::AcceptOpen);
    QVERIFY(sheet.findChildren<QDialog *>().isEmpty());

    answer = std::nullopt;
    QCOMPARE(chooseFilesToOpen(&sheet, choice), QStringList());

    // The list has one entry, so it is not empty itself; the helpers have to look at the path in
    // it.
    answer = QStringList{QString()};
    QCOMPARE(chooseFileToOpen(&sheet, choice), std::nullopt);
    QCOMPARE(chooseFileToSave(&sheet, choice), std::nullopt);

    // The runner deletes the parent and still returns two valid paths, which must be dropped.
    auto *gone = new QWidget;
    setFilePanelRunner([&](QFileDialog *) -> std::optional<QStringList> {
      delete gone;
      return paths;
    });
    QCOMPARE(chooseFilesToOpen(gone, choice), QStringList());
  }

  void confirmationAnswersTheClickedButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("answer");
    QTest::newRow("confirmed") << QStringLiteral("Löschen") << QStringLiteral("ja");
    // "Abbrechen" is not among the texts runHelper passes, so the dialog has to bring that label
    // itself.
    QTest::newRow("declined") << QStringLiteral("Abbrechen") << QStringLiteral("nein");
  }
  void confirmationAnswersTheClickedButton() {
    QFETCH(QString, button);
    QFETCH(QString, answer);
    QWidget sheet;
    QString dialogName, buttonName;
    telmokar::test::whenModalDialogIsUp([&](QWidget *dialog) {
      dialogName = dialog->accessibleName();
      QPushButton *pressed = buttonLabelled(dialog, button);
      if (!pressed) {
        qobject_cast<QDialog *>(dialog)->reject(); // no such button: the comparisons fail
        return;
      }
      // Read before the click, which ends the dialog.
      buttonName = pressed->accessibleName();
      pressed->click();
    });
    QCOMPARE(runHelper(Kind::confirmation, &sheet), answer);
    QCOMPARE(dialogName, QStringLiteral("Löschen?"));
    QCOMPARE(buttonName, button);
  }
};

// Calls initMain before it creates the application, so LC_ALL is set before Qt looks at the
// system's locale.
QTEST_MAIN(ModalDialogsTest)
#include "tst_modaldialogs.moc"
