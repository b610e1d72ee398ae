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
};

// A second reader of what the text layer handles (a live plot of the device's
// output, say): every byte that reached PutChar or PutText after both
// interpreters, in order, whether or not it is logged.  Runs of printable bytes
// come in one call.
class ShownTextTap {
 public:
  virtual ~ShownTextTap() = default;
  virtual void Shown(std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace quillet
