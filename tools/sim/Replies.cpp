/*
 * Matches terminal replies one byte at a time; feed returns true on the byte that completes a
 * reply, and the numbers are then in the public fields. A byte that does not fit drops the partial
 * match, and the search goes on.
 */
#include "Replies.h"

namespace quillet {
namespace {
bool isDigit(std::uint8_t b) { return b >= '0' && b <= '9'; }
constexpr int kMaxReplyValue = 100000;
}  // namespace

bool SizeReply::feed(std::uint8_t b) {
  int& value = field_ == 0 ? width : height;
  if (isDigit(b)) {
    if (!digits_) value = 0;
    digits_ = true;
    // Further digits are dropped once the value reaches 100000, so it stays below 1000000 and
    // can't overflow.
    if (value < kMaxReplyValue) value = value * 10 + (b - '0');
    return false;
  }
  if (field_ == 0 && digits_ && b == ',') {
    field_ = 1;
    digits_ = false;
    return false;
  }
  if (field_ == 1 && !digits_ && b == ' ') return false;
  if (field_ == 1 && digits_ && b == '\r') return width > 0 && height > 0;
  // Anything else: not a size reply after all, start over.
  field_ = 0;
  digits_ = false;
  width = height = 0;
  return false;
}

bool CursorReply::feed(std::uint8_t b) {
  switch (state_) {
    case 0:
      if (b == 27) state_ = 1;
      return false;
    case 1:
      state_ = b == '[' ? 2 : (b == 27 ? 1 : 0);
      row = col = 0;
      return false;
    case 2:
      if (isDigit(b) && row < kMaxReplyValue) {
        row = row * 10 + (b - '0');
      } else if (b == ';') {
        state_ = 3;
      } else {
        // An ESC here may begin the real reply, so it counts as the first byte of a new match.
        state_ = b == 27 ? 1 : 0;
      }
      return false;
    default:
      if (isDigit(b) && col < kMaxReplyValue) {
        col = col * 10 + (b - '0');
        return false;
      }
      state_ = b == 27 ? 1 : 0;
      return b == 'R';
  }
}

}  // namespace quillet
