#include "History.h"

namespace quillet {

void History::SetCapacity(std::size_t lines) {
  ring_.assign(lines, Line{});
  ring_.shrink_to_fit();
  next_ = 0;
  size_ = 0;
}

const History::Line& History::At(std::int64_t n) const {
  // The line `back` places before the newest one.
  const auto back = static_cast<std::size_t>(added_ - 1 - n);
  const std::size_t slot = (next_ + ring_.size() - 1 - back) % ring_.size();
  return ring_[slot];
}

}  // namespace quillet
