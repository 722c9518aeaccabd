/*
 * Builds the record cards for a vehicle's inspection, tires and leasing contract, and a wrapper
 * that can draw its content again. The card functions are plain builders: they turn the vehicle
 * and the given actions into a console card with buttons in its head and status rows or a note as
 * its body. The leasing record adds two usage gauges and a coloured notice below its card. The
 * tire record is the one tied to the store here: its builder runs again on two store signals and
 * reads the records and the error anew each time.
 */
#include "dovid/vehicledetail/recordsections.h"

#include "designkit/boxlayouts.h"
#include "designkit/console.h"
#include "designkit/designtext.h"
#include "designkit/painting.h"
#include "designkit/palettecolor.h"
#include "dovid/vehicledata/vehicledue.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "dovid/vehicledetail/detailwidgets.h"
#include "dovid/vehicledetail/inspectionfigures.h"
#include "dovid/vehicledetail/leasingfigures.h"
#include "dovid/vehicledetail/tirefigures.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using DetailFormat::DetailTint;
using DetailFormat::StatusRowModel;

namespace {

// The header's buttons, only those with an action.
QWidget *headerButtons(const QList<TelmokarButton *> &buttons) {
  // A list of button pointers doesn't convert to a list of widget pointers by itself, so it is
  // copied element by element through the iterators.
  return consoleHeadParts(QList<QWidget *>(buttons.cbegin(), buttons.cend()));
}

// The ring of a usage gauge: the track, the used share from the top clockwise, and the
// symbol over the percentage in the middle.
class UsageRing : public QWidget {
public:
  // The fraction is clamped for the arc alone; the percentage arrives as finished text and is
  // shown as given. A share of 1.2 thus closes the ring without changing the label. Title and
  // percentage are also set for screen readers, which can't read the painted text.
  UsageRing(const QString &title, ThemeColor tint, QString symbol, QString percent, double fraction)
      : m_tint(std::move(tint)), m_symbol(std::move(symbol)), m_percent(std::move(percent)),
        m_fraction(std::clamp(fraction, 0.0, 1.0)) {
    setFixedSize(125, 125);
    setAccessibleName(title);
    setAccessibleDescription(m_percent);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double line = 11;
    // The pen is centred on its path, so the ring is moved in by half the line width. With 125
    // pixels and a line of 11 it runs from 5.5 to 119.5; without the inset the outer half would be
    // cut off.
    const QRectF ring = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    QPen track(DesignPaint::withOpacity(m_tint.color(), 0.12), line);
    painter.setPen(track);
    painter.drawEllipse(ring);
    // At zero the track stays alone, with no round cap to suggest that something was used.
    if (m_fraction > 0) {
      // The arc starts at 90 * 16 = 1440, which is twelve o'clock, and its negative span turns it
      // clockwise. A share of 0.25 gives -1440 and ends at three o'clock.
      QPen used(m_tint.color(), line, Qt::SolidLine, Qt::RoundCap);
      painter.setPen(used);
      // Qt counts angles counter-clockwise from three o'clock in sixteenths of a degree.
      painter.drawArc(ring, 90 * 16, -qRound(m_fraction * 360 * 16));
    }
    const QFont captionFont = AppTheme::textStyle(TextStyle::caption);
    const QFont headline = AppTheme::textStyle(TextStyle::headline);
    // Relies on the caption font being set in pixels: pixelSize() returns -1 for a font set in
    // points.
    const double symbol = DesignPaint::symbolSize(captionFont.pixelSize());
    const double textHeight = QFontMetricsF(headline).height();
    // Centres symbol, a gap of 3 and the text as one block. With a symbol of 12 and a text height
    // of 18 the block is 33 high and starts at 62.5 - 16.5 = 46; the text then begins at 46 + 12 +
    // 3 = 61.
    const double top = height() / 2.0 - (symbol + 3 + textHeight) / 2;
    DesignPaint::drawSymbol(painter, QRectF(0, top, width(), symbol), m_symbol, m_tint.color(),
                            symbol);
    painter.setFont(headline);
    painter.setPen(AppTheme::Colors::textPrimary().color());
    painter.drawText(QRectF(0, top + symbol + 3, width(), textHeight), Qt::AlignCenter, m_percent);
  }

private:
  ThemeColor m_tint;
  QString m_symbol;
  QString m_percent;
  double m_fraction;
};

// `fraction` moves the ring and `percent` is its label, so the caller has to derive both from the
// same number. The stretches above and below the texts keep them centred beside the ring.
QWidget *usageGauge(const QString &title, const QString &symbol, double fraction,
                    const QString &percent, const QString &mainText, const QString &detail,
                    ThemeColor tint) {
  auto *gauge = new QWidget;
  auto *row = rowLayout(gauge, 18);
  row->addWidget(new UsageRing(title, tint, symbol, percent, fraction), 0, Qt::AlignVCenter);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(7);
  texts->addStretch(1);
  texts->addWidget(new DesignText(title, AppTheme::textStyle(TextStyle::headline),
                                  AppTheme::Colors::textPrimary()));
  auto *main =
      new DesignText(mainText, AppTheme::textStyle(TextStyle::callout, QFont::Medium), tint);
  main->setLineLimit(0);
  texts->addWidget(main);
  auto *detailText = new DesignText(detail, AppTheme::textStyle(TextStyle::caption),
                                    AppTheme::Colors::secondary());
  detailText->setLineLimit(0);
  texts->addWidget(detailText);
  texts->addStretch(1);
  row->addLayout(texts, 1);
  return gauge;
}

// A rounded, outlined panel on the card background.
class OutlinedPanel : public QWidget {
public:
  // Without a fill colour the panel takes the card background and `fillOpacity` has no effect.
  OutlinedPanel(double radius, std::optional<ThemeColor> fill, double fillOpacity, bool outline)
      : m_radius(radius), m_fill(std::move(fill)), m_fillOpacity(fillOpacity), m_outline(outline) {}

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(rect());
    // The colour is looked up at each paint, so a theme change shows at the next repaint without a
    // new panel.
    const QColor fill = m_fill ? DesignPaint::withOpacity(m_fill->color(), m_fillOpacity)
                               : AppTheme::Colors::cardBackground().color();
    painter.fillPath(DesignPaint::roundedRect(frame, m_radius), fill);
    // Drawn after the fill, which would otherwise cover the outline.
    if (m_outline)
      DesignPaint::strokeInside(painter, frame, m_radius, AppTheme::Colors::divider(), 1);
  }

private:
  double m_radius;
  std::optional<ThemeColor> m_fill;
  double m_fillOpacity;
  bool m_outline;
};

