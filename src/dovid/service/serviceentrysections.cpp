/*
 * Builds the widget tree of the service entry dialog and connects its controls to `m_form`, which
 * holds the entry's state. Each builder creates its widgets, keeps pointers to those that are
 * needed later, and returns a container for the caller to place. Data runs from a control's signal
 * into a form member; where the change bears on a check or on what is shown, `refresh()` follows.
 * The sync and rebuild methods carry values back from the form to the widgets. The builders never
 * call `refresh()` directly, only from handlers, so no refresh starts here while parts of the
 * sheet do not exist yet.
 */
#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/cards.h"
#include "designkit/compactdatefield.h"
#include "designkit/designtext.h"
#include "designkit/fieldmessage.h"
#include "designkit/painting.h"
#include "designkit/symbols.h"
#include "designkit/textfields.h"
#include "dovid/service/serviceentryview.h"
#include "dovid/service/servicewidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

// The service sheet's parts, built once: header, form cards, detail cards and action bar.

using namespace servicewidgets;

namespace {

// The symbol on a tinted rounded square, as the sheet's header shows it.
class IconTile : public QWidget {
public:
  // Fixes the tile to a square of `size` pixels; the symbol's size is derived from that width when
  // painting, so `size` is the one number to change for a larger tile.
  IconTile(QString symbol, ThemeColor color, int size, double radius, QWidget *parent)
      : QWidget(parent), m_symbol(std::move(symbol)), m_color(std::move(color)), m_radius(radius) {
    setFixedSize(size, size);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Resolved on every paint instead of being stored as a `QColor`, so a repaint uses whatever
    // the theme colour yields at that moment.
    const QColor color = m_color.color();
    painter.fillPath(DesignPaint::roundedRect(QRectF(rect()), m_radius),
                     DesignPaint::withOpacity(color, 0.11));
    // The symbol is drawn at half the tile's width: the header's 48 pixel tile gives 24. Tile and
    // symbol share one colour, and only the background is thinned to 11 percent.
    DesignPaint::drawSymbol(painter, QRectF(rect()), m_symbol, color, width() * 0.5);
  }

private:
  QString m_symbol;
  ThemeColor m_color;
  double m_radius;
};

// Returned as a plain `QLineEdit`, so callers rely only on the standard line edit interface. The
// parent owns the field, and layouts may move it to another parent afterwards.
QLineEdit *textField(const QString &placeholder, QWidget *parent) {
  auto *field = new TelmokarTextField(placeholder, parent);
  return field;
}

// Adding `field` to the row's layout makes the row its parent, so whatever parent the field was
// created with is only provisional. The stretch at the end takes the spare width and keeps the
// unit right beside a field of fixed width.
QWidget *withUnit(QWidget *field, const QString &unit, QWidget *parent) {
  auto *row = new QWidget(parent);
  auto *layout = rowLayout(row, 8);
  layout->addWidget(field);
  layout->addWidget(
      new DesignText(unit, AppTheme::systemFont(12), AppTheme::Colors::textSecondary(), row));
  layout->addStretch();
  return row;
}

// A field's column: the field (with its unit) and its refusal message below.
QWidget *withHint(QWidget *field, FieldMessage *hint, QWidget *parent) {
  auto *box = new QWidget(parent);
  auto *layout = columnLayout(box, 4);
  layout->addWidget(field);
  layout->addWidget(hint);
  // As wide as its column, so that the message can wrap.
  box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  return box;
}

// Filling the empty box makes the first choice current, whatever the form holds. A caller whose
// form value may differ has to select it afterwards, as the brake card does with `selectValue`.
QComboBox *menu(const QStringList &choices, const QString &name, QWidget *parent) {
  auto *box = new QComboBox(parent);
  box->addItems(choices);
  box->setAccessibleName(name);
  return box;
}

} // namespace

