#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

// A centred progress indicator with a text, filling the available space.
class ConnectingIndicator : public QWidget {
  Q_OBJECT

public:
  explicit ConnectingIndicator(const QString &text, QWidget *parent = nullptr);
};

// Why the Tools product is not connected, and the way back to the sign-in screen.
class ToolsNichtVerbunden : public QWidget {
  Q_OBJECT

public:
  ToolsNichtVerbunden(const std::optional<QString> &grund, std::function<void()> erneutAnmelden,
                      QWidget *parent = nullptr);
};
