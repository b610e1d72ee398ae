#include "EscapeInput.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>

#include "Clock.h"
#include "Diag.h"
#include "Rendition.h"
#include "SerialState.h"

namespace quillet {

namespace {

constexpr std::uint8_t kESC = 27;

// A "?" counts at any position, not just in front; question_ or the value readers turn down
// misplaced ones once the final byte is in.
bool IsParameterByte(std::uint8_t ch) { return (ch >= '0' && ch <= '9') || ch == ';' || ch == '?'; }

bool Is(ParamText p, std::string_view s) {
  // The size test must come first: std::equal takes its length from p alone and would otherwise
  // read past the end of a shorter s.
  return p.size() == s.size() && std::equal(p.begin(), p.end(), s.begin(),
                                            [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
}

// Device counts reach 2^31-1: cursor sums are worked out in 64 bits and saturated.
int Saturated(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

EscapeInterpreter::EscapeInterpreter(TextLayer& text, DeviceReplies* replies) : text_(text), replies_(replies) {}

std::span<const std::uint8_t> EscapeInterpreter::EscapeInput(std::uint8_t ch) {
  if (ch == kESC) inEscape_ = true;  // an ESC inside a sequence is collected like any byte
  if (!inEscape_) {
    // Kept in a member because the returned span points at it and has to outlive this call.
    single_ = ch;
    return {&single_, 1};
  }
  buffer_[length_++] = ch;
  if (length_ == 1) return {};
  // Trips on byte 251, stored at index 250, so buffer_ with its 256 bytes is never overrun; the
  // whole overlong run is handed on.
  if (length_ > kMaxSequence) return Reject();
  if (buffer_[1] != '[') return TwoByte(ch) ? Accept() : Reject();
  if (length_ == 2) {
    question_ = false;
    return {};
  }
  if (IsParameterByte(ch)) {
    question_ = question_ || ch == '?';
    return {};
  }
  // Leaves out ESC, "[" and the final byte: for ESC[12;5H length_ is 7 and p is the 4 bytes
  // "12;5".
  const ParamText p(buffer_.data() + 2, length_ - 3);
  return ControlSequence(ch, p) ? Accept() : Reject();
}

EscapeInterpreter::Run EscapeInterpreter::EscapeRun(std::span<const std::uint8_t> bytes) {
  constexpr std::uint8_t kENQ = 5;
  std::size_t k = 0;
  while (k < bytes.size()) {
    const std::uint8_t ch = bytes[k];
    // An ENQ is left untaken even in mid-sequence; the collected part stays, and the next call
    // carries on with it.
    if (ch == kENQ || (!inEscape_ && ch != kESC)) break;
    ++k;
    // The common steps of EscapeInput without its call: the ESC that starts a
    // sequence, the "[" after it, and parameter bytes.
    if (!inEscape_) {
      inEscape_ = true;
      buffer_[0] = ch;
      length_ = 1;
      continue;
    }
    if (length_ == 1 && ch == '[') {
      buffer_[length_++] = ch;
      question_ = false;
      continue;
    }
    // The length test keeps this shortcut from storing byte 251; that one falls through to
    // EscapeInput, which rejects the sequence.
    if (length_ >= 2 && length_ < kMaxSequence && buffer_[1] == '[' && IsParameterByte(ch)) {
      question_ = question_ || ch == '?';
      buffer_[length_++] = ch;
      continue;
    }
    const std::span<const std::uint8_t> out = EscapeInput(ch);
    // Both tests are needed: a rejected sequence shows as bytes in out, an accepted one returns
    // nothing and shows only in inEscape_ being cleared.
    if (!out.empty() || !inEscape_) return {k, out};
  }
  return {k, {}};
}

EscapeInterpreter::Run EscapeInterpreter::WholeSequence(std::span<const std::uint8_t> bytes) {
  if (inEscape_ || bytes.size() < 3 || bytes[0] != kESC || bytes[1] != '[') return {0, {}};
  if (bytes.size() >= 2 + RenditionCache::kLongest) {
    // A colour change seen lately: its reading is kept.
    if (const RenditionCache::Entry* e = renditions_.Find(bytes.data() + 2)) {
      e->rendition.ApplyTo(text_);
      Accepted(bytes.subspan(1, e->length + 1u));
      return {e->length + 2u, {}};
    }
  }
  // Byte by byte a sequence longer than kMaxSequence is rejected at its
  // (kMaxSequence + 1)-th byte: the final must come before that.
  const std::size_t limit = std::min(bytes.size(), kMaxSequence);
  std::size_t k = 2;
  bool question = false;
  for (; k < limit && IsParameterByte(bytes[k]); ++k) question = question || bytes[k] == '?';
  // Other finals (ESC, ENQ, DLE, ...) take the byte-by-byte way.
  if (k == limit || bytes[k] < 0x40 || bytes[k] > 0x7E) return {0, {}};
  const std::size_t length = k + 1;
  const ParamText p = bytes.subspan(2, k - 2);
  if (bytes[k] == 'm' && !question) {
    // The colour changes between the pieces of coloured text.
    const Rendition r = Rendition::Read(p);
    r.ApplyTo(text_);
    if (length - 2 <= RenditionCache::kLongest) renditions_.Keep(bytes.data() + 2, length - 2, r);
    Accepted(bytes.subspan(1, k));
    return {length, {}};
  }
  question_ = question;
  if (ControlSequence(bytes[k], p)) {
    Accepted(bytes.subspan(1, k));
    return {length, {}};
  }
  // Rejected: handed on from buffer_, as byte by byte.
  std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length), buffer_.begin());
  length_ = length;
  inEscape_ = true;
  return {length, Reject()};
}

std::span<const std::uint8_t> EscapeInterpreter::Accept() {
  Accepted(std::span<const std::uint8_t>(buffer_.data() + 1, length_ - 1));
  return {};
}

namespace {
[[gnu::cold, gnu::noinline]] void WritePass(std::span<const std::uint8_t> afterEsc) {
  WriteDiagLine("PASS: <ESC>", afterEsc);
}
}  // namespace

// Inlined into WholeSequence: it runs for every colour change.
[[gnu::always_inline]] inline void EscapeInterpreter::Accepted(std::span<const std::uint8_t> afterEsc) {
  if (DiagMode.load(std::memory_order_relaxed) == 2) WritePass(afterEsc);
  length_ = 0;
  inEscape_ = false;
  // Read on this thread only; release keeps the whole stamp without a locked store.
  LastEscSeqTime.store(stampNow_ != nullptr ? *stampNow_ : NowMs(), std::memory_order_release);
}

std::span<const std::uint8_t> EscapeInterpreter::Reject() {
  if (DiagMode.load(std::memory_order_relaxed) == 2)
    WriteDiagLine("FAIL: <ESC>", std::span<const std::uint8_t>(buffer_.data() + 1, length_ - 1));
  // The bytes stay in buffer_ until the next call, as long as the result may be used.
  const std::span<const std::uint8_t> all(buffer_.data(), length_);
  length_ = 0;
  inEscape_ = false;
  return all;
}

// Carries out one ESC[ sequence. Each false is returned before the text layer is touched, so a
// rejected sequence has no effect here besides its bytes being handed on.
bool EscapeInterpreter::ControlSequence(std::uint8_t final, ParamText p) {
  TextLayer& t = text_;
  const int row = t.CursorRow, col = t.CursorCol, top = t.ScrollTop, bottom = t.ScrollBottom;
  // Finals that take one value; "n (default 1)" turns 0 into 1.
  std::int64_t n = 0;
  switch (final) {
    case 'A': case 'B': case 'C': case 'D': case 'J': case 'K':
    case 'L': case 'M': case 'P': case '@': case 'X': case 'n': {
      // A "?", a ";" or a number above 2147483647 gives no value and rejects the sequence; an
      // empty p gives 0.
      const std::optional<std::int32_t> v = SingleValue(p);
      if (!v) return false;
      n = *v;
      if (n == 0 && final != 'J' && final != 'K' && final != 'n') n = 1;
      break;
    }
    default:
      break;
  }
  switch (final) {
    case 'A':
      // Stops at row 1 (or at Top from inside the region); never lands on -1,
      // which SetCursor would read as "keep the row".
      t.SetCursor(-1, Saturated(std::max<std::int64_t>(row - n, row < top ? 1 : top)));
      return true;
    case 'B':
      t.SetCursor(-1, Saturated(std::min<std::int64_t>(row + n, row > bottom ? TextLayer::Rows : bottom)));
      return true;
    case 'C':
      t.SetCursor(Saturated(std::min<std::int64_t>(col + n, TextLayer::Columns)), -1);
      return true;
    case 'D':
      t.SetCursor(Saturated(std::max<std::int64_t>(col - n, 1)), -1);
      return true;
    case 'H':
    case 'f': {
      std::int32_t v1 = 0, v2 = 0;
      // CountAndFirstTwo takes any byte but ";" for a digit, so a "?" has to be ruled out first.
      // "5" gives row 5, column 1; ";9" gives row 1, column 9.
      const int count = question_ ? -1 : CountAndFirstTwo(p, v1, v2);
      if (count < 0 || count > 2) return false;
      // A missing or zero value is 1; with count 1 the column is 1.
      t.SetCursor(count == 2 ? std::max(v2, 1) : 1, std::max(v1, 1));
      return true;
    }
    case 'J':
      if (n == 0) {
        t.ClearArea(col, row, TextLayer::Columns, row);
        // On the last row nothing lies below, and row + 1 would be outside the screen.
        if (row < TextLayer::Rows) t.ClearArea(1, row + 1, TextLayer::Columns, TextLayer::Rows);
      } else if (n == 1) {
        if (row > 1) t.ClearArea(1, 1, TextLayer::Columns, row - 1);
        t.ClearArea(1, row, col, row);
      } else if (n == 2) {
        t.ClearArea(1, 1, TextLayer::Columns, TextLayer::Rows);
      } else {
        return false;
      }
      return true;
    case 'K':
      if (n == 0) {
        t.ClearArea(col, row, TextLayer::Columns, row);
      } else if (n == 1) {
        t.ClearArea(1, row, col, row);
      } else if (n == 2) {
        t.ClearArea(1, row, TextLayer::Columns, row);
      } else {
        return false;
      }
      return true;
    case 'L':
    case 'M':
      // n passes of ScrollArea, done at once: past Bottom - Row + 1 of them the
      // area is blank and more change nothing.
      if (top <= row && row <= bottom) t.ScrollArea(1, row, TextLayer::Columns, bottom, final == 'L' ? -1 : +1, n);
      return true;
    case 'P':
    case '@':
      // n passes of ShiftLine over Col..80 (Col 81 acts on cell 80), likewise.
      t.ShiftLine(col, TextLayer::Columns, row, final == 'P' ? -1 : +1, n);
      return true;
    case 'X':
      // The cursor's own cell counts as the first: column 10 with n = 3 clears 10 to 12.
      t.ClearArea(col, row, Saturated(std::min<std::int64_t>(col + n - 1, TextLayer::Columns)), row);
      return true;
    case 'm':
      return SelectRendition(p);
    case 'n':
      if (n != 6) return false;
      ReportCursor();
      return true;
    case 'r': {
      std::int32_t v1 = 0, v2 = 0;
      const int count = question_ ? -1 : CountAndFirstTwo(p, v1, v2);
      if (count != 0 && count != 2) return false;
      if (count == 0) {
        t.ScrollTop = 1;
        t.ScrollBottom = TextLayer::Rows;
      } else {
        const int tp = std::max(v1, 1);
        const int bt = std::min(v2, TextLayer::Rows);
        // A region needs at least two rows. "5;3" leaves the old margins in place, yet the cursor
        // still goes home and the sequence is accepted.
        if (tp < bt) {
          t.ScrollTop = tp;
          t.ScrollBottom = bt;
        }
      }
      t.SetCursor(1, 1);
      return true;
    }
    case 'h':
      return SetMode(p, true);
    case 'l':
      return SetMode(p, false);
    default:
      return false;
  }
}

bool EscapeInterpreter::SelectRendition(ParamText p) {
  if (question_) return false;  // the count would be -1
  Rendition::Read(p).ApplyTo(text_);
  return true;
}

// Matches the whole parameter string, so a list such as "4;?25" is rejected rather than applied in
// part.
bool EscapeInterpreter::SetMode(ParamText p, bool on) {
  if (Is(p, "4")) {
    text_.InsertMode = on;
  } else if (Is(p, "?25")) {
    text_.CursorVisible = on;
  } else if (Is(p, "?9")) {
    // Switching on replaces the whole low byte, so ?9 and ?1000 displace each other: 0x0110
    // becomes 0x0101. Switching off clears only its own digit.
    MouseMode = static_cast<std::uint16_t>(on ? ((MouseMode & 0xFF00) | 0x0001) : (MouseMode & 0xFFF0));
  } else if (Is(p, "?1000")) {
    MouseMode = static_cast<std::uint16_t>(on ? ((MouseMode & 0xFF00) | 0x0010) : (MouseMode & 0xFF0F));
  } else if (Is(p, "?1006")) {
    // The same scheme in the high byte: ?1006 and ?1015 exclude each other, and the low byte is
    // kept.
    MouseMode = static_cast<std::uint16_t>(on ? ((MouseMode & 0x00FF) | 0x0100) : (MouseMode & 0xF0FF));
  } else if (Is(p, "?1015")) {
    MouseMode = static_cast<std::uint16_t>(on ? ((MouseMode & 0x00FF) | 0x1000) : (MouseMode & 0x0FFF));
  } else {
    return false;
  }
  return true;
}

void EscapeInterpreter::ReportCursor() {
  // ESC[<row>;<col>R; the sink sends it only while online and not pasting.
  if (replies_ == nullptr) return;
  // An int takes at most 11 characters, so both numbers fit their 12-byte windows and the whole
  // reply stays within 32 bytes.
  char out[32] = {'\x1b', '['};
  char* q = std::to_chars(out + 2, out + 14, text_.CursorRow).ptr;
  *q++ = ';';
  q = std::to_chars(q, q + 12, text_.CursorCol).ptr;
  *q++ = 'R';
  replies_->Reply(std::string_view(out, static_cast<std::size_t>(q - out)));
}

bool EscapeInterpreter::TwoByte(std::uint8_t ch) {
  TextLayer& t = text_;
  const int row = t.CursorRow, top = t.ScrollTop, bottom = t.ScrollBottom;
  switch (ch) {
    case '7':
      SavedCursor = {t.CursorCol, t.CursorRow, t.CurrentForeground, t.CurrentBackground, t.FontStyle, t.DimAttr, t.ReverseAttr};
      return true;
    case '8':
      if (SavedCursor.Col > 0 && SavedCursor.Row > 0) {
        t.SetCursor(SavedCursor.Col, SavedCursor.Row);
        t.CurrentForeground = SavedCursor.Foreground;
        t.CurrentBackground = SavedCursor.Background;
        t.FontStyle = SavedCursor.Style;
        t.DimAttr = SavedCursor.Dim;
        t.ReverseAttr = SavedCursor.Reverse;
        SavedCursor.Col = -1;  // a save is restored once
        SavedCursor.Row = -1;
      }
      return true;
    case 'D':
      if (row < bottom) {
        t.SetCursor(-1, row + 1);
      } else {
        t.ScrollUp(top, bottom);
      }
      return true;
    case 'E':
      if (row < bottom) {
        t.SetCursor(1, row + 1);
      } else {
        t.ScrollUp(top, bottom);
        t.SetCursor(1, -1);
      }
      return true;
    case 'M':
      if (row > top) {
        t.SetCursor(-1, row - 1);
      } else {
        t.ScrollArea(1, top, TextLayer::Columns, bottom, -1);
      }
      return true;
    default:
      return false;
  }
}

}  // namespace quillet
