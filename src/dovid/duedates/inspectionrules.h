#pragma once

#include "dovid/vehicledata/vehicle.h"
#include "platform/serverdate.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

// The grading of the HU/TÜV and leasing pages and the values their sheets exchange: pure
// functions of one vehicle and the clock, without widgets.

// The standard colours the grading names; the widgets map them to the theme.
enum class StatusTone { red, orange, yellow, green, blue, cyan, indigo, gray, secondary };

// The start of the current day in the clock's zone.
QDateTime startOfToday(const platform::DayClock &clock = {});

// The sheets' and pages' day texts: exactly "yyyy-MM-dd" (anything else gives no day), and a
// day written back in that form.
namespace apiDayFormatter {
std::optional<QDate> date(const std::optional<QString> &text);
QString string(QDate day);
} // namespace apiDayFormatter

// Whole calendar days from today to the day a stored "yyyy-MM-dd" text names; none when it is
// absent or does not read.
std::optional<qint64> daysUntilApiDay(const std::optional<QString> &text,
                                      const platform::DayClock &clock);

// HU/TÜV grading by the days left to `tuvDueDate`.
std::optional<qint64> inspectionDaysRemaining(const Vehicle &vehicle,
                                              const platform::DayClock &clock = {});
QString inspectionStatusTitle(const Vehicle &vehicle, const platform::DayClock &clock = {});
QString inspectionAdvice(const Vehicle &vehicle, const platform::DayClock &clock = {});
QString inspectionDueDetail(const Vehicle &vehicle, const platform::DayClock &clock = {});
QString inspectionBadgeText(const Vehicle &vehicle, const platform::DayClock &clock = {});
QString inspectionStatusIcon(const Vehicle &vehicle, const platform::DayClock &clock = {});
StatusTone inspectionStatusColor(const Vehicle &vehicle, const platform::DayClock &clock = {});
// The list row's coarser line and colour.
QString inspectionRowDetailText(const Vehicle &vehicle, const platform::DayClock &clock = {});
StatusTone inspectionRowStatusColor(const Vehicle &vehicle, const platform::DayClock &clock = {});

enum class InspectionFilter { all, dueSoon, overdue, missing };
QString inspectionFilterTitle(InspectionFilter filter);
bool inspectionMatchesFilter(const Vehicle &vehicle, InspectionFilter filter,
                             const platform::DayClock &clock = {});

// Search of both pages: the trimmed text in the name or the plate, case-insensitive; an empty
// text admits every vehicle.
bool vehicleMatchesSearch(const Vehicle &vehicle, const QString &searchText);

// A chosen inspection report, checked and read.
struct TUVInspectionReportFile {
  QByteArray data;
  QString fileName;
  QString mimeType;

  // "PDF · 1 MB": kind and the byte count in the locale's file-size style.
  QString detailText() const;
  bool operator==(const TUVInspectionReportFile &) const = default;
};

struct TUVCompletionInput {
  QDate inspectionDate;
  qint64 inspectionMileage = 0;
  QDate nextDueDate;
  std::optional<TUVInspectionReportFile> inspectionReport;
};

struct TUVCompletionResult {
  enum class Kind { failed, saved, savedReportUploadFailed };
  Kind kind = Kind::failed;
  std::optional<QString> message; // only with `failed`

  static TUVCompletionResult failed(std::optional<QString> message = std::nullopt) {
    return {Kind::failed, std::move(message)};
  }
  static TUVCompletionResult saved() { return {Kind::saved, std::nullopt}; }
  static TUVCompletionResult savedReportUploadFailed() {
    return {Kind::savedReportUploadFailed, std::nullopt};
  }
};

inline constexpr qint64 kMaxReportBytes = 15 * 1024 * 1024;

// The media type of a report name's extension (case-insensitive pdf, jpg, jpeg, png).
std::optional<QString> reportMediaType(const QString &fileName);

// Reads at most `limit` bytes of the file at `path`; nothing when it cannot be read. Tests hand
// in one that fails, as a file without the right to read it does.
using ReportReader = std::function<std::optional<QByteArray>(const QString &path, qint64 limit)>;

// Checks and reads a chosen report. The size comes from the file system before anything is
// read, so an empty or oversized file is refused unread. The sheet checks the type before it
// reads; the page reads first (both orders give their own messages). Without a reader the file
// is read from disk.
enum class ReportCheckOrder { typeBeforeRead, readBeforeType };
std::variant<TUVInspectionReportFile, QString>
readInspectionReportFile(const QString &path, ReportCheckOrder order,
                         const ReportReader &reader = {});

// The extension of an opened stored report: the stored path's own when it is pdf, jpg, jpeg
// or png (lower-cased), else "pdf".
QString reportFileExtension(const Vehicle &vehicle);
