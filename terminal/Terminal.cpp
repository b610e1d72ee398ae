#include "Terminal.h"

#include <algorithm>
#include <string_view>

#include "Rings.h"
#include "SerialState.h"

namespace quillet {

namespace {

constexpr std::uint8_t kENQ = 5, kLF = 10, kCR = 13, kDLE = 16, kESC = 27;
constexpr std::uint8_t kACK[] = {6};
// Bytes taken from RxRing per step, and handled per reading of the clock.
constexpr std::uint32_t kDrainBatch = 4096;

// Bytes that pass both interpreters unchanged while neither collects anything:
// all but ENQ (answered by the drain), DLE and ESC.
constexpr std::uint32_t kNotPlain = (1u << kENQ) | (1u << kDLE) | (1u << kESC);
constexpr bool IsPlain(std::uint8_t b) { return b >= 0x20 || ((kNotPlain >> b) & 1) == 0; }

bool Watched(std::uint8_t b) { return b == kLF || b == kCR || (b >= 32 && b <= 126); }

}  // namespace

Terminal::Terminal(DeviceReplies* replies) : Escape(Text, replies), Gfx(Graphics, replies), replies_(replies) {
  XModemWatchText.reserve(kWatchLength + 1);
}

void Terminal::SetCell(const QFont& font, int cellWidth, int cellHeight, int pixelRatio) {
  SetTextCell(font, cellWidth, cellHeight, pixelRatio);
  Graphics.Resize(cellWidth, cellHeight);
}

void Terminal::SetTextCell(const QFont& font, int cellWidth, int cellHeight, int pixelRatio) {
  const int ratio = std::max(pixelRatio, 1);
  Text.SetFont(ScaledFont(font, ratio), cellWidth * ratio, cellHeight * ratio, ratio);
}

void Terminal::FeedByte(std::uint8_t b) {
  for (const std::uint8_t c : Escape.EscapeInput(b))
    for (const std::uint8_t d : Gfx.GraphicsInput(c)) Text.PutChar(d);
}

bool Terminal::PlainText() const { return !Escape.InEscape() && !Gfx.InGraphicsCommand() && !Gfx.SkipNextLF(); }

std::size_t Terminal::Receive(std::span<const std::uint8_t> bytes) { return Take(bytes, nullptr); }

std::size_t Terminal::Take(std::span<const std::uint8_t> bytes, const Stamp* tickStart) {
  const std::size_t n = bytes.size();
  Stamp now = NowMs();
  Escape.StampWith(&now);
  // A graphics command (a fill, a wide line) may take long: the clock is looked
  // at after each one, as the drain does before each byte.
  auto timeUp = [&] {
    now = NowMs();
    return tickStart != nullptr && now - *tickStart >= kDrainLimitMs;
  };
  std::size_t i = 0, nextClock = kDrainBatch;
  std::size_t stop = n;
  while (i < n) {
    if (i >= nextClock) {
      now = NowMs();
      nextClock = i + kDrainBatch;
    }
    const std::size_t end = std::min(n, nextClock);
    if (XModemArmMs == 0 && PlainText()) {
      // Text and the whole control sequences between its pieces (colour changes,
      // cursor moves), the bulk of what a device sends, without going round this
      // loop for each: a run that both interpreters would hand on byte for byte
      // goes to the text layer in one call, a sequence to the escape interpreter.
      const std::size_t from = i;
      std::span<const std::uint8_t> rejected;
      for (;;) {
        if (IsPlain(bytes[i])) i += Text.PutText(bytes.subspan(i, end - i), kNotPlain);
        if (i == end || bytes[i] != kESC) break;
        const EscapeInterpreter::Run run = Escape.WholeSequence(bytes.subspan(i, end - i));
        i += run.taken;
        rejected = run.handedOn;
        if (run.taken == 0 || !rejected.empty() || i == end) break;
      }
      if (!rejected.empty()) {
        for (const std::uint8_t c : rejected)
          for (const std::uint8_t d : Gfx.GraphicsInput(c)) Text.PutChar(d);
        if (Gfx.SkipNextLF() && timeUp()) {
          stop = i;
          break;
        }
      }
      if (i != from) continue;
    }
    if (XModemArmMs == 0 && (Escape.InEscape() || bytes[i] == kESC)) {
      // A sequence: its bytes hand nothing on unless it is rejected.
      const EscapeInterpreter::Run run = Escape.EscapeRun(bytes.subspan(i, end - i));
      if (run.taken > 0) {
        i += run.taken;
        if (!run.handedOn.empty()) {
          for (const std::uint8_t c : run.handedOn)
            for (const std::uint8_t d : Gfx.GraphicsInput(c)) Text.PutChar(d);
          if (Gfx.SkipNextLF() && timeUp()) {
            stop = i;
            break;
          }
        }
        continue;
      }
    }
    const std::uint8_t b = bytes[i++];
    if (b == kENQ) {
      if (replies_ != nullptr) replies_->Reply(std::string_view(reinterpret_cast<const char*>(kACK), 1));
    } else {
      FeedByte(b);
    }
    if (XModemArmMs != 0 && Watch(b)) {
      stop = i;
      break;
    }
    if (b == kCR && Gfx.SkipNextLF() && timeUp()) {
      stop = i;
      break;
    }
  }
  Escape.StampWith(nullptr);
  return stop;
}

// True when an XModem start line was seen: the drain stops after this byte.
bool Terminal::Watch(std::uint8_t b) {
  if (Watched(b)) {
    if (XModemWatchText.size() > kWatchLength - 1) XModemWatchText.erase(0, 1);
    XModemWatchText.push_back(static_cast<char>(b));
  }
  if (XModemWatchText.find("XMODEM RECEIVE\r\n") != std::string::npos) XModemLoadActive = true;
  if (XModemWatchText.find("XMODEM SEND\r\n") != std::string::npos) XModemSaveActive = true;
  XModemStartRequest = XModemLoadActive || XModemSaveActive;
  if (!XModemStartRequest) return false;
  XModemWatchText.clear();
  return true;
}

void Terminal::Drain(Stamp tickStart) {
  if (DisplayPaused.load() || XModemLoadActive || XModemSaveActive) return;
  while (ElapsedMs(tickStart) < kDrainLimitMs) {
    const std::uint32_t r = RxRing.read.load(std::memory_order_relaxed);
    const std::uint32_t w = RxRing.write.load(std::memory_order_acquire);
    if (r == w) return;
    const std::uint32_t run = std::min(w > r ? w - r : RxRingSize - r, kDrainBatch);
    const std::span<const std::uint8_t> bytes(RxRing.buffer + r, run);
    std::size_t used = run;
    if (Hex.On()) {
      Hex.Input(bytes);  // no replies, no XModem watch, nothing logged
    } else {
      used = Take(bytes, &tickStart);
    }
    RxTaken(bytes.first(used));
    if (tap_ != nullptr) tap_->Received(bytes.first(used));
    RxRing.read.store(static_cast<std::uint32_t>((r + used) % RxRingSize), std::memory_order_release);
    if (used < run || XModemStartRequest) return;
  }
}

void Terminal::TerminalReset(bool screenOnly) {
  if (!screenOnly) {
    Hex.Stop();
    Text.Scrollback.Clear();
    if (hooks_ != nullptr) hooks_->StopLogging();
    FlushRings();
    if (hooks_ != nullptr) hooks_->CancelPaste();
    Text.DimAttr = false;
    Text.ReverseAttr = false;
    Text.FontStyle = 0;
    Text.CurrentForeground = Text.DefaultForeground;
    Text.CurrentBackground = Text.DefaultBackground;
    Graphics.SetInk(255, 0, 0, 1);
    Escape.MouseMode = 0;
    Text.CursorVisible = true;
    Text.InsertMode = false;
    Text.ScrollTop = 1;
    Text.ScrollBottom = TextLayer::Rows;
  }
  Text.ClearArea(1, 1, TextLayer::Columns, TextLayer::Rows);
  Graphics.ClearRect(0, 0, Graphics.GraphicsWidth(), Graphics.GraphicsHeight());
  Graphics.HideGraphics();
  Text.SetCursor(1, 1);
}

}  // namespace quillet
