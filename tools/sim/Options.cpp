/*
 * Turns the command line into a SimOptions and supplies the help text. Arguments are read left to
 * right in one pass over the defaults, so a repeated option overwrites its earlier value. Nothing
 * is printed here and the process is not ended: the first bad argument stops the pass and leaves
 * its message in error, which the caller has to check before using the other fields.
 */
#include "Options.h"

#include <charconv>
#include <utility>

namespace quillet {
namespace {

// Accepts s only when all of it is a decimal number from lo to hi, both included. from_chars stops
// at the first character that does not fit, so "64k" yields 64 but fails the end check; empty or
// overflowing text fails through ec. out is written only on success.
bool parseCount(std::string_view s, long lo, long hi, long& out) {
  long v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

}  // namespace

// The view refers to a string literal, so it stays valid for the whole run. The defaults 3 and 64
// in the text repeat those of BoardOptions and must change with them.
std::string_view usageText() {
  return "usage: quillet-sim [--link PATH] [--slow] [--char-ms N] [--buffer N] [--quiet]\n"
         "                  [--baud N] [--line-ms N] [--program-file PATH]\n"
         "\n"
         "Simulates a small board running BASIC on a pseudo-terminal, for trying\n"
         "Quillet without hardware.  Prints the device path and runs until SIGINT\n"
         "or SIGTERM; the terminal may close and reopen the device meanwhile.\n"
         "SIGUSR1 unplugs the board (the device and the link vanish) and the next\n"
         "SIGUSR1 plugs it in again, freshly reset, as a new pseudo-terminal.\n"
         "\n"
         "  --link PATH   also make PATH a symbolic link to the device\n"
         "  --slow        act like a slow interpreter: a small input buffer that\n"
         "                drops what overflows, and a fixed time per character\n"
         "  --char-ms N   slow mode: milliseconds per character (default 3)\n"
         "  --program-file PATH  on exit, write the stored program (as LIST shows it)\n"
         "                and the count of dropped input bytes to PATH\n"
         "  --buffer N    slow mode: input buffer size in bytes (default 64)\n"
         "  --baud N      read and send at N baud (10 bits a byte), as a real line\n"
         "                would; by default as fast as the pty goes\n"
         "  --line-ms N   take N ms to process each entered line, reading no input\n"
         "                meanwhile (a slow board's buffer still fills, and drops)\n"
         "  --quiet       no banner\n"
         "  --help        this text\n"
         "\n"
         "Type HELP at the board's prompt for its commands.\n";
}

SimOptions parseOptions(int argc, const char* const* argv) {
  SimOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Steps i onto the value, so the loop does not take it for an option; null when the option
    // comes last.
    const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const auto bad = [&](std::string message) {
      o.error = std::move(message);
      return o;
    };
    long n = 0;
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on, so a later bad argument can set error as well.
      o.help = true;
    } else if (arg == "--slow") {
      o.board.slow = true;
    } else if (arg == "--quiet") {
      o.board.quiet = true;
    } else if (arg == "--link") {
      const char* v = value();
      if (!v || !*v) return bad("--link needs a path");
      o.link = v;
    } else if (arg == "--program-file") {
      const char* v = value();
      if (!v || !*v) return bad("--program-file needs a path");
      o.programFile = v;
    } else if (arg == "--char-ms") {
      const char* v = value();
      if (!v || !parseCount(v, 0, 10000, n)) return bad("--char-ms needs a number of milliseconds");
      o.board.charMs = n;
    } else if (arg == "--buffer") {
      const char* v = value();
      // At least 1, because an InputBuffer of capacity 0 refuses every byte.
      if (!v || !parseCount(v, 1, 1 << 20, n)) return bad("--buffer needs a size in bytes");
      o.board.bufferSize = static_cast<std::size_t>(n);
    } else if (arg == "--baud") {
      const char* v = value();
      // 0 (no limit) is out of range here; it is had by leaving the option out.
      if (!v || !parseCount(v, 50, 4000000, n)) return bad("--baud needs a line rate (50 to 4000000)");
      o.board.baud = n;
    } else if (arg == "--line-ms") {
      const char* v = value();
      if (!v || !parseCount(v, 0, 10000, n)) return bad("--line-ms needs a number of milliseconds");
      o.board.lineMs = n;
    } else {
      return bad("unknown option " + std::string(arg));
    }
  }
  return o;
}

}  // namespace quillet
