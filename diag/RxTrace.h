// Trace of received chunks on standard output ("Rx Data -> console").
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace quillet {

// Called by the serial thread for every chunk it read (1..250 bytes) while DiagMode is 1.
// The header carries the local time of day; a chunk of up to 250 bytes goes out in one
// write() to standard output, formatted on the stack.
void RxTrace(std::span<const std::uint8_t> chunk);

// The trace text for a chunk received at h:m:s.ms: the header line, every byte made
// visible on one line, and an empty line.  Copies what fits into out[0..cap) and returns
// the full length; RxTraceCapacity(n) is always enough for a chunk of n bytes.
std::size_t FormatRxTrace(std::span<const std::uint8_t> chunk, int h, int m, int s, int ms,
                          char* out, std::size_t cap);

constexpr std::size_t RxTraceCapacity(std::size_t chunkSize) {
  return 64 + 5 * chunkSize + 2;  // header, widest tokens, two line ends
}

}  // namespace quillet
