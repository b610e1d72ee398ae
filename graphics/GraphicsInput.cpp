/*
 * Splits the incoming bytes between drawing commands and plain text. Outside a command a byte is
 * returned at once, apart from LFs right after a finished command; from a DLE on, bytes gather in
 * buffer_ until a CR ends the command or it grows too long. A command that parses is run on the
 * layer and swallowed, while one that does not is handed back whole.
 */
#include "GraphicsInput.h"

#include <charconv>

#include "CommandParser.h"
#include "Diag.h"

namespace quillet {

namespace {
constexpr std::uint8_t kLF = 10;
constexpr std::uint8_t kCR = 13;
constexpr std::uint8_t kDLE = 16;
}  // namespace

GraphicsInterpreter::GraphicsInterpreter(GraphicsLayer& layer, DeviceReplies* replies)
    : layer_(layer), replies_(replies) {}

std::span<const std::uint8_t> GraphicsInterpreter::GraphicsInput(std::uint8_t ch) {
  // The flag outlives the LF, so a run of LFs after a command is dropped until another byte clears
  // it.
  if (skipNextLF_ && ch == kLF) return {};
  skipNextLF_ = false;
  if (ch == kDLE) inGraphicsCommand_ = true;
  if (!inGraphicsCommand_) {
    single_ = ch;
    return {&single_, 1};
  }
  buffer_[static_cast<std::size_t>(length_++)] = ch;
  // The 251st byte triggers this, so the 256-byte buffer cannot overflow.
  if (length_ > kMaxCommandLength) return Reject();
  if (ch != kCR) return {};
  return Complete();
}

std::span<const std::uint8_t> GraphicsInterpreter::Complete() {
  const std::span<const std::uint8_t> command(buffer_.data(), static_cast<std::size_t>(length_));
  const std::optional<GraphicsCommand> cmd = ParseGraphicsCommand(command);
  if (!cmd) return Reject();
  Execute(*cmd);
  // Any command that parses makes the layer visible, even a size query or a pen move.
  layer_.ShowGraphics();
  if (DiagMode.load(std::memory_order_relaxed) == 2)
    WriteDiagLine("PASS: <DLE>", command.subspan(1, command.size() - 2));
  length_ = 0;
  inGraphicsCommand_ = false;
  skipNextLF_ = true;
  return {};
}

// skipNextLF_ is left false, so an LF after a rejected command is passed on.
std::span<const std::uint8_t> GraphicsInterpreter::Reject() {
  const std::span<const std::uint8_t> command(buffer_.data(), static_cast<std::size_t>(length_));
  if (DiagMode.load(std::memory_order_relaxed) == 2)
    WriteDiagLine("FAIL: <DLE>", command.subspan(1, command.size() - 2));
  // The bytes stay in buffer_ until the next call, which is as long as the result lives.
  length_ = 0;
  inGraphicsCommand_ = false;
  return command;
}

// The parser has already checked the letter and filled the arguments it needs.
void GraphicsInterpreter::Execute(const GraphicsCommand& cmd) {
  const auto& a = cmd.args;
  switch (cmd.letter) {
    case '?': SendSize(); break;
    case 'C': layer_.ClearRect(a[0], a[1], a[2], a[3]); break;
    case 'I': layer_.SetInk(a[0], a[1], a[2], a[3]); break;
    case 'L': layer_.DrawLine(a[0], a[1], a[2], a[3]); break;
    case 'P': layer_.PlotPoint(a[0], a[1]); break;
    case 'A':
      layer_.DrawArc(a[0], a[1], a[2], a[3], static_cast<float>(a[4]), static_cast<float>(a[5]));
      break;
    case 'F': layer_.FillAt(a[0], a[1]); break;
    case 'M': layer_.MovePen(a[0], a[1]); break;
    case 'D': layer_.DrawLineTo(a[0], a[1]); break;
    case 'S': layer_.ScrollRect(a[0], a[1], a[2], a[3], a[4], a[5]); break;
    default: break;
  }
}

void GraphicsInterpreter::SendSize() {
  // "<width>, <height>\r"; whether it may go out is the sink's decision.
  if (replies_ == nullptr) return;
  // Two numbers of at most 11 characters plus three more need 25 bytes; 8 x 16 cells give "640,
  // 384" and a CR.
  char text[32];
  char* p = std::to_chars(text, text + 12, layer_.GraphicsWidth()).ptr;
  *p++ = ',';
  *p++ = ' ';
  p = std::to_chars(p, p + 12, layer_.GraphicsHeight()).ptr;
  *p++ = '\r';
  replies_->Reply(std::string_view(text, static_cast<std::size_t>(p - text)));
}

}  // namespace quillet
