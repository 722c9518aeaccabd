#pragma once

#include <QString>

namespace platform {

// The line under a chosen file: its kind and its size, "PDF · 1,2 MB". A type without a short
// name is shown as the media type itself.
QString fileSummaryText(const QString &mimeType, qint64 byteCount);

} // namespace platform
