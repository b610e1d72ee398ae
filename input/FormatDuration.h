// Durations for the status report: "2 days, 03h 04m 05s" down to "999 ms".
#pragma once
#include <cstdint>
#include <string>

namespace quillet {

std::string FormatDuration(std::int64_t ms);

}  // namespace quillet
