#pragma once

// The share links the subscription benchmarks are made of: four protocols in turn, each line about
// as long as a real one, numbered so that every name is different.

#include <algorithm>
#include <cstddef>
#include <string>

namespace tovra::bench {

inline std::string link(std::size_t i) {
    const std::string n = std::to_string(i);
    const std::string uuid =
        "3f1c2a9e-7b4d-4c1e-9a0f-" + std::string(12 - std::min<std::size_t>(12, n.size()), '0') + n;
    switch (i % 4) {
        case 0:
            return "vless://" + uuid + "@s" + n +
                   ".example.com:443?security=reality&sni=www.example.org&fp=chrome"
                   "&pbk=SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc&sid=6ba85179&type=tcp&flow=xtls-rprx-"
                   "vision"
                   "#%F0%9F%87%A9%F0%9F%87%AA%20Germany%20" +
                   n;
        case 1:
            return "trojan://pass" + n + "@s" + n + ".example.com:443?type=grpc&serviceName=gun&sni=s" + n +
                   ".example.com&alpn=h2%2Chttp%2F1.1#%F0%9F%87%B3%F0%9F%87%B1%20Amsterdam%20" + n;
        case 2:
            return "ss://MjAyMi1ibGFrZTMtYWVzLTI1Ni1nY206c2VjcmV0cGFzc3dvcmQxMjM0NTY3OA@s" + n +
                   ".example.com:8388?type=tcp#Helsinki%20%E2%80%94%20" + n +
                   "%20padding%20padding%20padding";
        default:
            return "vless://" + uuid + "@s" + n +
                   ".example.com:8443?security=tls&type=ws&host=cdn.example.com"
                   "&path=%2Fws%3Fed%3D2048#Paris%20" +
                   n + "%20%2B%20extra%20text%20for%20length";
    }
}

}  // namespace tovra::bench
