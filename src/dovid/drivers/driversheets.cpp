#include "dovid/drivers/driversheets.h"

#include "designkit/apptheme.h"
#include "designkit/buttons.h"
#include "designkit/cards.h"
#include "designkit/console.h"
#include "designkit/designtext.h"
#include "designkit/sidebysidelayout.h"
#include "designkit/symbols.h"
#include "designkit/textfields.h"
#include "dovid/drivers/driveravatarview.h"
#include "dovid/drivers/driverphotostore.h"
#include "dovid/drivers/driverrequests.h"
#include "dovid/drivers/driversstore.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QFrame *divider() {
  auto *line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: %1; border: none;")
                          .arg(AppTheme::styleSheetColor(AppTheme::Colors::border().color())));
  return line;
}

// The blue symbol tile of a sheet's header.
class IconTile : public QWidget {
public:
  explicit IconTile(QString symbol, QWidget *parent = nullptr)
      : QWidget(parent), m_symbol(std::move(symbol)) {
    setFixedSize(50, 50);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = AppTheme::Colors::blue().color();
    fill.setAlphaF(0.10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 14, 14);
    const QPixmap symbol =
        Symbols::pixmap(m_symbol, AppTheme::Colors::blue().color(), 24, devicePixelRatioF());
    painter.drawPixmap(QRectF(13, 13, 24, 24), symbol, QRectF(symbol.rect()));
  }

private:
  QString m_symbol;
};

QWidget *sheetHeader(const QString &symbol, const QString &title, const QString &subtitle) {
  auto *header = new QWidget;
  auto *row = new QHBoxLayout(header);
  row->setContentsMargins(20, 20, 20, 20);
  row->setSpacing(14);
  row->addWidget(new IconTile(symbol));
  auto *texts = new QVBoxLayout;
  texts->setSpacing(3);
  auto *titleText = new DesignText(title, AppTheme::textStyle(TextStyle::title2, QFont::Bold),
                                   AppTheme::Colors::textPrimary());
  texts->addWidget(titleText);
  texts->addWidget(new DesignText(subtitle, AppTheme::textStyle(TextStyle::body),
                                  AppTheme::Colors::textSecondary()));
  row->addLayout(texts, 1);
  return header;
}

// A caption in capitals over its field.
QWidget *fieldUnit(const QString &title, QLineEdit *field, int width) {
  auto *unit = new QWidget;
  auto *column = new QVBoxLayout(unit);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(5);
  auto *caption = new DesignText(title.toUpper(), AppTheme::systemFont(11, QFont::DemiBold),
                                 AppTheme::Colors::textSecondary());
  caption->setLetterSpacing(0.6);
  column->addWidget(caption);
  applyTelmokarTextFieldStyle(field);
  field->setFixedWidth(width);
  field->setAccessibleName(title);
  column->addWidget(field);
  return unit;
}

// Two field units side by side; they wrap under each other when the card is too narrow.
QWidget *fieldPair(QWidget *first, QWidget *second) {
  auto *pair = new QWidget;
  auto *layout = new SideBySideOrStackedLayout(20, 12, pair);
  layout->addWidget(first);
  layout->addWidget(second);
  return pair;
}

// The symbol and a secondary hint text.
QWidget *hintLine(const QString &symbol, const QString &text) {
  auto *line = new QWidget;
  auto *row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  auto *icon = new QLabel;
  icon->setPixmap(Symbols::pixmap(symbol, AppTheme::Colors::textSecondary().color(), 12, 2.0));
  row->addWidget(icon, 0, Qt::AlignTop);
  auto *label = new DesignText(text, AppTheme::systemFont(12), AppTheme::Colors::textSecondary());
  label->setLineLimit(0);
  row->addWidget(label, 1);
  return line;
}

// The red line with the warning symbol; hidden while there is no message.
QWidget *makeErrorLine(DesignText **text, double pointSize) {
  auto *line = new QWidget;
  auto *row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  auto *icon = new QLabel;
  icon->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.triangle.fill"),
                                  AppTheme::Colors::red().color(), int(pointSize), 2.0));
  row->addWidget(icon, 0, Qt::AlignTop);
  *text = new DesignText(QString(), AppTheme::systemFont(pointSize), AppTheme::Colors::red());
  (*text)->setLineLimit(0);
  row->addWidget(*text, 1);
  line->hide();
  return line;
}

