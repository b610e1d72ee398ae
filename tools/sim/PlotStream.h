// PLOT: lines of "sin:<v>,cos:<v>,saw:<v>" at about 50 a second until a key comes,
// for trying the terminal's live plot without a board.
#pragma once
#include <cmath>
#include <cstdio>
#include <string>

#include "Activity.h"

namespace quillet {

class PlotStream : public Activity {
 public:
  static constexpr Ms kStepMs = 20;

  explicit PlotStream(Output out) : out_(std::move(out)) {}

  // The line for step n (a period of 100 steps, two seconds).
  static std::string Line(long n) {
    const double phase = 2 * 3.14159265358979 * static_cast<double>(n % 100) / 100.0;
    char buf[80];
    std::snprintf(buf, sizeof buf, "sin:%.3f,cos:%.3f,saw:%.2f\r\n", std::sin(phase), std::cos(phase),
                  static_cast<double>(n % 50) / 25.0 - 1.0);
    return buf;
  }

  void start(Ms now) override { next_ = now; }
  void feed(std::uint8_t, Ms) override { done_ = true; }
  void tick(Ms now) override {
    while (!done_ && now >= next_) {
      out_(Line(step_++));
      next_ += kStepMs;
      if (now - next_ > 1000) next_ = now;  // after a long stall, no burst of old lines
    }
  }
  Ms deadline() const override { return done_ ? kNever : next_; }
  bool finished() const override { return done_; }

 private:
  Output out_;
  long step_ = 0;
  Ms next_ = 0;
  bool done_ = false;
};

}  // namespace quillet
