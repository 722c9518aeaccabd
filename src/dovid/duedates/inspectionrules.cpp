/*
 * Turns a vehicle's stored due day into the German texts, icon names and colours that grade its
 * HU/TÜV, and checks and reads inspection report files. Each grading function starts from
 * inspectionDaysRemaining, the whole days from the clock's today to tuvDueDate, or nothing when no
 * day can be read. It then walks a ladder of limits in which the first match wins. No state is
 * kept between calls, so the clock passed in settles what counts as today.
 * readInspectionReportFile reads from disk or through a given reader and returns either the filled
 * report or a German message.
 */
#include "dovid/duedates/inspectionrules.h"

#include "dovid/vehicledata/vehicledue.h"
#include "platform/filesummary.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

// startOfDay gives the first moment of the day that exists in the zone, which is later than 00:00
// where a clock change skips midnight.
QDateTime startOfToday(const platform::DayClock &clock) {
  return clock.today().startOfDay(clock.timeZone());
}

namespace apiDayFormatter {

std::optional<QDate> date(const std::optional<QString> &text) {
  if (!text) return std::nullopt;
  return platform::parseServerDay(*text);
}

QString string(QDate day) {
  // Digits and separators are ASCII whatever the user's locale.
  return QLocale::c().toString(day, QStringLiteral("yyyy-MM-dd"));
}

} // namespace apiDayFormatter

// Counts calendar days rather than spans of 24 hours, so a clock change in between does not shift
// the result. A day three days ago gives -3, today 0 and tomorrow 1. Absent and unreadable texts
// both give nothing, so callers cannot tell them apart.
std::optional<qint64> daysUntilApiDay(const std::optional<QString> &text,
                                      const platform::DayClock &clock) {
  const std::optional<QDate> day = apiDayFormatter::date(text);
  if (!day) return std::nullopt;
  return clock.today().daysTo(*day);
}

std::optional<qint64> inspectionDaysRemaining(const Vehicle &vehicle,
                                              const platform::DayClock &clock) {
  return daysUntilApiDay(vehicle.tuvDueDate, clock);
}

namespace {
// Plain digits without group separators: 1200 becomes "1200".
QString number(qint64 value) {
  return QString::number(value);
}
} // namespace

QString inspectionStatusTitle(const Vehicle &vehicle, const platform::DayClock &clock) {
  const auto days = inspectionDaysRemaining(vehicle, clock);
  if (!days) return QStringLiteral("TÜV-Termin fehlt");
  if (*days < 0) return number(-*days) + QStringLiteral(" Tage überfällig");
  if (*days == 0) return QStringLiteral("Heute fällig");
  // tuvDueDate may be dereferenced here because days has a value only when the text is present and
  // was read as a day.
  return QStringLiteral("TÜV gültig bis ") + formatAPIDateGerman(*vehicle.tuvDueDate);
}

QString inspectionAdvice(const Vehicle &vehicle, const platform::DayClock &clock) {
  const auto days = inspectionDaysRemaining(vehicle, clock);
  if (!days) return QStringLiteral("Hauptuntersuchung eintragen");
  if (*days < 0) return QStringLiteral("Hauptuntersuchung sofort durchführen");
  if (*days == 0) return QStringLiteral("Hauptuntersuchung heute durchführen");
  // The limits must stay in rising order, as each test relies on the earlier ones having returned:
  // 7 is still "dringend", 8 to 30 are "bald", and 31 reads "Noch 31 Tage".
  if (*days <= 7) return QStringLiteral("Hauptuntersuchung dringend einplanen");
  if (*days <= 30) return QStringLiteral("Hauptuntersuchung bald einplanen");
  return QStringLiteral("Noch ") + number(*days) + QStringLiteral(" Tage");
}

QString inspectionDueDetail(const Vehicle &vehicle, const platform::DayClock &clock) {
  const auto days = inspectionDaysRemaining(vehicle, clock);
  if (!days) return QStringLiteral("Kein Termin hinterlegt");
  if (*days < 0)
    return QStringLiteral("Seit ") + number(-*days) + QStringLiteral(" Tagen überfällig");
  if (*days == 0) return QStringLiteral("Heute fällig");
  return QStringLiteral("Noch ") + number(*days) + QStringLiteral(" Tage bis TÜV");
}

