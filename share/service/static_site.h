// The web planner's files, served under /planner/ from a folder on disk (--web-root).
//
// Only regular files inside the folder are served, whatever the path asks: a path is taken
// after the server has decoded it, any "." or ".." segment, empty segment, backslash or control
// character refuses it, and the file's real path (symbolic links followed) must lie inside the
// folder's real path. Only the site's kinds of file are served, each with its type. Threads in
// the planner's core need the page to be cross-origin isolated, so every answer says so.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vexa::service {

inline constexpr const char* kSitePrefix = "/planner/";

struct SiteReply {
  unsigned Status = 404;  // 200, 304, 301 (to kSitePrefix) or 404
  std::string Body;
  std::vector<std::pair<std::string, std::string>> Headers;  // Content-Type, ETag, ...
};

// Whether the decoded request path `path` belongs to the site ("/planner" or below).
bool IsSitePath(const std::string& path);

// The answer to a GET of `path` (IsSitePath) from `root`. `acceptsGzip`: the request takes
// gzip, so a prepared NAME.gz beside the file is sent instead; `ifNoneMatch`: the request's
// If-None-Match, answered with 304 when the file has not changed.
SiteReply ServeSiteFile(const std::string& root, const std::string& path, bool acceptsGzip,
                        const std::string& ifNoneMatch);

}  // namespace vexa::service
