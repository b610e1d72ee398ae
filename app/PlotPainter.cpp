/*
 * Draws the plot afresh from the rows in PlotData, keeping nothing between calls. PaintPlot clears
 * the area, finds the X and Y ranges, then maps values to pixels through one lambda shared by the
 * scales and the curves. The legend is painted last, so it lies over the curves.
 */
#include "PlotPainter.h"

#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <limits>

#include "Palette.h"

namespace quillet {

namespace {
// Red, green, yellow, blue, magenta, cyan, white, then dimmed red.
constexpr int kSeriesEntries[PlotMaxSeries] = {9, 10, 11, 12, 13, 14, 15, 1};
constexpr int kLeft = 64, kRight = 8, kTop = 8, kBottom = 22;

// Six significant digits keep the labels short: 1234567 becomes 1.23457e+06.
QString Number(double v) { return QString::number(v, 'g', 6); }
}  // namespace

QColor PlotSeriesColour(std::size_t series) {
  // An index at or past PlotMaxSeries wraps round to the first colours.
  return QColor::fromRgb(ToQRgb(Palette[static_cast<std::size_t>(kSeriesEntries[series % PlotMaxSeries])]));
}

QRect PlotCurveArea(const QRect& area) { return area.adjusted(kLeft, kTop, -kRight, -kBottom); }

void PaintPlot(QPainter& p, const QRect& area, const PlotData& data, bool timeX) {
  p.fillRect(area, Qt::black);
  const QRect plot = PlotCurveArea(area);
  p.setPen(QColor(0x80, 0x80, 0x80));
  p.drawRect(plot.adjusted(0, 0, -1, -1));
  const std::size_t rows = data.Rows();
  if (rows == 0 || plot.width() < 2 || plot.height() < 2) return;

  const auto xOf = [&](const PlotRow& r) { return timeX ? r.seconds : static_cast<double>(r.line); };
  // The end rows are taken as the X extremes, so rows must come in rising X order.
  const double x0 = xOf(data.Row(0)), x1 = xOf(data.Row(rows - 1));
  // Started inside out, so that the first value present sets both ends; if still so after the
  // loop, no row held a value.
  double y0 = std::numeric_limits<double>::max(), y1 = std::numeric_limits<double>::lowest();
  for (std::size_t i = 0; i < rows; ++i) {
    const PlotRow& r = data.Row(i);
    for (std::size_t s = 0; s < data.SeriesCount(); ++s)
      if (r.present & (1u << s)) {
        y0 = std::min(y0, r.values[s]);
        y1 = std::max(y1, r.values[s]);
      }
  }
  if (y0 > y1) return;
  // Equal ends would divide by zero below; a constant 5 gets the range 4 to 6 and runs through the
  // middle.
  if (y1 - y0 < 1e-12) {
    y0 -= 1;
    y1 += 1;
  }
  // With a single row, x1 - x0 is 0; the floor puts its point at the left edge.
  const double xSpan = std::max(x1 - x0, 1e-9);
  // Y grows downwards in Qt, hence the subtraction: y0 lands on the bottom pixel row, y1 on the
  // top.
  const auto toPoint = [&](double x, double y) {
    return QPointF(plot.left() + (x - x0) / xSpan * (plot.width() - 1),
                   plot.bottom() - (y - y0) / (y1 - y0) * (plot.height() - 1));
  };

  // Scales: Y at top, middle and bottom; X at both ends.
  p.setPen(QColor(0xC0, 0xC0, 0xC0));
  const QFontMetrics fm = p.fontMetrics();
  for (const double y : {y1, (y0 + y1) / 2, y0}) {
    const QPointF at = toPoint(x0, y);
    p.drawText(QRectF(area.left(), at.y() - fm.height() / 2.0, kLeft - 4, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
               Number(y));
  }
  const QString unit = timeX ? QStringLiteral(" s") : QString();
  p.drawText(QRect(plot.left(), plot.bottom() + 2, plot.width(), kBottom - 2), Qt::AlignLeft | Qt::AlignTop,
             Number(x0) + unit);
  p.drawText(QRect(plot.left(), plot.bottom() + 2, plot.width(), kBottom - 2), Qt::AlignRight | Qt::AlignTop,
             Number(x1) + unit);

  p.setRenderHint(QPainter::Antialiasing, false);
  QPolygonF line;
  line.reserve(static_cast<qsizetype>(rows));
  for (std::size_t s = 0; s < data.SeriesCount(); ++s) {
    line.clear();
    for (std::size_t i = 0; i < rows; ++i) {
      const PlotRow& r = data.Row(i);
      // A row without this series adds no point, so its line runs straight across the gap.
      if (r.present & (1u << s)) line.append(toPoint(xOf(r), r.values[s]));
    }
    p.setPen(QPen(PlotSeriesColour(s), 2));
    // A polyline of one point has no segment to draw.
    if (line.size() == 1) p.drawPoint(line.front());
    p.drawPolyline(line);
  }

  // Legend: name and last value of each series.
  int y = plot.top() + 4;
  for (std::size_t s = 0; s < data.SeriesCount(); ++s) {
    double last = 0;
    const QString text = QString::fromStdString(data.SeriesName(s)) + QStringLiteral(" ") +
                         (data.LastValue(s, last) ? Number(last) : QStringLiteral("-"));
    const QRect box(plot.left() + 6, y, fm.horizontalAdvance(text) + 22, fm.height() + 2);
    p.fillRect(box, QColor(0, 0, 0, 200));
    p.fillRect(QRect(box.left() + 3, box.top() + box.height() / 2 - 1, 12, 3), PlotSeriesColour(s));
    p.setPen(PlotSeriesColour(s));
    p.drawText(box.adjusted(19, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    y += box.height();
  }
}

}  // namespace quillet
