/*
 * Both pages are assembled completely in their constructors and keep no members of their own. Each
 * child widget gets the page as its Qt parent and is deleted with it. A stretch at the top and at
 * the bottom takes up the spare height equally, which keeps the content vertically centred.
 */
#include "app/productframes.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/symbols.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ConnectingIndicator::ConnectingIndicator(const QString &text, QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ConnectingIndicator"));
  auto *layout = new QVBoxLayout(this);
  layout->setSpacing(10);
  layout->addStretch(1);
  auto *progress = new QProgressBar(this);
  // An equal minimum and maximum of 0 puts the bar in Qt's busy state, which moves without
  // claiming a percentage.
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setFixedSize(160, 6);
  progress->setAccessibleName(text);
  layout->addWidget(progress, 0, Qt::AlignHCenter);
  auto *label = new QLabel(text, this);
  label->setObjectName(QStringLiteral("text"));
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(QStringLiteral("color: %1;")
                           .arg(AppTheme::styleSheetColor(AppTheme::Colors::textSecondary())));
  layout->addWidget(label);
  layout->addStretch(1);
}

ToolsNichtVerbunden::ToolsNichtVerbunden(const std::optional<QString> &grund,
                                         std::function<void()> erneutAnmelden, QWidget *parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("ToolsNichtVerbunden"));
  auto *layout = columnLayout(this, 10, {32, 32, 32, 32});
  layout->addStretch(1);
  auto *icon = Symbols::label(QStringLiteral("wrench.and.screwdriver"),
                              AppTheme::Colors::textSecondary(), 34, this);
  layout->addWidget(icon, 0, Qt::AlignHCenter);
  auto *title = new QLabel(QStringLiteral("TELMOKAR Tools ist nicht verbunden"), this);
  title->setObjectName(QStringLiteral("title"));
  title->setFont(AppTheme::textStyle(TextStyle::title3, QFont::DemiBold));
  title->setAlignment(Qt::AlignCenter);
  layout->addWidget(title);
  // Only a missing value drops the label; an empty string would still add one, with its spacing.
  if (grund) {
    auto *reason = new QLabel(*grund, this);
    reason->setObjectName(QStringLiteral("grund"));
    reason->setWordWrap(true);
    reason->setAlignment(Qt::AlignCenter);
    reason->setStyleSheet(QStringLiteral("color: %1;")
                              .arg(AppTheme::styleSheetColor(AppTheme::Colors::textSecondary())));
    layout->addWidget(reason);
  }
  // An empty std::function gets no button, because calling it on a click would throw
  // std::bad_function_call.
  if (erneutAnmelden) {
    auto *anmelden = new QPushButton(QStringLiteral("Erneut anmelden"), this);
    anmelden->setObjectName(QStringLiteral("erneutAnmelden"));
    anmelden->setDefault(true);
    // The connection owns the moved callback from here on, so the parameter must not be used
    // afterwards.
    connect(anmelden, &QPushButton::clicked, this, std::move(erneutAnmelden));
    layout->addWidget(anmelden, 0, Qt::AlignHCenter);
  }
  layout->addStretch(1);
}
