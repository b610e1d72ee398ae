#include "RawSend.h"

#include <string_view>

#include "Rings.h"

namespace quillet {

namespace {
// TxPut takes at most 255 bytes and accepts them at once only while the queue holds
// fewer than 16 more than that; queue only then, so that the tick never waits.
constexpr std::size_t kChunk = TxPutMax;
constexpr std::size_t kAcceptMargin = 16;
}  // namespace

bool RawSend::Start(std::string bytes) {
  if (Running() || bytes.empty()) return false;
  bytes_ = std::move(bytes);
  pos_ = 0;
  return true;
}

void RawSend::Cancel() {
  bytes_.clear();
  bytes_.shrink_to_fit();
  pos_ = 0;
}

void RawSend::Step(bool online, bool stop) {
  if (!Running()) return;
  if (!online || stop) {
    Cancel();
    return;
  }
  while (pos_ < bytes_.size()) {
    const std::string_view chunk = std::string_view(bytes_).substr(pos_, kChunk);
    if (TxQueue.Backlog() >= chunk.size() + kAcceptMargin || !TxPut(chunk)) break;
    pos_ += chunk.size();
  }
  if (pos_ >= bytes_.size()) Cancel();
}

}  // namespace quillet
