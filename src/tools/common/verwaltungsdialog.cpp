#include "tools/common/verwaltungsdialog.h"

#include "designkit/apptheme.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/symbols.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

VerwaltungsDialog::VerwaltungsDialog(const QString &titel, const QString &speichernTitel,
                                     bool destruktiv, std::function<void()> abbrechen,
                                     std::function<void()> speichern, QWidget *parent)
    : QDialog(parent), m_abbrechenAktion(std::move(abbrechen)) {
  setWindowTitle(titel);
  setAccessibleName(titel);
  setWindowModality(Qt::WindowModal);
  setFixedWidth(480);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(22, 22, 22, 22);
  column->setSpacing(14);

  auto *kopf = new DesignText(titel, AppTheme::textStyle(TextStyle::title3, QFont::DemiBold),
                              AppTheme::Colors::textPrimary());
  column->addWidget(kopf);

  m_felder = new QFormLayout;
  m_felder->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_felder->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  m_felder->setHorizontalSpacing(12);
  m_felder->setVerticalSpacing(10);
  column->addLayout(m_felder);

  m_hinweis = new DesignText(QString(), AppTheme::textStyle(TextStyle::caption),
                             AppTheme::Colors::secondary());
  m_hinweis->setLineLimit(0); // never truncated
  m_hinweis->hide();
  column->addWidget(m_hinweis);

  m_fehlerZeile = new QWidget;
  auto *fehlerRow = new QHBoxLayout(m_fehlerZeile);
  fehlerRow->setContentsMargins(0, 0, 0, 0);
  fehlerRow->setSpacing(6);
  auto *symbol = new QLabel;
  symbol->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.circle.fill"),
                                    AppTheme::Colors::red().color(), 14));
  fehlerRow->addWidget(symbol, 0, Qt::AlignTop);
  m_fehler = new QLabel;
  m_fehler->setObjectName(QStringLiteral("verwaltungsDialogFehler"));
  m_fehler->setTextFormat(Qt::PlainText);
  m_fehler->setWordWrap(true);
  m_fehler->setFont(AppTheme::textStyle(TextStyle::callout));
  QPalette rot = m_fehler->palette();
  rot.setColor(QPalette::WindowText, AppTheme::Colors::red().color());
  m_fehler->setPalette(rot);
  fehlerRow->addWidget(m_fehler, 1);
  m_fehlerZeile->hide();
  column->addWidget(m_fehlerZeile);

  auto *knoepfe = new QHBoxLayout;
  knoepfe->setSpacing(10);
  knoepfe->addStretch(1);
  m_abbrechen = new TelmokarButton(
      QStringLiteral("Abbrechen"), std::nullopt, TelmokarButton::Kind::secondary,
      [this] { reject(); }, this);
  m_abbrechen->setAccessibleName(QStringLiteral("Abbrechen"));
  m_abbrechen->setAutoDefault(false);
  knoepfe->addWidget(m_abbrechen);
  m_speichern = new TelmokarButton(
      speichernTitel, std::nullopt,
      destruktiv ? TelmokarButton::Kind::destructive : TelmokarButton::Kind::primary,
      [speichern = std::move(speichern)] {
        if (speichern) speichern();
      },
      this);
  m_speichern->setAccessibleName(speichernTitel);
  m_speichern->setDefault(true);
  knoepfe->addWidget(m_speichern);
  column->addLayout(knoepfe);
}

void VerwaltungsDialog::setHinweis(const std::optional<QString> &hinweis) {
  m_hinweis->setText(hinweis.value_or(QString()));
  m_hinweis->setVisible(hinweis.has_value());
  adjustSize();
}

void VerwaltungsDialog::setFehler(const std::optional<QString> &fehler) {
  m_fehler->setText(fehler.value_or(QString()));
  m_fehlerZeile->setVisible(fehler.has_value());
  adjustSize();
}

void VerwaltungsDialog::setSpeichernTitel(const QString &titel) {
  m_speichern->setText(titel);
  m_speichern->setAccessibleName(titel);
  m_speichern->updateGeometry();
}

void VerwaltungsDialog::setSpeichernAktiv(bool aktiv) {
  m_speichern->setEnabled(aktiv);
}

std::optional<QString> VerwaltungsDialog::hinweis() const {
  if (m_hinweis->isHidden()) return std::nullopt;
  return m_hinweis->text();
}

std::optional<QString> VerwaltungsDialog::fehler() const {
  if (m_fehlerZeile->isHidden()) return std::nullopt;
  return m_fehler->text();
}

void VerwaltungsDialog::reject() {
  if (m_abbrechenAktion)
    m_abbrechenAktion();
  else
    QDialog::reject();
}

void VerwaltungsDialog::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), AppTheme::Colors::windowBackground().color());
}
