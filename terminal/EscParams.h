// Readers of the parameter string of a control sequence (the bytes between ESC[
// and the final byte: digits, ";" and "?" only).
#pragma once
#include <cstdint>
#include <optional>
#include <span>

namespace quillet {

using ParamText = std::span<const std::uint8_t>;

// Empty gives 0; otherwise a decimal integer that fits 32 bits signed, else nothing.
inline std::optional<std::int32_t> SingleValue(ParamText p) {
  std::int64_t v = 0;
  for (const std::uint8_t c : p) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    if (v > 2147483647) return std::nullopt;
  }
  return static_cast<std::int32_t>(v);
}
// Empty gives 0; anything but digits and ";" gives -1; else the number of ";" + 1.
int ParamCount(ParamText p);
// Value k (k >= 1): the k-th field between ";"; empty or not a 32-bit integer gives 0.
std::int32_t ParamValue(ParamText p, int k);

// ParamCount and values 1 and 2 in one pass, for a p of digits and ";" only.
inline int CountAndFirstTwo(ParamText p, std::int32_t& value1, std::int32_t& value2) {
  int count = p.empty() ? 0 : 1;
  std::int64_t v[2] = {0, 0};
  for (const std::uint8_t c : p) {
    if (c == ';') {
      ++count;
    } else if (count <= 2 && v[count - 1] <= 2147483647) {
      v[count - 1] = v[count - 1] * 10 + (c - '0');
    }
  }
  value1 = v[0] > 2147483647 ? 0 : static_cast<std::int32_t>(v[0]);
  value2 = v[1] > 2147483647 ? 0 : static_cast<std::int32_t>(v[1]);
  return count;
}

// Calls f(value) for values 1 .. ParamCount(p) in one pass (for a p that holds
// only digits and ";"), giving what ParamValue would give for each.
template <class F>
void ForEachParamValue(ParamText p, F&& f) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= p.size(); ++i) {
    if (i == p.size() || p[i] == ';') {
      f(SingleValue(p.subspan(start, i - start)).value_or(0));
      start = i + 1;
    }
  }
}

}  // namespace quillet
