/*
 * Picks a display for a window and works out the origin that centres it there; centredOrigin
 * passes on the empty result of screenForWindow when there are no displays.
 */
#include "platform/window_placement.hpp"

namespace tovra::app {

std::optional<ScreenInfo::Screen> screenForWindow(const std::vector<ScreenInfo::Screen>& screens,
                                                  QPoint pointer) {
    for (const auto& s : screens)
        if (s.geometry.contains(pointer)) return s;
    for (const auto& s : screens)
        if (s.primary) return s;
    if (!screens.empty()) return screens.front();
    return std::nullopt;
}

std::optional<QPoint> centredOrigin(const std::vector<ScreenInfo::Screen>& screens, QPoint pointer,
                                    QSize size) {
    const auto screen = screenForWindow(screens, pointer);
    if (!screen) return std::nullopt;
    // A display without a valid work area is centred on by its full geometry.
    const QRect area = screen->workArea.isValid() ? screen->workArea : screen->geometry;
    // An area starting at x 100 and 1000 wide puts a 600 wide window at x 300.
    return QPoint(area.x() + (area.width() - size.width()) / 2,
                  area.y() + (area.height() - size.height()) / 2);
}

}  // namespace tovra::app
