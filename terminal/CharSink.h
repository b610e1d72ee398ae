// Where PutChar hands the characters it shows for the log file.  The log writer
// lives in transfer/; the text layer only knows this interface.
#pragma once
#include <cstdint>

namespace quillet {

class CharSink {
 public:
  virtual ~CharSink() = default;
  virtual bool LoggingOn() const = 0;
  // Called for TAB, LF, CR and 32..126 only, while LoggingOn() holds.
  virtual void LogChar(std::uint8_t ch) = 0;
};

}  // namespace quillet
