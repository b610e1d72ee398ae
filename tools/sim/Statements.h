// The few BASIC statements the board can run: PRINT "text", REM, END.
#pragma once
#include <string>
#include <string_view>

namespace quillet {

enum class StatementResult { Ok, End, Error };

// Runs one statement and appends what it prints (CR LF line ends) to out.
StatementResult runStatement(std::string_view text, std::string& out);

// Upper-case copy of an ASCII text.
std::string upperAscii(std::string_view s);

}  // namespace quillet
