#include "Diag.h"
#include "RxTrace.h"

namespace quillet {
// Placeholder bodies; the real ones replace these.
void WriteDiagLine(std::string_view, std::span<const std::uint8_t>) {}
void RxTrace(std::span<const std::uint8_t>) {}
}  // namespace quillet