QString inspectionBadgeText(const Vehicle &vehicle, const platform::DayClock &clock) {
  const auto days = inspectionDaysRemaining(vehicle, clock);
  if (!days) return QStringLiteral("TERMIN FEHLT");
  if (*days < 0) return QStringLiteral("ÜBERFÄLLIG");
  // Due today lands here too, since only negative counts are overdue. The 90-day step below has no
  // counterpart in inspectionAdvice.
  if (*days <= 7) return QStringLiteral("DRINGEND");
  if (*days <= 30) return QStringLiteral("IN KÜRZE");
  if (*days <= 90) return QStringLiteral("BALD FÄLLIG");
  return QStringLiteral("GÜLTIG");
}

QString inspectionStatusIcon(const Vehicle &vehicle, const platform::DayClock &clock) {
  const auto days = inspectionDaysRemaining(vehicle, clock);
  if (!days) return QStringLiteral("exclamationmark.circle.fill");
  // Overdue days are negative and so share this icon with the last 7 days.
  if (*days <= 7) return QStringLiteral("exclamationmark.triangle.fill");
  if (*days <= 30) return QStringLiteral("exclamationmark.circle.fill");
  if (*days <= 90) return QStringLiteral("clock.fill");
  return QStringLiteral("checkmark.seal.fill");
}

// Uses the same limits as inspectionStatusIcon, so a limit changed in one must change in the other
// to keep icon and colour in step.
StatusTone inspectionStatusColor(const Vehicle &vehicle, const platform::DayClock &clock) {
  const auto days = inspectionDaysRemaining(vehicle, clock);
  if (!days) return StatusTone::orange;
  if (*days <= 7) return StatusTone::red;
  if (*days <= 30) return StatusTone::orange;
  if (*days <= 90) return StatusTone::yellow;
  return StatusTone::green;
}

QString inspectionRowDetailText(const Vehicle &vehicle, const platform::DayClock &clock) {
  const auto days = inspectionDaysRemaining(vehicle, clock);
  if (!days) return QStringLiteral("TÜV-Termin fehlt");
  if (*days < 0) return number(-*days) + QStringLiteral(" Tage überfällig");
  // One day needs the singular. With negative days, 1 and 0 handled, the last line sees 2 or more.
  if (*days == 1) return QStringLiteral("TÜV in 1 Tag");
  if (*days == 0) return QStringLiteral("TÜV heute fällig");
  return QStringLiteral("TÜV in ") + number(*days) + QStringLiteral(" Tagen");
}

// Grades differently from inspectionStatusColor: 5 days left is orange here but red there, and 60
// days is green here but yellow there.
StatusTone inspectionRowStatusColor(const Vehicle &vehicle, const platform::DayClock &clock) {
  const auto days = inspectionDaysRemaining(vehicle, clock);
  if (!days) return StatusTone::orange;
  if (*days < 0) return StatusTone::red;
  if (*days <= 30) return StatusTone::orange;
  return StatusTone::green;
}

QString inspectionFilterTitle(InspectionFilter filter) {
  switch (filter) {
  case InspectionFilter::all:
    return QStringLiteral("Alle");
  case InspectionFilter::dueSoon:
    return QStringLiteral("Bald");
  case InspectionFilter::overdue:
    return QStringLiteral("Überfällig");
  case InspectionFilter::missing:
    return QStringLiteral("Ohne Termin");
  }
  // Reached only by a value outside the enumerators above.
  return {};
}

bool inspectionMatchesFilter(const Vehicle &vehicle, InspectionFilter filter,
                             const platform::DayClock &clock) {
  const auto days = inspectionDaysRemaining(vehicle, clock);
  // Returning here for a vehicle without a readable day is what allows the cases below to
  // dereference days.
  if (!days) return filter == InspectionFilter::all || filter == InspectionFilter::missing;
  switch (filter) {
  case InspectionFilter::all:
    return true;
  case InspectionFilter::dueSoon:
    // Both ends count: 0 and 30 are soon, -1 and 31 are not.
    return *days >= 0 && *days <= 30;
  case InspectionFilter::overdue:
    return *days < 0;
  case InspectionFilter::missing:
    return !vehicle.tuvAppointmentDate || vehicle.tuvAppointmentDate->trimmed().isEmpty();
  }
  return false;
}