QPushButton *footerButton(const QString &title, const QString &accessibleName) {
  auto *button = new QPushButton(title);
  button->setMinimumHeight(28);
  button->setAccessibleName(accessibleName);
  return button;
}

// The create request, outliving the sheet: the sheet's fields are touched only while it
// exists, the owner's callback runs either way.
QCoro::Task<> runCreate(QPointer<DriversStore> store, QString first, QString last, QString pin,
                        std::function<void()> onSending,
                        std::function<void(const DriverChangeOutcome &)> onEnded) {
  if (!store) co_return;
  const DriverChangeOutcome outcome = co_await store->createDriver(
      std::move(first), std::move(last), std::move(pin), std::move(onSending));
  if (outcome.ownerGone) co_return;
  onEnded(outcome);
}

} // namespace

DriverSheetFrame::DriverSheetFrame(QWidget *parent) : QDialog(parent) {
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_DeleteOnClose);
}

void DriverSheetFrame::build(const QString &symbol, const QString &title, const QString &subtitle,
                             QWidget *body, const QString &primaryTitle,
                             const QString &primarySymbol) {
  setWindowTitle(title);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(sheetHeader(symbol, title, subtitle));
  column->addWidget(divider());
  column->addWidget(body, 1);
  column->addWidget(divider());

  auto *footer = new QWidget;
  auto *row = new QHBoxLayout(footer);
  row->setContentsMargins(20, 12, 20, 12);
  m_cancel = footerButton(QStringLiteral("Abbrechen"), QStringLiteral("Abbrechen"));
  m_cancel->setAutoDefault(false);
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject); // Escape rejects as well
  row->addWidget(m_cancel);
  row->addStretch(1);
  m_spinner = new ActivitySpinner(14);
  m_spinner->hide();
  row->addWidget(m_spinner);
  m_primary = footerButton(primaryTitle, primaryTitle);
  m_primary->setIcon(Symbols::icon(primarySymbol, Qt::white, 14));
  m_primary->setDefault(true);
  connect(m_primary, &QPushButton::clicked, this, [this] {
    if (canSubmit()) submit();
  });
  row->addWidget(m_primary);
  column->addWidget(footer);
}

void DriverSheetFrame::setSaving(bool saving) {
  m_saving = saving;
  m_spinner->setVisible(saving);
  refreshPrimary();
}

void DriverSheetFrame::setErrorMessage(std::optional<QString> message) {
  m_errorMessage = std::move(message);
  if (!m_errorLine) {
    m_errorLine = makeErrorLine(&m_errorText, 13);
  }
  m_errorText->setText(m_errorMessage.value_or(QString()));
  m_errorLine->setVisible(m_errorMessage.has_value());
}

void DriverSheetFrame::refreshPrimary() {
  if (m_primary) m_primary->setEnabled(canSubmit());
}

