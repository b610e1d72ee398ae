// A program listing to paste: `count` numbered REM lines of 20 to 200 characters,
// LF after each, the same for the same seed.  Shared by the paste tests and benchmark.
#pragma once
#include <random>
#include <string>

namespace quillet::test {

inline std::string NumberedLines(int count, unsigned seed) {
  std::mt19937 random(seed);
  std::string text;
  for (int n = 1; n <= count; ++n) {
    std::string line = std::to_string(n * 10) + " REM ";
    const std::size_t length = std::uniform_int_distribution<std::size_t>(20, 200)(random);
    while (line.size() < length) line.push_back(static_cast<char>('A' + (line.size() * 7 + n) % 26));
    text += line + "\n";
  }
  return text;
}

// The text with every LF replaced by `end`.
inline std::string WithLineEnds(const std::string& text, const std::string& end) {
  std::string out;
  for (const char c : text) out += c == '\n' ? end : std::string(1, c);
  return out;
}

}  // namespace quillet::test
