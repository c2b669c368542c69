/*
 * Reads a regular file into a string in blocks of up to 64 KiB and refuses one above the limit.
 * Type and size are checked on the open descriptor, so they belong to the very file that is read;
 * the size is counted again while reading. Once the file is open, every outcome passes through the
 * one close.
 */
#include "store/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vexa {

Result<std::string> ReadWholeFile(const std::string& path, size_t limit) {
  std::string content, error;
  // Opened without blocking: a pipe would otherwise wait for a writer before fstat can tell.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return errno == ENOENT ? Status::NotFound(std::strerror(errno))
                           : Status::IoError(std::strerror(errno));
  }
  struct stat info {};
  bool ok = fstat(fd, &info) == 0;
  if (!ok) {
    error = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    error = "not a regular file";
    ok = false;
  } else if (static_cast<unsigned long long>(info.st_size) > limit) {
    error = "larger than " + std::to_string(limit) + " bytes";
    ok = false;
  }
  char buffer[65536];
  while (ok) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Taken before close, which may change errno.
      error = std::strerror(errno);
      ok = false;
    } else if (got == 0) {
      break;
    } else if (content.size() + static_cast<size_t>(got) > limit) {
      error = "larger than " + std::to_string(limit) + " bytes";  // grew while read
      ok = false;
    } else {
      content.append(buffer, static_cast<size_t>(got));
    }
  }
  close(fd);
  if (!ok) return Status::IoError(std::move(error));
  return content;
}

}  // namespace vexa