CreateDriverSheet::CreateDriverSheet(DriversStore &store, std::function<void()> onCreated,
                                     QWidget *parent)
    : DriverSheetFrame(parent), m_store(&store), m_onCreated(std::move(onCreated)),
      m_firstName(new QLineEdit), m_lastName(new QLineEdit), m_pin(new QLineEdit) {
  m_pin->setEchoMode(QLineEdit::Password);
  setErrorMessage(std::nullopt);

  auto *content = new QWidget;
  auto *fields = new QVBoxLayout(content);
  fields->setContentsMargins(0, 0, 0, 0);
  fields->setSpacing(12);
  fields->addWidget(fieldPair(fieldUnit(QStringLiteral("Vorname"), m_firstName, 200),
                              fieldUnit(QStringLiteral("Nachname"), m_lastName, 200)));
  fields->addWidget(fieldUnit(QStringLiteral("PIN"), m_pin, 160), 0, Qt::AlignLeft);
  fields->addWidget(hintLine(QStringLiteral("lock.fill"),
                             QStringLiteral("Persönliche PIN für die Anmeldung des Fahrers.")));

  auto *inner = new QWidget;
  auto *innerColumn = new QVBoxLayout(inner);
  innerColumn->setContentsMargins(20, 20, 20, 20);
  innerColumn->setSpacing(16);
  innerColumn->addWidget(new TelmokarEditorCard(
      QStringLiteral("Fahrerdaten"), QStringLiteral("person.text.rectangle.fill"), content));
  innerColumn->addWidget(errorLine());
  innerColumn->addStretch(1);
  auto *scroll = new QScrollArea;
  scroll->setAccessibleName(QStringLiteral("Formular"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(inner);

  build(QStringLiteral("person.badge.plus"), QStringLiteral("Fahrer anlegen"),
        QStringLiteral("Fahrerdaten und persönliche PIN einrichten"), scroll,
        QStringLiteral("Fahrer anlegen"), QStringLiteral("person.badge.plus"));
  setFixedSize(540, 430);
  for (QLineEdit *field : {m_firstName, m_lastName, m_pin})
    connect(field, &QLineEdit::textChanged, this, [this] { refreshPrimary(); });
  refreshPrimary();
}

bool CreateDriverSheet::canSubmit() const {
  return !isSaving() && !m_firstName->text().trimmed().isEmpty() &&
         !m_lastName->text().trimmed().isEmpty() && !m_pin->text().trimmed().isEmpty();
}

void CreateDriverSheet::submit() {
  QPointer<CreateDriverSheet> self(this);
  auto onSending = [self] {
    if (!self) return;
    self->setSaving(true);
    self->setErrorMessage(std::nullopt);
  };
  auto onEnded = [self, onCreated = m_onCreated](const DriverChangeOutcome &outcome) {
    if (outcome.accepted && onCreated) onCreated();
    if (!self) return;
    if (!outcome.accepted) self->setErrorMessage(outcome.message);
    self->setSaving(false);
  };
  runCreate(m_store, m_firstName->text(), m_lastName->text(), m_pin->text(), onSending, onEnded);
}

namespace {

QCoro::Task<> runPIN(QPointer<DriversStore> store, qint64 id, QString newPIN, QString repeated,
                     std::function<void()> onSending,
                     std::function<void(const DriverChangeOutcome &)> onEnded) {
  if (!store) co_return;
  const DriverChangeOutcome outcome =
      co_await store->changePIN(id, std::move(newPIN), std::move(repeated), std::move(onSending));
  if (outcome.ownerGone) co_return;
  onEnded(outcome);
}

QCoro::Task<> runName(QPointer<DriversStore> store, qint64 id, QString first, QString last,
                      std::function<void()> onSending,
                      std::function<void(const DriverChangeOutcome &)> onEnded) {
  if (!store) co_return;
  const DriverChangeOutcome outcome =
      co_await store->saveName(id, std::move(first), std::move(last), std::move(onSending));
  if (outcome.ownerGone) co_return;
  onEnded(outcome);
}

} // namespace

ChangePINSheet::ChangePINSheet(DriversStore &store, Driver driver, std::function<void()> onChanged,
                               QWidget *parent)
    : DriverSheetFrame(parent), m_store(&store), m_driver(std::move(driver)),
      m_onChanged(std::move(onChanged)), m_newPIN(new QLineEdit), m_repeatedPIN(new QLineEdit) {
  m_newPIN->setEchoMode(QLineEdit::Password);
  m_repeatedPIN->setEchoMode(QLineEdit::Password);
  setErrorMessage(std::nullopt);

  auto *content = new QWidget;
  auto *fields = new QVBoxLayout(content);
  fields->setContentsMargins(0, 0, 0, 0);
  fields->setSpacing(12);
  fields->addWidget(fieldPair(fieldUnit(QStringLiteral("Neue PIN"), m_newPIN, 192),
                              fieldUnit(QStringLiteral("PIN wiederholen"), m_repeatedPIN, 192)));
  fields->addWidget(hintLine(QStringLiteral("lock.fill"),
                             QStringLiteral("Die bisherige PIN wird nicht angezeigt. Die neue PIN "
                                            "muss aus 4 bis 6 Ziffern bestehen.")));

  auto *body = new QWidget;
  auto *bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(20, 20, 20, 20);
  bodyColumn->setSpacing(16);
  bodyColumn->addWidget(
      new TelmokarEditorCard(QStringLiteral("Neue PIN"), QStringLiteral("lock.fill"), content));
  bodyColumn->addWidget(errorLine());

  build(QStringLiteral("key.fill"), QStringLiteral("PIN ändern"), m_driver.fullName(), body,
        QStringLiteral("PIN speichern"), QStringLiteral("checkmark"));
  setFixedWidth(575);
  for (QLineEdit *field : {m_newPIN, m_repeatedPIN})
    connect(field, &QLineEdit::textChanged, this, [this] { refreshPrimary(); });
  refreshPrimary();
}

bool ChangePINSheet::canSubmit() const {
  // Tested as typed: a field of blanks counts as filled, and the save then names the rule.
  return !isSaving() && !m_newPIN->text().isEmpty() && !m_repeatedPIN->text().isEmpty();
}

void ChangePINSheet::submit() {
  QPointer<ChangePINSheet> self(this);
  auto onSending = [self] {
    if (!self) return;
    self->setSaving(true);
    self->setErrorMessage(std::nullopt);
  };
  auto onEnded = [self, onChanged = m_onChanged](const DriverChangeOutcome &outcome) {
    if (outcome.accepted) {
      if (onChanged) onChanged();
      if (self) self->accept();
    } else if (self) {
      self->setErrorMessage(outcome.message);
    }
    if (self && outcome.sent) self->setSaving(false);
  };
  runPIN(m_store, m_driver.id, m_newPIN->text(), m_repeatedPIN->text(), onSending, onEnded);
}

namespace {

// A card of the edit form: state label, button, explanation.
QWidget *actionCardContent(QWidget *label, QPushButton *button, const QString &explanation) {
  auto *content = new QWidget;
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(8);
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

QWidget *symbolLabel(const QString &symbol, const QString &text) {
  auto *label = new QWidget;
  auto *row = new QHBoxLayout(label);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  auto *icon = new QLabel;
  icon->setPixmap(Symbols::pixmap(symbol, AppTheme::Colors::textPrimary().color(), 13, 2.0));
  row->addWidget(icon);
  auto *caption = new DesignText(text, AppTheme::systemFont(13), AppTheme::Colors::textPrimary());
  caption->setKeepsIdealWidth(true);
  row->addWidget(caption);
  label->setAccessibleName(text);
  return label;
}

QWidget *stateIndicator(bool active, const QString &word) {
  auto *label = new QWidget;
  auto *row = new QHBoxLayout(label);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(7);
  row->addWidget(
      new DotView(active ? AppTheme::Colors::green() : AppTheme::Colors::textTertiary(), 7));
  auto *caption = new DesignText(word, AppTheme::systemFont(13), AppTheme::Colors::textPrimary());
  caption->setKeepsIdealWidth(true);
  row->addWidget(caption);
  label->setAccessibleName(word);
  return label;
}

} // namespace

double EditDriverSheet::formScrollLimit(std::optional<double> visibleScreenHeight) {
  if (!visibleScreenHeight) return 510;
  const double v = 0.8 * *visibleScreenHeight;
  return v >= 360 ? std::max(v - 130, 160.0) : 230;
}

EditDriverSheet::EditDriverSheet(DriversStore &store, Driver driver, EditDriverCallbacks callbacks,
                                 QWidget *parent)
    : QDialog(parent), m_store(&store), m_driver(std::move(driver)),
      m_callbacks(std::move(callbacks)), m_hasPhoto(m_driver.hasPhoto()),
      m_chooser(&chooseDriverPhoto) {
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Fahrer bearbeiten"));
  setFixedWidth(540);

  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Title bar.
  auto *titleBar = new QWidget;
  auto *titleRow = new QHBoxLayout(titleBar);
  titleRow->setContentsMargins(16, 12, 16, 12);
  titleRow->setSpacing(14);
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
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  titleRow->addWidget(close, 0, Qt::AlignTop);
  column->addWidget(titleBar);
  column->addWidget(divider());

  m_formScroll = new QScrollArea;
  m_formScroll->setAccessibleName(QStringLiteral("Formular"));
  m_formScroll->setWidgetResizable(true);
  m_formScroll->setFrameShape(QFrame::NoFrame);
  m_form = buildForm();
  // The column's height follows its width (wrapping texts); its minimum height, taken at its
  // narrowest, would make the scroll area scroll a form that fits.
  m_form->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  m_formScroll->setWidget(m_form);
  m_form->installEventFilter(this);
  const QScreen *screen = QGuiApplication::primaryScreen();
  m_formLimit = formScrollLimit(screen ? std::optional<double>(screen->availableGeometry().height())
                                       : std::nullopt);
  column->addWidget(m_formScroll);
  column->addWidget(divider());

  auto *footer = new QWidget;
  auto *footerRow = new QHBoxLayout(footer);
  footerRow->setContentsMargins(20, 12, 20, 12);
  auto *cancel = footerButton(QStringLiteral("Abbrechen"), QStringLiteral("Abbrechen"));
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  footerRow->addWidget(cancel);
  footerRow->addStretch(1);
  m_spinner = new ActivitySpinner(14);
  m_spinner->hide();
  footerRow->addWidget(m_spinner);
  m_save = footerButton(QStringLiteral("Name speichern"), QStringLiteral("Name speichern"));
  m_save->setDefault(true);
  connect(m_save, &QPushButton::clicked, this, [this] {
    if (m_save->isEnabled()) save();
  });
  footerRow->addWidget(m_save);
  column->addWidget(footer);

  for (QLineEdit *field : {m_firstName, m_lastName})
    connect(field, &QLineEdit::textChanged, this, [this] { refreshSave(); });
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
  const int height = m_form->hasHeightForWidth() ? m_form->heightForWidth(width) : -1;
  return height > 0 ? height : m_form->sizeHint().height();
}

void EditDriverSheet::fitForm() {
  const int natural = formContentHeight();
  const int height = int(natural > 0 ? std::min<double>(m_formLimit, natural) : m_formLimit);
  if (m_formScroll->minimumHeight() == height && m_formScroll->maximumHeight() == height) return;
  m_formScroll->setFixedHeight(height);
  // The sheet is as high as its content: it grows and shrinks with the form.
  if (isVisible() && layout()) {
    layout()->activate();
    resize(width(), sizeHint().height());
  }
}

void EditDriverSheet::fitFormLater() {
  // The column's layout has not run yet when it asks to: measure once it has.
  if (m_fitQueued) return;
  m_fitQueued = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_fitQueued = false;
        fitForm();
      },
      Qt::QueuedConnection);
}

bool EditDriverSheet::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_form &&
      (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
    fitFormLater();
  return QDialog::eventFilter(watched, event);
}

void EditDriverSheet::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  fitFormLater();
}

