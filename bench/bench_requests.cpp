#include "bench/bench_requests.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "store/gbk_literals.h"
#include "store/match_database.h"

namespace vexa {

std::unique_ptr<CMatchDatabase> OpenCopyOf(const std::string& catalogue) {
  std::string dir = (std::filesystem::temp_directory_path() / "vexa-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) std::abort();
  dir += "/";
  std::filesystem::copy_file(catalogue, dir + "test.db");
  return std::make_unique<CMatchDatabase>(dir);
}

void UseBenchCharm(CMatchDatabase& db) {
  // A charm with three slots and points in 攻击 (system 1) and 会心 (system 6).
  db.AddDefStone("bench", "王者护石", "3", "攻击", "5", "会心", "3");
  db.SetUsedDefStone(1);
}

const std::vector<Search>& Searches() {
  static const std::vector<Search> kSearches = {
      {"2 skills", {"攻击强化", "会心强化"}, 0, false},
      {"2 skills, charm, 3 weapon slots", {"攻击高级强化", "会心高级强化"}, 3, true},
      {"3 skills, 2 weapon slots", {"攻击强化", "会心强化", "体力强化"}, 2, false},
      {"3 skills incl. negative, charm", {"斩味强化", "达人强化", "耐火弱化"}, 1, true},
      {"4 skills, charm, 3 weapon slots",
       {"攻击强化", "会心强化", "体力强化", "耐力强化"},
       3,
       true},
      {"4 top-tier skills",
       {"攻击极限强化", "会心极限强化", "体力极限强化", "达人极限强化"},
       3,
       false},
      {"4 skills, charm, automatic weapon slots",
       {"攻击强化", "会心强化", "体力强化", "耐力强化"},
       kAutoSlots,
       true},
      {"5 skills, 3 weapon slots",
       {"攻击强化", "会心强化", "体力强化", "耐力强化", "斩味强化"},
       3,
       false},
      {"6 skills, charm, 3 weapon slots",
       {"攻击强化", "会心强化", "体力强化", "耐力强化", "斩味强化", "达人强化"},
       3,
       true},
      {"6 top-tier skills, 3 weapon slots",
       {"达人极限强化", "痛击极限强化", "会心极限强化", "攻击极限强化", "体力极限强化",
        "耐力极限强化"},
       3,
       false},
      {"6 mixed incl. negative, charm",
       {"攻击高级强化", "会心强化", "回复速度强化", "听觉保护强化", "风压强化", "防御弱化"},
       3,
       true},
      // The slowest found by a sweep of random six-skill requests: unrelated skills leave wide
      // frontiers at every level.
      {"6 unrelated skills, 3 weapon slots (slowest found)",
       {"防御极限强化", "耐火极限强化", "剑气极限强化", "耐雷强化", "潜伏强化", "广域强化"},
       3,
       false},
      // The slowest request for the extra skills found by a sweep of random requests: no build
      // for it, so every tier of every other system is judged on every build.
      {"6 unrelated skills, nothing found, 3 weapon slots",
       {"火属性攻击极限强化", "广域高级强化", "剑气高级强化", "爆破属性极限强化", "耐水高级强化",
        "状态攻击极限强化"},
       3,
       false},
      // Wide levels: five low-threshold skills that many pieces carry, nothing dominating.
      {"wide: 5 skills, 2 weapon slots",
       {"技能1初", "技能2初", "技能3初", "技能4初", "技能5初"},
       2,
       false,
       true},
      {"wide: 5 skills, 3 weapon slots",
       {"技能1初", "技能2初", "技能3初", "技能4初", "技能5初"},
       3,
       false,
       true},
      {"wide: 6 skills, 3 weapon slots",
       {"技能1初", "技能2初", "技能3初", "技能4初", "技能5初", "技能6初"},
       3,
       false,
       true},
      {"wide: 3 skills, 1 weapon slot", {"技能1初", "技能2初", "技能3初"}, 1, false, true},
      {"wide: 4 skills, 2 weapon slots",
       {"技能1初", "技能2初", "技能3初", "技能4初"},
       2,
       false,
       true},
  };
  return kSearches;
}

MatchCondition ConditionOf(const Search& search) {
  MatchCondition condition;
  condition.SkillNames = search.skills;
  condition.WeaponSlotNum = std::max(search.weaponSlots, 0);
  condition.AutoWeaponSlots = search.weaponSlots == kAutoSlots;
  condition.UseStone = search.charm ? 1 : 0;
  condition.ExcludeArena = 0;
  return condition;
}

}  // namespace vexa
