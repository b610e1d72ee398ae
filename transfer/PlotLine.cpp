#include "PlotLine.h"

#include <charconv>
#include <cmath>

namespace quillet {

namespace {

bool IsSeparator(char c) { return c == ',' || c == ' ' || c == '\t' || c == ';'; }

// The whole word as a finite number ("+5", "-2.5e3", ".5"), or false.
bool ReadNumber(std::string_view word, double& out) {
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  if (word.empty()) return false;
  const char c = word.front();  // most words of a text are not numbers: no parse for them
  if (!(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
  double v = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace

PlotLine ParsePlotLine(std::string_view line) {
  PlotLine out;
  std::size_t i = 0;
  const auto isMark = [&](std::size_t at) { return at < line.size() && (line[at] == ':' || line[at] == '='); };
  const auto skipBlanks = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  };
  const auto nextWord = [&] {
    const std::size_t start = i;
    while (i < line.size() && !IsSeparator(line[i]) && !isMark(i)) ++i;
    return line.substr(start, i - start);
  };
  while (i < line.size() && out.count < PlotMaxSeries) {
    while (i < line.size() && IsSeparator(line[i])) ++i;
    std::string_view name, word = nextWord();
    const std::size_t afterWord = i;
    skipBlanks();
    if (isMark(i)) {
      // "name:value", "name = value": the next word is the value (no name: skipped).
      ++i;
      skipBlanks();
      name = word;
      word = nextWord();
      if (name.empty()) continue;
    } else {
      i = afterWord;
    }
    double v = 0;
    if (ReadNumber(word, v)) out.values[out.count++] = PlotValue{name, v};
  }
  return out;
}

}  // namespace quillet
