/*
 * Builds the dialog that edits one driver and runs its name change. The constructor lays out title
 * bar, scrolling form and footer in that order, since later steps use widgets made by earlier
 * ones. Each edit of a name runs refreshSave(), which asks saveBlocker() for a reason and passes
 * it to the button; save() then hands the typed names to the store through runClosingChange(). The
 * PIN, status and archive buttons change nothing themselves and only call the callbacks. Layout
 * events of the form lead through fitFormLater() to fitForm(), which keeps the sheet as high as
 * its content, up to a limit taken from the screen.
 */
#include "designkit/apptheme.h"
#include "designkit/borderrule.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/console.h"
#include "designkit/designtext.h"
#include "designkit/fieldmessage.h"
#include "designkit/palettecolor.h"
#include "designkit/symbols.h"
#include "dovid/drivers/driveravatarview.h"
#include "dovid/drivers/driversheetparts.h"
#include "dovid/drivers/driversheets.h"
#include "dovid/drivers/driversstore.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <utility>

using namespace driversheetparts;

namespace {

// A card of the edit form: state label, button, explanation.
QWidget *actionCardContent(QWidget *label, QPushButton *button, const QString &explanation) {
  // No parents are passed here: adding the row to the content's column layout hands label and
  // button to `content`, which then owns them.
  auto *content = new QWidget;
  auto *column = columnLayout(content, 8, {16, 12, 16, 12});
  auto *row = new QHBoxLayout;
  row->setSpacing(12);
  row->addWidget(label);
  row->addStretch(1);
  row->addSpacing(12);
  row->addWidget(button);
  column->addLayout(row);
  auto *text =
      new DesignText(explanation, AppTheme::systemFont(12), AppTheme::Colors::textSecondary());
  text->setLineLimit(0);
  column->addWidget(text);
  return content;
}

// A caption at its ideal width after a leading mark; the caption is the label's accessible name.
QWidget *markedCaption(QWidget *mark, int spacing, const QString &text) {
  auto *label = new QWidget;
  auto *row = rowLayout(label, spacing);
  row->addWidget(mark);
  auto *caption = new DesignText(text, AppTheme::systemFont(13), AppTheme::Colors::textPrimary());
  caption->setKeepsIdealWidth(true);
  row->addWidget(caption);
  // The name sits on the container, so mark and caption are announced as one state.
  label->setAccessibleName(text);
  return label;
}

QWidget *symbolLabel(const QString &symbol, const QString &text) {
  auto *icon = new QLabel;
  icon->setPixmap(Symbols::pixmap(symbol, AppTheme::Colors::textPrimary().color(), 13, 2.0));
  return markedCaption(icon, 6, text);
}

// Callers pass false for archived drivers too, so a green dot appears only for a driver who is
// active and not archived.
QWidget *stateIndicator(bool active, const QString &word) {
  return markedCaption(
      new DotView(active ? AppTheme::Colors::green() : AppTheme::Colors::textTertiary(), 7), 7,
      word);
}

} // namespace

// The sheet may take 80 % of the screen, of which 130 is kept for everything outside the form. A
// height of 1000 gives 800 and a limit of 670. At a height of 450 the share is exactly 360 and the
// limit 230, which is also the value for every smaller screen, so there is no jump at the
// threshold.
double EditDriverSheet::formScrollLimit(std::optional<double> visibleScreenHeight) {
  if (!visibleScreenHeight) return 510;
  const double v = 0.8 * *visibleScreenHeight;
  return v >= 360 ? std::max(v - 130, 160.0) : 230;
}

