// Asking the kernel who owns the listeners that a connection to 127.0.0.1 reaches, and who took
// the connection itself.
#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "foreign_socket.hpp"
#include "platform/listener_owner.hpp"
#include "prerequisite.hpp"

namespace tovra::app {
// Names the owner in failure messages.
void PrintTo(ConnectionOwner owner, std::ostream* out) {
    *out << (owner == ConnectionOwner::Trusted     ? "Trusted"
             : owner == ConnectionOwner::Untrusted ? "Untrusted"
                                                   : "Pending");
}
}  // namespace tovra::app

namespace {

using tovra::app::ConnectionOwner;
using tovra::app::makeListenerCheck;
using tovra::app::reachesLoopback;
using tovra::app::SocketTableChannel;
using tovra::app::systemListenerCheck;
using tovra::test::acceptAs;
using tovra::test::kOtherUser;
using tovra::test::listenAs;
using tovra::test::otherUserMissing;
using tovra::test::portOf;

TEST(ListenerOwner, AddressesThroughWhichLoopbackReachesAListener) {
    struct Case {
        const char* address;
        bool reaches;
    };
    const Case kCases[] = {
        {"127.0.0.1", true},      {"0.0.0.0", true},  {"127.0.0.2", false},
        {"10.0.0.1", false},      {"::", true},       {"::ffff:127.0.0.1", true},
        {"::ffff:0.0.0.0", true}, {"::1", false},     {"::ffff:127.0.0.2", false},
        {"::127.0.0.1", false},   {"fe80::1", false},
    };
    for (const auto& c : kCases) {
        const std::string text = c.address;
        unsigned char bytes[16] = {};
        const bool v6 = text.find(':') != std::string::npos;
        // inet_pton returns 1 only for a text it could parse. Without the assertion a mistyped row
        // would leave the zeroed buffer, which reads as the wildcard address and would be judged
        // as such.
        ASSERT_EQ(::inet_pton(v6 ? AF_INET6 : AF_INET, c.address, bytes), 1) << c.address;
        EXPECT_EQ(reachesLoopback(QByteArrayView(reinterpret_cast<const char*>(bytes), v6 ? 16 : 4)),
                  c.reaches)
            << c.address;
    }
    // Three bytes fit neither family. The length is given because the literal contains zero bytes,
    // at which a measured length would stop.
    EXPECT_FALSE(reachesLoopback(QByteArrayView("\x7f\0\0", 3)));
}

TEST(ListenerOwner, TrustsOnlyListenersOfRootOrThisUser) {
    const auto check = systemListenerCheck();
    EXPECT_FALSE(check->trusted(1));  // nobody listens on port 1

    const int own = listenAs(::geteuid(), AF_INET, "127.0.0.1", 0);
    ASSERT_GE(own, 0);
    const std::uint16_t port = portOf(own);
    EXPECT_TRUE(check->trusted(port));
    const std::string missing = otherUserMissing();
    // A non-empty text ends the test at the next line, so the descriptor has to be closed here.
    if (!missing.empty()) ::close(own);
    TOVRA_REQUIRE(missing);
    // Another user on 127.0.0.2 or ::1 is not reached through 127.0.0.1; on :: it is.
    const int otherOnV4 = listenAs(kOtherUser, AF_INET, "127.0.0.2", port);
    const int otherOnV6Loopback = listenAs(kOtherUser, AF_INET6, "::1", port);
    ASSERT_GE(otherOnV4, 0);
    ASSERT_GE(otherOnV6Loopback, 0);
    EXPECT_TRUE(check->trusted(port));
    ::close(otherOnV6Loopback);
    const int otherOnAny = listenAs(kOtherUser, AF_INET6, "::", port);
    ASSERT_GE(otherOnAny, 0);
    EXPECT_FALSE(check->trusted(port));
    ::close(otherOnAny);
    ::close(otherOnV4);
    ::close(own);
}

// The connection's owner is whoever took it from the listener, and nobody before that.
TEST(ListenerOwner, AConnectionBelongsToTheUserWhoTookIt) {
    struct Case {
        const char* name;
        bool otherUser;  // the listener and the accepting side are another user's, else this user's
        bool taken;
        ConnectionOwner owner;
    };
    const Case kCases[] = {
        {"this user's, waiting in the queue", false, false, ConnectionOwner::Pending},
        {"taken by this user", false, true, ConnectionOwner::Trusted},
        // Older kernels report a connection nobody took as root's: it must not count as trusted.
        {"another user's, waiting in the queue", true, false, ConnectionOwner::Pending},
        {"taken by another user", true, true, ConnectionOwner::Untrusted},
    };
    const auto check = systemListenerCheck();
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        // The requirement stands inside the loop, so this user's two rows, which come first, are
        // checked even where there is no other user to act as.
        if (k.otherUser) {
            TOVRA_REQUIRE(otherUserMissing());
        }
        const uid_t owner = k.otherUser ? kOtherUser : ::geteuid();
        const int listener = listenAs(owner, AF_INET, "127.0.0.1", 0);
        ASSERT_GE(listener, 0);
        const std::uint16_t port = portOf(listener);
        const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The kernel finishes the handshake without an accept, so connect returns in this same
        // thread and the rows with taken false have an established connection in the queue.
        ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        const int taken = k.taken ? acceptAs(owner, listener) : -1;
        if (k.taken) {
            ASSERT_GE(taken, 0);
        }
        EXPECT_EQ(check->connectionOwner(portOf(client), port), k.owner);
        // Nobody connects from port 1: the kernel answers with the listener, which must not count.
        EXPECT_EQ(check->connectionOwner(1, port), ConnectionOwner::Untrusted);
        if (taken >= 0) ::close(taken);
        ::close(client);
        ::close(listener);
    }
}

