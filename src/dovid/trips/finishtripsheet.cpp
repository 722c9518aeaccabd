/*
 * Builds the dialog that ends a trip, collects its entries and hands them as a draft to the
 * callback given at construction. Widget signals write into m_entries, and refresh() then derives
 * what the sheet shows from m_entries, m_errorMessage and m_saving. The rules on the entries come
 * from the finishtrip functions. completeTrip() locks the sheet against a second submission and
 * calls the callback; the outcome has to come back through finishAnswered(), which closes the
 * sheet or shows the error and allows another try.
 */
#include "dovid/trips/finishtripsheet.h"

#include "designkit/apptheme.h"
#include "designkit/borderrule.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/cards.h"
#include "designkit/designtext.h"
#include "designkit/fieldmessage.h"
#include "designkit/modaldialogs.h"
#include "designkit/painting.h"
#include "designkit/symbols.h"
#include "designkit/textfields.h"
#include "dovid/common/texthelpers.h"
#include "dovid/trips/triptexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A symbol on a light tile of its colour.
class Tile : public QWidget {
public:
  // The size is the edge of a fixed square, and the symbol scales with it: a tile of 40 draws its
  // symbol at 18, one of 34 at 15.3.
  Tile(QString symbol, ThemeColor color, int size)
      : m_symbol(std::move(symbol)), m_color(std::move(color)) {
    setFixedSize(size, size);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The background uses the symbol's own colour at 14 % opacity, read from the theme colour at
    // each paint.
    painter.fillPath(DesignPaint::roundedRect(QRectF(rect()), 8),
                     DesignPaint::withOpacity(m_color.color(), 0.14));
    DesignPaint::drawSymbol(painter, QRectF(rect()), m_symbol, m_color,
                            DesignPaint::symbolSize(height() * 0.45));
  }

private:
  QString m_symbol;
  ThemeColor m_color;
};

// The damage card: card background, light red outline.
class DamageSurface : public QWidget {
protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(rect());
    painter.fillPath(DesignPaint::roundedRect(frame, 12),
                     AppTheme::Colors::cardBackground().color());
    // Drawn after the fill, so that the fill does not cover the outline.
    DesignPaint::strokeInside(painter, frame, 12,
                              DesignPaint::withOpacity(AppTheme::Colors::red().color(), 0.3), 1);
  }
};

// The faint red backdrop of the error message. It paints only the background; the icon and text
// are child widgets laid out on top.
class Banner : public QWidget {
protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(DesignPaint::roundedRect(QRectF(rect()), 8),
                     DesignPaint::withOpacity(AppTheme::Colors::red().color(), 0.08));
  }
};

// Builds a symbol with a small label above its value. The box is returned without a parent, so the
// caller has to put it into a layout, which then hands ownership to the surrounding widget.
QWidget *fact(const QString &symbol, const QString &label, const QString &value) {
  auto *box = new QWidget;
  auto *row = rowLayout(box, 8);
  auto *glyph = new QLabel;
  glyph->setPixmap(Symbols::pixmap(symbol, AppTheme::Colors::textSecondary().color(), 14, 2.0));
  row->addWidget(glyph, 0, Qt::AlignTop);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(
      new DesignText(label, AppTheme::systemFont(11), AppTheme::Colors::textSecondary()));
  texts->addWidget(new DesignText(value, AppTheme::systemFont(13, QFont::Medium),
                                  AppTheme::Colors::textPrimary()));
  row->addLayout(texts, 1);
  return box;
}

// Puts a caption above the given widget and takes that widget into the returned box. As with
// fact(), the box has no parent until the caller adds it to a layout.
QWidget *stacked(const QString &label, QWidget *value) {
  auto *box = new QWidget;
  auto *column = columnLayout(box, 4);
  auto *caption =
      new DesignText(label, AppTheme::systemFont(11), AppTheme::Colors::textSecondary());
  caption->setKeepsIdealWidth(true); // a caption is never cut short
  column->addWidget(caption);
  column->addWidget(value);
  return box;
}

