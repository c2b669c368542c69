// The DecoProposal text of saved builds: any text reads without harm, and what is written
// reads back as the same plan.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "store/user_rows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vexa;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const DecoPlanEntries plan = ParseDecoProposal(text);
  fuzz::Check(ParseDecoProposalItems(text).size() == plan.size());
  for (const DecoPlanEntry& entry : plan) {
    (void)entry.DecoId();
    (void)entry.IsInBody();
    (void)entry.Multiplier();
  }
  fuzz::Check(ParseDecoProposal(FormatDecoProposal(plan)) == plan);
  return 0;
}