// Both gauges get stretch 1 and so share the width evenly on either side of the divider. Each
// takes its colour from its own status, so the term can warn while the kilometres don't.
QWidget *leasingUsageCard(const Vehicle &v, const platform::DayClock &clock) {
  using namespace LeasingFigures;
  auto *card = new OutlinedPanel(18, std::nullopt, 1, true);
  auto *row = rowLayout(card, 22, {26, 26, 26, 26});
  // Kept in a variable because the ring and its percentage both use it; the same goes for the
  // kilometres.
  const double term = leaseTermUsedFraction(v, clock);
  const double kilometres = kilometreRatio(v);
  row->addWidget(
      usageGauge(QStringLiteral("Laufzeit genutzt"), QStringLiteral("calendar"), term,
                 DetailFormat::percentText(term), leaseTermRemainingText(v, clock),
                 leaseTermCountdownText(v, clock),
                 DetailWidgets::tintColor(DetailFormat::tintOf(leaseDateStatus(v, clock)))),
      1);
  auto *divider = new QWidget;
  divider->setFixedSize(1, 170);
  // A bare QWidget paints no background of its own. Filling it from the palette's Window colour,
  // set next, is what makes the line visible.
  divider->setAutoFillBackground(true);
  setPaletteColor(divider, QPalette::Window, AppTheme::Colors::divider().color());
  row->addWidget(divider);
  row->addWidget(usageGauge(QStringLiteral("Kilometer verbraucht"), QStringLiteral("road.lanes"),
                            kilometres, DetailFormat::percentText(kilometres),
                            leaseKilometersUsedText(v), leaseKilometersLeftText(v),
                            DetailWidgets::tintColor(DetailFormat::tintOf(leaseMileageStatus(v)))),
                 1);
  return card;
}

