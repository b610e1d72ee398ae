/*
 * Keeps a BASIC program as a map from line number to text, changed by one line or by a whole text.
 * load sends each non-blank line through enter, so both routes follow the same rules: a later line
 * replaces an earlier one with its number, and a bare number deletes. Stored text is trimmed, and
 * listing gives a form that load can read back.
 */
#include "Program.h"

namespace quillet {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

Program::Entry Program::enter(std::string_view line) {
  line = trim(line);
  if (line.empty() || !isDigit(line.front())) return Entry::NotNumbered;
  long number = 0;
  std::size_t i = 0;
  for (; i < line.size() && isDigit(line[i]); ++i) {
    number = number * 10 + (line[i] - '0');
    // Checked at each digit, so a long run of digits can't overflow: number is at most 65535
    // before a step and 655359 after it.
    if (number > kMaxLineNumber) return Entry::BadNumber;
  }
  const std::string_view text = trim(line.substr(i));
  if (text.empty()) {
    lines_.erase(static_cast<int>(number));
    return Entry::Deleted;
  }
  lines_[static_cast<int>(number)] = std::string(text);
  return Entry::Stored;
}

int Program::load(std::string_view text) {
  // XModem pads the last block; NUL is what this board sends, SUB what others use.
  while (!text.empty() && (text.back() == '\0' || text.back() == '\x1a')) text.remove_suffix(1);
  // The old program goes even if no line of the text is usable.
  lines_.clear();
  int ignored = 0;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    if (!trim(line).empty()) {
      const Entry e = enter(line);
      if (e == Entry::NotNumbered || e == Entry::BadNumber) ++ignored;
    }
    if (end == std::string_view::npos) break;
    std::size_t next = end + 1;
    if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
    text.remove_prefix(next);
  }
  return ignored;
}

std::string Program::listing() const {
  std::string out;
  for (const auto& [number, text] : lines_) {
    out += std::to_string(number);
    out += ' ';
    out += text;
    out += "\r\n";
  }
  return out;
}

}  // namespace quillet
