#pragma once

#include "designkit/fleetheadercontrols.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QVBoxLayout;

// The panel of search results that hangs below the search field, over the page content.
class FleetSearchResultsPanel : public QWidget {
  Q_OBJECT

public:
  explicit FleetSearchResultsPanel(QWidget *parent);
  // `moreCount`: hits beyond `results` that the search found but does not list.
  void setResults(const QList<FleetSearchResult> &results,
                  const std::function<void(const FleetSearchResult &)> &onSelect,
                  int moreCount = 0);
  int rowCount() const;
  // The row chosen with the arrow keys (-1: none); drawn like a row under the pointer.
  void setHighlighted(int row);
  int highlighted() const { return m_highlighted; }
  static QString moreText(int moreCount);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QVBoxLayout *m_layout;
  int m_highlighted = -1;
};

// The fleet search field of the page header: placeholder "Fahrzeug, Fahrer, Kennzeichen",
// results in a panel under the field while the trimmed text is not empty, the arrow keys move
// through them and Return opens the highlighted one (the first when none is), Escape clears,
// Ctrl+K focuses it from anywhere in the window.
class FleetControlSearchField : public QWidget {
  Q_OBJECT

public:
  FleetControlSearchField(FleetSearchTextBinding text, QList<FleetSearchResult> results,
                          std::function<void(const FleetSearchResult &)> onSelect,
                          QWidget *parent = nullptr);
  ~FleetControlSearchField() override;

  void setBinding(FleetSearchTextBinding text);
  void setResults(const QList<FleetSearchResult> &results);
  void setOnSelect(std::function<void(const FleetSearchResult &)> onSelect);
  // How many hits the search found beyond the results it hands over.
  void setMoreResultCount(int count);
  int highlightedResult() const { return m_highlighted; }

  QString text() const;
  QLineEdit *lineEdit() const { return m_edit; }
  bool isResultsPanelVisible() const;
  FleetSearchResultsPanel *resultsPanel() const { return m_panel; }

  QSize sizeHint() const override { return QSize(300, 30); }

protected:
  void paintEvent(QPaintEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  void moveEvent(QMoveEvent *event) override;

private:
  void textChanged(const QString &text);
  void updateTrailing();
  void updatePanel();
  void installShortcut();
  void moveHighlight(int step);
  // Hides the results until the text changes or the field gets the focus again.
  void dismissPanel();

  FleetSearchTextBinding m_binding;
  QList<FleetSearchResult> m_results;
  std::function<void(const FleetSearchResult &)> m_onSelect;
  QLineEdit *m_edit;
  QAbstractButton *m_clear;
  QWidget *m_hint;
  QPointer<FleetSearchResultsPanel> m_panel;
  QPointer<QWidget> m_shortcutWindow;
  int m_moreCount = 0;
  int m_highlighted = -1;
  // The results wait for the user: typing or focusing the field opens them; a page change, a
  // dialog or another window closes them.
  bool m_dismissed = true;
};
