// Where the drain shows the received bytes it has just taken from RxRing, before they
// are interpreted: the paste follows the device's echo through it.
#pragma once
#include <cstdint>
#include <span>

namespace quillet {

class ReceiveTap {
 public:
  virtual ~ReceiveTap() = default;
  // Called once per batch the drain takes, on the user-interface thread.
  virtual void Received(std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace quillet
