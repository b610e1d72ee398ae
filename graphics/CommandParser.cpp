/*
 * Turns the raw bytes of one command into a letter and a fixed number of integers, or nothing if a
 * needed piece is wrong. ParseGraphicsCommand first squeezes the separators into single TABs in a
 * local buffer, then finds the command word, looks up its letter and argument count, and hands
 * each TAB-delimited piece to ParseGraphicsNumber.
 */
#include "CommandParser.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>

namespace quillet {

namespace {

constexpr std::uint8_t kTab = 9;

bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

struct WordEntry {
  std::string_view word;
  char letter;
};
constexpr WordEntry kWords[] = {{"CLEAR", 'C'}, {"INK", 'I'},    {"LINE", 'L'},
                                {"PLOT", 'P'},  {"ARC", 'A'},    {"FILL", 'F'},
                                {"MOVETO", 'M'}, {"DRAWTO", 'D'}, {"SCROLL", 'S'}};

// -1 marks an unknown letter and is what rejects it. No count may exceed 6, the size of
// GraphicsCommand::args, which the argument loop fills without a bounds check.
int ArgumentCount(char letter) {
  switch (letter) {
    case '?': return 0;
    case 'A': case 'S': return 6;
    case 'C': case 'I': case 'L': return 4;
    case 'D': case 'F': case 'M': case 'P': return 2;
    default: return -1;
  }
}

}  // namespace

// The text must be consumed to its end, so "12x" fails, and value is written only on success.
bool ParseGraphicsNumber(std::span<const std::uint8_t> text, int& value) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  // Mantissa digits, integer and fraction part in one run; intDigits marks the point.
  const std::size_t digitsStart = i;
  while (i < n && IsDigit(text[i])) ++i;
  const std::size_t intDigits = i - digitsStart;
  std::size_t fracStart = i, fracDigits = 0;
  if (i < n && text[i] == '.') {
    fracStart = ++i;
    while (i < n && IsDigit(text[i])) ++i;
    fracDigits = i - fracStart;
  }
  if (intDigits + fracDigits == 0) return false;

  long long exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) expNegative = text[i++] == '-';
    if (i >= n || !IsDigit(text[i])) return false;
    while (i < n && IsDigit(text[i])) {
      exponent = std::min<long long>(exponent * 10 + (text[i] - '0'), 1'000'000);  // saturates
      ++i;
    }
    if (expNegative) exponent = -exponent;
  }
  if (i != n) return false;

  // The integer part is the first intDigits + exponent mantissa digits (zeros past
  // the end).  Stop as soon as the value is beyond the 32-bit range.
  auto digitAt = [&](long long k) -> int {
    if (k < static_cast<long long>(intDigits)) return text[digitsStart + k] - '0';
    k -= static_cast<long long>(intDigits);
    return k < static_cast<long long>(fracDigits) ? text[fracStart + k] - '0' : 0;
  };
  // The exponent moves the point before truncation: "12.345e1" has 2 + 1 = 3 whole digits and
  // gives 123, "125e-1" has 2 and gives 12, "5e-3" has none and gives 0.
  const long long wholeDigits = static_cast<long long>(intDigits) + exponent;
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  const long long mantissaDigits = static_cast<long long>(intDigits + fracDigits);
  long long magnitude = 0;
  for (long long k = 0; k < wholeDigits; ++k) {
    // Without this "0e1000000" would run a million rounds; a non-zero magnitude grows tenfold per
    // round and soon meets the limit instead.
    if (magnitude == 0 && k >= mantissaDigits) break;  // only zeros remain
    magnitude = magnitude * 10 + digitAt(k);
    if (magnitude > limit) {
      magnitude = limit;
      break;
    }
  }
  value = static_cast<int>(negative ? -magnitude : magnitude);
  return true;
}

std::optional<GraphicsCommand> ParseGraphicsCommand(std::span<const std::uint8_t> command) {
  // Separators (controls, blank, "," and ";") become one TAB per run, none at the ends.
  std::array<std::uint8_t, 256> s;
  std::size_t n = 0;
  // Starting as if after a TAB drops the leading DLE, itself below 0x21; the closing CR becomes a
  // trailing TAB that is trimmed after the loop.
  bool afterTab = true;
  for (std::uint8_t b : command) {
    if (n >= s.size()) break;
    if (b < 0x21 || b == ',' || b == ';') {
      if (!afterTab) s[n++] = kTab;
      afterTab = true;
    } else {
      s[n++] = b;
      afterTab = false;
    }
  }
  if (n > 0 && s[n - 1] == kTab) --n;
  if (n == 0) return std::nullopt;

  const auto begin = s.begin(), end = s.begin() + static_cast<std::ptrdiff_t>(n);
  std::size_t pos;  // where the arguments start
  std::size_t wordLength;
  // With no TAB there are no arguments, so only "?" can succeed here: other known letters go on to
  // parse an empty argument and fail.
  if (std::find(begin, end, kTab) == end) {
    wordLength = pos = n;  // a lone word keeps its case
  } else {
    // A TAB is known to exist, so the search stops before end and s[pos] below is a written byte.
    // "moveto-5 10" gives the word MOVETO and the arguments -5 and 10.
    wordLength = static_cast<std::size_t>(
        std::find_if(begin, end, [](std::uint8_t c) { return c == kTab || c == '-' || c == '+'; }) -
        begin);
    for (std::size_t k = 0; k < wordLength; ++k)
      if (s[k] >= 'a' && s[k] <= 'z') s[k] = static_cast<std::uint8_t>(s[k] - 'a' + 'A');
    pos = wordLength;
    if (s[pos] == kTab) ++pos;  // a sign that ended the word starts the first argument
  }

  GraphicsCommand cmd;
  if (wordLength == 1) {
    cmd.letter = static_cast<char>(s[0]);
  } else {
    const std::string_view word(reinterpret_cast<const char*>(s.data()), wordLength);
    const auto it = std::find_if(std::begin(kWords), std::end(kWords),
                                 [&](const WordEntry& e) { return e.word == word; });
    if (it == std::end(kWords)) return std::nullopt;
    cmd.letter = it->letter;
  }
  cmd.argCount = ArgumentCount(cmd.letter);
  if (cmd.argCount < 0) return std::nullopt;

  for (int a = 0; a < cmd.argCount; ++a) {
    const std::size_t stop =
        static_cast<std::size_t>(std::find(begin + static_cast<std::ptrdiff_t>(pos), end, kTab) - begin);
    if (!ParseGraphicsNumber(std::span<const std::uint8_t>(s.data() + pos, stop - pos), cmd.args[a]))
      return std::nullopt;
    // Once the text runs out pos stays at n, so a missing argument is an empty span, which
    // ParseGraphicsNumber refuses.
    pos = stop < n ? stop + 1 : n;
  }
  return cmd;  // anything after the arguments is ignored
}

}  // namespace quillet
