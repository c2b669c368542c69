/*
 * Runs a backup or a restore and turns its outcome into a message and an exit code, with failures
 * on stderr and success on stdout.
 */
#include <cstdio>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "store/encoding.h"
#include "transfer/user_backup.h"

namespace vexa::cli {

int RunBackupOrRestore(CMatchDatabase& db, const std::string& file, bool restore) {
  const BackupOutcome outcome = restore ? RestoreBackup(db, file) : WriteBackup(db, file);
  if (!outcome.Done) {
    std::fprintf(stderr, "vexa-match: %s\n", ToUtf8(outcome.Message).c_str());
    return kStoreFailed;
  }
  std::printf("%s\n", ToUtf8(outcome.Message).c_str());
  return kDone;
}

}  // namespace vexa::cli
