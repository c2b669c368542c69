/*
 * Answers requests for the web planner from a folder on disk. ServeSiteFile turns the request path
 * into a checked relative path, picks the content type by extension, resolves the real file and
 * then replies with 304 or the whole content. The helpers report a refusal as an empty string or
 * null, and each of these ends in the same 404, so the client does not learn which check failed.
 * Nothing is cached here: the disk is looked at on every request.
 */
#include "share/service/static_site.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace vexa::service {
namespace {

struct FileKind {
  const char* Extension;
  const char* Type;
};

constexpr FileKind kKinds[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".wasm", "application/wasm"},
    {".db", "application/octet-stream"},
    {".json", "application/json"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".ico", "image/x-icon"},
};

// The comparison is case-sensitive and looks at the end of the name, so "a.json" does not match
// ".js". Null means that the file is not served; "app.js.gz" asked for by name is such a case.
const char* TypeOf(const std::string& name) {
  for (const FileKind& kind : kKinds) {
    const std::string extension = kind.Extension;
    if (name.size() > extension.size() &&
        name.compare(name.size() - extension.size(), extension.size(), extension) == 0) {
      return kind.Type;
    }
  }
  return nullptr;
}

// The part below the prefix as a relative path, or empty when any segment is refused.
std::string SafeRelativePath(const std::string& below) {
  // "" gives "index.html", "a/" gives "a/index.html", while "a//b" and "a/../b" give an empty
  // result.
  if (below.empty()) return "index.html";
  std::string relative;
  size_t start = 0;
  while (true) {
    const size_t end = below.find('/', start);
    const std::string segment = below.substr(start, end == std::string::npos ? end : end - start);
    if (segment.empty() && end == std::string::npos) {
      relative += "index.html";  // a folder: its index
      break;
    }
    if (segment.empty() || segment == "." || segment == "..") return {};
    for (const char c : segment) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '\\') return {};
    }
    relative += segment;
    if (end == std::string::npos) break;
    relative += '/';
    start = end + 1;
  }
  return relative;
}

// Given a null buffer, realpath allocates the result with malloc, hence the deleter. It fails when
// the file does not exist, and the result is then empty.
std::string RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

// The real path of `relative` under `root` when it is a regular file inside it.
std::string FileInside(const std::string& realRoot, const std::string& relative,
                       struct stat& info) {
  const std::string real = RealPath(realRoot + "/" + relative);
  // The slash after the root matters: "/srv/site2/a" begins with "/srv/site", but has '2' at index
  // 9. The size test comes first so that this index is in range.
  if (real.size() <= realRoot.size() + 1 || real.compare(0, realRoot.size(), realRoot) != 0 ||
      real[realRoot.size()] != '/') {
    return {};
  }
  // Follows the path already resolved, and refuses folders and devices. `info` describes the file
  // only when the result is not empty.
  if (stat(real.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  return real;
}

void AddCommonHeaders(SiteReply& reply) {
  reply.Headers.emplace_back("Cross-Origin-Opener-Policy", "same-origin");
  reply.Headers.emplace_back("Cross-Origin-Embedder-Policy", "require-corp");
  reply.Headers.emplace_back("Cross-Origin-Resource-Policy", "same-origin");
  reply.Headers.emplace_back("X-Content-Type-Options", "nosniff");
}

}  // namespace

bool IsSitePath(const std::string& path) {
  const std::string prefix = kSitePrefix;
  // Accepts "/planner" and "/planner/a.js", but not "/planner2".
  return path == prefix.substr(0, prefix.size() - 1) || path.compare(0, prefix.size(), prefix) == 0;
}

SiteReply ServeSiteFile(const std::string& root, const std::string& path, bool acceptsGzip,
                        const std::string& ifNoneMatch) {
  SiteReply reply;
  AddCommonHeaders(reply);
  const std::string prefix = kSitePrefix;
  // Among paths that IsSitePath accepts, only "/planner" is shorter than the prefix. The redirect
  // adds the slash, without which the browser would resolve the page's relative links one level
  // too high.
  if (path.size() < prefix.size()) {
    reply.Status = 301;
    reply.Headers.emplace_back("Location", prefix);
    return reply;
  }
  const std::string relative = SafeRelativePath(path.substr(prefix.size()));
  const char* type = relative.empty() ? nullptr : TypeOf(relative);
  const std::string realRoot = RealPath(root);
  struct stat info {};
  const std::string file =
      type && !realRoot.empty() ? FileInside(realRoot, relative, info) : std::string();
  if (file.empty()) return reply;

  // A weak validator from the file's size and time: the site changes only when it is rebuilt.
  const std::string tag = "\"" + std::to_string(info.st_size) + "-" +
                          std::to_string(info.st_mtim.tv_sec) + "." +
                          std::to_string(info.st_mtim.tv_nsec) + "\"";
  reply.Headers.emplace_back("Content-Type", type);
  reply.Headers.emplace_back("ETag", tag);
  // Kept by the browser but checked each time: a rebuilt site is never mixed with an old one.
  reply.Headers.emplace_back("Cache-Control", "no-cache");
  // Sent with the plain file as well, so that a cache keeps the two encodings apart.
  reply.Headers.emplace_back("Vary", "Accept-Encoding");
  // The header is compared as a whole with this one tag; anything else gets the full answer. The
  // headers added above go out with the 304 too.
  if (ifNoneMatch == tag) {
    reply.Status = 304;
    return reply;
  }
  std::string sent = file;
  struct stat packedInfo {};
  if (acceptsGzip) {
    // The packed file passes the same checks as the plain one, so a link leading out of the folder
    // is refused here too. When there is none, the plain file is sent. Content-Type stays that of
    // the unpacked name.
    const std::string packed = FileInside(realRoot, relative + ".gz", packedInfo);
    if (!packed.empty()) {
      sent = packed;
      reply.Headers.emplace_back("Content-Encoding", "gzip");
    }
  }
  std::ifstream in(sent, std::ios::binary);
  if (!in) return SiteReply{404, {}, {}};
  reply.Body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  reply.Status = 200;
  return reply;
}

}  // namespace vexa::service
