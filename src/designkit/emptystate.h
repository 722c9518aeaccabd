#pragma once

#include "designkit/buttons.h"

#include <QWidget>
#include <optional>

// The centred message a page shows instead of an empty list: symbol, title, description and,
// when both a button title and an action are given, a call-to-action button.
class TelmokarEmptyState : public QWidget {
  Q_OBJECT

public:
  TelmokarEmptyState(const QString &title, const QString &description, const QString &systemImage,
                     std::optional<QString> buttonTitle = std::nullopt,
                     const QString &buttonSystemImage = QStringLiteral("plus"),
                     DesignAction action = {}, QWidget *parent = nullptr);

  TelmokarButton *button() const { return m_button; }

private:
  TelmokarButton *m_button = nullptr;
};
