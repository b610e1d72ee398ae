// Output sent in timed steps, so that a user can watch a demo happen.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "Activity.h"

namespace quillet {

struct ScriptStep {
  Ms delayMs = 0;  // pause before this step
  std::string text;
};

class Script : public Activity {
 public:
  Script(Output out, std::vector<ScriptStep> steps) : out_(std::move(out)), steps_(std::move(steps)) {}

  void start(Ms now) override;
  // Ctrl-C skips to the last step, which puts the screen back in order.
  void feed(std::uint8_t b, Ms now) override;
  void tick(Ms now) override;
  Ms deadline() const override { return finished() ? kNever : due_; }
  bool finished() const override { return next_ >= steps_.size(); }

 private:
  Output out_;
  std::vector<ScriptStep> steps_;
  std::size_t next_ = 0;
  Ms due_ = 0;
};

}  // namespace quillet
