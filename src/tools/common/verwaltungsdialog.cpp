/*
 * Implements a window-modal form sheet: a title, a scrolling middle with fields, hint and error,
 * and a button row that stays in view. Save runs the owner's callback and does not close the sheet
 * itself; cancelling goes through `reject`. Every change that can alter the content's height ends
 * in `groesseAnpassen`, which fits the scroll area and then the sheet to the content and the space
 * available.
 */
#include "tools/common/verwaltungsdialog.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/firstfieldfocus.h"
#include "tools/common/formularteile.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

VerwaltungsDialog::VerwaltungsDialog(const QString &titel, const QString &speichernTitel,
                                     bool destruktiv, std::function<void()> abbrechen,
                                     std::function<void()> speichern, QWidget *parent)
    : QDialog(parent), m_abbrechenAktion(std::move(abbrechen)) {
  setWindowTitle(titel);
  setAccessibleName(titel);
  setWindowModality(Qt::WindowModal);
  focusFirstFieldWhenShown(this);
  // With 22 at each side this leaves 436 for the content, the width at which its height is
  // measured.
  setFixedWidth(480);
  auto *column = columnLayout(this, 14, {22, 22, 22, 22});

  auto *kopf = new DesignText(titel, AppTheme::textStyle(TextStyle::title3, QFont::DemiBold),
                              AppTheme::Colors::textPrimary());
  column->addWidget(kopf);

  // Fields, hint and error scroll together when the window is too short for them.
  m_inhalt = new QWidget;
  auto *inhalt = columnLayout(m_inhalt, 14);
  m_felder = new QFormLayout;
  m_felder->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_felder->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  m_felder->setHorizontalSpacing(12);
  m_felder->setVerticalSpacing(10);
  inhalt->addLayout(m_felder);

  m_hinweis = new DesignText(QString(), AppTheme::textStyle(TextStyle::caption),
                             AppTheme::Colors::secondary());
  m_hinweis->setLineLimit(0); // never truncated
  m_hinweis->hide();
  inhalt->addWidget(m_hinweis);

  // The call also sets `m_fehler` to the text inside the row, so it must come before any use of
  // that member.
  m_fehlerZeile = formularteile::fehlerZeile(&m_fehler);
  m_fehler->setObjectName(QStringLiteral("verwaltungsDialogFehler"));
  inhalt->addWidget(m_fehlerZeile);
  // Spare height goes below the fields, not between them.
  inhalt->addStretch(1);

  m_rolle = new QScrollArea;
  m_rolle->setAccessibleName(titel);
  m_rolle->setFrameShape(QFrame::NoFrame);
  // The content always takes the viewport's width, so only vertical scrolling is needed.
  m_rolle->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_rolle->setWidgetResizable(true);
  m_rolle->setWidget(m_inhalt);
  m_rolle->viewport()->setAutoFillBackground(false);
  m_inhalt->setAutoFillBackground(false);
  column->addWidget(m_rolle, 1);

  auto *knoepfe = new QHBoxLayout;
  knoepfe->setSpacing(10);
  knoepfe->addStretch(1);
  m_abbrechen = formularteile::blattAbbrechenKnopf(this, this);
  knoepfe->addWidget(m_abbrechen);
  m_speichern = new TelmokarButton(
      speichernTitel, std::nullopt,
      destruktiv ? TelmokarButton::Kind::destructive : TelmokarButton::Kind::primary,
      [speichern = std::move(speichern)] {
        // Calling an empty `std::function` would throw.
        if (speichern) speichern();
      },
      this);
  m_speichern->setAccessibleName(speichernTitel);
  // Return in a line edit then triggers saving.
  m_speichern->setDefault(true);
  knoepfe->addWidget(m_speichern);
  column->addLayout(knoepfe);
  // The owner adds its fields after this frame is built, and may show or hide them later: each
  // change of the content sizes the sheet anew.
  m_inhalt->installEventFilter(this);
}

bool VerwaltungsDialog::eventFilter(QObject *watched, QEvent *event) {
  // Qt posts a LayoutRequest when a child's size hint changes or a child is shown or hidden. The
  // event is passed on, not consumed, so the content's own layout still handles it.
  if (watched == m_inhalt && event->type() == QEvent::LayoutRequest) groesseAnpassen();
  return QDialog::eventFilter(watched, event);
}

