// Parses a 5 MiB base64 subscription of share links and a 5 MiB xray JSON array the way the
// loader does after a download, and prints milliseconds next to a plain base64 decode plus
// line split of the same base64 body, measured in the same run. Peak memory while parsing is
// measured in a child process per body, from the kernel's high-water mark.
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <nlohmann/json.hpp>

#include "bench_links.hpp"
#include "subscription/subscription_exception.hpp"
#include "subscription/subscription_response.hpp"

namespace {

using tovra::app::kMaxSubscriptionBytes;
using tovra::app::subscriptionFromResponse;
using tovra::bench::link;

constexpr int kRounds = 11;

// Share links, base64 wrapped at 76 columns, up to 5 MiB.
std::string linksBody(std::size_t& count) {
    std::string plain;
    count = 0;
    const auto limit = static_cast<std::size_t>(kMaxSubscriptionBytes) * 3 / 4 - 64 * 1024;
    while (plain.size() < limit) plain += link(count++) + "\r\n";
    const std::string block = QByteArray::fromStdString(plain).toBase64().toStdString();
    std::string wrapped;
    for (std::size_t i = 0; i < block.size(); i += 76) wrapped += block.substr(i, 76) + "\n";
    return wrapped;
}

std::string profile(std::size_t i) {
    const std::string n = std::to_string(i);
    return R"({"remarks":"🇩🇪 Frankfurt )" + n +
           R"(","log":{"loglevel":"warning"},"inbounds":[{"port":10808,"protocol":"socks","settings":{"udp":true}}],)"
           R"("outbounds":[{"tag":"proxy","protocol":"vless","settings":{"vnext":[{"address":"s)" +
           n +
           R"(.example.com","port":443,"users":[{"id":"3f1c2a9e-7b4d-4c1e-9a0f-000000000000","encryption":"none",)"
           R"("flow":"xtls-rprx-vision"}]}]},"streamSettings":{"network":"tcp","security":"reality","realitySettings":)"
           R"({"serverName":"www.example.org","fingerprint":"chrome","publicKey":"SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc",)"
           R"("shortId":"6ba85179"}}},{"tag":"direct","protocol":"freedom"},{"tag":"block","protocol":"blackhole"}],)"
           R"("routing":{"domainStrategy":"IPIfNonMatch","rules":[{"type":"field","ip":["geoip:private"],"outboundTag":"direct"}]}})";
}

std::string jsonBody(std::size_t& count) {
    std::string body = "[\n";
    count = 0;
    const auto limit = static_cast<std::size_t>(kMaxSubscriptionBytes) - 4 * 1024;
    while (true) {
        std::string next = profile(count);
        if (body.size() + next.size() + 4 > limit) break;
        if (count > 0) body += ",\n";
        body += next;
        ++count;
    }
    return body + "\n]";
}

// What any reader of a base64 subscription must at least do.
std::size_t baseline(const QByteArray& body) {
    const QByteArray decoded = QByteArray::fromBase64(body);
    std::vector<QByteArrayView> lines;
    QByteArrayView rest(decoded);
    while (!rest.isEmpty()) {
        const qsizetype newline = rest.indexOf('\n');
        lines.push_back(rest.first(newline < 0 ? rest.size() : newline));
        rest = newline < 0 ? QByteArrayView() : rest.sliced(newline + 1);
    }
    return lines.size();
}

std::size_t parse(const QByteArray& body, const char* contentType) {
    return subscriptionFromResponse(body, QByteArray(contentType),
                                    {{"subscription-userinfo", "download=1; total=2"}})
        .entries.size();
}

double elapsedMs(const std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Baseline and parse take turns, so that both see the same moments of a noisy machine.
struct Timing {
    double baselineMs;
    double parseMs;
    std::size_t entries;
};

Timing timePaired(const QByteArray& baselineBody, const QByteArray& body, const char* contentType) {
    std::vector<double> baselineMs;
    std::vector<double> parseMs;
    std::size_t entries = 0;
    for (int i = 0; i < kRounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        if (baseline(baselineBody) == 0) std::abort();
        baselineMs.push_back(elapsedMs(start));
        start = std::chrono::steady_clock::now();
        entries = parse(body, contentType);
        parseMs.push_back(elapsedMs(start));
    }
    return {median(baselineMs), median(parseMs), entries};
}

long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string_view(field).size()));
    }
    return -1;
}

// Resident memory added at the peak of one parse, in a fresh child process whose high-water
// mark is reset just before it starts; -1 when the kernel does not allow that.
double peakParseMiB(const QByteArray& body, const char* contentType) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        long added = -1;
        // Memory the parent freed stays resident in the heap the child inherits; hand it back
        // first, so that what the parse takes shows as new pages.
        ::malloc_trim(0);
        if (std::ofstream("/proc/self/clear_refs") << "5") {
            const long before = statusKb("VmRSS:");
            const std::size_t entries = parse(body, contentType);
            added = entries > 0 ? statusKb("VmHWM:") - before : -1;
        }
        if (::write(pipeFds[1], &added, sizeof added) != static_cast<ssize_t>(sizeof added)) ::_exit(1);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    long added = -1;
    if (::read(pipeFds[0], &added, sizeof added) != static_cast<ssize_t>(sizeof added)) added = -1;
    ::close(pipeFds[0]);
    ::waitpid(child, nullptr, 0);
    return added < 0 ? -1 : static_cast<double>(added) / 1024.0;
}

void report(const char* name, const QByteArray& baselineBody, const QByteArray& body, const char* contentType,
            std::size_t expected) {
    const Timing t = timePaired(baselineBody, body, contentType);
    const double bodyMiB = static_cast<double>(body.size()) / (1024.0 * 1024.0);
    const double peak = peakParseMiB(body, contentType);
    std::printf("%s: %.2f MiB, %zu entries (expected %zu)\n", name, bodyMiB, t.entries, expected);
    std::printf("%s: baseline (base64 decode + line split of the links body) %.1f ms\n", name, t.baselineMs);
    std::printf("%s: parse %.1f ms = %.2fx baseline (goal: within 8x and under 100 ms)\n", name, t.parseMs,
                t.parseMs / t.baselineMs);
    std::printf("%s: peak memory while parsing %.1f MiB = %.2fx body (goal: under 6x)\n", name, peak,
                peak / bodyMiB);
}

}  // namespace

int main() {
    std::size_t linkCount = 0;
    std::size_t profileCount = 0;
    const QByteArray links = QByteArray::fromStdString(linksBody(linkCount));
    const QByteArray json = QByteArray::fromStdString(jsonBody(profileCount));

    report("links", links, links, "text/plain", linkCount);
    report("json", links, json, "application/json", profileCount);

    // For reading the JSON figure: the JSON library's bare syntax check of the same body.
    std::vector<double> acceptMs;
    for (int i = 0; i < kRounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!nlohmann::json::accept(
                std::string_view(json.constData(), static_cast<std::size_t>(json.size())))) {
            std::abort();
        }
        acceptMs.push_back(elapsedMs(start));
    }
    std::printf("json: for reference, nlohmann::json::accept of the body alone %.1f ms\n", median(acceptMs));
    return 0;
}
