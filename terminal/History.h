// The scrollback: lines that left the top of the screen by scrolling, oldest
// first, in a ring allocated once (SetCapacity), so that keeping a line is one
// copy of 80 cell codes and never allocates.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "CellCode.h"

namespace quillet {

class History {
 public:
  static constexpr int Columns = 80;
  static constexpr int DefaultCapacity = 10000;
  using Line = std::array<CellCode, Columns>;

  History() { SetCapacity(DefaultCapacity); }

  // Lines kept at most (0 keeps none).  Forgets what was kept.
  void SetCapacity(std::size_t lines);
  std::size_t Capacity() const { return ring_.size(); }
  // Lines kept now.
  std::size_t Size() const { return size_; }
  // Lines ever added (also those evicted or cleared since): numbers the lines, so
  // that a view can stay on the lines it shows while new ones come.
  std::int64_t Added() const { return added_; }
  // Number of the oldest line still kept (== Added() when none is).
  std::int64_t Oldest() const { return added_ - static_cast<std::int64_t>(size_); }

  // A full line leaving the screen; the oldest one goes when the ring is full.
  void Push(const CellCode* cells) {
    ++added_;
    if (ring_.empty()) return;
    std::copy(cells, cells + Columns, ring_[next_].begin());
    next_ = next_ + 1 == ring_.size() ? 0 : next_ + 1;
    if (size_ < ring_.size()) ++size_;
  }
  // Line number n, Oldest() <= n < Added().
  const Line& At(std::int64_t n) const;
  // Forgets every line (the numbering goes on).
  void Clear() { size_ = 0; }

 private:
  std::vector<Line> ring_;
  std::size_t next_ = 0;  // slot of the next line
  std::size_t size_ = 0;
  std::int64_t added_ = 0;
};

}  // namespace quillet
