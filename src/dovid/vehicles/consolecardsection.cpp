/*
 * Provides the frame of a tab drawn as a console card, which derived sections fill. A rebuild
 * empties the body with clearBody() and then adds notices, a placeholder or rows, which appear in
 * the order of the calls. The head stays in place throughout and is only updated through
 * showHead().
 */
#include "dovid/vehicles/consolecardsection.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/console.h"
#include "designkit/designtext.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ConsoleCardSection::ConsoleCardSection(VehiclesView &page, const Vehicle &vehicle,
                                       const QString &title, std::function<void()> refresh,
                                       QWidget *parent)
    : VehicleSectionContent(page, vehicle, parent) {
  // Held as a plain QWidget; countText() and showHead() cast it back to DesignText, so it must
  // remain one.
  m_count = consoleHeadMeta(QString());
  m_spinner = new ActivitySpinner(14);
  m_refresh =
      new TelmokarTextAction(QStringLiteral("Aktualisieren"), false,
                             TelmokarTextAction::Tone::accent, std::nullopt, std::move(refresh));
  m_refresh->setAccessibleName(QStringLiteral("Aktualisieren"));
  m_head = consoleHeadParts({m_count, m_spinner, m_refresh});

  auto *content = new QWidget;
  m_body = columnLayout(content, 0);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new ConsoleCard(title, m_head, content));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString ConsoleCardSection::countText() const {
  return static_cast<DesignText *>(m_count)->text();
}

void ConsoleCardSection::addHeadAction(QWidget *action) {
  // Appended at the end of the head's layout, so several actions appear in the order they were
  // added.
  m_head->layout()->addWidget(action);
}

void ConsoleCardSection::showHead(const QString &count, bool loading) {
  static_cast<DesignText *>(m_count)->setText(count);
  m_spinner->setVisible(loading);
  m_refresh->setEnabled(!loading);
}

void ConsoleCardSection::clearBody() {
  // takeAt() hands over the layout item but leaves its widget alive, so both are deleted. This
  // happens at once: pointers to old rows, or to a column from addRowColumn(), are invalid
  // afterwards. An item without a widget gives null, which delete ignores.
  while (QLayoutItem *item = m_body->takeAt(0)) {
    delete item->widget();
    delete item;
  }
}

namespace {

DesignText *mutedText(const QString &text) {
  return new DesignText(text, AppTheme::systemFont(12), AppTheme::Colors::textSecondary());
}

} // namespace

void ConsoleCardSection::addNotice(const QString &text, int bottomMargin) {
  auto *host = new QWidget;
  auto *row = rowLayout(host, 8, {16, 12, 16, bottomMargin});
  row->addWidget(new DotView(AppTheme::Colors::orange(), 7), 0, Qt::AlignTop);
  DesignText *line = mutedText(text);
  line->setLineLimit(0);
  row->addWidget(line, 1);
  m_body->addWidget(host);
}

void ConsoleCardSection::addPlaceholder(const QString &text) {
  auto *host = new QWidget;
  auto *column = new QVBoxLayout(host);
  column->setContentsMargins(16, 12, 16, 12);
  column->addWidget(mutedText(text));
  m_body->addWidget(host);
}

// The column belongs to a host widget already in the body, so the caller only adds rows and must
// not delete it.
QVBoxLayout *ConsoleCardSection::addRowColumn() {
  auto *rows = new QWidget;
  auto *column = columnLayout(rows, 0, {0, 4, 0, 4});
  m_body->addWidget(rows);
  return column;
}
