#pragma once

#include <QString>
#include <QWidget>
#include <optional>

// A centred progress indicator with a text, filling the available space.
class ConnectingIndicator : public QWidget {
  Q_OBJECT

public:
  explicit ConnectingIndicator(const QString &text, QWidget *parent = nullptr);
};

// Why the Tools product is not connected.
class ToolsNichtVerbunden : public QWidget {
  Q_OBJECT

public:
  explicit ToolsNichtVerbunden(const std::optional<QString> &grund, QWidget *parent = nullptr);
};
