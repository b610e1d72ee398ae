// Drives the simulated board in-process with a virtual clock, as a terminal would.
#pragma once
#include <algorithm>
#include <string>
#include <string_view>

#include "Basic.h"

namespace quillet::test {

class BoardDriver {
 public:
  explicit BoardDriver(BoardOptions options = quiet()) : board(options, [this](std::string_view s) { out += s; }) {
    board.start(now);
  }

  static BoardOptions quiet() {
    BoardOptions o;
    o.quiet = true;
    return o;
  }

  void type(std::string_view bytes) { board.receive(bytes, now); }

  // Lets `ms` milliseconds pass, running every wake-up the board asks for on the way.
  void advance(Ms ms) {
    const Ms target = now + ms;
    for (Ms w = board.nextWakeup(); w <= target; w = board.nextWakeup()) {
      now = std::max(now, w);
      board.tick(now);
    }
    now = target;
    board.tick(now);
  }

  // Output since the last call.
  std::string take() { return std::exchange(out, {}); }

  Ms now = 1000;
  std::string out;
  Basic board;
};

}  // namespace quillet::test
