/*
 * Dumps the run's figures as name=value lines, then the screen text row by row, to a file it
 * truncates first.
 */
#include "RunStats.h"

#include <cstdio>
#include <cstdlib>

#include "Rings.h"
#include "TextLayer.h"

namespace quillet {

void WriteRunStats(const TextLayer& text) {
  const char* path = std::getenv("QUILLET_STATS_FILE");
  // Unset and empty both mean that no figures are wanted; a file that cannot be opened is skipped
  // just as quietly.
  if (!path || !*path) return;
  std::FILE* f = std::fopen(path, "w");
  if (!f) return;
  std::fprintf(f, "rx_dropped=%llu\n", static_cast<unsigned long long>(RxDroppedBytes.load()));
  std::fprintf(f, "rx_peak_backlog=%u\n", PeakRxBacklog);
  std::fprintf(f, "rx_ring_size=%u\n", RxRingSize);
  std::fprintf(f, "cursor=%d,%d\n", text.CursorRow, text.CursorCol);
  std::fprintf(f, "screen:\n");
  for (int row = 1; row <= TextLayer::Rows; ++row) std::fprintf(f, "%s\n", text.ScreenLine(row).c_str());
  std::fclose(f);
}

}  // namespace quillet
