#pragma once

#include "tools/client/toolsanmeldung.h"

#include <QWidget>
#include <functional>
#include <optional>

// The Tools product's pane: the Tools window while the tools session is signed in, a progress
// indicator while it checks, and why it is not connected otherwise.
class ToolsBereich : public QWidget {
  Q_OBJECT

public:
  using Builder = std::function<QWidget *(QWidget *parent)>;

  ToolsBereich(Builder toolsFenster, QWidget *parent = nullptr);

  // Rebuilds the content only when what it shows changes (state or notice).
  void zeige(const ToolsAnmeldung::Zustand &zustand);

private:
  Builder m_toolsFenster;
  QWidget *m_inhalt = nullptr;
  std::optional<std::pair<ToolsAnmeldung::Zustand::Art, std::optional<QString>>> m_gezeigt;
};
