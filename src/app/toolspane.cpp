/*
 * Shows one content widget at a time and builds a new one when the sign-in state or its notice
 * changes.
 */
#include "app/toolspane.h"

#include "app/productframes.h"

#include <QVBoxLayout>

ToolsPane::ToolsPane(Builder makeWindow, std::function<void()> erneutAnmelden, QWidget *parent)
    : QWidget(parent), m_makeWindow(std::move(makeWindow)),
      m_erneutAnmelden(std::move(erneutAnmelden)) {
  setObjectName(QStringLiteral("ToolsPane"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

void ToolsPane::showState(const ToolsAnmeldung::Zustand &zustand) {
  const auto shown = std::make_pair(zustand.art, zustand.hinweis);
  // m_shown starts empty and equals no pair, so the first call builds in any case.
  if (m_shown == shown) return;
  m_shown = shown;
  if (m_content) {
    // Deletion waits for the event loop, in case the old content is itself still running code;
    // hiding takes it off the screen at once.
    m_content->hide();
    m_content->deleteLater();
  }
  using Art = ToolsAnmeldung::Zustand::Art;
  switch (zustand.art) {
  case Art::angemeldet:
    m_content = m_makeWindow(this);
    break;
  case Art::pruefe:
    m_content = new ConnectingIndicator(QStringLiteral("Tools wird verbunden …"), this);
    break;
  case Art::abgemeldet:
    m_content = new ToolsNichtVerbunden(zustand.hinweis, m_erneutAnmelden, this);
    break;
  }
  layout()->addWidget(m_content);
  m_content->show();
}