// The vehicle's name and plate are read once. That is enough because the form takes its vehicle in
// the constructor and offers no way to change it.
QWidget *ServiceEntryView::buildHeader() {
  auto *header = new QWidget(this);
  auto *row = rowLayout(header, 14, {20, 20, 20, 20});
  row->addWidget(new IconTile(QStringLiteral("wrench.and.screwdriver.fill"),
                              AppTheme::Colors::green(), 48, 13, header));
  auto *texts = column(header, 3);
  texts->layout()->addWidget(new DesignText(QStringLiteral("Service eintragen"),
                                            AppTheme::textStyle(TextStyle::title2, QFont::Bold),
                                            AppTheme::Colors::textPrimary(), texts));
  const Vehicle &v = m_form.vehicle();
  texts->layout()->addWidget(new DesignText(v.name + QStringLiteral(" – ") + v.licensePlate,
                                            AppTheme::textStyle(TextStyle::body),
                                            AppTheme::Colors::textSecondary(), texts));
  row->addWidget(texts);
  row->addStretch();
  return header;
}

// Stacks the cards from top to bottom, with the error banner above them. The detail cards go in as
// one block between invoice and notes, so a change of category alters only that place. The final
// stretch keeps the cards at the top when the sheet is taller than its content.
QWidget *ServiceEntryView::buildForm() {
  auto *form = new QWidget(this);
  auto *layout = columnLayout(form, 14, {18, 18, 18, 18});
  // Starts without text and is kept as a member, so an error can be put into it later without
  // rebuilding the form.
  m_banner = new ErrorBanner({}, form);
  layout->addWidget(m_banner);
  layout->addWidget(new TelmokarEditorCard(QStringLiteral("Durchgeführter Service"),
                                           QStringLiteral("wrench.and.screwdriver.fill"),
                                           buildPerformedService(), form));
  layout->addWidget(new TelmokarEditorCard(QStringLiteral("Zugehörige Serviceplanung erledigen"),
                                           QStringLiteral("calendar.badge.checkmark"),
                                           buildPlanSection(), form));
  layout->addWidget(new TelmokarEditorCard(QStringLiteral("Rechnung und Garantie"),
                                           QStringLiteral("eurosign.circle.fill"),
                                           buildInvoiceAndWarranty(), form));
  layout->addWidget(buildDetailCards());
  layout->addWidget(new TelmokarEditorCard(QStringLiteral("Bemerkungen"),
                                           QStringLiteral("text.bubble.fill"), buildNotes(), form));
  layout->addStretch();
  return form;
}

