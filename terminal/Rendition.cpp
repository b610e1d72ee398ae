/*
 * Reads the parameter text once, field by field, and folds each field into a Rendition that can be
 * applied later.
 */
#include "Rendition.h"

#include <limits>

namespace quillet {

Rendition Rendition::Read(ParamText p) {
  Rendition r;
  std::int64_t v = 0;
  // Runs one step past the end so that the last field is closed like one before a ";".
  for (std::size_t i = 0; i <= p.size(); ++i) {
    if (i < p.size() && p[i] != ';') {
      // Digits stop counting once the value exceeds 32 bits, so v cannot overflow however long the
      // field.
      if (v <= std::numeric_limits<std::int32_t>::max()) v = v * 10 + (p[i] - '0');
      continue;
    }
    if (v > std::numeric_limits<std::int32_t>::max()) v = 0;
    constexpr Colour kDefault{0, -1, 0};
    if (v == 0) {
      // Replaces all earlier fields: "1;0;31" leaves only foreground 1 on top of the defaults.
      r = Rendition{kDefault, kDefault, 0, 0, false, false, false, false};
    } else if (v == 1) {
      r.styleSet |= FontBold;
    } else if (v == 2) {
      r.dimKept = false;
      r.dimSet = true;
    } else if (v == 4) {
      r.styleSet |= FontUnderline;
    } else if (v == 7) {
      r.reverseKept = false;
      r.reverseSet = true;
    } else if (v >= 30 && v <= 37) {
      r.fore = Colour{0, 0, static_cast<int>(v) - 30};
    } else if (v == 39) {
      r.fore = kDefault;
    } else if (v >= 40 && v <= 47) {
      r.back = Colour{0, 0, static_cast<int>(v) - 40};
    } else if (v == 49) {
      r.back = kDefault;
    }
    v = 0;
  }
  return r;
}

}  // namespace quillet
