// The weighted bound on what decorations can do for a build.
#include "engine/weighted_slot_bound.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace vexa {
namespace {

using Need = std::array<int, kMaxRequestedSkills>;
using Decoration = WeightedSlotBound::Decoration;

Decoration Deco(int size, std::initializer_list<int> help) {
  Decoration d;
  d.Size = size;
  std::copy(help.begin(), help.end(), d.Help.begin());
  return d;
}

// Every sum of help a holder of `size` slots can take: nothing, or decorations side by side.
std::set<Need> Contents(const std::vector<Decoration>& decos, int size, size_t from = 0) {
  std::set<Need> sums = {Need{}};
  for (size_t i = from; i < decos.size(); ++i) {
    if (decos[i].Size < 1 || decos[i].Size > size) continue;
    for (Need rest : Contents(decos, size - decos[i].Size, i)) {
      for (int k = 0; k < kMaxRequestedSkills; ++k) rest[k] += decos[i].Help[k];
      sums.insert(rest);
    }
  }
  return sums;
}

// Whether some placement meets `need`, by trying every content of every holder.
bool Placeable(const std::vector<Decoration>& decos, int count, const Need& need,
               const std::array<int, 4>& holders, int bodySlots, int multiple) {
  std::set<Need> reached = {Need{}};
  auto add = [&](const std::set<Need>& contents, int times) {
    std::set<Need> next;
    for (const Need& sum : reached) {
      for (Need c : contents) {
        for (int k = 0; k < count; ++k) c[k] = sum[k] + times * c[k];
        next.insert(c);
      }
    }
    reached = std::move(next);
  };
  for (int size = 1; size <= 3; ++size) {
    for (int h = 0; h < holders[size]; ++h) add(Contents(decos, size), 1);
  }
  add(Contents(decos, bodySlots), multiple);
  for (const Need& sum : reached) {
    bool met = true;
    for (int k = 0; k < count; ++k) met = met && sum[k] >= need[k];
    if (met) return true;
  }
  return false;
}

// Any weights give a true bound, so no placement that exists may ever be ruled out; on random
// decorations that help one skill and cost another (the case the bound is for), it must also
// rule out most of what cannot be placed. One bound serves every case, so the weights it keeps
// from earlier cases are tried on later ones too.
TEST(WeightedSlotBoundTest, NeverRulesOutAPlacementThatExistsAndRulesOutMostThatDoNot) {
  std::mt19937 rng(33);
  auto uniform = [&rng](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
  };
  int placeable = 0, notPlaceable = 0, ruledOut = 0, ruledOutByKept = 0;
  for (int catalogue = 0; catalogue < 40; ++catalogue) {
    const int count = uniform(2, 4);
    std::vector<Decoration> decos;
    for (int k = 0; k < count; ++k) {
      Decoration one = Deco(1, {});
      one.Help[k] = uniform(1, 2);
      decos.push_back(one);
      Decoration two = Deco(uniform(2, 3), {});
      two.Help[k] = uniform(2, 5);
      two.Help[(k + 1) % count] = uniform(-2, 1);
      decos.push_back(two);
    }
    WeightedSlotBound bound(count, decos);
    for (int build = 0; build < 60; ++build) {
      Need need{};
      for (int k = 0; k < count; ++k) need[k] = uniform(-3, 7);
      const std::array<int, 4> holders = {uniform(0, 2), uniform(0, 2), uniform(0, 1),
                                          uniform(0, 2)};
      const int body = uniform(0, 3), multiple = uniform(1, 3);
      const bool exists = Placeable(decos, count, need, holders, body, multiple);
      // The weights kept from earlier builds alone, asked first: never more than RulesOut.
      const bool byKept = bound.RulesOutByKept(need, holders, body, multiple);
      const bool out = bound.RulesOut(need, holders, body, multiple);
      EXPECT_FALSE(exists && out) << "catalogue " << catalogue << " build " << build;
      EXPECT_FALSE(byKept && !out) << "catalogue " << catalogue << " build " << build;
      placeable += exists;
      notPlaceable += !exists;
      ruledOut += out;
      ruledOutByKept += byKept;
    }
  }
  EXPECT_GT(placeable, 200);
  EXPECT_GT(notPlaceable, 200);
  EXPECT_GT(ruledOut, notPlaceable * 3 / 4);
  EXPECT_GT(ruledOutByKept, ruledOut / 2);  // later builds lack much the same points
}

// Six skills whose two-slot decorations each cost the next skill a point. The slots hold
// exactly the points lacking (22) if nothing were lost, so per-slot bounds let the build
// through; the weights see that every skill pays for the one before it.
TEST(WeightedSlotBoundTest, SeesWhatRaisingOneSkillCostsTheNext) {
  std::vector<Decoration> decos;
  for (int k = 0; k < 6; ++k) {
    Decoration one = Deco(1, {});
    one.Help[k] = 1;
    Decoration two = Deco(2, {});
    two.Help[k] = 3;
    if (k < 5) two.Help[k + 1] = -1;
    decos.push_back(one);
    decos.push_back(two);
  }
  WeightedSlotBound bound(6, decos);
  // One 1-slot and three 3-slot holders, and a body with two slots counted three times.
  const std::array<int, 4> holders = {2, 1, 0, 3};
  EXPECT_TRUE(bound.RulesOut({4, 6, 6, -2, -1, 6}, holders, 2, 3));
  EXPECT_FALSE(Placeable(decos, 6, {4, 6, 6, -2, -1, 6}, holders, 2, 3));
  // What the slots can give with the decorations that cost nothing must stay in.
  const Need within = {4, 0, 0, 0, 0, 6};
  EXPECT_TRUE(Placeable(decos, 6, within, holders, 2, 3));
  EXPECT_FALSE(bound.RulesOut(within, holders, 2, 3));
  // A decoration that takes no slot and helps can be placed any number of times.
  decos.push_back(Deco(0, {1}));
  WeightedSlotBound unbounded(6, decos);
  EXPECT_FALSE(unbounded.RulesOut({40, 0, 0, 0, 0, 0}, holders, 2, 3));
}

}  // namespace
}  // namespace vexa