// The kernel's side of a question, scripted: one listener on kPort and one connection to it from
// kLocalPort, both owned by `uid`, unless a fault spoils the answer.
enum class Fault {
    None,
    NotTaken,         // the connection waits in the listener's queue
    ListenerAnswers,  // the look-up finds no connection and names the listener
    CannotOpen,       // no channel at all
    SendFails,        // the request does not go out
    NothingBack,      // no datagram comes back
    KernelError,      // NLMSG_ERROR
    Interrupted,      // NLM_F_DUMP_INTR
    WrongSequence,    // the answer to some other request
    CutShort,         // the datagram ends inside a message
    DumpEndsEarly,    // the dump's NLMSG_DONE never comes
};

constexpr std::uint16_t kPort = 47654;
constexpr std::uint16_t kLocalPort = 50123;

// send builds the whole answer to a request at once and queues it; receive hands the queue out in
// order. A dump request is answered with the listener, any other with the connection, and the
// fault decides what is spoiled on the way.
class ScriptedKernel final : public SocketTableChannel {
public:
    ScriptedKernel(Fault fault, std::uint32_t uid) : m_fault(fault), m_uid(uid) {}

    bool send(QByteArrayView request) override {
        if (m_fault == Fault::SendFails) return false;
        nlmsghdr header{};
        inet_diag_req_v2 body{};
        // Header and body take 16 + 56 = 72 bytes; a shorter request is refused so that neither
        // copy reads past its end.
        if (request.size() < static_cast<qsizetype>(sizeof header + sizeof body)) return false;
        std::memcpy(&header, request.data(), sizeof header);
        std::memcpy(&body, request.data() + NLMSG_HDRLEN, sizeof body);
        const std::uint32_t seq = header.nlmsg_seq + (m_fault == Fault::WrongSequence ? 1 : 0);
        if (m_fault == Fault::NothingBack) return true;
        if (m_fault == Fault::KernelError) {
            nlmsgerr error{};
            error.error = -EPERM;
            error.msg = header;
            m_answers.push_back(message(NLMSG_ERROR, 0, seq, &error, sizeof error));
        } else if (header.nlmsg_flags & NLM_F_DUMP) {
            QByteArray datagram;
            // Only the IPv4 dump lists the listener. A dump for another family is a complete,
            // empty list: just the NLMSG_DONE.
            if (body.sdiag_family == AF_INET) datagram += socketMessage(true, NLM_F_MULTI, seq);
            if (m_fault != Fault::DumpEndsEarly)
                datagram += message(NLMSG_DONE, NLM_F_MULTI, seq, "\0\0\0\0", 4);
            m_answers.push_back(datagram);
        } else {
            // A single look-up has no NLMSG_DONE, which is why DumpEndsEarly spoils the listener
            // check and leaves the connection's owner Trusted.
            m_answers.push_back(socketMessage(m_fault == Fault::ListenerAnswers, 0, seq));
        }
        // The lengths inside the messages keep their old values. A socket message of 88 bytes
        // shrinks to 80 and loses its last two fields, uid and inode; a dump loses 8 of the 20
        // bytes of its NLMSG_DONE.
        if (m_fault == Fault::CutShort) m_answers.back().chop(8);
        return true;
    }
    std::optional<QByteArray> receive() override {
        if (m_answers.empty()) return std::nullopt;
        QByteArray next = m_answers.front();
        m_answers.erase(m_answers.begin());
        return next;
    }

private:
    // nlmsg_len leaves out the padding while the buffer includes it, so that messages joined into
    // one datagram start on a four-byte boundary. A payload of 72 bytes gives 88 for both; one of
    // 5 would give 21 and 24.
    static QByteArray message(std::uint16_t type, std::uint16_t flags, std::uint32_t seq, const void* payload,
                              std::size_t size) {
        nlmsghdr header{};
        header.nlmsg_len = static_cast<std::uint32_t>(NLMSG_LENGTH(size));
        header.nlmsg_type = type;
        header.nlmsg_flags = flags;
        header.nlmsg_seq = seq;
        QByteArray bytes(static_cast<qsizetype>(NLMSG_SPACE(size)), '\0');
        std::memcpy(bytes.data(), &header, sizeof header);
        std::memcpy(bytes.data() + NLMSG_HDRLEN, payload, size);
        return bytes;
    }
    // The entry is seen from the service's side: kPort is the source, and the client's port is the
    // far end. A listener has no far end, so its destination port and address stay zero.
    QByteArray socketMessage(bool listener, std::uint16_t flags, std::uint32_t seq) const {
        inet_diag_msg socket{};
        socket.idiag_family = AF_INET;
        socket.idiag_state = listener ? TCP_LISTEN : TCP_ESTABLISHED;
        socket.id.idiag_sport = htons(kPort);
        socket.id.idiag_dport = listener ? 0 : htons(kLocalPort);
        socket.id.idiag_src[0] = htonl(INADDR_LOOPBACK);
        socket.id.idiag_dst[0] = listener ? 0 : htonl(INADDR_LOOPBACK);
        socket.idiag_uid = m_uid;
        // The kernel reports inode 0 for a connection that has not been accepted; 7 merely differs
        // from 0. The listener's entry gets the 0 as well, and the table still expects it to pass.
        socket.idiag_inode = m_fault == Fault::NotTaken ? 0 : 7;
        if (m_fault == Fault::Interrupted) flags |= NLM_F_DUMP_INTR;
        return message(SOCK_DIAG_BY_FAMILY, flags, seq, &socket, sizeof socket);
    }