QWidget *ServiceEntryView::buildPerformedService() {
  auto *content = column(this);

  m_category = new QComboBox(content);
  m_category->setAccessibleName(QStringLiteral("Servicetyp"));
  // The enum value travels as item data, so the handler below can turn it back into a category
  // without depending on the menu's order or on the label text.
  for (const ServiceCategory c : ServiceEntryForm::offeredCategories())
    m_category->addItem(serviceCategory::rawValue(c), int(c));
  m_category->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Connected only after the items are in: adding the first item to an empty box already changes
  // the current index, and the handler would then call `refresh()` before the other widgets exist.
  // This signal also fires when code changes the index, unlike the `activated` signal used for
  // other menus.
  connect(m_category, &QComboBox::currentIndexChanged, this, [this] {
    m_form.serviceCategory = ServiceCategory(m_category->currentData().toInt());
    refresh();
  });

  // The service date: a button while none is set, the date field with a remove button after.
  auto *dateColumn = new QWidget(content);
  // The button and the date row both live in this one layout for the sheet's whole life. Switching
  // between them is a matter of visibility, so no widget is created or destroyed when a date is
  // added or removed.
  auto *dateLayout = new QHBoxLayout(dateColumn);
  dateLayout->setContentsMargins(0, 0, 0, 0);
  m_addDate = new QPushButton(QStringLiteral("Datum eintragen"), dateColumn);
  m_addDate->setIcon(
      Symbols::icon(QStringLiteral("calendar.badge.plus"), AppTheme::Colors::accent().color(), 14));
  m_addDate->setToolTip(
      QStringLiteral("Tatsächliches Datum des durchgeführten Service (Pflichtfeld)"));
  m_addDate->setAccessibleName(QStringLiteral("Servicedatum eintragen"));
  // Today is the starting value, which the user can then move back. The form is written first
  // because `syncServiceDate()` takes no argument and has to find the new date there; `refresh()`
  // comes last so that it sees form and widgets in agreement.
  connect(m_addDate, &QPushButton::clicked, this, [this] {
    m_form.serviceDate = m_today;
    syncServiceDate();
    refresh();
  });
  dateLayout->addWidget(m_addDate);
  m_dateRow = new QWidget(dateColumn);
  auto *dateItems = columnLayout(m_dateRow, 4);
  auto *rowItems = new QHBoxLayout;
  rowItems->setSpacing(8);
  dateItems->addLayout(rowItems);
  m_serviceDate = new CompactDateField({}, m_today, m_dateRow);
  m_serviceDate->setFieldAccessibleName(QStringLiteral("Servicedatum"));
  // Today itself is still allowed; a later day is what the message is for. The form has its own
  // check in `isServiceDateAllowed`, so this limit only gives the answer earlier, at the field.
  m_serviceDate->setMaximumDate(
      m_today, QStringLiteral("Das Servicedatum darf nicht in der Zukunft liegen."));
  // The two signals have different jobs: `entryChanged` only triggers the checks again, while
  // `dateChanged` stores a new date first. A half-typed entry therefore does not write to the form
  // through this connection.
  connect(m_serviceDate, &CompactDateField::entryChanged, this, &ServiceEntryView::refresh);
  connect(m_serviceDate, &CompactDateField::dateChanged, this, [this](QDate date) {
    m_form.serviceDate = date;
    refresh();
  });
  rowItems->addWidget(m_serviceDate);
  auto *remove = new QToolButton(m_dateRow);
  remove->setAutoRaise(true);
  remove->setIcon(Symbols::icon(QStringLiteral("xmark.circle.fill"),
                                AppTheme::Colors::textTertiary().color(), 16));
  remove->setToolTip(QStringLiteral("Datum entfernen"));
  remove->setAccessibleName(QStringLiteral("Datum entfernen"));
  // Clears the form's date, not just the field, so the entry counts as having no service date
  // again. The same order as for adding applies: form, then widgets, then checks.
  connect(remove, &QToolButton::clicked, this, [this] {
    m_form.serviceDate.reset();
    syncServiceDate();
    refresh();
  });
  rowItems->addWidget(remove);
  // The field's message stands under the row, so the remove button stays beside the date.
  dateItems->addWidget(m_serviceDate->takeMessage());
  dateLayout->addWidget(m_dateRow);
  dateLayout->addStretch();

  m_mileage = textField(QStringLiteral("Pflichtfeld"), content);
  m_mileage->setFixedWidth(130);
  m_mileage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_mileage->setAccessibleName(QStringLiteral("Service-km"));
  // Reads the mileage on every keystroke, with three outcomes: blank text clears the value, a
  // whole number is stored, and anything else sets `mileageUnreadable`. The last case leaves the
  // old number in `mileage`: typing "45000" and then "x" keeps 45000 there with the flag set. Code
  // that reads `mileage` must therefore look at the flag first.
  connect(m_mileage, &QLineEdit::textEdited, this, [this](const QString &text) {
    // Cleared before the text is judged, so a refusal from an earlier keystroke does not outlive
    // the text that caused it, including when the field is emptied.
    m_form.mileageUnreadable = false;
    if (text.trimmed().isEmpty()) {
      m_form.mileage.reset();
    } else {
      bool ok = false;
      // Reads by the default locale's rules, so with German settings "45.000" gives 45000 while
      // "45,5" fails. A number too large for 64 bits fails as well. A negative number does read;
      // this step decides only whether the text is a number, not whether it is plausible.
      const qint64 value = QLocale().toLongLong(text.trimmed(), &ok);
      if (ok)
        m_form.mileage = value;
      else
        m_form.mileageUnreadable = true; // refused beside the field, never read in part
    }
    refresh();
  });
  // Runs when the user leaves the field or presses Enter, so digits are not regrouped while
  // typing. With German settings 45000 becomes "45.000", which the handler above can read again.
  // `setText` does not emit `textEdited`, so the stored value is not parsed a second time.
  connect(m_mileage, &QLineEdit::editingFinished, this, [this] {
    // Only a text that reads is shown again in the locale's form; any other stays as typed.
    if (!m_form.mileageUnreadable && m_form.mileage)
      m_mileage->setText(QLocale().toString(*m_form.mileage));
  });
  m_mileageHint = new FieldMessage(m_mileage, content);

  m_workshop = new QComboBox(content);
  m_workshop->setAccessibleName(QStringLiteral("Werkstatt"));
  m_workshop->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // `activated` reports only choices made by the user, so `rebuildWorkshopMenu()` can refill the
  // box without overwriting the form's workshop. The value comes from the item data rather than
  // the label; an item without data yields an empty string.
  connect(m_workshop, &QComboBox::activated, this,
          [this] { m_form.workshop = m_workshop->currentData().toString(); });
  rebuildWorkshopMenu();

  content->layout()->addWidget(twoColumns(captioned(QStringLiteral("Servicetyp"), m_category),
                                          captioned(QStringLiteral("Servicedatum *"), dateColumn),
                                          content));
  content->layout()->addWidget(
      twoColumns(captioned(QStringLiteral("Service-km *"),
                           withHint(withUnit(m_mileage, QStringLiteral("km"), content),
                                    m_mileageHint, content)),
                 captioned(QStringLiteral("Werkstatt"), m_workshop), content));
  // Brings the date widgets in line with the form's initial state. It has to come after the
  // button, the row and the date field have been created.
  syncServiceDate();
  return content;
}

