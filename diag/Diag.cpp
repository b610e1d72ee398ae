#include "Diag.h"

#include "ConsoleOut.h"
#include "VisibleBytes.h"

namespace quillet {
namespace {

template <class Out>
void EmitDiagLine(Out& out, std::string_view prefix, std::span<const std::uint8_t> bytes) {
  out.Put(prefix.data(), prefix.size());
  char token[kMaxByteToken];
  for (std::uint8_t b : bytes) out.Put(token, DiagToken(b, token));
  out.Put("\n", 1);
}

}  // namespace

void WriteDiagLine(std::string_view prefix, std::span<const std::uint8_t> bytes) {
  // A sequence is at most 251 bytes, so one line normally leaves in one write.
  StdoutBuffer<2048> out;
  EmitDiagLine(out, prefix, bytes);
  out.Flush();
}

std::size_t FormatDiagLine(std::string_view prefix, std::span<const std::uint8_t> bytes,
                           char* out, std::size_t cap) {
  BoundedOut sink(out, cap);
  EmitDiagLine(sink, prefix, bytes);
  return sink.Length();
}

}  // namespace quillet
