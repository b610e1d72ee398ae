#include "PasteWindow.h"

#include <algorithm>

namespace quillet {

namespace {
constexpr std::uint8_t kLF = 10, kCR = 13;
}

void PasteWindow::Clear() {
  first_ = count_ = 0;
  inFlight_ = 0;
  window_ = kStartWindow;
  credited_ = false;
  lastWasCR_ = false;
  quickest_ = -1;
  changedAt_ = 0;
  echoRate_ = 0;
  recentTrip_ = 0;
  periodBytes_ = 0;
  periodStart_ = 0;
}

void PasteWindow::CountEcho(int bytes, Stamp now) {
  if (periodStart_ == 0) periodStart_ = now;
  periodBytes_ += bytes;
  if (now - periodStart_ >= kRatePeriodMs) {
    echoRate_ = std::int64_t{periodBytes_} * 1000 / (now - periodStart_);
    periodBytes_ = 0;
    periodStart_ = now;
  }
}

int PasteWindow::RateCap(int baud) const {
  // Past two start windows only for a device that echoes at a good part of the line's
  // rate: a slower one holds what a burst brings, and its buffer may be small.
  const std::int64_t lineRate = baud > 0 ? baud / 10 : 0;
  if (lineRate == 0 || echoRate_ * kFastEchoDivisor < lineRate) return 2 * kStartWindow;
  const std::int64_t trip = std::max<std::int64_t>(recentTrip_, std::max<std::int64_t>(quickest_, 0) + kKeepUpMs);
  const std::int64_t cap = 3 * echoRate_ / 2 * trip / 1000;
  return static_cast<int>(std::clamp<std::int64_t>(cap, 2 * kStartWindow, kMaxWindow));
}

void PasteWindow::Sent(std::string_view text, int lineEndBytes, bool endsLine, Stamp now, bool paced) {
  if (text.empty() && lineEndBytes == 0) return;
  const bool open = count_ > 0 && !lines_[(first_ + count_ - 1) % kLines].ended;
  if (!open) {
    if (count_ == kLines) Settle(now, 0);  // cannot happen while the window holds
    lines_[(first_ + count_) % kLines] = Line{text.data()};
    ++count_;
  }
  Line& l = lines_[(first_ + count_ - 1) % kLines];
  l.textSent += static_cast<int>(text.size());
  l.paced = l.paced && paced;
  inFlight_ += static_cast<int>(text.size()) + lineEndBytes;
  l.lineEndBytes += lineEndBytes;
  if (endsLine) {
    l.ended = true;
    l.inFlightAtEnd = inFlight_;
    l.endedAt = now;
  }
}

// A received byte that is the oldest line's next one (letter case aside) is its echo.
void PasteWindow::Credit(std::uint8_t b) {
  if (count_ == 0) return;
  Line& l = lines_[first_];
  if (l.echoed >= l.textSent) return;
  const auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
  if (upper(b) != upper(static_cast<unsigned char>(l.text[l.echoed]))) return;
  ++l.echoed;
  --inFlight_;
  credited_ = true;
  if (l.paced) CountEcho(1, echoNow_);
}

void PasteWindow::Settle(Stamp now, int baud) {
  Line& l = lines_[first_];
  const int rest = l.textSent - l.echoed + l.lineEndBytes;
  inFlight_ -= rest;
  credited_ = true;
  if (l.paced) CountEcho(rest, now);
  const std::int64_t wireMs = baud > 0 ? std::int64_t{l.inFlightAtEnd} * 10000 / baud : 0;
  const std::int64_t delay = now - l.endedAt - wireMs;
  if (l.paced) recentTrip_ = (3 * recentTrip_ + (now - l.endedAt)) / 4;
  // The first echo only sets the measure: it may itself have waited in the device.
  // A line judges the window only when it was sent under it (once a round trip).
  if (l.paced && quickest_ >= 0 && l.endedAt > changedAt_) {
    const int before = window_;
    window_ = delay <= quickest_ + kKeepUpMs ? std::min(window_ + kWindowStep, RateCap(baud))
                                             : std::max(window_ - kWindowStep, kStartWindow);
    if (window_ != before) changedAt_ = now;
  }
  if (quickest_ < 0 || delay < quickest_) quickest_ = std::max<std::int64_t>(delay, 0);
  first_ = (first_ + 1) % kLines;
  --count_;
}

void PasteWindow::Received(std::span<const std::uint8_t> bytes, Stamp now, int baud) {
  echoNow_ = now;
  for (const std::uint8_t b : bytes) {
    const bool lineEnd = b == kCR || (b == kLF && !lastWasCR_);
    lastWasCR_ = b == kCR;
    if (b == kLF && !lineEnd) continue;  // the LF of a CR LF
    if (lineEnd && count_ > 0 && lines_[first_].ended) {
      Settle(now, baud);
    } else {
      Credit(b);
    }
  }
}

bool PasteWindow::TakeCredited() {
  const bool c = credited_;
  credited_ = false;
  return c;
}

}  // namespace quillet
