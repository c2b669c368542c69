/*
 * Reads a request through a CLI11 parser built anew for each call and turns its exception into a
 * returned message, an empty one meaning success.
 */
#include "web/core/request_args.h"

#include <CLI/CLI.hpp>

namespace vexa::web {

std::string ParseRequest(const std::vector<std::string>& args, cli::RequestOptions& options,
                         std::string* rank) {
  CLI::App app("request");
  cli::AddRequestOptions(&app, options);
  // Values other than these two are refused during the parse.
  if (rank) app.add_option("--rank", *rank)->check(CLI::IsMember({"order", "defence"}));
  try {
    // The parser takes its arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    return e.what();
  }
  return {};
}

}  // namespace vexa::web
