#include "analysis/common/ui/ChartDrawing.h"

#include "runtime/ui/DrawingSurface.h"

#include <QPalette>

namespace zemor::analysis {

void drawChart(runtime::ui::DrawingSurface &surface, const QList<ChartItem> &items)
{
    surface.clear();
    for (const ChartItem &item : items) {
        surface.setPen(item.color, item.penWidth);
        if (item.kind == ChartItem::Kind::Line)
            surface.drawPolyline(item.points);
        else if (!item.points.isEmpty())
            surface.drawText(item.points.first(), item.text);
    }
    surface.setPen(surface.palette().color(QPalette::WindowText));
}

} // namespace zemor::analysis
