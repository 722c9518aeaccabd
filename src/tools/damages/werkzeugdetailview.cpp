/*
 * Lays out the detail page of one tool as a scrolling column inside a frame with title, summary
 * and back label. The constructor builds it once from the given record: master data with picture
 * and state, photo management, the note if there is one, and the tool file. The page requests
 * nothing itself; its parts get the tool or its id and the session, and the file view loads its
 * lists when first shown.
 */
#include "tools/damages/werkzeugdetailview.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/macpage.h"
#include "tools/common/toolsseite.h"
#include "tools/damages/werkzeugakteview.h"
#include "tools/inventory/fotoverwaltungview.h"
#include "tools/inventory/objektbildview.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

WerkzeugDetailView::WerkzeugDetailView(Werkzeug werkzeug, ToolsAnmeldung &anmeldung,
                                       QWidget *parent)
    : QWidget(parent), m_werkzeug(std::move(werkzeug)) {
  setObjectName(QStringLiteral("WerkzeugDetailView"));
  auto *inhalt = new QWidget;
  auto *column = columnLayout(inhalt, 16, {24, 24, 24, 24});

  auto *bild = new QWidget;
  bild->setFixedSize(60, 56);
  auto *bildLayout = new QVBoxLayout(bild);
  bildLayout->setContentsMargins(0, 0, 0, 0);
  bildLayout->addWidget(
      new WerkzeugBildView(m_werkzeug.id, ObjektBildView::Groesse::vorschau, anmeldung), 0,
      Qt::AlignCenter);
  column->addWidget(new MacAbschnittKarte(
      QStringLiteral("Werkzeug"),
      new MacInfoLeiste(
          {{QStringLiteral("Typ"), m_werkzeug.typ.value_or(QString())},
           {QStringLiteral("Hersteller"), m_werkzeug.hersteller.value_or(QString())},
           {QStringLiteral("Seriennummer"), m_werkzeug.seriennummer.value_or(QString())}},
          MacInfoLeiste::Status{
              m_werkzeug.aktiv ? QStringLiteral("Aktiv") : QStringLiteral("Archiviert"),
              m_werkzeug.aktiv ? AppTheme::Colors::green() : AppTheme::Colors::orange()},
          bild)));
  column->addWidget(new MacAbschnittKarte(
      QStringLiteral("Foto"), new FotoVerwaltungView(BildArt::werkzeug, m_werkzeug.id, anmeldung)));
  // A missing and an empty note are treated alike: no card appears.
  if (m_werkzeug.notiz && !m_werkzeug.notiz->isEmpty()) {
    auto *notiz = new QLabel(*m_werkzeug.notiz);
    notiz->setObjectName(QStringLiteral("werkzeugNotiz"));
    // The note is free text, so markup in it is shown as typed.
    notiz->setTextFormat(Qt::PlainText);
    notiz->setWordWrap(true);
    notiz->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    notiz->setAccessibleName(QStringLiteral("Notiz: ") + *m_werkzeug.notiz);
    column->addWidget(new MacAbschnittKarte(QStringLiteral("Notiz"), notiz));
  }
  // Gets its own copy of the tool; m_akte only refers to the widget, which the layout's parent
  // owns.
  m_akte = new WerkzeugAkteView(m_werkzeug, anmeldung);
  column->addWidget(m_akte);
  column->addStretch(1);

  auto *scroll = new QScrollArea;
  scroll->setAccessibleName(m_werkzeug.name);
  // Lets the content follow the width of the page, so wrapped texts break anew instead of
  // scrolling sideways.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(inhalt);
  auto *rahmen = new DetailRahmen(m_werkzeug.name, zusammenfassung(m_werkzeug),
                                  QStringLiteral("Zur Werkzeugliste"), scroll);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(rahmen);
}

// Absent parts leave no stray separator: a type alone gives just the type, and neither gives an
// empty string.
QString WerkzeugDetailView::zusammenfassung(const Werkzeug &werkzeug) {
  QStringList teile;
  if (werkzeug.typ) teile << *werkzeug.typ;
  if (werkzeug.hersteller) teile << *werkzeug.hersteller;
  return teile.join(QStringLiteral(" · "));
}
