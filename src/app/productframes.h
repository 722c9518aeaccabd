#pragma once

#include <QString>
#include <QWidget>
#include <optional>

// An empty product frame with the product's name, until the product's window exists.
class ProductPlaceholder : public QWidget {
  Q_OBJECT

public:
  ProductPlaceholder(const QString &productName, const QString &symbol, QWidget *parent = nullptr);
};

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