void VerwaltungsDialog::showEvent(QShowEvent *event) {
  // Sized before the base class handles the event, as fields may have been added since
  // construction.
  groesseAnpassen();
  QDialog::showEvent(event);
}

void VerwaltungsDialog::setHinweis(const std::optional<QString> &hinweis) {
  m_hinweis->setText(hinweis.value_or(QString()));
  // The note is painted text: its name carries it to a screen reader.
  m_hinweis->setAccessibleName(hinweis.value_or(QString()));
  // An empty string still counts as a hint and keeps the line visible; only a missing value hides
  // it.
  m_hinweis->setVisible(hinweis.has_value());
  groesseAnpassen();
}

void VerwaltungsDialog::setFehler(const std::optional<QString> &fehler) {
  m_fehler->setText(fehler.value_or(QString()));
  m_fehlerZeile->setVisible(fehler.has_value());
  groesseAnpassen();
}

void VerwaltungsDialog::groesseAnpassen() {
  // Measuring activates the content's layout, which asks for this again.
  if (std::exchange(m_passtAn, true)) return;
  // The width is fixed; the content's height is taken at exactly the width it gets, so a
  // wrapped hint is never measured as one long line and cut.
  const QMargins rand = layout()->contentsMargins();
  const int breite = width() - rand.left() - rand.right();
  m_inhalt->layout()->activate();
  const int inhaltHoehe = m_inhalt->layout()->totalHeightForWidth(breite);
  // Without this minimum the resizable scroll area would squeeze the content into a low viewport
  // instead of scrolling it.
  m_inhalt->setMinimumHeight(inhaltHoehe);
  // Adds up everything but the scroll area. Title and button row each bring one spacing, which
  // matches the two gaps between the three items.
  int rahmen = rand.top() + rand.bottom();
  for (int i = 0; i < layout()->count(); ++i) {
    QLayoutItem *teil = layout()->itemAt(i);
    // Hidden items take neither height nor spacing in the layout, so they are skipped.
    if (teil->widget() == m_rolle || teil->isEmpty()) continue;
    rahmen += teil->sizeHint().height() + layout()->spacing();
  }
  // As tall as the window it belongs to allows, else as the screen allows.
  int verfuegbar = 0;
  if (parentWidget())
    verfuegbar = parentWidget()->window()->height();
  else if (QScreen *bildschirm = screen())
    verfuegbar = bildschirm->availableGeometry().height();
  // With 600 available, a frame of 150 and content of 700, the viewport gets 450 and the rest
  // scrolls; content of 300 is shown whole. If the space is unknown or smaller than the frame, the
  // full content height is used.
  const int sicht = verfuegbar > rahmen ? std::min(inhaltHoehe, verfuegbar - rahmen) : inhaltHoehe;
  m_rolle->setFixedHeight(std::max(sicht, 0));
  // Takes in the new fixed height first, so that the size hint read next is current.
  layout()->activate();
  resize(width(), layout()->totalSizeHint().height());
  m_passtAn = false;
}

void VerwaltungsDialog::setSpeichernTitel(const QString &titel) {
  m_speichern->setText(titel);
  m_speichern->setAccessibleName(titel);
  // The new title may need another width, so the button row has to be laid out again.
  m_speichern->updateGeometry();
}

void VerwaltungsDialog::setSpeichernAktiv(bool aktiv) {
  m_speichern->setEnabled(aktiv);
}

std::optional<QString> VerwaltungsDialog::hinweis() const {
  // `isHidden` reports only an explicit hide, so the answer is right even before the dialog is
  // shown, when `isVisible` would be false for every child.
  if (m_hinweis->isHidden()) return std::nullopt;
  return m_hinweis->text();
}

std::optional<QString> VerwaltungsDialog::fehler() const {
  if (m_fehlerZeile->isHidden()) return std::nullopt;
  return m_fehler->text();
}

// QDialog also routes Escape here. With a cancel action set, this method does not close the
// dialog; the action has to, and it must not call `reject` again, or the two would call each other
// endlessly.
void VerwaltungsDialog::reject() {
  if (m_abbrechenAktion)
    m_abbrechenAktion();
  else
    QDialog::reject();
}

void VerwaltungsDialog::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), AppTheme::Colors::windowBackground().color());
}