QWidget *ServiceEntryView::buildInvoiceAndWarranty() {
  auto *content = column(this);

  auto *costColumn = column(content, 8);
  // As wide as its column, so that the hint under the field can wrap.
  costColumn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  m_cost = textField(QStringLiteral("0,00"), costColumn);
  m_cost->setFixedWidth(130);
  m_cost->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_cost->setAccessibleName(QStringLiteral("Kosten"));
  // The text is stored exactly as typed, not as a number. The form can then tell an empty cost,
  // which is allowed, from one that does not read, which is refused.
  connect(m_cost, &QLineEdit::textEdited, this, [this](const QString &text) {
    m_form.costText = text;
    refresh();
  });
  costColumn->layout()->addWidget(withUnit(m_cost, QStringLiteral("€"), costColumn));
  m_costHint = new FieldMessage(m_cost, costColumn);
  costColumn->layout()->addWidget(m_costHint);

  m_invoice = textField(QStringLiteral("Optional"), content);
  m_invoice->setAccessibleName(QStringLiteral("Rechnungsnummer"));
  m_invoice->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(m_invoice, &QLineEdit::textEdited, this,
          [this](const QString &text) { m_form.invoiceNumber = text; });

  content->layout()->addWidget(twoColumns(captioned(QStringLiteral("Kosten"), costColumn),
                                          captioned(QStringLiteral("Rechnungsnummer"), m_invoice),
                                          content));

  m_hasWarranty = new QCheckBox(QStringLiteral("Garantie bis hinterlegen"), content);
  // Unticking sets only the flag and leaves `warrantyUntil` alone, so a date chosen before is
  // still there when the box is ticked again. Code that uses the date must check
  // `hasWarrantyUntil` first.
  connect(m_hasWarranty, &QCheckBox::toggled, this, [this](bool on) {
    m_form.hasWarrantyUntil = on;
    refresh();
  });
  content->layout()->addWidget(m_hasWarranty);
  auto *warranty = new CompactDateField({}, m_form.warrantyUntil, content);
  warranty->setFieldAccessibleName(QStringLiteral("Garantie bis"));
  connect(warranty, &CompactDateField::dateChanged, this,
          [this](QDate date) { m_form.warrantyUntil = date; });
  connect(warranty, &CompactDateField::entryChanged, this, &ServiceEntryView::refresh);
  m_warrantyDate = warranty;
  // The captioned column is kept besides the field itself, so caption and field can be shown or
  // hidden as one.
  m_warrantyColumn = captioned(QStringLiteral("Garantie bis"), warranty, content);
  content->layout()->addWidget(m_warrantyColumn);
  return content;
}

