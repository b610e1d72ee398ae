#include "MouseReport.h"

#include <vector>

namespace quillet {
namespace {

// "a;b;c" into numbers; empty on anything else.
std::vector<int> numbers(std::string_view s) {
  std::vector<int> out;
  int value = 0;
  bool digits = false;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      if (value > 100000) return {};
      value = value * 10 + (c - '0');
      digits = true;
    } else if (c == ';' && digits) {
      out.push_back(value);
      value = 0;
      digits = false;
    } else {
      return {};
    }
  }
  if (!digits) return {};
  out.push_back(value);
  return out;
}

// The button byte of the classic and urxvt encodings: 3 in the low bits means release.
MouseEvent fromButtonCode(int code, int col, int row) {
  MouseEvent e;
  e.mods = code & (4 | 8 | 16);
  e.press = (code & 3) != 3;
  e.button = e.press ? (code & 3) : 0;
  e.col = col;
  e.row = row;
  return e;
}

}  // namespace

std::optional<MouseEvent> decodeMouse(std::string_view seq) {
  if (seq.size() == 6 && seq.substr(0, 3) == "\x1b[M") {
    const auto b = [&](int i) { return static_cast<unsigned char>(seq[i]) - 32; };
    return fromButtonCode(b(3), b(4), b(5));
  }
  if (seq.size() < 4 || seq.substr(0, 2) != "\x1b[") return std::nullopt;
  const char final = seq.back();
  if (seq[2] == '<') {  // SGR: ESC [ < b ; c ; r M (press) or m (release)
    if (final != 'M' && final != 'm') return std::nullopt;
    const auto v = numbers(seq.substr(3, seq.size() - 4));
    if (v.size() != 3) return std::nullopt;
    MouseEvent e;
    e.press = final == 'M';
    e.button = v[0] & 3;
    e.mods = v[0] & (4 | 8 | 16);
    e.col = v[1];
    e.row = v[2];
    return e;
  }
  if (final == 'M') {  // urxvt: ESC [ b+32 ; c ; r M
    const auto v = numbers(seq.substr(2, seq.size() - 3));
    if (v.size() != 3 || v[0] < 32) return std::nullopt;
    return fromButtonCode(v[0] - 32, v[1], v[2]);
  }
  return std::nullopt;
}

std::string describeMouse(const MouseEvent& e) {
  std::string s = e.press ? "mouse press" : "mouse release";
  if (e.button != 0) s += " button=" + std::to_string(e.button);
  s += " col=" + std::to_string(e.col) + " row=" + std::to_string(e.row) +
       " mods=" + std::to_string(e.mods);
  return s;
}

}  // namespace quillet
