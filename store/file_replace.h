// Replacing a file whole: readers see the old content or the new one, never a part, also after
// a crash or a power cut in between.
//
// The new content goes to a temporary file beside the target, is flushed to the disk, takes
// the target's mode (and owner, where allowed) and is renamed over it; then the directory
// entry is flushed too. A symbolic link is followed and its target replaced, so the link stays.
#pragma once

#include <string>

#include "store/status.h"

namespace vexa {

// The file `path` names after following symbolic links; `path` itself when it is none.
std::string ResolveLinks(const std::string& path);

// Replaces the file at `path` (created when missing) with `content`. IoError, with the reason
// and the old file untouched, when anything fails.
Status ReplaceFile(const std::string& path, const std::string& content);

// A new, empty temporary file beside `target` (already resolved), for content another library
// writes: its path. CommitReplacement then moves it over the target (and removes it when that
// fails).
Result<std::string> CreateTemporaryFor(const std::string& target);
Status CommitReplacement(const std::string& temporary, const std::string& target);

// Removes the temporaries of `path` that a replacement cut off by a crash left behind.
void RemoveLeftoverTemporaries(const std::string& path);

}  // namespace vexa
