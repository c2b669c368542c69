/*
 * Replaces a file by writing a temporary beside it, copying the old mode and owner onto that,
 * flushing it and renaming it over the target. ReplaceFile does all of this for content in memory.
 * When another library writes the content, CreateTemporaryFor supplies the path and
 * CommitReplacement does the rest once the writing is done. Both ways share the helpers for
 * naming, attributes and the folder flush, and a failure up to the rename unlinks the temporary.
 */
#include "store/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace vexa {
namespace {

namespace fs = std::filesystem;

// Temporaries are named "<target>.partial-<pid>-<n>" (SQLite adds "-journal" to its own).
constexpr const char* kTemporaryMark = ".partial";

// Reads errno, so it must run right after the failed call, before a cleanup such as unlink can
// change it.
std::string ErrnoText(const std::string& what, const std::string& path) {
  return path + ": " + what + ": " + std::strerror(errno);
}

// Closes the descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool Close() {
    const int fd = fd_;
    // Cleared before closing, so the destructor does not close the same number again, even when
    // close fails.
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

// O_EXCL makes open fail on a name already taken, and only then is the next number tried; other
// errors return at once with errno intact for the caller's message. A name looks like
// config.ini.partial-4321-0.
int OpenNewTemporary(const std::string& target, std::string& temporary) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = target + kTemporaryMark + "-" + std::to_string(getpid()) + "-" +
                std::to_string(counter.fetch_add(1));
    // 0666 less the umask, as any new file of the program gets.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool SyncDirectoryOf(const std::string& path, std::string& error) {
  std::string dir = fs::path(path).parent_path().string();
  if (dir.empty()) dir = ".";
  Descriptor fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0 || fsync(fd.get()) != 0) {
    error = ErrnoText("cannot flush the folder", dir);
    return false;
  }
  return true;
}

// Gives `fd` the mode and owner of `target` when it exists.
bool TakeOverAttributes(int fd, const std::string& target, const std::string& temporary,
                        std::string& error) {
  struct stat info {};
  if (stat(target.c_str(), &info) != 0) return true;  // a new file keeps its own
  // The mask keeps the permission bits and drops the file type: 0100644 becomes 0644.
  if (fchmod(fd, info.st_mode & 07777) != 0) {
    error = ErrnoText("cannot set the mode", temporary);
    return false;
  }
  // Only root may give a file away; for anyone else the owner is already the same or stays.
  if (fchown(fd, info.st_uid, info.st_gid) != 0 && errno != EPERM) {
    error = ErrnoText("cannot set the owner", temporary);
    return false;
  }
  return true;
}

}  // namespace

std::string ResolveLinks(const std::string& path) {
  fs::path current(path);
  std::error_code ec;
  // The hop limit ends a circle of links.
  for (int hops = 0; hops < 40 && fs::is_symlink(current, ec); ++hops) {
    const fs::path next = fs::read_symlink(current, ec);
    if (ec) break;
    // A relative link counts from the folder that holds it: /a/x pointing to ../b/y gives
    // /a/../b/y.
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  return current.string();
}

namespace {

bool ReplaceFileWith(const std::string& path, const std::string& content, std::string& error) {
  const std::string target = ResolveLinks(path);
  std::string temporary;
  Descriptor fd(OpenNewTemporary(target, temporary));
  if (fd.get() < 0) {
    error = ErrnoText("cannot create a temporary file", target + kTemporaryMark);
    return false;
  }
  auto fail = [&](const std::string& message) {
    error = message;
    unlink(temporary.c_str());
    return false;
  };
  // write may take only part of the data, so the rest is offered again; empty content skips the
  // loop.
  for (size_t written = 0; written < content.size();) {
    const ssize_t n = write(fd.get(), content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(ErrnoText("cannot write", temporary));
    written += static_cast<size_t>(n);
  }
  if (!TakeOverAttributes(fd.get(), target, temporary, error)) return fail(error);
  // Flushed before the rename, or a power cut could leave the target's name on data that never
  // reached the disk.
  if (fsync(fd.get()) != 0) return fail(ErrnoText("cannot flush", temporary));
  if (!fd.Close()) return fail(ErrnoText("cannot close", temporary));
  if (rename(temporary.c_str(), target.c_str()) != 0) {
    return fail(ErrnoText("cannot replace", target));
  }
  return SyncDirectoryOf(target, error);
}

}  // namespace

Status ReplaceFile(const std::string& path, const std::string& content) {
  std::string error;
  if (!ReplaceFileWith(path, content, error)) return Status::IoError(std::move(error));
  return Status::Ok();
}

Result<std::string> CreateTemporaryFor(const std::string& target) {
  std::string temporary;
  // Only the path is needed: the descriptor closes on return and the empty file stays, holding the
  // name.
  Descriptor fd(OpenNewTemporary(target, temporary));
  if (fd.get() < 0) {
    return Status::IoError(ErrnoText("cannot create a temporary file", target + kTemporaryMark));
  }
  return temporary;
}

namespace {

bool CommitReplacementWith(const std::string& temporary, const std::string& target,
                           std::string& error) {
  auto fail = [&](const std::string& message) {
    error = message;
    unlink(temporary.c_str());
    return false;
  };
  Descriptor fd(open(temporary.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return fail(ErrnoText("cannot open", temporary));
  if (!TakeOverAttributes(fd.get(), target, temporary, error)) return fail(error);
  if (fsync(fd.get()) != 0) return fail(ErrnoText("cannot flush", temporary));
  // Nothing was written through this descriptor, so the result of closing it does not matter.
  fd.Close();
  if (rename(temporary.c_str(), target.c_str()) != 0) {
    return fail(ErrnoText("cannot replace", target));
  }
  return SyncDirectoryOf(target, error);
}

}  // namespace

Status CommitReplacement(const std::string& temporary, const std::string& target) {
  std::string error;
  if (!CommitReplacementWith(temporary, target, error)) return Status::IoError(std::move(error));
  return Status::Ok();
}

// Matches by prefix whatever the process number, so it belongs before any replacement of the same
// path begins.
void RemoveLeftoverTemporaries(const std::string& path) {
  const fs::path target(ResolveLinks(path));
  const std::string prefix = target.filename().string() + kTemporaryMark;
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(prefix) && it->is_regular_file(ec)) {
      // A separate code, because an error in ec would end the scan.
      std::error_code ignored;  // one that cannot be removed is tried again at the next start
      fs::remove(it->path(), ignored);
    }
  }
}

}  // namespace vexa
