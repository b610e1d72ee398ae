/*
 * Measures delays by playing both ends of a terminal: it injects keys and reads pixels through the
 * X server, and reads and writes the device side of the pty itself. Calibrate must have returned
 * true before DeviceToScreen or RoundTrip, because it sets the pixel position and the two colours
 * they wait for. The measurements share one sampling loop that pauses, takes a sample and counts a
 * timeout as missed. shown_ carries the probe colour over from one measurement to the next, so a
 * sample waits for a colour that is not already on screen.
 */
#include "EchoLatency.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <optional>
#include <random>

namespace quillet::bench {

namespace {

Display* Dpy(void* d) { return static_cast<Display*>(d); }

// The two probe backgrounds: ESC[41m and ESC[44m (red, blue).
constexpr int ProbeColours[2] = {1, 4};

struct Shot {
  XImage* img = nullptr;
  ~Shot() {
    if (img) XDestroyImage(img);
  }
};

// The mask keeps the alpha or padding byte of a 32-bit pixel out of the comparisons.
std::uint32_t Pixel(XImage* img, int x, int y) { return static_cast<std::uint32_t>(XGetPixel(img, x, y) & 0xFFFFFF); }

// A random pause, so that the samples do not lock onto the terminal's timers.
void Jitter(std::mt19937& rng) { SleepFor(std::uniform_real_distribution<double>(0.020, 0.045)(rng)); }

}  // namespace

// Without samples the figures stay zero and only missed is set. An even count takes the upper
// middle value as median: 4 samples give index 2. For p95, 20 samples give index 19, the largest,
// and 100 give index 95.
LatencyFigures LatencyFigures::Of(std::vector<double> ms, std::size_t missed) {
  LatencyFigures f;
  f.samples = ms.size();
  f.missed = missed;
  if (ms.empty()) return f;
  std::sort(ms.begin(), ms.end());
  f.medianMs = ms[ms.size() / 2];
  f.p95Ms = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
  return f;
}

EchoLatency::EchoLatency(int masterFd, unsigned long window) : fd_(masterFd), window_(window) {
  display_ = XOpenDisplay(nullptr);
}

EchoLatency::~EchoLatency() {
  if (display_) XCloseDisplay(Dpy(display_));
}

void EchoLatency::WriteProbe(int colour) {
  char buf[64];
  // ESC 7 and ESC 8 save and restore the cursor around the painting. The literals are split after
  // \x1b because a hex escape would swallow the following 7 or 8 as one more digit.
  const int n = std::snprintf(buf, sizeof buf, "\x1b" "7\x1b[1;1H\x1b[4%dm      \x1b[0m\x1b" "8", ProbeColours[colour]);
  // A full pty may take only part of the bytes or none, so writing resumes at off until the whole
  // sequence is out.
  for (int off = 0; off < n;) {
    const ssize_t w = write(fd_, buf + off, static_cast<std::size_t>(n - off));
    if (w > 0) off += static_cast<int>(w);
    else SleepFor(0.0005);
  }
}

bool EchoLatency::Calibrate() {
  if (!display_) return false;
  Display* d = Dpy(display_);
  XWindowAttributes wa;
  // XGetImage on a window that is not viewable raises an X error, and Xlib's default handler ends
  // the process on one.
  if (!XGetWindowAttributes(d, window_, &wa) || wa.map_state != IsViewable) return false;
  const auto grab = [&] {
    return XGetImage(d, window_, 0, 0, static_cast<unsigned>(wa.width), static_cast<unsigned>(wa.height), AllPlanes,
                     ZPixmap);
  };
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Colour 1 is painted first and colour 0 second, so before shows blue and after shows red. The
    // half seconds give the terminal time to draw.
    WriteProbe(1);
    SleepFor(0.5);
    Shot before{grab()};
    WriteProbe(0);
    SleepFor(0.5);
    Shot after{grab()};
    if (!before.img || !after.img) return false;
    // Other things change too (a status line's clock): the probe is the colour most
    // of the changed pixels turned to.
    std::map<std::uint32_t, int> turnedTo;
    for (int y = 0; y < wa.height; ++y)
      for (int x = 0; x < wa.width; ++x)
        if (Pixel(before.img, x, y) != Pixel(after.img, x, y)) ++turnedTo[Pixel(after.img, x, y)];
    if (turnedTo.empty()) continue;
    const std::uint32_t probe =
        std::max_element(turnedTo.begin(), turnedTo.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    // Bounding box of the pixels that turned to the probe colour. A block of 60 by 20 pixels gives
    // 59 and 19 and passes, as 59 is not below 38. One of 20 by 20 gives 19 against 38 and leads
    // to another attempt.
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    for (int y = 0; y < wa.height; ++y)
      for (int x = 0; x < wa.width; ++x)
        if (Pixel(after.img, x, y) == probe && Pixel(before.img, x, y) != probe)
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    // Six blank cells: clearly wider than high.
    if (x1 < 0 || x1 - x0 < 2 * (y1 - y0) || y1 - y0 < 4) continue;
    x_ = (x0 + x1) / 2;
    y_ = (y0 + y1) / 2;
    rgb_[0] = Pixel(after.img, x_, y_);
    rgb_[1] = Pixel(before.img, x_, y_);
    // Colour 0 was painted last, so the first flip of shown_ asks for colour 1.
    shown_ = 0;
    if (rgb_[0] != rgb_[1]) return true;
  }
  return false;
}

std::string EchoLatency::CalibrationText() const {
  char buf[128];
  std::snprintf(buf, sizeof buf, "probe cell at (%d, %d), colours #%06X / #%06X", x_, y_, rgb_[0], rgb_[1]);
  return buf;
}

std::uint32_t EchoLatency::ReadPixel() {
  XImage* img = XGetImage(Dpy(display_), window_, x_, y_, 1, 1, AllPlanes, ZPixmap);
  // A masked pixel cannot have this value, so a failed read never matches a wanted colour.
  if (!img) return 0xFFFFFFFF;
  const std::uint32_t p = Pixel(img, 0, 0);
  XDestroyImage(img);
  return p;
}

bool EchoLatency::WaitForPixel(std::uint32_t rgb, Seconds timeout, Seconds* at) {
  const Seconds end = Now() + timeout;
  while (Now() < end) {
    if (ReadPixel() == rgb) {
      *at = Now();
      return true;
    }
    SleepFor(0.0002);
  }
  return false;
}

void EchoLatency::DrainDevice() {
  char buf[4096];
  // Stops at the first read that brings nothing, which relies on a non-blocking descriptor; a
  // blocking one would hang here.
  while (read(fd_, buf, sizeof buf) > 0) {
  }
}

bool EchoLatency::WaitForByte(std::uint8_t want, Seconds timeout, Seconds* at) {
  const Seconds end = Now() + timeout;
  std::uint8_t buf[256];
  while (Now() < end) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 5) <= 0) continue;
    const ssize_t n = read(fd_, buf, sizeof buf);
    // The time is taken before the search, so scanning does not count. Other bytes are dropped,
    // including those that follow the wanted one in the same read.
    const Seconds t = Now();
    for (ssize_t i = 0; i < n; ++i)
      if (buf[i] == want) {
        *at = t;
        return true;
      }
  }
  return false;
}

