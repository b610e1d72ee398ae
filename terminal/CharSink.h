// Where PutChar hands the characters it shows for the log file.  The log writer
// lives in transfer/; the text layer only knows this interface.
#pragma once
#include <cstdint>
#include <span>

namespace quillet {

class CharSink {
 public:
  virtual ~CharSink() = default;
  virtual bool LoggingOn() const = 0;
  // Called for TAB, LF, CR and 32..126 only, while LoggingOn() holds.
  virtual void LogChar(std::uint8_t ch) = 0;
  // A run of shown bytes of 32 and above, in one call (those above 126 are not
  // logged), while LoggingOn() holds; a sink may take the run at once.
  virtual void LogRun(std::span<const std::uint8_t> run) {
    for (const std::uint8_t b : run)
      if (b <= 0x7E && LoggingOn()) LogChar(b);
  }
};

}  // namespace quillet
