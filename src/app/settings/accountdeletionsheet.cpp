/*
 * Shows the dialog that deletes an account: it loads a preview when first shown, takes the
 * password, asks once more in a message box and then sends the deletion. What is visible and
 * enabled follows from a few members, namely the preview, the two error messages and the flag for
 * a running deletion. Code that changes one of them calls render() afterwards, which also fits the
 * height. Both requests belong to m_requests, and the coroutines watch that object to learn
 * whether the sheet still exists. While a deletion runs, the sheet refuses to be closed.
 */
#include "app/settings/accountdeletionsheet.h"

#include "app/settings/symbollabel.h"
#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/palettecolor.h"
#include "designkit/textfields.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QLabel *secondaryText(const QString &text, const QFont &font, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  // Some texts contain values from the service, so they are shown literally and never interpreted
  // as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(font);
  setPaletteColor(label, QPalette::WindowText, AppTheme::Colors::secondary().color());
  return label;
}

// The preview's rounded surface: the primary text colour at 5 % opacity.
class PreviewCard : public QWidget {
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Read from the palette on each paint, so the surface follows a change of the text colour.
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.05);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(path, fill);
  }
};

} // namespace

// Only builds the widgets; no request starts here. The closing render() puts the parts into their
// loading state before the first show.
AccountDeletionSheet::AccountDeletionSheet(std::function<void()> onDeleted, QWidget *parent)
    : QDialog(parent), m_onDeleted(std::move(onDeleted)) {
  setWindowTitle(QStringLiteral("Konto löschen"));
  setWindowModality(Qt::WindowModal);
  setFixedWidth(500);

  auto *column = columnLayout(this, 16, {28, 28, 28, 28});

  auto *heading = new SymbolLabel(this);
  heading->setContent(
      QStringLiteral("Konto löschen"), QStringLiteral("person.crop.circle.badge.xmark"),
      AppTheme::Colors::textPrimary(), AppTheme::textStyle(TextStyle::title2, QFont::Bold));
  column->addWidget(heading);

  // Preview, password and messages scroll when they need more height than the window has;
  // the heading and the buttons stay in view.
  m_scroll = new QScrollArea(this);
  m_scroll->setAccessibleName(QStringLiteral("Konto löschen"));
  m_scroll->setObjectName(QStringLiteral("loeschInhalt"));
  m_scroll->setWidgetResizable(true);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->viewport()->setAutoFillBackground(false);
  m_body = new QWidget(m_scroll);
  m_body->setAutoFillBackground(false);
  auto *body = columnLayout(m_body, 16);

  // Loading
  m_loading = new QWidget(this);
  auto *loadingRow = rowLayout(m_loading, 8);
  loadingRow->addWidget(new ActivitySpinner(14, m_loading));
  loadingRow->addWidget(secondaryText(QStringLiteral("Kontodaten werden geprüft …"),
                                      AppTheme::textStyle(TextStyle::body), m_loading),
                        1);
  body->addWidget(m_loading);

  // Load failed
  m_failure = new QWidget(this);
  auto *failureColumn = columnLayout(m_failure, 8);
  m_failureText = new SymbolLabel(m_failure);
  m_failureText->setWordWrap(true);
  failureColumn->addWidget(m_failureText);
  auto *retry = new TelmokarButton(
      QStringLiteral("Erneut versuchen"), std::nullopt, TelmokarButton::Kind::secondary,
      [this] { loadPreview(); }, m_failure);
  retry->setObjectName(QStringLiteral("erneutVersuchen"));
  retry->setAutoDefault(false);
  failureColumn->addWidget(retry, 0, Qt::AlignLeft);
  body->addWidget(m_failure);

  // Preview, password and the error of a failed deletion
  m_previewPart = new QWidget(this);
  auto *previewColumn = columnLayout(m_previewPart, 16);
  auto *card = new PreviewCard(m_previewPart);
  auto *cardColumn = columnLayout(card, 8, {16, 16, 16, 16});
  m_previewHeading = new QLabel(card);
  m_previewHeading->setObjectName(QStringLiteral("vorschauTitel"));
  // The heading contains the account name, so markup characters in it must appear as typed.
  m_previewHeading->setTextFormat(Qt::PlainText);
  m_previewHeading->setWordWrap(true);
  m_previewHeading->setFont(AppTheme::Typography::headline());
  cardColumn->addWidget(m_previewHeading);
  // Stays empty until fillPreviewCard() adds one widget per row.
  m_previewRows = new QVBoxLayout;
  m_previewRows->setSpacing(8);
  cardColumn->addLayout(m_previewRows);
  previewColumn->addWidget(card);

  auto *passwordColumn = new QVBoxLayout;
  passwordColumn->setSpacing(6);
  auto *passwordLabel =
      new QLabel(QStringLiteral("Zur Bestätigung das Passwort deines TELMOKAR-Zugangs eingeben"),
                 m_previewPart);
  passwordLabel->setWordWrap(true);
  passwordLabel->setFont(AppTheme::textStyle(TextStyle::callout, QFont::DemiBold));
  passwordColumn->addWidget(passwordLabel);
  m_password = new QLineEdit(m_previewPart);
  m_password->setObjectName(QStringLiteral("passwort"));
  m_password->setEchoMode(QLineEdit::Password);
  m_password->setPlaceholderText(QStringLiteral("Passwort"));
  m_password->setAccessibleName(QStringLiteral("Passwort"));
  applyTelmokarTextFieldStyle(m_password);
  passwordColumn->addWidget(m_password);
  previewColumn->addLayout(passwordColumn);
  m_error = new SymbolLabel(m_previewPart);
  m_error->setObjectName(QStringLiteral("loeschFehler"));
  m_error->setWordWrap(true);
  previewColumn->addWidget(m_error);
  body->addWidget(m_previewPart);
  // Takes up spare height, so the visible part stays at the top.
  body->addStretch(1);
  m_scroll->setWidget(m_body);
  column->addWidget(m_scroll, 1);

  // Buttons
  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addStretch(1);
  m_cancel = new TelmokarButton(
      QStringLiteral("Abbrechen"), std::nullopt, TelmokarButton::Kind::secondary,
      [this] { reject(); }, this);
  m_cancel->setObjectName(QStringLiteral("abbrechen"));
  // Buttons in a QDialog are auto-default unless told otherwise, and Enter in the password field
  // could then press one of them. Enter is handled by the returnPressed connection below instead.
  m_cancel->setAutoDefault(false);
  buttons->addWidget(m_cancel);
  m_deleteSpinner = new ActivitySpinner(14, this);
  buttons->addWidget(m_deleteSpinner);
  m_delete = TelmokarButton::destructive(
      QStringLiteral("Konto löschen"), std::nullopt,
      [this] {
        // A click drops the message of an earlier attempt right away; the render() at the start of
        // askForConfirmation() then hides it.
        m_errorMessage.reset();
        askForConfirmation();
      },
      this);
  m_delete->setObjectName(QStringLiteral("kontoLoeschen"));
  m_delete->setAutoDefault(false);
  buttons->addWidget(m_delete);
  column->addLayout(buttons);

  // Delete is enabled only with a password present, so each edit has to re-evaluate the state.
  connect(m_password, &QLineEdit::textChanged, this, [this] { render(); });
  connect(m_password, &QLineEdit::returnPressed, this, [this] {
    // Enter bypasses the Delete button, so its conditions are repeated here. The preview needs no
    // test, as the field is visible only once there is one.
    if (!m_password->text().isEmpty() && !m_isDeleting)
      askForConfirmation(); // the error message stays until the deletion is sent
  });
  render();
}

