// `vexa-match charm-needed [request options] [--json]`: for each slot count, the weakest
// charms with which the search finds a build.
#include <atomic>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "cli/interrupt.h"
#include "engine/charm_needed.h"
#include "engine/match_engine.h"
#include "store/catalogue.h"
#include "store/encoding.h"
#include "store/match_database.h"
#include "views/charm_text.h"
#include "views/results.h"

namespace vexa::cli {

// Beyond the refused and interrupted exits, the code is 1 when some of the player's data could not
// be used, and then only after the charms found have been printed.
int RunCharmNeeded(CMatchDatabase& db, const CharmNeededOptions& options) {
  const std::optional<MatchCondition> condition =
      MakeCondition(db.Catalogue(), options, "charm-needed");
  if (!condition) return kRefused;
  CMatchEngine engine(db);
  // The request as searched, but for its charm: each charm tried takes its place.
  MatchCondition asked = *condition;
  // Both are cleared before PrepareSearch, since every trial starts from the prepared inputs.
  asked.UseStone = 0;
  asked.AllCharms = false;
  const SearchInputs prepared = PrepareSearch(db, engine.Tables(), asked);
  std::atomic<bool> stop{false};
  CharmNeededOutcome outcome;
  // RunStoppable joins its worker before returning, so `outcome`, which the worker fills by
  // reference, can be read below without a lock.
  RunStoppable(
      stop, [&] { outcome = FindNeededCharms(db.Catalogue(), engine.Tables(), prepared, stop); });
  // Tested before any output, so an interrupted run lists nothing. 130 is the shell's 128 plus
  // SIGINT's 2.
  if (!outcome.Completed) {
    std::fprintf(stderr, "%s\n", U8(u8"搜索已停止").c_str());
    return 130;
  }
  const GameCatalogue& catalogue = db.Catalogue();
  if (options.json) {
    nlohmann::ordered_json charms = nlohmann::ordered_json::array();
    // The JSON flattens the groups: a slot count without charms adds nothing here, while the text
    // below says so.
    for (const std::vector<NeededCharm>& listed : outcome.BySlots) {
      for (const NeededCharm& charm : listed) {
        nlohmann::ordered_json skills = nlohmann::ordered_json::array();
        for (const CharmPoints& skill : charm.Skills) {
          const SkillSystem* system = catalogue.FindSkillSystem(skill.System);
          skills.push_back({{"system", system ? ToUtf8(system->Name) : std::string()},
                            {"points", skill.Points}});
        }
        charms.push_back({{"slots", charm.Slots}, {"skills", skills}});
      }
    }
    nlohmann::ordered_json out;
    out["charms"] = std::move(charms);
    std::printf("%s\n", out.dump().c_str());
  } else {
    for (int slots = 0; slots <= kMaxSlots; ++slots) {
      // The index runs from 0 to kMaxSlots inclusive, so BySlots must hold kMaxSlots + 1 lists.
      const std::vector<NeededCharm>& listed = outcome.BySlots[slots];
      std::string line = std::to_string(slots) + U8(u8"孔：");
      if (listed.empty()) line += U8(u8"没有能找到配装的护石");
      for (size_t i = 0; i < listed.size(); ++i) {
        std::string text = ToUtf8(NeededCharmText(catalogue, listed[i]));
        // Drops everything up to the first space: "A B C" becomes "B C". Without a space, npos + 1
        // wraps to 0 and the text stays whole.
        text = text.substr(text.find(' ') + 1);  // the slots lead the line already
        line += (i == 0 ? "" : U8(u8"；")) + text;
      }
      std::printf("%s\n", line.c_str());
    }
  }
  // Said on stderr, so that stdout stays one valid JSON value.
  if (prepared.Incomplete) {
    std::fprintf(stderr, "%s\n", ToUtf8(IncompleteSearchNotice()).c_str());
    return kStoreFailed;
  }
  return kDone;
}

}  // namespace vexa::cli
