// ardelio-cli fetch: one download through the network module, for trying a catalogue server.

#include <charconv>
#include <iostream>
#include <optional>

#include "cli/CliCommands.h"
#include "net/NetModule.h"

namespace ardelio::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: ardelio-cli fetch http://HOST[:PORT]/PATH LOCAL [--proxy HOST:PORT]\n";

struct ProxyArg {
    std::string host;
    int port = 0;
};

std::optional<ProxyArg> ParseProxy(std::string_view text) {
    // The last colon is the split, so "gate:3128" gives host "gate" and port 3128.
    const auto colon = text.rfind(':');
    // A leading colon would leave the host empty.
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    ProxyArg proxy{std::string(text.substr(0, colon)), 0};
    const auto digits = text.substr(colon + 1);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), proxy.port);
    // All the digits must be taken, and the port must be from 1 to 65535, so "gate:80x" and
    // "gate:0" are both refused.
    if (ec != std::errc() || end != digits.data() + digits.size() || proxy.port < 1 || proxy.port > 65535)
        return std::nullopt;
    return proxy;
}

}  // namespace

int RunFetch(const Args& args) {
    std::vector<std::string> positional;
    std::optional<ProxyArg> proxy;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--proxy" && i + 1 < args.size()) {
            proxy = ParseProxy(args[++i]);
            if (!proxy) {
                std::cerr << "ardelio-cli fetch: --proxy wants HOST:PORT\n" << kUsage;
                return 2;
            }
        } else {
            positional.push_back(args[i]);
        }
    }
    constexpr std::string_view kScheme = "http://";
    if (positional.size() != 2 || positional[0].rfind(kScheme, 0) != 0 || positional[1].empty()) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string_view address = std::string_view(positional[0]).substr(kScheme.size());
    const auto slash = address.find('/');
    const std::string server(address.substr(0, slash));
    const std::string path = slash == std::string_view::npos ? "/" : std::string(address.substr(slash));

    TNetModule module;
    if (proxy) module.SetProxy(proxy->host, proxy->port);
    const bool ok = module.DownloadFrom(server, path, positional[1]);
    std::cout << (ok ? "ok" : "failed") << '\n';
    return ok ? 0 : 1;
}

}  // namespace ardelio::cli
