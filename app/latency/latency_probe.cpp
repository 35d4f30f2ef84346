#include "latency_probe.hpp"

#include <algorithm>

namespace tovra::app {

LatencyProbe::LatencyProbe(ProbeLimits limits, QObject* parent) : QObject(parent), m_limits(limits) {
    m_limits.parallel = std::max(1, m_limits.parallel);
}

LatencyProbe::~LatencyProbe() {
    stopSlots();
}

int LatencyProbe::inFlight() const {
    return static_cast<int>(std::count_if(m_slots.begin(), m_slots.end(),
                                          [](const auto& slot) { return slot->socket != nullptr; }));
}

void LatencyProbe::start(std::vector<std::optional<ServerEndpoint>> targets) {
    stopSlots();
    m_targets = std::move(targets);
    m_next = 0;
    m_reported = 0;
    if (m_targets.empty()) {
        emit finished();
        return;
    }
    for (int i = 0; i < m_limits.parallel; ++i) {
        auto slot = std::make_unique<Slot>();
        slot->deadline = new QTimer(this);
        slot->deadline->setSingleShot(true);
        slot->deadline->setInterval(m_limits.timeout);
        Slot* raw = slot.get();
        connect(slot->deadline, &QTimer::timeout, this, [this, raw] { settle(*raw, kNoAnswer); });
        m_slots.push_back(std::move(slot));
    }
    fill();
}

void LatencyProbe::cancel() {
    stopSlots();
    m_targets.clear();
    m_next = 0;
    m_reported = 0;
}

// Listeners may cancel or restart from inside a result, that is from inside a timer's or a
// socket's signal: the objects go later, never under their own emission.
void LatencyProbe::stopSlots() {
    for (auto& slot : m_slots) {
        if (QTimer* deadline = slot->deadline) {
            deadline->disconnect(this);
            deadline->stop();
            deadline->deleteLater();
        }
        if (QTcpSocket* socket = slot->socket) {
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        }
    }
    m_slots.clear();
}

// Starts targets on the idle slots, reporting the ones without an endpoint on the way. A loop
// rather than recursion, since a whole list of unusable entries settles without any event.
void LatencyProbe::fill() {
    if (m_filling) return;
    m_filling = true;
    // By index: a listener that restarts the run replaces the slots under this loop.
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        while (i < m_slots.size() && !m_slots[i]->socket && m_next < m_targets.size()) {
            const std::size_t index = m_next++;
            if (m_targets[index]) {
                launch(*m_slots[i], index);
            } else {
                report(index, kNoAnswer);
            }
        }
    }
    m_filling = false;
}

void LatencyProbe::launch(Slot& slot, std::size_t index) {
    const ServerEndpoint& target = *m_targets[index];
    slot.index = index;
    auto* socket = new QTcpSocket(this);
    slot.socket = socket;
    Slot* raw = &slot;
    connect(socket, &QTcpSocket::hostFound, this, [raw] { raw->clock.start(); });
    connect(socket, &QTcpSocket::connected, this,
            [this, raw] { settle(*raw, static_cast<int>(std::max<qint64>(0, raw->clock.elapsed()))); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, raw] { settle(*raw, kNoAnswer); });
    slot.clock.start();
    slot.deadline->start();
    socket->connectToHost(QString::fromStdString(target.host), target.port);
}

void LatencyProbe::settle(Slot& slot, int milliseconds) {
    QTcpSocket* socket = slot.socket;
    if (!socket) return;
    slot.deadline->stop();
    slot.socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    report(slot.index, milliseconds);
    fill();
}

void LatencyProbe::report(std::size_t index, int milliseconds) {
    ++m_reported;
    const bool last = m_reported == m_targets.size();
    emit measured(index, milliseconds);
    if (last && m_reported == m_targets.size()) emit finished();  // unless a listener restarted
}

}  // namespace tovra::app