QWidget *ServiceEntryView::buildNotes() {
  auto *content = column(this);
  m_notes = new QPlainTextEdit(content);
  telmokarTextEditorStyle(m_notes);
  m_notes->setAccessibleName(QStringLiteral("Bemerkungen"));
  m_notes->setMinimumHeight(76);
  m_notes->setMaximumHeight(90);
  // Tab moves on to the next control instead of inserting a tab character, which keeps the sheet
  // usable from the keyboard.
  m_notes->setTabChangesFocus(true);
  // This signal carries no text, so the whole content is copied on each change. It also fires when
  // code sets the text, which is harmless here because the handler only stores it.
  connect(m_notes, &QPlainTextEdit::textChanged, this,
          [this] { m_form.notes = m_notes->toPlainText(); });
  content->layout()->addWidget(m_notes);
  content->layout()->addWidget(new SymbolLabel(
      QStringLiteral("info.circle"),
      QStringLiteral("Ausgeführte Arbeiten, Ersatzteile oder festgestellte Mängel."),
      AppTheme::systemFont(12), AppTheme::Colors::textSecondary(), content));
  return content;
}

// Creates one more editor for the single work description and registers it in
// `m_workDescriptionFields`. The list holds plain pointers and nothing here removes them, so these
// fields must live as long as the list is used. Starting from the form's text keeps a new field
// equal to those already there.
QLineEdit *ServiceEntryView::workDescriptionField(const QString &placeholder) {
  auto *field = textField(placeholder, this);
  field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  field->setText(m_form.workDescription);
  connect(field, &QLineEdit::textEdited, this, &ServiceEntryView::setWorkDescription);
  m_workDescriptionFields << field;
  return field;
}

QWidget *ServiceEntryView::workDescriptionColumn(const QString &caption,
                                                 const QString &placeholder) {
  auto *field = workDescriptionField(placeholder);
  field->setAccessibleName(caption);
  return captioned(caption, field, this);
}

// Called with the text of whichever field the user is typing in, and copies it to the others.
// `setText` does not emit `textEdited`, so the copies do not call back into this method. Skipping
// fields that already match also protects the one being edited: setting its text would throw the
// cursor to the end in the middle of a word.
void ServiceEntryView::setWorkDescription(const QString &text) {
  m_form.workDescription = text;
  // Every category card edits the one description.
  for (QLineEdit *field : std::as_const(m_workDescriptionFields))
    if (field->text() != text) field->setText(text);
}

// Builds the cards for all eight categories at once and files each under its category in
// `m_detailCards`. Because none is rebuilt on a change of category, what was typed in one card is
// still there on return. A category without an `add` call has no entry in the map, so a new one
// needs its card here.
QWidget *ServiceEntryView::buildDetailCards() {
  auto *cards = column(this, 0);
  auto add = [&](ServiceCategory category, const QString &title, const QString &symbol,
                 QWidget *content) {
    auto *card = new TelmokarEditorCard(title, symbol, content, cards);
    m_detailCards.insert(category, card);
    cards->layout()->addWidget(card);
  };
  {
    auto *content = column(this);
    content->layout()->addWidget(
        workDescriptionColumn(QStringLiteral("Arbeiten"), QStringLiteral("Optional")));
    add(ServiceCategory::inspection, QStringLiteral("Inspektionsdetails"),
        QStringLiteral("checklist"), content);
  }
  add(ServiceCategory::oil, QStringLiteral("Ölwechsel"), QStringLiteral("drop.fill"),
      buildOilDetails());
  add(ServiceCategory::brakes, QStringLiteral("Bremsen"), QStringLiteral("brakesignal"),
      buildBrakeDetails());
  add(ServiceCategory::tires, QStringLiteral("Reifenservice"), QStringLiteral("circle.circle"),
      buildTireDetails());
  add(ServiceCategory::repair, QStringLiteral("Reparatur"),
      QStringLiteral("wrench.adjustable.fill"), buildComponentDetails(QStringLiteral("Baugruppe")));
  add(ServiceCategory::bodywork, QStringLiteral("Karosserie"), QStringLiteral("car.side.fill"),
      buildComponentDetails(QStringLiteral("Bauteil / Bereich")));
  add(ServiceCategory::electrical, QStringLiteral("Elektrik"), QStringLiteral("bolt.fill"),
      buildComponentDetails(QStringLiteral("System / Baugruppe")));
  {
    auto *content = column(this);
    content->layout()->addWidget(workDescriptionColumn(QStringLiteral("Beschreibung"),
                                                       QStringLiteral("Ausgeführte Arbeiten")));
    add(ServiceCategory::other, QStringLiteral("Weitere Arbeiten"),
        QStringLiteral("ellipsis.circle.fill"), content);
  }
  return cards;
}

