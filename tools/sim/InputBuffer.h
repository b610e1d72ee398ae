// The small receive buffer of a slow interpreter: what arrives while it is full is lost.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace quillet {

class InputBuffer {
 public:
  explicit InputBuffer(std::size_t capacity) : capacity_(capacity) {}

  bool push(std::uint8_t b) {  // false when the byte was dropped
    if (bytes_.size() >= capacity_) return false;
    bytes_.push_back(b);
    return true;
  }
  std::optional<std::uint8_t> pop() {
    if (bytes_.empty()) return std::nullopt;
    const std::uint8_t b = bytes_.front();
    bytes_.pop_front();
    return b;
  }
  bool empty() const { return bytes_.empty(); }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::size_t capacity_;
  std::deque<std::uint8_t> bytes_;
};

}  // namespace quillet
