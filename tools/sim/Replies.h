// Short waits for the terminal's answers: the graphics size, the cursor position, ACK.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "Activity.h"

namespace quillet {

// "W, H" CR, the answer to DLE ? CR.  Noise before it is skipped.
class SizeReply {
 public:
  bool feed(std::uint8_t b);
  int width = 0;
  int height = 0;

 private:
  int field_ = 0;  // 0 width digits, 1 height digits
  bool digits_ = false;
};

// ESC [ row ; col R, the answer to ESC [ 6 n.
class CursorReply {
 public:
  bool feed(std::uint8_t b);
  int row = 0;
  int col = 0;

 private:
  int state_ = 0;  // 0 wait ESC, 1 wait '[', 2 row digits, 3 col digits
};

// ACK (6), the answer to ENQ.
class AckReply {
 public:
  bool feed(std::uint8_t b) { return b == 6; }
};

// Sends a request and waits up to `timeoutMs` for the matcher to see a full reply.
// done(&matcher) on a reply, done(nullptr) on time-out.
template <class Matcher>
class ReplyWait : public Activity {
 public:
  using Done = std::function<void(const Matcher*)>;
  ReplyWait(Output out, std::string request, Ms timeoutMs, Done done)
      : out_(std::move(out)), request_(std::move(request)), timeout_(timeoutMs), done_(std::move(done)) {}

  void start(Ms now) override {
    deadline_ = now + timeout_;
    out_(request_);
  }
  void feed(std::uint8_t b, Ms) override {
    if (finished_ || !matcher_.feed(b)) return;
    finished_ = true;
    done_(&matcher_);
  }
  void tick(Ms now) override {
    if (finished_ || now < deadline_) return;
    finished_ = true;
    done_(nullptr);
  }
  Ms deadline() const override { return finished_ ? kNever : deadline_; }
  bool finished() const override { return finished_; }

 private:
  Output out_;
  std::string request_;
  Ms timeout_;
  Done done_;
  Matcher matcher_;
  Ms deadline_ = 0;
  bool finished_ = false;
};

}  // namespace quillet
