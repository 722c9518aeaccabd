#pragma once

#include "designkit/cardsurface.h"
#include "designkit/designtext.h"
#include "designkit/licenseplate.h"

#include <QWidget>
#include <functional>
#include <optional>

// The rounded symbol tile that heads most cards.
class TelmokarCardIcon : public QWidget {
  Q_OBJECT

public:
  TelmokarCardIcon(const QString &systemImage, ThemeColor color, bool isHovering, double size = 46,
                   QWidget *parent = nullptr);

  void setColor(ThemeColor color);
  void setHovering(bool isHovering);
  void setTileSize(double size);
  bool isHovering() const { return m_hovering; }
  double tileSize() const { return m_size; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString m_systemImage;
  ThemeColor m_color;
  bool m_hovering;
  double m_size;
};

// A titled card around a form section.
class TelmokarEditorCard : public TelmokarCardSurface {
  Q_OBJECT

public:
  TelmokarEditorCard(const QString &title, const QString &systemImage, QWidget *content,
                     QWidget *parent = nullptr);
};

// An icon above free content on a tinted card.
class TelmokarInfoCard : public TelmokarCardSurface {
  Q_OBJECT

public:
  TelmokarInfoCard(ThemeColor accentColor, const QString &systemImage, QWidget *content,
                   QWidget *parent = nullptr);
};

// The look settings of a detail card; the defaults are the kit's.
struct TelmokarDetailCardLook {
  ThemeColor iconColor = AppTheme::Colors::blue();
  std::optional<ThemeColor> statusColor;
  std::optional<QString> badgeText;
  double minHeight = 180;
  QFont valueFont = AppTheme::Typography::headline();
  std::optional<int> valueLineLimit = 2;
};

// A key-figure card: icon tile with an optional badge or status dot, caption, value and
// explanation.
class TelmokarDetailCard : public TelmokarCardSurface {
  Q_OBJECT

public:
  TelmokarDetailCard(const QString &title, const QString &value, const QString &subtitle,
                     const QString &systemImage, TelmokarDetailCardLook look = {},
                     QWidget *parent = nullptr);
  // Every argument given, as the Dovid pages create it.
  TelmokarDetailCard(const QString &title, const QString &value, const QString &subtitle,
                     const QString &systemImage, ThemeColor iconColor,
                     std::optional<ThemeColor> statusColor, std::optional<QString> badgeText,
                     double minHeight, const QFont &valueFont, std::optional<int> valueLineLimit,
                     QWidget *parent = nullptr);

  void setIconColor(ThemeColor color);
  void setStatusColor(std::optional<ThemeColor> color);
  void setBadgeText(std::optional<QString> text);
  void setMinHeight(double minHeight);
  void setValueFont(const QFont &font);
  void setValueLineLimit(std::optional<int> lines);

  enum class Marker { none, badge, dot };
  Marker marker() const;
  // The colour of the badge (status colour, else icon colour).
  QColor badgeColor() const;

private:
  void rebuildMarker();

  TelmokarDetailCardLook m_look;
  TelmokarCardIcon *m_icon;
  QWidget *m_markerSlot;
  DesignText *m_value;
};

// A selectable vehicle row: icon, name, number plate (or "Ohne Kennzeichen"), detail line,
// and a chevron or a status dot. Its owner handles `clicked` and passes the selection in.
class TelmokarVehicleSelectionCard : public TelmokarCardSurface {
  Q_OBJECT

public:
  TelmokarVehicleSelectionCard(const QString &vehicleName, const QString &licensePlate,
                               const QString &detailText, const QString &systemImage,
                               ThemeColor accentColor, ThemeColor statusColor, bool isSelected,
                               bool showsChevron, QWidget *parent = nullptr);

  bool showsPlate() const;
  QColor chevronColor() const;

Q_SIGNALS:
  void clicked();

protected:
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  ThemeColor m_accent;
  TelmokarCardIcon *m_icon;
  TelmokarLicensePlate *m_plate = nullptr;
  QWidget *m_chevron = nullptr;
};

// A clickable card that shows hover and selection; its content may follow the hover flag
// through `hoverChanged`.
class TelmokarSelectionCard : public TelmokarCardSurface {
  Q_OBJECT

public:
  TelmokarSelectionCard(ThemeColor accentColor, bool isSelected, std::function<void()> action,
                        QWidget *content, QWidget *parent = nullptr);

protected:
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  std::function<void()> m_action;
};

// The header row of a group: icon tile, title and subtitle, optional trailing symbol, and a
// selection bar while selected. Its owner handles `clicked` and passes the selection in.
class TelmokarGroupHeader : public QWidget {
  Q_OBJECT

public:
  TelmokarGroupHeader(const QString &title, const QString &subtitle, const QString &systemImage,
                      ThemeColor accentColor, bool isSelected,
                      std::optional<QString> trailingSystemImage = std::nullopt,
                      ThemeColor trailingColor = AppTheme::Colors::secondary(),
                      QWidget *parent = nullptr);

  void setSelected(bool isSelected);
  bool isSelected() const { return m_selected; }
  bool isHovering() const { return m_hovering; }
  // The row's fill opacity of the theme blue for the current state.
  double fillOpacity() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

Q_SIGNALS:
  void clicked();

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  QString m_title, m_subtitle, m_systemImage;
  ThemeColor m_accent;
  bool m_selected;
  std::optional<QString> m_trailingSystemImage;
  ThemeColor m_trailingColor;
  bool m_hovering = false;
};
