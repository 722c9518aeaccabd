/*
 * Provides the navigation stack of a section and the frames its pages are put in. A detail page is
 * pushed onto the stack inside a `DetailRahmen`, whose back button either runs a given callback or
 * climbs the parent chain to the stack and pops the page. The page, detail frame and action bar
 * paint the window background themselves, while the headers and bars arrange widgets handed in by
 * the caller.
 */
#include "tools/common/toolsseite.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/designtext.h"
#include "designkit/macpage.h"

#include <QPainter>
#include <QVBoxLayout>

ToolsNavigation::ToolsNavigation(QWidget *wurzel, QWidget *parent) : QStackedWidget(parent) {
  setObjectName(QStringLiteral("ToolsNavigation"));
  // The first widget added becomes the current one, so the root page shows at once and stays at
  // index 0.
  addWidget(wurzel);
}

void ToolsNavigation::push(QWidget *seite) {
  // Pages are appended, so the highest index is always the top page; `zurueck` relies on this.
  addWidget(seite);
  setCurrentWidget(seite);
}

void ToolsNavigation::zurueck() {
  if (count() <= 1) return;
  QWidget *oben = widget(count() - 1);
  // `removeWidget` does not delete the page. Deletion is deferred because this call usually comes
  // from the back button inside that very page.
  removeWidget(oben);
  oben->deleteLater();
  // The count has already dropped: with three pages, index 2 is removed, the count is 2 and index
  // 1 becomes current.
  setCurrentIndex(count() - 1);
}

ToolsNavigation *ToolsNavigation::von(const QWidget *seite) {
  // The search starts at the parent, so a stack passed in finds only a stack around it, not
  // itself. A null page gives null.
  for (QWidget *w = seite ? seite->parentWidget() : nullptr; w; w = w->parentWidget())
    if (auto *navigation = qobject_cast<ToolsNavigation *>(w)) return navigation;
  return nullptr;
}

ToolsSeite::ToolsSeite(ToolsBereich bereich, bool eigenerKopf, QWidget *inhalt, QWidget *parent)
    : QWidget(parent), m_bereich(bereich), m_eigenerKopf(eigenerKopf) {
  setObjectName(QStringLiteral("ToolsSeite"));
  auto *column = columnLayout(this, 0);
  // No page draws without its own header; nothing goes above it.
  if (inhalt) column->addWidget(inhalt, 1);
}

void ToolsSeite::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), AppTheme::Colors::windowBackground().color());
}

ToolsSeitenkopf::ToolsSeitenkopf(const QString &titel, std::optional<QString> untertitel,
                                 QList<QWidget *> aktionen, QWidget *parent)
    : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto *row = rowLayout(this, 16, {24, 12, 24, 12});
  auto *texte = new QVBoxLayout;
  texte->setSpacing(2);
  texte->addWidget(
      new DesignText(titel, AppTheme::Typography::title24(), AppTheme::Colors::textPrimary()));
  // Without a value the line is left out; an empty string still reserves it, which keeps the
  // header's height steady.
  if (untertitel) {
    auto *zweite = new DesignText(*untertitel, AppTheme::textStyle(TextStyle::subheadline),
                                  AppTheme::Colors::secondary());
    // An empty second line still takes its height.
    zweite->setMinimumHeight(QFontMetrics(AppTheme::textStyle(TextStyle::subheadline)).height());
    texte->addWidget(zweite);
  }
  row->addLayout(texte);
  row->addStretch(1);
  // A fixed gap that remains between title and actions when the stretch has shrunk to nothing.
  row->addSpacing(16);
  for (QWidget *aktion : aktionen)
    row->addWidget(aktion);
}

DetailRahmen::DetailRahmen(const QString &titel, std::optional<QString> zusammenfassung,
                           const QString &zurueckTitel, QWidget *inhalt,
                           std::function<void()> schliessen, QWidget *parent)
    : QWidget(parent) {
  auto *column = columnLayout(this, 0);
  auto *zurueck = new MacHauptaktion(zurueckTitel, QStringLiteral("chevron.left"),
                                     [this, schliessen = std::move(schliessen)] {
                                       if (schliessen) {
                                         // A given callback replaces the pop entirely, so it must
                                         // close the page itself.
                                         schliessen();
                                       } else if (auto *navigation = ToolsNavigation::von(this)) {
                                         navigation->zurueck();
                                       }
                                     });
  column->addWidget(new MacSeitenkopf(titel, std::move(zusammenfassung), std::nullopt,
                                      QStringLiteral("Suchen"), {}, {zurueck}));
  if (inhalt) column->addWidget(inhalt, 1);
}

void DetailRahmen::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), AppTheme::Colors::windowBackground().color());
}

AktionsLeiste::AktionsLeiste(QList<QWidget *> inhalt, QWidget *parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto *row = rowLayout(this, 8, {24, 8, 24, 8});
  row->addStretch(1);
  for (QWidget *knopf : inhalt)
    row->addWidget(knopf);
}

void AktionsLeiste::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), AppTheme::Colors::windowBackground().color());
  // Painted over the background as the lowest pixel row: in a bar 40 high it covers y from 39 to
  // 40.
  painter.fillRect(QRectF(0, height() - 1, width(), 1), AppTheme::Colors::divider().color());
}

LoeschenKnopf::LoeschenKnopf(const QString &titel, std::function<void()> aktion, QWidget *parent)
    : TelmokarButton(titel, QStringLiteral("trash"), TelmokarButton::Kind::destructive,
                     std::move(aktion), parent) {
  setAccessibleName(titel);
}

BereichPlatzhalter::BereichPlatzhalter(const QString &titel, QWidget *parent) : QWidget(parent) {
  auto *column = columnLayout(this, 0);
  column->addWidget(new MacSeitenkopf(titel, std::optional<QString>(), std::nullopt));
  // Keeps the header at the top instead of letting it spread over the page.
  column->addStretch(1);
}
