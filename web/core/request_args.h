// A request's arguments as vexa-match takes them ("--skill", NAME, "--weapon-slots", "2", ...),
// read with the command line's own options and checks, so that the page, a search link and the
// command-line tool state a request the same way.
#pragma once

#include <string>
#include <vector>

#include "cli/request_options.h"

namespace vexa::web {

// Reads `args` into `options` (and --rank into `rank`, when given). The parser's refusal
// (UTF-8), or empty when the arguments are good.
std::string ParseRequest(const std::vector<std::string>& args, cli::RequestOptions& options,
                         std::string* rank);

}  // namespace vexa::web
