#include "platform/listener_owner.hpp"

#include <QFile>
#include <QList>

#include <unistd.h>

#include <algorithm>

namespace tovra::app {

namespace {

constexpr auto kListenState = "0A";

// Local addresses, as the kernel prints them, through which 127.0.0.1 reaches a socket.
bool reachesLoopback(const QByteArray& address) {
    return address == "0100007F" || address == "00000000" || address == "00000000000000000000000000000000" ||
           address == "0000000000000000FFFF00000100007F";
}

QByteArray readTable(const char* path) {
    QFile file(QString::fromLatin1(path));
    // The kernel reports these files as empty-sized; read until the end.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

class ProcListenerCheck final : public ListenerCheck {
public:
    bool trusted(std::uint16_t port) const override {
        auto owners = loopbackListenerOwners(readTable("/proc/net/tcp"), port);
        const auto v6 = loopbackListenerOwners(readTable("/proc/net/tcp6"), port);
        owners.insert(owners.end(), v6.begin(), v6.end());
        const auto self = static_cast<std::uint32_t>(::geteuid());
        return !owners.empty() && std::all_of(owners.begin(), owners.end(),
                                              [self](std::uint32_t uid) { return uid == 0 || uid == self; });
    }
};

}  // namespace

std::vector<std::uint32_t> loopbackListenerOwners(const QByteArray& table, std::uint16_t port) {
    std::vector<std::uint32_t> owners;
    const QList<QByteArray> lines = table.split('\n');
    // Columns: sl, local address:port, remote address:port, state, queues, timer, retransmits, uid.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Most lines are connections (many in TIME_WAIT); only listeners are worth splitting.
        if (!lines[i].contains(" 0A ")) continue;
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() < 8 || fields[3] != kListenState) continue;
        const qsizetype colon = fields[1].indexOf(':');
        if (colon < 0) continue;
        bool portOk = false;
        const uint localPort = fields[1].mid(colon + 1).toUInt(&portOk, 16);
        if (!portOk || localPort != port || !reachesLoopback(fields[1].left(colon))) continue;
        bool uidOk = false;
        const uint uid = fields[7].toUInt(&uidOk, 10);
        if (uidOk) owners.push_back(uid);
    }
    return owners;
}

std::shared_ptr<const ListenerCheck> systemListenerCheck() {
    static const auto check = std::make_shared<const ProcListenerCheck>();
    return check;
}

}  // namespace tovra::app