// The specification, quantity and filter widgets are not kept as members: they start empty or
// unticked, as the form's own values do, and afterwards data flows only from them to the form.
// Only the quantity triggers `refresh()`, because it is the number with a message beside it.
QWidget *ServiceEntryView::buildOilDetails() {
  auto *content = column(this);
  auto *grade = textField(QStringLiteral("z. B. 5W-30"), content);
  grade->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(grade, &QLineEdit::textEdited, this, [this](const QString &t) { m_form.oilGrade = t; });
  auto *quantity = textField(QStringLiteral("0,0"), content);
  quantity->setFixedWidth(120);
  quantity->setAccessibleName(QStringLiteral("Ölmenge"));
  connect(quantity, &QLineEdit::textEdited, this, [this](const QString &t) {
    m_form.oilQuantityText = t;
    refresh();
  });
  m_oilQuantityHint = new FieldMessage(quantity, content);
  content->layout()->addWidget(
      twoColumns(captioned(QStringLiteral("Ölspezifikation"), grade),
                 captioned(QStringLiteral("Ölmenge"),
                           withHint(withUnit(quantity, QStringLiteral("Liter"), content),
                                    m_oilQuantityHint, content)),
                 content));
  auto *filter = new QCheckBox(QStringLiteral("Ölfilter gewechselt"), content);
  connect(filter, &QCheckBox::toggled, this, [this](bool on) { m_form.oilFilterReplaced = on; });
  content->layout()->addWidget(filter);
  content->layout()->addWidget(
      workDescriptionColumn(QStringLiteral("Arbeiten"), QStringLiteral("Optional")));
  return content;
}

QWidget *ServiceEntryView::buildBrakeDetails() {
  auto *content = column(this);
  auto *axle = menu(ServiceEntryForm::axleChoices(), QStringLiteral("Achse"), content);
  axle->setFixedWidth(280);
  // The form stores the menu text itself, so its default "Vorderachse" has to be spelled exactly
  // like an entry of `axleChoices()` to be found here.
  selectValue(axle, m_form.brakeAxle);
  connect(axle, &QComboBox::activated, this,
          [this, axle] { m_form.brakeAxle = axle->currentText(); });
  content->layout()->addWidget(captioned(QStringLiteral("Achse"), axle));
  auto *toggles = column(content, 8);
  // One helper serves all three check boxes by taking a pointer to the form member that each one
  // sets. The inner lambda must capture `member` by value, since the parameter is gone by the time
  // the user clicks. The boxes start unticked, matching the members' `false` defaults.
  auto toggle = [&](const QString &title, bool ServiceEntryForm::*member) {
    auto *box = new QCheckBox(title, toggles);
    connect(box, &QCheckBox::toggled, this, [this, member](bool on) { m_form.*member = on; });
    toggles->layout()->addWidget(box);
  };
  toggle(QStringLiteral("Bremsbeläge erneuert"), &ServiceEntryForm::brakePadsReplaced);
  toggle(QStringLiteral("Bremsscheiben erneuert"), &ServiceEntryForm::brakeDiscsReplaced);
  toggle(QStringLiteral("Bremsflüssigkeit gewechselt"), &ServiceEntryForm::brakeFluidChanged);
  content->layout()->addWidget(toggles);
  content->layout()->addWidget(
      workDescriptionColumn(QStringLiteral("Arbeiten"), QStringLiteral("Optional")));
  return content;
}

