// The DLE ... CR graphics command interpreter, second stage of the receive path.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "CommandParser.h"
#include "DeviceReplies.h"
#include "GraphicsLayer.h"

namespace quillet {

class GraphicsInterpreter {
 public:
  GraphicsInterpreter(GraphicsLayer& layer, DeviceReplies* replies);

  // One byte in; returns the bytes to hand on to the text layer, valid until the
  // next call.  No allocation per byte.
  std::span<const std::uint8_t> GraphicsInput(std::uint8_t ch);

  bool SkipNextLF() const { return skipNextLF_; }
  bool InGraphicsCommand() const { return inGraphicsCommand_; }

  static constexpr int kMaxCommandLength = 250;  // DLE and CR included

 private:
  std::span<const std::uint8_t> Complete();
  std::span<const std::uint8_t> Reject();
  void Execute(const GraphicsCommand& cmd);
  void SendSize();

  GraphicsLayer& layer_;
  DeviceReplies* replies_;
  bool inGraphicsCommand_ = false;
  bool skipNextLF_ = false;
  std::array<std::uint8_t, 256> buffer_{};  // GraphicsBuffer, DLE first
  int length_ = 0;
  std::uint8_t single_ = 0;
};

}  // namespace quillet
