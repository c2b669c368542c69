#include "engine/search_inputs.h"

#include "engine/skill_point_tables.h"
#include "store/match_database.h"

namespace vexa {

SearchInputs PrepareSearch(CMatchDatabase& db, const SkillPointTables& tables,
                           const MatchCondition& condition) {
  SearchInputs inputs;
  inputs.Condition = condition;
  if (inputs.Condition.AutoWeaponSlots) inputs.Condition.WeaponSlotNum = kMaxSlots;
  if (inputs.Condition.NoDecorations) inputs.Condition.WeaponSlotNum = 0;
  const int failuresBefore = db.FailureCount();
  BuildCandidates(db, inputs.Condition, inputs.Lists);
  inputs.Skills = ResolveSkills(db.Catalogue(), inputs.Condition.SkillNames);
  PruneCandidates(db, tables, inputs.Skills, inputs.Lists);
  inputs.Incomplete = db.FailureCount() != failuresBefore;
  if (inputs.Condition.NoDecorations) inputs.Lists.RelevantDecos.clear();
  return inputs;
}

}  // namespace vexa
