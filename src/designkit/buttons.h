#pragma once

#include "designkit/apptheme.h"
#include "designkit/hoverbutton.h"

#include <QKeySequence>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <optional>

using DesignAction = std::function<void()>;

// The push button of forms and sheets: primary (filled with the accent colour), secondary
// (bordered) or destructive (bordered, red). Default and cancel shortcuts and the enabled
// state are the caller's, as with any QPushButton.
class TelmokarButton : public QPushButton {
  Q_OBJECT

public:
  enum class Kind { primary, secondary, destructive };

  TelmokarButton(const QString &title, std::optional<QString> systemImage, Kind kind,
                 DesignAction action, QWidget *parent = nullptr);
  static TelmokarButton *destructive(const QString &title, std::optional<QString> systemImage,
                                     DesignAction action, QWidget *parent = nullptr);

  Kind kind() const { return m_kind; }
  std::optional<QString> systemImage() const { return m_systemImage; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  std::optional<QString> m_systemImage;
  Kind m_kind;
};

// A square icon button of page headers and toolbars; the title is only its accessible name.
class TelmokarToolbarAction : public HoverButton {
  Q_OBJECT

public:
  TelmokarToolbarAction(const QString &title, const QString &systemImage, const QString &helpText,
                        bool isDisabled, DesignAction action, QWidget *parent = nullptr);

  static TelmokarToolbarAction *add(const QString &helpText, bool isDisabled, DesignAction action,
                                    QWidget *parent = nullptr);
  static TelmokarToolbarAction *edit(const QString &helpText, bool isDisabled, DesignAction action,
                                     QWidget *parent = nullptr);
  static TelmokarToolbarAction *remove(const QString &helpText, bool isDisabled,
                                       DesignAction action, QWidget *parent = nullptr);
  static TelmokarToolbarAction *refresh(const QString &helpText, bool isDisabled,
                                        DesignAction action, QWidget *parent = nullptr);

  void setDisabledState(bool isDisabled);
  bool isDisabledState() const { return !isEnabled(); }
  QString systemImage() const { return m_systemImage; }
  // The symbol's colour for the current state.
  QColor symbolColor() const;

  QSize sizeHint() const override { return QSize(30, 30); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString m_systemImage;
};

// A small indeterminate progress indicator.
class ActivitySpinner : public QWidget {
  Q_OBJECT

public:
  explicit ActivitySpinner(int diameter = 16, QWidget *parent = nullptr);
  QSize sizeHint() const override { return QSize(m_diameter, m_diameter); }

protected:
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  int m_diameter;
  int m_step = 0;
  QTimer m_timer;
};

// The refresh button that turns into a spinner (in the same 30 × 30 space) while loading.
class TelmokarRefreshToolbarAction : public QWidget {
  Q_OBJECT

public:
  TelmokarRefreshToolbarAction(const QString &helpText, bool isLoading, bool isDisabled,
                               DesignAction action, QWidget *parent = nullptr);

  void setLoading(bool isLoading);
  void setDisabledState(bool isDisabled);
  bool isLoading() const { return m_loading; }
  TelmokarToolbarAction *button() const { return m_button; }
  ActivitySpinner *spinner() const { return m_spinner; }

  QSize sizeHint() const override { return QSize(30, 30); }

private:
  void sync();

  QString m_helpText;
  bool m_loading;
  TelmokarToolbarAction *m_button;
  ActivitySpinner *m_spinner;
};

// A filter chip above a list: selected chips are accent-tinted. Two styles:
// - outlined: the title in a thin frame;
// - counted: a status filter of a list page, the title followed by the number of entries it
//   lets through ("–" while that number is not known), checked while selected. The page decides
//   the selection: a click runs the action and leaves the chip as `setSelected` said. Its
//   accessible name is "<title>, <count or "unbekannt">", with ", ausgewählt" while selected.
class TelmokarFilterChip : public HoverButton {
  Q_OBJECT

public:
  enum class Style { outlined, counted };

  // An outlined chip.
  TelmokarFilterChip(const QString &title, bool isSelected, DesignAction action,
                     QWidget *parent = nullptr);
  // A counted chip.
  TelmokarFilterChip(const QString &title, std::optional<int> count, bool isSelected,
                     DesignAction action, QWidget *parent = nullptr);

  Style chipStyle() const { return m_style; }
  QString title() const { return text(); }
  void setSelected(bool isSelected);
  bool isSelected() const { return m_selected; }
  // Counted chips only.
  void setCount(std::optional<int> count);
  std::optional<int> count() const { return m_count; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void paintCounted(QPainter &painter);
  void syncName();
  void readAsChoice();

  Style m_style = Style::outlined;
  bool m_selected;
  std::optional<int> m_count;
};

// The link-like text button: a short label in the accent or a muted colour, optionally with
// " →", and a soft highlight under the pointer. The highlight reaches `kOutset` beyond the
// text on both sides; place the action that much further out to line its text up with
// neighbouring content.
class TelmokarTextAction : public HoverButton {
  Q_OBJECT

public:
  enum class Tone { accent, secondary };
  static constexpr int kOutset = 6;

  TelmokarTextAction(const QString &title, bool showsArrow, Tone tone,
                     std::optional<QKeySequence> shortcut, DesignAction action,
                     QWidget *parent = nullptr);

  QString title() const { return m_title; }
  // The label's colour for the current state (enabled, pressed).
  QColor labelColor() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString m_title;
  Tone m_tone;
};
