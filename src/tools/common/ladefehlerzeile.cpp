/*
 * Shows the outcome of a load as one line in two forms, error or notice. Both go through zeigen,
 * which sets text, colour and accessible names together and so leaves nothing over from the form
 * shown before. An error without a value hides the line, whichever form it had.
 */
#include "tools/common/ladefehlerzeile.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/symbols.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

LadeFehlerZeile::LadeFehlerZeile(const QString &was, std::function<void()> erneut, QWidget *parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("LadeFehlerZeile"));
  // As high as its text, also in a form that has height to spare.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto *zeile = rowLayout(this, 6);
  m_symbol = Symbols::label(QStringLiteral("exclamationmark.triangle"),
                            AppTheme::Colors::red().color(), 13);
  zeile->addWidget(m_symbol, 0, Qt::AlignTop);
  m_text =
      new DesignText(QString(), AppTheme::textStyle(TextStyle::footnote), AppTheme::Colors::red());
  m_text->setLineLimit(0);
  zeile->addWidget(m_text, 1);
  m_erneut =
      new TelmokarTextAction(QStringLiteral("Erneut laden"), false,
                             TelmokarTextAction::Tone::accent, std::nullopt, std::move(erneut));
  m_erneut->setObjectName(QStringLiteral("erneutLaden"));
  m_erneut->setAccessibleName(QStringLiteral("Erneut laden: ") + was);
  zeile->addWidget(m_erneut, 0, Qt::AlignTop);
  // Hidden explicitly, so that showing the parent does not bring out an empty line.
  hide();
}

void LadeFehlerZeile::zeigen(const QString &text, bool fehler) {
  m_text->setText(text);
  m_text->setColor(fehler ? AppTheme::Colors::red() : AppTheme::Colors::secondary());
  m_text->setAccessibleName(text);
  // Symbol and retry belong to an error alone; a notice that follows an error has to take both
  // away again.
  m_symbol->setVisible(fehler);
  m_erneut->setVisible(fehler);
  setAccessibleName(text);
  show();
}

void LadeFehlerZeile::setFehler(const std::optional<QString> &text) {
  if (!text) {
    hide();
    return;
  }
  zeigen(*text, true);
}

void LadeFehlerZeile::setFehlerMitZeile(const std::optional<QString> &text) {
  setFehler(text);
  // Only a form layout set directly on the parent is found; with any other layout this does the
  // same as setFehler.
  if (auto *felder =
          parentWidget() ? qobject_cast<QFormLayout *>(parentWidget()->layout()) : nullptr)
    felder->setRowVisible(this, text.has_value());
}

void LadeFehlerZeile::setHinweis(const QString &text) {
  zeigen(text, false);
}

QString LadeFehlerZeile::text() const {
  // The label keeps its last text after hide(), so the hidden state decides. isHidden() asks about
  // this line itself: a text set before the window is shown is already answered, which isVisible()
  // would deny.
  return isHidden() ? QString() : m_text->text();
}