    Fault m_fault;
    std::uint32_t m_uid;
    std::vector<QByteArray> m_answers;
};

// Whatever goes wrong in asking, neither gate lets a secret through.
TEST(ListenerOwner, BothGatesFailClosedWhenTheKernelCannotBeAsked) {
    struct Case {
        const char* name;
        Fault fault;
        std::uint32_t uid;
        bool listenerTrusted;
        ConnectionOwner owner;
    };
    // Root's listeners pass, so in the rows with this uid a refusal comes from the fault and not
    // from the owner.
    constexpr std::uint32_t kRoot = 0;
    // A question that failed gives Untrusted and not Pending, which is kept for a sound answer
    // about a connection nobody has taken.
    const Case kCases[] = {
        {"a sound answer", Fault::None, kRoot, true, ConnectionOwner::Trusted},
        {"another user", Fault::None, kOtherUser, false, ConnectionOwner::Untrusted},
        {"not taken yet", Fault::NotTaken, kRoot, true, ConnectionOwner::Pending},
        {"the listener answers for the connection", Fault::ListenerAnswers, kRoot, true,
         ConnectionOwner::Untrusted},
        {"no channel", Fault::CannotOpen, kRoot, false, ConnectionOwner::Untrusted},
        {"request not sent", Fault::SendFails, kRoot, false, ConnectionOwner::Untrusted},
        {"nothing comes back", Fault::NothingBack, kRoot, false, ConnectionOwner::Untrusted},
        {"the kernel answers an error", Fault::KernelError, kRoot, false, ConnectionOwner::Untrusted},
        {"the dump was interrupted", Fault::Interrupted, kRoot, false, ConnectionOwner::Untrusted},
        {"an answer to another request", Fault::WrongSequence, kRoot, false, ConnectionOwner::Untrusted},
        {"a datagram cut short", Fault::CutShort, kRoot, false, ConnectionOwner::Untrusted},
        {"a dump without its end", Fault::DumpEndsEarly, kRoot, false, ConnectionOwner::Trusted},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        // The check gets its channel from this factory, and null plays a channel that cannot be
        // opened. Holding k by reference is enough because the check ends with the loop's round.
        const auto check = makeListenerCheck([&k]() -> std::unique_ptr<SocketTableChannel> {
            if (k.fault == Fault::CannotOpen) return nullptr;
            return std::make_unique<ScriptedKernel>(k.fault, k.uid);
        });
        EXPECT_EQ(check->trusted(kPort), k.listenerTrusted);
        EXPECT_EQ(check->connectionOwner(kLocalPort, kPort), k.owner);
    }
}

}  // namespace