// The tint, symbol and message all come from the same vehicle and clock, so colour and wording
// describe the same state. The panel uses the tint at 7 % opacity and no outline.
QWidget *leasingStatusNotice(const Vehicle &v, const platform::DayClock &clock) {
  const ThemeColor &tint = DetailWidgets::tintColor(DetailFormat::tintOf(v.leasingStatus(clock)));
  auto *notice = new OutlinedPanel(10, tint, 0.07, false);
  auto *row = rowLayout(notice, 8, {12, 12, 12, 12});
  const QString symbolName = LeasingFigures::leasingStatusSymbol(v, clock);
  // Holds copies of name and colour since it paints after this function has ended.
  struct SymbolView : QWidget {
    QString name;
    ThemeColor color;
    SymbolView(QString n, ThemeColor c) : name(std::move(n)), color(std::move(c)) {
      setFixedSize(18, 18);
    }
    void paintEvent(QPaintEvent *) override {
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing);
      DesignPaint::drawSymbol(painter, QRectF(rect()), name, color.color(),
                              DesignPaint::symbolSize(13));
    }
  };
  row->addWidget(new SymbolView(symbolName, tint), 0, Qt::AlignTop);
  const QString message = LeasingFigures::leasingStatusMessage(v, clock);
  auto *text = new DesignText(message, AppTheme::systemFont(13), AppTheme::Colors::textPrimary());
  text->setLineLimit(0);
  text->setAccessibleName(message);
  row->addWidget(text, 1);
  return notice;
}

// The end of the contract and the remaining kilometres carry a status colour; the other rows are
// plain facts in blue. Rows without a stored value stay in the list with a placeholder, so the
// list has seven rows for each contract.
QList<StatusRowModel> leasingContractFacts(const Vehicle &v, const platform::DayClock &clock) {
  using namespace LeasingFigures;
  const auto km = [](qint64 value) { return DetailFormat::grouped(value) + QStringLiteral(" km"); };
  const QString missing = QStringLiteral("Nicht hinterlegt");
  // Captures by reference, which is fine as long as the lambda is used within this function only.
  // The two mileage rows fall back to the same text.
  const auto date = [&](const std::optional<QString> &text) {
    return text ? formatAPIDateGerman(*text) : missing;
  };
  // Kilometres driven need the mileage at the start of the contract. Without it that row says
  // "Nicht berechenbar" and drivenKilometres() isn't called, so no made-up distance is shown.
  return {
      {QStringLiteral("Vertragsbeginn"), QStringLiteral("calendar.badge.plus"),
       date(v.leaseStartDate), QStringLiteral("Beginn des Leasingvertrags"), DetailTint::blue,
       true},
      {QStringLiteral("Vertragsende"), QStringLiteral("calendar.badge.clock"), date(v.leaseEndDate),
       leaseTermRemainingText(v, clock), DetailFormat::tintOf(leaseDateStatus(v, clock)), true},
      {QStringLiteral("Kilometerstand bei Vertragsbeginn"), QStringLiteral("flag"),
       v.leaseStartMileage ? km(*v.leaseStartMileage) : missing,
       QStringLiteral("Ausgangswert der Leasingrechnung"), DetailTint::blue, true},
      {QStringLiteral("Aktueller Kilometerstand"),
       QStringLiteral("gauge.with.dots.needle.50percent"), v.mileageText(),
       QStringLiteral("Aktueller Fahrzeugstand"), DetailTint::blue, true},
      {QStringLiteral("Gefahren seit Vertragsbeginn"), QStringLiteral("road.lanes"),
       v.leaseStartMileage ? km(drivenKilometres(v)) : QStringLiteral("Nicht berechenbar"),
       QStringLiteral("Aktueller Kilometerstand \u2212 Kilometerstand bei Vertragsbeginn"),
       DetailTint::blue, true},
      {QStringLiteral("Vereinbarte Laufleistung"),
       QStringLiteral("gauge.with.dots.needle.67percent"),
       v.leaseTotalMileage ? km(*v.leaseTotalMileage) : missing,
       QStringLiteral("Kilometerkontingent laut Vertrag"), DetailTint::blue, true},
      {QStringLiteral("Verbleibende Kilometer"),
       QStringLiteral("gauge.with.dots.needle.100percent"), leaseRemainingKilometersText(v),
       leaseMileageAdvice(v), DetailFormat::tintOf(leaseMileageStatus(v)), true},
  };
}

