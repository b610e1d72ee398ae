// Whole-file reads and writes for program files (XModem) and pasted text files.
#pragma once
#include <string>
#include <string_view>

namespace quillet {

// The file's bytes as they are; line ends are left to PrepareText, which treats CR,
// LF and CR LF alike.  False (and bytes emptied) when the file cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);
// The file as a list of lines (ending at CR, LF or CR LF) joined with LF after every
// line, the last one included; PrepareText later treats all three line ends alike, so
// only a last line without its line end needs one.  False (text emptied) on error.
bool ReadTextLines(const std::string& path, std::string& text);
// Creates or truncates the file and writes the bytes unchanged.  False on any error,
// closing included; the file is closed in every case.
bool WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace quillet
