#pragma once

#include <QMetaType>

#include <cstdint>

namespace tovra::app {

// The state an engine event reports.
enum class EngineState { Disconnected, Connecting, Connected, Disconnecting, Error };

struct EngineEvent {
    EngineState state = EngineState::Disconnected;
    std::int64_t sentBytes = 0;
    std::int64_t receivedBytes = 0;
};

}  // namespace tovra::app

Q_DECLARE_METATYPE(tovra::app::EngineEvent)