// Every type other than "technical" gets the exterior wording. The result serves both as the
// visible label and as the accessible name of the description field, so the two stay the same.
QString kindLabel(const QString &type) {
  return type == u"technical" ? QStringLiteral("Beschreibung des technischen Schadens")
                              : QStringLiteral("Beschreibung des Außenschadens");
}

} // namespace

// Builds the whole widget tree first, then connects the entry fields and finally calls refresh().
// That order matters because refresh() touches widgets from the mileage card down to the footer,
// so all of them must exist before a signal can reach it.
FinishTripSheet::FinishTripSheet(const Trip &trip, FinishAction onFinish, QWidget *parent)
    : QDialog(parent), m_trip(trip), m_onFinish(std::move(onFinish)) {
  setWindowTitle(QStringLiteral("Fahrt beenden"));
  setWindowModality(Qt::WindowModal);
  // Closing the sheet, by finishing or by cancelling, also deletes it. A pointer kept beyond that
  // point has to be one that notices the deletion, as the QPointer in chooseDamagePhoto() does.
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(650, 650);
  resize(700, 720);
  // The field opens with the start mileage, which the rules accept as an end mileage. A start of
  // 48350 gives "48350", a distance of 0 km and a finish button that is not blocked.
  m_entries.endMileageText = QString::number(trip.startMileage);
  // The file panel sits behind a function member, so chooseDamagePhoto() depends only on getting a
  // path or nothing. The filter lists both letter cases because name matching can be
  // case-sensitive.
  m_chooser = [](QWidget *parent) {
    return chooseFileToOpen(parent,
                            {QStringLiteral("Schadenfoto auswählen"),
                             QStringLiteral("Bilder (*.jpg *.jpeg *.png *.JPG *.JPEG *.PNG)"),
                             QStringLiteral("Auswählen")});
  };

  // Header, scroll area and footer share this column. Only the scroll area is added with a
  // stretch, so the title and the buttons stay in view while the cards scroll.
  auto *column = columnLayout(this, 0);

  // Header.
  auto *header = new QWidget;
  auto *headerRow = rowLayout(header, 14, {20, 20, 20, 20});
  headerRow->addWidget(new Tile(QStringLiteral("flag.checkered"), AppTheme::Colors::green(), 40));
  auto *titles = new QVBoxLayout;
  titles->setSpacing(3);
  titles->addWidget(new DesignText(QStringLiteral("Fahrt beenden"),
                                   AppTheme::textStyle(TextStyle::title2, QFont::Bold),
                                   AppTheme::Colors::textPrimary()));
  titles->addWidget(new DesignText(trip.vehicleName + QStringLiteral(" · ") + trip.licensePlate,
                                   AppTheme::textStyle(TextStyle::body),
                                   AppTheme::Colors::textSecondary()));
  headerRow->addLayout(titles, 1);
  column->addWidget(header);
  column->addWidget(borderRule());

  auto *body = new QWidget;
  auto *cards = columnLayout(body, 16, {20, 20, 20, 20});

  // "Fahrt".
  auto *tripContent = new QWidget;
  auto *tripColumn = columnLayout(tripContent, 12);
  auto *factsRow = new QHBoxLayout;
  factsRow->addWidget(
      fact(QStringLiteral("car.fill"), QStringLiteral("Fahrzeug"), trip.vehicleName), 1);
  factsRow->addWidget(fact(QStringLiteral("rectangle.and.pencil.and.ellipsis"),
                           QStringLiteral("Kennzeichen"), trip.licensePlate),
                      1);
  factsRow->addWidget(
      fact(QStringLiteral("person.fill"), QStringLiteral("Fahrer"), trip.driverName), 1);
  tripColumn->addLayout(factsRow);
  auto *routeRow = new QHBoxLayout;
  routeRow->setSpacing(8);
  auto *routeSymbol = new QLabel;
  routeSymbol->setPixmap(
      Symbols::pixmap(QStringLiteral("point.topleft.down.to.point.bottomright.curvepath"),
                      AppTheme::Colors::green().color(), 14, 2.0));
  routeRow->addWidget(routeSymbol);
  // Each end of the route falls back on its own, so a trip without a destination still shows where
  // it started, followed by "Ziel unbekannt".
  auto *route = new DesignText(
      trimmedNonEmpty(trip.startLocation).value_or(QStringLiteral("Start unbekannt")) +
          QStringLiteral(" → ") +
          trimmedNonEmpty(trip.destination).value_or(QStringLiteral("Ziel unbekannt")),
      AppTheme::systemFont(13, QFont::Medium), AppTheme::Colors::textPrimary());
  route->setLineLimit(0);
  routeRow->addWidget(route, 1);
  tripColumn->addLayout(routeRow);
  cards->addWidget(
      new TelmokarEditorCard(QStringLiteral("Fahrt"), QStringLiteral("car.fill"), tripContent));

  // "Kilometer".
  auto *kmContent = new QWidget;
  auto *kmRow = rowLayout(kmContent, 14);
  kmRow->addWidget(stacked(
      QStringLiteral("Startkilometer"),
      new DesignText(triptexts::groupedNumber(trip.startMileage) + QStringLiteral(" km"),
                     AppTheme::systemFont(15, QFont::Medium), AppTheme::Colors::textPrimary())));
  auto *arrow = new QLabel;
  arrow->setPixmap(Symbols::pixmap(QStringLiteral("arrow.right"),
                                   AppTheme::Colors::textSecondary().color(), 14, 2.0));
  kmRow->addWidget(arrow);
  // The field and its unit share one row inside a column of their own, which leaves room for the
  // message directly beneath them.
  auto *fieldBox = new QWidget;
  auto *fieldRow = rowLayout(fieldBox, 6);
  // Filled from m_entries before textChanged is connected, so the field and the entries agree from
  // the start.
  m_endMileage = new QLineEdit(m_entries.endMileageText);
  applyTelmokarTextFieldStyle(m_endMileage);
  m_endMileage->setPlaceholderText(QStringLiteral("Endkilometer"));
  m_endMileage->setAlignment(Qt::AlignRight);
  m_endMileage->setFixedWidth(150);
  m_endMileage->setAccessibleName(QStringLiteral("Endkilometer"));
  fieldRow->addWidget(m_endMileage);
  fieldRow->addWidget(new DesignText(QStringLiteral("km"), AppTheme::systemFont(13),
                                     AppTheme::Colors::textSecondary()));
  m_endMileageMessage = new FieldMessage(m_endMileage);
  // Limits how far a long message can widen this column at the expense of the distance beside it.
  m_endMileageMessage->setMaximumTextWidth(260);
  auto *fieldColumn = new QWidget;
  auto *fieldColumnLayout = columnLayout(fieldColumn, 4);
  fieldColumnLayout->addWidget(fieldBox);
  fieldColumnLayout->addWidget(m_endMileageMessage);
  kmRow->addWidget(stacked(QStringLiteral("Endkilometer"), fieldColumn));
  kmRow->addStretch(1);
  // Left empty here; the refresh() at the end of the constructor sets the first text.
  m_distance =
      new DesignText(QString(), AppTheme::systemFont(15, QFont::Bold), AppTheme::Colors::blue());
  m_distance->setKeepsIdealWidth(true);
  kmRow->addWidget(stacked(QStringLiteral("Gefahren"), m_distance));
  cards->addWidget(new TelmokarEditorCard(
      QStringLiteral("Kilometer"), QStringLiteral("gauge.with.dots.needle.67percent"), kmContent));

  // "Abschlusskontrolle".
  auto *checks = new QWidget;
  auto *checksColumn = columnLayout(checks, 10);
  m_fueled = new QCheckBox(QStringLiteral("Fahrzeug wurde betankt"));
  m_fueled->setAccessibleName(QStringLiteral("Fahrzeug wurde betankt"));
  checksColumn->addWidget(m_fueled);
  checksColumn->addWidget(borderRule());
  m_damage = new QCheckBox(QStringLiteral("Schaden oder Mangel festgestellt"));
  m_damage->setAccessibleName(QStringLiteral("Schaden oder Mangel festgestellt"));
  checksColumn->addWidget(m_damage);
  cards->addWidget(new TelmokarEditorCard(QStringLiteral("Abschlusskontrolle"),
                                          QStringLiteral("checklist"), checks));

  // Damage report.
  m_damageCard = new DamageSurface;
  auto *damageColumn = columnLayout(m_damageCard, 12, {16, 14, 16, 16});
  auto *damageHead = new QHBoxLayout;
  auto *warning = new QLabel;
  warning->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.triangle.fill"),
                                     AppTheme::Colors::red().color(), 14, 2.0));
  damageHead->addWidget(warning);
  damageHead->addWidget(new DesignText(QStringLiteral("Schadenmeldung"),
                                       AppTheme::systemFont(14, QFont::DemiBold),
                                       AppTheme::Colors::textPrimary()),
                        1);
  damageColumn->addLayout(damageHead);
  damageColumn->addWidget(borderRule());
  auto *typeRow = new QHBoxLayout;
  typeRow->addWidget(new DesignText(QStringLiteral("Art des Schadens"), AppTheme::systemFont(13),
                                    AppTheme::Colors::textPrimary()));
  typeRow->addStretch(1);
  m_type = new QComboBox;
  // The item data are the strings that finishBlockedReason() and refresh() compare with, so they
  // must match exactly. "exterior" has to stay first: the combo box selects its first item by
  // itself, before its signal is connected, and that must agree with the default damageType in
  // Entries.
  m_type->addItem(QStringLiteral("Außenschaden"), QStringLiteral("exterior"));
  m_type->addItem(QStringLiteral("Technischer Schaden"), QStringLiteral("technical"));
  m_type->setAccessibleName(QStringLiteral("Art des Schadens"));
  typeRow->addWidget(m_type);
  damageColumn->addLayout(typeRow);
  m_descriptionLabel = new DesignText(kindLabel(m_entries.damageType), AppTheme::systemFont(11),
                                      AppTheme::Colors::textSecondary());
  damageColumn->addWidget(m_descriptionLabel);
  m_description = new QPlainTextEdit;
  telmokarTextEditorStyle(m_description);
  const int line = m_description->fontMetrics().lineSpacing();
  // The editor grows between three and six lines, with 16 added for the space around the text. A
  // line spacing of 17 gives a height from 67 to 118.
  m_description->setMinimumHeight(line * 3 + 16);
  m_description->setMaximumHeight(line * 6 + 16);
  m_description->setAccessibleName(kindLabel(m_entries.damageType));
  damageColumn->addWidget(m_description);
  // Kept as a member because refresh() hides it together with the photo row; otherwise a lone rule
  // would remain under the description of a technical damage.
  m_photoDivider = borderRule();
  damageColumn->addWidget(m_photoDivider);
  m_photoRow = new QWidget;
  auto *photoRow = rowLayout(m_photoRow, 12);
  photoRow->addWidget(new Tile(QStringLiteral("camera.fill"), AppTheme::Colors::blue(), 34));
  auto *photoTexts = new QVBoxLayout;
  photoTexts->setSpacing(2);
  photoTexts->addWidget(new DesignText(QStringLiteral("Schadenfoto"),
                                       AppTheme::systemFont(13, QFont::Medium),
                                       AppTheme::Colors::textPrimary()));
  m_photoText =
      new DesignText(QString(), AppTheme::systemFont(12), AppTheme::Colors::textSecondary());
  photoTexts->addWidget(m_photoText);
  photoRow->addLayout(photoTexts, 1);
  m_photoButton = new QPushButton;
  connect(m_photoButton, &QPushButton::clicked, this, &FinishTripSheet::chooseDamagePhoto);
  photoRow->addWidget(m_photoButton);
  damageColumn->addWidget(m_photoRow);
  cards->addWidget(m_damageCard);

  // Error banner.
  m_errorBanner = new Banner;
  auto *bannerRow = rowLayout(m_errorBanner, 8, {12, 10, 12, 10});
  auto *bannerIcon = new QLabel;
  bannerIcon->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.triangle.fill"),
                                        AppTheme::Colors::red().color(), 13, 2.0));
  bannerRow->addWidget(bannerIcon, 0, Qt::AlignTop);
  m_errorText = new DesignText(QString(), AppTheme::systemFont(13), AppTheme::Colors::red());
  m_errorText->setLineLimit(0);
  bannerRow->addWidget(m_errorText, 1);
  cards->addWidget(m_errorBanner);
  // Takes up spare height at the bottom, so the cards are not pulled apart when the sheet is
  // taller than its content.
  cards->addStretch(1);

  auto *scroll = new QScrollArea;
  scroll->setAccessibleName(QStringLiteral("Formular"));
  // Lets the body follow the width and height of the viewport instead of keeping its own size.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(body);
  column->addWidget(scroll, 1);
  column->addWidget(borderRule());

  // Footer.
  auto *footer = new QWidget;
  auto *footerRow = new QHBoxLayout(footer);
  footerRow->setContentsMargins(20, 12, 20, 12);
  m_cancel = new QPushButton(QStringLiteral("Abbrechen"));
  m_cancel->setAccessibleName(QStringLiteral("Abbrechen"));
  // Buttons in a dialog are auto-default unless told otherwise, and a focused one would then take
  // over Enter. This keeps "Fahrt abschließen" as the default while the focus is on "Abbrechen".
  m_cancel->setAutoDefault(false);
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject); // Escape rejects as well
  footerRow->addWidget(m_cancel);
  footerRow->addStretch(1);
  m_spinner = new ActivitySpinner(14);
  m_spinner->hide();
  footerRow->addWidget(m_spinner);
  m_finish = new QPushButton(QStringLiteral("Fahrt abschließen"));
  m_finish->setAccessibleName(QStringLiteral("Fahrt abschließen"));
  m_finish->setIcon(Symbols::icon(QStringLiteral("checkmark.circle.fill"), Qt::white, 14));
  // Enter in the mileage field triggers this button. While refresh() has it disabled, Enter does
  // nothing here.
  m_finish->setDefault(true);
  connect(m_finish, &QPushButton::clicked, this, &FinishTripSheet::completeTrip);
  footerRow->addWidget(m_finish);
  column->addWidget(footer);

  connect(m_endMileage, &QLineEdit::textChanged, this, [this](const QString &text) {
    m_entries.endMileageText = text;
    refresh();
  });
  // No refresh() here, since neither a rule nor another widget depends on the fuel entry.
  connect(m_fueled, &QCheckBox::toggled, this, [this](bool on) { m_entries.fueled = on; });
  connect(m_damage, &QCheckBox::toggled, this, [this](bool on) {
    m_entries.damageReported = on;
    refresh();
  });
  // Takes the item's data, not its German text. The description and a chosen photo stay in
  // m_entries, so switching the type back and forth loses nothing.
  connect(m_type, &QComboBox::currentIndexChanged, this, [this] {
    m_entries.damageType = m_type->currentData().toString();
    refresh();
  });
  connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
    m_entries.damageDescription = m_description->toPlainText();
    refresh();
  });
  // Sets the texts left empty above and hides the damage card, the banner and the spinner
  // according to the initial state.
  refresh();
}