QWidget *ServiceEntryView::buildTireDetails() {
  auto *content = column(this);

  m_tireRecord = new QComboBox(content);
  m_tireRecord->setAccessibleName(QStringLiteral("Reifensatz"));
  m_tireRecord->setFixedWidth(280);
  // An invalid `QVariant` marks manual entry, so no id value has to be reserved for it. The tire
  // sets below carry their record id instead.
  m_tireRecord->addItem(QStringLiteral("Manuelle Eingabe"), QVariant());
  for (const VehicleTireRecord &record : ServiceEntryForm::sortedTireRecords(m_form.tireRecords()))
    m_tireRecord->addItem(ServiceEntryForm::tireRecordLabel(record), record.id);
  // A set with id 7 reaches the form as 7, while manual entry arrives as no value. The choice can
  // change several tire members of the form at once, so the widgets are synced from it. The
  // explicit `refresh()` is needed because text set by code does not emit `textEdited`, and the
  // tread depth message might otherwise be out of date.
  connect(m_tireRecord, &QComboBox::activated, this, [this] {
    const QVariant id = m_tireRecord->currentData();
    m_form.selectTireRecord(id.isValid() ? std::optional(id.toLongLong()) : std::nullopt);
    syncTireWidgets();
    refresh();
  });
  content->layout()->addWidget(captioned(QStringLiteral("Reifensatz"), m_tireRecord));

  m_tireAction = menu(ServiceEntryForm::tireActionChoices(), QStringLiteral("Vorgang"), content);
  m_tireAction->setMaximumWidth(280);
  connect(m_tireAction, &QComboBox::activated, this,
          [this] { m_form.tireAction = m_tireAction->currentText(); });
  m_tireSeason = menu(ServiceEntryForm::tireSeasonChoices(), QStringLiteral("Saison"), content);
  m_tireSeason->setMaximumWidth(280);
  connect(m_tireSeason, &QComboBox::activated, this,
          [this] { m_form.tireSeason = m_tireSeason->currentText(); });
  content->layout()->addWidget(twoColumns(captioned(QStringLiteral("Vorgang"), m_tireAction),
                                          captioned(QStringLiteral("Saison"), m_tireSeason),
                                          content));

  m_tireManufacturer = new QComboBox(content);
  m_tireManufacturer->setAccessibleName(QStringLiteral("Hersteller"));
  m_tireManufacturer->setFixedWidth(280);
  for (const TireManufacturer m : allTireManufacturers())
    m_tireManufacturer->addItem(rawValue(m), int(m));
  // The form's setter may also change the typed manufacturer name, so the widgets are synced from
  // the form afterwards rather than adjusted one by one here.
  connect(m_tireManufacturer, &QComboBox::activated, this, [this] {
    m_form.setSelectedTireManufacturer(TireManufacturer(m_tireManufacturer->currentData().toInt()));
    syncTireWidgets();
  });
  content->layout()->addWidget(captioned(QStringLiteral("Hersteller"), m_tireManufacturer));

  m_otherManufacturer = textField(QStringLiteral("Hersteller"), content);
  m_otherManufacturer->setFixedWidth(280);
  m_otherManufacturer->setAccessibleName(QStringLiteral("Anderer Hersteller"));
  connect(m_otherManufacturer, &QLineEdit::textEdited, this,
          [this](const QString &t) { m_form.tireManufacturer = t; });
  // Kept as a whole column so that the caption can be shown or hidden together with the field for
  // a manufacturer typed by hand.
  m_otherManufacturerColumn = captioned(QStringLiteral("Anderer Hersteller"), m_otherManufacturer);
  content->layout()->addWidget(m_otherManufacturerColumn);

  m_tireModel = textField(QStringLiteral("Optional"), content);
  m_tireModel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(m_tireModel, &QLineEdit::textEdited, this,
          [this](const QString &t) { m_form.tireModel = t; });
  m_tireSize = textField(QStringLiteral("z. B. 225/45 R18"), content);
  m_tireSize->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(m_tireSize, &QLineEdit::textEdited, this,
          [this](const QString &t) { m_form.tireSize = t; });
  content->layout()->addWidget(twoColumns(captioned(QStringLiteral("Modell"), m_tireModel),
                                          captioned(QStringLiteral("Reifengröße"), m_tireSize),
                                          content));

  m_treadDepth = textField(QStringLiteral("0,0"), content);
  m_treadDepth->setFixedWidth(120);
  m_treadDepth->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_treadDepth->setAccessibleName(QStringLiteral("Profiltiefe"));
  // Kept as raw text, like the cost, so the form can judge "4,5" as well as text that is not a
  // number and supply the message beside the field.
  connect(m_treadDepth, &QLineEdit::textEdited, this, [this](const QString &t) {
    m_form.treadDepthText = t;
    refresh();
  });
  m_treadDepthHint = new FieldMessage(m_treadDepth, content);
  content->layout()->addWidget(captioned(
      QStringLiteral("Profiltiefe"),
      withHint(withUnit(m_treadDepth, QStringLiteral("mm"), content), m_treadDepthHint, content)));
  content->layout()->addWidget(
      workDescriptionColumn(QStringLiteral("Arbeiten"), QStringLiteral("Optional")));
  // Has to stay last, since it works on the tire widgets created above.
  syncTireWidgets();
  return content;
}

