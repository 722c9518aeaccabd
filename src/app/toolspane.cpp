#include "app/toolsbereich.h"

#include "app/produktplatzhalter.h"

#include <QVBoxLayout>

ToolsBereich::ToolsBereich(Builder toolsFenster, QWidget *parent)
    : QWidget(parent), m_toolsFenster(std::move(toolsFenster)) {
  setObjectName(QStringLiteral("ToolsBereich"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

void ToolsBereich::zeige(const ToolsAnmeldung::Zustand &zustand) {
  const auto gezeigt = std::make_pair(zustand.art, zustand.hinweis);
  if (m_gezeigt == gezeigt) return;
  m_gezeigt = gezeigt;
  if (m_inhalt) {
    m_inhalt->hide();
    m_inhalt->deleteLater();
  }
  using Art = ToolsAnmeldung::Zustand::Art;
  switch (zustand.art) {
  case Art::angemeldet:
    m_inhalt = m_toolsFenster(this);
    break;
  case Art::pruefe:
    m_inhalt = new Verbindungsanzeige(QStringLiteral("Tools wird verbunden …"), this);
    break;
  case Art::abgemeldet:
    m_inhalt = new ToolsNichtVerbunden(zustand.hinweis, this);
    break;
  }
  layout()->addWidget(m_inhalt);
  m_inhalt->show();
}
