/*
 * Samples one pixel of a window on a thread and turns the colour changes into latency figures. The
 * calls go Open, Locate, Start: Locate sets the position that the thread then reads without a
 * lock. The thread and its readers share sightings_ under mutex_. Match needs no window; it works
 * on a copy of the sightings and the feeder's probe marks.
 */
#include "ProbeWatch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <climits>

namespace quillet::bench {

namespace {
Display* Dpy(void* d) { return static_cast<Display*>(d); }
}  // namespace

ProbeWatch::~ProbeWatch() {
  // The thread reads through display_, so it has to end before the connection is closed.
  Stop();
  if (display_) XCloseDisplay(Dpy(display_));
}

bool ProbeWatch::Open(unsigned long window) {
  display_ = XOpenDisplay(nullptr);
  window_ = window;
  return display_ != nullptr;
}

bool ProbeWatch::Locate(std::uint32_t rgb, Seconds timeout) {
  const Seconds end = Now() + timeout;
  do {
    XWindowAttributes wa;
    // XGetImage on a window that is not viewable raises an X error, and the default handler ends
    // the process.
    if (XGetWindowAttributes(Dpy(display_), window_, &wa) && wa.map_state == IsViewable) {
      XImage* img = XGetImage(Dpy(display_), window_, 0, 0, static_cast<unsigned>(wa.width),
                              static_cast<unsigned>(wa.height), AllPlanes, ZPixmap);
      if (img) {
        // Bounding box of the matching pixels; x1 stays -1 when there are none.
        int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
        for (int y = 0; y < wa.height; ++y)
          for (int x = 0; x < wa.width; ++x)
            if ((XGetPixel(img, x, y) & 0xFFFFFF) == rgb) {
              x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        XDestroyImage(img);
        // A block of six cells: clearly wider than high.
        if (x1 >= 0 && x1 - x0 > 2 * (y1 - y0) && y1 - y0 >= 4) {
          // The centre keeps the sample away from the edges. A block over x 10 to 69 and y 4 to 23
          // passes (59 > 38, 19 >= 4) and gives (39, 13).
          x_ = (x0 + x1) / 2;
          y_ = (y0 + y1) / 2;
          return true;
        }
      }
    }
    SleepFor(0.05);
  } while (Now() < end);
  return false;
}

std::uint32_t ProbeWatch::ReadPixel() {
  XImage* img = XGetImage(Dpy(display_), window_, x_, y_, 1, 1, AllPlanes, ZPixmap);
  // This value has bits above the 24 colour bits, so a failed read cannot pass for a probe colour.
  if (!img) return 0xFFFFFFFF;
  const auto p = static_cast<std::uint32_t>(XGetPixel(img, 0, 0) & 0xFFFFFF);
  XDestroyImage(img);
  return p;
}

void ProbeWatch::Start() {
  stop_ = false;
  thread_ = std::thread([this] { Loop(); });
}

void ProbeWatch::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void ProbeWatch::Loop() {
  // Differs from any 24-bit colour, so the first successful read is noted even though nothing has
  // changed yet.
  std::uint32_t last = 0xFFFFFFFF;
  while (!stop_) {
    const std::uint32_t p = ReadPixel();
    if (p != last) {
      std::lock_guard<std::mutex> lock(mutex_);
      sightings_.push_back({Now(), p});
      last = p;
    }
    SleepFor(0.001);
  }
}

// Searches backwards and returns the latest sighting of rgb. Only changes are recorded, so a
// colour that was already showing before `since` and stays put is not found, and the result is -1.
Seconds ProbeWatch::WaitFor(std::uint32_t rgb, Seconds since, Seconds timeout) {
  const Seconds end = Now() + timeout;
  do {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto it = sightings_.rbegin(); it != sightings_.rend() && it->at >= since; ++it)
        if (it->rgb == rgb) return it->at;
    }
    SleepFor(0.002);
  } while (Now() < end);
  return -1;
}

std::vector<Sighting> ProbeWatch::Sightings() {
  std::lock_guard<std::mutex> lock(mutex_);
  return sightings_;
}

LagFigures ProbeWatch::Match(const std::vector<ProbeMark>& probes, const std::vector<Sighting>& seen,
                             const std::uint32_t (&rgbOfColour)[8], Seconds from, Seconds to) {
  LagFigures f;
  std::vector<double> lags;
  int lastMatched = -1;
  for (const Sighting& s : seen) {
    // The newest probe of this colour already written: colours repeat only every
    // sixth probe, far longer apart than any lag worth measuring.
    const ProbeMark* match = nullptr;
    for (const ProbeMark& p : probes) {
      if (p.writtenAt < 0 || p.writtenAt > s.at) break;
      // The last hit wins, which is the newest probe. Requiring an index above lastMatched keeps
      // one probe from being counted for two sightings.
      if (p.index > lastMatched && rgbOfColour[ListingStream::ProbeColour(p.index)] == s.rgb) match = &p;
    }
    if (!match) continue;
    lastMatched = match->index;
    if (match->writtenAt >= from && match->writtenAt < to) lags.push_back((s.at - match->writtenAt) * 1000.0);
  }
  for (const ProbeMark& p : probes)
    if (p.writtenAt >= from && p.writtenAt < to) ++f.probes;
  f.seen = lags.size();
  if (!lags.empty()) {
    std::sort(lags.begin(), lags.end());
    f.medianMs = lags[lags.size() / 2];
    // With 200 sorted lags the median is entry 100 and this is entry 190; with a single lag all
    // three figures are that one.
    f.p95Ms = lags[std::min(lags.size() - 1, lags.size() * 95 / 100)];
    f.maxMs = lags.back();
  }
  return f;
}

}  // namespace quillet::bench