QWidget *EditDriverSheet::buildForm() {
  auto *form = new QWidget;
  form->setAutoFillBackground(true);
  QPalette palette = form->palette();
  palette.setColor(QPalette::Window, AppTheme::Colors::pageBackground().color());
  form->setPalette(palette);
  auto *column = new QVBoxLayout(form);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);

  const bool archived = m_driver.isArchived();
  const bool active = m_driver.isActive();

  column->addWidget(buildPhotoCard());

  // NAME
  m_firstName = new QLineEdit(m_driver.firstName);
  m_lastName = new QLineEdit(m_driver.lastName);
  auto *nameContent = new QWidget;
  auto *nameColumn = new QVBoxLayout(nameContent);
  nameColumn->setContentsMargins(16, 12, 16, 12);
  nameColumn->setSpacing(8);
  nameColumn->addWidget(fieldPair(fieldUnit(QStringLiteral("Vorname"), m_firstName, 200),
                                  fieldUnit(QStringLiteral("Nachname"), m_lastName, 200)));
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
  column->addStretch(1);
  return form;
}

bool EditDriverSheet::hasChanges() const {
  return m_firstName->text().trimmed() != m_driver.firstName ||
         m_lastName->text().trimmed() != m_driver.lastName;
}

void EditDriverSheet::refreshSave() {
  m_save->setEnabled(!m_saving && !m_firstName->text().trimmed().isEmpty() &&
                     !m_lastName->text().trimmed().isEmpty() && hasChanges());
}

