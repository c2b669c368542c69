#include "share/hardware_address.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace vexa {
namespace {

constexpr const char* kUnknown = "00-00-00-00-00-00";

// "aa:bb:cc:dd:ee:ff" as "AA-BB-CC-DD-EE-FF"; empty when it is not six hexadecimal pairs.
std::string Normalised(const std::string& address) {
  if (address.size() != 17) return {};
  std::string out = address;
  for (size_t i = 0; i < out.size(); ++i) {
    const bool separator = i % 3 == 2;
    if (separator) {
      if (out[i] != ':' && out[i] != '-') return {};
      out[i] = '-';
    } else {
      if (!std::isxdigit(static_cast<unsigned char>(out[i]))) return {};
      out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[i])));
    }
  }
  return out;
}

}  // namespace

std::string HardwareAddressOf(const std::string& ipv4, const std::string& arpTable) {
  std::ifstream table(arpTable);
  std::string line;
  std::getline(table, line);  // the header
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string ip, type, flags, address;
    if (!(fields >> ip >> type >> flags >> address) || ip != ipv4) continue;
    // Flags 0x0: an incomplete entry whose address is not known yet.
    if (flags == "0x0") continue;
    const std::string normalised = Normalised(address);
    if (!normalised.empty() && normalised != kUnknown) return normalised;
  }
  return kUnknown;
}

}  // namespace vexa