// `driver` is moved into m_driver first, so m_hasPhoto must read m_driver and not the parameter.
// This relies on m_driver being declared before m_hasPhoto in the class, as members are
// initialized in declaration order.
EditDriverSheet::EditDriverSheet(DriversStore &store, Driver driver, EditDriverCallbacks callbacks,
                                 QWidget *parent)
    : QDialog(parent), m_store(&store), m_driver(std::move(driver)),
      m_callbacks(std::move(callbacks)), m_hasPhoto(m_driver.hasPhoto()),
      m_chooser(&chooseDriverPhotoPath) {
  setWindowModality(Qt::WindowModal);
  // The sheet is destroyed once it closes. Work that can outlive it, such as a photo upload, must
  // therefore hold it through a QPointer.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Fahrer bearbeiten"));
  setFixedWidth(540);

  auto *column = columnLayout(this, 0);

  // Title bar.
  auto *titleBar = new QWidget;
  auto *titleRow = rowLayout(titleBar, 14, {16, 12, 16, 12});
  // Needed before buildForm(): the photo card refreshes itself at the end of its construction and
  // updates this avatar as well.
  m_titleAvatar =
      new DriverAvatarView(m_driver.id, m_hasPhoto, m_driver.firstName, m_driver.lastName, 40);
  titleRow->addWidget(m_titleAvatar);
  auto *titles = new QVBoxLayout;
  titles->setSpacing(2);
  titles->addWidget(new DesignText(QStringLiteral("Fahrer bearbeiten"),
                                   AppTheme::textStyle(TextStyle::title3, QFont::Bold),
                                   AppTheme::Colors::textPrimary()));
  titles->addWidget(new DesignText(m_driver.fullName(), AppTheme::textStyle(TextStyle::body),
                                   AppTheme::Colors::textSecondary()));
  titleRow->addLayout(titles, 1);
  auto *close = new QPushButton;
  close->setFlat(true);
  close->setFixedSize(24, 24);
  close->setIcon(
      Symbols::icon(QStringLiteral("xmark"), AppTheme::Colors::textSecondary().color(), 11));
  close->setToolTip(QStringLiteral("Schließen"));
  close->setAccessibleName(QStringLiteral("Schließen"));
  // Buttons in a QDialog are auto-default unless told otherwise; without this, Return in a name
  // field could press the close button.
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  titleRow->addWidget(close, 0, Qt::AlignTop);
  column->addWidget(titleBar);
  column->addWidget(borderRule());

  m_formScroll = new QScrollArea;
  m_formScroll->setAccessibleName(QStringLiteral("Formular"));
  // Makes the form take the viewport's width, the same width formContentHeight() measures with.
  m_formScroll->setWidgetResizable(true);
  m_formScroll->setFrameShape(QFrame::NoFrame);
  m_form = buildForm();
  // The column's height follows its width (wrapping texts); its minimum height, taken at its
  // narrowest, would make the scroll area scroll a form that fits.
  m_form->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  m_formScroll->setWidget(m_form);
  // Lets eventFilter() see when the form's content or width changes.
  m_form->installEventFilter(this);
  // primaryScreen() is null when no screen is connected; the limit is then the fixed 510.
  const QScreen *screen = QGuiApplication::primaryScreen();
  m_formLimit = formScrollLimit(screen ? std::optional<double>(screen->availableGeometry().height())
                                       : std::nullopt);
  column->addWidget(m_formScroll);
  column->addWidget(borderRule());

  const SheetFooter footer = sheetFooter(this, QStringLiteral("Name speichern"));
  m_spinner = footer.spinner;
  m_save = footer.primary;
  m_saveReason = footer.reason;
  // save() does not ask saveBlocker() again, so the button's enabled state is the gate that keeps
  // a blocked name from being sent.
  connect(m_save, &QPushButton::clicked, this, [this] {
    if (m_save->isEnabled()) save();
  });
  column->addWidget(footer.widget);

  // Connected only now because refreshSave() touches the button and reason label that come from
  // the footer.
  for (QLineEdit *field : {m_firstName, m_lastName})
    connect(field, &QLineEdit::textChanged, this, [this] { refreshSave(); });
  // Sets the opening state: with untouched, valid names the button is off and the reason says the
  // name is unchanged.
  refreshSave();
  fitForm();
}

void EditDriverSheet::setVisibleScreenHeight(std::optional<double> visibleScreenHeight) {
  m_formLimit = formScrollLimit(visibleScreenHeight);
  fitForm();
}

