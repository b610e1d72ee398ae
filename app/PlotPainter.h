// Draws the live plot with Qt's own painting: the last rows as one curve per series in
// its fixed colour, Y scaled to what is visible, X as line count or receive time, and
// a legend with each series' name and last value.  Used by the plot window and for
// its PNG export.
#pragma once
#include <QColor>
#include <QPainter>
#include <QRect>

#include "PlotData.h"

namespace quillet {

// The colour of series i (from the palette's normal colours).
QColor PlotSeriesColour(std::size_t series);

// The plotting area inside `area` (where the curves go; the rest holds the scales).
QRect PlotCurveArea(const QRect& area);

void PaintPlot(QPainter& p, const QRect& area, const PlotData& data, bool timeX);

}  // namespace quillet
