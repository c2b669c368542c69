// The `mac` field of the share request: the hardware address the kernel's ARP table holds for
// an IPv4 address. Nothing is sent on the network to learn it.
#pragma once

#include <string>

namespace vexa {

// "AA-BB-CC-DD-EE-FF" (upper-case, hyphens) for `ipv4`, read from the ARP table at `arpTable`
// (/proc/net/arp on Linux); "00-00-00-00-00-00" when the table cannot be read or holds no
// complete entry for the address.
std::string HardwareAddressOf(const std::string& ipv4,
                              const std::string& arpTable = "/proc/net/arp");

}  // namespace vexa
