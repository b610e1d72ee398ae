// The escape-sequence interpreter, first stage of the receive path: consumes the
// VT sequences it knows, hands every other byte (and the bytes of a sequence it
// rejects) on unchanged.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "Clock.h"
#include "DeviceReplies.h"
#include "EscParams.h"
#include "Rendition.h"
#include "TextLayer.h"

namespace quillet {

class EscapeInterpreter {
 public:
  EscapeInterpreter(TextLayer& text, DeviceReplies* replies);

  // One byte in; returns the bytes to hand on, valid until the next call.
  std::span<const std::uint8_t> EscapeInput(std::uint8_t ch);

  bool InEscape() const { return inEscape_; }
  // EscapeInput over a run of bytes while a sequence is being collected (or the
  // run starts with ESC): stops after the byte that ends a sequence, with what
  // that byte hands on, and before any ENQ (the drain answers those).
  struct Run {
    std::size_t taken;
    std::span<const std::uint8_t> handedOn;  // valid until the next call
  };
  Run EscapeRun(std::span<const std::uint8_t> bytes);
  // A whole control sequence at the start of bytes (ESC [ parameters and a final
  // letter, all within bytes), carried out at once with the outcome EscapeInput
  // would give byte by byte.  taken 0: bytes do not start with one (nothing done).
  Run WholeSequence(std::span<const std::uint8_t> bytes);

  // While set, accepted sequences are stamped with *now instead of a fresh clock
  // reading; the drain keeps it within a batch of the real time.
  void StampWith(const Stamp* now) { stampNow_ = now; }
  std::span<const std::uint8_t> EscBuffer() const { return {buffer_.data(), length_}; }

  // Mouse reporting, one flag per hex digit: 0x0001 ?9, 0x0010 ?1000 (low byte),
  // 0x0100 ?1006, 0x1000 ?1015 (high byte).
  std::uint16_t MouseMode = 0;

  struct Saved {
    int Col = -1, Row = -1;  // -1: nothing saved
    int Foreground = 7, Background = 0;
    FontStyleSet Style = 0;
    bool Dim = false, Reverse = false;
  };
  Saved SavedCursor;

  static constexpr std::size_t kMaxSequence = 250;

 private:
  std::span<const std::uint8_t> Accept();
  // Accept for a sequence that was never copied to buffer_ (ESC not included).
  void Accepted(std::span<const std::uint8_t> afterEsc);
  std::span<const std::uint8_t> Reject();
  bool ControlSequence(std::uint8_t final, ParamText p);
  bool TwoByte(std::uint8_t ch);
  bool SelectRendition(ParamText p);
  bool SetMode(ParamText p, bool on);
  void ReportCursor();

  TextLayer& text_;
  DeviceReplies* replies_;
  bool inEscape_ = false;
  std::array<std::uint8_t, 256> buffer_{};  // EscBuffer, ESC first
  std::size_t length_ = 0;
  bool question_ = false;  // a "?" among the parameters
  std::uint8_t single_ = 0;
  const Stamp* stampNow_ = nullptr;
  RenditionCache renditions_;
};

}  // namespace quillet
