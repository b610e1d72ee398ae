// Logging of the shown text to a file: the characters PutChar hands on (printable
// ASCII, TAB, LF, CR), raw, through a buffer flushed at every CR.
// User-interface thread only.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "CharSink.h"

namespace quillet {

// "2026-12-22 07:31:02.123 ": the local time of a wall-clock instant (milliseconds
// since 1970) as the "timestamps" option puts it in front of each log line.
inline constexpr std::size_t LogStampLength = 24;
using LogStamp = std::array<char, LogStampLength>;
void FormatLogStamp(std::int64_t epochMs, LogStamp& out);
std::string FormatLogStamp(std::int64_t epochMs);

// The text layer's PutChar hands its loggable characters to this sink.
class LogWriter : public CharSink {
 public:
  LogWriter() = default;
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;
  ~LogWriter() override;

  // A log is open and characters are written to it (the "logging" lamp).
  bool LoggingOn() const override { return file_ != nullptr; }
  // The last name chosen for a new log ("" before the first); Alt+L reopens it.
  const std::string& FileName() const { return fileName_; }

  // "LOG to file": remembers the name, creates or truncates the file.  On failure
  // logging stays off and notice 13 is raised.  True when logging.
  bool StartLog(const std::string& path);
  // Every place that ends logging (menu, Alt+L, full reset, shutdown): flush and
  // close, ignoring errors.  Harmless when no log is open.
  void StopLog();
  // Alt+L: stops a running log; otherwise reopens the last name for appending
  // (notice 12 on failure); nothing when no name was ever chosen.
  void ToggleLogAppend();
  // One character from PutChar.  Flushed at CR; a write error ends logging and raises
  // notice 17 with the file name and the error.  With Timestamps, the first character
  // of each line (the first of the log and each one after an LF) is preceded by the
  // local time it was handed on.
  void LogChar(std::uint8_t ch) override;

  // The "timestamps" option.
  bool Timestamps = false;

 private:
  bool Open(const char* mode);
  bool WriteStamp();

  std::FILE* file_ = nullptr;  // open exactly while logging
  std::string fileName_;
  bool atLineStart_ = true;
  std::int64_t stampSecond_ = -1;  // the second whose text stamp_ holds
  LogStamp stamp_{};
  char buffer_[8192];
};

// The program's one log.
extern LogWriter LogFile;

}  // namespace quillet