// Called three times, for repair, bodywork and electrical work, with only the caption differing.
// All three fields write to the same `component` value, so text typed under one category is still
// there after switching to another of them.
QWidget *ServiceEntryView::buildComponentDetails(const QString &caption) {
  auto *content = column(this);
  auto *field = textField(QStringLiteral("Optional"), content);
  field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  field->setAccessibleName(caption);
  // Finds the sibling fields by object name when the user types, by which time all cards are in
  // `m_detailCards`. The field being edited is found too, but its text already matches and it is
  // skipped, so its cursor stays put.
  connect(field, &QLineEdit::textEdited, this, [this](const QString &t) {
    m_form.component = t;
    // The three component cards edit one value.
    for (QWidget *card : std::as_const(m_detailCards))
      for (QLineEdit *other : card->findChildren<QLineEdit *>(QStringLiteral("component")))
        if (other->text() != t) other->setText(t);
  });
  // This name is the key for the search above and must match it exactly. It also keeps the work
  // description field in the same card out of that search, which would otherwise be overwritten
  // with the component text.
  field->setObjectName(QStringLiteral("component"));
  content->layout()->addWidget(twoColumns(
      captioned(caption, field),
      workDescriptionColumn(QStringLiteral("Arbeiten"), QStringLiteral("Ausgeführte Arbeiten")),
      content));
  return content;
}

QWidget *ServiceEntryView::buildPlanSection() {
  auto *content = column(this);
  // The cast is unchecked and relies on `column()` installing a `QVBoxLayout`. The layout is
  // stored before the call below because `rebuildPlanSection()` takes no argument, and it stays
  // stored so the section can be filled again when the plans have loaded or failed.
  m_planLayout = static_cast<QVBoxLayout *>(content->layout());
  rebuildPlanSection();
  return content;
}

QWidget *ServiceEntryView::buildActionBar() {
  auto *bar = new QWidget(this);
  auto *row = rowLayout(bar, 10, {20, 14, 20, 14});
  auto *cancel = new QPushButton(QStringLiteral("Abbrechen"), bar);
  // Push buttons in a dialog are auto-default unless told otherwise, so Enter with the focus here
  // would discard the entry.
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  row->addWidget(cancel);
  row->addStretch();
  m_status = new DesignText({}, AppTheme::systemFont(12), AppTheme::Colors::textSecondary(), bar);
  m_status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The stretch factor gives the status text the spare width of the bar, and its right alignment
  // keeps it next to the spinner and the save button.
  row->addWidget(m_status, 1);
  m_spinner = new ActivitySpinner(14, bar);
  row->addWidget(m_spinner);
  m_saveButton = new TelmokarButton(
      QStringLiteral("Service speichern"), QStringLiteral("externaldrive.fill.badge.checkmark"),
      TelmokarButton::Kind::primary, [this] { save(); }, bar);
  // Makes Enter in one of the line edits save the entry.
  m_saveButton->setDefault(true);
  m_saveButton->setAutoDefault(true);
  row->addWidget(m_saveButton);
  return bar;
}
