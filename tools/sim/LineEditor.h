// The board's command line: echoes what is typed and hands over complete lines.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace quillet {

class LineEditor {
 public:
  static constexpr std::size_t kMaxLength = 250;

  // Takes one typed byte and appends its echo to `echo`.  Returns true when CR ended
  // a line; take() then yields it.
  bool feed(std::uint8_t c, std::string& echo);

  std::string take();
  const std::string& pending() const { return line_; }
  void clear() { line_.clear(); }

 private:
  std::string line_;
};

}  // namespace quillet