namespace {
// The index-th key of the test: the letters a..z in turn.
std::uint8_t KeyByte(int index) { return static_cast<std::uint8_t>('a' + index % 26); }
}  // namespace

// The window must hold the focus, since XTEST keys go wherever the focus is. False means the
// keyboard map has no key for this letter.
bool EchoLatency::PressKey(int index, Seconds* pressedAt) {
  Display* d = Dpy(display_);
  const KeyCode code = XKeysymToKeycode(d, static_cast<KeySym>(XK_a + index % 26));
  if (code == 0) return false;
  *pressedAt = Now();
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  // Without a flush the event would wait in Xlib's buffer while the clock is already running.
  XFlush(d);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  XFlush(d);
  return true;
}

// Neighbouring indexes use different letters, so a late byte from a missed key is not taken for
// the next key's.
bool EchoLatency::TypeKey(int index, Seconds* pressedAt, Seconds* arrivedAt) {
  return PressKey(index, pressedAt) && WaitForByte(KeyByte(index), 1.0, arrivedAt);
}

void EchoLatency::PrepareForKeys() {
  XSetInputFocus(Dpy(display_), window_, RevertToParent, CurrentTime);
  DrainDevice();
}

namespace {
// `count` samples of `measure` (the index -> milliseconds, or nothing when the sample
// timed out), each after a random pause.
template <typename Measure>
LatencyFigures Sampled(int count, unsigned seed, Measure measure) {
  // The fixed seed gives the same series of pauses in each run.
  std::mt19937 rng(seed);
  std::vector<double> ms;
  std::size_t missed = 0;
  for (int i = 0; i < count; ++i) {
    Jitter(rng);
    if (const std::optional<double> sample = measure(i)) ms.push_back(*sample);
    else ++missed;
  }
  return LatencyFigures::Of(std::move(ms), missed);
}
}  // namespace

LatencyFigures EchoLatency::KeyToDevice(int keys) {
  PrepareForKeys();
  return Sampled(keys, 1, [&](int i) -> std::optional<double> {
    Seconds pressed = 0, arrived = 0;
    if (!TypeKey(i, &pressed, &arrived)) return std::nullopt;
    return (arrived - pressed) * 1000;
  });
}

LatencyFigures EchoLatency::DeviceToScreen(int probes) {
  return Sampled(probes, 2, [&](int) -> std::optional<double> {
    // Flipped even when the sample then times out, so shown_ still names the colour last written.
    shown_ ^= 1;
    const Seconds written = Now();
    WriteProbe(shown_);
    Seconds seen = 0;
    if (!WaitForPixel(rgb_[shown_], 1.0, &seen)) return std::nullopt;
    return (seen - written) * 1000;
  });
}

LatencyFigures EchoLatency::RoundTrip(int keys) {
  PrepareForKeys();
  return Sampled(keys, 3, [&](int i) -> std::optional<double> {
    Seconds pressed = 0, arrived = 0, seen = 0;
    if (!TypeKey(i, &pressed, &arrived)) return std::nullopt;
    // A key that did not arrive has returned above, before the flip, because no probe was written
    // for it.
    shown_ ^= 1;
    WriteProbe(shown_);  // the device's answer to the key
    if (!WaitForPixel(rgb_[shown_], 1.0, &seen)) return std::nullopt;
    return (seen - pressed) * 1000;
  });
}

}  // namespace quillet::bench
