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
  void setResults(const QList<FleetSearchResult> &results,
                  const std::function<void(const FleetSearchResult &)> &onSelect);
  int rowCount() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QVBoxLayout *m_layout;
};

// The fleet search field of the page header: placeholder "Fahrzeug, Fahrer, Kennzeichen",
// results in a panel under the field while the trimmed text is not empty, Return opens the first
// one, Escape clears, Ctrl+K focuses it from anywhere in the window. The results are chosen with
// the pointer: no key moves through them.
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
  // The results wait for the user: typing or focusing the field opens them; a page change, a
  // dialog or another window closes them.
  bool m_dismissed = true;
};