// A start of 48350 and an entry of "48.412" give 62 km. An unreadable entry or one below the start
// shows 0 km, while the message beside the field tells why.
QString FinishTripSheet::distanceText() const {
  return triptexts::groupedNumber(finishtrip::drivenDistance(m_trip, m_entries)) +
         QStringLiteral(" km");
}

// Shows the file name without its folder. Until a photo is chosen, the line carries the same
// sentence with which finishBlockedReason() blocks the button.
QString FinishTripSheet::photoText() const {
  return m_entries.damagePhotoPath
             ? QFileInfo(*m_entries.damagePhotoPath).fileName()
             : QStringLiteral("Für einen Außenschaden ist ein Foto erforderlich.");
}

// Has to run after each change to the state that it displays. It can be called repeatedly, and it
// sets no text, check mark or selection of an input field, so it does not set off the signals that
// call it.
void FinishTripSheet::refresh() {
  m_distance->setText(distanceText());
  // The empty style sheet removes the red again once the box is unticked.
  m_damage->setStyleSheet(m_entries.damageReported
                              ? QStringLiteral("QCheckBox { color: %1; }")
                                    .arg(AppTheme::styleSheetColor(AppTheme::Colors::red()))
                              : QString());
  m_damageCard->setVisible(m_entries.damageReported);
  const bool exterior = m_entries.damageType == u"exterior";
  m_descriptionLabel->setText(kindLabel(m_entries.damageType));
  m_description->setAccessibleName(kindLabel(m_entries.damageType));
  // The row lies inside the damage card, so it appears only when damage is reported and the type
  // is exterior as well.
  m_photoRow->setVisible(exterior);
  m_photoDivider->setVisible(exterior);
  m_photoText->setText(photoText());
  m_photoButton->setText(m_entries.damagePhotoPath ? QStringLiteral("Foto ändern")
                                                   : QStringLiteral("Foto auswählen"));
  // Reads the text back from the button, so it must come after setText().
  m_photoButton->setAccessibleName(m_photoButton->text());
  m_errorText->setText(m_errorMessage.value_or(QString()));
  m_errorBanner->setVisible(m_errorMessage.has_value());
  m_spinner->setVisible(m_saving);
  m_endMileageMessage->setMessage(finishtrip::endMileageMessage(m_trip, m_entries));
  // Saving is checked first: the entries are still valid during that time, so the rules alone
  // would leave the button enabled.
  setEnabledOrSayWhy(m_finish, m_saving
                                   ? std::optional(QStringLiteral("Die Fahrt wird abgeschlossen …"))
                                   : finishtrip::finishBlockedReason(m_trip, m_entries));
}

