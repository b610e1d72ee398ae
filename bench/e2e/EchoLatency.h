// How long a typed key and its echo take through a terminal's real window: a key
// pressed through XTEST until its byte reaches the device side of the pty, a byte
// written by the device until its pixels change on the X server, and the round trip
// of both (a key whose byte the "device" answers at once with a colour change).
// Works on any terminal window that shows ESC[4Xm backgrounds: the probe cell is
// found by painting it and comparing screenshots, not by knowing the terminal.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "BenchClock.h"

namespace quillet::bench {

struct LatencyFigures {
  std::size_t samples = 0, missed = 0;
  double medianMs = 0, p95Ms = 0;
  static LatencyFigures Of(std::vector<double> ms, std::size_t missed);
};

class EchoLatency {
 public:
  // masterFd: the pty's device side (non-blocking reads); window: the terminal's
  // top-level window on $DISPLAY, which gets the keyboard focus.
  EchoLatency(int masterFd, unsigned long window);
  ~EchoLatency();
  EchoLatency(const EchoLatency&) = delete;
  EchoLatency& operator=(const EchoLatency&) = delete;

  // Paints the probe cell in two colours and finds where and how it shows.
  bool Calibrate();
  std::string CalibrationText() const;

  LatencyFigures KeyToDevice(int keys);
  LatencyFigures DeviceToScreen(int probes);
  LatencyFigures RoundTrip(int keys);

 private:
  bool PressKey(int index, Seconds* pressedAt);
  // Presses the index-th key and waits for its byte at the device.
  bool TypeKey(int index, Seconds* pressedAt, Seconds* arrivedAt);
  void PrepareForKeys();  // the focus on the window, nothing left unread at the device
  bool WaitForByte(std::uint8_t want, Seconds timeout, Seconds* at);
  void WriteProbe(int colour);
  bool WaitForPixel(std::uint32_t rgb, Seconds timeout, Seconds* at);
  std::uint32_t ReadPixel();
  void DrainDevice();

  int fd_;
  unsigned long window_;
  void* display_ = nullptr;  // Display*
  int x_ = -1, y_ = -1;
  std::uint32_t rgb_[2] = {0, 0};
  int shown_ = 0;  // which of the two colours the cell shows now
};

}  // namespace quillet::bench
