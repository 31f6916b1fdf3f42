#include "runtime/ui/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace zemor::runtime::ui {

namespace {

const QString keyX = QStringLiteral("X");
const QString keyY = QStringLiteral("Y");
const QString keyWidth = QStringLiteral("Width");
const QString keyHeight = QStringLiteral("Height");
const QString keyMaximized = QStringLiteral("Maximized");
// Far beyond any desktop; a stored value past it is damage, and would overflow QRect's edges.
constexpr int maxCoordinate = 1 << 20;

std::optional<int> number(const ini::IniFile &ini, QStringView section, const QString &key)
{
    bool ok = false;
    const int value = ini.value(section, key).trimmed().toInt(&ok);
    return ok && value >= -maxCoordinate && value <= maxCoordinate ? std::optional<int>(value)
                                                                   : std::nullopt;
}

qint64 squaredDistance(const QRect &a, const QRect &b)
{
    const qint64 dx = std::max({0, a.left() - b.right(), b.left() - a.right()});
    const qint64 dy = std::max({0, a.top() - b.bottom(), b.top() - a.bottom()});
    return dx * dx + dy * dy;
}

// The desktop area that `geometry` belongs on: the screen it overlaps most, else the nearest.
QRect availableAreaFor(const QRect &geometry)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QRect best;
    qint64 bestOverlap = -1;
    qint64 bestDistance = LLONG_MAX;
    for (const QScreen *screen : screens) {
        const QRect area = screen->availableGeometry();
        const QRect overlap = area.intersected(geometry);
        const qint64 size = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
        const qint64 distance = squaredDistance(area, geometry);
        if (size > bestOverlap || (size == bestOverlap && distance < bestDistance)) {
            best = area;
            bestOverlap = size;
            bestDistance = distance;
        }
    }
    return best;
}

// The frame the window manager puts around `window`. Before the window was first shown the
// frame is not known yet: room is kept for a title bar and borders.
QMargins frameOf(const QWidget *window)
{
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                   outer.right() - inner.right(), outer.bottom() - inner.bottom());
    if (frame.top() <= frame.bottom()) {
        const int title = std::max(window->style()->pixelMetric(QStyle::PM_TitleBarHeight),
                                   window->fontMetrics().height() * 2);
        frame = QMargins(std::max(frame.left(), 4), std::max(frame.top(), title),
                         std::max(frame.right(), 4), std::max(frame.bottom(), 4));
    }
    return frame;
}

// Fits each top-level window as it is shown, before it reaches the screen.
class ScreenFitter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            const Qt::WindowType type = widget->windowType();
            if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog))
                WindowPlacement::fitToScreen(widget);
        }
        return false;
    }
};

} // namespace

void WindowPlacement::fitToScreen(QWidget *window)
{
    Q_ASSERT(window);
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QMargins frame = frameOf(window);
    const QSize room = available.marginsRemoved(frame).size();
    const QSize size = window->size();
    if (size.width() > room.width() || size.height() > room.height())
        window->resize(size.boundedTo(room));
    // A window placed on purpose is brought back onto the screen; one that was not is placed
    // by the system, over its parent (dialogs) or where the desktop puts new windows.
    if (window->testAttribute(Qt::WA_Moved)) {
        const QRect outer = window->geometry().marginsAdded(frame);
        const QRect inside = fitted(outer, available);
        if (inside.topLeft() != outer.topLeft())
            window->move(window->pos() + (inside.topLeft() - outer.topLeft()));
    }
}

void WindowPlacement::keepWindowsOnScreen()
{
    static QPointer<ScreenFitter> fitter;
    if (fitter || !qApp)
        return;
    fitter = new ScreenFitter(qApp);
    qApp->installEventFilter(fitter);
}

std::optional<QRect> WindowPlacement::storedGeometry(QStringView label) const
{
    const auto x = number(m_ini, label, keyX);
    const auto y = number(m_ini, label, keyY);
    const auto width = number(m_ini, label, keyWidth);
    const auto height = number(m_ini, label, keyHeight);
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    return QRect(*x, *y, *width, *height);
}

bool WindowPlacement::storedMaximized(QStringView label) const
{
    return number(m_ini, label, keyMaximized).value_or(0) == 1;
}

QRect WindowPlacement::fitted(const QRect &geometry, const QRect &available)
{
    if (available.isEmpty())
        return geometry;
    QRect r = geometry;
    r.setWidth(std::min(r.width(), available.width()));
    r.setHeight(std::min(r.height(), available.height()));
    r.moveLeft(std::clamp(r.left(), available.left(), available.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), available.top(), available.bottom() - r.height() + 1));
    return r;
}

bool WindowPlacement::restore(QWidget *window, QStringView label) const
{
    Q_ASSERT(window);
    const auto stored = storedGeometry(label);
    if (!stored)
        return false;
    QRect r = fitted(*stored, availableAreaFor(*stored));
    const QSize smallest = window->minimumSizeHint().expandedTo(window->minimumSize());
    if (smallest.isValid())
        r.setSize(r.size().expandedTo(smallest).boundedTo(window->maximumSize()));
    window->setGeometry(r);
    if (storedMaximized(label))
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return true;
}

void WindowPlacement::store(const QWidget *window, QStringView label)
{
    Q_ASSERT(window);
    const bool maximized = window->isMaximized();
    // A window maximized before it was ever shown has no normal placement yet.
    const QRect normal = window->normalGeometry();
    const QRect r = maximized && !normal.isEmpty() ? normal : window->geometry();
    m_ini.setIntValue(label, keyX, r.x());
    m_ini.setIntValue(label, keyY, r.y());
    m_ini.setIntValue(label, keyWidth, r.width());
    m_ini.setIntValue(label, keyHeight, r.height());
    m_ini.setIntValue(label, keyMaximized, maximized ? 1 : 0);
}

Status WindowPlacement::save(const QWidget *window, QStringView label)
{
    store(window, label);
    return m_ini.save();
}

} // namespace zemor::runtime::ui
