/*
 * Sends one saved build to the share service, or prints the request body instead under --dry-run.
 * The constructor binds the options to the object's own members, so the object must stay at the
 * same address until the command line has been parsed; Run then reads those members. Run checks
 * the two texts first, then looks up the build, and loads the share settings only when both are
 * good. A refusal therefore returns before a request exists.
 */
#include "cli/share_command.h"

#include <cstdio>

#include "cli/cli_support.h"
#include "cli/terminal_text.h"
#include "share/share_client.h"
#include "store/encoding.h"
#include "store/match_database.h"
#include "views/saved_builds.h"

namespace vexa::cli {
namespace {

// The limits of the share dialog: the author 20 bytes, the description 72 bytes of GBK.
constexpr size_t kMaxAuthorBytes = 20;
// A Chinese character takes two bytes in GBK, so 72 bytes hold 36 of them, and the author's 20
// bytes hold 10.
constexpr size_t kMaxRemarkBytes = 72;

}  // namespace

ShareCommand::ShareCommand(CLI::App& app, std::string& dataDir) {
  command_ = app.add_subcommand("share", "Share a saved build to the share service");
  command_->add_option("--favourite", favourite_, "The saved build's ID")->required();
  command_->add_option("--author", author_, "Your name (at most 20 bytes of GBK)")->required();
  command_->add_option("--remark", remark_, "A description (at most 72 bytes of GBK)")->required();
  command_->add_flag("--dry-run", dryRun_, "Print the request body and send nothing");
  AddDataDir(command_, dataDir);
}

int ShareCommand::Run(CMatchDatabase& db) const {
  std::string author, remark;
  // The conversion comes before the length checks because the limits count GBK bytes. Seven
  // Chinese characters are 21 bytes in UTF-8 but 14 in GBK, so measuring the typed text would
  // refuse a name that fits.
  if (!ToSystemText(author_, author) || !ToSystemText(remark_, remark)) {
    return Refuse("the author and the description must be text GBK can hold");
  }
  if (author.empty() || remark.empty()) return Refuse(U8(u8"作者和说明都不能为空"));
  if (author.size() > kMaxAuthorBytes || remark.size() > kMaxRemarkBytes) {
    return Refuse("the author takes at most 20 bytes and the description 72 (in GBK)");
  }
  std::vector<SavedBuild> builds;
  if (ReadSavedBuilds(db, builds) != 0) return kStoreFailed;
  // Points into `builds`, which must stay alive and unchanged until the value has been copied into
  // the request. The loop runs to the end, so among equal IDs the last one would be taken.
  const SavedBuild* build = nullptr;
  for (const SavedBuild& candidate : builds) {
    if (candidate.Row.Id == favourite_) build = &candidate;
  }
  if (!build) return Refuse("no saved build has the ID " + std::to_string(favourite_));

  ShareRequest request;
  request.Remark = remark;
  request.Author = author;
  request.Value = build->Value;
  const ShareSettings settings = ShareSettings::Load(db.Paths().Config);
  // The dry run uses the same settings and request as the real share. The body is written by its
  // length with no newline added, so redirected output holds exactly its bytes.
  if (dryRun_) {
    const std::string body = ShareBody(db.Catalogue(), settings, request);
    std::fwrite(body.data(), 1, body.size(), stdout);
    return kDone;
  }
  const ShareResult result = ShareBuild(db.Catalogue(), settings, request);
  switch (ClassifyAnswer(result.Answer)) {
    case ShareOutcome::Published:
      // The service's words reach a terminal: control characters go as \xNN, never raw.
      std::printf("%s\n", EscapeControls(ToUtf8(result.Answer)).c_str());
      return kDone;
    case ShareOutcome::TooFrequent:
      std::fprintf(stderr, "%s\n", U8(u8"您分享配装过于频繁，注意休息哦").c_str());
      return kNotShared;
    case ShareOutcome::Failed: {
      std::string message = ToUtf8(ShareFailedMessage(result, settings));
      // Drops the \r of each \r\n pair for the terminal. After the erase `at` stands on the \n, so
      // the next search goes on from there and ends at npos.
      for (size_t at = 0; (at = message.find("\r\n", at)) != std::string::npos;) {
        message.erase(at, 1);
      }
      std::fprintf(stderr, "%s\n", message.c_str());
      if (!result.TransportError.empty()) {
        std::fprintf(stderr, "(%s: %s)\n", settings.ShareAddress().c_str(),
                     result.TransportError.c_str());
      }
      return kNotShared;
    }
  }
  // Each case above returns, so this is reached only by an outcome outside the enumeration; it
  // counts as not shared.
  return kNotShared;
}

}  // namespace vexa::cli
