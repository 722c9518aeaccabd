#include "dovid/dashboard/nowband.h"

#include "designkit/fleetpulsedot.h"
#include "designkit/status.h"
#include "dovid/dashboard/dashboardtheme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace DashboardTheme;

namespace {

QLabel *sectionTitle(const QString &title) {
  QFont titleFont = textFont(11, QFont::DemiBold);
  titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  return label(title, titleFont, sectionLabel());
}

class Dot : public QWidget {
public:
  explicit Dot(QColor color) : m_color(color) { setFixedSize(7, 7); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(rect());
  }

private:
  QColor m_color;
};

QWidget *divider() {
  auto *bar = new QWidget;
  bar->setFixedSize(1, 48);
  bar->setAutoFillBackground(true);
  QPalette palette = bar->palette();
  palette.setColor(QPalette::Window, AppTheme::Console::bandBorder().color());
  bar->setPalette(palette);
  return bar;
}

} // namespace

QString DashboardNowBand::liveCountText(const Inputs &inputs) {
  if (!inputs.hasLoaded)
    return inputs.liveErrorMessage ? QStringLiteral("Live nicht erreichbar")
                                   : QStringLiteral("Live lädt");
  QString text = QString::number(inputs.tripCount);
  if (inputs.vehicleTotal) text += QStringLiteral(" von ") + QString::number(*inputs.vehicleTotal);
  return text + QStringLiteral(" unterwegs");
}

QString DashboardNowBand::liveDetailText(const Inputs &inputs) {
  if (!inputs.hasLoaded) return QStringLiteral(" ");
  if (inputs.liveErrorMessage) return QStringLiteral("Live-Daten nicht aktuell");
  if (inputs.tripCount == 0) return QStringLiteral("Keine Fahrt aktiv");
  if (inputs.latestGPSText) return *inputs.latestGPSText;
  return QStringLiteral("Keine Positionsmeldung");
}

DashboardNowBand::DashboardNowBand(std::function<void()> onOpenVehicles, QWidget *parent)
    : QWidget(parent), m_onOpenVehicles(std::move(onOpenVehicles)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(23, 14, 20, 14);
  setInputs({});
}

void DashboardNowBand::setInputs(const Inputs &inputs) {
  if (m_inputs == inputs) return;
  m_inputs = inputs;
  rebuild();
}

void DashboardNowBand::rebuild() {
  const Inputs &inputs = *m_inputs;
  if (m_content) {
    layout()->removeWidget(m_content);
    m_content->hide();
    m_content->deleteLater();
  }
  m_content = new QWidget(this);
  auto *row = new QHBoxLayout(m_content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(24);

  auto *status = new QVBoxLayout;
  status->setSpacing(4);
  status->addWidget(sectionTitle(QStringLiteral("JETZT")));
  auto *countRow = new QHBoxLayout;
  countRow->setSpacing(7);
  auto *pulse =
      new FleetControlPulseDot(inputs.tripCount > 0 ? AppTheme::Colors::accent().color()
                                                    : AppTheme::Colors::secondary().color(),
                               7, false);
  countRow->addWidget(pulse);
  countRow->addWidget(
      label(liveCountText(inputs), textFont(15, QFont::Medium), AppTheme::Colors::textPrimary()));
  countRow->addStretch(1);
  status->addLayout(countRow);
  status->addWidget(label(liveDetailText(inputs), textFont(12),
                          inputs.liveErrorMessage ? AppTheme::Colors::orange() : mutedText()));
  row->addLayout(status);
  row->addWidget(divider());
  // The day timeline of the live trips takes the middle.
  auto *timeline = new QWidget;
  timeline->setMinimumWidth(300);
  row->addWidget(timeline, 1);
  row->addWidget(divider());

  auto *vehicles = new QVBoxLayout;
  vehicles->setSpacing(4);
  vehicles->addWidget(sectionTitle(QStringLiteral("FAHRZEUGE")));
  auto *button = new QPushButton;
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setToolTip(QStringLiteral("Fahrzeuge öffnen"));
  button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"));
  auto *counts = new QHBoxLayout(button);
  counts->setContentsMargins(0, 0, 0, 0);
  counts->setSpacing(16);
  const struct {
    qsizetype count;
    const char *word;
    TelmokarStatus status;
  } entries[] = {{inputs.overdueCount, "dringend", TelmokarStatus::overdue},
                 {inputs.dueSoonCount, "bald fällig", TelmokarStatus::warning},
                 {inputs.okayCount, "in Ordnung", TelmokarStatus::okay}};
  QStringList spoken;
  for (const auto &entry : entries) {
    const QString word = QString::fromUtf8(entry.word);
    auto *item = new QHBoxLayout;
    item->setSpacing(6);
    item->addWidget(new Dot(entry.count == 0 ? AppTheme::Colors::secondary().color()
                                             : telmokarStatusColor(entry.status).color()),
                    0, Qt::AlignVCenter);
    item->addWidget(label(QString::number(entry.count), textFont(15, QFont::Medium),
                          entry.count == 0 ? mutedText() : AppTheme::Colors::textPrimary()));
    item->addWidget(label(word, textFont(12), mutedText()));
    counts->addLayout(item);
    spoken << QString::number(entry.count) + QLatin1Char(' ') + word;
  }
  button->setAccessibleName(QStringLiteral("Fahrzeuge öffnen: ") +
                            spoken.join(QStringLiteral(", ")));
  button->setMinimumSize(counts->sizeHint());
  QPointer<DashboardNowBand> self(this);
  connect(button, &QPushButton::clicked, this, [self] {
    if (self && self->m_onOpenVehicles) self->m_onOpenVehicles();
  });
  vehicles->addWidget(button);
  row->addLayout(vehicles);
  layout()->addWidget(m_content);
}

void DashboardNowBand::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), 10, 10);
  painter.setClipPath(clip);
  painter.fillRect(rect(), AppTheme::Console::bandBackground().color());
  painter.fillRect(QRect(0, 0, 3, height()), AppTheme::Colors::accent().color());
}
