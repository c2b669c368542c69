// Charms to and from a charm file (store/charm_file.h), for the charm page and the command-line
// tool: the file read or written whole, the charms stored together or not at all, and one
// sentence for the player on what happened. Texts are GBK; paths are the file system's bytes.
#pragma once

#include <string>

namespace vexa {

class CMatchDatabase;

// A charm file is a few lines a charm; anything larger is not one.
constexpr size_t kMaxCharmFileBytes = 1 << 20;

struct CharmTransfer {
  bool Done = false;         // false: nothing was written or stored
  bool StoreFailed = false;  // the store reported a failure (else the file was at fault)
  std::string Message;       // what happened, or why not
  int Charms = 0;            // charms written, or stored (or, for a dry run, that would be)
  int AlreadyOwned = 0;      // import: lines left out as charms owned already
};

// Writes every charm to `path`, replacing the file whole.
CharmTransfer ExportCharms(CMatchDatabase& db, const std::string& path);

// Checks the charm file at `path` and, unless `dryRun`, stores its new charms.
CharmTransfer ImportCharms(CMatchDatabase& db, const std::string& path, bool dryRun);

}  // namespace vexa
