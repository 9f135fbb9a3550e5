#pragma once
// Whether the machine is online: a network interface other than loopback is up with an
// address, unless the settings force the answer.

namespace ardelio {

enum class OnlineMode { Auto, ForceOnline, ForceOffline };

// The "online" value of the network settings: "online", "offline", anything else is Auto.
OnlineMode OnlineModeSetting();
// True when an interface that is up and not loopback has an IPv4 or IPv6 address.
bool HasNonLoopbackAddressUp();
// The setting when it forces one, else HasNonLoopbackAddressUp().
bool IsMachineOnline();

}  // namespace ardelio