int EditDriverSheet::formContentHeight() const {
  // The column fills the viewport's width; before the sheet is laid out, the sheet's own.
  const int width = m_formScroll->isVisible() ? m_formScroll->viewport()->width() : this->width();
  // A form without height-for-width yields -1 and falls through to its size hint, as does a
  // computed height of 0.
  const int height = m_form->hasHeightForWidth() ? m_form->heightForWidth(width) : -1;
  return height > 0 ? height : m_form->sizeHint().height();
}

// Fixes the scroll area at the smaller of content height and limit. With a limit of 670, a form of
// 580 gets 580 and does not scroll, while one of 900 gets 670 and scrolls.
void EditDriverSheet::fitForm() {
  const int natural = formContentHeight();
  const int height = int(natural > 0 ? std::min<double>(m_formLimit, natural) : m_formLimit);
  // Ends the cycle: a new fixed height resizes the form, which queues another fit through the
  // event filter, and that one finds nothing left to change.
  if (m_formScroll->minimumHeight() == height && m_formScroll->maximumHeight() == height) return;
  m_formScroll->setFixedHeight(height);
  // The sheet is as high as its content: it grows and shrinks with the form.
  if (isVisible() && layout()) {
    // The layout has to take in the new fixed height first, otherwise sizeHint() would still
    // report the old one. Before the first show this block is skipped.
    layout()->activate();
    resize(width(), sizeHint().height());
  }
}

void EditDriverSheet::fitFormLater() {
  // The column's layout has not run yet when it asks to: measure once it has.
  if (std::exchange(m_fitQueued, true)) return;
  // With the sheet as context object, the queued call is dropped if the sheet is destroyed before
  // it runs.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before fitting, so that layout events caused by the fit itself can queue a
        // further one. Until then, a burst of events leads to a single measurement.
        m_fitQueued = false;
        fitForm();
      },
      Qt::QueuedConnection);
}

// LayoutRequest covers rows that appear, vanish or change their size; Resize covers a new width,
// which wraps the texts differently. The event is only observed and goes on to its normal
// handling.
bool EditDriverSheet::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_form &&
      (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
    fitFormLater();
  return QDialog::eventFilter(watched, event);
}

// The constructor measured with the sheet's width; once visible, the viewport's real width counts,
// so the height is taken again.
void EditDriverSheet::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  fitFormLater();
}

