// config.ini's half of a restore, kept in user.db until it is in place.
//
// A restore changes two files, and no file system renames two at once. So the new config.ini
// text is stored in user.db's PendingConfig in the same transaction as the restored rows: that
// commit is the moment the restore happens. Putting the text in place as config.ini (and then
// forgetting it) follows; when a kill or a failure comes in between, the next start of the
// program does it. Either both files are the old ones or, once that ran, both are new.
#pragma once

#include <string>

#include "store/status.h"

struct sqlite3;

namespace vexa {

// Records `content` as the config.ini to put in place, inside the caller's transaction on
// `userData` (replacing one recorded before).
Status StagePendingConfig(sqlite3* userData, const std::string& content);

// Writes a recorded config.ini to `configPath` and forgets it, holding user.db's write lock
// meanwhile so that two programs never do it at once. `written`, when not empty, is a
// temporary file beside the resolved `configPath` that already holds the recorded text: it is
// moved into place instead of writing the text again. Ok when nothing was recorded; IoError
// with the reason (the record kept for the next start) when config.ini could not be written.
Status FinishPendingConfig(sqlite3* userData, const std::string& configPath,
                           const std::string& written = {});

}  // namespace vexa
