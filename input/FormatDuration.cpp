/*
 * Splits a millisecond count into units by division and remainder, then prints from the largest
 * unit that is above zero and drops what lies below seconds: 61500 ms gives 1 minute and 1 second,
 * so "1m 01s".
 */
#include "FormatDuration.h"

#include <cstdio>

namespace quillet {

namespace {

std::string Printf(const char* format, long long a, long long b, long long c, long long d = 0) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  return text;
}

}  // namespace

std::string FormatDuration(std::int64_t ms) {
  const long long days = ms / 86400000;
  const long long hours = ms % 86400000 / 3600000;
  const long long minutes = ms % 3600000 / 60000;
  const long long seconds = ms % 60000 / 1000;
  const long long rest = ms % 1000;
  if (days == 1) return Printf("%lld day, %.2lldh %.2lldm %.2llds", days, hours, minutes, seconds);
  if (days > 1) return Printf("%lld days, %.2lldh %.2lldm %.2llds", days, hours, minutes, seconds);
  if (hours > 0) return Printf("%lldh %.2lldm %.2llds", hours, minutes, seconds);
  // The trailing 0 fills Printf's third required number; this format has two fields and doesn't
  // read it.
  if (minutes > 0) return Printf("%lldm %.2llds", minutes, seconds, 0);
  if (seconds == 1) return "1 second";
  if (seconds > 1) return std::to_string(seconds) + " seconds";
  return std::to_string(rest) + " ms";
}

}  // namespace quillet
