/*
 * Drives the vehicle form through its real widgets. Tests build it from a Vehicle or from an empty
 * state, act on menus, fields and radio segments, and compare what is displayed with what state()
 * and its drafts hold. The photo tests bypass the form: they call the image preparation directly
 * and wait for the asynchronous file loader, giving it files written to a temporary directory.
 * Each test builds its own widgets and files, so nothing but the setup in initTestCase carries
 * over from one to the next. Expected strings are the German interface texts, so a change of
 * wording has to be made here too.
 */
#include "designkit/designtext.h"
#include "dovid/vehicleedit/formparts.h"
#include "dovid/vehicleedit/vehicleform.h"
#include "dovid/vehicleedit/vehiclephoto.h"
#include "support/accessibletexts.h"
#include "support/heicfixture.h"
#include "support/jpegfixture.h"
#include "support/picturereaders.h"
#include "support/taborder.h"

#include <QAccessible>
#include <QBuffer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Sets just the identity and the mileage and leaves the rest at the defaults of Vehicle, which the
// form shows as "Nicht angegeben", "Keine Werkstatt" or an empty field. Tests overwrite single
// fields of it, so a difference in the form comes from that one field.
Vehicle bareVehicle() {
  Vehicle v;
  v.id = 5;
  v.name = QStringLiteral("Golf");
  v.licensePlate = QStringLiteral("M-G 5");
  v.currentMileage = 123456;
  return v;
}

// The form has no parent, so the caller owns it and wraps it in a unique_ptr. show() returns
// before the window is exposed; a test that depends on exposure has to wait for it itself.
VehicleForm *editForm(const Vehicle &vehicle) {
  auto *form = new VehicleForm(VehicleForm::Kind::edit, VehicleFormState::seededFrom(vehicle));
  form->resize(820, 900);
  form->show();
  return form;
}

// Compares titles exactly, case included, and returns the first match. The -1 for a missing title
// is also used as proof that an entry is gone.
int indexOfTitle(const ChoiceMenu *menu, const QString &title) {
  const QList<ChoiceEntry> entries = menu->entries();
  for (int i = 0; i < entries.size(); ++i)
    if (entries.at(i).title == title) return i;
  return -1;
}

// What a user's pick in a pop-up menu does.
void pick(ChoiceMenu *menu, const QString &title) {
  const int index = indexOfTitle(menu, title);
  // A failed check leaves this helper but not the calling test, which by default runs on with the
  // menu unchanged. Comparisons after a failed pick can therefore report follow-on errors; the
  // title printed here is the one to look at first.
  QVERIFY2(index >= 0, qPrintable(title));
  // Setting the index in code does not count as a user's choice, so activated has to be emitted by
  // hand. The index is set first so that a slot which reads the menu already finds the new entry.
  menu->setCurrentIndex(index);
  Q_EMIT menu->activated(index);
}

// The QFile closes when the function returns, so the bytes are on disk before the path is used.
// The path is good just as long as dir lives, because QTemporaryDir removes its directory when
// destroyed.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes) {
  const QString path = dir.filePath(name);
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(bytes);
  return path;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table, and the slot of
