// Trace of received chunks on standard output ("Rx Data -> console").
#pragma once
#include <cstdint>
#include <span>

namespace quillet {

// Called by the serial thread for every chunk it read (1..250 bytes) while DiagMode is 1.
void RxTrace(std::span<const std::uint8_t> chunk);

}  // namespace quillet