AccountDeletionSheet::~AccountDeletionSheet() {
  // Destroyed here, while the other members still exist: this clears the guard held by a waiting
  // coroutine, so if it resumes it returns before touching the sheet.
  m_requests.reset();
}

void AccountDeletionSheet::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // A show event can come more than once, for example after hiding and showing again, but the
  // preview is requested automatically only the first time. Later attempts come from the retry
  // button.
  if (!m_loadStarted) {
    m_loadStarted = true;
    loadPreview();
  }
}

// Both the Cancel button and Escape end up here, so this one check covers them.
void AccountDeletionSheet::reject() {
  if (m_isDeleting) return; // a deletion under way cannot be walked away from
  QDialog::reject();
}

// Covers closing through the window itself; ignoring the event keeps the sheet open until the
// answer to the deletion is in.
void AccountDeletionSheet::closeEvent(QCloseEvent *event) {
  if (m_isDeleting) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// Runs for the first load and for each retry. Clearing the old error before render() switches the
// sheet from the failure part back to the loading part.
QCoro::Task<> AccountDeletionSheet::loadPreview() {
  QPointer<QObject> self(m_requests.get());
  m_loadError.reset();
  render();
  const auto preview = co_await AccountDeletionAPI::fetchPreview(m_requests.get());
  // The sheet went away during the wait, so no member may be touched from here on.
  if (!self) co_return;
  if (preview) {
    m_preview = *preview;
    // The rows must be in place before render(), because that measures the content to set the
    // height.
    fillPreviewCard();
  } else
    m_loadError = preview.error().message;
  render();
}

QString
AccountDeletionSheet::confirmationMessage(const std::optional<AccountDeletionPreview> &preview) {
  // The wording for the whole account needs a preview that says so; an absent preview or any other
  // scope gets the text for a single access.
  if (preview && preview->deletesWholeAccount())
    return QStringLiteral("Das Firmenkonto wird gelöscht. Alle Zugänge dieses Kontos werden "
                          "beendet. Das kann nicht rückgängig gemacht werden.");
  return QStringLiteral("Dein Zugang wird gelöscht. Das kann nicht rückgängig gemacht werden.");
}

void AccountDeletionSheet::askForConfirmation() {
  render();
  // An open question is kept, so pressing Enter again does not stack a second box.
  if (m_confirmation) return;
  m_confirmation = new QMessageBox(this);
  m_confirmation->setAttribute(Qt::WA_DeleteOnClose);
  m_confirmation->setWindowModality(Qt::WindowModal);
  m_confirmation->setIcon(QMessageBox::Warning);
  m_confirmation->setWindowTitle(QStringLiteral("Konto endgültig löschen?"));
  m_confirmation->setText(QStringLiteral("Konto endgültig löschen?"));
  m_confirmation->setInformativeText(confirmationMessage(m_preview));
  QPushButton *confirm =
      m_confirmation->addButton(QStringLiteral("Endgültig löschen"), QMessageBox::DestructiveRole);
  confirm->setObjectName(QStringLiteral("endgueltigLoeschen"));
  QPushButton *cancel =
      m_confirmation->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
  // Cancel answers both Enter and Escape, so deleting takes a deliberate choice of the other
  // button.
  m_confirmation->setDefaultButton(cancel);
  m_confirmation->setEscapeButton(cancel);
  connect(confirm, &QPushButton::clicked, this, [this] { performDeletion(); });
  // open() returns at once instead of blocking; the decision arrives later through the clicked
  // connection.
  m_confirmation->open();
}

QCoro::Task<> AccountDeletionSheet::performDeletion() {
  // Without a preview there is no confirmation text to send, and a second call during a running
  // deletion must not send another request.
  if (!m_preview || m_isDeleting) co_return;
  QPointer<QObject> self(m_requests.get());
  m_isDeleting = true;
  m_errorMessage.reset();
  // Locks the password field and both buttons before the coroutine is suspended.
  render();
  const QString password = m_password->text();
  const QString confirmation = m_preview->confirmation;
  const auto deleted =
      co_await AccountDeletionAPI::deleteAccount(password, confirmation, m_requests.get());
  if (!self) co_return;
  // Reset before the outcome is examined, so the sheet can be closed again after a failure as well
  // as after a success.
  m_isDeleting = false;
  if (!deleted) {
    // The password stays in the field, so the user can try again or correct it.
    m_errorMessage = deleted.error().message;
    render();
    co_return;
  }
  m_password->clear();
  render();
  // Copied into the coroutine, because closing the sheet or the callback itself may destroy the
  // sheet and m_onDeleted with it.
  const std::function<void()> onDeleted = m_onDeleted;
  accept(); // closed first; the action may take the page with it
  if (onDeleted) onDeleted();
}

void AccountDeletionSheet::fillPreviewCard() {
  // Taking index 0 until nothing is left empties the layout. A layout item does not own its
  // widget, so both are deleted.
  while (QLayoutItem *item = m_previewRows->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  if (!m_preview) return;
  m_previewHeading->setText(accountDeletionHeading(*m_preview));
  for (const QString &text : accountDeletionRows(*m_preview)) {
    // Created without a parent; adding it to the layout below gives it one.
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("vorschauZeile"));
    // Read as one line, without the bullet.
    row->setAccessibleName(text);
    auto *line = rowLayout(row, 8);
    const QFont font = AppTheme::Typography::callout();
    // Aligned to the top, so the bullet stays beside the first line when the text wraps.
    line->addWidget(secondaryText(QStringLiteral("•"), font, row), 0, Qt::AlignTop);
    QLabel *label = secondaryText(text, font, row);
    label->setObjectName(QStringLiteral("zeilenText"));
    line->addWidget(label, 1);
    m_previewRows->addWidget(row);
  }
}

// Derives the display from the members alone, so it can be called after any change and repeated
// without harm.
void AccountDeletionSheet::render() {
  const bool hasPreview = m_preview.has_value();
  m_previewPart->setVisible(hasPreview);
  m_failure->setVisible(!hasPreview && m_loadError.has_value());
  m_loading->setVisible(!hasPreview && !m_loadError.has_value());
  if (m_loadError)
    m_failureText->setContent(*m_loadError, QStringLiteral("exclamationmark.triangle.fill"),
                              AppTheme::Colors::red(), AppTheme::textStyle(TextStyle::body));
  m_error->setVisible(m_errorMessage.has_value());
  if (m_errorMessage)
    m_error->setContent(*m_errorMessage, QStringLiteral("exclamationmark.circle.fill"),
                        AppTheme::Colors::red(), AppTheme::textStyle(TextStyle::body));

  m_password->setEnabled(!m_isDeleting);
  m_cancel->setEnabled(!m_isDeleting);
  // All three conditions must hold: a loaded preview, a non-empty password and no deletion under
  // way.
  m_delete->setEnabled(hasPreview && !m_password->text().isEmpty() && !m_isDeleting);
  m_delete->setText(m_isDeleting ? QStringLiteral("Konto wird gelöscht …")
                                 : QStringLiteral("Konto löschen"));
  m_deleteSpinner->setVisible(m_isDeleting);
  // Comes last, because the visibility and texts set above decide the height needed.
  fitHeight();
}

void AccountDeletionSheet::fitHeight() {
  // The width stays fixed; the height follows the part shown, but never past the window the
  // sheet belongs to: beyond that the content scrolls.
  const int width =
      m_scroll->viewport()->width() > 0 && isVisible()
          ? m_scroll->viewport()->width()
          : 500 - layout()->contentsMargins().left() - layout()->contentsMargins().right();
  // Wrapped labels get taller as they get narrower, so the height has to be asked for this exact
  // width.
  const int wanted =
      m_body->hasHeightForWidth() ? m_body->heightForWidth(width) : m_body->sizeHint().height();
  // Without a parent window there is nothing to stay within, and the content gets its full height.
  int room = QWIDGETSIZE_MAX;
  if (const QWidget *host = parentWidget() ? parentWidget()->window() : nullptr) {
    // Collapsed for the measurement, so that the size hint below covers everything except the
    // scrolled content.
    m_scroll->setFixedHeight(0);
    const int chrome = layout()->sizeHint().height(); // margins, heading, buttons
    // With a host 700 high and 150 for the rest, 700 - 40 - 150 leaves 510, so content of 620
    // scrolls. A host of 250 would leave 60 and is raised to 120.
    room = std::max(120, host->height() - 40 - chrome);
  }
  m_scroll->setFixedHeight(std::min(wanted, room));
  adjustSize();
  // Opened small while loading, the sheet grows with the preview: keep it centred over its
  // window instead of letting it run off the bottom edge.
  if (isVisible() && parentWidget()) {
    const QRect host = parentWidget()->window()->geometry();
    // Centred, but kept within the host: with the host from 100 to 699 and a sheet 500 high, 399 -
    // 250 gives 149. A sheet 700 high would start at 49 and is held at 100. The std::max keeps the
    // upper bound from falling below the lower one, which std::clamp requires.
    const int top = std::clamp(host.center().y() - height() / 2, host.top(),
                               std::max(host.top(), host.bottom() - height()));
    move(host.center().x() - this->width() / 2, top);
  }
}
