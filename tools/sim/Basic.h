// The simulated board: a BASIC prompt with a line editor, a program store and the
// commands that exercise the terminal.  Fed with received bytes and the time; writes
// what the board sends to an Output.  Knows nothing of the pty.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Activity.h"
#include "InputBuffer.h"
#include "KeyParser.h"
#include "LineEditor.h"
#include "Program.h"

namespace quillet {

struct BoardOptions {
  bool slow = false;           // small input buffer and a fixed time per character
  Ms charMs = 3;               // slow mode: time to take one character
  std::size_t bufferSize = 64; // slow mode: input buffer in bytes
  Ms lineMs = 0;               // time to process an entered line, while input is not read
  long baud = 0;               // line rate of both directions; 0: as fast as the pty goes
  bool quiet = false;          // no banner
};

class Basic {
 public:
  static constexpr Ms kReplyTimeout = 500;    // size and cursor replies, ACK
  static constexpr Ms kEditorStep = 400;

  Basic(BoardOptions options, Output out);

  void start(Ms now);                          // banner and first prompt
  // Takes received bytes; returns how many it read.  While a line is being processed
  // (lineMs) the rest stays unread on the line; a slow board's buffer still fills
  // meanwhile (as its receive interrupt would), but nothing is taken out of it.
  std::size_t receive(std::string_view bytes, Ms now);
  bool readsInput(Ms now) const { return now >= busyUntil_; }
  Ms readsInputAt() const { return busyUntil_; }
  void tick(Ms now);
  Ms nextWakeup() const;
  void lineClosed(Ms now);  // some process closed the device

  const Program& program() const { return program_; }
  std::uint64_t received() const { return received_; }
  std::uint64_t dropped() const { return dropped_; }
  bool busy() const { return activity_ != nullptr; }
  bool mouseReporting() const { return mouse_; }

 private:
  void process(std::uint8_t b, Ms now);  // one byte at the interpreter's pace
  void onSequence(const std::string& seq, Ms now);
  void execute(const std::string& line, Ms now);
  bool command(const std::string& words, Ms now);  // false: not a command
  void run();
  void say(std::string_view text);                   // one line of output
  void interject(std::string_view text);             // a line in the middle of typing
  void prompt();
  void begin(std::unique_ptr<Activity> a, Ms now);
  void endIfFinished();

  void startDemo(Ms now);
  void startXModemReceive(Ms now);
  void startXModemSend(Ms now);

  BoardOptions options_;
  Output out_;
  Program program_;
  LineEditor editor_;
  KeyParser keys_;
  InputBuffer input_;
  std::unique_ptr<Activity> activity_;
  Ms readyAt_ = 0;
  Ms busyUntil_ = 0;  // processing an entered line until then
  std::uint64_t received_ = 0;
  std::uint64_t dropped_ = 0;
  bool mouse_ = false;
};

}  // namespace quillet
