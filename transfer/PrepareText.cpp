#include "PrepareText.h"

#include <cstddef>
#include <cstdint>

namespace quillet {

namespace {
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kLf = 10;
constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kSub = 26;
constexpr std::uint8_t kBlank = 32;
}  // namespace

// The cleaning is defined as a chain of whole-text rules (mask, CR LF -> CR, LF -> CR,
// drop controls, drop blanks before CR, drop trailing blanks).  Doing them one after
// another with repeated search-and-delete is quadratic and stalls on a pasted file of
// a few megabytes, so each rule is applied to the byte stream as it passes, writing
// back into the same string (the output never runs ahead of the input).
void PrepareText(std::string& text, bool keepSub, bool pad) {
  std::size_t out = 0;
  std::size_t pendingBlanks = 0;  // blanks held back until we know whether a CR follows
  bool afterCr = false;           // the previous masked byte left standing was CR

  for (std::size_t in = 0; in < text.size(); ++in) {
    std::uint8_t b = static_cast<std::uint8_t>(text[in]) & 0x7F;

    // LFs right after a CR vanish; a CR followed by several LFs keeps none of them.
    if (b == kLf && afterCr) continue;
    afterCr = (b == kCr);
    if (b == kLf) b = kCr;

    if (b < kBlank && b != kTab && b != kCr && !(keepSub && b == kSub)) continue;

    if (b == kBlank) {
      ++pendingBlanks;
      continue;
    }
    if (b != kCr) {
      // Blanks followed by something other than CR stay.
      for (; pendingBlanks > 0; --pendingBlanks) text[out++] = static_cast<char>(kBlank);
    }
    pendingBlanks = 0;
    text[out++] = static_cast<char>(b);
  }
  // Blanks at the very end are dropped along with those before each CR.
  text.resize(out);

  if (!text.empty()) {
    const auto last = static_cast<std::uint8_t>(text.back());
    if (last != kCr && last != kSub) text.push_back(static_cast<char>(kCr));
  }
  if (pad && text.size() % 128 != 0) text.append(128 - text.size() % 128, '\0');
}

}  // namespace quillet