// the same name without the ending runs once per row, fetching the columns by name.
class VehicleFormTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Qt Test calls this before the other slots, so QStandardPaths already points to its test
  // locations when the first form is built and the user's own settings and data stay out of play.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void labelledRowsLineUpTheirControls() {
    auto *name = new QLineEdit;
    auto *mileage = new QLineEdit;
    auto *year = new QLineEdit;
    year->setFixedWidth(120);
    QWidget *stack = formSectionStack({formLabeledRow(QStringLiteral("Fahrzeugname"), name),
                                       formLabeledRow(QStringLiteral("Kilometerstand"), mileage),
                                       formLabeledRow(QStringLiteral("Baujahr"), year)});
    stack->resize(600, 200);
    stack->show();
    // The layout gives the fields their final places once the window is shown, so measuring has to
    // wait until then.
    QVERIFY(QTest::qWaitForWindowExposed(stack));
    // Each field sits inside a row with coordinates of its own; mapping to the common ancestor
    // makes the positions comparable. The expected x is the label column plus a gap of 14.
    const int x = name->mapTo(stack, QPoint()).x();
    QCOMPARE(x, kFormLabelWidth + 14);
    QCOMPARE(mileage->mapTo(stack, QPoint()).x(), x);
    QCOMPARE(year->mapTo(stack, QPoint()).x(), x);
    QCOMPARE(year->width(), 120); // stays at the leading edge, the rest of the row stays empty
    // A field without a fixed width takes what the label column and the gap leave of the 600
    // pixels, so the stack itself may add no margin on the right.
    QCOMPARE(name->width(), 600 - x);
    QCOMPARE(name->accessibleName(), QStringLiteral("Fahrzeugname"));
    // The rows have made the fields their descendants, so this one delete frees the three line
    // edits as well.
    delete stack;
  }

  void editFormShowsABareVehicle() {
    std::unique_ptr<VehicleForm> form(editForm(bareVehicle()));
    QCOMPARE(form->makeMenu()->selectedTitle(), QStringLiteral("Nicht angegeben"));
    // 20 is the base count for the edit form. Later tests measure against it: a make that is not
    // offered brings it to 21, and so does the extra entry of the create form. Adding a make to
    // the list means changing these numbers together.
    QCOMPARE(form->makeMenu()->entries().size(), 20);
    QCOMPARE(form->fuelMenu()->selectedTitle(), QStringLiteral("Nicht angegeben"));
    QCOMPARE(form->gearboxMenu()->selectedTitle(), QStringLiteral("Nicht angegeben"));
    QCOMPARE(form->workshopMenu()->selectedTitle(), QStringLiteral("Keine Werkstatt"));
    QCOMPARE(form->typePicker()->checkedValue(), QStringLiteral("owned"));
    QCOMPARE(form->typeNote()->text(),
             QStringLiteral("Die Fahrzeugart bestimmt die zugehörigen Verwaltungsbereiche."));
    // Values that are not set must show as empty text, not as 0.
    for (QLineEdit *field : {form->modelField(), form->modelYearField(), form->powerField(),
                             form->monthsField(), form->mileageIntervalField()})
      QCOMPARE(field->text(), QString());
    // The number is shown with the German thousands dot: 123456 becomes 123.456.
    QCOMPARE(form->mileageField()->text(), QStringLiteral("123.456"));
    // The edit form has no leasing card at all, so the pointer is null. In the create form the
    // card exists and is merely hidden.
    QVERIFY(!form->leasingCard());
  }

  void makeListKeepsAMakeItDoesNotOffer_data() {
    QTest::addColumn<QString>("make");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("selected");
    // A stored make missing from the list gets an entry of its own, 20 + 1 = 21, and is selected
    // under its stored spelling.
    QTest::newRow("Dacia") << "Dacia" << 21 << "Dacia";
    // Matching respects case: "audi" is not the listed "Audi", so it counts as an unlisted make
    // and is not silently corrected.
    QTest::newRow("lower-case audi") << "audi" << 21 << "audi";
    QTest::newRow("Audi") << "Audi" << 20 << "Audi";
    // S followed by the combining caron U+030C is canonically equal to the single letter Š. The
    // row expects the listed entry to be found, so a plain comparison of code units would fail
    // here with 21 entries.
    QTest::newRow("Škoda spelled decomposed") << QString::fromUtf8("S\u030Ckoda") << 20 << "Škoda";
    QTest::newRow("empty") << "" << 20 << "Nicht angegeben";
  }

  void makeListKeepsAMakeItDoesNotOffer() {
    QFETCH(QString, make);
    QFETCH(int, entries);
    QFETCH(QString, selected);
    Vehicle v = bareVehicle();
    v.manufacturer = make;
    std::unique_ptr<VehicleForm> form(editForm(v));
    QCOMPARE(form->makeMenu()->entries().size(), entries);
    QCOMPARE(form->makeMenu()->selectedTitle(), selected);
  }

  void pickingAListedMakeDropsTheExtraEntry() {
    Vehicle v = bareVehicle();
    v.manufacturer = QStringLiteral("Dacia");
    std::unique_ptr<VehicleForm> form(editForm(v));
    pick(form->makeMenu(), QStringLiteral("Audi"));
    QCOMPARE(form->state().manufacturer, QStringLiteral("Audi"));
    // The form starts with 21 entries, Dacia included. The pick must both change the state and
    // take the extra entry out again, so the position of an entry found before a pick may not hold
    // after it.
    QCOMPARE(form->makeMenu()->entries().size(), 20);
    QCOMPARE(indexOfTitle(form->makeMenu(), QStringLiteral("Dacia")), -1);
  }

  // Values that no entry stores select nothing and stay as they are.
  void unlistedValuesStayUntouched() {
    Vehicle v = bareVehicle();
    // None of these three values matches an entry or segment of the form. They stand for stored
    // data that the form can't display but must not lose.
    v.fuelType = QStringLiteral("Benzin/Elektro");
    v.vehicleType = QStringLiteral("company");
    v.authorizedWorkshop = QStringLiteral("Autohaus Alt");
    std::unique_ptr<VehicleForm> form(editForm(v));
    // The workshops arrive after the form was built, so the selection has to be worked out again
    // at that point. They are passed with both ids and names in descending order, which would
    // expose sorting by either.
    form->setWorkshops({{2, QStringLiteral("B-Werkstatt")}, {1, QStringLiteral("A-Werkstatt")}});
    // -1 is the menu's way of saying that nothing is selected; the type picker says the same with
    // an empty string. Falling back to the first entry instead would look like a choice the user
    // never made.
    QCOMPARE(form->fuelMenu()->currentIndex(), -1);
    QCOMPARE(form->typePicker()->checkedValue(), QString());
    QCOMPARE(form->workshopMenu()->currentIndex(), -1);
    QCOMPARE(form->typeNote()->text(),
             QStringLiteral("Die Fahrzeugart bestimmt die zugehörigen Verwaltungsbereiche."));
    // The edit form keeps the store's order.
    QCOMPARE(form->workshopMenu()->entries().at(1).title, QStringLiteral("B-Werkstatt"));
    // Index 0 is taken by "Keine Werkstatt", so the two workshops stand at 1 and 2.
    QCOMPARE(form->workshopMenu()->entries().at(2).title, QStringLiteral("A-Werkstatt"));
    // The draft is what a save would send. Untouched fields must pass through with the stored
    // text, though the widgets show no selection for them.
    const VehicleUpdateDraft draft = form->state().updateDraft(v);
    QCOMPARE(draft.fuelType, QStringLiteral("Benzin/Elektro"));
    QCOMPARE(draft.vehicleType, QStringLiteral("company"));
    QCOMPARE(draft.authorizedWorkshop, QStringLiteral("Autohaus Alt"));

    // An explicit pick does replace the unlisted value.
    pick(form->workshopMenu(), QStringLiteral("A-Werkstatt"));
    QCOMPARE(form->state().authorizedWorkshop, QStringLiteral("A-Werkstatt"));
  }

  void leasedTypeChangesTheNote() {
    Vehicle v = bareVehicle();
    v.vehicleType = QStringLiteral("leased");
    std::unique_ptr<VehicleForm> form(editForm(v));
    QCOMPARE(form->typePicker()->checkedValue(), QStringLiteral("leased"));
    QCOMPARE(form->typeNote()->text(),
             QStringLiteral("Leasingdetails werden in der Fahrzeugakte verwaltet."));
    // Segments are looked up by the stored value, not by their label. click() takes the same route
    // as a user's click, so state and note must both follow from it.
    form->typePicker()->segment(QStringLiteral("owned"))->click();
    QCOMPARE(form->state().vehicleType, QStringLiteral("owned"));
    QCOMPARE(form->typeNote()->text(),
             QStringLiteral("Die Fahrzeugart bestimmt die zugehörigen Verwaltungsbereiche."));
    // One kind of three: radio buttons with their checked state, in a named group.
    for (const QString &kind :
         {QStringLiteral("owned"), QStringLiteral("leased"), QStringLiteral("rental")}) {
      // The accessibility framework owns the interface it returns, so it is not deleted here.
      QAccessibleInterface *read =
          QAccessible::queryAccessibleInterface(form->typePicker()->segment(kind));
      QCOMPARE(read->role(), QAccessible::RadioButton);
      // After the click on "owned" exactly one of the three may report itself as checked; a
      // "leased" still set from the start would fail here.
      QCOMPARE(read->state().checked, kind == QStringLiteral("owned"));
    }
    QAccessibleInterface *group = QAccessible::queryAccessibleInterface(form->typePicker());
    QCOMPARE(group->role(), QAccessible::Grouping);
    QCOMPARE(group->text(QAccessible::Name), QStringLiteral("Fahrzeugart"));
  }

  void mileageFieldReadsGermanNumbers() {
    std::unique_ptr<VehicleForm> form(editForm(bareVehicle()));
    // Typing goes in key by key and may signal a change at several of them, so the test later asks
    // for at least one signal and not for a fixed count.
    QSignalSpy changed(form.get(), &VehicleForm::stateChanged);
    IntegerField *field = form->mileageField();
    // Selecting the old text first makes the typed characters replace it; otherwise they would be
    // added to "123.456".
    field->selectAll();
    // The dot is read as a thousands separator, giving 12345, not as a decimal point.
    QTest::keyClicks(field, QStringLiteral("12.345"));
    QCOMPARE(form->state().currentMileage, 12345);
    field->selectAll();
    // Text that is no number leaves the last readable value in the state, here still 12345.
    QTest::keyClicks(field, QStringLiteral("zwoelf"));
    QCOMPARE(form->state().currentMileage, 12345);
    field->selectAll();
    // A negative number is readable, so it does reach the state. It is canSave() that rejects it,
    // not the field.
    QTest::keyClicks(field, QStringLiteral("-1"));
    QCOMPARE(form->state().currentMileage, -1);
    QVERIFY(!form->state().canSave());
    QVERIFY(changed.count() > 0);
  }

  void newFormOffersOtherMakesAndALeasingCard() {
    VehicleForm form(VehicleForm::Kind::create, VehicleFormState{});
    form.resize(820, 900);
    form.show();
    // The create form adds "Andere" as its last entry, which makes 21.
    QCOMPARE(form.makeMenu()->entries().size(), 21);
    QCOMPARE(form.makeMenu()->entries().last().title, QStringLiteral("Andere"));
    // isHidden() reports whether the widget itself was hidden. isVisible() would also depend on
    // its parents being shown.
    QVERIFY(form.leasingCard()->isHidden());
    QVERIFY(!form.isOtherMakeRowShown());

    form.typePicker()->segment(QStringLiteral("leased"))->click();
    QVERIFY(!form.leasingCard()->isHidden());
    QCOMPARE(
        form.typeNote()->text(),
        QStringLiteral("Leasingdetails werden nach dem Anlegen in der Fahrzeugakte verwaltet."));
    // The card belongs to "leased" alone, so moving on to "rental" has to hide it again.
    form.typePicker()->segment(QStringLiteral("rental"))->click();
    QVERIFY(form.leasingCard()->isHidden());

    pick(form.makeMenu(), QStringLiteral("Andere"));
    QVERIFY(form.isOtherMakeRowShown());
    // Until something is typed, the entry's own title serves as the manufacturer, so the draft is
    // not left without one.
    QCOMPARE(form.state().createDraft().manufacturer, QStringLiteral("Andere"));
    QTest::keyClicks(form.otherMakeField(), QStringLiteral("Dacia"));
    QCOMPARE(form.state().createDraft().manufacturer, QStringLiteral("Dacia"));
    // The typed make goes into the draft, but the menu stays on "Andere". The edit form treats
    // such a make differently and gives it an entry in the list.
    QCOMPARE(form.makeMenu()->selectedTitle(), QStringLiteral("Andere"));
    form.otherMakeField()->selectAll();
    // Emptying the field must bring back "Andere" rather than store an empty manufacturer.
    QTest::keyClick(form.otherMakeField(), Qt::Key_Backspace);
    QCOMPARE(form.state().manufacturer, QStringLiteral("Andere"));
    // Picking a listed make hides the extra row, and the picked make takes over as manufacturer.
    pick(form.makeMenu(), QStringLiteral("BMW"));
    QVERIFY(!form.isOtherMakeRowShown());
    QCOMPARE(form.state().manufacturer, QStringLiteral("BMW"));
  }

  // On the desktop's accessibility interface a combo box is named by its value; its label
  // reaches a reader through the label relation and as text of its own.
  void menusAreLabelledByTheirRows_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("label");
    QTest::newRow("make") << "make"
                          << "Hersteller";
    QTest::newRow("fuel") << "fuel"
                          << "Kraftstoff";
    QTest::newRow("gearbox") << "gearbox"
                             << "Getriebe";
    QTest::newRow("workshop") << "workshop"
                              << "Werkstatt";
  }

  void menusAreLabelledByTheirRows() {
    QFETCH(QString, menu);
    QFETCH(QString, label);
    std::unique_ptr<VehicleForm> form(editForm(bareVehicle()));
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // The data rows name the menus by string because the widgets exist only once the form is
    // built.
    const QMap<QString, ChoiceMenu *> menus{{QStringLiteral("make"), form->makeMenu()},
                                            {QStringLiteral("fuel"), form->fuelMenu()},
                                            {QStringLiteral("gearbox"), form->gearboxMenu()},
                                            {QStringLiteral("workshop"), form->workshopMenu()}};
    QAccessibleInterface *combo = QAccessible::queryAccessibleInterface(menus.value(menu));
    QVERIFY(combo);
    QStringList labels;
    for (const auto &[other, relation] : combo->relations(QAccessible::Label))
      labels << other->text(QAccessible::Name);
    // Comparing whole lists means exactly one label: a missing one, a wrong one or a second one
    // fails.
    QCOMPARE(labels, QStringList{label});
    QVERIFY(accessibleTextsContain(form.get(), label));
  }

  // Tab walks the new-vehicle form as it reads: each card top to bottom, the left column of the
  // technical data before the right one, the other make right below the make menu.
  void tabFollowsTheReadingOrder() {
    VehicleForm form(VehicleForm::Kind::create, VehicleFormState{});
    form.resize(820, 1100);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Tab skips hidden widgets, so the row for the other make has to be shown before the order is
    // read.
    pick(form.makeMenu(), QStringLiteral("Andere"));
    QVERIFY(form.isOtherMakeRowShown());
    const QStringList fields{QStringLiteral("Fahrzeugname"),
                             QStringLiteral("Kennzeichen"),
                             QStringLiteral("Kilometerstand"),
                             QStringLiteral("Hersteller"),
                             QStringLiteral("Anderer Hersteller"),
                             QStringLiteral("Modell"),
                             QStringLiteral("Baujahr"),
                             QStringLiteral("Kraftstoff"),
                             QStringLiteral("Getriebe"),
                             QStringLiteral("Leistung"),
                             QStringLiteral("Werkstatt"),
                             QStringLiteral("Zeitintervall"),
                             QStringLiteral("Kilometerintervall")};
    QStringList reached;
    // Other stops of the Tab chain, such as the type segments, are filtered out. The test thus
    // fixes the order of the listed fields among themselves, while a field missing or reached
    // twice still fails.
    for (const QString &name : tabOrderNames(&form))
      if (fields.contains(name)) reached << name;
    QCOMPARE(reached, fields);
  }

  void preparedPhotoSizes_data() {
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("prepared");
    // The longer side is brought down to 1600 and the other follows in proportion: 4000 x 3000
    // times 0.4 gives 1600 x 1200.
    QTest::newRow("large landscape") << QSize(4000, 3000) << QSize(1600, 1200);
    // Smaller pictures are not enlarged.
    QTest::newRow("already small") << QSize(1200, 800) << QSize(1200, 800);
    // 2 pixels times 0.32 is 0.64; the result must stay at least 1, since an image of height 0
    // would be null.
    QTest::newRow("long and thin") << QSize(5000, 2) << QSize(1600, 1);
    QTest::newRow("portrait") << QSize(1000, 3200) << QSize(500, 1600);
  }

  void preparedPhotoSizes() {
    QFETCH(QSize, source);
    QFETCH(QSize, prepared);
    // JPEG has no alpha channel, so a fully transparent source shows what colour the preparation
    // puts behind the photo.
    QImage image(source, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const auto result = prepareVehicleImage(image);
    QVERIFY(result);
    QCOMPARE(result->image.size(), prepared);
    // FF D8 are the bytes each JPEG starts with. Decoding the bytes again then checks that the
    // upload has the same size as the image held in memory.
    QVERIFY(result->jpeg.startsWith("\xFF\xD8"));
    QCOMPARE(QImage::fromData(result->jpeg).size(), prepared);
    // A transparent photo comes out white, not black.
    QVERIFY(qGray(result->image.pixel(0, 0)) > 240);
    // A null image yields no result instead of an empty JPEG.
    QVERIFY(!prepareVehicleImage(QImage()));
  }

  // A picked file as the sheet takes it: prepared, or refused with the sheet's message and, when
  // the reader gave no picture, the reader's reason for the message's tooltip. A picture too
  // large and a reader that ends on it are refused as a file that is no picture is.
  void pickedFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // empty: prepared
    QTest::addColumn<QString>("reason");
    const QString noPicture =
        QStringLiteral("Die ausgewählte Datei konnte nicht als Bild geöffnet werden.");
    // Takes the reason from the same function that words it for the application, so a rewording
    // there does not break these rows.
    const auto text = [](platform::PictureFailure failure) {
      return platform::pictureFailureText(failure);
    };
    QTest::newRow("png") << "png"
                         << ""
                         << "";
    QTest::newRow("text file") << "text" << noPicture << text(platform::PictureFailure::unreadable);
    QTest::newRow("too large a picture")
        << "too large" << noPicture << text(platform::PictureFailure::tooLarge);
    QTest::newRow("the reader ends")
        << "reader ends" << noPicture << text(platform::PictureFailure::readerEnded);
    QTest::newRow("missing file") << "missing"
                                  << "Das Fahrzeugbild konnte nicht gelesen werden."
                                  << "";
    // Exactly the limit is allowed (and then fails as no image); one byte more is refused by
    // its size before anything is read.
    QTest::newRow("exactly 30 MB")
        << "limit" << noPicture << text(platform::PictureFailure::unreadable);
    QTest::newRow("one byte more") << "over"
                                   << "Die ausgewählte Bilddatei darf höchstens 30 MB groß sein."
                                   << "";
  }

  void pickedFiles() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // The "missing" kind matches none of the branches below and keeps this path, at which no file
    // was written.
    QString path = dir.filePath(QStringLiteral("fehlt.jpg"));
    // Declared outside the branch so that, once emplaced, it still lives while the file is loaded
    // further down, and is gone again before the next row.
    std::optional<telmokar::test::AbortingPictureReader> ending;
    // Both kinds use the same valid PNG, so the different outcome can't come from the file.
    if (kind == QLatin1String("png") || kind == QLatin1String("reader ends")) {
      QImage image(300, 200, QImage::Format_RGB32);
      image.fill(Qt::blue);
      QByteArray png;
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      image.save(&buffer, "PNG");
      path = writeFile(dir, QStringLiteral("bild.png"), png);
      if (kind == QLatin1String("reader ends")) ending.emplace();
    } else if (kind == QLatin1String("text")) {
      // The name ends in .jpg though the content is text: the extension alone must not make it a
      // picture.
      path = writeFile(dir, QStringLiteral("notiz.jpg"), "kein Bild");
    } else if (kind == QLatin1String("too large")) {
      path = writeFile(dir, QStringLiteral("riesig.jpg"),
                       telmokar::test::progressiveJpegDeclaring(8193, 60000));
    } else if (kind == QLatin1String("limit") || kind == QLatin1String("over")) {
      path = dir.filePath(QStringLiteral("gross.jpg"));
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      // resize() gives the file its length without the test having to build 30 MB in memory. For
      // "over" it is one byte longer, which changes the expected message from "no picture" to "too
      // big a file".
      QVERIFY(file.resize(kVehiclePhotoFileLimit + (kind == QLatin1String("over") ? 1 : 0)));
    }
    QObject owner;
    // waitFor runs an event loop until the coroutine has finished, so the test can go on as if the
    // call were synchronous. owner is declared before it and outlives the wait.
    const std::optional<VehiclePhotoFileResult> loaded =
        QCoro::waitFor(loadVehiclePhotoFile(path, &owner));
    QVERIFY(loaded);
    const VehiclePhotoFileResult &result = *loaded;
    if (message.isEmpty()) {
      // The result holds either a prepared image or a refusal; get_if returns null for the one it
      // does not hold, so the check for null also tells which way the load went.
      const auto *prepared = std::get_if<PreparedVehicleImage>(&result);
      QVERIFY(prepared);
      // 300 x 200 lies below the 1600 limit, so preparing leaves the size alone.
      QCOMPARE(prepared->image.size(), QSize(300, 200));
    } else {
      const auto *refused = std::get_if<VehiclePhotoRefusal>(&result);
      QVERIFY(refused);
      QCOMPARE(refused->message, message);
      QCOMPARE(refused->reason, reason);
    }
  }

  // A photo from a phone comes as HEIC: the picker turns it into the JPEG it uploads.
  void heicPhotoBecomesTheUploadedJpeg() {
    const QByteArray heic = telmokar::test::heicPhoto(128, 96);
    // Tells a fixture that could not be encoded apart from a loader that could not read it.
    QVERIFY2(!heic.isEmpty(), "libheif could not encode the fixture");
    QTemporaryDir dir;
    QObject owner;
    const std::optional<VehiclePhotoFileResult> result = QCoro::waitFor(
        loadVehiclePhotoFile(writeFile(dir, QStringLiteral("IMG_0002.heic"), heic), &owner));
    QVERIFY(result);
    const auto *prepared = std::get_if<PreparedVehicleImage>(&*result);
    QVERIFY(prepared);
    QVERIFY(prepared->jpeg.startsWith("\xff\xd8\xff"));
    QImage uploaded;
    // Naming the format rules out that another image reader accepts the bytes.
    QVERIFY(uploaded.loadFromData(prepared->jpeg, "JPEG"));
    QCOMPARE(uploaded.size(), QSize(128, 96));
    // The two samples lie at half height near the left and right edges of the 128 pixels. Red left
    // and blue right would not survive a mirrored picture or swapped colour channels; the helpers
    // test for a tint because lossy coding shifts exact values.
    QVERIFY(telmokar::test::isReddish(uploaded.pixelColor(20, 48)));
    QVERIFY(telmokar::test::isBluish(uploaded.pixelColor(108, 48)));
  }
};

// Creates the application object that widgets need and then runs the slots. The moc file is
// included after the class because a Q_OBJECT class declared in a .cpp needs its generated code in
// the same unit.
QTEST_MAIN(VehicleFormTest)
#include "tst_vehicleform.moc"
