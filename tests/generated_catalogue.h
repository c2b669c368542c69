// Small random catalogues for comparing the searches with brute forces: a few skill systems
// with several tiers (one negative), the body-doubling system, two-system decorations, and
// pieces for every character that share a few kinds of points and slots.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "store/catalogue.h"
#include "store/shared_types.h"
#include "test_support.h"

namespace vexa::test {

struct GeneratedShape {
  int systems = 3;            // skill systems, at least three
  int mostPieces = 7;         // pieces of a part
  bool anyCharacter = false;  // every piece fits every occupation and sex
};

// A small random catalogue in `dir`.
inline void MakeGeneratedCatalogue(std::mt19937& random, const std::string& dir,
                                   const GeneratedShape& shape = {}) {
  const int systems = shape.systems;
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  CatalogueBuilder b(dir);
  b.AddSkill("攻击强化", 1, 12, "gjqh").AddSkill("攻三", 1, 5, "gs");
  b.AddSkill("会心强化", 2, 12, "hxqh").AddSkill("会三", 2, 5, "hs");
  b.AddSkill("耐火弱化", 3, -6, "nhrh").AddSkill("耐火", 3, 6, "nh");
  // Further systems with two or three tiers each.
  for (int s = 4; s <= systems; ++s) {
    const std::string n = std::to_string(s);
    b.AddSkill("技能" + n + "弱", s, -5, "j" + n + "r")
        .AddSkill("技能" + n + "初", s, 4, "j" + n + "c");
    b.AddSkill("技能" + n + "中", s, 8, "j" + n + "z");
    if (s % 2 == 0) b.AddSkill("技能" + n + "高", s, 12, "j" + n + "g");
  }
  const int decos = pick(0, 4);
  for (int d = 1; d <= decos; ++d) {
    const int second = pick(0, systems);
    b.AddDeco(d, "珠" + std::to_string(d), pick(1, 3), pick(1, systems), pick(1, 3), second,
              second ? pick(-2, 1) : 0);
  }
  for (int part = 0; part < kPartCount; ++part) {
    // Pieces of a part share a few kinds of points and slots, as real catalogues do, so that
    // the judge sees the same piece under several IDs and defences.
    struct Kind {
      int slots = 0;
      Points points;
    };
    std::vector<Kind> kinds(pick(1, 4));
    for (Kind& kind : kinds) {
      kind.slots = pick(0, 3);
      const int form = pick(0, 5);
      if (part != kBody && form == 0) {
        kind.points = {{BODY_DOUBLER_SYSTEM, 1}};
      } else if (form == 1) {
        // only slots: the same to the judge as a body-doubling piece but for the doubling
      } else {
        for (int s = 1; s <= systems; ++s) {
          if (pick(0, 3) != 0) kind.points.push_back({s, pick(-1, 6)});
        }
      }
    }
    const int count = pick(0, 9) == 0 ? 0 : pick(1, shape.mostPieces);
    for (int id = 1; id <= count; ++id) {
      const Kind& kind = kinds[pick(0, static_cast<int>(kinds.size()) - 1)];
      CatalogueBuilder::Armour a;
      a.part = part;
      a.id = id;
      a.rarity = pick(1, 8);
      a.slotCount = kind.slots;
      a.points = kind.points;
      a.originDef = pick(1, 6);  // ties are common
      // Not in the order of originDef, and drawn without taking from `random`.
      a.finalDef = a.originDef * 3 + (id * 7 + part * 3) % 5;
      for (int& r : a.res) r = pick(-1, 1);
      if (!shape.anyCharacter) {
        a.occupatant = std::to_string(pick(0, 2));
        a.useSex = std::to_string(pick(0, 2));
      }
      b.AddArmour(a);
    }
  }
}

}  // namespace vexa::test
