#pragma once

// Header only and free of drawing code, so that records outside the design kit can classify
// with it; the colours live in status.h.

// The ten states in which the pages classify due dates, contracts, events and list items.
// A status carries no text: every user passes its own label.
enum class TelmokarStatus {
  active,
  inactive,
  okay,
  warning,
  critical,
  overdue,
  inProgress,
  completed,
  open,
  neutral
};