bool vehicleMatchesSearch(const Vehicle &vehicle, const QString &searchText) {
  // Both sides are brought to composed form, so an "ü" typed as u plus a combining mark still
  // finds a name stored with the single character. Spaces inside the text are kept and must match.
  const QString needle = searchText.trimmed().normalized(QString::NormalizationForm_C);
  if (needle.isEmpty()) return true;
  const auto holds = [&needle](const QString &text) {
    return text.normalized(QString::NormalizationForm_C).contains(needle, Qt::CaseInsensitive);
  };
  return holds(vehicle.name) || holds(vehicle.licensePlate);
}

QString TUVInspectionReportFile::detailText() const {
  return platform::fileSummaryText(mimeType, data.size());
}

std::optional<QString> reportMediaType(const QString &fileName) {
  // suffix() is the part after the last dot, so "bericht.pdf.txt" counts as "txt" and gives no
  // type.
  const QString extension = QFileInfo(fileName).suffix().toLower();
  if (extension == QLatin1String("pdf")) return QStringLiteral("application/pdf");
  if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
    return QStringLiteral("image/jpeg");
  if (extension == QLatin1String("png")) return QStringLiteral("image/png");
  return std::nullopt;
}

namespace {

std::optional<QByteArray> readFromDisk(const QString &path, qint64 limit) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray data = file.read(limit);
  // read() also returns an empty array on failure, so the error state is what tells a failed read
  // from an empty file.
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return data;
}

} // namespace

std::variant<TUVInspectionReportFile, QString>
readInspectionReportFile(const QString &path, ReportCheckOrder order, const ReportReader &reader) {
  const QString unreadable = QStringLiteral("Die ausgewählte Datei konnte nicht gelesen werden.");
  const QString wrongType = QStringLiteral("Erlaubt sind nur PDF-, JPEG- und PNG-Dateien.");
  QFileInfo info(path);
  if (!info.exists() || !info.isFile()) return unreadable;
  const qint64 size = info.size();
  // Refused before any reading, so an empty file gets its own message instead of the unreadable
  // one given for an empty read below.
  if (size <= 0) return QStringLiteral("Die ausgewählte Datei ist leer.");
  if (size > kMaxReportBytes)
    return QStringLiteral("Der Prüfbericht darf höchstens 15 MB groß sein.");

  const std::optional<QString> mediaType = reportMediaType(info.fileName());
  // With readBeforeType the missing type is let through for now, so an unreadable file of a wrong
  // type reports that it cannot be read.
  if (order == ReportCheckOrder::typeBeforeRead && !mediaType) return wrongType;

  // Never more than the size checked above, even when the file grew meanwhile.
  const std::optional<QByteArray> read =
      reader ? reader(path, kMaxReportBytes + 1) : readFromDisk(path, kMaxReportBytes + 1);
  if (!read || read->isEmpty()) return unreadable;
  QByteArray data = *read;
  // The read asks for one byte more than is allowed, 15 * 1024 * 1024 + 1 = 15728641. A file that
  // grew past the limit after the size check therefore shows up here instead of being cut off
  // unnoticed; exactly 15728640 bytes pass.
  if (data.size() > kMaxReportBytes)
    return QStringLiteral("Der Prüfbericht darf höchstens 15 MB groß sein.");

  if (!mediaType) return wrongType;
  return TUVInspectionReportFile{std::move(data), info.fileName(), *mediaType};
}

QString reportFileExtension(const Vehicle &vehicle) {
  if (vehicle.inspectionReportPath) {
    // Only the case is changed: a path ending in "Bericht.JPEG" gives "jpeg", not "jpg".
    const QString extension = QFileInfo(*vehicle.inspectionReportPath).suffix().toLower();
    if (extension == QLatin1String("pdf") || extension == QLatin1String("jpg") ||
        extension == QLatin1String("jpeg") || extension == QLatin1String("png"))
      return extension;
  }
  return QStringLiteral("pdf");
}
