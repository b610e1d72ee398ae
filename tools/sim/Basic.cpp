/*
 * Plays the board's BASIC prompt: bytes from the terminal become key presses, edited lines and
 * then stored program lines, commands or statements, and the answers go out through out_. Input
 * passes from receive through process to execute; in slow mode it waits in a bounded queue that
 * tick empties at the set pace. Commands that need the line for a while install an activity, which
 * gets the raw bytes until it has finished. An activity's end is noticed after each call into it,
 * and only then is the next prompt printed. The caller supplies the time and should call tick at
 * nextWakeup.
 */
#include "Basic.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <utility>

#include "Demo.h"
#include "MouseReport.h"
#include "PlotStream.h"
#include "Replies.h"
#include "Script.h"
#include "Statements.h"
#include "XModemDevice.h"

namespace quillet {
namespace {

// Kept by hand, so a command added to command() needs its line here too. The numbered lines and
// PRINT are handled by execute and not by command().
constexpr std::string_view kHelp =
    "commands:\r\n"
    "  HELP            this list\r\n"
    "  COLORS          coloured text (SGR 30-37, 40-47, bold, dim, reverse)\r\n"
    "  DEMO            a picture on the graphics layer\r\n"
    "  PLOT            sin, cos and saw values, 50 lines a second (a key ends it)\r\n"
    "  EDITOR          a full-screen editor demo (Ctrl-C ends it)\r\n"
    "  CLS             clear the screen and the graphics layer\r\n"
    "  BELL            ring the bell\r\n"
    "  MOUSE ON|OFF    mouse reporting; reports are shown as they come\r\n"
    "  ENQ             send ENQ and tell whether ACK came back\r\n"
    "  CPR             ask for the cursor position\r\n"
    "  STATS           bytes received and dropped\r\n"
    "  10 PRINT \"HI\"   store a program line (\"10\" alone deletes it)\r\n"
    "  LIST, NEW, RUN  show, clear, run the program\r\n"
    "  PRINT \"text\"    print at once\r\n"
    "  XMODEM RECEIVE  load a program from the terminal (F11)\r\n"
    "  XMODEM SEND     save the program to the terminal (F12)\r\n";

// Makes commands independent of case and spacing: "  xmodem   r " becomes "XMODEM R", and a blank
// line becomes an empty string. Used for matching only, since it would also alter text in quotes.
std::string normaliseWords(std::string_view line) {
  std::istringstream in{std::string(line)};
  std::string word, out;
  while (in >> word) {
    if (!out.empty()) out += ' ';
    out += upperAscii(word);
  }
  return out;
}

std::string lineCount(std::size_t n) { return std::to_string(n) + (n == 1 ? " line" : " lines"); }

}  // namespace

Basic::Basic(BoardOptions options, Output out)
    : options_(options), out_(std::move(out)), input_(options.bufferSize) {}

void Basic::start(Ms now) {
  // The first character may be handled at once; the pace of slow mode starts with it.
  readyAt_ = now;
  if (!options_.quiet) {
    out_("\x1b[1;32mQuillet device simulator, BASIC ready\x1b[0m\r\n");
    if (options_.slow) say("slow mode: " + std::to_string(options_.bufferSize) + " byte buffer, " +
                           std::to_string(options_.charMs) + " ms per character");
    say("type HELP for the commands");
  }
  prompt();
}

void Basic::say(std::string_view text) {
  out_(text);
  out_("\r\n");
}

void Basic::prompt() { out_("> "); }

// Prints a notice in the middle of typing. The editor keeps its text, so the prompt and the
// pending input are written again below the notice and the user can go on typing.
void Basic::interject(std::string_view text) {
  out_("\r\n");
  say(text);
  prompt();
  out_(editor_.pending());
}

// ---- input path ----

std::size_t Basic::receive(std::string_view bytes, Ms now) {
  // The result tells the caller how many bytes were consumed; the rest must be offered again
  // later. Slow mode takes all of them, including those that do not fit into the queue, as a board
  // without flow control would.
  std::size_t taken = 0;
  for (const char ch : bytes) {
    if (!options_.slow && !readsInput(now)) break;
    const auto b = static_cast<std::uint8_t>(ch);
    ++received_;
    ++taken;
    if (!options_.slow) {
      process(b, now);
    } else if (activity_ && input_.empty()) {
      // Only with an empty queue: otherwise this byte would overtake those that arrived before it.
      process(b, now);  // transfers and replies are read at line speed
    } else if (!input_.push(b)) {
      // The byte is counted as received too, so in STATS the dropped bytes are part of the
      // received ones.
      ++dropped_;
    }
  }
  tick(now);
  return taken;
}

void Basic::tick(Ms now) {
  // The activity goes first because it may end on its deadline, and the queued bytes then belong
  // to the command line again.
  if (activity_) {
    activity_->tick(now);
    endIfFinished();
  }
  while (!input_.empty()) {
    // Tested for each byte, as processing one can start or end an activity. Without an activity
    // one character is handled per charMs: with 5 ms and three bytes queued at 100, the first goes
    // at 100 and the next at 105. An activity gets its bytes without delay.
    if (!activity_) {
      if (now < readyAt_ || !readsInput(now)) break;
      readyAt_ = now + options_.charMs;
    }
    process(*input_.pop(), now);
  }
}

Ms Basic::nextWakeup() const {
  Ms next = activity_ ? activity_->deadline() : kNever;
  // Both waits must be over before the queue moves, so the later one counts: ready at 105 but busy
  // until 140 gives 140. With no activity and nothing queued the result is kNever.
  if (!input_.empty()) next = std::min(next, std::max(readyAt_, busyUntil_));
  return next;
}

void Basic::lineClosed(Ms now) {
  if (!activity_) return;
  activity_->lineClosed(now);
  endIfFinished();
}

void Basic::process(std::uint8_t b, Ms now) {
  // An activity sees the bytes before the key parser does, so the values of Ctrl-C and ESC inside
  // a transfer are plain data here.
  if (activity_) {
    activity_->feed(b, now);
    endIfFinished();
    return;
  }
  const KeyParser::Result r = keys_.feed(b);
  if (r.kind == KeyParser::Kind::Sequence) {
    onSequence(r.sequence, now);
    return;
  }
  if (r.kind != KeyParser::Kind::Byte) return;
  if (r.byte == 3) {  // Ctrl-C drops the line
    editor_.clear();
    out_("^C\r\n");
    prompt();
    return;
  }
  std::string echo;
  const bool complete = editor_.feed(r.byte, echo);
  // The echo goes out before the line is run, so that its output starts below the typed text.
  out_(echo);
  if (complete) {
    execute(editor_.take(), now);
    // Models the time the board needs for a line: with lineMs 40, a line completed at 100 keeps it
    // busy until 140.
    if (options_.lineMs > 0) busyUntil_ = now + options_.lineMs;
  }
}

void Basic::onSequence(const std::string& seq, Ms now) {
  // F11 and F12 announce the transfers, as the real board's function keys do.
  if (seq == "\x1b[23~" || seq == "\x1b[24~") {
    // A half-typed line is given up, because the transfer writes its own text over the screen and
    // the prompt comes back empty.
    editor_.clear();
    out_("\r\n");
    if (seq == "\x1b[23~")
      startXModemReceive(now);
    else
      startXModemSend(now);
    return;
  }
  if (const auto m = decodeMouse(seq)) {
    // With reporting off, a report still on its way is swallowed here and does not end up as text
    // in the line.
    if (mouse_) interject(describeMouse(*m));
  }
  // Cursor keys and the rest are not used by this board.
}

// ---- activities ----

void Basic::begin(std::unique_ptr<Activity> a, Ms now) {
  // Stored before start, and checked right after it, since an activity may be finished without
  // receiving a byte. The caller must not print a prompt: endIfFinished does that.
  activity_ = std::move(a);
  activity_->start(now);
  endIfFinished();
}

void Basic::endIfFinished() {
  // Does nothing without an activity, so it can follow any call without printing a second prompt.
  if (!activity_ || !activity_->finished()) return;
  activity_.reset();
  // The parser did not see the bytes the activity took, so an unfinished sequence from before must
  // not be joined to the next key.
  keys_.reset();
  prompt();
}

// ---- commands ----

void Basic::execute(const std::string& line, Ms now) {
  // The program looks at the line first: one that starts with a number is stored or deleted and
  // not run, even if a command name follows the number.
  switch (program_.enter(line)) {
    case Program::Entry::Stored:
    case Program::Entry::Deleted:
      prompt();
      return;
    case Program::Entry::BadNumber:
      say("?LINE NUMBER ERROR");
      prompt();
      return;
    case Program::Entry::NotNumbered:
      break;
  }
  const std::string words = normaliseWords(line);
  if (words.empty()) {
    prompt();
    return;
  }
  if (command(words, now)) return;
  std::string printed;
  // Gets the line as typed, not the upper-case words, so that quoted text keeps its case and
  // spacing. What was printed before an error is still shown.
  const StatementResult r = runStatement(line, printed);
  out_(printed);
  if (r == StatementResult::Error) say("?SYNTAX ERROR");
  prompt();
}

// Runs a command; returns false when the words are none.  Commands that start an
// activity leave the prompt to its end.
bool Basic::command(const std::string& words, Ms now) {
  if (words == "HELP") {
    out_(kHelp);
  } else if (words == "COLORS" || words == "COLOURS") {
    out_(colorsText());
  } else if (words == "DEMO") {
    startDemo(now);
    return true;
  } else if (words == "PLOT") {
    begin(std::make_unique<PlotStream>(out_), now);
    return true;
  } else if (words == "EDITOR") {
    begin(std::make_unique<Script>(out_, editorScript(kEditorStep)), now);
    return true;
  } else if (words == "CLS") {
    out_(clearScreenAndLayer());
  } else if (words == "BELL") {
    out_("\a");
  } else if (words == "MOUSE ON") {
    mouse_ = true;
    // Mode 1000 makes the terminal report mouse buttons, and 1006 selects the SGR form of the
    // reports. Both are switched off together below.
    out_("\x1b[?1000h\x1b[?1006h");
    say("mouse reporting on");
  } else if (words == "MOUSE OFF") {
    mouse_ = false;
    out_("\x1b[?1000l\x1b[?1006l");
    say("mouse reporting off");
  } else if (words == "ENQ") {
    // The callback gets a null pointer when no reply came in time, here and in the other waits.
    begin(std::make_unique<ReplyWait<AckReply>>(out_, "\x05", kReplyTimeout,
                                                [this](const AckReply* r) {
                                                  say(r ? "ACK received" : "no ACK");
                                                }),
          now);
    return true;
  } else if (words == "CPR") {
    begin(std::make_unique<ReplyWait<CursorReply>>(
              out_, "\x1b[6n", kReplyTimeout,
              [this](const CursorReply* r) {
                say(r ? "cursor at row=" + std::to_string(r->row) + " col=" + std::to_string(r->col)
                      : "no cursor position report");
              }),
          now);
    return true;
  } else if (words == "STATS") {
    say("received " + std::to_string(received_) + " bytes, dropped " + std::to_string(dropped_));
  } else if (words == "LIST") {
    out_(program_.listing());
  } else if (words == "NEW") {
    program_.clear();
  } else if (words == "RUN") {
    run();
  } else if (words == "XMODEM RECEIVE" || words == "XMODEM R") {
    startXModemReceive(now);
    return true;
  } else if (words == "XMODEM SEND" || words == "XMODEM S") {
    startXModemSend(now);
    return true;
  } else {
    return false;
  }
  // Reached only by commands that are done at once; those that began an activity have returned
  // above.
  prompt();
  return true;
}

void Basic::run() {
  for (const auto& [number, text] : program_.lines()) {
    std::string printed;
    const StatementResult r = runStatement(text, printed);
    out_(printed);
    if (r == StatementResult::End) return;
    if (r == StatementResult::Error) {
      say("?SYNTAX ERROR IN " + std::to_string(number));
      return;
    }
  }
}

void Basic::startDemo(Ms now) {
  // The picture has to fit the terminal's layer, so its size is asked for first and the drawing
  // happens in the callback. Without a reply the default size is used.
  begin(std::make_unique<ReplyWait<SizeReply>>(out_, graphicsCommand("?"), kReplyTimeout,
                                               [this](const SizeReply* r) {
                                                 out_(r ? demoPicture(r->width, r->height)
                                                        : demoPicture(kDefaultLayerWidth, kDefaultLayerHeight));
                                               }),
        now);
}

void Basic::startXModemReceive(Ms now) {
  say("XMODEM RECEIVE");
  begin(std::make_unique<XModemReceiver>(
            out_,
            [this](std::optional<std::string> data, std::string_view reason) {
              // On failure the callback returns before load, so the stored program stays as it
              // was.
              if (!data) {
                say(std::string("\r\n?XMODEM ") + std::string(reason));
                return;
              }
              // load returns the number of lines it skipped: three good lines and one without a
              // number give "loaded 3 lines, ignored 1 line without a number".
              const int ignored = program_.load(*data);
              std::string msg = "\r\nloaded " + lineCount(program_.lines().size());
              if (ignored) msg += ", ignored " + lineCount(static_cast<std::size_t>(ignored)) + " without a number";
              say(msg);
            }),
        now);
}

void Basic::startXModemSend(Ms now) {
  say("XMODEM SEND");
  // Counted now and captured by value, because the callback runs after this function has returned.
  // The count matches the listing taken below, as no line can be entered while the transfer has
  // the input.
  const std::size_t lines = program_.lines().size();
  begin(std::make_unique<XModemSender>(out_, program_.listing(),
                                       [this, lines](bool ok, std::string_view reason) {
                                         say(ok ? "\r\nsent " + lineCount(lines)
                                                : std::string("\r\n?XMODEM ") + std::string(reason));
                                       }),
        now);
}

}  // namespace quillet
