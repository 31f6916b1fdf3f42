#pragma once

// One drawn element of a chart, in window units: what the cross-section and the indicator
// result compute for a clicked row, and what drawChart() (ui/ChartDrawing.h) puts on a window's
// drawing surface. Plain values; a line of fewer than two points draws nothing.

#include <QColor>
#include <QList>
#include <QPoint>
#include <QString>

namespace zemor::analysis {

struct ChartItem
{
    enum class Kind { Line, Text };
    Kind kind = Kind::Line;
    QList<QPoint> points; // Line: two or more points; Text: its position
    QString text;
    QColor color;
    int penWidth = 1;

    bool operator==(const ChartItem &) const = default;
};

} // namespace zemor::analysis
