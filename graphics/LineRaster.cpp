#include "LineRaster.h"

#include <limits>

namespace quillet::raster {

namespace {

__extension__ typedef __int128 Wide;  // 2 * step * minor extent needs up to 66 bits

PixelCoord Sign(PixelCoord v) { return (v > 0) - (v < 0); }

// Narrows [lo, hi] to the u with rmin <= c*u + k <= rmax.
void Constrain(double c, double k, double rmin, double rmax, double& lo, double& hi) {
  if (c == 0) {
    if (k < rmin || k > rmax) { lo = 1; hi = 0; }
    return;
  }
  double a = (rmin - k) / c;
  double b = (rmax - k) / c;
  if (a > b) std::swap(a, b);
  lo = std::max(lo, a);
  hi = std::min(hi, b);
}

}  // namespace

bool RasterThinLine(const PixelSurface& s, PixelCoord x0, PixelCoord y0, PixelCoord x1, PixelCoord y1,
                    std::uint32_t value) {
  if (s.width <= 0 || s.height <= 0) return false;
  const PixelCoord ax = std::abs(x1 - x0), ay = std::abs(y1 - y0);
  const bool xMajor = ax >= ay;
  // p is the major axis (one pixel per step), q the minor one.
  const PixelCoord p0 = xMajor ? x0 : y0, q0 = xMajor ? y0 : x0;
  const PixelCoord ap = xMajor ? ax : ay, aq = xMajor ? ay : ax;
  const PixelCoord sp = xMajor ? Sign(x1 - x0) : Sign(y1 - y0);
  const PixelCoord sq = xMajor ? Sign(y1 - y0) : Sign(x1 - x0);
  const PixelCoord pSize = xMajor ? s.width : s.height, qSize = xMajor ? s.height : s.width;

  if (ap == 0) {
    if (!s.Contains(x0, y0)) return false;
    s.Row(y0)[x0] = value;
    return true;
  }

  // Steps i = 0..ap whose major coordinate lies on the surface.
  PixelCoord lo = 0, hi = ap;
  if (sp > 0) {
    lo = std::max(lo, -p0);
    hi = std::min(hi, pSize - 1 - p0);
  } else {
    lo = std::max(lo, p0 - (pSize - 1));
    hi = std::min(hi, p0);
  }
  if (lo > hi) return false;

  // Narrow further by the minor coordinate (with a margin; each pixel is checked anyway).
  if (aq == 0) {
    if (q0 < 0 || q0 >= qSize) return false;
  } else {
    const PixelCoord kMin = sq > 0 ? -q0 : q0 - (qSize - 1);
    const PixelCoord kMax = sq > 0 ? qSize - 1 - q0 : q0;
    const long double f = static_cast<long double>(ap) / static_cast<long double>(aq);
    const PixelCoord iLo = FloorClamped((kMin - 1) * f - 2, lo, hi + 1);
    const PixelCoord iHi = CeilClamped((kMax + 1) * f + 2, lo - 1, hi);
    lo = iLo;
    hi = iHi;
    if (lo > hi) return false;
  }

  // Minor offset at step i is floor((2*i*aq + ap) / (2*ap)); start the error term at lo.
  const PixelCoord twoAp = 2 * ap, twoAq = 2 * aq;
  const Wide num = static_cast<Wide>(2) * lo * aq + ap;
  PixelCoord k = static_cast<PixelCoord>(num / twoAp);
  PixelCoord err = static_cast<PixelCoord>(num % twoAp);
  bool drew = false;
  for (PixelCoord i = lo; i <= hi; ++i) {
    const PixelCoord p = p0 + sp * i;
    const PixelCoord q = q0 + sq * k;
    if (q >= 0 && q < qSize) {
      if (xMajor) s.Row(q)[p] = value; else s.Row(p)[q] = value;
      drew = true;
    }
    err += twoAq;
    if (err >= twoAp) {
      err -= twoAp;
      ++k;
    }
  }
  return drew;
}

bool RasterWideLine(const PixelSurface& s, PixelCoord x0, PixelCoord y0, PixelCoord x1, PixelCoord y1,
                    double width, std::uint32_t value) {
  if (s.width <= 0 || s.height <= 0) return false;
  const double r = width / 2;
  const double fx0 = static_cast<double>(x0), fy0 = static_cast<double>(y0);
  const double fx1 = static_cast<double>(x1), fy1 = static_cast<double>(y1);
  const double dx = fx1 - fx0, dy = fy1 - fy0;
  const double len2 = dx * dx + dy * dy;
  const double len = std::sqrt(len2);

  const PixelCoord yFirst = CeilClamped(std::min(fy0, fy1) - r - 1, 0, s.height);
  const PixelCoord yLast = FloorClamped(std::max(fy0, fy1) + r + 1, -1, s.height - 1);
  bool drew = false;
  for (PixelCoord y = yFirst; y <= yLast; ++y) {
    const double ys = static_cast<double>(y) - kStrokeSampleBias;
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    // The stroke is the union of the two end discs and the band between them; being
    // convex, it meets each row in one interval.
    auto disc = [&](double cx, double cy) {
      const double e = ys - cy;
      if (std::abs(e) > r) return;
      const double h = std::sqrt(std::max(0.0, r * r - e * e));
      lo = std::min(lo, cx - h);
      hi = std::max(hi, cx + h);
    };
    disc(fx0, fy0);
    disc(fx1, fy1);
    if (len > 0) {
      double a = -std::numeric_limits<double>::infinity(), b = -a;
      const double e = ys - fy0;
      Constrain(dx, e * dy, 0, len2, a, b);             // between the two ends
      Constrain(dy, -e * dx, -r * len, r * len, a, b);  // within r of the centre line
      if (a <= b) {
        lo = std::min(lo, fx0 + a);
        hi = std::max(hi, fx0 + b);
      }
    }
    if (!(lo <= hi)) continue;
    const PixelCoord xa = CeilClamped(lo + kStrokeSampleBias, 0, s.width);
    const PixelCoord xb = FloorClamped(hi + kStrokeSampleBias, -1, s.width - 1);
    if (xa > xb) continue;
    s.FillSpan(y, xa, xb + 1, value);
    drew = true;
  }
  return drew;
}

}  // namespace quillet::raster
