#pragma once

#include "designkit/apptheme.h"

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

enum class AppToastStyle { success, information, warning, error };
Q_DECLARE_METATYPE(AppToastStyle)

QString appToastSymbol(AppToastStyle style);
const ThemeColor &appToastTint(AppToastStyle style);

struct AppToastMessage {
  QString text;
  AppToastStyle style = AppToastStyle::success;
  bool operator==(const AppToastMessage &) const = default;
};

// Posts "TELMOKARAppToast" with "text" (the text) and "style" (the AppToastStyle value itself) in
// the sender's window, whose toast host shows it. Without a sender (its window was closed) the
// toast is lost, as one posted while no host is on screen.
void postAppToast(const QWidget *sender, const QString &text, AppToastStyle style);
// The window a toast from `sender` goes to. A save that outlives its sheet takes it when it
// starts and posts with it, so that its toast still reaches the window the sheet was in.
QPointer<QWidget> appToastWindow(const QWidget *sender);

// The message of a toast notification: none when "text" is missing or not a string; a
// missing or mistyped "style" counts as success.
std::optional<AppToastMessage> appToastMessageFromUserInfo(const QVariantMap &userInfo);

// The dismissal timer of the toast host; tests replace it with one they fire by hand.
class ToastTimer {
public:
  virtual ~ToastTimer() = default;
  virtual void start(int milliseconds, std::function<void()> fire) = 0;
  virtual void cancel() = 0;
};

// The toast itself: the style's symbol and the text on a rounded card, at most 420 wide.
class AppToastView : public QWidget {
  Q_OBJECT

public:
  explicit AppToastView(QWidget *parent = nullptr);
  void setMessage(const AppToastMessage &message);
  AppToastMessage message() const { return m_message; }
  // The size the toast takes when it may be at most `availableWidth` wide.
  QSize sizeFor(int availableWidth) const;
  // The text's lines as drawn at `textWidth`: broken between words, inside a word only when
  // the word alone is wider than the line.
  QStringList textLines(int textWidth) const;
  // The width the text has in a toast of `size`.
  static int textWidthFor(QSize size);
  // The card in the view's coordinates; the view around it leaves room for the shadow.
  QRectF cardRect() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  int textHeight(int width) const;
  void layOut(class QTextLayout &layout, int width) const;

  AppToastMessage m_message;
};

// Shows the toasts posted in the window that `window` belongs to, one at a time in the
// top-trailing corner of `window` for 2.8 s. A newer toast replaces the shown one at once and
// restarts the 2.8 s.
class AppToastHost : public QObject {
  Q_OBJECT

public:
  static constexpr int kDisplayMilliseconds = 2800;

  explicit AppToastHost(QWidget *window, std::unique_ptr<ToastTimer> timer = nullptr);
  ~AppToastHost() override;

  std::optional<AppToastMessage> message() const { return m_message; }
  AppToastView *view() const { return m_view; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void received(const QString &name, const QVariantMap &userInfo);
  void dismiss();
  void place();

  QPointer<QWidget> m_window;
  AppToastView *m_view;
  std::unique_ptr<ToastTimer> m_timer;
  std::optional<AppToastMessage> m_message;
};
