/*
 * Builds the placeholder for a running load as a widget without a parent, which the caller has to
 * place in a layout or otherwise own.
 */
#include "tools/common/ladehinweis.h"

#include "designkit/apptheme.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"

#include <QVBoxLayout>

QWidget *ladeHinweis(const QString &text, int hoehe) {
  auto *bereich = new QWidget;
  bereich->setObjectName(QStringLiteral("ladeHinweis"));
  bereich->setMinimumHeight(hoehe);
  bereich->setAccessibleName(text.isEmpty() ? QStringLiteral("Wird geladen …") : text);
  auto *column = new QVBoxLayout(bereich);
  // This stretch and the equal one at the end share the spare height, which keeps indicator and
  // text in the middle when the area grows beyond `hoehe`.
  column->addStretch(1);
  column->addWidget(new ActivitySpinner(20), 0, Qt::AlignHCenter);
  if (!text.isEmpty()) {
    auto *hinweis = new DesignText(text, AppTheme::textStyle(TextStyle::callout),
                                   AppTheme::Colors::secondary());
    hinweis->setAlignment(Qt::AlignCenter);
    column->addWidget(hinweis, 0, Qt::AlignHCenter);
  }
  column->addStretch(1);
  return bereich;
}
