// Converts 100,000 mixed share links and xray profiles and prints profiles per second, next to a
// plain base64 decode of the same inputs measured in the same run (the machines are noisy).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <QByteArray>

#include "profiles/outbound_for_profile.hpp"
#include "profiles/singbox_config_exception.hpp"

namespace {

using tovra::app::outboundForProfile;
using tovra::app::outboundText;

// Builds a fixed list of inputs in ten slots and times work over it: a base64 decode as the
// yardstick, conversion to an outbound, and conversion followed by writing the outbound as text.
// bestRate does all the timing and keeps the fastest round, while convert is the body that hands
// an input to the converter. The inputs are made before the clock starts, so building them costs
// no measured time. After the three totals, main times each kind of input by itself.
constexpr std::size_t kInputs = 100000;
constexpr int kRounds = 3;

// Uses the URL alphabet, with '-' and '_' in place of '+' and '/', and keeps the trailing '='
// padding.
std::string base64(const std::string& text) {
    return QByteArray::fromStdString(text).toBase64(QByteArray::Base64UrlEncoding).toStdString();
}

// What input i holds, by i % 10.
constexpr const char* kKinds[10] = {"vless REALITY link", "vless REALITY link", "vless TLS ws link",
                                    "vmess grpc link",    "trojan grpc link",   "ss SIP002 link",
                                    "ss legacy link",     "trojan IPv6 link",   "xray vless REALITY",
                                    "xray vmess ws TLS"};

// The flag tells which argument of outboundForProfile takes the text: the second for xray JSON,
// the first for a share link.
struct Input {
    std::string text;
    bool xray;
};

// A subscription-like mix: mostly share links of every scheme, one profile in five xray JSON.
std::vector<Input> makeInputs() {
    std::vector<Input> inputs;
    inputs.reserve(kInputs);
    for (std::size_t i = 0; i < kInputs; ++i) {
        const std::string n = std::to_string(i);
        const std::string host = "s" + n + ".example.com";
        // Fills the last group up to the twelve digits a UUID has there: input 123 ends in
        // 000000000123. The min keeps the unsigned subtraction from wrapping round if a number
        // were longer than that.
        const std::string uuid =
            "3f1c2a9e-7b4d-4c1e-9a0f-" + std::string(12 - std::min<std::size_t>(12, n.size()), '0') + n;
        // The remainder follows the order of kKinds, and main relies on it when it picks out one
        // kind by taking every tenth input. Remainders 0 and 1 share a body, so two inputs in ten
        // are REALITY links.
        switch (i % 10) {
            case 0:
            case 1:
                inputs.push_back(
                    {"vless://" + uuid + "@" + host +
                         ":443?security=reality&sni=www.microsoft.com"
                         "&fp=chrome&pbk=SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc&sid=6ba85179e30d4fc2"
                         "&type=tcp&flow=xtls-rprx-vision#%F0%9F%87%A9%F0%9F%87%AA%20Server%20" +
                         n,
                     false});
                break;
            case 2:
                inputs.push_back(
                    {"vless://" + uuid + "@" + host + ":8443?security=tls&sni=" + host +
                         "&alpn=h2%2Chttp%2F1.1&type=ws&host=cdn.example.com&path=%2Fws%3Fed%3D2048#ws " + n,
                     false});
                break;
            case 3:
                // Here the whole description is one JSON object in base64, the name and host
                // included, so the converter has to decode and parse before it sees a field.
                inputs.push_back(
                    {"vmess://" +
                         base64(
                             R"({"v":"2","ps":"VM )" + n + R"(","add":")" + host +
                             R"(","port":"443","id":")" + uuid +
                             R"(","aid":"0","scy":"auto","net":"grpc","path":"gun","tls":"tls","sni":"","alpn":"h2","fp":"chrome"})"),
                     false});
                break;
            case 4:
                inputs.push_back(
                    {"trojan://pass" + n + "@" + host + ":443?type=grpc&serviceName=gun&sni=" + host + "#tr",
                     false});
                break;
            case 5:
                // Only the method and password are encoded; the host, port and plugin stay
                // readable in the link.
                inputs.push_back({"ss://" + base64("chacha20-ietf-poly1305:secret" + n) + "@" + host +
                                      ":8388/?plugin=obfs-local%3Bobfs%3Dhttp#ss " + n,
                                  false});
                break;
            // The older form encodes the host and port together with the method and password, and
            // leaves only the name outside.
            case 6:
                inputs.push_back(
                    {"ss://" + base64("aes-256-gcm:pw" + n + "@" + host + ":8388") + "#legacy", false});
                break;
            case 7:
                // The %40 is an '@' inside the password, escaped so that it is not taken for the
                // one before the host. The remainder has at most four digits and so fits one group
                // of the address: input 12347 gives 2001:db8::3347.
                inputs.push_back(
                    {"trojan://p%40ss" + n + "@[2001:db8::" + std::to_string(i % 9000) + "]:443", false});
                break;
            case 8:
                // A second outbound follows the proxy, so this profile holds more than the one to
                // convert.
                inputs.push_back(
                    {R"({"outbounds":[{"protocol":"vless","tag":"proxy","settings":{"vnext":[{"address":")" +
                         host + R"(","port":443,"users":[{"id":")" + uuid +
                         R"(","flow":"xtls-rprx-vision","encryption":"none"}]}]},"streamSettings":)"
                         R"({"network":"tcp","security":"reality","realitySettings":{"serverName":"www.apple.com",)"
                         R"("publicKey":"SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc","shortId":"6ba8"}}},)"
                         R"({"protocol":"freedom","tag":"direct"}]})",
                     true});
                break;
            default:
                // Unlike the kind above, the port is a string, and the single outbound has no tag.
                inputs.push_back(
                    {R"({"outbounds":[{"protocol":"vmess","settings":{"vnext":[{"address":")" + host +
                         R"(","port":"8443","users":[{"id":")" + uuid +
                         R"(","alterId":0,"security":"auto"}]}]},"streamSettings":{"network":"ws",)"
                         R"("security":"tls","tlsSettings":{"alpn":["h2","http/1.1"]},)"
                         R"("wsSettings":{"path":"/ray?ed=2048","headers":{"Host":"cdn.example.com"}}}}]})",
                     true});
                break;
        }
    }
    return inputs;
}

