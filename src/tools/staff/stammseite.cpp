#include "tools/staff/stammseite.h"

#include "designkit/designtext.h"
#include "tools/common/kopfzusammenfassung.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

KlickZeile::KlickZeile(const QString &name, const QString &hinweis, std::function<void()> oeffnen,
                       QWidget *parent)
    : QAbstractButton(parent), m_oeffnen(std::move(oeffnen)) {
  setAccessibleName(name);
  setAccessibleDescription(hinweis);
  setToolTip(hinweis);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  connect(this, &QAbstractButton::clicked, this, &KlickZeile::oeffnen);
}

void KlickZeile::oeffnen() {
  if (m_oeffnen) m_oeffnen();
}

void KlickZeile::keyPressEvent(QKeyEvent *event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void KlickZeile::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  if (m_hover) painter.fillRect(rect(), AppTheme::Colors::subtleFill().color());
  if (hasFocus()) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppTheme::Colors::accent().color(), 2));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
  }
}

void KlickZeile::enterEvent(QEnterEvent *event) {
  m_hover = true;
  update();
  QAbstractButton::enterEvent(event);
}

void KlickZeile::leaveEvent(QEvent *event) {
  m_hover = false;
  update();
  QAbstractButton::leaveEvent(event);
}

namespace stammseite {

namespace {

QFrame *trenner() {
  auto *linie = new QFrame;
  linie->setFixedHeight(1);
  linie->setAutoFillBackground(true);
  QPalette palette = linie->palette();
  palette.setColor(QPalette::Window, AppTheme::Colors::divider().color());
  linie->setPalette(palette);
  return linie;
}

} // namespace

QWidget *zeilenListe(const QList<QWidget *> &zeilen, QWidget *leer) {
  auto *liste = new QWidget;
  auto *column = new QVBoxLayout(liste);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (zeilen.isEmpty()) {
    column->addWidget(leer);
    return liste;
  }
  delete leer;
  for (qsizetype i = 0; i < zeilen.size(); ++i) {
    column->addWidget(zeilen.at(i));
    if (i + 1 == zeilen.size()) break;
    auto *eingerueckt = new QHBoxLayout;
    eingerueckt->setContentsMargins(16, 0, 0, 0);
    eingerueckt->addWidget(trenner());
    column->addLayout(eingerueckt);
  }
  return liste;
}

QWidget *leerText(const QString &text, int mindestHoehe) {
  auto *feld = new QWidget;
  feld->setMinimumHeight(mindestHoehe);
  auto *column = new QVBoxLayout(feld);
  column->setSpacing(8);
  column->addStretch(1);
  auto *label =
      new DesignText(text, AppTheme::textStyle(TextStyle::callout), AppTheme::Colors::secondary());
  label->setObjectName(QStringLiteral("leerText"));
  label->setAlignment(Qt::AlignCenter);
  label->setLineLimit(0);
  column->addWidget(label);
  column->addStretch(1);
  return feld;
}

QHBoxLayout *zeilenLayout(QWidget *zeile, int abstand) {
  auto *row = new QHBoxLayout(zeile);
  row->setContentsMargins(16, 10, 16, 10);
  row->setSpacing(abstand);
  return row;
}

DesignText *zelle(const QString &text, const QFont &schrift, ThemeColor farbe) {
  auto *label = new DesignText(text, schrift, std::move(farbe));
  label->setLineLimit(1);
  return label;
}

QWidget *chipLeiste(bool archiv, const std::function<void(bool)> &waehlen, const QString &text) {
  auto *leiste = new QWidget;
  auto *column = new QVBoxLayout(leiste);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto *row = new QHBoxLayout;
  row->setContentsMargins(12, 8, 12, 8);
  row->setSpacing(6);
  auto *aktiv =
      new TelmokarFilterChip(QStringLiteral("Aktiv"), !archiv, [waehlen] { waehlen(false); });
  aktiv->setObjectName(QStringLiteral("chipAktiv"));
  aktiv->setAccessibleName(QStringLiteral("Aktiv"));
  auto *archiviert =
      new TelmokarFilterChip(QStringLiteral("Archiviert"), archiv, [waehlen] { waehlen(true); });
  archiviert->setObjectName(QStringLiteral("chipArchiviert"));
  archiviert->setAccessibleName(QStringLiteral("Archiviert"));
  row->addWidget(aktiv);
  row->addWidget(archiviert);
  row->addStretch(1);
  if (!text.isEmpty())
    row->addWidget(new DesignText(text, AppTheme::textStyle(TextStyle::caption),
                                  AppTheme::Colors::secondary()));
  column->addLayout(row);
  column->addWidget(trenner());
  return leiste;
}

TelmokarTextAction *zeilenKnopf(const QString &titel, const QString &datensatz,
                                std::function<void()> aktion, bool gesperrt) {
  auto *knopf = new TelmokarTextAction(titel, false, TelmokarTextAction::Tone::accent, std::nullopt,
                                       std::move(aktion));
  knopf->setAccessibleName(titel);
  knopf->setAccessibleDescription(gesperrt ? datensatz + QStringLiteral(" – ") + kGesperrt
                                           : datensatz);
  knopf->setToolTip(gesperrt ? kGesperrt : QString());
  knopf->setEnabled(!gesperrt);
  return knopf;
}

QLabel *zusammenfassung() {
  auto *label = new QLabel;
  label->setObjectName(QStringLiteral("zusammenfassung"));
  label->setTextFormat(Qt::RichText);
  label->setFont(AppTheme::textStyle(TextStyle::subheadline));
  return label;
}

void zusammenfassungSetzen(QLabel *label, std::optional<qint64> erste, const QString &mitte,
                           std::optional<qint64> zweite, const QString &ende) {
  const QString ersteText = KopfZusammenfassung::zahlText(erste);
  const QString zweiteText = KopfZusammenfassung::zahlText(zweite);
  const QString html =
      QStringLiteral("<span style=\"font-weight:600; color:%1\">%2</span>"
                     "<span style=\"color:%3\">%4</span>"
                     "<span style=\"font-weight:600; color:%5\">%6</span>"
                     "<span style=\"color:%3\">%7</span>")
          .arg(AppTheme::Colors::textPrimary().color().name(), ersteText,
               AppTheme::Colors::secondary().color().name(), mitte.toHtmlEscaped(),
               AppTheme::Colors::accent().color().name(), zweiteText, ende.toHtmlEscaped());
  label->setText(html);
  label->setAccessibleName(ersteText + mitte + zweiteText + ende);
}

QString zaehlerText(qsizetype gezeigt, std::optional<qint64> alle) {
  if (!alle) return QStringLiteral("–");
  return QStringLiteral("%1 von %2").arg(gezeigt).arg(*alle);
}

void inhaltErsetzen(QScrollArea *bereich, QWidget *neu) {
  const int position = bereich->verticalScrollBar()->value();
  if (QWidget *alt = bereich->takeWidget()) {
    alt->hide();
    alt->deleteLater();
  }
  bereich->setWidget(neu);
  bereich->verticalScrollBar()->setValue(position);
}

void aenderungNichtMoeglich(QWidget *seite, const QString &meldung) {
  const QString titel = QStringLiteral("Änderung nicht möglich");
  auto *alert = new QMessageBox(QMessageBox::Warning, titel, titel, QMessageBox::NoButton, seite);
  alert->setObjectName(QStringLiteral("aenderungNichtMoeglich"));
  alert->setInformativeText(meldung);
  alert->setAttribute(Qt::WA_DeleteOnClose);
  alert->setWindowModality(Qt::WindowModal);
  QPushButton *ok = alert->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
  alert->setDefaultButton(ok);
  alert->setEscapeButton(ok);
  alert->open();
}

} // namespace stammseite
