// Figures of a run for the end-to-end benchmark and tests: when QUILLET_STATS_FILE
// names a file, shutdown writes the receive path's drop count, the highest RxRing
// backlog the main tick saw, and the screen text.
#pragma once
#include <cstdint>

namespace quillet {

class TextLayer;

inline std::uint32_t PeakRxBacklog = 0;  // updated by the main tick

void WriteRunStats(const TextLayer& text);

}  // namespace quillet
