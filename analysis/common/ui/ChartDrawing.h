#pragma once

// Draws a chart's items on a window's drawing surface, in their order, each in its colour and
// pen width, after clearing what the surface showed; the surface's pen is the window's text
// colour afterwards. A text without a position is left out.

#include "analysis/common/ChartItem.h"

#include <QList>

namespace zemor::runtime::ui {
class DrawingSurface;
}

namespace zemor::analysis {

void drawChart(runtime::ui::DrawingSurface &surface, const QList<ChartItem> &items);

} // namespace zemor::analysis
