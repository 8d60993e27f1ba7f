/*
 * Keeps one process-wide list of painters, sorted by order, and passes the prepare, release and
 * paint calls to each entry in turn. The list holds bare pointers and owns nothing, so a painter
 * has to be removed before it is destroyed.
 */
#include "platform/graphics/overlay.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {
namespace {

std::vector<std::pair<int, OverlayPainter*>>& Painters()
{
    static std::vector<std::pair<int, OverlayPainter*>> painters;
    return painters;
}

}  // namespace

void AddOverlayPainter(OverlayPainter& painter, int order)
{
    // Dropping an earlier entry keeps one per painter, so adding it again with another order moves
    // it.
    RemoveOverlayPainter(painter);
    auto& painters = Painters();
    // Stable for equal orders: the one added first paints first.
    auto at = std::upper_bound(painters.begin(), painters.end(), order,
        [](int o, const auto& entry) { return o < entry.first; });
    painters.insert(at, {order, &painter});
}

void RemoveOverlayPainter(OverlayPainter& painter)
{
    std::erase_if(Painters(), [&](const auto& entry) { return entry.second == &painter; });
}

void PrepareOverlays()
{
    // Walks a copy: a painter that adds or removes painters in its callback would otherwise
    // invalidate the loop.
    const auto painters = Painters();
    for (const auto& [order, painter] : painters)
        painter->PrepareOverlay();
}

void ReleaseOverlaysGpu()
{
    const auto painters = Painters();
    for (const auto& [order, painter] : painters)
        painter->ReleaseOverlayGpu();
}

int PaintOverlays(int framebufferWidth, int framebufferHeight)
{
    const auto painters = Painters();
    int drawCalls = 0;
    for (const auto& [order, painter] : painters) {
        painter->PaintOverlay(framebufferWidth, framebufferHeight);
        drawCalls += painter->LastDrawCalls();
    }
    return drawCalls;
}

}  // namespace platform
