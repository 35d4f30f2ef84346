#pragma once

#include "platform/screen_info.hpp"

#include <QPoint>
#include <QSize>

#include <optional>
#include <vector>

namespace tovra::app {

// The display a new window belongs on: the one that holds the pointer, else the primary one,
// else the first; none when there is no display at all.
std::optional<ScreenInfo::Screen> screenForWindow(const std::vector<ScreenInfo::Screen>& screens,
                                                  QPoint pointer);

// Where a window of the given size stands when centred in that display's work area.
std::optional<QPoint> centredOrigin(const std::vector<ScreenInfo::Screen>& screens, QPoint pointer,
                                    QSize size);

}  // namespace tovra::app
