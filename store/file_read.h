// Reading a whole file that the player names (a charm file, a backup): only a regular file, and
// only up to a size that such a file never reaches, so that a pipe, a device or a huge file
// neither hangs the program nor fills its memory.
#pragma once

#include <cstddef>
#include <string>

namespace vexa {

// The content of the regular file `path` when it holds at most `limit` bytes. False, with
// `error` (UTF-8 or the system's own text, as strerror gives it) set, otherwise.
bool ReadWholeFile(const std::string& path, size_t limit, std::string& content, std::string& error);

}  // namespace vexa