// body takes an input and returns a size. The rate is inputs over seconds, so 100,000 inputs in
// 0.5 s are 200,000 /s; the best round is the one least disturbed by other load on the machine.
template <typename Body>
double bestRate(const std::vector<Input>& inputs, Body body) {
    double best = 0;
    for (int round = 0; round < kRounds; ++round) {
        // A steady clock does not jump when the system time is set.
        const auto start = std::chrono::steady_clock::now();
        std::size_t sink = 0;
        for (const auto& input : inputs) sink += body(input);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (sink == 0) std::puts("");  // keeps the work observable
        best = std::max(best, static_cast<double>(inputs.size()) / elapsed.count());
    }
    return best;
}

// Gives a size only so that bestRate has something to add up. A SingboxConfigException is reported
// and counts as 0, so one refused input does not end the run; other exceptions pass through.
std::size_t convert(const Input& input, bool withText) {
    try {
        const auto outbound = input.xray ? outboundForProfile(std::nullopt, input.text)
                                         : outboundForProfile(input.text, std::nullopt);
        return withText ? outboundText(outbound).size() : outbound.size();
    } catch (const tovra::app::SingboxConfigException& e) {
        std::fprintf(stderr, "unexpected %s\n", e.what());
        return 0;
    }
}

}  // namespace

int main() {
    const auto inputs = makeInputs();
    // By default fromBase64 skips characters outside its alphabet, so links and JSON run through
    // it without failing. The + 1 keeps the sum above zero even if nothing decodes.
    const double baseline = bestRate(inputs, [](const Input& input) {
        return static_cast<std::size_t>(
                   QByteArray::fromBase64(QByteArray::fromStdString(input.text)).size()) +
               1;
    });
    const double objects = bestRate(inputs, [](const Input& input) { return convert(input, false); });
    const double texts = bestRate(inputs, [](const Input& input) { return convert(input, true); });
    std::printf("inputs %zu (8 in 10 share links, 2 in 10 xray profiles), best of %d rounds, one core\n",
                inputs.size(), kRounds);
    std::printf("baseline base64 decode: %.0f /s\n", baseline);
    // The share compares two rates of the same run: 200,000 /s against 400,000 /s prints as 50.0%.
    std::printf("profiles converted: %.0f /s (%.1f%% of baseline)\n", objects, 100.0 * objects / baseline);
    std::printf("profiles converted with outbound text: %.0f /s (%.1f%% of baseline)\n", texts,
                100.0 * texts / baseline);
    // Starts at 1 because slots 0 and 1 hold the same kind. Each kind gets 10,000 inputs; kind 3
    // takes 3, 13, 23 and so on up to 99,993.
    for (std::size_t kind = 1; kind < 10; ++kind) {
        std::vector<Input> same;
        for (std::size_t i = kind; i < inputs.size(); i += 10) same.push_back(inputs[i]);
        const double rate = bestRate(same, [](const Input& input) { return convert(input, false); });
        std::printf("  %s: %.0f /s\n", kKinds[kind], rate);
    }
    // The goal is printed to be read beside the rates; it is not checked, and the exit code is 0
    // whatever they are.
    std::printf("goal: 200000 /s\n");
    return 0;
}