// Creates the cards from the driver's state at opening. Only the photo card and the name fields
// are updated later; the PIN, status and archive cards stay as built, so a change made elsewhere
// does not show in an open sheet.
QWidget *EditDriverSheet::buildForm() {
  auto *form = new QWidget;
  form->setAutoFillBackground(true);
  setPaletteColor(form, QPalette::Window, AppTheme::Colors::pageBackground().color());
  auto *column = columnLayout(form, 12, {16, 16, 16, 16});

  // Archived takes precedence over active in every card below, whatever isActive() reports.
  const bool archived = m_driver.isArchived();
  const bool active = m_driver.isActive();

  column->addWidget(buildPhotoCard());

  // NAME
  m_firstName = new QLineEdit(m_driver.firstName);
  m_lastName = new QLineEdit(m_driver.lastName);
  m_firstNameMessage = new FieldMessage(m_firstName);
  m_lastNameMessage = new FieldMessage(m_lastName);
  auto *nameContent = new QWidget;
  auto *nameColumn = columnLayout(nameContent, 8, {16, 12, 16, 12});
  nameColumn->addWidget(
      fieldPair(fieldUnit(QStringLiteral("Vorname"), m_firstName, 200, m_firstNameMessage),
                fieldUnit(QStringLiteral("Nachname"), m_lastName, 200, m_lastNameMessage)));
  // Starts as part of the NAME card; showing or hiding it changes the form's height, which the
  // event filter picks up.
  m_errorLine = makeErrorLine(&m_errorText, 12);
  nameColumn->addWidget(m_errorLine);
  column->addWidget(new ConsoleCard(QStringLiteral("NAME"), nullptr, nameContent));

  // PIN
  const bool pinSet = m_driver.hasPINConfigured();
  m_pinButton = new TelmokarButton(QStringLiteral("PIN ändern …"), QStringLiteral("key"),
                                   TelmokarButton::Kind::secondary, [this] {
                                     if (m_callbacks.onChangePIN) m_callbacks.onChangePIN();
                                   });
  m_pinButton->setAccessibleName(QStringLiteral("PIN ändern …"));
  // The same condition drives button and tooltip, while the explanation below also tells archived
  // from merely inactive.
  const bool pinAllowed = active && !archived;
  m_pinButton->setEnabled(pinAllowed);
  m_pinButton->setToolTip(pinAllowed ? QStringLiteral("Neue persönliche PIN vergeben")
                                     : QStringLiteral("Nur für aktive Fahrer möglich"));
  const QString pinExplanation =
      archived ? QStringLiteral("Archivierte Fahrer erhalten keine neue PIN.")
      : active ? QStringLiteral("Persönliche PIN für die Anmeldung in der iPhone-App.")
               : QStringLiteral("Eine neue PIN kann nur für aktive Fahrer vergeben werden.");
  column->addWidget(new ConsoleCard(
      QStringLiteral("PIN"), nullptr,
      actionCardContent(
          symbolLabel(pinSet ? QStringLiteral("lock.fill") : QStringLiteral("lock.open"),
                      pinSet ? QStringLiteral("PIN eingerichtet")
                             : QStringLiteral("Keine PIN eingerichtet")),
          m_pinButton, pinExplanation)));

  // STATUS
  auto statusAction = [this] {
    if (m_callbacks.onChangeStatus) m_callbacks.onChangeStatus();
  };
  QString statusWord, statusExplanation;
  if (archived) {
    m_statusButton = new TelmokarButton(QStringLiteral("Fahrer aktivieren …"),
                                        QStringLiteral("person.crop.circle.badge.checkmark"),
                                        TelmokarButton::Kind::secondary, statusAction);
    // Restoring comes first: the ARCHIV card leaves a restored driver inactive, and activation is
    // offered from that state.
    m_statusButton->setEnabled(false);
    m_statusButton->setToolTip(QStringLiteral("Archivierte Fahrer können nicht aktiviert werden"));
    statusWord = QStringLiteral("Archiviert");
    statusExplanation = QStringLiteral(
        "Archivierte Fahrer können nicht aktiviert werden. Bitte zuerst wiederherstellen.");
  } else if (active) {
    m_statusButton = new TelmokarButton(QStringLiteral("Fahrer deaktivieren …"),
                                        QStringLiteral("person.crop.circle.badge.xmark"),
                                        TelmokarButton::Kind::destructive, statusAction);
    statusWord = QStringLiteral("Aktiv");
    statusExplanation = QStringLiteral("Deaktivierte Fahrer können sich nicht mehr mit ihrer PIN "
                                       "anmelden. Fahrten und historische Daten bleiben erhalten.");
  } else {
    m_statusButton = new TelmokarButton(QStringLiteral("Fahrer aktivieren …"),
                                        QStringLiteral("person.crop.circle.badge.checkmark"),
                                        TelmokarButton::Kind::secondary, statusAction);
    statusWord = QStringLiteral("Inaktiv");
    statusExplanation = QStringLiteral(
        "Nach dem Aktivieren kann sich der Fahrer wieder mit seiner persönlichen PIN anmelden.");
  }
  m_statusButton->setAccessibleName(m_statusButton->text());
  column->addWidget(
      new ConsoleCard(QStringLiteral("STATUS"), nullptr,
                      actionCardContent(stateIndicator(active && !archived, statusWord),
                                        m_statusButton, statusExplanation)));

  // ARCHIV
  auto archiveAction = [this] {
    if (m_callbacks.onChangeArchive) m_callbacks.onChangeArchive();
  };
  if (archived)
    m_archiveButton = new TelmokarButton(QStringLiteral("Fahrer wiederherstellen …"),
                                         QStringLiteral("arrow.uturn.backward"),
                                         TelmokarButton::Kind::secondary, archiveAction);
  else
    m_archiveButton =
        new TelmokarButton(QStringLiteral("Fahrer archivieren …"), QStringLiteral("archivebox"),
                           TelmokarButton::Kind::destructive, archiveAction);
  m_archiveButton->setAccessibleName(m_archiveButton->text());
  column->addWidget(new ConsoleCard(
      QStringLiteral("ARCHIV"), nullptr,
      actionCardContent(
          symbolLabel(archived ? QStringLiteral("archivebox.fill") : QStringLiteral("archivebox"),
                      archived ? QStringLiteral("Archiviert") : QStringLiteral("Nicht archiviert")),
          m_archiveButton,
          archived ? QStringLiteral("Wiederhergestellte Fahrer erscheinen wieder in der Liste und "
                                    "bleiben zunächst inaktiv.")
                   : QStringLiteral("Archivierte Fahrer werden deaktiviert und aus der Liste "
                                    "ausgeblendet. Fahrten und historische Daten bleiben "
                                    "erhalten."))));
  // Takes up spare height when the scroll area is higher than the cards, so they stay at the top
  // with even gaps.
  column->addStretch(1);
  return form;
}

