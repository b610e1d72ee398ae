#include "GraphicsInput.h"

namespace quillet {

GraphicsInterpreter::GraphicsInterpreter(GraphicsLayer& layer, DeviceReplies* replies)
    : layer_(layer), replies_(replies) {}

std::span<const std::uint8_t> GraphicsInterpreter::GraphicsInput(std::uint8_t ch) {
  single_ = ch;
  return {&single_, 1};
}

}  // namespace quillet
