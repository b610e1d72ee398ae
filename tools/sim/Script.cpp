/*
 * Sends each step when its pause, counted from the sending of the one before, has passed.
 */
#include "Script.h"

namespace quillet {

void Script::start(Ms now) {
  next_ = 0;
  due_ = steps_.empty() ? kNever : now + steps_.front().delayMs;
  tick(now);
}

void Script::feed(std::uint8_t b, Ms now) {
  // finished() also covers an empty script, where size() - 1 would wrap.
  if (b != 3 || finished()) return;
  next_ = steps_.size() - 1;
  due_ = now;
  tick(now);
}

void Script::tick(Ms now) {
  while (!finished() && now >= due_) {
    out_(steps_[next_].text);
    ++next_;
    if (!finished()) due_ = now + steps_[next_].delayMs;
  }
}

}  // namespace quillet