void EditDriverSheet::setSaving(bool saving) {
  m_saving = saving;
  m_spinner->setVisible(saving);
  refreshSave();
}

void EditDriverSheet::setErrorMessage(std::optional<QString> message) {
  m_errorMessage = std::move(message);
  m_errorText->setText(m_errorMessage.value_or(QString()));
  m_errorLine->setVisible(m_errorMessage.has_value());
}

void EditDriverSheet::save() {
  QPointer<EditDriverSheet> self(this);
  auto onSending = [self] {
    if (!self) return;
    self->setSaving(true);
    self->setErrorMessage(std::nullopt);
  };
  auto onEnded = [self, onSaved = m_callbacks.onSaved](const DriverChangeOutcome &outcome) {
    if (outcome.accepted) {
      if (onSaved) onSaved();
      if (self) self->accept();
    } else if (self) {
      self->setErrorMessage(outcome.message);
    }
    if (self && outcome.sent) self->setSaving(false);
  };
  runName(m_store, m_driver.id, m_firstName->text(), m_lastName->text(), onSending, onEnded);
}

// Photo card

QWidget *EditDriverSheet::buildPhotoCard() {
  auto *content = new QWidget;
  auto *cardColumn = new QVBoxLayout(content);
  cardColumn->setContentsMargins(16, 12, 16, 12);
  cardColumn->setSpacing(8);
  auto *row = new QHBoxLayout;
  row->setSpacing(12);
  m_photoAvatar =
      new DriverAvatarView(m_driver.id, m_hasPhoto, m_driver.firstName, m_driver.lastName, 56);
  row->addWidget(m_photoAvatar);
  m_photoState =
      new DesignText(QString(), AppTheme::systemFont(13), AppTheme::Colors::textPrimary());
  m_photoState->setLineLimit(0);
  row->addWidget(m_photoState, 1);
  row->addSpacing(12);
  m_photoSpinner = new ActivitySpinner(14);
  m_photoSpinner->hide();
  row->addWidget(m_photoSpinner);
  QPointer<EditDriverSheet> self(this);
  m_removePhoto = new TelmokarButton(
      QStringLiteral("Entfernen …"), QStringLiteral("trash"), TelmokarButton::Kind::destructive,
      [self] {
        if (!self) return;
        auto *box = new QMessageBox(self);
        const QString title = QStringLiteral("Foto von ") + self->m_driver.firstName +
                              QLatin1Char(' ') + self->m_driver.lastName +
                              QStringLiteral(" entfernen?");
        box->setWindowTitle(title);
        box->setText(title);
        box->setInformativeText(QStringLiteral("Danach werden wieder die Initialen angezeigt."));
        QPushButton *remove =
            box->addButton(QStringLiteral("Foto entfernen"), QMessageBox::DestructiveRole);
        remove->setAccessibleName(QStringLiteral("Foto entfernen"));
        QPushButton *cancel = box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
        cancel->setAccessibleName(QStringLiteral("Abbrechen"));
        box->setDefaultButton(cancel);
        box->setWindowModality(Qt::WindowModal);
        box->setAttribute(Qt::WA_DeleteOnClose);
        connect(remove, &QPushButton::clicked, self, [self] {
          if (self) self->removePhoto();
        });
        box->open();
      });
  row->addWidget(m_removePhoto);
  m_uploadPhoto = new TelmokarButton(QStringLiteral("Foto hochladen …"), QStringLiteral("photo"),
                                     TelmokarButton::Kind::secondary, [self] {
                                       if (self) self->pickPhoto();
                                     });
  row->addWidget(m_uploadPhoto);
  cardColumn->addLayout(row);
  m_photoErrorLine = makeErrorLine(&m_photoErrorText, 12);
  cardColumn->addWidget(m_photoErrorLine);
  auto *hint = new DesignText(QStringLiteral("JPEG, PNG oder HEIC. Das Foto wird quadratisch "
                                             "zugeschnitten. Nur Inhaber und Administratoren "
                                             "können Fotos ändern."),
                              AppTheme::systemFont(12), AppTheme::Colors::textSecondary());
  hint->setLineLimit(0);
  cardColumn->addWidget(hint);
  refreshPhotoCard();
  return new ConsoleCard(QStringLiteral("FOTO"), nullptr, content);
}