// The stretch at the end keeps the blocks at the top when the box is taller than they are. The
// layout takes over the widgets it is given.
QWidget *column(const QList<QWidget *> &blocks, int spacing) {
  auto *box = new QWidget;
  auto *layout = columnLayout(box, spacing);
  for (QWidget *block : blocks)
    layout->addWidget(block);
  layout->addStretch(1);
  return box;
}

// Why the tire sets are not known: never shown as "none yet".
QWidget *tireFailureNote(const QString &error) {
  // Set in red, unlike the muted note for a vehicle without tire sets, so that the two states look
  // different.
  auto *box = new QWidget;
  auto *layout = new QVBoxLayout(box);
  layout->setContentsMargins(16, 12, 16, 12);
  auto *label = DetailWidgets::bodyText(error, AppTheme::Colors::red(), 0);
  label->setAccessibleName(error);
  layout->addWidget(label);
  return box;
}

} // namespace

// An action that isn't set gets no button; with both set, editing stands left of the main action.
QWidget *inspectionRecordCard(const Vehicle &vehicle, const InspectionActions &actions,
                              const platform::DayClock &clock) {
  QList<TelmokarButton *> buttons;
  if (actions.edit)
    buttons.append(new TelmokarButton(QStringLiteral("TÜV bearbeiten"), QStringLiteral("pencil"),
                                      TelmokarButton::Kind::secondary, actions.edit));
  if (actions.complete)
    buttons.append(new TelmokarButton(QStringLiteral("TÜV durchgeführt"),
                                      QStringLiteral("checkmark.circle.fill"),
                                      TelmokarButton::Kind::primary, actions.complete));
  const bool hasDate = vehicle.inspectionDate.has_value();
  // A stored mileage of 0 counts as not set, the same as no value: both give value_or(0) = 0,
  // which fails the test, while 1 passes. The date counts as set as soon as the optional holds
  // something.
  const bool hasMileage = vehicle.inspectionMileage.value_or(0) >= 1;
  return new ConsoleCard(
      QStringLiteral("TÜV-AKTE"), headerButtons(buttons),
      statusRowList(InspectionFigures::statusRows(vehicle, hasDate, hasMileage, clock)));
}

// Sets and error are judged together: no sets with an error shows the error, no sets without one
// shows the invitation to create a set, and existing sets are shown in any case.
QWidget *tireRecordCard(const Vehicle &vehicle, const QList<VehicleTireRecord> &tireRecords,
                        DesignAction createTireSet, const std::optional<QString> &tireError) {
  using namespace TireFigures;
  QList<TelmokarButton *> buttons;
  if (createTireSet)
    buttons.append(new TelmokarButton(QStringLiteral("Reifensatz anlegen"), QStringLiteral("plus"),
                                      TelmokarButton::Kind::primary, createTireSet));
  // The given records may include other vehicles' tires, so both the emptiness test and the
  // current set have to use this filtered list.
  const auto sets = setsOfVehicle(tireRecords, vehicle.id);
  QWidget *content = nullptr;
  if (sets.isEmpty() && tireError) {
    content = tireFailureNote(*tireError);
  } else if (sets.isEmpty()) {
    content = DetailWidgets::mutedNote(
        QStringLiteral("Noch keine Reifensätze hinterlegt. Nach dem Anlegen erscheinen hier der "
                       "aktuelle Reifensatz und der letzte Wechsel."));
  } else {
    // Reached only with at least one set, so currentSet() isn't asked to choose from an empty
    // list.
    const auto set = currentSet(sets);
    content = statusRowList({
        {QStringLiteral("Aktueller Reifensatz"), QStringLiteral("circle.circle"), headline(set),
         treadDepthText(set), DetailTint::blue, true},
        {QStringLiteral("Reifenart"), QStringLiteral("sun.max.fill"), seasonText(set),
         QStringLiteral("Sommer, Winter oder Ganzjahr"), DetailTint::blue, true},
        {QStringLiteral("Reifengröße"), QStringLiteral("arrow.left.and.right.circle"),
         sizeText(set), QStringLiteral("Dimension des montierten Reifensatzes"), DetailTint::blue,
         true},
        {QStringLiteral("Letzter Reifenwechsel"), QStringLiteral("calendar.badge.clock"),
         mountedDateText(set), mountedMileageText(set), DetailTint::blue, true},
    });
    // A failed reload doesn't hide the sets already known; the error goes beneath them. column()
    // takes the row list in, and the combined box becomes the new content.
    if (tireError) content = column({content, tireFailureNote(*tireError)}, 0);
  }
  return new ConsoleCard(QStringLiteral("REIFENAKTE"), headerButtons(buttons), content);
}

