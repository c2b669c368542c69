// Reading a whole file that the player names (a charm file, a backup): only a regular file, and
// only up to a size that such a file never reaches, so that a pipe, a device or a huge file
// neither hangs the program nor fills its memory.
#pragma once

#include <cstddef>
#include <string>

#include "store/status.h"

namespace vexa {

// The content of the regular file `path` when it holds at most `limit` bytes; otherwise an
// IoError (NotFound for a missing file) whose message is UTF-8 or the system's own text, as
// strerror gives it.
Result<std::string> ReadWholeFile(const std::string& path, size_t limit);

}  // namespace vexa