// Asks for a photo and stores its path. The panel may process events while it is open, so the
// sheet can be closed and deleted before the call returns; until self has been checked, no member
// may be touched.
void FinishTripSheet::chooseDamagePhoto() {
  if (!m_chooser) return;
  QPointer<FinishTripSheet> self(this);
  // A local copy, because m_chooser would be destroyed along with the sheet while its own call is
  // still running.
  const PhotoChooser choose = m_chooser;
  const std::optional<QString> path = choose(this);
  // The page may have closed the sheet while the panel was open.
  if (!self || !path) return;
  // Reached only with a chosen file; a cancelled panel leaves an earlier photo in place.
  m_entries.damagePhotoPath = *path;
  refresh();
}

void FinishTripSheet::completeTrip() {
  // Checks again what the button state already expresses, so a further call during saving or with
  // invalid entries sends nothing.
  if (m_saving || !finishtrip::canFinish(m_trip, m_entries)) return;
  // Removes the message of a failed earlier try, so the banner is gone while the new one runs.
  m_errorMessage.reset();
  m_saving = true;
  refresh();
  // Called last, with m_saving already set, so that an answer given during the call itself finds
  // the state it has to reset. Setting the flag afterwards would lock the sheet again after such
  // an answer.
  if (m_onFinish) m_onFinish(finishtrip::makeDraft(m_entries));
}

// Ends the saving state begun by completeTrip(). After a failure the entries are untouched and the
// button becomes available again, so the user can retry without typing anything anew.
void FinishTripSheet::finishAnswered(bool success, const std::optional<QString> &message) {
  m_saving = false;
  if (success) {
    // Closes the sheet and thereby schedules its deletion, so there is nothing left to refresh.
    accept();
    return;
  }
  // A failure without a text of its own still gets a general sentence, so the banner does not stay
  // hidden.
  m_errorMessage = message.value_or(QStringLiteral("Die Fahrt konnte nicht abgeschlossen werden."));
  refresh();
}
