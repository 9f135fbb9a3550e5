/*
 * Answers whether the machine counts as online. The "online" setting can force the answer. Only
 * when that setting is left at auto does IsMachineOnline scan the live interface list for an
 * interface that is up, is not loopback, and has an IPv4 or IPv6 address.
 */
#include "platform/OnlineStatus.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include "platform/Settings.h"

namespace ardelio {

OnlineMode OnlineModeSetting() {
    // A missing value reads as "auto"; any text other than the two exact words, including another
    // letter case, also falls to Auto.
    const auto value = ReadSetting(kNetworkSection, "online", "auto");
    if (value == "online") return OnlineMode::ForceOnline;
    if (value == "offline") return OnlineMode::ForceOffline;
    return OnlineMode::Auto;
}

bool HasNonLoopbackAddressUp() {
    ifaddrs* list = nullptr;
    // A failing getifaddrs counts as offline.
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (const ifaddrs* it = list; it && !found; it = it->ifa_next) {
        // Entries that report no address are skipped along with those that are down or loopback.
        if (!it->ifa_addr || !(it->ifa_flags & IFF_UP) || (it->ifa_flags & IFF_LOOPBACK)) continue;
        const int family = it->ifa_addr->sa_family;
        found = family == AF_INET || family == AF_INET6;
    }
    freeifaddrs(list);
    return found;
}

bool IsMachineOnline() {
    switch (OnlineModeSetting()) {
        case OnlineMode::ForceOnline:
            return true;
        case OnlineMode::ForceOffline:
            return false;
        case OnlineMode::Auto:
            break;
    }
    return HasNonLoopbackAddressUp();
}

}  // namespace ardelio