// Compares trimmed texts, so a blank typed before or after "Anna" is no change.
bool EditDriverSheet::hasChanges() const {
  return m_firstName->text().trimmed() != m_driver.firstName ||
         m_lastName->text().trimmed() != m_driver.lastName;
}

// The first matching reason wins, so the order matters. A cleared first name also differs from the
// stored one, but the user is asked to fill it in; "unchanged" is left for last, when both names
// are otherwise acceptable.
std::optional<QString> EditDriverSheet::saveBlocker() const {
  if (m_saving) return QStringLiteral("Der Name wird gespeichert.");
  if (m_firstName->text().trimmed().isEmpty() || m_lastName->text().trimmed().isEmpty())
    return QStringLiteral("Bitte Vor- und Nachnamen eingeben.");
  if (nameRefusal(m_firstName->text()) || nameRefusal(m_lastName->text()))
    return markedFieldsText();
  if (!hasChanges()) return QStringLiteral("Der Name ist unverändert.");
  return std::nullopt;
}

// Has to run whenever something saveBlocker() reads changes: the field texts or m_saving.
void EditDriverSheet::refreshSave() {
  m_firstNameMessage->setMessage(nameRefusal(m_firstName->text()));
  m_lastNameMessage->setMessage(nameRefusal(m_lastName->text()));
  enableOrSayWhy(m_save, m_saveReason, saveBlocker());
}

QString EditDriverSheet::firstNameMessage() const {
  return m_firstNameMessage->message();
}
QString EditDriverSheet::lastNameMessage() const {
  return m_lastNameMessage->message();
}
QString EditDriverSheet::saveReason() const {
  // isHidden() asks only whether the label itself was hidden. isVisible() would also be false
  // before the sheet is shown, and the reason would wrongly come back empty.
  return m_saveReason->isHidden() ? QString() : m_saveReason->text();
}

// Sets the flag before the refresh, because saveBlocker() reads it to turn the button off while
// the request runs.
void EditDriverSheet::setSaving(bool saving) {
  m_saving = saving;
  m_spinner->setVisible(saving);
  refreshSave();
}

// An empty optional clears the text and hides the line; a message shows it, and the sheet grows to
// fit.
void EditDriverSheet::setErrorMessage(std::optional<QString> message) {
  m_errorMessage = std::move(message);
  m_errorText->setText(m_errorMessage.value_or(QString()));
  m_errorLine->setVisible(m_errorMessage.has_value());
}

// Gives runClosingChange() the means to report progress and errors in this sheet, the request to
// run and the callback for its success.
void EditDriverSheet::save() {
  driversheetparts::SheetProgress progress{
      this, [this](bool saving) { setSaving(saving); },
      [this](std::optional<QString> message) { setErrorMessage(std::move(message)); }};
  // Id and names are captured by value at the click, so the request needs neither the sheet nor
  // its fields. The texts go out as typed; the trimming above serves only the sheet's own checks.
  runClosingChange(
      m_store,
      [id = m_driver.id, first = m_firstName->text(),
       last = m_lastName->text()](DriversStore &store, DriversStore::SendingHook onSending) {
        return store.saveName(id, first, last, std::move(onSending));
      },
      std::move(progress), m_callbacks.onSaved);
}
