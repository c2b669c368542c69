// Where builds are shared to and who shares them: settings in config.ini, section Config.
#pragma once

#include <string>

namespace vexa {

struct ShareSettings {
  std::string Host = "127.0.0.1";            // ShareServiceHost
  int Port = 80;                             // ShareServicePort
  std::string ProbeAddress = "192.168.1.1";  // ShareProbeAddress: whose ARP entry is the `mac`

  // Reads the settings of `configPath`; a missing key keeps its default, and so do a port
  // outside 1..65535 and a host that is no host name or address.
  static ShareSettings Load(const std::string& configPath);

  // "http://host:port/" and the two addresses on the service.
  std::string ServiceRoot() const;
  std::string ShareAddress() const;     // the POST of a build
  std::string OverviewAddress() const;  // the players' overview page
};

// The last author name used for sharing (GBK), or "\t" when none was stored.
std::string ReadAuthorName(const std::string& configPath);
// Stores the author name for the next share dialog; false when config.ini cannot be written.
bool WriteAuthorName(const std::string& configPath, const std::string& author);

}  // namespace vexa
