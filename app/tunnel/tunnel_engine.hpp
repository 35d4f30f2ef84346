#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <cstdint>

#include "catalogue/server_entry.hpp"
#include "tunnel/engine_event.hpp"

namespace tovra::app {

// What the connection controller drives: the tunnel service seen as a few steps and a stream of
// events. `engineEvent` reaches listeners in the order emitted (direct connections), and nothing
// is emitted once `closeEvents` has been called.
class TunnelEngine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // True once the service answered "PONG".
    virtual QCoro::Task<bool> waitForService() = 0;
    // Brings the tunnel up with the server's outbound. Completes when the service answered "OK" or
    // when a newer connect or disconnect made the result moot; throws otherwise.
    virtual QCoro::Task<void> connect(ServerEntryPtr server) = 0;
    // Takes the tunnel down; completes once the service answered and the matching event went out.
    virtual QCoro::Task<void> disconnect() = 0;

    void closeEvents() { m_closed = true; }

signals:
    void engineEvent(tovra::app::EngineEvent event);

protected:
    void emitEvent(EngineEvent event) {
        if (!m_closed) emit engineEvent(event);
    }

private:
    bool m_closed = false;
};

}  // namespace tovra::app
