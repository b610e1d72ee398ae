/*
 * Turns a received chunk into a time-stamped, readable trace. One template does the formatting for
 * both outputs: RxTrace feeds it the current local time and a stdout buffer, FormatRxTrace a
 * caller's time and array.
 */
#include "RxTrace.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "ConsoleOut.h"
#include "VisibleBytes.h"

namespace quillet {
namespace {

template <class Out>
void EmitRxTrace(Out& out, std::span<const std::uint8_t> chunk, int h, int m, int s, int ms) {
  char header[64];
  int n = std::snprintf(header, sizeof header, "%.2dh %.2dm %.2ds %.3dms   %d bytes\n", h, m, s,
                        ms, static_cast<int>(chunk.size()));
  // snprintf returns the length it wanted, not what fitted, so the count is capped at the 63
  // characters the array can hold before its NUL.
  if (n > 0) out.Put(header, std::min(static_cast<std::size_t>(n), sizeof header - 1));
  char token[kMaxByteToken];
  for (std::uint8_t b : chunk) out.Put(token, TraceToken(b, token));
  // The first newline ends the byte line, the second makes the empty line.
  out.Put("\n\n", 2);
}

}  // namespace

void RxTrace(std::span<const std::uint8_t> chunk) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // Sized for the largest chunk a port read returns, so the trace is one write().
  StdoutBuffer<RxTraceCapacity(250)> out;
  EmitRxTrace(out, chunk, local.tm_hour, local.tm_min, local.tm_sec,
              static_cast<int>(now.tv_nsec / 1000000));
  out.Flush();
}

std::size_t FormatRxTrace(std::span<const std::uint8_t> chunk, int h, int m, int s, int ms,
                          char* out, std::size_t cap) {
  BoundedOut sink(out, cap);
  EmitRxTrace(sink, chunk, h, m, s, ms);
  return sink.Length();
}

}  // namespace quillet
