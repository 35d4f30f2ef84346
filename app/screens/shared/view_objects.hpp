#pragma once

#include "shell/view_context.hpp"

#include <QQmlEngine>

namespace tovra::app {

// The view context of the engine that made `object` (an object the views made), or null before
// the engine has taken it, and for objects made elsewhere.
inline ViewContext* viewContextOf(const QObject* object) {
    return ViewContext::of(qmlEngine(object));
}

}  // namespace tovra::app
