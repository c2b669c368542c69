/*
 * Loads the share service's host and port and the probe address from the Config section, builds
 * the service's addresses from them, and stores the last author name in the same section. Load
 * starts from the defaults and replaces the host or port only after checking it, so ServiceRoot
 * can join the two without checking again.
 */
#include "share/share_settings.h"

#include "store/atoi.h"
#include "store/ini_file.h"

namespace vexa {
namespace {

constexpr const char* kSection = "Config";

// A host name or an IPv4 address, or an IPv6 address in brackets: nothing that could change
// the address's path or query.
bool IsHostName(const std::string& host) {
  if (host.empty()) return false;
  // The size test keeps "[]" from counting as bracketed, and its first character then fails the
  // loop. "[::1]" passes, while "::1" does not: without brackets its colons would run into the
  // port.
  const bool bracketed = host.front() == '[' && host.back() == ']' && host.size() > 2;
  for (size_t i = bracketed ? 1 : 0; i < host.size() - (bracketed ? 1 : 0); ++i) {
    const char c = host[i];
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '.' || c == '-' || (bracketed && c == ':');
    if (!allowed) return false;
  }
  return true;
}

}  // namespace

ShareSettings ShareSettings::Load(const std::string& configPath) {
  ShareSettings settings;
  const IniFile config = IniFile::Read(configPath);
  const std::string host = config.Get(kSection, "ShareServiceHost", settings.Host, 255);
  if (IsHostName(host)) settings.Host = host;
  // 99999 is read but refused below, and a text without digits reads as 0, so both leave port 80.
  const int port = AtoI(config.Get(kSection, "ShareServicePort", std::to_string(settings.Port)));
  if (port >= 1 && port <= 65535) settings.Port = port;
  settings.ProbeAddress = config.Get(kSection, "ShareProbeAddress", settings.ProbeAddress, 64);
  return settings;
}

std::string ShareSettings::ServiceRoot() const {
  return "http://" + Host + ":" + std::to_string(Port) + "/";
}

std::string ShareSettings::ShareAddress() const { return ServiceRoot() + "talq/vexashare.php"; }

std::string ShareSettings::OverviewAddress() const {
  return ServiceRoot() + "talq/index.php?r=peizhuang/mini";
}

std::string ReadAuthorName(const std::string& configPath) {
  return ReadIniString(configPath, kSection, "AuthorName", "\t", 48);
}

bool WriteAuthorName(const std::string& configPath, const std::string& author) {
  return WriteIniString(configPath, kSection, "AuthorName", author);
}

}  // namespace vexa