QString EditDriverSheet::photoStateText() const {
  return m_hasPhoto ? QStringLiteral("Profilbild vorhanden")
                    : QStringLiteral("Kein Profilbild – Initialen werden angezeigt");
}

void EditDriverSheet::refreshPhotoCard() {
  m_photoState->setText(photoStateText());
  m_removePhoto->setVisible(m_hasPhoto);
  const QString upload =
      m_hasPhoto ? QStringLiteral("Foto ersetzen …") : QStringLiteral("Foto hochladen …");
  m_uploadPhoto->setText(upload);
  m_uploadPhoto->setAccessibleName(upload);
  m_removePhoto->setAccessibleName(QStringLiteral("Foto entfernen …"));
  const bool enabled = !m_photoBusy && !m_photoDenied;
  m_uploadPhoto->setEnabled(enabled);
  m_removePhoto->setEnabled(enabled);
  m_photoSpinner->setVisible(m_photoBusy);
  m_photoErrorText->setText(m_photoErrorMessage.value_or(QString()));
  m_photoErrorLine->setVisible(m_photoErrorMessage.has_value());
  m_titleAvatar->setHasPhoto(m_hasPhoto);
  m_photoAvatar->setHasPhoto(m_hasPhoto);
}

void EditDriverSheet::setPhotoBusy(bool busy) {
  m_photoBusy = busy;
  refreshPhotoCard();
}

