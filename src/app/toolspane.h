#pragma once

#include "tools/client/toolsanmeldung.h"

#include <QWidget>
#include <functional>
#include <optional>

// The Tools product's pane: the Tools window while the tools session is signed in, a progress
// indicator while it checks, and why it is not connected otherwise.
class ToolsPane : public QWidget {
  Q_OBJECT

public:
  using Builder = std::function<QWidget *(QWidget *parent)>;

  // `erneutAnmelden` leads to the sign-in screen; it is offered while the pane says why Tools
  // is not connected.
  ToolsPane(Builder makeWindow, std::function<void()> erneutAnmelden, QWidget *parent = nullptr);

  // Rebuilds the content only when what it shows changes (state or notice).
  void showState(const ToolsAnmeldung::Zustand &zustand);

private:
  Builder m_makeWindow;
  std::function<void()> m_erneutAnmelden;
  QWidget *m_content = nullptr;
  std::optional<std::pair<ToolsAnmeldung::Zustand::Art, std::optional<QString>>> m_shown;
};
