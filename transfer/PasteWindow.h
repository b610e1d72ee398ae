// How much of a paste the device has not echoed yet, and how much may be on its way.
// Bytes in flight are the bytes sent minus the bytes received since, counted per line:
// a line is credited only with received bytes that match its own next byte (letter
// case aside), since a board's output is not exactly its input (prompts, "OK",
// reprinted lines), and is settled when a CR or LF comes back.
// The window starts small and widens while the echo of each line comes back about as
// soon as the quickest echo of the paste did (allowing for the line's time on the wire
// and the drain's and serial thread's turns); it narrows when the device is seen to
// hold bytes back.
// No allocation: the drain calls Received for every batch while a paste runs.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "Clock.h"

namespace quillet {

class PasteWindow {
 public:
  static constexpr int kStartWindow = 32;
  static constexpr int kMaxWindow = 256;
  static constexpr int kWindowStep = 32;
  // An echo that takes longer than the quickest one so far, plus this, plus the time
  // the bytes in flight ahead of it need on the wire, was held up by the device.
  static constexpr std::int64_t kKeepUpMs = 20;

  // Forget what is in flight and start again from the small window.
  void Clear();
  // Text queued for the device, continuing the last line unless that one ended, then
  // lineEndBytes bytes of its line end (CR, LF), the last of them when endsLine.  The
  // text must stay where it is while it is in flight.  Lines sent one byte at a time
  // are counted but say nothing about the device's pace (paced false): only their
  // echo time is kept.
  void Sent(std::string_view text, int lineEndBytes, bool endsLine, Stamp now, bool paced = true);
  // Bytes the device sent, as the drain takes them; baud 0 means no wire time.
  void Received(std::span<const std::uint8_t> bytes, Stamp now, int baud);

  int InFlight() const { return inFlight_; }
  int Window() const { return window_; }
  int Room() const { return window_ > inFlight_ ? window_ - inFlight_ : 0; }
  // True once after bytes came back that made room.
  bool TakeCredited();

 private:
  struct Line {
    const char* text = nullptr;  // the line's first byte
    int textSent = 0;            // bytes of the line sent
    int echoed = 0;              // and matched by the echo
    int lineEndBytes = 0;
    bool ended = false;          // its line end was sent
    bool paced = true;    // sent as fast as the window let it
    int inFlightAtEnd = 0;
    Stamp endedAt = 0;
  };
  static constexpr std::size_t kLines = kMaxWindow + 1;  // each line holds a byte at least

  void Settle(Stamp now, int baud);  // the oldest line's end came back
  void Credit(std::uint8_t b);

  std::array<Line, kLines> lines_{};
  std::size_t first_ = 0, count_ = 0;
  int inFlight_ = 0;
  int window_ = kStartWindow;
  bool credited_ = false;
  bool lastWasCR_ = false;
  // Never wider than 1.5 times what the echo's pace fills in a recent round trip, and
  // than two start windows unless the echo comes at a third of the line's rate or more:
  // a device that echoes slowly gets no room to fall behind in.  The pace is taken from
  // the echo of paced lines only (one byte every tick says nothing about the device), over
  // periods short enough that the window widens within a few round trips.
  static constexpr std::int64_t kRatePeriodMs = 100;
  static constexpr std::int64_t kFastEchoDivisor = 3;  // a third of the line's byte rate
  int RateCap(int baud) const;
  void CountEcho(int bytes, Stamp now);
  Stamp echoNow_ = 0;  // the time of the batch being credited
  std::int64_t echoRate_ = 0;  // bytes a second, over the last period
  std::int64_t recentTrip_ = 0;  // recent echo times of lines, smoothed
  int periodBytes_ = 0;
  Stamp periodStart_ = 0;
  std::int64_t quickest_ = -1;
  Stamp changedAt_ = 0;  // when the window last changed  // the shortest line echo so far less its wire time; -1 none
};

}  // namespace quillet