void EditDriverSheet::showPhotoError(const DriverPhotoError &error) {
  if (error.kind == DriverPhotoError::Kind::forbidden) m_photoDenied = true;
  m_photoErrorMessage = error.text;
  refreshPhotoCard();
}

void EditDriverSheet::photoChanged(bool hasPhoto) {
  m_hasPhoto = hasPhoto;
  refreshPhotoCard();
}

namespace {

// Upload and removal run on the photo store's lifetime, not the sheet's: closing the sheet
// lets them finish, and only the store and the owner's callback hear of it.
QCoro::Task<> runUpload(qint64 id, PreparedDriverPhoto photo, std::function<void()> onPhotoChanged,
                        std::function<void(const DriverPhotoChange &)> onEnded) {
  DriverPhotoStore &store = DriverPhotoStore::shared();
  QPointer<DriverPhotoStore> guard(&store);
  const DriverPhotoChange change =
      co_await DriverPhotoAPI::uploadPhoto(platform::sharedNetworkAccess(), id, photo.jpeg, &store);
  if (!guard || change.ownerGone) co_return;
  if (!change.error) {
    store.removeFailed(id);
    store.setImage(id, photo.preview);
    store.setDirectoryPhotoFlag(true, id);
  }
  onEnded(change);
  if (!change.error && onPhotoChanged) onPhotoChanged();
}

QCoro::Task<> runRemoval(qint64 id, std::function<void()> onPhotoChanged,
                         std::function<void(const DriverPhotoChange &)> onEnded) {
  DriverPhotoStore &store = DriverPhotoStore::shared();
  QPointer<DriverPhotoStore> guard(&store);
  const DriverPhotoChange change =
      co_await DriverPhotoAPI::deletePhoto(platform::sharedNetworkAccess(), id, &store);
  if (!guard || change.ownerGone) co_return;
  if (!change.error) {
    store.removeImage(id);
    store.setDirectoryPhotoFlag(false, id);
  }
  onEnded(change);
  if (!change.error && onPhotoChanged) onPhotoChanged();
}

} // namespace

void EditDriverSheet::pickPhoto() {
  m_photoErrorMessage.reset();
  refreshPhotoCard();
  if (!m_chooser) return;
  QPointer<EditDriverSheet> self(this);
  // A copy: the sheet, and its chooser with it, may be destroyed while the panel is open.
  const PhotoChooser choose = m_chooser;
  const std::optional<DriverPhotoFileResult> chosen = choose(this);
  if (!self || !chosen) return;
  if (const auto *error = std::get_if<DriverPhotoError>(&*chosen)) {
    showPhotoError(*error);
    return;
  }
  setPhotoBusy(true);
  runUpload(m_driver.id, std::get<PreparedDriverPhoto>(*chosen), m_callbacks.onPhotoChanged,
            [self](const DriverPhotoChange &change) {
              if (!self) return;
              if (change.error)
                self->showPhotoError(*change.error);
              else
                self->m_hasPhoto = true;
              self->setPhotoBusy(false);
            });
}

void EditDriverSheet::removePhoto() {
  QPointer<EditDriverSheet> self(this);
  m_photoErrorMessage.reset();
  setPhotoBusy(true);
  runRemoval(m_driver.id, m_callbacks.onPhotoChanged, [self](const DriverPhotoChange &change) {
    if (!self) return;
    if (change.error)
      self->showPhotoError(*change.error);
    else
      self->m_hasPhoto = false;
    self->setPhotoBusy(false);
  });
}
