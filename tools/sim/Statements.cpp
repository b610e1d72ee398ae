/*
 * Runs one statement by looking at how it begins, with letter case ignored, and appends the output
 * to the caller's string. Only PRINT and its short form ? write anything; END and STOP show in the
 * result alone, and an unknown statement gives Error.
 */
#include "Statements.h"

namespace quillet {
namespace {

std::string_view skipBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// Only a prefix test: "REMARK" counts as REM, and "PRINTX" reaches print, which rejects the X.
// word must be in upper case.
bool startsWithWord(std::string_view text, std::string_view word) {
  return upperAscii(text.substr(0, word.size())) == word;
}

StatementResult print(std::string_view args, std::string& out) {
  args = skipBlanks(args);
  if (args.empty()) {
    out += "\r\n";
    return StatementResult::Ok;
  }
  if (args.front() != '"') return StatementResult::Error;
  args.remove_prefix(1);
  // A missing closing quote ends the string at the end of the line, as old BASICs do.
  const std::size_t close = args.find('"');
  // Added before the rest is checked, so PRINT "A" B leaves A in out and still returns Error.
  out += args.substr(0, close);
  std::string_view rest = close == std::string_view::npos ? std::string_view{} : args.substr(close + 1);
  rest = skipBlanks(rest);
  if (rest == ";") return StatementResult::Ok;  // no line end
  if (!rest.empty()) return StatementResult::Error;
  out += "\r\n";
  return StatementResult::Ok;
}

}  // namespace

std::string upperAscii(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

StatementResult runStatement(std::string_view text, std::string& out) {
  text = skipBlanks(text);
  if (text.empty() || text.front() == '\'' || startsWithWord(text, "REM")) return StatementResult::Ok;
  if (startsWithWord(text, "PRINT")) return print(text.substr(5), out);
  if (text.front() == '?') return print(text.substr(1), out);
  const std::string word = upperAscii(text);
  if (word == "END" || word == "STOP") return StatementResult::End;
  return StatementResult::Error;
}

}  // namespace quillet