// One action serves for both creating and editing; only the button's text and symbol depend on
// whether a contract exists.
QWidget *leasingRecordSection(const Vehicle &vehicle, DesignAction editLeasing,
                              const platform::DayClock &clock) {
  const bool hasRecord = LeasingFigures::hasLeasingRecord(vehicle);
  QList<TelmokarButton *> buttons;
  if (editLeasing)
    buttons.append(
        hasRecord
            ? new TelmokarButton(QStringLiteral("Leasing bearbeiten"), QStringLiteral("pencil"),
                                 TelmokarButton::Kind::primary, editLeasing)
            : new TelmokarButton(QStringLiteral("Leasingvertrag anlegen"), QStringLiteral("plus"),
                                 TelmokarButton::Kind::primary, editLeasing));
  QWidget *content = hasRecord
                         ? statusRowList(leasingContractFacts(vehicle, clock))
                         : DetailWidgets::mutedNote(QStringLiteral(
                               "Dieses Fahrzeug besitzt keinen hinterlegten Leasingvertrag."));
  QList<QWidget *> blocks{
      new ConsoleCard(QStringLiteral("LEASINGAKTE"), headerButtons(buttons), content)};
  // Usage and notice are worked out from the contract's figures, so without a record the section
  // ends after the card and its note.
  if (hasRecord) {
    blocks.append(leasingUsageCard(vehicle, clock));
    blocks.append(leasingStatusNotice(vehicle, clock));
  }
  return column(blocks, 16);
}

// The first build runs right here, so whatever the builder refers to must be ready before the
// section is created. The builder has to return a new widget at each call, as the former one is
// deleted.
RebuildingSection::RebuildingSection(std::function<QWidget *()> build, QWidget *parent)
    : QWidget(parent), m_build(std::move(build)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  rebuild();
}

// The new content takes the old one's place in the layout. Deletion waits for the event loop, so a
// button in the old content can finish the click that may have led here.
void RebuildingSection::rebuild() {
  QWidget *next = m_build();
  if (m_content) {
    layout()->replaceWidget(m_content, next);
    m_content->deleteLater();
  } else {
    layout()->addWidget(next);
  }
  m_content = next;
}

// The builder keeps the store by reference, so the store must live as long as the section may
// rebuild. Vehicle and action are copied: new tire records show up by themselves, but a changed
// vehicle needs a new section.
RebuildingSection *tireSection(VehicleStore &store, const Vehicle &vehicle,
                               DesignAction createTireSet) {
  auto *section = new RebuildingSection([&store, vehicle, createTireSet] {
    // A failure of another vehicle's tires is not this one's.
    return tireRecordCard(vehicle, store.tireRecords(), createTireSet,
                          store.tireErrorMessageOf(vehicle.id));
  });
  // The section is the receiver, so Qt drops both connections when it is destroyed and the builder
  // isn't called afterwards. Records and error are signalled separately, and the card depends on
  // both.
  QObject::connect(&store, &VehicleStore::tireRecordsChanged, section, &RebuildingSection::rebuild);
  QObject::connect(&store, &VehicleStore::tireErrorMessageChanged, section,
                   &RebuildingSection::rebuild);
  return section;
}
