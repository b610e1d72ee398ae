#include "ArcRaster.h"

#include <numbers>

namespace quillet::raster {

namespace {

struct Vec {
  PixelCoord x, y;
};

PixelCoord Cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }  // > 0: b lies clockwise of a on screen
PixelCoord Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }

// The radial point of a bearing, relative to the centre.
Vec Radial(float bearing) {
  double theta = static_cast<double>(bearing) * std::numbers::pi / 180 - std::numbers::pi / 2;
  if (!std::isfinite(theta)) theta = -std::numbers::pi / 2;  // no direction: treat as straight up
  return {static_cast<PixelCoord>(std::trunc(1000 * std::cos(theta))),
          static_cast<PixelCoord>(std::trunc(1000 * std::sin(theta)))};
}

// Which directions from the centre the arc covers: from `from` clockwise to `to`.
class Sweep {
 public:
  Sweep(Vec from, Vec to) : from_(from), to_(to) {
    const PixelCoord c = Cross(from, to);
    if (c == 0) kind_ = Dot(from, to) > 0 ? kFull : kHalf;
    else kind_ = c > 0 ? kNarrow : kWide;
  }
  bool Contains(Vec v) const {
    switch (kind_) {
      case kFull: return true;
      case kHalf: return Cross(from_, v) >= 0;
      case kNarrow: return Cross(from_, v) >= 0 && Cross(v, to_) >= 0;
      case kWide: return !(Cross(to_, v) > 0 && Cross(v, from_) > 0);
    }
    return true;
  }

 private:
  enum Kind { kFull, kHalf, kNarrow, kWide };
  Vec from_, to_;
  Kind kind_;
};

struct Ellipse {
  double cx, cy, a, b;  // centre and semi-axes
};

// Half-width of the ellipse (cx, cy, a, b) at vertical offset e from its centre, or
// a negative value when the row misses it.
double HalfWidthAt(double a, double b, double e) {
  if (b <= 0 || std::abs(e) > b) return -1;
  const double q = e / b;
  return a * std::sqrt(std::max(0.0, 1 - q * q));
}

class ArcPainter {
 public:
  ArcPainter(const PixelSurface& s, const Sweep& sweep, Vec centre, std::uint32_t value)
      : s_(s), sweep_(sweep), centre_(centre), value_(value) {}

  // Sets the pixels xa..xb (inclusive, any values) of row y that the sweep covers.
  void Span(PixelCoord y, PixelCoord xa, PixelCoord xb) {
    xa = std::max<PixelCoord>(xa, 0);
    xb = std::min<PixelCoord>(xb, s_.width - 1);
    std::uint32_t* row = s_.Row(y);
    for (PixelCoord x = xa; x <= xb; ++x) {
      if (sweep_.Contains({x - centre_.x, y - centre_.y})) {
        row[x] = value_;
        drew_ = true;
      }
    }
  }
  // Pixels whose centres (sampled with the stroke bias) lie in [lo, hi].
  void SampledSpan(PixelCoord y, double lo, double hi) {
    Span(y, CeilClamped(lo + kStrokeSampleBias, -1, s_.width), FloorClamped(hi + kStrokeSampleBias, -1, s_.width));
  }
  bool Drew() const { return drew_; }
  PixelCoord Width() const { return s_.width; }

 private:
  const PixelSurface& s_;
  const Sweep& sweep_;
  Vec centre_;
  std::uint32_t value_;
  bool drew_ = false;
};

// The one-pixel outline: in each row, the columns the curve passes through between
// the row's upper and lower edges, so the outline stays connected however flat.
void ThinOutlineRow(ArcPainter& painter, const Ellipse& el, PixelCoord y) {
  const double fy = static_cast<double>(y);
  const double top = std::max(fy - 0.5, el.cy - el.b);
  const double bottom = std::min(fy + 0.5, el.cy + el.b);
  if (top > bottom) return;
  double uMin = 0, uMax = el.a;
  if (el.b > 0) {
    const double u1 = HalfWidthAt(el.a, el.b, top - el.cy);
    const double u2 = HalfWidthAt(el.a, el.b, bottom - el.cy);
    uMin = std::max(0.0, std::min(u1, u2));
    uMax = (top <= el.cy && el.cy <= bottom) ? el.a : std::max(u1, u2);
  }
  // Round to the pixel holding the point; Span clips what lies off the surface.
  const PixelCoord limit = painter.Width();
  auto right = [&](double x) { return FloorClamped(x + 0.5, -1, limit); };
  auto left = [&](double x) { return CeilClamped(x - 0.5, -1, limit); };
  const PixelCoord ra = right(el.cx + uMin), rb = right(el.cx + uMax);
  const PixelCoord la = left(el.cx - uMax), lb = left(el.cx - uMin);
  if (lb + 1 >= ra) {
    painter.Span(y, la, rb);  // the two sides meet: one run across the top or bottom
  } else {
    painter.Span(y, la, lb);
    painter.Span(y, ra, rb);
  }
}

// A wide outline: pixel centres between the ellipses grown and shrunk by half the width.
void RingRow(ArcPainter& painter, const Ellipse& el, double r, PixelCoord y) {
  const double e = static_cast<double>(y) - kStrokeSampleBias - el.cy;
  const double outer = HalfWidthAt(el.a + r, el.b + r, e);
  if (outer < 0) return;
  const double inner = (el.a - r > 0) ? HalfWidthAt(el.a - r, el.b - r, e) : -1;
  if (inner < 0) {
    painter.SampledSpan(y, el.cx - outer, el.cx + outer);
  } else {
    painter.SampledSpan(y, el.cx - outer, el.cx - inner);
    painter.SampledSpan(y, el.cx + inner, el.cx + outer);
  }
}

}  // namespace

bool RasterArc(const PixelSurface& s, PixelCoord x1, PixelCoord y1, PixelCoord x2, PixelCoord y2, float bearing1,
               float bearing2, double width, std::uint32_t value) {
  if (s.width <= 0 || s.height <= 0) return false;
  const Ellipse el{static_cast<double>(x1 + x2) / 2, static_cast<double>(y1 + y2) / 2,
                   static_cast<double>(std::abs(x2 - x1)) / 2,
                   static_cast<double>(std::abs(y2 - y1)) / 2};
  // The bearings are measured from the truncated integer centre.
  const Vec centre{(x1 + x2) / 2, (y1 + y2) / 2};
  const Sweep sweep(Radial(bearing1), Radial(bearing2));
  ArcPainter painter(s, sweep, centre, value);

  const double r = width > 1 ? width / 2 : 0;
  const PixelCoord yFirst = CeilClamped(el.cy - el.b - r - 1, 0, s.height);
  const PixelCoord yLast = FloorClamped(el.cy + el.b + r + 1, -1, s.height - 1);
  for (PixelCoord y = yFirst; y <= yLast; ++y) {
    ThinOutlineRow(painter, el, y);
    if (r > 0) RingRow(painter, el, r, y);
  }
  return painter.Drew();
}

}  // namespace quillet::raster
