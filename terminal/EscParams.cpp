#include "EscParams.h"


namespace quillet {

int ParamCount(ParamText p) {
  if (p.empty()) return 0;
  int semicolons = 0;
  for (const std::uint8_t c : p) {
    if (c == ';') {
      ++semicolons;
    } else if (c < '0' || c > '9') {
      return -1;
    }
  }
  return semicolons + 1;
}

std::int32_t ParamValue(ParamText p, int k) {
  std::size_t i = 0;
  for (int dropped = 0; dropped < k - 1 && i < p.size(); ++i) {
    if (p[i] == ';') ++dropped;
  }
  // i stands just after the (k-1)-th ";" (or at the end).
  std::size_t end = i;
  while (end < p.size() && p[end] != ';') ++end;
  return SingleValue(p.subspan(i, end - i)).value_or(0);
}

}  // namespace quillet
