// Shared vocabulary of the simulated board: time, output, and the activities that own
// the line for a while (transfers, waits for a terminal reply, timed demos).
#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>

namespace quillet {

using Ms = std::int64_t;  // monotonic milliseconds
inline constexpr Ms kNever = std::numeric_limits<Ms>::max();

// Where the board's bytes for the terminal go.
using Output = std::function<void(std::string_view)>;

// While an activity runs it sees every received byte instead of the command line.
class Activity {
 public:
  virtual ~Activity() = default;
  virtual void start(Ms now) = 0;
  virtual void feed(std::uint8_t byte, Ms now) = 0;
  virtual void tick(Ms now) = 0;
  virtual Ms deadline() const = 0;  // when tick() wants to run next, or kNever
  virtual bool finished() const = 0;
  // Some process closed the device: the peer of a transfer may be gone.
  virtual void lineClosed(Ms /*now*/) {}
};

}  // namespace quillet
